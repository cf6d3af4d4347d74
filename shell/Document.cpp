#include "shell/Document.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <string_view>
#include <utility>
#include <vector>

#include "apertures/ApertureList.h"
#include "analysis/passives/PassiveGeometry.h"
#include "appsvc/ImportSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/RecentFiles.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "shell/CommandState.h"
#include "shell/CrossProbeCommands.h"
#include "shell/HoleChartCommands.h"
#include "shell/PartAssociationCommand.h"
#include "shell/ShellOperations.h"
#include "core/Log.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/import/cad/PanelImages.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/NativeFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepThicknessFile.h"
#include "view/ItemQuery.h"
#include "view/ViewTabs.h"

namespace {

constexpr long long kThirtySixInches = 36LL * 2540000;

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void ClearDesign(CLayerTable& design);

// Gerber and NC drill files are read into a free layer: with a design loaded they join it, and
// the design keeps its path.
bool ReaderAddsLayer(const IFormatReader* reader)
{
    if (!reader)
        return false;
    const std::string name = Lower(std::string(reader->Name()));
    return name.find("gerber") != std::string::npos || name == "nc drill";
}

const IFormatReader* RecognisingReader(const std::string& path);

// The open by one reader, with the open chain's catch and rollback.
OpenResult OpenWithReader(IFormatReader& reader, const std::string& path, CLayerTable& design,
                          std::function<void()> beforeFill)
{
    OpenResult result;
    FileProbe file;
    std::string why;
    if (!CFormatRegistry::Probe(path, file, &why)) {
        result.status = OpenStatus::Unreadable;
        result.message = "Can't open \"" + path + "\": " + why + ".";
        return result;
    }
    file.beforeFill = std::move(beforeFill);
    result.reader = &reader;
    result.status = CFormatRegistry::ReadWith(reader, file, design) ? OpenStatus::Opened : OpenStatus::Failed;
    return result;
}

int Ask(MsgButtons buttons, MsgIcon icon, const std::string& caption, const std::string& text)
{
    MessageRequest request;
    request.caption = caption;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    return UiPort().MessageBox(request).answer;
}

}  // namespace

