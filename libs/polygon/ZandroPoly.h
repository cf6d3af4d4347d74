#pragma once
// CZandroPoly (an outline with voids) and CZandroPolyList (a set of polygons with the working
// graph of the boolean, sizing and fill operations). Outlines run counter-clockwise, voids
// clockwise. Every list or polygon an operation returns is new and owned by the caller.
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroPEdgeList.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class CZandroPolyList;
class CZandroContourIndex;

enum Zandro_ORIENTATION { Zandro_VERTICAL = 0, Zandro_HORIZONTAL = 1, Zandro_NEITHER = 2 };

class ZANDRO_API CZandroPoly {
    ZANDRO_POOLED(CZandroPoly)
public:
    using VN = TZandroNode<CZandroPEdgeList*>;

    CZandroPoly() = default;
    // Takes over the outline; no voids, net -1.
    CZandroPoly(CZandroPEdgeList* outline, bool negative) : m_bNegative(negative), m_pOutline(outline) {}
    // Deep copy of outline and voids; positive, net -1.
    CZandroPoly(const CZandroPoly& o);
    explicit CZandroPoly(const CZandroRect& r);
    CZandroPoly(const CZandroPt* pts, int count);
    // Round-ended track of full width w.
    CZandroPoly(const CZandroPt& start, const CZandroPt& end, int width);
    // Round-ended arc track, or a ring when start and end coincide within 10.
    CZandroPoly(const CZandroPt& start, const CZandroPt& centre, const CZandroPt& end, bool cw, int width);
    // Round polygon; an inner radius of 11 or more adds the inner circle, reversed, as a void.
    CZandroPoly(const CZandroPt& centre, int radius, int innerRadius);
    // Rectangle w by h about the centre turned by the angle (degrees).
    CZandroPoly(const CZandroPt& centre, int width, int height, double angle);
    // Shares the outline and voids of the source: the source gives them up.
    CZandroPoly& operator=(CZandroPoly& o);
    CZandroPoly& operator=(const CZandroPoly&) = delete;
    ~CZandroPoly();

    // ---- simple access
    void Init(bool negative)
    {
        m_bNegative = negative;
        m_nNet = -1;
    }
    bool IsNeg() const { return m_bNegative; }
    void SetNeg(bool n) { m_bNegative = n; }
    bool ToggleNeg() { return m_bNegative = !m_bNegative; }
    bool IsNegative() const { return m_bNegative; }
    void SetNegative(bool n) { m_bNegative = n; }
    int GetNetNumber() const { return m_nNet; }
    void SetNetNumber(int n) { m_nNet = n; }
    int GetNet() const { return m_nNet; }
    void SetNet(int n) { m_nNet = n; }
    double GetScratch() const { return m_dScratch; }
    void SetScratch(double v) { m_dScratch = v; }
    bool IsSelected() const { return m_pOutline && m_pOutline->IsSelected(); }
    void SetSelected(bool s)
    {
        if (m_pOutline)
            m_pOutline->SetSelected(s);
    }
    void ClearVoidSelected();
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
    const TZandroList<CZandroPEdgeList*>& GetVoids() const { return m_Voids; }
    VN* GetFirstVoid() const { return m_Voids.GetStart(); }
    VN* GetNextVoid(const VN* n) const { return m_Voids.GetNext(n); }
    VN* GetPrevVoid(const VN* n) const { return m_Voids.GetPrev(n); }
    CZandroPEdgeList* GetVoid(const VN* n) const { return n ? n->Obj() : nullptr; }
    void AddVoid(CZandroPEdgeList* v)
    {
        if (v)
            m_Voids.Add(v);
    }
    void DeleteVoids() { m_Voids.DeleteAll(); }
    bool HasVoids() const { return !m_Voids.IsEmpty(); }
    int NumVoids() const { return m_Voids.GetCount(); }
    CZandroRect BBox() const;
    CZandroRect GetBBox() const { return BBox(); }
    static CZandroRect GetBBox(const TZandroList<CZandroPEdgeList*>& contours);
    CZandroPt GetFirstPt() const
    {
        return m_pOutline && !m_pOutline->IsEmpty() ? m_pOutline->GetStartPt() : CZandroPt();
    }
    bool IsAt(const CZandroPt& p) const { return m_pOutline && m_pOutline->IsAt(p); }
    bool IsAt(int x, int y) const { return IsAt(CZandroPt(x, y)); }
    bool IsDegenerate() const { return !m_pOutline || m_pOutline->IsEmpty(); }

