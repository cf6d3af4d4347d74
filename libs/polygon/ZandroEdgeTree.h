#pragma once
// CZandroEdgeTree: the quad-tree of one graph's edges. Each edge sits in the smallest tree
// node whose box holds the edge's box. A tree made to a depth holds its empty levels only in
// name: a node's four children are made when an edge first goes below it, and every walk and
// search behaves as over the whole empty levels. The root also keeps the pending list: edges still
// to be intersected with the graph (IntersectEdges). Typical use, on a root built over a
// box that holds every edge grown by 10:
//   queue edges (AddEdge), IntersectEdges, OrderNodeEdges on the node tree, seed and
//   compute regions, delete the unwanted edges (DeleteNonBoundaryEdges, ...), then take
//   LeftMost edges and ExtractBoundary until the tree is empty.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPEdgeList.h"

class CZandroPEdge;
class CZandroPEdgeList;
class CZandroLeftEdgeQueue;
class CZandroEdgeIndex;

class ZANDRO_API CZandroEdgeTree {
    ZANDRO_POOLED(CZandroEdgeTree)
public:
    using LN = CZandroEdge::LN;
    using EdgeList = TZandroList<CZandroEdge*>;

    CZandroEdgeTree();
    CZandroEdgeTree(const CZandroRect& box, CZandroEdgeTree* parent, CZandroNodeTree* nodes);
    CZandroEdgeTree(int depth, const CZandroRect& box, CZandroEdgeTree* parent, CZandroNodeTree* nodes);
    // Copies every field and shares the same edges in a new list (a snapshot).
    CZandroEdgeTree(const CZandroEdgeTree& o);
    CZandroEdgeTree& operator=(const CZandroEdgeTree& o);
    ~CZandroEdgeTree();
    void DeleteAll();
    void AddNodeTreePtr(CZandroNodeTree* nodes);
    CZandroNodeTree* GetNodeTree() const { return m_pNodeTree; }

    // ---- placement
    // The lists hold an edge by its own entry (CZandroEdge::HoldsListEntry), on one list at a
    // time; the entries handed in and out below are those, except the ones a copy's list made.
    // A placed duplicate leaves entry null.
    bool Add(CZandroEdge* e);
    bool AddNode(LN*& entry);
    void AddEdgeNoFracture(const CZandroPEdge* source);

    // ---- pending list (always the root's)
    void AddEdge(CZandroEdge* e);
    void AddEdge(LN* entry);
    void AddEdge(CZandroEdge* edges[]);  // up to 7, stops at the first null; queued slots are nulled
    // The queue itself, to read; edges join it only through AddEdge and leave it through
    // PopPending, DeleteEdge or the tree's own steps.
    EdgeList* GetEdgeList(bool create);
    CZandroEdge* PopPending();
    void DeleteEdge(CZandroEdge* e);
    CZandroEdgeTree* GetRoot() { return m_pRoot; }

    // ---- removal
    // The entry e was on this node's list by, now off it; null when e is not there (or queued).
    LN* Remove(CZandroEdge* e);
    // After the box of an edge of this node changed.
    void RefreshBox(const CZandroEdge* e);
    LN* FindAndRemove(CZandroEdge* e);
    LN* GetDupLN(const CZandroEdge* e) const;
    LN* GetRevDupLN(const CZandroEdge* e) const;

