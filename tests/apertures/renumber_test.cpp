// D-code renumbering, normalising and compaction.
#include <gtest/gtest.h>

#include "apertures/ApServices.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"
#include "aplist_items.h"

namespace {

// Sets up apertures in a list and D-code uses in a fake item source, then compacts, normalises or
// remaps them. The fixture installs both as the current item source and design list, so free
// functions such as RemapLayerDCodes work on the objects the tests inspect. Compaction records its
// moves in the list and the remap carries them over to the items, so the remap has to come second.
// Prompts and notes go through the headless UI port.
class RenumberTest : public ApListTest {
protected:
    void SetUp() override
    {
        ApListTest::SetUp();
        apsvc::SetCurrentItemSource(&items);
        SetDesignApertureList(&list);
    }
    void TearDown() override
    {
        // Both globals point at members of this fixture, so they are cleared before those members
        // are destroyed.
        apsvc::SetCurrentItemSource(nullptr);
        SetDesignApertureList(nullptr);
        ApListTest::TearDown();
    }
    FakeItemSource items;
    CApertureList list{true};
};

TEST_F(RenumberTest, CompactionMergesEqualAndDropsUnused)
{
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(12, new CApRound(2000));
    list.SetAperture(15, new CApRound(1000));
    items.Add(10, 2);
    items.Add(15, 3);
    tagCOMPACTRESULT r;
    // D15 equals D10 and folds into it, and D12 has no items, so with 1 it is dropped. Only D10
    // remains.
    ASSERT_TRUE(list.CompactApertureList(r, 1));
    EXPECT_TRUE(r.usedMoved);
    EXPECT_TRUE(list.IsDefined(10));
    EXPECT_FALSE(list.IsDefined(12));
    EXPECT_FALSE(list.IsDefined(15));
    EXPECT_EQ(list.GetLastDCode(), 10);
    EXPECT_EQ(list.GetRenumbering(15), 10u);
    RemapLayerDCodes();
    EXPECT_EQ(items.Count(10), 5);
    EXPECT_EQ(items.Count(15), 0);
}

TEST_F(RenumberTest, CompactionKeepsUnusedWhenAsked)
{
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(20, new CApSquare(2000));
    items.Add(10);
    items.Add(20, 2);
    tagCOMPACTRESULT r;
    // The free numbers between 10 and 20 are closed up, so D20 becomes D11 and its two items
    // follow in the remap.
    ASSERT_TRUE(list.CompactApertureList(r, 0));
    EXPECT_TRUE(r.usedMoved);
    EXPECT_EQ(list.GetShape(11), ApShapeSquare);
    EXPECT_FALSE(list.IsDefined(20));
    RemapLayerDCodes();
    EXPECT_EQ(items.Count(11), 2);
    list.CountUsage();
    EXPECT_EQ(list.GetUseCount(11), 2);
}

TEST_F(RenumberTest, ConsecutiveListNeedsNoCompaction)
{
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(11, new CApRound(2000));
    items.Add(10);
    items.Add(11);
    tagCOMPACTRESULT r;
    EXPECT_FALSE(list.CompactApertureList(r, 1));
    auto msgs = HeadlessUiPort().Messages();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().request.text, "Aperture list does not require compaction.");
    EXPECT_EQ(msgs.back().request.caption, "Note");
}

TEST_F(RenumberTest, UndefinedAperturesInUseStopCompaction)
{
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(12, new CApUndef(254000));
    items.Add(12);
    tagCOMPACTRESULT r;
    // An item on an undefined aperture makes compaction give up without moving anything: D12 stays
    // although D11 is free.
    EXPECT_FALSE(list.CompactApertureList(r, 1));
    EXPECT_TRUE(list.IsDefined(12));
    auto msgs = HeadlessUiPort().Messages();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().request.text, "Undefined apertures are being used.\nCorrect and try again.");
}

