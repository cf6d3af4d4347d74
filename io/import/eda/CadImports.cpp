// The PADS ASCII, GenCAD and ODB++(X) imports and their readers in the open chain.
#include "io/import/eda/CadImports.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <unistd.h>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "io/import/eda/ApertureCallbacks.h"
#include "io/import/eda/EdaImport.h"
#include "io/import/eda/ImportOptions.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/NetlistOnlyRead.h"
#include "layers/LayerTable.h"
#include "libs/gencad/Ambery.h"
#include "libs/pads/Durnet.h"
#include "libs/writer/Kelvane.h"
#include "netlist/NetFollowUps.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "pxdb/DbBase.h"
#include "pxdb/Domain.h"
#include "pxdb/Nets.h"

namespace {

constexpr unsigned kWarningBox = MsgOk | MsgIconWarning;

// The options the netlist steps follow.
struct NetSteps {
    // Each step depends on the one before it: generate counts only with assign, and compare only
    // after a netlist was generated.
    bool assign = false, generate = false, compare = false;
};

// Runs the netlist steps after an opened import; true when a netlist was generated.
bool RunNetSteps(const NetSteps& steps, int commandNumber)
{
    if (!steps.assign || !ConvertNetsToExternal(nullptr, 0))
        return false;
    if (!steps.generate || !GenerateNetlist(commandNumber))
        return false;
    // The comparison does not affect the result, which tells only that a netlist was generated.
    if (steps.compare)
        RunNetlistCompare();
    return true;
}

// The text stored under the key comes first; the imports below store the chosen file's whole path
// there. Without one it is the current folder, or "." when that cannot be read.
std::string InitialFolder(const char* key)
{
    const std::string& folder = Options().paths.Text(key);
    if (!folder.empty())
        return folder;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// The ODB++(X) reader's entry, from the install's library folder only.
using ParseODBXFileFn = bool (*)(TList<pxdb::CPcbDomain*>&, const char*, bool);

ParseODBXFileFn VannockEntry()
{
    // The lookup runs once, on the first call, and its result is kept for the run, a failure
    // included. A library put in place later is found only after a restart.
    static ParseODBXFileFn entry = [] {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0)
            return (ParseODBXFileFn) nullptr;
        // readlink does not terminate the text, so the string is built from the returned length.
        std::string folder(exe, (std::size_t)n);
        // Drops the program's name and then its folder: /opt/app/bin/prog becomes /opt/app, and
        // the library is looked for in /opt/app/lib.
        folder = folder.substr(0, folder.find_last_of('/'));
        folder = folder.substr(0, folder.find_last_of('/')) + "/lib/libvannock.so";
        // RTLD_NOW makes a library with unresolved functions fail here rather than in the middle
        // of an import. The handle is not closed, because the kept entry points into the module.
        void* module = dlopen(folder.c_str(), RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<ParseODBXFileFn>(dlsym(module, "ParseODBXFile")) : nullptr;
    }();
    return entry;
}

// Parse, complete, callbacks, write and log of the one-domain readers (PADS ASCII, ODB++(X)).
bool ImportFirstDomain(const std::function<bool(TList<pxdb::CPcbDomain*>&)>& parse, const std::string& temp,
                       const char* operation)
{
    // The list is declared outside the guarded step so that its domains are still there
    // afterwards, to be logged on failure and deleted in either case.
    TList<pxdb::CPcbDomain*> domains;
    bool ok = RunImportGuarded(operation, [&] {
        if (!parse(domains))
            return false;
        // Only the first domain is written to the temporary design. Any others the reader made are
        // deleted with the list.
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        if (!domain) {
            TRELIS_LOG_ASSUME();
            return false;
        }
        domain->PostLoadFixup();
        // The callbacks must be in place before EmitBXD, because the writer asks through them for
        // aperture names and sizes.
        SetApertureCallbacks();
        if (!EmitBXD(domain, temp.c_str(), nullptr))
            return false;
        // Adds to the file EmitBXD has just written, so it has to come after it.
        if (!AppendLogData(temp, domain)) {
            ShowMessage(kWarningBox, "Warning", "Can't open " + temp);
            return false;
        }
        return true;
    });
    if (!ok && !domains.IsEmpty()) {
        // What the reader said reaches the user although no design file carries it.
        LogAllDomains(domains);
    }
    // Must follow the logging above, which still reads the domains. From here on the design exists
    // only in the temporary file.
    DeleteDomains(domains);
    if (!ok) {
        ShowMessage(kWarningBox, "Warning", "Import Failed.");
        AddLogLine("Import Failed.", LOG_WARNING);
    }
    return ok;
}

// Reads only the nets of the temporary design into a local layer table and converts them from
// there, without opening the design.
bool ReadNetsOfTemp(const std::string& temp)
{
    CApertureList apertures(false);
    // The table points to the apertures and the context to the table, so they are declared in this
    // order and destroyed in reverse.
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CDesignFileContext ctx(&table);
    if (!ReadDesignFileNetsOnly(ctx, temp, true))
        return false;
    return ConvertNetsToExternal(&table, 0);
}

// Returns a view into the given text, valid only as long as that text is. Leading blanks are
// removed and a line of blanks counts as empty. With "\r\n" the gap between the two characters is
// just another empty line, which is passed over.
std::string_view FirstNonEmptyLine(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty())
            return line;
        at = end + 1;
    }
    return {};
}

