// The one-point add commands through scripted view events: flashes and drill hits, fiducials on
// the copper and mask layers, tooling holes with their clearance pads, and the tooling-hole
// dialog's and accessors' refusals.
#include <gtest/gtest.h>

#include <memory>

#include "ShellFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "layers/Fiducials.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "nc/ToolingHoles.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/ToolingHoleDialog.h"
#include "shell/AddPointCommands.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

namespace {

// Database units in one millimetre: a 2.6 mm hole is 260000.
constexpr int kAddPointMm = 100000;

// Answers the tooling-hole dialog. It keeps the texts the dialog opened with before overwriting
// them, so a test can check the offered values as well as the entered ones. The result is OnOK's,
// so a refused value also refuses the dialog.
struct ToolingDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowToolingHole(CToolingHoleDlg& dialog) override
    {
        shownSize = dialog.SizeText;
        shownMask = dialog.MaskText;
        shownPlane = dialog.PlaneText;
        dialog.SizeText = size;
        dialog.MaskText = mask;
        dialog.PlaneText = plane;
        return dialog.OnOK();
    }
    std::string size = "2.6", mask = "0.1", plane = "0.5", shownSize, shownMask, shownPlane;
};

// Sets up layer 0 with D10 and the drill table of layer 1 with tool 1, so that both kinds of
// one-point command can start. The tests then change layer types or the active layer and send
// points to the current view's input handler.
class AddPointCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterAddPointCommands();
        SetWindowDialogs(&dialogs);
        side.drawingWindow = true;
        GetDesignEnv().Units = 3;
        GetDesignEnv().ViewMetric = 1;
        CNCToolTable* tools = m_table->GetLayer(1)->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        tools->SetTableType(NC_TOOL_DRILL);
        // The active tool number below refers to this entry, so the table gets it before a drill
        // command can run.
        tools->AddSimpleTool(1, NC_TOOL_DRILL, 2540, NC_USAGE_BOTH, 0);
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        GetDesignEnv().CurrentTool = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A command left running by a failed assertion is ended while the dialogs and the layer
        // table still exist.
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    // The D-codes (or their sizes) of the flashes on a layer.
    std::vector<CDbItem*> Items(int layer, int type)
    {
        std::vector<CDbItem*> out;
        CLayer* l = Layer(layer);
        // Browsing goes on from the layer's current position, so it is rewound first. The items
        // come back in browse order, which the fiducial test relies on when it pairs them by
        // index.
        l->ResetBrowser(false);
        for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
            if (item->GetType() == type)
                out.push_back(item);
        return out;
    }
    int FlashSize(CDbItem* flash) { return m_apertures->GetWidth(flash->GetDCodeValue()); }

    ToolingDialogs dialogs;
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(AddPointCommandsTest, FlashesAndDrillsFollowTheActiveLayer)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddFlash, 0));
    EXPECT_EQ("Add Flash", GetPromptCommand());
    EXPECT_EQ("enter insertion point...", GetPrompt());
    Type(kAddPointMm, kAddPointMm);
    Type(2 * kAddPointMm, kAddPointMm);
    EXPECT_EQ(2u, Items(0, ITEM_FLASH).size());
    // Undo frames are numbered from 0, so the newest one is at the count less one.
    EXPECT_EQ("Add Flash", GetUndoCaption(GetUndoCount() - 1));
    // An NC active layer turns the command into Add Drill at the next message.
    GetDesignEnv().ActiveLayer = 1;
    // The move places nothing; it only delivers a message, since changing ActiveLayer alone does
    // not tell the running command.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, 5, 5, 1});
    EXPECT_EQ("Add Drill", GetPromptCommand());
    Type(kAddPointMm, kAddPointMm);
    EXPECT_EQ(1u, Items(1, ITEM_DRILL).size());
    // A macro's one-shot placement ends the command after its item.
    SetAddFlashOneShot(true);
    Type(3 * kAddPointMm, kAddPointMm);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(2u, Items(1, ITEM_DRILL).size());
}

