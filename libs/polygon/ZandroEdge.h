#pragma once
// CZandroEdge: a line or circular-arc edge of the planar graph between two nodes.
// Every edge carries a count (net traversals in its direction) and a region (the
// winding count on its right; its left is region + count), from which the boolean
// operations decide what lies on the boundary of their result.
#include <cassert>
#include <climits>
#include <cstdint>

#include "libs/polygon/ZandroList.h"
#include "libs/polygon/ZandroPt.h"

class CZandroNode;
class CZandroNodeTree;
class CZandroEdgeTree;
class CZandroPEdge;

inline constexpr int kZandroRegionUnset = INT_MIN;

// Result of IsXORResult.
enum XOR_Edge { XOR_NONE = 0, XOR_KEEP = 1, XOR_REVERSE = 2 };

// An arc edge's circle, kept beside the edge: most edges of a graph are lines.
struct ZANDRO_API CZandroArcCircle {
    ZANDRO_POOLED(CZandroArcCircle)
    CZandroDPt centre;
    double radius = 0.0;
    double inner = 0.0;  // the nearer end's distance from the centre
};

class ZANDRO_API CZandroEdge {
    ZANDRO_POOLED(CZandroEdge)
public:
    using LN = TZandroNode<CZandroEdge*>;

    CZandroEdge();
    // Line, count 0: a probe that changes no region (scan lines).
    CZandroEdge(CZandroNode* start, CZandroNode* end);
    // Line from a to b (b to a when reverse), count 1.
    CZandroEdge(CZandroNode* a, CZandroNode* b, bool reverse);
    CZandroEdge(CZandroNode* start, CZandroNode* end, const CZandroDPt& centre, bool isArc, bool cw);
    // Copy of src's geometry, flags, count and region on new nodes.
    CZandroEdge(const CZandroEdge* src, CZandroNode* start, CZandroNode* end, double radius);
    // From a polygon edge; reversed swaps the nodes and inverts the direction.
    CZandroEdge(const CZandroPEdge* src, CZandroNode* a, CZandroNode* b, bool reverse);
    // Field-wise copies (ring entries and tree node included, an arc's circle its own): for
    // snapshots only. The copy's entry of the tree's lists is its own and on no list, and it is
    // not queued; assigning keeps the target's.
    CZandroEdge(const CZandroEdge& o);
    CZandroEdge& operator=(const CZandroEdge& o);
    ~CZandroEdge();
    CZandroEdge* Copy(CZandroNode* start, CZandroNode* end) const
    {
        return new CZandroEdge(this, start, end, GetRadius());
    }

