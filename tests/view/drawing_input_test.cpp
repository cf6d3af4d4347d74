// The drawing window's own input: the XOR cross-hair and its read-out, grid snap, auto-pan, the
// mouse-button view commands and the keys handed on.
#include <string>
#include <vector>

#include "FakeCommandHost.h"
#include "ViewFixture.h"
#include "appsvc/Env.h"
#include "view/ViewInput.h"
#include "view/ViewSession.h"
#include "view/ZoomPan.h"

using namespace viewtest;

class DrawingInputTest : public ViewTest {
protected:
    // The read-out and pick box are switched off so that the pixel counts below measure the
    // cross-hair alone.
    void SetUp() override
    {
        ViewTest::SetUp();
        SetViewCommandHost(&m_commands);
        GetEnvironment().ShowCoordinates = false;
        GetEnvironment().PickBoxShown = false;
    }
    // The host is detached first, because the view was given a pointer to m_commands and that
    // member is destroyed once TearDown has returned.
    void TearDown() override
    {
        SetViewCommandHost(nullptr);
        ViewTest::TearDown();
    }
    // Feeds one event through the window procedure. The time is part of the event, so a test can
    // set the clock that auto-pan goes by without waiting.
    int Send(int message, int x = 0, int y = 0, long long ms = 0, int key = 0)
    {
        tagVIEWINPUT e;
        e.message = message;
        e.x = x;
        e.y = y;
        e.timeMs = ms;
        e.key = key;
        return DrawingWndProc(e);
    }
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> px;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                px.push_back(Port().Pixel(x, y));
        return px;
    }

    CFakeCommandHost m_commands;
};

TEST_F(DrawingInputTest, TheCrossHairIsFullWindowOrItsHalfSize)
{
    // Zero or a negative half size spans the window: two lines of 64 pixels cross in one, which
    // XOR turns on and off again, leaving 63 + 63 = 126. A half size of 5 gives 9 + 9 = 18.
    struct Case {
        int half;
        int pixels;  // the centre pixel is crossed twice and comes back
    } cases[] = {{0, 64 + 64 - 2}, {-3, 64 + 64 - 2}, {5, 10 + 10 - 2}};
    for (const Case& c : cases) {
        Port().Fill(kBlack);
        // Marked as not drawn, since the fill has wiped the last cross-hair; were it still marked,
        // the move would XOR the old one back into the picture.
        GetDesignEnv().CrossHair = {c.half, c.half, false};
        Send(kViewMouseMove, 20, 30);
        EXPECT_TRUE(GetDesignEnv().CrossHair.Drawn);
        EXPECT_EQ(CursorPosition(), CPoint(20, 30));
        EXPECT_EQ(Port().CountOtherPixels(kBlack), c.pixels) << c.half;
        if (c.half == 5) {
            // The end pixels are left out.
            EXPECT_EQ(Port().Pixel(15, 30), kWhite);
            EXPECT_EQ(Port().Pixel(25, 30), kBlack);
            EXPECT_EQ(Port().Pixel(20, 25), kWhite);
            EXPECT_EQ(Port().Pixel(20, 35), kBlack);
        }
        EraseCrossHair();
        EXPECT_EQ(Port().CountOtherPixels(kBlack), 0) << c.half;
    }
}

TEST_F(DrawingInputTest, DrawnTwiceInXorTheCrossHairLeavesThePictureAsItWas)
{
    GetEnvironment().ShowCoordinates = true;
    GetEnvironment().PickBoxShown = true;
    GetEnvironment().PickBoxSize = 4;
    GetDesignEnv().CrossHair = {0, 0, false};
    // A red shape with a green outline gives the XOR something other than black to restore, and
    // its pen and brush are the state checked at the end.
    Port().SetBrush(DrawBrush{kRed, BrushSolid, HatchCross});
    Port().SetPen(DrawPen{kGreen, 1, false});
    Port().Rectangle(CRect(5, 5, 50, 40));
    const std::vector<COLORREF> before = Pixels();
    Send(kViewMouseMove, 20, 30);
    // Without this check the final comparison would also pass if the moves drew nothing.
    EXPECT_NE(Pixels(), before);
    // A second move erases the old one before drawing the new.
    Send(kViewMouseMove, 33, 12);
    EraseCrossHair();
    EXPECT_EQ(Pixels(), before);
    // The painting's own state is put back.
    EXPECT_EQ(Port().GetRop(), RopCopyPen);
    EXPECT_EQ(Port().GetPen().color, kGreen);
    EXPECT_EQ(Port().GetBrush().color, kRed);
}

