/*
 * Rebuilds a layer as a stack of levels that alternate dark and clear, with an item going to the
 * lowest level its overlaps allow. Build hands the live items to Walk in slot order, Walk breaks
 * texts, certain flashes and polygons with voids into simpler pieces, and Place tests a piece
 * against the levels of the opposite polarity to pick its level. Slot order matters, because an
 * item is compared just with those placed before it. The levels own clones, so the source items
 * stay as they are, and OptimizeLayerPolarity then writes the levels from the bottom up into a new
 * layer.
 */
#include "io/gerber/LayerPolarity.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/StatusServices.h"
#include "core/Log.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace {

// The abort check and the progress bar run every so many of the layer's items.
constexpr int kAbortEvery = 400;
// The index of a level reaches this far beyond the layer's extents (item extents may be centre
// lines only, so a stroke's width can stick out).
constexpr long long kIndexMargin = 2540000;
// Scratch layers of texts inside texts or of expanded pieces: never deeper than this.
constexpr int kMaxNesting = 8;

// The bounds are inclusive, so boxes that share just an edge or a corner meet; MaterialTouches
// counts a distance of 0 as touching, and a strict comparison here would hide such pairs from it.
// An empty box meets nothing.
bool Meet(const TRct<int>& a, const TRct<int>& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

int ClampCoord(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1, INT_MAX - 1)); }

// The margin is a long long, so the sums are made in 64 bits and clamped afterwards: an x2 of
// 2147000000 becomes 2149540000 and comes back as 2147483646. An empty layer gets a square around
// the origin, since there are no extents to grow from.
TRct<int> IndexBounds(const TRct<int>& extents)
{
    if (extents.IsEmpty())
        return TRct<int>(-static_cast<int>(kIndexMargin), -static_cast<int>(kIndexMargin),
                         static_cast<int>(kIndexMargin), static_cast<int>(kIndexMargin));
    return TRct<int>(ClampCoord(extents.x1 - kIndexMargin), ClampCoord(extents.y1 - kIndexMargin),
                     ClampCoord(extents.x2 + kIndexMargin), ClampCoord(extents.y2 + kIndexMargin));
}

// The item as material (its polarity left out) and what that covers: the item's extents may be
// its centre line only, which would let overlapping items seem apart.
std::unique_ptr<CZandroPolyList> MaterialOf(const CDbItem& item, TRct<int>& box)
{
    std::unique_ptr<CZandroPolyList> polys = MakeItemPolyList(&item);
    polys->SetNeg(false);
    box = item.GetExtents();
    if (!polys->IsEmpty()) {
        polys->RecomputeBBox();
        const CZandroRect& r = polys->BBox();
        box.Union(TRct<int>(r.minX, r.minY, r.maxX, r.maxY));
    }
    return polys;
}

// Edge to edge, rounded: 0 or less when the two touch, overlap or one lies inside the other.
bool MaterialTouches(const CDbItem& a, const CZandroPolyList& la, const CDbItem& b, const CZandroPolyList& lb)
{
    double d = 0;
    CZandroPt na, nb;
    // An item that yields no polygons is measured as the single point of its location, so it can
    // still hold back an item of the other polarity.
    if (la.IsEmpty() && lb.IsEmpty()) {
        const TPt<int> pa = a.GetLocation(), pb = b.GetLocation();
        d = std::hypot(double(pa.x) - pb.x, double(pa.y) - pb.y);
    } else if (la.IsEmpty()) {
        const TPt<int> p = a.GetLocation();
        d = lb.DDist(CZandroPt(p.x, p.y), nb, nullptr);
    } else if (lb.IsEmpty()) {
        const TPt<int> p = b.GetLocation();
        d = la.DDist(CZandroPt(p.x, p.y), na, nullptr);
    } else {
        d = la.DDist(lb, na, nb);
    }
    // Gaps below half a unit count as contact: 0.4 rounds to 0 and touches, 0.5 rounds to 1 and
    // does not.
    return !(std::lround(d) > 0);
}

// The flash's aperture in the list of the layer's own table, as the writer takes it.
CAperture* ApertureOf(const CLayer& layer, const CDbItem& flash)
{
    CLayerTable* table = layer.GetOwner();
    CApertureList* list = table ? table->GetApertureList() : nullptr;
    return list ? list->GetAt(flash.GetDCodeValue()) : nullptr;
}

