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
    static CNullEmbeddedPassives none;
    return none;
}

void SetEmbeddedPassives(IEmbeddedPassives* passives) { Installed().store(passives, std::memory_order_release); }