    // ---- queries
    CZandroRect GetBox() const { return m_Box; }
    void GetBox(CZandroRect& out) const { out = m_Box; }
    EdgeList& GetList() { return m_Edges; }
    bool IsRoot() const { return m_pParent == nullptr; }
    bool Contains(const CZandroRect& r) const { return m_Box.Contains(r); }
    bool Intersect(const CZandroRect& r) const { return m_Box.Intersect(r); }
    bool SegCross(const CZandroDPt& a, const CZandroDPt& b) const { return m_Box.SegX(a, b); }
    bool HasEdges() const;
    int NumEdges() const;
    bool AnyChildren() const { return m_pNE != nullptr; }
    CZandroEdgeTree* GetNE() const { return m_pNE; }
    CZandroEdgeTree* GetNW() const { return m_pNW; }
    CZandroEdgeTree* GetSE() const { return m_pSE; }
    CZandroEdgeTree* GetSW() const { return m_pSW; }
    LN* GetNextEdgeLN(const LN* ln) const { return ln ? m_Edges.GetNext(ln) : nullptr; }
    CZandroEdgeTree* GetTreeNodeContainingBox(const CZandroRect* r);
    void GetEdgesInBox(const CZandroRect* r, EdgeList& out);
    CZandroEdge* LeftMost();
    CZandroNode* LeftMostEdgeLeftNode();
    CZandroEdge* LeftMostNoRegionCnt();
    CZandroEdge* FindUnmarkedLeftEdge();
    CZandroEdge* ClosestEdgeToLeft(CZandroDPt& probe, const CZandroDPt& point);

    // ---- bulk edits by count and region
    void Delete0CntEdges();
    void DeleteNonBoundaryEdges();
    void DeleteNonIntersectBoundary();
    void DeleteNonLoopEdges();
    void DeleteNonSplitEdges();
    void DeleteNonXORBoundaryEdges();
    // Returns how many edges it reset (NumEdges).
    int ResetRegions();
    void ResetToBoundaryEdgeCount();
    void SetMarks(bool v);
    // SetMarks(false), listing the edges in the order the searches for the left-most edge meet
    // them (what a CZandroLeftEdgeCursor sorts): one walk where a walk's start needs both.
    void ClearMarksInSearchOrder(std::vector<CZandroEdge*>& out);
    // SetMarks(false) that also resets every edge's region (ResetRegions), listing the edges as
    // ClearMarksInSearchOrder does when out is given. On the root with nothing queued, the root
    // then knows every region unset (TakeRegionsUnset).
    void ClearMarksAndRegions(std::vector<CZandroEdge*>* out);
    // Has the root's next ClearMarksAndRegions first take out the edges of count 0, as
    // Delete0CntEdges would (node by node in that walk's order): one walk instead of two.
    void DropZeroCountsAtClear() { Root().dropZeroAtClear = true; }
    // Whether every edge's region is still unset since the root's ClearMarksAndRegions: true
    // once, for the region walk that would reset them all. The steps that set regions end it.
    bool TakeRegionsUnset()
    {
        const bool unset = Root().regionsUnset;
        Root().regionsUnset = false;
        return unset;
    }
    void ClearMarks() { SetMarks(false); }
    // Counts the tree's edges down from left, stopping at none left: false once it holds as many.
    bool FewerEdgesThan(long long& left) const;
    // The nodes down to some levels, whose own lists are read apart (own), and the subtrees below
    // them, each read whole (whole).
    void Parts(int levels, std::vector<CZandroEdgeTree*>& own, std::vector<CZandroEdgeTree*>& whole);
    void SetMarks() { SetMarks(true); }
    void ClearMark();
    // f(box, edge) for every edge in the order the searches for the left-most edge meet them:
    // a node's own list, then NW, SW, NE, SE (their west-first pruning loses nothing, as a west
    // box ends left of where the east box starts). The box is read from the node's slots.
    template <class F>
    void ForEachInSearchOrder(F&& f) const
    {
        for (const Slot& s : m_Slots)
            f(s.box, s.ln->Obj());
        if (AnyChildren()) {
            m_pNW->ForEachInSearchOrder(f);
            m_pSW->ForEachInSearchOrder(f);
            m_pNE->ForEachInSearchOrder(f);
            m_pSE->ForEachInSearchOrder(f);
        }
    }

