#include "model/NcItems.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<INcItems*>& Installed()
{
    static std::atomic<INcItems*> items{nullptr};
    return items;
}

}  // namespace

INcItems::~INcItems() = default;

INcItems& NcItems()
{
    if (INcItems* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullNcItems* const none = new CNullNcItems;
    return *none;
}

void SetNcItems(INcItems* items) { Installed().store(items, std::memory_order_release); }
