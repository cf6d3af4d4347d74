// Moving items: in place on their own layer, converted onto another, in groups and windows.
#include "UndoFixture.h"

#include "apertures/ApShapes.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/DcodeMap.h"
#include "layers/ItemCopy.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Stands in for the dimension store and notes which items it is called with. The pointers are only
// kept for comparison and should not be followed, as a moved item may be gone.
struct RecordingDimensions final : CNullDimensions {
    void MoveItemDimensions(CDbItem* from, CDbItem* to) override { moved.emplace_back(from, to); }
    void DeleteItemDimensions(CDbItem* item) override { deleted.push_back(item); }
    std::vector<std::pair<CDbItem*, CDbItem*>> moved;
    std::vector<CDbItem*> deleted;
};

class MoveItemsTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetAperture(10, new CApRound(1000));
        // Layer 2 takes V-cuts, so moving a draw there converts it: horizontal and vertical draws
        // pass, slanted ones give nothing.
        ASSERT_TRUE(Layer(2)->SetType(LT_VSCORE, false));
        SetDimensions(&dims);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so it is unhooked first and the base teardown
        // no longer reports to it.
        SetDimensions(nullptr);
        UndoTest::TearDown();
    }
    CDbItem* Draw(int layer, TPt<int> a, TPt<int> b)
    {
        // EXPECT and not ASSERT, because a fatal gtest check cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Layer(layer)->AddDraw(a, b, 10, 0, 0, 0, false));
        return Layer(layer)->GetLastItem();
    }
    static int Live(CLayer* l)
    {
        int n = 0;
        // A slot may be null or hold no live item, so the slot count alone would overstate what is
        // on the layer.
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            n += l->GetSlot(i) && l->GetSlot(i)->HasLiveItem();
        return n;
    }
    RecordingDimensions dims;
};

}  // namespace

TEST_F(MoveItemsTest, OnItsOwnLayerTheItemKeepsItsStoreIndex)
{
    CDbItem* d = Draw(0, {0, 0}, {100, 0});
    // Taken before the move, since the item is afterwards read through its slot and no longer
    // through d. The target layer -1 keeps the item on its own layer.
    const int index = d->GetStoreIndex();
    ASSERT_TRUE(MoveItemTo(d, {10, 20}, -1, false, false));
    const auto* moved = static_cast<const CDbDraw*>(Layer(0)->GetSlot(index)->item);
    EXPECT_EQ(moved->GetStart(), TPt<int>(10, 20));
    EXPECT_EQ(Live(Layer(0)), 1);
}

TEST_F(MoveItemsTest, OntoAnotherLayerTheCopyReplacesItAndSingleCopiesTakeTheDimensions)
{
    CDbItem* d = Draw(0, {0, 0}, {100, 0});
    // Marks the draw as having dimensions attached, which the move must pass on to the single
    // copy.
    d->SetFlag(IF_DIMENSION_ANCHOR);
    ASSERT_TRUE(MoveItemTo(d, {0, 50}, 1, false, false));
    EXPECT_EQ(Live(Layer(0)), 0);
    ASSERT_EQ(Live(Layer(1)), 1);
    ASSERT_EQ(dims.moved.size(), 1u);
    EXPECT_EQ(dims.moved[0].second, Layer(1)->GetLastItem());
}

TEST_F(MoveItemsTest, TheSourceStaysWhenTheCopyAddsNothing)
{
    // A slanted draw gives no V-cut: before the mend the move deleted it all the same.
    CDbItem* d = Draw(0, {0, 0}, {100, 100});
    EXPECT_FALSE(MoveItemTo(d, {0, 0}, 2, false, false));
    EXPECT_EQ(Live(Layer(0)), 1);
    EXPECT_EQ(Live(Layer(2)), 0);
}

TEST_F(MoveItemsTest, AGroupMoveSaysHowManyWentAcrossAndWhichFailed)
{
    std::vector<CDbItem*> items = {Draw(0, {0, 0}, {100, 0}), Draw(0, {0, 0}, {100, 100}), Draw(0, {0, 0}, {0, 9})};
    const tagMOVECOUNTS counts = MoveSelectedItems(items, {0, 0}, 2, true, false);
    // The failed draw is included in movedAcross: 3 were tried and 1 failed, so 2 reach layer 2
    // and the slanted one stays on layer 0.
    EXPECT_EQ(counts.movedAcross, 3);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(Live(Layer(0)), 1);
    EXPECT_EQ(Live(Layer(2)), 2);
    ASSERT_FALSE(LogTexts().empty());
    EXPECT_EQ(LogTexts().back(), "Failed to move 1 of 3 items");

    std::vector<CDbItem*> more = {Draw(0, {0, 0}, {100, 0})};
    MoveSelectedItems(more, {5, 5}, 1, false, false);
    EXPECT_EQ(LogTexts().back(), "Moved 1 items");
}

TEST_F(MoveItemsTest, GroupClicksMoveByEachStep)
{
    CDbItem* d = Draw(0, {0, 0}, {100, 0});
    const int index = d->GetStoreIndex();
    const TPt<int> a(0, 0), b(10, 10), c(30, 5);
    MoveSelectedItems({Layer(0)->GetSlot(index)->item}, b - a, -1, true, false);
    // The item is looked up again by its index, as the first step may have replaced it. The steps
    // are (10, 10) and (20, -5), which add up to c - a = (30, 5).
    MoveSelectedItems({Layer(0)->GetSlot(index)->item}, c - b, -1, true, false);
    EXPECT_EQ(static_cast<const CDbDraw*>(Layer(0)->GetSlot(index)->item)->GetStart(), c - a);
}

TEST_F(MoveItemsTest, UndoTakesBackTheApertureAMirrorAdded)
{
    Apertures().SetAperture(11, new CApRectangle(100, 50, AP_CORNER_ROUNDED, 1, 10));
    CDcodeMap map;
    ASSERT_TRUE(map.CreateDcodeMap());
    int added = -1;
    {
        // The inner block closes the frame before UndoLast runs, so the flash and the new aperture
        // are undone as one step.
        CUndoFrameScope frame("Mirror");
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, true));
        added = MirrorDcode(map, Apertures(), 11, 1, true);
    }
    // Getting 11 back would mean that nothing was added and the undo had nothing to prove.
    ASSERT_NE(added, 11);
    ASSERT_TRUE(Apertures().IsDefined(added, true));
    UndoLast(false);
    EXPECT_FALSE(Apertures().IsDefined(added, true));
    EXPECT_TRUE(Apertures().IsDefined(11, true));
}
