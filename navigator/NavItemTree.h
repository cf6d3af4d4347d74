// A navigator tree without the toolkit: items with their texts, images, handlers (owned), open
// and selected states. The Data tree's loaders fill it; the Qt tab shows it and passes the user's
// actions to the handlers with it as their tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "navigator/TreeItemEventHandler.h"

class CNavItemTree : public INavTree {
public:
    struct tagITEM {
        tagITEM* parent = nullptr;
        std::vector<std::unique_ptr<tagITEM>> children;
        std::string text;
        int image = -1;
        bool expanded = false;
        bool selected = false;
        std::unique_ptr<CTreeItemEventHandler> handler;
    };

    CNavItemTree() = default;
    CNavItemTree(const CNavItemTree&) = delete;
    CNavItemTree& operator=(const CNavItemTree&) = delete;
    ~CNavItemTree() override;

    // --- INavTree
    TreeItem Caret() const override { return m_caret; }
    TreeItem ParentOf(TreeItem item) const override;
    // A null item: the first top-level item.
    TreeItem FirstChildOf(TreeItem item) const override;
    std::string TextOf(TreeItem item) const override;
    void SetTextOf(TreeItem item, const std::string& text) override;
    CTreeItemEventHandler* HandlerOf(TreeItem item) const override;
    TreeItem InsertItem(TreeItem parent, const std::string& text, CTreeItemEventHandler* handler) override;
    void RemoveBranch(TreeItem item, bool removeItem) override;
    // The view starts the editor; the tree notes which item it asked for.
    void StartLabelEdit(TreeItem item) override;
    void SetHandlerOf(TreeItem item, CTreeItemEventHandler* handler) override;
    TreeItem NextSiblingOf(TreeItem item) const override;
    int ImageOf(TreeItem item) const override;
    void SetImageOf(TreeItem item, int image) override;
    bool IsExpanded(TreeItem item) const override;
    void SetExpanded(TreeItem item, bool expanded) override;
    bool IsSelected(TreeItem item) const override;
    void EnsureVisible(TreeItem item) override;

    // --- for the view and the loaders
    const std::vector<std::unique_ptr<tagITEM>>& Roots() const { return m_roots; }
    std::vector<TreeItem> ChildrenOf(TreeItem item) const;
    // The item is still one of the tree's (a handle kept across a rebuild may not be).
    bool Contains(TreeItem item) const;
    // Selects the item alone as the caret (null: nothing).
    void Select(TreeItem item);
    // Deletes every item with its handler.
    void DeleteAll();
    // The item the last StartLabelEdit asked for, handed over once.
    TreeItem TakeLabelEditRequest();
    // Counts every change, for views that redraw when it moved.
    uint64_t Revision() const { return m_revision; }

private:
    static tagITEM* ItemOf(TreeItem item) { return static_cast<tagITEM*>(item); }
    std::vector<std::unique_ptr<tagITEM>>& ChildList(tagITEM* parent) { return parent ? parent->children : m_roots; }
    const std::vector<std::unique_ptr<tagITEM>>& ChildList(const tagITEM* parent) const
    {
        return parent ? parent->children : m_roots;
    }
    // Forgets caret and edit request inside the branch about to go.
    void Forget(tagITEM* item);

    std::vector<std::unique_ptr<tagITEM>> m_roots;
    TreeItem m_caret = nullptr;
    TreeItem m_labelEdit = nullptr;
    uint64_t m_revision = 0;
};
