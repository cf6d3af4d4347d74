// Region quad-tree that keeps values under rectangles, eight levels deep at most; its main
// use is the end-point index of items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/TRct.h"

// One entry of the tree. The rectangle must not change while the entry is stored, because Remove
// follows it to find the node that holds the entry.
template <class TYPE>
class TQuadObj {
public:
    TQuadObj(const TYPE& v, const TRct<int>& r) : value(v), rect(r) {}
    const char* GetClassName() const { return "TQuadObj<TYPE>"; }
    TYPE value;
    TRct<int> rect;
};

// A node and the quadrants below it. A rectangle that lies clear of both centre lines goes down
// into a quadrant; one that crosses or touches a centre line stays in this node, whatever its
// size.
template <class TYPE>
class TQuadLeaf {
public:
    // The root has depth 0, and a node at depth 7 keeps what it is given instead of splitting
    // further.
    static constexpr int kMaxDepth = 7;
    enum { UR = 0, UL = 1, LL = 2, LR = 3 };

    explicit TQuadLeaf(const TRct<int>& b) : bounds(b) {}
    // Deletes the entries still stored here, and the children go with their unique_ptr, so
    // pointers obtained from a query do not outlive the node.
    ~TQuadLeaf()
    {
        for (TQuadObj<TYPE>* o : objects)
            delete o;
    }
    TQuadLeaf(const TQuadLeaf&) = delete;
    TQuadLeaf& operator=(const TQuadLeaf&) = delete;

    // The sum is formed in 64 bits: edges at 1500000000 and 2000000000 add up to more than an int
    // holds, while their middle, 1750000000, fits again.
    int MidX() const { return static_cast<int>((static_cast<long long>(bounds.x1) + bounds.x2) >> 1); }
    int MidY() const { return static_cast<int>((static_cast<long long>(bounds.y1) + bounds.y2) >> 1); }

    TQuadLeaf* Child(int i, bool create)
    {
        // Quadrants are made on demand and share the centre lines as edges.
        if (!children[i] && create) {
            const int mx = MidX(), my = MidY();
            TRct<int> r;
            switch (i) {
            case UR:
                r = TRct<int>(mx, my, bounds.x2, bounds.y2);
                break;
            case UL:
                r = TRct<int>(bounds.x1, my, mx, bounds.y2);
                break;
            case LL:
                r = TRct<int>(bounds.x1, bounds.y1, mx, my);
                break;
            default:
                r = TRct<int>(mx, bounds.y1, bounds.x2, my);
                break;
            }
            children[i] = std::make_unique<TQuadLeaf>(r);
        }
        return children[i].get();
    }

    bool StrictlyInside(const TRct<int>& r) const
    {
        return r.x1 > bounds.x1 && r.y1 > bounds.y1 && r.x2 < bounds.x2 && r.y2 < bounds.y2;
    }

    // Returns the new entry, or null when the rectangle touches or passes the bounds. In a root of
    // 0 to 100 both ways, the point (80, 30) goes to LR (50 to 100, 0 to 50), then to that node's
    // UR (75 to 100, 25 to 50), and so on down; the point (50, 30) is on a centre line and stays
    // in the root.
    TQuadObj<TYPE>* Insert(const TYPE& v, const TRct<int>& r, int depth)
    {
        if (!StrictlyInside(r))
            return nullptr;
        if (depth < kMaxDepth) {
            const int mx = MidX(), my = MidY();
            int tries[2];
            int n = 0;
            if (r.x1 > mx) {
                if (r.y1 > my)
                    tries[n++] = UR;
                if (r.y2 < my)
                    tries[n++] = LR;
            } else if (r.x2 < mx) {
                if (r.y1 > my)
                    tries[n++] = UL;
                if (r.y2 < my)
                    tries[n++] = LL;
            }
            for (int k = 0; k < n; ++k)
                if (TQuadObj<TYPE>* o = Child(tries[k], true)->Insert(v, r, depth + 1))
                    return o;
        }
        // Reached at the depth limit or when no quadrant takes the rectangle. The node owns the
        // entry from here on.
        auto* o = new TQuadObj<TYPE>(v, r);
        objects.push_back(o);
        return o;
    }

    // Finds the entry by pointer, not by value, and unlinks it without deleting it, so ownership
    // passes to the caller.
    bool Remove(TQuadObj<TYPE>* obj)
    {
        const TRct<int>& r = obj->rect;
        const int mx = MidX();
        if (r.x1 > mx) {
            // The choice of side looks at x alone, so both quadrants on that side are tried; the
            // one without the entry returns false.
            if (children[UR] && children[UR]->Remove(obj))
                return true;
            if (children[LR] && children[LR]->Remove(obj))
                return true;
        } else if (r.x2 < mx) {
            if (children[UL] && children[UL]->Remove(obj))
                return true;
            if (children[LL] && children[LL]->Remove(obj))
                return true;
        }
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (*it == obj) {
                objects.erase(it);
                return true;
            }
        return false;
    }

    // Edges count: 0 to 10 and 10 to 20 meet. This lets a zero-size rectangle, a point, be found
    // on the border of the query.
    static bool Meets(const TRct<int>& a, const TRct<int>& b)
    {
        return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
    }
    static bool Within(const TRct<int>& inner, const TRct<int>& outer)
    {
        return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
    }

