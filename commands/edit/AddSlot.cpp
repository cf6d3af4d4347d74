/*
 * Cuts a slot into an edge of a polygon, a void or a mill path. SlotMouthOnItem snaps the click to
 * the nearest edge and finds the mouth's two ends and the axis across it, BuildSlotPolyline lays
 * out the slot's corners from these, and FlipSlotToCursor can turn it to the other side. ApplySlot
 * then finds the edge again from the picked point and splices the corners into a clone, which
 * replaces the item within one undo frame.
 */
#include "commands/edit/AddSlot.h"

#include <cmath>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "commands/edit/Undo.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "platform/UiPort.h"

namespace {

int ReadPositive(const char* key, int def)
{
    const int v = ProfileGetInt("Settings", key, def);
    return v > 0 ? v : def;
}

// The point at distance d from a towards b (rounded); a itself when a and b coincide.
TPt<int> Towards(const TPt<int>& a, const TPt<int>& b, double d)
{
    double ux = 0, uy = 0;
    if (UnitDirectionTo(a, b, ux, uy) <= 0)
        return a;
    return OffsetAlong(ux, uy, a, d);
}

// The result of UnitDirectionTo is not looked at, so the points must differ. The mouth functions
// see to that: they fail when the axis would have no length.
TPt<double> Unit(const TPt<int>& from, const TPt<int>& to)
{
    double ux = 0, uy = 0;
    UnitDirectionTo(from, to, ux, uy);
    return TPt<double>(ux, uy);
}

TPt<int> Along(const TPt<int>& origin, const TPt<double>& u, double d) { return OffsetAlong(u.x, u.y, origin, d); }

TPt<int> Reflect(const TPt<int>& p, const TPt<int>& through) { return TPt<int>(2 * through.x - p.x, 2 * through.y - p.y); }

// Lines and arcs of a mill path's segment from a vertex, as the mouth needs them.
bool MillSegmentMouth(const CMPVtx& s, const CMPVtx& e, const TPt<int>& p, int width, tagSLOTMOUTH& out)
{
    // A mill vertex carries the centre and direction of the arc that starts at it, while a polygon
    // keeps the centre as a corner between the arc's ends.
    if (s.IsArc())
        return SlotMouthOnArc(s.pt, s.GetCentre(), e.pt, s.IsClockwise(), p, width, out);
    return SlotMouthOnLine(s.pt, e.pt, p, width, out);
}

}  // namespace

tagSLOTSETTINGS ReadSlotSettings()
{
    tagSLOTSETTINGS s;
    s.width = ReadPositive("Slot Width", 1270000);
    s.depth = ReadPositive("Slot Depth", 1905000);
    const int r = ProfileGetInt("Settings", "Slot Corner Radius", 25400);
    s.radius = r >= 0 ? r : 25400;
    s.round = ProfileGetInt("Settings", "Slot Flat", 0) != 0;
    return s;
}

void WriteSlotSettings(const tagSLOTSETTINGS& s)
{
    ProfilePutInt("Settings", "Slot Width", s.width);
    ProfilePutInt("Settings", "Slot Depth", s.depth);
    ProfilePutInt("Settings", "Slot Corner Radius", s.radius);
    ProfilePutInt("Settings", "Slot Flat", s.round ? 1 : 0);
}

tagSLOTSETTINGS& SlotSettings()
{
    static tagSLOTSETTINGS settings;
    return settings;
}

// ---- dialog ------------------------------------------------------------------------------------

void CEditPolyLineAddSlotDlg::Open()
{
    settings = ReadSlotSettings();
    widthText = FormatCoord(settings.width);
    depthText = FormatCoord(settings.depth);
    radiusText = FormatCoord(settings.radius);
    round = settings.round;
    place = ParseDialogRect(ProfileGetString("Settings", kSlotDialogPosKey));
}

