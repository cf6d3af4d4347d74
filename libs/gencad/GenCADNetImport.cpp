// Signals, routes, tracks, vias, test pads, planes and net pads.
#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/TList.h"
#include "libs/gencad/GenCADImportSupport.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/PolyPntIter.h"
#include "pxdb/Props.h"

namespace ambery {

using namespace importdetail;

namespace {

// One plane polygon while the planes of one route and layer are nested.
struct CPlanePolyData {
    // A polygon for which GetBounds fails keeps the inverted start box. Both its sides are then
    // negative, so their product is a large positive area and the entry sorts towards the front;
    // NestPlanePolygons relies on Empty() to pass over it.
    explicit CPlanePolyData(pxdb::CPolygon* p) : polygon(p)
    {
        TRct<int> r;
        if (p->GetBounds(r)) {
            extents = r;
        }
        // This is the area of the bounding box, not of the shape itself, and serves just for
        // ordering. The cast to double comes before the subtraction, so a box spanning most of the
        // int range can't overflow. Sides of 2540000 and 5080000 give 1 * 2 = 2.
        area = ((double)extents.y2 - extents.y1) / 2540000.0 * (((double)extents.x2 - extents.x1) / 2540000.0);
    }
    bool Empty() const { return extents.x1 == 2147483647 && extents.y1 == 2147483647; }
    // Not owned: deleting this record leaves the polygon and those in voids alive.
    pxdb::CPolygon* polygon;
    TList<pxdb::CPolygon*> voids;
    TRct<int> extents{2147483647, 2147483647, -2147483647, -2147483647};
    double area = 0;
};

// Copies the points out so that one outline can be tested against many points by index, without
// running the iterator again for each.
std::vector<TPt<int>> OutlinePoints(pxdb::CPolygon& p)
{
    std::vector<TPt<int>> pts;
    pxdb::CPolyPntIter it(p);
    TPt<int> q;
    while (it.Next(q))
        pts.push_back(q);
    return pts;
}

// Even-odd test; a point on the outline counts as inside.
bool PointInOutline(const std::vector<TPt<int>>& pts, TPt<int> q)
{
    const std::size_t n = pts.size();
    // Fewer than three points enclose nothing, so here even a point lying on them counts as
    // outside.
    if (n < 3)
        return false;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested as well.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
        // Zero means q lies on the endless line through the edge; the range checks below then
        // restrict the match to the edge itself.
        const double cross = (xj - xi) * ((double)q.y - yi) - (yj - yi) * ((double)q.x - xi);
        if (cross == 0 && q.x >= std::min(xi, xj) && q.x <= std::max(xi, xj) && q.y >= std::min(yi, yj) &&
            q.y <= std::max(yi, yj))
            return true;
        // One end must be strictly above q and the other not, so a corner at q's height isn't
        // counted twice, and a horizontal edge never reaches the division by yj - yi. For the
        // square (0,0) to (10,10) and q = (5,5), the left edge gives x = 0 and is ignored, the
        // right gives x = 10 and toggles once: inside.
        if ((yi > q.y) != (yj > q.y)) {
            const double x = xi + (q.y - yi) * (xj - xi) / (yj - yi);
            if (q.x < x)
                inside = !inside;
        }
    }
    return inside;
}

// Stops at the first point outside. Since points on the outline count as inside, a polygon that
// shares edges with the outline, or equals it, passes.
bool AllPointsIn(pxdb::CPolygon& p, const std::vector<TPt<int>>& outline)
{
    pxdb::CPolyPntIter it(p);
    TPt<int> q;
    while (it.Next(q))
        if (!PointInOutline(outline, q))
            return false;
    return true;
}

// Moves each plane polygon that lies wholly inside a larger one into that one's voids. One that
// lies inside such a void is an island of copper in it: it stays a plane, with voids of its own.
void NestPlanePolygons(std::vector<CPlanePolyData*>& list)
{
    if (list.size() < 2)
        return;
    std::vector<CPlanePolyData*> a = list;
    // With the largest box first, anything that polygon i could contain has an equal or smaller
    // box, so the inner loop needs to look only at later entries.
    std::sort(a.begin(), a.end(), [](const CPlanePolyData* x, const CPlanePolyData* y) { return x->area > y->area; });
    for (std::size_t i = 0; i < a.size(); ++i) {
        // An empty slot is a polygon already taken as a void. It gets no turn as a container,
        // which is why what lies inside it stays a plane.
        if (!a[i])
            continue;
        CPlanePolyData* A = a[i];
        if (A->Empty())
            continue;
        std::vector<TPt<int>> outline;
        bool haveOutline = false;
        std::vector<std::pair<TRct<int>, std::vector<TPt<int>>>> voids;  // taken so far, larger first
        for (std::size_t j = i + 1; j < a.size(); ++j) {
            CPlanePolyData* B = a[j];
            if (!B)
                continue;
            // Cheap rejection of boxes that don't meet, before any point is tested. Boxes that
            // merely touch go on to the full test.
            if (B->extents.x2 < A->extents.x1 || B->extents.y2 < A->extents.y1 || A->extents.x2 < B->extents.x1 ||
                A->extents.y2 < B->extents.y1)
                continue;
            // The outline is fetched once, and not at all for a polygon whose box meets no later
            // one.
            if (!haveOutline) {
                outline = OutlinePoints(*A->polygon);
                haveOutline = true;
            }
            if (!AllPointsIn(*B->polygon, outline))
                continue;
            bool island = false;
            // Take nested squares with sides 100, 60, 20 and 10. The 100 takes the 60 as a void;
            // the 20 and the 10 lie in that void and are left alone. On its own turn the 20 takes
            // the 10. Result: planes 100 and 20, voids 60 and 10. This works because voids are
            // recorded in falling size, so an enclosing void is known before its contents come up.
            for (std::size_t v = 0; v < voids.size() && !island; ++v) {
                const TRct<int>& e = voids[v].first;
                island = B->extents.x1 >= e.x1 && B->extents.y1 >= e.y1 && B->extents.x2 <= e.x2 &&
                         B->extents.y2 <= e.y2 && AllPointsIn(*B->polygon, voids[v].second);
            }
            if (island)
                continue;
            SetBool(B->polygon, 85, true);
            A->voids.AddTail(B->polygon);
            // The box and points are copied while B still exists, as later candidates are compared
            // with them after B is deleted.
            voids.emplace_back(B->extents, OutlinePoints(*B->polygon));
            delete B;
            // The slot must be cleared: later passes of both loops and the final copy would
            // otherwise read the deleted record.
            a[j] = nullptr;
        }
    }
    // The caller's list still holds pointers to deleted records, so it is rebuilt from the
    // survivors, now in order of falling area rather than in file order.
    list.clear();
    for (CPlanePolyData* d : a)
        if (d)
            list.push_back(d);
}

}  // namespace

