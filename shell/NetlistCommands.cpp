#include "shell/NetlistCommands.h"

#include "layers/LayerTable.h"
#include "netshared/NetList.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdNetlistClear = 2555;

}  // namespace

void RegisterNetlistCommands()
{
    RegisterCommandOperation(kCmdNetlistClear, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            ToolsNetlistClear(*design);
    });
}
