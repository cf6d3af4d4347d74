/*
 * Moves the ends of a V-cut to where its line meets a reference layer, or to the extents of a
 * layer or the design. The extend and trim functions find candidate points with
 * CollectVCutCrossings, pick one for each end with VCutNearestQualifying, and hand both to
 * ApplyVCutEnds, which checks the length, adds the overshoot and replaces the item as one undo
 * step. The dialog class turns the typed layer and overshoot into the values these functions take.
 */
#include "panel/VCutTrimExtend.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "geom/Intersect.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// Euclidean length truncated to whole database units.
long long VCutDistance(const TPt<int>& a, const TPt<int>& b)
{
    // Widened to double before subtracting, since the difference of two int coordinates can
    // overflow an int.
    return static_cast<long long>(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
}

// The point of segment q1-q2 nearest to p.
TPt<int> VCutNearestOnSegment(const TPt<int>& p, const TPt<int>& q1, const TPt<int>& q2)
{
    const double dx = static_cast<double>(q2.x) - q1.x, dy = static_cast<double>(q2.y) - q1.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return q1;
    // t is the position of p's projection along the segment, 0 at q1 and 1 at q2. For q1 (0,0), q2
    // (10,0) and p (3,4) it is 30 / 100 = 0.3, giving (3,0); outside 0 to 1 the nearer end is the
    // answer.
    const double t = ((static_cast<double>(p.x) - q1.x) * dx + (static_cast<double>(p.y) - q1.y) * dy) / len2;
    if (t <= 0)
        return q1;
    if (t >= 1)
        return q2;
    return TPt<int>(static_cast<int>(std::lround(q1.x + t * dx)), static_cast<int>(std::lround(q1.y + t * dy)));
}

bool VCutSegmentCrossesRect(const TPt<int>& q1, const TPt<int>& q2, const TRct<int>& r)
{
    return !r.IsEmptyValue() && SegmentTouchesRect(q1, q2, r);
}

// The crossing of one item, when it makes one.
bool VCutItemCrossing(const CDbItem& item, const TPt<int>& q1, const TPt<int>& q2, tagVCUTCROSSING& out)
{
    TPt<int> p1, p2;
    switch (item.GetType()) {
    case ITEM_FLASH:
    case ITEM_DRILL:
        // Pads and holes count by their centre, projected onto the cut, and not by their outline.
        // This succeeds for each one, so the caller's extents test decides whether the item is
        // near enough.
        out.a = out.b = VCutNearestOnSegment(item.GetLocation(), q1, q2);
        return true;
    case ITEM_DRAW:
    case ITEM_SLOT: {
        const TLine<int> s = item.GetSegment();
        if (!SegmentIntersection(q1, q2, s.p1, s.p2, p1))
            return false;
        out.a = out.b = p1;
        return true;
    }
    case ITEM_ARC: {
        const auto* arc = dynamic_cast<const CBaseArc*>(&item);
        if (!arc)
            return false;
        const int n = SegmentArcIntersection(q1, q2, arc->GetStart(), arc->GetCentre(), arc->GetEnd(),
                                             arc->IsClockwise(), p1, p2);
        if (n <= 0)
            return false;
        out.a = p1;
        out.b = n > 1 ? p2 : p1;
        return true;
    }
    case ITEM_POLY: {
        const auto* poly = dynamic_cast<const CBasePoly*>(&item);
        const CPolygon* outline = poly ? poly->GetOutline() : nullptr;
        if (!outline)
            return false;
        // An outline can be crossed many times, but a record holds two points at most. Only the
        // hit closest to either end of the cut line is kept, as both a and b.
        bool found = false;
        long long best = LLONG_MAX;
        for (const tagPOLYEDGE& e : outline->GetEdges()) {
            TPt<int> hits[2];
            int n = 0;
            if (e.arc)
                n = SegmentArcIntersection(q1, q2, e.start, e.centre, e.end, e.cw, hits[0], hits[1]);
            else
                n = SegmentIntersection(q1, q2, e.start, e.end, hits[0]) ? 1 : 0;
            for (int i = 0; i < n; ++i) {
                const long long d = std::min(VCutDistance(hits[i], q1), VCutDistance(hits[i], q2));
                if (d < best) {
                    best = d;
                    out.a = out.b = hits[i];
                    found = true;
                }
            }
        }
        return found;
    }
    default: {
        // Other item types are crossed by their bounding box, not by their true shape.
        const int n = SegmentRectIntersection(q1, q2, item.GetExtents(), p1, p2);
        if (n <= 0)
            return false;
        out.a = p1;
        out.b = n > 1 ? p2 : p1;
        return true;
    }
    }
}

// Of the records' points, the one nearest to `from` that lies nearer to `limit` than `from` is.
TPt<int> VCutNearestQualifying(const std::vector<tagVCUTCROSSING>& records, const TPt<int>& from,
                               const TPt<int>& limit, const TPt<int>& otherwise, const TPt<int>& origin)
{
    TPt<int> best = otherwise;
    long long bestDistance = INT_MAX;
    // A point must be closer to limit than origin is, which rules out origin itself and whatever
    // lies behind it. With origin and from at 500, limit at 0 and points at 100, 400 and 700,
    // reach is 500: 700 fails, and 400 beats 100 because it is nearer to from. Without a
    // qualifying point the result is otherwise.
    const long long reach = VCutDistance(origin, limit);
    auto test = [&](const TPt<int>& x) {
        const long long d = VCutDistance(x, from);
        if (d <= bestDistance && VCutDistance(x, limit) < reach) {
            best = x;
            bestDistance = d;
        }
    };
    for (const tagVCUTCROSSING& r : records) {
        test(r.a);
        if (r.b != r.a)
            test(r.b);
    }
    return best;
}

void VCutWarning(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

bool VCutLayerHasData(CLayerTable& design, int layer)
{
    CLayer* l = design.IsValidLayer(layer, false) ? design.GetLayer(layer) : nullptr;
    return l && !l->IsEmpty(true);
}

}  // namespace

std::vector<tagVCUTCROSSING> CollectVCutCrossings(CLayer& layer, const TPt<int>& q1, const TPt<int>& q2,
                                                   const CDbItem* vcut)
{
    std::vector<tagVCUTCROSSING> out;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        // The V-cut may lie on the reference layer itself, where it would meet its own line.
        if (!slot || !slot->HasLiveItem() || slot->item == vcut)
            continue;
        const CDbItem& item = *slot->item;
        // A cheap test on the extents first, so that the exact geometry runs only for items the
        // cut can reach.
        if (!VCutSegmentCrossesRect(q1, q2, item.GetExtents()))
            continue;
        tagVCUTCROSSING c;
        if (!VCutItemCrossing(item, q1, q2, c))
            continue;
        // Either point may be the one near an end, so both are tested against both ends. An item
        // is dropped only when it touches both ends of the cut line; one that touches a single end
        // stays a valid crossing.
        const bool nearQ1 = VCutDistance(c.a, q1) <= kVCutAlongTolerance || VCutDistance(c.b, q1) <= kVCutAlongTolerance;
        const bool nearQ2 = VCutDistance(c.a, q2) <= kVCutAlongTolerance || VCutDistance(c.b, q2) <= kVCutAlongTolerance;
        if (nearQ1 && nearQ2)
            continue;  // runs along the whole cut line
        out.push_back(c);
    }
    return out;
}

