// Drawn mask pads: each isolated group of drawn mask items (draws, arcs, polygons) over a copper
// pad becomes one flash of a custom aperture "DrawnMask", so that the mask and paste tools see
// flashed openings. The whole run is one undo step.
#pragma once

#include <memory>
#include <vector>

class CDbItem;
class CLayer;
class CLayerTable;
class CZandroPolyList;

struct tagDRAWNMASKJOB {
    bool includeDrills = false;
    CLayer* mask = nullptr;
    CLayer* copper = nullptr;  // the first Top layer for a top mask or paste layer, Bottom for bottom
    std::vector<CDbItem*> pads;
    int padCount = 0;
};

// The job of a mask or paste layer; its copper layer is none for a layer of any other type.
tagDRAWNMASKJOB MakeDrawnMaskJob(CLayerTable& design, int maskLayer, bool includeDrills);
// True when at least one group was converted; undo "Drawn Mask Conversion".
bool ConvertDrawnMaskPads(CLayerTable& design, tagDRAWNMASKJOB& job);
// The one polygon of the isolated drawn group over the pad (its items in out); null when the
// group grows beyond twice the pad, touches other drawn items, is a single flash already or is
// not one polygon.
std::unique_ptr<CZandroPolyList> FindDrawnMaskGroup(CLayer& mask, const CDbItem& pad, std::vector<CDbItem*>& out);
