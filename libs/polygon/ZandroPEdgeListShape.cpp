// Contour shape recovery: the rectangle inside a contour, rounded corners rebuilt as arcs,
// arcs fitted to runs of short lines, and short lines between two edges removed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/polygon/ZandroArcFit.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"

namespace {
bool Near(const CZandroPt& a, const CZandroPt& b, int t)
{
    return std::llabs((long long)a.x - b.x) <= t && std::llabs((long long)a.y - b.y) <= t;
}

// The point at distance d from `from` towards `to`.
CZandroPt Toward(const CZandroPt& from, const CZandroPt& to, double d)
{
    const double len = from.DDist(to);
    if (len <= 0.0)
        return from;
    return CZandroPt(
        CZandroDPt(from.x + (to.x - (double)from.x) / len * d, from.y + (to.y - (double)from.y) / len * d));
}

// Counter-clockwise angle in [0, 360) from direction a to direction b.
double CcwFrom(double a, double b)
{
    double d = std::fmod(b - a, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d;
}

double Len2(const CZandroPt& a, const CZandroPt& b) { return a.DDistSq(b); }
}  // namespace

// ---------------------------------------------------------------- rectangle

void CZandroPEdgeList::CollapseToFourEdges()
{
    while (NumEdges() > 4) {
        LN* best = nullptr;
        double bestAngle = 0.0;
        for (LN* n = GetFirst(); n; n = GetNext(n)) {
            LN* in = GetPrev(n) ? GetPrev(n) : GetLast();
            const CZandroPt& v = n->Obj()->GetStart();
            const double back = in->Obj()->GetStart().Angle(v);
            const double out = n->Obj()->GetEnd().Angle(v);
            const double a = CcwFrom(back, out);
            if (!best || a < bestAngle) {
                best = n;
                bestAngle = a;
            }
        }
        LN* in = GetPrev(best) ? GetPrev(best) : GetLast();
        const CZandroPt s = in->Obj()->GetStart();
        best->Obj()->ResetStart(s);
        DeleteEdge(in);
    }
    SetBBox();
}

bool CZandroPEdgeList::FindRectangleInTriangle(const CZandroPt pin[3], CZandroPt r[4])
{
    const double l01 = Len2(pin[0], pin[1]), l12 = Len2(pin[1], pin[2]), l20 = Len2(pin[2], pin[0]);
    int k = 0;
    if (l01 >= l12 && l01 >= l20)
        k = 0;
    else if (l12 >= l20)
        k = 1;
    else
        k = 2;
    const CZandroPt p0 = pin[k], p1 = pin[(k + 1) % 3], p2 = pin[(k + 2) % 3];
    CZandroPt F;
    LineDDPt(p2, p0, p1, F);
    const int h = p2.Dist(F);
    if (Near(F, p0, 2) || Near(F, p1, 2))
        return false;
    const CZandroPt Q = Toward(p2, F, h / 3.0);
    const CZandroPt Q2 = Q + (p1 - p0);
    CZandroPt r0, r1, x2;
    if (LineXLine(Q, Q2, p1, p2, r0, x2) != 1 || LineXLine(Q, Q2, p2, p0, r1, x2) != 1)
        return false;
    r[0] = r0;
    r[1] = r1;
    r[2] = Toward(F, p0, Q.DDist(r1));
    r[3] = Toward(F, p1, Q.DDist(r0));
    return true;
}

bool CZandroPEdgeList::FindRectangleInQuadrahedron(const CZandroPt pin[4], CZandroPt r[4])
{
    int k = 0;
    double best = -1.0;
    for (int i = 0; i < 4; ++i) {
        const double l = Len2(pin[i], pin[(i + 1) % 4]);
        if (l > best) {
            best = l;
            k = i;
        }
    }
    const CZandroPt p0 = pin[k], p1 = pin[(k + 1) % 4], p2 = pin[(k + 2) % 4], p3 = pin[(k + 3) % 4];
    CZandroPt f, x2;
    const double d2 = LineDDPt(p2, p0, p1, f), d3 = LineDDPt(p3, p0, p1, f);
    const bool p2Nearer = d2 < d3;
    const CZandroPt& v = p2Nearer ? p2 : p3;
    const double d = p2Nearer ? d2 : d3;
    const CZandroPt v2 = v + (p1 - p0);
    CZandroPt X;
    if (p2Nearer ? LineXLine(v, v2, p3, p0, X, x2) != 1 : LineXLine(v, v2, p1, p2, X, x2) != 1)
        return false;
    // c[0], c[1] the base; c[2] above c[1], c[3] above c[0].
    CZandroPt c[4] = {p0, p1, p2Nearer ? p2 : X, p2Nearer ? X : p3};
    if (Near(c[0], c[1], 2) || Near(c[2], c[3], 2))
        return false;
    const CZandroDPt base(p1.x - (double)p0.x, p1.y - (double)p0.y);
    const double bl = std::sqrt(base.x * base.x + base.y * base.y);
    if (bl <= 0.0)
        return false;
    // Perpendicular of half-length 2d through a corner.
    const CZandroDPt nrm(-base.y / bl * 2.0 * d, base.x / bl * 2.0 * d);
    auto perp = [&](const CZandroPt& p, CZandroPt& a, CZandroPt& b) {
        a = CZandroPt(CZandroDPt(p.x - nrm.x, p.y - nrm.y));
        b = CZandroPt(CZandroDPt(p.x + nrm.x, p.y + nrm.y));
    };
    const int above[2] = {3, 2};
    for (int i = 0; i < 2; ++i) {
        CZandroPt a, b, x, y;
        perp(c[i], a, b);
        if (SegXSeg(a, b, c[2], c[3], x, y) == 1)
            c[above[i]] = x;
    }
    for (int i = 0; i < 2; ++i) {
        const int top = above[i];
        CZandroPt a, b, x, y;
        perp(c[top], a, b);
        if (SegXSeg(a, b, c[0], c[1], x, y) == 1)
            c[i] = x;
    }
    r[0] = c[0];
    r[1] = c[1];
    r[2] = c[2];
    r[3] = c[3];
    return true;
}

CZandroPEdgeList* CZandroPEdgeList::FindContainedRectangle() const
{
    CZandroPt p[4], r[4];
    const int n = NumEdges();
    if (n != 3 && n != 4)
        return nullptr;
    int i = 0;
    for (LN* e = GetFirst(); e; e = GetNext(e))
        p[i++] = e->Obj()->GetStart();
    if (!(n == 3 ? FindRectangleInTriangle(p, r) : FindRectangleInQuadrahedron(p, r)))
        return nullptr;
    return new CZandroPEdgeList(r, 4);
}

CZandroPEdgeList* CZandroPEdgeList::GetRectangle() const
{
    if (NumEdges() < 1)
        return nullptr;
    CZandroPEdgeList work(this, 10.0);
    work.CollapseToFourEdges();
    return work.FindContainedRectangle();
}

// ---------------------------------------------------------------- rounded corners

bool CZandroPEdgeList::UnsegmentCorners(int m, int t)
{
    if (m < 0 || NumEdges() < m + 4)
        return false;
    std::vector<LN*> lines;
    for (LN* n = GetFirst(); n; n = GetNext(n)) {
        if (n->Obj()->IsArc())
            continue;
        if (lines.size() < 4) {
            lines.push_back(n);
            continue;
        }
        size_t shortest = 0;
        for (size_t i = 1; i < 4; ++i)
            if (lines[i]->Obj()->GetLength(false) < lines[shortest]->Obj()->GetLength(false))
                shortest = i;
        if (n->Obj()->GetLength(false) > lines[shortest]->Obj()->GetLength(false)) {
            lines.erase(lines.begin() + (long)shortest);
            lines.push_back(n);
        }
    }
    if (lines.size() < 4)
        return false;
    auto next = [&](LN* n) { return GetNext(n) ? GetNext(n) : GetFirst(); };
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        LN* na = lines[k];
        LN* nb = lines[(k + 1) % 4];
        CZandroPEdge* A = na->Obj();
        CZandroPEdge* B = nb->Obj();
        std::vector<LN*> between;
        for (LN* n = next(na); n != nb && n != na; n = next(n))
            between.push_back(n);
        if ((int)between.size() < m || between.empty())
            continue;
        double diff = std::fmod(std::fabs(A->GetEnd().Angle(A->GetStart()) - B->GetEnd().Angle(B->GetStart())), 180.0);
        if (std::fabs(diff - 90.0) > 2.0)
            continue;
        CZandroPt X, x2;
        if (LineXLine(A->GetStart(), A->GetEnd(), B->GetStart(), B->GetEnd(), X, x2) != 1)
            continue;
        const double da = X.DDist(A->GetEnd()), db = X.DDist(B->GetStart());
        if (std::fabs(da - db) > t)
            continue;
        const double s = (da + db) / 2.0;
        const CZandroPt T1 = Toward(X, A->GetStart(), s), T2 = Toward(X, B->GetEnd(), s);
        const CZandroPt P1 = A->GetStart().Rotate(T1, 90.0), P2 = B->GetEnd().Rotate(T2, 90.0);
        CZandroPt C;
        if (LineXLine(P1, A->GetEnd(), P2, B->GetStart(), C, x2) != 1)
            continue;
        const double R = C.DDist(T1);
        if (R <= 0.0 || T1 == T2)
            continue;
        const CZandroPt mCw = ArcMidPt(T1, C, T2, true), mCcw = ArcMidPt(T1, C, T2, false);
        const bool cw = mCw.DDistSq(X) < mCcw.DDistSq(X);
        bool ok = true;
        CZandroPt q;
        for (LN* n : between) {
            const CZandroPEdge* e = n->Obj();
            if (PtDDArc(e->GetEnd(), T1, C, T2, R, cw, q) > t || PtDDArc(e->MidPoint(), T1, C, T2, R, cw, q) > t) {
                ok = false;
                break;
            }
        }
        if (!ok)
            continue;
        A->ResetEnd(T1);
        B->ResetStart(T2);
        for (LN* n : between)
            DeleteEdge(n);
        m_Edges.Insert(new CZandroPEdge(T1, T2, true, cw, &C), na);
        any = true;
    }
    if (any)
        SetBBox();
    return any;
}

