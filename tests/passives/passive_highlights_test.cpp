// The three highlight lists of a passive layer: what each collects, how it is shown, and that a
// rebuild, a removal or a cleared layer leaves the view's highlight table as it should.
#include <gtest/gtest.h>

#include <vector>

#include "PassiveViewFixture.h"
#include "analysis/passives/PassiveGeometry.h"
#include "analysis/passives/PassiveHighlights.h"
#include "layers/EmbeddedPassives.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"

namespace {

// Builds one flash for each of the three lists on the passive layer: a resistor linked to its
// bars, a flash marked as passive without bars, and an unmarked one. The tests switch lists on and
// off through HighlightPassives and RemovePassivesHighlight, then compare two records: the layer's
// own entries, and what the test view noted as registrations, zooms and draw calls. The two can
// differ, since an entry may exist with nothing registered in the view.
class PassiveHighlightsTest : public PassiveViewTest {
protected:
    void SetUp() override
    {
        PassiveViewTest::SetUp();
        SetEmbeddedPassives(&PassiveHighlightEntries());
        valid = Resistor(100000, 100000, "R1");
        invalid = Flash(passive, 200000, 100000, resistorCode);
        invalid->SetFlag(IF_EMBEDDED_PASSIVE);
        plain = Flash(passive, 300000, 100000, resistorCode);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the entries are out of the seam before the base
        // fixture is taken down.
        SetEmbeddedPassives(nullptr);
        PassiveViewTest::TearDown();
    }
    // A missing list and an empty one both come out as an empty vector, so tests that care for the
    // difference also ask IsPassivesHighlighted.
    std::vector<CDbItem*> Items(PassiveList list)
    {
        std::vector<CDbItem*> out;
        if (const CDbSelectedList* items = PassiveHighlightItems(*passive, list))
            for (const CDbSelectedItem& s : *items)
                out.push_back(s.GetItem());
        return out;
    }

