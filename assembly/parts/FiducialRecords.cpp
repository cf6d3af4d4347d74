/*
 * Keeps a session-wide list of records that name fiducial flashes by unique id, side and slot, and
 * looks the flash up again through GetFlash whenever it is needed. A rebuild fills the list from
 * both outer layers; the group operations select with FilterFiducials and then act on the result.
 * A shown record is registered in the highlight table under its own address, so its highlight has
 * to be freed before the record is deleted. Group operations suppress the redraw of single records
 * and ask the view, if one is installed, for one at the end.
 */
#include "assembly/parts/FiducialRecords.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"

namespace {

// The records are owned here; `list` is their order as callers see it. A session reset replaces
// the whole value, so ownership must go with it (raw pointers would be dropped, not freed).
struct tagFIDUCIALRECORDS {
    std::vector<std::shared_ptr<CFiducial>> owned;
    std::vector<CFiducial*> list;
};

// Fetch this anew in each function: a session reset replaces the value behind the reference.
tagFIDUCIALRECORDS& Records()
{
    static CSessionValue<tagFIDUCIALRECORDS> records(SessionTier::Shell, "assembly.fiducialRecords");
    return *records;
}

// Each record is allocated by itself, so its address stays fixed while the vectors grow; the
// highlight table and the callers' pointers depend on that.
CFiducial* NewRecord()
{
    tagFIDUCIALRECORDS& r = Records();
    r.owned.push_back(std::make_shared<CFiducial>());
    r.list.push_back(r.owned.back().get());
    return r.list.back();
}

// The record must be listed, since neither search result is checked before the erase. The second
// erase drops the owning pointer, so the record is not to be used afterwards.
void DeleteRecord(CFiducial* f)
{
    tagFIDUCIALRECORDS& r = Records();
    r.list.erase(std::find(r.list.begin(), r.list.end(), f));
    r.owned.erase(std::find_if(r.owned.begin(), r.owned.end(), [f](const auto& p) { return p.get() == f; }));
}

IFiducialView*& RecordView()
{
    static CSessionValue<IFiducialView*> view(SessionTier::Shell, "assembly.fiducialView", nullptr);
    return *view;
}

CLayer* SideLayer(CLayerTable& design, bool top) { return top ? design.GetTopLayer() : design.GetBottomLayer(); }

// The record's flash drawn as a highlighted item while it is shown.
void DrawShownFiducial(void* data, int colour, int pass, int rop)
{
    // A slot left behind by a session reset names a record that is gone: only listed ones draw.
    const auto& list = Records().list;
    if (std::find(list.begin(), list.end(), static_cast<CFiducial*>(data)) == list.end())
        return;
    // Being listed proves that the record still exists, so only from here on may the pointer be
    // read.
    const auto* record = static_cast<const CFiducial*>(data);
    CLayerTable* design = GetLayerTable();
    HighlightProc item = Highlights().StandardProc(HighlightKind::Item);
    if (!record || !record->shown || !design || !item)
        return;
    if (CDbFlash* flash = record->GetFlash(*design))
        item(flash, colour, pass, rop);
}

// A slot that no longer carries this record's address is left alone. The field becomes -1 either
// way, so a second call does nothing.
void FreeHighlight(CFiducial& record)
{
    IHighlights& table = Highlights();
    if (record.highlight >= 0 && table.IsHighlightProcData(record.highlight, &record))
        table.RemoveHighlightProc(record.highlight);
    record.highlight = -1;
}

void ClearRecords()
{
    // Highlights go first, while the records they are checked against still exist.
    for (CFiducial* f : Records().list)
        FreeHighlight(*f);
    Records().list.clear();
    Records().owned.clear();
}

void AddLayerFiducials(CLayer* layer, bool top)
{
    // A null layer counts as zero slots, so a missing side adds nothing.
    for (int64_t i = 0, n = layer ? layer->GetSlotCount() : 0; i < n; ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        auto* flash = static_cast<CDbFlash*>(slot->item);
        if (!flash->IsFiducial())
            continue;
        CFiducial* record = NewRecord();
        record->uid = static_cast<int32_t>(flash->GetUniqueId());
        record->slot = static_cast<int32_t>(i);
        record->top = top;
    }
}

// The side is tested first because it needs no lookup, while GetFlash may walk the layer. The mark
// is read from the flash itself, so one unmarked since the list was built does not match although
// its record remains.
bool Matches(CLayerTable& design, const CFiducial& record, int type, int side)
{
    if ((side == 1 && !record.top) || (side == 2 && record.top))
        return false;
    const CDbFlash* flash = record.GetFlash(design);
    if (!flash || !flash->IsFiducial())
        return false;
    if (type == 1)
        return flash->GetPartId() == CDbFlash::kBoardFiducial;
    if (type == 2)
        return flash->GetPartId() == CDbFlash::kPartFiducial;
    return true;
}

void RedrawOnce()
{
    if (IFiducialView* view = RecordView())
        view->Redraw();
}

}  // namespace

