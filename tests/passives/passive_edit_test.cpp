// Marking resistor flashes, building an embedded passive by hand and etch compensation, each in
// its one undo frame, with the questions answered by the headless port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PassiveFixture.h"
#include "analysis/passives/PassiveEdits.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/Aperture.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "layers/PassiveLinks.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// Runs marking, building by hand and etch compensation on flashes placed in the fixture's layers,
// then reads back properties, aperture sizes, message boxes and undo captions. Answers to prompts
// wait in the headless port, so a test pushes them before the call that asks. Tests that count
// undo frames call ResetUndo after placing their items, so that only the operation under test is
// counted. Designators come from the fixture's own counter, which starts at "1" in each test.
class PassiveEditTest : public PassiveTest {
protected:
    void SetUp() override
    {
        PassiveTest::SetUp();
        SetPassiveDesignators(&m_counter);
        // The port is reached through a global accessor, so answers, dialogs and boxes left by an
        // earlier test would otherwise be taken for this one's.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The counter is a member and dies with the fixture object, so its registered pointer has
        // to be withdrawn first.
        SetPassiveDesignators(nullptr);
        PassiveTest::TearDown();
    }
    // A resistor of the given size linked to two bars; bars along X when `alongX`.
    CDbItem* Linked(int x, int y, bool alongX, CLayer* layer = nullptr)
    {
        // A null layer stands for the fixture's subtractive one; the additive case passes its own.
        layer = layer ? layer : passive;
        // Here x and y are sizes, not a position: the flash is always placed at the origin, and
        // repeated calls stack flashes there, told apart by pointer alone.
        CDbItem* r = Flash(layer, 0, 0, DCode(x, y));
        const int bar = DCode(50, 200);
        // The bars are centred on two opposite edges of the resistor. For 1000 by 300 along X they
        // stand at (-500, 0) and (500, 0), otherwise at (0, -150) and (0, 150).
        CDbItem* b1 = alongX ? Flash(copper, -x / 2, 0, bar) : Flash(copper, 0, -y / 2, bar);
        CDbItem* b2 = alongX ? Flash(copper, x / 2, 0, bar) : Flash(copper, 0, y / 2, bar);
        EXPECT_TRUE(LinkResistor(r, b1, b2, "R1"));
        return r;
    }
    // Takes the size from the aperture the flash uses now, which is how a compensation becomes
    // visible. The flash must have an aperture, as the pointer is used unchecked.
    static std::pair<int, int> Size(const CDbItem* flash)
    {
        const CAperture* ap = PassiveFlashAperture(flash);
        return {ap->GetWidth(), ap->GetHeight()};
    }
    CPassiveDesignatorCounter m_counter;
};

// ---- mark ---------------------------------------------------------------------------------------

TEST_F(PassiveEditTest, MarkingFlagsOnceAndKeepsADesignator)
{
    CDbItem* plain = Flash(passive, 0, 0, DCode(300, 100));
    CDbItem* named = Flash(passive, 500, 0, DCode(300, 100));
    // Sets the designator without the passive flag, so marking still has something to do and
    // returns true, yet must leave "R9" alone.
    named->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId("R9"));
    EXPECT_TRUE(MarkAsResistor(plain));
    EXPECT_TRUE(IsPassiveFlagged(plain));
    EXPECT_EQ(Prop(plain, "EPRefDes"), "1");
    EXPECT_TRUE(MarkAsResistor(named));
    EXPECT_EQ(Prop(named, "EPRefDes"), "R9");
    // Marked already: nothing changes, no designator is used up.
    EXPECT_FALSE(MarkAsResistor(plain));
    // Of the three calls only the first drew a number: "1" went to the plain flash, so "2" is
    // still the next.
    EXPECT_EQ(PeekNextRefDes(), "2");
}