// Must run before the routes and net pads are made: the net's address is kept as an integer in the
// signal's m_link, and FindSignalNet and CreateNetPads cast it back.
void CGenCADImporter::CreateNets()
{
    for (const auto& item : Model().m_signals.Items()) {
        auto* net = new pxdb::CNet(item.second->m_name);
        Give(net);
        item.second->m_link = reinterpret_cast<std::int64_t>(net);
    }
}

// A null result means "no net", and the callers then choose another parent or object for their
// items. The lookup comes first, so a signal that really is called N_NONE is still used.
pxdb::CNet* CGenCADImporter::FindSignalNet(const CGenCADRoute& route)
{
    const CGenCADSignal* s = Model().m_signals.Lookup(route.m_name);
    // N_NONE is the route of the items without a net, which names no signal.
    static const STRID noNet = StringId("N_NONE");
    if (!s && route.m_name == noNet)
        return nullptr;
    if (!s) {
        Log(Format("Could not find signal '%s'", StringPtr(route.m_name)));
        return nullptr;
    }
    return reinterpret_cast<pxdb::CNet*>(s->m_link);
}

// Shape 2 is passed on as 2 and any other value as 1, including the 0 that CreateTracks uses when
// it has no primitive.
pxdb::CContext* CGenCADImporter::GetTrackContext(int shape, int width, int height)
{
    return GetContext(m_domain, shape == 2 ? 2 : 1, TPt<int>(width, height), 1, true);
}

