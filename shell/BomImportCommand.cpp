#include "shell/BomImportCommand.h"

#include "io/import/bom/BomImport.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdImportBom = 3190;

}  // namespace

void RegisterBomImportCommands()
{
    RegisterCommandOperation(kCmdImportBom, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        if (ImportBomList(*design))
            AutoRedraw();
    });
}
