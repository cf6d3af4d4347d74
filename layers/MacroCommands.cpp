#include "layers/MacroCommands.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IMacroCommands, CNullMacroCommands> macroCommandsPort;

}  // namespace

IMacroCommands::~IMacroCommands() = default;

IMacroCommands& MacroCommands() { return macroCommandsPort.Get(); }

void SetMacroCommands(IMacroCommands* commands) { macroCommandsPort.Install(commands); }