bool HasPadsBanner(std::string_view head)
{
    const std::string_view line = FirstNonEmptyLine(head);
    // The banner must open the line, in exactly this case; what follows it, such as a version, is
    // not looked at.
    for (std::string_view banner : {"!PADS-POWERPCB-", "*PADS2000-", "*PADS-PERFORM-"})
        if (line.substr(0, banner.size()) == banner)
            return true;
    return false;
}

bool HasGenCADHeader(std::string_view head)
{
    // "$HEADER" on the first non-empty line and "GENCAD" opening the next one.
    std::string_view line = FirstNonEmptyLine(head);
    if (line.substr(0, 7) != "$HEADER")
        return false;
    // The view from FirstNonEmptyLine does not tell its position in head, so the word is searched
    // for again. The first match is the right one, since only blank lines come before it.
    const std::size_t at = head.find("$HEADER");
    const std::size_t end = head.find('\n', at);
    // Without a line end the head holds nothing after "$HEADER", so the second mark cannot be
    // confirmed.
    if (end == std::string_view::npos)
        return false;
    line = FirstNonEmptyLine(head.substr(end + 1));
    return line.substr(0, 6) == "GENCAD";
}

bool HasOdxMark(std::string_view head)
{
    std::size_t at = 0;
    // After a final line end, at equals the size. substr still accepts that position and gives an
    // empty line, hence <= here.
    for (int line = 0; line < 10 && at <= head.size(); ++line) {
        std::size_t end = head.find('\n', at);
        if (end == std::string_view::npos)
            end = head.size();
        std::string_view text = head.substr(at, end - at);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
            text.remove_prefix(1);
        if (text.substr(0, 5) == "<ODX>")
            return true;
        // The last line had no line end; stepping past it would put the position beyond the text.
        if (end == head.size())
            break;
        at = end + 1;
    }
    return false;
}

}  // namespace

// ---- PADS ASCII ---------------------------------------------------------------------------------

CImportPADSASCII::CImportPADSASCII(std::string path, bool openedByDocument)
    : m_path(std::move(path)), m_temp(ImportTempPath(kTempName)), m_openedByDocument(openedByDocument)
{}

namespace {

// A netlist written for layout (parts without their part types and decals, nets of their pins)
// reads without a record error, yet its nets touch nothing placed: the log says how many.
void LogPadsNetsWithoutPins(pxdb::CPcbDomain* domain)
{
    // Also reached when the reader succeeded without making a domain; ImportFirstDomain then fails
    // the import itself.
    if (!domain)
        return;
    int nets = 0;
    int bare = 0;
    pxdb::CLinearFilter f(domain, pxdb::DBC_NET);
    // The filter stands before its first object after Rewind. Each ++f moves it on and turns false
    // at the end, so Get is called only on a valid position.
    for (f.Rewind(); ++f;) {
        ++nets;
        if (!static_cast<pxdb::CNet*>(f.Get())->GetFirstNetPad())
            ++bare;
    }
    if (bare > 0)
        AddLogLine("PADS ASCII: " + std::to_string(bare) + " of " + std::to_string(nets) +
                       " nets name no pin of a placed part (a part is placed only with its part type and decal in "
                       "the file).",
                   LOG_WARNING);
}

}  // namespace

bool CImportPADSASCII::Import()
{
    return ImportFirstDomain(
        [&](TList<pxdb::CPcbDomain*>& list) {
            if (!ParsePadsFile(list, m_path.c_str()))
                return false;
            // The count is taken inside the parse step, while the domain is in memory. It only
            // adds to the log and does not change whether the import succeeds.
            LogPadsNetsWithoutPins(list.GetCount() ? *list.GetFirst() : nullptr);
            return true;
        },
        m_temp, "PADS ASCII import");
}

