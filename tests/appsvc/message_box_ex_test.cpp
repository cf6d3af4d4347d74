// The program's own message box: answers by slot, the batch question, placement and the layout.
#include "AppFixture.h"
#include "appsvc/MessageBoxEx.h"
#include "platform/UiPort.h"

namespace {

class MessageBoxExTest : public AppTest {};

// The answers stand for positions: 6 is the first button, 7 the second, 2 the third and 4 the
// fourth. An answer that no button carries becomes 2, the default.
TEST_F(MessageBoxExTest, BatchQuestionAnswers)
{
    struct Case {
        std::optional<int> scripted;
        int expected;
    } cases[] = {
        {6, 6}, {7, 7}, {2, 2}, {4, 4}, {std::nullopt, 2},  // Escape, and a headless run without an answer: No
        {1, 2},  // no such button: the default
    };
    for (const Case& c : cases) {
        // Drops the previous case's request, so each pass sees exactly one box.
        HeadlessUiPort().Clear();
        if (c.scripted)
            HeadlessUiPort().PushAnswer(*c.scripted);
        EXPECT_EQ(AskYesToAll("Replace existing \"a.gbr\"?"), c.expected);
        const auto shown = HeadlessUiPort().Messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.caption, "Confirm");
        EXPECT_EQ(shown[0].request.ButtonTexts(), (std::vector<std::string>{"&Yes", "Yes to &All", "&No", "&Cancel"}));
    }
}

TEST_F(MessageBoxExTest, OwnButtonsCheckBoxAndPlacement)
{
    CMessageBoxEx box("Note", "A newer version is available.", {"OK", "", "example.org"}, true, false);
    box.SetIcon(kBoxIconInformation);
    // The empty text gets no button, and the one behind it moves up: "example.org" becomes the
    // second slot, which is answered by 7.
    EXPECT_EQ(box.Buttons(), (std::vector<std::string>{"OK", "example.org"}));
    box.SetPlacement(CRect(10, 20, 310, 220));
    // The second value is the state of the check box when the box closes.
    HeadlessUiPort().PushAnswer(7, true);
    EXPECT_EQ(box.DoModal(), 7);
    EXPECT_EQ(box.PressedSlot(), 2);
    EXPECT_TRUE(box.GetCheck());
    EXPECT_EQ(box.GetPlacement(), CRect(10, 20, 310, 220));
    const auto shown = HeadlessUiPort().Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.icon, MsgIcon::Information);
    EXPECT_TRUE(shown[0].request.showCheckBox);
    EXPECT_EQ(shown[0].request.placement, CRect(10, 20, 310, 220));

    // Escape counts as the third slot even on a two-button box.
    EXPECT_EQ(box.DoModal(), 2);
    EXPECT_EQ(box.PressedSlot(), 3);
}

// Replaces font measurement by fixed numbers: a piece of text takes linesPerPiece lines and a
// character is 6 wide, so the expected layouts can be worked out by hand.
tagMSGBOXMETRICS Metrics(int linesPerPiece)
{
    tagMSGBOXMETRICS m;
    m.lineHeight = 13;
    m.textHeight = 26;
    m.checkBoxHeight = 10;
    m.clientWidth = 300;
    m.clientHeight = 120;
    m.buttonHeight = 14;
    // The count is captured by value because the function outlives this call.
    m.wrappedLines = [linesPerPiece](std::string_view) { return linesPerPiece; };
    m.buttonTextWidth = [](std::string_view t) { return static_cast<int>(t.size()) * 6; };
    return m;
}

// Text height is lines times 13, set against the template's 26. Three lines make 39, a growth of
// 13; without a check box 30 comes off, leaving -17. The check box moves by the text's growth plus
// its own height: 13 + 10 = 23, or -13 + 10 = -3.
TEST(MessageBoxExLayout, TextGrowsTheBox)
{
    struct Case {
        const char* text;
        bool check;
        int linesPerPiece;
        int heightChange, textHeight, checkShift;
    } cases[] = {
        {"one\ntwo", false, 1, 0, 26, 0},  // exactly the template's height: unchanged
        {"one", false, 2, 0, 26, 0},
        {"one\r\ntwo\nthree", false, 1, 13 - 30, 39, 23},  // grows, less the hidden check box's room
        {"one\r\ntwo\nthree", true, 1, 13, 39, 23},
        {"one", true, 1, -13, 13, -3},
    };
    for (const Case& c : cases) {
        CMessageBoxEx box("T", c.text, {"OK"}, c.check, false);
        const tagMSGBOXLAYOUT l = box.Layout(Metrics(c.linesPerPiece));
        EXPECT_EQ(l.heightChange, c.heightChange) << c.text;
        EXPECT_EQ(l.textHeight, c.textHeight) << c.text;
        EXPECT_EQ(l.checkBoxShift, c.checkShift) << c.text;
        ASSERT_EQ(l.buttons.size(), 1u);
        // The buttons keep 10 below them: at a change of -17 the bottom is 120 - 17 - 10 = 93.
        EXPECT_EQ(l.buttons[0].bottom, 120 + c.heightChange - 10) << c.text;
    }
}

TEST(MessageBoxExLayout, ButtonsSpreadEvenly)
{
    // Four short texts: 20 wider than the widest; two: 40 wider.
    CMessageBoxEx four;
    // Two lines fill the template's 26 exactly, so only the width is at work in this test.
    tagMSGBOXMETRICS roomy = Metrics(2);
    roomy.clientWidth = 400;
    tagMSGBOXLAYOUT l = four.Layout(roomy);
    EXPECT_EQ(l.buttonWidth, 11 * 6 + 20);  // "Yes to &All"
    ASSERT_EQ(l.buttons.size(), 4u);
    EXPECT_EQ(l.widthChange, 0);
    // Buttons are 86 wide with 10 between them: 4 * 96 - 10 = 374, which leaves 13 on each side of
    // 400.
    const int row = 4 * (l.buttonWidth + 10) - 10;
    EXPECT_EQ(l.buttons[0].left, (400 - row) / 2);
    EXPECT_EQ(l.buttons[1].left - l.buttons[0].left, l.buttonWidth + 10);
    EXPECT_EQ(l.buttons[0].Height(), 14);

    CMessageBoxEx two("T", "x", {"OK", "Cancel"}, false, false);
    EXPECT_EQ(two.Layout(Metrics(2)).buttonWidth, 36 + 40);

    // Long texts that do not fit widen the box on both sides.
    CMessageBoxEx wide("T", "x", {std::string(40, 'w'), "b", "c"}, false, false);
    l = wide.Layout(Metrics(2));
    EXPECT_EQ(l.buttonWidth, 240 + 20);
    const int wideRow = 3 * (260 + 10) - 10;
    // The row is 3 * 270 - 10 = 800 wide and overshoots 300 by 250 a side. With 10 of margin the
    // box grows by 260 a side to 820, and the first button starts at 10.
    const int grow = std::abs((300 - wideRow) / 2) + 10;
    EXPECT_EQ(l.widthChange, 2 * grow);
    EXPECT_EQ(l.buttons[0].left, (300 + 2 * grow - wideRow) / 2);
    EXPECT_GE(l.buttons[0].left, 10);
}

}  // namespace
