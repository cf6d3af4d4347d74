// Unsegment Arcs: chains of short draws that CAD systems wrote for arcs become true arcs again,
// and leftover short segments can be merged into the lines they continue.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CDbMillPath;
class CLayer;
class CLayerTable;
struct tagUNSEGMENT_ARCS;

constexpr int kCmdUnsegmentArcs = 2320;

// The working limits of one run, taken from the settings: lengths in inches, the angle in
// degrees; a zero limit takes its default.
struct UnsegmentLimits {
    int minimumSegments = 4;
    double maximumLength = 0.5;
    double shortLength = 0.0;
    double lengthTolerance = 0.01;
    double angleTolerance = 5.0;
    bool attachShort = false;
};
UnsegmentLimits UnsegmentLimitsFrom(const tagUNSEGMENT_ARCS& settings);

// An arc the fitting made, with the D-code and flags of its run's first segment.
struct UnsegmentArc {
    TPt<int> start, centre, end;
    bool cw = false;
    int dcode = 0;
    uint32_t flags = 0;
};

// The fitting over draws and arcs taken in order. Arcs end a run and stay; runs of at least the
// minimum segments become arcs (the segments are listed as used), or, in preview, only count.
struct UnsegmentFit {
    std::vector<UnsegmentArc> arcs;
    std::vector<CDbItem*> used;  // the segments the arcs replace
    std::vector<CDbItem*> found;  // preview: the segments of the runs found
    int runs = 0;
};
UnsegmentFit FitArcRuns(const std::vector<CDbItem*>& items, const UnsegmentLimits& limits, bool preview);

// Chains of connected draws of one D-code that hold short segments become one draw from the
// chain's start to its last end.
struct UnsegmentLines {
    std::vector<std::pair<TPt<int>, TPt<int>>> lines;
    std::vector<int> dcodes;
    std::vector<uint32_t> flags;
    std::vector<CDbItem*> used;
};
UnsegmentLines AttachShortRuns(const std::vector<CDbItem*>& items, double shortLength);

struct UnsegmentResult {
    bool done = true;  // false when the user broke off
    int arcs = 0;  // arcs made, or runs found in preview
    int lines = 0;
    std::vector<CDbItem*> found;  // preview: the segments that would become arcs
    bool reportWritten = false;
    int shortItems = 0;  // the short and zero-length draws listed, put into the select group
};
// The settings' layer, or every layer when it is negative; only shown layers with items. The
// fitting and the attaching share one undo frame "Unsegment Arcs"; a preview changes nothing.
// Layers with clear items keep their item order. A report file, when named, is written after a
// conversion; one that cannot be written gives "Can't open %s" and the old file stays.
UnsegmentResult UnsegmentArcs(CLayerTable& design, const tagUNSEGMENT_ARCS& settings, bool preview);
// One mill path of one cut fitted with arcs on the stored settings, for the mill-path tools: no
// report, no attaching; the stored report file, layer and attach switch are the user's again
// afterwards. True when arcs were made (the path's rout is replaced).
bool UnsegmentMillPath(CDbMillPath& path);
// The report's text.
std::string UnsegmentReport(CLayerTable& design, const tagUNSEGMENT_ARCS& settings, const UnsegmentResult& result,
                            const std::vector<int>& layers);