bool CImportPADSASCII::OpenDesign() { return OpenImportedDesign(m_temp, m_path, m_openedByDocument); }

// The design is opened only after a successful import, so the contents of an earlier temporary
// file are not opened by mistake.
bool CImportPADSASCII::Execute() { return Import() && OpenDesign(); }

// Needs a successful Import first, because it reads the temporary file that Import wrote.
bool CImportPADSASCII::ReadNetsFromDesign() { return ReadNetsOfTemp(m_temp); }

CadImportOutcome ImportPADS(const std::string* path, const EdaOptionsShow& show)
{
    CadImportOutcome outcome;
    std::string file;
    NetSteps steps;
    // A given path skips both dialogs and leaves all net steps off, so no netlist is generated on
    // that route.
    if (path) {
        file = *path;
    } else {
        const auto chosen =
            RunFileDialog("Import PADS ASCII File", InitialFolder("Import PADS"), "PADS ASCII Files(*.asc)", "", "mac");
        // Cancelling either dialog returns the untouched outcome, before anything is remembered or
        // read.
        if (!chosen)
            return outcome;
        file = *chosen;
        CImportEdaDialogModel dialog;
        if (show && !show(dialog))
            return outcome;
        dialog.Ok();
        steps = {dialog.Assign(), dialog.Generate(), dialog.Compare()};
    }
    // Stored before the import runs, so the next file dialog starts here even if this import
    // fails.
    Options().paths.SetText("Import PADS", file);
    CImportPADSASCII importer(file, path != nullptr);
    SetBusy(true, true);
    SetPrompt("Import PADS ASCII", nullptr);
    outcome.opened = importer.Execute();
    if (outcome.opened)
        outcome.generatedNetlist = RunNetSteps(steps, 1850);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return outcome;
}

// Takes only the nets from a PADS file: the file is converted to a temporary design and the nets
// are read from that, while OpenDesign is not called.
bool ImportPADSNetlist()
{
    const auto chosen =
        RunFileDialog("Import PADS ASCII Netlist", InitialFolder("Import PADS"), "PADS ASCII Files(*.asc)", "", "mac");
    if (!chosen)
        return false;
    Options().paths.SetText("Import PADS", *chosen);
    CImportPADSASCII importer(*chosen, false);
    SetBusy(true, true);
    SetPrompt("Import PADS ASCII Netlist", nullptr);
    const bool ok = importer.Import() && importer.ReadNetsFromDesign();
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}

// ---- GenCAD -------------------------------------------------------------------------------------

namespace {

// The GenCAD file through the reader library into the temporary design; false (logged, with the
// failure's box) when it cannot be.
bool RunGenCADImport(const std::string& file, const std::string& temp)
{
    // Declared outside the guarded step, so the domains can be deleted whatever happens inside it.
    TList<pxdb::CPcbDomain*> domains;
    const bool imported = RunImportGuarded("GenCAD import", [&] {
        SetApertureCallbacks();
        const bool parsed = ParseGenCADFile(domains, file.c_str(), true);
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        // The walk must take its first step before it shows an object.
        if (!parsed || !domain || !domain->GetFirstObject()()) {
            // The domains' messages are logged before the throw, because the list is deleted once
            // the guarded step is over.
            LogAllDomains(domains);
            throw CCommandAbortException(kImportFailedSeeLog, "Warning", MsgIconWarning, LOG_WARNING);
        }
        domain->PostLoadFixup();
        if (!EmitBXD(domain, temp.c_str(), &domains)) {
            LogDomain(domain);
            throw CCommandAbortException(kImportFailedSeeLog, "Warning", MsgIconWarning, LOG_WARNING);
        }
        if (!AppendLogData(temp, domain)) {
            // Here and above, the domain is logged only on failure. On success its messages travel
            // with the design through AppendLogData.
            LogDomain(domain);
            const std::string text = "Can't open " + temp;
            throw CCommandAbortException(text.c_str(), "Warning", MsgIconWarning, LOG_WARNING);
        }
        return true;
    });
    DeleteDomains(domains);
    if (!imported)
        AddLogLine("Import Failed.", LOG_WARNING);
    return imported;
}

}  // namespace

