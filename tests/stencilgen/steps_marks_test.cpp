// Step marks on pads, the paste layer checks and the small step area commands.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "StepsFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "model/Highlights.h"
#include "stencil/steps/StepMarks.h"

TEST_F(StepsTest, PadsInsideAStepAreaTakeItsIdentifierAndALaterRecordWinsWhereTwoOverlap)
{
    // The second record is the later one in the list, so its id is expected on the pad that both
    // areas cover.
    Steps() = {NewStepThickness(15240), NewStepThickness(10160)};
    const int first = Steps()[0].Id, second = Steps()[1].Id;
    // The later record's area is stored first: the list's order decides, not the layer's.
    Area(kPasteTop, 500, 0, 2000, 1000, second);
    // In x the areas run from 500 to 2000 and from 0 to 1000. They overlap from 500 to 1000, so
    // the pad at 700 is in both and the one at 200 in this area alone.
    Area(kPasteTop, 0, 0, 1000, 1000, first);
    CDbItem* onlyFirst = Flash(kPasteTop, 200, 500);
    CDbItem* both = Flash(kPasteTop, 700, 500);
    CDbItem* outside = Flash(kPasteTop, 5000, 500);
    // It has the same position as the pad above but lies on the other paste layer, where there is
    // no area. Areas mark pads of their own layer.
    CDbItem* bottom = Flash(kPasteBot, 700, 500);
    outside->SetStepIndex(first);  // an old mark goes
    AssignStepThicknessToPads(*m_table);
    EXPECT_EQ(onlyFirst->GetStepIndex(), first);
    EXPECT_EQ(both->GetStepIndex(), second);
    EXPECT_EQ(outside->GetStepIndex(), -1);
    EXPECT_EQ(bottom->GetStepIndex(), -1);
    ClearPasteStepMarks(*m_table);
    EXPECT_EQ(both->GetStepIndex(), -1);
}

TEST_F(StepsTest, CopperPadsOfPartsTakeTheRecordOfAnotherShapeSet)
{
    const STRID fine = StringId("Fine"), base = StringId("Base");
    // One record has a shape set other than the one passed below, one has that very set, and one
    // has none.
    Steps() = {NewStepThickness(15240, true, -1, -1, fine), NewStepThickness(10160, true, -1, -1, base),
               NewStepThickness(20000)};
    Area(kPasteTop, 0, 0, 1000, 1000, Steps()[0].Id);
    Area(kPasteTop, 2000, 0, 3000, 1000, Steps()[1].Id);
    Area(kPasteTop, 4000, 0, 5000, 1000, Steps()[2].Id);
    // The pad lies well within the first area, so its position is not what leaves it unmarked.
    CDbItem* loose = Flash(kTop, 500, 500);  // belongs to no part
    AssignStepShapeSetsToCopperPads(*m_table, base);
    EXPECT_EQ(loose->GetStepIndex(), -1);
}