std::string DesignExtension()
{
    const std::string& list = GetDesignEnv().Extensions.Lists[kExtDesign];
    const size_t start = list.find_first_not_of(";:,. ");
    if (start == std::string::npos)
        return "prdx";
    const size_t end = list.find_first_of(";:,. ", start);
    return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

DocumentOpen OpenDocument(const std::string& path, CLayerTable& design, std::function<void()> beforeFill,
                          IFormatReader* reader)
{
    const bool hadDesign = GetDesignEnv().DesignLoaded != 0;
    const OpenResult r = reader ? OpenWithReader(*reader, path, design, std::move(beforeFill))
                                : FileFormats().OpenWithFirstMatch(path, design, kDocumentRefusal, std::move(beforeFill));
    if (r.status == OpenStatus::Refused || r.status == OpenStatus::NoFormats) {
        ReportError(std::string(kDocumentRefusal) + "\"" + path + "\"", -3);
        return DocumentOpen::Refused;
    }
    if (!r) {
        if (!r.message.empty())
            AddLogLine(r.message, LOG_ERROR);
        return DocumentOpen::Failed;
    }
    if (hadDesign && ReaderAddsLayer(r.reader))
        return DocumentOpen::AddedLayer;
    GetDesignEnv().DesignName = path;
    GetDesignEnv().DesignLoaded = 1;
    return DocumentOpen::Opened;
}

namespace {

bool SamePath(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ea, eb;
    const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
    const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// The readers that convert a CAD job (its parts come unassociated).
bool IsCadJobReader(std::string_view name)
{
    return name == "ODB++" || name == "ODB++(X)" || name == "IPC-2581" || name == "GenCAD" || name == "PADS ASCII";
}

// The design-header source code of a CAD job's reader; none for any other reader.
int CadJobSource(std::string_view name)
{
    if (name == "ODB++")
        return kSourceOdb;
    if (name == "ODB++(X)")
        return kSourceOdbX;
    if (name == "IPC-2581")
        return kSourceIpc2581;
    if (name == "GenCAD")
        return kSourceGenCad;
    if (name == "PADS ASCII")
        return kSourcePadsAscii;
    return kSourceNone;
}

// The first layer of the design read from the file; -1 when none was.
int LayerReadFrom(const CLayerTable& design, const std::string& path)
{
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* layer = design.GetLayer(i);
        if (layer && !layer->File.empty() && !layer->IsEmpty(true) && SamePath(layer->File, path))
            return i;
    }
    return -1;
}

}  // namespace

DocumentOpen OpenDocumentFile(const std::string& path, CLayerTable& design, IFormatReader* only)
{
    // A design file takes the place of the loaded design: only then may its changes be lost. A
    // Gerber file joins the loaded design as a layer; one already read asks first.
    const IFormatReader* reader = only ? only : RecognisingReader(path);
    const bool replaces = !IsDesignOpen() || !ReaderAddsLayer(reader);
    if (replaces && IsDesignOpen() && SaveModifiedDocument(design) == DocumentSave::Cancelled)
        return DocumentOpen::Failed;
    if (!replaces) {
        if (const int layer = LayerReadFrom(design, path); layer >= 0) {
            const CLayer* l = design.GetLayer(layer);
            const std::string name =
                path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
            const std::string text = "\"" + name + "\" is already layer " + std::to_string(layer + 1) +
                (l->LyrName.empty() ? std::string() : " (" + l->LyrName + ")") + " of the design.\nAdd it again?";
            if (Ask(MsgButtons::YesNo, MsgIcon::Question, "Pradelix", text) != IdYes)
                return DocumentOpen::Failed;
        }
    }
    // Whatever reads the file, a design that takes the place of the open one starts from an empty
    // one, as after Close: the readers of CAD jobs read into the table they are given. The open
    // design goes only when the reader has the file's data (a CAD job converted), so that a file
    // no reader takes or one it cannot read leaves the design as it was.
    bool cleared = false;
    std::function<void()> clear;
    if (replaces && reader) {
        if (!IsDesignOpen()) {
            ClearDesign(design);  // nothing to keep
            cleared = true;
        } else {
            clear = [&design, &cleared] {
                if (!cleared)
                    ClearDesign(design);
                cleared = true;
            };
        }
    }
    const DocumentOpen opened = OpenDocument(path, design, std::move(clear), only);
    // Every reader that can replace an open design runs the clearing before it fills it.
    if (replaces && opened == DocumentOpen::Opened && !cleared)
        LogAssume("Document", __LINE__);
    if (opened == DocumentOpen::Opened) {
        // A panel import's step files wait for this design's first save.
        if (const unsigned set = ClaimPanelImages())
            DocumentDesignContext(design).panelImageSet = set;
        AddToRecentFileList(path);
        AssociatePartsAfterImport(design, reader && IsCadJobReader(reader->Name()),
                                  reader ? CadJobSource(reader->Name()) : kSourceNone);
        // What a chart lists may have come with the imported data.
        if (&design == GetLayerTable())
            RefreshDesignHoleCharts();
        AfterDesignLoaded(design, false);
    } else if (opened == DocumentOpen::AddedLayer && &design == GetLayerTable()) {
        RefreshDesignHoleCharts();
    }
    return opened;
}

namespace {

// The first reader of the open chain that takes the file; null when none does.
const IFormatReader* RecognisingReader(const std::string& path)
{
    FileProbe probe;
    if (!CFormatRegistry::Probe(path, probe))
        return nullptr;
    const std::vector<IFormatReader*> candidates = FileFormats().Candidates(probe);
    return candidates.empty() ? nullptr : candidates.front();
}

}  // namespace

bool IsNativeDesignFile(const std::string& path)
{
    const IFormatReader* reader = RecognisingReader(path);
    return reader && reader->Name() == MakeNativeFormatReader()->Name();
}

int OpenDroppedFiles(const std::vector<std::string>& paths, CLayerTable& design)
{
    // Files that hold no design join the loaded one without a save question.
    const bool anyDesign = std::any_of(paths.begin(), paths.end(), IsNativeDesignFile);
    SetSavePrompt(anyDesign);
    int opened = 0;
    for (const std::string& path : paths) {
        const DocumentOpen result = OpenDocumentFile(path, design);
        opened += result == DocumentOpen::Opened || result == DocumentOpen::AddedLayer;
    }
    SetSavePrompt(true);
    if (opened > 0)
        RunViewOperation(ViewOp::All);
    return opened;
}

std::string OpenFileFilter()
{
    const tagFILEFILTERS& filters = BuildFileFilters();
    std::string filter = filters.Design;
    // The Gerber entry (description and patterns, the first two lines) goes before "All Files".
    const size_t first = filters.Gerber.find('\n');
    const size_t second = first == std::string::npos ? std::string::npos : filters.Gerber.find('\n', first + 1);
    const size_t all = filter.find("All Files(*.*)\n");
    if (second == std::string::npos || second == first + 1 || all == std::string::npos)
        return filter;
    filter.insert(all, filters.Gerber.substr(0, second + 1));
    return filter;
}

void FileOpenCommand(CLayerTable& design)
{
    const std::string current = GetDesignEnv().DesignName;
    std::string folder = current.empty() ? std::string() : std::filesystem::path(current).parent_path().string();
    if (folder.empty())
        folder = std::filesystem::current_path().string();
    std::string chosenFolder;
    const std::optional<std::string> chosen = RunFileDialog(
        "Open", folder, OpenFileFilter(), "", "", kFileDialogOpen | kFileDialogMustExist | kFileDialogMultiSelect,
        &chosenFolder);
    if (!chosen)
        return;
    // Several files open one after the other, each with its own questions: Gerber and drill files
    // join the design the first one opened, a design file takes its place.
    bool any = false;
    for (const std::string& name : SplitFileDialogNames(*chosen)) {
        const std::string path = name.find('/') == std::string::npos && !chosenFolder.empty()
                                     ? JoinPath(chosenFolder, name)
                                     : name;
        SetBusy(true, false);
        const DocumentOpen opened = OpenDocumentFile(path, design);
        SetBusy(false, false);
        any = any || opened == DocumentOpen::Opened || opened == DocumentOpen::AddedLayer;
    }
    if (any)
        RunViewOperation(ViewOp::All);
}

std::string MakeUniqueDesignPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    const std::string ext = DesignExtension();
    std::string candidate = folder + "/" + name + "." + ext;
    // Bounded: a folder cannot hold more files than this many candidates.
    for (int n = 2; FileExists(candidate) && n < 1000000; ++n)
        candidate = folder + "/" + name + "(" + std::to_string(n) + ")." + ext;
    return candidate;
}

