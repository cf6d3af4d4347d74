#include "libs/polygon/ZandroPEdgeList.h"

#include <algorithm>
#include <cmath>

ZANDRO_POOL_DEFINE(CZandroPEdgeList, 10000)

CZandroPEdgeList::CZandroPEdgeList(int radius, const CZandroPt& c)
{
    m_Box.SetImploded();
    const int r = radius < 0 ? -radius : radius;
    if (r >= 100) {
        const CZandroPt bottom(c.x, CZandroPt::SatInt((long long)c.y - r)),
            top(c.x, CZandroPt::SatInt((long long)c.y + r));
        Add1stEdge(bottom, top, true, false, &c);
        AddLastEdge(true, false, &c);
        return;
    }
    const int d = ZRound(r / std::sqrt(2.0));
    // Saturating sums: a centre at the end of the range must not wrap round.
    const CZandroPt pts[8] = {c + CZandroPt(-r, 0), c + CZandroPt(-d, -d), c + CZandroPt(0, -r), c + CZandroPt(d, -d),
                              c + CZandroPt(r, 0),  c + CZandroPt(d, d),   c + CZandroPt(0, r),  c + CZandroPt(-d, d)};
    Add1stEdge(pts[0], pts[1], false, false, nullptr);
    for (int i = 2; i < 8; ++i)
        AddEdge(pts[i], false, false, nullptr);
    AddLastEdge(false, false, nullptr);
}

CZandroPEdgeList::CZandroPEdgeList(const CZandroPt* pts, int count)
{
    m_Box.SetImploded();
    if (!pts || count < 2)
        return;
    Add1stEdge(pts[0], pts[1], false, false, nullptr);
    for (int i = 2; i < count; ++i)
        AddEdge(pts[i], false, false, nullptr);
    AddLastEdge(false, false, nullptr);
}

CZandroPEdgeList::CZandroPEdgeList(const CZandroPt& p0, const CZandroPt& p1, const CZandroPt& p2, const CZandroPt& p3,
                                   const CZandroPt& p4, const CZandroPt& p5)
{
    m_Box.SetImploded();
    Add1stEdge(p0, p2, true, false, &p1);
    AddEdge(p3, false, false, nullptr);
    AddEdge(p5, true, false, &p4);
    AddLastEdge(false, false, nullptr);
}

void CZandroPEdgeList::AppendEdge(CZandroPEdge* e)
{
    if (!e)
        return;
    if (m_Edges.IsEmpty())
        m_Box = e->BBox();
    else
        m_Box.Expand(e->BBox());
    m_Edges.Add(e);
}

void CZandroPEdgeList::Add1stEdge(const CZandroPt& start, const CZandroPt& end, bool isArc, bool cw,
                                  const CZandroPt* centre)
{
    AppendEdge(new CZandroPEdge(start, end, isArc, cw, centre));
}

void CZandroPEdgeList::AddEdge(const CZandroPt& end, bool isArc, bool cw, const CZandroPt* centre)
{
    CZandroPEdge* last = GetLastEdge();
    if (!last)
        return;
    AppendEdge(new CZandroPEdge(last->GetEnd(), end, isArc, cw, centre));
}

void CZandroPEdgeList::AddLastEdge(bool isArc, bool cw, const CZandroPt* centre)
{
    CZandroPEdge* last = GetLastEdge();
    CZandroPEdge* first = GetFirstEdge();
    if (!last || !first)
        return;
    AppendEdge(new CZandroPEdge(last->GetEnd(), first->GetStart(), isArc, cw, centre));
}

void CZandroPEdgeList::DeleteAllEdges()
{
    m_Edges.DeleteAll();
    m_Box.SetImploded();
}

void CZandroPEdgeList::Reverse()
{
    m_Edges.Reverse();
    for (LN* n = m_Edges.GetStart(); n; n = m_Edges.GetNext(n))
        n->Obj()->Reverse();
}