    // ---- intersection and fracture
    bool IntersectEdges(bool dropZeroCount);
    bool AddEdgeWithIntersect(CZandroEdge*& e);
    bool IntersectToSelf(CZandroEdge*& e);
    // A node that comes to hold this many edges lists them in the root's edge index, where
    // IntersectEdges finds the ones near each pending edge instead of reading them all, with the
    // same results. Edges that cross quarter lines pile up in a few such nodes. Where the node's
    // strips already keep its edges apart (short edges along a quarter line), it waits until it
    // holds kAlwaysIndexedFrom.
    static constexpr std::size_t kIndexedFrom = 512;
    static constexpr std::size_t kAlwaysIndexedFrom = std::size_t{1} << 14;
    // An edge cut while more than this many edges near it are still to be tried is cut by all
    // of them at once (see CutThroughRest); one with fewer is queued again at its first cut.
    static constexpr std::size_t kCutThroughFrom = 256;
    void MergeNodes();
    // Lets the crowded nodes drop their strips (see m_pStrips), which only the crossing scans
    // read and every removal of an edge must shift: for when the edges are about to be taken
    // out. A node that fills up again makes them anew.
    void DropStrips();
    bool AddRoundEdgesWithIntersect(const CZandroDPt& centre, double radius, bool clockwise);

    // Seeds and computes the regions of every connected piece of a fractured, ordered graph:
    // each piece starts at the left end of its left-most edge, whose outside region is taken
    // from the nearest edge to its left (0 when there is none). Throws CZandroException
    // (stop icon, error entry) when the counts around a node do not agree.
    void SeedAndCalcRegions();

    // ---- boundary extraction, scan lists and fill lines
    // For a graph deleted whole once its loops are taken (set on the root): from LeaveEmptiedNodes
    // on, the bulk deletions (DeleteNonBoundaryEdges and the like) and ExtractBoundary leave the
    // nodes they empty in the node tree, which frees them with itself, instead of taking each
    // out of its leaf. The walk that takes the loops calls it once nothing searches the node tree.
    // While the root's queue hands out the loops' first edges and no edge has joined since it
    // sorted them, ExtractBoundary also leaves the edges it takes in their cells, off their nodes,
    // for the tree's deletion to free: the queue hears of each as of a removal, and nothing but
    // the queue reads the cells before the tree goes (a queue that must search fails instead).
    void GoesAfterItsLoops() { Root().leaveNodes = 1; }
    void LeaveEmptiedNodes()
    {
        if (Root().leaveNodes)
            Root().leaveNodes = 2;
    }
    CZandroPEdgeList* ExtractBoundary(CZandroEdge* e, bool skipIncoming, bool& complex);
    // ExtractBoundary's removal of a taken edge (see GoesAfterItsLoops).
    void TakeOut(CZandroEdge* e, bool inCells);
    CZandroPEdgeList* ExtractSplitBoundary(CZandroEdge* e, bool& complex);
    CZandroPEdgeList* ExtractUncleanBoundary(CZandroEdge* e, bool& reversed);
    void CreateScanList(CZandroEdge* scan, TZandroList<CZandroPt*>* out);
    void GenFillLinePtList(CZandroNodeTree& scanNodes, CZandroEdgeTree& scanTree, int x1, int x2, int y,
                           TZandroList<CZandroPt*>* out);
    void CopyCrossingData(int y, CZandroNodeTree* scanNodes, CZandroEdgeTree* scanTree);

