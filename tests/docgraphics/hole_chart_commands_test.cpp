// The hole-chart commands through the dispatcher: Add's checks and placing click, Delete and
// Update with their questions, Move, and the refresh that skips frozen charts.
#include "HoleChartFixture.h"
#include "appsvc/AbortCheck.h"
#include "commands/edit/RubberBands.h"
#include "docgraphics/HoleChartDialog.h"
#include "docgraphics/HoleChartPicture.h"
#include "macro/Macro.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/HoleChartCommands.h"
#include "shell/ShellOperations.h"
#include "shell/ViewContextMenu.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"

using namespace hctest;

namespace {

// The dialog answered as its window would: OK when the model takes it.
struct ChartDialogs final : IWindowDialogs {
    // Only there because the interface asks for it; it answers like a cancelled dialog.
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowHoleChart(CHoleChartDialog& dialog) override
    {
        // Counted before the answer is known, so a cancelled dialog counts as shown too.
        ++shown;
        // With ok false the model's Ok is not called, as after Cancel. Otherwise an empty text
        // from Ok means that the model accepted its input.
        return ok && dialog.Ok().empty();
    }
    bool ok = true;
    int shown = 0;
};

// Puts scripted dialogs in place of the program's, and drives commands through the view's input
// handler. The headless UI port records message boxes and menus and takes its answers from a
// queue, so a test pushes an answer before the step that asks for it.
class HoleChartCommandsTest : public HoleChartTest {
protected:
    void SetUp() override
    {
        HoleChartTest::SetUp();
        m_previous = WindowDialogs();
        SetWindowDialogs(&m_dialogs);
        // Drops what earlier steps left in the port, so that LastBox sees only this test's boxes.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // Some commands stay active after a click. One left over is ended while the dialogs and
        // the design are still there.
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(m_previous);
        HoleChartTest::TearDown();
    }
    // The event carries no position: the handler takes the point from the design's absolute
    // coordinates, so these are set first.
    static void Click(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }
    static void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kKeyEscape, 0, 0, 0, 1}); }
    // Empty when no box has been shown.
    static std::string LastBox()
    {
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.empty() ? "" : boxes.back().request.text;
    }
    // A chart added through the command at the point.
    CHoleChart* Added(TPt<int> at)
    {
        // Works only while the dialog answers OK. The returned pointer is the front of the chart
        // list, which owns the chart, so it must not be used after a delete.
        EXPECT_TRUE(RunCommandOperation(kCmdAddHoleChart, 0));
        Click(at.x, at.y);
        return HoleChartList().empty() ? nullptr : HoleChartList().front().get();
    }
    // Tool 1, size 25,400, hits at x 200,000 and tool 2, size 50,800, at x 400,000. Later counts
    // and positions build on these two hits.
    void TwoTools()
    {
        for (int t : {1, 2}) {
            AddTool(t, 25400 * t);
            Hit(t, t * 200000, 0);
        }
    }

    ChartDialogs m_dialogs;
    IWindowDialogs* m_previous = nullptr;
};

}  // namespace

TEST_F(HoleChartCommandsTest, AddNeedsAnNcLayer)
{
    // Takes away the only NC layer, so the command has to refuse before the dialog opens.
    ASSERT_TRUE(Drill().SetType(LT_UNDEFINED, false));
    RunCommandOperation(kCmdAddHoleChart, 0);
    EXPECT_EQ(LastBox(), kNoNcLayers);
    EXPECT_EQ(m_dialogs.shown, 0);
}

TEST_F(HoleChartCommandsTest, AddWithoutADrawingLayerCreatesOneWhenAnsweredYes)
{
    TwoTools();
    ASSERT_TRUE(Drawing().SetType(LT_UNDEFINED, false));
    // No must leave everything as it was: no dialog and no new layer. The second run, answered
    // Yes, creates a visible drawing layer and ties the chart to it by its ID.
    HeadlessUiPort().PushAnswer(IdNo);
    RunCommandOperation(kCmdAddHoleChart, 0);
    EXPECT_EQ(LastBox(), kNoDrawingLayers);
    EXPECT_EQ(m_dialogs.shown, 0);
    EXPECT_EQ(Table().FindLayerByType(LT_DRAWING), nullptr);
    HeadlessUiPort().PushAnswer(IdYes);
    CHoleChart* chart = Added({0, kInch});
    CLayer* drawing = Table().FindLayerByType(LT_DRAWING);
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->Visibility);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->drawingLayerId, drawing->ID);
}

