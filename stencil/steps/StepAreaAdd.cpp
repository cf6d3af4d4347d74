/*
 * Turns selected items or drawn shapes into step areas and settles them with the step areas
 * already on the layer. CStepAreaBuilder sorts the items near the selection into step areas and
 * obstacles, has BuildStepBoundary compute an outline, adds it as a polygon and then merges it
 * with what it meets. AddStepPolygons does the settling for shapes that are not on the layer yet,
 * and hands the outcome back in the caller's vector. Both ask AskOtherStepAreas what to do with
 * areas of another thickness; its answers are kept in the profile, under a section for each path.
 */
#include "stencil/steps/StepAreaAdd.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/TRct.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepRegions.h"

namespace {

StepRect RectOf(const TRct<int>& r) { return {r.x1, r.y1, r.x2, r.y2}; }

// Closed intervals, so an item that just touches the window counts. Only the item's box is tested
// for being empty, not the window.
bool TouchesWindow(const TRct<int>& r, const StepRect& w)
{
    return !r.IsEmpty() && r.x1 <= w.r && w.l <= r.x2 && r.y1 <= w.t && w.b <= r.y2;
}

// Items of other types are passed over by both layer scans: they are neither obstacles nor
// candidates for merging.
bool IsFeature(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_FLASH:
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT: return true;
    default: return false;
    }
}

}  // namespace

std::string StepAreaFailureText(StepAreaCode code)
{
    return "Unable to define step area: " + StepAreaCodeText(code);
}

// Clears the outcome of the last build; the two filters keep their values.
void CStepAreaBuilder::ResetBuilder()
{
    m_code = StepAreaCode::Ok;
    m_last = nullptr;
}

OtherStepAreaAnswer AskOtherStepAreas(std::size_t count, bool interactive, bool shiftHeld, const char* section)
{
    // A stored number outside 1 to 3 counts as Leave, so a damaged entry cannot delete or merge
    // anything.
    auto stored = [section] {
        const int a = ProfileGetInt(section, kOtherStepAreasKey, 1);
        return a >= 1 && a <= 3 ? static_cast<OtherStepAreaAnswer>(a) : OtherStepAreaAnswer::Leave;
    };
    // A silent build neither asks nor writes to the profile.
    if (!interactive)
        return stored();
    const bool shiftOnly = ProfileGetInt(section, kOtherStepAreasShiftKey, 0) != 0;
    if ((shiftOnly && !shiftHeld) || GetDesignEnv().MacroRunning)
        return stored();
    MessageRequest r;
    r.caption = "Add Step Area";
    r.text = std::string(count == 1 ? "A step area with a different thickness overlaps the new step area. The other "
                                      "step area may be: "
                                    : "Other step areas with different thicknesses overlap the new step area. They "
                                      "may be: ") +
        "1) Left unchanged, 2) Deleted, or 3) Merged with the new step area. Which should be done?";
    r.buttons = MsgButtons::Custom;
    r.icon = MsgIcon::Question;
    r.customButtons = {"Leave", "Delete", "Merge"};
    r.showCheckBox = true;
    // The check box shows the current switch; ticking it means that later builds ask only while
    // Shift is held.
    r.checkState = shiftOnly;
    const std::vector<int> answers = r.Answers();
    // Closing the box changes nothing: it answers Leave, not the third button.
    r.escapeAnswer = answers[0];
    const MessageReply reply = UiPort().MessageBox(r);
    OtherStepAreaAnswer a = OtherStepAreaAnswer::Leave;
    // The buttons stand in the order of the enum, whose values start at 1: the second button has
    // index 1 and gives 2, Delete. A reply that matches no button stays Leave.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == reply.answer)
            a = static_cast<OtherStepAreaAnswer>(i + 1);
    ProfilePutInt(section, kOtherStepAreasShiftKey, reply.checkState ? 1 : 0);
    // The answer is stored even when the box was closed, so Leave then becomes the answer that
    // later silent builds use.
    ProfilePutInt(section, kOtherStepAreasKey, static_cast<int>(a));
    return a;
}