void CGenCADImporter::CreateRoutes()
{
    CGenCADModel& m = Model();
    // CreateTracks and CreatePlanes draw from this one counter, and it isn't reset between layers
    // or routes, so the numbers in the generated names don't repeat within a run.
    m_placement = 0;
    for (int i = 0; i < m.m_layers.GetCount(); ++i) {
        const int n = i + 1;
        auto* orphans = new pxdb::CShape(StringId(Format("Layer_%d_Orphans", n)));
        Give(orphans);
        // The Create functions below read their layer number back from this shape, so it has to be
        // set before the routes are walked. Numbers start at 1: index 0 becomes layer 1.
        orphans->SetLayer(n);
        const CGenCADLayer layer = m.m_layers[(std::size_t)i];
        for (const CGenCADRoute& route : m.m_routes)
            CreateRouteItemsOnLayer(layer, route, orphans);
    }
    // A via names its own layer and isn't filtered by the current one; inside the layer loop it
    // would be created once per layer.
    for (const CGenCADRoute& route : m.m_routes)
        CreateVias(route);
}

void CGenCADImporter::CreateRouteItemsOnLayer(const CGenCADLayer& layer, const CGenCADRoute& route,
                                              pxdb::CShape* orphans)
{
    CreateTracks(layer, route, orphans);
    CreateTestPads(layer, route, orphans);
    CreatePlanes(layer, route, orphans);
}

void CGenCADImporter::CreateTracks(const CGenCADLayer& layer, const CGenCADRoute& route, pxdb::CShape* orphans)
{
    const int n = orphans->GetLayer();
    if (route.m_features.GetCount() == 0)
        return;
    // Only a route with features on this layer looks its signal up (and reports it missing).
    bool any = false;
    for (int i = 0; i < route.m_features.GetCount() && !any; ++i)
        any = route.m_features[i]->m_layer == layer.m_name;
    if (!any)
        return;
    pxdb::CNet* net = FindSignalNet(route);
    CGenCADModel& m = Model();
    for (int i = 0; i < route.m_features.GetCount(); ++i) {
        const CGenCADFeature* f = route.m_features[i];
        if (f->m_layer != layer.m_name)
            continue;
        const int k = ++m_placement;
        const int ti = m_trackIndex.Find(f->m_track);
        pxdb::CAperture* ap;
        if (ti >= 0) {
            ap = static_cast<pxdb::CAperture*>(m.m_tracks[(std::size_t)ti].m_link);
        } else {
            // An unknown track doesn't stop the import: the feature is drawn with the fallback
            // aperture, and the message is repeated for each such feature.
            Log(Format("Could not find track '%s'", f->m_track.c_str()));
            ap = m_fallbackTrack;
        }
        // The aperture may be null or its entity something other than a primitive. Width, height
        // and shape are then 0.
        auto* prim = ap ? dynamic_cast<pxdb::CPrimitive*>(ap->GetEntity()) : nullptr;
        const int w = prim ? prim->GetWidth() : 0, h = prim ? prim->GetHeight() : 0;
        const int s = prim ? (int)prim->GetShape() : 0;
        // A width below 1 becomes 2540, so 0 gives 2540 while 1 stays 1. The height has no such
        // default and is passed on as it is.
        const int lineWidth = w >= 1 ? w : 2540;
        const char* cls = f->GetClassName();
        auto addCorner = [&](pxdb::CPolygon* poly, TPt<int> at, bool arc, bool cw) {
            auto* c = new pxdb::CPolyCrn(at, arc, cw);
            Give(c);
            poly->AddCorner(c);
        };
        // Flashed shapes go under the layer's orphan shape even when they have a net, unlike lines
        // and arcs, which become children of the net. The net is recorded by name in a user
        // property instead, unless it is the m_noName net.
        auto flashed = [&](pxdb::CPrimitive* p) {
            orphans->AddChild(p);
            if (net && net->GetName() != m_noName)
                SetUserProp(p, m_netKey, net->GetName());
        };
        // The class name decides the static_cast, so the match must be exact. A feature of some
        // other class creates nothing, though it has already used up a number.
        if (std::strcmp(cls, "CGenCADArc") == 0) {
            const auto* a = static_cast<const CGenCADArc*>(f);
            auto* poly = new pxdb::CPolygon(StringId(Format("PolyArc_%d", k)));
            Give(poly);
            poly->SetLayer(n);
            SetObj(poly, 213, GetTrackContext(s, lineWidth, h));
            SetBool(poly, 84, false);
            // True when the arc ends where it starts, as a full circle does.
            SetBool(poly, 83, a->x1 == a->x2 && a->y1 == a->y2);
            addCorner(poly, TPt<int>(a->x1, a->y1), false, false);
            // The corner order carries the geometry: start, then the point (xc, yc) flagged as an
            // arc corner, then end.
            addCorner(poly, TPt<int>(a->xc, a->yc), true, false);
            addCorner(poly, TPt<int>(a->x2, a->y2), false, false);
            if (net)
                net->AddChild(poly);
            else
                orphans->AddChild(poly);
        } else if (std::strcmp(cls, "CGenCADLine") == 0) {
            const auto* l = static_cast<const CGenCADLine*>(f);
            auto* poly = new pxdb::CPolygon(StringId(Format("Poly_%d", k)));
            Give(poly);
            poly->SetLayer(n);
            SetObj(poly, 213, GetTrackContext(s, lineWidth, h));
            SetBool(poly, 84, false);
            addCorner(poly, TPt<int>(l->x1, l->y1), false, false);
            addCorner(poly, TPt<int>(l->x2, l->y2), false, false);
            if (net)
                net->AddChild(poly);
            else
                orphans->AddChild(poly);
        } else if (std::strcmp(cls, "CGenCADCircle") == 0) {
            const auto* c = static_cast<const CGenCADCircle*>(f);
            auto* p = new pxdb::CPrimitive(0);
            Give(p);
            p->SetName(StringId(Format("%s_O%d", StringPtr(prim ? prim->GetName() : 0), k)));
            p->SetLayer(n);
            SetInt(p, 173, DbShape(0));
            // Doubled in 64 bits and capped, so a radius of 1500000000 gives 2147483647 instead of
            // overflowing. A circle stores the same value in both size properties; the rectangle
            // below stores its width in 202 and its height in 72.
            const long long d = std::min(2LL * c->r_, (long long)INT32_MAX);
            SetInt(p, 202, d);
            SetInt(p, 72, d);
            p->GetLoc() = CTransform(TPt<int>(c->x, c->y), 0);
            flashed(p);
        } else if (std::strcmp(cls, "CGenCADRectangle") == 0) {
            const auto* r = static_cast<const CGenCADRectangle*>(f);
            auto* p = new pxdb::CPrimitive(0);
            Give(p);
            p->SetName(StringId(Format("%s_O%d", StringPtr(prim ? prim->GetName() : 0), k)));
            p->SetLayer(n);
            SetInt(p, 173, DbShape(2));
            SetInt(p, 202, std::min(std::llabs((long long)r->w), (long long)INT32_MAX));
            SetInt(p, 72, std::min(std::llabs((long long)r->h), (long long)INT32_MAX));
            // Width and height may be negative, and the half is added with its sign: x = 500 and w
            // = -100 give a centre of 450 and a stored size of 100, covering 400 to 500. The sum
            // is formed in 64 bits and clamped. An odd size is halved towards zero.
            const long long cx = (long long)r->x + r->w / 2, cy = (long long)r->y + r->h / 2;
            p->GetLoc() = CTransform(TPt<int>((int)std::clamp(cx, (long long)INT32_MIN, (long long)INT32_MAX),
                                              (int)std::clamp(cy, (long long)INT32_MIN, (long long)INT32_MAX)),
                                     0);
            flashed(p);
        }
    }
}