// Ends the progress level however the walk leaves.
class ProgressLevel {
public:
    explicit ProgressLevel(const char* caption) : m_handle(BeginProgress(caption)) {}
    ~ProgressLevel() { EndProgress(m_handle); }
    // A copy would end the same progress handle twice.
    ProgressLevel(const ProgressLevel&) = delete;
    ProgressLevel& operator=(const ProgressLevel&) = delete;
    void Set(int percent) { SetProgressPos(m_handle, percent); }

private:
    ProgressHandle m_handle;
};

class LevelBuilder {
public:
    // The layer and the format are held by reference and must outlive the builder. Level 0, the
    // first dark one, exists from the start, so a layer without live items still gives one empty
    // level.
    LevelBuilder(CLayer& layer, const tagFILEFORMAT& format)
        : m_layer(layer), m_format(format), m_extents(layer.GetExtents(true))
    {
        m_levels.push_back(std::make_unique<tagPOLARITYLEVEL>(m_extents));
    }

    // Counts the live items first so that the bar can show a share: with 2000 of them, the 400th
    // sets 20 percent. While a macro runs, neither the abort check nor the bar update takes place.
    // The levels are moved out at the end, so a builder serves one call.
    PolarityLevels Build()
    {
        int64_t total = 0;
        for (int64_t i = 0, n = m_layer.GetSlotCount(); i < n; ++i)
            if (const CItemSlot* slot = m_layer.GetSlot(i); slot && slot->HasLiveItem())
                ++total;
        ProgressLevel progress("Optimizing layer polarity...");
        const bool macro = GetDesignEnv().MacroRunning != 0;
        int64_t walked = 0;
        for (int64_t i = 0, n = m_layer.GetSlotCount(); i < n; ++i) {
            const CItemSlot* slot = m_layer.GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            if (++walked % kAbortEvery == 0 && !macro) {
                CheckAbort();
                progress.Set(static_cast<int>(walked * 100 / std::max<int64_t>(total, 1)));
            }
            Walk(*slot->item, false, 0);
        }
        return std::move(m_levels);
    }

private:
    // One item of the layer or of a scratch layer; invert when it lies inside a clear text or a
    // clear expanded flash.
    void Walk(const CDbItem& item, bool invert, int depth)
    {
        // Texts and flashes at the nesting limit skip their expansion and are cloned whole further
        // down, which ends the recursion.
        const int type = item.GetType();
        if (type == ITEM_TEXT && depth < kMaxNesting) {
            const auto& text = static_cast<const CDbText&>(item);
            CScratchLayer strokes =
                StrokeTextToLayer(text, text.GetLocation(), text.GetDCode(), m_layer.GetOwner());
            if (!strokes) {
                LogAssume(__FILE__, __LINE__);
                return;
            }
            // Two clears cancel out: a clear text met with invert already set passes false on,
            // while a clear text met at the top passes true, and its dark strokes then turn clear
            // in Place.
            const bool inner = invert != ((item.GetFlags() & IF_CLEAR) != 0);
            for (int64_t k = 0, n = strokes->GetSlotCount(); k < n; ++k)
                if (const CItemSlot* s = strokes->GetSlot(k); s && s->HasLiveItem())
                    Walk(*s->item, inner, depth + 1);
            return;
        }
        if (type == ITEM_FLASH && depth < kMaxNesting) {
            CAperture* ap = ApertureOf(m_layer, item);
            const FlashExpansion how =
                ap ? FlashNeedsExpansion(*ap, m_format.HasFlag(kFmtFlattenCustoms), true) : FlashExpansion::None;
            if (how != FlashExpansion::None) {
                std::vector<std::unique_ptr<CDbItem>> pieces;
                // When the expansion gives nothing, control falls through and the flash is cloned
                // as it stands instead of being lost.
                if (ExpandFlashToItems(item, *ap, how, pieces)) {
                    // The pieces keep their own polarity and the flash's is laid over it: in a
                    // dark flash a clear piece stays clear, in a clear flash the same piece comes
                    // out dark.
                    const bool inner = invert != ((item.GetFlags() & IF_CLEAR) != 0);
                    for (auto& piece : pieces) {
                        piece->SetOwner(item.GetOwner());
                        piece->SetLayerNumber(item.GetLayerNumber());
                        Walk(*piece, inner, depth + 1);
                    }
                    return;
                }
            }
        }
        if (type == ITEM_POLY) {
            const auto& poly = static_cast<const CDbPoly&>(item);
            if (IsFilledItem(poly) && poly.GetVoidCount() > 0) {
                std::vector<std::unique_ptr<CDbItem>> pieces;
                if (ExposePolyVoids(poly, pieces, m_format.IsMetric(), m_format.decimalDigits)) {
                    for (auto& piece : pieces) {
                        piece->SetOwner(item.GetOwner());
                        piece->SetLayerNumber(item.GetLayerNumber());
                        piece->SetNet(item.GetNet());
                        // The polygon's own polarity has to be on the piece before Place, which
                        // flips what it finds there when invert is set.
                        piece->SetPolarityFrom(item.GetFlags());
                        static_cast<CDbPoly&>(*piece).SetDCode(poly.GetDCode());
                        // Goes straight to Place rather than through Walk, so a piece is not split
                        // a second time.
                        Place(std::move(piece), invert);
                    }
                    return;
                }
            }
        }
        std::unique_ptr<CDbItem> clone(item.Clone());
        if (!clone)
            return;
        clone->SetOwner(item.GetOwner());
        clone->SetLayerNumber(item.GetLayerNumber());
        Place(std::move(clone), invert);
    }

