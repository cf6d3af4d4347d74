/*
 * Serves edit commands that work on many items: it collects items from the layers' slots, measures
 * their common extents, turns drilled text into single drills and finds or makes the tool for a
 * turned or scaled shape. The collectors return plain pointers to items the slots hold, without
 * passing ownership. Conversion runs from the question through the hits to the new drills and the
 * deletion of the text. Added drills and tools belong to the undo frame the caller has open.
 */
#include "commands/edit/EditRun.h"

#include <algorithm>
#include <cstdlib>

#include "apertures/CustomAp.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

CLayer* LayerOfEditItem(CLayerTable& design, const CDbItem& item)
{
    const int n = item.GetLayerNumber();
    return design.IsValidLayer(n, true) ? design.GetLayer(n) : nullptr;
}

// The select flag is read from the slot, not the item. Order is by layer and then by slot; layers
// without storage are passed over.
std::vector<CDbItem*> SelectGroupItemsOf(CLayerTable& design)
{
    std::vector<CDbItem*> out;
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer || !layer->HasStorage())
            continue;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CItemSlot* slot = layer->GetSlot(k);
            if (slot && slot->HasLiveItem() && (slot->state & SLOT_SELECTED))
                out.push_back(slot->item);
        }
    }
    return out;
}

std::vector<CDbItem*> LiveItemsOf(CLayer& layer)
{
    std::vector<CDbItem*> out;
    if (!layer.HasStorage())
        return out;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (slot && slot->HasLiveItem())
            out.push_back(slot->item);
    }
    return out;
}

TRct<int> UnionOf(const std::vector<TRct<int>>& rects)
{
    // By hand: TRct's union takes an all-zero rectangle (a flash at the origin) as no rectangle.
    TRct<int> r = TRct<int>::Empty();
    bool any = false;
    for (const TRct<int>& e : rects) {
        if (e.IsEmpty())
            continue;
        // The first rectangle that isn't empty seeds the result, so the coordinates of Empty()
        // never enter the minimum and maximum. For example (0, 0, 10, 10) and (20, 5, 30, 8) give
        // (0, 0, 30, 10).
        if (!any)
            r = e;
        r = TRct<int>(std::min(r.x1, e.x1), std::min(r.y1, e.y1), std::max(r.x2, e.x2), std::max(r.y2, e.y2));
        any = true;
    }
    return r;
}

TRct<int> ListExtents(const std::vector<CDbItem*>& items)
{
    std::vector<TRct<int>> rects;
    rects.reserve(items.size());
    for (const CDbItem* item : items)
        if (item)
            rects.push_back(item->GetExtents());
    return UnionOf(rects);
}

TPt<int> RoundedCentre(const TRct<int>& r)
{
    // Adding 1 before the division rounds odd distances away from zero: 5 gives 3 and -5 gives -3,
    // while 4 still gives 2. With x1 = -2 and x2 = 3 the centre is 1. The difference is taken in
    // 64 bits, as it can exceed an int.
    auto half = [](int64_t d) { return d >= 0 ? (d + 1) / 2 : -((-d + 1) / 2); };
    return TPt<int>(static_cast<int>(r.x1 + half(static_cast<int64_t>(r.x2) - r.x1)),
                    static_cast<int>(r.y1 + half(static_cast<int64_t>(r.y2) - r.y1)));
}

bool CEditBreak::Step()
{
    // The user is first asked at the 400th call, so shorter runs don't ask at all. After a break
    // the test is skipped and the answer stays false.
    if (++m_count % 400 == 0 && !m_broken && CheckUserBreak(true, false))
        m_broken = true;
    return !m_broken;
}

tagCONVERTANSWER& RotateDrilledTextAnswer()
{
    static CSessionValue<tagCONVERTANSWER> answer(SessionTier::Commands, "commands.rotateDrilledText");
    return *answer;
}

tagCONVERTANSWER& ScaleDrilledTextAnswer()
{
    static CSessionValue<tagCONVERTANSWER> answer(SessionTier::Commands, "commands.scaleDrilledText");
    return *answer;
}