    // ---- accessors
    CZandroNode* GetStart() const { return m_pStart; }
    CZandroNode* GetEnd() const { return m_pEnd; }
    const CZandroRect& BBox() const { return m_Box; }
    // The box grown by 10 (saturated): what a crossing within the tolerance must meet.
    CZandroRect FuzzyBBox() const
    {
        CZandroRect f;
        f.SetExpanded(m_Box, 10);
        return f;
    }
    int GetCount() const { return m_nCount; }
    void SetCount(int c) { m_nCount = c; }
    void AddCount(int c) { m_nCount += c; }
    void AddCount(const CZandroEdge* e)
    {
        if (e)
            m_nCount += e->m_nCount;
    }
    void IncCount() { ++m_nCount; }
    int GetRegion() const { return m_nRegion; }
    void SetRegion(int r) { m_nRegion = r; }
    void ResetRegion() { m_nRegion = kZandroRegionUnset; }
    int GetLeftRegion() const { return m_nRegion + m_nCount; }
    // Kept in the centre's x, for lines and arcs alike.
    void SaveLastRegion(int r) { (m_bArc ? m_pArc->centre.x : m_dLineX) = r; }
    int GetLastRegion() const { return ZRound(m_bArc ? m_pArc->centre.x : m_dLineX); }
    bool GetMark() const { return m_bMark; }
    void SetMark() { m_bMark = true; }
    void SetMark(bool m) { m_bMark = m; }
    void ClearMark() { m_bMark = false; }
    bool GetSplitEdge() const { return m_bSplit; }
    void SetSplitEdge() { m_bSplit = true; }
    void SetSplitEdge(bool s) { m_bSplit = s; }
    void ClearSplitEdge() { m_bSplit = false; }
    bool GetOrderFlag() const { return m_bOrder; }
    void SetOrderFlag() { m_bOrder = true; }
    void SetOrderFlag(bool f) { m_bOrder = f; }
    void ClearOrderFlag() { m_bOrder = false; }
    bool IsArc() const { return m_bArc; }
    bool IsCW() const { return m_bCW; }
    void SetCW(bool cw) { m_bCW = cw; }
    // The turning direction of the arc travelled away from n.
    bool IsCW(const CZandroNode* n) const { return n == m_pStart ? m_bCW : !m_bCW; }
    bool IsVirDup() const { return m_bCW; }
    // A line's radii are 0 and its centre the origin.
    double GetRadius() const { return m_bArc ? m_pArc->radius : 0.0; }
    double GetMinRadius() const { return m_bArc ? m_pArc->inner : 0.0; }
    void GetRadii(double& inner, double& radius) const
    {
        inner = GetMinRadius();
        radius = GetRadius();
    }
    const CZandroDPt& GetCenterPt() const { return m_bArc ? m_pArc->centre : s_NoCentre; }
    const CZandroDPt* CtrPtAddr() const { return m_bArc ? &m_pArc->centre : nullptr; }
    // An arc's circle (for arcs only).
    const CZandroArcCircle& Circle() const
    {
        assert(m_bArc);
        return *m_pArc;
    }
    CZandroPt GetCenterPEPt() const { return CZandroPt(GetCenterPt()); }
    CZandroPt GetStartPEPt() const;
    CZandroPt GetEndPEPt() const;
    unsigned GetQueueAt() const { return m_nQueueAt; }
    void SetQueueAt(unsigned at) { m_nQueueAt = at; }
    CZandroEdgeTree* GetTreeNode() const { return m_pTreeNode; }
    void SetTreeNode(CZandroEdgeTree* t) { m_pTreeNode = t; }
    LN* GetStartEdgeLN() const { return EntryAt(m_nStartAt); }
    LN* GetEndEdgeLN() const { return EntryAt(m_nEndAt); }
    // GetStartEdgeLN() == ln and GetEndEdgeLN() == ln, for ln not null.
    bool IsStartEntry(const LN* ln) const { return OffsetOf(ln) == m_nStartAt; }
    bool IsEndEntry(const LN* ln) const { return OffsetOf(ln) == m_nEndAt; }
    // ln is one of the edge's own entries, or null.
    void SetStEdgeLN(LN* ln) { m_nStartAt = AtOf(ln); }
    void SetEndEdgeLN(LN* ln) { m_nEndAt = AtOf(ln); }
    // Whether the entry is one of the edge's own two, which live and die with it.
    bool Holds(const LN* ln) const { return ln == &m_Entries[0] || ln == &m_Entries[1]; }
    // Whether the entry is the edge's own entry of an edge tree's lists (see m_ListEntry).
    bool HoldsListEntry(const LN* ln) const { return ln == &m_ListEntry; }
    // On the root's pending list (by its own entry).
    bool IsQueued() const { return m_Queued.on; }
    bool IsStart(const CZandroNode* n) const { return n == m_pStart; }
    bool OutBound(const CZandroNode* n) const { return n == m_pStart; }
    bool IsEnd(const CZandroNode* n) const { return n == m_pEnd; }
    bool InBound(const CZandroNode* n) const { return n == m_pEnd; }
    bool IsEdgeNode(const CZandroNode* n) const { return n == m_pStart || n == m_pEnd; }
    CZandroNode* GetOppositeNode(const CZandroNode* n) const { return n == m_pStart ? m_pEnd : m_pStart; }
    bool ValidSplitNode(const CZandroNode* n) const { return n && n != m_pStart && n != m_pEnd; }
    void TransferSettings(const CZandroEdge* other);
    bool operator==(const CZandroEdge& o) const;

    // ---- region predicates
    bool IsResult() const { return m_nRegion <= 0 && (long long)m_nRegion + m_nCount > 0; }
    bool IsIntersectResult() const { return m_nRegion <= 1 && (long long)m_nRegion + m_nCount > 1; }
    bool IsLoopResult() const { return m_nCount == 1; }
    XOR_Edge IsXORResult() const;
    bool IsSplitResult() const;
    bool HasRRegionSet() const { return m_nRegion > INT_MIN + 10; }
    bool IsScanOn() const { return m_nCount == 0 && m_nRegion >= 1; }

