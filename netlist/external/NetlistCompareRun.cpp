// The netlist compare: its run of the five checks through the analysis framework, the report of
// what they found, and the applying of the external net names and pin data to the design.
#include "netlist/external/NetlistCompareRun.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/DbItem.h"
#include "netlist/NetFollowUps.h"
#include "netlist/NetlistCheck.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NlcErrors.h"
#include "netlist/testpoints/ExtNetTestPoints.h"
#include "netshared/NetList.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kNlcTitle = "Netlist Compare";
constexpr int kNlcListKind = 7;
constexpr int kNlcMaxErrors = 1000;
// The netlist generation a compare may start runs under its command's number.
constexpr int kNlcNetlistCommand = 2540;

bool NlcMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

std::string NlcFormat(const char* format, int a, int b = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string NlcFormatName(const char* format, const char* name, int n = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, name, n);
    return text;
}

class CProgramNetlistCompareSource final : public INetlistCompareSource {
public:
    bool PrepareNetlistCompare(CAnalysisSetup&) override
    {
        CLayerTable* table = GetLayerTable();
        CExternalNets* nets = GetExternalNets();
        if (!table || !nets)
            return false;
        if (!EnsureNetlist(*table, kNlcNetlistCommand, true, -1, false))
            return false;
        // The copper may have changed since the last match: match again.
        return nets->AssignInternalNets();
    }
};

// The netlist-compare errors of a list: opens name every net they span, shorts their one net.
void CollectFromErrors(const CAnalysisErrorList& list, std::vector<STRID>& out)
{
    for (CAnalysisError* e : list.Errors()) {
        if (auto* open = dynamic_cast<CNLCOpenError*>(e)) {
            for (const CNLCGTNetInfo& n : open->internalNets)
                if (n.name != kNlcSkippedNet)
                    out.push_back(n.name);
        } else if (auto* shorted = dynamic_cast<CNLCShortError*>(e)) {
            out.push_back(shorted->internalNet.name);
        }
    }
}

// The first external net (in list order) whose internal net is the name; null when none.
const CExternalNet* ExternalNetOf(const CExternalNets& nets, STRID internal)
{
    if (internal == 0)
        return nullptr;
    for (const auto& n : nets.Nets())
        if (n->internalNet == internal)
            return n.get();
    return nullptr;
}

bool NamedByError(const std::vector<STRID>& errorNets, uint64_t net)
{
    return std::find(errorNets.begin(), errorNets.end(), static_cast<STRID>(net)) != errorNets.end();
}

bool LayerHasData(const CLayer* layer) { return layer && layer->HasStorage() && !layer->IsEmpty(true); }

// The questions of an apply: none without external nets (warned), the unsuccessful compare, the
// undo warning (not in a macro). True: go on.
struct tagAPPLYTEXTS {
    const char* noData;
    const char* notSuccessful;
    const char* notRun;
    const char* notUndoable;
    const char* prompt;
};

bool MayApply(const tagAPPLYTEXTS& t, bool fromCompare)
{
    if (!GetExternalNets()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", t.noData);
        return false;
    }
    if (!GetEnvironment().NetCompareOk &&
        ShowMessage(MsgYesNo | MsgIconWarning, "Warning", fromCompare ? t.notSuccessful : t.notRun) != IdYes)
        return false;
    if (!NlcMacroRunning() && ShowMessage(MsgYesNo | MsgIconWarning, "Warning", t.notUndoable) != IdYes)
        return false;
    return true;
}

template <class Work>
void ApplyUnderPrompt(const tagAPPLYTEXTS& t, bool fromCompare, Work work)
{
    if (!fromCompare)
        SetPrompt("Netlist", nullptr);
    SetPromptText(t.prompt);
    SetBusy(true, false);
    try {
        work();
    } catch (...) {
        SetBusy(false, false);
        SetPromptText("");
        throw;
    }
    SetBusy(false, false);
    SetPromptText("");
    if (!fromCompare)
        SetPrompt(nullptr, nullptr);
}

}  // namespace

INetlistCompareSource& ProgramNetlistCompareSource()
{
    static CProgramNetlistCompareSource source;
    return source;
}

