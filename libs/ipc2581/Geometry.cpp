// Feature records' geometry: transforms, extents, arc flattening and aperture graphics.
#include "libs/ipc2581/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Log.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"

namespace Mivvet {
namespace {

constexpr double kPi = 3.14159265358979323846;

int ClampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return (int)v;
}

int HalfOf(int v) { return v / 2; }

}  // namespace

// Five degrees a chord leaves a large ring short of area along every chord; a huge arc errs more
// rather than giving thousands of points.
int ArcFlattenStep(double radius)
{
    double step = 5000.0;
    if (radius > kArcChordError)
        step = std::min(step, 2.0 * std::acos(1.0 - kArcChordError / radius) * 180000.0 / kPi);
    return std::max(kArcShortestStep, (int)step);
}

namespace {

// The rotation and mirror of MakePolygon and MakeStrokes.
TPt<int> Placed(TPt<int> p, int rotation, bool mirror)
{
    p.Rotate(rotation);
    if (mirror)
        p.x = p.x == INT_MIN ? INT_MAX : -p.x;
    return p;
}

TPt<int> Add(const TPt<int>& a, const TPt<int>& b)
{
    return TPt<int>(ClampToInt((double)a.x + b.x), ClampToInt((double)a.y + b.y));
}

// The width and height of an aperture's entity; false without one.
bool ApertureSize(const pxdb::CAperture* ap, int& w, int& h)
{
    w = h = 0;
    if (!ap || !ap->GetEntity())
        return false;
    const pxdb::CNamedEntity* e = ap->GetEntity();
    if (const auto* prim = dynamic_cast<const pxdb::CPrimitive*>(e)) {
        w = prim->GetWidth();
        h = prim->GetHeight();
        return true;
    }
    TRct<int> r;
    e->GetExtents(r);
    if (r.IsEmpty())
        return true;
    w = ClampToInt((double)r.x2 - r.x1);
    h = ClampToInt((double)r.y2 - r.y1);
    return true;
}

int StrokeWidth(const CFeature& f)
{
    int w = 0, h = 0;
    if (!ApertureSize(f.aperture, w, h))
        return 0;
    const int larger = std::max(w, h);
    return (unsigned)larger <= 2540u ? 2540 : larger;
}

TRct<int> Widened(const TRct<int>& r, int half)
{
    return TRct<int>(ClampToInt((double)r.x1 - half), ClampToInt((double)r.y1 - half), ClampToInt((double)r.x2 + half),
                     ClampToInt((double)r.y2 + half));
}

int Quadrant(const TPt<int>& p, const TPt<int>& c)
{
    const double x = (double)p.x - c.x, y = (double)p.y - c.y;
    if (x >= 0 && y >= 0)
        return 1;
    if (x < 0 && y >= 0)
        return 2;
    if (x < 0)
        return 3;
    return 4;
}

}  // namespace

// ---- angles and arcs -------------------------------------------------------------------------

int AngleFrom(const TPt<int>& p, const TPt<int>& centre)
{
    const double dx = (double)p.x - centre.x, dy = (double)p.y - centre.y;
    if (dx == 0 && dy == 0)
        return 0;
    long long a = std::llround(std::atan2(dy, dx) * 180000.0 / kPi);
    a %= 360000;
    if (a < 0)
        a += 360000;
    return (int)a;
}

int SweepTo(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise)
{
    if (start == end)
        return 360000;
    const int a = AngleFrom(start, centre), b = AngleFrom(end, centre);
    int sweep = clockwise ? a - b : b - a;
    if (sweep < 0)
        sweep += 360000;
    return sweep;
}

int Distance(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = (double)a.x - b.x, dy = (double)a.y - b.y;
    return ClampToInt(std::sqrt(dx * dx + dy * dy));
}

TRct<int> GetArcExtents(TPt<int> start, TPt<int> end, const TPt<int>& c, int radius, bool clockwise)
{
    if (clockwise)
        std::swap(start, end);
    const int r = std::abs(radius == INT_MIN ? INT_MAX : radius);
    const TRct<int> full(ClampToInt((double)c.x - r), ClampToInt((double)c.y - r), ClampToInt((double)c.x + r),
                         ClampToInt((double)c.y + r));
    if (start == end)
        return full;
    TRct<int> box(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                  std::max(start.y, end.y));
    const int q1 = Quadrant(start, c), q2 = Quadrant(end, c);
    if (q1 == q2) {
        if (AngleFrom(end, c) < AngleFrom(start, c))
            return full;
        return box;
    }
    // The axis directions crossed going counter-clockwise from q1 to q2: leaving quadrant q
    // crosses +y (1), -x (2), -y (3), +x (4).
    for (int q = q1; q != q2; q = q % 4 + 1) {
        switch (q) {
        case 1:
            box.y2 = std::max(box.y2, full.y2);
            break;
        case 2:
            box.x1 = std::min(box.x1, full.x1);
            break;
        case 3:
            box.y1 = std::min(box.y1, full.y1);
            break;
        default:
            box.x2 = std::max(box.x2, full.x2);
            break;
        }
    }
    return box;
}

