#include "shell/QueryNetCommand.h"

#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/CandidateChoice.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/ViewSwitches.h"
#include "shell/WindowDialogs.h"
#include "view/NetQuery.h"
#include "view/QueryDialogs.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdQueryExtents = 2120;
constexpr int kCmdQueryNet = 2180;
constexpr int kCmdQueryUserData = 2190;
// Every type but the instances and the NC-only kinds; layer mask 1573848.
constexpr unsigned kQueryNetLayerMask = 1573848;

std::vector<int> QueryNetKinds()
{
    return CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT});
}

void ShowHighlightsWhenHidden()
{
    if (GetDesignEnv().DesignLoaded && !GetDesignEnv().Highlights)
        ToggleHighlightsView();
}

bool NetLayerOf(const CDbItem& item)
{
    CLayerTable* design = GetLayerTable();
    const int n = item.GetLayerNumber();
    if (!design || !design->IsValidLayer(n, false))
        return false;
    const CLayer* layer = design->GetLayer(n);
    return layer && (layer->IsCopperLayer() || layer->Type == LT_NC);
}

}  // namespace

int StartQueryNet(std::intptr_t)
{
    ClearNetHighlights();
    tagNETRING& ring = NetRing();
    if (ring.colour == -1)
        ring.colour = QueryHighlightColor();
    ring.highlighted = false;
    ring.index = -1;
    CQueryNetDialog& dialog = OpenQueryNetDialog();
    dialog.SetCloser([] {
        EndQueryNet(0);
        DropActiveCommand();
    });
    if (IWindowDialogs* windows = WindowDialogs())
        windows->OpenQueryNet(dialog);
    ShowHighlightsWhenHidden();
    SetActiveCommand(EndQueryNet, 0, StartQueryNet, 0);
    SetDrawingWndProc(QueryNetViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetPrompt("Query Net", "select net...");
    SetCurrentCommand(kCmdQueryNet);
    return 1;
}

void EndQueryNet(std::intptr_t)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    if (!QueryNetDialog())
        return;
    // The window saves its position into the model as it closes.
    if (IWindowDialogs* windows = WindowDialogs())
        windows->CloseQueryNet();
    CloseQueryNetDialog();
}

int PickNet(int x, int y)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    RefreshAllGrids(design);
    CDbBrowse browse(CurrentSelectFilter());
    browse.owner = design;
    CDbSelectedList found;
    browse.PickScan(TPt<int>(x, y), &found, false);
    // The first item of each net, in pick order.
    CDbSelectedList nets;
    std::vector<uint64_t> seen;
    for (const CDbSelectedItem& s : found) {
        const CDbItem* item = s.slot && s.slot->HasLiveItem() ? s.slot->item : nullptr;
        if (!item || !item->GetNet() || !NetLayerOf(*item))
            continue;
        if (std::find(seen.begin(), seen.end(), item->GetNet()) != seen.end())
            continue;
        seen.push_back(item->GetNet());
        nets.push_back(s);
    }
    if (nets.empty())
        return 0;
    // With several nets the user chooses one; Cancel picks none.
    const int chosen = nets.size() > 1 ? CandidateChoice().ChooseCandidate(nets) : 0;
    if (chosen < 0 || chosen >= static_cast<int>(nets.size()))
        return 0;
    const uint64_t net = nets[static_cast<size_t>(chosen)].slot->item->GetNet();
    const int count = HighlightNet(net, {}, true);
    SetNetDialogNet(net, nullptr);
    SetPromptText("select net...");
    return count;
}

int QueryNetViewInput(const tagVIEWEVENT& event)
{
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        const tagDESIGNENV& env = GetDesignEnv();
        const TPt<int> point = event.message == kMsgTypedPoint ? TPt<int>(env.AbsCoords.x, env.AbsCoords.y)
                                                               : PixelToWorld(event.x, event.y, true);
        PickNet(point.x, point.y);
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        // The first cancel takes the highlighted nets away; the next ends the command.
        if (NetRing().highlighted) {
            ClearNetQuery(true);
            RunViewOperation(ViewOp::Redraw);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    return ProgramDrawingInput(event);
}

int StartQueryUserData(std::intptr_t)
{
    ClearUserDataHighlights();
    tagNETRING& ring = UserDataRing();
    if (ring.colour == -1)
        ring.colour = QueryHighlightColor();
    ring.highlighted = false;
    ring.index = -1;
    CQueryUserDataDialog& dialog = OpenQueryUserDataDialog();
    dialog.SetCloser([] {
        EndQueryUserData(0);
        DropActiveCommand();
    });
    if (IWindowDialogs* windows = WindowDialogs())
        windows->OpenQueryUserData(dialog);
    ShowHighlightsWhenHidden();
    SetActiveCommand(EndQueryUserData, 0, nullptr, 0);
    SetPrompt("Query User Data", "");
    SetCurrentCommand(kCmdQueryUserData);
    return 1;
}

void EndQueryUserData(std::intptr_t)
{
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    if (!QueryUserDataDialog())
        return;
    if (IWindowDialogs* windows = WindowDialogs())
        windows->CloseQueryUserData();
    CloseQueryUserDataDialog();
}

void RegisterQueryNetCommands()
{
    RegisterCommandOperation(kCmdQueryNet, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        if (!ShowSelectFilter(CurrentSelectFilter(), "Query Net", kSelectItem, QueryNetKinds(), kQueryNetLayerMask,
                              IsRecordingOnly(), false))
            return;
        StartQueryNet(0);
    });
    RegisterCommandOperation(kCmdQueryUserData, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        StartQueryUserData(0);
    });
    RegisterCommandOperation(kCmdQueryExtents, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        CQueryExtentsDialog dialog;
        dialog.Fill();
        if (IWindowDialogs* windows = WindowDialogs())
            windows->ShowQueryExtents(dialog);
    });
}