void CStepAreaBuilder::DropFilteredParts(std::vector<CDbItem*>& near) const
{
    if (FootprintFilter == -1 && DeviceFilter == -1)
        return;
    // The boxes of the filtered parts that own a near item; every near item they meet goes.
    std::vector<TRct<int>> boxes;
    std::vector<int32_t> seen;
    // Parts are found through their flashes alone; a part with no flash near the selection is not
    // filtered. The seen list keeps a part with many pads from being looked up again for each pad.
    for (const CDbItem* item : near) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        const int partId = static_cast<const CDbFlash*>(item)->GetPartId();
        if (partId < 0 || std::find(seen.begin(), seen.end(), partId) != seen.end())
            continue;
        seen.push_back(partId);
        const CPartBlock* part = m_table.FindPartBlock(partId);
        if (!part)
            continue;
        // Matching either filter is enough; a filter of -1 takes no part in the test.
        const bool filtered = (FootprintFilter != -1 && static_cast<int>(part->FootPrintId) == FootprintFilter) ||
            (DeviceFilter != -1 && static_cast<int>(part->DeviceId) == DeviceFilter);
        TRct<int> box;
        if (filtered && StepPartExtents(*part, box))
            boxes.push_back(box);
    }
    if (boxes.empty())
        return;
    // Items go by position, not by owner: a draw or text inside a filtered part's box is dropped
    // as well, and so is another part's pad.
    std::erase_if(near, [&](const CDbItem* item) {
        const TRct<int> r = item->GetExtents();
        return std::any_of(boxes.begin(), boxes.end(), [&](const TRct<int>& b) {
            return !r.IsEmpty() && r.x1 <= b.x2 && b.x1 <= r.x2 && r.y1 <= b.y2 && b.y1 <= r.y2;
        });
    });
}

OtherStepAreaAnswer CStepAreaBuilder::AskOtherAreas(std::size_t count, bool interactive, bool shiftHeld)
{
    return AskOtherStepAreas(count, interactive, shiftHeld, kStepAreaSection);
}

