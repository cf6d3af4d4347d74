/*
 * Reads and hand-sets the NC group numbers that order a layer's drill and mill items. The number
 * queries share one walk over the layer's items and the work layer's matching instances, so they
 * agree on what counts. The dialog model turns saved settings into a layer, a starting method and
 * a sequence, and OnOK writes them back for the run to start from. The run holds the next number:
 * picks and windows hand it to ApplyOrderNumber and move it up, while keys set it from the queries
 * or from typed input. Its state decides which calls take effect.
 */
#include "nc/NcGroupOrder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"

namespace {

// ApplyOrderNumber casts to CDbNC on the strength of this test, so a type added here has to derive
// from it.
bool IsGroupOrderedKind(int type)
{
    switch (type) {
    case ITEM_DRILL:
    case ITEM_SLOT:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return true;
    default:
        return false;
    }
}

// The layer's NC items, then the work layer's instances that show the layer.
void ForEachOrdered(const CLayer& layer, bool instances, const std::function<bool(CDbItem*)>& f)
{
    // A callback that returns false ends the whole walk, the work layer's part included.
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (slot && slot->HasLiveItem() && IsGroupOrderedKind(slot->item->GetType()) && !f(slot->item))
            return;
    }
    CLayerTable* owner = layer.GetOwner();
    CLayer* work = owner ? owner->GetWorkLayer() : nullptr;
    if (!instances || !work || work == &layer)
        return;
    for (int64_t k = 0, n = work->GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = work->GetSlot(k);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_INSTANCE)
            continue;
        // An instance is visited once however many matching NC items its block holds; one without
        // a block is passed over.
        const CBlock* block = static_cast<CDbInstance*>(slot->item)->GetInstanceBlock();
        if (block && block->HasNCItem(layer.GetNumber(), 0, -1, -1) && !f(slot->item))
            return;
    }
}

std::string OrderLabel(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%lld)", value);
    return text;
}

}  // namespace

int OrderFirstNumber(const CLayer& layer)
{
    int first = INT_MAX;
    ForEachOrdered(layer, true, [&](CDbItem* item) {
        first = std::min(first, item->GetNCGroup());
        return true;
    });
    return first;
}

int OrderLastNumber(const CLayer& layer)
{
    int last = INT_MIN;
    ForEachOrdered(layer, true, [&](CDbItem* item) {
        last = std::max(last, item->GetNCGroup());
        return true;
    });
    return last;
}

int OrderNextNumber(const CLayer& layer, int current)
{
    // `next` starts as the answer for no match, so `found` has to tell when it holds a real
    // candidate; without it the first greater number would fail g < next. With groups 3, 7, 7 and
    // 12, a current of 7 gives 12, and 12 gives 12 again.
    bool found = false;
    int next = current;
    ForEachOrdered(layer, true, [&](CDbItem* item) {
        const int g = item->GetNCGroup();
        if (g > current && (!found || g < next)) {
            next = g;
            found = true;
        }
        return true;
    });
    return next;
}

int OrderPreviousNumber(const CLayer& layer, int current)
{
    bool found = false;
    int previous = current;
    ForEachOrdered(layer, true, [&](CDbItem* item) {
        const int g = item->GetNCGroup();
        if (g < current && (!found || g > previous)) {
            previous = g;
            found = true;
        }
        return true;
    });
    return previous;
}

CDbItem* OrderItemWithNumber(const CLayer& layer, int number)
{
    CDbItem* found = nullptr;
    // Both sides are cut to 16 bits, so 65541 finds an item of group 5 (65541 - 65536 = 5).
    const auto wanted = static_cast<int16_t>(number);
    ForEachOrdered(layer, true, [&](CDbItem* item) {
        if (static_cast<int16_t>(item->GetNCGroup()) != wanted)
            return true;
        found = item;
        return false;
    });
    return found;
}