    void Place(std::unique_ptr<CDbItem> item, bool invert)
    {
        // The flip comes first because the polarity read below decides which levels are searched
        // and which one the item joins.
        if (invert)
            item->SetPolarityFrom(item->GetFlags() ^ IF_CLEAR);
        TRct<int> box;
        std::unique_ptr<CZandroPolyList> polys = MaterialOf(*item, box);
        const bool clear = (item->GetFlags() & IF_CLEAR) != 0;
        int target = clear ? 1 : 0;
        // Even levels are dark and odd ones clear, hence the step of 2. The search runs downwards
        // and stops at the highest level touched, since the item must come after that one and so
        // follows the lower ones too. Dark A goes to 0, clear B over A to 1, dark C over B to 2; a
        // dark D that touches no clear item goes back to 0, and a clear E over A alone passes
        // level 2, meets A in 0 and joins B in 1.
        for (int i = clear ? m_highestDark : m_highestClear; clear ? i >= 0 : i > 0; i -= 2) {
            if (m_levels[static_cast<size_t>(i)]->Touches(*item, *polys, box)) {
                target = i + 1;
                break;
            }
        }
        // A level index is at most one above the highest level of the other polarity.
        if (target >= static_cast<int>(m_levels.size())) {
            m_levels.push_back(std::make_unique<tagPOLARITYLEVEL>(m_extents));
            (clear ? m_highestClear : m_highestDark) = target;
        }
        m_levels[static_cast<size_t>(target)]->Add(std::move(item), std::move(polys), box);
    }

    CLayer& m_layer;
    const tagFILEFORMAT& m_format;
    TRct<int> m_extents;
    PolarityLevels m_levels;
    // Index of the topmost level of each polarity, where Place starts its search. The -1 means no
    // clear level yet, so dark items skip the search and land in level 0.
    int m_highestDark = 0;
    int m_highestClear = -1;
};

}  // namespace

tagPOLARITYLEVEL::tagPOLARITYLEVEL(const TRct<int>& layerExtents) { m_index.Init(IndexBounds(layerExtents)); }

tagPOLARITYLEVEL::~tagPOLARITYLEVEL() = default;

// The box test comes first to spare building polygons for an item far from the level. Neighbours
// are chosen by itemExtents, so it should cover the whole material, stroke width included.
bool tagPOLARITYLEVEL::Touches(const CDbItem& item, const TRct<int>& itemExtents) const
{
    if (!Meet(extents, itemExtents))
        return false;
    TRct<int> box;
    std::unique_ptr<CZandroPolyList> polys = MaterialOf(item, box);
    return Touches(item, *polys, itemExtents);
}

bool tagPOLARITYLEVEL::Touches(const CDbItem& item, const CZandroPolyList& itemPolys,
                               const TRct<int>& itemExtents) const
{
    if (!Meet(extents, itemExtents))
        return false;
    std::vector<int> near;
    TQuadTree<int>::ObjList hits;
    m_index.Query(itemExtents, hits, false);
    for (const auto* h : hits)
        near.push_back(h->value);
    for (int k : m_outside)
        near.push_back(k);
    // The earliest items first, so that the answer does not depend on the index's layout.
    std::sort(near.begin(), near.end());
    for (int k : near) {
        const auto i = static_cast<size_t>(k);
        // Items kept outside the index arrive here without any box test, and this cheap check
        // spares them the polygon distance.
        if (!Meet(boxes[i], itemExtents))
            continue;
        if (MaterialTouches(*items[i], *polys[i], item, itemPolys))
            return true;
    }
    return false;
}

