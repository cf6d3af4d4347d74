#include "model/Netlist.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<INetlist*>& Installed()
{
    static std::atomic<INetlist*> netlist{nullptr};
    return netlist;
}

}  // namespace

INetlist::~INetlist() = default;

INetlist& Netlist()
{
    if (INetlist* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullNetlist* const none = new CNullNetlist;
    return *none;
}

void SetNetlist(INetlist* netlist) { Installed().store(netlist, std::memory_order_release); }
