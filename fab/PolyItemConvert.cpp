/*
 * Converts polygon items to the polygon library's form and back, and runs library operations on
 * them. RegionPolyList puts the corners into a graph through AddCornerEdges and takes loops out of
 * it; ContourToPolygon and PolyToPolyItem lead back to items. Smoothing and unsegmenting bypass
 * the graph and put their outcome into a clone, so the source item is not altered. In both
 * directions an arc takes two corners, first its centre, marked as an arc, and then its end.
 * Distance, area and merged outlines work on the lists that MakeItemPolyList gives for an item.
 */
#include "fab/PolyItemConvert.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "analysis/ErrorClasses.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "fab/ItemPolys.h"
#include "fab/PolyListItems.h"
#include "fab/PolyMeasures.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"

namespace {

// The working graph covers the region with this margin, at a small depth: it holds one item.
constexpr int kGraphMargin = 30;
constexpr int kGraphDepth = 2;
// Arcs whose two radii differ by more than this are rebuilt through three points.
constexpr double kRadiusSlack = 1.0;
// A closed full-circle arc must be larger than this to stay.
constexpr double kSmallestCircle = 20.0;

double Dist(const CZandroDPt& a, const CZandroDPt& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The sweep of an arc in degrees (0 to 360) from start to end in its direction.
double SweepDegrees(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw)
{
    // Equal ends stand for a whole circle, where the difference of the angles would give 0.
    // Otherwise the direction decides: from (1, 0) to (0, 1) about (0, 0) is 90 counterclockwise
    // and 270 clockwise.
    if (s.x == e.x && s.y == e.y)
        return 360.0;
    const double a1 = std::atan2(s.y - c.y, s.x - c.x), a2 = std::atan2(e.y - c.y, e.x - c.x);
    double sweep = cw ? a1 - a2 : a2 - a1;
    while (sweep < 0)
        sweep += 2 * M_PI;
    while (sweep >= 2 * M_PI)
        sweep -= 2 * M_PI;
    return sweep * 180.0 / M_PI;
}

// INT_MIN itself is kept out, so a clamped coordinate can be negated without overflow.
int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1, INT_MAX)); }

}  // namespace

// Adds an edge from the node reached so far to each next corner, then has the graph turn the edges
// into loops, as outlines or as voids. A corner may land on a node that lies slightly elsewhere,
// so an arc can lose its fit or its whole length; much of the body deals with that. An empty
// polygon adds nothing.
void AddCornerEdges(CZandroPolyList& graph, const CPolygon& polygon, CZandroPolyList::ContourList& loops, bool asVoids)
{
    const int n = polygon.GetCount();
    if (n == 0)
        return;
    const TPt<int> f = polygon.GetCrn(0).Loc();
    CZandroNode* first = graph.FindOrCreateTol(CZandroDPt(f.x, f.y));
    if (!first)
        return;
    CZandroNode* current = first;
    CZandroDPt prev(f.x, f.y);
    for (int i = 1; i < n;) {
        bool arc = false, cw = false;
        CZandroDPt centre;
        const CPolyCrn* crn = &polygon.GetCrn(i);
        if (crn->IsArc()) {
            arc = true;
            cw = crn->IsCW();
            centre = CZandroDPt(crn->Loc().x, crn->Loc().y);
            // A centre with no corner after it has no end point, so that arc is dropped.
            if (++i >= n)
                break;
            crn = &polygon.GetCrn(i);
        }
        ++i;
        const TPt<int> endPt = crn->Loc();
        const CZandroDPt end(endPt.x, endPt.y);
        // A corner equal to the first reuses the first node, so the contour closes exactly there.
        CZandroNode* endNode = endPt == f ? first : graph.FindOrCreateTol(end);
        if (!endNode)
            continue;
        const CZandroDPt start = prev;
        if (arc) {
            if (endNode == current) {
                double r = Dist(centre, start);
                // A radius that misses 20 by rounding alone counts as 20 and so fails the test
                // below, which asks for more.
                if (std::fabs(r - kSmallestCircle) <= 1e-12)
                    r = kSmallestCircle;
                // Only a whole circle that is not tiny survives its ends meeting.
                if (!(start.x == end.x && start.y == end.y && r > kSmallestCircle))
                    continue;
            } else if (!(centre.x == start.x && centre.y == start.y) && !(centre.x == end.x && centre.y == end.y) &&
                       std::fabs(Dist(centre, start) - Dist(centre, end)) <= kRadiusSlack) {
                // consistent: kept as it is
            } else {
                // The centre does not fit both ends, as with radii of 100 and 103, or it lies on
                // one of them. A new centre is fitted through the start, middle and end. If that
                // fails, turns the other way or still does not fit, the edge becomes straight.
                const CZandroDPt mid = ArcMidPt(start, centre, end, cw);
                CZandroDPt c2;
                double r2 = 0;
                bool cw2 = cw;
                const bool fitted = Arc3Pt(start, mid, end, c2, r2, cw2);
                if (!fitted || cw2 != cw || (c2.x == start.x && c2.y == start.y) || (c2.x == end.x && c2.y == end.y) ||
                    std::fabs(Dist(c2, start) - Dist(c2, end)) > kRadiusSlack)
                    arc = false;
                else
                    centre = c2;
            }
        }
        // An arc above 180 degrees is split at its middle. A whole circle depends on this: it
        // starts and ends on one node, and the edge below is added only between different nodes.
        if (arc && SweepDegrees(start, centre, end, cw) > 180.0) {
            CZandroNode* m = graph.FindOrCreateTol(ArcMidPt(start, centre, end, cw));
            if (m && m != current && m != endNode) {
                graph.AddEdge(new CZandroEdge(current, m, centre, true, cw));
                current = m;
            } else {
                arc = false;
            }
        }
        if (endNode != current) {
            graph.AddEdge(new CZandroEdge(current, endNode, centre, arc, cw));
            // The next arc is measured from where the node really lies, not from the corner as
            // written.
            prev = endNode->GetPt();
            current = endNode;
        }
    }
    graph.BuildPolyLoops(loops, asVoids);
}