std::vector<TPt<int>> FlattenCorners(const CVertexArray& corners, TRct<int>& extents, int rotation, bool mirror)
{
    std::vector<TPt<int>> pts;
    if (corners.empty())
        return pts;
    // By value: a point of pts itself (the closing one) would dangle once push_back grows it.
    auto append = [&](const TPt<int> p) {
        pts.push_back(p);
        extents.Union(TRct<int>(p, p));
    };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const pxdb::CPolyCrn& k = corners[i];
        const TPt<int> loc = Placed(k.GetLoc(), rotation, mirror);
        if (!k.IsArc()) {
            append(loc);
            continue;
        }
        if (i + 1 >= corners.size() || pts.empty()) {
            // An arc needs a point before it and an end corner after it.
            TRELIS_LOG_ASSUME();
            continue;
        }
        const bool cw = mirror ? !k.IsCW() : k.IsCW();
        const TPt<int> start = pts.back();
        const TPt<int> end = Placed(corners[i + 1].GetLoc(), rotation, mirror);
        ++i;
        const int sweep = SweepTo(start, end, loc, cw);
        const double ox = (double)start.x - loc.x, oy = (double)start.y - loc.y;
        const int step = ArcFlattenStep(std::hypot(ox, oy));
        for (int a = step; a < sweep; a += step) {
            const double t = (cw ? -a : a) * kPi / 180000.0;
            const double c = std::cos(t), s = std::sin(t);
            append(TPt<int>(ClampToInt(loc.x + (double)(long long)(ox * c - oy * s)),
                            ClampToInt(loc.y + (double)(long long)(oy * c + ox * s))));
        }
        append(end);
    }
    if (!pts.empty() && pts.back() != pts.front())
        append(pts.front());
    return pts;
}

// ---- graphics --------------------------------------------------------------------------------

void AddCircle(pxdb::CGraphic& g, const TPt<int>& centre, int diameter, bool dark)
{
    g.AddElement(pxdb::CGraphic::EK_CIRCLE, dark, 0, diameter, &centre, 1);
}

void AddLine(pxdb::CGraphic& g, const TPt<int>& start, const TPt<int>& end, int width, bool dark)
{
    const TPt<int> pts[2] = {start, end};
    g.AddElement(pxdb::CGraphic::EK_LINE, dark, 0, width, pts, 2);
}

void AddArc(pxdb::CGraphic& g, const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise,
            bool dark, int width)
{
    const int sweep = SweepTo(start, end, centre, clockwise);
    const int ints[4] = {AngleFrom(start, centre), clockwise ? -sweep : sweep, Distance(centre, start), width};
    const TPt<int> pts[3] = {centre, start, end};
    g.AddElement(pxdb::CGraphic::EK_ARC, dark, 0, 0, pts, 3, ints);
}

bool AddPolygon(pxdb::CGraphic& g, const std::vector<TPt<int>>& points, bool dark, std::uint32_t flags)
{
    if (points.empty())
        return false;
    return g.AddElement(pxdb::CGraphic::EK_POLYGON, dark, flags, 0, points.data(), (int)points.size()) != nullptr;
}

bool AddStrokes(pxdb::CGraphic& g, const CVertexArray& corners, bool dark, int width, int rotation, bool mirror)
{
    if (corners.empty())
        return false;
    const bool open = corners.back().GetLoc() != corners.front().GetLoc();
    TPt<int> prev = Placed(corners.front().GetLoc(), rotation, mirror);
    if (open)
        AddCircle(g, prev, width, dark);
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const pxdb::CPolyCrn& k = corners[i];
        const TPt<int> loc = Placed(k.GetLoc(), rotation, mirror);
        if (!k.IsArc()) {
            AddLine(g, prev, loc, width, dark);
            prev = loc;
            continue;
        }
        if (i + 1 >= corners.size()) {
            TRELIS_LOG_ASSUME();
            break;
        }
        const TPt<int> end = Placed(corners[i + 1].GetLoc(), rotation, mirror);
        AddArc(g, prev, end, loc, mirror ? !k.IsCW() : k.IsCW(), dark, width);
        prev = end;
        ++i;
    }
    if (open)
        AddCircle(g, prev, width, dark);
    return true;
}