void CGenCADImporter::CreateTestPads(const CGenCADLayer& layer, const CGenCADRoute& route, pxdb::CShape* orphans)
{
    const int n = orphans->GetLayer();
    if (route.m_testPads.empty())
        return;
    bool any = false;
    for (const CGenCADTestPad& tp : route.m_testPads)
        any = any || tp.m_layer == layer.m_name;
    if (!any)
        return;
    pxdb::CNet* net = FindSignalNet(route);
    CGenCADModel& m = Model();
    for (const CGenCADTestPad& tp : route.m_testPads) {
        if (tp.m_layer != layer.m_name)
            continue;
        const int psi = m_padstackIndex.Find(tp.m_pad);
        const int angle = Millidegrees(tp.m_rotation);
        // The name is looked up among the padstacks first; one not found there is placed as a
        // plain pad, which takes the net and the orphan shape as possible homes.
        if (psi < 0) {
            PlacePad(tp.m_pad, TPt<int>(tp.m_x, tp.m_y), angle, tp.m_mirror, n, -2, net, orphans);
        } else if (net) {
            // A record made after the padstack step (a via's) has no padstack yet: build it.
            CGenCADPadstack& record = m.m_padstacks[(std::size_t)psi];
            // The linked padstack is reused only while sharing is on; otherwise one is requested
            // for each test pad.
            pxdb::CPadStack* ps = m_share && record.m_link ? static_cast<pxdb::CPadStack*>(record.m_link)
                                                           : GetPinPadStack(tp.m_pad, layer.m_name, false);
            auto* np = new pxdb::CNetPad(StringId(tp.m_name), pxdb::CNetPad::NPU_TEST_POINT);
            Give(np);
            SetField(np, pxdb::PropId::PinOrPadStack, pxdb::VARIABLE::Object(ps));
            Place(np, TPt<int>(tp.m_x, tp.m_y), angle, tp.m_mirror);
            net->AddChild(np);
        }
    }
}