int ApplyOrderNumber(const std::vector<CDbItem*>& items, int number, bool mergeData, bool window)
{
    int changed = 0;
    // The frame stays open across the loop, which therefore skips items with continue; a return in
    // between would leave it open.
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items) {
        CLayer* layer = item ? item->GetLayer() : nullptr;
        if (!layer)
            continue;
        const int type = item->GetType();
        if (!IsGroupOrderedKind(type) && type != ITEM_INSTANCE)
            continue;
        // The change is made on a clone, so the stored item keeps its old values until UpdateItem
        // receives both.
        std::unique_ptr<CDbItem> copy(item->Clone());
        copy->SetFlag(IF_NC_MERGE, mergeData);
        if (type == ITEM_INSTANCE)
            static_cast<CDbInstance*>(copy.get())->SetOrderNumber(number);
        else
            static_cast<CDbNC*>(copy.get())->SetNCGroup(number);
        if (layer->UpdateItem(item, copy.get(), true, false, false))
            ++changed;
    }
    UndoRecorder().EndUndoFrame(window ? "Order NC Window" : "Order NC Item");
    return changed;
}

COrderItemsDialog::COrderItemsDialog(CLayerTable& design, const tagNC_INFO& settings)
    : m_design(design), m_method(settings.OrderStartingMethod), m_sequence(settings.OrderStartingSequence),
      m_merge(settings.OrderMergeData != 0)
{
    // A method outside 0 to 3 falls back to following the selection, and SetSequence limits the
    // saved number, so 40000 becomes 32767.
    if (m_method < 0 || m_method > kGroupNumber)
        m_method = kFollowSelection;
    SetSequence(m_sequence);
    // The saved layer is kept while it is still an NC layer, else the first NC layer is taken. The
    // text counts from 1 and the index from 0, so index 2 shows as "3".
    int layer = -1;
    if (design.IsValidLayer(settings.OrderLayer, false) && design.GetLayer(settings.OrderLayer)->Type == LT_NC)
        layer = settings.OrderLayer;
    for (int n = 0; layer < 0 && n < design.GetCount(); ++n)
        if (design.GetLayer(n) && design.GetLayer(n)->Type == LT_NC)
            layer = n;
    m_layerText = layer < 0 ? std::string("None") : std::to_string(layer + 1);
    RefreshLabels();
}

// The text is parsed anew on each call and must be a number to its end: "3" gives index 2, while
// "3x", "None", "0" and an empty text give null.
CLayer* COrderItemsDialog::Layer() const
{
    char* end = nullptr;
    const long n = std::strtol(m_layerText.c_str(), &end, 10) - 1;
    if (m_layerText.empty() || (end && *end) || n < 0 || n >= m_design.GetCount())
        return nullptr;
    CLayer* layer = m_design.GetLayer(static_cast<int>(n));
    return layer && layer->Type == LT_NC ? layer : nullptr;
}

// The old labels stay when the text names no NC layer. Groups 5 to 9 give "(4)" and "(10)";
// widening to long long keeps the steps from overflowing int.
void COrderItemsDialog::RefreshLabels()
{
    const CLayer* layer = Layer();
    if (!layer)
        return;
    m_firstLabel = OrderLabel(static_cast<long long>(OrderFirstNumber(*layer)) - 1);
    m_lastLabel = OrderLabel(static_cast<long long>(OrderLastNumber(*layer)) + 1);
}

void COrderItemsDialog::ChooseLayer(int index)
{
    m_layerText = std::to_string(index + 1);
    RefreshLabels();
}

void COrderItemsDialog::SetStartingMethod(int method)
{
    if (method >= kFollowSelection && method <= kGroupNumber)
        m_method = method;
}

void COrderItemsDialog::SetSequence(int value) { m_sequence = std::clamp(value, 0, 32767); }

bool COrderItemsDialog::OnOK(tagNC_INFO& settings)
{
    CLayer* layer = Layer();
    if (!layer) {
        ShowMessage(48, "Warning", "Order layer must have a layer type of \"NC\".");
        return false;
    }
    settings.OrderLayer = layer->GetNumber();
    settings.OrderStartingMethod = m_method;
    settings.OrderStartingSequence = m_sequence;
    settings.OrderMergeData = m_merge ? 1 : 0;
    return true;
}

