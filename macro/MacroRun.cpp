// The line parser, the run loop and called macros.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "apertures/ApListFile.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "io/nc/NcExport.h"
#include "layers/LayerTable.h"
#include "macro/ItemWalk.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroDeveloper.h"
#include "macro/MacroSelectFilter.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"
#include "model/UndoRecorder.h"
#include "platform/Paths.h"

namespace {

// The shell behind g_shell when nothing is installed. It fills in just the pure virtuals; the
// remaining methods come from the defaults of IMacroShell below.
class CNoMacroShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
};

// constinit has the port initialised at compile time, so another static initialiser may install a
// shell without depending on initialisation order.
constinit TPort<IMacroShell, CNoMacroShell> g_shell;

// Gives the port a concrete type to fall back on. MacroSelectFilter() returns null when nothing is
// installed, so keywords do not get this object from it.
class CNoMacroSelectFilter : public IMacroSelectFilter {
public:
    CLayer* SetUpFilter(MacroPickFilter) override { return nullptr; }
};

constinit TPort<IMacroSelectFilter, CNoMacroSelectFilter> g_selectFilter;

// The file-level entry that ResetLevel puts at the bottom counts too, so 63 blocks can be open
// inside each other at one call level.
constexpr size_t kMaxStackEntries = 64;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A file FILEWRITE could not write whole (a full disk) is told and fails a batch run, as an
// export does; the macro goes on.
bool CloseChecked(tagMACFILE& f)
{
    // The error flag has to be read before fclose, after which the stream may not be touched.
    // fclose can fail on its own account when it flushes the last buffered bytes, so both results
    // count.
    const bool failed = std::ferror(f.stream) != 0;
    const bool closed = std::fclose(f.stream) == 0;
    const bool ok = !failed && closed;
    if (!ok) {
        AddLogLine("The macro's file " + f.path + " was not written whole.", LOG_ERROR);
        g_shell.Get().NoteWriteFailed();
    }
    // A null stream is what marks a slot as free for OpenMacroFile, so the slot is cleared whether
    // or not the write succeeded.
    f = tagMACFILE();
    return ok;
}

void CloseFiles(std::vector<tagMACFILE>& files)
{
    for (auto& f : files) {
        if (f.stream)
            CloseChecked(f);
        f = tagMACFILE();
    }
}

void ResetLevel(tagMACRUN& run, tagMACRO& macro)
{
    // One default context stands for the file level, so MacroDepthIndex() is 0 outside all blocks.
    run.stack.assign(1, tagMACCONTEXT());
    run.lineNumber = 0;
    run.lineIndex = -1;
    run.macro = &macro;
    run.files.assign(kMaxOpenMacroFiles, tagMACFILE());
}

void SetSystemNumber(const char* name, double value)
{
    // A name that is not defined is ignored; this updates variables and does not create them.
    const int i = FindMacroVariable(name);
    if (i >= 0)
        SetRealVariable(i, value);
}

void RefreshLineVariables()
{
    const tagDESIGNENV& env = GetDesignEnv();
    // The environment counts layers from 0 and macros from 1: active layer 0 reads as 1.
    SetSystemNumber("$ACTIVELAYER", env.ActiveLayer + 1);
    SetSystemNumber("$CURRENTDCODE", env.CurrentDcode);
}

void Trace(tagMACRUN& run, const tagMACLINE& line)
{
    if (!run.trace)
        return;
    std::string text = line.text;
    // Short lines are padded to 78 characters so that the line numbers line up; longer ones are
    // written whole.
    if (text.size() < 78)
        text.resize(78, ' ');
    const std::string entry = "[" + text + "] line:" + std::to_string(line.lineNumber) +
        "  level:" + std::to_string(static_cast<int>(run.stack.size()) - 1) + "\n";
    std::fwrite(entry.data(), 1, entry.size(), run.trace);
    // Flushed per line, so the trace is out of the program's buffer even if the next keyword
    // brings the program down.
    std::fflush(run.trace);
}

