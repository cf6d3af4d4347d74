// The CAD database import commands.
#include "shell/CadImportCommands.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "appsvc/ServicePorts.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/import/cad/CadImportSteps.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/ImportOptions.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/odb/read/CadnetNetlist.h"
#include "io/odb/read/OdbImport.h"
#include "io/odbx/read/OdbxImport.h"
#include "io/pads/PadsImport.h"
#include "layers/LayerTable.h"
#include "shell/AnalysisViewPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/NetlistCommands.h"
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

class CProgramImportView final : public IImportView {
public:
    // As the analysis zooms to an error: the previous view kept, the new scale drawn.
    void ShowWindow(const TRct<int>& window) override { ProgramAnalysisView().SetViewWindow(window); }
    void RefreshLayers() override
    {
        ColorBarChanged(true);
        LayerBarChanged();
    }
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

// The Shift key is not asked without a window: the stored options apply when they say so.
bool NoShiftKey() { return false; }

void Recorded(const CadImportOutcome& outcome)
{
    if (outcome.generatedNetlist && !IsRecordingOnly())
        RecordNetlistKeyword(0);
}

// An ODB++ or ODB++(X) import through the program's registry onto the current design, a person
// waiting for it.
bool ImportOdbByName(std::string_view reader, const std::string& path, const CFormatOptions* options)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    FileProbe request;
    request.path = path;
    request.options = options;
    request.interactive = true;
    return FileFormats().Import(reader, request, *design);
}

// The file the options window names goes to the reader as it is, unprobed: without the outside
// reader every file, one that is not there too, meets its "not installed" message.
CadImportOutcome ImportOdbxCommand()
{
    COdbxImportOptions options;
    const auto file = ChooseOdbxImport(ShowOdbxOptions, options);
    CLayerTable* design = GetLayerTable();
    IFormatReader* reader = FileFormats().FindReader("ODB++(X)");
    if (!file || !design || !reader)
        return CadImportOutcome();
    FileProbe request;
    request.path = *file;
    request.options = &options;
    request.interactive = true;
    CFormatRegistry::ReadWith(*reader, request, *design);
    return options.outcome;
}

// The PADS ASCII, GenCAD and IPC-2581 commands read the chosen file with their reader by name,
// into (or in place of) the current design.
bool ImportByName(std::string_view reader, const std::string& file, const CFormatOptions* options = nullptr)
{
    CLayerTable* design = GetLayerTable();
    FileProbe request;
    request.path = file;
    request.options = options;
    request.interactive = true;
    return design && FileFormats().Import(reader, request, *design, OpenRefusal::Reader);
}

CadImportOutcome ImportPadsCommand()
{
    CPadsImportOptions options;
    std::string file;
    if (!ChoosePadsImport(ShowOptions, file, options.steps))
        return {};
    ImportByName("PADS ASCII", file, &options);
    return options.outcome;
}

void ImportPadsNetlistCommand()
{
    if (const auto file = ChoosePadsNetlistFile())
        ImportByName("PADS ASCII Netlist", *file);
}

void ImportGenCADCommand()
{
    const CGenCADImportOptions options;
    if (const auto file = ChooseGenCADFile())
        ImportByName("GenCAD", *file, &options);
}

CadImportOutcome ImportIpc2581Command()
{
    CIpc2581ImportOptions options;
    std::string file;
    if (ChooseIpc2581Import(nullptr, ShowOptions, NoShiftKey, file, options.steps) != Ipc2581ImportChoice::Chosen)
        return {};
    ImportByName("IPC-2581", file, &options);
    return options.outcome;
}

void ImportIpc2581NetlistCommand()
{
    if (const auto file = ChooseIpc2581File("Import IPC-2581 File"))
        ImportByName("IPC-2581 Netlist", *file);
}

void ImportIpc2581StackupCommand()
{
    if (const auto file = ChooseIpc2581File("Import IPC-2581 Stackup"))
        ImportByName("IPC-2581 Stackup", *file);
}

}  // namespace

IImportedDesignHost& ProgramImportedDesignHost()
{
    static CProgramImportedDesignHost host;
    return host;
}

IImportView& ProgramImportView()
{
    static CProgramImportView view;
    return view;
}

void RegisterCadImportCommands()
{
    RegisterCommandOperation(1850, [](int) { Recorded(ImportPadsCommand()); });
    RegisterCommandOperation(1867, [](int) { ImportPadsNetlistCommand(); });
    RegisterCommandOperation(1869, [](int) { ImportGenCADCommand(); });
    RegisterCommandOperation(1849, [](int) { Recorded(ImportOdbxCommand()); });
    RegisterCommandOperation(1865, [](int) {
        if (const auto file = ChooseOdbxNetlistFile())
            ImportOdbByName("ODB++(X) Netlist", *file, nullptr);
    });
    RegisterCommandOperation(1848, [](int) {
        std::string job;
        COdbImportOptions options;
        if (!ChooseOdbJobImport(nullptr, ShowOdbOptions, job, options))
            return;
        ImportOdbByName("ODB++", job, &options);
        Recorded(options.outcome);
    });
    RegisterCommandOperation(1863, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design)
            return;
        if (const auto job = ChooseOdbCadnetJob(*design))
            ImportOdbByName("ODB++ CADnet Netlist", *job, nullptr);
    });
    RegisterCommandOperation(1864, [](int) {
        if (const auto job = ChooseOdbEdaNetlistJob())
            ImportOdbByName("ODB++ EDA Netlist", *job, nullptr);
    });
    RegisterCommandOperation(1847, [](int) { Recorded(ImportIpc2581Command()); });
    RegisterCommandOperation(1866, [](int) { ImportIpc2581NetlistCommand(); });
    RegisterCommandOperation(1856, [](int) { ImportIpc2581StackupCommand(); });
}