bool IsUntitledDesign()
{
    const std::string path = Lower(GetDesignEnv().DesignName);
    return !path.empty() && path.find("untitled." + Lower(DesignExtension())) != std::string::npos;
}

void SetDesignName(const std::string& name)
{
    std::string n = name.empty() ? "untitled" : name;
    const size_t slash = n.find_last_of('/');
    if (n.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        n += "." + DesignExtension();
    GetDesignEnv().DesignName = n;
}

bool CheckLayerExtents(CLayerTable& design)
{
    if (GetDesignEnv().MacroRunning || (Options().optionWord & kOptionNoExtentsWarning))
        return false;
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer || layer->IsEmpty(true))
            continue;
        const TRct<int> e = layer->GetExtents(false);
        if (e.x1 > e.x2 || e.y1 > e.y2)
            continue;
        const long long w = static_cast<long long>(e.x2) - e.x1, h = static_cast<long long>(e.y2) - e.y1;
        if (w > kThirtySixInches || h > kThirtySixInches) {
            ReportError("The extents of one or more layers exceed 36 inches.\nPlease double check the 'm.n' format "
                        "setting and re-load if necessary.",
                        -3);
            return true;
        }
    }
    return false;
}

// ---- Saving, closing and new designs ----------------------------------------------------------

namespace {

// A path that does not exist counts as read-only: Save then asks for one.
bool IsReadOnlyPath(const std::string& path) { return path.empty() || ::access(path.c_str(), W_OK) != 0; }

// A design taken from another kind of file (a Gerber layer opened as a new design) still carries
// that file's path: saving there would overwrite the source with a design file.
bool HasDesignExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return Lower(path.substr(dot + 1)) == Lower(DesignExtension());
}

