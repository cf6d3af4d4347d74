#pragma once
// CZandroPoly (an outline with voids) and CZandroPolyList (a set of polygons) as far as the
// graph layer and the shape builders need them: construction, ownership, the tree pair of
// a graph operation and the union (Merge). Outlines run counter-clockwise, voids clockwise.
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroPEdgeList.h"

class ZANDRO_API CZandroPoly {
    ZANDRO_POOLED(CZandroPoly)
public:
    CZandroPoly() = default;
    // Takes over the outline; no voids, net -1.
    CZandroPoly(CZandroPEdgeList* outline, bool negative) : m_bNegative(negative), m_pOutline(outline) {}
    // Round polygon; an inner radius of 11 or more adds the inner circle, reversed, as a void.
    CZandroPoly(const CZandroPt& centre, int radius, int innerRadius);
    CZandroPoly(const CZandroPoly&) = delete;
    CZandroPoly& operator=(const CZandroPoly&) = delete;
    ~CZandroPoly();

    bool IsNegative() const { return m_bNegative; }
    void SetNegative(bool n) { m_bNegative = n; }
    CZandroPEdgeList* GetOutline() const { return m_pOutline; }
    void SetOutline(CZandroPEdgeList* o) { m_pOutline = o; }
    // Detaches the outline (the caller owns it).
    CZandroPEdgeList* ReleaseOutline()
    {
        CZandroPEdgeList* o = m_pOutline;
        m_pOutline = nullptr;
        return o;
    }
    TZandroList<CZandroPEdgeList*>& GetVoids() { return m_Voids; }
    void AddVoid(CZandroPEdgeList* v) { if (v) m_Voids.Add(v); }
    int NumVoids() const { return m_Voids.GetCount(); }
    CZandroRect BBox() const;
    CZandroRect GetBBox() const { return BBox(); }
    int GetNet() const { return m_nNet; }
    void SetNet(int n) { m_nNet = n; }
    // Queues every edge of the outline and the voids in the graph (reversed for a negative polygon).
    void AddToGraph(CZandroEdgeTree* tree) const;

private:
    bool m_bNegative = false;
    CZandroPEdgeList* m_pOutline = nullptr;
    TZandroList<CZandroPEdgeList*> m_Voids;
    int m_nNet = -1;
};

class ZANDRO_API CZandroPolyList {
    ZANDRO_POOLED(CZandroPolyList)
public:
    CZandroPolyList() = default;
    CZandroPolyList(const CZandroPolyList&) = delete;
    CZandroPolyList& operator=(const CZandroPolyList&) = delete;
    ~CZandroPolyList();

    void Add(CZandroPoly* p) { if (p) m_Polys.Add(p); }
    int NumPolys() const { return m_Polys.GetCount(); }
    CZandroPoly* GetFirst() const { return m_Polys.IsEmpty() ? nullptr : m_Polys.GetStart()->Obj(); }
    TZandroList<CZandroPoly*>& GetList() { return m_Polys; }
    CZandroRect BBox() const;

    // The node tree and edge tree of one graph over the rectangle, paired with each other.
    void AllocateTrees(int depth, const CZandroRect& box);
    void FreeTrees();
    void CleanUpTrees();
    CZandroNodeTree* GetNodeTree() const { return m_pNodeTree; }
    CZandroEdgeTree* GetEdgeTree() const { return m_pEdgeTree; }

    // A new list with the union of all polygons of this one (this list is unchanged).
    CZandroPolyList* Merge(int depth) const;
    // Walks every contour out of a graph whose edges are the result boundary: counter-
    // clockwise contours become polygons, clockwise ones voids of the outline that holds them.
    void ExtractPolygons(CZandroEdgeTree* tree);

private:
    TZandroList<CZandroPoly*> m_Polys;
    CZandroNodeTree* m_pNodeTree = nullptr;
    CZandroEdgeTree* m_pEdgeTree = nullptr;
};