// Removes blanks and tabs outside double quotes; a backslash and a double quote pass unchanged.
std::string ArgumentText(std::string_view rest)
{
    // For example, the text "My File" , 3 with its quotes becomes "My File",3: the blank inside
    // the quotes stays and the two around the comma go.
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // The pair is copied in one step so that the escaped quote does not toggle the quoted
        // state; otherwise blanks after it would be treated the wrong way round.
        if (c == '\\' && i + 1 < rest.size() && rest[i + 1] == '"') {
            out += c;
            out += rest[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t'))
            continue;
        out += c;
    }
    return out;
}

const tagMACKEYWORD* ParseMacroLine(tagMACRUN& run, tagMACLINE& line)
{
    // Set before anything here can fail: error messages take their line number from the run, and
    // PushMacroContext copies the jump target from it.
    run.lineNumber = line.lineNumber;
    run.jumpTarget = line.jumpTarget;
    Trace(run, line);
    // A line that has run before, as in a loop, keeps its keyword and its text is already the bare
    // arguments. Parsing it again would take the first argument for a keyword.
    if (line.keyword)
        return line.keyword;
    const std::string& t = line.text;
    size_t end = 0;
    while (end < t.size() && t[end] != ' ' && t[end] != '\t')
        ++end;
    std::string word = t.substr(0, end);
    for (char& c : word)
        c = Upper(c);
    const tagMACCONTEXT& inner = InnermostMacroContext();
    // The same word can be valid in one block and unknown in another, so the lookup gets the
    // innermost context and the depth as well.
    const tagMACKEYWORD* k = FindMacroKeyword(word, inner.id, MacroDepthIndex());
    if (!k) {
        MacroError(kMacroSyntax, "Unrecognized keyword in this context: " + word.substr(0, 256));
        return nullptr;
    }
    std::string args;
    if (k->argumentFlags & (kKeywordTakesArguments | kKeywordNeedsArgument)) {
        args = ArgumentText(std::string_view(t).substr(end));
        // Blanks outside quotes are gone by now, so this trims just those behind a quote that was
        // left open.
        while (!args.empty() && (args.back() == ' ' || args.back() == '\t'))
            args.pop_back();
        if (args.empty() && (k->argumentFlags & kKeywordNeedsArgument))
            MacroError(kMacroSyntax, "Value for required parameter " + word + " is missing");
    }
    // From here on the line is cached: its text is replaced by the arguments, which is the form
    // that CallMacro and ExecuteMacroKeyword receive.
    line.keyword = k;
    line.keywordId = k->id;
    line.text = std::move(args);
    return k;
}

void PollAbort(tagMACRUN& run)
{
    const auto now = std::chrono::steady_clock::now();
    // The run loop calls this for each line, but CheckAbort runs at most once per abortRate
    // milliseconds, which keeps short keywords from paying for it.
    if (now - run.lastAbortPoll < std::chrono::milliseconds(run.abortRate))
        return;
    run.lastAbortPoll = now;
    CheckAbort(true);
}

void FreeFrames(tagMACRUN& run)
{
    // Closes the files of the suspended callers. Those of the level that is running are in
    // run.files and are closed by RunMacro.
    for (auto& f : run.frames)
        if (f)
            CloseFiles(f->files);
    run.frames.clear();
}

// CALLMACRO: keeps the caller's state in a frame and runs the called macro one level deeper.
// False when the called macro failed (the run has ended).
bool CallMacro(tagMACRUN& run, const std::string& argumentText)
{
    // The order matters: arguments are parsed while the caller's variables are still in place, and
    // the name and depth are checked before any state moves, so an error up to there finds the run
    // as the caller had it.
    auto frame = std::make_unique<tagMACFRAME>();
    frame->arguments = MacroArgs(25, {kVarString | kVarReal | kVarInteger | kArgQuoted | kArgExpression});
    frame->argumentCount = ParseMacroArguments(frame->arguments, argumentText);
    if (frame->argumentCount < 1)
        MacroError(kMacroSyntax);
    const tagMACPARAM& first = frame->arguments.params[0];
    // A string variable or a quoted text gives its value; anything else is taken as written, so a
    // bare word works as a macro name.
    std::string name = (first.kind & kVarString) || first.kind == kArgQuoted ? first.value : first.text;
    for (char& c : name)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    const int slot = FindOrAddMacro(name, false, {});
    if (slot < 0)
        MacroError(kMacroNotFound);
    // callDepth is 0 in the outermost macro, so the test is made for the level about to start.
    if (run.callDepth + 1 >= kMaxCallDepth)
        MacroError(kMacroNesting, "Macro calls nested deeper than 32 levels");
    tagMACRO& callee = *MacroAt(slot);

    frame->stack = run.stack;
    // Variables below globalBase are shared by all levels and stay. With globalBase 40 and 43
    // variables, the last three move into the frame and the called macro starts with the 40.
    frame->variables.assign(
        std::make_move_iterator(run.variables.begin() + static_cast<std::ptrdiff_t>(run.globalBase)),
        std::make_move_iterator(run.variables.end()));
    run.variables.resize(run.globalBase);
    frame->lineNumber = run.lineNumber;
    frame->lineIndex = run.lineIndex;
    frame->macro = run.macro;
    // The called macro gets its own empty slots, so slot numbers of the two levels do not clash
    // and it cannot close the caller's files.
    frame->files = std::move(run.files);
    run.files.assign(kMaxOpenMacroFiles, tagMACFILE());
    // The frame must be on the list before RunMacro starts, because DefineCallParameters reads the
    // arguments from the last one.
    run.frames.push_back(std::move(frame));

    const std::uint64_t callerLevel = run.levelSerial;
    RunMacro(callee);
    // An error below ends the whole run: RunMacro has then freed the frames and set callDepth to
    // -1, so there is no frame left to restore.
    if (run.callDepth < 0)
        return false;
    run.levelSerial = callerLevel;

    std::unique_ptr<tagMACFRAME> back = std::move(run.frames.back());
    run.frames.pop_back();
    // Each argument that named a variable takes the called macro's $1 ... $9 back.
    struct Result {
        int variable;
        CMacroVariable value;
    };
    // The results are copied out first, because the called macro's variables are about to be
    // dropped and the caller's are not back yet. RunMacro leaves a nested level's variables in
    // place when it returns, which is what lets them be read here.
    std::vector<Result> results;
    for (int k = 1; k < back->argumentCount && k <= 9; ++k) {
        // Argument 0 is the macro's name, so argument k matches $k without an offset.
        const tagMACPARAM& p = back->arguments.params[static_cast<size_t>(k)];
        if (p.variable < 0 || !(p.kind & kArgMustExist))
            continue;
        const int i = FindMacroVariable(std::to_string(k));
        if (i >= 0)
            results.push_back({p.variable, MacroVariableAt(i)});
    }
    // Drops the called macro's own variables but keeps what it did to the shared ones. The
    // caller's then go back in their old order behind them, so the indices noted when the
    // arguments were parsed fit again.
    run.variables.resize(run.globalBase);
    for (auto& v : back->variables)
        run.variables.push_back(std::move(v));
    for (const Result& r : results) {
        if (r.variable >= MacroVariableCount())
            continue;
        // The type the called macro left in its parameter decides the setter, not the type of the
        // argument passed in.
        if (r.value.type == kVarString)
            SetStringVariable(r.variable, r.value.text);
        else if (r.value.type == kVarInteger)
            SetIntegerVariable(r.variable, r.value.integer);
        else
            SetRealVariable(r.variable, r.value.real);
    }
    run.stack = std::move(back->stack);
    run.lineNumber = back->lineNumber;
    run.lineIndex = back->lineIndex;
    run.macro = back->macro;
    CloseFiles(run.files);
    run.files = std::move(back->files);
    // The shared variable still holds the called level's depth; RunMacro has already counted
    // callDepth back down.
    SetSystemNumber("$CALLDEPTH", run.callDepth);
    return true;
}

void DefineCallParameters(tagMACRUN& run)
{
    if (run.frames.empty())
        return;
    const tagMACFRAME& f = *run.frames.back();
    // Arguments past the ninth are parsed but get no variable.
    for (int k = 1; k < f.argumentCount && k <= 9; ++k) {
        const tagMACPARAM& p = f.arguments.params[static_cast<size_t>(k)];
        const std::string name = std::to_string(k);
        // The mask keeps the type bits and ignores the other flags. Whatever is neither a string
        // nor an integer ends up as a real in the last branch.
        if ((p.kind & 7) == kVarString || p.kind == kArgQuoted) {
            SetStringVariable(FindOrCreateMacroVariable(name, kVarString), p.value);
        } else if ((p.kind & 7) == kVarInteger) {
            SetIntegerVariable(FindOrCreateMacroVariable(name, kVarInteger), static_cast<std::int64_t>(p.number));
        } else {
            SetRealVariable(FindOrCreateMacroVariable(name, kVarReal), p.number);
        }
    }
}

void ReportMacroError(tagMACRUN& run, const CMacroErrorException& e)
{
    const std::string message =
        MacroErrorMessage(e.GetCode(), e.GetText(), run.lineNumber, run.macro ? run.macro->path : std::string());
    // A quiet stop opens no message box, but it is logged and kept as the last error like the
    // others. Codes below -2 put "ERROR in " before the title.
    if (e.GetCode() != kMacroStopped) {
        const std::string title =
            std::string(e.GetCode() < -2 ? "ERROR in " : "") + "Macro: " + (run.macro ? run.macro->name : "") + "\n";
        ShowMessage(MSGICON_EXCLAMATION, title, message);
    }
    AddLogLine(message, LOG_WARNING);
    run.lastError = e.GetCode();
    run.lastErrorMessage = message;
}

// Removes the run's temporary folder, and only one the program made inside its session folder.
void DeleteTempFolder(tagMACRUN& run)
{
    if (run.tempFolder.empty())
        return;
    const std::string session = SessionFolder();
    // With an error code remove_all reports failure without throwing, so a locked file does not
    // break the clean-up that follows in RunMacro.
    std::error_code ec;
    // The slash belongs to the test: with session folder S1 it accepts S1/run but neither S10/run
    // nor S1 itself.
    if (!session.empty() && run.tempFolder.rfind(session + "/", 0) == 0)
        std::filesystem::remove_all(run.tempFolder, ec);
    run.tempFolder.clear();
}

}  // namespace