bool ImportGenCAD(const std::string* path)
{
    std::string file;
    if (path) {
        file = *path;
    } else {
        const auto chosen = RunFileDialog("Import GenCAD File", InitialFolder("Import GenCAD"),
                                          "GenCAD Files (*.cad)|*.cad", "", "cad");
        if (!chosen)
            return false;
        file = *chosen;
    }
    const std::string temp = ImportTempPath("$$GENCAD2BX$$.prdx");
    SetBusy(true, true);
    SetPrompt("Import GenCAD", nullptr);
    AddTimedLogLine("Begin Import GenCAD", LOG_INFORMATION);
    const bool imported = RunGenCADImport(file, temp);
    // OpenImportedDesign runs only on a freshly written design. Its last argument tells it whether
    // the path was given by the caller or picked in the dialog.
    const bool ok = imported && OpenImportedDesign(temp, file, path != nullptr);
    AddTimedLogLine("End Import GenCAD", LOG_INFORMATION);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}

// ---- ODB++(X) -------------------------------------------------------------------------------------

bool IsODBXFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string head;
    std::string line;
    // Ten lines are enough, since HasOdxMark looks at no more. getline drops the line end, so it
    // is put back to keep the lines apart. Cutting a line at 4096 characters loses nothing, as the
    // mark must open its line.
    for (int i = 0; i < 10 && std::getline(in, line); ++i)
        head += line.substr(0, 4096) + "\n";
    return HasOdxMark(head);
}

// The first call loads the library, so asking is not free, but later calls only return the kept
// entry.
bool VannockAvailable() { return VannockEntry() != nullptr; }

namespace {

bool ImportOdbxFile(const std::string& file, bool graphicsOnly, const std::string& temp)
{
    // A missing library is reported before any file is touched, with the same text in the box and
    // in the log.
    ParseODBXFileFn parse = VannockEntry();
    if (!parse) {
        ShowMessage(MsgOk | MsgIconError, "Error", kVannockMissing);
        AddLogLine(kVannockMissing, LOG_ERROR);
        return false;
    }
    // The reader's last argument is the opposite of graphicsOnly, so the flag is inverted here.
    return ImportFirstDomain([&](TList<pxdb::CPcbDomain*>& list) { return parse(list, file.c_str(), !graphicsOnly); },
                             temp, "ODB++(X) import");
}

// Opens the temporary design through the host and then detaches it from the temporary file, so
// that it stands as a new, unsaved design.
bool OpenOdbxDesign(const std::string& temp)
{
    IImportedDesignHost* host = ImportedDesignHost();
    if (!host)
        return false;
    // The folder is noted before the design is opened, since it is needed afterwards both for the
    // new name and for going back.
    char saved[4096];
    const bool haveFolder = getcwd(saved, sizeof saved) != nullptr;
    {
        // ODB++(X) pads often arrive as small filled polygons: the net list counts them as pads.
        COdbxPadSwitch pads;
        host->OpenDesignFile(temp);
    }
    // Success is judged by the design's name having become the temporary path, so this test must
    // come before the name is replaced below.
    const bool ok = GetDesignEnv().DesignName == temp;
    if (ok) {
        std::remove(temp.c_str());
        // Marked as modified because the design now has no file of its own: the temporary one has
        // just been removed.
        GetDesignEnv().Modified = 1;
        GetDesignEnv().DesignName = DesignPathFromSource(std::string(haveFolder ? saved : ".") + "/untitled");
    }
    if (haveFolder && chdir(saved) != 0)
        AddLogLine("Could not return to the folder " + std::string(saved) + ".", LOG_WARNING);
    return ok;
}

}  // namespace

CadImportOutcome ImportODBX(const OdbxOptionsShow& show)
{
    CadImportOutcome outcome;
    CImportODBXDialogModel dialog;
    // Without a show function the dialog is skipped and the model's starting values are used.
    if (show && !show(dialog))
        return outcome;
    dialog.Ok();
    // The file to import is kept in OdbxImportPath and not passed in, so it is read only once the
    // dialog has been confirmed.
    const std::string file = OdbxImportPath();
    const std::string temp = ImportTempPath("$$ODBX2BX$$.prdx");
    SetBusy(true, true);
    SetPrompt("Import ODB++(X)", nullptr);
    AddTimedLogLine("Begin Import ODB++(X)", LOG_INFORMATION);
    AddLogLine("Importing file: \"" + file + "\"", LOG_INFORMATION);
    RunImportGuarded("ODB++(X) import", [&] {
        // The outcome is filled in from inside the guarded step, whose own result is not used. If
        // a net step breaks off after the design was opened, opened stays true.
        outcome.opened = ImportOdbxFile(file, dialog.GraphicsOnly(), temp) && OpenOdbxDesign(temp);
        if (outcome.opened)
            outcome.generatedNetlist = RunNetSteps({dialog.Assign(), dialog.Generate(), dialog.Compare()}, 1849);
        return outcome.opened;
    });
    AddTimedLogLine("End Import ODB++(X)", LOG_INFORMATION);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return outcome;
}

