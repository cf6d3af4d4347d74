// The ODB++(X) import and its reader in the open chain.
#include "io/odbx/read/OdbxImport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <unistd.h>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "io/FormatRegistry.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/ImportOptions.h"
#include "io/native/DesignContext.h"
#include "layers/LayerTable.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"

namespace {

// The ODB++(X) reader's entry, from the install's library folder only.
using ParseODBXFileFn = bool (*)(TList<pxdb::CPcbDomain*>&, const char*, bool);

// The lookup runs once, on the first call, and a failure is kept as well: a library installed
// later is found after a restart of the program.
ParseODBXFileFn VannockEntry()
{
    static ParseODBXFileFn entry = [] {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        // readlink writes no terminating zero, so the length it returns bounds the string below.
        if (n <= 0)
            return (ParseODBXFileFn) nullptr;
        std::string folder(exe, (std::size_t)n);
        // Two cuts lead from the program to its install folder: /opt/app/bin/prog becomes
        // /opt/app/bin, then /opt/app, and the library is /opt/app/lib/libvannock.so.
        folder = folder.substr(0, folder.find_last_of('/'));
        folder = folder.substr(0, folder.find_last_of('/')) + "/lib/libvannock.so";
        // RTLD_NOW binds the library's functions at once, so an unresolved one shows here as null
        // and not in the middle of a parse. The handle is not closed, which keeps the entry valid
        // for the whole run.
        void* module = dlopen(folder.c_str(), RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<ParseODBXFileFn>(dlsym(module, "ParseODBXFile")) : nullptr;
    }();
    return entry;
}

bool HasOdxMark(std::string_view head)
{
    std::size_t at = 0;
    // The mark counts at the start of a line, after blanks: on the tenth line it is found, on the
    // eleventh it is not.
    for (int line = 0; line < 10 && at <= head.size(); ++line) {
        std::size_t end = head.find('\n', at);
        if (end == std::string_view::npos)
            end = head.size();
        std::string_view text = head.substr(at, end - at);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
            text.remove_prefix(1);
        if (text.substr(0, 5) == "<ODX>")
            return true;
        // The last line had no line break, so there is nothing behind it.
        if (end == head.size())
            break;
        at = end + 1;
    }
    return false;
}

}  // namespace

bool IsODBXFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string head;
    std::string line;
    // Each kept line is cut at 4096 characters, so the head holds at most 10 * 4097 = 40970.
    for (int i = 0; i < 10 && std::getline(in, line); ++i)
        head += line.substr(0, 4096) + "\n";
    return HasOdxMark(head);
}

bool VannockAvailable() { return VannockEntry() != nullptr; }

namespace {

bool ImportOdbxFile(const std::string& file, bool graphicsOnly, const std::string& temp)
{
    ParseODBXFileFn parse = VannockEntry();
    if (!parse) {
        ShowMessage(MsgOk | MsgIconError, "Error", kVannockMissing);
        AddLogLine(kVannockMissing, LOG_ERROR);
        return false;
    }
    // The reader's flag has the opposite sense of graphicsOnly, hence the negation.
    return ImportFirstCadDomain([&](TList<pxdb::CPcbDomain*>& list) { return parse(list, file.c_str(), !graphicsOnly); },
                             temp, "ODB++(X) import");
}

bool OpenOdbxDesign(const std::string& temp)
{
    IImportedDesignHost* host = ImportedDesignHost();
    if (!host)
        return false;
    // The folder is noted before the open and restored after it, on failure too, so relative paths
    // mean the same before and after the import.
    char saved[4096];
    const bool haveFolder = getcwd(saved, sizeof saved) != nullptr;
    {
        // ODB++(X) pads often arrive as small filled polygons: the net list counts them as pads.
        COdbxPadSwitch pads;
        // The block ends the life of pads right after the open, so the switch covers this one
        // call.
        host->OpenDesignFile(temp);
    }
    // The open counts as successful when the current design bears the temporary path.
    const bool ok = GetDesignEnv().DesignName == temp;
    if (ok) {
        std::remove(temp.c_str());
        GetDesignEnv().Modified = 1;
        // The temporary file has been removed, so the design gets an untitled name in the starting
        // folder and counts as modified.
        GetDesignEnv().DesignName = DesignPathFromSource(std::string(haveFolder ? saved : ".") + "/untitled");
    }
    if (haveFolder && chdir(saved) != 0)
        AddLogLine("Could not return to the folder " + std::string(saved) + ".", LOG_WARNING);
    return ok;
}

}  // namespace

COdbxImportOptions COdbxImportOptions::FromDialog(const CImportODBXDialogModel& dialog)
{
    COdbxImportOptions options;
    options.graphicsOnly = dialog.GraphicsOnly();
    options.steps = {dialog.Assign(), dialog.Generate(), dialog.Compare()};
    return options;
}

