/*
 * Indexes items in a quadtree by their extents, so that a search can skip a branch whose bounds
 * miss the place asked for. A placed item sits in the list of one node: a child takes it only when
 * it holds the whole box, and a box that crosses a split line stays in the parent. Searches and
 * clipping therefore look at a node's own list as well as at its children. One ownership flag,
 * handed down from the root, decides whether nodes delete their items; BuildRegionTree makes a
 * tree that only borrows them.
 */
#include "model/RegionTree.h"

#include <algorithm>

#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"

namespace {

bool RectContains(const TRct<int>& outer, const TRct<int>& inner)
{
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

// Edges are inclusive: 0..10 and 10..20 meet, 0..10 and 11..20 do not.
bool Meets(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

}  // namespace

// A child takes the flag of its parent and ignores the argument, so owned and borrowed items
// cannot mix in one tree.
CItemRegionNode::CItemRegionNode(const TRct<int>& b, CItemRegionNode* parent, bool owns)
    : m_parent(parent), m_bounds(b), m_owns(parent ? parent->m_owns : owns)
{
    const TPt<int> c = b.GetCenter();
    // Right and upper quadrants start one unit past the centre because edges are inclusive. With x
    // from 0 to 100 and a centre of 50 the halves are 0..50 and 51..100, and an item from 40 to 60
    // fits neither.
    m_quadrants[UR] = TRct<int>(c.x + 1, c.y + 1, b.x2, b.y2);
    m_quadrants[UL] = TRct<int>(b.x1, c.y + 1, c.x, b.y2);
    m_quadrants[LR] = TRct<int>(c.x + 1, b.y1, b.x2, c.y);
    m_quadrants[LL] = TRct<int>(b.x1, b.y1, c.x, c.y);
}

// The children go after this body, through their unique_ptr members, and each deletes its own
// list; an owned item must not be listed twice.
CItemRegionNode::~CItemRegionNode()
{
    if (m_owns)
        for (CDbItem* item : m_items)
            delete item;
}

// Hands items down one level only. A child that receives ten or more splits when an insertion next
// reaches it.
void CItemRegionNode::Split()
{
    for (int i = 0; i < 4; ++i)
        m_children[i] = std::make_unique<CItemRegionNode>(m_quadrants[i], this, m_owns);
    std::vector<CDbItem*> keep;
    for (CDbItem* item : m_items) {
        const TRct<int> e = item->GetExtents();
        CItemRegionNode* target = nullptr;
        for (int i : {UL, UR, LR, LL})
            if (RectContains(m_children[i]->m_bounds, e)) {
                target = m_children[i].get();
                break;
            }
        if (target)
            target->m_items.push_back(item);
        else
            keep.push_back(item);
    }
    m_items = std::move(keep);
}

// The size is tested before the item is placed, so a leaf with ten items splits when the eleventh
// arrives. Once a node has children its own list may grow past ten without another split.
bool CItemRegionNode::InsertHere(CDbItem* item, const TRct<int>& e)
{
    if (!HasChildren() && m_items.size() > 9)
        Split();
    if (HasChildren())
        for (int i : {UR, UL, LL, LR})
            if (RectContains(m_children[i]->m_bounds, e))
                return m_children[i]->InsertHere(item, e);
    m_items.push_back(item);
    return true;
}

// Bounds are tested at the root alone; a lower node takes the item even when it reaches outside.
// After false the caller still holds the item.
bool CItemRegionNode::Insert(CDbItem* item)
{
    if (!item)
        return false;
    const TRct<int> e = item->GetExtents();
    if (!m_parent && !RectContains(m_bounds, e))
        return false;
    return InsertHere(item, e);
}

// A borrowing tree would not delete a copy, so it takes the item itself. In an owning tree the
// original stays with the caller.
bool CItemRegionNode::InsertCopy(CDbItem* item)
{
    if (!m_owns)
        return Insert(item);
    if (!item)
        return false;
    CDbItem* copy = item->Clone();
    if (!copy)
        return false;
    if (!Insert(copy)) {
        delete copy;
        return false;
    }
    return true;
}

int CItemRegionNode::Count() const
{
    int n = static_cast<int>(m_items.size());
    for (const auto& c : m_children)
        if (c)
            n += c->Count();
    return n;
}

void CItemRegionNode::FlashesInRect(const TRct<int>& r, std::vector<CDbItem*>& out) const
{
    if (!Meets(m_bounds, r))
        return;
    for (const auto& c : m_children)
        if (c)
            c->FlashesInRect(r, out);
    for (CDbItem* item : m_items)
        if (item->GetType() == ITEM_FLASH && Meets(item->GetExtents(), r))
            out.push_back(item);
}

void CItemRegionNode::FlashesAtPoint(const TPt<int>& p, int tol, std::vector<CDbItem*>& out) const
{
    if (!m_bounds.Contains(p))
        return;
    for (const auto& c : m_children)
        if (c)
            c->FlashesAtPoint(p, tol, out);
    for (CDbItem* item : m_items) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        TRct<int> e = item->GetExtents();
        // The widened box is a cheap first test and the distance decides. With a tolerance of 10,
        // a point 9 off a corner both ways passes the box but is about 12.7 away.
        TRct<int> g(e.x1 - tol, e.y1 - tol, e.x2 + tol, e.y2 + tol);
        if (g.Contains(p) && item->DistanceToPoint(p) <= tol)
            out.push_back(item);
    }
}

// The item leaves the tree, so in an owning tree its deletion passes to the caller.
CDbItem* CItemRegionNode::TakeOne()
{
    if (!m_items.empty()) {
        CDbItem* item = m_items.front();
        m_items.erase(m_items.begin());
        return item;
    }
    if (!HasChildren())
        return nullptr;
    for (int i : {UL, UR, LR, LL})
        if (CDbItem* item = m_children[i]->TakeOne())
            return item;
    // Every branch has just returned null and is empty; dropping them makes this node a leaf
    // again.
    for (auto& c : m_children)
        c.reset();
    return nullptr;
}

// New pieces wait in their own list until the children are done, so one pass does not cut a piece
// twice.
void CItemRegionNode::ClipByPolygon(const CZandroPolyList* polygon, const TRct<int>& r)
{
    std::vector<CDbItem*> added;
    std::vector<CDbItem*> keep;
    IItemPolygons& engine = ItemPolygons();
    for (CDbItem* item : m_items) {
        if (!Meets(item->GetExtents(), r)) {
            keep.push_back(item);
            continue;
        }
        std::vector<CDbItem*> replacement;
        int result = engine.CutItemByPolygon(item, polygon, replacement);
        if (result == CUT_UNTOUCHED) {
            keep.push_back(item);
            continue;
        }
        // Any result other than untouched takes the item out, even when there are no replacements.
        added.insert(added.end(), replacement.begin(), replacement.end());
        if (m_owns)
            delete item;
    }
    m_items = std::move(keep);
    for (auto& c : m_children)
        if (c && Meets(c->m_bounds, r))
            c->ClipByPolygon(polygon, r);
    for (CDbItem* item : added)
        if (!Insert(item) && m_owns)
            delete item;  // a piece that no longer fits the tree is dropped with its node's items
}

// Without a layer or store the result is an empty tree, not null. A null filter lets no kind
// through.
std::unique_ptr<CItemRegionNode> BuildRegionTree(CLayer* layer, const int* kindFilter, bool skipPartMembers)
{
    IDesignLayers& design = DesignLayers();
    auto root = std::make_unique<CItemRegionNode>(design.GetLayerExtents(layer, true), nullptr, false);
    CItemStore* store = layer ? design.GetStore(layer) : nullptr;
    if (!store)
        return root;
    for (int64_t i = 0, n = store->GetCount(); i < n; ++i) {
        CItemSlot* slot = store->SlotAt(i);
        if (!slot || slot->IsDeleted() || !slot->item)
            continue;
        CDbItem* item = slot->item;
        int t = item->GetType();
        if (t < 0 || t >= kKindArraySize || !kindFilter || !kindFilter[t])
            continue;
        if (item->GetExtents().IsEmpty())
            continue;
        if (skipPartMembers && item->InBlock())
            continue;
        // An item that reaches outside the layer extents is refused and simply left out.
        root->Insert(item);
    }
    return root;
}

bool RemoveFromList(std::vector<CDbItem*>& list, CDbItem* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
