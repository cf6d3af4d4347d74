/*
 * Turns drawn openings on a mask or paste layer into flashes of custom apertures, pad by pad.
 * MakeDrawnMaskJob pairs the mask layer with its copper layer; ConvertDrawnMaskPads gathers the
 * copper flashes, and drill hits on request, and looks for the drawn group over each. A group that
 * stands alone becomes an aperture and a pattern for CDrawToFlash, which replaces its occurrences
 * across the mask layer, so one pad can settle many others. The mask's items therefore change from
 * pad to pad, and lists of them must not be kept.
 */
#include "fab/DrawnMask.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/DrawToFlash.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"

namespace {

// Passed to the engine as its Tolerance: groups that differ from the pattern within this amount
// still become the same flash.
constexpr int kDmTolerance = 1270;  // 0.0005 inch

struct CDmDrawn {
    CDbItem* item = nullptr;
    TRct<int> box;
};

TRct<int> DmUnion(const TRct<int>& a, const TRct<int>& b)
{
    return TRct<int>(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2));
}

// Shared edges count as crossing: a box ending at x 100 meets one starting at x 100, so abutting
// strokes fall into one group.
bool DmCrosses(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Each drawn item of the layer with the box of what it paints.
std::vector<CDmDrawn> DmDrawnItems(CLayer& mask)
{
    std::vector<CDmDrawn> out;
    for (int64_t i = 0; i < mask.GetSlotCount(); ++i) {
        CItemSlot* slot = mask.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        const int type = item->GetType();
        // Flashes are listed too, so that an opening already converted is recognised and a flash
        // beside drawn items counts as part of their group.
        if (type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY && type != ITEM_FLASH)
            continue;
        std::vector<CDbItem*> one{item};
        auto polys = ItemListToPolyList(one, true);
        if (!polys || polys->IsEmpty())
            continue;
        const CZandroRect& r = polys->BBox();
        out.push_back({item, TRct<int>(r.MinX(), r.MinY(), r.MaxX(), r.MaxY())});
    }
    return out;
}

// The box seeds the search and sets its size limit. A pad without an aperture gives a box of no
// size, and twice zero then turns down a group of any width or height.
TRct<int> DmPadBox(const CDbItem& pad)
{
    const TPt<int> at = pad.GetLocation();
    // A drill hit has no aperture: its tool's size is the pad's.
    if (const auto* nc = dynamic_cast<const CDbNC*>(&pad)) {
        // Integer halving: a tool width of 5 gives half 2 and a box 4 wide.
        const int half = std::max(0, nc->GetWidth() / 2);
        return TRct<int>(at.x - half, at.y - half, at.x + half, at.y + half);
    }
    const CLayerTable* owner = pad.GetOwner();
    CApertureList* list = owner ? owner->GetApertureList() : nullptr;
    CAperture* ap = list ? list->GetAt(pad.GetDCodeValue()) : nullptr;
    if (!ap)
        return TRct<int>(at.x, at.y, at.x, at.y);
    const TRct<int> r = ap->GetOutlineExtents();
    return TRct<int>(at.x + r.x1, at.y + r.y1, at.x + r.x2, at.y + r.y2);
}

// Grows a window from the pad until no further drawn item crosses it, then merges the items found
// into polygons. Judge the result by the pointer, as out may hold items even when null is
// returned.
std::unique_ptr<CZandroPolyList> DmFindGroup(const std::vector<CDmDrawn>& drawn, const CDbItem& pad,
                                             std::vector<CDbItem*>& out)
{
    out.clear();
    const TRct<int> padBox = DmPadBox(pad);
    // Twice the pad's size per axis, in 64 bits so that neither the difference nor the doubling
    // overflows. For a pad 100 wide, a group 200 wide passes and one 201 wide does not.
    const long long limitW = 2LL * (static_cast<long long>(padBox.x2) - padBox.x1);
    const long long limitH = 2LL * (static_cast<long long>(padBox.y2) - padBox.y1);
    TRct<int> window = padBox;
    std::vector<size_t> found;
    bool converged = false;
    for (int pass = 0; pass < 5; ++pass) {
        std::vector<size_t> now;
        for (size_t i = 0; i < drawn.size(); ++i)
            if (DmCrosses(drawn[i].box, window))
                now.push_back(i);
        if (now.empty())
            return nullptr;
        // Items found once lie inside the grown window and are found again, so the set can only
        // gain members and an equal count means an equal set.
        const bool same = pass > 0 && now.size() == found.size();
        found = std::move(now);
        if (same) {
            converged = true;
            break;
        }
        // The fifth pass leaves the window as it was searched; the split below needs it to match
        // the items found.
        if (pass == 4)
            break;
        TRct<int> grown = drawn[found.front()].box;
        for (size_t i : found)
            grown = DmUnion(grown, drawn[i].box);
        if (static_cast<long long>(grown.x2) - grown.x1 > limitW || static_cast<long long>(grown.y2) - grown.y1 > limitH)
            return nullptr;
        window = grown;
    }
    for (size_t i : found)
        out.push_back(drawn[i].item);
    // A lone flash is left as it is; this also ends the work for a pad whose opening an earlier
    // pad's pattern replaced.
    if (out.size() == 1 && out.front()->GetType() == ITEM_FLASH)
        return nullptr;
    std::unique_ptr<CZandroPolyList> group;
    BeginAbortCheck(true);
    try {
        if (converged) {
            group = ItemListToPolyList(out, true);
        } else {
            // The window was still gaining items on the fifth pass, so boxes no longer decide.
            // Items wholly inside form the group; those reaching out of it are neighbours whose
            // real shapes must not overlap it. A long diagonal draw may cross the box without
            // touching the group.
            std::vector<CDbItem*> inside, others;
            for (size_t i : found)
                (drawn[i].box.x1 >= window.x1 && drawn[i].box.y1 >= window.y1 && drawn[i].box.x2 <= window.x2 &&
                         drawn[i].box.y2 <= window.y2
                     ? inside
                     : others)
                    .push_back(drawn[i].item);
            group = ItemListToPolyList(inside, true);
            auto rest = ItemListToPolyList(others, true);
            if (group && rest && !rest->IsEmpty()) {
                std::unique_ptr<CZandroPolyList> meet(group->Intersection(rest.get(), 6));
                if (meet && !meet->IsEmpty())
                    group.reset();
            }
            out = inside;
        }
    } catch (...) {
        // The check begun before the try has to be ended on this path as well, since the call
        // below the block is not reached.
        EndAbortCheck();
        ReportOperationException("drawn mask isolated mask polygon detection");
        return nullptr;
    }
    EndAbortCheck();
    // Strokes whose boxes cross without their shapes joining give several polygons and so no
    // group.
    if (!group || group->NumPolys() != 1)
        return nullptr;
    return group;
}

// Ties the undo frame to a scope, so that it is closed when a conversion throws as well.
class CDmUndoFrame {
public:
    CDmUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CDmUndoFrame() { UndoRecorder().EndUndoFrame("Drawn Mask Conversion"); }
    CDmUndoFrame(const CDmUndoFrame&) = delete;
    CDmUndoFrame& operator=(const CDmUndoFrame&) = delete;
};

// Returns the engine's match count, not 0 or 1: with 40 equal openings the first pad can return
// 40, and the pads of the others then find a lone flash and return 0.
int DmConvertPad(CLayerTable& design, tagDRAWNMASKJOB& job, const std::vector<CDmDrawn>& drawn, const CDbItem& pad)
{
    std::vector<CDbItem*> items;
    std::unique_ptr<CZandroPolyList> group = DmFindGroup(drawn, pad, items);
    if (!group || items.empty())
        return 0;
    // the flash goes where the matcher puts it: the centre of the group's item extents
    TRct<int> box = items.front()->GetExtents();
    for (CDbItem* item : items)
        box = DmUnion(box, item->GetExtents());
    // Widened to double before subtracting, so that corners far apart do not overflow. lround
    // takes halves away from zero: extents 10 to 15 give 10 + lround(2.5) = 13.
    const TPt<int> centre(box.x1 + static_cast<int>(std::lround((static_cast<double>(box.x2) - box.x1) * 0.5)),
                          box.y1 + static_cast<int>(std::lround((static_cast<double>(box.y2) - box.y1) * 0.5)));
    CApertureList* list = design.GetApertureList();
    std::unique_ptr<CApCustom> ap(PolyListToCustomAp(group.get(), list, "DrawnMask", centre));
    if (!ap || !list)
        return 0;
    const int dcode = list->FindOrAddAperture(*ap, true);
    ap.reset();
    if (dcode < 0)
        return 0;
    auto pattern = std::make_shared<CLayer>(LF_TEMPORARY, &design, 0);
    if (!pattern->Init(false))
        throw CMallocException();
    for (CDbItem* item : items) {
        // the layer's add takes the contents of what it is given: a copy keeps the mask's item
        std::unique_ptr<CDbItem> copy(item->Clone());
        pattern->AddItem(copy.get(), 0, false, false);
    }
    tagDPC settings;
    settings.Tolerance = kDmTolerance;
    // Only the drawn orientation is searched; an opening turned by 90 degrees is handled when the
    // loop reaches its own pad.
    settings.ReplaceRotated = 0;
    settings.Method = 2;
    settings.SpecifiedDcode = dcode;
    settings.LayerToConvert = job.mask->GetNumber();
    SetDrawToFlashPattern(settings, pattern);
    CDrawToFlash engine(design, settings, true);
    if (!engine.FindPatterns(false, false))
        return 0;
    engine.ReplaceMatches();
    return engine.GetMatchCount();
}

}  // namespace

