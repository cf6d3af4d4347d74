#pragma once
// CZandroNode: a vertex of the planar graph with its edge ring, kept in angular order
// (counter-clockwise from +x). Nodes are created, found and owned by the node quad-tree.
#include <cassert>
#include <cstdint>
#include <vector>

#include "libs/polygon/ZandroEdge.h"

class CZandroNodeLeaf;
class CZandroNodeTree;
class CZandroEdgeTree;

// Results of the region computations.
enum Zandro_CalcRegions { Zandro_REGIONS_OK = 0, Zandro_REGIONS_FAIL = 1, Zandro_REGIONS_CONFLICT = 2 };

class ZANDRO_API CZandroNode {
    ZANDRO_POOLED(CZandroNode)
public:
    using LN = CZandroEdge::LN;
    using NodeList = TZandroList<CZandroNode*>;

    CZandroNode() = default;
    CZandroNode(const CZandroDPt& p, CZandroNodeLeaf* leaf)
        : x(p.x), y(p.y), m_Leaf(reinterpret_cast<std::uintptr_t>(leaf))
    {}
    CZandroNode(int px, int py) : x(px), y(py) {}
    CZandroNode(double px, double py) : x(px), y(py) {}
    // Copies share the edge pointers (new ring entries, same edges).
    CZandroNode(const CZandroNode& o);
    CZandroNode& operator=(const CZandroNode& o);
    ~CZandroNode();

    // ---- ring maintenance
    void AddEdge(LN* entry);
    void AddEdge(CZandroEdge* e);
    void AddEdgeToEnd(LN* entry);
    void AddEdgeToEnd(CZandroEdge* e);
    void AddEdgeToStart(LN* entry);
    void AddEdgeToStart(CZandroEdge* e);
    // Inline: every edge that leaves the graph takes its two entries out.
    void RemoveEdgeLN(LN* entry)
    {
        if (!entry)
            return;
        if (m_pWalked == entry)
            m_pWalked = nullptr;
        m_Edges.Remove(entry);
    }
    void DeleteEdges();

    // ---- position and ring access
    CZandroDPt GetPt() const { return CZandroDPt(x, y); }
    CZandroPt GetPEPt() const { return CZandroPt(CZandroDPt(x, y)); }
    double DDist(const CZandroDPt& p) const { return GetPt().DDist(p); }
    bool IsAt(const CZandroDPt& p) const;
    bool IsAt(int px, int py) const { return ZRound(x) == px && ZRound(y) == py; }
    bool IsAtTol(const CZandroDPt& p) const;
    int GetEdgeCount() const { return m_Edges.GetCount(); }
    int NumEdges() const { return m_Edges.GetCount(); }
    bool HasNoEdges() const { return m_Edges.IsEmpty(); }
    LN* GetFirstEdgeLN() const { return m_Edges.GetStart(); }
    LN* GetNextEdgeLN(const LN* ln) const { return m_Edges.GetNext(ln); }
    LN* PopEdge() { return m_Edges.Pop(); }
    const TZandroList<CZandroEdge*>& GetEdgeList() const { return m_Edges; }
    bool HasEdge(const CZandroEdge* e) const;
    bool HasEdge(const LN* entry) const { return entry && HasEdge(entry->Obj()); }
    bool AllArcs(const CZandroEdge* except) const;
    LN* GetKnownEdgeLN() const;
    CZandroEdge* GetMarkedEdge() const;
    CZandroEdge* GetUnMarkedEdge() const;

    // ---- flags
    bool IsMarked() const { return Flag(kMark); }
    void SetMarked() { SetFlag(kMark, true); }
    void SetMarked(bool m) { SetFlag(kMark, m); }
    void ClearMarked() { SetFlag(kMark, false); }
    bool GetCalc() const { return Flag(kCalc); }
    void SetCalc() { SetFlag(kCalc, true); }
    void SetCalc(bool c) { SetFlag(kCalc, c); }
    void ClearCalc() { SetFlag(kCalc, false); }
    bool GetRCnt() const { return Flag(kRCnt); }
    void SetRCnt() { SetFlag(kRCnt, true); }
    void SetRCnt(bool c) { SetFlag(kRCnt, c); }
    void ClearRCnt() { SetFlag(kRCnt, false); }
    bool GetOrdered() const { return Flag(kOrdered); }
    void SetOrdered() { SetFlag(kOrdered, true); }
    void SetOrdered(bool o) { SetFlag(kOrdered, o); }
    void ClearOrdered() { SetFlag(kOrdered, false); }
    LN* GetWalkedLN() const { return m_pWalked; }
    void SetEdgeWalked(LN* ln) { m_pWalked = ln; }
    CZandroNodeLeaf* GetTreeNode() const { return reinterpret_cast<CZandroNodeLeaf*>(m_Leaf & ~kFlags); }
    void SetTreeNode(CZandroNodeLeaf* leaf)
    {
        assert((reinterpret_cast<std::uintptr_t>(leaf) & kFlags) == 0);
        m_Leaf = reinterpret_cast<std::uintptr_t>(leaf) | (m_Leaf & kFlags);
    }