bool ApplyVCutEnds(CLayerTable& design, CDbItem& vcut, TPt<int> start, TPt<int> end, int overshoot,
                   const char* caption)
{
    // The overshoot counts once for each end and may be negative. Ends 150000 apart with an
    // overshoot of -30000 leave 90000, which is below the minimum and refused. The sum is made in
    // long long so that doubling can't overflow.
    const long long length = VCutDistance(start, end) + 2LL * overshoot;
    if (length < kVCutMinimumLength) {
        // An undershoot of more than half the distance makes the length negative, which has no
        // sensible figure to show. In the other branch it lies between 0 and the minimum, so the
        // cast to int loses nothing.
        if (length < 0)
            VCutWarning("V-Cut length would be 0.");
        else
            VCutWarning("V-Cut length would be " + FormatCoord(static_cast<int>(length)) + ", less than minimum of " +
                        FormatCoord(kVCutMinimumLength) + ".");
        return false;
    }
    if (overshoot != 0) {
        const double dx = static_cast<double>(end.x) - start.x, dy = static_cast<double>(end.y) - start.y;
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            // The unit vector from start to end, scaled by the overshoot; start moves against it
            // and end along it. From (0,0) to (300000,400000) with 5000 the shift is (3000,4000),
            // giving (-3000,-4000) and (303000,404000). A negative overshoot pulls both ends in.
            // Coincident ends have no direction and stay where they are.
            const double ux = dx / len * overshoot, uy = dy / len * overshoot;
            start = TPt<int>(static_cast<int>(std::lround(start.x - ux)), static_cast<int>(std::lround(start.y - uy)));
            end = TPt<int>(static_cast<int>(std::lround(end.x + ux)), static_cast<int>(std::lround(end.y + uy)));
        }
    }
    // Checked before the undo frame opens, so a failure here changes nothing and records no step.
    CLayer* layer = design.IsValidLayer(vcut.GetLayerNumber(), true) ? design.GetLayer(vcut.GetLayerNumber()) : nullptr;
    auto* line = dynamic_cast<CBaseLine*>(&vcut);
    if (!layer || !line)
        return false;
    // The item is replaced, not edited: the copy keeps its other properties and gets the new ends.
    // After success the caller's vcut names the deleted item, not the new one.
    std::unique_ptr<CDbItem> copy(vcut.Clone());
    auto* copyLine = dynamic_cast<CBaseLine*>(copy.get());
    copyLine->SetStart(start);
    copyLine->SetEnd(end);
    UndoRecorder().BeginUndoFrame();
    layer->DeleteItem(&vcut, true, true, true);
    layer->AddItem(copy.get(), SLOT_INDEXED, true, true);
    UndoRecorder().EndUndoFrame(caption);
    return true;
}