// ---------------------------------------------------------------- arcs fitted to facets

// Longest line that may take part in an arc fit: the chord of a 5-degree arc of sagitta t.
// With sweep a, sagitta t = R (1 - cos a/2) and chord c = 2 R sin a/2, so c = 2 t cot(a/4).
double ZandroLongestFacet(int t)
{
    if (t < 1)
        return 0.0;
    return 2.0 * t / std::tan(1.25 * kZandroPi / 180.0);
}

// A step of Unsegment, which sets the box after its steps.
bool CZandroPEdgeList::UnsegmentArcs(int m, int t)
{
    const double L = ZandroLongestFacet(t);
    if (L <= 0.0 || m < 0)
        return false;
    bool any = false;
    // The run's edges, vertices and edge midpoints, reused from run to run.
    std::vector<LN*> run;
    std::vector<CZandroPt> v, mid;
    // Every replacement removes at least one edge, so the scans end.
    for (bool found = true; found && NumEdges() > 2;) {
        found = false;
        for (LN* n = GetFirst(); n && !found;) {
            auto usable = [&](LN* e) {
                return !e->Obj()->IsArc() && e->Obj()->GetStart().DDist(e->Obj()->GetEnd()) < L;
            };
            if (!usable(n)) {
                n = GetNext(n);
                continue;
            }
            // The run is measured first: every fit spans more than m edges, so a run of m or fewer
            // is passed over without its points, as the search would find nothing in it.
            int len = 1;
            LN* after = GetNext(n);
            for (; after && usable(after); after = GetNext(after))
                ++len;
            const int nv = len + 1;
            if (nv <= m + 1) {
                n = after;
                continue;
            }
            run.clear();
            for (LN* e = n; e != after; e = GetNext(e))
                run.push_back(e);
            v.assign(nv, CZandroPt());
            mid.assign(nv, CZandroPt());
            for (int k = 0; k < nv - 1; ++k) {
                v[k] = run[k]->Obj()->GetStart();
                mid[k + 1] = run[k]->Obj()->MidPoint();
            }
            v[nv - 1] = run.back()->Obj()->GetEnd();
            int fi = -1, fj = -1;
            CZandroPt fc;
            bool fcw = false;
            for (int i = 0; i < nv - m && fi < 0; ++i) {
                for (int j = nv - 1; j > i + m && fi < 0; --j) {
                    const int k = (i + j) / 2;
                    if (k == i || k == j)
                        continue;
                    CZandroPt c;
                    int r = 0;
                    bool cw = false;
                    if (!Arc3Pt(v[i], v[k], v[j], c, r, cw) || r <= 0)
                        continue;
                    const double R = c.DDist(v[i]);
                    CZandroPt q;
                    bool ok = true;
                    for (int x = i + 1; x < j && ok; ++x)
                        ok = ZRound(PtDDArc(v[x], v[i], c, v[j], R, cw, q)) <= t;
                    for (int x = i + 1; x <= j && ok; ++x)
                        ok = ZRound(PtDDArc(mid[x], v[i], c, v[j], R, cw, q)) <= t;
                    if (!ok)
                        continue;
                    if (v[i].Sweep(c, v[j], cw) >= 180.0) {
                        CZandroRect box;
                        box.SetImploded();
                        for (int x = i; x <= j; ++x) {
                            box.minX = std::min(box.minX, v[x].x);
                            box.maxX = std::max(box.maxX, v[x].x);
                            box.minY = std::min(box.minY, v[x].y);
                            box.maxY = std::max(box.maxY, v[x].y);
                        }
                        const CZandroPEdge arc(v[i], v[j], true, cw, &c);
                        const CZandroRect& ab = arc.BBox();
                        if ((long long)ab.minX < (long long)box.minX - t ||
                            (long long)ab.maxX > (long long)box.maxX + t ||
                            (long long)ab.minY < (long long)box.minY - t ||
                            (long long)ab.maxY > (long long)box.maxY + t)
                            continue;
                    }
                    fi = i;
                    fj = j;
                    fc = c;
                    fcw = cw;
                }
            }
            if (fi < 0) {
                n = after;
                continue;
            }
            LN* oldFirst = GetFirst();
            CZandroPEdge* keep = run[fi]->Obj();
            *keep = CZandroPEdge(v[fi], v[fj], true, fcw, &fc);
            for (int k = fi + 1; k < fj; ++k)
                DeleteEdge(run[k]);
            any = true;
            LN* follow = GetNext(run[fi]) ? GetNext(run[fi]) : GetFirst();
            if (follow == oldFirst || follow == run[fi])
                break;
            m_Edges.SetHead(follow);
            found = true;
        }
    }
    return any;
}

