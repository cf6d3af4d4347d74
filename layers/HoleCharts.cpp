#include "layers/HoleCharts.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IHoleCharts, CNullHoleCharts> holeChartsPort;

}  // namespace

IHoleCharts::~IHoleCharts() = default;

IHoleCharts& HoleCharts() { return holeChartsPort.Get(); }

void SetHoleCharts(IHoleCharts* charts) { holeChartsPort.Install(charts); }
