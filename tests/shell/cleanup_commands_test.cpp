// The clean-up commands through their command numbers: Consolidate Vectored Items, Snap pads,
// Fix SilkScreen (whole layers and by window) and Fill Closed Polylines with its consolidation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "fab/FillClosedPolylines.h"
#include "fab/SnapToGolden.h"
#include "fab/VectorConsolidate.h"
#include "fab/silkscreen/FixSilkScreen.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "shell/CleanupCommands.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/FixSilkScreenCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Runs four clean-up commands by number through DispatchCommand and checks the live items, log
// lines and message boxes they leave. CleanupDialogs stands in for the user: as a command opens a
// dialog, the matching method fills in the fields, calls Accept and returns the answer, and a test
// steers it beforehand through the fixture's dialogs member. The dialogs take layers as text
// counted from 1, while L(n) and Live(n) count from 0, so dialog layer "1" is L(0).
struct CleanupDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowConsolidateVectoredItems(CConsolidateVectoredItemsDialog& dialog) override
    {
        ++consolidateOpened;
        consolidateLayersEnabled = dialog.layersEnabled;
        // When Fill Closed Polylines opens this dialog the layers field is off, so the text is
        // written just when the field can be used.
        if (dialog.layersEnabled)
            dialog.layers = layers;
        // Accept runs even when ok is false, so the return value is what makes the command see a
        // Cancel.
        dialog.Accept();
        return ok;
    }
    bool ShowSnapToGold(CSnapToGoldDialog& dialog) override
    {
        dialog.golden = "1";
        dialog.snap = "All";
        dialog.tolerance = "0.001";
        dialog.Accept();
        return ok;
    }
    bool ShowFixSilkScreen(CFixSilkScreenDialog& dialog) override
    {
        // One pass stands for one press of OK. A refused pad layer leaves its message box and the
        // next entry is tried; when all are refused the dialog ends as a Cancel.
        for (const std::string& pad : padTries) {
            dialog.padLayer = pad;
            dialog.silkLayer = "3";
            dialog.spacing = "0.0001";
            dialog.window = window;
            if (dialog.Accept())
                return true;
        }
        return false;
    }
    bool ShowFillClosedPolylines(CFillClosedPolylinesDialog& dialog) override
    {
        dialog.layers = "1";
        // With the consolidation on, this command also goes through ShowConsolidateVectoredItems,
        // which counts the opening.
        dialog.ConsolidateClicked(true);
        dialog.Accept();
        return ok;
    }
    bool ok = true;
    bool window = false;
    std::string layers = "1";
    std::vector<std::string> padTries{"1"};
    int consolidateOpened = 0;
    // Starts true so that a false value proves the dialog was opened with its layers field off.
    bool consolidateLayersEnabled = true;
};

class CleanupCommandsTest : public shelltest::CommandTest<CleanupDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The dialog texts are read as inches with these settings: "0.001" becomes 2540 units.
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Precision = 4;
        for (int n = 0; n < 4; ++n)
            m_table->GetLayer(n)->Visibility = 1;
        // The silkscreen layer has index 2, which ShowFixSilkScreen enters as "3".
        m_table->GetLayer(2)->Type = LT_SILK_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
    }
};

TEST_F(CleanupCommandsTest, ConsolidateJoinsTheDialogsLayers)
{
    // Both layers get the same two draws meeting at (10000, 0). Only layer index 0 is named in the
    // dialog, so its two items become one, a reduction of 50%, and the other layer must keep two.
    L(0).AddDraw(TPt<int>(0, 0), TPt<int>(10000, 0), 10, 0, 0, 0, false);
    L(0).AddDraw(TPt<int>(10000, 0), TPt<int>(10000, 10000), 10, 0, 0, 0, false);
    L(1).AddDraw(TPt<int>(0, 0), TPt<int>(10000, 0), 10, 0, 0, 0, false);
    L(1).AddDraw(TPt<int>(10000, 0), TPt<int>(10000, 10000), 10, 0, 0, 0, false);
    DispatchCommand(kCmdConsolidateVectoredItems);
    EXPECT_EQ(Live(0).size(), 1u);
    EXPECT_EQ(Live(1).size(), 2u);
    EXPECT_TRUE(LogHas("item count reduced by 50%."));
    EXPECT_TRUE(LogHas("Average data item reduction in 1 layers processed: 50%."));
    // Cancel changes nothing.
    dialogs.ok = false;
    // Names the layer that still has two joinable draws, so a Cancel that was ignored would show
    // up as one item.
    dialogs.layers = "2";
    DispatchCommand(kCmdConsolidateVectoredItems);
    EXPECT_EQ(Live(1).size(), 2u);
}

