// Flattening and promoting a panel block's image data: the items of mapped image layers copied
// onto panel layers once per instance, placed by the anchor offset and the instance's transform,
// their apertures and NC tools merged into the panel design's.
#pragma once

#include "model/PanelFlattenPort.h"

class CApMergeTable;
class CDbInstance;
class CLayerTable;
class CPanelBlock;

// The items of image layer I copied onto panel layer P for one instance, the apertures merged
// first. True for nothing to do (a deleted instance, no image design, a layer outside either
// table); false when the apertures found no place or an item could not be added.
bool FlattenLayer(CPanelBlock& block, CLayerTable& target, CDbInstance& instance, int panelLayer, int imageLayer);
// Every mapped layer for one instance, which is then deleted (an undo step).
bool FlattenInstance(CPanelBlock& block, CLayerTable& target, CDbInstance& instance);
// Every instance; nested panel blocks of the image design are flattened into it first. True at
// once without a target or a live instance; false, with nothing changed, when the panel has no
// free D-codes for the image's apertures (the user is told), or when a copy failed.
bool FlattenPanelBlock(CPanelBlock& block, CLayerTable* target);
// Image layer I copied onto panel layer P for every instance; the mapping stays. The image
// design's own panel blocks promote layer I into it first, and it is then read again. False when
// I is no layer of the image design or a copy failed.
bool CopyImageLayer(CPanelBlock& block, CLayerTable& target, int panelLayer, int imageLayer);
// The image layer mapped to P copied as CopyImageLayer does, then unmapped (an undo step of the
// current design); true at once when P has none. The image design is read again when asked and
// its own panel blocks were promoted.
bool PromoteLayer(CPanelBlock& block, CLayerTable& target, int panelLayer, bool reload);

// The flatten the layer table's panel blocks answer through.
class CPanelFlattener final : public IPanelFlatten {
public:
    bool Flatten(CPanelBlock& block, CLayerTable* target) override { return FlattenPanelBlock(block, target); }
};
