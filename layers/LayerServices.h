// What the layer table asks of the subsystems built on it (undo, parts, hole charts, nets,
// the navigator and bars, NC tools, the stackup, the polygon engine). Each owner fills in its
// hook; an unset hook does nothing and answers "no change".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/StringTable.h"
#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CDbItem;
class CNCToolTable;
class CPolygon;
struct CItemSlot;

// Undo record kinds written by the item operations.
enum : int {
    UNDO_ITEM_ADDED = 1,
    UNDO_ITEM_MODIFIED = 2,
    UNDO_ITEM_DELETED = 3,
    UNDO_SELECT_SET = 5,
    UNDO_SELECT_CLEARED = 6,
};

// The old contents of a changed item, kept by an undo record of kind 2.
struct tagITEMCOPYRECORD {
    CDbItem* item = nullptr;
    CDbItem* oldContents = nullptr;  // a clone; the undo code takes it over
    uint32_t layerId = 0;
};

struct tagLAYERHOOKS {
    // Undo frames and records.
    std::function<void()> beginUndoFrame;
    std::function<void(const char* label)> endUndoFrame;
    std::function<void(int kind, CLayer* layer, CItemSlot* slot, tagITEMCOPYRECORD* copy)> undoRecord;
    // Parts: whether deleting the flash affects a part (consent needed), and releasing it.
    std::function<bool(CLayerTable*, CDbItem* flash)> partAffected;
    std::function<void(CLayerTable*, CDbItem* flash)> releasePart;
    // Deletion of an instance that takes its part block with it.
    std::function<void(CLayerTable*, CDbItem* instance, bool quiet)> instanceDeleted;
    std::function<void(CLayer*, bool keepParts)> releaseSideParts;
    // Hole charts of a layer, nets and the external-net data.
    std::function<void(CLayer*)> removeHoleCharts;
    std::function<void(CLayer*)> removePassiveEntries;
    std::function<void(CLayerTable*)> releaseExternalNets;
    // Navigator layer branch, colour bar and layer bar.
    std::function<void()> refreshLayerViews;
    std::function<void()> refreshToolTableViews;
    // The macro system variable "$MAXLAYERS".
    std::function<void(int count)> refreshMaxLayers;
    // The tool-map dialog: true when it ended with OK.
    std::function<bool(CNCToolTable* newTable, CNCToolTable* oldTable)> toolMapDialog;
    // Automatic drills of an NC item (made again / removed) and a mill path's compensated path.
    std::function<void(CLayer*, CDbItem*)> makeAutoDrills;
    std::function<void(CLayer*, CDbItem*)> removeAutoDrills;
    std::function<void(CDbItem*)> dropCompensatedPath;
    // The stackup drops its references to a deleted layer's name; true when it did.
    std::function<bool(const std::string& layerName)> stackupDropLayer;
    // Dimensions attached to an updated item.
    std::function<void(CDbItem*)> updateDimensions;
    // Polygon engine: the outline of items as one polygon (largest by box), sized out by `grow`
    // when the flag asks; null when it cannot be made.
    std::function<CPolygon*(const std::vector<CDbItem*>& items, bool removeVoids, int grow)> outlineFromItems;
    // The union of a layer's contents as every panel-block instance of its design places them.
    std::function<TRct<int>(CLayer*)> blockInstanceExtents;
    // Change of origin: part blocks released first (-1 cancelled, 0 none released, 1 released),
    // reference points moved, dimensions regenerated, undo history dropped and parts associated again.
    std::function<int(CLayerTable*, const char* prompt)> releasePartBlocks;
    std::function<void(const TPt<int>& offset)> moveReferencePoints;
    std::function<void(CLayerTable*)> regenerateDimensions;
    std::function<void()> dropUndoHistory;
    std::function<void(CLayerTable*, const char* operation)> associateParts;
    // NC item fields held by the NC item kinds: tool number and plating (1 plated, 2 not, 0 none).
    std::function<void(CDbItem*, int tool)> setItemTool;
    std::function<int(CDbItem*)> getItemPlating;
    std::function<void(CDbItem*, int plating)> setItemPlating;
    // A mill path's index into the compensation index table of its tool table (-1 none).
    std::function<void(CDbItem* millPath, int index)> setCompensationIndex;
    // The test-point layer of a side (true top), null when there is none.
    std::function<CLayer*(CLayerTable*, bool top)> testPointLayer;
    // Whether a block of the design places items on the layer number.
    std::function<bool(CLayerTable*, int layerNumber)> blockUsesLayer;
    // Design data held for other subsystems (blocks, panel, nets, stencil data, BOM): released when
    // a table is reset from layer 0 or destroyed.
    std::function<void(CLayerTable*)> releaseDesignData;
    // Mill paths: rebuild the compensated path, re-bind tabs to a table, take tab items back.
    std::function<void(CDbItem*)> rebuildCompensatedPath;
    std::function<void(CDbItem*, CLayerTable*)> attachMillPath;
    std::function<bool(const CDbItem* millPath, STRID tabId)> millPathUsesTab;
    std::function<void(CLayer*, const std::vector<CDbItem*>& tabs, const std::vector<CDbItem*>& paths)> relinkTabItems;
    // Whether automatic drills are made (the design setting "GenAutoDrills").
    std::function<bool()> autoDrillsOn;
    // The environment's view-tab-details switch.
    std::function<bool()> getViewTabDetails;
    std::function<void(bool)> setViewTabDetails;
    // The abort check of long operations (throws the user-abort exception).
    std::function<void()> abortCheck;
    std::function<void(int position)> progress;
};

tagLAYERHOOKS& LayerHooks();
