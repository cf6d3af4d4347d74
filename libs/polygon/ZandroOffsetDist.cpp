// Contour offset through the edge graph, and the edge and contour distance searches.
#include <cfloat>
#include <cmath>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
constexpr double kNoDist = DBL_MAX;
}

// ---------------------------------------------------------------- offset

void CZandroPEdgeList::GetDisplacedRegion(const CZandroPEdge* e, int d, CZandroPEdgeList& region)
{
    if (!e)
        return;
    const CZandroPt S = e->GetStart(), E = e->GetEnd();
    CZandroPEdge* o = e->OffSet(d);
    const CZandroPt oStart = o ? o->GetStart() : *e->GetCenter();
    const CZandroPt oEnd = o ? o->GetEnd() : *e->GetCenter();
    const bool pos = d > 0;
    const CZandroPt P1 = oEnd.Rotate(E, 90.0, pos);
    const CZandroPt P2 = oStart.Rotate(S, 90.0, !pos);
    auto append = [&](CZandroPEdge* x) {
        if (x)
            region.AppendEdge(x);
    };
    append(o);
    append(new CZandroPEdge(oEnd, P1, true, pos, &E));
    append(new CZandroPEdge(P1, E, false, false, nullptr));
    append(e->ReverseCopy());
    append(new CZandroPEdge(S, P2, false, false, nullptr));
    append(new CZandroPEdge(P2, oStart, true, pos, &S));
}

void CZandroPEdgeList::Offset(int d, bool reversed, TZandroList<CZandroPEdgeList*>& out) const
{
    if (IsEmpty())
        return;
    const long long ad = std::llabs((long long)d);
    const bool cw = IsCW();
    const bool shrinks = (d > 0 && !cw) || (d < 0 && cw);
    if (shrinks && m_Box.MinBreadth() <= 2 * ad)
        return;
    if (d == 0) {
        // Nothing moves: the contour itself, oriented as an outline would be returned.
        CZandroPEdgeList* c = Copy(CZandroPt(0, 0));
        out.Add(c);
        return;
    }
    CZandroRect box = m_Box;
    box.Expand((int)std::min<long long>(ad + 100, INT_MAX / 4));
    CZandroPolyList work(2, box);
    CZandroEdgeTree* tree = work.GetEdgeTree();
    CZandroPEdgeList* self = const_cast<CZandroPEdgeList*>(this);
    self->ConvertEdges(tree, reversed);
    tree->IntersectEdges(true);
    work.CleanUpTrees();
    CZandroPEdgeList region;
    for (LN* n = GetStart(); n && tree->HasEdges(); n = GetNext(n)) {
        // A zero-length edge sweeps nothing; its sideways normal is undefined.
        if (n->Obj()->GetStart() == n->Obj()->GetEnd() && !n->Obj()->IsArc())
            continue;
        GetDisplacedRegion(n->Obj(), d, region);
        region.ConvertEdges(tree, reversed);
        tree->IntersectEdges(true);
        region.DeleteAllEdges();
    }
    if (!tree->HasEdges())
        return;
    work.PolysFromTree(&CZandroPolyList::DeleteNonBoundaryEdges, false);
    while (CZandroPoly* p = work.Pop()) {
        p->MoveOutlinesToList(out, reversed);
        delete p;
    }
}

// ---------------------------------------------------------------- edge distances

double CZandroPEdge::DDist(const CZandroPt& p, CZandroPt& out) const
{
    if (m_bArc)
        return PtDDArc(p, m_Start, m_Centre, m_End, GetRadius(), m_bCW, out);
    return PtDDSeg(p, m_Start, m_End, out);
}

double CZandroPEdge::DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onEdge, CZandroPt& onLine) const
{
    if (m_bArc)
        return LineDDArc(a, b, m_Start, m_Centre, m_End, GetRadius(), m_bCW, onLine, onEdge);
    return LineDDSeg(a, b, m_Start, m_End, onLine, onEdge);
}