COrderItemsRun::COrderItemsRun(CLayer& layer, const tagNC_INFO& settings)
    : m_layer(layer), m_method(settings.OrderStartingMethod), m_merge(settings.OrderMergeData != 0)
{
    // Following the selection stays in state 0, as its first pick supplies the number; the other
    // methods start in state 1. With groups 5 to 9, selection first starts at 4 and selection last
    // at 10.
    switch (m_method) {
    case COrderItemsDialog::kSelectionFirst: {
        const int first = OrderFirstNumber(layer);
        m_number = first == INT_MIN ? first : first - 1;
        m_state = 1;
        break;
    }
    case COrderItemsDialog::kSelectionLast: {
        const int last = OrderLastNumber(layer);
        m_number = last == INT_MAX ? last : last + 1;
        m_state = 1;
        break;
    }
    case COrderItemsDialog::kGroupNumber:
        m_number = static_cast<int16_t>(settings.OrderStartingSequence);
        m_state = 1;
        break;
    default:
        break;
    }
}

std::string COrderItemsRun::Prompt(int mode) const
{
    const char* keys = "(N)ext, (P)rev, (F)irst, (L)ast, (G)oto";
    if (m_state == 0)
        return std::string("specify item to order items after... ") + keys;
    const char* what = m_state == 2 ? "select second point..." : mode == kItem ? "select item..." : "select first point...";
    return std::string(what) + " [" + std::to_string(m_number) + "] " + keys;
}

CDbItem* COrderItemsRun::Highlighted() const
{
    return m_highlight && m_highlight->HasLiveItem() ? m_highlight->item : nullptr;
}

// When nothing carries the number, the earlier highlight stays.
void COrderItemsRun::HighlightNumber()
{
    if (CDbItem* item = OrderItemWithNumber(m_layer, m_number))
        m_highlight = item->GetStoreSlot();
}

// The state is left alone, so in state 0 a key moves the number and highlight, but the next item
// picked still replaces the number.
bool COrderItemsRun::Key(char key)
{
    switch (key) {
    case 'F':
    case 'f':
        m_number = OrderFirstNumber(m_layer);
        break;
    case 'L':
    case 'l':
        m_number = OrderLastNumber(m_layer);
        break;
    case 'N':
    case 'n':
        m_number = OrderNextNumber(m_layer, m_number);
        break;
    case 'P':
    case 'p':
        m_number = OrderPreviousNumber(m_layer, m_number);
        break;
    case 'G':
    case 'g': {
        const std::optional<std::string> text = PromptForString("Order Items", "Enter drill sequence number", {}, 24);
        long long value = 0;
        // A cancelled, unreadable or too large entry still counts as a handled key; number and
        // highlight stay as they were.
        if (!text || !ParseInteger(*text, value) || value < INT_MIN || value > INT_MAX)
            return true;
        m_number = static_cast<int>(value);
        break;
    }
    default:
        return false;
    }
    HighlightNumber();
    return true;
}

// In state 0 the picked item is left unchanged and lends its group plus one: group 7 makes the
// next pick receive 8. In state 1 the pick receives the number, which then goes up, stopping at
// INT_MAX.
void COrderItemsRun::PickItem(CDbItem* item, int mode)
{
    if (m_state == 0) {
        if (!item)
            return;
        m_highlight = item->GetStoreSlot();
        m_number = item->GetNCGroup() == INT_MAX ? INT_MAX : item->GetNCGroup() + 1;
        m_state = 1;
        return;
    }
    if (m_state != 1 || mode != kItem)
        return;
    // Cleared before the null check, so a pick on empty space drops the highlight too, yet uses up
    // no number.
    m_highlight = nullptr;
    if (!item)
        return;
    ApplyOrderNumber({item}, m_number, m_merge, false);
    if (m_number < INT_MAX)
        ++m_number;
}

void COrderItemsRun::FirstCorner()
{
    if (m_state != 1)
        return;
    m_highlight = nullptr;
    m_state = 2;
}

// The window's items share one number: with 4 waiting, three items all get 4 and the next pick
// gets 5.
void COrderItemsRun::CompleteWindow(const std::vector<CDbItem*>& items)
{
    if (m_state != 2)
        return;
    if (!items.empty())
        ApplyOrderNumber(items, m_number, m_merge, true);
    if (m_number < INT_MAX)
        ++m_number;
    m_state = 1;
}

// Goes back one stage per call and keeps the number. State 1 returns to state 0 just for the
// follow-selection method, since the others never ask for an item to follow.
bool COrderItemsRun::Cancel()
{
    if (m_state == 2) {
        m_state = 1;
        return true;
    }
    if (m_state == 1 && m_method == COrderItemsDialog::kFollowSelection) {
        m_state = 0;
        return true;
    }
    return false;
}
