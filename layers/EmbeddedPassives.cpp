#include "layers/EmbeddedPassives.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<IEmbeddedPassives*>& Installed()
{
    static std::atomic<IEmbeddedPassives*> passives{nullptr};
    return passives;
}

}  // namespace

IEmbeddedPassives::~IEmbeddedPassives() = default;

IEmbeddedPassives& EmbeddedPassives()
{
    if (IEmbeddedPassives* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullEmbeddedPassives* const none = new CNullEmbeddedPassives;
    return *none;
}

void SetEmbeddedPassives(IEmbeddedPassives* passives) { Installed().store(passives, std::memory_order_release); }