std::vector<STRID> CollectErrorNets()
{
    std::vector<STRID> out;
    CAnalysisResults& results = AnalysisResults();
    for (const CAnalysisErrorRun* run : results.runs)
        for (const CAnalysisPass* pass : run->Passes())
            CollectFromErrors(pass->Errors(), out);
    const STRID netIdProp = StringId("NetID");
    for (const CAnalysisErrorList* list : results.lists)
        if (list->HasProperty(netIdProp))
            CollectFromErrors(*list, out);
    return out;
}

void CExternalNets::ApplyNetNames()
{
    CLayerTable* table = m_table;
    if (!table)
        return;
    const std::vector<STRID> errorNets = CollectErrorNets();
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        if (!LayerHasData(layer) || !(layer->IsCopperLayer() || layer->IsNCLayer()))
            continue;
        layer->ResetBrowser(true);
        while (CDbItem* item = layer->BrowseNext()) {
            const uint64_t net = item->GetNet();
            if (net == 0 || NamedByError(errorNets, net))
                continue;
            if (const CExternalNet* ext = ExternalNetOf(*this, static_cast<STRID>(net))) {
                item->SetNet(ext->name);
                layer->modified = 1;
            }
        }
    }
    // The net list follows the items: a net an error names keeps its name there too.
    if (CNetList* list = FindNets(*table))
        for (const auto& entry : list->Nets()) {
            if (entry->net == 0 || NamedByError(errorNets, entry->net))
                continue;
            if (const CExternalNet* ext = ExternalNetOf(*this, static_cast<STRID>(entry->net)))
                entry->net = ext->name;
        }
}

void CExternalNets::ApplyNetData()
{
    CLayerTable* table = m_table;
    if (!table)
        return;
    const std::vector<STRID> errorNets = CollectErrorNets();
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        if (!LayerHasData(layer) || !layer->IsCopperLayer())
            continue;
        const int side = layer->Type == LT_TOP ? 1 : layer->Type == LT_BOTTOM ? 3 : 0;
        layer->ResetBrowser(true);
        while (CDbItem* item = layer->BrowseNext()) {
            const uint64_t net = item->GetNet();
            if (item->GetType() != ITEM_FLASH || net == 0 || NamedByError(errorNets, net))
                continue;
            // Names applied first leave the pad on its external net's own name.
            const CExternalNet* ext = ExternalNetOf(*this, static_cast<STRID>(net));
            if (!ext)
                ext = FindNet(static_cast<STRID>(net));
            // A pad of no external net keeps the user data it has: applying cannot be undone.
            if (!ext)
                continue;
            const CExternalNetPt* pt = ext->FindPtForItem(item->GetLocation(), side, *item);
            item->SetUserData(pt ? StringId(pt->GetRefPin()) : ext->name);
            layer->modified = 1;
        }
    }
}

bool ApplyExternalNetNames(bool fromCompare)
{
    static const tagAPPLYTEXTS texts{
        "No External Net data; cannot apply net names.\nImport IPC-D-356(A) data and perform netlist compare first.",
        "Netlist compare was not successful\nApply net names anyway?.",
        "Netlist compare has not been run or was not successful\nApply net names anyway?.",
        "Applying external net names is not undoable.\nContinue?",
        "Applying external net names...",
    };
    if (!MayApply(texts, fromCompare))
        return false;
    ApplyUnderPrompt(texts, fromCompare, [] {
        GetExternalNets()->ApplyNetNames();
        MarkAnalysisResultsChanged();
        UpdateNavigatorNets();
    });
    return true;
}

bool ApplyExternalNetData(bool fromCompare)
{
    static const tagAPPLYTEXTS texts{
        "No External Net data; cannot apply net data.\nImport IPC-D-356(A) data and perform netlist compare first.",
        "Netlist compare was not successful\nApply net data to UserData anyway?.",
        "Netlist compare has not been run or was not successful\nApply net data to UserData anyway?.",
        "Applying external net data to UserData is not undoable.\nContinue?",
        "Applying external net data to UserData fields...",
    };
    if (!MayApply(texts, fromCompare))
        return false;
    ApplyUnderPrompt(texts, fromCompare, [] { GetExternalNets()->ApplyNetData(); });
    return true;
}