    // ---- measures and queries
    double Area() const;
    double Perimeter(bool withVoids) const;
    Zandro_SIDE PointIn(const CZandroPt& p) const;
    bool PointInPoly(const CZandroPt* p) const;
    bool FindVertex(const CZandroPt& p, bool& inVoid) const;
    Zandro_ORIENTATION Orientation() const;
    bool ExtremePoints(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const;
    bool Intersection(const CZandroPt& a, const CZandroPt& b, CZandroPt& na, CZandroPt& nb) const;
    bool operator==(const CZandroPoly& o) const;

    // ---- voids and contours
    void MoveOutlinesToList(TZandroList<CZandroPEdgeList*>& list, bool reverse);
    void AddEdgesNoFracture(CZandroEdgeTree* tree);
    void AddFracturedEdges(CZandroEdgeTree* tree);
    void AddFracturedEdgesReversed(CZandroEdgeTree* tree);
    void ConvertEdges(CZandroEdgeTree* tree);
    void ConvertEdgesReversed(CZandroEdgeTree* tree);
    void MarkCommonEdges(const CZandroPoly& o, int tol);
    // Queues every edge of the outline and the voids in the graph (reversed for a negative polygon).
    void AddToGraph(CZandroEdgeTree* tree) const;

    // ---- clean-up of the outline and every void
    void MergeColinearEdges(int tol);
    bool Unsegment(int runLength, int tol);
    bool UnsegmentCorners(int minFacets, int tol);
    bool RemoveArcs(int radius, int tol);
    // New polygon holding a rectangle inside the outline, or null.
    CZandroPoly* GetRectangle() const;
    bool GetRectInfo(CZandroPt& centre, int& width, int& height, double& angle) const;

    // ---- derived polygons
    CZandroPoly* Copy(const CZandroPt& offset) const;
    CZandroPoly* CopyOutline() const;
    CZandroPoly* Scale(const CZandroPt& amount, const CZandroPt& c) const;
    CZandroPoly* Scale(const CZandroPt& amount) const;
    TZandroList<CZandroPEdge*>* FillHoriz(int pitch, int minGap, CZandroEdgeTree* tree, bool aligned) const;
    CZandroPt GetPtIn() const;
    CZandroPt GetMidPtIn() const;
    CZandroPolyList* BuildPanelPoly(const CZandroPt& p1, const CZandroPt& p2) const;
    void Find2ndGap(const CZandroPoly& o, const CZandroPt& a, const CZandroPt& b, CZandroPt& out1,
                    CZandroPt& out2) const;

    // ---- shape tests against the copper around a gap region
    bool ValidAcidTrap(double ratio, double maxAngle, const CZandroPoly& copper);
    bool ValidSliver(const CZandroPoly& copper);

    // ---- transforms in place
    void Move(const CZandroPt& p);
    void OffSet(const CZandroPt& p);
    void Rotate(const CZandroPt& c, double angle, bool cw);
    void Rotate(double angle, bool cw);
    void Mirror(bool inXAxis);

    // ---- distances (negative inside the material)
    double ClosestEdge(const CZandroPt& p, CZandroPEdge*& edge) const;
    double ClosestExteriorVtx(const CZandroPt& p, CZandroPt& out) const;
    double ClosestExteriorVtx(const CZandroPoly& o, CZandroPt& onThis, CZandroPt& onOther) const;
    double DDist(const CZandroPt& p, CZandroPt& out) const;
    double DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onOutline, CZandroPt& onLine) const;
    double DDist(const CZandroPoly& o, CZandroPt& onThis, CZandroPt& onOther) const;
    double DDistEdge2Edge(const CZandroPoly& o, CZandroPt& onOther, CZandroPt& onThis) const;
    int Dist(const CZandroPt& p, CZandroPt& out) const { return ZRound(DDist(p, out)); }
    int Dist(const CZandroPoly& o, CZandroPt& onThis, CZandroPt& onOther) const
    {
        return ZRound(DDist(o, onThis, onOther));
    }
    int DistEdge2Edge(const CZandroPoly& o, CZandroPt& onOther, CZandroPt& onThis) const
    {
        return ZRound(DDistEdge2Edge(o, onOther, onThis));
    }
    bool IsCloserThan(const CZandroPoly& o, int d) const;

