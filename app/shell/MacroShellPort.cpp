#include "app/shell/MacroShellPort.h"

#include "app/Env.h"
#include "app/LogList.h"
#include "app/shell/CommandState.h"

std::string CProgramMacroShell::DesignPath() { return GetDesignEnv().DesignName; }

bool CProgramMacroShell::SaveDesign()
{
    // The native design writer is not part of this program yet: say so instead of pretending.
    AddLogLine("The design could not be saved: this version writes no design files.", LOG_WARNING);
    return false;
}

void CProgramMacroShell::CloseApplication() { SetAppClosing(); }

void CProgramMacroShell::RefreshAfterRun() {}
