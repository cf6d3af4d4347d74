// The note balloon commands through their numbers and scripted view events: Add opens its modeless
// dialog, takes the arrow point and, 500 ms after its press at the earliest, the balloon point;
// Delete and Modify pick the nearest balloon, Delete as one undo step with flash, aperture and
// record, Modify through the modal dialog on the same flash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StrokeFont.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "docgraphics/NoteBalloonDialog.h"
#include "docgraphics/NoteBalloons.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "appsvc/LogList.h"
#include "layers/Layer.h"
#include "macro/CoordinateList.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/NoteBalloonCommands.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"
#include "view/ViewWindow.h"

namespace {

struct BalloonWindows final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // Fills in text and shape before returning, as if the user had typed them at once, so the
    // first balloon carries them without a separate Apply. Returning the open field lets a test
    // refuse the window.
    bool OpenNoteBalloonDialog(CNoteBalloonTextDlg& dialog) override
    {
        ++opened;
        captions.push_back(dialog.Caption());
        dialog.Text = text;
        dialog.Shape = shape;
        return open;
    }
    void CloseNoteBalloonDialogWindow() override { ++closed; }
    // The modal dialog is over within this one call. The text is copied before it is overwritten,
    // so a test can see what the command loaded. With ok false the dialog's fields stay untouched,
    // which plays Cancel; the caption is recorded in both cases.
    bool ShowNoteBalloon(CNoteBalloonTextDlg& dialog) override
    {
        captions.push_back(dialog.Caption());
        shownText = dialog.Text;
        if (!ok)
            return false;
        dialog.Text = modifiedText;
        dialog.Shape = kBalloonSquare;
        return dialog.Apply();
    }
    int opened = 0, closed = 0;
    bool open = true, ok = true;
    // The dialog breaks lines with \r\n while the stored balloon has \n, so this text checks the
    // conversion on Add and the way back on Modify.
    std::string text = "NOTE\r\nTWO";
    int shape = kBalloonCircle;
    std::string shownText, modifiedText = "CHANGED";
    std::vector<std::string> captions;
};

class NoteBalloonCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The clock and the windows are passed by pointer to members of this fixture, so TearDown
        // has to withdraw them before the fixture is destroyed.
        SetClock(&clock);
        SetWindowDialogs(&windows);
        // Called from SetUp rather than a constructor, so the override in the derived fixture
        // takes effect.
        if (WithFonts())
            LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        ASSERT_TRUE(m_table->GetLayer(0)->SetType(LT_DRAWING, false));
        GetDesignEnv().ActiveLayer = 0;
        // Delete is checked by the number of undo steps it adds, which needs undo switched on.
        ASSERT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // Runs also after a failed assertion, which may leave a command active or the macro flag
        // set. Ending the command and closing the dialog come first because the close still goes
        // through the installed windows.
        if (IsCommandActive())
            EndActiveCommand();
        CloseNoteBalloonDialog();
        GetDesignEnv().MacroRunning = 0;
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    virtual bool WithFonts() const { return true; }
    // Mouse events carry pixels, so the design point is converted with the view as it is at the
    // moment of the call.
    void Send(int message, const TPt<int>& at)
    {
        const CPoint p = WorldToPixel(at);
        CurrentViewInputHandler()(tagVIEWEVENT{message, 0, 0, p.x, p.y, 1});
    }
    // A typed point travels through the environment's absolute coordinates and the event itself
    // holds zeros, so the coordinates must be set before the handler is called.
    void Type(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }
    // One balloon through Add: the arrow point typed, the balloon point typed 600 ms later.
    void AddOne(const TPt<int>& arrow, const TPt<int>& at)
    {
        Type(arrow.x, arrow.y);
        // 600 ms is past the 500 ms limit. The clock is not moved after the second point, so with
        // a first arrow point at t the balloon point comes at t + 600, and a following call gives
        // its arrow point at t + 600 too.
        clock.AdvanceMs(600);
        Type(at.x, at.y);
    }
    // Gives an empty name for a missing or a standard aperture. The cast below is valid only once
    // IsCustom has held.
    std::string ApertureName(int dcode)
    {
        CAperture* ap = m_table->GetApertureList()->GetAt(dcode);
        if (!ap || !ap->IsCustom())
            return {};
        return static_cast<CApCustom*>(ap)->GetCustomAp()->name;
    }

    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 3), 1000};
    BalloonWindows windows;
};

