/*
 * Keeps track of the running interactive command, the handler that takes the view's input, the
 * changed state of the design and the choices behind the file and macro dialogs. A command fills
 * the slot with SetActiveCommand and installs its handler with SetDrawingWndProc; ForwardViewInput
 * then passes view events to that handler, or to the default one when none is installed.
 * EndCommand empties the slot before it calls the command back, and StandardEndCallback returns
 * the input to the default handler. The slot, the installed handler and the dialog choices are
 * session values reached through small accessors.
 */
#include "shell/CommandState.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/UserProp.h"
#include "core/StringTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/ShellOperations.h"
#include "view/Highlights.h"

namespace {

// depth is 1 while a command runs and 0 otherwise, and it alone says whether the slot is live:
// ending a command clears depth but leaves the callbacks and arguments in place.
struct tagACTIVECOMMAND {
    CommandEndCallback end = nullptr;
    std::intptr_t endArgument = 0;
    CommandRestartCallback restart = nullptr;
    std::intptr_t restartArgument = 0;
    int depth = 0;
};

// Gives a reference into the session value, so a caller holding it across a callback sees whatever
// the callback stored there.
tagACTIVECOMMAND& Slot()
{
    static CSessionValue<tagACTIVECOMMAND> slot(SessionTier::Shell, "shell.activeCommand");
    return *slot;
}

// The handler an interactive command installed; null: the default.
ViewInputHandler& InstalledHandler()
{
    static CSessionValue<ViewInputHandler> handler(SessionTier::Shell, "shell.viewInputHandler", nullptr);
    return *handler;
}

// The view's own handler is wiring, set once by the view.
ViewInputHandler& DefaultHandler()
{
    static ViewInputHandler handler = nullptr;
    return handler;
}

bool& AppClosing()
{
    static CSessionValue<bool> closing(SessionTier::Shell, "shell.appClosing", false);
    return *closing;
}

// The name last passed to AcceptRunMacroDialog, which OpenRunMacroDialog preselects the next time.
std::string& MacroChoice()
{
    static CSessionValue<std::string> choice(SessionTier::Shell, "shell.runMacroChoice");
    return *choice;
}

// The file whose macros RunMacroDialog offers; an empty text is handed on as null.
std::string& MacroDialogFile()
{
    static CSessionValue<std::string> file(SessionTier::Shell, "shell.runMacroFile");
    return *file;
}

// Tests ASCII letters only. An empty name, a digit, an underscore or an accented first letter
// gives false, which puts the name in the second group of the macro list.
bool StartsWithLetter(const std::string& s)
{
    return !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Compares whole names exactly, case included.
bool MacroLoaded(const std::string& name)
{
    auto names = MacroLibrary().MacroNames(nullptr);
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// ---- The active-command slot -------------------------------------------------------------------

void SetActiveCommand(CommandEndCallback end, std::intptr_t endArgument, CommandRestartCallback restart,
                      std::intptr_t restartArgument)
{
    // Overwrites the slot without calling the end callback of a command still in it. A command
    // that has to hear of its end must be ended through EndCommand first.
    Slot() = tagACTIVECOMMAND{end, endArgument, restart, restartArgument, 1};
}

int EndActiveCommand() { return EndCommand(kEndCancelled); }

int FinishCommandStep() { return EndCommand(kEndStepFinished); }

// Returns 0 when no command runs and when the command ends for good; only a restart callback can
// give another result.
int EndCommand(int reason)
{
    tagACTIVECOMMAND& slot = Slot();
    if (slot.depth == 0)
        return 0;
    // Cleared before the callbacks run, so an EndCommand made from inside one finds no command and
    // returns at once instead of ending the same command twice.
    slot.depth = 0;
    // The callbacks may fill the slot again: work on a copy of what ended.
    const tagACTIVECOMMAND ended = slot;
    // A nonzero endArgument wins over the reason: with 5 the callback gets 5 even on a cancel,
    // with 0 it gets kEndCancelled.
    if (ended.end)
        ended.end(ended.endArgument != 0 ? ended.endArgument : reason);
    // The command goes on after a restart, so this path skips the end of the macro's wait and the
    // grid refresh below.
    if (reason == kEndStepFinished && ended.restart)
        return ended.restart(ended.restartArgument);
    // An end step that kept its input handler still ends a macro's wait for the command.
    if (Slot().depth == 0)
        EndCommandWait();
    RefreshAllGrids(GetLayerTable());
    return 0;
}

// Empties the slot without calling the end or restart callback. Prompt, input handler and a
// macro's wait stay as they are, so the caller has to see to those itself.
int DropActiveCommand()
{
    tagACTIVECOMMAND& slot = Slot();
    if (slot.depth == 1)
        slot.depth = 0;
    return slot.depth;
}

int IsCommandActive() { return Slot().depth; }

// The depth test matters because the restart pointer of a command that has ended stays in the
// slot.
bool ActiveCommandRestarts() { return Slot().depth == 1 && Slot().restart != nullptr; }

// Does not look at depth: after a command has ended this still gives its callback until the next
// SetActiveCommand. IsCommandActive tells the two cases apart.
CommandEndCallback GetActiveEndCallback() { return Slot().end; }

// Does the same for every end reason, since the argument is ignored. Giving the input back through
// RestoreDrawingWndProc also ends the command's macro recording and a macro's wait.
void StandardEndCallback(std::intptr_t)
{
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    RestoreDrawingWndProc();
    // Typed coordinates go to no window any more.
    GetDesignEnv().AbsCoords.Window = nullptr;
    GetEnvironment().ShowPickBox(false);
    RefreshAllGrids(GetLayerTable());
}

// ---- View input ------------------------------------------------------------------------------

bool IsViewMessage(int message)
{
    return message == kMsgKeyDown || message == kMsgKeyUp || message == kMsgChar ||
        (message >= kMsgMouseMove && message <= kMsgMButtonUp) || message == kMsgTypedPoint ||
        message == kMsgResumeMacro;
}

void SetDrawingWndProc(ViewInputHandler handler) { InstalledHandler() = handler; }

void RestoreDrawingWndProc()
{
    EndMacroRecordCommand();
    // Cleared before the wait ends, so a handler installed by whatever the macro runs next is not
    // wiped by this call.
    InstalledHandler() = nullptr;
    // A macro waiting for the command goes on (whichever command ended).
    EndCommandWait();
}

// Null only when no command has installed a handler and the view has not set its default either.
ViewInputHandler CurrentViewInputHandler()
{
    ViewInputHandler h = InstalledHandler();
    return h ? h : DefaultHandler();
}

void SetDefaultViewInputHandler(ViewInputHandler handler) { DefaultHandler() = handler; }

int ForwardViewInput(const tagVIEWEVENT& event)
{
    if (!IsViewMessage(event.message))
        return 0;
    const bool window = WindowSide().DrawingWindowExists();
    // Without a drawing window a typed character is handed back as its own key code; the other
    // messages give 0.
    if (event.message == kMsgChar && !window)
        return event.key;
    // With a window, characters get through even when no design is loaded, while keys, mouse and
    // the remaining messages need both.
    if (!window || (event.message != kMsgChar && !GetDesignEnv().DesignLoaded))
        return 0;
    ViewInputHandler handler = CurrentViewInputHandler();
    return handler ? handler(event) : 0;
}

// ---- Design state ----------------------------------------------------------------------------

void ClearDesignChanged()
{
    // Each layer and its redline layer carry separate modified flags, and the tool tables and the
    // aperture list have their own. Null entries in the table are passed over.
    if (CLayerTable* table = GetLayerTable()) {
        for (int i = 0; i < table->GetCount(); ++i) {
            CLayer* l = table->GetLayer(i);
            if (!l)
                continue;
            l->modified = 0;
            if (CLayer* redline = l->GetRedlineLayer())
                redline->modified = 0;
        }
        table->SetToolTablesModified(false);
        if (CApertureList* list = table->GetApertureList())
            list->SetModified(false);
    }
    // Outside the table test, so the design's own flag is cleared even when there is no layer
    // table.
    GetDesignEnv().Modified = 0;
}

// Without a loaded design the answer is false whatever the flags say. Otherwise the design's own
// flag is asked first, then the layer table and its aperture list.
bool IsDesignChanged()
{
    const tagDESIGNENV& env = GetDesignEnv();
    if (!env.DesignLoaded)
        return false;
    if (env.Modified)
        return true;
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    const CApertureList* list = table->GetApertureList();
    return table->IsModified(-1) || (list && list->IsModified());
}

bool IsDesignOpen() { return GetDesignEnv().DesignLoaded != 0; }

bool IsAppClosing() { return AppClosing(); }

// Sets the flag behind IsAppClosing and tells the highlights in the same call, so the two agree.
void SetAppClosing()
{
    AppClosing() = true;
    SetHighlightsClosing(true);
}

int IsFileOperationActive() { return GetDesignEnv().FileOperationActive; }

void SetFileOperationActive(int on) { GetDesignEnv().FileOperationActive = on; }

void SetDesignPath(std::string_view path)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignName = std::string(path);
    std::string folder;
    size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        // The slash is dropped except at the root: "/jobs/top.prdx" gives "/jobs", but "/top.prdx"
        // gives "/" and not an empty folder.
        folder = std::string(path.substr(0, slash == 0 ? 1 : slash));
    } else {
        // A bare name is taken to lie in the current folder. With the error code a failed query
        // throws nothing and leaves the folder empty.
        std::error_code ec;
        folder = std::filesystem::current_path(ec).string();
    }
    // Only the folder is cut to kPathMax; DesignName keeps the whole path.
    if (folder.size() > kPathMax)
        folder.resize(kPathMax);
    env.FilesPath = folder;
    env.MapPath = folder;
}

void DeleteDesignTempFiles()
{
    tagDESIGNENV& env = GetDesignEnv();
    for (std::string* path : {&env.Text.TempFilePath, &env.ApReport.TempPath}) {
        if (path->empty())
            continue;
        std::error_code ec;
        // The error code keeps a missing or locked file from throwing. The path is cleared either
        // way, so a later call does not try the same file again.
        std::filesystem::remove(*path, ec);
        path->clear();
    }
}

// ---- File Open and File Save As ------------------------------------------------------------

namespace {

std::string& FileToOpen()
{
    static CSessionValue<std::string> path(SessionTier::Shell, "shell.fileToOpen");
    return *path;
}

// Unlike SetDesignPath, this gives an empty text for a bare name, which lets ChooseFileToOpen pick
// its own fallback.
std::string FolderOfPath(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string CurrentFolderText()
{
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

}  // namespace

void SetFileToOpen(std::string_view path) { FileToOpen() = std::string(path); }

std::optional<std::string> ChooseFileToOpen()
{
    // A path left by SetFileToOpen answers once, without a dialog. It is copied out and cleared,
    // so the next call asks the user.
    if (!FileToOpen().empty()) {
        std::string path = FileToOpen();
        FileToOpen().clear();
        return path;
    }
    const tagDESIGNENV& env = GetDesignEnv();
    // The dialog starts in the loaded design's folder, or in the current folder when no design is
    // loaded or its name has no folder part.
    std::string folder = env.DesignLoaded ? FolderOfPath(env.DesignName) : std::string();
    if (folder.empty())
        folder = CurrentFolderText();
    return RunFileDialog("Open", folder, BuildFileFilters().Design, "", FirstListItem(env.Extensions.Lists[kExtDesign]),
                         kFileDialogOpen);
}

// Drops the folder and replaces the last extension: if the design extension is prdx,
// "/jobs/top.v2.gbr" gives "top.v2.prdx" and "top" gives "top.prdx". An empty name stays empty.
std::string ProposedDesignFileName(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name.empty())
        return name;
    // A design read from another kind of file (a Gerber layer) must not propose that file: Enter
    // would write the design over it.
    const std::string ext = DesignExtension();
    const size_t dot = name.find_last_of('.');
    // Case is ignored, so "TOP.PRDX" is kept as it is. A dot in first place starts no extension:
    // ".gbr" becomes ".gbr.prdx".
    if (dot != std::string::npos && dot > 0 && SameNoCase(std::string_view(name).substr(dot + 1), ext))
        return name;
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + "." + ext;
}

std::optional<std::string> ChooseFileToSaveAs()
{
    const std::string& path = GetDesignEnv().DesignName;
    // The caller asks before an existing file is replaced, naming what kind of file it is.
    return RunFileDialog("Save As", FolderOfPath(path), BuildFileFilter("Pradelix database", "prdx"),
                         ProposedDesignFileName(path), "prdx", kFileDialogSave | kFileDialogNoOverwritePrompt);
}

// ---- Run Macro dialog ------------------------------------------------------------------------

void SetMacroDialogFile(std::string_view file) { MacroDialogFile() = std::string(file); }
std::string GetMacroDialogFile() { return MacroDialogFile(); }

tagRUNMACRODIALOG OpenRunMacroDialog(const char* macroFile)
{
    tagRUNMACRODIALOG dialog;
    dialog.names = MacroLibrary().MacroNames(macroFile);
    // Names that start with a letter come first, each group in byte order: "_init", "beta", "Zoom"
    // becomes "Zoom", "beta", "_init", as capitals sort before small letters.
    if (dialog.names.size() >= 2)
        std::stable_sort(dialog.names.begin(), dialog.names.end(), [](const std::string& a, const std::string& b) {
            bool la = StartsWithLetter(a), lb = StartsWithLetter(b);
            if (la != lb)
                return la;
            return a < b;
        });
    if (dialog.names.empty())
        return dialog;
    // A lone name is selected, and so is the first one when no choice is remembered. A remembered
    // name found in the list then takes over; if it is missing among several names, selected keeps
    // its initial value.
    if (dialog.names.size() == 1 || MacroChoice().empty())
        dialog.selected = 0;
    for (size_t i = 0; i < dialog.names.size(); ++i)
        if (!MacroChoice().empty() && dialog.names[i] == MacroChoice())
            dialog.selected = static_cast<int>(i);
    // Needs a named file as well as a single macro; one macro listed without a file still brings
    // up the dialog.
    dialog.closeAtOnce = macroFile && *macroFile && dialog.names.size() == 1;
    return dialog;
}

// The choice is cut to kRunMacroChoiceMax and remembered before the check, so it is kept even when
// that macro is no longer loaded.
bool AcceptRunMacroDialog(const std::string& choice)
{
    MacroChoice() = choice.substr(0, kRunMacroChoiceMax);
    // A macro unloaded while the dialog was open is ignored.
    if (!MacroLoaded(MacroChoice()))
        return false;
    return MacroLibrary().RunMacro(MacroChoice());
}

std::string RememberedMacroChoice() { return MacroChoice(); }

bool LoadMacroFileDialog()
{
    FileDialogRequest request;
    request.title = "Load Macro File";
    request.folder = ToDiskPath(Options().paths.Text("Macros"));
    request.filter = "Macro Files(*.mac)";
    request.defaultExtension = "mac";
    request.fileMustExist = true;
    const std::optional<std::string> path = UiPort().FileDialog(request);
    // Cancel and an empty path both end here, before the macro library is touched.
    if (!path || path->empty())
        return false;
    // The commands tree follows the store's files at the next idle pass.
    MacroLibrary().LoadMacroFile(*path);
    return true;
}

// Each text is a title, a line feed and the value. The program version comes first, so the list is
// not empty even without design properties; a null property or one without a name is left out.
std::vector<std::string> ListDesignProperties()
{
    std::vector<std::string> texts = {"Pradelix\n" + FormatVersion(GetProgramVersion())};
    if (const CPropertyList* props = GetDesignPropertyList())
        for (const auto& prop : *props) {
            const char* name = prop ? StringPtr(prop->GetName()) : nullptr;
            if (name)
                texts.push_back(std::string(name) + "\n" + FormatPropertyLine(*prop, false, false, false));
        }
    return texts;
}

bool RunMacroDialog()
{
    const std::string file = MacroDialogFile();
    tagRUNMACRODIALOG dialog = OpenRunMacroDialog(file.empty() ? nullptr : file.c_str());
    // names[0] exists here because closeAtOnce is set only when there is exactly one name.
    if (dialog.closeAtOnce)
        return AcceptRunMacroDialog(dialog.names[0]);
    StringDialogRequest request;
    request.title = "Run Macro";
    request.prompt = "&Macro Name";
    if (dialog.selected >= 0)
        request.initial = dialog.names[static_cast<size_t>(dialog.selected)];
    request.maxLength = kRunMacroChoiceMax;
    std::optional<std::string> answer = UiPort().StringDialog(request);
    if (!answer)
        return false;
    // The list takes no typing: only a listed name is a choice.
    if (std::find(dialog.names.begin(), dialog.names.end(), *answer) == dialog.names.end())
        return false;
    return AcceptRunMacroDialog(*answer);
}