TEST_F(DrawingInputTest, SnappedMovesInsideOneGridCellDrawNothing)
{
    GetDesignEnv().Grid.GridSnap = 1;
    GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 10000;  // ten pixels
    GetDesignEnv().CrossHair = {5, 5, false};
    m_host.AllowWarp(true);
    // At 1000 units to the pixel, 21, 22 and 19 all lie nearest the grid line at x = 20, so the
    // two later moves give the same snapped point and must neither draw nor warp.
    Send(kViewMouseMove, 21, 31);
    const CPoint first = CursorPosition();
    EXPECT_EQ(first.x % 10, 0);
    const size_t calls = Port().Calls().size();
    const int warps = m_host.warps;
    EXPECT_LE(warps, 1);
    Send(kViewMouseMove, 22, 32);
    Send(kViewMouseMove, 19, 29);
    EXPECT_EQ(Port().Calls().size(), calls);
    EXPECT_EQ(m_host.warps, warps);
    EXPECT_EQ(CursorPosition(), first);
    // Where the pointer cannot be moved the cross-hair follows the snapped point all the same.
    m_host.AllowWarp(false);
    Send(kViewMouseMove, 44, 44);
    EXPECT_EQ(CursorPosition().x % 10, 0);
    EXPECT_NE(CursorPosition(), first);
}

TEST_F(DrawingInputTest, TheReadOutShowsTheCursorAndIsClearedWithoutADesign)
{
    Send(kViewMouseMove, 10, 53);
    EXPECT_FALSE(m_commands.readout.empty());
    EXPECT_NE(m_commands.readout.find(" : "), std::string::npos);
    GetDesignEnv().DesignLoaded = 0;
    Send(kViewMouseMove, 11, 53);
    EXPECT_TRUE(m_commands.readout.empty());
}

TEST_F(DrawingInputTest, AutoPanCentresAnEdgePointOncePerInterval)
{
    GetDesignEnv().AutoPan = 1;
    Show(TRct<int>(0, 0, 64000, 64000));
    Send(kViewMouseMove, 30, 30, 1000);
    EXPECT_EQ(ViewWindow(), TRct<int>(0, 0, 64000, 64000));
    // Pixel 3 is close to the left edge and stands for 3 * 1000 = 3000 units, which becomes the
    // new centre in x; the y centre stays near its old 32000.
    Send(kViewMouseMove, 3, 30, 2000);
    const TRct<int> panned = ViewWindow();
    EXPECT_NEAR((panned.x1 + panned.x2) / 2.0, 3000, 1000);
    EXPECT_NEAR((panned.y1 + panned.y2) / 2.0, 32000, 1500);
    // 200 ms after the pan is too soon, 400 ms is enough. The refused move at 2200 does not
    // restart the wait, or the one at 2400 would be refused as well.
    Send(kViewMouseMove, 2, 30, 2200);
    EXPECT_EQ(ViewWindow(), panned);
    Send(kViewMouseMove, 3, 30, 2400);
    EXPECT_NE(ViewWindow(), panned);
}