TEST_F(HoleChartCommandsTest, AddCancelledLeavesNothingAndAddPlacedLinksTheChart)
{
    TwoTools();
    // Counted beforehand, to show that a cancelled dialog leaves no custom aperture behind.
    const int customs = Table().GetApertureList()->CountCustomAps(true);
    m_dialogs.ok = false;
    RunCommandOperation(kCmdAddHoleChart, 0);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(HoleChartList().empty());
    EXPECT_TRUE(Flashes(Drawing()).empty());
    EXPECT_EQ(Table().GetApertureList()->CountCustomAps(true), customs);
    m_dialogs.ok = true;
    ASSERT_TRUE(RunCommandOperation(kCmdAddHoleChart, 0));
    EXPECT_EQ(RubberBandCount(), 1) << "the outline follows the cursor";
    // Here the dialog was accepted but the chart not yet placed, a second way out that must leave
    // nothing either.
    Escape();
    EXPECT_EQ(RubberBandCount(), 0);
    EXPECT_TRUE(HoleChartList().empty()) << "Esc leaves no chart";
    CHoleChart* chart = Added({kInch, kInch});
    EXPECT_EQ(RubberBandCount(), 0);
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(IsCommandActive()) << "one click places the chart and ends the command";
    EXPECT_EQ(chart->anchor, TPt<int>(kInch, kInch));
    // One flash for the chart's image and one symbol on each of the two hits.
    EXPECT_EQ(Flashes(Drawing()).size(), 3u);
}