TEST_F(CleanupCommandsTest, SnapPadsAsksAndMoves)
{
    L(0).AddFlash(TPt<int>(100000, 100000), 10, 0, 0, 0, false);
    // The pad lies 1000 units off in x and in y, about 1414 in a straight line and so within the
    // tolerance of 2540.
    L(1).AddFlash(TPt<int>(101000, 99000), 10, 0, 0, 0, false);
    // The answer is queued before the dispatch because the question comes up while DispatchCommand
    // is running.
    HeadlessUiPort().PushAnswer(IdYes);
    DispatchCommand(kCmdSnapPads);
    EXPECT_EQ(GetDesignEnv().SnapToGolden.Distance, 2540);
    ASSERT_EQ(Live(1).size(), 1u);
    EXPECT_EQ(Live(1)[0]->GetLocation(), TPt<int>(100000, 100000));
}

TEST_F(CleanupCommandsTest, FixSilkScreenRefusesBadLayersAndCutsLines)
{
    // A silkscreen line through two pads 0.01 inch apart... spacing 0.0001 inch (254 units).
    L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    L(0).AddFlash(TPt<int>(100000, 0), 10, 0, 0, 0, false);
    // Each line runs 20000 units to both sides of a pad centre, so the cut leaves a piece on
    // either side: two lines become four items.
    L(2).AddDraw(TPt<int>(-20000, 0), TPt<int>(20000, 0), 11, 0, 0, 0, false);
    L(2).AddDraw(TPt<int>(80000, 0), TPt<int>(120000, 0), 11, 0, 0, 0, false);
    dialogs.padTries = {"0", "99", "1"};
    DispatchCommand(kCmdFixSilkScreen);
    const auto boxes = Boxes();
    // ASSERT stops the test here if boxes are lacking, since the next lines index into the list.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.text, "Pad layer specified not valid.");
    EXPECT_EQ(boxes[1].request.text, "Pad layer specified not valid.");
    EXPECT_EQ(GetDesignEnv().SilkscreenFix.Confirmed, 1);
    EXPECT_EQ(Live(2).size(), 4u);

    // By window: only the second line's pad is inside.
    L(2).Clear(false);
    // The first run left four pieces, so the layer is emptied and the two whole lines are drawn
    // again for a fresh count.
    L(2).Init(false);
    L(2).AddDraw(TPt<int>(-20000, 0), TPt<int>(20000, 0), 11, 0, 0, 0, false);
    L(2).AddDraw(TPt<int>(80000, 0), TPt<int>(120000, 0), 11, 0, 0, 0, false);
    dialogs.padTries = {"1"};
    dialogs.window = true;
    DispatchCommand(kCmdFixSilkScreen);
    // With the window option the dispatch returns while the command is still active, waiting for
    // two corner points.
    ASSERT_TRUE(IsCommandActive());
    // The corners span x from 70000 to 130000, which takes in the pad at 100000 but not the one at
    // 0. One line stays whole and the other becomes two, giving three items.
    Type(70000, -10000);
    Type(130000, 10000);
    EXPECT_EQ(Live(2).size(), 3u);
}

TEST_F(CleanupCommandsTest, FixSilkScreenWithoutSilkscreenWarns)
{
    L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    DispatchCommand(kCmdFixSilkScreen);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Warning");
    EXPECT_EQ(boxes[0].request.text, "No SilkScreen data found.");
}

TEST_F(CleanupCommandsTest, FillClosedPolylinesAsksForTheConsolidationFirst)
{
    // Four draws round a square: consolidated into a closed polyline, then filled.
    const TPt<int> c[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    for (int i = 0; i < 4; ++i)
        L(0).AddDraw(c[i], c[(i + 1) % 4], 10, 0, 0, 0, false);
    DispatchCommand(kCmdFillClosedPolylines);
    EXPECT_EQ(dialogs.consolidateOpened, 1);
    EXPECT_FALSE(dialogs.consolidateLayersEnabled);
    const auto items = Live(0);
    // One item means that the four draws were joined and that the filled polygon replaced the
    // outline instead of being added to it.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]->IsRasterPoly());
    EXPECT_TRUE(LogHas("Begin Fill Closed Polylines"));
    EXPECT_TRUE(LogHas("Consolidate Vectored Items: Yes, Tolerance: 0.0005, Combine D-Codes: Yes"));
}

}  // namespace
