// Add, Delete and Modify Dimension through scripted view events and macro lines: the "Drawing"
// layer questions, the picks of Linear, Continued, Baseline and Ordinate dimensions, the ordinate
// base moved to a new item with its log line, the line position not taken at the second pick's
// point, and every dimension made or deleted one undo step with its graphic and aperture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/FakePorts.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StrokeFont.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/DimensionDialogs.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectionPick.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/DimensionCommands.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"

namespace {

// The dialog "shown": Add Dimension's modeless form opens; the modify form answers OK.
struct DimensionWindows final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // The macro tests set "open" to false, so that the command has to go on without its form.
    bool OpenDimensionDialog(CDimensionTextDlg&) override { return open; }
    bool ShowDimensionText(CDimensionTextDlg& dialog) override
    {
        dialog.Location = 0;
        return true;
    }
    // Counts each call, cancelled ones included. A negative pickRow plays the user's Cancel; any
    // other value selects that row and confirms.
    bool ShowSelectionPick(CSelectionPickModel& pick) override
    {
        ++picks;
        if (pickRow < 0)
            return false;
        pick.Select(pickRow);
        return true;
    }
    bool open = true;
    int pickRow = -1;
    int picks = 0;
};

// Fixture with layer 2 as the active drawing layer and four flashes on layer 0 to pick from. The
// tests start a command, feed it points through Type and move the clock by hand, then look at the
// records, the graphics on layer 2 and the undo list.
class DimensionCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A clock that stands still until AdvanceMs is called lets a test be inside or past the
        // delay for the line position without waiting.
        SetClock(&clock);
        SetWindowDialogs(&windows);
        side.drawingWindow = true;
        CurrentSelectFilter().Reset();
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        InitDimensions();
        ASSERT_TRUE(SetUndoEnabled(true));
        m_table->GetLayer(2)->Type = LT_DRAWING;
        GetDesignEnv().ActiveLayer = 2;
        // Items A, B, C, D one inch apart on the first layer.
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(k * kInch, 0), 10, 0, 0, 0, false));
        // Drops what the set-up itself may have shown, so that the boxes and prompts a test finds
        // are its own.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A command still running is ended, and the form closed, while the test's clock and
        // windows are still installed.
        if (IsCommandActive())
            EndActiveCommand();
        CloseDimensionDialog();
        GetDesignEnv().MacroRunning = 0;
        // The windows and the clock are members of this fixture. The pointers to them must be
        // taken back before the fixture is destroyed, or they would dangle in the next test.
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // The x of each dimension's two items, oldest first.
    std::vector<std::pair<int, int>> Pairs()
    {
        std::vector<std::pair<int, int>> out;
        const DimensionList& list = DesignDimensions(*m_table);
        // New dimensions go to the front of the list, so it is walked backwards to get the oldest
        // first.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            out.emplace_back(it->dim.First.X(), it->dim.Second.X());
        return out;
    }
    // Each dimension is drawn as one flash on layer 2. The four items to pick lie on layer 0 and
    // are not counted.
    int Graphics() { return m_table->GetLayer(2)->CountItems(true, ITEM_FLASH); }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
    DimensionWindows windows;
};

TEST_F(DimensionCommandsTest, ContinuedDimensionsChainTheirItemsOnTheFirstLinePosition)
{
    // Type 2 is Continued: each item picked later is paired with the one before it, here 0 to 1, 1
    // to 2 and 2 to 3 inches.
    GetDesignEnv().Dimension.Type = 2;
    ASSERT_EQ(AddDimensionCommand(), 1);
    EXPECT_EQ(GetPrompt(), "select first item...");
    Type(0, 0);
    EXPECT_EQ(GetPrompt(), "select next item...");
    Type(kInch, 0);
    EXPECT_EQ(GetPrompt(), "select point on dimension line...");
    // Past the 500 ms after the second pick, during which a point is not taken as the line
    // position.
    clock.AdvanceMs(600);
    Type(kInch / 2, kInch / 2);
    // The line position is asked for once. From here each pick of an item completes a dimension,
    // so two more picks bring the count to three.
    Type(2 * kInch, 0);
    Type(3 * kInch, 0);
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int, int>>{{0, kInch}, {kInch, 2 * kInch}, {2 * kInch, 3 * kInch}}));
    for (const tagDIMNODE& n : DesignDimensions(*m_table))
        EXPECT_EQ(n.dim.LineY, kInch / 2);
    EXPECT_EQ(Graphics(), 3);
    EXPECT_EQ(GetUndoCount(), 3);
    EXPECT_EQ(GetUndoCaption(0), "Add Dimension");
}