TEST_F(HoleChartCommandsTest, DeleteAsksAndNoKeepsTheChart)
{
    TwoTools();
    ASSERT_NE(Added({kInch, kInch}), nullptr);
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteHoleChart, 0));
    HeadlessUiPort().PushAnswer(IdNo);
    Click(5 * kInch, 5 * kInch);  // far away: still the nearest chart
    EXPECT_EQ(LastBox(), "Delete Hole Chart?");
    EXPECT_EQ(HoleChartList().size(), 1u);
    // The queue is refilled for the second question, as the first answer has been used up.
    HeadlessUiPort().PushAnswer(IdYes);
    Click(0, 0);
    EXPECT_TRUE(HoleChartList().empty());
    EXPECT_TRUE(Flashes(Drawing()).empty());
    EXPECT_TRUE(IsCommandActive()) << "Delete stays until Esc";
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(HoleChartCommandsTest, ModifyAsksAndOnlyYesOpensTheDialog)
{
    TwoTools();
    ASSERT_NE(Added({kInch, kInch}), nullptr);
    // Adding the chart has already opened the dialog once, so only the difference counts.
    const int before = m_dialogs.shown;
    ASSERT_TRUE(RunCommandOperation(kCmdModifyHoleChart, 0));
    HeadlessUiPort().PushAnswer(IdNo);
    Click(5 * kInch, 5 * kInch);
    EXPECT_EQ(LastBox(), "Modify Hole Chart?");
    EXPECT_EQ(m_dialogs.shown, before);
    HeadlessUiPort().PushAnswer(IdYes);
    Click(0, 0);
    EXPECT_EQ(m_dialogs.shown, before + 1);
    EXPECT_EQ(HoleChartList().size(), 1u);
    EXPECT_TRUE(IsCommandActive()) << "Modify stays until Esc";
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(HoleChartCommandsTest, AChartOnAHiddenLayerIsNotPicked)
{
    TwoTools();
    ASSERT_NE(Added({kInch, kInch}), nullptr);
    Drawing().Visibility = 0;
    for (const int command : {kCmdDeleteHoleChart, kCmdModifyHoleChart}) {
        SCOPED_TRACE(command);
        RunCommandOperation(command, 0);
        // Cleared after the command has started, so that only a box raised by the click would be
        // found.
        HeadlessUiPort().Clear();
        // Exactly on the chart's anchor, so distance cannot be the reason that nothing is picked.
        Click(kInch, kInch);
        EXPECT_TRUE(HeadlessUiPort().Messages().empty());
        EXPECT_EQ(HoleChartList().size(), 1u);
        // Ends the command before the loop starts the next one.
        Escape();
    }
}

TEST_F(HoleChartCommandsTest, MovingTheChartLeavesItsSymbolsOnTheirHits)
{
    TwoTools();
    CHoleChart* chart = Added({kInch, kInch});
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(RunCommandOperation(kCmdMoveHoleChart, 0));
    // The first click picks the chart, the second sets it down. Picking it at its anchor makes the
    // second point the new anchor.
    Click(kInch, kInch);
    Click(3 * kInch, 2 * kInch);
    EXPECT_EQ(chart->anchor, TPt<int>(3 * kInch, 2 * kInch));
    EXPECT_EQ(chart->ImageItem(Table())->GetLocation(), TPt<int>(3 * kInch, 2 * kInch));
    // Symbols mark the drilled holes and must stay at x 200,000 and 400,000; the image, now at (3,
    // 2) inches, is not counted.
    int onHits = 0;
    for (CDbItem* f : Flashes(Drawing()))
        onHits += f->GetLocation() == TPt<int>(200000, 0) || f->GetLocation() == TPt<int>(400000, 0);
    EXPECT_EQ(onHits, 2);
    Escape();
    EXPECT_TRUE(IsCommandActive()) << "Esc while placing goes back to picking";
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(HoleChartCommandsTest, AFrozenChartIsNotUpdatedAndTheRefreshSkipsIt)
{
    TwoTools();
    CHoleChart* chart = Added({kInch, kInch});
    ASSERT_NE(chart, nullptr);
    chart->frozen = true;
    // Updating a frozen chart directly is refused with a message.
    EXPECT_FALSE(UpdateHoleChart(*chart));
    EXPECT_EQ(LastBox(), kHoleChartFrozen);
    // A second hit of tool 1 makes the chart out of date: its quantities stay 1 and 1 while it is
    // frozen and become 2 and 1 after the refresh.
    Hit(1, 600000, 0);
    RunCommandOperation(kCmdUpdateHoleCharts, 0);
    EXPECT_EQ(Column(*chart, HCC_QUANTITY), (std::vector<std::string>{"1", "1"}));
    chart->frozen = false;
    RunCommandOperation(kCmdUpdateHoleCharts, 0);
    EXPECT_EQ(Column(*chart, HCC_QUANTITY), (std::vector<std::string>{"2", "1"}));
    // The image and three symbols: the refresh has also given the new hit its symbol.
    EXPECT_EQ(Flashes(Drawing()).size(), 4u);
    // The macro keyword does the same.
    Hit(2, 800000, 0);
    LoadMacroText("MACRO Main\nHOLECHARTUPDATE\nENDMACRO\n", JoinPath(m_folder.Path(), "update.mac"));
    // The new hit of tool 2 appears in the quantities only if the macro line really ran the
    // update.
    ASSERT_EQ(RunMacroByName("Main"), 1);
    EXPECT_EQ(Column(*chart, HCC_QUANTITY), (std::vector<std::string>{"2", "2"}));
}

TEST_F(HoleChartCommandsTest, TheViewsMenuOnAChartOffersTheChartCommands)
{
    TwoTools();
    CHoleChart* chart = Added({0, 0});
    ASSERT_NE(chart, nullptr);
    // Centres the view on the chart at the origin, so that the pixel passed to the menu lies on
    // the chart.
    SetViewWindowRect(TRct<int>(-2 * kInch, -2 * kInch, 2 * kInch, 2 * kInch));
    // Both answers are queued before the menu opens: the entry to choose, then the Yes to the
    // question that this entry asks.
    HeadlessUiPort().PushMenuAnswer(std::string("Delete Hole Chart"));
    HeadlessUiPort().PushAnswer(IdYes);
    ShowViewContextMenu(WorldToPixel(TPt<int>(0, 0)));
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    EXPECT_NE(menus.back().FindText("Move Hole Chart"), nullptr);
    EXPECT_NE(menus.back().FindText("Update Hole Charts"), nullptr);
    // The chosen entry acts on the chart under the cursor, with no further click to pick one.
    EXPECT_TRUE(HoleChartList().empty()) << "Delete, answered Yes";
}