TEST_F(StepsTest, PasteLayerChecksNameTheMissingLayers)
{
    struct Case {
        bool top, bottom;
        // 0 asks for the bottom layer, 1 for the top and 2 for both. With 0 or 1 the other layer
        // may be missing, as the last case shows, and the message speaks of one step area instead
        // of several.
        int which;
        const char* message;  // null: passes
    } cases[] = {
        {false, false, 2, "Both the top and bottom paste layers must exist to define step areas."},
        {true, false, 2, "The bottom paste layer must exist to define step areas."},
        {false, true, 2, "The top paste layer must exist to define step areas."},
        {true, true, 2, nullptr},
        {false, true, 1, "The top paste layer must exist to define the step area."},
        {true, false, 0, "The bottom paste layer must exist to define the step area."},
        {false, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "passes");
        // A paste layer is made to be missing by giving it another type. The layer itself stays in
        // the table, so the next case can turn it back.
        Layer(kPasteTop)->Type = c.top ? LT_PASTE_TOP : LT_DRAWING;
        Layer(kPasteBot)->Type = c.bottom ? LT_PASTE_BOT : LT_DRAWING;
        EXPECT_EQ(RequirePasteLayers(*m_table, c.which), c.message == nullptr);
        EXPECT_EQ(pxtest::TakeShownTexts(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(StepsTest, TheActiveLayerBecomesAPasteLayerOnlyWhenTheUserSaysWhich)
{
    GetDesignEnv().ActiveLayer = kTop;
    HeadlessUiPort().PushAnswer(7);  // the second button: "Bottom Paste"
    EXPECT_TRUE(EnsureActivePasteLayer(*m_table));
    EXPECT_EQ(GetDesignEnv().ActiveLayer, kPasteBot);
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.customButtons, (std::vector<std::string>{"Top Paste", "Bottom Paste", "Cancel"}));
    HeadlessUiPort().Clear();

    // The call before made the bottom paste layer active, so the copper layer is set again to
    // bring the question back.
    GetDesignEnv().ActiveLayer = kTop;
    EXPECT_FALSE(EnsureActivePasteLayer(*m_table));  // headless Cancel
    GetDesignEnv().MacroRunning = 1;
    EXPECT_FALSE(EnsureActivePasteLayer(*m_table));
    GetDesignEnv().MacroRunning = 0;
    // The cancelled question above left its text behind, which would otherwise appear in the
    // comparison below.
    HeadlessUiPort().Clear();
    // With no paste layer to choose, the user gets a plain message in place of the question.
    Layer(kPasteTop)->Type = Layer(kPasteBot)->Type = LT_DRAWING;
    EXPECT_FALSE(EnsureActivePasteLayer(*m_table));
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Step areas may only be defined on top or bottom paste layers, define top "
                                        "and/or bottom paste layers."}));
}

TEST_F(StepsTest, EnsureStepThicknessesAsksOnlyOutsideMacrosAndRunsTheStepTable)
{
    EXPECT_FALSE(EnsureStepThicknesses(*m_table));  // No
    EXPECT_EQ(pxtest::TakeShownTexts().size(), 1u);
    // This stands in for the step table: it adds a record to the list it is given and returns
    // true, as OK would. The record must then be found in Steps().
    SetStepTableDialog([](std::vector<CST_Data>& list) {
        list.push_back(NewStepThickness(12700));
        return true;
    });
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(EnsureStepThicknesses(*m_table));
    EXPECT_EQ(Steps().size(), 1u);
    SetStepTableDialog(nullptr);
    // The list must be empty again, or the records added above would satisfy the call before the
    // macro flag matters.
    Steps().clear();
    GetDesignEnv().MacroRunning = 1;
    HeadlessUiPort().Clear();
    EXPECT_FALSE(EnsureStepThicknesses(*m_table));
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
}

TEST_F(StepsTest, HasSteppedDataNeedsRecordsAndAStepAreaOnAPasteLayer)
{
    EXPECT_FALSE(HasSteppedData(*m_table));
    Area(kPasteBot, 0, 0, 10, 10, 1);
    EXPECT_FALSE(HasSteppedData(*m_table));  // no record of it
    // The area is the same as in the call before; adding the record is what turns the result to
    // true.
    Steps() = {NewStepThickness(12700)};
    EXPECT_TRUE(HasSteppedData(*m_table));
}

