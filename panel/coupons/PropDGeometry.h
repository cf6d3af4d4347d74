// The propagated D coupon's grids, drill layer sets and the fixed layout of its two nets: Net 2
// in the upper half, Net 1 its mirror image below. A net flag of 1 selects Net 1, 0 Net 2.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

// Fixed lengths (database units from inches).
namespace pdcoupon {
constexpr int kMaxPitch = 190500;  // 0.075
constexpr int kMinPitch = 25400;  // 0.010
constexpr int kMaxGridHeight = 508000;  // 0.2
constexpr int kMaxGridWidth = 3524250;  // 1.3875
constexpr int kMaxTool = 106680;  // 0.042
constexpr int kMaxLand = 165100;  // 0.065
constexpr int kMaxMaskClearance = 25400;  // 0.075 - 0.065
constexpr int kConnectPad = 190500;  // 0.075
constexpr int kConnectDrill = 101600;  // 0.040
constexpr int kMarkerSize = 76200;  // 0.030
constexpr int kCornerMask = 215900;  // 0.085
constexpr int kBorderLine = 5080;  // 0.002
constexpr int kMaskLine = 25400;  // 0.010
constexpr int kLeadIn = 25400;  // 0.010
constexpr int kPlaneGrowth = 25400;  // 0.010
// Grid counts are bounded so that a stored value cannot make the coupon draw without end.
constexpr int kMaxCount = 1000;
TRct<int> Outline();  // X 0 .. 1.875, Y -0.275 .. 0.275
TRct<int> TextStrip();  // X 1.8 .. 1.875
TRct<int> PlaneKeepOut();  // X 0 .. 0.2375, Y -0.2125 .. 0.2125
TRct<int> PlaneArea(int net);  // X 0.010 .. 1.865, Y 0.010 .. 0.265 (Net 1 mirrored)
TPt<int> TopMarker();  // (0.075, -0.225)
// Connection point k = c x 2 + r of the 2 x 2 block: (0.075 + 0.1 c, 0.15 - 0.1 r).
TPt<int> CornerPoint(int k, int net);
}  // namespace pdcoupon

struct tagPDGRID {
    int pitchX = 0;
    int pitchY = 0;
    int rows = 4;
    int columns = 4;

    bool operator==(const tagPDGRID&) const = default;
    // Rows, columns, both pitches, then the grid's height and width; the first failure's sentence.
    bool Check(std::string& message) const;
    // Pitches that spread the counts over the largest grid; false for a count of 0 or less.
    bool FitPitches();
    // Counts that fit the pitches into the largest grid; false for a pitch of 0 or less.
    bool FitCounts();
    // Grid point i = c x rows + r: (0.375 + c x pitch, 0.225 - r x pitch), Net 1 mirrored.
    TPt<int> Point(int i, int net) const;
    int Count() const { return rows > 0 && columns > 0 ? rows * columns : 0; }
};

struct tagPDNETDATA {
    int drillLayer = -1;
    int startLayer = -1;
    int endLayer = -1;
    int toolSize = 0;
    int landSize = 0;
    int traceSize = 0;
    int drillOffset = 0;
    int angle = 0;  // 0 .. 180000

    bool operator==(const tagPDNETDATA&) const = default;
    // Brought into 0 .. 359999 and folded to 360000 - angle above 180000; true when it changed.
    bool SetAngle(int newAngle);
    // (drill offset, 0) turned by minus the angle, Net 1 mirrored.
    TPt<int> Offset(int net) const;
};

// The chain segments of a net's grid on the bottom or the top connect layer, as pairs of grid
// point indices: with the holes between the layers they join the grid into one chain from point
// (0, 0) to (0, rows - 1). Empty for fewer than 2 rows or columns.
std::vector<std::pair<int, int>> PdChainSegments(int rows, int columns, bool top);

// A layer text without comma is one part; with one, the part before the first comma goes to the
// lower half of the strip and the rest to the upper half.
struct tagPDTEXTPARTS {
    std::string whole, lower, upper;
    bool split = false;
};
tagPDTEXTPARTS SplitPdLayerText(const std::string& text);
