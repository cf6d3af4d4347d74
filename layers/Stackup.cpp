#include "layers/Stackup.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<IStackup*>& Installed()
{
    static std::atomic<IStackup*> stackup{nullptr};
    return stackup;
}

}  // namespace

IStackup::~IStackup() = default;

IStackup& Stackup()
{
    if (IStackup* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullStackup* const none = new CNullStackup;
    return *none;
}

void SetStackup(IStackup* stackup) { Installed().store(stackup, std::memory_order_release); }
