// The program's wiring of the drawing window's input: after InstallProgramPorts its messages
// reach the view's own handler, keys run the hot keys, the mouse buttons the view commands, and
// the dispatcher's view operations are the view's zoom and pan.
#include <gtest/gtest.h>

#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/FakePorts.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "shell/CommandState.h"
#include "shell/Ports.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

std::unique_ptr<CDrawPort> MakeInputRecording(int w, int h) { return std::make_unique<CRecordingDrawPort>(w, h, 0); }

class ViewInputPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        window.drawingWindow = true;
        GetDesignEnv().DesignLoaded = 1;
        SetViewHost(&m_host);
        m_window = m_host.AddWindow(64, 64);
        SetCurrentView(m_window, false);
        SetViewWindowRect(m_start);
        NewScale();
    }
    void TearDown() override
    {
        SetViewHost(nullptr);
        ResetSession();
    }
    int Send(int message, int key = 0, int x = 0, int y = 0)
    {
        return ForwardViewInput(tagVIEWEVENT{message, key, 0, x, y, 1});
    }

    pxtest::TempFolder m_folder{"viewinput"};
    apptest::FakeWindowSide window;
    CHeadlessViewHost m_host{MakeInputRecording};
    ViewWindowId m_window = 0;
    const TRct<int> m_start{0, 0, 6400000, 6400000};
};

TEST_F(ViewInputPortsTest, TheViewsHandlerTakesTheWindowsInput)
{
    EXPECT_EQ(CurrentViewInputHandler(), &ProgramDrawingInput);
    Send(kMsgMouseMove, 0, 20, 30);
    EXPECT_EQ(CursorPosition(), CPoint(20, 30));
    EXPECT_TRUE(GetDesignEnv().CrossHair.Drawn);
}

TEST_F(ViewInputPortsTest, KeysRunTheHotKeysAndTheirViewOperations)
{
    // The page moves of the hot keys; the first one bound without modifiers is pressed.
    const CHotKeyMap* page = nullptr;
    for (int action : {78, 79, 80, 81}) {
        const CHotKeyMap* k = FindHotKeyByAction(ProgramHotKeys(), action);
        if (k && k->modifiers == 0) {
            page = k;
            break;
        }
    }
    ASSERT_NE(page, nullptr);
    Send(kMsgKeyDown, page->key);
    EXPECT_NE(ViewWindow(), m_start);
    const TRct<int> w = ViewWindow();
    EXPECT_EQ(static_cast<long long>(w.x2) - w.x1, 6400000);
    EXPECT_EQ(GetDesignEnv().PreviousView.IsEmpty(), true);  // a page move keeps no previous view
}

TEST_F(ViewInputPortsTest, TheLeftButtonZoomsAWindowAsAnInteractiveCommand)
{
    Options().mouseButtons[0] = "ViewWindow";
    Send(kMsgMouseMove, 0, 10, 10);
    Send(kMsgLButtonDown, 0, 10, 10);
    EXPECT_EQ(IsCommandActive(), 1);
    EXPECT_NE(CurrentViewInputHandler(), &ProgramDrawingInput);
    // Escape forgets the corner, a second one ends the command and the view's handler is back.
    Send(kMsgKeyDown, 27);
    EXPECT_EQ(IsCommandActive(), 1);
    EXPECT_EQ(ViewWindowCorners(), 0);
    Send(kMsgKeyDown, 27);
    EXPECT_EQ(IsCommandActive(), 0);
    EXPECT_EQ(CurrentViewInputHandler(), &ProgramDrawingInput);
    EXPECT_EQ(ViewWindow(), m_start);
}

TEST_F(ViewInputPortsTest, DispatcherViewOperationsAreTheViewsZoomAndPan)
{
    struct Case {
        ViewOp op;
        long long width;
    } cases[] = {
        {ViewOp::ZoomIn, 3200000},
        {ViewOp::ZoomOut, 12800000},
        {ViewOp::Pan, 6400000},
    };
    for (const Case& c : cases) {
        SetViewWindowRect(m_start);
        NewScale();
        SetCursorPosition(CPoint(32, 32));
        ASSERT_TRUE(RunViewOperation(c.op));
        const TRct<int> w = ViewWindow();
        EXPECT_NEAR(static_cast<double>(w.x2) - w.x1, static_cast<double>(c.width), c.width * 0.02);
    }
    SetViewWindowRect(m_start);
    ASSERT_TRUE(RunViewOperation(ViewOp::ZoomIn));
    ASSERT_TRUE(RunViewOperation(ViewOp::Previous));
    EXPECT_EQ(ViewWindow(), m_start);
}

TEST_F(ViewInputPortsTest, TheWindowZoomShowsItsRubberBoxAndTheReadOutFollows)
{
    Options().mouseButtons[0] = "ViewWindow";
    auto& port = static_cast<CRecordingDrawPort&>(*m_host.WindowPort(m_window));
    Send(kMsgMouseMove, 0, 10, 10);
    EXPECT_EQ(GetCursorCoordsText().find(" : ") != std::string::npos, true) << GetCursorCoordsText();
    EraseCrossHair();
    const int before = port.CountOtherPixels(0);
    EXPECT_EQ(before, 0);
    Send(kMsgLButtonDown, 0, 10, 10);
    ASSERT_EQ(RubberBandCount(), 1);
    Send(kMsgMouseMove, 0, 30, 20);
    EraseCrossHair();
    // The box from the corner to the cursor, every side once.
    EXPECT_EQ(port.Pixel(20, 10), 0xFFFFFFu);
    EXPECT_EQ(port.Pixel(30, 15), 0xFFFFFFu);
    EXPECT_EQ(port.Pixel(20, 15), 0u);
    Send(kMsgMouseMove, 0, 40, 40);
    EraseCrossHair();
    EXPECT_EQ(port.Pixel(30, 15), 0u) << "the old box is gone";
    EXPECT_EQ(port.Pixel(40, 25), 0xFFFFFFu);
    // Escape forgets the corner and takes the box away.
    Send(kMsgKeyDown, 27);
    EXPECT_EQ(RubberBandCount(), 0);
    EXPECT_EQ(port.CountOtherPixels(0), 0);
    Send(kMsgKeyDown, 27);
    EXPECT_EQ(IsCommandActive(), 0);
}

