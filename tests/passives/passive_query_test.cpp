// Query > Embedded Passive's model: finding by designator, stepping through the linked resistors
// of the passive layers, what the dialog says of the one shown and how the query's highlight
// grows, zooms and clears.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PassiveViewFixture.h"
#include "analysis/passives/PassiveGeometry.h"
#include "analysis/passives/PassiveQuery.h"
#include "appsvc/Units.h"
#include "model/Highlights.h"

namespace {

// Runs the query dialog's model over two passive layers that share one conductive layer: R1 and R2
// on the first, R3 on the second, and a marked flash without bars in between. The dialog finds or
// steps to a resistor, keeps it as the current one and fills its search and info texts from it.
// ShowPassive is the path to the screen: it turns a bar into its resistor, adds the items to the
// query's single highlight and zooms or draws the view. That highlight lasts until it is cleared.
class PassiveQueryTest : public PassiveViewTest {
protected:
    void SetUp() override
    {
        PassiveViewTest::SetUp();
        second = Layer(6);
        second->SetType(LT_PASSIVE_ADD, false);
        second->SetPassiveCondLayerFrom(*copper);
        r1 = Resistor(100000, 100000, "R1");
        r2 = Resistor(200000, 100000, "R2");
        // A marked flash without bars is stepped over.
        Flash(passive, 300000, 100000, resistorCode)->SetFlag(IF_EMBEDDED_PASSIVE);
        // Layer 6 is visited after the first passive layer, so R3 is the last resistor although it
        // was not placed last in the sheet's X order.
        r3 = Resistor(100000, 300000, "R3", second);
        dialog = &OpenEPQueryDialog();
    }
    void TearDown() override
    {
        // The dialog remembers a current item of these layers, so it is closed while they still
        // stand.
        CloseEPQueryDialog();
        PassiveViewTest::TearDown();
    }
    // Formatted by the function for the current units, so the expected texts hold no fixed number
    // format.
    std::string Location(const CDbItem* item)
    {
        return FormatCoord(item->GetLocation().x) + ", " + FormatCoord(item->GetLocation().y);
    }