void AppendGraphic(pxdb::CGraphic& to, const pxdb::CGraphic& from)
{
    for (const pxdb::tagADPRIM* e = from.GetPrimitives(); e; e = e->next)
        to.AddElement(e->kind, e->exposure, e->flags, e->width, e->points, e->count, e->ints);
}

// ---- transforms ------------------------------------------------------------------------------

TPt<int> CXform::Apply(const TPt<int>& p) const
{
    TPt<int> q = p;
    if (scale != 0) {
        if (!(scale > 0))
            TRELIS_LOG_ASSUME();
        q.Set(ClampToInt(std::trunc(q.x * scale)), ClampToInt(std::trunc(q.y * scale)));
    }
    if (rotation != 0)
        q.Rotate(rotation);
    if (mirror)
        q.x = q.x == INT_MIN ? INT_MAX : -q.x;
    return Add(q, TPt<int>(x, y));
}

void CXform::ApplyToCorners(std::vector<pxdb::CPolyCrn>& corners) const
{
    for (pxdb::CPolyCrn& k : corners) {
        k.SetLoc(Apply(k.GetLoc()));
        if (mirror && k.IsArc())
            k.SetCW(!k.IsCW());
    }
}

TPt<int> CStepTransformArray::Apply(const TPt<int>& p) const
{
    TPt<int> q = p;
    for (auto it = rbegin(); it != rend(); ++it) {
        q.Rotate(it->angle);
        if (it->mirror)
            q.x = q.x == INT_MIN ? INT_MAX : -q.x;
        q = Add(q, TPt<int>(it->offsetX, it->offsetY));
    }
    return q;
}

bool CStepTransformArray::GetMirrorParity(bool flag) const
{
    for (const CStepTransform& t : *this)
        if (t.mirror)
            flag = !flag;
    return flag;
}

int CStepTransformArray::GetTotalRotation(int angle) const
{
    for (auto it = rbegin(); it != rend(); ++it)
        angle = (int)(((long long)angle + it->angle) % 360000);
    return angle;
}

// ---- records ---------------------------------------------------------------------------------

pxdb::CGraphic* CFeature::CreateGraphic(TRct<int>&) const { return nullptr; }
void CFeature::Transform(const CXform&) {}

int CLineFeature::GetWidth() const { return StrokeWidth(*this); }

pxdb::CGraphic* CLineFeature::CreateGraphic(TRct<int>& extents) const
{
    const int w = GetWidth();
    auto* g = new pxdb::CGraphic;
    AddLine(*g, start, end, w, positive);
    AddCircle(*g, start, w, positive);
    AddCircle(*g, end, w, positive);
    const TRct<int> box(std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                        std::max(start.y, end.y));
    extents.Union(Widened(box, HalfOf(w)));
    return g;
}

void CLineFeature::Transform(const CXform& xf)
{
    start = xf.Apply(start);
    end = xf.Apply(end);
}

void CLineFeature::Offset(const TPt<int>& d)
{
    start = Add(start, d);
    end = Add(end, d);
}

pxdb::CGraphic* CArcFeature::CreateGraphic(TRct<int>& extents) const
{
    const int w = StrokeWidth(*this);
    auto* g = new pxdb::CGraphic;
    AddArc(*g, start, end, centre, clockwise, positive, w);
    if (start != end) {
        AddCircle(*g, start, w, positive);
        AddCircle(*g, end, w, positive);
    }
    extents.Union(Widened(GetArcExtents(start, end, centre, Distance(centre, start), clockwise), HalfOf(w)));
    return g;
}

void CArcFeature::Transform(const CXform& xf)
{
    start = xf.Apply(start);
    end = xf.Apply(end);
    centre = xf.Apply(centre);
    if (xf.mirror)
        clockwise = !clockwise;
}

void CArcFeature::Offset(const TPt<int>& d)
{
    start = Add(start, d);
    end = Add(end, d);
    centre = Add(centre, d);
}