TEST_F(AddPointCommandsTest, FiducialsReuseTheirDcodesAndGoOnCopperAndMaskLayers)
{
    // Gives the table two copper layers, 0 and 3, and one mask layer, 2. The command is then
    // started from the NC layer to show that it moves the active layer to copper by itself.
    Layer(2)->Type = LT_MASK_TOP;
    Layer(3)->Type = LT_BOTTOM;
    GetDesignEnv().ActiveLayer = 1;
    ASSERT_TRUE(RunCommandOperation(kCmdAddFiducial, 0));
    EXPECT_EQ(0, GetDesignEnv().ActiveLayer);
    Type(10 * kAddPointMm, 10 * kAddPointMm);
    EXPECT_EQ("Add Fiducial", GetUndoCaption(GetUndoCount() - 1));
    const int frames = GetUndoCount();
    Type(20 * kAddPointMm, 10 * kAddPointMm);
    // A fiducial makes five flashes, two on each copper layer and one on the mask, but they share
    // one undo frame.
    EXPECT_EQ(frames + 1, GetUndoCount());
    for (int copper : {0, 3}) {
        const auto flashes = Items(copper, ITEM_FLASH);
        // Two fiducials with a donut and a pad each make four flashes. They alternate, so 0 and 2
        // are the donuts and 1 and 3 the pads; equal D-codes within a pair show that the second
        // fiducial made no new apertures.
        ASSERT_EQ(4u, flashes.size()) << copper;
        EXPECT_EQ(flashes[0]->GetDCodeValue(), flashes[2]->GetDCodeValue());
        EXPECT_EQ(flashes[1]->GetDCodeValue(), flashes[3]->GetDCodeValue());
        EXPECT_EQ(ApShapeDonut, m_apertures->GetAt(flashes[0]->GetDCodeValue())->GetShapeType());
        // The donut is 3 mm wide, the pad inside it 1 mm.
        EXPECT_EQ(3 * kAddPointMm, FlashSize(flashes[0]));
        EXPECT_EQ(kAddPointMm, FlashSize(flashes[1]));
    }
    const auto masks = Items(2, ITEM_FLASH);
    ASSERT_EQ(2u, masks.size());
    EXPECT_EQ(masks[0]->GetDCodeValue(), masks[1]->GetDCodeValue());
    // The mask opening is 1.2 mm, a little wider than the 1 mm pad.
    EXPECT_EQ(120000, FlashSize(masks[0]));
}

TEST_F(AddPointCommandsTest, OnlyAPlaneNegLayerAsCopperGivesMaskFlashesOnly)
{
    // The negative plane still serves as the active layer for the command, but it gets neither
    // donut nor pad.
    Layer(0)->Type = LT_PLANE_NEG;
    Layer(2)->Type = LT_MASK_BOT;
    ASSERT_TRUE(StartAddFiducial());
    EXPECT_EQ(0, GetDesignEnv().ActiveLayer);
    Type(kAddPointMm, kAddPointMm);
    EXPECT_TRUE(Items(0, ITEM_FLASH).empty());
    EXPECT_EQ(1u, Items(2, ITEM_FLASH).size());
}

TEST_F(AddPointCommandsTest, AToolingHoleDrillsAndClearsPlanesAndMasks)
{
    // One layer of each kind that the hole has to clear: a negative plane, a positive plane and a
    // mask.
    Layer(2)->Type = LT_PLANE_NEG;
    Layer(3)->Type = LT_PLANE_POS;
    Layer(4)->Type = LT_MASK_BOT;
    // Not on a Gerber layer.
    EXPECT_FALSE(ShowAddToolingHoleDialog());
    EXPECT_EQ("Active layer is not \"NC\" type.", Boxes().back().request.text);

    // The drill goes on the active layer, so the dialog opens only once that is the NC layer.
    GetDesignEnv().ActiveLayer = 1;
    ASSERT_TRUE(RunCommandOperation(kCmdAddToolingHole, 0));
    EXPECT_EQ("2.600000", dialogs.shownSize);
    // The clearances a run starts with: 0.5 mm for the mask, 1 mm for the planes.
    EXPECT_EQ("0.500000", dialogs.shownMask);
    EXPECT_EQ("1.000000", dialogs.shownPlane);
    EXPECT_EQ(10000, GetToolingHoleMaskClearance());
    EXPECT_EQ(50000, GetToolingHolePlaneClearance());
    EXPECT_EQ("Add Tooling Hole", GetPromptCommand());
    const int frames = GetUndoCount();
    Type(10 * kAddPointMm, 10 * kAddPointMm);
    // The drill hit and its three pads lie on four layers, yet one undo takes them back together.
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Add Tooling Hole", GetUndoCaption(GetUndoCount() - 1));

    const auto drills = Items(1, ITEM_DRILL);
    ASSERT_EQ(1u, drills.size());
    EXPECT_NE(0u, drills[0]->GetFlags() & IF_TOOLING_HOLE);
    // The hole gets a tool of its own size, 2.6 mm, which also becomes the current tool in place
    // of tool 1.
    EXPECT_EQ(260000, Layer(1)->GetNCToolSize(GetToolingHoleTool()));
    EXPECT_EQ(GetToolingHoleTool(), GetDesignEnv().CurrentTool);
    const auto neg = Items(2, ITEM_FLASH), pos = Items(3, ITEM_FLASH), mask = Items(4, ITEM_FLASH);
    ASSERT_EQ(1u, neg.size());
    ASSERT_EQ(1u, pos.size());
    ASSERT_EQ(1u, mask.size());
    // The clearance is added once to the diameter, not on each side: 260000 + 50000 = 310000 for
    // the planes and 260000 + 10000 = 270000 for the mask.
    EXPECT_EQ(310000, FlashSize(neg[0]));
    // On a negative plane a drawn flash already stands for missing copper, so it is not clear. On
    // a positive plane the same opening has to be cut out, so that flash is clear.
    EXPECT_FALSE(neg[0]->IsClear());
    EXPECT_EQ(310000, FlashSize(pos[0]));
    EXPECT_TRUE(pos[0]->IsClear());
    EXPECT_EQ(270000, FlashSize(mask[0]));
    // The mask pad carries the panel tooling mark, the plane clearances do not.
    EXPECT_EQ(CDbFlash::kMarkPanelTooling, static_cast<CDbFlash*>(mask[0])->GetMark());
    EXPECT_EQ(0, static_cast<CDbFlash*>(neg[0])->GetMark());
    // The size of the kept tool is offered next time.
    EXPECT_EQ(260000, GetToolingHoleSize(Layer(1)));
}