bool IsLocked(CLayerTable& design) { return DocumentDesignContext(design).readOnly; }

bool ExistingFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

// An empty file holds nothing a save could destroy.
bool EmptyFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec;
}

// A path the design may be written to in place: a design file of the program. A design opened
// from a Gerber file carries that file's path, and a file may have the design extension without
// being one.
bool IsOwnDesignPath(const std::string& path)
{
    return HasDesignExtension(path) && (IsNativeDesignFile(path) || EmptyFile(path));
}

}  // namespace

namespace {

bool& SaveFailedFlag()
{
    static CSessionValue<bool> failed(SessionTier::Shell, "shell.saveFailed", false);
    return *failed;
}

}  // namespace

bool MayReplaceWithDesign(const std::string& path, bool chosenInDialog)
{
    if (!ExistingFile(path))
        return true;
    if (IsNativeDesignFile(path) || EmptyFile(path)) {
        // A path a macro names replaces its design file unasked.
        if (!chosenInDialog)
            return true;
        return Ask(MsgButtons::YesNo, MsgIcon::Warning, "Save As",
                   path + " already exists.\nDo you want to replace it?") == IdYes;
    }
    const IFormatReader* reader = RecognisingReader(path);
    const std::string what = "\"" + path + "\" is " +
        (reader ? "a " + std::string(reader->Name()) + " file, not a Pradelix design" : "not a Pradelix design");
    // Without a window nobody is there to be sure: a customer's file is never replaced.
    if (!WindowSide().DrawingWindowExists()) {
        AddLogLine("Not saved: " + what + ".", LOG_ERROR);
        // Nobody saw it: a batch run must end as a failed save does.
        SaveFailedFlag() = true;
        return false;
    }
    return Ask(MsgButtons::YesNo, MsgIcon::Warning, "Save As",
               what + ".\nDo you want to replace it with the design?") == IdYes;
}

std::string DocumentWindowTitle(CLayerTable& design)
{
    std::string title = "Untitled";
    const std::string& path = GetDesignEnv().DesignName;
    if (GetDesignEnv().DesignLoaded && !path.empty() && !IsUntitledDesign())
        title = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (IsLocked(design))
        title += " (Read Only)";
    return title + " - Pradelix";
}