class NoteBalloonWithoutFontTest : public NoteBalloonCommandsTest {
protected:
    bool WithFonts() const override { return false; }
};

}  // namespace

TEST_F(NoteBalloonCommandsTest, AddOpensTheDialogAndTakesTheArrowPointThenTheBalloonPoint)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    EXPECT_EQ(windows.opened, 1);
    EXPECT_EQ(windows.captions.back(), "Add Note Balloon");
    EXPECT_EQ(GetPromptCommand(), "Add Note Balloon");
    EXPECT_EQ(GetPrompt(), "select arrow point...");
    EXPECT_EQ(CurrentCommand(), kCmdAddNoteBalloon);

    AddOne({0, 0}, {2 * kInch, kInch});
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    const tagNOTEBALLOON& b = NoteBalloons().list[0];
    EXPECT_EQ(b.text, "NOTE\nTWO");
    EXPECT_EQ(b.shape, kBalloonCircle);
    EXPECT_EQ(b.arrow, TPt<int>(0, 0));
    EXPECT_EQ(b.balloon, TPt<int>(2 * kInch, kInch));
    EXPECT_NE(NoteBalloonFlash(*m_table, b), nullptr);
    // The number is the balloon counter raised by one, so the first balloon gets 1.
    EXPECT_EQ(ApertureName(b.dcode), "NoteBalloon1");
    // Add goes on after a balloon is placed: it waits for the next arrow point until it is ended.
    EXPECT_EQ(GetPrompt(), "select arrow point...");
    EXPECT_TRUE(IsCommandActive());
    // The environment's record keeps the settings of the next balloon.
    EXPECT_EQ(GetDesignEnv().NoteBalloons.Text, "NOTE\nTWO");
    EXPECT_EQ(GetDesignEnv().NoteBalloons.Shape, kBalloonCircle);
}

TEST_F(NoteBalloonCommandsTest, ClicksWithinHalfASecondGiveTheArrowPointOnly)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    // Counted before the first press, so the checks below don't depend on bands the command may
    // already hold.
    const int bands = RubberBandCount();
    Send(kMsgLButtonDown, {0, 0});
    EXPECT_EQ(GetPrompt(), "select balloon point...");
    // The text block's outline follows the cursor while the balloon point is chosen.
    EXPECT_EQ(RubberBandCount(), bands + 1);
    clock.AdvanceMs(kNoteBalloonPointDelayMs - 1);
    // At 499 ms neither the release nor a second press counts as the balloon point.
    Send(kMsgLButtonUp, {kInch, kInch});
    Send(kMsgLButtonDown, {kInch, kInch});
    EXPECT_TRUE(NoteBalloons().list.empty());
    EXPECT_EQ(GetPrompt(), "select balloon point...");
    // The limit is inclusive and runs from the first press; the press refused at 499 ms does not
    // start it again. The release at exactly 500 ms is therefore taken.
    clock.AdvanceMs(1);  // 500 ms after the first press
    Send(kMsgLButtonUp, {2 * kInch, kInch});
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    EXPECT_EQ(NoteBalloons().list[0].arrow, TPt<int>(0, 0));
    EXPECT_EQ(GetPrompt(), "select arrow point...");
    EXPECT_EQ(RubberBandCount(), bands);
    // A release alone does not start a balloon.
    Send(kMsgLButtonUp, {0, 0});
    EXPECT_EQ(GetPrompt(), "select arrow point...");
}