// ---------------------------------------------------------------- short lines between edges

namespace {
// An arc's circle as the meeting test fitted it.
struct ArcFit {
    CZandroPt c;
    bool cw = false;
};

// The arc through a, b, c passes the meeting check against the removed line e, whose corner x
// the caller has found within t of e already; fit takes the arc's circle.
bool ArcMeets(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, const CZandroPt& x, const CZandroPt& oldV,
              bool xIsEnd, const CZandroPEdge* e, int t, ArcFit& fit)
{
    CZandroPt ctr;
    int r = 0;
    bool cw = false;
    if (!Arc3Pt(a, b, c, ctr, r, cw) || r <= 0)
        return false;
    CZandroPt q;
    const CZandroPt& s = a;
    const CZandroPt& en = c;
    const double R = ctr.DDist(s);
    if (PtDDArc(oldV, s, ctr, en, R, cw, q) > t)
        return false;
    const double d = ctr.DDist(oldV);
    if (d <= 0.0)
        return false;
    const CZandroPt P(CZandroDPt(ctr.x + (oldV.x - (double)ctr.x) / d * R, ctr.y + (oldV.y - (double)ctr.y) / d * R));
    const CZandroPt m = xIsEnd ? ArcMidPt(P, ctr, x, cw) : ArcMidPt(x, ctr, P, cw);
    fit.c = ctr;
    fit.cw = cw;
    return e->DDist(m, q) <= t;
}

// SegMidPt(a, b), in place.
CZandroPt LineMid(const CZandroPt& a, const CZandroPt& b)
{
    return CZandroPt(ZRound(((double)a.x + b.x) / 2.0), ZRound(((double)a.y + b.y) / 2.0));
}
}  // namespace