bool CEditPolyLineAddSlotDlg::Accept(const std::array<int, 4>& rect)
{
    const bool metric = GetDesignEnv().ViewMetric != 0;
    // A number that does not read, or does not fit, reads as 0 (and fails the checks below but
    // the radius's, which takes -1).
    auto length = [&](const std::string& text, int fallback) {
        double v = 0.0;
        return ParseNumber(text, v) && std::fabs(v) < 2.0e9 ? UserToDbUnits(v, metric) : fallback;
    };
    const int w = length(widthText, 0), d = length(depthText, 0), r = length(radiusText, -1);
    const char* warning = nullptr;
    // Only the first failing check is reported, and the last two apply to rounded slots alone. A
    // width of exactly twice the radius passes, since the two corner arcs then join in one half
    // circle. 2LL keeps the doubling from overflowing int.
    if (w <= 0)
        warning = "Slot width must be greater than zero.";
    else if (d <= 0)
        warning = "Slot depth must be greater than zero.";
    else if (r < 0)
        warning = "Slot corner radius must be zero or greater.";
    else if (round && d < r)
        warning = "Slot depth must be greater than corner radius.";
    else if (round && static_cast<int64_t>(w) < 2LL * r)
        warning = "Slot width must be at least twice the corner radius.";
    if (warning) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", warning);
        return false;
    }
    settings.width = w;
    settings.depth = d;
    settings.radius = r;
    settings.round = round;
    WriteSlotSettings(settings);
    ProfilePutString("Settings", kSlotDialogPosKey, FormatDialogRect(rect));
    return true;
}

// ---- mouth -------------------------------------------------------------------------------------

bool SlotMouthOnLine(const TPt<int>& s, const TPt<int>& e, const TPt<int>& p, int width, tagSLOTMOUTH& out)
{
    const int h = width / 2;
    const int ds = PointDistanceTrunc(p, s), de = PointDistanceTrunc(p, e);
    // Each side of p needs half the width, with a slack of 10 units, and close to an end the mouth
    // snaps to it. For width 1000 a distance of 489 is refused, 495 takes the segment's end
    // itself, and 600 puts the mouth's end 500 from p.
    if (ds < h - 10 || de < h - 10)
        return false;
    out.m1 = std::abs(ds - h) <= 9 ? s : Towards(p, s, h);
    out.m2 = std::abs(de - h) <= 9 ? e : Towards(p, e, h);
    // p lies between s and e, so turning both directions by the same quarter turn gives points on
    // opposite sides of the line. The axis through them crosses it at p, and the slot's depth runs
    // from axisFrom towards axisTo.
    TPt<int> a(s.x - p.x, s.y - p.y), b(e.x - p.x, e.y - p.y);
    a.Rotate(90000);
    b.Rotate(90000);
    out.axisFrom = TPt<int>(p.x + a.x, p.y + a.y);
    out.axisTo = TPt<int>(p.x + b.x, p.y + b.y);
    return out.axisFrom != out.axisTo;
}

bool SlotMouthOnArc(const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool cw, const TPt<int>& p, int width,
                    tagSLOTMOUTH& out)
{
    if (p == c)
        return false;
    out.axisFrom = c;
    out.axisTo = p;
    const TPt<double> u = Unit(c, p);
    // n is square to the radius through p. Two lines parallel to that radius, half the width to
    // either side, are cut with the arc, so the slot's width is measured straight across and not
    // along the arc.
    const TPt<double> n(-u.y, u.x);
    const int h = width / 2;
    TPt<int> found[2];
    for (int k = 0; k < 2; ++k) {
        const double off = k == 0 ? h : -h;
        const TPt<int> a = Along(c, n, off), b = Along(p, n, off);
        TPt<int> x1, x2;
        const int hits = LineArcIntersection(a, b, s, c, e, cw, x1, x2);
        if (hits <= 0)
            return false;
        // A line can meet the arc on both sides of the circle; the hit nearer p belongs to the
        // mouth.
        found[k] = hits == 1 || PointDistance(x1, p) <= PointDistance(x2, p) ? x1 : x2;
    }
    // m1 must come first along the edge, because the slot's corners are spliced in from m1 to m2.
    const bool firstNearer = ArcSweepAngle(s, c, found[0], cw) <= ArcSweepAngle(s, c, found[1], cw);
    out.m1 = firstNearer ? found[0] : found[1];
    out.m2 = firstNearer ? found[1] : found[0];
    return out.m1 != out.m2;
}

