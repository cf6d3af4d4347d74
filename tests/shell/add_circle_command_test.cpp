// Add Circle through scripted view events: a full-circle arc (or draws) on a Gerber layer; on an
// NC layer the NC Circle dialog chooses drilled or milled unless a starter fixed the choice, Shift
// shows it anyway, Cancel adds nothing, and a macro always drills.
#include <gtest/gtest.h>

#include <memory>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "nc/NcDialogs.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "shell/AddCircleCommand.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

struct CircleDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowNCCircle(CNCCircleDlg& dialog) override
    {
        ++shown;
        for (int control : clicks)
            dialog.Click(control);
        return ok;
    }
    int shown = 0;
    bool ok = true;
    std::vector<int> clicks;
};

// A window whose XOR feedback goes to an overlay of its own, apart from the picture's repaints.
class OverlayHost final : public CHeadlessViewHost {
public:
    OverlayHost()
        : CHeadlessViewHost(
              [](int w, int h) -> std::unique_ptr<CDrawPort> { return std::make_unique<CRecordingDrawPort>(w, h, 0); })
    {}
    CDrawPort* OverlayPort(ViewWindowId) override { return &overlay; }
    bool HasOverlay(ViewWindowId) override { return true; }
    int LitOverlayPixels() const
    {
        int lit = 0;
        for (int y = 0; y < overlay.Height(); ++y)
            for (int x = 0; x < overlay.Width(); ++x)
                lit += overlay.Pixel(x, y) != 0;
        return lit;
    }
    CRecordingDrawPort overlay{128, 128, 0};
};

class AddCircleCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterAddCircleCommands();
        SetClock(&clock);
        SetWindowDialogs(&dialogs);
        side.drawingWindow = true;
        CNCToolTable* tools = m_table->GetLayer(1)->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        tools->SetTableType(NC_TOOL_DRILL);
        tools->AddSimpleTool(1, NC_TOOL_DRILL, 2540, NC_USAGE_BOTH, 0);
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        GetDesignEnv().CurrentTool = 1;
        GetDesignEnv().InterpolatedArcs = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    void Type(int x, int y, unsigned modifiers = 0)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, modifiers, 0, 0, 1});
    }
    void Circle(unsigned modifiers = 0)
    {
        Type(0, 0);
        clock.AdvanceMs(600);
        Type(kInch, 0, modifiers);
        clock.AdvanceMs(600);
    }
    int Count(int layer, int type) { return m_table->GetLayer(layer)->CountItems(false, type); }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
    CircleDialogs dialogs;
};

}  // namespace

TEST_F(AddCircleCommandTest, OnGerberAFullCircleArcFromThePoint)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddCircle, 0));
    EXPECT_EQ("Add Circle", GetPromptCommand());
    EXPECT_EQ("enter center point...", GetPrompt());
    Type(0, 0);
    EXPECT_EQ("enter point on radius...", GetPrompt());
    clock.AdvanceMs(600);
    Type(kInch, 0);
    ASSERT_EQ(1, Count(0, ITEM_ARC));
    auto* arc = dynamic_cast<CDbArc*>(m_table->GetLayer(0)->GetLastItem());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(TPt<int>(kInch, 0), arc->GetStart());
    EXPECT_EQ(TPt<int>(kInch, 0), arc->GetEnd());
    EXPECT_EQ(TPt<int>(0, 0), arc->GetCentre());
    EXPECT_FALSE(arc->IsClockwise());
    EXPECT_EQ("Add Circle", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(0, dialogs.shown);
}

TEST_F(AddCircleCommandTest, OnNcTheDialogChoosesUnlessFixedAndAMacroDrills)
{
    GetDesignEnv().ActiveLayer = 1;
    // Add Circle on NC tells that it goes on as an NC circle and asks drilled or milled.
    ASSERT_TRUE(StartAddCircle());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("Active layer is \"NC\" type.\nSwitching to Add Mill Path command.", Boxes().back().request.text);
    dialogs.clicks = {CNCCircleDlg::kDrilled};
    Circle();
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ(1, Count(1, ITEM_DRILLED_CIRCLE));
    // Cancel adds nothing.
    dialogs.ok = false;
    Circle();
    EXPECT_EQ(2, dialogs.shown);
    EXPECT_EQ(1, Count(1, ITEM_DRILLED_CIRCLE));
    EndActiveCommand();

    // A drilled-circle starter fixed the choice: no dialog, unless Shift is held.
    dialogs.ok = true;
    ASSERT_TRUE(RunCommandOperation(kCmdAddDrillCircle, 0));
    EXPECT_TRUE(NCCircleOptionsFixed());
    Circle();
    EXPECT_EQ(2, dialogs.shown);
    EXPECT_EQ(2, Count(1, ITEM_DRILLED_CIRCLE));
    Circle(kModShift);
    EXPECT_EQ(3, dialogs.shown);
    EndActiveCommand();
    EXPECT_FALSE(NCCircleOptionsFixed());

    // Under a macro the circle is drilled whatever was kept, without the dialog.
    NCCircleSettings().drilled = false;
    NCCircleSettings().shiftOnly = false;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(StartAddCircle());
    const int drilled = Count(1, ITEM_DRILLED_CIRCLE);
    Circle();
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(3, dialogs.shown);
    EXPECT_EQ(drilled + 1, Count(1, ITEM_DRILLED_CIRCLE));
    EXPECT_EQ(0, Count(1, ITEM_MILL_CIRCLE));
}

// A tool chosen while the circle's centre is awaited: the old tool's circle goes before the
// cursor's record is made anew, so that moving on and erasing leaves the overlay blank.
TEST_F(AddCircleCommandTest, ANewToolTakesTheOldCursorCircleAway)
{
    m_table->GetLayer(1)->GetNCToolTable()->AddSimpleTool(2, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
    OverlayHost host;
    SetViewHost(&host);
    struct Uninstall {
        ~Uninstall() { SetViewHost(nullptr); }
    } uninstall;
    const ViewWindowId window = host.AddWindow(128, 128);
    SetCurrentView(window, false);
    SetViewWindowRect(TRct<int>(0, 0, 12800, 12800));
    NewScale();
    GetDesignEnv().ActiveLayer = 1;
    ASSERT_TRUE(RunCommandOperation(kCmdAddDrillCircle, 0));
    const auto move = [](int x, int y) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, x, y, 1}); };
    move(40, 40);
    ASSERT_GT(host.LitOverlayPixels(), 0);
    GetDesignEnv().CurrentTool = 2;
    move(80, 80);
    move(60, 90);
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    EraseCrossHair();
    EXPECT_EQ(host.LitOverlayPixels(), 0);
}
