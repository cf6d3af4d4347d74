// A quad-tree of exact points over a fixed rectangle: each entry is a point and the design items
// whose end point lies exactly there. The composite-to-layer conversion finds, through it, the
// items that meet at a point. Inner nodes route a point to the first of their four quadrants that
// contains it (upper-left, upper-right, lower-right, lower-left; y grows upward; adjacent
// quadrants share their centre line); a leaf holds up to eight entries and splits at the ninth.
// The items are not owned: the tree lives for one conversion of the layer that holds them.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CLocationTree;

struct tagLOCATIONENTRY {
    int x = 0;
    int y = 0;
    std::vector<CDbItem*> items;
};

class CLocationTreeBase {
public:
    CLocationTreeBase(const TRct<int>& rect, CLocationTree* parent) : m_rect(rect), m_parent(parent) {}
    virtual ~CLocationTreeBase() = default;
    CLocationTreeBase(const CLocationTreeBase&) = delete;
    CLocationTreeBase& operator=(const CLocationTreeBase&) = delete;

    virtual bool IsLeaf() const = 0;
    // A leaf without entries; an inner node always counts as empty.
    virtual bool IsEmpty() const = 0;
    // Routes the entry to where it belongs; a point outside the rectangle is dropped.
    virtual void InsertEntry(std::unique_ptr<tagLOCATIONENTRY> entry) = 0;
    // Adds the item to the entry of its point, making the entry when there is none.
    virtual void AddItemAt(TPt<int> point, CDbItem* item) = 0;
    // The entry of exactly that point; null when none.
    virtual tagLOCATIONENTRY* FindEntry(TPt<int> point) = 0;

    const TRct<int>& Rect() const { return m_rect; }
    CLocationTree* Parent() const { return m_parent; }
    bool Contains(TPt<int> p) const
    {
        return p.x >= m_rect.x1 && p.x <= m_rect.x2 && p.y >= m_rect.y1 && p.y <= m_rect.y2;
    }
    // The four quadrants of the rectangle in routing order.
    std::array<TRct<int>, 4> Quadrants() const;

private:
    TRct<int> m_rect;
    CLocationTree* m_parent;
};

class CLocationTree final : public CLocationTreeBase {
public:
    // An inner node over the rectangle; with depth 0 its children are empty leaves, else inner
    // nodes of one depth less.
    CLocationTree(const TRct<int>& rect, CLocationTree* parent, int depth);

    bool IsLeaf() const override { return false; }
    bool IsEmpty() const override { return true; }
    void InsertEntry(std::unique_ptr<tagLOCATIONENTRY> entry) override;
    void AddItemAt(TPt<int> point, CDbItem* item) override;
    tagLOCATIONENTRY* FindEntry(TPt<int> point) override;
    // The slot holding the old child takes the new one (the old one is deleted); nothing happens
    // when the old one is not a child.
    void ReplaceChild(const CLocationTreeBase* old, std::unique_ptr<CLocationTreeBase> child);
    CLocationTreeBase* Child(int i) const { return m_children[static_cast<std::size_t>(i)].get(); }

private:
    CLocationTreeBase* Route(TPt<int> point) const;
    std::array<std::unique_ptr<CLocationTreeBase>, 4> m_children;
};

class CLocationTreeLeaf final : public CLocationTreeBase {
public:
    static constexpr int kCapacity = 8;
    using CLocationTreeBase::CLocationTreeBase;

    bool IsLeaf() const override { return true; }
    bool IsEmpty() const override { return m_entries.empty(); }
    // A full leaf splits first and the entry goes into the node that replaced it (a leaf standing
    // alone, without a node above it, keeps every entry instead).
    void InsertEntry(std::unique_ptr<tagLOCATIONENTRY> entry) override;
    void AddItemAt(TPt<int> point, CDbItem* item) override;
    tagLOCATIONENTRY* FindEntry(TPt<int> point) override;
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Replaces this leaf in its parent by an inner node of depth 0 holding its entries; the leaf is
    // deleted, and the new node returned (null, and nothing done, without a parent).
    CLocationTree* Split();

private:
    std::vector<std::unique_ptr<tagLOCATIONENTRY>> m_entries;
};