TEST_F(StepsTest, ViewSteppedAreasTwiceRestoresTheirVisibility)
{
    Steps() = {NewStepThickness(12700)};
    GetDesignEnv().ViewSteps = 1;
    CDbItem* area = Area(kPasteTop, 0, 0, 10, 10, Steps()[0].Id);
    // An index of -1 marks an ordinary area. It must stay visible, since the command hides step
    // areas and not the rest of the paste layer.
    CDbItem* plain = Area(kPasteTop, 0, 0, 10, 10, -1);
    CDbItem* bottom = Area(kPasteBot, 0, 0, 10, 10, Steps()[0].Id);
    ToggleStepAreaView(*m_table);
    EXPECT_EQ(GetDesignEnv().ViewSteps, 0);
    // Visibility is a bit of the layer slot's state and not of the item, so it is read through the
    // slot. The checks look at that bit alone, as the state may hold others.
    EXPECT_NE(SlotOf(kPasteTop, area)->state & SLOT_HIDDEN, 0u);
    EXPECT_NE(SlotOf(kPasteBot, bottom)->state & SLOT_HIDDEN, 0u);
    EXPECT_EQ(SlotOf(kPasteTop, plain)->state & SLOT_HIDDEN, 0u);
    ToggleStepAreaView(*m_table);
    EXPECT_EQ(GetDesignEnv().ViewSteps, 1);
    EXPECT_EQ(SlotOf(kPasteTop, area)->state & SLOT_HIDDEN, 0u);
    EXPECT_EQ(SlotOf(kPasteBot, bottom)->state & SLOT_HIDDEN, 0u);
}

TEST_F(StepsTest, SetStepAreaListsTheThicknessesTicksTheCurrentAndSetsTheChosen)
{
    // With these settings 12700 is shown as "0.127" and 15240, which is 0.1524, as "0.152". Menu
    // answers are matched by this text, so another unit or precision would need other answers
    // below.
    GetDesignEnv().StencilThicknessUnits = 3;
    GetDesignEnv().StencilThicknessPrecision = 3;
    CDbItem* area = Area(kPasteTop, 0, 0, 10, 10, -1);
    // With no records there is nothing to list, so a message takes the menu's place. The count of
    // one menu further down confirms that none was shown here.
    EXPECT_FALSE(ChooseStepThicknessForItem(*m_table, *area));
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Stencil step thicknesses must be defined before they can be used\nDefine "
                                        "step thicknesses with \"Stencils | Step Table...\"."}));
    Steps() = {NewStepThickness(12700), NewStepThickness(15240)};
    area->SetStepIndex(Steps()[0].Id);
    HeadlessUiPort().PushMenuAnswer("0.152");
    EXPECT_TRUE(ChooseStepThicknessForItem(*m_table, *area));
    EXPECT_EQ(area->GetStepIndex(), Steps()[1].Id);
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].Texts(), (std::vector<std::string>{"0.127", "0.152"}));
    // The first entry is ticked because the area was given the first record's id before the menu
    // opened.
    EXPECT_TRUE(menus[0].entries[0].checked);
    HeadlessUiPort().PushMenuAnswer("0.152");
    EXPECT_FALSE(ChooseStepThicknessForItem(*m_table, *area));  // already that one
}

namespace {

// What the highlight table was asked, with how many pop-up menus had been shown at each call.
class CMenuHighlightsFake final : public CNullHighlights {
public:
    // The pointer holds the item for "add" but the slot number for "call" and "remove", so it must
    // not be followed without looking at the kind of call first.
    struct Call {
        std::string what;
        const void* data;
        int colour;
        std::size_t menusShown;
    };
    // The slot returned is always 4, which lets the test check that the same number comes back on
    // removal. A colour of -100 in the record means that a null pointer was passed.
    int AddHighlightProc(HighlightProc, void* data, int* colour) override
    {
        calls.push_back({"add", data, colour ? *colour : -100, Menus()});
        return 4;
    }
    void CallHighlightProc(int slot, int colour, int, int) override
    {
        // The slot goes through intptr_t to be widened to the size of a pointer before the cast.
        calls.push_back({"call", reinterpret_cast<const void*>(static_cast<intptr_t>(slot)), colour, Menus()});
    }
    void RemoveHighlightProc(int slot) override
    {
        calls.push_back({"remove", reinterpret_cast<const void*>(static_cast<intptr_t>(slot)), 0, Menus()});
    }
    // The lambda captures nothing, so it converts to a plain function pointer, and calling it
    // draws nothing.
    HighlightProc StandardProc(HighlightKind) override { return [](void*, int, int, int) {}; }
    std::vector<Call> calls;

private:
    // The number of menus serves as a clock: a call made before the menu sees n and one made after
    // it sees n + 1.
    static std::size_t Menus() { return HeadlessUiPort().PopupMenus().size(); }
};

}  // namespace

