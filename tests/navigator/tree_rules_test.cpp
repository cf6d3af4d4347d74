// The rules every tree handler keeps: the base handler's answers, the lazy branch that loads only
// on the expand of its root, the item a Delete key concerns, and which selection changes act.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "navigator/TreeItemEventHandler.h"

namespace {

// A tree of labels: item i's parent and text.
class FakeTree : public INavTree {
public:
    // A TreeItem in this fake is the address of a Node, so every method casts the handle straight
    // back and expects it not to be null.
    struct Node {
        TreeItem parent = nullptr;
        std::string text;
        std::vector<TreeItem> children;
    };
    TreeItem Add(TreeItem parent, const std::string& text)
    {
        // Each node has its own allocation, so growth of m_nodes moves only the owning pointers
        // and handles given out earlier stay valid.
        m_nodes.push_back(std::make_unique<Node>());
        Node* node = m_nodes.back().get();
        node->parent = parent;
        node->text = text;
        if (parent)
            static_cast<Node*>(parent)->children.push_back(node);
        return node;
    }
    TreeItem Caret() const override { return caret; }
    TreeItem ParentOf(TreeItem item) const override { return static_cast<Node*>(item)->parent; }
    TreeItem FirstChildOf(TreeItem item) const override
    {
        // The first child is the one added first, which lets a test put a placeholder where the
        // lazy branch looks.
        auto* node = static_cast<Node*>(item);
        return node->children.empty() ? nullptr : node->children.front();
    }
    std::string TextOf(TreeItem item) const override { return static_cast<Node*>(item)->text; }
    void SetTextOf(TreeItem item, const std::string& text) override { static_cast<Node*>(item)->text = text; }
    CTreeItemEventHandler* HandlerOf(TreeItem) const override { return nullptr; }
    TreeItem InsertItem(TreeItem parent, const std::string& text, CTreeItemEventHandler*) override
    {
        return Add(parent, text);
    }
    // Only the list of children is emptied. The item itself stays, and the removed nodes stay
    // owned by m_nodes, so old handles to them can still be read.
    void RemoveBranch(TreeItem item, bool) override { static_cast<Node*>(item)->children.clear(); }
    void StartLabelEdit(TreeItem) override {}
    // The handler passed in is owned from here on and freed at once, since HandlerOf has none to
    // give back.
    void SetHandlerOf(TreeItem, CTreeItemEventHandler* handler) override { delete handler; }

    TreeItem caret = nullptr;

private:
    std::vector<std::unique_ptr<Node>> m_nodes;
};

TEST(TreeRulesTest, TheBaseHandlerDoesNothingAndRefusesEditing)
{
    FakeTree tree;
    CTreeItemEventHandler handler(kHandlerLayers);
    EXPECT_EQ(handler.Kind(), kHandlerLayers);
    EXPECT_EQ(handler.Reserved(), 0);
    EXPECT_EQ(handler.OnDblClick({}, tree), 0);
    EXPECT_EQ(handler.OnContextMenu({}, tree), 0);
    // Here 1 is the refusal; the 0 from the other calls means that nothing was done.
    EXPECT_EQ(handler.OnBeginLabelEdit({}, tree), 1);
    EXPECT_EQ(handler.OnEndLabelEdit({}, tree), 0);
    EXPECT_EQ(handler.OnBeginDrag({}, tree), 0);
    EXPECT_FALSE(handler.OnDragOverView(nullptr));
    EXPECT_FALSE(handler.CanDrop(nullptr, tree));
    EXPECT_EQ(handler.OnItemExpanding({}, tree), 0);
    EXPECT_EQ(handler.OnSelChanged({}, tree), 0);
    const CDataEventHandler data(kHandlerLayerSets, 1, 77);
    EXPECT_EQ(data.NodeKind(), 1);
    EXPECT_EQ(data.Object(), 77);
}

TEST(TreeRulesTest, ALazyBranchLoadsOnlyOnTheExpandOfItsRoot)
{
    FakeTree tree;
    TreeItem root = tree.Add(nullptr, "Nets");
    tree.Add(root, kPlaceholderText);
    int loads = 0;
    // The loader does what a real one must: it takes the placeholder out before it adds the rows,
    // so that the next expand finds "GND" as the first child.
    auto loader = [&] {
        ++loads;
        tree.RemoveBranch(root, false);
        tree.Add(root, "GND");
        return true;
    };
    TreeViewRecord collapse{kTreeCollapse, nullptr, root};
    EXPECT_EQ(TreeRules::ExpandLazyBranch(collapse, tree, 0, loader), 0);
    TreeViewRecord expand{kTreeExpand, nullptr, root};
    EXPECT_EQ(TreeRules::ExpandLazyBranch(expand, tree, 1, loader), 0);
    // Neither the collapse nor the expand with 1 as third argument has run the loader.
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(TreeRules::ExpandLazyBranch(expand, tree, 0, loader), 0);
    EXPECT_EQ(TreeRules::ExpandLazyBranch(expand, tree, 0, loader), 0);
    // Two expands of the root gave one load, because the first one replaced the placeholder.
    EXPECT_EQ(loads, 1);

    TreeItem other = tree.Add(nullptr, "Parts");
    tree.Add(other, kPlaceholderText);
    // A loader that returns false turns the answer into 1, where a successful load gives 0.
    EXPECT_EQ(TreeRules::ExpandLazyBranch({kTreeExpand, nullptr, other}, tree, 0, [] { return false; }), 1);
}

TEST(TreeRulesTest, TheDeleteKeyConcernsTheCaretUnlessTheHandlerBuiltTheRecord)
{
    FakeTree tree;
    TreeItem a = tree.Add(nullptr, "a");
    TreeItem b = tree.Add(nullptr, "b");
    // The caret and the record's item differ on purpose, so the answer shows which of them was
    // used.
    tree.caret = a;
    EXPECT_EQ(TreeRules::DeleteKeyTarget({0, b, kTreeKeyDelete}, tree), a);
    // With -1 in the first field the record's own item b wins, though the caret is still on a.
    EXPECT_EQ(TreeRules::DeleteKeyTarget({-1, b, kTreeKeyDelete}, tree), b);
    // Another key gives null even though both a caret and an item are there.
    EXPECT_EQ(TreeRules::DeleteKeyTarget({0, b, 'A'}, tree), nullptr);
}

TEST(TreeRulesTest, OnlySelectionsNotByMouseActThroughTheSelectionChange)
{
    EXPECT_FALSE(TreeRules::SelectionActs({kTreeActionByMouse}));
    EXPECT_TRUE(TreeRules::SelectionActs({kTreeActionByKeyboard}));
    EXPECT_TRUE(TreeRules::SelectionActs({kTreeActionUnknown}));
}

}  // namespace