TEST_F(NoteBalloonCommandsTest, EscapeClosesTheDialogAndCloseLeavesThePointInputRunning)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    ASSERT_NE(NoteBalloonDialog(), nullptr);
    CloseNoteBalloonDialog();
    EXPECT_EQ(windows.closed, 1);
    EXPECT_EQ(NoteBalloonDialog(), nullptr);
    EXPECT_TRUE(IsCommandActive());
    AddOne({0, 0}, {kInch, kInch});
    EXPECT_EQ(NoteBalloons().list.size(), 1u);

    // Starting Add while it is still running brings the closed dialog back.
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    EXPECT_NE(NoteBalloonDialog(), nullptr);
    // Escape ends the command and the dialog together, unlike the plain close above, which left
    // the command active.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(NoteBalloonDialog(), nullptr);
    EXPECT_EQ(windows.closed, 2);
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(NoteBalloonCommandsTest, ApplyRestartsTheInputWithTheDialogsTextAndShape)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    Type(0, 0);
    ASSERT_NE(NoteBalloonDialog(), nullptr);
    NoteBalloonDialog()->Text = "APPLIED";
    NoteBalloonDialog()->Shape = kBalloonTriangle;
    ASSERT_TRUE(ApplyNoteBalloonDialog());
    // The arrow point given before Apply is gone: the input starts over.
    EXPECT_EQ(GetPrompt(), "select arrow point...");
    AddOne({0, 0}, {kInch, kInch});
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    EXPECT_EQ(NoteBalloons().list[0].text, "APPLIED");
    EXPECT_EQ(NoteBalloons().list[0].shape, kBalloonTriangle);
    // Apply works on the dialog that is already open and does not open another.
    EXPECT_EQ(windows.opened, 1);
}

TEST_F(NoteBalloonWithoutFontTest, AddWarnsAndStartsNothing)
{
    ASSERT_TRUE(GetEnvironment().GetStrokeFontNames().empty());
    // Started directly, so that the refusal shows in the return value as well as in the message.
    EXPECT_FALSE(NoteBalloonStart(false));
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "stroke font not loaded...");
    EXPECT_EQ(NoteBalloonDialog(), nullptr);
}

TEST_F(NoteBalloonCommandsTest, DeleteTakesTheNearestBalloonHoweverFarAsOneUndoStep)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    AddOne({0, 0}, {kInch, kInch});
    AddOne({0, 0}, {3 * kInch, kInch});
    EndActiveCommand();
    ASSERT_EQ(NoteBalloons().list.size(), 2u);
    // A copy, because Delete takes the entry out of the list and the checks below still need its
    // flash and D-code.
    const tagNOTEBALLOON far = NoteBalloons().list[0];  // the newer, at x = 3 inches
    // Taken after both balloons are added, so the difference is what Delete alone records.
    const int steps = GetUndoCount();

    ASSERT_TRUE(RunCommandOperation(kCmdDeleteNoteBalloon, 0));
    EXPECT_EQ(GetPromptCommand(), "Delete Note Balloon");
    EXPECT_EQ(GetPrompt(), "select item...");
    // From x = 100 inches the balloon at 3 is 97 inches away and the one at 1 is 99, so the newer
    // goes. No distance is too far for the pick.
    Type(100 * kInch, kInch);
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    EXPECT_EQ(NoteBalloons().list[0].balloon.x, kInch);
    EXPECT_EQ(NoteBalloonFlash(*m_table, far), nullptr);
    EXPECT_EQ(m_table->GetApertureList()->GetAt(far.dcode), nullptr);
    EXPECT_EQ(GetUndoCount(), steps + 1);
    EXPECT_TRUE(IsCommandActive());
    EndActiveCommand();

    // One undo brings back the entry at its old place in front, its flash and its aperture, which
    // keeps the name NoteBalloon2 instead of taking a new number.
    UndoLast(false);
    ASSERT_EQ(NoteBalloons().list.size(), 2u);
    EXPECT_EQ(NoteBalloons().list[0].balloon.x, 3 * kInch);
    EXPECT_NE(NoteBalloonFlash(*m_table, NoteBalloons().list[0]), nullptr);
    EXPECT_EQ(ApertureName(NoteBalloons().list[0].dcode), "NoteBalloon2");
}

