#pragma once
// CZandroContourIndex: where a loop taken from the graph belongs when it turns out to be a
// void. The loops come out left-most first, so the polygon holding a void already exists;
// the index finds it among the boxes of the outlines and voids found so far instead of
// testing every polygon of the list (and every void of the one that holds it).
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "libs/polygon/ZandroBoxTree.h"
#include "libs/polygon/ZandroPt.h"

class CZandroPoly;
class CZandroPEdge;
class CZandroPEdgeList;

class CZandroContourIndex {
public:
    explicit CZandroContourIndex(const CZandroRect& box) : m_Tree(box) {}
    ~CZandroContourIndex();
    CZandroContourIndex(const CZandroContourIndex&) = delete;
    CZandroContourIndex& operator=(const CZandroContourIndex&) = delete;

    // A polygon added after every one before it (its outline and the voids it has now).
    void AddPoly(CZandroPoly* p);
    void AddVoid(CZandroPoly* p, const CZandroPEdgeList* v);
    // The first polygon, in the order added, whose outline box holds c's box (10 of slack on
    // each side) and which holds the middle of c's first edge outside its voids. Several threads
    // may look at once while nothing is added.
    CZandroPoly* FindContaining(const CZandroPEdgeList* c) const;
    // For a void FindContaining places nowhere: the loop clean-up refits arcs within 10, which
    // can carry a void that close to its outline over it where the middle of its first edge
    // lies. The first polygon whose outline box holds c's box (20 of slack) and which holds more
    // of c's edge starts and middles, outside its voids, than any other; null when none holds one.
    CZandroPoly* FindMostlyContaining(const CZandroPEdgeList* c) const;

private:
    struct Rows;
    // A large contour's rows, made by the first thread that asks and read without a lock after.
    struct RowsSlot {
        std::atomic<const Rows*> rows{nullptr};
    };
    struct Entry {
        CZandroPoly* poly;
        const CZandroPEdgeList* contour;
        RowsSlot* rows;  // for a contour of many edges
        std::uint32_t seq;  // the polygon's place in the order added
        bool isVoid;
    };

    // A large contour's edges by rows of y, made when a void is first looked for in it, so
    // that a void is not ray-cast against the whole outline or void.
    struct Rows {
        int minY = 0;
        double height = 1.0;
        // Row r holds edges[start[r]] up to edges[start[r + 1]], in the outline's order: two
        // arrays, not a heap block a row.
        std::vector<size_t> start;
        std::vector<const CZandroPEdge*> edges;
    };
    class Found;
    RowsSlot* RowsFor(const CZandroPEdgeList* c);
    const Rows* RowsOf(const Entry& e) const;
    // Where p lies against e's contour, as CZandroPEdgeList::PointIn says, over its rows when
    // it has them.
    Zandro_SIDE SideOf(const Entry& e, const CZandroPt& p) const;
    static std::unique_ptr<Rows> MakeRows(const CZandroPEdgeList* contour);

    TZandroBoxTree<Entry> m_Tree;
    std::deque<RowsSlot> m_Rows;  // kept in place, so entries point into it
    std::uint32_t m_nNext = 0;
    std::unordered_map<const CZandroPoly*, std::uint32_t> m_Seq;
};
