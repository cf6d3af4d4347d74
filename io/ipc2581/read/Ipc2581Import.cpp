// The IPC-2581 design import over the reader library, its commands and the open chain's reader.
#include "io/ipc2581/read/Ipc2581Import.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "core/StringTable.h"
#include "io/FileKinds.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/ImportOptions.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/import/cad/PanelImages.h"
#include "io/import/cad/StepChooser.h"
#include "io/native/BomXml.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/writer/Kelvane.h"
#include "netlist/NetFollowUps.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

class CNoImportView final : public IImportView {
public:
    void ShowWindow(const TRct<int>&) override {}
    void RefreshLayers() override {}
};

// Constant-initialized, so the port is ready before the dynamic initializers of any source file
// run, and a view may be installed that early.
constinit TPort<IImportView, CNoImportView> importViewPort;

constexpr const char* kIpc2581Title = "Import IPC-2581";
constexpr std::size_t kMaxLayerTypesText = 1024;

std::string Ipc2581InitialFolder()
{
    // The folder is kept under the same key that RememberIpc2581Folder writes. With none stored
    // the dialog starts in the working directory, or in "." when getcwd fails, for instance
    // because the path doesn't fit the buffer.
    const std::string& folder = Options().paths.Text("Import Offspring");
    if (!folder.empty())
        return folder;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

void RememberIpc2581Folder(const std::string& file)
{
    // A bare file name has no folder part, so the stored folder is left as it was.
    const std::size_t slash = file.find_last_of('/');
    if (slash != std::string::npos)
        Options().paths.SetText("Import Offspring", file.substr(0, slash));
}

}  // namespace

std::string Ipc2581FileFilter()
{
    // Turns the configured list into dialog patterns. "xml;.cvg" gives "*.xml", then ";*.cvg", and
    // the function returns "IPC-2581 Files (*.xml;*.cvg)|*.xml;*.cvg".
    std::string patterns;
    const std::string& list = GetDesignEnv().Extensions.Lists[kExtIpc2581];
    std::size_t at = 0;
    while (at < list.size()) {
        // Leading dots, stars and separators are skipped, so "xml", ".xml" and "*.xml" all yield
        // the same pattern. Separators at the end of the list leave nothing to find and end the
        // loop.
        const std::size_t start = list.find_first_not_of(";:,. *", at);
        if (start == std::string::npos)
            break;
        // The dot is not among the ending characters, unlike in the search above, so an extension
        // with an inner dot such as "a.b" stays whole.
        std::size_t end = list.find_first_of(";:, ", start);
        if (end == std::string::npos)
            end = list.size();
        patterns += (patterns.empty() ? "*." : ";*.") + list.substr(start, end - start);
        at = end;
    }
    if (patterns.empty())
        patterns = "*.xml";
    return "IPC-2581 Files (" + patterns + ")|" + patterns;
}

