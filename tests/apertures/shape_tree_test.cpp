// The D-codes by shape: groups of equal neighbours, rotation and type children, deleting D-codes
// and groups (used ones stay), a new D-code of a root's shape, and the rotation typed in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapeTree.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "aplist_fixture.h"
#include "platform/UiPort.h"

namespace {

using Node = CApShapeTree::Node;

// Fills a tree of D-codes from an aperture list and a use table, then drives it with selections,
// keys and label edits. The tree changes the list itself and reports to its owner, which here
// records selections and counts calls. Use counts come in through the table and not from the list,
// so the tests call Populate again after changing them. Prompts are answered by the headless UI
// port, and refusals are read back from it as messages.
struct RecordingOwner final : IApShapeTreeOwner {
    void SelectDCode(int dcode) override { selected.push_back(dcode); }
    void SelectGroup(const std::vector<int>& dcodes) override { group = dcodes; }
    void SetPreview(const CAperture* aperture) override { previews.push_back(aperture != nullptr); }
    void RefreshDCodeList() override { ++listRefreshes; }
    void Refresh() override
    {
        // The pointer is null until SetUp has joined the two, hence the check.
        if (tree)
            tree->Populate(Table());
    }
    void ApplyPage(bool) override { ++applied; }
    int AddDCodes() override { return added; }
    std::vector<CApShapeTree::Entry> Table() const
    {
        std::vector<CApShapeTree::Entry> out;
        // Each number up to 40 gets an entry, defined or not, with 0 uses unless it is listed in
        // used. Higher D-codes do not reach the tree.
        for (int d = kFirstUserDCode; d <= 40; ++d) {
            int uses = 0;
            for (const auto& u : used)
                if (u.dcode == d)
                    uses = u.useCount;
            out.push_back({d, uses});
        }
        return out;
    }
    CApShapeTree* tree = nullptr;
    std::vector<CApShapeTree::Entry> used;
    std::vector<int> selected;
    std::vector<int> group;
    std::vector<bool> previews;
    int listRefreshes = 0;
    int applied = 0;
    int added = -1;
};

class ShapeTreeTest : public ApListTest {
protected:
    void SetUp() override
    {
        ApListTest::SetUp();
        owner.tree = &tree;
        // Messages left by earlier set-up would otherwise show up in LastMessage.
        HeadlessUiPort().Clear();
    }
    // Each group's D-codes under the shape's root.
    std::vector<std::vector<int>> Groups(int shape) const
    {
        std::vector<std::vector<int>> out;
        // Groups and their D-codes keep the order of the tree, so the comparisons check order too.
        for (const auto& g : tree.Root(shape)->children)
            out.push_back(CApShapeTree::GroupDCodes(*g));
        return out;
    }
    std::string LastMessage() const
    {
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
    CApertureList list{false};
    RecordingOwner owner;
    // Declared last because it is built from the list and the owner, and so it is also destroyed
    // before them.
    CApShapeTree tree{list, owner};
};

TEST_F(ShapeTreeTest, EqualNeighboursShareAGroupAndEveryDCodeHasItsChildren)
{
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(11, new CApRound(1000));
    list.SetAperture(12, new CApRound(2000));
    list.SetAperture(13, new CApRectangle(3000, 1000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 45000));
    list.SetAperture(14, new CApRound(1000));  // equal to 10, but no neighbour
    owner.used = {{20, 2}};  // used, not defined
    tree.Populate(owner.Table());

    ASSERT_EQ(tree.Roots().size(), 16u);
    EXPECT_EQ(tree.Roots()[0]->text, "Undefined");
    EXPECT_EQ(tree.Roots()[15]->text, "Custom");
    EXPECT_EQ(Groups(ApShapeRound), (std::vector<std::vector<int>>{{10, 11}, {12}, {14}}));
    // A used but undefined D-code is shown under Undefined; the undefined ones without uses are
    // left out.
    EXPECT_EQ(Groups(ApShapeUndef), (std::vector<std::vector<int>>{{20}}));
    EXPECT_EQ(Groups(ApShapeRectangle), (std::vector<std::vector<int>>{{13}}));

    const Node* round = tree.FindDCodeItem(10);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->text, "D10");
    ASSERT_EQ(round->children.size(), 1u);  // a round has no rotation
    EXPECT_EQ(round->children[0]->kind, CApShapeTree::kType);
    EXPECT_EQ(round->children[0]->text, "ThruHole");
    const Node* rect = tree.FindDCodeItem(13);
    ASSERT_EQ(rect->children.size(), 2u);
    EXPECT_EQ(rect->children[0]->text, "45");
    EXPECT_EQ(rect->children[1]->text, "SMT");
    EXPECT_EQ(tree.FindDCodeItem(99), nullptr);