    // ---- geometry
    double Length() const;
    double DistSt2End() const;
    CZandroDPt MidPt() const;
    CZandroDPt GetPointDistFromSt(double d) const;
    CZandroDPt GetPointDistFromEnd(double d) const;
    double DDist(const CZandroDPt& p, CZandroDPt& closest) const;
    double DDist(const CZandroEdge& other, CZandroDPt& p1, CZandroDPt& p2) const;
    bool InTol(const CZandroDPt& p) const;
    bool IsSweepGr180() const;
    const CZandroEdge* Left(const CZandroEdge* other) const;
    CZandroEdge* Left(CZandroEdge* other)
    {
        return const_cast<CZandroEdge*>(static_cast<const CZandroEdge*>(this)->Left(other));
    }
    bool IsClosestEdgeToLeft(CZandroDPt& probe, const CZandroDPt& point) const;
    CZandroNode* GetLeftNode(CZandroEdgeTree* tree);
    // Directions at a node, degrees in [0, 360): lines towards the far end, arcs the tangent.
    double StartAngle() const;
    double EndAngle() const;
    double Angle(const CZandroNode* n) const { return n == m_pStart ? StartAngle() : EndAngle(); }

    // ---- duplicates
    bool IsDup(const CZandroEdge* e) const;
    bool IsRevDup(const CZandroEdge* e) const;
    CZandroEdge* FindDup(bool& reversed) const;

    // ---- splitting; the new piece is always the part towards the old end
    CZandroEdge* DoSplit(CZandroNode* n);
    void Split(CZandroNode* n, CZandroEdge** piece);
    bool OrderAndSplit(int n, CZandroNode* const nodes[], CZandroEdge* pieces[]);
    CZandroEdge* SplitAtMidPt(CZandroNodeTree* tree);

    // ---- moving ends and direction
    void ResetStart(CZandroNode* n, double radius);
    void ResetEnd(CZandroNode* n, double radius);
    void ResetNode(CZandroNode* old, CZandroNode* n, double radius);
    void ReverseDir();
    void ResetArc();

    // ---- removal and deletion
    void RemoveFromNodes();
    void DeletingEdge(CZandroNodeTree* tree);
    LN* Remove();
    void SafeDelete();
    bool SplitSafeDelete();

    // ---- order and containment around a node
    // Both answer their commonest pairs in line (defined in ZandroNode.h) and call the whole
    // rule, IsBeforeFull or ContainsFull, for the rest.
    inline bool IsBefore(CZandroEdge* other, CZandroNode* n);
    inline bool Contains(CZandroEdge* other, CZandroNode* n);