IMacroShell::~IMacroShell() = default;
// An empty optional reads as a pick the user cancelled.
std::optional<TPt<int>> IMacroShell::PickPoint(const std::string&) { return std::nullopt; }
std::optional<TRct<int>> IMacroShell::PickWindow(const std::string&) { return std::nullopt; }
// An empty list, not an empty optional: the latter would mean that the system could not list the
// printers.
std::optional<std::vector<std::string>> IMacroShell::PrinterNames() { return std::vector<std::string>(); }
bool IMacroShell::DisplayImage(const std::string&, double) { return false; }
bool IMacroShell::CopyViewToClipboard() { return false; }
bool IMacroShell::PrintDesign() { return false; }
bool IMacroShell::ImportFile(int, const std::string&, int) { return false; }
bool IMacroShell::ImportIpc2581(const std::string&, const std::string&) { return false; }
bool IMacroShell::ExportIpc356(tagNETLIST_SETTINGS&, int) { return false; }
std::vector<std::string> IMacroShell::Ipc2581Steps(const std::string&) { return {}; }
bool IMacroShell::ExportIpcD350(const std::string&) { return false; }
int IMacroShell::ImportApertureList(const std::string& path, int converter)
{
    return ReadApertureList(path, converter, kApListPathAsGiven);
}
bool IMacroShell::ExportIpc2581(const tagIPC2581MACROEXPORT&) { return false; }
bool IMacroShell::PlotHpgl() { return false; }
bool IMacroShell::PlotPostScript() { return false; }
bool IMacroShell::LoadDrcRuleFile(const std::string&) { return false; }
bool IMacroShell::ExportGerberLayer(const std::string&, int) { return false; }
bool IMacroShell::ExportNcLayer(const CNcExportRequest& request, int layer)
{
    // Works without a shell, but needs a layer table and a format in the request; the one layer is
    // passed as a list of one.
    const CLayerTable* design = GetLayerTable();
    return design && request.format &&
        ExportNCLayerList(*design, *request.format, request.options, {layer}, request.confirm, request.fileName);
}
bool IMacroShell::ExportDpfLayer(const std::string&, int) { return false; }
bool IMacroShell::ExportDxf() { return false; }
void IMacroShell::NoteWriteFailed() {}
int IMacroShell::ShowUnusedLayers(bool) { return -1; }
bool IMacroShell::SelectGroupCommand(int) { return false; }
bool IMacroShell::WriteApertureReport() { return false; }
bool IMacroShell::WriteToolUseReport(int) { return false; }
bool IMacroShell::ScaleLayers() { return false; }
bool IMacroShell::UnsegmentArcs() { return false; }
bool IMacroShell::ImportDxf() { return false; }
std::string IMacroShell::ResolveOdbJob(const std::string&, std::string& unpacked)
{
    // Cleared so that the caller does not take an old value for an unpacked folder it has to
    // delete.
    unpacked.clear();
    return {};
}
std::vector<std::string> IMacroShell::OdbSteps(const std::string&) { return {}; }
bool IMacroShell::ImportOdb(const std::string&, const std::string&, int, bool) { return false; }
void IMacroShell::DeleteOdbFolder(const std::string&) {}
void IMacroShell::ZoomViewTo(const TRct<int>&) {}
void IMacroShell::ChangeView(MacroViewAction) {}
void IMacroShell::SaveViewSlot(int) {}
void IMacroShell::RecallViewSlot(int) {}
bool IMacroShell::AddViewTab(const tagMACVIEWTAB&) { return false; }
MacroOpen IMacroShell::OpenDesign(const std::string&) { return MacroOpen::Failed; }
bool IMacroShell::NewDesign(bool) { return false; }
std::vector<std::string> IMacroShell::ViewTabNames() { return {}; }
bool IMacroShell::RemoveViewTab(const std::string&) { return false; }
void IMacroShell::RemoveAllViewTabs() {}
bool IMacroShell::SelectViewTab(const std::string&) { return false; }
void IMacroShell::SelectViewTabAt(int) {}
bool IMacroShell::ExportBitmap() { return false; }
bool IMacroShell::SpreadVisibleLayers() { return false; }
void IMacroShell::RefreshHoleCharts() {}
void IMacroShell::Panelize(const TRct<int>&) {}
void IMacroShell::SetMergeDataMode(int) {}
void IMacroShell::FlattenPanel() {}
bool IMacroShell::StartInteractiveCommand(int) { return false; }
void IMacroShell::ResetPasteReportSettings() {}
std::string IMacroShell::SetPasteReportSetting(bool, const std::string&, std::string_view) { return {}; }
bool IMacroShell::RunPasteReport(bool) { return false; }
void IMacroShell::ResetClipSettings() {}
// Accepts any text, so a shape line is not refused for want of a shell. The other setters here
// return nothing that could refuse.
bool IMacroShell::SetClipShape(const std::string&) { return true; }
void IMacroShell::SetClipOutside(bool) {}
void IMacroShell::SetClipDiameter(int) {}
void IMacroShell::ClearDestinationLayers() {}
void IMacroShell::AddDestinationLayer(int) {}
void IMacroShell::SetSlotSize(bool, int) {}
void IMacroShell::SetChangeToolsTool(int) {}
int IMacroShell::HighlightByDcode() { return 0; }
int IMacroShell::ExpandCustoms() { return 0; }
void IMacroShell::SetMillCompensationSide(const std::string&) {}
void IMacroShell::SaveTextSettings(const std::string&) {}
void IMacroShell::SetRectangleCornerRadius(int) {}
void IMacroShell::SetEditSetting(MacroEditSetting, int) {}
void IMacroShell::SetMoveDestination(int) {}
int IMacroShell::MoveDestinationLayer() { return -1; }
void IMacroShell::FeedInteractiveCommand(const std::vector<tagMACROCOORD>&) {}
int IMacroShell::ChangeToolsTool() { return 1; }
int IMacroShell::EditSetting(MacroEditSetting setting) { return setting == MacroEditSetting::TranscodeDcode ? 10 : 0; }
bool IMacroShell::ClipOutside() { return false; }
int IMacroShell::ClipShape() { return 0; }
int IMacroShell::ClipDiameter() { return 508000; }
std::vector<int> IMacroShell::DestinationLayers() { return {}; }
int IMacroShell::MillCompensationSide() { return 0; }
MacroSaveAs IMacroShell::SaveDesignAs(const std::string&) { return MacroSaveAs::Failed; }
void SetMacroShell(IMacroShell* shell) { g_shell.Install(shell); }
// A reference, so callers use it without a null test; with no shell installed they reach the
// defaults above.
IMacroShell& MacroShell() { return g_shell.Get(); }

