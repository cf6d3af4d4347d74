#include "model/StepAreas.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<IStepAreas*>& Installed()
{
    static std::atomic<IStepAreas*> areas{nullptr};
    return areas;
}

}  // namespace

IStepAreas::~IStepAreas() = default;

IStepAreas& StepAreas()
{
    if (IStepAreas* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullStepAreas* const none = new CNullStepAreas;
    return *none;
}

void SetStepAreas(IStepAreas* areas) { Installed().store(areas, std::memory_order_release); }