    // ---- intersection (graph fracture)
    // Returns how many nodes it found and fills all six of found (the rest null) when that is
    // not 0; found is left as it was when it is.
    int Intersect(CZandroEdge& other, CZandroNodeTree* nodes, CZandroNode* found[6])
    {
        return m_Box.FuzzyIntersect(other.m_Box) ? IntersectMeeting(other, nodes, found) : 0;
    }
    // Intersect for a pair known to pass its first test, this fuzzy box meeting other's box.
    int IntersectMeeting(CZandroEdge& other, CZandroNodeTree* nodes, CZandroNode* found[6])
    {
        const int n = IntersectMeetingOrShared(other, nodes, found);
        if (n >= 0)
            return n;
        for (int i = 1; i < 6; ++i)
            found[i] = nullptr;
        return 1;
    }
    // IntersectMeeting, but -1 where it finds only a node the two edges share: that node in
    // found[0], the rest of found unset. Most tries in a graph end so (neighbours along a
    // contour), and they cut nothing.
    int IntersectMeetingOrShared(CZandroEdge& other, CZandroNodeTree* nodes, CZandroNode* found[6]);
    // True when Intersect(other) returns 0 at its first tests, before it looks at any node.
    bool FarFrom(const CZandroEdge& other) const;
    // True when Intersect(other) returns 0 at its tests of the two curves' distance: no node in
    // common and the curves surely apart (long slanted edges whose boxes meet, a star's spikes).
    bool ApartFrom(const CZandroEdge& other) const;
    // ---- virtual edges
    int VIntersect(CZandroEdge& other, CZandroNode* nodes[4], bool* created1, bool* created2);
    void SetVCounts(CZandroNode* n);
    void IfVDupMark(CZandroNode* n);

protected:
    bool IsBeforeFull(CZandroEdge* other, CZandroNode* n);
    // For far ends apart, d the distance of other's far end from the centre, under the radius.
    bool ContainsFull(CZandroEdge* other, CZandroNode* n, double d);
    // The whole rule, for the pairs ContainsFull does not answer plainly.
    [[gnu::noinline]] bool ContainsRule(CZandroEdge* other, CZandroNode* n);
    // Compares two directions from a node, far ends relative to it, as their rounded angles do
    // in IsBefore, where that is certain without computing the angles; false where it is not.
    // less: the first comes first counter-clockwise from +x; close: under 0.1 degrees apart.
    static bool QuickOrder(double dx1, double dy1, double dx2, double dy2, bool& less, bool& close);
    void Init();
    void Attach();
    // Makes the edge an arc about c (its circle made if it had none) or a line keeping c's x.
    void SetCentre(const CZandroDPt& c, bool isArc);
    // o's circle (an arc's copied into this edge's own) or a line's x.
    void CopyCircle(const CZandroEdge& o);
    // The own entry that other (an end's entry, or null) is not: the one an end joining its
    // node's ring takes.
    LN* FreeEntry(const LN* other) { return other == &m_Entries[0] ? &m_Entries[1] : &m_Entries[0]; }
    // The same for the other end's place (see m_nStartAt).
    LN* FreeEntry(std::uint8_t otherAt) { return &m_Entries[otherAt == 0]; }
    // An end's entry kept as its byte offset in m_Entries, kOffRing while that end is off its
    // ring: a ring walk asks whether an entry is an end's with one subtraction.
    static constexpr std::uint8_t kOffRing = 0xFF;
    std::uintptr_t OffsetOf(const LN* ln) const
    {
        return reinterpret_cast<std::uintptr_t>(ln) - reinterpret_cast<std::uintptr_t>(m_Entries);
    }
    LN* EntryAt(std::uint8_t at) const
    {
        return at == kOffRing ? nullptr : const_cast<LN*>(&m_Entries[at != 0]);
    }
    std::uint8_t AtOf(const LN* ln) const
    {
        assert(!ln || Holds(ln));
        return ln ? (std::uint8_t)OffsetOf(ln) : kOffRing;
    }
    // The entry the tree links the edge by (a copy's entry learns its edge here).
    LN* ListEntry()
    {
        m_ListEntry.m_Obj = this;
        return &m_ListEntry;
    }
    void ReCalcBBox();
    void ValidateEdge(double radius);
    void MakeLine();
    bool ReCalcCtr(double r1, double r2, double radius);
    bool CalcCtr(double r1, double r2);
    bool CalcCtr(double radius);
    double Position(const CZandroNode* n) const;
    void OrderNodes(int n, CZandroNode* nodes[]) const;
    bool Split(int n, CZandroNode* const nodes[], CZandroEdge* pieces[]);
    bool Before(const CZandroNode* a, const CZandroNode* b) const;
    static bool CloserLeftPt(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c);
    bool OrderByDirection(CZandroEdge* other, double a1, double a2, const CZandroDPt& n, const CZandroDPt& far1,
                          const CZandroDPt& far2, bool& collinear);
    static bool IsAtZero(const CZandroNode* n, const CZandroNode* far);
    // far1 and far2 lie within 2 of one ray from n.
    static bool OnOneRay(const CZandroDPt& n, const CZandroDPt& far1, const CZandroDPt& far2);
    bool ContainsEndOnChord(CZandroEdge* other, CZandroNode* n, CZandroNode* far1, CZandroNode* far2);
    void ChkNodeIntersect(int& count, CZandroNode* n, CZandroNode* found[6]);
    static bool MayTouch(const CZandroEdge& e, const CZandroNode* n);
    void ChkEndPtsIntersect(int& count, CZandroEdge& other, CZandroNode* found[6]);
    // ChkEndPtsIntersect for edges whose one node in common is s.
    void ChkFarEndsIntersect(int& count, CZandroEdge& other, const CZandroNode* s, CZandroNode* found[6]);
    static CZandroNode* GetNode(const CZandroDPt& p, CZandroNode* a, CZandroNode* b, CZandroNode* c, CZandroNode* d,
                                CZandroNodeTree* nodes);
    int CrossPoints(const CZandroEdge& other, CZandroDPt& p1, CZandroDPt& p2) const;

