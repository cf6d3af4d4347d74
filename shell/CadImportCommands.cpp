// The CAD database import commands.
#include "shell/CadImportCommands.h"

#include <string>

#include "io/import/eda/CadImports.h"
#include "io/import/eda/EdaImport.h"
#include "io/import/eda/ImportOptions.h"
#include "io/import/eda/OdbImport.h"
#include "layers/LayerTable.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

class CProgramImportedDesignHost final : public IImportedDesignHost {
public:
    bool OpenDesignFile(const std::string& path) override
    {
        CLayerTable* design = GetLayerTable();
        return design && OpenDocumentFile(path, *design) == DocumentOpen::Opened;
    }
    std::string UniqueDesignPath(const std::string& path) override { return MakeUniqueDesignPath(path); }
};

// The program's window shows the options dialogs; without one they take what the settings hold,
// as OK would.
bool ShowOptions(CImportEdaDialogModel& dialog)
{
    IWindowDialogs* dialogs = WindowDialogs();
    return dialogs ? dialogs->ShowImportEda(dialog) : true;
}
bool ShowOdbxOptions(CImportODBXDialogModel& dialog)
{
    IWindowDialogs* dialogs = WindowDialogs();
    return dialogs ? dialogs->ShowImportODBX(dialog) : true;
}
// The program's window shows the ODB++ options; without one they are taken as stored.
bool ShowOdbOptions(CImportODBDialogModel& dialog)
{
    IWindowDialogs* dialogs = WindowDialogs();
    return dialogs ? dialogs->ShowImportODB(dialog) : true;
}

void Recorded(const CadImportOutcome& outcome)
{
    if (outcome.generatedNetlist && !IsRecordingOnly())
        RecordMacroLine("NETLIST", 0);
}

}  // namespace

IImportedDesignHost& ProgramImportedDesignHost()
{
    static CProgramImportedDesignHost host;
    return host;
}

void RegisterCadImportCommands()
{
    RegisterCommandOperation(1850, [](int) { Recorded(ImportPADS(nullptr, ShowOptions)); });
    RegisterCommandOperation(1867, [](int) { ImportPADSNetlist(); });
    RegisterCommandOperation(1869, [](int) { ImportGenCAD(nullptr); });
    RegisterCommandOperation(1849, [](int) { Recorded(ImportODBX(ShowOdbxOptions)); });
    RegisterCommandOperation(1865, [](int) { ImportODBXNetlist(); });
    RegisterCommandOperation(1848, [](int) { Recorded(ImportODBJob(nullptr, ShowOdbOptions)); });
    RegisterCommandOperation(1863, [](int) { ImportODBCadnetCommand(); });
    RegisterCommandOperation(1864, [](int) { ImportODBEdaNetlist(); });
}