// The answer is stored before returning, so a later silent call repeats the last choice, Skip
// included. A result other than the first button's id counts as Skip.
bool AskConvertDrilledText(const char* title, const char* text, tagCONVERTANSWER& answer, bool shiftHeld)
{
    if (answer.onlyWithShift && !shiftHeld)
        return answer.convert;
    CMessageBoxEx box(title, text, {"Convert", "Skip"}, true, answer.onlyWithShift);
    const int pressed = box.DoModal();
    answer.onlyWithShift = box.GetCheck();
    answer.convert = pressed == kBoxSlotIds[0];
    return answer.convert;
}

std::vector<TPt<int>> DrilledTextHits(const CDbItem& text)
{
    std::vector<TPt<int>> hits;
    // The type is tested before the cast; other items simply give no hits.
    if (text.GetType() == ITEM_DRILLED_TEXT)
        static_cast<const CDbDrilledText&>(text).GetDrillHits(GetEnvironment().IsNotSiebMeyerDialect(), hits);
    return hits;
}

// The text must be an NC item, since the cast isn't checked. Deletion comes last: when a drill
// can't be added, the text is still there, next to the drills added so far, and false tells the
// caller.
bool ConvertDrilledTextHits(CLayer& layer, CDbItem& text, const std::vector<TPt<int>>& hits)
{
    const auto& nc = static_cast<const CDbNC&>(text);
    const int tool = nc.GetTool();
    const uint32_t flags = text.GetFlags();
    const uint64_t net = text.GetNet();
    const STRID userData = text.GetUserData();
    for (const TPt<int>& p : hits)
        if (!layer.AddDrill(p, tool, -1, flags, net, userData, true))
            return false;
    return layer.DeleteItem(&text, true, false, false);
}

bool HasShapedTool(CLayer& layer, const CDbItem& item)
{
    CNCToolTable* table = layer.GetNCToolTable();
    CNCTool* tool = table ? table->FindTool(item.GetTool()) : nullptr;
    return tool && tool->pattern;
}

namespace {

// Tries the change on a scratch copy and searches the table for a tool that already has the
// resulting shape, so repeated turns or scales reuse one tool. Without a shape, or when no tool
// can be added, the old number comes back.
template <class Change, class Add>
int ChangedShapedTool(CLayer& layer, int number, Change change, Add add)
{
    CNCToolTable* table = layer.GetNCToolTable();
    CNCTool* tool = table ? table->FindTool(number) : nullptr;
    if (!tool || !tool->pattern)
        return number;
    CNCTool changed;
    changed.CopyPatternFrom(*tool);
    change(changed);
    if (changed.pattern && changed.pattern->graphic)
        if (CNCTool* same = table->FindPatternTool(*changed.pattern->graphic))
            return same->number;
    // The callback gets the unchanged tool, because AddRotatedCopy and AddScaledCopy apply the
    // change themselves; passing the scratch copy would apply it twice.
    CNCTool* added = add(*table, *tool);
    if (!added)
        return number;
    // Undone with the turn or scale that made it.
    UndoRecorder().AddToolUndoRecord(layer, added->number);
    return added->number;
}

}  // namespace

// Both callbacks must use the same angle: one shapes the copy for the search, the other makes the
// tool when the search finds none.
int RotatedShapedTool(CLayer& layer, int tool, int angle)
{
    return ChangedShapedTool(
        layer, tool, [&](CNCTool& t) { t.RotatePattern(angle); },
        [&](CNCToolTable& table, const CNCTool& t) { return table.AddRotatedCopy(t, angle); });
}

int ScaledShapedTool(CLayer& layer, int tool, double sx, double sy)
{
    return ChangedShapedTool(
        layer, tool, [&](CNCTool& t) { t.ScalePattern(sx, sy); },
        [&](CNCToolTable& table, const CNCTool& t) { return table.AddScaledCopy(t, sx, sy); });
}