double CZandroPEdge::DDistWOInt(const CZandroPEdge* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    if (!m_bArc && !o->m_bArc)
        return SegDSeg(m_Start, m_End, o->m_Start, o->m_End, onThis, onOther);
    if (!m_bArc)
        return SegDArc(m_Start, m_End, o->m_Start, o->m_Centre, o->m_End, o->GetRadius(), o->m_bCW, onThis, onOther);
    if (!o->m_bArc)
        return SegDArc(o->m_Start, o->m_End, m_Start, m_Centre, m_End, GetRadius(), m_bCW, onOther, onThis);
    return ArcDArc(m_Start, m_Centre, m_End, GetRadius(), m_bCW, o->m_Start, o->m_Centre, o->m_End, o->GetRadius(),
                   o->m_bCW, onThis, onOther);
}

double CZandroPEdge::DDist(const CZandroPEdge* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    if (!o)
        return kNoDist;
    CZandroRect a = m_Box;
    if (a.Relation(o->m_Box) != Zandro_APART) {
        CZandroPt p1, p2;
        if (Intersect(*o, p1, p2) != 0) {
            onThis = onOther = p1;
            return 0.0;
        }
    }
    return DDistWOInt(o, onThis, onOther);
}

double CZandroPEdge::DDist(const CZandroPEdgeList* c, CZandroPt& onThis, CZandroPt& onOther) const
{
    double best = kNoDist;
    if (!c)
        return best;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        CZandroRect a = m_Box;
        if (a.Relation(e->BBox()) == Zandro_APART && m_Box.DDist(e->BBox()) >= best)
            continue;
        CZandroPt p, q;
        const double d = DDist(e, p, q);
        if (std::fabs(d) <= kZandroEps) {
            onThis = p;
            onOther = q;
            return 0.0;
        }
        if (d < best) {
            best = d;
            onThis = p;
            onOther = q;
        }
    }
    return best;
}

// ---------------------------------------------------------------- contour distances

double CZandroPEdgeList::ClosestEdge(const CZandroPt& p, CZandroPEdge*& edge) const
{
    double best = kNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt q;
        const double d = n->Obj()->DDist(p, q);
        if (d < best) {
            best = d;
            edge = n->Obj();
            if (d <= kZandroEps)
                return 0.0;
        }
    }
    return best;
}

double CZandroPEdgeList::ClosestVtx(const CZandroPt& p, CZandroPt& out) const
{
    double best = kNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const CZandroPt& v = n->Obj()->GetStart();
        const double d = p.DDist(v);
        if (d < best || (d == best && v.DDistSq() > out.DDistSq())) {
            best = d;
            out = v;
        }
    }
    return best;
}

double CZandroPEdgeList::DDist(const CZandroPt& p, CZandroPt& out) const
{
    double best = kNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e->BBox().In(p) && e->BBox().DDist(p) >= best)
            continue;
        CZandroPt q;
        const double d = e->DDist(p, q);
        if (d <= 10.0) {
            out = q;
            return 0.0;
        }
        if (d < best) {
            best = d;
            out = q;
        }
    }
    return best;
}

double CZandroPEdgeList::DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onContour, CZandroPt& onLine) const
{
    double best = kNoDist;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        CZandroPt p, q;
        const double d = n->Obj()->DDist(a, b, p, q);
        if (d <= 10.0) {
            onContour = onLine = p;
            return 0.0;
        }
        if (d < best) {
            best = d;
            onContour = p;
            onLine = q;
        }
    }
    return best;
}

double CZandroPEdgeList::DDist(const CZandroPEdgeList* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    double best = kNoDist;
    if (!o)
        return best;
    for (LN* n = GetStart(); n; n = GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!o->BBox().Contains(e->BBox()) && o->BBox().DDist(e->BBox()) >= best)
            continue;
        CZandroPt p, q;
        const double d = e->DDist(o, p, q);
        if (d <= 10.0) {
            onThis = p;
            onOther = q;
            return 0.0;
        }
        if (d < best) {
            best = d;
            onThis = p;
            onOther = q;
        }
    }
    return best;
}

int CZandroPEdgeList::Dist(const CZandroPEdgeList* o, CZandroPt& onThis, CZandroPt& onOther) const
{
    const double d = DDist(o, onThis, onOther);
    return d >= (double)INT_MAX ? INT_MAX : ZRound(d);
}
