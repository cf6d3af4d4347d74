#include "model/UndoRecorder.h"

#include <atomic>

#include "model/DbItem.h"

namespace {

std::atomic<IUndoRecorder*>& Installed()
{
    static std::atomic<IUndoRecorder*> recorder{nullptr};
    return recorder;
}

}  // namespace

tagITEMCOPYRECORD::tagITEMCOPYRECORD() = default;
tagITEMCOPYRECORD::~tagITEMCOPYRECORD() = default;

IUndoRecorder::~IUndoRecorder() = default;

IUndoRecorder& UndoRecorder()
{
    if (IUndoRecorder* r = Installed().load(std::memory_order_acquire))
        return *r;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullUndoRecorder* const none = new CNullUndoRecorder;
    return *none;
}

void SetUndoRecorder(IUndoRecorder* recorder) { Installed().store(recorder, std::memory_order_release); }