    // ---- operations on the resolution
    bool Equal(const CZandroPoly& o, int tol) const;
    bool Touching(const CZandroPoly& o) const;
    CZandroPolyList* ExtractVoids() const;
    void VoidsToPinHoles(int size, CZandroPolyList& out) const;
    void Offset(int d, TZandroList<CZandroPEdgeList*>& out) const;
    void OffsetBoundaryVoid(int outlineD, int voidD, TZandroList<CZandroPEdgeList*>& out) const;
    void OffsetVoids(int d, TZandroList<CZandroPEdgeList*>& out) const;
    CZandroPolyList* Size(int d) const;
    CZandroPolyList* OverUnder(int d) const;
    CZandroPolyList* UnderOver(int d) const;
    CZandroPolyList* Subtract(const CZandroPoly& o) const;
    CZandroPolyList* Subtract(const CZandroPolyList& list) const;
    CZandroPolyList* Intersect(const CZandroPoly& o) const;

protected:
    double DDist2ContainedPoly(const CZandroPoly& o, CZandroPt& onThis, CZandroPt& onOther) const;

private:
    bool m_bNegative = false;
    CZandroPEdgeList* m_pOutline = nullptr;
    TZandroList<CZandroPEdgeList*> m_Voids;
    int m_nNet = -1;
    double m_dScratch = 0.0;
};

class ZANDRO_API CZandroPolyList {
    ZANDRO_POOLED(CZandroPolyList)
public:
    using PN = TZandroNode<CZandroPoly*>;
    using PolyList = TZandroList<CZandroPoly*>;
    using ContourList = TZandroList<CZandroPEdgeList*>;
    using Filter = void (CZandroPolyList::*)();

    CZandroPolyList() { InitInstanceData(); }
    CZandroPolyList(int depth, const CZandroRect& box);
    explicit CZandroPolyList(const CZandroPEdgeList& contour);
    explicit CZandroPolyList(const CZandroPoly& poly);
    explicit CZandroPolyList(const CZandroRect& r);
    // The union of the contours as polygons with voids.
    explicit CZandroPolyList(ContourList& contours);
    CZandroPolyList(const CZandroPolyList& o);
    CZandroPolyList& operator=(const CZandroPolyList&) = delete;
    ~CZandroPolyList();
    CZandroPolyList* Copy(const CZandroPt& offset) const;

    // ---- container
    void Add(CZandroPoly* p);
    void Add(PN* n);
    PN* Remove(CZandroPoly* p);
    void Remove(PN* n);
    CZandroPoly* Pop();
    void Concatenate(CZandroPolyList* o);
    void DeleteAll();
    void DeleteVoids();
    PN* GetFirst() const { return m_Polys.GetStart(); }
    PN* GetNext(const PN* n) const { return m_Polys.GetNext(n); }
    PN* GetPrev(const PN* n) const { return m_Polys.GetPrev(n); }
    PN* GetLast() const { return m_Polys.GetLast(); }
    CZandroPoly* GetFirstPoly() const { return m_Polys.IsEmpty() ? nullptr : m_Polys.GetStart()->Obj(); }
    bool IsEmpty() const { return m_Polys.IsEmpty(); }
    int NumPolys() const { return m_Polys.GetCount(); }
    PolyList& GetList() { return m_Polys; }
    const CZandroRect& BBox() const { return m_Box; }
    const CZandroRect* GetBBox() const { return &m_Box; }
    void RecomputeBBox() { m_Box = ComputeBBox(m_Polys); }
    static CZandroRect ComputeBBox(const PolyList& polys);
    static CZandroRect ComputeExtents(const PolyList* polys)
    {
        return polys ? ComputeBBox(*polys) : ComputeBBox(PolyList());
    }
    bool ContainsNeg() const { return m_bContainsNeg; }
    void SetContainsNeg(bool v = true) { m_bContainsNeg = v; }
    void SetNeg(bool v);
    static void SetNeg(PolyList& polys, bool v);
    void ToggleNeg();
    bool IsMalformed() const { return m_bMalformed; }
    void ResetMalformed() { m_bMalformed = false; }
    void SetMalformed() { m_bMalformed = true; }
    bool GetFlattenThreadActive() const { return m_bFlattenThreadActive; }
    void SetFlattenThreadActive(bool v) { m_bFlattenThreadActive = v; }
    int NumberThePolys(int first);

