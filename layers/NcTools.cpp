#include "layers/NcTools.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<INcTools, CNullNcTools> ncToolsPort;

}  // namespace

INcToolTable::~INcToolTable() = default;
INcMillTab::~INcMillTab() = default;
INcTools::~INcTools() = default;

INcTools& NcTools() { return ncToolsPort.Get(); }

void SetNcTools(INcTools* tools) { ncToolsPort.Install(tools); }
