/*
 * Indexes the items and closed outlines of a silk layer and uses them to accept or reject pads
 * proposed as parts. The index is filled once in its constructor and then only queried; it keeps
 * raw pointers to the layer's items, so those items must stay alive and in place while it is in
 * use. The two-pin filter builds one index per board side and judges each candidate first by an
 * enclosing outline, then by silk in the channel between its pads. The multi-pin test uses the
 * channel check alone, on pads one pitch apart.
 */
#include "assembly/identify/SilkscreenChecks.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "core/Session.h"
#include "geom/PointInPolygon.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

constexpr int kJoinGap = 100;

// The gap is measured per axis, so ends 100 apart in both x and y still join although they are
// about 141 apart in a straight line.
bool Near(const TPt<int>& a, const TPt<int>& b)
{
    return std::abs(a.x - b.x) <= kJoinGap && std::abs(a.y - b.y) <= kJoinGap;
}

// Needs at least one point, since the box starts from the first. The callers pass polygons of
// three or more corners and loops of four or more points.
TRct<int> BoxOf(const std::vector<TPt<int>>& pts)
{
    TRct<int> r(pts.front().x, pts.front().y, pts.front().x, pts.front().y);
    for (const TPt<int>& p : pts)
        r = TRct<int>(std::min(r.x1, p.x), std::min(r.y1, p.y), std::max(r.x2, p.x), std::max(r.y2, p.y));
    return r;
}

// Whether the silk item reaches into the box: a draw by its stroke, others by their box.
bool ItemMeets(const CDbItem& item, const TRct<int>& box)
{
    // The box of a diagonal draw covers much ground the stroke never touches, so the centre line
    // is clipped instead, against the box grown by half the stroke width.
    if (item.GetType() == ITEM_DRAW) {
        const auto& draw = static_cast<const CDbDraw&>(item);
        TRct<int> grown = box;
        grown.Inflate(std::max(0, item.GetWidth() / 2));
        return SegmentMeetsBox(draw.GetStart(), draw.GetEnd(), grown);
    }
    // Text and polygons count as filling their whole box, even where they are hollow.
    return item.GetExtents().Intersect(box);
}

// Chains the draws end to end into closed loops; open chains are left out.
void JoinDrawLoops(std::vector<std::pair<TPt<int>, TPt<int>>> segs, std::vector<std::vector<TPt<int>>>& loops)
{
    // A draw belongs to one chain at most. The draws of a chain that fails to close stay used and
    // are not tried again from another start.
    std::vector<bool> used(segs.size(), false);
    for (size_t s = 0; s < segs.size(); ++s) {
        if (used[s])
            continue;
        used[s] = true;
        std::vector<TPt<int>> chain{segs[s].first, segs[s].second};
        bool grew = true;
        // The chain grows only at its back and stops as soon as it closes. After each added draw
        // the scan restarts at the first one, because a draw passed over earlier may fit the new
        // end; where several fit, the lowest index wins.
        while (grew && !Near(chain.front(), chain.back())) {
            grew = false;
            for (size_t k = 0; k < segs.size(); ++k) {
                if (used[k])
                    continue;
                if (Near(segs[k].first, chain.back()))
                    chain.push_back(segs[k].second);
                else if (Near(segs[k].second, chain.back()))
                    chain.push_back(segs[k].first);
                else
                    continue;
                used[k] = true;
                grew = true;
                break;
            }
        }
        // Three draws make four points, the last of them back at the start, so a triangle is the
        // smallest loop. A first draw shorter than the join gap is near itself at once, has two
        // points and is dropped here.
        if (chain.size() >= 4 && Near(chain.front(), chain.back())) {
            // The ends may still differ by up to the join gap. Setting them equal gives the exact
            // closure that the edge walk in HasEnclosingSilkOutline relies on.
            chain.back() = chain.front();
            loops.push_back(std::move(chain));
        }
    }
}

}  // namespace