    // ---- virtual duplicates
    void MarkVirDup();
    CZandroEdge* RemoveVirDup();
    void ReplaceVirDup(CZandroEdge* e);

    // ---- angular order
    void OrderEdges()
    {
        if (GetOrdered())
            return;
        SetOrdered(true);
        if (!OrderSmallRing(m_Edges))
            OrderRing(m_Edges);
    }
    bool IsLeftMostCW(CZandroEdge*& out);
    bool IsLoopCW(CZandroEdge* e1, CZandroEdge* e2);

    // ---- regions and balance
    Zandro_CalcRegions CalcRegions(CZandroEdge** out);
    // Appends the nodes across this node's edges not reached before (marking them reached).
    Zandro_CalcRegions CalcNodeRegions(std::vector<CZandroNode*>* list, CZandroEdge** out);
    Zandro_CalcRegions CalcRegionCounts(LN* known, CZandroEdge** out);
    void ResetRegionInfo(NodeList* list);
    void AddEdges2Process(CZandroEdgeTree* tree, NodeList* list);
    void MarkConnectedEdges();
    void MarkConnectedEdges(std::vector<CZandroNode*>* list);
    int IsBalanced() const;  // 0 balanced, 1 more flows in, 2 more flows out
    void ChkAndFixUnbalanced();
    void FixUnbalanced(int state);

    // ---- merging, queries and clean-up
    CZandroNode* MergeNode(CZandroNode* other, CZandroNodeTree* tree);
    CZandroNode* MergeNode(CZandroNode* second, CZandroNode* third, CZandroNodeTree* tree);
    int MinDistToEdge(const CZandroDPt& p, const CZandroEdge* except) const;
    bool InFuzzy(const CZandroRect& r) const;
    bool InTol(const CZandroEdge* e) const;
    CZandroNode* LeftMost(CZandroNode* other);
    CZandroNodeTree* GetTreeRoot() const;
    void RemoveHair();
    // Removes the hair chain that starts at this node (a node of one edge).
    static void RemoveHairFrom(CZandroNode* n);
    CZandroNode* SafeDelete(NodeList* list);

    // 48 bytes: a graph holds about one node an edge, all of them at once.
    double x = 0.0;
    double y = 0.0;

protected:
    // Empties the ring (the edges forget the entries of it they point at).
    void DropEntries();
    void FixMoreIn();
    void FixMoreOut();
    void ResetNode(CZandroNode* a, CZandroNode* b, CZandroNode* n);
    int NodeMatch(const CZandroNode* a, const CZandroNode* b, const CZandroNode* c, const CZandroEdge* e) const;
    // known, if given (null on the way in): set to the first entry whose region is known, as
    // GetKnownEdgeLN finds it, in the same walk of the ring.
    void FlowSums(long long& out, long long& in, LN** known = nullptr) const;
    // CalcRegionCounts once the flows through the node are summed.
    Zandro_CalcRegions SpreadRegions(LN* known, bool balanced, CZandroEdge** out);