pxdb::CGraphic* CContourFeature::CreateGraphic(TRct<int>& extents) const
{
    const std::vector<TPt<int>> pts = FlattenCorners(outline, extents, rotation, mirror);
    if (pts.empty())
        return nullptr;
    auto* g = new pxdb::CGraphic;
    AddPolygon(*g, pts, positive);
    for (const CVertexArray& cut : cutouts) {
        TRct<int> own;
        const std::vector<TPt<int>> c = FlattenCorners(cut, own, rotation, mirror);
        if (AddPolygon(*g, c, false, pxdb::tagADPRIM::FLAG_HOLE))
            extents.Union(own);
    }
    return g;
}

void CContourFeature::Transform(const CXform& xf)
{
    xf.ApplyToCorners(outline);
    for (CVertexArray& c : cutouts)
        xf.ApplyToCorners(c);
}

void CContourFeature::Offset(const TPt<int>& d)
{
    for (pxdb::CPolyCrn& k : outline)
        k.SetLoc(Add(k.GetLoc(), d));
    for (CVertexArray& c : cutouts)
        for (pxdb::CPolyCrn& k : c)
            k.SetLoc(Add(k.GetLoc(), d));
}

pxdb::CPrimitive* CContourFeature::MakeCustomPrimitive(STRID name, pxdb::CGraphic*& graphic) const
{
    TRct<int> r;
    graphic = CreateGraphic(r);
    if (!graphic)
        return nullptr;
    auto* prim = new pxdb::CPrimitive(name);
    SetProp(prim, 202, pxdb::VARIABLE::Int((long long)r.x2 - r.x1));
    SetProp(prim, 72, pxdb::VARIABLE::Int((long long)r.y2 - r.y1));
    SetPrimitiveShape(prim, 14);
    prim->SetGraphic(graphic);
    return prim;
}

pxdb::CGraphic* CPolylineFeature::CreateGraphic(TRct<int>& extents) const
{
    auto* g = new pxdb::CGraphic;
    if (!AddStrokes(*g, corners, positive, StrokeWidth(*this), rotation, mirror)) {
        delete g;
        return nullptr;
    }
    // Polylines size the primitives they make like the other records do.
    extents.Union(GetExtents());
    return g;
}

void CPolylineFeature::Transform(const CXform& xf) { xf.ApplyToCorners(corners); }

void CPolylineFeature::Offset(const TPt<int>& d)
{
    for (pxdb::CPolyCrn& k : corners)
        k.SetLoc(Add(k.GetLoc(), d));
}

TRct<int> CPolylineFeature::GetExtents() const
{
    TRct<int> r;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const pxdb::CPolyCrn& k = corners[i];
        if (!k.IsArc()) {
            r.Union(TRct<int>(k.GetLoc(), k.GetLoc()));
            continue;
        }
        if (i == 0 || i + 1 >= corners.size())
            continue;
        const TPt<int> s = corners[i - 1].GetLoc(), e = corners[i + 1].GetLoc();
        r.Union(GetArcExtents(s, e, k.GetLoc(), Distance(k.GetLoc(), s), k.IsCW()));
    }
    int w = 0, h = 0;
    if (aperture && ApertureSize(aperture, w, h)) {
        r.x1 = ClampToInt((double)r.x1 - HalfOf(w));
        r.x2 = ClampToInt((double)r.x2 + HalfOf(w));
        r.y1 = ClampToInt((double)r.y1 - HalfOf(h));
        r.y2 = ClampToInt((double)r.y2 + HalfOf(h));
    }
    return r;
}

void CTextFeature::Transform(const CXform& xf) { location = xf.Apply(location); }

pxdb::CGraphic* CPadFeature::CreateGraphic(TRct<int>&) const
{
    const pxdb::CNamedEntity* e = aperture ? aperture->GetEntity() : nullptr;
    const auto* prim = dynamic_cast<const pxdb::CPrimitive*>(e);
    if (const auto* shape = dynamic_cast<const pxdb::CShape*>(e); shape && !shape->GetChildList().IsEmpty())
        prim = dynamic_cast<const pxdb::CPrimitive*>(shape->GetChildList().GetHead()->value);
    if (!prim)
        return nullptr;
    return GraphicOfPrimitive(*prim);
}

void CPadFeature::Transform(const CXform& xf) { location = xf.Apply(location); }

pxdb::CGraphic* CHoleFeature::CreateGraphic(TRct<int>& extents) const
{
    auto* g = new pxdb::CGraphic;
    AddCircle(*g, centre, diameter, true);
    const int h = HalfOf(diameter);
    extents.Union(TRct<int>(ClampToInt((double)centre.x - h), ClampToInt((double)centre.y - h),
                            ClampToInt((double)centre.x + h), ClampToInt((double)centre.y + h)));
    return g;
}

