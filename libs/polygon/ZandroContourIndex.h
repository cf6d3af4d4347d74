#pragma once
// CZandroContourIndex: where a loop taken from the graph belongs when it turns out to be a
// void. The loops come out left-most first, so the polygon holding a void already exists;
// the index finds it among the boxes of the outlines and voids found so far instead of
// testing every polygon of the list (and every void of the one that holds it).
#include <cstdint>
#include <unordered_map>

#include "libs/polygon/ZandroBoxTree.h"

class CZandroPoly;
class CZandroPEdgeList;

class CZandroContourIndex {
public:
    explicit CZandroContourIndex(const CZandroRect& box) : m_Tree(box) {}

    // A polygon added after every one before it (its outline and the voids it has now).
    void AddPoly(CZandroPoly* p);
    void AddVoid(CZandroPoly* p, const CZandroPEdgeList* v);
    // The first polygon, in the order added, whose outline box holds c's box (10 of slack on
    // each side) and which holds the middle of c's first edge outside its voids.
    CZandroPoly* FindContaining(const CZandroPEdgeList* c) const;

private:
    struct Entry {
        CZandroPoly* poly;
        const CZandroPEdgeList* contour;
        std::uint32_t seq;  // the polygon's place in the order added
        bool isVoid;
    };

    TZandroBoxTree<Entry> m_Tree;
    std::uint32_t m_nNext = 0;
    std::unordered_map<const CZandroPoly*, std::uint32_t> m_Seq;
};
