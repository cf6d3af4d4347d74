// The record kinds of item slots (added, modified, deleted, selected, unselected), of apertures,
// custom definitions and step thicknesses added to the design's lists, custom definitions
// deleted from it, and the undo subsystem's provider of the
// model's recorder port.
#pragma once

#include "appsvc/ServicePorts.h"
#include "commands/edit/Undo.h"
#include "model/UndoRecorder.h"

// Fills the built-in item kinds into the registry (called once by the registry itself).
void AddItemUndoKinds(tagUNDOKIND* kinds);

// Moves the design's external nets by the offset, recorded in the open frame: undo moves them back.
void OffsetExternalNetsWithUndo(int dx, int dy);

// What items, stores and layers record through: the current undo stack. A new design starts
// with an empty history (a fresh one while undo is on).
class CUndoRecorder final : public IUndoRecorder, public INewDesignListener {
public:
    void BeginUndoFrame() override;
    void EndUndoFrame(const char* label) override;
    void AddUndoRecord(int kind, CLayer* layer, CItemSlot* slot, std::unique_ptr<tagITEMCOPYRECORD> copy) override;
    void AddApertureUndoRecord(int dcode, const CAperture& added) override;
    void AddCustomUndoRecord(int index, const CCustomAp& added) override;
    void AddCustomDeletedUndoRecord(int index, const CCustomAp& deleted) override;
    void AddApertureChangeUndoRecord(int dcode, const CAperture& before, const CAperture& after) override;
    void AddStepThicknessUndoRecord(int index, const CST_Data& added) override;
    void AddToolUndoRecord(CLayer& layer, int tool) override;
    void AddActionUndoRecord(int kind, std::unique_ptr<IUndoAction> action) override;
    void ResetUndo() override;
    bool SetUndoRecording(bool on) override;
    bool RecordsAddedItems() const override;
    // Reference points (the stencil shapes' reference-point dialog) do not exist yet: nothing
    // to move or record.

    void DesignDataReset() override;
};