// Works in two passes, because a void may come from a different plane record than the polygon
// around it: first all polygons of this route and layer are built, then they are nested and
// attached.
void CGenCADImporter::CreatePlanes(const CGenCADLayer& layer, const CGenCADRoute& route, pxdb::CShape* orphans)
{
    const int n = orphans->GetLayer();
    if (route.m_planes.empty())
        return;
    bool any = false;
    for (const CGenCADPlane& p : route.m_planes)
        any = any || p.m_layer == layer.m_name;
    if (!any)
        return;
    pxdb::CNet* net = FindSignalNet(route);
    CGenCADModel& m = Model();
    const STRID spacingKey = StringId("^PlaneSpacing");
    std::vector<CPlanePolyData*> work;
    // The records are held by raw pointers, so an exception while building has to free them here
    // before it travels on.
    try {
        for (const CGenCADPlane& plane : route.m_planes) {
            const int ti = m_trackIndex.Find(plane.m_track);
            // The clearance is the width of the plane's track, or 2540 when that track is unknown.
            // No message is logged for this.
            const int spacing = ti >= 0 ? m.m_tracks[(std::size_t)ti].m_width : 2540;
            if (plane.m_layer != layer.m_name)
                continue;
            // One number serves the whole plane, and the chain index tells its polygons apart:
            // plane GND with number 12 and two chains gives GND_12_0 and GND_12_1.
            const int k = ++m_placement;
            CVertexArrayArray chains;
            MakeVertexArrays(plane.m_features, chains);
            for (std::size_t i = 0; i < chains.size(); ++i) {
                pxdb::CPolygon* poly =
                    MakePolygon(chains[i], Format("%s_%d_%d", plane.m_name.c_str(), k, (int)i), n, m_padContext, true);
                // The value slot holds the clearance itself, in database units.
                SetUserProp(poly, spacingKey, (STRID)(std::uint32_t)spacing);
                work.push_back(new CPlanePolyData(poly));
            }
        }
    } catch (...) {
        for (CPlanePolyData* d : work)
            delete d;
        throw;
    }
    if (work.empty())
        return;
    // Records of polygons that became voids are deleted in here; those polygons are reachable
    // afterwards only through the voids of the remaining records.
    NestPlanePolygons(work);
    for (CPlanePolyData* d : work) {
        if (net)
            net->AddChild(d->polygon);
        else
            orphans->AddChild(d->polygon);
        // Voids get the same parent as their plane and follow directly after it, as siblings
        // rather than children.
        for (auto v = d->voids.GetFirst(); v; ++v) {
            if (net)
                net->AddChild(*v);
            else
                orphans->AddChild(*v);
        }
        delete d;
    }
}

void CGenCADImporter::CreateVias(const CGenCADRoute& route)
{
    if (route.m_vias.empty())
        return;
    pxdb::CNet* net = FindSignalNet(route);
    CGenCADModel& m = Model();
    for (const CGenCADVia& via : route.m_vias) {
        int psi = m_padstackIndex.Find(via.m_padstack);
        if (psi < 0) {
            // The name may denote a padstack or a bare pad. If it is neither, the import is
            // aborted, whereas an unknown track or signal is just logged.
            if (m_padIndex.Find(via.m_padstack) < 0)
                throw CParserException(
                    Format("Via '%s' references non-existent pad '%s'", via.m_name.c_str(), via.m_padstack.c_str()));
            // A bare pad is wrapped in a one-entry padstack named after via and pad: V1 with pad
            // P60 gives V1P60. The second lookup lets a later via with the same two names reuse
            // that record, along with the drill and layer of the first.
            const std::string name = via.m_name + via.m_padstack;
            psi = m_padstackIndex.Find(name);
            if (psi < 0) {
                CGenCADPadstack record;
                record.m_name = name;
                record.m_drill = via.m_drill;
                CGenCADPadstackEntry entry;
                entry.m_pad = via.m_padstack;
                entry.m_layer = via.m_layer;
                record.m_entries.push_back(entry);
                psi = AddPadstack(record);
            }
        }
        // The reference is taken after AddPadstack has run, since adding a record may move the
        // existing ones.
        CGenCADPadstack& record = m.m_padstacks[(std::size_t)psi];
        pxdb::CPadStack* ps = m_share && record.m_link ? static_cast<pxdb::CPadStack*>(record.m_link)
                                                       : BuildPadStack(record, via.m_layer);
        const TPt<int> at(via.m_x, via.m_y);
        if (net) {
            auto* np = new pxdb::CNetPad(StringId(via.m_name), pxdb::CNetPad::NPU_VIA);
            Give(np);
            SetField(np, pxdb::PropId::PinOrPadStack, pxdb::VARIABLE::Object(ps));
            np->GetLoc() = CTransform(at, 0);
            net->AddChild(np);
        } else {
            // Without a net there is no parent for a net pad, so the padstack is placed as an
            // instance, which needs its layer set explicitly.
            auto* inst = new pxdb::CInstance(StringId(via.m_name), ps);
            Give(inst);
            inst->SetLayer(LayerNumber(via.m_layer));
            inst->GetLoc() = CTransform(at, 0);
            SetInt(inst, 65, 2);
        }
    }
}