    // Appends to out without clearing it, so the recursive calls can share one list. Quadrants on
    // a side of the centre lines that q does not reach are skipped, and entries of the quadrants
    // come before those of this node.
    void Query(const TRct<int>& q, std::vector<TQuadObj<TYPE>*>& out, bool insideOnly) const
    {
        const int mx = MidX(), my = MidY();
        if (q.x1 <= mx) {
            if (q.y1 <= my && children[LL])
                children[LL]->Query(q, out, insideOnly);
            if (q.y2 >= my && children[UL])
                children[UL]->Query(q, out, insideOnly);
        }
        if (q.x2 >= mx) {
            if (q.y1 <= my && children[LR])
                children[LR]->Query(q, out, insideOnly);
            if (q.y2 >= my && children[UR])
                children[UR]->Query(q, out, insideOnly);
        }
        // These entries can lie anywhere across the node, so each is tested itself.
        for (TQuadObj<TYPE>* o : objects)
            if (insideOnly ? Within(o->rect, q) : Meets(o->rect, q))
                out.push_back(o);
    }

    // The order follows the tree's structure, not the order of insertion: this node's own entries
    // first, then the quadrants. A quadrant emptied by Remove still exists and gives null, so the
    // search goes on to the next.
    TQuadObj<TYPE>* First() const
    {
        if (!objects.empty())
            return objects.front();
        for (int i : {UR, UL, LL, LR})
            if (children[i])
                if (TQuadObj<TYPE>* o = children[i]->First())
                    return o;
        return nullptr;
    }

    // Owning pointers, deleted by the destructor unless Remove has unlinked them.
    std::vector<TQuadObj<TYPE>*> objects;
    TRct<int> bounds;
    std::unique_ptr<TQuadLeaf> children[4];
};

template <class TYPE>
class TQuadTree {
public:
    using Obj = TQuadObj<TYPE>;
    using ObjList = std::vector<Obj*>;

    TQuadTree() = default;
    TQuadTree(const TQuadTree&) = delete;
    TQuadTree& operator=(const TQuadTree&) = delete;

    // Must come before Insert, Remove and Query, which otherwise log and do nothing useful. A
    // second call drops the old root with its entries. Bounds without width or height are logged,
    // but the root is still built.
    void Init(const TRct<int>& bounds)
    {
        if (bounds.x2 - static_cast<long long>(bounds.x1) <= 0 || bounds.y2 - static_cast<long long>(bounds.y1) <= 0)
            LogAssume("QuadTree", __LINE__);
        m_root = std::make_unique<TQuadLeaf<TYPE>>(bounds);
        m_count = 0;
    }
    // False when the rectangle is not strictly inside the bounds; the tree does not grow to take
    // it. The same value may be stored repeatedly, each time as an entry of its own.
    bool Insert(const TYPE& v, const TRct<int>& r)
    {
        if (!m_root) {
            LogAssume("QuadTree", __LINE__);
            return false;
        }
        if (!m_root->Insert(v, r, 0))
            return false;
        ++m_count;
        return true;
    }
    // Unlinks the object; the caller deletes it.
    bool Remove(Obj* obj)
    {
        if (!m_root) {
            LogAssume("QuadTree", __LINE__);
            return false;
        }
        if (!obj || !m_root->Remove(obj))
            return false;
        --m_count;
        return true;
    }
    // The list is cleared first, even without a root. The pointers in it stay owned by the tree
    // and hold until their entry is deleted or Init is called again.
    void Query(const TRct<int>& q, ObjList& out, bool insideOnly) const
    {
        out.clear();
        if (!m_root) {
            LogAssume("QuadTree", __LINE__);
            return;
        }
        m_root->Query(q, out, insideOnly);
    }
    void QueryExpanded(const TRct<int>& q, ObjList& out, bool insideOnly) const
    {
        TRct<int> g(q.x1 - 127000, q.y1 - 127000, q.x2 + 127000, q.y2 + 127000);
        Query(g, out, insideOnly);
    }
    Obj* First() const { return m_root ? m_root->First() : nullptr; }
    // Counts entries, not distinct values: an open polygon indexed by both ends adds 2.
    int GetCount() const { return m_count; }
    const TQuadLeaf<TYPE>* GetRoot() const { return m_root.get(); }
    bool HasRoot() const { return m_root != nullptr; }

private:
    std::unique_ptr<TQuadLeaf<TYPE>> m_root;
    int m_count = 0;
};

// ---------------------------------------------------------------------------
// End-point index of items.

class CDbItem;
class CLayer;
using CItemQuadTree = TQuadTree<CDbItem*>;

// Key points of an item: the two ends of draws, arcs, slots, open polygons and mill
// paths, the location of the others; none for block instances and unknown kinds.
std::vector<TPt<int>> ItemKeyPoints(const CDbItem* item);

void BuildForLayer(CItemQuadTree& tree, CLayer* layer);
void BuildForRect(CItemQuadTree& tree, const TRct<int>& r);
bool InsertEndpoints(CItemQuadTree& tree, CDbItem* item);
int BuildFromList(CItemQuadTree& tree, const std::vector<CDbItem*>& items, const TRct<int>& bounds, bool skipClosed);
int BuildFromItems(CItemQuadTree& tree, const std::vector<CDbItem*>& items, bool skipClosed);
// Adds to the tree as it stands, so its bounds must have been set before, for instance by
// BuildForLayer. The result counts items, not end points.
int AddLayerItems(CItemQuadTree& tree, CLayer* layer, const int* kindFilter, bool skipClosed);
void RemoveAtPoint(CItemQuadTree& tree, CDbItem* item, const TPt<int>& p);
void RemoveEndpoints(CItemQuadTree& tree, CDbItem* item);
CDbItem* FindNearest(const CItemQuadTree& tree, const TPt<int>& p, int distance);
CDbItem* FindNearestAndRemove(CItemQuadTree& tree, const TPt<int>& p, int distance, bool remove);
// The value of First; with remove, its end-point entries go.
CDbItem* TakeFirst(CItemQuadTree& tree, bool remove);
