#include "layers/Stackup.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IStackup, CNullStackup> port;

}  // namespace

IStackup::~IStackup() = default;

IStackup& Stackup() { return port.Get(); }

void SetStackup(IStackup* stackup) { port.Install(stackup); }
