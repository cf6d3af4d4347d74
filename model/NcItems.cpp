#include "model/NcItems.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<INcItems, CNullNcItems> port;

}  // namespace

INcItems::~INcItems() = default;

INcItems& NcItems() { return port.Get(); }

void SetNcItems(INcItems* items) { port.Install(items); }