TEST_F(DimensionCommandsTest, BaselineDimensionsStepAwayByTheOffset)
{
    // Type 3 is Baseline: the first item stays the start of every pair, so the second dimension
    // runs from 0 to 2 inches.
    GetDesignEnv().Dimension.Type = 3;
    ASSERT_EQ(AddDimensionCommand(), 1);
    Type(0, 0);
    Type(kInch, 0);
    clock.AdvanceMs(600);
    Type(kInch / 2, kInch / 2);
    Type(2 * kInch, 0);
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int, int>>{{0, kInch}, {0, 2 * kInch}}));
    const DimensionList& list = DesignDimensions(*m_table);
    // Index 1 is the older dimension, as the newest is at the front. It keeps the picked height,
    // and the newer one lies one BaselineOffset further out.
    EXPECT_EQ(list[1].dim.LineY, kInch / 2);
    EXPECT_EQ(list[0].dim.LineY, kInch / 2 + GetDesignEnv().Dimension.BaselineOffset);
}

TEST_F(DimensionCommandsTest, TheLinePositionIsNotTakenAtTheSecondPickNorWithinTheDelay)
{
    ASSERT_EQ(AddDimensionCommand(), 1);
    Type(0, 0);
    EXPECT_EQ(RubberBandCount(), 0);
    Type(kInch, 0);
    // The preview of the dimension line follows the cursor from the second pick on.
    EXPECT_EQ(RubberBandCount(), 1);
    Type(kInch, 0);  // at once, at the second pick's point
    EXPECT_EQ(CountDimensions(*m_table), 0);
    Type(kInch / 2, kInch);  // within the 500 ms
    EXPECT_EQ(CountDimensions(*m_table), 0);
    // The point refused a moment ago is typed again after the delay and now makes the dimension,
    // which shows that the time was the reason and not the place.
    clock.AdvanceMs(600);
    Type(kInch / 2, kInch);
    EXPECT_EQ(CountDimensions(*m_table), 1);
    EXPECT_EQ(RubberBandCount(), 0);
}

TEST_F(DimensionCommandsTest, UndoOfAddDimensionRemovesFlashApertureAndRecord)
{
    ASSERT_EQ(AddDimensionCommand(), 1);
    Type(0, 0);
    Type(kInch, 0);
    clock.AdvanceMs(600);
    Type(kInch / 2, kInch);
    ASSERT_EQ(CountDimensions(*m_table), 1);
    // Noted before the undo, because the record that holds the aperture's number is gone
    // afterwards.
    const int dcode = DesignDimensions(*m_table)[0].dim.DCode;
    ASSERT_TRUE(m_apertures->IsDefined(dcode, true));
    EndActiveCommand();
    UndoLast(false);
    EXPECT_EQ(CountDimensions(*m_table), 0);
    EXPECT_EQ(Graphics(), 0);
    EXPECT_FALSE(m_apertures->IsDefined(dcode, true));
}

TEST_F(DimensionCommandsTest, ANewOrdinateBaseMovesTheExistingOnesAndLogsTheirCount)
{
    // Type 1 is Ordinate: the first pick is the base shared by all, then come an item and the line
    // position, then one pick for each further item, which gives three dimensions here.
    GetDesignEnv().Dimension.Type = 1;
    ASSERT_EQ(AddDimensionCommand(), 1);
    EXPECT_EQ(GetPrompt(), "select ordinate base item...");
    Type(0, 0);
    Type(kInch, 0);
    clock.AdvanceMs(600);
    Type(kInch, kInch);
    Type(2 * kInch, 0);
    Type(3 * kInch, 0);
    ASSERT_EQ(CountDimensions(*m_table), 3);
    EndActiveCommand();
    // A later start on this layer begins at the next item with the existing base.
    ASSERT_EQ(AddDimensionCommand(), 1);
    EXPECT_EQ(GetPrompt(), "select next item...");
    EndActiveCommand();
    // Asking for a new base in the dialog: the base item picked moves all three.
    ASSERT_EQ(AddDimensionCommand(), 1);
    ASSERT_NE(DimensionDialog(), nullptr);
    EXPECT_TRUE(DimensionDialog()->SetOrdinateBaseEnabled);
    DimensionDialog()->SetOrdinateBase = true;
    // Applying the form sends the running command back to the question for the base; nothing is
    // moved until an item is picked.
    ASSERT_TRUE(ApplyDimensionDialog());
    EXPECT_EQ(GetPrompt(), "select ordinate base item...");
    // The log starts empty, so the line found below comes from this pick.
    RestartLog();
    Type(3 * kInch, 0);
    EXPECT_TRUE(LogHas("Updated the base point of 3 existing ordinate dimensions"));
    for (const tagDIMNODE& n : DesignDimensions(*m_table))
        EXPECT_EQ(n.dim.First.X(), 3 * kInch);
}