IMacroSelectFilter::~IMacroSelectFilter() = default;
void SetMacroSelectFilter(IMacroSelectFilter* port) { g_selectFilter.Install(port); }
// Unlike MacroShell(), this lets the caller see that nothing is installed, so that it can choose
// its layers itself.
IMacroSelectFilter* MacroSelectFilter() { return g_selectFilter.IsInstalled() ? &g_selectFilter.Get() : nullptr; }

// ---- The block stack ------------------------------------------------------------------------------

void PushMacroContext(int id)
{
    tagMACRUN& run = MacroRun();
    if (run.stack.size() >= kMaxStackEntries) {
        MacroError(kMacroNesting);
        return;
    }
    tagMACCONTEXT c;
    c.id = id;
    // The jump target is the one ParseMacroLine took from the line that opens the block.
    c.jumpTarget = run.jumpTarget;
    run.stack.push_back(c);
}

void PopMacroContext()
{
    tagMACRUN& run = MacroRun();
    if (run.stack.empty())
        return;
    // Copied, since a reference into the stack would dangle after pop_back.
    const tagMACCONTEXT c = run.stack.back();
    run.stack.pop_back();
    if (c.loop) {
        // The run loop increments the index before the next fetch, so a loopBackIndex of 4
        // continues at index 5. To leave a loop for good, its context must have loop off before it
        // is popped.
        run.lineIndex = c.loopBackIndex;
        run.lineNumber = c.loopBackLine;
    }
}