// Takes the first extension of the list, without its dot, by the same splitting rules as
// Ipc2581FileFilter: ".cvg;xml" gives "cvg". Keep the two in step, or the dialog may add an
// extension its own filter doesn't show.
std::string Ipc2581DefaultExtension()
{
    const std::string& list = GetDesignEnv().Extensions.Lists[kExtIpc2581];
    const std::size_t start = list.find_first_not_of(";:,. *");
    if (start == std::string::npos)
        return "xml";
    const std::size_t end = list.find_first_of(";:, ", start);
    return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::optional<std::string> ChooseIpc2581File(const std::string& title)
{
    const auto chosen =
        RunFileDialog(title, Ipc2581InitialFolder(), Ipc2581FileFilter(), "", Ipc2581DefaultExtension());
    // A cancelled dialog leaves the remembered folder alone.
    if (chosen)
        RememberIpc2581Folder(*chosen);
    return chosen;
}

std::optional<std::string> GivenOrChosenIpc2581File(const std::string* path, const std::string& title)
{
    // A given path is passed on unchecked, and its folder is not remembered; the dialog appears
    // only for a null pointer.
    return path ? std::optional<std::string>(*path) : ChooseIpc2581File(title);
}

IImportView::~IImportView() = default;
void SetImportView(IImportView* view) { importViewPort.Install(view); }
// Gives null rather than the do-nothing view when none is installed, so callers must test the
// result.
IImportView* ImportView() { return importViewPort.IsInstalled() ? &importViewPort.Get() : nullptr; }

// An empty result covers both "no site folder set" and "the folder has no such file"; callers
// treat the two alike, as having no site settings.
std::string SiteIniPath()
{
    const std::string& site = Options().folders.site;
    if (site.empty())
        return {};
    const std::string ini = site + "/" + kSiteIni;
    return FileExists(ini) ? ini : std::string();
}

// Appends to whatever the caller already has in names and returns only the number added, hence the
// size taken beforehand.
int GetIpc2581StepList(const std::string& path, std::vector<std::string>& names)
{
    // One scanner serves the reader and the program; a byte 0xFF ends this list as the file's end.
    Mivvet::CMivvet reader;
    TList<pxdb::CPcbDomain*> none;
    const std::size_t before = names.size();
    reader.GetStepList(none, path, names, true);
    return (int)(names.size() - before);
}

// Names a step only when the site setting is nonzero and exactly one step lacks the panel mark.
// Steps "a" and "b" plus the mark give "a"; steps "a", "b" and "c" plus the mark give an empty
// string, which leaves the choice to ParseOffspringFile.
std::string SiteChosenIpc2581Step(const std::string& path)
{
    const std::string ini = SiteIniPath();
    if (ini.empty() || CSettingsFile(ini).GetInt(kImport2581Section, "Open First Non Panel Step", 0) == 0)
        return {};
    std::vector<std::string> names;
    GetIpc2581StepList(path, names);
    std::string board;
    int boards = 0;
    for (const std::string& name : names) {
        // The mark counts only as a suffix. The size test comes first because subtracting from a
        // shorter name would wrap around and make compare throw.
        const std::string_view mark = CChooseStep::PANEL_MARK;
        if (name.size() >= mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
            continue;
        board = name;
        ++boards;
    }
    return boards == 1 ? board : std::string();
}

// ---- CImportOffspring -------------------------------------------------------------------------

CImportOffspring::CImportOffspring(std::string path, bool openedByDocument, std::string step)
    : CImportOffspring(std::move(path), openedByDocument, std::move(step), kTempName)
{}

// Lets the temporary file's name be chosen; the other constructor passes kTempName. An empty step
// is allowed and is settled later, in ParseODBJob.
CImportOffspring::CImportOffspring(std::string path, bool openedByDocument, std::string step, const char* tempName)
    : CImportODB(std::move(path), std::string(), openedByDocument, tempName), m_requestedStep(std::move(step))
{}

CImportOffspring::~CImportOffspring() { ForgetImportedSpecs(); }

// Frees the specs nobody has taken over. The requirement sets are plain owning pointers, so they
// are deleted one by one; clearing the list afterwards makes a repeated call harmless, and Import,
// OpenDesign and the destructor rely on that.
void CImportOffspring::ForgetImportedSpecs()
{
    m_stackup.reset();
    for (pxdb::CReqSet* s : m_reqSets)
        delete s;
    m_reqSets.clear();
}

// Moves the stackup and requirement sets out of the domain into this importer, so they can outlive
// the domains that Import deletes. Specs from an earlier import are freed first, even when the
// domain is null.
void CImportOffspring::TakeSpecsFrom(pxdb::CPcbDomain* domain)
{
    ForgetImportedSpecs();
    if (!domain)
        return;
    m_stackup.reset(domain->TakeStackup());
    if (TList<pxdb::CReqSet*>* list = domain->TakeReqSets()) {
        for (auto it = list->GetFirst(); it; ++it)
            if (*it)
                m_reqSets.push_back(*it);
        // Only the list itself is deleted here; its sets now belong to m_reqSets, and null entries
        // were skipped.
        delete list;
    }
}

// The step asked for by the caller wins, then the site's choice. If both are empty the parser gets
// a null pointer instead of an empty name.
bool CImportOffspring::ParseODBJob(TList<pxdb::CPcbDomain*>& domains)
{
    std::string step = m_requestedStep;
    if (step.empty())
        step = SiteChosenIpc2581Step(SourcePath());
    return ParseOffspringFile(domains, SourcePath().c_str(), step.empty() ? nullptr : step.c_str(), false, false,
                              nullptr);
}

namespace {

// Installs the bill-of-materials writer for the lifetime of the object, so it is removed on an
// exception too. The destructor sets null instead of restoring an earlier callback, so scopes must
// not be nested; copying is barred because a copy's end would remove the callback early.
class CBomCallbackScope {
public:
    CBomCallbackScope() { SetWriteBomDataCallback(WriteBomXml); }
    ~CBomCallbackScope() { SetWriteBomDataCallback(nullptr); }
    CBomCallbackScope(const CBomCallbackScope&) = delete;
    CBomCallbackScope& operator=(const CBomCallbackScope&) = delete;
};

}  // namespace

// Parses the source into domains, writes them as a design file at TempPath, and keeps the specs
// for whoever opens that file. It opens no design itself: OpenDesign, ReadNetsFromDesign or a
// format reader does the next step.
bool CImportOffspring::Import()
{
    ForgetImportedSpecs();
    // Declared outside the guarded block so the cleanup below can reach the domains whether the
    // block succeeded or failed.
    TList<pxdb::CPcbDomain*> domains;
    const std::string& temp = TempPath();
    const bool ok = RunImportGuarded("IPC-2581 import", [&] {
        // Throws, so nothing after a call to it runs; the checks below depend on that when they go
        // on to use domain or object.
        auto fail = [&](const std::string& text) {
            throw CCommandAbortException(text.c_str(), "Warning", MsgIconWarning, LOG_WARNING);
        };
        if (!ParseODBJob(domains)) {
            LogAllDomains(domains);
            fail(kImportFailedSeeLog);
        }
        SetApertureCallbacks();
        // The bill of materials goes into the design file this import writes, and only into it:
        // left installed, a later import of another format would write its domain's bill too.
        const CBomCallbackScope bomScope;
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        if (!domain)
            fail(kImportFailedSeeLog);
        auto first = domain->GetFirstObject();
        first();
        const pxdb::CDbBase* object = first.Get();
        // The first domain must begin with a CPanel object. Anything else is logged and ends the
        // import before a design file is written.
        if (!object || std::string_view(object->GetClassName()) != "CPanel") {
            LogAllDomains(domains);
            fail(kImportFailedSeeLog);
        }
        // A panel job writes all its steps from the whole domain list. Otherwise only the first
        // domain is written, after its fixup, and m_step takes its name unless that is null or
        // empty.
        if (IsPanelJob(domains)) {
            if (!EmitPanelSteps(domains, temp))
                fail(kImportFailedSeeLog);
        } else {
            domain->PostLoadFixup();
            if (const char* name = StringPtr(domain->GetName()); name && *name)
                m_step = name;
            if (!EmitBXD(domain, temp.c_str(), &domains)) {
                LogDomain(domain);
                fail(kImportFailedSeeLog);
            }
        }
        // Must follow the writing above, as it adds to the same temporary file.
        if (!AppendLogData(temp, domain)) {
            LogDomain(domain);
            fail("Can't open " + temp);
        }
        // Comes last, when nothing more can fail, so the failure paths above log a domain that
        // still has its specs. It must also come before DeleteDomains.
        TakeSpecsFrom(domain);
        return true;
    });
    DeleteDomains(domains);
    if (!ok) {
        ForgetImportedSpecs();
        AddLogLine("Import Failed.", LOG_WARNING);
    }
    return ok;
}

bool CImportOffspring::OpenDesign()
{
    const bool ok = OpenImportedDesign(TempPath(), SourcePath(), OpenedByDocument());
    // Fetched after the opening, so that it is the table of the design now current.
    CLayerTable* design = GetLayerTable();
    if (ok && design)
        HandSpecsToDesign(*design, m_stackup, m_reqSets);
    // HandSpecsToDesign works on the members by reference; whatever it leaves in them, or all of
    // it when the opening failed, is freed here.
    ForgetImportedSpecs();
    if (design)
        ZoomToVisibleLayerTypes(*design, kImport2581Section);
    return ok;
}

// Needs the temporary file from a successful Import.
bool CImportOffspring::ReadNetsFromDesign() { return ReadTempDesignNets(TempPath()); }

// ---- The commands and the macro's entry -------------------------------------------------------

namespace {

// Must be paired with EndIpc2581Status, which clears the busy state and the prompt again.
void BeginIpc2581Status(const char* title, const char* logLine)
{
    SetBusy(true, true);
    SetPrompt(title, nullptr);
    AddTimedLogLine(logLine, LOG_INFORMATION);
}

void EndIpc2581Status(const char* logLine)
{
    AddTimedLogLine(logLine, LOG_INFORMATION);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
}

}  // namespace

// Settles file and options without importing. When the options are cancelled, file is already set
// but steps is untouched.
Ipc2581ImportChoice ChooseIpc2581Import(const std::string* path, const Ipc2581OptionsShow& show,
                                        const ShiftKeyHeld& shift, std::string& file, CadNetSteps& steps)
{
    const auto chosen = GivenOrChosenIpc2581File(path, "Import IPC-2581 File");
    if (!chosen)
        return Ipc2581ImportChoice::FileCancelled;
    file = *chosen;
    CImportEdaDialogModel dialog(kIpc2581Title);
    // With the shift-only option the stored options apply unless Shift is held down.
    if (!dialog.ShiftOnly() || (shift && shift())) {
        if (show && !show(dialog))
            return Ipc2581ImportChoice::OptionsCancelled;
        dialog.Ok();
    }
    steps = {false, dialog.Generate(), dialog.Compare()};
    return Ipc2581ImportChoice::Chosen;
}

CadImportOutcome RunIpc2581Import(const std::string& file, bool openedByDocument, const std::string& step,
                                  const CadNetSteps& steps)
{
    AddTimedLogLine("Begin Import IPC-2581", LOG_INFORMATION);
    AddLogLine("Importing \"" + file + "\"", LOG_INFORMATION);
    CImportOffspring importer(file, openedByDocument, step);
    SetBusy(true, true);
    SetPrompt(kIpc2581Title, nullptr);
    CadImportOutcome outcome;
    outcome.opened = importer.Execute();
    if (outcome.opened) {
        // The physical nets travel in the design file: no conversion of nets here.
        if (steps.generate) {
            // After a failed generation the comparison is skipped. Comparison without generation
            // runs straight away on the netlist already there.
            outcome.generatedNetlist = GenerateNetlist(1848);
            if (outcome.generatedNetlist && steps.compare)
                RunNetlistCompare();
        } else if (steps.compare) {
            RunNetlistCompare();
        }
        if (CLayerTable* design = GetLayerTable())
            UpdateImportedPanelSize(*design);
    }
    // Reached after a failed import as well, so the busy state doesn't stay on.
    EndIpc2581Status("End Import.");
    return outcome;
}

bool ImportIpc2581(const std::string* path, const Ipc2581OptionsShow& show, const ShiftKeyHeld& shift,
                   CadImportOutcome* outcome)
{
    std::string file;
    CadNetSteps steps;
    const Ipc2581ImportChoice choice = ChooseIpc2581Import(path, show, shift, file, steps);
    // Cancelling the file choice returns true, cancelling the options returns false; outcome is
    // left unwritten in both cases. A true result therefore doesn't mean a design was opened: that
    // is in outcome->opened.
    if (choice != Ipc2581ImportChoice::Chosen)
        return choice == Ipc2581ImportChoice::FileCancelled;
    const CadImportOutcome done = RunIpc2581Import(file, path != nullptr, {}, steps);
    if (outcome)
        *outcome = done;
    return true;
}

// Shows no dialogs and always returns true, even for an empty path or a failed import. The macro
// learns of success only through opened, which is cleared first so that an early return leaves it
// false.
bool ImportIpc2581FromMacro(const std::string& path, const std::string& step, bool* opened)
{
    if (opened)
        *opened = false;
    if (path.empty())
        return true;
    const CadImportOutcome done = RunIpc2581Import(path, false, step, {});
    if (opened)
        *opened = done.opened;
    return true;
}

bool ReadIpc2581Netlist(const std::string& file)
{
    CImportOffspring importer(file, false);
    BeginIpc2581Status("Import IPC-2581 Netlist", "Begin Import IPC-2581 Netlist");
    // Calls Import alone, so the design file is only a carrier for the nets and is not opened
    // through OpenDesign. The nets are read only if Import succeeded.
    const bool ok = importer.Import() && importer.ReadNetsFromDesign();
    // Removed after success and failure alike; if the file was never written, the failed removal
    // is ignored.
    std::remove(importer.TempPath().c_str());
    EndIpc2581Status("End Import IPC-2581 Netlist");
    return ok;
}

bool ImportIpc2581Netlist()
{
    const auto chosen = ChooseIpc2581File("Import IPC-2581 File");
    // A cancelled dialog and a failed read both return false.
    return chosen && ReadIpc2581Netlist(*chosen);
}

// ---- The zoom to chosen layer types -----------------------------------------------------------

void ZoomToVisibleLayerTypes(CLayerTable& design, const char* section)
{
    // Everything is hidden first, so that only layers passed to join end up visible.
    const int count = design.GetCount();
    for (int i = 0; i < count; ++i)
        if (CLayer* layer = design.GetLayer(i))
            layer->SetVisible(0, false);
    TRct<int> window(0, 0, 0, 0);
    bool any = false;
    // Shows a layer and widens the window by its extents. An empty layer is still shown but adds
    // nothing to the window.
    auto join = [&](CLayer& layer) {
        layer.SetVisible(1, false);
        if (layer.IsEmpty(true))
            return;
        const TRct<int> e = layer.GetExtents(true);
        if (e.IsEmpty())
            return;
        // The first extents replace the zero window instead of being merged with it. Merging would
        // pull in the origin: a layer from x 1000 to 2000 would give 0 to 2000.
        if (!any) {
            window = e;
            any = true;
            return;
        }
        window.Set(std::min(window.x1, e.x1), std::min(window.y1, e.y1), std::max(window.x2, e.x2),
                   std::max(window.y2, e.y2));
    };
    const std::string ini = SiteIniPath();
    if (ini.empty()) {
        // Without site settings a single layer is shown: the first border layer with content, else
        // the first layer of any type with content.
        CLayer* shown = nullptr;
        for (int i = 0; i < count && !shown; ++i)
            if (CLayer* layer = design.GetLayer(i); layer && layer->Type == LT_BORDER && !layer->IsEmpty(true))
                shown = layer;
        for (int i = 0; i < count && !shown; ++i)
            if (CLayer* layer = design.GetLayer(i); layer && !layer->IsEmpty(true))
                shown = layer;
        if (!shown)
            return;
        join(*shown);
    } else {
        // A comma-separated list of layer types, read from the caller's section or, for null, from
        // the IPC-2581 one.
        std::string types = CSettingsFile(ini).GetString(section ? section : kImport2581Section, "Layer Types Visible");
        if (types.size() > kMaxLayerTypesText)
            types.resize(kMaxLayerTypesText);
        if (types.empty())
            return;
        std::size_t at = 0;
        // For "a, b" the pieces are "a" and " b", the latter trimmed to "b"; then at becomes 5,
        // past the size of 4, and the loop ends. Empty pieces from doubled or trailing commas are
        // skipped. The pieces point into types, so it must not change inside the loop.
        while (at <= types.size()) {
            std::size_t end = types.find(',', at);
            if (end == std::string::npos)
                end = types.size();
            std::string_view piece(types.data() + at, end - at);
            while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
                piece.remove_prefix(1);
            if (!piece.empty()) {
                const int type = ParseLayerType(piece);
                for (int i = 0; i < count; ++i)
                    if (CLayer* layer = design.GetLayer(i); layer && layer->Type == type)
                        join(*layer);
            }
            at = end + 1;
        }
    }
    if (IImportView* view = ImportView())
        view->RefreshLayers();
    // Still all zero when no shown layer had extents; there is then nothing to zoom to.
    if (window.x1 == 0 && window.y1 == 0 && window.x2 == 0 && window.y2 == 0)
        return;
    // Adds a twentieth of the size on each side: x from 0 to 2000 becomes -100 to 2100. The
    // division is whole-number, so a span under 20 units gets no margin.
    const int dx = (window.x2 - window.x1) / 20;
    const int dy = (window.y2 - window.y1) / 20;
    window.Set(window.x1 - dx, window.y1 - dy, window.x2 + dx, window.y2 + dy);
    if (IImportView* view = ImportView())
        view->ShowWindow(window);
}

// ---- The open chain's reader ------------------------------------------------------------------

namespace {

// Serves two callers: the import command, which passes its own options along, and a plain open,
// where the given design is filled.
class CIpc2581FormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "IPC-2581"; }
    std::vector<std::string> Extensions() const override { return {"xml", "cvg"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        // Judged by IsIpc2581File, not by extension, and folders are ruled out before it is
        // called.
        return !file.isFolder && IsIpc2581File(file.path) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // With the command's options the whole command runs here, netlist steps included, and the
        // design argument is not used. The full outcome goes back through the options object, as
        // the return value can only tell whether the design was opened.
        if (const auto* command = FormatOptionsAs<CIpc2581ImportOptions>(file.options)) {
            command->outcome = RunIpc2581Import(file.path, command->openedByDocument, command->step, command->steps);
            return command->outcome.opened;
        }
        AddTimedLogLine("Begin Import IPC-2581", LOG_INFORMATION);
        AddLogLine("Importing \"" + file.path + "\"", LOG_INFORMATION);
        CImportOffspring importer(file.path, true);
        bool ok = importer.Import();
        if (ok) {
            // Called only once the source has been converted, so a file that fails to import never
            // gets as far as filling the design.
            file.BeforeFill();
            CDesignFileContext ctx(&design);
            ctx.sourceFormat = CImportOffspring::kDesignSource;
            ctx.ipc2581Import = ctx.odbImport = true;
            // Only a result of exactly 1 counts as success.
            ok = ReadDesignFile(ctx, importer.TempPath()) == 1;
            // The lock is released before the temporary file is removed, whether or not the read
            // succeeded.
            ctx.ReleaseLock(false);
            std::remove(importer.TempPath().c_str());
        }
        if (ok) {
            // Ownership leaves the importer here, so its destructor no longer frees these specs.
            std::unique_ptr<pxdb::CStackup> stackup(importer.ReleaseStackup());
            std::vector<pxdb::CReqSet*> sets = importer.ReleaseReqSets();
            HandSpecsToDesign(design, stackup, sets);
            ZoomToVisibleLayerTypes(design, kImport2581Section);
        }
        AddTimedLogLine("End Import.", LOG_INFORMATION);
        return ok;
    }
};

// Claims the same extensions and files as the design reader; Kind is what tells the two apart.
class CIpc2581NetlistFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "IPC-2581 Netlist"; }
    std::vector<std::string> Extensions() const override { return {"xml", "cvg"}; }
    ReadKind Kind() const override { return ReadKind::Netlist; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && IsIpc2581File(file.path) ? SniffResult::Sure : SniffResult::No;
    }
    // The nets go to the current design's external nets.
    bool Read(const FileProbe& file, CLayerTable&) override { return ReadIpc2581Netlist(file.path); }
};

}  // namespace

// The reader classes are local to this source, so other code gets them only through these two
// functions, as IFormatReader.
std::unique_ptr<IFormatReader> MakeIpc2581FormatReader() { return std::make_unique<CIpc2581FormatReader>(); }

std::unique_ptr<IFormatReader> MakeIpc2581NetlistFormatReader()
{
    return std::make_unique<CIpc2581NetlistFormatReader>();
}
