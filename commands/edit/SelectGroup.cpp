/*
 * Collects database items by net, user data or window, puts them into or takes them out of the
 * selected state, and keeps them drawn in the select colour. A collector builds a browser through
 * GroupBrowser and returns a list, which ApplyToSelectGroup turns into flag changes inside an undo
 * frame. Membership lives in the SLOT_SELECTED bit of the item slots, so inverting, clearing,
 * counting and redrawing walk the layers and keep no list of their own. The highlight slot and the
 * last user-data text are session values shared between calls. CSelectGroupWindow separately turns
 * two clicks into the rectangle that a window collection needs.
 */
#include "commands/edit/SelectGroup.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

namespace {

constexpr int kDrawBreakEvery = 1000;
constexpr int kApplyBreakEvery = 200;

// The key data of the group's highlight entry: its address only.
const char kHighlightKey = 0;

// Starts at -1, meaning nothing is registered yet. The reference lets ShowSelectGroupHighlight
// store a new slot in place.
int& HighlightSlot()
{
    static CSessionValue<int> slot(SessionTier::Commands, "edit.selectGroupSlot", -1);
    return *slot;
}

std::string& LastUserData()
{
    static CSessionValue<std::string> value(SessionTier::Commands, "edit.selectGroupUserData");
    return *value;
}

bool LayerHasItems(const CLayer* layer) { return layer && !layer->IsEmpty(true); }

// Draws nothing when the table has no standard procedure for items.
void DrawGroupItem(CDbItem* item, int colour)
{
    if (HighlightProc proc = Highlights().StandardProc(HighlightKind::Item))
        proc(item, colour, 1, kHighlightCopyRop);
}

// Calls f for the slots that hold a live item, skipping null and dead ones. The slot count is read
// once, so slots appended by f during the walk are not visited.
template <typename F>
void ForEachLiveItem(CLayer* layer, F&& f)
{
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem())
            f(*slot);
    }
}

// The whole plane, for collecting a net or a user-data value.
const TRct<int> kGroupScanPlane{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

}  // namespace

const void* SelectGroupHighlightData() { return &kHighlightKey; }

int SelectGroupHighlightSlot() { return HighlightSlot(); }

// Installed as the highlight procedure and also called directly. The last two parameters are
// ignored, and data is only tested for null, never read through.
void RedrawItemsInColour(void* data, int colour, int, int)
{
    if (!GetDesignEnv().Selections)
        return;
    if (!data && GetDesignEnv().MinimizeRedraws)
        return;
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    if (colour == kHighlightOwnColour)
        colour = SelectHighlightColor();
    SetBusy(true, false);
    int counter = 0;
    bool stop = false;
    for (int n = 0; n < design->GetCount() && !stop; ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!LayerHasItems(layer) || !layer->Visibility)
            continue;
        for (int64_t i = 0, count = layer->GetSlotCount(); i < count; ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || !(slot->state & SLOT_SELECTED))
                continue;
            // The poll comes before the draw, so a break at the first poll leaves 999 items drawn
            // and the 1,000th untouched. The stop flag is needed because break leaves just the
            // inner slot loop.
            if (++counter == kDrawBreakEvery) {
                counter = 0;
                if (CheckUserBreak(true, false)) {
                    stop = true;
                    break;
                }
            }
            DrawGroupItem(slot->item, colour);
        }
    }
    SetBusy(false, false);
}

void ShowSelectGroupHighlight()
{
    IHighlights& table = Highlights();
    void* key = const_cast<char*>(&kHighlightKey);
    // The key's address proves that the slot is still this group's. After the table has been
    // cleared, or with the initial -1, the test fails and a new slot is taken, so repeated calls
    // do not register the procedure twice.
    if (!table.IsHighlightProcData(HighlightSlot(), key)) {
        HighlightSlot() = table.AddHighlightProc(RedrawItemsInColour, key, &SelectHighlightColor());
        table.SetSelectGroupSlot(HighlightSlot());
    }
    GetDesignEnv().Selections = 1;
}

