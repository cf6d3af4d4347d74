#include "layers/EmbeddedPassives.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IEmbeddedPassives, CNullEmbeddedPassives> port;

}  // namespace

IEmbeddedPassives::~IEmbeddedPassives() = default;

IEmbeddedPassives& EmbeddedPassives() { return port.Get(); }

void SetEmbeddedPassives(IEmbeddedPassives* passives) { port.Install(passives); }
