#include "model/UndoRecorder.h"

#include "core/Port.h"
#include "model/DbItem.h"

namespace {

constinit TPort<IUndoRecorder, CNullUndoRecorder> port;

}  // namespace

tagITEMCOPYRECORD::tagITEMCOPYRECORD() = default;
tagITEMCOPYRECORD::~tagITEMCOPYRECORD() = default;

IUndoRecorder::~IUndoRecorder() = default;

void IUndoRecorder::AddApertureUndoRecord(int, const CAperture&) {}

void IUndoRecorder::AddCustomUndoRecord(int, const CCustomAp&) {}

void IUndoRecorder::AddApertureChangeUndoRecord(int, const CAperture&, const CAperture&) {}

IUndoRecorder& UndoRecorder() { return port.Get(); }

void SetUndoRecorder(IUndoRecorder* recorder) { port.Install(recorder); }
