/*
 * Draws step outlines: for each enabled settings entry, the polygon of a step area is taken as it
 * is or sized by the entry's offset, and its contours are added to the same layer with a round
 * aperture. CreateOneStepOutline does this for one entry and CreateStepOutlines for the entries of
 * an area; the pick, window, layer and item commands wrap that in one undo frame. An item's step
 * list is found through its layer's owning table, so an item outside a table does not pass as a
 * step area.
 */
#include "stencil/steps/StepOutlines.h"

#include <memory>
#include <utility>

#include "apertures/ApertureList.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// The sizing depth of outlines: arcs kept as arcs.
constexpr int kOutlineSizeDepth = 6;

const std::vector<CST_Data>* StepList(const CDbItem& item)
{
    const CLayer* layer = item.GetLayer();
    const CLayerTable* table = layer ? layer->GetOwner() : nullptr;
    return table ? &table->stepThicknesses : nullptr;
}

bool IsAreaOfItsTable(const CDbItem& item)
{
    const std::vector<CST_Data>* list = StepList(item);
    return list && IsStepArea(item, *list);
}

bool AddOutlineItem(CLayer& layer, CDbPoly& outline, int dcode, int id, int kind)
{
    outline.SetRaster(false);
    outline.SetDCode(dcode);
    // The identifier ties the outline to the area's thickness record; the step field tells weld,
    // inside and outside apart.
    outline.SetStepIndex(id);
    outline.SetStepField(kind);
    return layer.AddItem(&outline, SLOT_INDEXED, true, false);
}

std::function<bool(CStepOutlineSettings&)>& OutlineDialogHook()
{
    static std::function<bool(CStepOutlineSettings&)> hook;
    return hook;
}

}  // namespace

void SetStepOutlineDialog(std::function<bool(CStepOutlineSettings&)> dialog) { OutlineDialogHook() = std::move(dialog); }

bool ShowStepOutlineDialog(CStepOutlineSettings& settings)
{
    return OutlineDialogHook() ? OutlineDialogHook()(settings) : false;
}

bool CreateOneStepOutline(CDbItem& area, CStepOutlineEntry& entry)
{
    // An entry that is off is a success with nothing made, so CreateStepOutlines goes on to the
    // next one.
    if (entry.Kind == -1)
        return true;
    CLayer* layer = area.GetLayer();
    CLayerTable* table = layer ? layer->GetOwner() : nullptr;
    CApertureList* apertures = table ? table->GetApertureList() : nullptr;
    if (!apertures || area.GetType() != ITEM_POLY || entry.Size <= 0)
        return false;
    const int dcode = apertures->FindOrAddRound(entry.Size, true);
    if (dcode < 0)
        return false;
    const int id = area.GetStepIndex();

    if (entry.Offset == 0) {
        CDbPoly copy(static_cast<const CDbPoly&>(area));
        if (!AddOutlineItem(*layer, copy, dcode, id, entry.Kind))
            return false;
        ++entry.Count;
        return true;
    }

    std::unique_ptr<CZandroPolyList> source = ItemListToPolyList({&area}, false);
    if (!source || source->IsEmpty())
        return false;
    // Inside passes its offset as it is and the other kinds pass it negated: 12700 stays 12700 for
    // kind 1 and becomes -12700 for kind 2. A weld entry gets here only with a non-zero offset.
    const int d = entry.Kind == 1 ? entry.Offset : -entry.Offset;
    // Size hands over a raw pointer, which the unique_ptr takes on. An empty result, as when
    // sizing leaves nothing of the area, makes the entry fail.
    std::unique_ptr<CZandroPolyList> sized(source->Size(d, kOutlineSizeDepth));
    if (!sized || sized->IsEmpty())
        return false;
    // Every contour, outline and void alike, is an outline of its own.
    std::vector<std::unique_ptr<CPolygon>> contours;
    for (auto* n = sized->GetFirst(); n; n = sized->GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        if (!p)
            continue;
        if (auto c = ContourToPolygon(p->GetOutline()))
            contours.push_back(std::move(c));
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            if (auto c = ContourToPolygon(p->GetVoid(v)))
                contours.push_back(std::move(c));
    }
    if (contours.empty())
        return false;
    bool added = false;
    for (auto& c : contours) {
        CDbPoly outline(std::move(c));
        // The call stands left of || so that every contour is tried even after one went in; one
        // success is enough.
        added = AddOutlineItem(*layer, outline, dcode, id, entry.Kind) || added;
    }
    // Counted once per area and entry, however many contours it gave: a ring with its hole makes
    // two items and one count.
    if (added)
        ++entry.Count;
    return added;
}

