#include "model/PartLinks.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<IPartLinks*>& Installed()
{
    static std::atomic<IPartLinks*> links{nullptr};
    return links;
}

}  // namespace

IPartLinks::~IPartLinks() = default;

IPartLinks& PartLinks()
{
    if (IPartLinks* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullPartLinks* const none = new CNullPartLinks;
    return *none;
}

void SetPartLinks(IPartLinks* links) { Installed().store(links, std::memory_order_release); }