void ApplyToSelectGroup(bool add, const CDbSelectedList& list, std::string_view caption)
{
    WindowSide().EraseCrossHair();
    SetBusy(true, false);
    if (!list.empty()) {
        BeginUndoFrame();
        bool drawing = true;
        int counter = 0;
        // Entries whose item is gone or lies on no layer are skipped without counting towards the
        // break poll.
        for (const CDbSelectedItem& entry : list) {
            CDbItem* item = entry.GetItem();
            CLayer* layer = item ? item->GetLayer() : nullptr;
            if (!layer)
                continue;
            layer->SetItemFlag(item, add, SLOT_SELECTED, true);
            if (drawing && ++counter == kApplyBreakEvery) {
                counter = 0;
                // After a break the loop goes on setting flags without drawing or polling, so the
                // whole list is applied even if the screen shows part of it.
                drawing = !CheckUserBreak(true, false);
            }
            if (drawing)
                DrawGroupItem(item, add ? SelectHighlightColor() : kHighlightItemColours);
        }
        EndUndoFrame(std::string(caption));
    }
    SetBusy(false, false);
}

bool InvertSelectGroup(CLayerTable* design)
{
    SetPrompt("Select Group", "inverting...");
    if (!design) {
        SetPrompt(nullptr, nullptr);
        return false;
    }
    bool hiddenExists = false;
    for (int n = 0; n < design->GetCount(); ++n) {
        const CLayer* layer = design->GetLayer(n);
        hiddenExists = hiddenExists || (LayerHasItems(layer) && !layer->Visibility);
    }
    // Stays true without a question when no hidden layer has items or a macro runs. Yes keeps it
    // true, No limits the inversion to shown layers, and Cancel leaves before any flag or undo
    // frame is touched.
    bool includeHidden = true;
    if (hiddenExists && !GetDesignEnv().MacroRunning) {
        const int answer =
            ShowMessage(MsgYesNoCancel | MsgIconQuestion, "Confirm", "Invert data items on non-visible layers?");
        if (answer == IdCancel) {
            SetPrompt(nullptr, nullptr);
            return false;
        }
        includeHidden = answer == IdYes;
    }
    // This must precede the flag changes: the redraw finds its items by the select bit, so after
    // the inversion the old members could no longer be found to get their own colours back. The
    // second redraw, after the frame, paints the new members. Both pass null data and so do
    // nothing under MinimizeRedraws.
    RedrawItemsInColour(nullptr, kHighlightItemColours, 1, kHighlightCopyRop);
    BeginUndoFrame();
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!LayerHasItems(layer) || (!layer->Visibility && !includeHidden))
            continue;
        ForEachLiveItem(layer, [layer](CItemSlot& slot) {
            layer->SetItemFlag(slot.item, !(slot.state & SLOT_SELECTED), SLOT_SELECTED, true);
        });
    }
    EndUndoFrame("Select Group Invert");
    RedrawItemsInColour(nullptr, kHighlightOwnColour, 1, kHighlightCopyRop);
    if (hiddenExists && includeHidden)
        AddLogLine("Select group changes were made on non-visible layers.", LOG_WARNING);
    SetPrompt(nullptr, nullptr);
    return true;
}

// Flags are changed just on slots that carry the bit. The displayed count can be set to 0 without
// a recount because hidden layers are cleared as well. Nothing is redrawn here.
void ClearSelectGroup(CLayerTable* design)
{
    if (!design)
        return;
    BeginUndoFrame();
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!LayerHasItems(layer))
            continue;
        ForEachLiveItem(layer, [layer](CItemSlot& slot) {
            if (slot.state & SLOT_SELECTED)
                layer->SetItemFlag(slot.item, false, SLOT_SELECTED, true);
        });
    }
    EndUndoFrame("Select Group Clear");
    SetSelectedItemCount(0);
}

int CountSelectGroup(CLayerTable* design)
{
    int count = 0;
    if (!design)
        return 0;
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (LayerHasItems(layer))
            ForEachLiveItem(layer, [&count](CItemSlot& slot) { count += (slot.state & SLOT_SELECTED) ? 1 : 0; });
    }
    return count;
}

void RecountSelectGroup(CLayerTable* design) { SetSelectedItemCount(CountSelectGroup(design)); }

