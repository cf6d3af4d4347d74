#include "model/StepAreas.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IStepAreas, CNullStepAreas> port;

}  // namespace

IStepAreas::~IStepAreas() = default;

IStepAreas& StepAreas() { return port.Get(); }

void SetStepAreas(IStepAreas* areas) { port.Install(areas); }