    // ---- graph access
    CZandroNodeTree* GetNodeTree() const { return m_pNodeTree; }
    CZandroEdgeTree* GetEdgeTree() const { return m_pEdgeTree; }
    void AllocateTrees(int depth, const CZandroRect& box);
    void ReAllocateTrees(int depth, const CZandroRect& box)
    {
        DeleteTrees();
        AllocateTrees(depth, box);
    }
    void DeleteTrees();
    void FreeTrees() { DeleteTrees(); }
    void InitInstanceData();
    void AddEdge(CZandroEdge* e);
    CZandroNode* FindOrCreateTol(const CZandroDPt& p);
    int NumEdges() const;
    int NumNodes() const;
    bool IntersectEdges(bool dropZero);
    void MergeNodes();
    void RemoveHair();
    void BalanceEdges();
    void OrderNodeEdges();
    void Delete0CntEdges();
    void DeleteNonBoundaryEdges();
    void DeleteNonIntersectBoundary();
    void DeleteNonXORBoundaryEdges();
    void DeleteNonLoopEdges();
    void DeleteNonSplitEdges();
    void ResetRegionInfo(CZandroEdge* unused);
    void CleanUpTrees();

    // ---- transforms
    void Move(const CZandroPt& p);
    void Rotate(const CZandroPt& c, double angle, bool cw);
    void Rotate(double angle, bool cw);
    void Mirror(bool inXAxis);
    CZandroPolyList* Scale(const CZandroPt& amount, const CZandroPt& c) const;
    CZandroPolyList* Scale(const CZandroPt& amount) const;