namespace {
// An arc's ends from its centre.
struct ArcEnds {
    double sx, sy, ex, ey;
    explicit ArcEnds(const CZandroPEdge& e)
        : sx((double)e.GetStart().x - e.GetCenter()->x), sy((double)e.GetStart().y - e.GetCenter()->y),
          ex((double)e.GetEnd().x - e.GetCenter()->x), ey((double)e.GetEnd().y - e.GetCenter()->y)
    {}
    double Loose() const { return 3.2 * std::max(sx * sx + sy * sy, ex * ex + ey * ey); }
};

// What one arc's ChordArea() may add, its sign aside: at most pi r^2 (r the longer end's
// distance from the centre, Loose). Less for an arc plainly turning under a quarter (its ends
// within a quarter on its turning side by a margin no rounding of the products crosses):
// r^2 (t - sin t) / 2 <= r^2 t^3 / 12 with t <= tan t = cross / dot, padded for the roundings of
// the angles, of the sine (t - sin t loses digits for small t) and of the radius.
double TightArcAreaBound(const CZandroPEdge& e)
{
    const ArcEnds a(e);
    const double su = a.sx * a.sx + a.sy * a.sy, se = a.ex * a.ex + a.ey * a.ey, m = std::max(su, se);
    const double loose = 3.2 * m;
    // Beyond this the saturating point sums ChordArea starts from may differ from these.
    constexpr double kFar = 1073741824.0;
    if (std::fabs(a.sx) > kFar || std::fabs(a.sy) > kFar || std::fabs(a.ex) > kFar || std::fabs(a.ey) > kFar)
        return loose;
    const double s = su + se;
    const double cross = a.sx * a.ey - a.sy * a.ex, dot = a.sx * a.ex + a.sy * a.ey;
    const double turn = e.IsCW() ? -cross : cross;
    if (!(dot > 1e-9 * s) || !(turn > 1e-9 * s))
        return loose;
    const double t = (turn + 1e-12 * s) / (dot - 1e-12 * s) + 1e-14;
    return std::min(loose, 1.001 * m * (t * t * t / 12.0 + 1e-15 * t));
}

// The sign the sums give when the arcs may add up and take down, or 0 when they leave it open.
int SignWithin(double s, double mag, double up, double down, long long terms)
{
    const double margin = 1e-15 * (double)(terms + 2) * (mag + up + down);
    if (s - down > margin)
        return 1;
    if (s + up < -margin)
        return -1;
    return 0;
}
}  // namespace

// Anticlockwise arcs only add to Area() and clockwise ones only take from it, each at most
// TightArcAreaBound. Where the straight part's sum outweighs the arcs of the other way and
// every rounding in both sums (bounded by the products' sizes), the arcs' own terms (two atan2
// and a sine each) cannot change the sign. The loose bound answers most contours; the tight one,
// which answers whatever the loose one does, is worked out only where it does not.
int CZandroPEdgeList::AreaSign() const
{
    double s = 0.0, mag = 0.0, up = 0.0, down = 0.0;
    long long terms = 0;
    for (LN* n = m_Edges.GetStart(); n; n = m_Edges.GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        const double p = (double)e->GetStart().x * e->GetEnd().y, q = (double)e->GetEnd().x * e->GetStart().y;
        s += (p - q) / 2.0;
        mag += (std::fabs(p) + std::fabs(q)) / 2.0;
        terms += 2;
        if (e->IsArc())
            (e->IsCW() ? down : up) += ArcEnds(*e).Loose();
    }
    if (const int sign = SignWithin(s, mag, up, down, terms))
        return sign;
    if (up == 0.0 && down == 0.0)
        return 0;
    up = down = 0.0;
    for (LN* n = m_Edges.GetStart(); n; n = m_Edges.GetNext(n))
        if (n->Obj()->IsArc())
            (n->Obj()->IsCW() ? down : up) += TightArcAreaBound(*n->Obj());
    return SignWithin(s, mag, up, down, terms);
}

bool CZandroPEdgeList::HasPositiveArea() const
{
    const int sign = AreaSign();
    return sign ? sign > 0 : Area() > 0.0;
}

double CZandroPEdgeList::Area() const
{
    double a = 0.0;
    for (LN* n = m_Edges.GetStart(); n; n = m_Edges.GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        a += ((double)e->GetStart().x * e->GetEnd().y - (double)e->GetEnd().x * e->GetStart().y) / 2.0;
        a += e->ChordArea();
    }
    return a;
}
