/*
 * Runs layer comparisons and reports their outcome in the log, the prompt line and message boxes.
 * The comparing itself is done by an installed object; the code here checks the layer numbers,
 * turns them into layers and passes them on. The single run and the list run share one pair
 * function, and a negative result from it ends either run. Layer numbers count from 0 in the code
 * and from 1 in the texts. A design compare takes its second layer from another design's table,
 * and its complete run is handed to a second installed object.
 */
#include "analysis/LayerCompare.h"

#include <cstdio>
#include <filesystem>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

std::string CDesignCompareContext::FileName() const
{
    return std::filesystem::path(m_path).filename().string();
}

// Only the last extension goes: "board.v2.pcb" gives "board.v2".
std::string CDesignCompareContext::BaseName() const
{
    return std::filesystem::path(m_path).stem().string();
}

ILayerCompare::~ILayerCompare() = default;

namespace {

// Returns a reference to the one static pointer, so the setter and the compare functions share it.
// It starts as null, which means that nothing is installed.
ILayerCompare*& InstalledLayerCompare()
{
    static ILayerCompare* compare = nullptr;
    return compare;
}

// Text beyond 255 characters is cut to fit the buffer. Arguments must be plain C values such as
// int, as they go through C varargs.
template <class... Args>
std::string CompareText(const char* format, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

// Stores the pointer only: the previous object is not deleted, and the new one must outlive its
// installation.
void SetLayerCompare(ILayerCompare* compare) { InstalledLayerCompare() = compare; }

int CompareLayerPair(int source, int comparison, int tolerance, int& ignored, int maximumErrors, bool window,
                     bool selectGroup, const TRct<int>* windowRect)
{
    // Set before the first return, so callers can add the count up even when nothing was compared.
    ignored = 0;
    CLayerTable* table = GetLayerTable();
    // The flag true lets the work layer through. A pair that names no layer gives 0 and so adds
    // nothing to the totals of a list run.
    if (!table || !table->IsValidLayer(source, true) || !table->IsValidLayer(comparison, true))
        return 0;
    CLayer* first = table->GetLayer(source);
    CLayer* second = table->GetLayer(comparison);
    if (!first || !second)
        return 0;
    ILayerCompare* compare = InstalledLayerCompare();
    // The missing core is reported here, so callers that get -1 can end without a message of their
    // own.
    if (!compare) {
        AddLogLine("Layer Compare is not available in this version.", LOG_WARNING);
        return -1;
    }
    return compare->CompareLayers(*first, *second, tolerance, ignored, maximumErrors, window, selectGroup,
                                  windowRect, false, nullptr, std::string());
}

// Takes the pair from the shared compare settings and compares the whole layers, without window or
// select group. The outcome goes to the log only, with no message box.
void RunCompareLayers()
{
    const tagLayerCompareType& settings = GetDesignEnv().LayerCompare;
    const int source = settings.Layer1, comparison = settings.Layer2;
    const int maximum = settings.Value;
    AddLogLine(CompareText("Begin Compare Layers: %d .vs %d.", source + 1, comparison + 1), LOG_INFORMATION);
    const std::string prompt = CompareText("Compare Layers: %d .vs %d.", source + 1, comparison + 1);
    SetPrompt(prompt.c_str(), "working...");
    int ignored = 0;
    // Busy state and prompt are reset right after the compare, before the result is looked at, so
    // that the early return for a failed run leaves neither behind.
    SetBusy(true, false);
    const int found = CompareLayerPair(source, comparison, settings.Tolerance, ignored, maximum, false, false,
                                       nullptr);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    if (found < 0)
        return;
    // The core returns more than the maximum once it was passed: with a maximum of 100, a result
    // of 101 gives this line, while exactly 100 is logged as a plain count. This test must come
    // first, or the plain count would hide the limit.
    if (found > maximum)
        AddLogLine(CompareText("Specifed maximum errors of %d reached.", maximum), LOG_WARNING);
    else if (found > 0 && ignored > 0)
        AddLogLine(CompareText("Compare Layers errors: %d, ignored: %d.", found, ignored), LOG_WARNING);
    else if (found > 0)
        AddLogLine(CompareText("Compare Layers errors: %d.", found), LOG_WARNING);
    else if (ignored > 0)
        AddLogLine(CompareText("Compare Layers errors ignored: %d.", ignored), LOG_WARNING);
    else
        AddLogLine("No Compare Layers errors found.", LOG_INFORMATION);
}

// Logs each pair that has differences, then the totals, then shows the totals in a message box. A
// pair without found or ignored differences gets no line of its own.
void RunLayerCompareEntries(const CLayerComparisonEntries& entries, bool window, bool selectGroup,
                            const TRct<int>* windowRect)
{
    SetPrompt("Layer Compare", nullptr);
    AddTimedLogLine("Begin Layer Compare", LOG_INFORMATION);
    int totalFound = 0, totalIgnored = 0;
    bool maximumReached = false, stopped = false;
    for (const CLayerComparisonEntry& entry : entries) {
        const std::string prompt =
            CompareText("comparing layer %d vs. %d", entry.sourceLayer + 1, entry.comparisonLayer + 1);
        SetPrompt("Layer Compare", prompt.c_str());
        // Fresh for each pair; the sum over the pairs is kept in totalIgnored.
        int ignored = 0;
        const int found = CompareLayerPair(entry.sourceLayer, entry.comparisonLayer, entry.tolerance, ignored,
                                           entry.maximumErrors, window, selectGroup, windowRect);
        // Failure and user abort both end the list here: later pairs are not compared, and neither
        // totals nor a message box follow. The lines of the pairs already done stay in the log.
        if (found < 0) {
            stopped = true;
            break;
        }
        const int a = entry.sourceLayer + 1, b = entry.comparisonLayer + 1;
        if (found > 0 && ignored > 0)
            AddLogLine(CompareText("Layer %d vs. %d - %d differences found, %d differences ignored.", a, b, found,
                                   ignored),
                       LOG_WARNING);
        else if (found > 0)
            AddLogLine(CompareText("Layer %d vs. %d - %d differences found.", a, b, found), LOG_WARNING);
        else if (ignored > 0)
            AddLogLine(CompareText("Layer %d vs. %d - %d differences ignored.", a, b, ignored), LOG_WARNING);
        totalFound += found;
        totalIgnored += ignored;
        if (found >= entry.maximumErrors)
            maximumReached = true;
    }
    if (!stopped) {
        if (totalFound > 0 && totalIgnored > 0)
            AddLogLine(CompareText("%d total errors found, %d total errors ignored. Use Navigator to View errors.",
                                   totalFound, totalIgnored),
                       LOG_WARNING);
        else if (totalFound > 0)
            AddLogLine(CompareText("%d total errors found. Use Navigator to View errors.", totalFound), LOG_WARNING);
        else if (totalIgnored > 0)
            AddLogLine(CompareText("%d total errors ignored.", totalIgnored), LOG_WARNING);
        else
            AddLogLine("No errors found.", LOG_INFORMATION);
        if (maximumReached)
            AddLogLine("Specifed maximum errors reached for at least one layer pair.", LOG_WARNING);
    }
    // Logged and cleared for stopped runs too, so each "Begin" line gets its "End" line and the
    // prompt does not stay.
    AddTimedLogLine("End Layer Compare", LOG_INFORMATION);
    SetPrompt(nullptr, nullptr);
    // A running macro must not wait for someone to press OK; the log already holds the totals.
    if (stopped || GetDesignEnv().MacroRunning != 0)
        return;
    const unsigned exclamation = MsgOk | MsgIconWarning;
    // Tested before the other cases, so the box that names the reached maximum does not mention
    // the ignored count; the log lines do.
    if (maximumReached)
        ShowMessage(exclamation, "Layer Compare",
                    CompareText("%d total errors found.\nSpecifed maximum errors reached for at least one layer "
                                "pair.\n\nUse Navigator to View errors.",
                                totalFound));
    else if (totalFound > 0 && totalIgnored > 0)
        ShowMessage(exclamation, "Layer Compare",
                    CompareText("%d total errors found, %d total errors ignored.\n\nUse Navigator to View errors.",
                                totalFound, totalIgnored));
    else if (totalFound > 0)
        ShowMessage(exclamation, "Layer Compare",
                    CompareText("%d total errors found.\n\nUse Navigator to View errors.", totalFound));
    else if (totalIgnored > 0)
        ShowMessage(exclamation, "Layer Compare", CompareText("%d total errors ignored.", totalIgnored));
    else
        ShowMessage(MsgOk | MsgIconInformation, "Layer Compare", "No errors found.");
}

// Works as CompareLayerPair does, but checks each number against its own design's table and does
// not let the work layer through. No window or select group applies here.
int CompareDesignLayerPair(int source, const CDesignCompareContext& other, int comparison, int tolerance,
                           int& ignored, int maximumErrors, std::vector<CAnalysisErrorList*>& designLists)
{
    ignored = 0;
    CLayerTable* table = GetLayerTable();
    CLayerTable* otherTable = other.Layers();
    if (!table || !otherTable || !table->IsValidLayer(source, false) || !otherTable->IsValidLayer(comparison, false))
        return 0;
    CLayer* first = table->GetLayer(source);
    CLayer* second = otherTable->GetLayer(comparison);
    if (!first || !second)
        return 0;
    ILayerCompare* compare = InstalledLayerCompare();
    if (!compare) {
        AddLogLine("Layer Compare is not available in this version.", LOG_WARNING);
        return -1;
    }
    // The other design's file name goes along without its folder. The lists added to designLists
    // are not owned by that vector.
    return compare->CompareLayers(*first, *second, tolerance, ignored, maximumErrors, false, false, nullptr, true,
                                  &designLists, other.FileName());
}

IDesignCompareRun::~IDesignCompareRun() = default;

namespace {
IDesignCompareRun*& InstalledDesignCompareRun()
{
    static IDesignCompareRun* run = nullptr;
    return run;
}
}  // namespace

void SetDesignCompareRun(IDesignCompareRun* run) { InstalledDesignCompareRun() = run; }

// Passes both pointers on unchanged, null included, since the installed run is what asks for a
// missing file or missing entries.
bool RunDesignCompare(const std::string* path, const CLayerComparisonEntries* entries)
{
    if (IDesignCompareRun* run = InstalledDesignCompareRun())
        return run->Run(path, entries);
    AddLogLine("Design Compare is not available in this version.", LOG_WARNING);
    return false;
}