const tagMACCONTEXT& InnermostMacroContext()
{
    // Gives the returned reference something to refer to when the stack is empty.
    static const tagMACCONTEXT fileLevel;
    const tagMACRUN& run = MacroRun();
    return run.stack.empty() ? fileLevel : run.stack.back();
}

tagMACCONTEXT* InnermostMacroContextForUpdate()
{
    tagMACRUN& run = MacroRun();
    // The pointer is good until the stack next changes: a push can move the entries and a pop
    // removes this one.
    return run.stack.empty() ? nullptr : &run.stack.back();
}

int MacroDepthIndex() { return static_cast<int>(MacroRun().stack.size()) - 1; }
int CurrentMacroLineNumber() { return MacroRun().lineNumber; }
int CurrentMacroLineIndex() { return MacroRun().lineIndex; }
// The line after this index runs next, because the run loop increments first.
void SetCurrentMacroLineIndex(int index) { MacroRun().lineIndex = index; }
tagMACRO* CurrentMacro() { return MacroRun().macro; }
int MacroCallDepth() { return MacroRun().callDepth; }
int LastMacroError() { return MacroRun().lastError; }
std::string LastMacroErrorMessage() { return MacroRun().lastErrorMessage; }
bool MacroExitRequested() { return MacroRun().exitRequest; }
bool MacroExitSave() { return MacroRun().exitSave; }
void ClearMacroExitRequest()
{
    MacroRun().exitRequest = false;
    MacroRun().exitSave = false;
}
// Just sets a flag. RunMacro looks at it after parsing a line and before executing it, and the
// start of an outermost run clears it.
void RequestMacroStop() { MacroRun().stopRequest = true; }
std::string MacroTracePath() { return MacroRun().trace ? MacroRun().tracePath : std::string(); }

