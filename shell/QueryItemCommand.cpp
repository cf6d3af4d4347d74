#include "shell/QueryItemCommand.h"

#include <charconv>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ItemQuery.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdQueryItem = 2140;
constexpr unsigned kQueryLayerMask = 0x6FFFFC8;
constexpr int kKeyG = 'G', kKeyN = 'N', kKeyP = 'P';
constexpr size_t kSequenceTextLimit = 24;

std::vector<int> QueryKinds()
{
    return CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT,
                                         ITEM_INSTANCE, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH,
                                         ITEM_MILL_CIRCLE});
}

// The first layer the selection filter wants; -1 when none.
int FirstFilterLayer()
{
    const CSelectFilter& f = CurrentSelectFilter();
    for (size_t i = 0; i < f.layers.size(); ++i)
        if (f.layers[i])
            return static_cast<int>(i);
    return -1;
}

void GoTo()
{
    const auto text = PromptForString("Query Item", "Enter item sequence number", "", kSequenceTextLimit);
    if (!text)
        return;
    const std::optional<int64_t> index = ParseSequenceNumber(*text);
    if (!index)
        return;
    const int layer = QueryTargetLayer() >= 0 ? QueryTargetLayer() : FirstFilterLayer();
    CLayerTable* design = GetLayerTable();
    if (!design || !design->IsValidLayer(layer, false))
        return;
    PickQueryItem(QueryPick::GoTo, {}, *index, layer, nullptr);
}

}  // namespace

std::optional<int64_t> ParseSequenceNumber(std::string_view text)
{
    text = text.substr(0, kSequenceTextLimit);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

int StartQueryItem(std::intptr_t restart)
{
    ResetQueryTarget();
    SetActiveCommand(EndQueryItem, 0, StartQueryItem, 1);
    SetDrawingWndProc(QueryItemViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    if (!restart) {
        SetQueryItemRunning(true);
        PropertiesBar().Clear(true);
        PropertiesBar().Show();
    }
    SetPrompt("Query Item", "select item...(N)ext, (P)rev, (G)oto");
    SetCurrentCommand(kCmdQueryItem);
    return 1;
}

void EndQueryItem(std::intptr_t argument)
{
    if (GetDesignEnv().DesignLoaded)
        ClearItemQuery();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (argument != kEndStepFinished) {
        SetQueryItemRunning(false);
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
        RunViewOperation(ViewOp::Redraw);
    }
}

int QueryItemViewInput(const tagVIEWEVENT& event)
{
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        const tagDESIGNENV& env = GetDesignEnv();
        const TPt<int> point = event.message == kMsgTypedPoint ? TPt<int>(env.AbsCoords.x, env.AbsCoords.y)
                                                               : PixelToWorld(event.x, event.y, true);
        PickQueryItem(QueryPick::AtPoint, point, 0, 0, nullptr);
        return 0;
    }
    if (event.message == kMsgKeyDown && !(event.modifiers & (kModShift | kModCtrl | kModAlt))) {
        const int key = event.key >= 'a' && event.key <= 'z' ? event.key - 'a' + 'A' : event.key;
        if (key == kKeyG) {
            GoTo();
            return 0;
        }
        if (key == kKeyN || key == kKeyP) {
            if (QueryTargetLayer() >= 0)
                PickQueryItem(key == kKeyN ? QueryPick::Next : QueryPick::Previous, {}, QueryTargetIndex(),
                              QueryTargetLayer(), nullptr);
            return 0;
        }
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void RegisterQueryItemCommand()
{
    RegisterCommandOperation(kCmdQueryItem, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        if (!ShowSelectFilter(CurrentSelectFilter(), "Query Item", kSelectItem, QueryKinds(), kQueryLayerMask,
                              IsRecordingOnly(), false))
            return;
        StartQueryItem(0);
    });
}