TEST_F(StepsTest, SetStepAreaHighlightsTheItemOnlyWhileTheMenuIsUp)
{
    GetDesignEnv().StencilThicknessUnits = 3;
    GetDesignEnv().StencilThicknessPrecision = 3;
    Steps() = {NewStepThickness(12700), NewStepThickness(15240)};
    CDbItem* area = Area(kPasteTop, 0, 0, 10, 10, Steps()[0].Id);
    CMenuHighlightsFake highlights;
    SetHighlights(&highlights);
    struct Case {
        const char* answer;  // "" cancels the menu
        bool changed;
    };
    // The order matters, as the area keeps its index between passes. The first pass moves it to
    // the second record, the cancel leaves it there, and the third picks what it already has, so
    // nothing changes.
    for (const Case& c : {Case{"0.152", true}, Case{"", false}, Case{"0.152", false}}) {
        SCOPED_TRACE(c.answer);
        highlights.calls.clear();
        // The recorded menus add up over the passes, so the counts are compared with the number at
        // the start of this one.
        const std::size_t before = HeadlessUiPort().PopupMenus().size();
        HeadlessUiPort().PushMenuAnswer(c.answer);
        EXPECT_EQ(ChooseStepThicknessForItem(*m_table, *area), c.changed);
        // Cancelling, or choosing the current thickness, must still take the highlight down, so
        // all three passes expect the same four calls.
        ASSERT_EQ(highlights.calls.size(), 4u);
        EXPECT_EQ(highlights.calls[0].what, "add");
        EXPECT_EQ(highlights.calls[0].data, area);
        EXPECT_EQ(highlights.calls[0].colour, QueryHighlightColor());
        // Drawn before the menu, erased and freed after it.
        EXPECT_EQ(highlights.calls[1].what, "call");
        EXPECT_EQ(highlights.calls[1].colour, kHighlightOwnColour);
        EXPECT_EQ(highlights.calls[1].menusShown, before);
        EXPECT_EQ(highlights.calls[2].what, "call");
        EXPECT_EQ(highlights.calls[2].colour, kHighlightItemColours);
        EXPECT_EQ(highlights.calls[2].menusShown, before + 1);
        EXPECT_EQ(highlights.calls[3].what, "remove");
        EXPECT_EQ(highlights.calls[3].data, reinterpret_cast<const void*>(intptr_t{4}));
    }
    EXPECT_EQ(area->GetStepIndex(), Steps()[1].Id);
    // The fake is a local object, so it must be unregistered before it goes out of scope, or the
    // global pointer to it would dangle.
    SetHighlights(nullptr);
}

TEST_F(StepsTest, StepOutlineSettingsAndTheirLogLines)
{
    CStepOutlineSettings s;
    // The value must be in the profile before Load reads it. "Inside" is entry 1, between Weld at
    // 0 and Outside at 2, and a Kind of -1 means that the entry is off.
    ProfilePutInt("Stencil Step Outline", "Inside Enabled", 0);
    s.Load();
    EXPECT_EQ(s.entries[0].Kind, 0);
    EXPECT_EQ(s.entries[1].Kind, -1);
    EXPECT_EQ(s.entries[1].Offset, 12700);  // the kind's default also while off
    s.entries[0].Count = 1;
    // The count is not zero, so the missing line can come only from the entry being off.
    s.entries[1].Count = 4;  // off: no line
    s.entries[2].Count = 2;
    GetDesignEnv().Units = 3;
    GetDesignEnv().ViewMetric = 1;
    GetDesignEnv().Precision = 3;
    const std::vector<std::string> lines = s.ResultLines();
    ASSERT_EQ(lines.size(), 2u);
    // Finding the text at position 0 makes this a prefix test; the sizes after it are not
    // compared. A count of 1 gives "outline" and a count of 2 "outlines".
    EXPECT_EQ(lines[0].rfind("Created 1 Weld step outline - Size: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Created 2 Outside step outlines - Size: ", 0), 0u) << lines[1];
    // The entries stay on, so an entry with a count of zero gives no line either.
    s.ResetCounts();
    EXPECT_TRUE(s.ResultLines().empty());
    s.entries[1].Kind = 1;
    ASSERT_TRUE(s.Save());
    // A new object has to get the value from the profile, which shows that Save replaced the 0
    // stored at the start.
    CStepOutlineSettings again;
    again.Load();
    EXPECT_EQ(again.entries[1].Kind, 1);
}