// Voids are included because one may reach beyond the outline, and the graph is laid out over this
// box.
TRct<int> GetRegionBox(const CDbPoly& poly)
{
    TRct<int> box = poly.GetPolyExtents();
    if (const CBasePoly::VoidList* voids = poly.GetVoids())
        for (const auto& v : *voids)
            if (v && !v->IsEmpty())
                box.Union(v->GetExtents());
    return box;
}

namespace {

// With a null flag a malformed region is logged here; with a flag it is only reported through it.
// Either way the list is still built from the loops found. Null comes back only for a missing or
// empty outline.
std::unique_ptr<CZandroPolyList> RegionPolyList(const CDbPoly& poly, bool* malformed)
{
    const CPolygon* outline = poly.GetOutline();
    if (!outline || outline->IsEmpty())
        return nullptr;
    const TRct<int> r = GetRegionBox(poly);
    // Widened in 64 bits and then clamped, so a region at the edge of the int range does not wrap
    // round.
    const CZandroRect box(
        Clamp(static_cast<long long>(r.x1) - kGraphMargin), Clamp(static_cast<long long>(r.y1) - kGraphMargin),
        Clamp(static_cast<long long>(r.x2) + kGraphMargin), Clamp(static_cast<long long>(r.y2) + kGraphMargin));
    CZandroPolyList graph(kGraphDepth, box);
    CZandroPolyList::ContourList loops;
    std::unique_ptr<CZandroPolyList> result;
    try {
        AddCornerEdges(graph, *outline, loops, false);
        if (const CBasePoly::VoidList* voids = poly.GetVoids())
            for (const auto& v : *voids)
                if (v)
                    AddCornerEdges(graph, *v, loops, true);
        if (graph.IsMalformed() && malformed) {
            *malformed = true;
        } else if (graph.IsMalformed()) {
            const TPt<int> at = poly.GetLocation();
            CLayer* layer = poly.GetLayer();
            // Layers are shown counting from 1; 0 means that the item has no layer.
            const int number = layer ? DesignLayers().GetLayerNumber(layer) + 1 : 0;
            AddLogLine("Malformed polygon on layer " + std::to_string(number) + " at (" + FormatCoord(at.x) + ", " +
                           FormatCoord(at.y) + ").",
                       LOG_WARNING);
        }
        result = std::make_unique<CZandroPolyList>(loops);
    } catch (...) {
        // The contours in loops are deleted explicitly on both ways out: here before the exception
        // goes on, and below once the result has been made from them.
        loops.DeleteAll();
        throw;
    }
    loops.DeleteAll();
    return result;
}

}  // namespace

