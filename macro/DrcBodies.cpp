// The DRC block: its opener resets the DRC record, the parameter lines fill it, LOADRULEFILE takes
// a rule file into the design's analysis setup, and GO runs the analysis with the record (or the
// loaded rules), reports the error count in $$DRCERRORCOUNT and writes the report file. Also the
// analysis error report of the first error list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorReport.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/DrcRecord.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"

namespace drcblock {
namespace {

constexpr int kDrcBlock = 0xA810;
constexpr int kPadToPadBlock = 0xB039;
constexpr size_t kRuleFileMax = 260;

// A length in database units; a value beyond the design's range stops the macro.
int DrcLength(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// The check slot of the type in every rule entry: its value, enabled when the value is above 0.
void SetCheck(int checkType, int value, int value2 = 0)
{
    for (tagMACDRCRULE& rule : MacroDrcRecord().rules)
        for (tagMACDRCCHECK& c : rule.checks)
            if (c.type == checkType) {
                c.value = value;
                c.value2 = value2;
                c.enabled = value > 0;
            }
}

bool Open(const tagMACKEYWORD&, std::string_view)
{
    ResetMacroDrcRecord();
    return true;
}

// PAD2PAD: a run of the pad-to-pad check alone. The whole record starts afresh, so that no layer
// or check of an earlier DRC block runs with it.
bool PadToPadOpen(const tagMACKEYWORD&, std::string_view)
{
    ResetMacroDrcRecord();
    MacroDrcRecord().padToPad = true;
    return true;
}

template <int CheckType>
bool CheckLength(const tagMACKEYWORD&, std::string_view args)
{
    SetCheck(CheckType, DrcLength(FirstMacroSetting(args).number));
    return true;
}

// DRILL2COPPER plated[, non-plated]: the second spacing defaults to the first.
bool DrillToCopper(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        MacroError(kMacroSyntax);
    const int plated = DrcLength(list.params[0].number);
    SetCheck(0x2A, plated, n > 1 ? DrcLength(list.params[1].number) : plated);
    return true;
}

bool RunName(const tagMACKEYWORD&, std::string_view args)
{
    MacroDrcRecord().runName = FirstMacroSetting(args).text;
    return true;
}

bool RepFile(const tagMACKEYWORD&, std::string_view args)
{
    // The name as given: on this system another case names another file.
    MacroDrcRecord().reportFile = FirstMacroSetting(args).text;
    return true;
}

// A 1-based layer of the design, stored 0-based; another number is the syntax error.
int LayerArgument(double value)
{
    const std::int64_t n = RoundMacroValue(value);
    const CLayerTable* table = GetLayerTable();
    if (!table || n < 1 || n > INT_MAX || !table->IsValidLayer(static_cast<int>(n - 1), false))
        MacroError(kMacroSyntax, "Invalid layer specified.");
    return static_cast<int>(n - 1);
}

// The comma-separated values of a line (outside quotes and parentheses; empty ones skipped).
int ValueCount(std::string_view args)
{
    int count = 0;
    int depth = 0;
    bool quoted = false;
    bool value = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const char c = args[i];
        if (c == '\\' && i + 1 < args.size()) {
            ++i;
            value = true;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && depth > 0)
            --depth;
        if (!quoted && depth == 0 && c == ',') {
            count += value ? 1 : 0;
            value = false;
        } else {
            value = true;
        }
    }
    return count + (value ? 1 : 0);
}

// LAYER n[, n ...]: the layers the rule entries check, one entry a layer, at most 32.
bool Layers(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    for (auto& p : list.params)
        p.kind = kArgNumber;
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        MacroError(kMacroSyntax);
    // The parser takes 24 values a line; more would be dropped unseen.
    if (n > kMacroDrcRules || ValueCount(args) > n)
        MacroError(kMacroSyntax, "Too many layers specified.");
    std::vector<int> layers;
    for (int i = 0; i < n; ++i)
        layers.push_back(LayerArgument(list.params[static_cast<size_t>(i)].number));
    tagMACDRCRECORD& r = MacroDrcRecord();
    for (size_t i = 0; i < r.rules.size(); ++i)
        r.rules[i].layer = i < layers.size() ? layers[i] : -1;
    return true;
}

bool DrillLayer(const tagMACKEYWORD&, std::string_view args)
{
    MacroDrcRecord().drillLayer = LayerArgument(FirstMacroSetting(args).number);
    return true;
}

template <uint32_t Flag>
bool SetFlag(const tagMACKEYWORD&, std::string_view args)
{
    uint32_t& flags = MacroDrcRecord().flags;
    flags = FirstMacroSetting(args).truth ? (flags | Flag) : (flags & ~Flag);
    return true;
}

bool UseToolSize(const tagMACKEYWORD&, std::string_view args)
{
    MacroDrcRecord().useToolSize = FirstMacroSetting(args).truth;
    return true;
}

bool MaxErrors(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    if (n < 1 || n > INT_MAX)
        MacroError(kMacroSyntax, "Invalid maximum error count specified.");
    MacroDrcRecord().maxErrors = static_cast<int>(n);
    return true;
}

bool LoadRuleFile(const tagMACKEYWORD&, std::string_view args)
{
    tagMACDRCRECORD& r = MacroDrcRecord();
    r.ruleFile = FirstMacroSetting(args).text.substr(0, kRuleFileMax);
    r.ruleFileLoaded = !r.ruleFile.empty() && MacroShell().LoadDrcRuleFile(r.ruleFile);
    return true;
}

// The setup the record describes: one pass of the record's layers with its checks.
DrcSetupDescription Describe(const tagMACDRCRECORD& r)
{
    DrcSetupDescription d;
    d.name = r.runName;
    d.flags = r.flags;
    d.maxErrors = r.maxErrors;
    d.currentPass = 0;
    DrcSetupDescription::Pass pass;
    pass.name = r.runName;
    pass.drillLayer = r.drillLayer;
    for (const tagMACDRCRULE& rule : r.rules)
        if (rule.layer >= 0)
            pass.layers.push_back(rule.layer);
    if (pass.layers.empty()) {
        // No LAYER line: every layer that holds data.
        if (const CLayerTable* table = GetLayerTable())
            for (int i = 0; i < table->GetCount(); ++i)
                if (table->IsValidLayer(i, false) && !table->GetLayer(i)->IsEmpty(true))
                    pass.layers.push_back(i);
    }
    for (const tagMACDRCCHECK& c : r.rules.front().checks)
        pass.checks.push_back({c.type, c.enabled && (!r.padToPad || c.type == 0x20), c.value, c.value2});
    d.passes.push_back(std::move(pass));
    return d;
}

// Puts the setup's error limit back however the run ends.
class CErrorLimitGuard {
public:
    explicit CErrorLimitGuard(CAnalysisSetup& setup) : m_setup(setup), m_limit(setup.maxErrors) {}
    ~CErrorLimitGuard() { m_setup.maxErrors = m_limit; }
    CErrorLimitGuard(const CErrorLimitGuard&) = delete;
    CErrorLimitGuard& operator=(const CErrorLimitGuard&) = delete;

private:
    CAnalysisSetup& m_setup;
    int m_limit;
};

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    SetRealVariable(FindOrCreateMacroVariable("$DRCERRORCOUNT", kVarReal), 0);
    SetMacroStatus(0);
    const tagMACDRCRECORD& r = MacroDrcRecord();
    CAnalysisSetup& setup = AnalysisSetup();
    CErrorLimitGuard limit(setup);
    CAnalysisResults& results = AnalysisResults();
    const CAnalysisErrorRun* newest = results.runs.empty() ? nullptr : results.runs.back();
    if (r.ruleFileLoaded) {
        for (CAnalysisPass* pass : setup.Passes())
            pass->enabled = 1;
        setup.name = StringId(r.runName);
    } else {
        setup.SetFromDescription(Describe(r));
    }
    const TRct<int> window = GetMacroWindowArgument((r.flags & CAnalysisSetup::kWindowMode) != 0, args, "DRC");
    RunAnalysis(setup, window);
    CAnalysisErrorRun* run = results.runs.empty() ? nullptr : results.runs.back();
    if (!run || run == newest)
        return true;
    SetRealVariable(FindOrCreateMacroVariable("$DRCERRORCOUNT", kVarReal), run->errorCount);
    SetMacroStatus(1);
    if (!r.reportFile.empty()) {
        std::vector<CAnalysisErrorEntry> entries;
        for (CAnalysisPass* pass : run->Passes())
            for (CAnalysisError* e : pass->Errors().Errors())
                entries.push_back({run, pass, e});
        // The analysis ran: the status stays 1, the lost report ends a batch run with its code.
        if (!WriteAnalysisReport(results, entries, r.reportFile.c_str()))
            MacroShell().NoteWriteFailed();
    }
    return true;
}

// ANALYSISERRORREPORT [file]: the first error list of the results into the report.
bool AnalysisErrorReport(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    std::string file;
    if (!args.empty()) {
        tagMACPARAMLIST list = MacroArgs(1, {kArgText});
        ParseMacroArguments(list, args);
        file = list.params[0].value;
    }
    CAnalysisResults& results = AnalysisResults();
    if (results.lists.empty() || !results.lists.front() || results.lists.front()->GetCount() == 0)
        return true;
    std::vector<CAnalysisErrorEntry> entries;
    for (CAnalysisError* e : results.lists.front()->Errors())
        entries.push_back({nullptr, nullptr, e});
    if (file.empty()) {
        if (!ChooseReportFileName(results, &file))
            return true;
    }
    const bool written = WriteAnalysisReport(results, entries, file.c_str());
    if (!written)
        MacroShell().NoteWriteFailed();
    SetMacroStatus(written ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace drcblock

using namespace drcblock;

tagMACDRCRECORD& MacroDrcRecord()
{
    static CSessionValue<tagMACDRCRECORD> record(SessionTier::Commands, "macro.drcRecord");
    return *record;
}

void ResetMacroDrcRecord()
{
    tagMACDRCRECORD& r = MacroDrcRecord();
    r = tagMACDRCRECORD();
    const tagMACRO* outer = MacroRun().outermost;
    r.errorListName = "MACRO_" + (outer ? outer->name : std::string());
}

TRct<int> GetMacroWindowArgument(bool windowMode, std::string_view args, const std::string& prompt)
{
    if (!windowMode)
        return TRct<int>(0, 0, 0, 0);
    if (args.empty()) {
        const auto picked = MacroShell().PickWindow(prompt);
        if (!picked)
            MacroError(kMacroUserStopped);
        if (!picked)
            return TRct<int>(0, 0, 0, 0);
        const TRct<int> w = *picked;
        return TRct<int>(std::min(w.x1, w.x2), std::min(w.y1, w.y2), std::max(w.x1, w.x2), std::max(w.y1, w.y2));
    }
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber});
    for (auto& p : list.params)
        p.kind = kArgNumber;
    if (ParseMacroArguments(list, args) != 4)
        MacroError(kMacroSyntax);
    const tagDESIGNENV& env = GetDesignEnv();
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // From the design's origin to absolute design units.
        const std::int64_t abs =
            static_cast<std::int64_t>(DrcLength(list.params[static_cast<size_t>(i)].number)) - env.DesignOffset[i % 2];
        if (abs <= -INT_MAX || abs >= INT_MAX)
            MacroError(kMacroDataError, "Value out of range");
        v[i] = static_cast<int>(abs);
    }
    return TRct<int>(std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3]));
}

