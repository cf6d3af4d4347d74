// The coordinate entry box as the program opens it: OK hands the typed point to the command that
// waits for one (as a left-button press at that point), or, with none waiting, only updates the
// last point; Cancel sends nothing; the hot-key actions open it in their modes.
#include <gtest/gtest.h>

#include "support/Units.h"

#include <vector>

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "commands/add/CoordEntryDialog.h"
#include "commands/add/PointEntry.h"
#include "shell/CommandState.h"
#include "shell/CoordEntryCommand.h"
#include "shell/HotKeyActions.h"
#include "shell/WindowDialogs.h"

namespace {

// Types the texts into the box and says OK (or Cancel).
struct TypingDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowCoordEntry(CCoordEntryDlg& dialog) override
    {
        modes.push_back(dialog.Mode());
        shownX = dialog.XText();
        if (!ok) {
            dialog.OnCancel(0, 0);
            return false;
        }
        dialog.SetXText(x);
        dialog.SetYText(y);
        dialog.OnOK(0, 0);
        return true;
    }
    std::string x = "1", y = "2", shownX;
    bool ok = true;
    std::vector<int> modes;
};

std::vector<TPt<int>>& TakenPoints()
{
    static std::vector<TPt<int>> points;
    return points;
}

int TakingHandler(const tagVIEWEVENT& event)
{
    if (event.message == kMsgTypedPoint)
        TakenPoints().emplace_back(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
    return 0;
}

void EndTaking(std::intptr_t)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
}

class CoordEntryCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterCoordEntryCommands();
        SetWindowDialogs(&dialogs);
        side.drawingWindow = true;
        TakenPoints().clear();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    static void StartTaking()
    {
        SetActiveCommand(EndTaking, 0, nullptr, 0);
        SetDrawingWndProc(TakingHandler);
        EnablePointEntry();
    }

    TypingDialogs dialogs;
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(CoordEntryCommandTest, OkHandsThePointToTheWaitingCommand)
{
    StartTaking();
    EXPECT_TRUE(ShowCoordEntryDialog(kCoordEntryAbsolute));
    ASSERT_EQ(1u, TakenPoints().size());
    EXPECT_EQ(TPt<int>(kInch, 2 * kInch), TakenPoints()[0]);

    // Cancel sends nothing and leaves the point.
    dialogs.ok = false;
    EXPECT_FALSE(ShowCoordEntryDialog(kCoordEntryRelative));
    EXPECT_EQ(1u, TakenPoints().size());
    EXPECT_EQ(kInch, GetDesignEnv().AbsCoords.x);
}

TEST_F(CoordEntryCommandTest, OkWithNoCommandWaitingSendsNothing)
{
    SetDrawingWndProc(TakingHandler);
    EXPECT_FALSE(IsPointEntryEnabled());
    EXPECT_TRUE(ShowCoordEntryDialog(kCoordEntryAbsolute));
    EXPECT_TRUE(TakenPoints().empty());
    EXPECT_EQ(kInch, GetDesignEnv().AbsCoords.x);
    RestoreDrawingWndProc();
}

TEST_F(CoordEntryCommandTest, HotKeyActionsOpenTheBoxInTheirModes)
{
    StartTaking();
    GetDesignEnv().DesignOffset[0] = kInch;
    RunHotKeyAction(5);
    RunHotKeyAction(7);
    EXPECT_EQ((std::vector<int>{kCoordEntryAbsolute, kCoordEntryRelative}), dialogs.modes);
    ASSERT_EQ(2u, TakenPoints().size());
    // Absolute 1 inch from the design's origin is 0 stored; then relative 1 inch on from there.
    EXPECT_EQ(TPt<int>(0, 2 * kInch), TakenPoints()[0]);
    EXPECT_EQ(TPt<int>(kInch, 4 * kInch), TakenPoints()[1]);
    // The absolute box showed the last point from the design's origin.
    RunHotKeyAction(5);
    EXPECT_EQ(3u, TakenPoints().size());
    EXPECT_EQ("2.000000", dialogs.shownX);
}