bool SlotMouthOnItem(const CDbItem& item, const TPt<int>& click, const tagSLOTSETTINGS& s, TPt<int>& picked,
                     tagSLOTMOUTH& mouth)
{
    if (const auto* poly = dynamic_cast<const CDbPoly*>(&item)) {
        const CPolygon* best = nullptr;
        int start = -1;
        double bestD = 0.0;
        auto look = [&](const CPolygon* c) {
            TPt<int> n;
            double d = 0.0;
            const int i = c ? c->FindNearestEdge(click, n, &d) : -1;
            if (i >= 0 && (!best || d < bestD)) {
                best = c;
                start = i;
                bestD = d;
                picked = n;
            }
        };
        look(poly->GetOutline());
        if (const CBasePoly::VoidList* voids = const_cast<CDbPoly*>(poly)->GetVoids())
            for (const auto& v : *voids)
                look(v.get());
        if (!best || start + 1 >= best->GetCount())
            return false;
        const CPolyCrn& next = best->GetCrn(start + 1);
        if (!next.IsArc())
            return SlotMouthOnLine(best->GetCrn(start).Loc(), next.Loc(), picked, s.width, mouth);
        if (start + 2 >= best->GetCount())
            return false;
        return SlotMouthOnArc(best->GetCrn(start).Loc(), next.Loc(), best->GetCrn(start + 2).Loc(), next.IsCW(), picked,
                              s.width, mouth);
    }
    const CMillPath* path = MillPathOf(&item);
    if (!path)
        return false;
    CMPVtx *from = nullptr, *to = nullptr;
    picked = path->NearestSegment(click, from, to);
    if (!from || !to || !MillSegmentMouth(*from, *to, picked, s.width, mouth))
        return false;
    // Only tabs may stand between the segment's ends, and none in the slot's way.
    const int a = path->IndexOf(from), b = path->IndexOf(to);
    const auto* mill = static_cast<const CDbMillPath*>(&item);
    const int grow = mill->GetLayer() ? mill->GetLayer()->GetNCToolSize(mill->GetTool()) : 0;
    TRct<int> way(std::min(mouth.m1.x, mouth.m2.x) - grow, std::min(mouth.m1.y, mouth.m2.y) - grow,
                  std::max(mouth.m1.x, mouth.m2.x) + grow, std::max(mouth.m1.y, mouth.m2.y) + grow);
    for (int i = a + 1; i < b; ++i) {
        const CMPVtx* v = path->GetVertex(i);
        if (!v->IsTab() || v->GetExtents(path->GetDesign()).Intersect(way))
            return false;
    }
    return true;
}

// ---- the slot's polyline -------------------------------------------------------------------------

CPolygon BuildSlotPolyline(const tagSLOTMOUTH& mouth, const tagSLOTSETTINGS& s)
{
    // The corner count tells the shape: 4 for a square slot, 5 for a half circle end, 8 for two
    // rounded corners. FlipSlotToCursor relies on these counts and on the order, m1 first and m2
    // last.
    const TPt<double> u = Unit(mouth.axisFrom, mouth.axisTo);
    const bool rounded = s.Rounded();
    const int r = rounded ? s.radius : 0;
    CPolygon c;
    c.AddCrn(mouth.m1);
    if (!rounded) {
        c.AddCrn(Along(mouth.m1, u, s.depth));
        c.AddCrn(Along(mouth.m2, u, s.depth));
    } else {
        const TPt<int> b1 = Along(mouth.m1, u, s.depth - r), b2 = Along(mouth.m2, u, s.depth - r);
        auto cwOf = [&](const TPt<int>& centre) { return SideOfLine(mouth.m1, b1, centre) == 2; };
        c.AddCrn(b1);
        // With practically no floor left between the arcs, they become one about the middle. Width
        // 102 with radius 50 still counts, as the floor would be only 2 units long.
        if (std::abs(static_cast<int64_t>(s.width) - 2LL * r) < 3) {
            const TPt<int> m = MidPoint(b1, b2);
            c.AddCrn(m, true, cwOf(m));
        } else {
            // With m1 (0,0), m2 (100,0), the axis along +y, depth 80 and radius 20: b1 is (0,60),
            // c1 (20,60), the floor runs from (20,80) to (80,80), c2 is (80,60) and b2 (100,60).
            const TPt<int> c1 = Towards(b1, b2, r), c2 = Towards(b2, b1, r);
            c.AddCrn(c1, true, cwOf(c1));
            c.AddCrn(Along(c1, u, r));
            c.AddCrn(Along(c2, u, r));
            c.AddCrn(c2, true, cwOf(c2));
        }
        c.AddCrn(b2);
    }
    c.AddCrn(mouth.m2);
    c.SetFlagBits(POLY_RASTER, false);
    c.SetFlagBits(POLY_CLOSED, false);
    return c;
}