bool ExtendVCutToExtents(CLayerTable& design, CDbItem& vcut, int layer, int overshoot)
{
    const TLine<int> s = vcut.GetSegment();
    // The box is empty when the chosen layer or design has no extents; the function then returns
    // false without a warning, as it does when the cut's line doesn't meet the box in two points.
    const TRct<int> box = design.IsValidLayer(layer, false) ? design.GetLayer(layer)->GetExtents(true)
                                                            : GetDesignExtents(&design, kAllLayers, false);
    TPt<int> p1, p2;
    if (box.IsEmptyValue() || LineRectIntersection(s.p1, s.p2, box, p1, p2) != 2)
        return false;
    // Pairs p1 with the V-cut's first end whichever order the intersection gave them in, so that
    // the cut keeps its direction.
    if (VCutDistance(p2, s.p1) < VCutDistance(p1, s.p1))
        std::swap(p1, p2);
    return ApplyVCutEnds(design, vcut, p1, p2, overshoot, "Extend VCut");
}

bool ExtendVCutToLayer(CLayerTable& design, CDbItem& vcut, int layer, int overshoot)
{
    if (!VCutLayerHasData(design, layer)) {
        VCutWarning("Reference layer is not valid or is empty.");
        return false;
    }
    CLayer& reference = *design.GetLayer(layer);
    const TLine<int> s = vcut.GetSegment();
    TPt<int> p1, p2;
    if (LineRectIntersection(s.p1, s.p2, reference.GetExtents(true), p1, p2) != 2)
        return false;
    if (VCutDistance(p2, s.p1) < VCutDistance(p1, s.p1))
        std::swap(p1, p2);
    // Crossings are sought along the line right across the layer's extents, not just along the
    // present cut, since the new ends lie beyond the old ones.
    const std::vector<tagVCUTCROSSING> records = CollectVCutCrossings(reference, p1, p2, &vcut);
    // Each end goes outward to the first crossing, or to the edge of the extents when there is
    // none. In thousands of units, with a cut from 400 to 600, extents from 0 to 1000 and
    // crossings at 100, 300, 500 and 900, start becomes 300 and end 900; 500 lies inside the cut
    // and qualifies for neither.
    const TPt<int> start = VCutNearestQualifying(records, s.p1, p1, p1, s.p1);
    const TPt<int> end = VCutNearestQualifying(records, s.p2, p2, p2, s.p2);
    return ApplyVCutEnds(design, vcut, start, end, overshoot, "Extend VCut");
}

