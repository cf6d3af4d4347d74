/*
 * Compares layers of the current design with those of a second design file and reports the
 * differences. RunDesignCompareOnce loads the other file into its own context, takes the layer
 * pairs from the caller or a dialog, compares pair by pair into one shared list of results, then
 * logs totals. When differences were found, they go to the clipboard first and a second instance
 * of the program is started afterwards to read them. The run and the instance start are static
 * objects reached through installed pointers, so RegisterDesignCompareCommand and SetInstanceStart
 * have to be called before the command can do its full work.
 */
#include "shell/DesignCompareCommand.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "analysis/AnalysisSection.h"
#include "analysis/LayerCompare.h"
#include "analysis/LayerCompareDialogs.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "platform/Process.h"
#include "platform/UiPort.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

// Defined out of line, so the interface has one home for its virtual destructor.
IInstanceStart::~IInstanceStart() = default;

namespace {

constexpr int kCmdDesignCompare = 1005;

// Holds the installed start as a function-local static, which is ready whenever it is first asked
// for. Returning a reference to the pointer lets SetInstanceStart assign through the same function
// that readers use. It stays null until something is installed.
IInstanceStart*& InstalledInstanceStart()
{
    static IInstanceStart* start = nullptr;
    return start;
}

// Formats with printf rules, so the arguments must match the format exactly and strings must be
// passed as C strings. snprintf cuts the result at 511 characters plus the terminator; a longer
// text loses its end but never overruns the buffer.
template <class... Args>
std::string DesignCompareText(const char* format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

class CProgramInstanceStart final : public IInstanceStart {
public:
    // Returns as soon as the process has been started; true says nothing about how the other
    // instance fares later. On failure the reason comes from StartProcess through error.
    bool Start(const std::vector<std::string>& argv, std::string& error) override
    {
        const pid_t pid = StartProcess(argv, {}, &error);
        if (pid < 0)
            return false;
        // Nobody waits for the other instance but this thread, which keeps it from lingering
        // as a zombie once it ends.
        std::thread([pid] { WaitProcess(pid); }).detach();
        return true;
    }
};

// The running program's own file: the second instance is the same program.
std::string OwnProgramPath()
{
    // The error_code overloads report failure without throwing. An unreadable link gives an empty
    // string, which HandOverDifferences treats as "path unknown".
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// The loaded design's folder comes first, the working directory second. A design name such as
// "/jobs/a.dsn" gives "/jobs", while plain "a.dsn" has an empty parent path and falls through to
// the working directory. The result is empty if that cannot be read either.
std::string DesignFolderToOffer()
{
    const tagDESIGNENV& env = GetDesignEnv();
    if (env.DesignLoaded && !env.DesignName.empty()) {
        const std::string folder = std::filesystem::path(env.DesignName).parent_path().string();
        if (!folder.empty())
            return folder;
    }
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// Shared by the abort in the layer dialog and the normal end, so that each Begin line in the log
// gets its End line and the prompt is cleared.
void EndDesignCompareLog()
{
    AddTimedLogLine("End Design Compare", LOG_INFORMATION);
    SetPrompt(nullptr, nullptr);
}

void ShowDesignCompareSummary(int found, int ignored, bool maximumReached)
{
    // The tests run from the most specific to the least. The maximum comes first because the
    // totals are then incomplete, and the ignored count is left out of that message. With 5 found
    // and 2 ignored the second text appears, with 0 and 2 the fourth, and with 0 and 0 the plain
    // information box.
    const unsigned exclamation = MsgOk | MsgIconWarning;
    if (maximumReached)
        ShowMessage(exclamation, "Design Compare",
                    DesignCompareText("%d total differences found.\nSpecifed maximum errors reached for at least one "
                                      "layer pair.\n\nUse Navigator to View errors.",
                                      found));
    else if (found > 0 && ignored > 0)
        ShowMessage(exclamation, "Design Compare",
                    DesignCompareText("%d total differences found, %d total differences ignored.\n\nUse Navigator to "
                                      "View differences.",
                                      found, ignored));
    else if (found > 0)
        ShowMessage(exclamation, "Design Compare",
                    DesignCompareText("%d total differences found.\n\nUse Navigator to View differences.", found));
    else if (ignored > 0)
        ShowMessage(exclamation, "Design Compare", DesignCompareText("%d total differences ignored.", ignored));
    else
        ShowMessage(MsgOk | MsgIconInformation, "Design Compare", "No differences found.");
}

// The differences on the clipboard and the other design opened in a second instance that reads
// them. Neither step fails the compare, but each failure is logged.
void HandOverDifferences(const std::string& path, const std::vector<CAnalysisErrorList*>& lists)
{
    // The copy only adds const to the pointers for the clipboard call; the lists themselves are
    // not duplicated.
    const std::vector<const CAnalysisErrorList*> shown(lists.begin(), lists.end());
    if (!CopyErrorListsToClipboard(shown)) {
        AddLogLine("Design Compare: the differences could not be put on the clipboard.", LOG_WARNING);
        // Without the clipboard data the second instance would have nothing to read, so it is not
        // started.
        return;
    }
    const std::string program = OwnProgramPath();
    IInstanceStart* start = InstalledInstanceStart();
    // Preset with the reason for the two cases in which Start is never reached. The condition
    // below tests them first and stops there, so Start can only replace this text when it was
    // really called.
    std::string error = program.empty() ? "the program's own path is unknown" : "no program start installed";
    if (program.empty() || !start || !start->Start({program, path, "-IDCANALYSIS"}, error))
        AddLogLine("Design Compare: the second instance could not be started: " + error + ".", LOG_WARNING);
}

// A null path or null entries means that the user is asked for that part; the two are independent
// of each other. Returns false when the file dialog is cancelled, the design does not load or the
// layer dialog is not confirmed, and true once the comparing stage has been reached.
bool RunDesignCompareOnce(const std::string* givenPath, const CLayerComparisonEntries* givenEntries)
{
    std::string path;
    if (givenPath) {
        path = *givenPath;
    } else {
        const tagDESIGNENV& env = GetDesignEnv();
        const std::optional<std::string> chosen =
            RunFileDialog("Open", DesignFolderToOffer(), BuildFileFilters().Design, "",
                          FirstListItem(env.Extensions.Lists[kExtDesign]), kFileDialogOpen);
        // Leaving here writes nothing to the log, since the Begin line comes only after a path is
        // known.
        if (!chosen || chosen->empty())
            return false;
        path = *chosen;
    }
    AddTimedLogLine("Begin Design Compare: " + path, LOG_INFORMATION);
    SetPrompt("Design Compare", "Confirm");
    SetBusy(true, false);
    // The other design keeps its own layers, apertures and external nets apart from the current
    // design's, and goes with this context at the end of the run.
    CDesignFileContext block(GetLayerTable());
    if (!LoadDesignBlock(block, path, false)) {
        AddLogLine("Can't open " + path, LOG_WARNING);
        AddTimedLogLine("End Design Compare", LOG_INFORMATION);
        // Each way out after SetBusy(true) has to switch it off again. It is also off before the
        // layer dialog opens, so the user can work in it.
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
        return false;
    }
    SetBusy(false, false);
    // Points into block's table, so block has to outlive it and stay in this scope until the last
    // pair is compared.
    const CDesignCompareContext other(&block.Table(), path);

    CLayerComparisonEntries entries;
    if (givenEntries) {
        entries = *givenEntries;
    } else {
        CCompareMultipleLayersDialog dialog(&other);
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowLayerCompare(dialog)) {
            AddLogLine("User aborted.", LOG_WARNING);
            EndDesignCompareLog();
            return false;
        }
        entries = dialog.EntriesToCompare();
    }

    // One vector collects the results of all pairs, and HandOverDifferences receives it whole.
    std::vector<CAnalysisErrorList*> lists;
    int totalFound = 0, totalIgnored = 0;
    bool maximumReached = false, failed = false;
    for (const CLayerComparisonEntry& entry : entries) {
        // Layer indexes count from 0 but are shown from 1: source 0 against comparison 2 reads
        // "comparing layer 1 vs. 3". The compare call below still takes the raw indexes.
        const int a = entry.sourceLayer + 1, b = entry.comparisonLayer + 1;
        const std::string prompt = DesignCompareText("comparing layer %d vs. %d", a, b);
        SetPrompt("Design Compare", prompt.c_str());
        int ignored = 0;
        const int found = CompareDesignLayerPair(entry.sourceLayer, other, entry.comparisonLayer, entry.tolerance,
                                                 ignored, entry.maximumErrors, lists);
        // A negative count is a failure, not a number of differences. It stops the remaining pairs
        // and suppresses totals, summary and handover, but the End line is still logged.
        if (found < 0) {
            failed = true;
            break;
        }
        if (found > 0 && ignored > 0)
            AddLogLine(DesignCompareText("Layer %d vs. %d - %d differences found, %d differences ignored.", a, b,
                                         found, ignored),
                       LOG_WARNING);
        else if (found > 0)
            AddLogLine(DesignCompareText("Layer %d vs. %d - %d differences found.", a, b, found), LOG_WARNING);
        else if (ignored > 0)
            AddLogLine(DesignCompareText("Layer %d vs. %d - %d differences ignored.", a, b, ignored), LOG_WARNING);
        totalFound += found;
        totalIgnored += ignored;
        // Reaching the limit counts as well as passing it: with a maximum of 100, a pair with
        // exactly 100 sets the flag and one with 99 does not. One such pair is enough for the
        // whole run.
        if (found >= entry.maximumErrors)
            maximumReached = true;
    }

    if (!failed) {
        if (totalFound > 0 && totalIgnored > 0)
            AddLogLine(DesignCompareText("%d total differences found, %d total differences ignored. Use Navigator to "
                                         "View differences.",
                                         totalFound, totalIgnored),
                       LOG_WARNING);
        else if (totalFound > 0)
            AddLogLine(DesignCompareText("%d total differences found. Use Navigator to View differences.", totalFound),
                       LOG_WARNING);
        else if (totalIgnored > 0)
            AddLogLine(DesignCompareText("%d total differences ignored.", totalIgnored), LOG_WARNING);
        else
            AddLogLine("No differences found.", LOG_INFORMATION);
        if (maximumReached)
            AddLogLine("Specifed maximum differences reached for at least one layer pair.", LOG_WARNING);
    }
    EndDesignCompareLog();
    if (!failed) {
        // A running macro gets no message box that would wait for an answer. The log lines above
        // and the handover below happen in both cases.
        if (GetDesignEnv().MacroRunning == 0)
            ShowDesignCompareSummary(totalFound, totalIgnored, maximumReached);
        if (totalFound > 0)
            HandOverDifferences(path, lists);
    }
    return true;
}

// Adapts the free function to the interface that SetDesignCompareRun takes; it keeps no state
// between runs.
class CDesignCompareRun final : public IDesignCompareRun {
public:
    bool Run(const std::string* path, const CLayerComparisonEntries* entries) override
    {
        return RunDesignCompareOnce(path, entries);
    }
};

}  // namespace

// Stores the bare pointer without taking ownership, so the object must live as long as it is
// installed.
void SetInstanceStart(IInstanceStart* start) { InstalledInstanceStart() = start; }

IInstanceStart& ProgramInstanceStart()
{
    static CProgramInstanceStart start;
    return start;
}

void RegisterDesignCompareCommand()
{
    // Static, so that the installed address stays valid for the rest of the program.
    static CDesignCompareRun run;
    SetDesignCompareRun(&run);
    RegisterCommandOperation(kCmdDesignCompare, [](int) { RunDesignCompare(nullptr, nullptr); });
}