// ---- Files of the running level ---------------------------------------------------------------------

int OpenMacroFile(const std::string& path, std::string_view mode)
{
    // Returns the slot counted from 1, 0 when the file cannot be opened, and -1 when all slots are
    // taken.
    tagMACRUN& run = MacroRun();
    if (run.files.size() < static_cast<size_t>(kMaxOpenMacroFiles))
        run.files.resize(kMaxOpenMacroFiles);
    for (size_t i = 0; i < run.files.size(); ++i) {
        if (run.files[i].stream)
            continue;
        // A string_view need not end in a null character, so the mode is copied into a string for
        // fopen.
        std::FILE* f = std::fopen(path.c_str(), std::string(mode).c_str());
        if (!f)
            return 0;
        run.files[i] = {f, path};
        return static_cast<int>(i) + 1;
    }
    return -1;
}

std::FILE* MacroFileAt(int slot)
{
    tagMACRUN& run = MacroRun();
    if (slot < 1 || slot > static_cast<int>(run.files.size()) || !run.files[static_cast<size_t>(slot - 1)].stream) {
        MacroError(kMacroFileNotOpen);
        return nullptr;
    }
    return run.files[static_cast<size_t>(slot - 1)].stream;
}

bool CloseMacroFile(int slot)
{
    if (!MacroFileAt(slot))
        return false;
    // False here means that the file was open but was not written whole.
    return CloseChecked(MacroRun().files[static_cast<size_t>(slot - 1)]);
}