std::unique_ptr<CZandroPolyList> MakeRegionPolyList(const CDbPoly& poly) { return RegionPolyList(poly, nullptr); }

std::unique_ptr<CZandroPolyList> MakeRegionPolyList(const CDbPoly& poly, bool& malformed)
{
    // Cleared here because RegionPolyList only ever sets the flag to true.
    malformed = false;
    return RegionPolyList(poly, &malformed);
}

// Writes the start point and then the end of each edge, with the centre in front for an arc: a
// quarter from (100, 0) to (0, 100) about (0, 0) becomes (100, 0), centre (0, 0), (0, 100). A
// closed contour so repeats its first corner at the end, which matters because AddCornerEdges adds
// no closing edge of its own. Corners are appended; false means none were.
bool ContourToCorners(const CZandroPEdgeList* contour, CPolygon& polygon)
{
    if (!contour || contour->IsEmpty())
        return false;
    const CZandroPt& s = contour->GetStartPt();
    polygon.AddCrn(TPt<int>(s.x, s.y));
    for (auto* n = contour->GetStart(); n; n = contour->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (e->IsArc()) {
            const CZandroPt* c = e->GetCenter();
            polygon.AddCrn(TPt<int>(c->x, c->y), true, e->IsCW());
        }
        polygon.AddCrn(TPt<int>(e->GetEnd().x, e->GetEnd().y));
    }
    return true;
}

std::unique_ptr<CPolygon> ContourToPolygon(const CZandroPEdgeList* contour)
{
    auto polygon = std::make_unique<CPolygon>();
    if (!ContourToCorners(contour, *polygon))
        return nullptr;
    polygon->Close(contour->IsClosed());
    // Reset after the last corner is in, so that the extents read next cover the whole polygon.
    polygon->ResetExtents();
    (void)polygon->GetExtents();
    return polygon;
}

// Null for a degenerate polygon or an empty outline. A void that yields no corners is left out and
// the item is still returned.
std::unique_ptr<CDbPoly> PolyToPolyItem(const CZandroPoly* polygon)
{
    if (!polygon || polygon->IsDegenerate())
        return nullptr;
    std::unique_ptr<CPolygon> outline = ContourToPolygon(polygon->GetOutline());
    if (!outline)
        return nullptr;
    outline->SetFlagBits(POLY_RASTER, true);
    outline->SetFlagBits(POLY_VOID, false);
    auto item = std::make_unique<CDbPoly>(std::move(outline));
    item->SetDCode(0);
    for (auto* n = polygon->GetFirstVoid(); n; n = polygon->GetNextVoid(n)) {
        std::unique_ptr<CPolygon> v = ContourToPolygon(polygon->GetVoid(n));
        if (!v)
            continue;
        v->SetFlagBits(POLY_RASTER | POLY_VOID, true);
        item->AddVoid(std::move(v));
    }
    return item;
}

// Appends to out; a polygon that gives no item is passed over, so fewer items than polygons may
// arrive.
void PolyListToItems(std::vector<std::unique_ptr<CDbItem>>& out, const CZandroPolyList* list)
{
    if (!list)
        return;
    for (auto* n = list->GetFirst(); n; n = list->GetNext(n))
        if (std::unique_ptr<CDbPoly> item = PolyToPolyItem(n->Obj())) {
            // A layered list keeps its clear parts as negative polygons: they stay clear items.
            if (n->Obj()->IsNeg())
                item->SetPolarityFrom(IF_CLEAR);
            out.push_back(std::move(item));
        }
}

// One item can come back as several, one for each polygon of the region. They are added behind
// what results already holds, so success is judged by growth; an empty outline gives false.
bool CItemPolygonOps::PolyItemRoundTrip(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results)
{
    const auto* item = dynamic_cast<const CDbPoly*>(poly);
    if (!item)
        return false;
    std::unique_ptr<CZandroPolyList> region = MakeRegionPolyList(*item);
    const size_t before = results.size();
    PolyListToItems(results, region.get());
    return results.size() > before;
}