TEST_F(DimensionCommandsTest, DeleteDimensionTakesFlashAndApertureInOneStep)
{
    ASSERT_EQ(AddDimensionCommand(), 1);
    Type(0, 0);
    Type(kInch, 0);
    clock.AdvanceMs(600);
    Type(kInch / 2, kInch);
    EndActiveCommand();
    const int dcode = DesignDimensions(*m_table)[0].dim.DCode;
    ASSERT_EQ(DeleteDimensionCommand(0), 1);
    EXPECT_EQ(GetPromptCommand(), "Delete Dimension");
    ASSERT_NE(DimensionGraphic(*m_table, DesignDimensions(*m_table)[0].dim), nullptr);
    // The extents are taken from the graphic itself, so the points typed below hit or miss it
    // wherever its text and arrows reach.
    const TRct<int> e = DimensionGraphicExtents(*m_table, DesignDimensions(*m_table)[0].dim);
    ASSERT_FALSE(e.IsEmpty());
    // Away from the graphic nothing goes.
    Type(e.x2 + kInch, e.y2 + kInch);
    EXPECT_EQ(CountDimensions(*m_table), 1);
    Type((e.x1 + e.x2) / 2, (e.y1 + e.y2) / 2);
    EXPECT_EQ(CountDimensions(*m_table), 0);
    EXPECT_EQ(Graphics(), 0);
    EXPECT_FALSE(m_apertures->IsDefined(dcode, true));
    // The newest undo step has the highest index, count - 1.
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Delete Dimension");
    EndActiveCommand();
    UndoLast(false);
    EXPECT_EQ(CountDimensions(*m_table), 1);
    EXPECT_EQ(Graphics(), 1);
}

TEST_F(DimensionCommandsTest, AMacroLineAddsADimensionWithTheStoredSettings)
{
    GetDesignEnv().MacroRunning = 1;
    windows.open = false;  // no dialog under a macro
    // Six numbers in inches make the three points: items at 0 and 1 inch, and the line position at
    // half an inch. The clock is not advanced here, so the delay does not hold back a macro's
    // points.
    RunInteractiveFromMacro(kCmdAddDimension, "0, 0, 1, 0, 0.5, 0.5", false);
    ASSERT_EQ(CountDimensions(*m_table), 1);
    const CDimension& d = DesignDimensions(*m_table)[0].dim;
    EXPECT_DOUBLE_EQ(DimensionLength(d), kInch);
    EXPECT_EQ(d.LineY, kInch / 2);
}

TEST_F(DimensionCommandsTest, WithoutADrawingLayerTheFirstFreeOneIsOfferedAndNoRefusesToStart)
{
    m_table->GetLayer(2)->Type = LT_UNDEFINED;
    GetDesignEnv().ActiveLayer = 0;
    // The answer is queued before the command starts, because the question is asked and answered
    // inside the call.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(AddDimensionCommand(), 0);
    ASSERT_FALSE(Boxes().empty());
    // rfind with a start of 0 can match at the very beginning and nowhere else, so this tests the
    // prefix and leaves the layer number that follows open.
    EXPECT_EQ(Boxes().back().request.text.rfind("No \"Drawing\" layers exist.\nMake layer L", 0), 0u);
    EXPECT_FALSE(IsCommandActive());
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(EnsureDrawingLayer());
    EXPECT_EQ(m_table->GetLayer(GetDesignEnv().ActiveLayer)->Type, LT_DRAWING);
}