TEST_F(PassiveEditTest, AListIsMarkedInOneFrameWhateverTheLayer)
{
    CDbItem* a = Flash(passive, 0, 0, DCode(300, 100));
    CDbItem* onCopper = Flash(copper, 0, 0, DCode(300, 100));
    CDbPoly poly(0, 0, 10, 10);
    ASSERT_TRUE(passive->AddItem(&poly, 0, false, false));
    CDbItem* notAFlash = passive->GetLastItem();
    ASSERT_TRUE(ResetUndo());
    // The two flashes count, the copper one included, and the polygon is passed over, which gives
    // 2.
    EXPECT_EQ(MarkResistorList({a, onCopper, notAFlash}, true), 2);
    // This flash is flagged already, so nothing is counted: the running total stays at 2 and no
    // second undo frame appears below.
    EXPECT_EQ(MarkResistorList({a}, false), 0);
    EXPECT_EQ(PassiveRunningTotal(), 2);
    EXPECT_TRUE(IsPassiveFlagged(onCopper));
    EXPECT_FALSE(IsPassiveFlagged(notAFlash));
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Mark Resistors Group");
    // One undo clears both flags, because the whole list shares a frame.
    UndoLast(false);
    EXPECT_FALSE(IsPassiveFlagged(a));
    EXPECT_FALSE(IsPassiveFlagged(onCopper));
}

// ---- build --------------------------------------------------------------------------------------

TEST_F(PassiveEditTest, BuildWithoutConductiveLayerTakesTheBarsLayer)
{
    // Takes away the copper link made in SetUp, so that the passive layer has no conductive layer
    // and the bars can decide it.
    passive->SetPassiveCondLayer(0);
    CLayer* inner = Layer(1);
    inner->Type = LT_INNER;
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    CDbItem* b1 = Flash(inner, -150, 0, DCode(50, 200));
    CDbItem* b2 = Flash(inner, 150, 0, DCode(50, 200));
    EXPECT_TRUE(CheckBarLayer(r, b1));
    ASSERT_TRUE(ResetUndo());
    EXPECT_TRUE(BuildPassive(r, b1, b2, ""));
    // Building has tied the passive layer to the layer of its bars; from here on CheckBarLayer
    // measures other flashes against that layer.
    EXPECT_EQ(PassiveConductiveLayer(passive), inner);
    EXPECT_TRUE(PassiveLinksExist(r));
    EXPECT_EQ(GetUndoCaption(0), "Build Embedded Passive");
    // Now a copper flash of another layer is refused as a bar.
    CDbItem* stranger = Flash(copper, 0, 0, DCode(50, 200));
    EXPECT_FALSE(CheckBarLayer(r, stranger));
    ASSERT_FALSE(Boxes().empty());
    // The message counts layers from 1, so the inner layer at index 1 is shown as 2.
    EXPECT_EQ(Boxes().back(),
              "Warning: Termination bar flashes must be selected from the associated conductive layer (2) of the "
              "passive layer!");
}

TEST_F(PassiveEditTest, BarsOnTwoLayersAreRefused)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    CDbItem* b1 = Flash(copper, -150, 0, DCode(50, 200));
    CDbItem* b2 = Flash(Layer(1), 150, 0, DCode(50, 200));
    // The refusal comes before anything is changed on the resistor, which therefore stays
    // unflagged.
    EXPECT_FALSE(BuildPassive(r, b1, b2, ""));
    EXPECT_FALSE(IsPassiveFlagged(r));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Warning: Both termination bar flashes must selected from the same conductive layer!");
}

TEST_F(PassiveEditTest, TheOfferedNextNumberIsTakenAtLinking)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    CDbItem* b1 = Flash(copper, -150, 0, DCode(50, 200));
    CDbItem* b2 = Flash(copper, 150, 0, DCode(50, 200));
    HeadlessUiPort().PushStringAnswer(std::string("1"));
    const std::string chosen = ChoosePassiveRefDes(r);
    ASSERT_FALSE(HeadlessUiPort().StringDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().initial, "1");
    // Accepting the offered number unchanged returns an empty string, which tells the linking to
    // draw the next automatic designator. The prompt itself uses up no number, so the counter
    // still shows "1" until BuildPassive runs.
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(PeekNextRefDes(), "1");
    ASSERT_TRUE(BuildPassive(r, b1, b2, chosen));
    EXPECT_EQ(Prop(r, "EPRefDes"), "1");
    EXPECT_EQ(PeekNextRefDes(), "2");
}