TEST_F(DrawingInputTest, MouseButtonsRunTheirViewCommands)
{
    Show(TRct<int>(0, 0, 64000, 64000));
    // The first row's lower-case name still runs, so button commands are matched without regard to
    // case; the macro records them as VIEWALL.
    struct Case {
        const char* name;
        int message;
        std::string command;
        bool contextMenuDisabled;
        bool canRun;
        bool viewAllRan;
        int contextMenus;
    } cases[] = {
        {"left", kViewLButtonDown, "viewall", false, true, true, 0},
        {"typed point as left", kViewTypedPoint, "ViewAll", false, true, true, 0},
        {"middle", kViewMButtonDown, "ViewAll", false, true, true, 0},
        {"right with the menu", kViewRButtonDown, "ViewAll", false, true, false, 1},
        {"right without the menu", kViewRButtonDown, "ViewAll", true, true, true, 0},
        {"an interactive command runs", kViewLButtonDown, "ViewAll", false, false, false, 0},
        {"none", kViewLButtonDown, "None", false, true, false, 0},
        {"not a view command", kViewLButtonDown, "FileOpen", false, true, false, 0},
    };
    for (const Case& c : cases) {
        // Emptied for each row, since a VIEWALL left from the row before would count as run.
        m_commands.macro.clear();
        m_commands.contextMenus = 0;
        const int button = c.message == kViewMButtonDown ? 1 : c.message == kViewRButtonDown ? 2 : 0;
        // The other two buttons hold None, so a command taken from the wrong button shows up as
        // not run.
        for (std::string& b : m_commands.buttons)
            b = "None";
        m_commands.buttons[button] = c.command;
        m_commands.canRun = c.canRun;
        GetDesignEnv().ContextMenuDisabled = c.contextMenuDisabled ? 1 : 0;
        EXPECT_EQ(Send(c.message, 10, 10), 0) << c.name;
        const bool ran = !m_commands.macro.empty() && m_commands.macro.back() == "VIEWALL";
        EXPECT_EQ(ran, c.viewAllRan) << c.name;
        EXPECT_EQ(m_commands.contextMenus, c.contextMenus) << c.name;
    }
    // The left button's default starts the window zoom at the cursor.
    m_commands.canRun = true;
    m_commands.buttons[0] = "ViewWindow";
    GetDesignEnv().ContextMenuDisabled = 0;
    // The move puts the cursor at (12, 12) before the button goes down; one corner is then fixed
    // and the rubber band starts there.
    Send(kViewMouseMove, 12, 12);
    Send(kViewLButtonDown, 12, 12);
    EXPECT_TRUE(m_commands.running);
    EXPECT_EQ(ViewWindowCorners(), 1);
    EXPECT_EQ(m_commands.rubberCorner, CPoint(12, 12));
}

TEST_F(DrawingInputTest, KeysGoToTheHotKeys)
{
    Send(kViewKeyDown, 0, 0, 0, 0x47);
    Send(kViewChar, 0, 0, 0, 'g');
    Send(kViewKeyUp, 0, 0, 0, 0x47);
    // Three events go in and two come out: the key-up is not handed on.
    ASSERT_EQ(m_commands.keys.size(), 2u);
    EXPECT_EQ(m_commands.keys[0], (std::vector<int>{kViewKeyDown, 0x47, 0}));
    EXPECT_EQ(m_commands.keys[1], (std::vector<int>{kViewChar, 'g', 0}));
}

TEST_F(DrawingInputTest, BitmapDigitsAdvanceAFixedStepAndXorAway)
{
    Port().SetPen(DrawPen{kWhite, 1, false});
    // The text starts at x = 10. An unknown letter before the 8 moves it to 15 in the normal size
    // and 14 in the small one, so the steps are 5 and 4 pixels. The small bracket's own first
    // column is blank, hence 11.
    struct Case {
        std::string text;
        bool small;
        int pixels;
        int firstColumn;  // the leftmost lit column
    } cases[] = {
        {"8", false, 14, 10}, {"a8", false, 14, 15},  // no glyph, but the step is taken
        {"a8", true, 13, 14}, {"-", false, 4, 10},   {"()", true, 5 + 5, 11},
    };
    for (const Case& c : cases) {
        Port().Fill(kBlack);
        DrawBitmapText(Port(), 10, 20, c.text, c.small);
        EXPECT_EQ(Port().CountOtherPixels(kBlack), c.pixels) << c.text;
        int first = -1;
        // Columns are the outer loop, so the first lit pixel met is the leftmost; break leaves the
        // inner loop and the test on first ends the outer one.
        for (int x = 0; x < 64 && first < 0; ++x)
            for (int y = 0; y < 64; ++y)
                if (Port().Pixel(x, y) != kBlack) {
                    first = x;
                    break;
                }
        EXPECT_EQ(first, c.firstColumn) << c.text;
        DrawBitmapText(Port(), 10, 20, c.text, c.small);
        EXPECT_EQ(Port().CountOtherPixels(kBlack), 0) << c.text;
    }
}
