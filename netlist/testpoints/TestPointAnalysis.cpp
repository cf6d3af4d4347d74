/*
 * Checks whether the nets reached by flashes on the outer copper layers have enough test points,
 * and can add missing ones. RunTestPointAnalysis walks the top and bottom copper, gathers a tally
 * for each net met there, and has ClassifyTestPoints turn each tally into errors. While it runs,
 * the scratch pointer of a net leads to its tally, so that field must not be used by other code
 * meanwhile. The errors left after removing the ignored ones go to the shared analysis results,
 * and their count becomes the return value and the macro status. The fix object is separate and
 * places probes on the flashes it is given.
 */
#include "netlist/testpoints/TestPointAnalysis.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "analysis/TestPointFix.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "platform/UiPort.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "netlist/NetlistCheck.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "netshared/NetList.h"

namespace {

bool TpaMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

void TpaWarn(const char* text)
{
    AddLogLine(text, LOG_WARNING);
    if (!TpaMacroRunning())
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

void TpaReport(const std::string& text)
{
    AddLogLine("Test Point Analysis: " + text, LOG_INFORMATION);
    if (!TpaMacroRunning())
        ShowMessage(MsgOk | MsgIconWarning, "Test Point Analysis", text);
}

// The run's own record per net: the tally and the distinct centres met on each side.
struct TpaNetTally {
    // Collecting fills present and count; positions and sameCentre are worked out from the centres
    // once both sides have been read.
    TestPointTally tally;
    std::vector<TPt<int>> centres[2];
};

void TpaCollectSide(CLayer& copper, int side, CNetList& nets, std::unordered_map<COneNet*, TpaNetTally>& tallies)
{
    for (int64_t i = 0, n = copper.GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = copper.GetSlot(i);
        if (!slot || !slot->item || slot->IsDeleted() || slot->item->GetType() != ITEM_FLASH)
            continue;
        CheckAbort();
        CDbItem* flash = slot->item;
        // Flashes without a net, or with a net the list doesn't know, take no part in the
        // analysis.
        COneNet* net = flash->GetNet() ? nets.FindByName(static_cast<STRID>(flash->GetNet())) : nullptr;
        if (!net)
            continue;
        TpaNetTally& t = tallies[net];
        // Pointers to elements of an unordered_map stay valid when it grows, so the address can be
        // kept while further nets are added.
        net->scratch = &t;
        t.tally.present[side] = true;
        const TPt<int> c = flash->GetLocation();
        bool known = false;
        // Stacked flashes with the same centre are one position for a probe, so a centre is stored
        // once per side.
        for (const TPt<int>& p : t.centres[side])
            if (p.x == c.x && p.y == c.y) {
                known = true;
                break;
            }
        if (!known)
            t.centres[side].push_back(c);
        // Counts flashes, not centres: two stacked flashes that both have a test point add 2.
        if (HasTestPoint(flash))
            ++t.tally.count[side];
    }
}

bool TpaLayerHasItems(CLayerTable& table, int number)
{
    if (number < 0 || !table.IsValidLayer(number, false))
        return false;
    CLayer* layer = table.GetLayer(number);
    for (int64_t i = 0, n = layer ? layer->GetSlotCount() : 0; i < n; ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->item && !slot->IsDeleted())
            return true;
    }
    return false;
}

class CProgramTestPointFix final : public ITestPointFix {
public:
    int AddTestPoints(CLayerTable& table, bool top, const std::vector<CDbItem*>& flashes) override
    {
        const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
        const TestSideSettings& side = top ? tp.Top : tp.Bottom;
        const int number = side.GetTargetLayer();
        if (number < 0 || !table.IsValidLayer(number, false))
            return 0;
        CLayer* testLayer = table.GetLayer(number);
        std::vector<TPt<int>> at;
        std::vector<int> size;
        // The three results are read by the index of the flash, so they have to stay parallel to
        // flashes.
        const std::vector<bool> found = FindProbeLocations(table, side, flashes, at, size);
        int added = 0;
        for (std::size_t i = 0; i < flashes.size(); ++i)
            if (found[i] && testLayer->AddTestPoint(flashes[i], at[i], size[i]))
                ++added;
        return added;
    }
};

}  // namespace

// The errors are made with new and handed over as raw pointers, so the caller must take charge of
// them.
std::vector<CAnalysisError*> ClassifyTestPoints(const TestPointTally& t, bool doubleSided, unsigned long long net)
{
    std::vector<CAnalysisError*> out;
    const STRID name = static_cast<STRID>(net);
    if (!doubleSided) {
        // Each side is judged by itself: three centres on top with one test point give a "too few"
        // error for the top, while one centre with one point is enough.
        for (int s = 0; s < 2; ++s) {
            if (!t.present[s])
                continue;
            if (t.count[s] == 0 && t.positions[s] > 0)
                out.push_back(new CTPMissing(s == 0, s == 1, name));
            else if (t.count[s] == 1 && t.positions[s] >= 2)
                out.push_back(new CTPTooFew(s == 0, s == 1, name));
        }
        return out;
    }
    // Both sides are added up here. One test point is enough for a single position, or for one
    // centre on each side at the same place, as with a pad that goes through the board. Two
    // centres at different places with one point give "too few"; two points or more give no error.
    const int n = t.count[0] + t.count[1];
    const int p = t.positions[0] + t.positions[1];
    if (n == 0 && p > 0)
        out.push_back(new CTPMissing(true, true, name));
    else if (n == 1 && p != 1 && !(p == 2 && t.positions[0] == 1 && t.positions[1] == 1 && t.sameCentre))
        out.push_back(new CTPTooFew(true, true, name));
    return out;
}