    // ---- virtual edges
    void VirtualAddEdge(EdgeList* virtualEdges, const CZandroRect* box);

protected:
    CZandroRect QuadBox(int i) const;  // 0 NE, 1 NW, 2 SE, 3 SW
    CZandroRect GetNEBox() const { return QuadBox(0); }
    CZandroRect GetNWBox() const { return QuadBox(1); }
    CZandroRect GetSEBox() const { return QuadBox(2); }
    CZandroRect GetSWBox() const { return QuadBox(3); }
    void MakeSubTrees();
    // Children the node holds in name only (empty levels not made yet).
    bool HasNamedChildren() const { return m_pNE == nullptr && m_nDepth >= 1; }
    // Makes the named children (empty), as the levels below would have been.
    void MakeNamedChildren();
    // The quarter that holds r whole, or -1.
    int QuadHolding(const CZandroRect& r) const;
    CZandroEdgeTree* Child(int i) const { return i == 0 ? m_pNE : i == 1 ? m_pNW : i == 2 ? m_pSE : m_pSW; }
    void DestroyChildren();
    void DeleteDuplciate(CZandroEdge* e, CZandroEdge& keep, bool reversed);
    bool DeleteIfDuplciate(CZandroEdge* e);
    template <class Keep>
    void DeleteEdgesWhere(Keep keep);
    // DeleteEdgesWhere for this node's own list.
    template <class Keep>
    void DeleteOwnEdgesWhere(Keep keep);
    void ClearMarksAndRegionsBelow(std::vector<CZandroEdge*>* out, bool dropZeroCount);
    CZandroEdge* LeftMostImpl(int mode, bool& found);
    bool CollapseTriangle(CZandroNode* nodes[3]);
    bool IsSmallTriangle(CZandroEdge* const a[], CZandroEdge* const b[], CZandroNode* nodes[3]);
    void MergeTriangle(CZandroNode* nodes[3]);
    CZandroNode* GetCommonNode();
    bool LoadArray(int& m1, CZandroPt record[]);
    bool Check0ToN(int& state, int& m1, CZandroPt A[], CZandroPt B[]);
    bool Fix0ToN(const CZandroPt& p);
    void Resolve2EdgeFlipFlop();
    void Resolve3EdgeFlipFlop();
    LN* GetNextUncleanEdge(CZandroEdge* c, CZandroEdge*& next, bool& reversed);
    // f (the edge of ln, in this node) against e, as the search meets it: both are cut where they
    // meet, the pieces queued. slot is ln's place in m_Slots (npos: look it up when needed).
    // With keep, e's pieces (e first, then along e) are also listed there (kFracPieces) unless
    // a small triangle was merged (kFracMerged).
    enum { kFracCut = 1, kFracLeft = 2, kFracPieces = 4, kFracMerged = 8 };
    int FractureWith(CZandroEdge*& e, LN* ln, std::size_t slot, CZandroEdge** keep = nullptr);
    // FractureWith's cut, once Intersect found a node off an end of e or f (and cleared the
    // found nodes' marks).
    [[gnu::noinline]] int CutAt(CZandroEdge*& e, LN* ln, std::size_t slot, CZandroEdge** keep,
                                CZandroNode* const found[6]);
    // IntersectToSelf from slot first on (the first candidate, or 0 with strips), eBox e's box.
    // near is eBox grown by 10 (Grown).
    bool CrossSlots(CZandroEdge*& e, const CZandroRect& eBox, const CZandroRect& near, std::size_t first);
    // The first slot at or after i whose box meets near.
    std::size_t NextNearSlot(const CZandroRect& near, std::size_t i) const;
    // The first child from quarter from on whose box meets grown (a box grown by 10 that meets
    // this node's box).
    CZandroEdgeTree* NearChild(const CZandroRect& grown, int from) const;
    int ChildIndex(const CZandroEdgeTree* c) const;
    void SetSplit();  // m_SplitX/Y from m_Box
    // AddEdgeWithIntersect at a root with an index: the same edges in the same order.
    bool AddEdgeWithIntersectIndexed(CZandroEdge*& e);
    struct NearEdge {
        std::uint64_t p0, p1;
        int level;
        std::uint64_t order;
        CZandroEdgeTree* node;
        LN* ln;
    };
    // Cuts the (queued) pieces of an edge, listed in keep by FractureWith, by the candidates
    // after the one that cut it. Each piece is still tried once more from the queue, but then
    // against the few edges near it, so an edge crossing k others costs about k, not k^2.
    void CutThroughRest(const CZandroEdge* const keep[], std::vector<NearEdge>& cands, std::size_t next);
    // A line edge's reach: a node whose box lies far beyond it on one side, or past one of its
    // ends, holds only edges surely apart from it (a slanted line's box meets every node of a
    // star's ring, the line itself only a few).
    struct LineReach {
        double ax = 0.0, ay = 0.0, dx = 0.0, dy = 0.0, ll = 0.0, gap = 0.0;
        bool line = false;
        explicit LineReach(const CZandroEdge& e);
        bool Beyond(const CZandroRect& b) const;
    };
    // The edges of the nodes outside the index that the search for e would try.
    void GatherNear(const CZandroEdge& e, const CZandroRect& eBox, const CZandroRect& eFuzzy,
                    const LineReach& reach, std::vector<NearEdge>& out);
    void ListInIndex();
    // Where e sits in m_Slots of a listed node (m_Slots.size() when it is not there).
    std::size_t IndexedSlot(const CZandroEdge* e) const;
    void SetChildOrder(CZandroEdgeTree* child, int quarter) const;
    LN* GetDupLNScan(const CZandroEdge* e) const;
    LN* GetRevDupLNScan(const CZandroEdge* e) const;
    LN* GetDupLNIndexed(const CZandroEdge* e, bool reversed) const;
    // m_Slots follows m_Edges entry for entry.
    void SlotAppend(LN* ln);
    // SlotAppend's index and strips, and the switch to them once the node holds many slots.
    [[gnu::noinline]] void SlotAppended(LN* ln);
    // Room for more slots: kFirstSlots at first, then kLeafSlots, then twice as many (as
    // push_back grows).
    [[gnu::noinline]] void SlotsGrow();
    void SlotErase(const LN* ln);
    void SlotEraseAt(std::size_t i);
    // Takes entry (holding e) out of the slots, at slot when it sits there, and out of the list.
    void TakeOutEntry(LN* entry, std::size_t slot, const CZandroEdge* e);
    // entry (unlinked) takes old's place in this node.
    void ReplaceEntry(LN* old, LN* entry);
    // e's own entry when e is on this node's list by it, else null.
    const LN* OwnEntryHere(const CZandroEdge* e) const
    {
        return e->m_pTreeNode == this && !e->m_Queued.on && e->m_ListEntry.m_pNext ? &e->m_ListEntry : nullptr;
    }
    void SlotRefreshAt(std::size_t i, const CZandroEdge* e);
    void SlotsClear();
    void SlotsRebuild();
    bool SlotsMatch() const;
    // The strips of the node's box that r's x and y ranges reach.
    void StripRange(const CZandroRect& r, int& x0, int& x1, int& y0, int& y1) const;
    void StripsBuild();
    void StripsSet(std::size_t i);
    void StripsClearBit(std::size_t i);
    // The first slot at or after i whose fuzzy box reaches the given strips (m_Slots.size() when none).
    std::size_t StripsNext(std::size_t i, int x0, int x1, int y0, int y1) const;
    bool StripsMatchAt(std::size_t i) const;
    // ClosestEdgeToLeft over every node the probe's line meets, in the tree's order.
    CZandroEdge* ClosestEdgeToLeftScan(CZandroDPt& probe, const CZandroDPt& point);
    // The same answer found from the line's right end, where it can be (see ClosestEdgeToLeft).
    struct LeftSearch;
    bool ClosestEdgeToLeftNear(LeftSearch& s) const;
    // Tell the root's queue (if a walk holds one) that an edge left or joined the tree.
    void NoteRemoved(const CZandroEdge* e);
    void NoteAdded();
    friend class CZandroLeftEdgeQueue;