// The unique id must agree in the stored slot as well as in the walk, so a slot now holding
// another flash is not mistaken for this one. The stored slot is not updated: a record whose item
// has moved pays for the walk at each call.
CDbFlash* CFiducial::GetFlash(CLayerTable& design) const
{
    CLayer* layer = SideLayer(design, top);
    if (!layer)
        return nullptr;
    const auto flashOf = [this](CItemSlot* s) -> CDbFlash* {
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_FLASH ||
            static_cast<int32_t>(s->item->GetUniqueId()) != uid)
            return nullptr;
        return static_cast<CDbFlash*>(s->item);
    };
    if (slot >= 0 && slot < layer->GetSlotCount())
        if (CDbFlash* f = flashOf(layer->GetSlot(slot)))
            return f;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i)
        if (CDbFlash* f = flashOf(layer->GetSlot(i)))
            return f;
    return nullptr;
}

void SetFiducialView(IFiducialView* view) { RecordView() = view; }

const std::vector<CFiducial*>& FiducialRecords() { return Records().list; }

// Pointers taken from the old list are invalid after this, and the new records all start as not
// shown.
void RebuildFiducialList(CLayerTable& design)
{
    ClearRecords();
    AddLayerFiducials(design.GetTopLayer(), true);
    AddLayerFiducials(design.GetBottomLayer(), false);
}

// The flash need not be marked yet; the filter leaves its record out until it is.
CFiducial* FindOrAddFiducial(CLayerTable& design, CDbFlash& flash)
{
    const auto uid = static_cast<int32_t>(flash.GetUniqueId());
    for (CFiducial* f : Records().list)
        if (f->uid == uid)
            return f;
    const CLayer* layer = flash.GetLayer();
    CFiducial* record = NewRecord();
    record->uid = uid;
    record->slot = flash.GetStoreIndex();
    record->top = layer != design.GetBottomLayer();
    return record;
}

// The result is not cleared first. A record marked shown on a hidden layer is appended but not
// counted, so the count can be lower than the number of shown flags.
int FilterFiducials(CLayerTable& design, int type, int side, std::vector<CFiducial*>& result)
{
    int shown = 0;
    for (CFiducial* f : Records().list) {
        if (!Matches(design, *f, type, side))
            continue;
        result.push_back(f);
        const CLayer* layer = SideLayer(design, f->top);
        if (f->shown && layer && layer->Visibility != 0)
            ++shown;
    }
    return shown;
}

bool MostFiducialsShown(CLayerTable& design, int type, int side)
{
    std::vector<CFiducial*> matching;
    const int shown = FilterFiducials(design, type, side, matching);
    // Doubling avoids a rounded half: 3 of 5 is most (6 > 5), 2 of 4 is not (4 > 4 fails).
    return !matching.empty() && 2 * static_cast<std::size_t>(shown) > matching.size();
}

void ToggleFiducials(CLayerTable& design, int type, int side)
{
    std::vector<CFiducial*> matching;
    const int shown = FilterFiducials(design, type, side, matching);
    if (matching.empty())
        return;
    // The opposite of the test in MostFiducialsShown, so a tie shows: with 2 of 4 shown, 4 <= 4
    // shows all, and with 3 of 4, 6 <= 4 fails and all are hidden.
    const bool show = 2 * static_cast<std::size_t>(shown) <= matching.size();
    for (CFiducial* f : matching) {
        if (show)
            ShowFiducial(design, *f, false);
        else
            HideFiducial(*f, false);
    }
    RedrawOnce();
}

