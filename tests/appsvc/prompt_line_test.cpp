/*
 * Drives the prompt line through its setters and compares the composed text with what the status
 * bar and the headless UI port report. A command and a prompt are kept separately and joined for
 * display, with an idle help text when both are cleared. Pushed prompts go into a ring of eight
 * slots and touch the prompt but not the command. The status pane texts are built from counters
 * and switches in the environment, and the cursor read-out from database units.
 */
#include "AppFixture.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"

namespace {

class PromptLineTest : public AppTest {};

TEST_F(PromptLineTest, CommandAndPromptMakeTheLine)
{
    EXPECT_EQ(GetPromptLine(), "For Help, press F1");
    SetPrompt("Building parts", "Ordering footprint pins");
    EXPECT_EQ(GetPromptLine(), "Building parts: Ordering footprint pins");
    EXPECT_EQ(HeadlessUiPort().PromptText(), "Building parts: Ordering footprint pins");
    SetPromptText("Normalizing apertures");
    EXPECT_EQ(GetPromptLine(), "Building parts: Normalizing apertures");
    EXPECT_EQ(GetStatusMessage(), "Building parts: Normalizing apertures");
    // A null command together with a prompt keeps the current command. Only when both are null
    // does the line return to the idle text.
    SetPrompt(nullptr, "next");
    EXPECT_EQ(GetPromptCommand(), "Building parts");
    SetPromptText(nullptr);
    // A null prompt counts as empty, and the separator after the command stays.
    EXPECT_EQ(GetPromptLine(), "Building parts: ");
    SetPrompt(nullptr, nullptr);
    EXPECT_EQ(GetPromptLine(), "For Help, press F1");
    EXPECT_EQ(GetStatusMessage(), "");
}

TEST_F(PromptLineTest, WithoutCommandThePromptFollowsOneBlank)
{
    SetPromptText("select item...");
    EXPECT_EQ(GetPromptLine(), " select item...");
}

TEST_F(PromptLineTest, DisabledUpdatesChangeNothing)
{
    SetPrompt("Move", "select item...");
    // EnablePrompt returns the previous state: true here because updates were on, and false at the
    // end because they were off.
    EXPECT_TRUE(EnablePrompt(false));
    SetPrompt("Copy", "enter first point...");
    SetPromptText("x");
    EXPECT_EQ(GetPromptLine(), "Move: select item...");
    EXPECT_FALSE(EnablePrompt(true));
}

TEST_F(PromptLineTest, LongTextsAreCut)
{
    SetPrompt(std::string(300, 'c').c_str(), std::string(900, 'p').c_str());
    // The two parts have separate limits, 127 characters for the command and 519 for the prompt.
    EXPECT_EQ(GetPromptCommand().size(), 127u);
    EXPECT_EQ(GetPrompt().size(), 519u);
}

TEST_F(PromptLineTest, StatusPaneTexts)
{
    GetEnvironment().AnalysisResults.DrcCount = 12;
    EXPECT_EQ(DrcStatusText(), "Drc 12");
    EXPECT_EQ(RedrawStatusText(), "Redraw ON");
    // The switch is inverted in the text: minimizing redraws shows as OFF.
    GetDesignEnv().MinimizeRedraws = 1;
    EXPECT_EQ(RedrawStatusText(), "Redraw OFF");
    GetEnvironment().SelectGroupCount = 3;
    EXPECT_EQ(SelStatusText(), "Sel 3");
    EXPECT_EQ(UndoStatusText(), "Undo OFF");
    GetDesignEnv().Undo = 1;
    EXPECT_EQ(UndoStatusText(), "Undo ON");
}

TEST_F(PromptLineTest, CursorReadOut)
{
    Units(kUnitInch, 3, false);
    // One inch is 2540000 units, so the pair reads 1 and -0.5 with three decimals. A positive
    // value gets a blank where the minus sign would stand.
    ShowCursorCoords(2540000, -1270000);
    EXPECT_EQ(GetCursorCoordsText(), " 1.000 : -0.500");
    ClearCursorCoords();
    EXPECT_EQ(GetCursorCoordsText(), "");
}

TEST_F(PromptLineTest, PushedPromptsComeBack)
{
    SetPrompt("Fill", "first");
    PushPrompt("second");
    EXPECT_EQ(GetPrompt(), "second");
    // A push saves the prompt being replaced, so "second" is saved here and the next pop brings it
    // back.
    PushPrompt("third");
    PopPrompt();
    EXPECT_EQ(GetPrompt(), "second");
    PopPrompt();
    EXPECT_EQ(GetPrompt(), "first");
    EXPECT_EQ(GetPromptCommand(), "Fill");
    PopPrompt();  // beyond the pushes: whatever the slot holds (empty at first)
    EXPECT_EQ(GetPrompt(), "");
    ShowPrompt("shown");
    EXPECT_EQ(GetPrompt(), "shown");
    ClearPrompt();
    EXPECT_EQ(GetPrompt(), "");
}

TEST_F(PromptLineTest, RingOfEightOverwritesTheOldest)
{
    SetPromptText("p0");
    // Nine pushes save p0 to p8, one more than the ring holds, so the ninth lands on the slot of
    // p0. The text p9 is on display and is never saved.
    for (int i = 1; i <= 9; ++i)
        PushPrompt(("p" + std::to_string(i)).c_str());
    // Slots hold p1..p8 with p0 overwritten by p8.
    for (int i = 8; i >= 1; --i) {
        PopPrompt();
        EXPECT_EQ(GetPrompt(), "p" + std::to_string(i));
    }
    // Popping does not empty a slot. After eight pops the position has gone full circle, and the
    // ninth finds p8 again.
    PopPrompt();
    EXPECT_EQ(GetPrompt(), "p8");
}

}  // namespace
