#include "layers/HoleCharts.h"

#include <atomic>

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
std::atomic<IHoleCharts*>& Installed()
{
    static std::atomic<IHoleCharts*> charts{nullptr};
    return charts;
}

}  // namespace

IHoleCharts::~IHoleCharts() = default;

IHoleCharts& HoleCharts()
{
    if (IHoleCharts* p = Installed().load(std::memory_order_acquire))
        return *p;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullHoleCharts* const none = new CNullHoleCharts;
    return *none;
}

void SetHoleCharts(IHoleCharts* charts) { Installed().store(charts, std::memory_order_release); }
