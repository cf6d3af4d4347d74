/*
 * Keeps a setup of analysis passes, fills it from settings or a description, and runs its checks
 * over the layer table. RunAnalysis makes the passes current in turn and sends their active check
 * groups through RunGroup to a runner, which puts the checks on the layers that suit them. The
 * runners find their pass through the setup's currentPass, so that index must be right before one
 * is called. Errors gather in the passes and are counted over the whole setup against maxErrors.
 * DRC, DFT, netlist comparison, drill data and data-run steps come in through ports that have
 * do-nothing defaults. The setup owns its passes, and a pass owns its checks, by raw pointer.
 */
#include "analysis/AnalysisSetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include <strings.h>

#include "analysis/AnalysisData.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

// ---------------------------------------------------------------------------------------
// drill data

CPassDrillData::~CPassDrillData() = default;
// The base reports no drilled layer, so a derived class has to override this for its holes to
// count.
bool CPassDrillData::DrillsAnyLayer(const std::vector<int>&) { return false; }
IPassDrillDataSource::~IPassDrillDataSource() = default;

namespace {

// The null result is harmless to CAnalysisPass::GetDrillData: it hands the null on and asks the
// port again at its next call, so a source installed later is still picked up.
class CNoDrillDataSource final : public IPassDrillDataSource {
public:
    std::unique_ptr<CPassDrillData> BuildDrillData(CLayerTable&, int) override { return nullptr; }
};

// With constinit the port is set up before dynamic initialisation begins, so a static initialiser
// in another file can install a source without depending on initialisation order.
constinit TPort<IPassDrillDataSource, CNoDrillDataSource> drillDataPort;

class CNoDrcRun final : public IDrcRun {
public:
    // False means a failed run. RunGroup asks IsInstalled first, so a setup without a DRC run gets
    // a log line there instead of this silent answer.
    bool RunDrc(CAnalysisSetup&) override { return false; }
};

constinit TPort<IDrcRun, CNoDrcRun> drcRunPort;

class CNoDftRun final : public IDftRun {
public:
    bool RunDft(CAnalysisSetup&) override { return false; }
};

constinit TPort<IDftRun, CNoDftRun> dftRunPort;

class CNoNetlistCompareSource final : public INetlistCompareSource {
public:
    bool PrepareNetlistCompare(CAnalysisSetup&) override { return false; }
};

constinit TPort<INetlistCompareSource, CNoNetlistCompareSource> netlistComparePort;

// RunDataChecks uses this port without asking IsInstalled, so these empty bodies are what makes
// the steps optional.
class CNoDataRunSteps final : public IDataRunSteps {
public:
    void BeginDataRun(CAnalysisPass&) override {}
    void EndDataRun() override {}
};

constinit TPort<IDataRunSteps, CNoDataRunSteps> dataRunStepsPort;

}  // namespace

void SetPassDrillDataSource(IPassDrillDataSource* source) { drillDataPort.Install(source); }

// Builds new data on each call and gives it to the caller, whereas CAnalysisPass::GetDrillData
// keeps one result inside the pass.
std::unique_ptr<CPassDrillData> BuildPassDrillData(CLayerTable& table, int drillLayer)
{
    return drillDataPort.Get().BuildDrillData(table, drillLayer);
}

IDrcRun::~IDrcRun() = default;

void SetDrcRun(IDrcRun* run) { drcRunPort.Install(run); }
IDftRun::~IDftRun() = default;
void SetDftRun(IDftRun* run) { dftRunPort.Install(run); }

INetlistCompareSource::~INetlistCompareSource() = default;

void SetNetlistCompareSource(INetlistCompareSource* source) { netlistComparePort.Install(source); }

IDataRunSteps::~IDataRunSteps() = default;

void SetDataRunSteps(IDataRunSteps* steps) { dataRunStepsPort.Install(steps); }

// ---------------------------------------------------------------------------------------
// passes

CAnalysisPass::CAnalysisPass() : CAnalysisPass(true) {}

// Creates one check per table row, stopping at a row of type 0 or after kCheckTypeRows. The order
// of the table becomes the order in which the checks run. A type for which no check is created is
// left out, so FindCheck returns null for it. With withChecks false the pass starts empty.
CAnalysisPass::CAnalysisPass(bool withChecks)
{
    for (int row = 0; withChecks && row < kCheckTypeRows; ++row) {
        const tagCHECKTYPEROW& r = GetCheckTypeRow(row);
        if (r.type == 0)
            break;
        if (CAnalysisCheck* c = CreateAnalysisCheck(r.type, false))
            m_checks.push_back(c);
    }
}

CAnalysisPass::CAnalysisPass(const CAnalysisPass& other) : CAnalysisPass(other, CopyKind::All) {}

// Run drops checks that are not both selected and active, Setup drops the errors, and All keeps
// both. Checks and errors are cloned, so the copy can outlive its source. Drill data is not
// carried over; the copy builds its own when GetDrillData is called.
CAnalysisPass::CAnalysisPass(const CAnalysisPass& other, CopyKind kind)
    : CNamed(other), ignoredErrorCount(other.ignoredErrorCount), enabled(other.enabled), layers(other.layers),
      drillLayer(other.drillLayer)
{
    for (const CAnalysisCheck* c : other.m_checks)
        if (kind != CopyKind::Run || (c->selected && c->IsActive()))
            m_checks.push_back(c->Clone());
    if (kind != CopyKind::Setup)
        for (CAnalysisError* e : other.m_errors.Errors())
            m_errors.Append(e->Clone());
}

// Errors come along here, since only CopyKind::Setup leaves them out. The caller owns the new
// pass.
CAnalysisPass* CAnalysisPass::CopyForRun(const CAnalysisPass& other) { return new CAnalysisPass(other, CopyKind::Run); }