// A step of Unsegment, which sets the box after its steps.
bool CZandroPEdgeList::MergeSegs(int t, const ZandroKeptPoints* keep)
{
    auto kept = [keep](const CZandroPt& p) { return keep && keep->count(ZandroPointKey(p)) != 0; };
    if (NumEdges() < 3)
        return false;
    const bool closed = Near(GetLastPt(), GetStartPt(), 2);
    auto nextOf = [&](LN* n) { return GetNext(n) ? GetNext(n) : (closed ? GetFirst() : nullptr); };
    auto prevOf = [&](LN* n) { return GetPrev(n) ? GetPrev(n) : (closed ? GetLast() : nullptr); };
    // The line's nearest point is a grid point in its box, so a corner more than t outside the
    // box is too far from it.
    auto offBox = [&](const CZandroPEdge* e, const CZandroPt& x) {
        const long long lox = std::min(e->GetStart().x, e->GetEnd().x), hix = std::max(e->GetStart().x, e->GetEnd().x);
        const long long loy = std::min(e->GetStart().y, e->GetEnd().y), hiy = std::max(e->GetStart().y, e->GetEnd().y);
        return x.x < lox - t || x.x > hix + t || x.y < loy - t || x.y > hiy + t;
    };
    // An arc between two lines is the neighbour of both: its radius is kept from the one to the
    // other, until a merge changes the arcs.
    const CZandroPEdge* rArc = nullptr;
    double rVal = 0.0;
    auto radius = [&](const CZandroPEdge* a) {
        if (a != rArc) {
            rArc = a;
            rVal = ArcSpan(*a->GetCenter(), a->GetStart(), a->GetEnd());
        }
        return rVal;
    };
    // The circles an arc neighbour is refitted to are the ones its meeting test found.
    ArcFit fp, fn;
    auto meets = [&](const CZandroPEdge* p, const CZandroPEdge* e, const CZandroPEdge* n, const CZandroPt& x) {
        CZandroPt q;
        // The corner must lie on the removed line within t, for lines as for arcs; otherwise any
        // chamfer would be extended to a sharp corner however long it is.
        if (offBox(e, x) || PtFarFromLine(x, e->GetStart(), e->GetEnd(), t))
            return false;
        if (e->DDist(x, q) > t)
            return false;
        if (!p->IsArc()) {
            if (PtDDSeg(p->GetEnd(), p->GetStart(), x, q) > t)
                return false;
        } else if (!ArcMeets(p->GetStart(), p->MidPoint(), x, x, p->GetEnd(), true, e, t, fp)) {
            return false;
        }
        if (!n->IsArc())
            return PtDDSeg(n->GetStart(), x, n->GetEnd(), q) <= t;
        return ArcMeets(x, n->MidPoint(), n->GetEnd(), x, n->GetStart(), false, e, t, fn);
    };
    bool any = false;
    LN* cur = closed ? GetFirst() : GetNext(GetFirst());
    long long guard = 2LL * NumEdges() + 4;
    while (cur && NumEdges() >= 3 && --guard > 0) {
        if (!closed && cur == GetLast())
            break;
        LN* pn = prevOf(cur);
        LN* nn = nextOf(cur);
        CZandroPEdge* e = cur->Obj();
        if (e->IsArc() || !pn || !nn || pn == nn || kept(e->GetStart()) || kept(e->GetEnd())) {
            cur = GetNext(cur);
            continue;
        }
        CZandroPEdge* p = pn->Obj();
        CZandroPEdge* n = nn->Obj();
        CZandroPt x1, x2;
        int cnt = 0;
        if (!p->IsArc() && !n->IsArc()) {
            cnt = LineXLine(p->GetStart(), p->GetEnd(), n->GetStart(), n->GetEnd(), x1, x2) == 1 ? 1 : 0;
        } else if (!p->IsArc()) {
            cnt = LineXCirc(p->GetStart(), p->GetEnd(), *n->GetCenter(), radius(n), x1, x2);
        } else if (!n->IsArc()) {
            cnt = LineXCirc(n->GetStart(), n->GetEnd(), *p->GetCenter(), radius(p), x1, x2);
        } else {
            const double rp = radius(p), rn = radius(n);
            cnt = CircXCirc(*p->GetCenter(), rp, *n->GetCenter(), rn, x1, x2);
        }
        // Whichever of two meetings is taken, the corner test refuses it when both lie off e's box.
        if (cnt == 2 && offBox(e, x1) && offBox(e, x2)) {
            cur = GetNext(cur);
            continue;
        }
        if (cnt == 2) {
            const CZandroPt em = LineMid(e->GetStart(), e->GetEnd());
            if (x2.DDistSq(em) < x1.DDistSq(em))
                x1 = x2;
        }
        // Only the true meeting point is taken: meeting at e's midpoint instead tilts both
        // neighbours by up to t, and as this runs after every boolean the outline drifts.
        const CZandroPt to = x1;
        if ((cnt != 1 && cnt != 2) || !meets(p, e, n, to)) {
            cur = GetNext(cur);
            continue;
        }
        // Arcs take the circle the meeting test accepted: through the old start, old midpoint and new end.
        if (p->IsArc())
            *p = CZandroPEdge(p->GetStart(), to, true, fp.cw, &fp.c);
        else
            p->ResetEnd(to);
        if (n->IsArc())
            *n = CZandroPEdge(to, n->GetEnd(), true, fn.cw, &fn.c);
        else
            n->ResetStart(to);
        DeleteEdge(cur);
        any = true;
        rArc = nullptr;
        cur = nn == GetFirst() && closed ? nullptr : nn;
    }
    return any;
}
