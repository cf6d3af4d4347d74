// The pad tools through their command numbers: the dialogs over copies of the settings, window
// mode by two points, Find Stacked Pads into the results, and the undersize's layer check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandRouting.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/PadToolsCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/pads/IsolatedPads.h"
#include "stencil/pads/PadUndersize.h"
#include "stencil/pads/StackedPads.h"

namespace {

// Answers the tool windows without a screen: each override types test values into the dialog it is
// given and returns what Accept says. With ok false the && stops before Accept, so the typed
// values stay in the dialog, as on Cancel.
struct PadToolDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowIsolatedPads(CIsolatedPadDialog& dialog) override
    {
        dialog.layers = "All";
        return ok && dialog.Accept();
    }
    bool ShowStackedPads(CStackedPadDialog& dialog) override
    {
        // Noted before ok is looked at, so a cancelled window leaves its caption too. Both stacked
        // pad commands come through here, and the caption tells them apart.
        captions.push_back(dialog.Caption());
        dialog.window = window;
        dialog.tolerance = tolerance;
        return ok && dialog.Accept();
    }
    bool ShowPadUndersize(CPasteUndersizeDialog& dialog) override
    {
        // Plays a user who stays in the window after a refusal: the next layer text is tried until
        // Accept takes one, and running out of texts counts as Cancel. The ok switch has no effect
        // here.
        for (const std::string& layer : layerTries) {
            dialog.layer = layer;
            if (dialog.Accept())
                return true;
        }
        return false;
    }
    bool ok = true;
    bool window = false;
    std::string tolerance = "0.001";
    std::vector<std::string> layerTries{"1"};
    std::vector<std::string> captions;
};

class PadToolsCommandsTest : public shelltest::CommandTest<PadToolDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Precision = 4;
        // The isolated pad test counts on this second layer being a bottom layer.
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        // The tests flash this one D-code, 50000 by 30000 database units.
        pad = m_apertures->FindOrAddShape(ApShapeRectangle, 50000, 30000, 0, 0, true);
    }
    int pad = -1;
};

TEST_F(PadToolsCommandsTest, StackedRemovalByWindowAsksPerLayer)
{
    // Two stacks of two pads, at x 0 and x 500000, four flashes in all.
    for (int x : {0, 500000})
        for (int i = 0; i < 2; ++i)
            L(0).AddFlash(TPt<int>(x, 0), pad, 0, 0, 0, false);
    dialogs.window = true;
    DispatchCommand(kCmdStackedPadRemoval);
    ASSERT_TRUE(IsCommandActive());
    // Queued before the points are typed, because the second point runs the removal and its
    // question needs the answer by then.
    HeadlessUiPort().PushAnswer(IdYes);
    // The corners span x 400000 to 600000, so only the stack at 500000 lies inside; it loses one
    // of its two pads and three of the four flashes stay.
    Type(400000, -100000);
    Type(600000, 100000);
    EXPECT_EQ(Live(0).size(), 3u);
    EXPECT_EQ(dialogs.captions, std::vector<std::string>{"Stacked Pad Removal"});
    EXPECT_EQ(GetDesignEnv().PadRemoval.Window & 0x1, 1);
    // The typed 0.001 is stored in database units, 2540 to a thousandth of an inch.
    EXPECT_EQ(GetDesignEnv().PadRemoval.Tolerance, 2540);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.text, "Remove 1 stacked pad(s) from layer 1?");
    EXPECT_EQ(boxes[1].request.text, "1 stacked pad(s) removed from 1 layer(s).");
}

TEST_F(PadToolsCommandsTest, FindStackedPadsListsThemAndCancelKeepsTheSettings)
{
    L(0).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    L(0).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    // Counted first, so that the check is on the one list the command adds, whatever the results
    // already hold.
    const size_t lists = AnalysisResults().lists.size();
    DispatchCommand(kCmdFindStackedPads);
    EXPECT_EQ(dialogs.captions, std::vector<std::string>{"Find Stacked Pads"});
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    EXPECT_EQ(AnalysisResults().lists.back()->GetCount(), 1);
    EXPECT_EQ(Live(0).size(), 2u);

    // The second command is cancelled: had 0.5 been taken, the tolerance would be 1270000 and not
    // 2540.
    dialogs.ok = false;
    dialogs.tolerance = "0.5";
    DispatchCommand(kCmdStackedPadRemoval);
    EXPECT_EQ(GetDesignEnv().PadRemoval.Tolerance, 2540);
    EXPECT_EQ(Live(0).size(), 2u);
}

TEST_F(PadToolsCommandsTest, UndersizeRefusesNoLayerThenShrinksTheLayersFlashes)
{
    L(0).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    L(0).AddFlash(TPt<int>(100000, 0), pad, 0, 0, 0, false);
    // The first text is refused with a message box, the second is accepted in the same window.
    dialogs.layerTries = {"None", "1"};
    DispatchCommand(kCmdDcodeUndersize);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].request.text, "Layer number not valid.");
    const auto live = Live(0);
    ASSERT_EQ(live.size(), 2u);
    // The flashes move to another D-code, and both to the same one.
    EXPECT_NE(live[0]->GetDCodeValue(), pad);
    EXPECT_EQ(live[0]->GetDCodeValue(), live[1]->GetDCodeValue());
    // The width falls from 50000 by 15240, which is six thousandths of an inch.
    EXPECT_EQ(m_apertures->GetAperture(live[0]->GetDCodeValue())->GetWidth(), 34760);
    // Layer 1 of the window is index 0 in the settings.
    EXPECT_EQ(PadUndersizeSettings().layer, 0);
}

TEST_F(PadToolsCommandsTest, IsolatedRemovalOnTopAndBottomOnlyRemovesNothing)
{
    // Leaves the first two layers as the ones the tool works on, which the count of 2 in the
    // message relies on.
    for (int n = 2; n < m_table->GetCount(); ++n)
        L(n).Type = LT_DRAWING;
    // The two pads share one place on opposite sides, and neither is removed.
    L(0).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    L(1).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    DispatchCommand(kCmdIsolatedPadRemoval);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "0 pad(s) removed from 2 layer(s).");
}

}  // namespace

namespace {

TEST_F(PadToolsCommandsTest, TheMenuItemsReachTheirAvailableCommands)
{
    const struct {
        const char* what;
        int id, number;
    } cases[] = {
        {"Tools > Pad Removal > Isolated...", 32879, kCmdIsolatedPadRemoval},
        {"Tools > Pad Removal > Stacked...", 32880, kCmdStackedPadRemoval},
        {"Analysis > Find Stacked Pads...", 33349, kCmdFindStackedPads},
        {"Tools > Convert > Pad Undersize/Round Corners...", 33316, kCmdDcodeUndersize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Routing only translates the menu id into a command number; nothing is run, so the
        // dispatcher is asked separately whether it takes that number.
        EXPECT_EQ(RouteCommand(c.id), (tagROUTE{RouteKind::Dispatch, c.number}));
        EXPECT_TRUE(CanDispatchCommand(c.number));
    }
}

}  // namespace