bool CStepAreaBuilder::AddStepArea(CLayer& layer, const std::vector<CDbItem*>& selected, bool interactive,
                                   bool shiftHeld)
{
    m_code = StepAreaCode::Ok;
    m_last = nullptr;
    // Nothing was built, yet the code stays Ok, so the return value is what tells a caller that no
    // area exists.
    if (selected.empty())
        return false;
    const int id = GetDesignEnv().CurrentStencilStep;
    const std::vector<CST_Data>& list = m_table.stepThicknesses;

    StepClearances c;
    c.selectedX = m_settings.SelectedClearanceX;
    c.selectedY = m_settings.SelectedClearanceY;
    c.unselectedX = m_settings.UnselectedClearanceX;
    c.unselectedY = m_settings.UnselectedClearanceY;
    std::vector<StepRect> chosen;
    StepRect window{0, 0, 0, 0};
    for (CDbItem* item : selected) {
        const StepRect r = RectOf(item->GetExtents());
        chosen.push_back(r);
        // The window reaches as far as an obstacle can matter: a selected box from 0 to 100 with
        // clearances 10 and 5 gives -15 to 115.
        const StepRect g{r.l - c.selectedX - c.unselectedX, r.b - c.selectedY - c.unselectedY,
                         r.r + c.selectedX + c.unselectedX, r.t + c.selectedY + c.unselectedY};
        // The first box replaces the zero window instead of joining it; otherwise the window would
        // stretch to the origin.
        window = chosen.size() == 1 ? g
                                    : StepRect{std::min(window.l, g.l), std::min(window.b, g.b),
                                               std::max(window.r, g.r), std::max(window.t, g.t)};
    }
    // Everything of the layer near the selection: step areas by thickness, the rest obstacles.
    std::vector<CDbItem*> same, other;
    std::vector<CDbItem*> near;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || !IsFeature(*slot->item))
            continue;
        CDbItem* item = slot->item;
        const TRct<int> box = item->GetExtents();
        if (!TouchesWindow(box, window))
            continue;
        // Tested before the selection is looked at, so a step area is not an obstacle even when it
        // is not selected.
        if (IsStepArea(*item, list))
            (item->GetStepIndex() == id ? same : other).push_back(item);
        else if (std::find(selected.begin(), selected.end(), item) == selected.end())
            near.push_back(item);
    }
    DropFilteredParts(near);
    std::vector<StepRect> obstacles;
    obstacles.reserve(near.size());
    for (const CDbItem* item : near)
        obstacles.push_back(RectOf(item->GetExtents()));
    const StepBoundary boundary = BuildStepBoundary(chosen, obstacles, c);
    // The layer is still untouched and no undo frame is open, so a failure can simply return.
    // Silent callers read the reason from LastCode.
    if (boundary.code != StepAreaCode::Ok) {
        m_code = boundary.code;
        if (interactive) {
            const std::string text = StepAreaFailureText(boundary.code);
            AddLogLine(text, LOG_WARNING);
            if (!GetDesignEnv().MacroRunning)
                UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        }
        return false;
    }

    CDbPoly poly;
    for (const StepCorner& k : boundary.corners)
        poly.AddCorner(TPt<int>(static_cast<int>(k.x), static_cast<int>(k.y)), false, false);
    poly.CloseAll(true);
    poly.SetRaster(true);
    poly.SetDCode(0);
    poly.SetStepIndex(id);
    // Rounded before it is added, so a failed fillet leaves the sharp outline and no stray item.
    std::unique_ptr<CDbItem> rounded;
    if (m_settings.UseCornerRadius && m_settings.CornerRadius > 0) {
        const double values[3] = {1.0, 179.0, static_cast<double>(m_settings.CornerRadius)};
        std::vector<PolyFilletFailure> errors;
        if (ItemPolygons().SmoothPolyItem(&poly, values, errors, rounded) && rounded) {
            // The rounded shape is a new item, so it is given the thickness and the D-code again.
            rounded->SetStepIndex(id);
            if (rounded->GetType() == ITEM_POLY)
                static_cast<CDbPoly*>(rounded.get())->SetDCode(0);
        } else {
            rounded.reset();
        }
    }
    CDbItem* shape = rounded ? rounded.get() : &poly;

    if (interactive)
        UndoRecorder().BeginUndoFrame();
    bool added = layer.AddItem(shape, SLOT_INDEXED, true, false);
    CDbItem* area = added ? layer.GetLastItem() : nullptr;
    if (area) {
        if (!other.empty()) {
            // The two lists were filled before the new area was added, so Delete cannot hit the
            // new area itself.
            switch (AskOtherAreas(other.size(), interactive, shiftHeld)) {
            case OtherStepAreaAnswer::Delete:
                for (CDbItem* o : other)
                    layer.DeleteItem(o, true, false, true);
                break;
            // Areas of another thickness join the list of the same thickness and take on the new
            // identifier if the merge goes through.
            case OtherStepAreaAnswer::Merge: same.insert(same.end(), other.begin(), other.end()); break;
            case OtherStepAreaAnswer::Leave: break;
            }
        }
        m_last = area;
        if (!same.empty()) {
            same.push_back(area);
            CDbItem* merged = nullptr;
            // A successful merge deletes the area just added, so m_last has to move to the merged
            // item. If nothing joined, the area stays as it is.
            if (MergeStepAreas(same, id, &merged))
                m_last = merged;
        }
    }
    if (interactive)
        UndoRecorder().EndUndoFrame("Add Step Region");
    return area != nullptr;
}

