// Define Step Area (2252) driven by typed points and keys: the settings dialog, windows that
// choose and un-choose the paste data, Escape stepping back, and End building the area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/StencilStepCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/steps/StepMarks.h"

namespace {

struct NoDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
};

constexpr int kPaste = 2;
constexpr int kEscape = 27;

// Each test puts pads on the paste layer, runs the command, then sends points and keys to whatever
// view handler is current. The settings dialog is replaced by a hook that answers with settingsOk.
class DefineStepAreaTest : public shelltest::CommandTest<NoDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        L(kPaste).Type = LT_PASTE_TOP;
        L(kPaste).Visibility = 1;
        GetDesignEnv().ActiveLayer = kPaste;
        m_table->stepThicknesses = {NewStepThickness(12700)};
        // The hook captures the fixture, so TearDown must clear it before the object goes. It
        // reads settingsOk when the dialog is asked for, so a test can still change the answer
        // after SetUp.
        SetStepAreaSettingsDialog([this](CStepAreaSettings& s) {
            s.UseCornerRadius = false;
            return settingsOk;
        });
    }
    void TearDown() override
    {
        SetStepAreaSettingsDialog(nullptr);
        CommandTest::TearDown();
    }
    // Uses EXPECT rather than ASSERT because a gtest ASSERT cannot stand in a function that
    // returns a value.
    CDbItem* Pad(int x, int y)
    {
        EXPECT_TRUE(L(kPaste).AddFlash({x, y}, 10, 0, 0, 0, false));
        return L(kPaste).GetLastItem();
    }
    void Key(int message, int key, unsigned modifiers = 0)
    {
        CurrentViewInputHandler()(tagVIEWEVENT{message, key, modifiers, 0, 0, 1});
    }
    void Window(int x1, int y1, int x2, int y2)
    {
        Type(x1, y1);
        Type(x2, y2);
    }
    // The pads lie on the same layer as the finished areas, so items are told apart by IsStepArea
    // and the table's thicknesses.
    std::vector<CDbItem*> Areas()
    {
        std::vector<CDbItem*> out;
        for (CDbItem* item : Live(kPaste))
            if (IsStepArea(*item, m_table->stepThicknesses))
                out.push_back(item);
        return out;
    }
    bool settingsOk = true;
};

TEST_F(DefineStepAreaTest, AWindowOfPadsAndEndMakeOneStepArea)
{
    Pad(100000, 100000);
    Pad(200000, 100000);
    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    ASSERT_TRUE(IsCommandActive());
    Window(50000, 50000, 250000, 150000);
    Key(kMsgKeyUp, kKeyStepAreaComplete);
    EXPECT_FALSE(IsCommandActive());
    const std::vector<CDbItem*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    const TRct<int> r = areas[0]->GetExtents();
    // In whole numbers this means x1 is at most 74600, and the next check means x2 is at least
    // 225400: the area reaches 25400 or more past the outer pad centres.
    EXPECT_LT(r.x1, 100000 - 25400 + 1);
    EXPECT_GT(r.x2, 200000 + 25400 - 1);
    // The step index holds the thickness's Id, not its position in stepThicknesses.
    EXPECT_EQ(areas[0]->GetStepIndex(), m_table->stepThicknesses[0].Id);
    ASSERT_GE(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Step Region");
}

TEST_F(DefineStepAreaTest, CancelInTheSettingsDialogStartsNothing)
{
    settingsOk = false;
    // Cancel still counts as a handled command, so only IsCommandActive shows that nothing
    // started.
    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(DefineStepAreaTest, EscapeDropsThePendingCornerThenTheLastItemThenEnds)
{
    Pad(100000, 100000);
    Pad(300000, 100000);
    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    Window(50000, 50000, 150000, 150000);
    Window(250000, 50000, 350000, 150000);
    Type(0, 0);  // a pending first corner
    Key(kMsgKeyDown, kEscape);
    EXPECT_TRUE(IsCommandActive());
    Key(kMsgKeyDown, kEscape);  // the second pad leaves the choice
    EXPECT_TRUE(IsCommandActive());
    Key(kMsgKeyUp, kKeyStepAreaComplete);
    ASSERT_EQ(Areas().size(), 1u);
    // The area holds the pad at 100000 alone; with the pad at 300000 still chosen, x2 would pass
    // 200000.
    EXPECT_LT(Areas()[0]->GetExtents().x2, 200000);

    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    Key(kMsgKeyDown, kEscape);  // nothing chosen: the command ends
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(DefineStepAreaTest, AWindowOverMostlyChosenItemsUnchoosesThem)
{
    Pad(100000, 100000);
    Pad(120000, 100000);
    Pad(140000, 100000);
    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    // x runs from 90000 to 130000, which leaves out the pad at 140000.
    Window(90000, 90000, 130000, 110000);  // the first two
    Window(90000, 90000, 150000, 110000);  // two of three chosen: all three leave
    Key(kMsgKeyUp, kKeyStepAreaComplete);
    EXPECT_TRUE(Areas().empty());  // nothing chosen builds nothing
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(DefineStepAreaTest, ASqueezedPadIsReportedAndLeavesNoFrame)
{
    Pad(100000, 100000);
    Pad(140000, 100000);
    Pad(180000, 100000);
    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    // The two windows choose the pads at 100000 and 180000. The one at 140000 stays unchosen
    // between them, 40000 from each.
    Window(90000, 90000, 110000, 110000);
    Window(170000, 90000, 190000, 110000);
    // Counted just before End, so the later comparison covers only what the failed build does.
    const int frames = GetUndoCount();
    Key(kMsgKeyUp, kKeyStepAreaComplete);
    EXPECT_TRUE(Areas().empty());
    EXPECT_EQ(GetUndoCount(), frames);
    EXPECT_TRUE(LogHas("Unable to define step area: Unselected data is too close."));
}

}  // namespace