namespace {

void WarnLocked(const std::string& path)
{
    Ask(MsgButtons::Ok, MsgIcon::Warning, "Warning", std::string(kLockedFileWarning) + "\"" + path + "\"");
}

// Writes the design; on success the path is the design's and its changes are forgotten.
DocumentSave WriteDesign(CLayerTable& design, const std::string& path)
{
    if (!SaveDesignFile(DocumentDesignContext(design), path)) {
        SaveFailedFlag() = true;
        return DocumentSave::Failed;
    }
    SetDesignPath(path);
    ClearDesignChanged();
    AddToRecentFileList(path);
    return DocumentSave::Saved;
}

// Asks for a Save As path, and before an existing file is replaced; nothing when cancelled.
std::optional<std::string> AskSavePath()
{
    std::optional<std::string> path = ChooseFileToSaveAs();
    if (path && (path->empty() || !MayReplaceWithDesign(*path, true)))
        path.reset();
    return path;
}

bool& SavePromptFlag()
{
    static CSessionValue<bool> flag(SessionTier::Shell, "shell.savePrompt", true);
    return *flag;
}

// Empties the design: layers, apertures, the lock and the path.
void ClearDesign(CLayerTable& design)
{
    EndActiveCommand();
    // The queried item is the closing design's: its highlight goes, and the Properties pane does
    // not go on listing it.
    ClearItemQuery();
    ResetQueryTarget();
    PropertiesBar().Clear(true);
    // The closing design keeps its tabs in its own file (its layers must still be there to name
    // them); the next one starts with the main view alone, not with these tabs added to its own.
    SaveDesignViewTabs(design);
    ViewTabFrame().RemoveExtraTabs();
    design.Reset(0);
    // The design's own properties (the source program, its number ...) go with its layers.
    design.FreeProperties();
    // The tool tables are the closing design's too: the next one reads or makes its own.
    while (!design.ToolTables().empty())
        if (!design.DeleteNCToolTable(design.ToolTables().back().get()))
            break;
    // Sections of the file kept for its next save belong to it, not to the next design.
    design.keptText.reset();
    // The aperture macros the closing design defined go too: the next one starts with the
    // intrinsic macros alone, as at start-up.
    if (CApertureList* apertures = design.GetApertureList())
        apertures->Clear(true);
    // The design's own settings and marks (the views, the grid, whether its customs were
    // converted ...), the stack-up, layer sets, analysis results and part data go with it: the
    // next design starts as at a new start.
    GetEnvironment().NewDesign();
    CDesignFileContext& ctx = DocumentDesignContext(design);
    // Panel image files still waiting for this design's first save go with it.
    DiscardPanelImages(ctx.panelImageSet);
    ctx.panelImageSet = 0;
    ctx.ReleaseLock(true);
    ctx.path.clear();
    ctx.readWithLossesPath.clear();
    ctx.readOnly = ctx.cameFromCam350 = false;
    ctx.odbImport = ctx.odbxImport = ctx.padsImport = ctx.ipc2581Import = ctx.gencadImport = false;
    ctx.sourceFormat = kSourceNone;
    ClearDesignChanged();
    tagDESIGNENV& env = GetDesignEnv();
    // Nets the next design holds were made by whatever made them, not by this design's version.
    env.Netlists[0].Version = 0;
    env.DesignLoaded = 0;
    env.Modified = 0;
    env.DesignName.clear();
    NavigatorUpdates().HideAnalysisProperties();
    ReloadNavigator();
}

}  // namespace

DocumentSave SaveDocument(CLayerTable& design)
{
    EndActiveCommand();
    const CDesignFileContext& ctx = DocumentDesignContext(design);
    const std::string path = GetDesignEnv().DesignName;
    if (ctx.readOnly || ctx.cameFromCam350 || IsUntitledDesign() || IsReadOnlyPath(path) || !IsOwnDesignPath(path))
        return SaveDocumentAs(design);
    const DocumentSave result = WriteDesign(design, path);
    if (result == DocumentSave::Saved)
        MacroLibrary().RunMacro("OnSave");
    return result;
}

DocumentSave SaveDocumentAs(CLayerTable& design)
{
    EndActiveCommand();
    const std::optional<std::string> path = AskSavePath();
    if (!path)
        return DocumentSave::Cancelled;
    if (IsLocked(design) && SamePath(*path, GetDesignEnv().DesignName)) {
        WarnLocked(*path);
        return DocumentSave::Failed;
    }
    const DocumentSave result = WriteDesign(design, *path);
    if (result == DocumentSave::Saved) {
        // A design saved under a new name is no longer the read-only copy of a locked one.
        DocumentDesignContext(design).readOnly = false;
        MacroLibrary().RunMacro("OnSaveAs");
    }
    return result;
}

