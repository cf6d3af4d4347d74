#include "model/Dimensions.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IDimensions, CNullDimensions> dimensionsPort;

}  // namespace

IDimensions::~IDimensions() = default;

IDimensions& Dimensions() { return dimensionsPort.Get(); }

void SetDimensions(IDimensions* dimensions) { dimensionsPort.Install(dimensions); }