namespace {

bool ImportOdbxAsDesign(const std::string& file, const COdbxImportOptions& options)
{
    // outcome is mutable, so the result travels back through the const options; clearing it first
    // keeps an earlier run's answer out.
    options.outcome = CadImportOutcome();
    const std::string temp = ImportTempPath("$$ODBX2BX$$.prdx");
    SetBusy(true, true);
    SetPrompt("Import ODB++(X)", nullptr);
    AddTimedLogLine("Begin Import ODB++(X)", LOG_INFORMATION);
    AddLogLine("Importing file: \"" + file + "\"", LOG_INFORMATION);
    CadImportOutcome& outcome = options.outcome;
    RunImportGuarded("ODB++(X) import", [&] {
        // The order matters: the first step writes the temporary design that the second opens, and
        // the netlist steps need the opened design.
        outcome.opened = ImportOdbxFile(file, options.graphicsOnly, temp) && OpenOdbxDesign(temp);
        if (outcome.opened)
            outcome.generatedNetlist = RunCadNetSteps(options.steps, 1849);
        return outcome.opened;
    });
    AddTimedLogLine("End Import ODB++(X)", LOG_INFORMATION);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return outcome.opened;
}

bool ImportOdbxNets(const std::string& file)
{
    const std::string temp = ImportTempPath("$$ODBX2BX$$.prdx");
    SetBusy(true, true);
    SetPrompt("Import ODB++(X) Netlist", nullptr);
    const bool ok = ImportOdbxFile(file, false, temp) && ReadTempDesignNets(temp);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}

}  // namespace

std::optional<std::string> ChooseOdbxImport(const OdbxOptionsShow& show, COdbxImportOptions& options)
{
    CImportODBXDialogModel dialog;
    if (show && !show(dialog))
        return std::nullopt;
    // An empty show skips the window and takes the dialog as constructed. Ok runs before the
    // choices are read from it.
    dialog.Ok();
    options = COdbxImportOptions::FromDialog(dialog);
    return OdbxImportPath();
}

CadImportOutcome ImportODBX(const OdbxOptionsShow& show)
{
    COdbxImportOptions options;
    const std::optional<std::string> file = ChooseOdbxImport(show, options);
    CLayerTable* design = GetLayerTable();
    if (!file || !design)
        return CadImportOutcome();
    // The file as the dialog names it: a file that is not there meets the reader's own failure.
    FileProbe request;
    request.path = *file;
    // The reader fills the outcome through this pointer, so options has to outlive ReadWith.
    request.options = &options;
    std::unique_ptr<IFormatReader> reader = MakeOdbxFormatReader();
    CFormatRegistry::ReadWith(*reader, request, *design);
    return options.outcome;
}

std::optional<std::string> ChooseOdbxNetlistFile()
{
    // Until an ODB++(X) file has been remembered, the folder of the ODB import is offered.
    const std::string folder =
        Options().paths.Text("Import ODBX").empty() ? CadImportFolder("Import ODB") : CadImportFolder("Import ODBX");
    auto chosen = RunFileDialog("Import ODB++(X) Netlist", folder, "ODB++(X) Files(*.xml)", "", "xml");
    if (chosen)
        Options().paths.SetText("Import ODBX", *chosen);
    return chosen;
}

namespace {

class COdbxFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "ODB++(X)"; }
    std::vector<std::string> Extensions() const override { return {"xml"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && HasOdxMark(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // Options of this type select the command's path, which opens the file as the current
        // design; without them the file is read into the design passed in.
        if (const auto* chosen = FormatOptionsAs<COdbxImportOptions>(file.options))
            return ImportOdbxAsDesign(file.path, *chosen);
        OdbxImportPath() = file.path.substr(0, 260);
        const std::string temp = ImportTempPath("$$ODBX2BX$$.prdx");
        return ImportOdbxFile(file.path, false, temp) && ReadTempCadDesignInto(file, temp, design, kSourceOdbX);
    }
};

// Found by name only: the nets become the open design's external nets, the design itself stays.
class COdbxNetlistFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "ODB++(X) Netlist"; }
    std::vector<std::string> Extensions() const override { return {"xml"}; }
    ReadKind Kind() const override { return ReadKind::Netlist; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        // Same test as the design reader's, so both answer Sure for one file; Kind tells them
        // apart.
        return !file.isFolder && HasOdxMark(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable&) override { return ImportOdbxNets(file.path); }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeOdbxFormatReader() { return std::make_unique<COdbxFormatReader>(); }
std::unique_ptr<IFormatReader> MakeOdbxNetlistFormatReader() { return std::make_unique<COdbxNetlistFormatReader>(); }
