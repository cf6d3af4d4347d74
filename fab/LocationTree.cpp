/*
 * Files design items under their exact end points in a tree of quadrants. Lookups and insertions
 * descend through Route to one leaf, which searches its entries in sequence. A leaf that overflows
 * replaces itself in its parent by an inner node over the same rectangle, so routing above it
 * stays unchanged.
 */
#include "fab/LocationTree.h"

#include <cstdint>

std::array<TRct<int>, 4> CLocationTreeBase::Quadrants() const
{
    const TRct<int>& r = m_rect;
    // Floor of the middle without overflow; the centre lines belong to both sides.
    const int cx = static_cast<int>((static_cast<std::int64_t>(r.x1) + r.x2) >> 1);
    const int cy = static_cast<int>((static_cast<std::int64_t>(r.y1) + r.y2) >> 1);
    return {TRct<int>(r.x1, cy, cx, r.y2), TRct<int>(cx, cy, r.x2, r.y2), TRct<int>(cx, r.y1, r.x2, cy),
            TRct<int>(r.x1, r.y1, cx, cy)};
}

// Builds the whole subtree at once: depth 0 makes 4 leaves, depth 1 makes 16, each further level
// four times as many.
CLocationTree::CLocationTree(const TRct<int>& rect, CLocationTree* parent, int depth) : CLocationTreeBase(rect, parent)
{
    const std::array<TRct<int>, 4> q = Quadrants();
    for (std::size_t i = 0; i < 4; ++i) {
        if (depth <= 0)
            m_children[i] = std::make_unique<CLocationTreeLeaf>(q[i], this);
        else
            m_children[i] = std::make_unique<CLocationTree>(q[i], this, depth - 1);
    }
}

CLocationTreeBase* CLocationTree::Route(TPt<int> point) const
{
    // The first match wins, so a point on a shared centre line has one fixed home: in 0..10 by
    // 0..10, (5, 5) goes upper-left. Insertion and lookup both rely on this order.
    for (const auto& child : m_children)
        if (child->Contains(point))
            return child.get();
    return nullptr;
}

void CLocationTree::InsertEntry(std::unique_ptr<tagLOCATIONENTRY> entry)
{
    if (CLocationTreeBase* child = Route(TPt<int>(entry->x, entry->y)))
        child->InsertEntry(std::move(entry));
}

tagLOCATIONENTRY* CLocationTree::FindEntry(TPt<int> point)
{
    CLocationTreeBase* child = Route(point);
    return child ? child->FindEntry(point) : nullptr;
}

void CLocationTree::AddItemAt(TPt<int> point, CDbItem* item)
{
    // Looking first keeps one entry per point, which InsertEntry does not check itself. Repeated
    // points lengthen an item list and do not fill the leaf.
    if (tagLOCATIONENTRY* entry = FindEntry(point)) {
        entry->items.push_back(item);
        return;
    }
    auto entry = std::make_unique<tagLOCATIONENTRY>();
    entry->x = point.x;
    entry->y = point.y;
    entry->items.push_back(item);
    InsertEntry(std::move(entry));
}

void CLocationTree::ReplaceChild(const CLocationTreeBase* old, std::unique_ptr<CLocationTreeBase> child)
{
    for (auto& slot : m_children)
        if (slot.get() == old) {
            // Destroys the old child, which may be the very leaf whose Split is running.
            slot = std::move(child);
            return;
        }
}

void CLocationTreeLeaf::InsertEntry(std::unique_ptr<tagLOCATIONENTRY> entry)
{
    if (!Contains(TPt<int>(entry->x, entry->y)))
        return;
    if (Count() >= kCapacity && Parent()) {
        // This leaf is gone after the split.
        Split()->InsertEntry(std::move(entry));
        return;
    }
    m_entries.push_back(std::move(entry));
}

tagLOCATIONENTRY* CLocationTreeLeaf::FindEntry(TPt<int> point)
{
    for (const auto& e : m_entries)
        if (e->x == point.x && e->y == point.y)
            return e.get();
    return nullptr;
}

void CLocationTreeLeaf::AddItemAt(TPt<int> point, CDbItem* item)
{
    if (tagLOCATIONENTRY* entry = FindEntry(point)) {
        entry->items.push_back(item);
        return;
    }
    auto entry = std::make_unique<tagLOCATIONENTRY>();
    entry->x = point.x;
    entry->y = point.y;
    entry->items.push_back(item);
    InsertEntry(std::move(entry));
}

CLocationTree* CLocationTreeLeaf::Split()
{
    CLocationTree* parent = Parent();
    if (!parent)
        return nullptr;
    auto node = std::make_unique<CLocationTree>(Rect(), parent, 0);
    CLocationTree* made = node.get();
    // At most eight entries move into fresh leaves, so none of these splits again. Only the owning
    // pointers move; an entry found earlier keeps its address.
    for (auto& e : m_entries)
        made->InsertEntry(std::move(e));
    m_entries.clear();
    // Deletes this leaf: nothing of it is touched after.
    parent->ReplaceChild(this, std::move(node));
    return made;
}