CDbBrowse GroupBrowser(const CSelectFilter& filter, bool add)
{
    CDbBrowse browse(filter);
    // A filter that names no owner browses the current layer table.
    if (!browse.owner)
        browse.owner = GetLayerTable();
    browse.selectionState = add ? 1 : 2;
    return browse;
}

CDbSelectedList CollectGroupNet(const CSelectFilter& filter, bool add, uint64_t net)
{
    CDbSelectedList list;
    // Net 0 gives an empty list without a scan.
    if (net == 0)
        return list;
    CDbBrowse browse = GroupBrowser(filter, add);
    browse.net = net;
    browse.mode = FILTER_MODE_CROSSING;
    browse.WindowScan(kGroupScanPlane, &list, false);
    return list;
}

CDbSelectedList CollectGroupUserData(const CSelectFilter& filter, bool add, std::string_view value)
{
    CDbSelectedList list;
    if (value.empty())
        return list;
    // The text becomes a string id, which serves both as the browser's pattern and for the exact
    // comparison below.
    const STRID id = StringId(std::string(value).c_str());
    CDbBrowse browse = GroupBrowser(filter, add);
    browse.userDataPattern = id;
    browse.mode = FILTER_MODE_CROSSING;
    browse.WindowScan(kGroupScanPlane, &list, false);
    // The browser matches a part of the text; the group takes the value itself.
    std::erase_if(list, [id](const CDbSelectedItem& e) {
        const CDbItem* item = e.GetItem();
        return !item || item->GetUserData() != id;
    });
    return list;
}

CDbSelectedList CollectGroupWindow(const CSelectFilter& filter, bool add, const TRct<int>& window)
{
    CDbSelectedList list;
    CDbBrowse browse = GroupBrowser(filter, add);
    browse.WindowScan(window, &list, false);
    return list;
}

// A small state machine: m_clicks is 0 while waiting for the first corner and 1 while waiting for
// the second. It serves both dragging (press, then a late release elsewhere) and two separate
// clicks, where the quick release of the first is ignored.
CSelectGroupWindow::Step CSelectGroupWindow::Click(const TPt<int>& point, uint64_t ticks, bool release,
                                                   uint64_t minTicks)
{
    if (m_clicks == 0) {
        // A release cannot start a window; it may be left over from an earlier press.
        if (release)
            return Step::Ignored;
        m_band = tagRUBBERBAND();
        m_band.first = point;
        m_clicks = 1;
        m_firstTicks = ticks;
        return Step::FirstCorner;
    }
    // With a first corner at 1000 and minTicks 500, a click at 1499 is ignored and one at 1500
    // counts. An ignored click keeps the first corner, so the pick goes on.
    if (ticks < m_firstTicks + minTicks || point == m_band.first)
        return Step::Ignored;
    // Sorts the corners, so the direction of the pick does not matter: (50,10) then (20,40) gives
    // 20,10 to 50,40.
    m_rect = TRct<int>(std::min(point.x, m_band.first.x), std::min(point.y, m_band.first.y),
                       std::max(point.x, m_band.first.x), std::max(point.y, m_band.first.y));
    m_clicks = 0;
    return Step::Window;
}

bool CSelectGroupWindow::Cancel()
{
    if (m_clicks == 0)
        return false;
    m_clicks = 0;
    return true;
}

int SelectGroupUserData(const CSelectFilter& filter, bool add)
{
    // This outer frame encloses the frames that ApplyToSelectGroup opens per value, which makes
    // the run a single undo step.
    BeginUndoFrame();
    SetPrompt("Select Group", "enter UserData value...");
    int values = 0;
    // Each answer is either a value (applied) or Cancel; a headless Cancel ends the loop.
    for (;;) {
        const std::optional<std::string> value = PromptForString("Select UserData", "UserData:", LastUserData(), 255);
        if (!value)
            break;
        // Stored before applying, so the next prompt offers it again. An empty answer is counted
        // too, but collects an empty list and changes nothing.
        LastUserData() = *value;
        ++values;
        ApplyToSelectGroup(add, CollectGroupUserData(filter, add, *value), "Select Group UserData");
    }
    EndUndoFrame("Select Group UserData");
    return values;
}