// A highlight still registered for this record is kept, so repeated calls do not add a second.
// When the flash is gone the record is still flagged and its layer made visible, but nothing is
// registered or zoomed to. Redraw is left to the caller.
void ShowFiducial(CLayerTable& design, CFiducial& record, bool zoom)
{
    IHighlights& table = Highlights();
    CDbFlash* flash = record.GetFlash(design);
    if (flash && !(record.highlight >= 0 && table.IsHighlightProcData(record.highlight, &record)))
        record.highlight = table.AddHighlightProc(DrawShownFiducial, &record, &QueryHighlightColor());
    record.shown = true;
    IFiducialView* view = RecordView();
    if (CLayer* layer = SideLayer(design, record.top); layer && layer->Visibility == 0) {
        layer->SetVisible(1, true);  // the colour bar follows
        if (view)
            view->LayersShownChanged();
    }
    if (!zoom || !flash || !view)
        return;
    TRct<int> box = flash->GetExtents();
    // The view has no need to move here, so the highlight is drawn directly instead.
    if (view->FillsView(box)) {
        table.CallHighlightProc(record.highlight, kHighlightOwnColour, 1, kHighlightCopyRop);
        return;
    }
    // The 64-bit arithmetic keeps the growth from wrapping, and the clamp brings it back into int.
    // A flash from 100 to 120 is 20 wide, so the window runs from 0 to 220, eleven times its
    // width.
    const int64_t w = static_cast<int64_t>(box.x2) - box.x1, h = static_cast<int64_t>(box.y2) - box.y1;
    const auto clamp = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    view->ZoomTo(TRct<int>(clamp(box.x1 - 5 * w), clamp(box.y1 - 5 * h), clamp(box.x2 + 5 * w), clamp(box.y2 + 5 * h)));
}

void HideFiducial(CFiducial& record, bool redraw)
{
    // Read before FreeHighlight resets the slot; a record without a registered highlight asks for
    // no redraw.
    const bool registered = record.highlight >= 0 && Highlights().IsHighlightProcData(record.highlight, &record);
    record.shown = false;
    FreeHighlight(record);
    if (redraw && registered)
        RedrawOnce();
}

void ShowVisibleSideFiducials(CLayerTable& design)
{
    const CLayer* top = design.GetTopLayer();
    const CLayer* bottom = design.GetBottomLayer();
    const bool topOn = top && top->Visibility != 0, bottomOn = bottom && bottom->Visibility != 0;
    if (!topOn && !bottomOn)
        return;
    std::vector<CFiducial*> matching;
    // Only visible sides are selected, so ShowFiducial has no layer to switch on in the loop.
    FilterFiducials(design, 0, topOn && bottomOn ? 0 : (topOn ? 1 : 2), matching);
    for (CFiducial* f : matching)
        ShowFiducial(design, *f, false);
    if (!matching.empty())
        RedrawOnce();
}

int DeleteFiducials(CLayerTable& design, int type, int side)
{
    std::vector<CFiducial*> matching;
    // The matches are collected first because DeleteRecord changes the very list the filter walks.
    FilterFiducials(design, type, side, matching);
    for (CFiducial* f : matching) {
        if (CDbFlash* flash = f->GetFlash(design))
            flash->ClearFiducial();
        // This must precede DeleteRecord, which frees the record that the highlight slot points
        // to.
        FreeHighlight(*f);
        DeleteRecord(f);
    }
    if (!matching.empty()) {
        GetDesignEnv().Modified = 1;
        RedrawOnce();
    }
    return static_cast<int>(matching.size());
}

bool IsBoardFiducial(CLayerTable& design, const CFiducial& record)
{
    const CDbFlash* flash = record.GetFlash(design);
    return flash && flash->GetPartId() == CDbFlash::kBoardFiducial;
}
