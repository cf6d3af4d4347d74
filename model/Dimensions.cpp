#include "model/Dimensions.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<IDimensions*>& Installed()
{
    static std::atomic<IDimensions*> dimensions{nullptr};
    return dimensions;
}

}  // namespace

IDimensions::~IDimensions() = default;

IDimensions& Dimensions()
{
    if (IDimensions* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullDimensions* const none = new CNullDimensions;
    return *none;
}

void SetDimensions(IDimensions* dimensions) { Installed().store(dimensions, std::memory_order_release); }