// Clips the segment against the box's four sides; t0 to t1 is the stretch still inside. For p
// (0,0), q (10,0) and a box from x 4 to 6 and y -1 to 1, the left side lifts t0 to 0.4, the right
// side lowers t1 to 0.6, and the segment meets the box.
bool SegmentMeetsBox(const TPt<int>& p, const TPt<int>& q, const TRct<int>& box)
{
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
    const double pv[4] = {-dx, dx, -dy, dy};
    const double qv[4] = {static_cast<double>(p.x) - box.x1, static_cast<double>(box.x2) - p.x,
                          static_cast<double>(p.y) - box.y1, static_cast<double>(box.y2) - p.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side, so there is nothing to divide by: the segment is either wholly
        // beyond it or not limited by it. When p equals q all four sides come here and the test
        // becomes point in box.
        if (pv[i] == 0) {
            if (qv[i] < 0)
                return false;
            continue;
        }
        const double t = qv[i] / pv[i];
        if (pv[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equal values pass, so a segment that just touches an edge or corner counts as meeting
        // the box.
        if (t0 > t1)
            return false;
    }
    return true;
}

CSilkIndex::CSilkIndex(const CLayer& silk)
{
    std::vector<std::pair<TPt<int>, TPt<int>>> segs;
    TRct<int> bounds;
    bool any = false;
    const int64_t count = silk.GetSlotCount();
    for (int64_t i = 0; i < count; ++i) {
        const CItemSlot* slot = silk.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        const CDbItem* item = slot->item;
        const TRct<int> box = item->GetExtents();
        bounds = any ? TRct<int>(std::min(bounds.x1, box.x1), std::min(bounds.y1, box.y1), std::max(bounds.x2, box.x2),
                                 std::max(bounds.y2, box.y2))
                     : box;
        any = true;
        // The two lists grow in step: a position in one is the same position in the other and is
        // also the number stored in the item tree.
        m_items.push_back(item);
        m_itemBoxes.push_back(box);
        if (item->GetType() == ITEM_DRAW) {
            const auto* draw = static_cast<const CDbDraw*>(item);
            segs.emplace_back(draw->GetStart(), draw->GetEnd());
        } else if (item->GetType() == ITEM_POLY) {
            // Only closed polygons that are not raster and have at least three corners can serve
            // as outlines. The others still stay in the item list and can block a channel.
            const CPolygon* outline = static_cast<const CDbPoly*>(item)->GetOutline();
            if (outline && (outline->GetFlags() & POLY_CLOSED) && !(outline->GetFlags() & POLY_RASTER) &&
                outline->GetCount() >= 3) {
                Outline o;
                for (const CPolyCrn& c : outline->GetCrns())
                    o.corners.push_back(c.Loc());
                // Corners may come without the first one repeated. It is added so that polygon
                // outlines and joined loops have the same form.
                if (o.corners.front() != o.corners.back())
                    o.corners.push_back(o.corners.front());
                o.box = BoxOf(o.corners);
                m_outlines.push_back(std::move(o));
            }
        }
    }
    // Joined in this copy only: the silk layer keeps its draws as they are.
    std::vector<std::vector<TPt<int>>> loops;
    JoinDrawLoops(std::move(segs), loops);
    for (auto& loop : loops) {
        Outline o;
        o.box = BoxOf(loop);
        o.corners = std::move(loop);
        m_outlines.push_back(std::move(o));
    }
    // Without live items there are no bounds, so the trees stay uninitialised. The queries return
    // early on an empty list and thus do not reach them.
    if (!any)
        return;
    // The margin gives the trees a real area even if the items all lie on one point.
    bounds.Inflate(2540);
    m_itemTree.Init(bounds);
    m_outlineTree.Init(bounds);
    for (size_t i = 0; i < m_itemBoxes.size(); ++i)
        m_itemTree.Insert(static_cast<int>(i), m_itemBoxes[i]);
    // OutlinesIn hands out pointers into m_outlines, so the list must not grow after this point.
    for (size_t i = 0; i < m_outlines.size(); ++i)
        m_outlineTree.Insert(static_cast<int>(i), m_outlines[i].box);
}

std::vector<const CSilkIndex::Outline*> CSilkIndex::OutlinesIn(const TRct<int>& window) const
{
    std::vector<const Outline*> out;
    if (m_outlines.empty())
        return out;
    for (int i : QueryIndexOrder(m_outlineTree, window))
        out.push_back(&m_outlines[static_cast<size_t>(i)]);
    return out;
}

std::vector<const CDbItem*> CSilkIndex::ItemsIn(const TRct<int>& window) const
{
    std::vector<const CDbItem*> out;
    if (m_items.empty())
        return out;
    for (int i : QueryIndexOrder(m_itemTree, window))
        out.push_back(m_items[static_cast<size_t>(i)]);
    return out;
}

CLayer* SilkLayerForPads(const CLayerTable& design, const CLayer& padLayer)
{
    const bool top = padLayer.Type == LT_TOP || padLayer.Type == LT_MASK_TOP || padLayer.Type == LT_PASTE_TOP;
    return design.FindLayerByType(top ? LT_SILK_TOP : LT_SILK_BOT);
}

bool HasEnclosingSilkOutline(const CFlashIndex& pads, const CSilkIndex& index, const CDbFlash& a, const CDbFlash& b)
{
    const TRct<int> boxA = FlashBox(a), boxB = FlashBox(b);
    TRct<int> pair = boxA;
    pair.Cover(boxB);
    // The window is the pair's box grown on each side by twice its own size: x from 100 to 300
    // becomes -300 to 700. An outline larger than that is still found, because its box meets the
    // window.
    const TRct<int> search(3 * pair.x1 - 2 * pair.x2, 3 * pair.y1 - 2 * pair.y2, 3 * pair.x2 - 2 * pair.x1,
                           3 * pair.y2 - 2 * pair.y1);
    const CSilkIndex::Outline* best = nullptr;
    double bestArea = 0;
    for (const CSilkIndex::Outline* o : index.OutlinesIn(search)) {
        if (!o->box.Contains(pair))
            continue;
        // Size is judged by the box, not by the polygon's own area, and computed in double because
        // the product can exceed int. Only the smallest outline is examined further; if it fails,
        // larger ones are not tried.
        const double area = static_cast<double>(o->box.Width()) * o->box.Height();
        if (!best || area < bestArea) {
            best = o;
            bestArea = area;
        }
    }
    if (!best)
        return false;
    // Exactly these two pads inside, by their centres.
    int inside = 0;
    for (const CDbFlash* f : pads.Query(best->box))
        if (best->box.Contains(f->GetLocation()) &&
            PointInPolygon(best->corners.data(), static_cast<int>(best->corners.size()), f->GetLocation()))
            ++inside;
    if (inside != 2)
        return false;
    const std::vector<TPt<int>>& c = best->corners;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const TPt<int>& p = c[i];
        const TPt<int>& q = c[i + 1];
        // The outline's centre line must miss both pad boxes; its stroke width plays no part here.
        if (SegmentMeetsBox(p, q, boxA) || SegmentMeetsBox(p, q, boxB))
            return false;
    }
    // The count of two could have come from other pads, so both given pads must be inside as well.
    return PointInPolygon(c.data(), static_cast<int>(c.size()), a.GetLocation()) &&
        PointInPolygon(c.data(), static_cast<int>(c.size()), b.GetLocation());
}

TRct<int> ChannelBetween(const TRct<int>& a, const TRct<int>& b, int tolerance)
{
    // Across x when the boxes are apart in x, else across y.
    const long long gapX =
        std::max<long long>(static_cast<long long>(b.x1) - a.x2, static_cast<long long>(a.x1) - b.x2);
    const long long gapY =
        std::max<long long>(static_cast<long long>(b.y1) - a.y2, static_cast<long long>(a.y1) - b.y2);
    TRct<int> r;
    if (gapX >= gapY) {
        r.x1 = std::min(a.x2, b.x2);
        r.x2 = std::max(a.x1, b.x1);
        r.y1 = std::max(a.y1, b.y1);
        r.y2 = std::min(a.y2, b.y2);
    } else {
        r.y1 = std::min(a.y2, b.y2);
        r.y2 = std::max(a.y1, b.y1);
        r.x1 = std::max(a.x1, b.x1);
        r.x2 = std::min(a.x2, b.x2);
    }
    // The ends come out reversed where the boxes overlap along the gap, or do not overlap across
    // it. With y ranges 0 to 20 and 25 to 45 the result is 25 to 20, turned here into the strip
    // between them.
    if (r.x1 > r.x2)
        std::swap(r.x1, r.x2);
    if (r.y1 > r.y2)
        std::swap(r.y1, r.y2);
    // Each dimension is checked on its own. With tolerance 10, a channel 4 wide and a first pad 20
    // wide, 10 is added on both sides and the channel becomes 24 wide. It may then reach into the
    // pads, which is why the callers excuse items touching a pad.
    const int w = r.Width() < tolerance ? a.Width() / 2 : 0;
    const int h = r.Height() < tolerance ? a.Height() / 2 : 0;
    if (w != 0 || h != 0)
        r = TRct<int>(r.x1 - w, r.y1 - h, r.x2 + w, r.y2 + h);
    return r;
}

bool PassesSilkTest(CFP2Pins& candidate, const CLayerTable& design, const CFlashIndex& pads, const CSilkIndex& index,
                    int tolerance)
{
    const CDbFlash* a = ResolvePad(design, candidate.padA);
    const CDbFlash* b = ResolvePad(design, candidate.padB);
    // Pads that cannot be resolved give the silk nothing to judge, so the candidate is kept.
    if (!a || !b || !a->GetLayer())
        return true;
    // The outline is checked first and settles the matter: a pair inside one passes even with silk
    // between its pads.
    if (HasEnclosingSilkOutline(pads, index, *a, *b)) {
        candidate.silkOutline = true;
        return true;
    }
    const TRct<int> boxA = FlashBox(*a), boxB = FlashBox(*b);
    TRct<int> pair = boxA;
    pair.Cover(boxB);
    const std::vector<const CDbItem*> items = index.ItemsIn(pair);
    if (items.empty())
        return true;
    const TRct<int> channel = ChannelBetween(boxA, boxB, tolerance);
    // A stroke that crosses the channel but also reaches a pad does not count against the pair.
    for (const CDbItem* item : items)
        if (ItemMeets(*item, channel) && !ItemMeets(*item, boxA) && !ItemMeets(*item, boxB))
            return false;
    return true;
}

void FilterTwoPinCandidatesBySilk(CFP2PinsSet& set, const CLayerTable& design, int tolerance)
{
    for (int side = 0; side < 2; ++side) {
        std::vector<CFP2Pins>& list = side == 0 ? set.top : set.bottom;
        if (list.empty())
            continue;
        CLayer* silk = design.FindLayerByType(side == 0 ? LT_SILK_TOP : LT_SILK_BOT);
        if (!silk || silk->IsEmpty(true))
            continue;
        // Built once per side, since it walks the whole layer and joins its draws.
        const CSilkIndex index(*silk);
        // One index of all flashes (parts' pads too) per pad layer the candidates lie on.
        std::map<int, std::unique_ptr<CFlashIndex>> pads;
        std::vector<CFP2Pins> kept;
        for (CFP2Pins& c : list) {
            // A reference to the map's slot, null on first use. If the layer cannot be found the
            // slot stays null and the candidate is kept untested.
            std::unique_ptr<CFlashIndex>& padIndex = pads[c.padA.layer];
            if (!padIndex) {
                CLayer* layer = design.GetLayer(c.padA.layer);
                if (!layer) {
                    kept.push_back(c);
                    continue;
                }
                padIndex = std::make_unique<CFlashIndex>(layer, false);
            }
            // The test may set the outline flag on c, so the copy into the kept list has to come
            // after it.
            if (PassesSilkTest(c, design, *padIndex, index, tolerance))
                kept.push_back(c);
        }
        list = std::move(kept);
    }
}

int& SilkScreenMaxPinCount()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.silkScreenMaxPinCount", 24);
    return *v;
}