void RegisterDrcBodies()
{
    AddMacroBody("DRC", Open);
    AddMacroBody("ANALYSISERRORREPORT", AnalysisErrorReport);
    AddBlockBody(kDrcBlock, "REPFILE", RepFile);
    AddBlockBody(kDrcBlock, "RUNNAME", RunName);
    AddBlockBody(kDrcBlock, "PAD2PAD", CheckLength<0x20>);
    AddBlockBody(kDrcBlock, "PAD2TRACE", CheckLength<0x21>);
    AddBlockBody(kDrcBlock, "TRACE2TRACE", CheckLength<0x22>);
    AddBlockBody(kDrcBlock, "MINFLASH", CheckLength<0x24>);
    AddBlockBody(kDrcBlock, "MINTRACE", CheckLength<0x25>);
    AddBlockBody(kDrcBlock, "MINRING", CheckLength<0x28>);
    AddBlockBody(kDrcBlock, "DRILL2COPPER", DrillToCopper);
    AddBlockBody(kDrcBlock, "LAYER", Layers);
    AddBlockBody(kDrcBlock, "DRILLLAYER", DrillLayer);
    AddBlockBody(kDrcBlock, "USETOOLSIZE", UseToolSize);
    AddBlockBody(kDrcBlock, "WELLBEHAVED", SetFlag<CAnalysisSetup::kWellBehaved>);
    AddBlockBody(kDrcBlock, "WINDOWMODE", SetFlag<CAnalysisSetup::kWindowMode>);
    AddBlockBody(kDrcBlock, "MAXERRORS", MaxErrors);
    AddBlockBody(kDrcBlock, "LOADRULEFILE", LoadRuleFile);
    AddBlockBody(kDrcBlock, "GO", Go);
    AddMacroBody("PAD2PAD", PadToPadOpen);
    AddBlockBody(kPadToPadBlock, "SPACING", CheckLength<0x20>);
    AddBlockBody(kPadToPadBlock, "LAYER", Layers);
    AddBlockBody(kPadToPadBlock, "MAXERRORS", MaxErrors);
    AddBlockBody(kPadToPadBlock, "GO", Go);
}
