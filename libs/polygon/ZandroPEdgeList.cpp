#include "libs/polygon/ZandroPEdgeList.h"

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
    const CZandroPt pts[8] = {{c.x - r, c.y}, {c.x - d, c.y - d}, {c.x, c.y - r}, {c.x + d, c.y - d},
                              {c.x + r, c.y}, {c.x + d, c.y + d}, {c.x, c.y + r}, {c.x - d, c.y + d}};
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