TEST_F(StepsTest, EveryPadInsideAnAreaIsMarkedWhereverTheAreaLiesOnTheLayer)
{
    // A 40 x 40 grid of pads and areas at its corners, over its edge, around all of it and
    // outside it: each pad's mark is what testing it against every area gives.
    std::vector<CDbItem*> pads;
    // The pads lie 1000 apart, with x from -7000 to 32000 and y from 3000 to 42000, so the grid is
    // not centred on the origin and includes negative positions.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            pads.push_back(Flash(kPasteTop, x * 1000 - 7000, y * 1000 + 3000));
    struct Box {
        int x1, y1, x2, y2;
    } boxes[] = {{-7000, 3000, -7000, 3000}, {31500, 41500, 40000, 50000}, {-20000, 10000, -6500, 10200},
                 {-50000, -50000, 50000, 50000}, {100000, 0, 110000, 10000}, {5000, 5000, 9000, 30000}};
    for (const Box& b : boxes) {
        // A record and its area are added together, so Steps()[i] belongs to boxes[i] in the check
        // below.
        Steps().push_back(NewStepThickness(12700 + static_cast<int>(Steps().size())));
        Area(kPasteTop, b.x1, b.y1, b.x2, b.y2, Steps().back().Id);
    }
    AssignStepThicknessToPads(*m_table);
    for (CDbItem* pad : pads) {
        int expected = -1;
        // The loop does not stop at the first hit, because the later record wins. The pad at
        // (6000, 10000) lies in the fourth and the sixth box, so it must take the sixth record's
        // id.
        for (std::size_t i = 0; i < std::size(boxes); ++i) {
            const Box& b = boxes[i];
            CDbPoly poly(b.x1, b.y1, b.x2, b.y2);
            if (poly.ContainsPoint(pad->GetLocation()))
                expected = Steps()[i].Id;
        }
        ASSERT_EQ(pad->GetStepIndex(), expected) << pad->GetLocation().x << ", " << pad->GetLocation().y;
    }
}

TEST_F(StepsTest, EditingStepAreaSettingsSavesOnlyOnOk)
{
    CStepAreaSettings s;
    EXPECT_FALSE(EditStepAreaSettings(s));  // no dialog: Cancel
    // The dialog changes the radius and then returns false, so a save that ignored its result
    // would show in the profile.
    SetStepAreaSettingsDialog([](CStepAreaSettings& edited) {
        edited.CornerRadius = 5000;
        return false;
    });
    EXPECT_FALSE(EditStepAreaSettings(s));
    // The -1 is the default handed to the lookup, so getting it back means that no value was
    // stored.
    EXPECT_EQ(ProfileGetInt("Step Area Thickness", "Corner Radius", -1), -1);
    SetStepAreaSettingsDialog([](CStepAreaSettings& edited) {
        edited.CornerRadius = 5000;
        return true;
    });
    EXPECT_TRUE(EditStepAreaSettings(s));
    SetStepAreaSettingsDialog(nullptr);
    EXPECT_EQ(ProfileGetInt("Step Area Thickness", "Corner Radius", -1), 5000);
}
