#pragma once
// TZandroBoxTree: boxes with a value each, found again by the boxes they overlap. A box goes
// to the quarter that holds its middle (quarters are made on demand), as deep as that quarter
// grown by an eighth of its size on each side still holds it whole: a box that only crosses a
// quarter's middle line goes on down instead of staying high up, where every search would test
// it. A search visits the quarters whose grown box meets it and the boxes kept there; the order
// in which it meets them is not part of what it finds.
#include <climits>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "libs/polygon/ZandroPt.h"

template <class T>
class TZandroBoxTree {
public:
    explicit TZandroBoxTree(const CZandroRect& box) { m_Nodes.emplace_back().box = box; }
    TZandroBoxTree(const TZandroBoxTree&) = delete;
    TZandroBoxTree& operator=(const TZandroBoxTree&) = delete;

    void Insert(const CZandroRect& box, const T& value) { Place(m_Nodes.front(), {box, value}); }

    // fn(box, value) for every kept box that overlaps q (touching counts).
    template <class Fn>
    void Visit(const CZandroRect& q, Fn&& fn) const
    {
        // Each node taken off puts back at most four: the stack never holds more than three a
        // level above one.
        const Node* stack[3 * kMaxDepth + 4];
        int top = 0;
        stack[top++] = &m_Nodes.front();
        while (top > 0) {
            const Node* n = stack[--top];
            for (const Item& it : n->items)
                if (it.box.Intersect(q))
                    fn(it.box, it.value);
            for (int i = 0; i < 4; ++i)
                if (n->kids[i] && n->reach[i].Intersect(q))
                    stack[top++] = n->kids[i];
        }
    }

private:
    static constexpr int kMaxDepth = 20;
    static constexpr std::size_t kLeaf = 8;
    struct Item {
        CZandroRect box;
        T value;
    };
    struct Node {
        CZandroRect box;
        int depth = 0;
        bool split = false;  // a leaf keeps its items; a node hands them on where they fit
        Node* kids[4] = {};
        // The kids' quarters grown, which hold every box kept under them: tested here, so
        // that a search loads only the kids it enters.
        CZandroRect reach[4];
        std::vector<Item> items;
    };

    static CZandroRect Quarter(const CZandroRect& box, int i)
    {
        const long long mx = ((long long)box.minX + box.maxX) >> 1, my = ((long long)box.minY + box.maxY) >> 1;
        const int x0 = (i & 1) ? (int)(mx + 1) : box.minX, x1 = (i & 1) ? box.maxX : (int)mx;
        const int y0 = (i & 2) ? (int)(my + 1) : box.minY, y1 = (i & 2) ? box.maxY : (int)my;
        return CZandroRect(x0, y0, x1, y1);
    }
    static CZandroRect Grown(const CZandroRect& q)
    {
        const long long gx = ((long long)q.maxX - q.minX + 1) / 8, gy = ((long long)q.maxY - q.minY + 1) / 8;
        return CZandroRect(CZandroPt::SatInt(q.minX - gx), CZandroPt::SatInt(q.minY - gy), CZandroPt::SatInt(q.maxX + gx),
                           CZandroPt::SatInt(q.maxY + gy));
    }

    // Down from n to the deepest quarter it has that holds the item, or a leaf; a leaf that
    // grows past kLeaf items becomes a node and hands its items down to its quarters.
    void Place(Node& from, Item&& item)
    {
        Node* n = &from;
        const CZandroRect& box = item.box;
        // Twice the box's middle, against twice a quarter's middle line.
        const long long bx = (long long)box.minX + box.maxX, by = (long long)box.minY + box.maxY;
        while (n->split) {
            const long long mx = ((long long)n->box.minX + n->box.maxX) >> 1;
            const long long my = ((long long)n->box.minY + n->box.maxY) >> 1;
            const int into = (bx > 2 * mx ? 1 : 0) | (by > 2 * my ? 2 : 0);
            if (!n->kids[into]) {
                const CZandroRect q = Quarter(n->box, into);
                const CZandroRect reach = Grown(q);
                if (!reach.Contains(box))
                    break;
                Node& kid = m_Nodes.emplace_back();
                kid.box = q;
                kid.depth = n->depth + 1;
                n->kids[into] = &kid;
                n->reach[into] = reach;
            } else if (!n->reach[into].Contains(box)) {
                break;
            }
            n = n->kids[into];
        }
        n->items.push_back(std::move(item));
        if (!n->split && n->items.size() > kLeaf && n->depth < kMaxDepth && n->box.maxX > n->box.minX &&
            n->box.maxY > n->box.minY) {
            n->split = true;
            std::vector<Item> items;
            items.swap(n->items);
            for (Item& it : items)
                Place(*n, std::move(it));
        }
    }

    std::deque<Node> m_Nodes;  // the root first; kids point into it
};
