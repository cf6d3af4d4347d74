#include "layers/NcTools.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<INcTools, CNullNcTools> port;

}  // namespace

INcToolTable::~INcToolTable() = default;
INcMillTab::~INcMillTab() = default;
INcTools::~INcTools() = default;

INcTools& NcTools() { return port.Get(); }

void SetNcTools(INcTools* tools) { port.Install(tools); }