// Does the same as PolyItemRoundTrip without the log entry. The flag can be true together with a
// true result, since items are still made from a malformed region.
bool CItemPolygonOps::PolyItemRoundTripQuiet(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results,
                                             bool& malformed)
{
    malformed = false;
    const auto* item = dynamic_cast<const CDbPoly*>(poly);
    if (!item)
        return false;
    std::unique_ptr<CZandroPolyList> region = MakeRegionPolyList(*item, malformed);
    const size_t before = results.size();
    PolyListToItems(results, region.get());
    return results.size() > before;
}

namespace {

// The edges of a contour as numbers, to tell whether an operation changed it.
std::vector<int> ContourSignature(const CZandroPEdgeList& contour)
{
    std::vector<int> out;
    for (auto* n = contour.GetFirst(); n; n = contour.GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        // Five numbers describe a straight edge and eight an arc; the fifth tells which of the two
        // it is.
        out.insert(out.end(), {e->GetStart().x, e->GetStart().y, e->GetEnd().x, e->GetEnd().y, e->IsArc() ? 1 : 0});
        if (e->IsArc())
            out.insert(out.end(), {e->GetCenter()->x, e->GetCenter()->y, e->IsCW() ? 1 : 0});
    }
    return out;
}

// Compared before and after smoothing. The order of the edges counts, so an equal shape that
// starts at another corner would differ.
std::vector<int> PolySignature(const CZandroPoly& p)
{
    std::vector<int> out;
    if (p.GetOutline())
        out = ContourSignature(*p.GetOutline());
    for (auto* v = p.GetFirstVoid(); v; v = p.GetNextVoid(v)) {
        out.push_back(-1);
        const std::vector<int> o = ContourSignature(*v->Obj());
        out.insert(out.end(), o.begin(), o.end());
    }
    return out;
}

// Rounds and limits to 0 and above: 2.5 gives 3, while -4, NaN and infinity give 0, which
// SmoothPolyItem then refuses as a radius.
int RoundedParameter(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::lround(v), 0L, static_cast<long>(INT_MAX)));
}

// A copy of the item with the polygon as outline and voids, every contour raster.
std::unique_ptr<CDbItem> CopyWithRegion(const CDbPoly& item, const CZandroPoly& region)
{
    std::unique_ptr<CDbPoly> shape = PolyToPolyItem(&region);
    if (!shape)
        return nullptr;
    std::unique_ptr<CDbItem> copy(item.Clone());
    auto* poly = dynamic_cast<CDbPoly*>(copy.get());
    if (!poly)
        return nullptr;
    // The clone can still carry the old voids; without this the new ones would be added to them.
    poly->DeleteVoids();
    poly->SetOutline(shape->DetachOutline());
    if (CBasePoly::VoidList* voids = shape->GetVoids())
        for (auto& v : *voids)
            poly->AddVoid(std::move(v));
    return copy;
}

// A copy of the vector item whose outline is the contour, closed as the old outline was.
std::unique_ptr<CDbItem> CopyWithContour(const CDbPoly& item, const CZandroPEdgeList& contour)
{
    std::unique_ptr<CPolygon> outline = ContourToPolygon(&contour);
    if (!outline)
        return nullptr;
    // Read without a null test: both callers have made sure that the item has an outline.
    const CPolygon* old = item.GetOutline();
    outline->SetFlagBits(POLY_VOID | POLY_RASTER, false);
    outline->Close(old->IsClosed() || contour.IsClosed());
    std::unique_ptr<CDbItem> copy(item.Clone());
    auto* poly = dynamic_cast<CDbPoly*>(copy.get());
    if (!poly)
        return nullptr;
    poly->SetOutline(std::move(outline));
    return copy;
}

// A filled item as one library polygon, its corners as they stand (no graph, which would already
// merge the runs an unsegment is for); null when the outline is degenerate.
std::unique_ptr<CZandroPoly> SingleRegion(const CDbPoly& item)
{
    // This too relies on the caller having checked that the outline exists.
    std::unique_ptr<CZandroPoly> region(PolygonToZandroPoly(*item.GetOutline()));
    if (!region)
        return nullptr;
    if (const CBasePoly::VoidList* voids = item.GetVoids())
        for (const auto& v : *voids) {
            if (!v)
                continue;
            std::unique_ptr<CZandroPEdgeList> contour(PolygonToContour(*v, true, true));
            if (!contour || contour->IsEmpty() || contour->IsBad())
                continue;
            // Voids go into the region clockwise, so one that runs the other way is turned round.
            // An unusable one was skipped above without failing the rest.
            if (!contour->IsCW())
                contour->Reverse();
            region->AddVoid(contour.release());
        }
    return region;
}

}  // namespace