    friend class CZandroNode;
    friend class CZandroEdgeTree;
    friend class CZandroEdgeIndex;

    // The edge's own entries of its nodes' rings (an edge is in two rings, a loop edge twice in
    // one), linked without allocation; m_nStartAt and m_nEndAt tell which entry is which end's.
    // They lead the edge: a ring step reads them. The edge is not padded to whole cache lines:
    // the graphs that run side by side hold every edge of their input at once.
    LN m_Entries[2]{LN{this}, LN{this}};
    // The edge's own entry of the edge tree's lists: of the root's pending list while the edge is
    // queued (m_Queued), else of its tree node's list. It comes next, with what the
    // walks along those lists and over the graph read next: the nodes, count, region and flags.
    // A copy gets an entry of its own, on no list, and is not queued.
    struct OwnListEntry : LN {
        explicit OwnListEntry(CZandroEdge* e) : LN(e) {}
        OwnListEntry(const OwnListEntry&) : LN() {}
        OwnListEntry& operator=(const OwnListEntry&) { return *this; }
    } m_ListEntry{this};
    CZandroNode* m_pStart = nullptr;
    CZandroNode* m_pEnd = nullptr;
    int m_nCount = 1;
    int m_nRegion = kZandroRegionUnset;
    bool m_bCW = false;
    bool m_bArc = false;
    bool m_bMark = false;
    bool m_bOrder = false;
    bool m_bSplit = false;
    struct QueuedFlag {
        bool on = false;
        QueuedFlag() = default;
        QueuedFlag(const QueuedFlag&) {}
        QueuedFlag& operator=(const QueuedFlag&) { return *this; }
    } m_Queued;
    // Which of m_Entries each end's is, never the same one (see EntryAt): ReverseDir swaps them.
    // Only the edge's own entries join its nodes' rings.
    std::uint8_t m_nStartAt = kOffRing;
    std::uint8_t m_nEndAt = kOffRing;
    CZandroEdgeTree* m_pTreeNode = nullptr;
    // The geometry, read by the crossing and distance tests: the box first, which the scans
    // for crossings read of every edge they pass. The fuzzy box is the box grown by 10, worked
    // out where it is asked for, not kept. An arc's circle lives beside the edge, made and freed
    // with it (m_bArc tells which member holds); a line keeps only the x its centre had.
    CZandroRect m_Box;
    union {
        CZandroArcCircle* m_pArc;
        double m_dLineX = 0.0;
    };
    static const CZandroDPt s_NoCentre;
    unsigned m_nIndexId = ~0u;  // entry in the tree's edge index, checked against the entry
    unsigned m_nQueueAt = ~0u;  // place in the innermost left-edge queue, checked against it
};
// The graphs that run side by side hold every edge of their input at once.
static_assert(sizeof(CZandroEdge) <= 144);

// Certain where both directions are well clear of +x (so neither thousandth is 0 or 360000) and
// over 0.0023 degrees apart (so the thousandths differ, whatever atan2 rounds).
inline bool CZandroEdge::QuickOrder(double dx1, double dy1, double dx2, double dy2, bool& less, bool& close)
{
    auto clear = [](double dx, double dy) {
        return dx < 0.0 || (std::fabs(dy) > 2.0 && std::fabs(dy) >= dx * 1e-3);
    };
    if (!clear(dx1, dy1) || !clear(dx2, dy2))
        return false;
    const double cross = dx1 * dy2 - dy1 * dx2, dot = dx1 * dx2 + dy1 * dy2, c = std::fabs(cross);
    close = false;
    if (dot > 0.0) {
        // Tangents of 0.0023, 0.0999 and 0.1001 degrees.
        if (c <= 4e-5 * dot)
            return false;
        close = c < 1.7435e-3 * dot;
        if (!close && c <= 1.7472e-3 * dot)
            return false;
    }
    // The lower half-plane holds [180, 360); within one half the cross product decides.
    const bool low1 = dy1 < 0.0 || (dy1 == 0.0 && dx1 < 0.0), low2 = dy2 < 0.0 || (dy2 == 0.0 && dx2 < 0.0);
    less = low1 != low2 ? low2 : cross > 0.0;
    return true;
}
