#include "model/StepAreas.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IStepAreas, CNullStepAreas> stepAreasPort;

}  // namespace

IStepAreas::~IStepAreas() = default;

IStepAreas& StepAreas() { return stepAreasPort.Get(); }

void SetStepAreas(IStepAreas* areas) { stepAreasPort.Install(areas); }