    // What the owner hears depends on the level: a group reports all its D-codes, a child its
    // D-code, a root -1.
    tree.SelectionChanged(round->parent);
    EXPECT_EQ(owner.group, (std::vector<int>{10, 11}));
    tree.SelectionChanged(rect->children[1].get());
    EXPECT_EQ(owner.selected.back(), 13);
    tree.SelectionChanged(tree.Root(ApShapeRound));
    EXPECT_EQ(owner.selected.back(), -1);
    EXPECT_TRUE(tree.CanDrag(tree.Root(ApShapeRound)));
    EXPECT_FALSE(tree.CanDrag(round));
}

TEST_F(ShapeTreeTest, RotationIsTypedInPlaceAndChildrenFollowAChange)
{
    list.SetAperture(13, new CApRectangle(3000, 1000));
    tree.Populate(owner.Table());
    Node* rotation = tree.FindDCodeItem(13)->children[0].get();
    EXPECT_FALSE(tree.CanEditLabel(tree.FindDCodeItem(13)));
    ASSERT_TRUE(tree.CanEditLabel(rotation));
    // Text that is no number and a number out of range are refused without applying, so applied is
    // 1 after the one good edit.
    EXPECT_FALSE(tree.EndLabelEdit(rotation, "abc"));
    EXPECT_FALSE(tree.EndLabelEdit(rotation, "1e12"));
    ASSERT_TRUE(tree.EndLabelEdit(rotation, "30.5"));
    // 30.5 degrees are kept as 30500 thousandths.
    EXPECT_EQ(list.GetAperture(13)->GetRotation(), 30500);
    EXPECT_EQ(owner.applied, 1);

    list.SetAperture(13, new CApRound(1000));
    tree.UpdateDCodeItem(13);
    // The node itself survives UpdateDCodeItem: item is used again after the next update without
    // another look-up. Its rotation child goes when the aperture becomes a round and returns with
    // the oblong.
    Node* item = tree.FindDCodeItem(13);
    ASSERT_EQ(item->children.size(), 1u);
    EXPECT_EQ(item->children[0]->kind, CApShapeTree::kType);
    EXPECT_EQ(item->parent->text, list.GetAperture(13)->GetSizeText(true, false));
    list.SetAperture(13, new CApOblong(3000, 1000));
    tree.UpdateDCodeItem(13);
    ASSERT_EQ(item->children.size(), 2u);
    EXPECT_EQ(item->children[0]->kind, CApShapeTree::kRotation);
    EXPECT_EQ(item->children[0]->text, "0");
    EXPECT_EQ(item->children[1]->text, "SMT");
}

TEST_F(ShapeTreeTest, DeletingDCodesAndGroupsKeepsUsedOnes)
{
    for (int d : {10, 11, 12})
        list.SetAperture(d, new CApRound(1000));
    list.SetAperture(15, new CApSquare(500));
    owner.used = {{11, 1}};
    tree.Populate(owner.Table());

    EXPECT_FALSE(tree.KeyDown(tree.FindDCodeItem(11), CApShapeTree::kKeyDelete));
    EXPECT_EQ(LastMessage(), "D-Code in use, unable to delete.");
    EXPECT_TRUE(list.IsDefined(11));

    // The first of the group: the group takes the next one's aperture, the next one is shown.
    ASSERT_TRUE(tree.KeyDown(tree.FindDCodeItem(10), CApShapeTree::kKeyDelete));
    EXPECT_FALSE(list.IsDefined(10));
    EXPECT_EQ(owner.selected.back(), 11);
    EXPECT_EQ(tree.Selected(), tree.FindDCodeItem(11));
    EXPECT_EQ(Groups(ApShapeRound), (std::vector<std::vector<int>>{{11, 12}}));

    // The only D-code of a group takes its group with it.
    ASSERT_TRUE(tree.DeleteDCode(tree.FindDCodeItem(15)));
    EXPECT_FALSE(list.IsDefined(15));
    EXPECT_TRUE(tree.Root(ApShapeSquare)->children.empty());

    // A group stops at a used D-code.
    list.SetAperture(10, new CApRound(1000));
    owner.used = {{11, 1}};
    tree.Populate(owner.Table());
    // Deletion runs from the front of the group: D10 goes, the used D11 stops it, and D12 stays
    // although it has no uses.
    ASSERT_TRUE(tree.KeyDown(tree.FindDCodeItem(10)->parent, CApShapeTree::kKeyDelete));
    EXPECT_FALSE(list.IsDefined(10));
    EXPECT_TRUE(list.IsDefined(11));
    EXPECT_TRUE(list.IsDefined(12));
    EXPECT_EQ(Groups(ApShapeRound), (std::vector<std::vector<int>>{{11, 12}}));
    // After a group deletion the selection goes to the shape's root, even though D11 and D12
    // remain.
    EXPECT_EQ(tree.Selected(), tree.Root(ApShapeRound));

    owner.used.clear();
    // The uses are part of the table, so clearing them takes effect only with a new Populate.
    tree.Populate(owner.Table());
    tree.DeleteGroup(tree.FindDCodeItem(11)->parent);
    EXPECT_FALSE(list.IsDefined(11));
    EXPECT_FALSE(list.IsDefined(12));
    EXPECT_TRUE(tree.Root(ApShapeRound)->children.empty());
}

TEST_F(ShapeTreeTest, NewDCodeOfARootsShape)
{
    list.SetAperture(10, new CApRound(1000));
    tree.Populate(owner.Table());
    // One typed answer for each reason to refuse: below the user range, above it, already defined,
    // and not a number.
    for (const char* typed : {"5", "10000", "10", "x"}) {
        // The prompt takes its answer from a queue, so it is pushed before the key.
        HeadlessUiPort().PushStringAnswer(std::string(typed));
        EXPECT_FALSE(tree.KeyDown(tree.Root(ApShapeOblong), CApShapeTree::kKeyInsert)) << typed;
        EXPECT_EQ(LastMessage(), "Invalid D-Code...") << typed;
    }
    HeadlessUiPort().PushStringAnswer(std::string("25"));
    ASSERT_TRUE(tree.KeyDown(tree.Root(ApShapeOblong), CApShapeTree::kKeyInsert));
    ASSERT_TRUE(list.IsDefined(25));
    EXPECT_EQ(list.GetAperture(25)->GetShapeType(), ApShapeOblong);
    // The oblong comes out as ThruHole here, not as SMT, the default type of an oblong.
    EXPECT_EQ(list.GetAperture(25)->GetType(), ApTypeThruHole);
    EXPECT_EQ(tree.Selected(), tree.FindDCodeItem(25));
    EXPECT_EQ(owner.selected.back(), 25);
    EXPECT_FALSE(tree.KeyDown(tree.Root(ApShapeOblong), CApShapeTree::kKeyInsert));  // unscripted: cancelled

    owner.added = 30;  // Insert on a group: the dialog's Add D-Codes
    // The owner only reports D30, so the aperture must already be in the list when the key
    // arrives.
    list.SetAperture(30, new CApRound(1000));
    ASSERT_TRUE(tree.KeyDown(tree.FindDCodeItem(10)->parent, CApShapeTree::kKeyInsert));
    EXPECT_EQ(tree.Selected(), tree.FindDCodeItem(30));
}

}  // namespace
