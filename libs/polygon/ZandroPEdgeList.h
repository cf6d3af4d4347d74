#pragma once
// CZandroPEdgeList: a contour, a ring of polygon edges with its bounding box. This header
// holds the construction members the graph and the shape builders need; outlines run
// counter-clockwise, voids clockwise.
#include "libs/polygon/ZandroList.h"
#include "libs/polygon/ZandroPEdge.h"

#include <cstdint>
#include <unordered_set>

// Points by ZandroPointKey.
using ZandroKeptPoints = std::unordered_set<std::uint64_t>;
inline std::uint64_t ZandroPointKey(const CZandroPt& p)
{
    return ((std::uint64_t)(std::uint32_t)p.x << 32) | (std::uint32_t)p.y;
}

class CZandroEdge;
class CZandroEdgeTree;
class CZandroNode;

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
    void Release(TZandroList<CZandroPEdge*>& out)
    {
        out += m_Edges;
        m_Box.SetImploded();
    }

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
    // The sign of Area() (+1, -1), or 0 when it is not sure without the arcs' chord areas.
    int AreaSign() const;
    bool HasPositiveArea() const;
    bool IsCCW() const { return Area() > 0.0; }

    // ---- construction (upper half)
    // Obround w by h centred on the origin, counter-clockwise.
    CZandroPEdgeList(int width, int height);
    // Copy of src with every arc replaced by chords every `step` degrees (0: arcs kept).
    CZandroPEdgeList(const CZandroPEdgeList* src, double step);
    CZandroPEdgeList* Copy(const CZandroPt& offset) const;
    CZandroPEdgeList* Scale(const CZandroPt& amount, const CZandroPt& c) const;
    void AddEdge(CZandroPEdge* e) { AppendEdge(e); }
    void Add1stEdge(const CZandroEdge* e);
    void AddEdge(const CZandroEdge* e);
    void AddLastEdge(const CZandroEdge* e);
    void Insert(CZandroPEdge* e, LN* after);
    void DeleteEdge(LN* n);
    void Close();
    void SetBBox();
    void SetLowerLeftFirst();
    void Move(const CZandroPt& p);
    void OffSet(const CZandroPt& p);
    void Mirror(bool inXAxis);
    void Rotate(const CZandroPt& c, double angle, bool cw);
    void Rotate(double angle, bool cw);

    // ---- reading
    LN* GetFirst() const { return m_Edges.GetStart(); }
    LN* GetPrev(const LN* n) const { return m_Edges.GetPrev(n); }
    LN* GetLast() const { return m_Edges.GetLast(); }
    TZandroList<CZandroPEdge*>& GetEdges() { return m_Edges; }
    const CZandroPt& GetStartPt() const { return GetFirstEdge()->GetStart(); }
    const CZandroPt& GetLastPt() const { return GetLastEdge()->GetEnd(); }
    bool IsAt(const CZandroPt& p) const { return !IsEmpty() && GetStartPt().IsAt(p); }
    bool IsAt(int x, int y) const { return IsAt(CZandroPt(x, y)); }
    bool IsClosed() const;
    const CZandroRect* GetBBox() const { return &m_Box; }

    // ---- measures and queries
    double Length() const;
    bool IsCW() const;
    Zandro_SIDE PointIn(const CZandroPt& p, bool cw) const;
    bool Contains(const CZandroPEdgeList* o) const;
    int ContainedCount(const TZandroList<CZandroPEdgeList*>& list) const;
    bool IsContained(const TZandroList<CZandroPEdgeList*>& list) const;
    bool IsContained(const CZandroPEdgeList* o) const;
    CZandroPEdge* FindEdge(const CZandroPt& p) const;
    bool FindVertex(const CZandroPt& p) const;
    bool ExtremePoints(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const;
    bool Intersection(const CZandroPEdge& e, CZandroPEdge*& hit, CZandroPt& p1, CZandroPt& p2) const;
    bool Intersection(const CZandroPt& a, const CZandroPt& b, CZandroPt& na, CZandroPt& nb) const;
    bool SegX(const CZandroPt& a, const CZandroPt& b, CZandroPt& out) const;
    CZandroPt LeftMost() const;
    bool GetLongestEdges(int n, CZandroPEdge** out) const;
    bool Compare(const CZandroPEdgeList& o, int tol) const;
    bool operator==(const CZandroPEdgeList& o) const;
    bool IsBad() const;
    bool IsMinSliver() const;

    // ---- clean-up
    void Clean();
    bool MergeColinearEdges(int tol);
    // keep: vertices no step may take away (nodes other loops of the same graph touch).
    bool Unsegment(int runLength, int tol, const ZandroKeptPoints* keep = nullptr);
    bool UnsegmentCorners(int minFacets, int tol);
    void SectorizeArcs(int chordError);
    CZandroPEdgeList* CopyAndSectorizeArcs(const CZandroPt& offset, int chordError) const;
    bool RemoveArcs(int radius, int tol);
    bool GetRectInfo(CZandroPt& centre, int& width, int& height, double& angle) const;
    CZandroPEdgeList* GetRectangle() const;
    CZandroPEdgeList* RemoveSelfIntersectingLoop();
    LN* TestAndSplitArc(LN* n, double maxSweep);
    bool MergeArcSeg(const CZandroPEdge* arc, const CZandroPEdge* seg) const;
    bool MergeSegArc(const CZandroPEdge* seg, const CZandroPEdge* arc) const;
    bool IsCircle(int tol);
    bool ReplaceShortSegs(LN* first, LN* stop) const;

    // ---- feeding the edge graph
    void ConvertEdges(CZandroEdgeTree* tree) { ConvertEdges(tree, false); }
    void ConvertEdgesReversed(CZandroEdgeTree* tree) { ConvertEdges(tree, true); }
    void AddFracturedEdges(CZandroEdgeTree* tree) { AddFracturedEdges(tree, false); }
    void AddFracturedEdgesReversed(CZandroEdgeTree* tree) { AddFracturedEdges(tree, true); }
    void AddEdgesNoFracture(CZandroEdgeTree* tree);
    bool MarkCommon(const CZandroPEdgeList& o, int tol);
    void ClearMarks();
    void ConvertEdges(CZandroEdgeTree* tree, bool reversed);
    // The closed run of count edges fed to the graph as a contour of them would be.
    static void ConvertEdges(const CZandroPEdge* const* edges, int count, CZandroEdgeTree* tree, bool reversed);
    void AddFracturedEdges(CZandroEdgeTree* tree, bool reversed);
    static CZandroNode* ConvertArcEdge(const CZandroPEdge* arc, CZandroNode* s, CZandroNode* e, CZandroEdgeTree* tree,
                                       bool reversed);

    // ---- offset
    // The contour moved by d to the left of its edges (positive d shrinks a counter-clockwise
    // contour); reversed offsets a void (clockwise) as its area would be. Convex contours of
    // straight edges are built directly, other contours of straight edges by their offset curve
    // (resolved by a graph of the curve where it is not clean), contours with arcs through a graph
    // of their edges' swept regions.
    void Offset(int d, bool reversed, TZandroList<CZandroPEdgeList*>& out) const;
    static void GetDisplacedRegion(const CZandroPEdge* e, int d, CZandroPEdgeList& region);
    // The edges GetDisplacedRegion appends, in its order, written to out; returns their number.
    static int GetDisplacedRegion(const CZandroPEdge* e, int d, CZandroPEdge (&out)[6]);

    // ---- distances
    double ClosestEdge(const CZandroPt& p, CZandroPEdge*& edge) const;
    double ClosestVtx(const CZandroPt& p, CZandroPt& out) const;
    double DDist(const CZandroPt& p, CZandroPt& out) const;
    double DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onContour, CZandroPt& onLine) const;
    double DDist(const CZandroPEdgeList* o, CZandroPt& onThis, CZandroPt& onOther) const;
    int Dist(const CZandroPEdgeList* o, CZandroPt& onThis, CZandroPt& onOther) const;