TEST_F(DimensionCommandsTest, TheOrdinateCheckOfTheDialogFollowsTheLayersBase)
{
    CDimension t;
    t.Type = 1;
    CDimensionTextDlg dialog(GetDesignEnv().Text, t, false);
    dialog.Open();
    // Without a base on the layer one has to be set: the check is on and cannot be changed. With a
    // base, as after PrepareOrdinateCheck(true), it is off and left to the user.
    dialog.OpenDimension(false);
    EXPECT_TRUE(dialog.SetOrdinateBase);
    EXPECT_FALSE(dialog.SetOrdinateBaseEnabled);
    dialog.PrepareOrdinateCheck(true);
    EXPECT_FALSE(dialog.SetOrdinateBase);
    EXPECT_TRUE(dialog.SetOrdinateBaseEnabled);
    EXPECT_EQ(dialog.SetOrdinateBaseLabel, "Set Ordinate base point, change existing dimensions:");
    // Any base on the layer is of no use to a type other than Ordinate, so the check is disabled
    // and the label loses its second half.
    dialog.Type = 0;
    dialog.PrepareOrdinateCheck(true);
    EXPECT_FALSE(dialog.SetOrdinateBaseEnabled);
    EXPECT_EQ(dialog.SetOrdinateBaseLabel, "Set Ordinate base point:");
    // The expected text is four characters, a backslash followed by x80, and not the single byte
    // 0x80.
    EXPECT_EQ(SpecialCharacterEscape(), "\\x80");
}

TEST_F(DimensionCommandsTest, WithSeveralGraphicsUnderThePointTheUserChoosesOne)
{
    ASSERT_EQ(AddDimensionCommand(), 1);
    // Two dimensions side by side, 0 to 1 and 1 to 2 inches, with their lines at the same height.
    // They meet at 1 inch, where the click below finds both.
    for (int k = 0; k < 2; ++k) {
        Type(k * kInch, 0);
        Type((k + 1) * kInch, 0);
        clock.AdvanceMs(600);
        Type(k * kInch + kInch / 2, kInch / 2);
    }
    EndActiveCommand();
    ASSERT_EQ(CountDimensions(*m_table), 2);
    const std::vector<std::pair<int, int>> both = Pairs();
    ASSERT_EQ(DeleteDimensionCommand(0), 1);
    // Cancel deletes nothing.
    Type(kInch, kInch / 2);
    EXPECT_EQ(windows.picks, 1);
    EXPECT_EQ(CountDimensions(*m_table), 2);
    // The second row: the older dimension.
    windows.pickRow = 1;
    Type(kInch, kInch / 2);
    ASSERT_EQ(CountDimensions(*m_table), 1);
    // Pairs gives the oldest first, so back() is the newer dimension, the one that must be left.
    EXPECT_EQ(Pairs().front(), both.back());
}

TEST_F(DimensionCommandsTest, AMacroLineDeletesTheDimensionAtItsPoint)
{
    GetDesignEnv().MacroRunning = 1;
    windows.open = false;
    RunInteractiveFromMacro(kCmdAddDimension, "0, 0, 1, 0, 0.5, 0.5", false);
    EndActiveCommand();
    ASSERT_EQ(CountDimensions(*m_table), 1);
    const TRct<int> e = DimensionGraphicExtents(*m_table, DesignDimensions(*m_table)[0].dim);
    // Back from units to the inches a macro line is written in. Dividing by 2.0 keeps the half
    // unit, and to_string rounds to six decimals, far finer than the graphic that has to be hit.
    const double x = (e.x1 + e.x2) / 2.0 / kInch, y = (e.y1 + e.y2) / 2.0 / kInch;
    RunInteractiveFromMacro(kCmdDeleteDimension, std::to_string(x) + ", " + std::to_string(y), false);
    EXPECT_EQ(CountDimensions(*m_table), 0);
    EXPECT_EQ(Graphics(), 0);
}

// An ADDDIMENSION block adds its dimension through the program's macro shell with its settings;
// the text font of before is back after its GO.
TEST_F(DimensionCommandsTest, AnAddDimensionBlockAddsItsDimensionWithTheBlocksSettings)
{
    windows.open = false;  // no dialog under a macro
    // The font is noted before the macro runs, to compare with it after the block's GO.
    const STRID font = GetDesignEnv().Text.FontName;
    LoadMacroText("MACRO Main\nADDDIMENSION\nARROW1TYPE 6\nDECIMALDIGITS 2\nGO 0, 0, 1, 0, 0.5, 0.5\nEND\n"
                  "ENDMACRO\n",
                  ::testing::TempDir() + "dimension.mac");
    ASSERT_EQ(RunMacroByName("Main"), 1);
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(CountDimensions(*m_table), 1);
    const CDimension& d = DesignDimensions(*m_table)[0].dim;
    EXPECT_DOUBLE_EQ(DimensionLength(d), kInch);
    EXPECT_EQ(d.First.Arrow, 6u);
    // The digits set by the block are still in force after it, unlike the font, which is back to
    // its old value.
    EXPECT_EQ(DimensionProperties().digits, 2);
    EXPECT_EQ(GetDesignEnv().Text.FontName, font);
}

}  // namespace