    // The node's edges again, in list order, each with its box: the scans for crossings and
    // for the nearest edge to the left read these one after another instead of visiting every
    // edge. An edge's fuzzy box is its box grown by 10, saturated, so a slot's fuzzy box meets a
    // box exactly when the slot's box meets that box grown by 10: the scans grow the asking box
    // once instead of keeping the fuzzy box in every slot.
    struct Slot {
        Slot(const CZandroRect& b, LN* l) : box(b), ln(l) {}
        CZandroRect box;
        LN* ln;
    };
    static CZandroRect Grown(const CZandroRect& b)
    {
        CZandroRect f;
        f.SetExpanded(b, 10);
        return f;
    }
    static constexpr std::size_t kFirstSlots = 8;
    // Room for the edges of a node without children, which splits when a twelfth comes.
    static constexpr std::size_t kLeafSlots = 12;
    // A node's first kFirstSlots slots, and the kLeafSlots it grows to, come from two pools of
    // such arrays, longer arrays from the heap: most nodes hold a few edges, and a graph makes
    // and drops many nodes.
    static bool PooledSlots(std::size_t n) { return n == kFirstSlots || n == kLeafSlots; }
    static void* FirstSlotsAlloc(std::size_t n);
    static void FirstSlotsFree(void* p, std::size_t n);
    template <class T>
    struct SlotAlloc {
        using value_type = T;
        SlotAlloc() noexcept = default;
        template <class U>
        SlotAlloc(const SlotAlloc<U>&) noexcept
        {
        }
        T* allocate(std::size_t n)
        {
            if constexpr (std::is_same_v<T, Slot>)
                if (PooledSlots(n))
                    return static_cast<T*>(FirstSlotsAlloc(n));
            return std::allocator<T>().allocate(n);
        }
        void deallocate(T* p, std::size_t n)
        {
            if constexpr (std::is_same_v<T, Slot>)
                if (PooledSlots(n))
                    return FirstSlotsFree(p, n);
            std::allocator<T>().deallocate(p, n);
        }
        template <class U>
        bool operator==(const SlotAlloc<U>&) const noexcept
        {
            return true;
        }
    };
    // The slots in list order, with room kept before the first: a removal moves the shorter side
    // of the row, so that edges taken from either end of a crowded node (a loop walked in the
    // order its edges were listed) move none of the others. The room before the first slot is
    // given back once it outgrows the slots, and before the row grows.
    class SlotRow {
    public:
        std::size_t size() const { return m_v.size() - m_head; }
        bool empty() const { return m_v.size() == m_head; }
        std::size_t capacity() const { return m_v.capacity() - m_head; }
        Slot* data() { return m_v.data() + m_head; }
        const Slot* data() const { return m_v.data() + m_head; }
        Slot* begin() { return data(); }
        Slot* end() { return m_v.data() + m_v.size(); }
        const Slot* begin() const { return data(); }
        const Slot* end() const { return m_v.data() + m_v.size(); }
        Slot& operator[](std::size_t i) { return m_v[m_head + i]; }
        const Slot& operator[](std::size_t i) const { return m_v[m_head + i]; }
        template <class... A>
        void emplace_back(A&&... a)
        {
            m_v.emplace_back(std::forward<A>(a)...);
        }
        void reserve(std::size_t n)
        {
            Compact();
            m_v.reserve(n);
        }
        void clear()
        {
            m_v.clear();
            m_head = 0;
        }
        void EraseAt(std::size_t i)
        {
            if (i < size() / 2) {
                Slot* first = data();
                std::move_backward(first, first + i, first + i + 1);
                ++m_head;
                if (m_head > size())
                    Compact();
            } else {
                m_v.erase(m_v.begin() + (std::ptrdiff_t)(m_head + i));
            }
        }
        // Keeps the first n slots.
        void Truncate(std::size_t n) { m_v.erase(m_v.begin() + (std::ptrdiff_t)(m_head + n), m_v.end()); }

