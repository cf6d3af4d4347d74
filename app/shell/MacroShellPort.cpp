#include "app/shell/MacroShellPort.h"

#include "app/Env.h"
#include "app/LogList.h"
#include "app/shell/CommandState.h"
#include "app/shell/Document.h"
#include "layers/LayerTable.h"

std::string CProgramMacroShell::DesignPath() { return GetDesignEnv().DesignName; }

bool CProgramMacroShell::SaveDesign()
{
    // EXITAPP's save: the open design under its own path, never a question (the program closes).
    CLayerTable* design = GetLayerTable();
    return design && IsDesignOpen() && SaveDesignUnasked(*design);
}

void CProgramMacroShell::CloseApplication() { SetAppClosing(); }

void CProgramMacroShell::RefreshAfterRun() {}