// ---- Running -----------------------------------------------------------------------------------------

void RunMacro(tagMACRO& macro)
{
    // Runs one level and is entered again through CallMacro for each called macro. callDepth is -1
    // between runs and 0 in the outermost macro; the set-up and clean-up of the whole run hang on
    // it.
    tagMACRUN& run = MacroRun();
    tagDESIGNENV& env = GetDesignEnv();
    ++run.callDepth;
    // levelSerials only counts up here, so a level entered later gets a new number even at the
    // same depth. CallMacro gives the caller its own number back.
    run.levelSerial = ++run.levelSerials;
    macro.running = true;
    run.variables.resize(std::min(run.variables.size(), run.globalBase));
    if (run.callDepth == 0) {
        run.outermost = &macro;
        run.lastError = 0;
        run.lastErrorMessage.clear();
        run.exitRequest = false;
        run.exitSave = false;
        run.stopRequest = false;
        DefineMacroSystemVariables();
        SetDesignNameVariable(MacroShell().DesignPath());
        BeginAbortCheck(true);
        if (run.trace)
            std::fclose(run.trace);
        run.trace = nullptr;
    } else {
        // Must come after the old level's variables are cut off above, or the new $1 to $9 would
        // be cut off with them.
        DefineCallParameters(run);
    }
    SetSystemNumber("$CALLDEPTH", run.callDepth);
    ResetLevel(run, macro);
    if (run.callDepth == 0) {
        // One undo frame spans the outermost macro and all it calls; it is closed in the clean-up
        // below, also after an error.
        UndoRecorder().BeginUndoFrame();
        run.abortRate = 200;
        run.lastAbortPoll = std::chrono::steady_clock::now();
    }
    env.MacroRunning = 1;
    SetMacroStatus(0);

    bool failed = false;
    try {
        for (;;) {
            ++run.lineIndex;
            // Running past the last line is an error. A macro ends normally when
            // ExecuteMacroKeyword returns false.
            if (run.lineIndex < 0 || static_cast<size_t>(run.lineIndex) >= macro.lines.size()) {
                // The index is out of range here, so the message gets the number of the last line.
                if (!macro.lines.empty())
                    run.lineNumber = macro.lines.back().lineNumber;
                MacroError(kMacroPrematureEnd);
                break;
            }
            tagMACLINE& line = macro.lines[static_cast<size_t>(run.lineIndex)];
            const tagMACKEYWORD* k = ParseMacroLine(run, line);
            // Tested after parsing so that the stop is reported with the number of the line it
            // prevented.
            if (run.stopRequest) {
                run.stopRequest = false;
                MacroError(kMacroUserStopped);
            }
            // Stepping pauses on lines of the outermost macro's file; called macros from other
            // files run through.
            if (MacroDebugState().stepMode && run.outermost && macro.path == run.outermost->path) {
                // A quit during the pause ends the macro quietly so that the application can go.
                if (!MacroDebugLineHook(line.lineNumber - 1))
                    MacroError(kMacroStopped);
                // Stop pressed during the pause: the line shown is not run.
                if (run.stopRequest) {
                    run.stopRequest = false;
                    MacroError(kMacroUserStopped);
                }
            }
            PollAbort(run);
            // Refreshed for each line, since the keyword before may have changed the active layer
            // or D-code.
            RefreshLineVariables();
            // Handled here because it enters RunMacro again and must tell apart an ended run, an
            // exit request and a normal return.
            if (k->id == kKeywordCallMacro) {
                if (!CallMacro(run, line.text))
                    return;
                // An exit asked for in a called macro ends each caller in turn, until the
                // outermost one closes the application.
                if (run.exitRequest)
                    break;
                continue;
            }
            if (!ExecuteMacroKeyword(*k, line.text))
                break;
        }
    } catch (const CMacroErrorException& e) {
        ReportMacroError(run, e);
        failed = true;
    } catch (const CCommandAbortException& e) {
        // A reason that starts with "ExitApp" is an exit request, not a failure; an empty reason
        // ends the level without a message.
        if (std::strncmp(e.GetReason(), "ExitApp", 7) == 0) {
            run.exitRequest = true;
        } else if (*e.GetReason()) {
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (...) {
        AddLogLine("Unknown exception failure.", LOG_ERROR);
        ShowMessage(MSGICON_STOP, "Error", "Unknown exception failure.");
    }

    if (failed) {
        // Setting the depth to 0 makes the decrement below give -1, so the whole run is cleaned up
        // right here. After an error at depth 2, CallMacro returns false at depths 1 and 0, and
        // those levels return without repeating the clean-up.
        FreeFrames(run);
        run.callDepth = 0;
    }
    if (run.callDepth == 0 && run.trace) {
        std::fclose(run.trace);
        run.trace = nullptr;
    }
    CloseFiles(run.files);
    --run.callDepth;
    // A called macro that ended without a macro error stops here; the rest belongs to the run as a
    // whole.
    if (run.callDepth >= 0 && !failed) {
        macro.running = false;
        return;
    }
    // The outermost end, or an error at any depth.
    run.variables.resize(std::min(run.variables.size(), run.globalBase));
    // After an error the suspended callers still carry the flag, so it is cleared on all stored
    // macros.
    for (auto& m : run.store)
        m->running = false;
    DeleteTempFolder(run);
    EndMacroItemWalk();
    EndMacroLayerSetWalk();
    FreeMacroTempLayers();
    EndMacroUserDataCall();
    EndMacroApToolCalls();
    EndAbortCheck();
    MacroShell().RefreshAfterRun();
    if (env.MacroRunning) {
        // The undo step is named after the macro the run started with, even when the error came
        // from a called one.
        const std::string name = run.outermost ? run.outermost->name : macro.name;
        UndoRecorder().EndUndoFrame(("Macro " + name).c_str());
        env.MacroRunning = 0;
    }
    run.callDepth = -1;
    // Comes last, when the undo frame is closed and callDepth is back at -1. Saving also needs a
    // design path, since SaveDesign takes none.
    if (run.exitRequest) {
        IMacroShell& shell = MacroShell();
        if (run.exitSave && !shell.DesignPath().empty())
            shell.SaveDesign();
        shell.CloseApplication();
    }
}

int RunMacroByName(std::string_view name)
{
    // 0 means that the macro was not found. 1 says just that it was run, not that it succeeded;
    // LastMacroError() holds the code of a macro error.
    const int slot = FindOrAddMacro(name, false, {});
    if (slot < 0)
        return 0;
    RunMacro(*MacroAt(slot));
    return 1;
}