bool TrimVCutAt(CLayerTable& design, CDbItem& vcut, const TPt<int>& click, int layer, int overshoot)
{
    if (!design.IsValidLayer(layer, false)) {
        VCutWarning("Reference layer is not valid or is empty.");
        return false;
    }
    const TLine<int> s = vcut.GetSegment();
    // Only crossings on the present cut count, so without an overshoot a trim can't lengthen it.
    // When there are none, the result is false without a warning.
    const std::vector<tagVCUTCROSSING> records = CollectVCutCrossings(*design.GetLayer(layer), s.p1, s.p2, &vcut);
    if (records.empty())
        return false;
    // The click seldom lies exactly on the cut, so its nearest point there divides the crossings
    // into two sides. The piece holding that point is kept; a side without a crossing keeps its
    // old end.
    const TPt<int> k = VCutNearestOnSegment(click, s.p1, s.p2);
    const TPt<int> start = VCutNearestQualifying(records, k, s.p1, s.p1, k);
    const TPt<int> end = VCutNearestQualifying(records, k, s.p2, s.p2, k);
    return ApplyVCutEnds(design, vcut, start, end, overshoot, "Trim VCut");
}

int ProposedVCutReferenceLayer(CLayerTable& design, int remembered)
{
    if (VCutLayerHasData(design, remembered))
        return remembered;
    // A Border layer is chosen by type alone, even when it holds nothing; OnOK still asks for data
    // where a layer is needed.
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* l = design.GetLayer(n); l && l->Type == LT_BORDER)
            return n;
    for (int n = 0; n < design.GetCount(); ++n)
        if (VCutLayerHasData(design, n))
            return n;
    return -1;
}

CVCutTrimExtendDlg::CVCutTrimExtendDlg(CLayerTable& design, bool extend, int layer, int overshoot, bool toExtents,
                                       bool shiftOnly)
    : ToExtents(extend && toExtents), ShiftOnly(shiftOnly), m_design(design), m_extend(extend),
      m_layer(ProposedVCutReferenceLayer(design, layer)), m_overshoot(overshoot)
{
    // Shown from 1 while m_layer counts from 0. No layer, -1, shows as "0", which ReadFields turns
    // back into -1.
    LayerText = std::to_string(m_layer + 1);
    OvershootText = FormatCoord(m_overshoot);
}

bool CVCutTrimExtendDlg::LayerHasData() const { return VCutLayerHasData(m_design, m_layer); }

void CVCutTrimExtendDlg::ReadFields()
{
    long long n = 0;
    // Unreadable, negative or too large numbers become -1, no layer. The upper bound keeps the
    // cast to int exact.
    m_layer = ParseInteger(LayerText, n) && n >= 0 && n <= INT_MAX ? static_cast<int>(n) - 1 : -1;
    double v = 0;
    m_overshoot = ParseNumber(OvershootText, v) && std::isfinite(v) ? UserToDbUnits(v, GetDesignEnv().ViewMetric != 0)
                                                                    : 0;
}

std::string CVCutTrimExtendDlg::ExtentsText() const
{
    // Goes by m_layer, not LayerText, so ReadFields must run after the text changes for this to
    // follow it.
    return m_design.IsValidLayer(m_layer, false) ? "Extend to reference layer extents" : "Extend to design extents";
}

// The masks differ only in bit 0x2, set when extending to extents. m_extend is tested again
// because ToExtents is public and can be set on a trim dialog.
unsigned CVCutTrimExtendDlg::PickMask() const { return m_extend && ToExtents ? 0x2FFFFD3u : 0x2FFFFD1u; }

bool CVCutTrimExtendDlg::OnOK()
{
    // The checks below look at m_layer, which is stale until the fields are read.
    ReadFields();
    // Extending to extents passes without a valid layer, because ExtendVCutToExtents then falls
    // back to the design's extents.
    if (m_extend && !ToExtents && !LayerHasData()) {
        VCutWarning("A reference layer with data must be specified unless the \"Extend to extents\" option is selected.");
        return false;
    }
    if (!m_extend && !LayerHasData()) {
        VCutWarning("A reference layer with data must be specified.");
        return false;
    }
    return true;
}