    CDbItem* valid = nullptr;
    CDbItem* invalid = nullptr;
    CDbItem* plain = nullptr;
};

TEST_F(PassiveHighlightsTest, EachListCollectsItsFlashes)
{
    CDbItem* bar1 = PassiveBar1(valid);
    CDbItem* bar2 = PassiveBar2(valid);
    struct Case {
        PassiveList list;
        std::vector<CDbItem*> items;
    } cases[] = {
        {PassiveList::Valid, {bar1, bar2, valid}},
        {PassiveList::Invalid, {invalid}},
        {PassiveList::NonPassive, {plain}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(IsPassivesHighlighted(*passive, c.list));
        // The lists do not replace one another. Each is switched on while the earlier ones stay,
        // which is why three registrations are counted after the loop.
        ASSERT_TRUE(HighlightPassives(*passive, c.list));
        EXPECT_TRUE(IsPassivesHighlighted(*passive, c.list));
        EXPECT_EQ(Items(c.list), c.items);
    }
    // Each entry is registered once, in the query colour.
    EXPECT_EQ(view.Registered(), 3);
    for (int colour : view.colours)
        EXPECT_EQ(colour, QueryHighlightColor());
}

TEST_F(PassiveHighlightsTest, OnlyPassiveLayersWithTheirLinkHaveLists)
{
    // Copper is not a passive layer, so it is refused even for the list that needs no bars.
    EXPECT_FALSE(HighlightPassives(*copper, PassiveList::NonPassive));
    EXPECT_FALSE(IsPassivesHighlighted(*copper, PassiveList::NonPassive));
    // The valid list includes the bars, which lie on the conductive layer, so without that link it
    // can't be built.
    passive->SetPassiveCondLayer(0);
    EXPECT_FALSE(HighlightPassives(*passive, PassiveList::Valid));
    EXPECT_FALSE(IsPassivesHighlighted(*passive, PassiveList::Valid));
    // The other two lists need no conductive layer.
    EXPECT_TRUE(HighlightPassives(*passive, PassiveList::NonPassive));
}

TEST_F(PassiveHighlightsTest, ARebuildTakesTheItemsAddedInBetween)
{
    ASSERT_TRUE(HighlightPassives(*passive, PassiveList::NonPassive));
    // Nothing was registered before the first call, so its highlight took slot 0.
    const int firstSlot = 0;
    CDbItem* added = Flash(passive, 400000, 100000, resistorCode);
    // A list is a snapshot: the added flash gets in because the same call is made again and
    // collects from the layer anew.
    ASSERT_TRUE(HighlightPassives(*passive, PassiveList::NonPassive));
    EXPECT_EQ(Items(PassiveList::NonPassive), (std::vector<CDbItem*>{plain, added}));
    // The first registration went; one entry is left for the layer.
    EXPECT_FALSE(view.IsHighlightProcData(firstSlot, PassiveHighlightItems(*passive, PassiveList::NonPassive)));
    EXPECT_EQ(view.Registered(), 1);
}

TEST_F(PassiveHighlightsTest, AnEntryThatFoundNothingStaysCheckedWithoutHighlight)
{
    // With its mark gone the flash no longer belongs to the invalid list, and no other flash does.
    invalid->ClearFlag(IF_EMBEDDED_PASSIVE);
    // Success means that the entry was made, not that it holds something. With no items there is
    // no box to zoom to and nothing to draw or register.
    ASSERT_TRUE(HighlightPassives(*passive, PassiveList::Invalid));
    EXPECT_TRUE(IsPassivesHighlighted(*passive, PassiveList::Invalid));
    EXPECT_TRUE(Items(PassiveList::Invalid).empty());
    EXPECT_EQ(view.Registered(), 0);
    EXPECT_TRUE(view.zooms.empty());
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(PassiveHighlightsTest, AHighlightThatFillsTheViewIsDrawnElseTheViewZooms)
{
    // The plain flash, 3,000 by 1,000, and 0.1 inch round it.
    TRct<int> box(300000 - 1500, 100000 - 500, 300000 + 1500, 100000 + 500);
    // The margin belongs to the box, so the first case's view equals the box with its margin and
    // counts as filled.
    box.Inflate(kPassiveHighlightMargin);
    struct Case {
        const char* name;
        TRct<int> view;
        bool zooms;
    } cases[] = {
        {"the view is the highlight", box, false},
        {"a view ten inches wide", TRct<int>(0, 0, 10 * kInch, 10 * kInch), true},
    };
    for (const Case& c : cases) {
        view.view = c.view;
        // The view's records pile up over calls, so they are emptied for each case before the
        // sizes are checked.
        view.zooms.clear();
        view.calls.clear();
        ASSERT_TRUE(HighlightPassives(*passive, PassiveList::NonPassive)) << c.name;
        // Zooming and drawing exclude each other: a case has either one zoom to the box or one
        // draw call in the highlight's own colour.
        if (c.zooms) {
            ASSERT_EQ(view.zooms.size(), 1u) << c.name;
            EXPECT_EQ(view.zooms[0], box) << c.name;
            EXPECT_TRUE(view.calls.empty()) << c.name;
        } else {
            EXPECT_TRUE(view.zooms.empty()) << c.name;
            ASSERT_EQ(view.calls.size(), 1u) << c.name;
            EXPECT_EQ(view.calls[0].colour, kHighlightOwnColour) << c.name;
        }
    }
}

TEST_F(PassiveHighlightsTest, TheValidListShowsAHiddenConductiveLayerAndAlwaysZooms)
{
    copper->Visibility = 0;
    CDbItem* bar1 = PassiveBar1(valid);
    // The box takes in the bars as well: 4,000 by 2,000 round the centre, against 3,000 by 1,000
    // for the resistor's flash alone.
    TRct<int> box(100000 - 2000, 100000 - 1000, 100000 + 2000, 100000 + 1000);
    box.Inflate(kPassiveHighlightMargin);
    view.view = box;  // it fills the view, and still the view zooms
    ASSERT_TRUE(bar1);
    ASSERT_TRUE(HighlightPassives(*passive, PassiveList::Valid));
    // The bars are on this layer and could not be seen while it was hidden, so building the list
    // switches it on.
    EXPECT_NE(copper->Visibility, 0);
    ASSERT_EQ(view.zooms.size(), 1u);
    EXPECT_EQ(view.zooms[0], box);
}

TEST_F(PassiveHighlightsTest, RemovingDropsOneEntryAndAClearedLayerAllThree)
{
    for (PassiveList list : {PassiveList::Valid, PassiveList::Invalid, PassiveList::NonPassive})
        ASSERT_TRUE(HighlightPassives(*passive, list));
    RemovePassivesHighlight(*passive, PassiveList::Invalid);
    EXPECT_FALSE(IsPassivesHighlighted(*passive, PassiveList::Invalid));
    EXPECT_TRUE(IsPassivesHighlighted(*passive, PassiveList::Valid));
    // Three were registered and one was removed; the other two lists keep their highlights.
    EXPECT_EQ(view.Registered(), 2);
    EXPECT_GT(view.redraws, 0);

    // The layer is emptied: its remaining entries go with their highlights.
    passive->Clear(false);
    // Clear is called on the layer, not on the highlights, so the entries have to follow the
    // layer's items by themselves. An entry left behind would refer to items that are gone.
    for (PassiveList list : {PassiveList::Valid, PassiveList::Invalid, PassiveList::NonPassive})
        EXPECT_FALSE(IsPassivesHighlighted(*passive, list));
    EXPECT_EQ(view.Registered(), 0);
}

TEST_F(PassiveHighlightsTest, AnotherLayersEntriesStayWhenALayerIsCleared)
{
    CLayer* second = Layer(5);
    second->SetType(LT_PASSIVE_ADD, false);
    // Given the same conductive layer as the first, so the two layers differ in their own items
    // and not in their link.
    second->SetPassiveCondLayerFrom(*copper);
    Flash(second, 500000, 100000, resistorCode);
    ASSERT_TRUE(HighlightPassives(*second, PassiveList::NonPassive));
    ASSERT_TRUE(HighlightPassives(*passive, PassiveList::NonPassive));
    passive->Clear(false);
    // Entries are kept by layer as well as by list: both layers had the same list on, and clearing
    // one takes the count from 2 to 1.
    EXPECT_TRUE(IsPassivesHighlighted(*second, PassiveList::NonPassive));
    EXPECT_EQ(view.Registered(), 1);
}

}  // namespace