bool CreateStepOutlines(CDbItem& area, CStepOutlineSettings& settings)
{
    if (!IsAreaOfItsTable(area))
        return false;
    // The first failing entry ends the loop; outlines of the entries before it stay in the layer.
    for (CStepOutlineEntry& e : settings.entries)
        if (!CreateOneStepOutline(area, e))
            return false;
    return true;
}

bool CreateStepOutlinesForPick(CDbItem& item, CStepOutlineSettings& settings)
{
    // Checked before the undo frame is opened, so a wrong pick leaves no empty step behind.
    if (!IsAreaOfItsTable(item)) {
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", "Selected item is not a step area.");
        return false;
    }
    UndoRecorder().BeginUndoFrame();
    const bool ok = CreateStepOutlines(item, settings);
    UndoRecorder().EndUndoFrame("Create Step Outlines - Item");
    return ok;
}

int CreateStepOutlinesForWindow(const std::vector<CDbItem*>& items, CStepOutlineSettings& settings)
{
    int handled = 0;
    for (CDbItem* item : items) {
        if (!item || !IsAreaOfItsTable(*item))
            continue;
        // The frame opens with the first step area found, so a window without one records nothing;
        // the matching end below depends on the same count.
        if (handled++ == 0)
            UndoRecorder().BeginUndoFrame();
        CreateStepOutlines(*item, settings);
    }
    if (handled > 0)
        UndoRecorder().EndUndoFrame("Create Step Outlines - Window");
    return handled;
}

int CreateStepOutlinesOnPasteLayers(CLayerTable& table, CStepOutlineSettings& settings)
{
    // Collected first: the outlines added to a layer must not be visited themselves.
    std::vector<CDbItem*> areas;
    for (int type : {LT_PASTE_TOP, LT_PASTE_BOT}) {
        CLayer* layer = table.FindLayerByType(type);
        if (!layer)
            continue;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (slot && slot->item && !slot->IsDeleted() && IsStepArea(*slot->item, table.stepThicknesses))
                areas.push_back(slot->item);
        }
    }
    if (areas.empty()) {
        UiPort().ShowMessage(MsgOk | MsgIconInformation, "Note", "No step areas found.");
        return 0;
    }
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* area : areas)
        CreateStepOutlines(*area, settings);
    UndoRecorder().EndUndoFrame("Create Step Outlines - Layer");
    // This is the number of areas found, whether or not each gave outlines.
    return static_cast<int>(areas.size());
}

bool CreateItemStepOutlines(CDbItem& item)
{
    CStepOutlineSettings settings;
    for (CStepOutlineEntry& e : settings.entries)
        e = CStepOutlineEntry{-1, 0, 0, 0};
    settings.Load();
    if (!ShowStepOutlineDialog(settings))
        return false;
    settings.Save();
    // Counts start at zero so that the log lines report this run alone; LogResults then skips the
    // entries that made nothing.
    settings.ResetCounts();
    UndoRecorder().BeginUndoFrame();
    const bool ok = CreateStepOutlines(item, settings);
    UndoRecorder().EndUndoFrame("CreateStepOutlines");
    settings.LogResults();
    return ok;
}