// Keeps unselected checks too, so SavePasses and RestorePasses bring back their values as well.
// The caller owns the new pass.
CAnalysisPass* CAnalysisPass::CopyWithoutErrors(const CAnalysisPass& other)
{
    return new CAnalysisPass(other, CopyKind::Setup);
}

CAnalysisPass::~CAnalysisPass()
{
    for (CAnalysisCheck* c : m_checks)
        delete c;
}

// Takes ownership, because the destructor deletes whatever is in m_checks. A second check of the
// same type is accepted, but FindCheck and the methods built on it see the first one only.
void CAnalysisPass::AppendCheck(CAnalysisCheck* check)
{
    if (check)
        m_checks.push_back(check);
}

CAnalysisCheck* CAnalysisPass::FindCheck(int checkType) const
{
    for (CAnalysisCheck* c : m_checks)
        if (c->checkType == checkType)
            return c;
    return nullptr;
}

// The match is exact and case-sensitive. LoadSettings passes in the entry names of its section and
// skips those that give null.
CAnalysisCheck* CAnalysisPass::FindCheckByName(const char* checkName) const
{
    if (!checkName)
        return nullptr;
    for (CAnalysisCheck* c : m_checks)
        if (std::strcmp(c->GetName(), checkName) == 0)
            return c;
    return nullptr;
}

int CAnalysisPass::CountErrorsOfType(int errorType) const
{
    int n = 0;
    for (const CAnalysisError* e : m_errors.Errors())
        if (e->GetType() == errorType)
            ++n;
    return n;
}

// Empties the caller's vector first, then fills it with pointers to the pass's own errors, not
// clones, so the caller must not delete them.
void CAnalysisPass::GetErrorsOfType(std::vector<CAnalysisError*>& out, int errorType) const
{
    out.clear();
    for (CAnalysisError* e : m_errors.Errors())
        if (e->GetType() == errorType)
            out.push_back(e);
}

// Selection alone is not enough: the check must also report itself active. RunAnalysis skips a
// group for which this gives 0.
int CAnalysisPass::CountActiveChecks(int group) const
{
    int n = 0;
    for (const CAnalysisCheck* c : m_checks)
        if (CheckTypeGroup(c->checkType) == group && c->selected && c->IsActive())
            ++n;
    return n;
}

bool CAnalysisPass::IsCheckActive(int checkType) const
{
    const CAnalysisCheck* c = FindCheck(checkType);
    return c && c->selected && c->IsActive();
}

// A type without a check in this pass is silently ignored.
void CAnalysisPass::SetCheckApplicable(int checkType, bool value)
{
    if (CAnalysisCheck* c = FindCheck(checkType))
        c->applicable = value ? 1 : 0;
}

void CAnalysisPass::MakeAllApplicable()
{
    for (CAnalysisCheck* c : m_checks)
        c->applicable = 1;
}

// The order of the tests matters: the result of GetLayer is dereferenced directly, so the table
// and the index must have been accepted before.
bool CAnalysisPass::HasDrillLayer() const
{
    CLayerTable* table = GetLayerTable();
    return table && table->IsValidLayer(drillLayer, false) && table->GetLayer(drillLayer)->IsNCLayer();
}

// Built on first use and kept by the pass, which stays the owner. Changing drillLayer afterwards
// does not rebuild it. The layer is not tested here; RunDataChecks asks HasDrillLayer before
// calling.
CPassDrillData* CAnalysisPass::GetDrillData()
{
    if (!m_drillData)
        if (CLayerTable* table = GetLayerTable())
            m_drillData = drillDataPort.Get().BuildDrillData(*table, drillLayer);
    return m_drillData.get();
}

// Both ends of a range belong to it, and its position is the group number: 42 lies in 32 to 75 and
// gives 1, 81 gives 2, 104 gives 4. Numbers in the gaps, such as 30, give -1 and so belong to no
// group. Callers compare the result with the AGT_ constants, so the order of the ranges has to
// agree with those.
int CheckTypeGroup(int checkType)
{
    struct Range {
        int first, last;
    };
    static constexpr Range kRanges[] = {{3, 29}, {32, 75}, {78, 90}, {95, 101}, {104, 108}, {111, 118}};
    for (int g = 0; g < 6; ++g)
        if (checkType >= kRanges[g].first && checkType <= kRanges[g].last)
            return g;
    return -1;
}

std::string CheckTypeName(int type) { return GetCheckTypeName(type); }

std::vector<int> ErrorTypesOfCheck(int type)
{
    std::vector<int> out;
    GetCheckErrorTypes(type, out);
    return out;
}

// ---------------------------------------------------------------------------------------
// the setup