    private:
        void Compact()
        {
            if (m_head == 0)
                return;
            m_v.erase(m_v.begin(), m_v.begin() + (std::ptrdiff_t)m_head);
            m_head = 0;
        }
        std::vector<Slot, SlotAlloc<Slot>> m_v;
        std::size_t m_head = 0;
    };
    void SlotHullAdd(const CZandroRect& fuzzy);
    bool SlotsMayMeet(const CZandroRect& box) const
    {
        return m_SlotHull[0].Intersect(box) || m_SlotHull[1].Intersect(box);
    }
    // A node with many slots also keeps, for each of kStrips columns and rows of its box, one
    // bit a slot: whether the slot's fuzzy box reaches that column (row). Edges across a quarter
    // line pile up in a few nodes; a crossing scan there reads only the slots set in the columns
    // and rows the edge's box covers, still in slot order. Word w of row r is at w * 2 * kStrips
    // + r (rows kStrips.. are the y strips). Few nodes have them: they are kept apart, the node
    // holding only the pointer (null while there are none).
    static constexpr int kStrips = 32;
    static constexpr std::size_t kStripsFrom = 64;
    struct Strips {
        std::vector<std::uint64_t> bits;
        std::size_t words = 0;  // per row
        std::uint64_t perX = 0, perY = 0;  // strips per unit, 32.32 fixed point
        std::size_t indexCheck = 0;  // slots at which to ask again whether the index pays
    };
    bool IndexPays();
    // A crowded node's slots in the order of their boxes' left ends, each with the right-most
    // right end of the slots up to it: the search for the nearest edge to the left reads such a
    // node from the point leftwards and stops where nothing further left reaches the best
    // crossing. Edges along a quarter line otherwise make every search read all of them. Made on
    // demand, dropped whenever the slots change.
    static constexpr std::size_t kLeftOrderFrom = 64;
    struct LeftOrder {
        std::vector<std::uint32_t> at;  // slot indices
        std::vector<int> minX;          // their boxes' left ends, ascending
        std::vector<int> reach;         // the largest right end up to here
    };
    // Threads that search one tree at once may each make it: the first one kept stays.
    struct LeftOrderCache {
        std::atomic<LeftOrder*> p{nullptr};
        LeftOrderCache() = default;
        LeftOrderCache(const LeftOrderCache&) {}
        LeftOrderCache& operator=(const LeftOrderCache&)
        {
            reset();
            return *this;
        }
        ~LeftOrderCache() { delete p.load(); }
        void reset() { delete p.exchange(nullptr); }
    };
    const LeftOrder& LeftOrderOf() const;
    void CountEdges(int d) { Root().edgeTotal += d; }