    // Ordering helpers.
    using EList = TZandroList<CZandroEdge*>;
    void OrderEdges(EList& list)
    {
        if (!OrderSmallRing(list))
            OrderRing(list);
    }
    // OrderEdges for a small ring none of whose arcs holds another edge; false otherwise
    // (the ring untouched).
    bool OrderSmallRing(EList& list);
    // OrderSmallRing for a ring of two edges.
    [[gnu::noinline]] bool OrderPair(EList& list);
    // OrderSmallRing for a ring of k edges, k not 2 and at most kSmallRing.
    [[gnu::noinline]] bool SortSmallRing(EList& list, int k);
    static constexpr int kSmallRing = 8;
    // a->Contains(b, n) for an arc a, fa and fb the far ends of a and b from n.
    static bool ArcHolds(CZandroEdge* a, CZandroEdge* b, CZandroNode* n, const CZandroNode* fa, const CZandroNode* fb);
    // a->IsBefore(b, n), fa and fb the far ends of a and b from n, (dxa, dya) and (dxb, dyb)
    // their offsets from n.
    static bool EdgeIsBefore(CZandroEdge* a, CZandroEdge* b, CZandroNode* n, const CZandroNode* fa,
                             const CZandroNode* fb, double dxa, double dya, double dxb, double dyb);
    // a->IsBefore(b, n) for two arcs.
    static bool ArcIsBefore(CZandroEdge* a, CZandroEdge* b, CZandroNode* n);
    // OrderEdges for the rings OrderSmallRing leaves.
    void OrderRing(EList& list);
    void OrderEdges4thQuad1st(EList& list);
    void SortEdgesByAngle(EList& list);
    void FindContainedEdges(EList& list, EList& contained);
    void FindContainedEdges(CZandroEdge* arc, EList& list, EList& contained);
    void MakeListOfArcEdges(EList& list, EList& arcs);
    LN* RemoveSmallestArcEdge(EList& arcs);
    bool ZeroCrossing(CZandroEdge* arc);
    bool ZeroEdgeAnd4thQuad(CZandroEdge* e, EList& list);
    int Quadrant(const CZandroNode* n) const;
    int Quadrant(const CZandroEdge* e) const;
    bool IsArc1Closer(CZandroEdge* a1, CZandroEdge* a2, CZandroEdge* e);
    bool IsCloserContainingEdge(CZandroEdge* e, CZandroEdge* r, EList& list);
    void RemoveCloserContainedEdges(CZandroEdge* r, EList& s, EList& arcs, EList& contained);
    LN* FindClosestContainingArc(EList& list, CZandroEdge* e);
    LN* Get180Edge() const;
    // Temporary 180-degree probe for the orientation tests.
    bool WalkFromProbe(CZandroEdge* probe, CZandroEdge* e1, CZandroEdge* e2, LN* from);

    friend class CZandroEdge;

    EList m_Edges;
    LN* m_pWalked = nullptr;
    // The leaf holding the node, with the four flags in the low bits of its address (leaves are
    // aligned to 16 bytes).
    static constexpr std::uintptr_t kMark = 1, kCalc = 2, kRCnt = 4, kOrdered = 8, kFlags = 15;
    bool Flag(std::uintptr_t f) const { return (m_Leaf & f) != 0; }
    void SetFlag(std::uintptr_t f, bool on) { m_Leaf = on ? m_Leaf | f : m_Leaf & ~f; }
    std::uintptr_t m_Leaf = 0;
};

// The commonest pairs at a node, told without a call: a line and another edge whose far ends
// lie apart, clear of +x and of each other's direction, go by direction alone.
inline bool CZandroNode::EdgeIsBefore(CZandroEdge* a, CZandroEdge* b, CZandroNode* n, const CZandroNode* fa,
                                      const CZandroNode* fb, double dxa, double dya, double dxb, double dyb)
{
    if (!a->m_bArc || !b->m_bArc) {
        bool less = false, close = false;
        if (fa != fb && CZandroEdge::QuickOrder(dxa, dya, dxb, dyb, less, close))
            return less;
        return a->IsBeforeFull(b, n);
    }
    return ArcIsBefore(a, b, n);
}

inline bool CZandroEdge::IsBefore(CZandroEdge* other, CZandroNode* n)
{
    const CZandroNode* f1 = GetOppositeNode(n);
    const CZandroNode* f2 = other->GetOppositeNode(n);
    return CZandroNode::EdgeIsBefore(this, other, n, f1, f2, f1->x - n->x, f1->y - n->y, f2->x - n->x, f2->y - n->y);
}

// An arc holds no edge whose far end, not the arc's own, lies on or off its circle.
inline bool CZandroNode::ArcHolds(CZandroEdge* a, CZandroEdge* b, CZandroNode* n, const CZandroNode* fa,
                                  const CZandroNode* fb)
{
    if (fb == fa)
        return a->ContainsRule(b, n);
    const double d = fb->GetPt().DDist(a->GetCenterPt());
    if (!(d < a->GetRadius()))
        return false;
    return a->ContainsFull(b, n, d);
}

inline bool CZandroEdge::Contains(CZandroEdge* other, CZandroNode* n)
{
    if (!m_bArc || !other)
        return false;
    return CZandroNode::ArcHolds(this, other, n, GetOppositeNode(n), other->GetOppositeNode(n));
}
