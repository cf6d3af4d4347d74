// DFFACIDTRAP and DFFCOPPERSLIVER: one fabrication check on one layer, run in a pass of its own
// that is added to the design's analysis setup for the check and removed after it; the errors the
// ignored-error entries do not take become an analysis run.
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/dff/DffChecks.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace dffbodies {
namespace {

// Check types and error types are numbered separately and overlap: 79 is the sliver check but also
// the acid trap error. The check type goes to CreateAnalysisCheck, the error type to the
// ignored-error lists, and the two must not be swapped.
constexpr int kAcidTrapCheck = 78;
constexpr int kSliverCheck = 79;
constexpr int kAcidTrapError = 79;
constexpr int kSliverError = 80;

// The pass numbers of the two keywords, counted from 1 in a session.
int& AcidTrapCalls()
{
    static CSessionValue<int> calls(SessionTier::Commands, "macro.dffAcidTrapCalls", 0);
    return *calls;
}

int& SliverCalls()
{
    static CSessionValue<int> calls(SessionTier::Commands, "macro.dffCopperSliverCalls", 0);
    return *calls;
}

// What sets the two keywords apart; RunDffKeyword does the rest for both. The two formats each
// take exactly one int, the call number and the layer number.
struct tagDFFKEYWORD {
    const char* keyword;
    int values;  // without the result variable
    const char* passFormat;
    const char* prompt;
    int checkType;
    int errorType;
    // A function and not a reference, so that the rows can be constexpr while the counter is
    // looked up in the session at the time of the call.
    int& (*calls)();
};

// Three values: layer, size and angle. An optional fourth is the result variable.
constexpr tagDFFKEYWORD kAcidTrap = {"DFFACIDTRAP", 3, "DFFAcidTrap_%d", "DFF Acid Trap: Layer %d",
                                     kAcidTrapCheck, kAcidTrapError, AcidTrapCalls};
// Two values, layer and size, with the result variable as an optional third.
constexpr tagDFFKEYWORD kSliver = {"DFFCOPPERSLIVER", 2, "DFFCopperSliver_%d", "DFF Copper Sliver: Layer %d",
                                   kSliverCheck, kSliverError, SliverCalls};

// Inches to database units. A negative, non-finite or unconvertible size is a macro error that
// names the keyword; 0 is accepted.
int DffLength(double inches, const tagDFFKEYWORD& k)
{
    int db = 0;
    if (!std::isfinite(inches) || inches < 0 || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid size");
    return db;
}

// The pass lives in the setup only while the check runs; the error limit is raised for it. Both
// are put back however the check ends.
class CDffPassScope {
public:
    // The limit and the current pass are saved in the initializer list, before the body changes
    // either. The new pass is made current.
    CDffPassScope(CAnalysisSetup& setup, const std::string& name)
        : m_setup(setup), m_maxErrors(setup.maxErrors), m_current(setup.currentPass)
    {
        const int index = setup.AddPass(name.c_str());
        setup.currentPass = index;
        m_pass = setup.GetPass(index);
        // With INT_MAX the user's error limit cannot cut the count short.
        setup.maxErrors = INT_MAX;
    }
    ~CDffPassScope()
    {
        m_setup.maxErrors = m_maxErrors;
        // The pass is looked up by its pointer and not by a remembered index, so that the right
        // one is removed even if the order of passes has changed.
        for (int i = 0; i < m_setup.GetPassCount(); ++i)
            if (m_setup.GetPass(i) == m_pass) {
                m_setup.RemovePass(i);
                break;
            }
        // The old index is put back only if it still names a pass after the removal. In a setup
        // that had no passes before, index 0 is out of range again and is not restored.
        if (m_current >= 0 && m_current < m_setup.GetPassCount())
            m_setup.currentPass = m_current;
        SetPrompt(nullptr, nullptr);
    }
    // A copy would restore the setup and remove the pass a second time.
    CDffPassScope(const CDffPassScope&) = delete;
    CDffPassScope& operator=(const CDffPassScope&) = delete;
    CAnalysisPass* Pass() const { return m_pass; }

private:
    CAnalysisSetup& m_setup;
    int m_maxErrors;
    int m_current;
    // Belongs to the setup and is gone once the scope ends, so whatever must last has to be copied
    // before then.
    CAnalysisPass* m_pass = nullptr;
};

// The ignored-error entries of the type that matched nothing, and those that matched more than
// one error, as error lists named after the pass; whether any list was made.
bool WriteIgnoredErrorLists(CAnalysisResults& results, int errorType, const std::string& passName)
{
    bool any = false;
    CAnalysisErrorList notFound;
    notFound.startTime = std::time(nullptr);
    // Relies on the match counts that RemoveIgnoredMatches leaves on the entries, so it has to run
    // after that call.
    CopyUnmatchedIgnoredErrors(results, errorType, notFound);
    if (!notFound.IsEmpty()) {
        notFound.stopTime = std::time(nullptr);
        notFound.name = StringId(passName + "_IgnoredErrorsNotFound");
        // The results receive a copy, since the list is a local. The name is built from the pass,
        // such as "DFFAcidTrap_1_IgnoredErrorsNotFound".
        AddCopyOfErrorList(results, notFound);
        any = true;
    }
    CAnalysisErrorList multiple;
    multiple.startTime = std::time(nullptr);
    CopyRematchedIgnoredErrors(results, errorType, multiple);
    if (!multiple.IsEmpty()) {
        multiple.stopTime = std::time(nullptr);
        multiple.name = StringId(passName + "_IgnoredErrorsUsedMultipleTimes");
        AddCopyOfErrorList(results, multiple);
        any = true;
    }
    return any;
}

// Checks the whole line first, then runs the check in a temporary pass, takes out the ignored
// errors, fills the result variable and records a run if errors remain. The status is the number
// of errors left; it is 0 until then, so a line that ends early does not show an older count.
void RunDffKeyword(const tagDFFKEYWORD& k, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int count = ParseMacroArguments(list, args);
    if (count != k.values && count != k.values + 1)
        MacroError(kMacroSyntax, std::string(k.keyword) + ": " + std::to_string(k.values) + " or " +
                                     std::to_string(k.values + 1) + " parameters required");
    // The result variable comes right after the values: params[3] for the acid trap, params[2] for
    // the sliver. A plain number there has no variable index and is refused below.
    const int resultVariable = count > k.values ? list.params[static_cast<size_t>(k.values)].variable : -1;
    if (count > k.values && resultVariable < 0)
        MacroError(kMacroSyntax, std::string(k.keyword) + ": the result must be a variable");
    const std::int64_t layer = RoundMacroValue(list.params[0].number);
    CLayerTable* table = GetLayerTable();
    // The range is checked on the 64-bit value before it is narrowed to int. The macro counts
    // layers from 1, the table from 0.
    if (!table || layer < 1 || layer > table->GetCount() || !table->IsValidLayer(static_cast<int>(layer - 1), false))
        MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid layer number");
    const int size = DffLength(list.params[1].number, k);
    int angle = 0;
    if (k.checkType == kAcidTrapCheck) {
        const double degrees = list.params[2].number;
        if (!std::isfinite(degrees) || std::fabs(degrees) > 360)
            MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid angle");
        // Thousandths of a degree: 45.5 becomes 45500. The limit of 360 above keeps the product
        // well within int.
        angle = static_cast<int>(degrees * 1000);
    }

    // Made before the call counter and the setup are touched, so an unavailable check uses up no
    // pass number and adds no pass.
    const std::unique_ptr<CAnalysisCheck> check(CreateAnalysisCheck(k.checkType, true));
    if (!check)
        MacroError(kMacroSyntax, std::string("The keyword ") + k.keyword + " is not available in this version");
    // The casts set only what the check's class has: the angle just for an acid trap check, the
    // size for any check derived from CDFFCheck.
    if (auto* trap = dynamic_cast<CAcidTrapCheck*>(check.get()))
        trap->angle = angle;
    if (auto* dff = dynamic_cast<CDFFCheck*>(check.get()))
        dff->size = size;

    char passName[64];
    // Counted up before use, so the first acid trap line of a session is named "DFFAcidTrap_1".
    std::snprintf(passName, sizeof passName, k.passFormat, ++k.calls());
    CAnalysisSetup& setup = AnalysisSetup();
    CAnalysisResults& results = AnalysisResults();
    const std::time_t started = std::time(nullptr);
    // From here on each way out, an exception included, removes the pass and restores the limit
    // and the prompt. It is declared after check and so is destroyed before it.
    CDffPassScope scope(setup, passName);
    CAnalysisPass* pass = scope.Pass();
    if (!pass)
        return;
    if (k.checkType == kSliverCheck)
        setup.startTime = started;
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, k.prompt, static_cast<int>(layer));
    SetPrompt("Macro Invocation", prompt);

    RunSingleDffCheck(setup, *check, static_cast<int>(layer - 1));

    // The order matters: the counts are cleared first, so that matches of an earlier run do not
    // count, then the removal counts anew, and the lists are made from those counts.
    ResetIgnoredMatchCounts(results);
    RemoveIgnoredMatches(results, *pass);
    const bool listed = WriteIgnoredErrorLists(results, k.errorType, passName);
    if (resultVariable >= 0) {
        // -1 tells the macro that an ignored-error list was written; otherwise it gets the number
        // of errors that were ignored.
        const int result = listed ? -1 : pass->ignoredErrorCount;
        if (MacroVariableAt(resultVariable).type == kVarInteger)
            SetIntegerVariable(resultVariable, result);
        else
            SetRealVariable(resultVariable, result);
    }
    // Taken after the ignored matches are removed, so the status and the run cover only the
    // remaining errors.
    const int errors = pass->GetErrorCount();
    if (errors > 0) {
        if (k.checkType == kSliverCheck)
            setup.stopTime = std::time(nullptr);
        auto* run = new CAnalysisErrorRun();
        run->name = StringId(passName);
        run->flags = setup.flags;
        run->maxErrors = setup.maxErrors;
        run->startTime = started;
        run->stopTime = std::time(nullptr);
        run->ignoredErrorCount = pass->ignoredErrorCount;
        // The run needs its own copy, because the original pass is removed from the setup when the
        // scope ends.
        run->AddPass(new CAnalysisPass(*pass));
        AddRunRecord(results, run);
    }
    SetMacroStatus(errors);
}

bool AcidTrap(const tagMACKEYWORD&, std::string_view args)
{
    RunDffKeyword(kAcidTrap, args);
    return true;
}

bool CopperSliver(const tagMACKEYWORD&, std::string_view args)
{
    RunDffKeyword(kSliver, args);
    return true;
}

}  // namespace
}  // namespace dffbodies

void RegisterDffBodies()
{
    AddMacroBody("DFFACIDTRAP", dffbodies::AcidTrap);
    AddMacroBody("DFFCOPPERSLIVER", dffbodies::CopperSliver);
}