bool MergeStepAreas(const std::vector<CDbItem*>& areas, int id, CDbItem** merged)
{
    if (merged)
        *merged = nullptr;
    if (areas.empty())
        return false;
    CLayer* layer = areas.front()->GetLayer();
    if (!layer)
        return false;
    std::unique_ptr<CZandroPolyList> joined = ItemListToPolyList(areas, false);
    // As many pieces as areas means that nothing joined. Three areas of which two meet give two
    // pieces, and then all three are replaced.
    if (!joined || joined->NumPolys() == 0 || joined->NumPolys() >= static_cast<int>(areas.size()))
        return false;
    // The replacements are built before anything is deleted, so a failed conversion leaves the
    // layer as it was.
    std::vector<std::unique_ptr<CDbItem>> pieces;
    PolyListToItems(pieces, joined.get());
    if (pieces.empty())
        return false;
    for (CDbItem* area : areas)
        layer->DeleteItem(area, true, false, true);
    for (auto& piece : pieces) {
        piece->SetStepIndex(id);
        // When the union has several pieces, the caller gets the first one that could be added.
        if (layer->AddItem(piece.get(), SLOT_INDEXED, true, false) && merged && !*merged)
            *merged = layer->GetLastItem();
    }
    return true;
}

// Adds nothing to the layer; the caller has to add what is left in drawn. The identifier serves
// here to sort the areas found, and is not written to the drawn items or the pieces.
bool AddStepPolygons(CLayer& layer, std::vector<std::unique_ptr<CDbItem>>& drawn, int id, bool shiftHeld)
{
    if (drawn.empty())
        return false;
    CLayerTable* table = layer.GetOwner();
    TRct<int> window = TRct<int>::Empty();
    for (const auto& item : drawn)
        window.Union(item->GetExtents());
    const StepRect w = RectOf(window);
    std::vector<CDbItem*> same, other;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || !IsFeature(*slot->item) || !table ||
            !IsStepArea(*slot->item, table->stepThicknesses) || !TouchesWindow(slot->item->GetExtents(), w))
            continue;
        // The box test above only narrows the choice; an area counts as touched when its distance
        // to a drawn item is below 1.
        const bool near = std::any_of(drawn.begin(), drawn.end(), [&](const std::unique_ptr<CDbItem>& d) {
            return ItemPolygons().ItemDistance(d.get(), slot->item) < 1;
        });
        if (near)
            (slot->item->GetStepIndex() == id ? same : other).push_back(slot->item);
    }
    bool deleted = false;
    if (!other.empty()) {
        switch (AskOtherStepAreas(other.size(), true, shiftHeld, kStepAreaAddSection)) {
        case OtherStepAreaAnswer::Delete:
            for (CDbItem* o : other)
                layer.DeleteItem(o, true, false, true);
            deleted = true;
            break;
        case OtherStepAreaAnswer::Merge: same.insert(same.end(), other.begin(), other.end()); break;
        case OtherStepAreaAnswer::Leave: break;
        }
    }
    if (!same.empty()) {
        // A separate list for the union, because only the items in same lie on the layer and may
        // be deleted from it. The drawn ones belong to the caller's vector.
        std::vector<CDbItem*> all = same;
        for (const auto& d : drawn)
            all.push_back(d.get());
        std::unique_ptr<CZandroPolyList> joined = ItemListToPolyList(all, false);
        if (joined && joined->NumPolys() > 0) {
            std::vector<std::unique_ptr<CDbItem>> pieces;
            PolyListToItems(pieces, joined.get());
            if (!pieces.empty()) {
                for (CDbItem* a : same)
                    layer.DeleteItem(a, true, false, true);
                deleted = true;
                // The old drawn items are destroyed here, which leaves the pointers in all
                // dangling; it must not be used after this.
                drawn = std::move(pieces);
            }
        }
    }
    return deleted;
}