TEST_F(RenumberTest, AskingAboutUnusedDCodes)
{
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(11, new CApRound(2000));
    items.Add(11);
    // With -1 the call asks what to do with unused D-codes, so the answer must be queued first.
    HeadlessUiPort().PushAnswer(IdNo);
    tagCOMPACTRESULT r;
    EXPECT_FALSE(list.CompactApertureList(r, -1));  // No keeps them; already packed
    auto msgs = HeadlessUiPort().Messages();
    ASSERT_GE(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].request.text, "Removed un-used D-Codes?.");
    EXPECT_TRUE(list.IsDefined(10));
}

TEST_F(RenumberTest, NormalisingMirroredShapes)
{
    auto* rect = new CApRectangle(3000, 1000);
    rect->SetMirror(true);
    list.SetAperture(10, rect);
    list.AddUse(10);
    list.AddUse(10);
    // The rectangle is replaced by a custom aperture without the mirror flag, while the use count
    // of 2 carries over.
    EXPECT_TRUE(list.NormalizeDCode(10));
    EXPECT_EQ(list.GetShape(10), ApShapeCustom);
    EXPECT_EQ(list.GetUseCount(10), 2);
    ASSERT_NE(list.GetCustomAp(10), nullptr);
    EXPECT_EQ(list.GetCustomAp(10)->name, "Normalized_D10");
    EXPECT_FALSE(list.GetAt(10)->IsMirrored());

    auto* round = new CApRound(1000);
    list.SetAperture(11, round);
    round->SetMirror(true);  // a round drops it itself
    EXPECT_FALSE(list.NormalizeDCode(11));
    EXPECT_EQ(list.GetShape(11), ApShapeRound);

    auto* donut = new CApDonut(3000, 1000, ApShapeRound);
    donut->SetMirror(true);
    list.SetAperture(12, donut);
    // A mirrored round donut keeps its shape; clearing the flag alone counts as a change.
    EXPECT_TRUE(list.NormalizeDCode(12));
    EXPECT_FALSE(list.GetAt(12)->IsMirrored());
    EXPECT_EQ(list.GetShape(12), ApShapeDonut);

    EXPECT_FALSE(list.NormalizeDCode(13));
}

TEST_F(RenumberTest, UnusedDefinitionsArePurged)
{
    auto* c = new tagADCIRCLE;
    c->diameter = 100;
    CGraphic g(c);
    int used = list.AddCustomAp("USED", g, -1);
    int unused = list.AddCustomAp("UNUSED", g, -1);
    list.SetShape(10, ApShapeCustom, 100, 100, 0, used);
    list.NormalizeApertures();
    EXPECT_GE(list.FindCustomAp("USED"), 0);
    EXPECT_LT(list.FindCustomAp("UNUSED"), 0);
    // The purged slot stays in place with an empty graphic, so its index can still be looked up.
    EXPECT_EQ(list.GetCustomApAt(unused)->graphic, nullptr);
}

TEST_F(RenumberTest, MapDCodeWithTheRemappingSwitch)
{
    // MapDCode returns a reference into the map, so an entry can be assigned; numbers outside the
    // map read as 0.
    list.MapDCode(20) = 30;
    EXPECT_EQ(list.MapDCode(20), 30);
    EXPECT_EQ(list.MapDCode(-4), 0);
    EXPECT_EQ(list.MapDCode(12345678), 0);
    list.SetRemapping(true);
    // With remapping on, a D-code beyond the user range is given a free user D-code, here 10 in an
    // empty list. SetRemap returns the previous target.
    EXPECT_EQ(list.MapDCode(15000), 10);
    EXPECT_EQ(list.SetRemap(15000, 44), 10);
    EXPECT_EQ(list.MapDCode(15000), 44);
    EXPECT_EQ(list.SetRemap(16000, 1), -1);
    // With all user D-codes taken there is none left to hand out, hence -1.
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        list.SetAperture(d, new CApRound(d));
    EXPECT_EQ(list.MapDCode(17000), -1);
}

TEST_F(RenumberTest, RemapSendsUnmappedDCodesToDZero)
{
    list.SetAperture(10, new CApRound(1000));
    items.Add(10);
    items.Add(77);
    // Without an entry of its own D10 would go to D0 as D77 does.
    list.MapDCode(10) = 10;
    RemapLayerDCodes();
    EXPECT_EQ(items.Count(10), 1);
    EXPECT_EQ(items.Count(0), 1);
}

}  // namespace
