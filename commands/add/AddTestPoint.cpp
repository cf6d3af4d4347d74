/*
 * Adds test points to one side's test-point layer, at a picked flash or at the flashes of a picked
 * net. PrepareAddTestPoints checks the layers, the dialog writes method and side to the stored
 * settings, and BeginAddTestPoints puts the side's signal layer into the session state.
 * AddTestPointAt then serves each pick and sums the count, which EndAddTestPointRun returns and
 * clears. While the signal layer is null, before a run and after it, a pick adds nothing. The test
 * layer is looked up anew at each pick, so the side must not change during a run.
 */
#include "commands/add/AddTestPoint.h"

#include <algorithm>
#include <vector>

#include "analysis/AnalysisView.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "platform/UiPort.h"

namespace {

constexpr int kAtpZoomMargin = 254000;  // 0.1 in

bool AtpMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

void AtpWarn(const char* text)
{
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

const TestSideSettings& AtpSide(const tagTESTPOINTSETTINGS& s, bool top) { return top ? s.Top : s.Bottom; }

// The items of the signal layer at the point, of the kinds given, in pick order.
std::vector<CDbItem*> AtpItemsAt(CLayer& layer, const TPt<int>& point, std::initializer_list<int> kinds)
{
    CDbBrowse browse(&layer, true);
    browse.SetKinds(kinds);
    browse.allDCodes = 1;
    browse.allTools = 1;
    CDbSelectedList found;
    browse.PickScan(point, &found, false);
    std::vector<CDbItem*> out;
    // Slots without a live item and items of other layers are left out, so callers can use the
    // pointers without testing them.
    for (const CDbSelectedItem& s : found)
        if (s.slot && s.slot->HasLiveItem() && s.slot->item->GetLayer() == &layer)
            out.push_back(s.slot->item);
    return out;
}

// The net shown before the question: its items highlighted, the view zoomed to them with a
// 0.1 inch margin unless they fill 40 per cent of it; afterwards the highlight goes and the view
// is redrawn. True for Yes.
bool AtpConfirmNet(std::vector<CDbItem*>& items, const TRct<int>& extents)
{
    IHighlights& highlights = Highlights();
    IAnalysisView& view = AnalysisView();
    // The highlight gets the address of items, so the vector must stay alive and unchanged until
    // the removal below. With a negative slot the question is still asked, and the highlight calls
    // are skipped.
    const int slot =
        highlights.AddHighlightProc(highlights.StandardProc(HighlightKind::ItemPtrList), &items, &QueryHighlightColor());
    if (RectFillsView(extents, 40)) {
        if (slot >= 0)
            highlights.CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    } else {
        TRct<int> grown = extents;
        grown.Inflate(kAtpZoomMargin);
        view.SetViewWindow(grown);
    }
    const bool yes =
        ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Add test points to all flashes of the selected net?") == IdYes;
    if (slot >= 0)
        highlights.RemoveHighlightProc(slot);
    view.AutoRedraw();
    return yes;
}

}  // namespace

tagADDTESTPOINT& AddTestPointState()
{
    static CSessionValue<tagADDTESTPOINT> state(SessionTier::Commands, "commands.addTestPoint");
    return *state;
}

bool TestPointLayersReady(const CLayerTable& table, const tagTESTPOINTSETTINGS& settings)
{
    // A side that is not active is passed over, so with both inactive the answer is true.
    for (const TestSideSettings* side : {&settings.Top, &settings.Bottom}) {
        if (!side->Active)
            continue;
        const int n = side->GetTargetLayer();
        if (!table.IsValidLayer(n, false) || table.GetLayer(n)->IsEmpty(true)) {
            ReportError("Test Point layer not previously generated or is empty.", -3);
            return false;
        }
    }
    return true;
}

bool PrepareAddTestPoints(const CLayerTable& table, bool macroEditor)
{
    tagTESTPOINTSETTINGS& settings = DefaultRecords().TestPoints;
    // The macro editor skips this test, so there the layer chosen below need not exist.
    if (!macroEditor && !TestPointLayersReady(table, settings))
        return false;
    // Top wins when both sides are active, and Bottom is taken when neither is. settings is a
    // reference, so the choice is written to the stored record.
    if (!table.IsValidLayer(settings.Layer, false))
        settings.Layer = settings.Top.Active ? settings.Top.GetTargetLayer() : settings.Bottom.GetTargetLayer();
    return true;
}

CTPAddDlg::CTPAddDlg(const CLayerTable& table)
{
    tagTESTPOINTSETTINGS& settings = DefaultRecords().TestPoints;
    byFlash = (settings.Options & kTestPointByFlash) != 0;
    // Layer numbers count from 0 but are shown from 1: layer 2 appears as "L3:" and its name.
    auto name = [&table](int n, bool& defined) {
        defined = table.IsValidLayer(n, false);
        return defined ? "L" + std::to_string(n + 1) + ":" + table.GetLayer(n)->GetName() : std::string("Undefined");
    };
    topLayerName = name(settings.Top.GetTargetLayer(), topLayerDefined);
    bottomLayerName = name(settings.Bottom.GetTargetLayer(), bottomLayerDefined);
    const int current = settings.Layer;
    // The tests for 0 or more keep a negative stored layer from matching a side whose target is
    // negative as well. If both sides share a target, top is checked.
    if (current >= 0 && current == settings.Top.GetTargetLayer())
        top = true;
    else if (current >= 0 && current == settings.Bottom.GetTargetLayer())
        bottom = true;
    else if (const TestSideSettings* side = FirstActiveSide(table, settings))
        (side == &settings.Top ? top : bottom) = true;
}

void CTPAddDlg::Ok()
{
    tagTESTPOINTSETTINGS& settings = DefaultRecords().TestPoints;
    // Changes the one option bit and keeps the others. With neither side checked, bottom is false,
    // so SetCurrentTestSide gets the same value as for top.
    settings.Options = byFlash ? (settings.Options | kTestPointByFlash) : (settings.Options & ~kTestPointByFlash);
    SetCurrentTestSide(settings, bottom);
}

bool AddTestPointsByFlash() { return (DefaultRecords().TestPoints.Options & kTestPointByFlash) != 0; }

bool AddTestPointsOnTop() { return !CurrentTestSideIsBottom(DefaultRecords().TestPoints); }

CLayer* AddTestPointLayer(CLayerTable& table, const tagTESTPOINTSETTINGS& settings)
{
    const int n = AtpSide(settings, AddTestPointsOnTop()).GetTargetLayer();
    return table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
}

bool BeginAddTestPoints(CLayerTable& table)
{
    tagADDTESTPOINT& s = AddTestPointState();
    s.signal = AddTestPointsOnTop() ? table.GetTopLayer() : table.GetBottomLayer();
    s.count = 0;
    return s.signal != nullptr;
}

int AddTestPointAtFlash(CLayerTable& table, const TPt<int>& point)
{
    tagADDTESTPOINT& s = AddTestPointState();
    CLayer* testLayer = AddTestPointLayer(table, DefaultRecords().TestPoints);
    if (!s.signal || !testLayer)
        return 0;
    const std::vector<CDbItem*> found = AtpItemsAt(*s.signal, point, {ITEM_FLASH});
    if (found.empty())
        return 0;
    CDbItem* flash = found.front();
    if (flash->GetType() != ITEM_FLASH) {
        AtpWarn("No flash at selected point.");
        return 0;
    }
    // Keeps a flash from getting a second test point when it is picked again.
    if (testLayer->HasTestPoint(flash)) {
        AtpWarn("Flash at selected point has a test point.");
        return 0;
    }
    const CApertureList* apertures = table.GetApertureList();
    const int d = flash->GetDCodeValue();
    // The smaller side of the aperture, so 60 by 100 gives 60; without an aperture list the size
    // is 0.
    const int size = apertures ? std::min(apertures->GetWidth(d), apertures->GetHeight(d)) : 0;
    return testLayer->AddTestPoint(flash, flash->GetLocation(), size) ? 1 : 0;
}

int AddTestPointsForNet(CLayerTable& table, const TPt<int>& point)
{
    tagADDTESTPOINT& s = AddTestPointState();
    const tagTESTPOINTSETTINGS& settings = DefaultRecords().TestPoints;
    CLayer* testLayer = AddTestPointLayer(table, settings);
    if (!s.signal || !testLayer)
        return 0;
    const std::vector<CDbItem*> found =
        AtpItemsAt(*s.signal, point, {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT});
    if (found.empty())
        return 0;
    const bool macro = AtpMacroRunning();
    // The first item in pick order decides the net, and 0 counts as no net.
    const uint64_t net = found.front()->GetNet();
    if (!net) {
        if (!macro)
            AtpWarn("Selected item is not a member of a net.");
        return 0;
    }
    int flashes = 0;
    std::vector<CDbItem*> netItems, open;
    TRct<int> extents;
    // One walk gathers the net's items for the highlight, their joint extents for the zoom, and in
    // open the flashes still without a test point. flashes is counted apart so that a net without
    // flashes and a net whose flashes are all served get different warnings. With 5 flashes, 2 of
    // them served, flashes is 5 and open holds 3.
    for (int64_t i = 0, n = s.signal->GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = s.signal->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetNet() != net)
            continue;
        const int type = slot->item->GetType();
        if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY && type != ITEM_TEXT)
            continue;
        // The first item sets the extents, so the default rectangle is never merged into them.
        if (netItems.empty())
            extents = slot->item->GetExtents();
        else
            extents.Cover(slot->item->GetExtents());
        netItems.push_back(slot->item);
        if (type != ITEM_FLASH)
            continue;
        ++flashes;
        if (!testLayer->HasTestPoint(slot->item))
            open.push_back(slot->item);
    }
    if (netItems.empty() || flashes == 0) {
        if (!macro)
            AtpWarn("Selected net does not have any flashes, unable to create test points.");
        return 0;
    }
    if (open.empty()) {
        if (!macro)
            AtpWarn("All flashes on the selected net have test points.");
        return 0;
    }
    // Comes after the refusals above, so the user is asked when at least one flash still lacks a
    // test point.
    if (!macro && !AtpConfirmNet(netItems, extents))
        return 0;
    std::vector<TPt<int>> at;
    std::vector<int> size;
    // ok, at and size are read with the index of open, so open must not be reordered or filtered
    // after this call. A flash whose ok entry is false is passed over.
    const std::vector<bool> ok = FindProbeLocations(table, AtpSide(settings, AddTestPointsOnTop()), open, at, size);
    int added = 0;
    for (size_t i = 0; i < open.size(); ++i)
        if (ok[i] && testLayer->AddTestPoint(open[i], at[i], size[i]))
            ++added;
    if (added == 0 && !macro)
        AtpWarn("No test points created, the flashes are inaccessible due to solder mask coverage.");
    return added;
}

int AddTestPointAt(CLayerTable& table, const TPt<int>& point)
{
    tagADDTESTPOINT& s = AddTestPointState();
    // Both methods return the number added, 0 on a refusal, so the sum needs no separate failure
    // case.
    const int n = AddTestPointsByFlash() ? AddTestPointAtFlash(table, point) : AddTestPointsForNet(table, point);
    s.count += n;
    return n;
}

int EndAddTestPointRun()
{
    tagADDTESTPOINT& s = AddTestPointState();
    // Copied before the reset, because s refers to the stored state itself.
    const int count = s.count;
    s.signal = nullptr;
    s.count = 0;
    return count;
}