TEST_F(NoteBalloonCommandsTest, AClickWithNoBalloonDoesNothing)
{
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteNoteBalloon, 0));
    Type(0, 0);
    EXPECT_TRUE(IsCommandActive());
    EndActiveCommand();
    ASSERT_TRUE(RunCommandOperation(kCmdModifyNoteBalloon, 0));
    Type(0, 0);
    // The windows record a caption for every dialog shown, so an empty list means that Modify
    // asked nothing.
    EXPECT_TRUE(windows.captions.empty());
}

TEST_F(NoteBalloonCommandsTest, ModifyKeepsTheSameFlashUnderTheNextName)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    AddOne({0, 0}, {kInch, kInch});
    EndActiveCommand();
    const tagNOTEBALLOON before = NoteBalloons().list[0];
    // The pointer is kept to prove below that Modify leaves the same item in place rather than
    // deleting it and adding another.
    CDbItem* flash = NoteBalloonFlash(*m_table, before);
    ASSERT_NE(flash, nullptr);

    ASSERT_TRUE(RunCommandOperation(kCmdModifyNoteBalloon, 0));
    EXPECT_EQ(GetPromptCommand(), "Modify Note Balloon");
    Type(50 * kInch, 0);
    EXPECT_EQ(windows.captions.back(), "Modify Note Balloon");
    EXPECT_EQ(windows.shownText, "NOTE\r\nTWO");
    const tagNOTEBALLOON& after = NoteBalloons().list[0];
    EXPECT_EQ(after.text, "CHANGED");
    EXPECT_EQ(after.shape, kBalloonSquare);
    EXPECT_EQ(NoteBalloonFlash(*m_table, after), flash);
    EXPECT_EQ(flash->GetDCodeValue(), after.dcode);
    // Modify takes a new number for the changed shape: the counter goes from 1 to 2 though there
    // is still one balloon.
    EXPECT_EQ(ApertureName(after.dcode), "NoteBalloon2");
    EXPECT_TRUE(IsCommandActive());

    // Cancel changes nothing.
    windows.ok = false;
    Type(0, 0);
    EXPECT_EQ(NoteBalloons().list[0].text, "CHANGED");
    // A cancelled dialog uses up no number either.
    EXPECT_EQ(NoteBalloons().counter, 2);
}

TEST_F(NoteBalloonCommandsTest, AMacroAddsWithTheStoredTextAndNoDialog)
{
    GetDesignEnv().NoteBalloons.Text = "MACRO";
    GetDesignEnv().NoteBalloons.Shape = kBalloonSquare;
    GetDesignEnv().MacroRunning = 1;
    // The four numbers are the arrow point and the balloon point in inches. The clock is not
    // advanced here, so points from a macro are taken without the 500 ms wait.
    RunInteractiveFromMacro(kCmdAddNoteBalloon, "0, 0, 1, 1", false);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(windows.opened, 0);
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    EXPECT_EQ(NoteBalloons().list[0].balloon, TPt<int>(kInch, kInch));
    EXPECT_EQ(NoteBalloons().list[0].text, "MACRO");
    EXPECT_EQ(NoteBalloons().list[0].shape, kBalloonSquare);
}