bool FlipSlotToCursor(CPolygon& slot, const TPt<int>& cursor, int radius)
{
    const int n = slot.GetCount();
    if (n != 4 && n != 5 && n != 8)
        return false;
    const TPt<int> m1 = slot.GetCrn(0).Loc(), m2 = slot.GetCrn(n - 1).Loc();
    const int sb = SideOfLine(m1, m2, slot.GetCrn(1).Loc()), sc = SideOfLine(m1, m2, cursor);
    if (sb == 0 || sc == 0 || sb == sc)
        return false;
    // Each corner is reflected through the point of the mouth line straight below it, which equals
    // mirroring across that line: (20,60) through (20,0) gives (20,-60). Mirroring reverses an
    // arc, so its direction is turned as well.
    auto flip = [&](int i, const TPt<int>& through) {
        CPolyCrn& k = slot.GetCrn(i);
        k.SetLoc(Reflect(k.Loc(), through));
        if (k.IsArc())
            k.SetCW(!k.IsCW());
    };
    flip(1, m1);
    if (n == 5) {
        flip(2, MidPoint(m1, m2));
    } else if (n == 8) {
        // radius must be the one the slot was built with, or these points are not in line with
        // corners 2 to 5.
        const TPt<int> a = Towards(m1, m2, radius), b = Towards(m2, m1, radius);
        flip(2, a);
        flip(3, a);
        flip(4, b);
        flip(5, b);
    }
    flip(n - 2, m2);
    slot.ResetExtents();
    return true;
}

// The slot opens on the y axis and runs along +x, with half a width of edge before and after. For
// width 100, depth 80 and radius 20 the path goes (0,-100), (0,-50), (60,-50), centre (60,-30),
// (80,-30), then back in mirror order to (0,100).
CPolygon BuildSlotTemplate(const tagSLOTSETTINGS& s)
{
    const int w = s.width, d = s.depth, r = s.Rounded() ? s.radius : 0;
    CPolygon c;
    c.AddCrn({0, -w});
    c.AddCrn({0, -w / 2});
    if (s.Rounded()) {
        c.AddCrn({d - r, -w / 2});
        c.AddCrn({d - r, r - w / 2}, true, false);
        if (std::abs(static_cast<int64_t>(w) - 2LL * r) > 2) {
            c.AddCrn({d, r - w / 2});
            c.AddCrn({d, w / 2 - r});
            c.AddCrn({d - r, w / 2 - r}, true, false);
        }
        c.AddCrn({d - r, w / 2});
    } else {
        c.AddCrn({d, -w / 2});
        c.AddCrn({d, w / 2});
    }
    c.AddCrn({0, w / 2});
    c.AddCrn({0, w});
    c.SetFlagBits(POLY_RASTER, false);
    return c;
}

// ---- insertion ------------------------------------------------------------------------------------