TEST_F(ViewInputPortsTest, TheRubberBoxKeepsItsCornerWhenTheViewMoves)
{
    Options().mouseButtons[0] = "ViewWindow";
    auto& port = static_cast<CRecordingDrawPort&>(*m_host.WindowPort(m_window));
    Send(kMsgMouseMove, 0, 10, 10);
    Send(kMsgLButtonDown, 0, 10, 10);
    Send(kMsgMouseMove, 0, 30, 20);
    EraseCrossHair();
    ASSERT_EQ(port.Pixel(20, 10), 0xFFFFFFu);
    // Ten pixels to the left: the corner's point now lies at x 20; the old box leaves with it.
    SetViewWindowRect(TRct<int>(-1000000, 0, 5400000, 6400000));
    RedrawView(false);
    EXPECT_EQ(port.CountOtherPixels(0), 0);
    Send(kMsgMouseMove, 0, 40, 40);
    EraseCrossHair();
    EXPECT_EQ(port.Pixel(20, 25), 0xFFFFFFu) << "the box starts at the corner's new pixel";
    EXPECT_EQ(port.Pixel(10, 25), 0u);
    EXPECT_EQ(port.Pixel(30, 10), 0xFFFFFFu);
    Send(kMsgKeyDown, 27);
    EXPECT_EQ(port.CountOtherPixels(0), 0);
    Send(kMsgKeyDown, 27);
    EXPECT_EQ(IsCommandActive(), 0);
}

TEST_F(ViewInputPortsTest, AGhostLeavesNoStrayImageWhenTheViewZoomsOrTheOverlayIsNew)
{
    CApertureList apertures(false);
    ASSERT_TRUE(apertures.SetShape(10, ApShapeRound, 1000000, 1000000, 0, 0));  // ten pixels across
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    // Put back what the program installed, also when an assertion ends the test early: later
    // tests of this process draw through it.
    IDesignLayers* installed = &DesignLayers();
    struct Restore {
        IDesignLayers* layers;
        ~Restore()
        {
            SetCurrentLayerTable(nullptr);
            SetDesignLayers(layers);
        }
    } restore{installed};
    SetDesignLayers(&LayerTableDesignLayers());
    SetCurrentLayerTable(&design);
    CColorTable& colours = ProgramColors();
    colours.entries[0].defined = true;
    colours.entries[0].rgb = 0xFFFFFF;  // ghosts draw in colour 0
    auto& port = static_cast<CRecordingDrawPort&>(*m_host.WindowPort(m_window));
    tagRUBBERBAND flash;
    flash.shape = design.GetLayer(0);
    flash.parameter = 10;
    ASSERT_TRUE(PushRubberBand(DrawRubberFlash, &flash));
    const auto move = [] { DrawRubberBands(CurrentOverlayPort(), 32, 32, kRubberFollow); };
    move();
    const int small = port.CountOtherPixels(0);
    ASSERT_GT(small, 0);

    // Taken off with the view it was drawn in, then drawn at the new scale by the next move.
    ZoomInAt(3200000, 3200000, false, 2);
    EXPECT_EQ(port.CountOtherPixels(0), 0);
    move();
    EXPECT_GT(port.CountOtherPixels(0), small);
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    EXPECT_EQ(port.CountOtherPixels(0), 0);

    // A new overlay holds nothing of it: the erase before the next move draws nothing.
    move();
    const int shown = port.CountOtherPixels(0);
    ViewOverlayCleared();
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    EXPECT_EQ(port.CountOtherPixels(0), shown);
    PopRubberBand();
}

TEST_F(ViewInputPortsTest, TheIdleMoveShowsTheCrossHairWhileACommandWaits)
{
    // No command: nothing is sent.
    m_host.Focus(m_window);
    EXPECT_FALSE(SendCursorMove(20, 20));
    StartZoomInCommand();
    ASSERT_EQ(IsCommandActive(), 1);
    EXPECT_FALSE(SendCursorMove(80, 20)) << "outside the client area";
    m_host.Focus(0);
    EXPECT_FALSE(SendCursorMove(20, 20)) << "the window has not the focus";
    m_host.Focus(m_window);
    ASSERT_TRUE(SendCursorMove(20, 20));
    EXPECT_TRUE(GetDesignEnv().CrossHair.Drawn);
    EXPECT_EQ(CursorPosition(), CPoint(20, 20));
    EXPECT_FALSE(SendCursorMove(20, 20)) << "the cross-hair is drawn already";
    EXPECT_EQ(ViewWindow(), m_start) << "a move zooms nothing";
    Send(kMsgKeyDown, 27);
    EXPECT_EQ(IsCommandActive(), 0);
}

}  // namespace