int RunTestPointAnalysis(CLayerTable& table, const std::function<void()>& started)
{
    const bool macro = TpaMacroRunning();
    if (!EnsureNetlist(table, 2642, true, macro ? 1 : -1, false)) {
        TpaWarn("Net lists must exist before test point analysis may be done.\n");
        return 0;
    }
    CLayer* copper[2] = {table.GetTopLayer(), table.GetBottomLayer()};
    if (!copper[0] && !copper[1]) {
        TpaWarn("Top or bottom layer must exist, insure layers are tagged properly.\n");
        return 0;
    }
    // Called only once the checks have passed, so a caller can tell a real start from a refusal.
    // An empty function is allowed.
    if (started)
        started();
    SetBusy(true, false);
    SetPrompt("Test Point Analysis", "working...");

    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId("Test Point Analysis");
    list->startTime = std::time(nullptr);
    BeginAbortCheck(true);
    CNetList& nets = GetNets(table);
    std::unordered_map<COneNet*, TpaNetTally> tallies;
    bool anyTestPoint = false;
    const bool ok = RunWithStandardCatch("test point analysis", [&] {
        // The loop below takes any pointer that isn't null for a tally of this run, so leftovers
        // must be cleared first.
        for (const auto& net : nets.Nets())
            net->scratch = nullptr;
        for (int s = 0; s < 2; ++s)
            if (copper[s])
                TpaCollectSide(*copper[s], s, nets, tallies);
        const bool doubleSided = (DefaultRecords().TestPoints.Options & kTestPointDoubleSided) != 0;
        // Going through the net list instead of the hash map keeps the errors in net order.
        for (const auto& net : nets.Nets()) {
            auto* t = static_cast<TpaNetTally*>(net->scratch);
            if (!t)
                continue;
            CheckAbort();
            for (int s = 0; s < 2; ++s)
                t->tally.positions[s] = static_cast<int>(t->centres[s].size());
            // Needs exactly one centre on each side, and the two must match in both coordinates.
            t->tally.sameCentre = t->centres[0].size() == 1 && t->centres[1].size() == 1 &&
                                  t->centres[0][0].x == t->centres[1][0].x && t->centres[0][0].y == t->centres[1][0].y;
            if (t->tally.count[0] + t->tally.count[1] > 0)
                anyTestPoint = true;
            for (CAnalysisError* e : ClassifyTestPoints(t->tally, doubleSided, net->net))
                list->Append(e);
        }
    });
    // Runs after a failed pass too, and before the tallies are destroyed, so no net keeps a
    // pointer to a freed tally.
    for (const auto& net : nets.Nets())
        net->scratch = nullptr;
    tallies.clear();
    EndAbortCheck();
    SetBusy(false, false);

    int result = 0;
    if (!ok) {
        list.reset();
    } else if (!anyTestPoint) {
        // With no test point on any net, a single message replaces a "missing" error for each of
        // them.
        list.reset();
        const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
        // Items on the test layers without a flash that has a test point are reported as coming
        // from an earlier version.
        const bool earlier = TpaLayerHasItems(table, tp.Top.GetTargetLayer()) ||
                             TpaLayerHasItems(table, tp.Bottom.GetTargetLayer());
        TpaReport(earlier ? "Earlier version test points, test points must be regenerated for analysis.\n"
                          : "No test points, generate test points before running analysis.\n");
    } else if (list->IsEmpty()) {
        list.reset();
        TpaReport("No errors found.\n");
    } else {
        list->stopTime = std::time(nullptr);
        CAnalysisResults& results = AnalysisResults();
        // Ignored errors are removed before counting. If that removes all of them, the list is
        // still added and the message reads "0 errors found" with the ignored count.
        const int ignored = RemoveIgnoredMatches(results, *list);
        result = list->GetCount();
        AddAnalysisErrorList(results, list.release());
        MarkAnalysisResultsChanged();
        char text[128];
        if (ignored > 0)
            std::snprintf(text, sizeof text, "%d errors found, %d errors ignored.\n", result, ignored);
        else
            std::snprintf(text, sizeof text, "%d errors found.\n", result);
        TpaReport(text);
    }
    // 0 also stands for a run that failed or found no test points, not just for one without
    // errors.
    MacroLibrary().SetStatus(static_cast<double>(result));
    SetPrompt(nullptr, nullptr);
    return result;
}

ITestPointFix& ProgramTestPointFix()
{
    // Created on the first call and kept until the program ends, so the reference stays valid; the
    // object holds no data of its own.
    static CProgramTestPointFix fix;
    return fix;
}
