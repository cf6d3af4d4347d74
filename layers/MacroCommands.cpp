#include "layers/MacroCommands.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IMacroCommands, CNullMacroCommands> port;

}  // namespace

IMacroCommands::~IMacroCommands() = default;

IMacroCommands& MacroCommands() { return port.Get(); }

void SetMacroCommands(IMacroCommands* commands) { port.Install(commands); }