protected:
    // Steps of Unsegment: they leave the contour's box stale, for Unsegment to set once at the end.
    bool UnsegmentSegs(int tol, const ZandroKeptPoints* keep = nullptr);
    bool UnsegmentArcs(int runLength, int tol);
    bool MergeSegs(int tol, const ZandroKeptPoints* keep = nullptr);
    void CollapseToFourEdges();
    CZandroPEdgeList* FindContainedRectangle() const;
    static bool FindRectangleInTriangle(const CZandroPt p[3], CZandroPt r[4]);
    static bool FindRectangleInQuadrahedron(const CZandroPt p[4], CZandroPt r[4]);

private:
    CZandroRect m_Box;
    TZandroList<CZandroPEdge*> m_Edges;
    bool m_bSelected = false;
};

// While one lives on this thread, contour offsets made on it (and on the threads of the steps it
// starts) all go through the edge graph, region by region, convex contours too. The polygons are
// the same either way within the graph's tolerances; the tests compare the two.
class ZANDRO_API CZandroGraphOffset {
public:
    CZandroGraphOffset();
    ~CZandroGraphOffset();
    CZandroGraphOffset(const CZandroGraphOffset&) = delete;
    CZandroGraphOffset& operator=(const CZandroGraphOffset&) = delete;
    static bool Active();
};