bool RunNetlistCompare(tagNLCAPPLIED* applied)
{
    if (applied)
        *applied = tagNLCAPPLIED{};
    const bool macro = NlcMacroRunning();
    if (!GetExternalNets()) {
        if (!macro)
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        "No External Net data; cannot perform netlist compare.\nImport IPC-D-356(A) data first.");
        AddLogLine("No External Net data; cannot perform netlist compare. Import IPC-D-356(A) data first.",
                   LOG_WARNING);
        return false;
    }
    const tagNLCSETTINGS& s = CommandSettingsRecords().NetlistCompare;
    AddTimedLogLine("Begin Netlist Comparison", LOG_INFORMATION);
    SetPrompt(kNlcTitle, "working...");
    SetBusy(true, false);

    CAnalysisSetup setup;
    setup.maxErrors = kNlcMaxErrors;
    auto* pass = new CAnalysisPass(false);
    pass->name = StringId(kNlcTitle);
    const struct {
        int type;
        bool on;
    } checks[] = {{104, s.Shorts}, {105, s.Opens}, {106, s.NoCopper}, {107, s.NoExternalNets}, {108, s.PadSizeDifference}};
    for (const auto& c : checks) {
        CAnalysisCheck* check = CreateAnalysisCheck(c.type, true);
        if (!check)
            continue;
        check->selected = c.on ? 1 : 0;
        pass->AppendCheck(check);
    }
    setup.AppendPass(pass);
    setup.startTime = CurrentTime();

    if (!RunNetlistChecks(setup)) {
        AddLogLine("Netlist Compare Aborted.", LOG_INFORMATION);
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
        GetEnvironment().NetCompareOk = false;
        return false;
    }
    setup.stopTime = CurrentTime();
    SetPromptText("");
    SetBusy(false, false);

    if (pass->GetErrorCount() > 0) {
        for (const auto& c : checks) {
            CAnalysisCheck* check = pass->FindCheck(c.type);
            if (check && check->selected && check->IsActive()) {
                // The short check makes error type 105 and the open check 104.
                const int errorType = c.type == 104 ? 105 : c.type == 105 ? 104 : c.type;
                AddLogLine(NlcFormatName("%s: %d errors.", check->GetName(), pass->CountErrorsOfType(errorType)),
                           LOG_WARNING);
            } else {
                AddLogLine(NlcFormatName("%s: disabled.", check ? check->GetName() : CheckTypeName(c.type).c_str()),
                           LOG_INFORMATION);
            }
        }
        auto list = std::make_unique<CAnalysisErrorList>(pass->Errors().Errors());
        list->name = StringId(kNlcTitle);
        list->listKind = kNlcListKind;
        list->startTime = setup.startTime;
        list->stopTime = setup.stopTime;
        const CLayerTable* table = GetLayerTable();
        list->SetProperty(StringId("NetID"),
                          StringId(NlcFormat("0x%x", table ? static_cast<int>(table->netId) : 0)));
        CAnalysisResults& results = AnalysisResults();
        const int ignored = RemoveIgnoredMatches(results, *list);
        const int total = list->GetCount();
        AddAnalysisErrorList(results, list.release());
        AddLogLine(ignored > 0 ? NlcFormat("Total errors: %d, Ignored errors: %d.", total, ignored)
                               : NlcFormat("Total errors: %d.", total),
                   LOG_WARNING);
        if (!macro)
            ShowMessage(MsgOk | MsgIconInformation, kNlcTitle,
                        ignored > 0
                            ? NlcFormat("%d error(s) found, %d error(s) ignored.\n\nUse Navigator to View errors.",
                                        total, ignored)
                            : NlcFormat("%d error(s) found.\n\nUse Navigator to View errors.", total));
    } else {
        AddLogLine("No errors found.", LOG_INFORMATION);
        if (!macro)
            ShowMessage(MsgOk | MsgIconInformation, kNlcTitle, "No errors found.");
    }
    AddTimedLogLine("End Netlist Comparison", LOG_INFORMATION);

    const bool names = s.AssignNetNames && ApplyExternalNetNames(true);
    const bool data = s.AssignUserData && ApplyExternalNetData(true);
    if (applied)
        *applied = tagNLCAPPLIED{names, data};
    if (s.AddTestPoints)
        CreateTestPointsFromExtNets(-1);
    // The External Nets branch names each net's internal net, which this run has just matched.
    UpdateNavigatorExternalNets();
    SetPromptText("");
    return true;
}
