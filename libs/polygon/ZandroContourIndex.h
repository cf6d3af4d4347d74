#pragma once
// CZandroContourIndex: where a loop taken from the graph belongs when it turns out to be a
// void. The loops come out left-most first, so the polygon holding a void already exists;
// the index finds it among the boxes of the outlines and voids found so far instead of
// testing every polygon of the list (and every void of the one that holds it).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "libs/polygon/ZandroBoxTree.h"
#include "libs/polygon/ZandroPt.h"
#include "libs/polygon/ZandroApi.h"

class CZandroPoly;
class CZandroPEdge;
class CZandroPEdgeList;

// A large contour's edges by rows of y, and a row of many edges cut again in x, so that a point
// is not ray-cast against the whole contour: where it lies, as CZandroPEdgeList::PointIn says.
class ZANDRO_API CZandroContourRows {
public:
    static std::unique_ptr<CZandroContourRows> Make(const CZandroPEdgeList& contour);
    Zandro_SIDE Side(const CZandroPEdgeList& contour, const CZandroPt& p) const;

private:
    // A row's edges by columns of x: those whose box or circle, grown by 10, reaches the column,
    // and for the edges wholly right of it the crossings their chords add, by y (the winding
    // the ray to the right gains up to and including each y).
    struct Columns {
        double x0 = 0.0, width = 1.0;
        std::vector<std::uint32_t> start, stepStart;
        std::vector<const CZandroPEdge*> edges;
        std::vector<int> stepY, stepSum;
    };
    void MakeColumns(size_t row, const CZandroRect& box);

    int m_nMinY = 0;
    double m_dHeight = 1.0;
    // Row r holds m_Edges[m_Start[r]] up to m_Edges[m_Start[r + 1]], in the outline's order: two
    // arrays, not a heap block a row.
    std::vector<size_t> m_Start;
    std::vector<const CZandroPEdge*> m_Edges;
    std::vector<std::unique_ptr<Columns>> m_Columns;  // per row, null for a short row
};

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
    // Whether a polygon that among picks holds p inside its outline (or on it) and outside its
    // voids. Several threads may look at once while nothing is added.
    bool AnyHolds(const CZandroPt& p, const std::function<bool(const CZandroPoly*)>& among) const;

private:
    using Rows = CZandroContourRows;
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

    class Found;
    RowsSlot* RowsFor(const CZandroPEdgeList* c);
    const Rows* RowsOf(const Entry& e) const;
    // Where p lies against e's contour, as CZandroPEdgeList::PointIn says, over its rows when
    // it has them.
    Zandro_SIDE SideOf(const Entry& e, const CZandroPt& p) const;
    // Whether p lies in the outline and in none of its polygon's voids among `voids`.
    bool HoldsOutsideItsVoids(const Entry& outline, Found& voids, const CZandroPt& p) const;

    TZandroBoxTree<Entry> m_Tree;
    std::deque<RowsSlot> m_Rows;  // kept in place, so entries point into it
    std::uint32_t m_nNext = 0;
    std::unordered_map<const CZandroPoly*, std::uint32_t> m_Seq;
};