    // The fields, those every walk of the tree reads first: a node's first line holds its
    // children, its list and its search flags, the next its slots and box.
    alignas(64) CZandroEdgeTree* m_pNE = nullptr;
    CZandroEdgeTree* m_pNW = nullptr;
    CZandroEdgeTree* m_pSE = nullptr;
    CZandroEdgeTree* m_pSW = nullptr;
    EdgeList m_Edges;
    CZandroEdgeTree* m_pRoot = this;  // the parents' last, kept: many steps ask for it
    bool m_bSearched : 1 = false;
    bool m_bNamedSearched : 1 = false;
    // Whether this node or one below may hold strips: DropStrips goes down only there.
    bool m_bStripsBelow : 1 = false;
    // Whether the node's edges are listed in the root's edge index (see Index).
    bool m_bListed : 1 = false;
    // Levels below the root: integer boxes end within 64.
    std::int8_t m_nLevel = 0;
    // The empty levels still to be made below this node: children of depth m_nChildDepth, each
    // searched (m_bSearched) as m_bNamedSearched says.
    std::int16_t m_nDepth = 0;
    std::int16_t m_nChildDepth = 0;
    SlotRow m_Slots;
    std::unique_ptr<Strips> m_pStrips;
    mutable LeftOrderCache m_pLeftOrder;
    CZandroRect m_Box;
    CZandroNodeTree* m_pNodeTree = nullptr;
    // Boxes holding every slot's fuzzy box: [0] those across the node's upright middle line,
    // [1] the rest. They grow with the slots and shrink only when the slots are cleared, so a
    // box that meets neither meets no slot. Edges kept above the leaves lie across a middle
    // line, and an edge far from both lines is spared the scan of the node's slots.
    CZandroRect m_SlotHull[2] = {CZandroRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN),
                                 CZandroRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN)};
    // Where QuadBox splits m_Box, kept from when the box was set: x at or under m_SplitX is
    // west, over it east (placing an edge asks for the quarters often).
    int m_SplitX = 0;
    int m_SplitY = 0;
    CZandroEdgeTree* m_pParent = nullptr;
    // This node's place in the search order: two bits a level from the root.
    std::uint64_t m_Path[2] = {0, 0};
    // What only a root keeps, apart: a graph has one root and thousands of nodes.
    struct RootPart {
        EdgeList* pending = nullptr;
        CZandroLeftEdgeQueue* queue = nullptr;
        CZandroEdgeIndex* ownIndex = nullptr;
        int leaveNodes = 0;  // 1 asked, 2 from now on
        // How many edges the lists of the whole tree hold, kept as they join and leave, so
        // NumEdges need not walk the tree. A copy shares lists it does not count: it walks.
        int edgeTotal = 0;
        bool totalKept = true;
        bool takenInCells = false;  // ExtractBoundary left an edge in its cell
        bool regionsUnset = false;  // see TakeRegionsUnset
        bool dropZeroAtClear = false;  // see DropZeroCountsAtClear
    };
    std::unique_ptr<RootPart> m_pRootPart;  // the root's only
    RootPart& Root() const { return *m_pRoot->m_pRootPart; }
    // The root's edge index when this node's edges are listed there.
    CZandroEdgeIndex* Index() const { return m_bListed ? Root().ownIndex : nullptr; }
};