namespace {

constexpr const char* kSection = "Analysis";
// Passed as the default when reading "Mode", so getting it back tells LoadSettings that no
// settings were stored.
constexpr int kNoMode = 999;
// Longest value text the settings give a check (the rest of a longer one would be lost).
constexpr size_t kMaxCheckSetting = 255;

// Returns the lowest matching zero-based index, or -1 when there is none. A null table also gives
// -1, because the loop condition tests it, and null layers are passed over.
int FirstLayerOfType(const CLayerTable* table, int type)
{
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

// The primary value of a check as a description gives it (the second only for "Drill/Copper").
void SetPrimaryValue(CAnalysisCheck& check, int value, int value2)
{
    // The class of the check decides which field takes the value. The first cast that succeeds
    // wins, and a check of none of these classes stays unchanged. For type 42, a value of 10 with
    // a value2 of 8 sets spacing to 10 and nonPlatedSpacing to 8.
    if (auto* drc = dynamic_cast<CDrcCheck*>(&check)) {
        drc->spacing = value;
        if (check.checkType == 42)
            if (auto* drill = dynamic_cast<CDrcDrillToCopperCheck*>(&check))
                drill->nonPlatedSpacing = value2;
    } else if (auto* dff = dynamic_cast<CDFFCheck*>(&check)) {
        dff->size = value;
    } else if (auto* reg = dynamic_cast<CDFFLyr2LyrRegCheck*>(&check)) {
        reg->tolerance = value;
    } else if (auto* ep = dynamic_cast<CEPCheck*>(&check)) {
        ep->value = value;
    } else if (auto* slivers = dynamic_cast<CSliversCheck*>(&check)) {
        slivers->size = value;
    }
}

}  // namespace

// RunAnalysis goes through the groups in this order. The numbers are those CheckTypeGroup returns.
CAnalysisSetup::CAnalysisSetup() : m_groups{0, 1, 2, 3, 4, 5} {}

CAnalysisSetup::~CAnalysisSetup()
{
    DiscardSavedPasses();
    RemoveAllPasses();
}

// Returns the index of the new pass, which AppendPass has just made current. A null name is stored
// as an empty one.
int CAnalysisSetup::AddPass(const char* passName)
{
    auto* pass = new CAnalysisPass;
    pass->name = StringId(passName ? passName : "");
    AppendPass(pass);
    return currentPass;
}

// Takes ownership and makes the pass current: appended to two passes, it gets index 2. A null is
// logged and changes nothing.
void CAnalysisSetup::AppendPass(CAnalysisPass* pass)
{
    if (!pass) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    m_passes.push_back(pass);
    currentPass = GetPassCount() - 1;
}

// The current index is lowered only when it falls past the end. Removing the last of three passes
// while it is current moves the index from 2 to 1, and removing the sole pass leaves -1.
void CAnalysisSetup::RemovePass(int index)
{
    if (index < 0 || index >= GetPassCount()) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    delete m_passes[static_cast<size_t>(index)];
    m_passes.erase(m_passes.begin() + index);
    if (currentPass >= GetPassCount())
        currentPass = GetPassCount() - 1;
}

// The list is emptied by the swap before the deletes begin, so code reached from a pass's
// destructor finds no half-deleted passes in m_passes. currentPass is not touched; callers that go
// on using the setup have to set it.
void CAnalysisSetup::RemoveAllPasses()
{
    std::vector<CAnalysisPass*> passes;
    passes.swap(m_passes);
    for (CAnalysisPass* p : passes)
        delete p;
}

// An index out of range is logged and gives null, so GetCurrentPass on a setup without passes does
// both. Callers test for null.
CAnalysisPass* CAnalysisSetup::GetPass(int index) const
{
    if (index < 0 || index >= GetPassCount()) {
        LogAssume("Analysis", __LINE__);
        return nullptr;
    }
    return m_passes[static_cast<size_t>(index)];
}

CAnalysisPass* CAnalysisSetup::GetCurrentPass() const { return GetPass(currentPass); }

// Recounts from the passes each time and stores the sum in errorTotal. Since it covers the whole
// setup, comparing it with maxErrors limits the run as a whole and not a single pass.
int CAnalysisSetup::CountErrors()
{
    errorTotal = 0;
    for (const CAnalysisPass* p : m_passes)
        errorTotal += p->GetErrorCount();
    return errorTotal;
}

void CAnalysisSetup::ClearErrors()
{
    for (CAnalysisPass* p : m_passes)
        p->Errors().DeleteErrors();
    errorTotal = 0;
}

// The order counts: defaults are set first because LoadSettings may return early or fall back on
// the present values, and the DEFAULT pass must exist because LoadSettings writes into the current
// pass. Passes put aside by SavePasses stay as they are.
void CAnalysisSetup::Reset()
{
    RemoveAllPasses();
    flags = kIgnoreSelGroup;
    highlightLayer = -1;
    borderLayer = FirstLayerOfType(GetLayerTable(), LT_BORDER);
    maxErrors = 100;
    errorTotal = 0;
    m_highlightRecord = nullptr;
    AddPass("DEFAULT");
    LoadSettings();
}

// Without a stored mode nothing else is read and the setup keeps its values. The check values go
// to the current pass alone.
void CAnalysisSetup::LoadSettings()
{
    CSettingsFile& s = AppSettings();
    const int mode = s.GetInt(kSection, "Mode", kNoMode);
    if (mode == kNoMode)
        return;
    flags = static_cast<uint32_t>(mode);
    highlightLayer = s.GetInt(kSection, "Highlight Layer", highlightLayer);
    maxErrors = s.GetInt(kSection, "Max Errors", maxErrors);
    CAnalysisPass* pass = GetCurrentPass();
    if (!pass)
        return;
    pass->drillLayer = s.GetInt(kSection, "Drill Layer", pass->drillLayer);
    // Walks the stored entries rather than the checks, so a check without an entry keeps the state
    // it was created with.
    for (const std::string& entry : s.EntryNames(kSection)) {
        CAnalysisCheck* check = pass->FindCheckByName(entry.c_str());
        if (!check)
            continue;
        const std::string value = s.GetString(kSection, entry);
        if (value.size() > kMaxCheckSetting) {
            AddLogLine("Analysis setting \"" + entry + "\" is too long and was ignored.", LOG_WARNING);
            continue;
        }
        // The first character holds the selection and the value text starts at the third. "1 10"
        // selects the check and sets "10", while "0" deselects it and sets an empty text. The size
        // test keeps the pointer inside strings shorter than two characters.
        check->selected = !value.empty() && value[0] == '1' ? 1 : 0;
        check->SetValueText(value.size() > 2 ? value.c_str() + 2 : "", true);
    }
}

// Writes the layout LoadSettings reads. Only the current pass is stored, so a setup with several
// passes does not come back whole.
void CAnalysisSetup::SaveSettings() const
{
    CSettingsFile& s = AppSettings();
    CSettingsBatch batch(s);
    s.PutInt(kSection, "Mode", static_cast<int>(flags));
    s.PutInt(kSection, "Highlight Layer", highlightLayer);
    s.PutInt(kSection, "Max Errors", maxErrors);
    const CAnalysisPass* pass = GetCurrentPass();
    if (!pass)
        return;
    s.PutInt(kSection, "Drill Layer", pass->drillLayer);
    for (const CAnalysisCheck* c : pass->Checks()) {
        // A selected check that is not active is stored with "0 " and therefore loads as
        // unselected. Its value text is written either way.
        const std::string text = std::string(c->selected && c->IsActive() ? "1 " : "0 ") + c->GetValueText(true);
        s.PutString(kSection, c->GetName(), text);
    }
}

// Reset supplies the border layer and clears the old state, but also loads the stored settings.
// That is why its DEFAULT pass is removed again and the limit, flags and highlight layer are
// overwritten afterwards.
void CAnalysisSetup::SetFromDescription(const DrcSetupDescription& d)
{
    Reset();
    RemoveAllPasses();
    maxErrors = d.maxErrors;
    flags = d.flags;
    name = StringId(d.name);
    highlightLayer = -1;
    for (const DrcSetupDescription::Pass& dp : d.passes) {
        // AddPass returns the index of the pass it just added, so GetPass cannot give null here.
        CAnalysisPass* pass = GetPass(AddPass(dp.name.c_str()));
        pass->drillLayer = dp.drillLayer;
        pass->layers.insert(pass->layers.end(), dp.layers.begin(), dp.layers.end());
        for (const DrcSetupDescription::Check& dc : dp.checks) {
            // An unselected check is left as the new pass created it, so a value the description
            // gives for it is not taken over.
            if (!dc.selected)
                continue;
            if (CAnalysisCheck* check = pass->FindCheck(dc.type)) {
                check->selected = 1;
                SetPrimaryValue(*check, dc.value, dc.value2);
            }
        }
    }
    // An index that names no pass leaves the last one current.
    if (d.currentPass >= 0 && d.currentPass < GetPassCount())
        currentPass = d.currentPass;
}

// Only a layer of type LT_UNDEFINED is emptied, which protects a layer that already has another
// use if the highlight index points to it. The record is set last, so it stays null when the layer
// is refused or when Init fails and the exception is thrown.
void CAnalysisSetup::PrepareHighlightLayer()
{
    m_highlightRecord = nullptr;
    CLayerTable* table = GetLayerTable();
    if (!table || !table->IsValidLayer(highlightLayer, false))
        return;
    CLayer* layer = table->GetLayer(highlightLayer);
    if (!layer || layer->Type != LT_UNDEFINED)
        return;
    layer->Clear(false);
    if (!layer->Init(false))
        throw CMallocException();
    m_highlightRecord = layer;
}

// Replaces an earlier saved set. If the list cannot be allocated nothing is saved, and a later
// RestorePasses logs that and leaves the passes alone. The current index is not saved.
void CAnalysisSetup::SavePasses()
{
    DiscardSavedPasses();
    try {
        m_savedPasses = std::make_unique<std::vector<CAnalysisPass*>>();
    } catch (const std::bad_alloc&) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    for (const CAnalysisPass* p : m_passes)
        m_savedPasses->push_back(CAnalysisPass::CopyWithoutErrors(*p));
}

// Moves the saved passes back instead of copying them, so one save serves one restore. The list
// swapped out is empty by then, so the reset frees no pass. The current index is pulled back if
// the restored list is shorter.
void CAnalysisSetup::RestorePasses()
{
    if (!m_savedPasses) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    RemoveAllPasses();
    m_passes.swap(*m_savedPasses);
    m_savedPasses.reset();
    if (currentPass >= GetPassCount())
        currentPass = GetPassCount() - 1;
}

// The list holds raw pointers, so its passes must be deleted before the list itself is released.
void CAnalysisSetup::DiscardSavedPasses()
{
    if (!m_savedPasses)
        return;
    for (CAnalysisPass* p : *m_savedPasses)
        delete p;
    m_savedPasses.reset();
}

// Unlike Reset, this leaves no pass at all and reads no settings: the current index becomes -1 and
// the flags 0. It also drops the saved passes.
void CAnalysisSetup::Clear()
{
    DiscardSavedPasses();
    RemoveAllPasses();
    name = 0;
    flags = 0;
    highlightLayer = -1;
    borderLayer = -1;
    maxErrors = 100;
    currentPass = -1;
    startTime = stopTime = 0;
    errorTotal = 0;
    window = TRct<int>(0, 0, 0, 0);
    m_highlightRecord = nullptr;
}

CAnalysisSetup& AnalysisSetup()
{
    // Never destroyed: its passes' errors may still be released from exit paths of other values.
    static CAnalysisSetup* const setup = [] {
        auto* s = new CAnalysisSetup;
        // Registered once, when the setup is first asked for. A session reset clears the same
        // object instead of replacing it, so references to the setup remain valid.
        RegisterSessionReset(SessionTier::Domain, "analysis.setup", [s] { s->Clear(); });
        return s;
    }();
    return *setup;
}

// ---------------------------------------------------------------------------------------
// the run

namespace {

bool MacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// The format must fit the number: above 0 it takes a %d and then a %s, otherwise just the %s.
// RunOn adds 1 to the layer index, so layer 0 is shown as 1 and still takes the first branch.
void Prompt(const char* format, int layerNumber, const CAnalysisCheck& check)
{
    char text[kPromptTextMax + 1];
    if (layerNumber > 0)
        std::snprintf(text, sizeof text, format, layerNumber, check.GetName());
    else
        std::snprintf(text, sizeof text, format, check.GetName());
    SetPromptText(text);
}

// A selected, active check of the group whose family has not registered its run cannot run: the
// pass is reported and the group fails, so no run record claims a result it never had.
bool GroupCanRun(CAnalysisPass& pass, int group)
{
    // The loop goes on after a failure so that each unavailable check of the group gets its own
    // log line.
    bool ok = true;
    for (const CAnalysisCheck* c : pass.Checks()) {
        if (CheckTypeGroup(c->checkType) != group || !c->selected || !c->IsActive() || HasCheckRun(c->checkType))
            continue;
        AddLogLine(std::string("Pass ") + pass.GetName() + ": the check \"" + c->GetName() +
                       "\" is not available in this version.",
                   LOG_ERROR);
        ok = false;
    }
    return ok;
}

// The runners' catch: the box and log line of each failure; the runner then fails.
template <class Work>
bool Guarded(Work work, const char* unknownTitle)
{
    // Paired with the EndAbortCheck below. The final catch stops whatever the work throws, so a
    // failure in the work still comes to that line and returns false.
    BeginAbortCheck(true);
    bool ok = false;
    try {
        ok = work();
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        // Compares the first ten characters without regard to case. A reason that begins with
        // "User Abort" shows no box, since the user caused it, but is logged like the others
        // unless it is empty.
        if (strncasecmp(e.GetReason(), "User Abort", 10) != 0)
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const CMacroErrorException&) {
        AddLogLine("Unknown exception failure.", LOG_ERROR);
        ShowMessage(MSGICON_STOP, unknownTitle, "Unknown exception failure.");
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (...) {
        AddLogLine("Unknown exception failure.", LOG_ERROR);
        ShowMessage(MSGICON_STOP, unknownTitle, "Unknown exception failure.");
    }
    EndAbortCheck();
    return ok;
}

bool LayerListed(const CAnalysisPass& pass, int layer)
{
    return std::find(pass.layers.begin(), pass.layers.end(), layer) != pass.layers.end();
}

bool LayerHasItems(const CLayer* layer) { return layer && !layer->IsEmpty(true); }

// Whether a DFF check of the type runs on a layer of that type.
bool DffCheckApplies(int checkType, int layerType)
{
    // 81 and 82 are refused because RunDffChecks runs them after its layer loop, on the mask
    // layers. Types without a case here run on whatever layer the pass lists.
    switch (checkType) {
    case 81:
    case 82:
        return false;
    case 83:
        return layerType == LT_TOP;
    case 84:
        return layerType == LT_BOTTOM;
    case 88:
    case 89:
        return layerType == LT_TOP || layerType == LT_BOTTOM;
    default:
        return true;
    }
}

// A check's Run returns 0 for failure, which becomes false here. Finding errors on the layer is a
// different matter: those are counted in the pass.
bool RunOn(CAnalysisCheck& check, CAnalysisPass& pass, int layer)
{
    Prompt("Processing Layer %d for %s...", layer + 1, check);
    return check.Run(pass, layer) != 0;
}

// Returns false on both paths, so a caller can return its result directly as the group's failure.
bool ReportUnbuiltGroup(CAnalysisSetup& setup, int group)
{
    CAnalysisPass* pass = setup.GetCurrentPass();
    if (!pass)
        return false;
    AddLogLine(std::string("Pass ") + pass->GetName() + ": the " + AnalysisGroupName(group) +
                   " checks are not available in this version.",
               LOG_ERROR);
    return false;
}

// The port groups are tested with IsInstalled first, so one that has no run leaves a log line
// instead of failing without a word.
bool RunGroup(CAnalysisSetup& setup, int group)
{
    switch (group) {
    case AGT_DATAINFO:
        return RunDataChecks(setup);
    case AGT_DFF:
        return RunDffChecks(setup);
    case AGT_EP:
        return RunEmbeddedPassiveChecks(setup);
    case AGT_NLC:
        return RunNetlistChecks(setup);
    case AGT_DRC:
        if (drcRunPort.IsInstalled())
            return drcRunPort.Get().RunDrc(setup);
        return ReportUnbuiltGroup(setup, group);
    case AGT_DFT:
        if (dftRunPort.IsInstalled())
            return dftRunPort.Get().RunDft(setup);
        return ReportUnbuiltGroup(setup, group);
    default:
        return ReportUnbuiltGroup(setup, group);
    }
}

// Formats with fewer than three numbers are fine, because snprintf ignores surplus arguments. Text
// beyond 159 characters is cut.
std::string FormatSetup(const char* format, int a, int b = 0, int c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

namespace {

// Returned by reference so that the scope objects can both read the pointer and replace it.
CAnalysisSetup*& RunningDffSetupSlot()
{
    static CSessionValue<CAnalysisSetup*> running(SessionTier::Domain, "analysis.runningDffSetup", nullptr);
    return *running;
}

}  // namespace

// While one of the runners that set the slot is at work this is its setup; at other times it is
// the global one.
CAnalysisSetup& RunningDffSetup()
{
    CAnalysisSetup* running = RunningDffSetupSlot();
    return running ? *running : AnalysisSetup();
}

namespace {

// The setup whose run is under way, for the checks that run embedded checks.
struct CRunningSetupScope {
    // The old pointer is read in the initialiser list, before the body overwrites the slot. A
    // nested run therefore puts the outer run's setup back when it ends.
    explicit CRunningSetupScope(CAnalysisSetup* s) : previous(RunningDffSetupSlot()) { RunningDffSetupSlot() = s; }
    ~CRunningSetupScope() { RunningDffSetupSlot() = previous; }
    CRunningSetupScope(const CRunningSetupScope&) = delete;
    CRunningSetupScope& operator=(const CRunningSetupScope&) = delete;
    CAnalysisSetup* previous;
};

}  // namespace

// Works in three steps: design-wide checks run once, the others run on each suitable layer with a
// shared workspace, and MakeResults then turns what they gathered into results. The last step
// needs all the layers, so it comes after the layer loop and is skipped if a layer failed.
bool RunDataChecks(CAnalysisSetup& setup)
{
    CRunningSetupScope running(&setup);
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    if (!pass || !table || !GroupCanRun(*pass, AGT_DATAINFO))
        return false;
    auto isData = [&](const CAnalysisCheck* c) {
        return CheckTypeGroup(c->checkType) == AGT_DATAINFO && c->selected && c->IsActive();
    };
    const bool ok = Guarded(
        [&] {
            // The checks read the pass's drill data and the plated drills marked on their pads.
            if (pass->HasDrillLayer())
                pass->GetDrillData();
            // A scope object is used so that EndDataRun also follows an early return or an
            // exception. The members of the pass it refers to are in use until then.
            struct CStepsScope {
                explicit CStepsScope(CAnalysisPass& p) { dataRunStepsPort.Get().BeginDataRun(p); }
                ~CStepsScope() { dataRunStepsPort.Get().EndDataRun(); }
                CStepsScope(const CStepsScope&) = delete;
                CStepsScope& operator=(const CStepsScope&) = delete;
            } steps(*pass);
            // The whole design first.
            for (CAnalysisCheck* c : pass->Checks()) {
                auto* data = dynamic_cast<CDataCheck*>(c);
                if (!isData(c) || !data || !data->IsDesignWide())
                    continue;
                Prompt("Processing for %s...", 0, *c);
                // Design-wide checks get -1 as there is no single layer. A failure leaves before
                // the workspace is created, so no layer is visited.
                if (c->Run(*pass, -1) == 0)
                    return false;
            }
            // Then the layers: NC layers always, copper layers when the pass lists them.
            CDataWorkspace workspace(table->GetCount());
            // Points at an object on this function's stack, so it has to be cleared before the
            // workspace goes away.
            pass->dataWorkspace = &workspace;
            constexpr int kIndexCell = 635000;  // 0.25 inch
            if (pass->HasDrillLayer())
                if (CLayer* drills = table->GetLayer(pass->drillLayer))
                    workspace.drillIndex =
                        std::make_unique<CSortedLayerItems>(drills, SLI_NONPLATED_ONLY | SLI_NO_DRAWS, kIndexCell);
            bool result = true;
            for (int n = 0; n < table->GetCount(); ++n) {
                CLayer* layer = table->GetLayer(n);
                if (!LayerHasItems(layer))
                    continue;
                if (!layer->IsNCLayer() && !(layer->IsCopperLayer() && LayerListed(*pass, n)))
                    continue;
                workspace.GetRecord(n)->layer = layer;
                workspace.GetRecord(n)->index =
                    std::make_unique<CSortedLayerItems>(layer, setup.flags | SLI_SKIP_CLEAR, kIndexCell);
                for (CAnalysisCheck* c : pass->Checks()) {
                    auto* data = dynamic_cast<CDataCheck*>(c);
                    if (!isData(c) || !data || data->IsDesignWide())
                        continue;
                    if (!RunOn(*c, *pass, n)) {
                        // The break ends the checks on this layer only, so that its index is still
                        // released below. Later layers are processed too, but the run already
                        // counts as failed.
                        result = false;
                        break;
                    }
                }
                // The layer stays for the records; its index goes.
                workspace.GetRecord(n)->index.reset();
            }
            // Released before the results are made, so MakeResults cannot use the drill index.
            workspace.drillIndex.reset();
            if (result)
                for (CAnalysisCheck* c : pass->Checks()) {
                    // Goes on after a failure, so the remaining checks still make their results
                    // even though the group fails.
                    auto* data = dynamic_cast<CDataCheck*>(c);
                    if (isData(c) && data && !data->IsDesignWide() && !data->MakeResults(*pass))
                        result = false;
                }
            pass->dataWorkspace = nullptr;
            return result;
        },
        "Error:");
    // Repeated for the case of an exception: the line inside is then skipped, and the pass would
    // keep a pointer to a destroyed workspace.
    pass->dataWorkspace = nullptr;
    return ok;
}

// Runs the checks on the listed layers, with an extra mask run for type 90, and afterwards 81 and
// 82 on the mask layers. Reaching the error limit ends the work early but returns true, because it
// is not a failure; RunAnalysis tests the limit itself.
bool RunDffChecks(CAnalysisSetup& setup)
{
    struct CRunningScope {
        explicit CRunningScope(CAnalysisSetup* s) : previous(RunningDffSetupSlot()) { RunningDffSetupSlot() = s; }
        ~CRunningScope() { RunningDffSetupSlot() = previous; }
        CRunningScope(const CRunningScope&) = delete;
        CRunningScope& operator=(const CRunningScope&) = delete;
        CAnalysisSetup* previous;
    } running(&setup);
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    if (!pass || !table || !GroupCanRun(*pass, AGT_DFF))
        return false;
    auto isDff = [](const CAnalysisCheck* c) {
        return CheckTypeGroup(c->checkType) == AGT_DFF && c->selected && c->IsActive();
    };
    auto limitReached = [&] { return setup.CountErrors() >= setup.maxErrors; };
    return Guarded(
        [&] {
            // The first layer of each mask type is used. With none the index is -1, and the runs
            // that need it are left out.
            const int maskTop = FirstLayerOfType(table, LT_MASK_TOP);
            const int maskBot = FirstLayerOfType(table, LT_MASK_BOT);
            for (int n = 0; n < table->GetCount() && !limitReached(); ++n) {
                CLayer* layer = table->GetLayer(n);
                if (!LayerHasItems(layer) || !LayerListed(*pass, n))
                    continue;
                for (CAnalysisCheck* c : pass->Checks()) {
                    if (!isDff(c) || !DffCheckApplies(c->checkType, layer->Type))
                        continue;
                    if (!RunOn(*c, *pass, n))
                        return false;
                    // The registration of a copper side is also taken against its mask.
                    if (c->checkType == 90) {
                        // A top layer is paired with the top mask and a bottom layer with the
                        // bottom mask. Other layer types give -1 and get no second run.
                        const int mask = layer->Type == LT_TOP ? maskTop : layer->Type == LT_BOTTOM ? maskBot : -1;
                        if (mask >= 0 && !RunOn(*c, *pass, mask))
                            return false;
                    }
                    // Leaves the check loop; the condition of the layer loop then stops the
                    // remaining layers.
                    if (limitReached())
                        break;
                }
            }
            // These two go by mask type alone: the mask need not be among the pass's layers. The
            // limit is tested again between them because the first may have reached it.
            if (!limitReached()) {
                CAnalysisCheck* top = pass->FindCheck(81);
                if (top && isDff(top) && maskTop >= 0 && !RunOn(*top, *pass, maskTop))
                    return false;
                CAnalysisCheck* bot = pass->FindCheck(82);
                if (!limitReached() && bot && isDff(bot) && maskBot >= 0 && !RunOn(*bot, *pass, maskBot))
                    return false;
            }
            return true;
        },
        "Error:");
}

// Runs on the listed layers of a passive type that hold items. The limit is tested before each
// check and not after, so once it is reached no further check starts, and the group still
// succeeds.
bool RunEmbeddedPassiveChecks(CAnalysisSetup& setup)
{
    CRunningSetupScope running(&setup);
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    if (!pass || !table || !GroupCanRun(*pass, AGT_EP))
        return false;
    return Guarded(
        [&] {
            for (int n = 0; n < table->GetCount(); ++n) {
                CLayer* layer = table->GetLayer(n);
                if (!LayerHasItems(layer) || !IsPassiveType(layer->Type) || !LayerListed(*pass, n))
                    continue;
                for (CAnalysisCheck* c : pass->Checks()) {
                    if (CheckTypeGroup(c->checkType) != AGT_EP || !c->selected || !c->IsActive())
                        continue;
                    if (setup.CountErrors() >= setup.maxErrors)
                        return true;
                    if (!RunOn(*c, *pass, n))
                        return false;
                }
            }
            return true;
        },
        "Error");
}

bool RunNetlistChecks(CAnalysisSetup& setup)
{
    // Cleared before the first return, so a run that fails or has nothing to compare cannot leave
    // an earlier true behind.
    GetEnvironment().NetCompareOk = false;
    // Without an external netlist there is nothing to compare.
    if (FirstLayerOfType(GetLayerTable(), LT_EXTERNAL_NET) < 0)
        return true;
    if (!netlistComparePort.IsInstalled())
        return ReportUnbuiltGroup(setup, AGT_NLC);
    CAnalysisPass* pass = setup.GetCurrentPass();
    if (!pass)
        return false;
    // These record which of the two checks finished. If one is unselected, or the error limit
    // stops the loop before it, NetCompareOk stays false even though no errors were found, since
    // that part was not compared.
    bool shortsRan = false;
    bool opensRan = false;
    const bool ok = Guarded(
        [&] {
            // The preparation has to succeed before the checks run; if it fails, none of them
            // does.
            if (!netlistComparePort.Get().PrepareNetlistCompare(setup))
                return false;
            for (CAnalysisCheck* c : pass->Checks()) {
                if (CheckTypeGroup(c->checkType) != AGT_NLC || !c->selected || !c->IsActive())
                    continue;
                char text[200];
                std::snprintf(text, sizeof text, "Processing Netlist for %s...", c->GetName());
                SetPromptText(text);
                if (c->Run(*pass, -1) == 0)
                    return false;
                // Set after Run has succeeded. The numbers here are check types, which cross over
                // with the error types counted below.
                shortsRan = shortsRan || c->checkType == 104;
                opensRan = opensRan || c->checkType == 105;
                if (setup.CountErrors() >= setup.maxErrors)
                    break;
            }
            return true;
        },
        "Error:");
    // The short check makes error type 105, the open check 104.
    GetEnvironment().NetCompareOk =
        ok && shortsRan && opensRan && pass->CountErrorsOfType(104) == 0 && pass->CountErrorsOfType(105) == 0;
    return ok;
}

namespace {

// Allocated and not deleted, so listeners can still be removed while static objects are being
// destroyed at exit.
std::vector<IAnalysisRunEndListener*>& RunEndListeners()
{
    static auto* const listeners = new std::vector<IAnalysisRunEndListener*>;
    return *listeners;
}

}  // namespace

IAnalysisRunEndListener::~IAnalysisRunEndListener() = default;

// Null and repeated listeners are ignored, so a listener is told once per run. The list does not
// own them: one must be removed before it is destroyed.
void AddAnalysisRunEndListener(IAnalysisRunEndListener* listener)
{
    auto& list = RunEndListeners();
    if (listener && std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
}

// Removing a listener that is not in the list does nothing.
void RemoveAnalysisRunEndListener(IAnalysisRunEndListener* listener)
{
    auto& list = RunEndListeners();
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

// Prepares the highlight layer, runs the passes, tidies up, and then reports. A failed group stops
// the remaining passes and leads to no totals and no stored run. The tidying and the listeners
// come before that distinction, so they follow failed runs as well.
void RunAnalysis(CAnalysisSetup& setup, const TRct<int>& window)
{
    AddTimedLogLine("Begin Analysis", LOG_INFORMATION);
    int infoTotal = 0;
    int ignoredTotal = 0;
    bool succeeded = true;

    setup.startTime = CurrentTime();
    bool prepared = true;
    try {
        // If this fails the passes are skipped, but control still reaches the shared ending, which
        // turns the busy state off and writes the closing log line.
        setup.PrepareHighlightLayer();
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        prepared = false;
    }
    setup.window = window;

    SetPrompt("Analysis", nullptr);
    SetBusy(true, false);

    CAnalysisResults& results = AnalysisResults();
    for (int index = 0; prepared && index < setup.GetPassCount(); ++index) {
        setup.currentPass = index;
        CAnalysisPass* pass = setup.GetPass(index);
        int passInfo = 0;
        bool leave = false;
        if (pass->enabled) {
            for (int group : setup.Groups()) {
                // Because unused groups are skipped, a pass without active DRC checks does not
                // fail for want of a DRC run.
                if (pass->CountActiveChecks(group) <= 0)
                    continue;
                if (!RunGroup(setup, group)) {
                    succeeded = false;
                    leave = true;
                    break;
                }
                if (group == AGT_DATAINFO) {
                    // Takes everything in the pass so far as information, so the data group has to
                    // come before the groups that add errors.
                    passInfo = pass->GetErrorCount();
                    infoTotal += passInfo;
                }
                // Information entries count towards the limit: with a maximum of 100, 40 of them
                // and 60 errors end the run.
                if (setup.CountErrors() >= setup.maxErrors) {
                    leave = true;
                    break;
                }
            }
        }
        // A pass that failed or reached the limit gets no line of its own and its ignored matches
        // are not removed. What it found still counts in the total.
        if (leave)
            break;
        // Must come before the count below, which is meant to leave out ignored errors.
        const int ignored = RemoveIgnoredMatches(results, *pass);
        ignoredTotal += ignored;
        // With 12 entries left in the pass, 5 of them information, the line reports 7 errors.
        const int errors = pass->GetErrorCount() - passInfo;
        char line[kPromptTextMax + 1];
        if (ignored > 0)
            std::snprintf(line, sizeof line, "Pass %s: %d errors, %d ignored errors.", pass->GetName(), errors,
                          ignored);
        else
            std::snprintf(line, sizeof line, "Pass %s: %d errors.", pass->GetName(), errors);
        AddLogLine(line, errors != 0 ? LOG_WARNING : LOG_INFORMATION);
    }
    if (!prepared)
        succeeded = false;

    setup.stopTime = CurrentTime();
    SetBusy(false, false);
    SetPrompt("", "");
    if (CLayerTable* table = GetLayerTable())
        table->DiscardPolygonCaches();
    // Loops over a copy, so a listener may remove itself or add another during the call without
    // upsetting the iteration.
    for (IAnalysisRunEndListener* listener : std::vector<IAnalysisRunEndListener*>(RunEndListeners()))
        listener->AnalysisRunEnded();

    if (succeeded) {
        // Information is reported apart from errors. A total of 12 with 5 information entries and
        // 3 ignored errors gives "Total errors/ignored/info: 7/3/5."
        const int total = setup.CountErrors();
        const int errors = total - infoTotal;
        if (errors == 0) {
            AddLogLine("No Analysis errors found.", LOG_INFORMATION);
            if (!MacroRunning())
                ShowMessage(MSGICON_INFORMATION, "Analysis",
                            infoTotal > 0 ? "Analysis Complete.\n\nUse Navigator to View information."
                                          : "No errors found.");
        } else {
            std::string text;
            if (ignoredTotal > 0 && infoTotal > 0)
                text = FormatSetup("Total errors/ignored/info: %d/%d/%d.", errors, ignoredTotal, infoTotal);
            else if (ignoredTotal > 0)
                text = FormatSetup("Total errors/ignored: %d/%d.", errors, ignoredTotal);
            else if (infoTotal > 0)
                text = FormatSetup("Total errors/info: %d/%d.", errors, infoTotal);
            else
                text = FormatSetup("Total errors: %d.", errors);
            // Tests the total including information, as the loop above did, so the note can appear
            // with fewer errors than the maximum.
            if (total >= setup.maxErrors)
                text += " (Max errors reached)";
            AddLogLine(text, LOG_WARNING);
            // A macro run must not wait for a box to be closed, so there the log line is the only
            // report.
            if (!MacroRunning())
                ShowMessage(
                    MSGICON_INFORMATION, "Analysis",
                    total < setup.maxErrors
                        ? FormatSetup("%d errors found.\n\nUse Navigator to View/Fix errors.", errors)
                        : FormatSetup("Specifed maximum errors of %d reached.\n\nUse Navigator to View/Fix errors.",
                                      setup.maxErrors));
        }
        // Stored while the passes still hold their errors, which are deleted at the end of this
        // function.
        AddRun(results, setup);
    } else {
        try {
            // Empties the highlight layer again so that nothing from the failed run stays on it. A
            // failure here is just logged, as the run has already failed.
            setup.PrepareHighlightLayer();
        } catch (const CMallocException&) {
            AddLogLine("Memory allocation failure.", LOG_ERROR);
        }
    }

    AddTimedLogLine("End Analysis", LOG_INFORMATION);
    if (!MacroRunning())
        EndAbortCheck(true);
    // Done last, after the counts and the stored run have been taken. The next run then starts
    // from zero, with passes and checks unchanged.
    setup.ClearErrors();
}