TEST_F(PassiveEditTest, DesignatorPromptAnswers)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    r->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId("R4"));
    // Its own designator is offered; a typed one is kept.
    HeadlessUiPort().PushStringAnswer(std::string("R5"));
    EXPECT_EQ(ChoosePassiveRefDes(r), "R5");
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().initial, "R4");
    // Cancel: empty (the existing one stays at linking).
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(ChoosePassiveRefDes(r), "");
    // Ticked "only with Shift": the next prompts are skipped.
    HeadlessUiPort().PushStringAnswer("R6", true);
    EXPECT_EQ(ChoosePassiveRefDes(r), "R6");
    const size_t asked = HeadlessUiPort().StringDialogs().size();
    // A skipped prompt returns the same empty string as Cancel; the unchanged dialog count is what
    // shows that nobody was asked.
    EXPECT_EQ(ChoosePassiveRefDes(r), "");
    EXPECT_EQ(HeadlessUiPort().StringDialogs().size(), asked);
}

// ---- etch compensation --------------------------------------------------------------------------

TEST_F(PassiveEditTest, CompensationWidensAcrossTheBarLine)
{
    // The amount is added on both sides, at right angles to the line through the bars: 300 + 2 x
    // 50 = 400 in height for bars along X, 1000 + 2 x 5 = 1010 in width for bars along Y. The two
    // 400 by 400 cases show that the bars choose the side that grows, not the longer side of the
    // resistor.
    struct Case {
        int x, y;
        bool alongX;
        int amount;
        std::pair<int, int> result;
    } cases[] = {
        {1000, 300, true, 50, {1000, 400}},
        {400, 400, false, 25, {450, 400}},
        {400, 400, true, 25, {400, 450}},
        {1000, 300, false, 5, {1010, 300}},
    };
    for (const Case& c : cases) {
        CDbItem* r = Linked(c.x, c.y, c.alongX);
        ASSERT_TRUE(CanEtchCompensate(r));
        ASSERT_TRUE(EtchCompensate(r, c.amount));
        EXPECT_EQ(Size(r), c.result) << c.x << "x" << c.y;
        // Also holds for the square cases, which start from a square aperture and must change to a
        // rectangle once their sides differ.
        EXPECT_EQ(PassiveFlashAperture(r)->GetShapeType(), ApShapeRectangle);
    }
    // Twice is twice as wide; nothing records the first.
    CDbItem* again = Linked(1000, 300, true);
    ASSERT_TRUE(EtchCompensate(again, 50));
    ASSERT_TRUE(EtchCompensate(again, 50));
    // Each pass adds 2 x 50 to the current height: 300, 400, 500.
    EXPECT_EQ(Size(again), std::make_pair(1000, 500));
}

TEST_F(PassiveEditTest, WhatIsNeverCompensated)
{
    CLayer* added = Layer(4);
    added->SetType(LT_PASSIVE_ADD, false);
    added->SetPassiveCondLayerFrom(*copper);
    // Linked and flagged like the others, so only the additive layer type can be the reason for
    // the refusal.
    CDbItem* addFlash = Linked(1000, 300, true, added);
    EXPECT_FALSE(EtchCompensate(addFlash, 50));
    EXPECT_EQ(Size(addFlash), std::make_pair(1000, 300));
    // Unflagged, unlinked, or a non-positive amount.
    CDbItem* plain = Flash(passive, 0, 0, DCode(1000, 300));
    EXPECT_FALSE(EtchCompensate(plain, 50));
    EXPECT_FALSE(CanEtchCompensate(plain));
    CDbItem* linked = Linked(1000, 300, true);
    EXPECT_FALSE(EtchCompensate(linked, 0));
    // Bars on a diagonal lie on neither axis.
    CDbItem* r = Flash(passive, 0, 0, DCode(1000, 300));
    CDbItem* b1 = Flash(copper, -300, -300, DCode(50, 200));
    CDbItem* b2 = Flash(copper, 300, 300, DCode(50, 200));
    // Linking accepts bars 600 apart in both X and Y; it is compensation that needs a single axis.
    ASSERT_TRUE(LinkResistor(r, b1, b2, "R3"));
    EXPECT_FALSE(CanEtchCompensate(r));
    EXPECT_FALSE(EtchCompensate(r, 50));
}