// While one lives on this thread, the intersection step (on this thread and the threads of the
// steps it starts) queues the pieces of a cut edge at once and tries them again against every
// edge near them, one cut at a time, as it did before it cut an edge through all its crossings.
// The polygons agree; the tests compare the two.
class ZANDRO_API CZandroRequeueCutPieces {
public:
    CZandroRequeueCutPieces();
    ~CZandroRequeueCutPieces();
    CZandroRequeueCutPieces(const CZandroRequeueCutPieces&) = delete;
    CZandroRequeueCutPieces& operator=(const CZandroRequeueCutPieces&) = delete;
    static bool Active();
};

// Hands out a tree's edges that are still to be visited in the order repeated tree searches
// pick them (left end by x then y; of equal ends the one the search meets last):
// FindUnmarkedLeftEdge for Skip::Marked, LeftMostNoRegionCnt for Skip::RegionSet. It holds
// for a walk in which edges only get marked (or their regions set): none added, removed,
// moved, unmarked or reset. The order is sorted once, so a whole walk costs n log n instead
// of one tree search per pick.
class ZANDRO_API CZandroLeftEdgeCursor {
public:
    enum class Skip { Marked, RegionSet };
    explicit CZandroLeftEdgeCursor(CZandroEdgeTree& tree, Skip skip = Skip::Marked);
    // The edges of a tree as ClearMarksInSearchOrder lists them, the tree unchanged since.
    CZandroLeftEdgeCursor(std::vector<CZandroEdge*> met, Skip skip);
    // The queue's order as it stands, for a walk before the queue's own.
    CZandroLeftEdgeCursor(const CZandroLeftEdgeQueue& queue, Skip skip);
    CZandroEdge* Next();

private:
    std::vector<CZandroEdge*> m_Order;
    std::size_t m_Pos = 0;
    Skip m_Skip;
};

// Hands out what repeated LeftMost() searches would, for walks that take edges out of the
// tree (boundary extraction): the order is sorted once and the tree reports every edge it
// loses while the queue lives. An edge added to the tree meanwhile ends the sorted order;
// the tree search answers from then on.
class ZANDRO_API CZandroLeftEdgeQueue {
public:
    explicit CZandroLeftEdgeQueue(CZandroEdgeTree& tree);
    ~CZandroLeftEdgeQueue();
    CZandroLeftEdgeQueue(const CZandroLeftEdgeQueue&) = delete;
    CZandroLeftEdgeQueue& operator=(const CZandroLeftEdgeQueue&) = delete;
    CZandroEdge* Next();
    // An edge was added since the order was sorted: Next asks the tree.
    bool IsStale() const { return m_bStale; }

private:
    friend class CZandroEdgeTree;
    friend class CZandroLeftEdgeCursor;
    void Removed(const CZandroEdge* e);
    void Added() { m_bStale = true; }
    // An inner queue takes over the edges' places: this one finds its edges by search.
    void KeepOwnPlaces();

    CZandroEdgeTree& m_Root;
    CZandroLeftEdgeQueue* m_pOuter;  // a walk inside a walk on the same tree
    std::vector<CZandroEdge*> m_Order;
    // Sorted by edge, only once an inner queue holds the edges' places.
    std::vector<std::pair<const CZandroEdge*, std::size_t>> m_At;
    std::size_t m_Pos = 0;
    bool m_bStale = false;
    bool m_bOwnPlaces = false;
};
