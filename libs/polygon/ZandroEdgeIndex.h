#pragma once
// CZandroEdgeIndex: which edges of an edge tree may come near an edge. A quad-tree node keeps an
// edge that crosses its quarter lines itself, so long edges and big arcs (concentric rings) pile
// up near the root and every insertion would scan them all. The index lists each edge in every
// grid cell its curve passes, grown by kMargin (far beyond the fracture tolerance of 10), on a grid
// level fitted to the edge's size; a query walks the cells the asking edge passes on each level.
// An edge whose curve comes within kMargin of the asking edge is always among the answers; others
// may be too. The edge tree keeps it in step with its nodes' lists: each entry knows its tree node,
// list entry and an order number that grows along the node's list.
// A line that would join cells already crowded (the spikes of a star, the spokes of a wheel: long
// edges whose cells all meet, a few thousand units apart) goes instead into a hierarchy of
// oriented boxes over the order of listing, where neighbours in that order lie side by side and
// a query only opens the boxes that come within the margin.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "libs/polygon/ZandroEdge.h"

class CZandroEdgeTree;

class ZANDRO_API CZandroEdgeIndex {
public:
    using LN = CZandroEdge::LN;
    static constexpr double kMargin = 32.0;

    struct Entry {
        CZandroEdge* edge = nullptr;
        CZandroEdgeTree* node = nullptr;
        LN* ln = nullptr;
        std::uint64_t seq = 0;  // order within the node's list
        CZandroRect fuzzy;
        std::uint32_t gen = 0;  // changes whenever the entry's cells are dropped
        std::uint32_t stamp = 0;  // last query that returned it
        std::uint32_t levelPos = 0;
        std::uint32_t links = 0;  // cells listed
        int level = -1;  // -1: not listed in the cells
        bool inBoxes = false;  // listed in the box hierarchy instead
    };

    explicit CZandroEdgeIndex(const CZandroRect& box);
    CZandroEdgeIndex(const CZandroEdgeIndex&) = delete;
    CZandroEdgeIndex& operator=(const CZandroEdgeIndex&) = delete;

    // Lists e (at the end of node's order), or moves it there when it is listed already; the
    // cells stay when only the place changes.
    void Insert(CZandroEdge* e, CZandroEdgeTree* node, LN* ln);
    void Erase(const CZandroEdge* e);
    // After e's geometry changed.
    void Refresh(CZandroEdge* e);
    // The list entry of from now holds to.
    void Rebind(CZandroEdge* from, CZandroEdge* to);
    const Entry* Find(const CZandroEdge* e) const;
    // Every listed edge that may come within kMargin of e, each once, in no order.
    void Query(const CZandroEdge& e, std::vector<const Entry*>& out);
    std::size_t Size() const { return m_nLive; }

private:
    struct Link {
        std::uint32_t id;
        std::uint32_t gen;
        std::uint32_t next;
    };
    struct Piece {
        double x0, y0, x1, y1;
    };
    // A rectangle along the unit axis (ux, uy): a over the axis, b across it.
    struct OBox {
        double ux, uy, a0, a1, b0, b1;
    };
    // Hierarchy node: a leaf (left == kNil) holds one listed line.
    struct BoxNode {
        OBox box;
        std::uint32_t left, right;
        std::uint32_t id, gen;
        std::uint32_t size;  // leaves below
    };
    static constexpr std::uint32_t kNil = 0xffffffffu;
    static constexpr int kMaxLevel = 24;

    // The edge's curve as boxes, each at most about one cell of the level wide.
    void Pieces(const CZandroEdge& e, int level, double grow, std::vector<Piece>& out) const;
    int LevelFor(const CZandroEdge& e) const;
    double CellSize(int level) const { return m_dSize[level]; }
    void CellRange(const Piece& p, int level, long long& cx0, long long& cy0, long long& cx1, long long& cy1) const;
    std::uint64_t CellKey(int level, long long cx, long long cy) const
    {
        return ((std::uint64_t)level << 56) | ((std::uint64_t)cx << 28) | (std::uint64_t)cy;
    }
    // The cell's slot, or kNoSlot when it has none.
    std::size_t FindCell(std::uint64_t key) const;
    std::size_t CellHead(std::uint64_t key);
    static constexpr std::size_t kNoSlot = ~std::size_t(0);
    void GrowCells();
    void List(std::uint32_t id);
    void Unlist(std::uint32_t id);
    void Compact();
    bool Crowded() const;
    void BoxList(std::uint32_t id);
    void BoxAddLeaf(const BoxNode& leaf);
    void BoxRebuild();
    template <class Take>
    void BoxQuery(const CZandroEdge& e, Take&& take);
    std::uint32_t IdOf(const CZandroEdge* e) const;

    double m_dX0, m_dY0;
    double m_dSize[kMaxLevel + 1];
    double m_dInv[kMaxLevel + 1];
    long long m_nCells[kMaxLevel + 1];
    int m_nLevels = 1;
    std::vector<Entry> m_Entries;
    std::vector<std::uint32_t> m_Free;
    std::vector<std::uint32_t> m_Level[kMaxLevel + 1];
    std::vector<Link> m_Links;
    std::uint32_t m_nFreeLink = kNil;
    std::size_t m_nLiveLinks = 0, m_nUsedLinks = 0;
    std::vector<std::uint64_t> m_CellKeys;
    std::vector<std::uint32_t> m_CellHeads;
    std::vector<std::uint32_t> m_CellLinks;  // links in the cell's chain, stale ones too
    std::vector<BoxNode> m_Boxes;
    std::vector<std::uint32_t> m_BoxRoots;  // a forest, larger trees first
    std::size_t m_nBoxLive = 0, m_nBoxDead = 0;
    std::size_t m_nCellCount = 0;
    std::size_t m_nLive = 0;
    std::uint64_t m_nSeq = 0;
    std::uint32_t m_nStamp = 0;
    std::vector<Piece> m_Scratch;
    std::vector<std::uint32_t> m_BoxStack;
    std::vector<std::uint64_t> m_Keys;
};

// While one lives on this thread, edge trees made on it (and on the threads of the steps it
// starts) search their nodes' lists instead of an index. The results are the same either way;
// the tests compare the two.
class ZANDRO_API CZandroNoEdgeIndex {
public:
    CZandroNoEdgeIndex();
    ~CZandroNoEdgeIndex();
    CZandroNoEdgeIndex(const CZandroNoEdgeIndex&) = delete;
    CZandroNoEdgeIndex& operator=(const CZandroNoEdgeIndex&) = delete;
    static bool Active();
};