// The design file's section through the installed port: a saved counter of 7 names the three
// balloons read back NoteBalloon8, 9 and 10 on their own flashes, in reverse order, without a word.
TEST_F(NoteBalloonCommandsTest, AWrittenDesignReadsItsBalloonsBackInReverseOrderAfterTheSavedCounter)
{
    CLayerTable& design = *GetMainLayerTable();
    design.Reset(0);
    design.InitAllLayers(false);
    ASSERT_TRUE(design.GetLayer(0)->SetType(LT_DRAWING, false));
    // The commands work on the current table, so the main one is made current for the balloons to
    // land in the design that is written.
    SetCurrentLayerTable(&design);
    ASSERT_TRUE(RunCommandOperation(kCmdAddNoteBalloon, 0));
    for (const char* text : {"one", "two", "three"}) {
        NoteBalloonDialog()->Text = text;
        ASSERT_TRUE(ApplyNoteBalloonDialog());
        AddOne({0, 0}, {kInch, kInch});
    }
    EndActiveCommand();
    // Differs from the 3 the counter would have after three balloons, so the names read back show
    // that the number came from the file.
    NoteBalloons().counter = 7;
    CDesignFileContext out(&design);
    const std::string text = DesignFileText(out);
    const std::size_t section = text.find("$NoteBalloons\n7\n");
    ASSERT_NE(section, std::string::npos) << text;
    EXPECT_NE(text.find(" " + HexEncodeBalloonText("three") + "\n", section), std::string::npos);

    // Empties the list and the counter, so what is checked below can come only from the text.
    NoteBalloons() = tagNOTEBALLOONS();
    ResetLogList();
    CDesignFileContext in(&design);
    ASSERT_EQ(ReadDesignText(in, text), 1);
    EXPECT_FALSE(LogHas("Note balloon"));
    const auto& list = NoteBalloons().list;
    ASSERT_EQ(list.size(), 3u);
    const char* const order[] = {"one", "two", "three"};
    // New balloons go in front, so the file holds three, two, one. Reading adds them the same way:
    // "three" is read first and gets 8, "two" gets 9 and "one" gets 10, ending up in front.
    const char* const names[] = {"NoteBalloon10", "NoteBalloon9", "NoteBalloon8"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].text, order[i]);
        CDbItem* flash = NoteBalloonFlash(design, list[i]);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->GetDCodeValue(), list[i].dcode);
        CAperture* ap = design.GetApertureList()->GetAt(list[i].dcode);
        ASSERT_NE(ap, nullptr);
        ASSERT_TRUE(ap->IsCustom());
        EXPECT_EQ(static_cast<CApCustom*>(ap)->GetCustomAp()->name, names[i]);
    }
    SetCurrentLayerTable(m_table.get());
}

TEST_F(NoteBalloonCommandsTest, TheThreeMenuCommandsCanBeDispatched)
{
    for (const int command : {kCmdAddNoteBalloon, kCmdDeleteNoteBalloon, kCmdModifyNoteBalloon})
        EXPECT_TRUE(CanDispatchCommand(command)) << command;
}

// A design of a version before 11 keeps its balloons as a current one does.
TEST_F(NoteBalloonCommandsTest, ADesignBeforeVersionElevenReadsItsBalloons)
{
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t10.2\n$End\n$EndHeader\n") +
        "$ApertureData\n1\nD11 Round 3e8 3e8 ThruHole 0\n$End\n$LayerData\nL1\nA11\nD5\n0 0\n$End\n" +
        "$NoteBalloons\n3\n2 3 b 0 0 0 100 100 4f4c44\n3e030 3e030 0 0 0 0 1.000000 1.000000 1 0 \n$End\n";
    CLayerTable& design = *GetMainLayerTable();
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    // Queued before the read, which asks its question while it runs.
    HeadlessUiPort().PushAnswer(6);  // Yes to importing the earlier version
    CDesignFileContext in(&design);
    ASSERT_EQ(ReadDesignText(in, text), 1);
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    const tagNOTEBALLOON& b = NoteBalloons().list[0];
    EXPECT_EQ(b.text, "OLD");
    ASSERT_NE(NoteBalloonFlash(design, b), nullptr);
    CAperture* ap = design.GetApertureList()->GetAt(b.dcode);
    ASSERT_NE(ap, nullptr);
    ASSERT_TRUE(ap->IsCustom());
    // The section's counter is 3, so the balloon read gets number 4.
    EXPECT_EQ(static_cast<CApCustom*>(ap)->GetCustomAp()->name, "NoteBalloon4");
    SetCurrentLayerTable(m_table.get());
}