    // ---- measures and queries
    double Area() const;
    double Perimeter(bool withVoids) const;
    CZandroPoly* GetLargest() const;
    bool PointInPoly(const CZandroPt& p, CZandroPoly** found) const;
    int NumberOfPt(const CZandroPt& p) const;
    bool FindVertex(const CZandroPt& p, CZandroPoly*& poly, bool& inVoid) const;
    bool ExtremePoints(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const;
    bool Intersection(const CZandroPt& a, const CZandroPt& b, CZandroPt& p, CZandroPt& q) const;

    // ---- boolean operations
    // A large list is merged tile by tile on the step threads and the tiles' borders joined
    // after; the polygons are those of one graph, in the same order.
    CZandroPolyList* Merge(int depth) const;
    // The union of the polygons (not taken over) in one graph over the box.
    static CZandroPolyList* MergeGraph(const CZandroPoly* const* polys, std::size_t count, const CZandroRect& box,
                                       int depth);
    // The same with the voids that leaveOut picks left out of the graph.
    static CZandroPolyList* MergeGraph(const CZandroPoly* const* polys, std::size_t count, const CZandroRect& box,
                                       int depth, const std::function<bool(const CZandroPEdgeList*)>& leaveOut);
    CZandroPolyList* Merge(const CZandroPolyList* other, int depth) const;
    CZandroPolyList* MergeMixed(int depth) const;
    CZandroPolyList* MergePolys(int depth) const;
    CZandroPolyList* Subtract(const CZandroPolyList* other, int depth) const;
    CZandroPolyList* Subtract(const CZandroPoly* poly, int depth) const;
    CZandroPolyList* Subtract(const CZandroRect& r, int depth) const;
    CZandroPolyList* Intersection(const CZandroPolyList* other, int depth) const;
    CZandroPolyList* Intersection(const CZandroPoly* poly, int depth) const;
    CZandroPolyList* XOR(const CZandroPolyList* other, int depth) const;
    CZandroPolyList* XOR(const CZandroPoly* poly, int depth) const;
    CZandroPolyList* Invert(int margin, int depth) const;
    void InternalMerge(bool unused);
    void BuildPolyLoops(ContourList& contours, bool cwOuter);
    void BuildPolyLoops(const CZandroPEdgeList* contour, ContourList& contours, bool cwOuter);
    void TreePolysToEdges(ContourList& contours, bool cwOuter);
    void UncleanTreePolysToEdges(ContourList& contours, bool cwOuter);
    void PolysFromTree(Filter filter, bool unused);
    void AddEdgesFracturedDeletePolys();
    // Walks every contour out of a graph whose edges are the result boundary.
    void ExtractPolygons(CZandroEdgeTree* tree)
    {
        (void)tree;
        TreePolysToPEPolys();
    }

    // ---- sizing and the operations built on the resolution
    CZandroPolyList* Size(int d, int depth) const;
    CZandroPolyList* SizeVoids(int d, int depth) const;
    CZandroPolyList* SizeBoundaryVoids(int outlineD, int voidD, int depth) const;
    void Offset(int d, ContourList& out) const;
    void OffsetVoids(int d, ContourList& out) const;
    void OffsetBoundaryVoid(int outlineD, int voidD, ContourList& out) const;
    void DeleteTooSmall(int d);
    CZandroPolyList* PinHoles(int size) const;
    bool ExposeVoids();
    // Adds the pieces of a cut through p that opens at least one of its voids; false when no cut
    // tried opens one (nothing added). A polygon without voids adds nothing.
    bool SplitPolyAtVoid(CZandroPoly* p);
    void SplitPolysAtY(int y);
    void OrderPolygons();
    bool Unsegment(int runLength, int tol);
    bool UnsegmentCorners(int minFacets, int tol);
    bool RemoveArcs(int radius, int tol);
    void MergeColinearEdges(int tol);
    bool Touching(const CZandroPoly* p, CZandroPoly** found) const;
    bool BreakIntersection(const CZandroPoly* p) const;
    bool Contains(const CZandroPolyList* o, int depth) const;
    bool Equal(const CZandroPolyList& o, int tol) const;

    // ---- distances
    double ClosestEdge(const CZandroPt& p, CZandroPEdge*& edge) const;
    CZandroPt ClosestPt(const CZandroPt& p) const;
    double DDist(const CZandroPt& p, CZandroPt& out, CZandroPoly** poly) const;
    double DDist(const CZandroPolyList& o, CZandroPt& onThis, CZandroPt& onOther) const;
    double DDist(const CZandroPolyList& o, CZandroPoly** pThis, CZandroPt& onThis, CZandroPoly** pOther,
                 CZandroPt& onOther) const;
    double DDist(const CZandroPoly& q, CZandroPt& onThis, CZandroPt& onQ, CZandroPoly** pThis) const;
    int Dist(const CZandroPt& p, CZandroPt& out, CZandroPoly** poly) const { return Clamp(DDist(p, out, poly)); }
    int Dist(const CZandroPolyList& o, CZandroPt& onThis, CZandroPt& onOther) const
    {
        return Clamp(DDist(o, onThis, onOther));
    }
    double DDistEdge2Edge(const CZandroPolyList& o, CZandroPoly** pThis, CZandroPt& onThis, CZandroPoly** pOther,
                          CZandroPt& onOther) const;
    double DDistEdge2Edge(const CZandroPoly& q, CZandroPt& onQ, CZandroPoly** pThis, CZandroPt& onThis) const;
    bool IsCloserThan(const CZandroPolyList& o, int d) const;
    bool IsCloserThan(const CZandroPoly& q, int d) const;
    bool WithinDistance(const CZandroPt& p, double d) const;
    double Width(const CZandroPt& a, const CZandroPt& b) const;
    static int Clamp(double d);

    // ---- flattening and sector merge
    void FlattenBXData();
    void SectorMergePolys(PolyList& polys, int pass);
    void SectorMergeFlattenedMixedPolys(PolyList& dark, PolyList& clear, int pass);
    PolyList* MergeFlattenedPolyLists(PolyList& dark, PolyList& clear);
    static void CreateAffectedList(PolyList& dark, PolyList& clear, PolyList& out);
    // True when the clear polygons were merged (so they are apart).
    bool MergeNegativeData(PolyList& clear, int pass);
    static TZandroList<PolyList*>* MakeSectorLists(PolyList& polys);
    static int MakeSectorBBoxes(PolyList& polys, CZandroRect*& rects);
    static Zandro_ORIENTATION DetermineOrientationAndBBox(PolyList& polys, CZandroRect& box);
    static void SectorMergeAbort(TZandroList<PolyList*>*& sectors, PolyList& polys);
    void IntermediateMerge();
    void FinalMerge(PolyList* polys);
    PolyList* MergePolyList(PolyList* polys);
    // The sectors merged each in a list of its own on the step threads, their results moved to
    // the end of C in sector order; false (nothing done) when one thread would do it differently.
    bool MergeSectorsInParallel(TZandroList<PolyList*>& sectors, PolyList& C, int level, int pass);
    // Moves out of clear (merged, so its polygons are apart) those with no void whose box keeps
    // clear of every edge of dark and of every clear polygon left behind: such a one only makes a
    // hole in the dark polygon around it.
    static void TakeLoneClears(PolyList& dark, PolyList& clear, PolyList& lone);
    // Each lone clear polygon becomes a void of the polygon of dark that holds it.
    static void CutLoneClears(PolyList& dark, PolyList& lone);
    // The union of merged dark polygons (apart) and a run of dark polygons drawn over them, added
    // to the list: only the merged polygons the run comes near, and the run's polygons near them,
    // share a graph; a run polygon inside a merged one is dropped, the rest are merged by sectors.
    void MergeDarkRun(PolyList& merged, PolyList& run, int pass);
    // Puts each void set aside before a merge (they come out of a merge of the list as they
    // went in) back into the polygon of the merge's output that holds it.
    static void PutBackVoids(PolyList& polys, std::vector<CZandroPEdgeList*>& aside);

    // ---- fills, star-burst rays and minimum circle
    TZandroList<CZandroPEdge*>* FillHoriz(int pitch, int minGap, bool aligned);
    void AddStarBurstRay(const CZandroPt& c, const CZandroRect& r, double angle, int width);
    int FindMinCircle() const;

protected:
    int FindMinCircle(const CZandroPt& c, int low, int high) const;
    void AddFracturedEdges(const CZandroPolyList* list);
    void AddFracturedEdges(const CZandroPolyList* list, const CZandroRect* r);
    void AddFracturedEdgesReversed(const CZandroPolyList* list, const CZandroRect& r);
    void AddFracturedEdgesReversed(const PolyList* polys, const CZandroRect& r);
    void ConvertEdges();
    void ExtractAndReConvertEdges();
    bool AddPosEdges(PolyList* polys);
    bool AddMixedEdges(PolyList* polys);
    void AddLinkEdges();
    void AddSplitEdge(int y);
    // With order, the walk takes the queue's order instead of sorting its own; false when
    // the tree changed under it so that the order no longer holds.
    bool CalcRegions(const CZandroLeftEdgeQueue* order = nullptr);
    void CalcRegionFixAttempt(CZandroEdge* e, CZandroEdge* prev, int& same, int& total);
    bool FixRegionCntConflict(CZandroEdge* e);
    void TreePolysToPEPolys();
    void SplitTreePolysToPEPolys();
    void LoopToPoly(CZandroPEdgeList* c, ContourList* pending, bool split, const ZandroKeptPoints* keep = nullptr);
    // A loop cleaned up goes: deleted when bad, else a new polygon's outline, or a void when cw.
    void PlaceLoop(CZandroPEdgeList* c, bool bad, bool cw, ContourList* pending);
    // queue: an order sorted before, still holding, or null to sort one.
    void LoopsToPolys(bool split, CZandroLeftEdgeQueue* queue = nullptr);
    void OrientedLoopsFromTree(ContourList& contours, bool cwOuter, bool unclean);
    ZandroKeptPoints TouchingNodes() const;
    CZandroPoly* FindContainingPoly(const CZandroPEdgeList* c) const;
    // Merge by tiles; null when the list is too small or not of positive polygons only.
    CZandroPolyList* MergeInTiles() const;
    void AddVoidToPoly(CZandroPEdgeList* c, ContourList* pending);
    void Resolve(Filter filter);

private:
    bool m_bMalformed = false;
    bool m_bContainsNeg = false;
    bool m_bFlattenThreadActive = false;
    CZandroRect m_Box;
    PolyList m_Polys;
    CZandroNodeTree* m_pNodeTree = nullptr;
    CZandroEdgeTree* m_pEdgeTree = nullptr;
    CZandroContourIndex* m_pContain = nullptr;  // while loops become polygons
    std::mutex m_Lock;
};

// While one lives on a thread, flattening merges dark polygons sector by sector and all the
// sectors' output again in one graph, and subtracts every clear polygon through the graphs of
// its sector: the slower way, kept to compare with.
class ZANDRO_API CZandroWholeSectorMerge {
public:
    CZandroWholeSectorMerge();
    ~CZandroWholeSectorMerge();
    CZandroWholeSectorMerge(const CZandroWholeSectorMerge&) = delete;
    CZandroWholeSectorMerge& operator=(const CZandroWholeSectorMerge&) = delete;
    static bool Active();
};

// While one lives on this thread, the union of a list (and the unions started on its step
// threads) is made in one graph, as before tiles; the tests compare the two.
class ZANDRO_API CZandroOneGraphUnion {
public:
    CZandroOneGraphUnion();
    ~CZandroOneGraphUnion();
    CZandroOneGraphUnion(const CZandroOneGraphUnion&) = delete;
    CZandroOneGraphUnion& operator=(const CZandroOneGraphUnion&) = delete;
    static bool Active();
};

// While one lives on this thread, a union by pieces puts a lone plain outline through a graph
// too, instead of taking it as it is, and flattening unites clear polygons before subtracting
// them only when there are as many as a sector holds; the tests compare the two.
class ZANDRO_API CZandroGraphLoneOutlines {
public:
    CZandroGraphLoneOutlines();
    ~CZandroGraphLoneOutlines();
    CZandroGraphLoneOutlines(const CZandroGraphLoneOutlines&) = delete;
    CZandroGraphLoneOutlines& operator=(const CZandroGraphLoneOutlines&) = delete;
    static bool Active();
};

// While one lives on this thread, a union by tiles merges the tiles' border polygons in one graph
// again, also where they span many tiles, instead of by blocks; for before-and-after comparisons.
class ZANDRO_API CZandroOneBorderGraph {
public:
    CZandroOneBorderGraph();
    ~CZandroOneBorderGraph();
    CZandroOneBorderGraph(const CZandroOneBorderGraph&) = delete;
    CZandroOneBorderGraph& operator=(const CZandroOneBorderGraph&) = delete;
    static bool Active();
};

// While one lives on this thread, the blocks of a union by tiles put every void through their
// graphs, also those that no other tile's polygon comes near (which otherwise skip the graph and
// go back into the polygon that holds them); the tests compare the two.
class ZANDRO_API CZandroBlockVoidsInGraph {
public:
    CZandroBlockVoidsInGraph();
    ~CZandroBlockVoidsInGraph();
    CZandroBlockVoidsInGraph(const CZandroBlockVoidsInGraph&) = delete;
    CZandroBlockVoidsInGraph& operator=(const CZandroBlockVoidsInGraph&) = delete;
    static bool Active();
    // Voids the blocks have left out of their graphs in this process so far.
    static long long LeftOut();
};

// While one lives on this thread, flattening merges a dark run with the polygon whose holes it
// comes near in one graph, instead of each bunch of holes with its run polygons in a graph of
// its own; the tests compare the two.
class ZANDRO_API CZandroHolesInOneGraph {
public:
    CZandroHolesInOneGraph();
    ~CZandroHolesInOneGraph();
    CZandroHolesInOneGraph(const CZandroHolesInOneGraph&) = delete;
    CZandroHolesInOneGraph& operator=(const CZandroHolesInOneGraph&) = delete;
    static bool Active();
};

// An outline of straight edges, convex and wound once counter-clockwise, none so short that a
// loop's clean-up could fit an arc to it: a graph gives such a contour, alone, as itself after
// that clean-up.
ZANDRO_API bool ZandroPlainConvexOutline(const CZandroPEdgeList& c);
