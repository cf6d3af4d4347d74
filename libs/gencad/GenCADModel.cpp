/*
 * Holds the parts of the record model that are more than accessors: copying and measuring feature
 * lists, the two ordered sets, and the tool numbering that joins drill sizes and mechanical hole
 * sizes into one index range.
 */
#include "libs/gencad/GenCADModel.h"

#include <algorithm>

namespace ambery {

Rect64 Span(long long xa, long long ya, long long xb, long long yb)
{
    return Rect64(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb));
}

CGenCADFeature::CGenCADFeature(std::string layer, std::string track, bool filled, bool boardOutline)
    : m_layer(std::move(layer)), m_track(std::move(track)),
      m_flags((std::uint8_t)((filled ? FILLED : 0) | (boardOutline ? BOARD_OUTLINE : 0)))
{}

// Builds all clones aside and swaps them in at the end, so an exception while cloning leaves the
// old list whole. Each entry is dereferenced, so the list must hold no null pointers.
CGenCADFeaturePointerArray& CGenCADFeaturePointerArray::operator=(const CGenCADFeaturePointerArray& o)
{
    if (this == &o)
        return *this;
    std::vector<std::unique_ptr<CGenCADFeature>> items;
    items.reserve(o.m_items.size());
    for (const auto& f : o.m_items)
        items.push_back(f->Clone());
    m_items = std::move(items);
    return *this;
}

Rect64 CGenCADFeaturePointerArray::GetExtents() const
{
    if (m_items.empty())
        return Rect64(0, 0, 0, 0);
    Rect64 acc;
    m_items[0]->GetExtents(acc);
    // An empty rectangle of a feature, not of the 64-bit type.
    const Rect64 empty(TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MAX, TRct<int>::EMPTY_MAX);
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        Rect64 r;
        m_items[i]->GetExtents(r);
        if (r.x1 == empty.x1 && r.y1 == empty.y1 && r.x2 == empty.x2 && r.y2 == empty.y2)
            continue;
        // A leading feature without geometry, such as an attribute, must not pull the box to the
        // origin: attribute first, then a line from (10, 10) to (20, 20), gives 10 to 20 and not 0
        // to 20.
        if (acc.x1 == 0 && acc.y1 == 0 && acc.x2 == 0 && acc.y2 == 0) {
            acc = r;
            continue;
        }
        acc = Rect64(std::min(acc.x1, r.x1), std::min(acc.y1, r.y1), std::max(acc.x2, r.x2), std::max(acc.y2, r.y2));
    }
    return acc;
}

int TUniqueArray::Find(int v) const
{
    auto it = std::find(begin(), end(), v);
    return it == end() ? -1 : (int)(it - begin());
}

// Searches the whole list on each call, which keeps the order of first appearance without a second
// structure.
int TUniqueArray::Add(int v)
{
    int i = Find(v);
    if (i >= 0)
        return i;
    push_back(v);
    return (int)size() - 1;
}

int CUniqueStringArray::Find(const std::string& s) const
{
    auto it = std::find(begin(), end(), s);
    return it == end() ? -1 : (int)(it - begin());
}

int CUniqueStringArray::Add(const std::string& s)
{
    int i = Find(s);
    if (i >= 0)
        return i;
    push_back(s);
    return (int)size() - 1;
}

// Splits the joint index: with three drill sizes, index 4 is entry 1 of the mechanical sizes. When
// it returns false, both outputs are left untouched.
bool CGenCADModel::GetTool(int index, int& size, bool& drillList) const
{
    if (index < 0 || index >= GetToolCount())
        return false;
    if (index < m_drillSizes.GetCount()) {
        size = m_drillSizes[(std::size_t)index];
        drillList = true;
    } else {
        size = m_mechHoleSizes[(std::size_t)(index - m_drillSizes.GetCount())];
        drillList = false;
    }
    return true;
}

// The reverse of GetTool. Mechanical results are shifted by the number of drill sizes, so a drill
// size added later changes them; take indexes only once the drill list is complete.
int CGenCADModel::FindTool(int size, bool drillList) const
{
    if (drillList)
        return m_drillSizes.Find(size);
    int i = m_mechHoleSizes.Find(size);
    return i < 0 ? -1 : m_drillSizes.GetCount() + i;
}

}  // namespace ambery
