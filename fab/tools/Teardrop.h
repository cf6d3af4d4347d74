// Teardrops: a trace leaving a pad of its own net is widened towards the pad by pairs of straight
// draws, and a straight stem ending on a straight bar of its net gets a pair of draws from the
// bar to the stem. Every teardrop line is an ordinary draw of the trace's D-code and net carrying
// the teardrop mark, so that a later run can delete exactly those.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CAnalysisErrorList;
class CDbItem;
class CLayer;
class CLayerTable;
struct tagAPINFO;
struct tagTEARDROP;

constexpr int kCmdTeardrops = 2610;
constexpr uint32_t kTeardropMark = 0x1000;

// One teardrop (or one fill pair of it): two draws, first flank to tip and tip to second flank.
struct TeardropCandidate {
    int pad = -1;  // host pad record; -1 for a T teardrop
    int segment = -1;
    int adjusted = 0;
    double percent = 0.0;
    double alpha = 0.0;
    int dcode = 0;
    int64_t net = 0;  // kDiscardedNet: dropped
    int fillStep = 0;
    TPt<int> tip, first, second;
};
constexpr int64_t kDiscardedNet = -2;

// The flank points for a tip of a pad teardrop. False when the tip lies so close to the pad
// that no tangent line exists (the tangent circle's radius is not below the tip's distance):
// the candidate fails then instead of taking undefined coordinates.
struct TeardropPadShape {
    TPt<int> centre;
    int xSize = 0;
    int ySize = 0;
    int shape = 0;
};
bool TeardropFlanks(const TeardropPadShape& pad, int traceWidth, int fillStep, TeardropCandidate& c);

// What one layer's pass gave.
struct TeardropLayerResult {
    bool indexed = false;  // the layer had pads and traces
    int candidates = 0;  // before the check between teardrops
    int teardrops = 0;  // committed, fill pairs apart
    int lines = 0;  // draws added
    std::vector<TPt<int>> failures;  // pad centres that got no teardrop
    std::vector<CDbItem*> failedPads;
};

// The pass over one layer: candidates, the check between them, the fill lines and the draws (each
// recorded for undo). Failure lines go to the report text and errors to the list (either may be
// null). Only the given items take part when a list is given (the window mode).
// A progress bar, when given, follows the passes and the check ("Checking layer %ld").
TeardropLayerResult TeardropLayer(CLayer& layer, const tagTEARDROP& settings, const tagAPINFO* apertures,
                                  std::string* report, CAnalysisErrorList* errors,
                                  const std::vector<CDbItem*>* items = nullptr, std::intptr_t* progress = nullptr);

// The whole command on the design's eligible layers (shown, not empty, copper, in the settings'
// layer list when it has one); window: null for none. One undo step "Teardrop".
struct TeardropRunResult {
    bool ran = false;  // false: no netlist, or the report could not be opened
    bool aborted = false;
    int eligibleLayers = 0;
    int teardrops = 0;
    int failures = 0;
    int macroStatus = 0;  // -1 only after an abort, else the failure count
    std::string reportPath;  // the file written, empty for none
};
TeardropRunResult RunTeardrops(CLayerTable& design, tagTEARDROP& settings, const TRct<int>* window);
// Deletes every draw, flash and arc carrying the teardrop mark on the eligible layers (in the
// window only, when given); one undo step "Teardrop Remove". The number deleted.
int RemoveTeardrops(CLayerTable& design, const tagTEARDROP& settings, const TRct<int>* window);

// The report path a run writes: the stored one once the user confirmed it; one that came from a
// design file only as its bare safe name in the design's folder. Empty: no report.
std::string TeardropReportPath(const tagTEARDROP& settings, const std::string& designPath);
// The report's header lines (rules and settings).
std::string TeardropReportHeader(const tagTEARDROP& settings, const std::string& designName);