// A filled item is smoothed as a region together with its voids, another one as a bare contour of
// its outline. It returns false when nothing changed, yet errors may have grown even then.
bool CItemPolygonOps::SmoothPolyItem(const CDbItem* poly, const double values[3], std::vector<PolyFilletFailure>& errors,
                                     std::unique_ptr<CDbItem>& result)
{
    const auto* item = dynamic_cast<const CDbPoly*>(poly);
    if (!item || !item->GetOutline() || item->GetOutline()->IsEmpty())
        return false;
    const double minimum = values[0], maximum = values[1];
    const int radius = RoundedParameter(values[2]);
    // The radius is tested after rounding, so 0.4 has become 0 and is refused.
    if (radius < 1 || !std::isfinite(minimum) || !std::isfinite(maximum))
        return false;
    // The error records name the item: it stays the layer's item, only its contents change.
    CDbItem* owner = const_cast<CDbItem*>(poly);
    FilletErrorList failures;
    const auto keepFailures = [&] {
        // The failure list ends with this call, so its details are copied out; entries of another
        // type are left out. The record points to the item and is of use only while that exists.
        for (const auto& f : failures)
            if (const auto* e = dynamic_cast<const CPolyFilletError*>(f.get()))
                errors.push_back({poly, e->point, e->value, e->minAngle, e->maxAngle, e->tangentialDifference});
    };
    if (item->IsRaster()) {
        std::unique_ptr<CZandroPoly> region = SingleRegion(*item);
        if (!region)
            return false;
        const std::vector<int> before = PolySignature(*region);
        FilletPoly(*region, minimum, maximum, radius, &failures, owner);
        // Comes before the return below, because corners can fail without any change to the shape.
        keepFailures();
        // In the other branch FilletContour tells whether it changed something; here the two
        // signatures decide.
        if (PolySignature(*region) == before)
            return false;
        result = CopyWithRegion(*item, *region);
        return result != nullptr;
    }
    std::unique_ptr<CZandroPEdgeList> contour(PolygonToContour(*item->GetOutline(), false, false));
    if (!contour)
        return false;
    const bool changed = FilletContour(*contour, minimum, maximum, radius, &failures, owner);
    keepFailures();
    if (!changed)
        return false;
    result = CopyWithContour(*item, *contour);
    return result != nullptr;
}

// Works in place on a copy of the corners, and a false from the library leaves result untouched.
// Unlike the radius in SmoothPolyItem, a value of 0 is let through for both parameters.
bool CItemPolygonOps::UnsegmentPolyItem(const CDbItem* poly, double a, double b, std::unique_ptr<CDbItem>& result)
{
    const auto* item = dynamic_cast<const CDbPoly*>(poly);
    if (!item || !item->GetOutline() || item->GetOutline()->IsEmpty())
        return false;
    const int runLength = RoundedParameter(a), tolerance = RoundedParameter(b);
    if (item->IsRaster()) {
        std::unique_ptr<CZandroPoly> region = SingleRegion(*item);
        if (!region || !region->Unsegment(runLength, tolerance))
            return false;
        result = CopyWithRegion(*item, *region);
        return result != nullptr;
    }
    std::unique_ptr<CZandroPEdgeList> contour(PolygonToContour(*item->GetOutline(), false, false));
    if (!contour || !contour->Unsegment(runLength, tolerance))
        return false;
    result = CopyWithContour(*item, *contour);
    return result != nullptr;
}

// The first call creates the object and later calls return the same one. As it is never deleted,
// destructors that run at exit can still use it.
CItemPolygonOps& ProgramItemPolygons()
{
    // Wiring lives until the process ends.
    static CItemPolygonOps* ops = new CItemPolygonOps();
    return *ops;
}