// A layer number out of range leaves both layers null, and ConvertDrawnMaskPads then returns
// false.
tagDRAWNMASKJOB MakeDrawnMaskJob(CLayerTable& design, int maskLayer, bool includeDrills)
{
    tagDRAWNMASKJOB job;
    job.includeDrills = includeDrills;
    job.mask = maskLayer >= 0 && maskLayer < design.GetCount() ? design.GetLayer(maskLayer) : nullptr;
    if (!job.mask)
        return job;
    const int type = job.mask->Type;
    const int copperType = type == LT_MASK_TOP || type == LT_PASTE_TOP   ? LT_TOP
                           : type == LT_MASK_BOT || type == LT_PASTE_BOT ? LT_BOTTOM
                                                                         : -1;
    for (int n = 0; copperType >= 0 && n < design.GetCount(); ++n)
        if (CLayer* layer = design.GetLayer(n); layer && layer->Type == copperType) {
            job.copper = layer;
            break;
        }
    return job;
}

std::unique_ptr<CZandroPolyList> FindDrawnMaskGroup(CLayer& mask, const CDbItem& pad, std::vector<CDbItem*>& out)
{
    return DmFindGroup(DmDrawnItems(mask), pad, out);
}

namespace {

// The drill layers whose hits count as pads of the copper layer: the design's netlist drill
// layer and the drill layer of each drill layer set that takes the copper layer in, each once.
std::vector<CLayer*> DmDrillLayers(CLayerTable& design, const CLayer& copper)
{
    std::vector<CLayer*> out;
    const auto add = [&](int n) {
        CLayer* l = n >= 0 && n < design.GetCount() ? design.GetLayer(n) : nullptr;
        if (l && l->Type == LT_NC && std::find(out.begin(), out.end(), l) == out.end())
            out.push_back(l);
    };
    add(GetDesignEnv().Netlists[0].DrillLayer);
    if (const CLayerSetList* sets = design.GetLayerSets())
        for (int i = 0; i < sets->GetCount(); ++i) {
            const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
            if (set && set->kind == LSK_DRILL &&
                std::find(set->members.begin(), set->members.end(), copper.GetNumber()) != set->members.end())
                add(set->drillLayer);
        }
    return out;
}

}  // namespace

