#include "model/UndoRecorder.h"

#include "core/Port.h"
#include "model/DbItem.h"

namespace {

constinit TPort<IUndoRecorder, CNullUndoRecorder> port;

}  // namespace

tagITEMCOPYRECORD::tagITEMCOPYRECORD() = default;
tagITEMCOPYRECORD::~tagITEMCOPYRECORD() = default;

IUndoRecorder::~IUndoRecorder() = default;

IUndoRecorder& UndoRecorder() { return port.Get(); }

void SetUndoRecorder(IUndoRecorder* recorder) { port.Install(recorder); }
