#pragma once
// CZandroPEdgeList: a contour, a ring of polygon edges with its bounding box. This header
// holds the construction members the graph and the shape builders need; outlines run
// counter-clockwise, voids clockwise.
#include "libs/polygon/ZandroList.h"
#include "libs/polygon/ZandroPEdge.h"

class ZANDRO_API CZandroPEdgeList {
    ZANDRO_POOLED(CZandroPEdgeList)
public:
    using LN = TZandroNode<CZandroPEdge*>;

    CZandroPEdgeList() { m_Box.SetImploded(); }
    // Closed circle: two counter-clockwise half arcs for radius >= 100, else an octagon.
    CZandroPEdgeList(int radius, const CZandroPt& centre);
    // Closed polygon of line edges through the points.
    CZandroPEdgeList(const CZandroPt* pts, int count);
    // Two half circles joined by lines: arc p0-p2 about p1, line to p3, arc p3-p5 about p4, line back.
    CZandroPEdgeList(const CZandroPt& p0, const CZandroPt& p1, const CZandroPt& p2, const CZandroPt& p3,
                     const CZandroPt& p4, const CZandroPt& p5);
    CZandroPEdgeList(const CZandroPEdgeList&) = delete;
    CZandroPEdgeList& operator=(const CZandroPEdgeList&) = delete;
    ~CZandroPEdgeList() { DeleteAllEdges(); }

    void Add1stEdge(const CZandroPt& start, const CZandroPt& end, bool isArc, bool cw, const CZandroPt* centre);
    void AddEdge(const CZandroPt& end, bool isArc, bool cw, const CZandroPt* centre);
    void AddLastEdge(bool isArc, bool cw, const CZandroPt* centre);
    // Appends an existing edge (the contour takes it over) and widens the box.
    void AppendEdge(CZandroPEdge* e);
    void DeleteAllEdges();
    // Reverses the run of the contour: edge order and each edge's direction.
    void Reverse();
    // Detaches the edges (the caller takes them over).
    void Release(TZandroList<CZandroPEdge*>& out) { out += m_Edges; m_Box.SetImploded(); }

    bool IsEmpty() const { return m_Edges.IsEmpty(); }
    int NumEdges() const { return m_Edges.GetCount(); }
    LN* GetStart() const { return m_Edges.GetStart(); }
    LN* GetNext(const LN* n) const { return m_Edges.GetNext(n); }
    CZandroPEdge* GetFirstEdge() const { return m_Edges.IsEmpty() ? nullptr : m_Edges.GetStart()->Obj(); }
    CZandroPEdge* GetLastEdge() const { return m_Edges.IsEmpty() ? nullptr : m_Edges.GetLast()->Obj(); }
    TZandroList<CZandroPEdge*>& GetList() { return m_Edges; }
    const TZandroList<CZandroPEdge*>& GetList() const { return m_Edges; }
    const CZandroRect& BBox() const { return m_Box; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool s) { m_bSelected = s; }
    // Signed area (positive for a counter-clockwise contour), arcs included.
    double Area() const;
    bool IsCCW() const { return Area() > 0.0; }

private:
    CZandroRect m_Box;
    TZandroList<CZandroPEdge*> m_Edges;
    bool m_bSelected = false;
};
