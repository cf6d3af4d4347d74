// A region tree over items by their extents: a leaf that collects more than ten items
// splits into four quadrants that do not overlap.
#pragma once

#include <memory>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/ItemPolygons.h"

class CDbItem;
class CLayer;
class CZandroPolyList;

class CItemRegionNode {
public:
    enum { UR = 0, UL = 1, LR = 2, LL = 3 };

    CItemRegionNode(const TRct<int>& bounds, CItemRegionNode* parent, bool ownsItems);
    ~CItemRegionNode();
    CItemRegionNode(const CItemRegionNode&) = delete;
    CItemRegionNode& operator=(const CItemRegionNode&) = delete;

    bool Insert(CDbItem* item);
    bool InsertCopy(CDbItem* item);
    int Count() const;
    void FlashesInRect(const TRct<int>& r, std::vector<CDbItem*>& flashes) const;
    void FlashesAtPoint(const TPt<int>& p, int tolerance, std::vector<CDbItem*>& flashes) const;
    CDbItem* TakeOne();
    void ClipByPolygon(const CZandroPolyList* polygon, const TRct<int>& r);

    const TRct<int>& GetBounds() const { return m_bounds; }
    const TRct<int>& GetQuadrant(int i) const { return m_quadrants[i]; }
    CItemRegionNode* GetChild(int i) const { return m_children[i].get(); }
    bool HasChildren() const { return m_children[0] != nullptr; }
    const std::vector<CDbItem*>& GetItems() const { return m_items; }
    CItemRegionNode* GetParent() const { return m_parent; }
    bool OwnsItems() const { return m_owns; }

private:
    bool InsertHere(CDbItem* item, const TRct<int>& e);
    void Split();

    CItemRegionNode* m_parent;
    std::unique_ptr<CItemRegionNode> m_children[4];
    TRct<int> m_bounds;
    TRct<int> m_quadrants[4];
    std::vector<CDbItem*> m_items;
    bool m_owns;
};

// A tree over a layer's live items that the kind filter wants (not owning them).
std::unique_ptr<CItemRegionNode> BuildRegionTree(CLayer* layer, const int* kindFilter, bool skipPartMembers);

// Unlinks the first entry of the item from a list; false when absent.
bool RemoveFromList(std::vector<CDbItem*>& list, CDbItem* item);