DocumentSave DoFileSave(CLayerTable& design)
{
    const std::string own = GetDesignEnv().DesignName;
    if (!IsLocked(design) && !IsReadOnlyPath(own) && !IsUntitledDesign() && IsOwnDesignPath(own))
        return WriteDesign(design, own);
    // Each refusal of the locked design's own path asks again, but not for ever.
    for (int ask = 0; ask < kMaxSaveAsAsks; ++ask) {
        const std::optional<std::string> path = AskSavePath();
        if (!path)
            return DocumentSave::Cancelled;
        if (IsLocked(design) && SamePath(*path, own)) {
            WarnLocked(*path);
            continue;
        }
        const DocumentSave result = WriteDesign(design, *path);
        if (result == DocumentSave::Saved)
            DocumentDesignContext(design).readOnly = false;
        return result;
    }
    return DocumentSave::Failed;
}

DocumentSave SaveDesignAs(CLayerTable& design, const std::string& path)
{
    // The file dialog or a failed save may leave another current folder.
    const std::string folder = CurrentFolder();
    DocumentSave result = DocumentSave::Failed;
    if (path.empty()) {
        result = SaveDocumentAs(design);
    } else if (IsLocked(design) && SamePath(path, GetDesignEnv().DesignName)) {
        WarnLocked(path);
    } else if (MayReplaceWithDesign(path, false)) {
        result = WriteDesign(design, path);
        if (result == DocumentSave::Saved)
            DocumentDesignContext(design).readOnly = false;
    }
    if (result != DocumentSave::Saved && !folder.empty())
        SetCurrentFolder(folder);
    return result;
}

bool SaveDesignUnasked(CLayerTable& design)
{
    const std::string own = GetDesignEnv().DesignName;
    if (own.empty())
        return false;
    const bool inPlace = IsOwnDesignPath(own) || (HasDesignExtension(own) && !ExistingFile(own));
    return SaveDesignAs(design, inPlace ? own : MakeUniqueDesignPath(own)) == DocumentSave::Saved;
}

bool AnySaveFailed() { return SaveFailedFlag(); }

void SetSavePrompt(bool on) { SavePromptFlag() = on; }
bool SavePrompt() { return SavePromptFlag(); }

DocumentSave SaveModifiedDocument(CLayerTable& design)
{
    if (!SavePromptFlag() || !IsDesignChanged())
        return DocumentSave::Saved;
    std::string name = GetDesignEnv().DesignName;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const int answer = Ask(MsgButtons::YesNoCancel, MsgIcon::Question, "Pradelix",
                           "Save changes to " + (name.empty() ? std::string("untitled") : name) + "?");
    if (answer == IdCancel)
        return DocumentSave::Cancelled;
    if (answer == IdNo)
        return DocumentSave::Saved;
    return DoFileSave(design) == DocumentSave::Saved ? DocumentSave::Saved : DocumentSave::Cancelled;
}

bool CloseDocument(CLayerTable& design)
{
    if (SaveModifiedDocument(design) != DocumentSave::Saved)
        return false;
    SetFileOperationActive(1);
    ClearDesign(design);
    SetFileOperationActive(0);
    return true;
}

bool NewDocument(CLayerTable& design)
{
    if (SaveModifiedDocument(design) != DocumentSave::Saved)
        return false;
    ClearDesign(design);
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    SetDesignPath((ec ? std::string(".") : folder) + "/untitled." + DesignExtension());
    GetDesignEnv().DesignLoaded = 1;
    return AfterDesignLoaded(design, true);
}

bool FileNewCommand(CLayerTable& design)
{
    SetBusy(true, false);
    const bool made = NewDocument(design);
    if (made && GetEnvironment().LoadDefaultViewTabs)
        LoadDefaultViewTabs(&design);
    SetBusy(false, false);
    return made;
}

bool SaveDesignViewTabs(CLayerTable& design)
{
    if (!GetDesignEnv().DesignLoaded || GetDesignEnv().DesignName.empty() || IsUntitledDesign())
        return false;
    return SaveViewTabFile(GetEnvironment().DesignID, kMainViewTabName, kLogViewTabName, &design);
}

