// Pieces of the draw-to-flash pattern engine that stand alone: the match record, the angle of a
// rotation index and the reference point that orders patterns and candidates.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;

// One occurrence found: the centre of its group's extents, the rotation index (0-3) it matched at
// and the net of the group's first item (0: none).
struct CENTROID {
    int x = 0;
    int y = 0;
    int rotation = 0;
    uint64_t net = 0;
};

// Thousandths of a degree: 1 gives 90000, 2 180000, 3 270000, anything else 0.
int GetRotationAngle(int rotationIndex);

// Draw or arc: the end point smaller by x, then by y; polygon: the centre of its extents in
// integer halves; any other item: its location.
TPt<int> DrawToFlashReferencePoint(const CDbItem& item);

// Orders items by reference x, then reference y.
bool DrawToFlashRefLess(const CDbItem& a, const CDbItem& b);

// The pattern of one rotation as the scan compares it: its items sorted by reference point and
// its extents.
struct tagD2FPATTERN {
    std::vector<const CDbItem*> items;
    int xMin = 0, yMin = 0, width = 0, height = 0;
    int tolerance = 0;
};

// Whether two D-codes paint alike; the engine's own compare is ApertureMatches, derived
// matchers pass theirs.
using D2FApertureCompare = std::function<bool(int, int)>;

// Could the item be a member of an occurrence: no larger than the pattern plus the tolerance and
// shaped like one of its items up to a translation.
bool IsDrawToFlashCandidate(const CDbItem& item, const tagD2FPATTERN& pattern, const D2FApertureCompare& same);

// The group test: as many items as the pattern, extents within the tolerance of the pattern's,
// and every item, relative to the group's lower-left corner, on a distinct pattern item relative
// to the pattern's; exact matches are tried before matches within the tolerance.
bool MatchDrawToFlashGroup(const std::vector<const CDbItem*>& group, const TRct<int>& groupBox,
                           const tagD2FPATTERN& pattern, const D2FApertureCompare& same);

// A candidate of the scan: mark 0 free, negative the number of the match that claimed it.
struct tagD2FCANDIDATE {
    int mark = 0;
    const CDbItem* item = nullptr;
};

// Anchor offset of a sorted pattern: its lower-left corner minus the extents' lower-left corner
// of its first item.
TPt<int> DrawToFlashAnchor(const tagD2FPATTERN& pattern);

// Sorts the candidates by reference point and claims, for each free one in order, the window
// group it starts; every group that passes the group test becomes a match of the rotation.
// nextMatch runs -1, -2, ... across calls; `aborted` is polled per candidate and ends the scan
// with no match. Returns the number of matches found.
int ScanDrawToFlashCandidates(std::vector<tagD2FCANDIDATE>& candidates, const tagD2FPATTERN& pattern, int rotation,
                              int& nextMatch, const D2FApertureCompare& same, std::vector<CENTROID>& matches,
                              const std::function<bool()>& aborted);