bool PassesMultiPinSilkTest(CFootPrint& fp, const std::vector<CDbFlash*>& group, const CSilkIndex& index, int tolerance)
{
    // The pairs grow with the square of the pin count: 24 pins already give 276 pairs, each
    // compared with the nearby silk items.
    if (group.size() < 2 || static_cast<int>(group.size()) > SilkScreenMaxPinCount())
        return true;
    TRct<int> box = FlashBox(*group.front());
    std::vector<TRct<int>> pads;
    for (const CDbFlash* f : group) {
        pads.push_back(FlashBox(*f));
        box.Cover(pads.back());
    }
    const std::vector<const CDbItem*> items = index.ItemsIn(box);
    if (items.empty())
        return true;
    const long long pitch = fp.GetPitch();
    for (size_t i = 0; i < group.size(); ++i)
        for (size_t j = i + 1; j < group.size(); ++j) {
            // Only neighbours at the pitch are judged, so silk between distant pads, such as
            // opposite rows, does no harm. With pitch 500 and tolerance 25, pads 510 apart are
            // checked and pads 1000 apart are skipped.
            if (std::llabs(TruncatedDistance(group[i]->GetLocation(), group[j]->GetLocation()) - pitch) > tolerance)
                continue;
            const TRct<int> channel = ChannelBetween(pads[i], pads[j], tolerance);
            for (const CDbItem* item : items)
                if (ItemMeets(*item, channel) && !ItemMeets(*item, pads[i]) && !ItemMeets(*item, pads[j]))
                    return false;
        }
    return true;
}