void ShutdownDesign()
{
    if (CLayerTable* design = GetLayerTable())
        SaveDesignViewTabs(*design);
    DeleteDesignTempFiles();
    SaveEndOfRunOptions();
}

bool AfterDesignLoaded(CLayerTable& design, bool newDesign)
{
    tagDESIGNENV& env = GetDesignEnv();
    if (!design.IsValidLayer(env.ActiveLayer, false))
        env.ActiveLayer = 0;
    if (const CApertureList* apertures = design.GetApertureList())
        env.CurrentDcode = apertures->FirstDefinedDcodeAbove(env.CurrentDcode - 1);
    if (newDesign) {
        if (CLayer* layer = design.IsValidLayer(env.ActiveLayer, false) ? design.GetLayer(env.ActiveLayer) : nullptr)
            layer->SetVisible(1, false);
    }
    CheckLayerExtents(design);
    ResetRefDesCounter(&design);
    // A design without step thicknesses starts with the site's table (before the macros run).
    LoadDefaultStepThickness(design);
    ReloadNavigator();
    // The bars show another design now: their rows are made again, not patched where the old
    // design's layers gained or lost items.
    ColorBarChanged(true);
    LayerBarChanged();
    if (!newDesign)
        CrossProbeAfterOpen(design);
    if (newDesign) {
        MacroLibrary().RunMacro("OnNew");
    } else if (MacroLibrary().RunMacro("loaded")) {
        Ask(MsgButtons::OkCancel, MsgIcon::Information, "Note:", kLoadedMacroNote);
    } else {
        MacroLibrary().RunMacro("OnOpen");
    }
    return true;
}

void ImportCam350Command(CLayerTable& design)
{
    std::string folder;
    if (GetDesignEnv().DesignLoaded && !GetDesignEnv().DesignName.empty())
        folder = std::filesystem::path(GetDesignEnv().DesignName).parent_path().string();
    if (folder.empty())
        folder = std::filesystem::current_path().string();
    const std::optional<std::string> path =
        RunFileDialog("Import CAM350", folder, BuildFileFilter("CAM350 database", "cam pcb"), "", "",
                      kFileDialogOpen | kFileDialogMustExist);
    if (!path)
        return;
    // A database goes to the CAM350 reader; anything else the open chain knows by its content.
    IFormatReader* cam350 = FileFormats().FindReader("CAM350");
    FileProbe probe;
    if (cam350 && (!CFormatRegistry::Probe(*path, probe) || cam350->Sniff(probe) == SniffResult::No))
        cam350 = nullptr;
    SetBusy(true, false);
    const DocumentOpen opened = OpenDocumentFile(*path, design, cam350);
    SetBusy(false, false);
    if (opened == DocumentOpen::Opened || opened == DocumentOpen::AddedLayer)
        RunViewOperation(ViewOp::All);
}

void RegisterDocumentCommands()
{
    RegisterCommandOperation(1940, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            SaveDocument(*design);
    });
    RegisterCommandOperation(1930, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            SaveDocumentAs(*design);
    });
    RegisterCommandOperation(1715, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        const std::optional<std::string> path = ChooseBrindlexExportPath(DocumentDesignContext(*design));
        if (!path)
            return;
        WriteRequest request;
        request.path = *path;
        request.interactive = true;
        FileFormats().Export("Brindlex", *design, request);
    });
    RegisterCommandOperation(1870, [](int) {
        if (CLayerTable* design = GetLayerTable())
            FileNewCommand(*design);
    });
    RegisterCommandOperation(1880, [](int) {
        if (CLayerTable* design = GetLayerTable())
            FileOpenCommand(*design);
    });
    RegisterCommandOperation(2105, [](int) { ImportOtherVersionSettings(); });
    RegisterCommandOperation(1846, [](int) {
        if (CLayerTable* design = GetLayerTable())
            ImportCam350Command(*design);
    });
}