// A missing item gives -1, which cannot be mistaken for a distance, as those are 0 or more. An
// item that yields no polygons is measured from its location instead.
int CItemPolygonOps::ItemDistance(const CDbItem* a, const CDbItem* b)
{
    if (!a || !b)
        return -1;
    std::unique_ptr<CZandroPolyList> la = MakeItemPolyList(a), lb = MakeItemPolyList(b);
    // Both measured as material: polarity does not change the gap.
    la->SetNeg(false);
    lb->SetNeg(false);
    CZandroPt na, nb;
    double d = 0;
    if (la->IsEmpty() && lb->IsEmpty()) {
        const TPt<int> pa = a->GetLocation(), pb = b->GetLocation();
        d = std::hypot(double(pa.x) - pb.x, double(pa.y) - pb.y);
    } else if (la->IsEmpty()) {
        const TPt<int> p = a->GetLocation();
        d = lb->DDist(CZandroPt(p.x, p.y), nb, nullptr);
    } else if (lb->IsEmpty()) {
        const TPt<int> p = b->GetLocation();
        d = la->DDist(CZandroPt(p.x, p.y), na, nullptr);
    } else {
        d = la->DDist(*lb, na, nb);
    }
    // Written as a negation, so that NaN gives 0 as well.
    if (!(d > 0))
        return 0;
    return static_cast<int>(std::min<double>(std::lround(d), INT_MAX));
}

// Merges the items and returns the outline of the largest piece. Smaller separate pieces are lost,
// and holes are not in the result either way, since only the outline is converted. The grow amount
// takes effect only together with removeVoids.
std::unique_ptr<CPolygon> CItemPolygonOps::OutlineFromItems(const std::vector<CDbItem*>& items, bool removeVoids,
                                                            int grow)
{
    CZandroPolyList all;
    for (const CDbItem* item : items) {
        std::unique_ptr<CZandroPolyList> l = MakeItemPolyList(item);
        l->SetNeg(false);
        // Popping moves each polygon from l to all without a copy.
        while (CZandroPoly* p = l->Pop())
            all.Add(p);
    }
    if (all.IsEmpty())
        return nullptr;
    std::unique_ptr<CZandroPolyList> merged(all.Merge(3));
    if (!merged || merged->IsEmpty())
        return nullptr;
    if (removeVoids) {
        merged->DeleteVoids();
        if (grow > 0) {
            // Negative because Size shrinks by a positive amount. If growing yields nothing, the
            // merged shape is kept.
            std::unique_ptr<CZandroPolyList> grown(merged->Size(-grow, 6));
            if (grown && !grown->IsEmpty())
                merged = std::move(grown);
        }
    }
    const CZandroPoly* largest = merged->GetLargest();
    if (!largest)
        return nullptr;
    return ContourToPolygon(largest->GetOutline());
}

double CItemPolygonOps::ItemArea(const CDbItem* item)
{
    if (!item)
        return 0.0;
    std::unique_ptr<CZandroPolyList> l = MakeItemPolyList(item);
    // The sign is dropped, so a list whose area comes out negative still gives a positive size.
    return std::fabs(l->Area());
}

CApCustom* CAperturePolygonOps::PolyListToCustomAp(const CZandroPolyList& polys, CApertureList* list,
                                                   const std::string& name, TPt<int> centre)
{
    // The :: is needed: inside the class the plain name finds this member, which takes other
    // arguments.
    return ::PolyListToCustomAp(&polys, list, name, centre);
}

// The caller owns the graphic, as it is released from its smart pointer. The aperture list is not
// used.
CGraphic* CAperturePolygonOps::PolyListToCustomGraphic(const CZandroPolyList& polys, CApertureList&)
{
    return PolyListToGraphic(&polys, TPt<int>()).release();
}

CGraphic* CAperturePolygonOps::PolyListToMacroGraphic(const CZandroPolyList& polys, CApertureList&)
{
    // A copy is opened because ExposeVoids changes the list it is called on, and the caller's list
    // must stay as it is.
    std::unique_ptr<CZandroPolyList> open(polys.Copy(CZandroPt(0, 0)));
    if (!open)
        return nullptr;
    // A void that cannot be opened stays a clear primitive, so the shape keeps its hole.
    open->ExposeVoids();
    return PolyListToGraphic(open.get(), TPt<int>()).release();
}

CAperturePolygonOps& ProgramAperturePolygons()
{
    // Wiring lives until the process ends.
    static CAperturePolygonOps* ops = new CAperturePolygonOps();
    return *ops;
}

bool CAperturePolygonOps::ComparePolyLists(const CZandroPolyList& a, const CZandroPolyList& b, int tolerance,
                                           int& rotation)
{
    // Rotation is filled in by the call and goes ahead of the tolerance, the reverse of this
    // method's own order.
    return FindRotationMatch(a, b, rotation, tolerance);
}
