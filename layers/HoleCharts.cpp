#include "layers/HoleCharts.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IHoleCharts, CNullHoleCharts> port;

}  // namespace

IHoleCharts::~IHoleCharts() = default;

IHoleCharts& HoleCharts() { return port.Get(); }

void SetHoleCharts(IHoleCharts* charts) { port.Install(charts); }