bool ConvertDrawnMaskPads(CLayerTable& design, tagDRAWNMASKJOB& job)
{
    if (!job.mask || !job.copper)
        return false;
    job.pads.clear();
    for (int64_t i = 0; i < job.copper->GetSlotCount(); ++i)
        if (CItemSlot* slot = job.copper->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
            job.pads.push_back(slot->item);
    // Drill hits, not mill paths: a path is no pad.
    if (job.includeDrills)
        for (CLayer* drills : DmDrillLayers(design, *job.copper))
            for (int64_t i = 0; i < drills->GetSlotCount(); ++i)
                if (CItemSlot* slot = drills->GetSlot(i); slot && slot->HasLiveItem())
                    if (const auto* nc = dynamic_cast<const CDbNC*>(slot->item); nc && nc->MatchesNCFilter(1, -1, -1))
                        job.pads.push_back(slot->item);
    job.padCount = static_cast<int>(job.pads.size());
    if (job.pads.empty())
        return false;
    SetPromptText("converting drawn pads...");
    SetBusy(true, false);
    int converted = 0;
    {
        CDmUndoFrame frame;
        // Each handler clears the busy state before it throws, as the call after the block is not
        // reached; the undo frame closes after that. Memory and abort exceptions pass on
        // unchanged, others become an abort exception with a message.
        try {
            for (CDbItem* pad : job.pads)
                // items converted for an earlier pad are gone: the drawn items are taken afresh
                converted += DmConvertPad(design, job, DmDrawnItems(*job.mask), *pad);
        } catch (const CMallocException&) {
            SetBusy(false, false);
            throw;
        } catch (const CCommandAbortException&) {
            SetBusy(false, false);
            throw;
        } catch (...) {
            SetBusy(false, false);
            throw CCommandAbortException("Unknown exception failure during DrawnMask conversion.", "Warning", 48, 1);
        }
    }
    SetBusy(false, false);
    SetPromptText("");
    UpdateNavigatorApertures();
    UpdateNavigatorCustomApertures();
    return converted > 0;
}
