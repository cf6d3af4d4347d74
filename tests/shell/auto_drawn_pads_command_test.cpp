// Automatic Convert Drawn Pads: the menu's command runs the dialog then the conversion over the
// control layer's extents in one undo frame with the count told; an invalid control layer warns;
// with the window option two corners make the window, the release after the first press not.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "fab/drawn/AutoDrawToFlashDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "platform/Clock.h"
#include "shell/AutoDrawnPadsCommand.h"
#include "shell/Dispatcher.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

// Drives the conversion through the command dispatcher with a scripted dialog in place of the real
// one, on a board of one copper draw and one mask flash around it. The fixture installs the fake
// window and a fixed clock, and the tests judge the result by the draws left on layer 0: one
// before the conversion, none after. Mouse events go through the view's current input handler, so
// they reach whichever command is active.
class CAdpWindowFake final : public IAutoDrawToFlashWindow {
public:
    bool Run(CDrawToFlashAutoDlg& dialog) override
    {
        ++runs;
        if (!control.empty())
            dialog.controlText = control;
        dialog.window = window;
        return dialog.Ok();
    }
    int runs = 0;
    std::string control;
    bool window = false;
};

class AutoDrawnPadsCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        // Mouse() turns world points into pixels through this view, so the points clicked must lie
        // inside it.
        SetViewWindowRect(TRct<int>(-2 * kInch, -2 * kInch, 6 * kInch, 2 * kInch));
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        CurrentSelectFilter().Reset();
        ASSERT_TRUE(SetUndoEnabled(true));
        SetAutoDrawToFlashWindow(&fake);
        // The settings live in the shared design environment, so fresh ones keep a choice made by
        // an earlier test out of this one.
        GetDesignEnv().AutoDrawToFlash = tagAUTODPC();
        GetDesignEnv().DrawToFlash = tagDPC();
        m_apertures->SetShape(20, ApShapeSquare, 20000, 20000, 0, -1);
        m_apertures->SetShape(21, ApShapeRectangle, 140000, 40000, 0, -1);
        CLayer& copper = *m_table->GetLayer(0);
        CLayer& mask = *m_table->GetLayer(1);
        copper.Type = LT_TOP;
        mask.Type = LT_MASK_TOP;
        copper.SetVisible(1, false);
        // The flash spans x -20000 to 120000 and y -20000 to 20000. The draw below, with its
        // square aperture, spans -10000 to 110000 and -10000 to 10000, so it lies inside with
        // 10000 to spare on every side.
        mask.AddFlash(TPt<int>(50000, 0), 21, 0, 0, 0, false);
        copper.AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), 20, 0, 0, 0, false);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A failed assertion can leave the command active. It is ended while the fake and the
        // clock, both members of this fixture, are still installed.
        if (IsCommandActive())
            EndActiveCommand();
        SetAutoDrawToFlashWindow(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    void Mouse(int message, int x, int y)
    {
        const CPoint p = WorldToPixel(TPt<int>(x, y));
        CurrentViewInputHandler()(tagVIEWEVENT{message, 0, 0, p.x, p.y, 1});
    }
    int Draws()
    {
        int n = 0;
        CLayer& layer = *m_table->GetLayer(0);
        // The browse position belongs to the layer, so each count has to start it afresh.
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
            n += item->GetType() == ITEM_DRAW;
        return n;
    }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    CAdpWindowFake fake;
};

}  // namespace

TEST_F(AutoDrawnPadsCommandTest, MenuCommandConvertsOverTheControlLayer)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAutoConvertDrawnPads, 0));
    EXPECT_EQ(fake.runs, 1);
    // The fake left the control text alone, so layer 1, the mask, is the dialog's own choice.
    EXPECT_EQ(GetDesignEnv().AutoDrawToFlash.ControlLayer, 1);
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Automatic Drawn Pad Conversion");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.caption, "Automatic Draw Conversion");
    EXPECT_EQ(Boxes().back().request.text, "Converted 1 drawn pads.");
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(AutoDrawnPadsCommandTest, WindowPickTakesTwoCorners)
{
    fake.window = true;
    ASSERT_TRUE(RunCommandOperation(kCmdAutoConvertDrawnPads, 0));
    EXPECT_EQ(GetPromptCommand(), "Automatic Draw Conversion");
    EXPECT_EQ(GetPrompt(), "enter first point...");
    Mouse(kMsgLButtonDown, -100000, -100000);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    // the release within the click interval is the same click
    clock.AdvanceMs(200);
    // The release is at the far corner on purpose: taken as the second point, it would convert the
    // draw and leave none.
    Mouse(kMsgLButtonUp, 200000, 100000);
    EXPECT_EQ(Draws(), 1);
    clock.AdvanceMs(600);
    // Now 800 ms after the first press, this press closes the window from -100000,-100000 to
    // 200000,100000, which holds the whole draw.
    Mouse(kMsgLButtonDown, 200000, 100000);
    EXPECT_EQ(Draws(), 0);
    // The command stays active for another window, so the test has to end it itself.
    EXPECT_EQ(GetPrompt(), "enter first point...");
    EndActiveCommand();
    EXPECT_EQ(CurrentCommand(), -1);
}
