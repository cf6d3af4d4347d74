// "Part Centroid Information": the modeless window beside the view while parts are identified from
// a centroid list, as a model without a window. It shows the listed part in hand and the progress,
// and holds what steers the run: the tolerance, the detection of further instances, the layers
// following the part's side, and the side a part without one takes.
#pragma once

#include <functional>
#include <string>

#include "assembly/bom/CentroidPart.h"

class CLayerTable;

class CPartCentroidDataModel {
public:
    // From section "Part Centroid Information" (Tolerance 2540, SilkScreen On Top 1, Switch
    // Layers 1, Automactic Detection 1) and the design's drill layer: the current NC layer when it
    // is one, else the first NC layer, else none.
    CPartCentroidDataModel(const CLayerTable& design, std::size_t total);
    // The members back into the settings.
    void Save() const;

    // The part in hand and its number (from 1); null shows "???" everywhere. A part without a side
    // takes the side last chosen and may be given another one.
    void ShowCentroid(CCentroidPart* part, std::size_t index);
    std::string progress = "Processing centroid ? of ? centroids.";
    std::string refDes = "???", deviceName = "???", partNumber = "???", location = "???", rotation = "???";
    bool sideTop = true;
    bool sideEnabled = false;

    // The tolerance as typed in the current unit: a negative value is refused with the warning
    // "Tolerance must be a positive value!" (false, the old value stays); else the text shows the
    // value formatted again.
    bool SetToleranceText(const std::string& text, std::string& warning);
    std::string toleranceText;
    int tolerance = 2540;
    int drillLayer = -1;
    std::string drillLayerText = "None";

    bool detectAdditional = true;
    bool switchLayers = true;
    bool silkOnTop = true;
    // "Keep corresponding SilkScreen layer on top" is offered only while the layers switch; shown
    // unchecked otherwise, its own state kept.
    bool SilkOnTopEnabled() const { return switchLayers; }
    bool SilkOnTopShown() const { return switchLayers && silkOnTop; }

    // "Top" or "Bottom" for the part in hand; it also becomes the side of parts without one.
    void ChooseSide(bool top);
    // Called after a change of side or of the layer switches (the run shows the side's layers).
    std::function<void(bool top)> sideLayersChanged;

private:
    CCentroidPart* m_part = nullptr;
    std::size_t m_total = 0;
};

// The side a listed part without one takes: the last one chosen, top at first (a session value).
bool& CentroidSideOfPartsWithout();