namespace {

bool InsertPolySlot(CLayer& layer, CDbPoly& item, const TPt<int>& picked, const CPolygon& slot)
{
    std::unique_ptr<CDbItem> owned(item.Clone());
    auto* clone = static_cast<CDbPoly*>(owned.get());
    CPolygon* best = nullptr;
    int start = -1;
    double bestD = 0.0;
    auto look = [&](CPolygon* c) {
        TPt<int> n;
        double d = 0.0;
        const int i = c ? c->FindNearestEdge(picked, n, &d) : -1;
        if (i >= 0 && (!best || d < bestD)) {
            best = c;
            start = i;
            bestD = d;
        }
    };
    look(clone->GetOutline());
    if (CBasePoly::VoidList* voids = clone->GetVoids())
        for (auto& v : *voids)
            look(v.get());
    if (!best || start + 1 >= best->GetCount()) {
        owned->Unlink();
        return false;
    }
    const bool arc = best->GetCrn(start + 1).IsArc();
    // A straight edge takes the slot before its end corner, an arc after its centre. With start 3
    // on a straight edge, the four corners of a square slot become 4 to 7 and the old corner 4
    // becomes 8.
    int at = start + (arc ? 2 : 1);
    if (at >= best->GetCount()) {
        owned->Unlink();
        return false;
    }
    // Copied by value, as the insertions below shift the corners. It is added again after m2, so
    // the arc on each side of the slot has its own centre.
    const CPolyCrn centre = best->GetCrn(start + 1);
    for (int i = 0; i < slot.GetCount(); ++i)
        best->InsertCrn(at++, slot.GetCrn(i));
    if (arc)
        best->InsertCrn(at, centre);
    best->ResetExtents();
    const bool closed = item.GetOutline() && item.GetOutline()->IsClosed();
    CUndoFrameScope frame(closed ? "Add Polygon Slot" : "Add Polyline Slot");
    if (!layer.DeleteItem(&item, true, false, false))
        return false;
    return layer.AddItem(clone, SLOT_INDEXED, true, false);
}

bool InsertMillPathSlot(CLayer& layer, CDbMillPath& item, const TPt<int>& picked, const CPolygon& slot, int width)
{
    std::unique_ptr<CDbItem> owned(item.Clone());
    CMillPath* path = MillPathOf(owned.get());
    CMPVtx *from = nullptr, *to = nullptr;
    if (path)
        path->NearestSegment(picked, from, to);
    if (!path || !from || !to) {
        owned->Unlink();
        return false;
    }
    const int a = path->IndexOf(from), b = path->IndexOf(to);
    auto along = [&](const TPt<int>& q) {
        return from->IsArc() ? ArcLength(from->pt, from->GetCentre(), q, from->IsClockwise()) : PointDistanceTrunc(from->pt, q);
    };
    // Tabs up to the far side of the mouth stay before the slot, and the first one beyond it marks
    // the place to insert. With the pick 500 along and width 200 the limit is 600: a tab at 300
    // stays before, one at 700 comes after.
    const int limit = along(picked) + width / 2;
    int at = b;
    for (int i = a + 1; i < b; ++i) {
        const CMPVtx* v = path->GetVertex(i);
        if (!v->IsTab()) {
            owned->Unlink();
            return false;
        }
        if (along(v->pt) > limit) {
            at = i;
            break;
        }
    }
    const bool arcEdge = from->IsArc();
    const TPt<int> edgeCentre = from->GetCentre();
    const bool edgeCw = from->IsClockwise();
    const int n = slot.GetCount();
    std::vector<CMPVtx*> add;
    add.push_back(NewVertexOfKind(MP_SEG, slot.GetCrn(0).Loc(), {}, false));
    // Arc centres are corners in the slot but not vertices in the path, so a centre is skipped and
    // handed to the vertex before it, which becomes an arc.
    for (int i = 1; i < n - 1; ++i) {
        const CPolyCrn& k = slot.GetCrn(i);
        if (k.IsArc())
            continue;
        const bool arc = i + 1 < n && slot.GetCrn(i + 1).IsArc();
        add.push_back(arc ? NewVertexOfKind(MP_ARC, k.Loc(), slot.GetCrn(i + 1).Loc(), slot.GetCrn(i + 1).IsCW())
                          : NewVertexOfKind(MP_SEG, k.Loc(), {}, false));
    }
    // The last vertex starts what remains of the cut edge, so it takes over that edge's kind,
    // centre and direction.
    add.push_back(arcEdge ? NewVertexOfKind(MP_ARC, slot.GetCrn(n - 1).Loc(), edgeCentre, edgeCw)
                          : NewVertexOfKind(MP_SEG, slot.GetCrn(n - 1).Loc(), {}, false));
    for (CMPVtx* v : add)
        path->InsertAt(at++, v);
    path->RecalcExtents();
    static_cast<CDbMillPath*>(owned.get())->DiscardOffsetPath(true);
    CUndoFrameScope frame("Add Mill Path Slot");
    if (!layer.DeleteItem(&item, true, false, false))
        return false;
    return layer.AddItem(owned.get(), SLOT_INDEXED, true, false);
}

}  // namespace

// picked must be the point SlotMouthOnItem gave for this slot, since the edge is looked up from
// it. Fewer than four corners make no slot, and items that are neither polygons nor mill paths are
// refused.
bool ApplySlot(CLayer& layer, CDbItem& item, const TPt<int>& picked, const CPolygon& slot, const tagSLOTSETTINGS& s)
{
    if (slot.GetCount() < 4)
        return false;
    if (auto* poly = dynamic_cast<CDbPoly*>(&item))
        return InsertPolySlot(layer, *poly, picked, slot);
    if (auto* mill = dynamic_cast<CDbMillPath*>(&item))
        return InsertMillPathSlot(layer, *mill, picked, slot, s.width);
    return false;
}
