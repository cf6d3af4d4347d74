/*
 * Holds the process-wide access point to the undo recorder: SetUndoRecorder installs one in the
 * port, and UndoRecorder returns it, or a stand-by that drops everything. The optional record
 * calls have empty bodies here, so a recorder that does not override them ignores those changes.
 */
#include "model/UndoRecorder.h"

#include "core/Port.h"
#include "model/DbItem.h"

namespace {

// What answers while nothing is installed: it drops every record, so a run's may be left out.
class CNoUndoRecorder final : public CNullUndoRecorder {
public:
    bool RecordsAddedItems() const override { return false; }
};

constinit TPort<IUndoRecorder, CNoUndoRecorder> undoRecorderPort;

}  // namespace

// Defined here, where CDbItem is complete: destroying the unique_ptr to it needs the full type,
// which the header only declares.
tagITEMCOPYRECORD::tagITEMCOPYRECORD() = default;
tagITEMCOPYRECORD::~tagITEMCOPYRECORD() = default;

IUndoRecorder::~IUndoRecorder() = default;

void IUndoRecorder::AddApertureUndoRecord(int, const CAperture&) {}

void IUndoRecorder::AddCustomUndoRecord(int, const CCustomAp&) {}

void IUndoRecorder::AddCustomDeletedUndoRecord(int, const CCustomAp&) {}

void IUndoRecorder::AddApertureChangeUndoRecord(int, const CAperture&, const CAperture&) {}

void IUndoRecorder::AddStepThicknessUndoRecord(int, const CST_Data&) {}
void IUndoRecorder::AddToolUndoRecord(CLayer&, int) {}

void IUndoRecorder::AddActionUndoRecord(int, std::unique_ptr<IUndoAction>) {}

IUndoAction::~IUndoAction() = default;

IUndoRecorder& UndoRecorder() { return undoRecorderPort.Get(); }

void SetUndoRecorder(IUndoRecorder* recorder) { undoRecorderPort.Install(recorder); }