    CLayer* second = nullptr;
    CDbItem* r1 = nullptr;
    CDbItem* r2 = nullptr;
    CDbItem* r3 = nullptr;
    CEPQueryDialog* dialog = nullptr;
};

// The whole text must match, case included: r2 does not find R2, and R alone is no prefix search.
// An empty text finds nothing. R3 shows that the search goes on past the first passive layer.
TEST_F(PassiveQueryTest, FindTakesTheDesignatorAsWritten)
{
    struct Case {
        const char* text;
        CDbItem* found;
    } cases[] = {{"R2", r2}, {"R3", r3}, {"r2", nullptr}, {"R", nullptr}, {"", nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(FindPassiveByRefDes(*m_table, c.text), c.found) << c.text;

    dialog->SetSearch("r1");
    EXPECT_FALSE(dialog->Find());
    // A failed search tells the user in a box and leaves the dialog without a current resistor or
    // a highlight.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Note: Embedded Passive: \"r1\" not found."}));
    EXPECT_FALSE(QueryPassiveShown());
    EXPECT_EQ(dialog->Current(), nullptr);

    dialog->SetSearch("R1");
    EXPECT_TRUE(dialog->Find());
    EXPECT_EQ(dialog->Current(), r1);
    EXPECT_EQ(dialog->Search(), "R1");
    EXPECT_EQ(dialog->Info(), "Ohms: 300.00, Location: " + Location(r1));
}

// The steps build on each other, each starting from the resistor the one before left current, so
// the rows can't be reordered. The step from R2 to R3 passes the marked flash without bars and
// crosses to the next layer.
TEST_F(PassiveQueryTest, SteppingGoesThroughTheLayersAndWrapsRound)
{
    struct Step {
        const char* button;
        CDbItem* shown;
    } steps[] = {
        {"Next", r1},  // nothing current: the first
        {"Next", r2},  {"Next", r3},
        {"Next", r1},  // past the last layer's last: the first again
        {"Previous", r3},  // before the first: the last
        {"Previous", r2}, {"Last", r3}, {"First", r1},
    };
    for (const Step& s : steps) {
        const std::string b = s.button;
        CDbItem* shown = b == "Next" ? dialog->Next() : b == "Previous" ? dialog->Previous()
                         : b == "First" ? dialog->First() : dialog->Last();
        EXPECT_EQ(shown, s.shown) << b;
        EXPECT_EQ(dialog->Current(), s.shown) << b;
    }
    // A new dialog has no current resistor: Previous is Last.
    CloseEPQueryDialog();
    // Closing ends the old dialog, so the pointer must be taken anew.
    dialog = &OpenEPQueryDialog();
    EXPECT_EQ(dialog->Previous(), r3);
}

TEST_F(PassiveQueryTest, WithoutLinkedResistorsTheButtonsShowNothing)
{
    // The flashes stay on their layers, but stepping looks for linked resistors and now finds
    // none.
    for (CDbItem* r : {r1, r2, r3})
        ClearBarLinks(r);
    EXPECT_EQ(dialog->First(), nullptr);
    EXPECT_EQ(dialog->Next(), nullptr);
    EXPECT_EQ(dialog->Last(), nullptr);
    EXPECT_EQ(dialog->Current(), nullptr);
    EXPECT_TRUE(dialog->Info().empty());
    EXPECT_FALSE(QueryPassiveShown());
}

TEST_F(PassiveQueryTest, WhatTheDialogSaysOfTheItemShown)
{
    CDbItem* unnamed = Resistor(400000, 100000, "");
    // Marked and named but without bars: it can be shown and becomes current, although stepping
    // would pass it over.
    CDbItem* marked = Flash(passive, 500000, 100000, resistorCode);
    marked->SetFlag(IF_EMBEDDED_PASSIVE);
    marked->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId("R9"));
    CDbItem* plain = Flash(passive, 600000, 100000, resistorCode);
    struct Case {
        const char* name;
        CDbItem* item;
        std::string search, info;
        CDbItem* current;
    } cases[] = {
        {"linked", r2, "R2", "Ohms: 300.00, Location: " + Location(r2), r2},
        {"a bar stands for its resistor", PassiveBar2(r1), "R1", "Ohms: 300.00, Location: " + Location(r1), r1},
        {"no designator", unnamed, "No Reference Designator Assigned",
         "Ohms: 300.00, Location: " + Location(unnamed), unnamed},
        {"marked, no bars", marked, "R9", "Invalid Embedded Passive, Location: " + Location(marked), marked},
        {"unmarked", plain, "", "", nullptr},
        {"nothing", nullptr, "", "", nullptr},
    };
    for (const Case& c : cases) {
        // The same dialog serves all the cases, so the last two also show that the texts and the
        // current item of the case before are wiped.
        dialog->SetQueryPassive(c.item);
        EXPECT_EQ(dialog->Search(), c.search) << c.name;
        EXPECT_EQ(dialog->Info(), c.info) << c.name;
        EXPECT_EQ(dialog->Current(), c.current) << c.name;
    }
}

TEST_F(PassiveQueryTest, ShownPassivesStayHighlightedUntilCleared)
{
    std::vector<CDbItem*> told;
    // The listener is told the resistor that is shown, not the item passed in: the bar of R2
    // arrives as R2.
    dialog->SetShownListener([&](CDbItem* item) { told.push_back(item); });
    EXPECT_EQ(ShowPassive(r1), r1);
    EXPECT_EQ(ShowPassive(PassiveBar1(r2)), r2);  // its resistor
    EXPECT_EQ(ShowPassive(r3), r3);
    EXPECT_EQ(told, (std::vector<CDbItem*>{r1, r2, r3}));
    // One registration holding all three with their bars.
    ASSERT_EQ(view.Registered(), 1);
    const CDbSelectedList& items = *view.slots[0];
    // Three resistors with two bars each make 9. Each group has its resistor first, so R1 is at 0,
    // R2 at 3 and R3 at 6. The size is asserted first because the indexing below relies on it.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].GetItem(), r1);
    EXPECT_EQ(items[1].GetItem(), PassiveBar1(r1));
    EXPECT_EQ(items[6].GetItem(), r3);
    EXPECT_EQ(view.colours[0], QueryHighlightColor());
    EXPECT_TRUE(QueryPassiveShown());

    // An unmarked flash or nothing shows nothing.
    EXPECT_EQ(ShowPassive(Flash(passive, 0, 0, resistorCode)), nullptr);
    EXPECT_EQ(ShowPassive(nullptr), nullptr);
    EXPECT_EQ(view.slots[0]->size(), 9u);

    dialog->ClearHighlights();
    EXPECT_FALSE(QueryPassiveShown());
    EXPECT_EQ(view.Registered(), 0);
    // Drawn away in the items' own colours before it went.
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(view.calls.back().colour, kHighlightItemColours);
    // A new show registers again.
    ShowPassive(r1);
    EXPECT_EQ(view.Registered(), 1);
    // The clear emptied the list, so the new highlight holds R1 and its two bars, not the earlier
    // nine. The newest slot is read, as the table may still have the old one.
    EXPECT_EQ(view.slots.back()->size(), 3u);
}

TEST_F(PassiveQueryTest, TheViewZoomsOnlyWhenAskedAndTheItemDoesNotFillIt)
{
    // r1 and its bars span 4,000 by 2,000 round (100,000, 100,000); four times that each side.
    const TRct<int> zoom(100000 - 2000 - 16000, 100000 - 1000 - 8000, 100000 + 2000 + 16000, 100000 + 1000 + 8000);
    struct Case {
        const char* name;
        bool zoomChoice;
        TRct<int> view;
        bool zooms;
    } cases[] = {
        {"zoom off", false, TRct<int>(0, 0, 10 * kInch, 10 * kInch), false},
        {"zoom on, small in the view", true, TRct<int>(0, 0, 10 * kInch, 10 * kInch), true},
        {"zoom on, filling the view", true, zoom, false},
    };
    for (const Case& c : cases) {
        // Shown passives add up, so each case starts with an empty highlight. It comes before the
        // records are emptied, because clearing draws the old highlight away and that call would
        // be counted.
        ClearQueryHighlight();
        SetQueryPassiveZoom(c.zoomChoice);
        view.view = c.view;
        view.zooms.clear();
        view.calls.clear();
        ASSERT_EQ(ShowPassive(r1), r1) << c.name;
        if (c.zooms) {
            ASSERT_EQ(view.zooms.size(), 1u) << c.name;
            EXPECT_EQ(view.zooms[0], zoom) << c.name;
            EXPECT_TRUE(view.calls.empty()) << c.name;
        } else {
            // Without a zoom the highlight is drawn by itself, whether the choice was off or the
            // view already matched.
            EXPECT_TRUE(view.zooms.empty()) << c.name;
            ASSERT_EQ(view.calls.size(), 1u) << c.name;
            EXPECT_EQ(view.calls[0].colour, kHighlightOwnColour) << c.name;
        }
    }
}

TEST_F(PassiveQueryTest, HiddenLayersOfTheShownPassiveAreShown)
{
    // The resistor and its bars are on different layers, so both must be switched on for the whole
    // passive to be seen.
    passive->Visibility = 0;
    copper->Visibility = 0;
    ShowPassive(r1);
    EXPECT_NE(passive->Visibility, 0);
    EXPECT_NE(copper->Visibility, 0);
}

// Exactly two numbers are taken, parted by a space or a comma, each from -100000 to 100000 with
// the limits included. 100001 is refused and not cut to the limit, and a third number or a stray
// letter makes the whole text invalid.
TEST_F(PassiveQueryTest, TheStoredPositionReadsBounded)
{
    struct Case {
        const char* text;
        // Empty when the text can't be used, which keeps a bad text apart from a real position
        // such as 0, 0.
        std::optional<std::pair<int, int>> position;
    } cases[] = {
        {"120 340", std::make_pair(120, 340)},
        {"-5,7", std::make_pair(-5, 7)},
        {"100000 -100000", std::make_pair(100000, -100000)},
        {"100001 0", std::nullopt},
        {"1 2 3", std::nullopt},
        {"12", std::nullopt},
        {"12 x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePassiveQueryPosition(c.text), c.position) << c.text;
    // What is saved must read back through the same bounds.
    dialog->SavePosition(40, 60);
    EXPECT_EQ(dialog->StoredPosition(), std::make_pair(40, 60));
}

}  // namespace
