// Find Embedded Passives: one run turns a passive layer's drawn rectangles into flashes
// (convert), flags its square, rectangle and custom flashes as resistors (identify) and links
// each resistor to the nearest pair of same-D-code bars on the conductive layer (build), inside
// one undo frame.
#pragma once

#include <utility>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

struct CEPFindSettings {
    int passiveLayer = -1;  // layer indices
    int conductiveLayer = -1;
    bool convert = true;
    bool identify = true;
    bool clear = true;
    bool build = true;
    bool byWindow = false;  // "Window" chosen in "Select Data By"
    double materialConstant = 10.0;  // ohms per square
    int conversionTolerance = 0;  // database units
    int buildTolerance = 0;

    // Both layers' extents united; all zeros unless both indices name layers.
    TRct<int> GetLayerExtents(const CLayerTable& design) const;
    // One run over the window; true when it changed something. Polygon, memory and abort
    // failures are reported and close the run's undo frame and busy state.
    bool Run(CLayerTable& design, const TRct<int>& window) const;
};

// The settings of the last accepted dialog, for the run's whole session.
CEPFindSettings& PassiveFindSettings();

// What one run works on.
struct CEPFindScope {
    TRct<int> window;
    CLayer* passive = nullptr;
    CLayer* conductive = nullptr;

    // Each step's count: flashes added, flashes that count as resistors, resistors linked.
    int ConvertShapes(int tolerance);
    int IdentifyResistors(bool clear);
    int BuildPassives(int tolerance);
};

// The conductive-layer flashes whose extents overlap or touch the resistor's grown by the tolerance.
std::vector<CDbItem*> CollectBarCandidates(CLayer& conductive, const CDbItem& resistor, int tolerance);
// a's sizes beat b's: both larger, or one larger and the area at least as large.
bool IsLargerSize(int ax, int ay, int bx, int by);
// The D-code of the largest candidate aperture (the first met among equals); -1 for none.
int FindLargestApertureDCode(const std::vector<CDbItem*>& candidates);
// The pair of same-D-code candidates nearest the resistor: per D-code, largest first, the nearest
// and next nearest; the smallest distance sum wins (a later group only when strictly smaller).
// Both null when no D-code has two candidates.
std::pair<CDbItem*, CDbItem*> FindBestBarPair(const CDbItem& resistor, std::vector<CDbItem*> candidates);
