/*
 * Keeps a tree in which each item owns its children and handler, and the tree owns the top-level
 * items. A TreeItem handle is the plain address of such an item, and a null handle means the top
 * level where children are listed or inserted. Changes to structure, text, image, expansion and
 * caret raise a revision counter that views can compare. Deletion goes through RemoveBranch, which
 * drops the caret and the label edit request when they point into the branch, so neither outlives
 * its item.
 */
#include "navigator/NavItemTree.h"

#include <algorithm>

CNavItemTree::~CNavItemTree() = default;

TreeItem CNavItemTree::ParentOf(TreeItem item) const { return item ? ItemOf(item)->parent : nullptr; }

TreeItem CNavItemTree::FirstChildOf(TreeItem item) const
{
    const auto& list = ChildList(ItemOf(item));
    return list.empty() ? nullptr : list.front().get();
}

TreeItem CNavItemTree::NextSiblingOf(TreeItem item) const
{
    if (!item)
        return nullptr;
    // This searches the parent's list from its start, so stepping through many siblings costs
    // quadratic time; ChildrenOf collects them in one pass.
    const auto& list = ChildList(ItemOf(item)->parent);
    auto it = std::find_if(list.begin(), list.end(), [item](const auto& c) { return c.get() == item; });
    return it == list.end() || ++it == list.end() ? nullptr : it->get();
}

std::string CNavItemTree::TextOf(TreeItem item) const { return item ? ItemOf(item)->text : std::string(); }

void CNavItemTree::SetTextOf(TreeItem item, const std::string& text)
{
    if (item && ItemOf(item)->text != text) {
        ItemOf(item)->text = text;
        ++m_revision;
    }
}

CTreeItemEventHandler* CNavItemTree::HandlerOf(TreeItem item) const
{
    return item ? ItemOf(item)->handler.get() : nullptr;
}

void CNavItemTree::SetHandlerOf(TreeItem item, CTreeItemEventHandler* handler)
{
    // Ownership is taken before the item is checked, so a handler passed with a null item is
    // deleted here. Otherwise the item's previous handler is destroyed by the assignment.
    std::unique_ptr<CTreeItemEventHandler> owned(handler);
    if (item)
        ItemOf(item)->handler = std::move(owned);
}

TreeItem CNavItemTree::InsertItem(TreeItem parent, const std::string& text, CTreeItemEventHandler* handler)
{
    auto node = std::make_unique<tagITEM>();
    node->parent = ItemOf(parent);
    node->text = text;
    node->handler.reset(handler);
    // The address stays valid after the move and when the list grows, because the vector holds
    // pointers and the item itself never changes place.
    tagITEM* raw = node.get();
    ChildList(ItemOf(parent)).push_back(std::move(node));
    ++m_revision;
    return raw;
}

void CNavItemTree::Forget(tagITEM* item)
{
    if (m_caret == item)
        m_caret = nullptr;
    if (m_labelEdit == item)
        m_labelEdit = nullptr;
    for (auto& c : item->children)
        Forget(c.get());
}

void CNavItemTree::RemoveBranch(TreeItem item, bool removeItem)
{
    if (!item)
        return;
    tagITEM* n = ItemOf(item);
    // Only the descendants are forgotten at this point: with removeItem false the item stays, and
    // may remain the caret.
    for (auto& c : n->children)
        Forget(c.get());
    // Children go before the item's own handler, deepest first.
    while (!n->children.empty())
        RemoveBranch(n->children.front().get(), true);
    n->handler.reset();
    if (removeItem) {
        Forget(n);
        auto& list = ChildList(n->parent);
        // The erase destroys the item, so n must not be used after it.
        list.erase(std::find_if(list.begin(), list.end(), [n](const auto& c) { return c.get() == n; }));
    }
    ++m_revision;
}

void CNavItemTree::StartLabelEdit(TreeItem item)
{
    if (item && HandlerOf(item))
        m_labelEdit = item;
}

TreeItem CNavItemTree::TakeLabelEditRequest()
{
    TreeItem item = m_labelEdit;
    m_labelEdit = nullptr;
    return item;
}

int CNavItemTree::ImageOf(TreeItem item) const { return item ? ItemOf(item)->image : -1; }

void CNavItemTree::SetImageOf(TreeItem item, int image)
{
    if (item && ItemOf(item)->image != image) {
        ItemOf(item)->image = image;
        ++m_revision;
    }
}

bool CNavItemTree::IsExpanded(TreeItem item) const { return item && ItemOf(item)->expanded; }

void CNavItemTree::SetExpanded(TreeItem item, bool expanded)
{
    if (item && ItemOf(item)->expanded != expanded) {
        ItemOf(item)->expanded = expanded;
        ++m_revision;
    }
}

bool CNavItemTree::IsSelected(TreeItem item) const { return item && ItemOf(item)->selected; }

void CNavItemTree::EnsureVisible(TreeItem item)
{
    // Opening starts at the parent; the item's own expanded state is left alone.
    for (tagITEM* p = item ? ItemOf(item)->parent : nullptr; p; p = p->parent)
        SetExpanded(p, true);
}

std::vector<TreeItem> CNavItemTree::ChildrenOf(TreeItem item) const
{
    std::vector<TreeItem> out;
    for (const auto& c : ChildList(ItemOf(item)))
        out.push_back(c.get());
    return out;
}

void CNavItemTree::Select(TreeItem item)
{
    // This dereferences the previous caret, which relies on Forget having cleared it if its item
    // was deleted.
    if (tagITEM* old = ItemOf(m_caret))
        old->selected = false;
    m_caret = item;
    if (item)
        ItemOf(item)->selected = true;
    ++m_revision;
}

void CNavItemTree::DeleteAll()
{
    while (!m_roots.empty())
        RemoveBranch(m_roots.front().get(), true);
    m_caret = m_labelEdit = nullptr;
    ++m_revision;
}

bool CNavItemTree::Contains(TreeItem item) const
{
    if (!item)
        return false;
    // The handle is only compared with the addresses of live items and never dereferenced, so a
    // handle to a deleted item can be passed.
    std::vector<const tagITEM*> stack;
    for (const auto& r : m_roots)
        stack.push_back(r.get());
    while (!stack.empty()) {
        const tagITEM* n = stack.back();
        stack.pop_back();
        if (n == item)
            return true;
        for (const auto& c : n->children)
            stack.push_back(c.get());
    }
    return false;
}
