// Copying a step area to like parts: the parts inside the area form a pattern (one part, or an
// anchor, a reference and the rest by distance and angle from the anchor), and every other place
// on the same board side where that pattern sits gets a copy, moved and turned to fit.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;
class CPartBlock;

// Pattern matches allow this much difference of a distance (database units) and less than this
// of an angle (thousandths of a degree).
inline constexpr int kStepCopyDistanceTolerance = 10;
inline constexpr int kStepCopyAngleTolerance = 1000;

// Polar angle of (x, y) in thousandths of a degree, 0..359999, truncated.
int StepPolarAngle(int64_t x, int64_t y);
// The angle reduced into 0..359999.
int ReduceStepAngle(int64_t angle);
// Distance of two angles on the circle (0..180000).
int StepAngleGap(int a, int b);

// True with top for an item on a top paste layer, bottom on a bottom paste layer.
bool GetPasteSide(const CDbItem& item, bool& top);
// Appends every part of that side, in the design's block order.
void CollectSideParts(const CLayerTable& table, bool top, std::vector<CPartBlock*>& parts);
// The parts of the area's side whose location lies inside the area (on the outline counts, a void
// does not); false when none is, or the item is on no paste layer.
bool FindPartsInStepArea(const CLayerTable& table, const CDbItem& area, std::vector<CPartBlock*>& parts);
// Adds to the area's layer a copy moved by to - from and, unless rotation is 0, turned by it about
// to. False when the copy could not be added.
bool CopyStepPolygon(const CDbItem& area, const TPt<int>& from, const TPt<int>& to, int rotation);

// One record of the pattern.
struct CPartPlacement {
    TPt<int> Location{0, 0};
    int32_t PartId = -1;
    int32_t FootprintId = -1;
    int32_t PinCount = 0;
    double Area = 0;
    int32_t Distance = -1;
    int32_t Angle = 0;
};

class CStepPatternMatch {
public:
    // The records of the parts, sorted (pins, then area, larger first) with the anchor first and
    // the farthest part second as the reference; distances and angles from the anchor.
    explicit CStepPatternMatch(const std::vector<CPartBlock*>& parts);
    const std::vector<CPartPlacement>& Placements() const { return m_placements; }
    // The next group of candidates that matches; on success the group's anchor location and the
    // rotation are kept and the group's parts are listed. The matched parts are not removed.
    bool FindMatch(const std::vector<CPartBlock*>& candidates);
    const std::vector<CPartBlock*>& Matched() const { return m_matched; }
    TPt<int> MatchedAnchor() const { return m_anchor; }
    int MatchedRotation() const { return m_rotation; }

private:
    bool MatchRest(const std::vector<CPartBlock*>& candidates, const CPartBlock& p, int g);

    std::vector<CPartPlacement> m_placements;
    std::vector<CPartBlock*> m_matched;
    TPt<int> m_anchor{0, 0};
    int m_rotation = 0;
};

// The command: copies for every like part (one part inside) or like group (several) on the area's
// side, in one frame "Copy Step Polygon"; the number of copies (0: no frame).
int CopyStepAreaToParts(CLayerTable& table, const CDbItem& area, const std::vector<CPartBlock*>& inside);