// Relies on the links stored earlier: the net in each signal and the placed component in each
// component record. An entry whose link is empty is skipped without a message.
void CGenCADImporter::CreateNetPads()
{
    CGenCADModel& m = Model();
    // A shape may hold several pins of one name (pads of one number, KiCad writes a node for each):
    // a node gives its net to every pin of that name, once per signal.
    std::unordered_map<pxdb::CFootprint*, std::unordered_map<STRID, std::vector<pxdb::CFootprintPin*>>> pinsByName;
    // Each footprint's pins are indexed once, on first use, since components can share a
    // footprint. The returned reference stays valid as the maps grow, because unordered_map
    // doesn't move its elements.
    auto pinsNamed = [&](pxdb::CFootprint* fp, STRID name) -> const std::vector<pxdb::CFootprintPin*>& {
        auto at = pinsByName.find(fp);
        if (at == pinsByName.end()) {
            at = pinsByName.emplace(fp, std::unordered_map<STRID, std::vector<pxdb::CFootprintPin*>>()).first;
            for (auto pin = fp->GetFirstFootprintPin(); pin; ++pin)
                if (*pin)
                    at->second[(*pin)->GetName()].push_back(*pin);
        }
        // An unknown pin name adds an empty list here, so the caller's loop runs zero times and
        // nothing is logged.
        return at->second[name];
    };
    // The component is part of the key because two components with one footprint also share its
    // pins: pin 1 of both U1 and U2 must get a net pad.
    std::set<std::pair<const pxdb::CComp*, const pxdb::CFootprintPin*>> given;
    for (const auto& item : m.m_signals.Items()) {
        auto* net = reinterpret_cast<pxdb::CNet*>(item.second->m_link);
        if (!net)
            continue;
        // Cleared per signal, so duplicates are dropped within one signal only; a pin listed under
        // two signals gets a pad on both nets.
        given.clear();
        for (const CGenCADSignalNode& node : item.second->m_nodes) {
            const CGenCADComponent* c = m.m_components.Lookup(StringId(node.m_component));
            if (!c) {
                Log(Format("Could not find component '%s'", node.m_component.c_str()));
                continue;
            }
            auto* comp = static_cast<pxdb::CComp*>(c->m_link);
            if (!comp || !comp->GetFootprint())
                continue;
            const STRID name = StringId(node.m_pin);
            for (pxdb::CFootprintPin* pin : pinsNamed(comp->GetFootprint(), name)) {
                // If a footprint has two pins named 1 and the file lists that node twice, the
                // first node creates both pads and the second finds both pairs present and adds
                // none.
                if (!given.emplace(comp, pin).second)
                    continue;
                auto* np = new pxdb::CNetPad(name, pxdb::CNetPad::NPU_COMPONENT_PIN);
                Give(np);
                SetField(np, pxdb::PropId::PinOrPadStack, pxdb::VARIABLE::Object(pin));
                // The pin belongs to the footprint and may serve several components, so the
                // component is stored too, to say which placement is meant.
                SetField(np, pxdb::PropId::Comp, pxdb::VARIABLE::Object(comp));
                net->AddChild(np);
            }
        }
    }
}

}  // namespace ambery