TEST_F(PassiveEditTest, TheAmountPrompt)
{
    int amount = 0;
    // 0 is refused with the warning, then asked again; Cancel ends it.
    HeadlessUiPort().PushStringAnswer(std::string("0"));
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    // One call uses both queued answers, since it asks again after the refused 0 and returns false
    // only on Cancel.
    EXPECT_FALSE(AskEtchCompensation(amount));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Warning: Etch Compensation amount must be a positive value!");
    EXPECT_EQ(HeadlessUiPort().StringDialogs().front().prompt, "Enter Etch Compensation amount:");
    EXPECT_EQ(HeadlessUiPort().StringDialogs().front().initial, FormatCoord(kDefaultEtchAmount));
    // A positive amount is kept for the next prompt.
    const std::string typed = FormatCoord(2540);
    HeadlessUiPort().PushStringAnswer(typed);
    ASSERT_TRUE(AskEtchCompensation(amount));
    EXPECT_EQ(amount, 2540);
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_FALSE(AskEtchCompensation(amount));
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().initial, typed);
    // With "only with Shift" ticked the last amount is taken unasked.
    HeadlessUiPort().PushStringAnswer(typed, true);
    ASSERT_TRUE(AskEtchCompensation(amount));
    const size_t asked = HeadlessUiPort().StringDialogs().size();
    ASSERT_TRUE(AskEtchCompensation(amount));
    EXPECT_EQ(amount, 2540);
    EXPECT_EQ(HeadlessUiPort().StringDialogs().size(), asked);
}

TEST_F(PassiveEditTest, OneFlashAndAListEachInOneFrame)
{
    CDbItem* r = Linked(1000, 300, true);
    ASSERT_TRUE(ResetUndo());
    // Amounts typed in the design's units: 0.001 inch.
    HeadlessUiPort().PushStringAnswer(FormatCoord(2540));
    ASSERT_TRUE(EtchCompensateFlash(r));
    // The height grows by the amount on each side: 300 + 2 x 2540 = 5380.
    EXPECT_EQ(Size(r), std::make_pair(1000, 5380));
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Etch Compensation");
    UndoLast(false);
    EXPECT_EQ(Size(r), std::make_pair(1000, 300));

    CDbItem* other = Linked(1000, 300, true);
    CDbItem* plain = Flash(passive, 0, 0, DCode(1000, 300));
    ASSERT_TRUE(ResetUndo());
    HeadlessUiPort().PushStringAnswer(FormatCoord(2540));
    // A single queued answer serves the whole list. The two linked flashes are widened and the
    // unlinked one is skipped, which gives 2.
    EXPECT_EQ(EtchCompensateList({r, other, plain}, false), 2);
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Etch Compensation Window");
    EXPECT_EQ(PassiveRunningTotal(), 2);
    // A cancelled prompt compensates nothing.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(EtchCompensateList({r}, true), 0);
    // Still the height from the list run before; another pass would have made it 10460.
    EXPECT_EQ(Size(r), std::make_pair(1000, 5380));
}

TEST_F(PassiveEditTest, ARefusedFlashShowsTheBoxUntilItIsTicked)
{
    CDbItem* plain = Flash(passive, 0, 0, DCode(1000, 300));
    // Valid amounts are queued so that the refusals below cannot come from a cancelled prompt.
    for (int turn = 0; turn < 3; ++turn)
        HeadlessUiPort().PushStringAnswer(FormatCoord(50));
    // Answers the refusal box with its tick set, which silences it for later calls.
    HeadlessUiPort().PushAnswer(IdYes, true);
    EXPECT_FALSE(EtchCompensateFlash(plain));
    const size_t boxes = Boxes().size();
    ASSERT_GT(boxes, 0u);
    EXPECT_EQ(Boxes().back(), "Embedded Passive Etch Compensation: Unable to compensate this embedded passive flash!");
    EXPECT_FALSE(EtchCompensateFlash(plain));
    // The second call fails just the same, but adds no box.
    EXPECT_EQ(Boxes().size(), boxes);
    // A copper flash is refused before any prompt.
    const size_t asked = HeadlessUiPort().StringDialogs().size();
    EXPECT_FALSE(EtchCompensateFlash(Flash(copper, 0, 0, DCode(50, 200))));
    EXPECT_EQ(HeadlessUiPort().StringDialogs().size(), asked);
}

}  // namespace
