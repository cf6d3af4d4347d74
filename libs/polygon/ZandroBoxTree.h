#pragma once
// TZandroBoxTree: boxes with a value each, found again by the boxes they overlap. A box sits
// in the deepest quarter that holds it whole (quarters are made on demand), so a search
// visits the quarters along its way and the boxes kept there.
#include <memory>
#include <vector>

#include "libs/polygon/ZandroPt.h"

template <class T>
class TZandroBoxTree {
public:
    explicit TZandroBoxTree(const CZandroRect& box) { m_Root.box = box; }

    void Insert(const CZandroRect& box, const T& value)
    {
        Node* n = &m_Root;
        while (n->depth < kMaxDepth && n->box.maxX > n->box.minX && n->box.maxY > n->box.minY) {
            int into = -1;
            for (int i = 0; i < 4 && into < 0; ++i)
                if (n->Quarter(i).Contains(box))
                    into = i;
            if (into < 0)
                break;
            if (!n->kids[into]) {
                n->kids[into] = std::make_unique<Node>();
                n->kids[into]->box = n->Quarter(into);
                n->kids[into]->depth = n->depth + 1;
            }
            n = n->kids[into].get();
        }
        n->items.push_back({box, value});
    }

    // fn(box, value) for every kept box that overlaps q (touching counts).
    template <class Fn>
    void Visit(const CZandroRect& q, Fn&& fn) const
    {
        m_Root.Visit(q, fn);
    }

private:
    static constexpr int kMaxDepth = 20;
    struct Item {
        CZandroRect box;
        T value;
    };
    struct Node {
        CZandroRect box;
        int depth = 0;
        std::vector<Item> items;
        std::unique_ptr<Node> kids[4];

        CZandroRect Quarter(int i) const
        {
            const long long mx = ((long long)box.minX + box.maxX) >> 1, my = ((long long)box.minY + box.maxY) >> 1;
            const int x0 = (i & 1) ? (int)(mx + 1) : box.minX, x1 = (i & 1) ? box.maxX : (int)mx;
            const int y0 = (i & 2) ? (int)(my + 1) : box.minY, y1 = (i & 2) ? box.maxY : (int)my;
            return CZandroRect(x0, y0, x1, y1);
        }
        template <class Fn>
        void Visit(const CZandroRect& q, Fn& fn) const
        {
            for (const Item& it : items)
                if (it.box.Intersect(q))
                    fn(it.box, it.value);
            for (const auto& k : kids)
                if (k && k->box.Intersect(q))
                    k->Visit(q, fn);
        }
    };
    Node m_Root;
};
