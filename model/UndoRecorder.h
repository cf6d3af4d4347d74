// What item changes ask of the undo subsystem (edit, select and undo commands): frames, records
// and dropping the history. Without a recorder nothing is recorded and the copies of changed
// items are freed.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TPt.h"

class CLayer;
class CDbItem;
class CAperture;
class CCustomAp;
struct CST_Data;
struct CItemSlot;

// Record kinds written through the recorder: the item operations, apertures and custom
// definitions added to the design's list, custom definitions deleted from it, and step
// thicknesses added to the design's.
enum : int {
    UNDO_ITEM_ADDED = 1,
    UNDO_ITEM_MODIFIED = 2,
    UNDO_ITEM_DELETED = 3,
    UNDO_SELECT_SET = 5,
    UNDO_SELECT_CLEARED = 6,
    UNDO_APERTURE_ADDED = 11,
    UNDO_CUSTOM_ADDED = 12,
    UNDO_APERTURE_REPLACED = 13,
    UNDO_STEP_THICKNESS_ADDED = 14,
    UNDO_NC_TOOL_ADDED = 16,  // 15 is the dimensions' list
    UNDO_CUSTOM_DELETED = 17,
    // State changes recorded as actions: the design origin, a virtual panel, a panel block's
    // layer mapping, a layer's type, parts' placements, parts' devices.
    UNDO_ACTION_ORIGIN = 4,
    UNDO_ACTION_VIRTUAL_PANEL = 8,
    UNDO_ACTION_LAYER_MAPPING = 10,
    UNDO_ACTION_LAYER_TYPE = 21,
    UNDO_ACTION_PART_PLACEMENT = 22,
    UNDO_ACTION_PART_BOM = 23,  // parts' devices and populated flags (Import BOM)
    UNDO_ACTION_MERGED_BOM = 24,  // a bill of materials a merge gave the design
    UNDO_ACTION_PART_DELETED = 25,  // parts deleted, put back by undo
    UNDO_ACTION_PART_ADDED = 26,  // parts made, deleted by undo
};

// The old contents of a changed item, kept by a record of kind 2. It names its slot by layer
// identifier and slot index, never by address: replay finds the slot again, or skips the record
// when the layer or the slot is gone.
struct tagITEMCOPYRECORD {
    tagITEMCOPYRECORD();
    ~tagITEMCOPYRECORD();
    tagITEMCOPYRECORD(const tagITEMCOPYRECORD&) = delete;
    tagITEMCOPYRECORD& operator=(const tagITEMCOPYRECORD&) = delete;

    std::unique_ptr<CDbItem> oldContents;  // a clone
    uint32_t layerId = 0;
    int32_t slotIndex = -1;
};

// A change of design state outside the item stores (the design origin, a virtual panel's switches):
// the recorder calls it back on undo and redo and frees it with the frame.
class IUndoAction {
public:
    virtual ~IUndoAction();
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

class IUndoRecorder {
public:
    virtual ~IUndoRecorder();
    // Bracket one undoable change; nested frames merge into the outermost.
    virtual void BeginUndoFrame() = 0;
    virtual void EndUndoFrame(const char* label) = 0;
    // One change of a slot; the copy (kind 2 only) passes to the recorder. The layer and the
    // slot are only read during the call: the record keeps the layer's identifier and the index.
    virtual void AddUndoRecord(int kind, CLayer* layer, CItemSlot* slot, std::unique_ptr<tagITEMCOPYRECORD> copy) = 0;
    // An aperture put on a free D-code of the design's list, and a custom definition put in a
    // free slot (or appended) of it, at that index: undo takes them out again, redo puts copies
    // back. Only read during the call.
    virtual void AddApertureUndoRecord(int dcode, const CAperture& added);
    virtual void AddCustomUndoRecord(int index, const CCustomAp& added);
    // A custom definition about to be deleted from that index of the design's list (its slot
    // stays, freed): undo puts a copy back while the slot is free, redo frees it again while it
    // holds a definition of that name. Only read during the call.
    virtual void AddCustomDeletedUndoRecord(int index, const CCustomAp& deleted);
    // The aperture on a D-code of the design's list replaced by another: undo puts a copy of the
    // one before back, redo a copy of the one after.
    virtual void AddApertureChangeUndoRecord(int dcode, const CAperture& before, const CAperture& after);
    // A step thickness record put at that index of the design's list: undo takes it out while the
    // index still holds it, redo puts a copy back there. Only read during the call.
    virtual void AddStepThicknessUndoRecord(int index, const CST_Data& added);
    // A tool put in the layer's NC tool table under that number: undo takes it out while the
    // table still holds it, redo puts a copy back while the number is free. Only read during the call.
    virtual void AddToolUndoRecord(CLayer& layer, int tool);
    // A state change recorded under a kind the undo subsystem lists for it (the design origin, a
    // virtual panel); without a recorder the action is freed unused.
    virtual void AddActionUndoRecord(int kind, std::unique_ptr<IUndoAction> action);
    // Drops every frame and starts an empty history.
    virtual void ResetUndo() = 0;
    // Switches recording on or off (a design read records nothing); answers the previous state.
    virtual bool SetUndoRecording(bool on) = 0;
    // False when a record of an added item made now would be dropped: a caller adding many items
    // asks once and leaves their records out. Asked again for each such call.
    virtual bool RecordsAddedItems() const { return true; }
};

class CNullUndoRecorder : public IUndoRecorder {
public:
    void BeginUndoFrame() override {}
    void EndUndoFrame(const char*) override {}
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override {}
    void ResetUndo() override {}
    bool SetUndoRecording(bool) override { return false; }
};

// The installed recorder (never null).
IUndoRecorder& UndoRecorder();
// Installs a recorder; null uninstalls. The caller keeps ownership.
void SetUndoRecorder(IUndoRecorder* recorder);