void CHoleFeature::Transform(const CXform& xf) { centre = xf.Apply(centre); }

pxdb::CPrimitive* CHoleFeature::MakeRoundPrimitive() const
{
    auto* prim = new pxdb::CPrimitive(0);
    SetPrimitiveShape(prim, 0);
    SetProp(prim, 202, pxdb::VARIABLE::Int(std::max(0, diameter)));
    SetProp(prim, 72, pxdb::VARIABLE::Int(std::max(0, diameter)));
    return prim;
}

// ---- primitives ------------------------------------------------------------------------------

int DatabaseShape(int code)
{
    using P = pxdb::CPrimitive;
    static const int map[] = {P::PS_CIRCLE,   P::PS_RECTANGLE, P::PS_RECTANGLE, P::PS_OVAL,    P::PS_OCTAGON,
                              P::PS_THERMAL,  P::PS_DONUT,     P::PS_DIAMOND,   P::PS_HEXAGON, P::PS_BUTTERFLY,
                              P::PS_TRIANGLE, P::PS_OVAL,      P::PS_MOIRE,     P::PS_ELLIPSE, P::PS_GRAPHIC};
    return code >= 0 && code <= 14 ? map[code] : P::PS_NONE;
}

void SetPrimitiveShape(pxdb::CPrimitive* prim, int code)
{
    SetProp(prim, 173, pxdb::VARIABLE::Int(DatabaseShape(code)));
}

pxdb::CGraphic* GraphicOfPrimitive(const pxdb::CPrimitive& prim)
{
    if (prim.GetGraphic())
        return new pxdb::CGraphic(*prim.GetGraphic());
    const int w = prim.GetWidth(), h = prim.GetHeight() > 0 ? prim.GetHeight() : prim.GetWidth();
    auto* g = new pxdb::CGraphic;
    switch (prim.GetShape()) {
    case pxdb::CPrimitive::PS_CIRCLE:
        AddCircle(*g, TPt<int>(), w, true);
        break;
    case pxdb::CPrimitive::PS_RECTANGLE: {
        const std::vector<TPt<int>> pts = {TPt<int>(-w / 2, -h / 2), TPt<int>(w - w / 2, -h / 2),
                                           TPt<int>(w - w / 2, h - h / 2), TPt<int>(-w / 2, h - h / 2),
                                           TPt<int>(-w / 2, -h / 2)};
        AddPolygon(*g, pts, true);
        break;
    }
    case pxdb::CPrimitive::PS_DIAMOND: {
        const std::vector<TPt<int>> pts = {TPt<int>(w / 2, 0), TPt<int>(0, h / 2), TPt<int>(-(w / 2), 0),
                                           TPt<int>(0, -(h / 2)), TPt<int>(w / 2, 0)};
        AddPolygon(*g, pts, true);
        break;
    }
    case pxdb::CPrimitive::PS_TRIANGLE: {
        const std::vector<TPt<int>> pts = {TPt<int>(-(w / 2), -(h / 2)), TPt<int>(w - w / 2, -(h / 2)),
                                           TPt<int>(0, h - h / 2), TPt<int>(-(w / 2), -(h / 2))};
        AddPolygon(*g, pts, true);
        break;
    }
    case pxdb::CPrimitive::PS_ELLIPSE: {
        std::vector<TPt<int>> pts;
        for (int a = 0; a < 360000; a += 5000) {
            const double t = a * kPi / 180000.0;
            pts.emplace_back(ClampToInt(w / 2.0 * std::cos(t)), ClampToInt(h / 2.0 * std::sin(t)));
        }
        pts.push_back(pts.front());
        AddPolygon(*g, pts, true);
        break;
    }
    case pxdb::CPrimitive::PS_DONUT:
        if (prim.GetOuterShape() != 0) {
            delete g;
            return nullptr;
        }
        // A round ring: the outer disc, the hole clear.
        AddCircle(*g, TPt<int>(), w, true);
        AddCircle(*g, TPt<int>(), prim.GetInsideDiameter(), false);
        break;
    case pxdb::CPrimitive::PS_OVAL: {
        // A stroke of the smaller size between the centres of the two round ends.
        const int d = std::min(w, h);
        const TPt<int> a = w >= h ? TPt<int>(-(w - d) / 2, 0) : TPt<int>(0, -(h - d) / 2);
        AddLine(*g, a, -a, d, true);
        break;
    }
    default:
        delete g;
        return nullptr;
    }
    if (prim.GetAngle() != 0)
        g->Rotate(prim.GetAngle());
    return g;
}

}  // namespace Mivvet