bool ImportODBXNetlist()
{
    // Until an ODB++(X) path has been stored, the dialog starts from the one kept for the ODB
    // import.
    const std::string folder =
        Options().paths.Text("Import ODBX").empty() ? InitialFolder("Import ODB") : InitialFolder("Import ODBX");
    const auto chosen = RunFileDialog("Import ODB++(X) Netlist", folder, "ODB++(X) Files(*.xml)", "", "xml");
    if (!chosen)
        return false;
    Options().paths.SetText("Import ODBX", *chosen);
    const std::string temp = ImportTempPath("$$ODBX2BX$$.prdx");
    SetBusy(true, true);
    SetPrompt("Import ODB++(X) Netlist", nullptr);
    // Graphics-only is off here, and the nets are then read from the temporary design without
    // opening it.
    const bool ok = ImportOdbxFile(*chosen, false, temp) && ReadNetsOfTemp(temp);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}

// ---- The open chain's readers ---------------------------------------------------------------------

namespace {

// Reads the written temporary design into the design the open chain fills, marked as an import.
bool ReadTempInto(const FileProbe& file, const std::string& temp, CLayerTable& design, int source)
{
    // Called only when the file has already been converted, since the readers below reach this
    // function after a successful import. A file that fails to parse never gets as far as
    // BeforeFill.
    file.BeforeFill();
    CDesignFileContext ctx(&design);
    ctx.sourceFormat = source;
    // One mark is set per source; a source that is neither PADS nor GenCAD is marked as ODB++(X).
    if (source == kSourcePadsAscii)
        ctx.padsImport = true;
    else if (source == kSourceGenCad)
        ctx.gencadImport = true;
    else
        ctx.odbxImport = true;
    // Only a result of exactly 1 counts as read.
    const bool ok = ReadDesignFile(ctx, temp) == 1;
    // The lock is released on both outcomes and before the file is removed.
    ctx.ReleaseLock(false);
    // After a failed read the temporary file is left in place.
    if (ok)
        std::remove(temp.c_str());
    return ok;
}

// Recognises PADS files by their banner, so the extension plays no part in Sniff, and reads them
// by way of the temporary design.
class CPadsFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "PADS ASCII"; }
    std::vector<std::string> Extensions() const override { return {"asc"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && HasPadsBanner(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // Only the import half of the class is used. OpenDesign is not called, because the open
        // chain supplies the design to fill.
        CImportPADSASCII importer(file.path, true);
        return importer.Import() && ReadTempInto(file, importer.TempPath(), design, kSourcePadsAscii);
    }
};

class CGenCADFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "GenCAD"; }
    std::vector<std::string> Extensions() const override { return {"cad"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && HasGenCADHeader(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        const std::string temp = ImportTempPath("$$GENCAD2BX$$.prdx");
        AddTimedLogLine("Begin Import GenCAD", LOG_INFORMATION);
        // The design is filled only when the conversion succeeded; the closing log line is written
        // either way.
        const bool ok = RunGenCADImport(file.path, temp) && ReadTempInto(file, temp, design, kSourceGenCad);
        AddTimedLogLine("End Import GenCAD", LOG_INFORMATION);
        return ok;
    }
};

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
        // Remembers the file as the import path, cut to 260 characters. The import below still
        // uses the full path.
        OdbxImportPath() = file.path.substr(0, 260);
        const std::string temp = ImportTempPath("$$ODBX2BX$$.prdx");
        return ImportOdbxFile(file.path, false, temp) && ReadTempInto(file, temp, design, kSourceOdbX);
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakePadsFormatReader() { return std::make_unique<CPadsFormatReader>(); }
std::unique_ptr<IFormatReader> MakeOdbxFormatReader() { return std::make_unique<COdbxFormatReader>(); }
std::unique_ptr<IFormatReader> MakeGenCADFormatReader() { return std::make_unique<CGenCADFormatReader>(); }

bool ReadTempDesignNets(const std::string& temp) { return ReadNetsOfTemp(temp); }
