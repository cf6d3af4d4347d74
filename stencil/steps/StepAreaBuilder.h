// The step area boundary: clearance boxes around the selected data joined into one closed,
// axis-parallel outline, with rectangular notches that keep the unselected clearance. Pure
// geometry on extents, so commands and part regions share it and a fuzzer can drive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StepRect {
    std::int64_t l = 0, b = 0, r = 0, t = 0;
};

struct StepCorner {
    std::int64_t x = 0, y = 0;
    bool operator==(const StepCorner&) const = default;
};

struct StepClearances {
    int selectedX = 25400, selectedY = 25400;
    int unselectedX = 25400, unselectedY = 25400;
};

// 0 success; the others are the build's failure codes.
enum class StepAreaCode { Ok = 0, MissingSides = 1, JoinFailed = 2, Undefined = 3, NotOnePolygon = 4,
                          TooClose = 5, HasVoid = 6, HasArc = 7 };

struct StepBoundary {
    StepAreaCode code = StepAreaCode::Undefined;
    // Clockwise from the lowest corner of the left edge, the first corner repeated at the end.
    std::vector<StepCorner> corners;
    // Unselected extents that lay within the clearance window.
    std::size_t nearUnselected = 0;
};

// The failure's message text ("" for success).
std::string StepAreaCodeText(StepAreaCode code);

// Selected extents with their clearance, notched away from the unselected extents. An empty
// selection or a box without area is refused with Undefined / NotOnePolygon.
StepBoundary BuildStepBoundary(const std::vector<StepRect>& selected, const std::vector<StepRect>& unselected,
                               const StepClearances& clearances);