TEST_F(AddPointCommandsTest, TheToolingHoleValuesThatAreRefused)
{
    // A row without a warning is one that must be accepted. Each other row has a single bad value,
    // so the warning shows which check refused it; the unreadable size "x" is refused just as 0
    // is.
    const struct {
        const char *size, *mask, *plane, *warning;
    } cases[] = {
        {"0", "0", "0", "Tooling Hole size must be greater than 0."},
        {"x", "0", "0", "Tooling Hole size must be greater than 0."},
        {"1", "-0.1", "0", "Tooling Hole Mask clearance must be 0 or greater."},
        {"1", "0", "-1", "Tooling Hole Plane clearance must be 0 or greater."},
        {"1", "0", "0", nullptr},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        // The dialog is used without its window. The initial numbers do not matter, because the
        // three texts OnOK reads are replaced at once.
        CToolingHoleDlg dialog(kAddPointMm, 0, 0);
        dialog.SizeText = c.size;
        dialog.MaskText = c.mask;
        dialog.PlaneText = c.plane;
        EXPECT_EQ(c.warning == nullptr, dialog.OnOK()) << c.size << c.mask << c.plane;
        if (c.warning) {
            ASSERT_EQ(1u, Boxes().size());
            EXPECT_EQ("Add Panel Tooling Hole", Boxes()[0].request.caption);
            EXPECT_EQ(c.warning, Boxes()[0].request.text);
        }
    }
    // The accessors take 0 or more; a refused value is not stored.
    EXPECT_TRUE(SetToolingHoleMaskClearance(0));
    EXPECT_TRUE(SetToolingHolePlaneClearance(500));
    // The negative values come after accepted ones, so the reads below would show it if a refusal
    // had changed what was stored.
    EXPECT_FALSE(SetToolingHoleMaskClearance(-1));
    EXPECT_FALSE(SetToolingHolePlaneClearance(-1));
    EXPECT_EQ(0, GetToolingHoleMaskClearance());
    EXPECT_EQ(500, GetToolingHolePlaneClearance());
}

// Uses two ports: the host makes one for its window, while the bands are drawn straight into a
// local recording port whose calls are then measured.
TEST_F(AddPointCommandsTest, TheDrillsToolCircleShowsAtTheFirstMoveAndFollowsAToolChange)
{
    CHeadlessViewHost host{
        [](int w, int h) -> std::unique_ptr<CDrawPort> { return std::make_unique<CRecordingDrawPort>(w, h, 0); }};
    SetViewHost(&host);
    // Takes the host out again even when an assertion leaves the test early. It is declared after
    // the host, so it is destroyed first and the view layer never keeps a pointer to a dead host.
    struct Uninstall {
        ~Uninstall() { SetViewHost(nullptr); }
    } uninstall;
    SetCurrentView(host.AddWindow(64, 64), false);
    SetViewWindowRect(TRct<int>(0, 0, 6400, 6400));
    // The pixel scale depends on the view rectangle, so it is worked out again before a radius is
    // converted to pixels.
    NewScale();
    // Twice the size of tool 1, so that the two circles can be told apart.
    Layer(1)->GetNCToolTable()->AddSimpleTool(2, NC_TOOL_DRILL, 5080, NC_USAGE_BOTH, 0);
    GetDesignEnv().ActiveLayer = 1;
    ASSERT_TRUE(RunCommandOperation(kCmdAddFlash, 0));
    ASSERT_EQ("Add Drill", GetPromptCommand());
    CRecordingDrawPort port(64, 64, 0);
    const auto radius = [this](int tool) { return DbToPixels(CurrentViewCoords(), Layer(1)->GetNCToolSize(tool) / 2); };
    // The square of a circle of radius r spans 2r + 1 pixels.
    const auto shownRadius = [&port]() { return (port.Calls()[0].rect.right - port.Calls()[0].rect.left) / 2; };
    DrawRubberBands(&port, 32, 32, kRubberFollow);
    ASSERT_EQ(port.Calls().size(), 1u);
    EXPECT_EQ(port.Calls()[0].kind, DrawCallKind::Ellipse);
    EXPECT_EQ(shownRadius(), radius(1));
    // Another tool: its circle, at once.
    DrawRubberBands(&port, 0, 0, kRubberErase);
    GetDesignEnv().CurrentTool = 2;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, 40, 40, 1});
    // shownRadius reads the first recorded call, so what the erase recorded has to go before the
    // new circle is drawn.
    port.ClearCalls();
    DrawRubberBands(&port, 32, 32, kRubberFollow);
    ASSERT_EQ(port.Calls().size(), 1u);
    EXPECT_EQ(shownRadius(), radius(2));
    // If both tools rounded to the same pixel radius, the check above would pass without any
    // change of circle.
    EXPECT_GT(radius(2), radius(1));
}