void tagPOLARITYLEVEL::Add(std::unique_ptr<CDbItem> item, std::unique_ptr<CZandroPolyList> itemPolys,
                           const TRct<int>& itemExtents)
{
    // The position is taken before the pushes and is shared by items, boxes, polys and the index,
    // so the three vectors must grow together. An item with an empty box is stored and written
    // out, but no touch test finds it.
    const int k = static_cast<int>(items.size());
    if (!itemExtents.IsEmpty()) {
        extents.Union(itemExtents);
        if (!m_index.Insert(k, itemExtents))
            m_outside.push_back(k);
    }
    boxes.push_back(itemExtents);
    polys.push_back(std::move(itemPolys));
    items.push_back(std::move(item));
    ++count;
}

FlashExpansion FlashNeedsExpansion(CAperture& aperture, bool flattenCustoms, bool buildGraphic)
{
    bool scratch = false;
    // A custom aperture is written as its macro, whose clear primitives clear only within the
    // flash, as the aperture shows them; expanded, a hole would also clear other items beneath it.
    if (aperture.GetNegDrawMode() == AP_DRAW_SCRATCH && !aperture.IsCustom()) {
        // The clear-primitive test reads only a graphic already built.
        if (buildGraphic)
            aperture.GetGraphic(true, false);
        const CGraphic* graphic = aperture.PeekGraphic();
        scratch = graphic && graphic->GetCount() > 0 && aperture.HasClearPrimitive();
    }
    // Tested before the merged case, so an aperture that meets both conditions keeps its clear
    // pieces separate.
    if (scratch)
        return FlashExpansion::Layered;
    if (aperture.HasFlag(AP_FLAG_GERBER_MACRO) || (aperture.IsCustom() && flattenCustoms))
        return FlashExpansion::Merged;
    return FlashExpansion::None;
}

bool ExpandFlashToItems(const CDbItem& flash, CAperture& aperture, FlashExpansion how,
                        std::vector<std::unique_ptr<CDbItem>>& out)
{
    if (how == FlashExpansion::None)
        return false;
    CGraphic* graphic = aperture.GetGraphic(true, false);
    if (!graphic || graphic->GetCount() == 0)
        return false;
    const TPt<int> at = flash.GetLocation();
    std::unique_ptr<CZandroPolyList> polys(how == FlashExpansion::Layered ? graphic->MakeLayeredPolyList(&at)
                                                                         : graphic->MakeMergedPolyList(&at));
    if (!polys)
        return false;
    // The caller's list may already hold items; just the ones appended here get the flash's net
    // and count towards the result.
    const size_t before = out.size();
    PolyListToItems(out, polys.get());
    for (size_t i = before; i < out.size(); ++i)
        out[i]->SetNet(flash.GetNet());
    return out.size() > before;
}

bool LayerNeedsPolarityLevels(CLayer& layer)
{
    if (layer.HasClearItems())
        return true;
    std::vector<const CAperture*> seen;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        CAperture* ap = ApertureOf(layer, *slot->item);
        // Apertures already tested are skipped, so a pad flashed a thousand times has its graphic
        // examined once.
        if (!ap || ap->GetNegDrawMode() != AP_DRAW_SCRATCH || std::find(seen.begin(), seen.end(), ap) != seen.end())
            continue;
        seen.push_back(ap);
        // Flattening of customs is passed as false because it leads to merged pieces, and the
        // question here is about layered ones.
        if (FlashNeedsExpansion(*ap, false, true) == FlashExpansion::Layered)
            return true;
    }
    return false;
}

PolarityLevels BuildPolarityLevels(CLayer& layer, const tagFILEFORMAT* format)
{
    // Without a format from the caller, the environment's Gerber output format supplies the
    // flatten flag, the units and the digits.
    LevelBuilder builder(layer, format ? *format : EnvFormats().Output(kFormatKindGerber));
    return builder.Build();
}

std::unique_ptr<CLayer> OptimizeLayerPolarity(CLayer& layer, const tagFILEFORMAT* format)
{
    PolarityLevels levels = BuildPolarityLevels(layer, format);
    auto out = std::make_unique<CLayer>(LF_TEMPORARY, layer.GetOwner(), -1);
    if (!out->Init(false))
        return nullptr;
    // Levels must be added in ascending order, since a later item acts on what lies beneath it.
    // Resetting a level once it is written frees its clones and polygons before the next one is
    // added.
    for (auto& level : levels) {
        for (auto& item : level->items)
            if (!out->AddItem(item.get(), 2, false, true))
                return nullptr;
        level.reset();
    }
    return out;
}
