// Zoom, pan, previous and saved views, the film box, the window zoom command and the scroll bars.
#include <climits>
#include <string>
#include <vector>

#include "FakeCommandHost.h"
#include "ViewFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "view/DisplaySettings.h"
#include "view/ViewInput.h"
#include "view/ViewScroll.h"
#include "view/ViewSession.h"
#include "view/ZoomPan.h"

using namespace viewtest;

namespace {

// Subtracts in int, so the two edges must lie less than 2^31 apart.
int Width(const TRct<int>& r) { return r.x2 - r.x1; }

}  // namespace

// Fixture that puts a recording command host beside the base class's window host. The command host
// keeps the macro keywords, the notices before and after a view change and the state of the
// running command; beeps, repaints and scroll bars are read from m_host. With no current window, a
// test sees the bare window arithmetic.
class ZoomPanTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Registered after the base set-up, so view changes made there leave no entries in the
        // recorded lists.
        SetViewCommandHost(&m_commands);
    }
    // Undoes SetUp in reverse. The host is a member, so its registration must not outlive the
    // fixture.
    void TearDown() override
    {
        SetViewCommandHost(nullptr);
        ViewTest::TearDown();
    }
    // No drawing window: the window arithmetic is seen without the client's aspect.
    void Detach() { SetCurrentView(0, false); }
    // Builds an input event with its own time stamp, so tests can pass click intervals without
    // waiting. The key isn't set; tests that send Escape fill it in themselves.
    tagVIEWINPUT Event(int message, int x, int y, long long ms)
    {
        tagVIEWINPUT e;
        e.message = message;
        e.x = x;
        e.y = y;
        e.timeMs = ms;
        return e;
    }

    CFakeCommandHost m_commands;
};

// Zooming in takes width / divisor off the window and zooming out adds it, half on each side. With
// divisor 4, a width of 100,000 loses 25,000 and runs from 12,500 to 87,500; zooming out with
// divisor 1 adds 100,000 and doubles it.
TEST_F(ZoomPanTest, ZoomArithmeticAboutAPoint)
{
    Detach();
    // The limit is lowered to 1, since the 1,001 case would otherwise fall below the normal limit
    // and be refused.
    Options().general.SetInt("Zoom Limit", 1);
    struct Case {
        const char* name;
        bool in;
        int divisor;
        TRct<int> window;
        TRct<int> expected;
    } cases[] = {
        {"odd width halves unevenly", true, 2, TRct<int>(0, 0, 1001, 1001), TRct<int>(250, 250, 1251, 1251)},
        {"quarter", true, 4, TRct<int>(0, 0, 100000, 80000), TRct<int>(12500, 10000, 87500, 70000)},
        {"half", true, 2, TRct<int>(0, 0, 100000, 80000), TRct<int>(25000, 20000, 75000, 60000)},
        {"doubles", false, 1, TRct<int>(0, 0, 100000, 80000), TRct<int>(-50000, -40000, 150000, 120000)},
        {"by half", false, 2, TRct<int>(0, 0, 100000, 80000), TRct<int>(-25000, -20000, 125000, 100000)},
    };
    for (const Case& c : cases) {
        SetViewWindowRect(c.window);
        const bool odd = c.window.x2 == 1001;
        // The even windows are zoomed about their own centre, so their edges move evenly.
        const int cx = odd ? 500 : 50000, cy = odd ? 500 : 40000;
        // The 1001 case: zoom about x = 500 gives x - 250 .. x + 251.
        if (odd) {
            ZoomInAt(cx, cy, false, c.divisor);
            // The width of 1,001 loses 500 and leaves 501, which can't be split evenly: 250 go to
            // the left of the point and 251 to the right.
            EXPECT_EQ(ViewWindow(), TRct<int>(cx - 250, cy - 250, cx + 251, cy + 251)) << c.name;
            continue;
        }
        if (c.in)
            ZoomInAt(cx, cy, false, c.divisor);
        else
            ZoomOutAt(cx, cy, false, c.divisor);
        EXPECT_EQ(ViewWindow(), c.expected) << c.name;
        // A zoom stores the window it left as the previous view.
        EXPECT_EQ(GetDesignEnv().PreviousView.x1, c.window.x1) << c.name;
    }
    EXPECT_EQ(m_host.beeps, 0);
}

// The width goes 1,000,000, 500,000, 250,000, 125,000, 62,500. The next half, 31,250, is below the
// limit of 40,640, so the fifth zoom beeps and leaves the window alone.
TEST_F(ZoomPanTest, ZoomInStopsWithABeepAtTheZoomLimit)
{
    Show(TRct<int>(0, 0, 1000000, 1000000));
    int zooms = 0;
    // The bound of 40 keeps the loop finite if the beep never comes.
    while (m_host.beeps == 0 && zooms < 40) {
        const TRct<int> w = ViewWindow();
        ZoomInAt((w.x1 + w.x2) / 2, (w.y1 + w.y2) / 2, true, 2);
        ++zooms;
    }
    ASSERT_EQ(m_host.beeps, 1);
    const TRct<int> stopped = ViewWindow();
    EXPECT_GE(Width(stopped), 40640);
    // Below twice the limit, because a window that wide could still have been halved.
    EXPECT_LT(Width(stopped), 2 * 40640);
    // A further attempt is refused again, with another beep and no drift of the window.
    ZoomInAt((stopped.x1 + stopped.x2) / 2, (stopped.y1 + stopped.y2) / 2, false, 2);
    EXPECT_EQ(ViewWindow(), stopped);
    EXPECT_EQ(m_host.beeps, 2);
}

// A refused zoom leaves the window as it was and beeps once. The first window is 3,000,000,000
// wide and would double to more than the whole int range. The second would only be 200,000,000
// wide, but around 2,050,000,000 its right edge would reach 2,150,000,000, past 2,147,483,647.
TEST_F(ZoomPanTest, ZoomOutBeyondThe32BitRangeIsRefused)
{
    Detach();
    struct Case {
        TRct<int> window;
        int x, y;
    } cases[] = {
        {TRct<int>(-1500000000, -10, 1500000000, 10), 0, 0},  // twice as wide is too wide
        {TRct<int>(2000000000, 0, 2100000000, 1000), 2050000000, 500},  // the right edge would overflow
    };
    for (const Case& c : cases) {
        SetViewWindowRect(c.window);
        const int beeps = m_host.beeps;
        ZoomOutAt(c.x, c.y, false, 1);
        EXPECT_EQ(ViewWindow(), c.window);
        EXPECT_EQ(m_host.beeps, beeps + 1);
    }
    // A divisor of 0 would divide by zero.
    SetViewWindowRect(TRct<int>(0, 0, 100000, 100000));
    ZoomInAt(0, 0, false, 0);
    EXPECT_EQ(ViewWindow(), TRct<int>(0, 0, 100000, 100000));
}

// ViewPrevious swaps the current window with the stored one, so calling it twice leads back. A
// page moves by nine tenths of the window: 900,000 of a width of 1,000,000 and 450,000 of a height
// of 500,000.
TEST_F(ZoomPanTest, PreviousViewTwiceReturnsAndPagesKeepATenth)
{
    Detach();
    const TRct<int> start(0, 0, 1000000, 500000);
    SetViewWindowRect(start);
    CenterViewAt(2000000, 1000000);
    EXPECT_EQ(ViewWindow(), TRct<int>(1500000, 750000, 2500000, 1250000));
    ViewPrevious();
    EXPECT_EQ(ViewWindow(), start);
    ViewPrevious();
    EXPECT_EQ(ViewWindow(), TRct<int>(1500000, 750000, 2500000, 1250000));
    struct Case {
        int action;
        TRct<int> expected;
    } pages[] = {
        {78, TRct<int>(0, -450000, 1000000, 50000)},
        {79, TRct<int>(-900000, 0, 100000, 500000)},
        {80, TRct<int>(900000, 0, 1900000, 500000)},
        {81, TRct<int>(0, 450000, 1000000, 950000)},
    };
    for (const Case& c : pages) {
        SetViewWindowRect(start);
        PageView(c.action);
        EXPECT_EQ(ViewWindow(), c.expected) << c.action;
    }
    EXPECT_EQ(m_commands.macro.back(), "VIEWPAN");
    // A pan near the end of the range stops at it instead of wrapping round.
    SetViewWindowRect(TRct<int>(INT_MAX - 1000, 0, INT_MAX, 1000));
    PageView(80);
    // A step of 900 would pass INT_MAX. The right edge already lies there, so it stays put.
    EXPECT_EQ(ViewWindow().x2, INT_MAX);
}

// The notice has to come while the old window is still in force, so that a host can take away what
// it drew with the old scale. Each case checks that the first window reported is the one the
// change started from.
TEST_F(ZoomPanTest, EveryViewChangeTellsTheHostBeforeTheWindowMoves)
{
    Detach();
    const TRct<int> start(0, 0, 1000000, 500000);
    const tagSCROLLBARSTATE bar{0, 10000000, 1000000, 0, 0};
    const struct {
        const char* name;
        // The lambdas capture nothing, so that they convert to plain function pointers; the scroll
        // bar is handed in as an argument for that reason.
        void (*change)(const tagSCROLLBARSTATE&);
    } cases[] = {
        {"zoom in", [](const tagSCROLLBARSTATE&) { ZoomInAt(500000, 250000, false, 2); }},
        {"zoom out", [](const tagSCROLLBARSTATE&) { ZoomOutAt(500000, 250000, false, 1); }},
        {"pan", [](const tagSCROLLBARSTATE&) { CenterViewAt(2000000, 1000000); }},
        {"page", [](const tagSCROLLBARSTATE&) { PageView(80); }},
        {"previous", [](const tagSCROLLBARSTATE&) { ViewPrevious(); }},
        {"zoom to a rectangle", [](const tagSCROLLBARSTATE&) { ZoomToRect(TRct<int>(10, 10, 90000, 90000)); }},
        {"view all", [](const tagSCROLLBARSTATE&) { DoViewAll(); }},
        {"scroll", [](const tagSCROLLBARSTATE& b) { HandleViewScroll(0, b, 0, kScrollPageDown, 0); }},
    };
    // With nothing visible, View All fits the film box. Its size is chosen so that the result
    // differs from the starting window.
    GetDesignEnv().FilmBox.Width = 3000000;
    GetDesignEnv().FilmBox.Height = 3000000;
    for (const auto& c : cases) {
        // Set afresh for each case, because the changes overwrite the previous view, and the
        // "previous" case needs one that differs from the start.
        tagVIEWWINDOWS& previous = GetDesignEnv().PreviousView;
        previous.x1 = previous.y1 = 2000000;
        previous.x2 = previous.y2 = 3000000;
        SetViewWindowRect(start);
        m_commands.changingFrom.clear();
        c.change(bar);
        ASSERT_FALSE(m_commands.changingFrom.empty()) << c.name;
        EXPECT_EQ(m_commands.changingFrom.front(), start) << c.name;
        EXPECT_NE(ViewWindow(), start) << c.name;
    }
}

// Each change must give exactly one notice before and one after. The later one carries the window
// as fitted to the client, which is why it is compared with ViewWindow() and not with the
// rectangle asked for. It must also come when minimised redraws hold back the painting.
TEST_F(ZoomPanTest, EveryViewChangeTellsTheHostAfterwardsWithTheNewWindow)
{
    // In a drawing window: the rubber bands re-anchor to the window the view settled on.
    const TRct<int> start(0, 0, 1000000, 1000000);
    const struct {
        const char* name;
        bool minimizeRedraws;
        void (*change)();
    } cases[] = {
        {"zoom in", false, [] { ZoomInAt(500000, 500000, false, 2); }},
        {"pan", false, [] { CenterViewAt(2000000, 1000000); }},
        {"previous", false, [] { ViewPrevious(); }},
        {"previous, minimised redraws", true, [] { ViewPrevious(); }},
        {"set window", false, [] { SetViewWindow(TRct<int>(0, 0, 500000, 500000), false); }},
        {"set window, minimised redraws", true, [] { SetViewWindow(TRct<int>(0, 0, 500000, 500000), false); }},
    };
    for (const auto& c : cases) {
        GetDesignEnv().MinimizeRedraws = c.minimizeRedraws;
        tagVIEWWINDOWS& previous = GetDesignEnv().PreviousView;
        previous.x1 = previous.y1 = 2000000;
        previous.x2 = previous.y2 = 3000000;
        Show(start);
        // Cleared after Show, which changes the view itself and would add to the counts.
        m_commands.changingFrom.clear();
        m_commands.changedTo.clear();
        c.change();
        ASSERT_EQ(m_commands.changingFrom.size(), 1u) << c.name;
        EXPECT_EQ(m_commands.changingFrom.front(), start) << c.name;
        ASSERT_EQ(m_commands.changedTo.size(), 1u) << c.name;
        EXPECT_EQ(m_commands.changedTo.back(), ViewWindow()) << c.name;
        EXPECT_NE(ViewWindow(), start) << c.name;
    }
    // No previous view: nothing changes, nothing is told.
    GetDesignEnv().PreviousView.Clear();
    m_commands.changedTo.clear();
    ViewPrevious();
    EXPECT_TRUE(m_commands.changedTo.empty());
}

// Both notices are due on a switch even if scale and window are equal, since anything drawn over
// the old window's pixels has to be set up again in the new one. Comparing the scales alone would
// miss the switch back.
TEST_F(ZoomPanTest, SwitchingWindowsTellsTheHostBeforeAndAfter)
{
    const ViewWindowId other = m_host.AddWindow(64, 64);
    m_commands.changingFrom.clear();
    SetCurrentView(other, false);
    EXPECT_EQ(m_commands.changingFrom.size(), 1u);
    ASSERT_EQ(m_commands.changedTo.size(), 1u);
    EXPECT_EQ(m_commands.changedTo.back(), ViewWindow());
    // Back to the first, whose scale and window are the same: the pixels are another window's.
    SetCurrentView(m_window, false);
    EXPECT_EQ(m_commands.changingFrom.size(), 2u);
    EXPECT_EQ(m_commands.changedTo.size(), 2u);
}

// Valid slots are 0 to 7, so 8 and -1 are turned down without touching a neighbour. Recalling the
// empty slot 4 leaves the window alone, while recalling slot 3 also stores the window it replaces
// as the previous view.
TEST_F(ZoomPanTest, SavedViewsLiveInEightSlots)
{
    Detach();
    const TRct<int> a(0, 0, 100000, 100000), b(500000, 500000, 700000, 600000);
    SetViewWindowRect(a);
    SaveView(3);
    SaveView(8);  // no such slot
    EXPECT_TRUE(IsSavedViewSet(3));
    EXPECT_FALSE(IsSavedViewSet(4));
    EXPECT_FALSE(IsSavedViewSet(8));
    EXPECT_FALSE(IsSavedViewSet(-1));
    SetViewWindowRect(b);
    RecallSavedView(4);
    EXPECT_EQ(ViewWindow(), b);
    RecallSavedView(3);
    EXPECT_EQ(ViewWindow(), a);
    EXPECT_EQ(GetDesignEnv().PreviousView.x1, b.x1);
    // Saved views belong to a loaded design; without one, even a filled slot reads as unset.
    GetDesignEnv().DesignLoaded = 0;
    EXPECT_FALSE(IsSavedViewSet(3));
}

// The margin is a twentieth of each side: 50,000 of 1,000,000 and 40,000 of 800,000, added at both
// ends.
TEST_F(ZoomPanTest, FilmBoxAndViewAllAddATwentieth)
{
    Detach();
    GetDesignEnv().FilmBox.Width = 1000000;
    GetDesignEnv().FilmBox.Height = 800000;
    // A tiny window with four different edges, easy to recognise when it turns up as the previous
    // view.
    SetViewWindowRect(TRct<int>(1, 2, 3, 4));
    ZoomToFilmBox();
    EXPECT_EQ(ViewWindow(), TRct<int>(-50000, -40000, 1050000, 840000));
    EXPECT_EQ(GetDesignEnv().PreviousView.x2, 3);
    // Nothing visible: View All fits the film box and adds the margins.
    SetViewWindowRect(TRct<int>(1, 2, 3, 4));
    DoViewAll();
    EXPECT_EQ(ViewWindow(), TRct<int>(-50000, -40000, 1050000, 840000));
    EXPECT_EQ(m_commands.macro.back(), "VIEWALL");
}

// SetViewWindowRect is followed by a redraw that fits the scale to the doubled window, 64 pixels
// over 128,000 units, and reports the change once. The scroll bar's page is the window's width in
// database units.
TEST_F(ZoomPanTest, RedrawRepaintsRescalesAndSetsTheScrollBars)
{
    Show(TRct<int>(0, 0, 64000, 64000));
    const int repaints = m_host.repaints;
    SetViewWindowRect(TRct<int>(0, 0, 128000, 128000));
    RedrawView(true);
    EXPECT_EQ(m_host.repaints, repaints + 1);
    EXPECT_DOUBLE_EQ(ViewScale(), 64.0 / 128000);
    EXPECT_EQ(m_commands.viewChanges, 1);
    EXPECT_TRUE(m_host.HasFocus(m_window));
    const tagSCROLLBARSTATE h = m_host.ScrollBar(m_window, 0);
    EXPECT_EQ(h.page, 128000u);
    // An unchanged scale tells the cross-probe link nothing.
    RedrawView(false);
    EXPECT_EQ(m_commands.viewChanges, 1);
    GetDesignEnv().MinimizeRedraws = 1;
    AutoRedrawView(true);
    // The count is still at two, from the two direct calls: with minimised redraws AutoRedrawView
    // paints nothing.
    EXPECT_EQ(m_host.repaints, repaints + 2);
}

// The command collects two corners, zooms to them and starts over. Time and pixel both decide
// whether an event counts as the second corner: the release after 100 ms comes too early, and the
// click at 900 ms is late enough but hits the same pixel.
TEST_F(ZoomPanTest, ViewWindowTakesTwoCornersAndIgnoresTheSamePixel)
{
    Show(TRct<int>(0, 0, 640000, 640000));
    StartViewWindowCommand();
    ASSERT_TRUE(m_commands.running);
    EXPECT_EQ(m_commands.macro.back(), "VIEWWINDOW");
    const long long t0 = 1000000;
    // The cursor is moved along with every event, so the position is the same wherever the command
    // takes it from.
    SetCursorPosition(CPoint(10, 50));
    ViewCommandInput(Event(kViewLButtonDown, 10, 50, t0));
    EXPECT_EQ(ViewWindowCorners(), 1);
    EXPECT_TRUE(m_commands.rubberBox);
    // The release of a quick click is too early to be the second corner.
    SetCursorPosition(CPoint(30, 20));
    ViewCommandInput(Event(kViewLButtonUp, 30, 20, t0 + 100));
    EXPECT_EQ(ViewWindowCorners(), 1);
    // A second click on the first corner's pixel is ignored; the command keeps waiting.
    SetCursorPosition(CPoint(10, 50));
    ViewCommandInput(Event(kViewLButtonDown, 10, 50, t0 + 900));
    EXPECT_EQ(ViewWindowCorners(), 1);
    EXPECT_EQ(ViewWindow(), TRct<int>(0, 0, 640000, 640000));
    SetCursorPosition(CPoint(30, 20));
    ViewCommandInput(Event(kViewLButtonDown, 30, 20, t0 + 1000));
    // The corner count falls back to 0 once the window is set, ready for the next one.
    EXPECT_EQ(ViewWindowCorners(), 0);
    EXPECT_FALSE(m_commands.rubberBox);
    // Pixel rows count down from the top: rows 50 and 20 are y 130,000 and 430,000.
    const TRct<int> w = ViewWindow();
    // A pixel is 10,000 units, so columns 10 and 30 are x 100,000 and 300,000 with their centre at
    // 200,000. The tolerance is one pixel.
    EXPECT_NEAR((w.x1 + w.x2) / 2.0, 200000, 10000);
    EXPECT_NEAR((w.y1 + w.y2) / 2.0, 280000, 10000);
    EXPECT_EQ(GetDesignEnv().PreviousView.x2, 640000);
    // Not started by the mouse: it waits for the next window; Escape ends it.
    EXPECT_EQ(m_commands.ended, 0);
    tagVIEWINPUT esc = Event(kViewKeyDown, 0, 0, t0 + 2000);
    esc.key = 27;
    ViewCommandInput(esc);
    EXPECT_EQ(m_commands.ended, 1);
    EXPECT_FALSE(m_commands.running);
}

// Started by the mouse, the command takes the cursor as its first corner at once, without waiting
// for a click. It also ends after one window, even when that window is refused.
TEST_F(ZoomPanTest, TheMouseWindowStartsAtTheCursorAndEndsAfterOneWindow)
{
    Show(TRct<int>(0, 0, 64000, 64000));
    SetCursorPosition(CPoint(8, 8));
    StartMouseViewWindow();
    EXPECT_EQ(ViewWindowCorners(), 1);
    EXPECT_EQ(m_commands.rubberCorner, CPoint(8, 8));
    SetCursorPosition(CPoint(40, 40));
    // Escape with a corner set forgets the corner only.
    tagVIEWINPUT esc = Event(kViewKeyDown, 0, 0, ViewClockMs());
    esc.key = 27;
    ViewCommandInput(esc);
    EXPECT_EQ(ViewWindowCorners(), 0);
    EXPECT_EQ(m_commands.ended, 0);
    // A window smaller than the zoom limit is refused with a beep.
    SetCursorPosition(CPoint(8, 8));
    StartMouseViewWindow();
    SetCursorPosition(CPoint(9, 9));
    // At 600 ms the release is late enough to be the second corner. From pixel 8 to 9 is only
    // 1,000 units, far below the zoom limit of 40,640.
    ViewCommandInput(Event(kViewLButtonUp, 9, 9, ViewClockMs() + 600));
    EXPECT_EQ(m_host.beeps, 1);
    EXPECT_EQ(ViewWindow(), TRct<int>(0, 0, 64000, 64000));
    EXPECT_EQ(m_commands.ended, 1);
}

// All three commands centre the view on the clicked point and differ only in the resulting width.
// Column 16 is x = 160,000 and row 48 is about y = 150,000 at 10,000 units a pixel; the tolerance
// of 20,000 covers the pixel rounding.
TEST_F(ZoomPanTest, ZoomInZoomOutAndPanZoomAtEachClickUntilEscape)
{
    const struct {
        void (*start)();
        const char* keyword;
        const char* title;
        long long width;  // of the window after one click, from 640,000
    } cases[] = {{StartZoomInCommand, "ZOOMIN", "Zoom In", 320000},
                 {StartZoomOutCommand, "ZOOMOUT", "Zoom Out", 1280000},
                 {StartPanCommand, "VIEWPAN", "Pan", 640000}};
    for (int i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        Show(TRct<int>(0, 0, 640000, 640000));
        m_commands.macro.clear();
        m_commands.macroArguments.clear();
        c.start();
        ASSERT_TRUE(m_commands.running) << c.keyword;
        // The commands are numbered from 1 in table order, which leaves 0 for none running.
        EXPECT_EQ(RunningClickViewCommand(), i + 1);
        EXPECT_EQ(GetPromptCommand(), c.title);
        EXPECT_EQ(GetPrompt(), "enter new center point...");
        // Moves only move the cross-hair.
        SetCursorPosition(CPoint(16, 48));
        ViewCommandInput(Event(kViewMouseMove, 16, 48, 0));
        EXPECT_EQ(ViewWindow(), TRct<int>(0, 0, 640000, 640000)) << c.keyword;
        // A click: the point under the cursor becomes the centre.
        ViewCommandInput(Event(kViewLButtonDown, 16, 48, 0));
        const TRct<int> w = ViewWindow();
        EXPECT_NEAR(static_cast<double>(w.x2) - w.x1, c.width, 20000) << c.keyword;
        EXPECT_NEAR((static_cast<double>(w.x1) + w.x2) / 2, 160000, 20000) << c.keyword;
        EXPECT_NEAR((static_cast<double>(w.y1) + w.y2) / 2, 160000, 20000) << c.keyword;
        // The start records the bare keyword and the click records it again with the picked point
        // as arguments.
        ASSERT_EQ(m_commands.macro.size(), 2u);
        EXPECT_EQ(m_commands.macro[0], c.keyword);
        EXPECT_EQ(m_commands.macro[1], c.keyword);
        EXPECT_FALSE(m_commands.macroArguments[1].empty()) << "the picked point is recorded";
        // The command stays for the next click; Escape ends it.
        EXPECT_TRUE(m_commands.running);
        tagVIEWINPUT esc = Event(kViewKeyDown, 0, 0, 0);
        esc.key = 27;
        ViewCommandInput(esc);
        EXPECT_FALSE(m_commands.running) << c.keyword;
        EXPECT_EQ(RunningClickViewCommand(), 0);
        // Ending the command has to clear the prompt as well, or it would go on asking for a
        // point.
        EXPECT_EQ(GetPrompt(), "");
    }
}

// The limits are the extents with a twentieth added on each side: 100,000 of 2,000,000 and 50,000
// of 1,000,000. The draw's aperture has size 0, so the extents are its end points.
TEST_F(ZoomPanTest, ScrollBarsWorkInDatabaseUnits)
{
    Define(10, ApShapeRound, 0);
    CLayer* l = Layer(1, kIndexRed);
    ASSERT_TRUE(l->AddDraw(TPt<int>(0, 0), TPt<int>(2000000, 1000000), 10, 0, 0, 0, false));
    ASSERT_EQ(l->GetExtents(true), TRct<int>(0, 0, 2000000, 1000000));
    Detach();
    const TRct<int> view(200000, 0, 1200000, 500000);
    SetViewWindowRect(view);
    EXPECT_EQ(GetScrollLimits(), TRct<int>(-100000, -50000, 2100000, 1050000));
    // Asking for the limits must not move the window.
    EXPECT_EQ(ViewWindow(), view);
    tagSCROLLBARSTATE h, v;
    ASSERT_TRUE(GetHorzScrollInfo(h));
    ASSERT_TRUE(GetVertScrollInfo(v));
    EXPECT_EQ(h, (tagSCROLLBARSTATE{-100000, 2100000, 1000000, 200000, 0}));
    // The vertical position counts from the top: the minimum of -50,000 plus the 550,000 between
    // the window's top at 500,000 and the limit at 1,050,000 gives 500,000.
    EXPECT_EQ(v, (tagSCROLLBARSTATE{-50000, 1050000, 500000, 500000, 0}));
    GetEnvironment().BacksideView = true;
    ASSERT_TRUE(GetHorzScrollInfo(h));
    // Mirrored, the horizontal position counts from the right: -100,000 + (2,100,000 - 1,200,000)
    // = 800,000. The vertical one doesn't change.
    EXPECT_EQ(h.position, 800000);
    ASSERT_TRUE(GetVertScrollInfo(v));
    EXPECT_EQ(v.position, 500000);
    GetEnvironment().BacksideView = false;
    // A window wider than the limits: nothing to scroll.
    SetViewWindowRect(TRct<int>(-500000, 0, 3000000, 500000));
    ASSERT_TRUE(GetHorzScrollInfo(h));
    EXPECT_EQ(h.minimum, 0);
    EXPECT_EQ(h.maximum, 0);
    // Without a design: the closed bar.
    GetDesignEnv().DesignLoaded = 0;
    EXPECT_FALSE(GetHorzScrollInfo(h));
    // The function fills the bar even when it returns false, with a page as large as the maximum.
    EXPECT_EQ(h, (tagSCROLLBARSTATE{1, 10, 10, 0, 0}));
}

// A line is a tenth of the bar's page and a page request moves by all of it, here 100,000 and
// 1,000,000. Horizontal directions reverse in the backside view. Vertically, scrolling up raises
// y, because positions count from the top while y grows upwards.
TEST_F(ZoomPanTest, ScrollRequestsMoveTheWindowWithinTheBar)
{
    Detach();
    const tagSCROLLBARSTATE bar{0, 10000000, 1000000, 0, 0};
    const TRct<int> start(2000000, 2000000, 3000000, 3000000);
    struct Case {
        const char* name;
        int which, request, track;
        bool backside;
        TRct<int> expected;
    } cases[] = {
        {"line right", 0, kScrollLineDown, 0, false, TRct<int>(2100000, 2000000, 3100000, 3000000)},
        {"line left reversed in backside", 0, kScrollLineUp, 0, true, TRct<int>(2100000, 2000000, 3100000, 3000000)},
        {"page left", 0, kScrollPageUp, 0, false, TRct<int>(1000000, 2000000, 2000000, 3000000)},
        {"line up raises y", 1, kScrollLineUp, 0, false, TRct<int>(2000000, 2100000, 3000000, 3100000)},
        {"page down", 1, kScrollPageDown, 0, false, TRct<int>(2000000, 1000000, 3000000, 2000000)},
        {"thumb", 0, kScrollThumbPosition, 4000000, false, TRct<int>(4000000, 2000000, 5000000, 3000000)},
        {"thumb backside", 0, kScrollThumbPosition, 4000000, true, TRct<int>(5000000, 2000000, 6000000, 3000000)},
        {"vertical thumb from the top", 1, kScrollThumbTrack, 0, false, TRct<int>(2000000, 9000000, 3000000, 10000000)},
    };
    for (const Case& c : cases) {
        SetViewWindowRect(start);
        GetEnvironment().BacksideView = c.backside;
        EXPECT_TRUE(HandleViewScroll(0, bar, c.which, c.request, c.track)) << c.name;
        EXPECT_EQ(ViewWindow(), c.expected) << c.name;
        EXPECT_EQ(GetDesignEnv().PreviousView.x1, start.x1) << c.name;
    }
    GetEnvironment().BacksideView = false;
    // Pages stop at the ends of the bar's range.
    SetViewWindowRect(TRct<int>(500000, 0, 1500000, 1000000));
    EXPECT_TRUE(HandleViewScroll(0, bar, 0, kScrollPageUp, 0));
    // A full page would lead to -500,000. The window stops at 0 and keeps its width instead of
    // being cut off.
    EXPECT_EQ(ViewWindow().x1, 0);
    EXPECT_EQ(ViewWindow().x2, 1000000);
    // The line step is a tenth of the page, never below 100.
    const struct {
        unsigned page;
        int step;
    } steps[] = {{1010, 101}, {1009, 100}, {500, 100}, {20000, 2000}};
    for (const auto& s : steps) {
        SetViewWindowRect(TRct<int>(0, 0, static_cast<int>(s.page), 1000));
        const tagSCROLLBARSTATE b{0, 1000000, s.page, 0, 0};
        EXPECT_TRUE(HandleViewScroll(0, b, 0, kScrollLineDown, 0));
        EXPECT_EQ(ViewWindow().x1, s.step) << s.page;
    }
    // Ignored: other codes (the previous view is still taken), a page covering the range, no design.
    SetViewWindowRect(start);
    GetDesignEnv().PreviousView.Clear();
    EXPECT_FALSE(HandleViewScroll(0, bar, 0, kScrollEnd, 0));
    EXPECT_EQ(GetDesignEnv().PreviousView.x1, start.x1);
    EXPECT_FALSE(HandleViewScroll(0, tagSCROLLBARSTATE{0, 1000, 1000, 0, 0}, 0, kScrollLineDown, 0));
    GetDesignEnv().DesignLoaded = 0;
    EXPECT_FALSE(HandleViewScroll(0, bar, 0, kScrollLineDown, 0));
    EXPECT_EQ(ViewWindow(), start);
}

namespace {
int g_endCapDuringPaint = 0;
int g_sketchDuringPaint = 0;
// Notes the settings in force while painting, since they can't be seen any more once the scroll
// call returns. Each paint overwrites the values of the one before.
void NotePaint(ViewWindowId, CDrawPort&, const CRect*)
{
    g_endCapDuringPaint = EndCapSetting();
    g_sketchDuringPaint = GetDesignEnv().SketchMode;
}
}  // namespace

// While the thumb is dragged, the view is painted with stick end caps and sketch mode on to keep
// the preview light. The settings are global, so they must be back in place when the call returns,
// or later paints would stay in the preview style.
TEST_F(ZoomPanTest, ThumbTrackingPreviewsAsSticksAndPutsTheSettingsBack)
{
    m_host.SetPaintHandler(NotePaint);
    Show(TRct<int>(0, 0, 1000000, 1000000));
    const int endCap = EndCapSetting();
    const tagSCROLLBARSTATE bar{0, 10000000, 1000000, 0, 0};
    ASSERT_TRUE(HandleViewScroll(m_window, bar, 0, kScrollThumbTrack, 5000000));
    EXPECT_EQ(g_endCapDuringPaint, kStickEndCap);
    EXPECT_EQ(g_sketchDuringPaint, 1);
    EXPECT_EQ(EndCapSetting(), endCap);
    EXPECT_EQ(GetDesignEnv().SketchMode, 0);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 0);
    EXPECT_EQ(PaintFocusFlag(), 0);
    // With Sketch on it redraws as a thumb position does.
    GetDesignEnv().SketchMode = 1;
    ASSERT_TRUE(HandleViewScroll(m_window, bar, 0, kScrollThumbTrack, 2000000));
    EXPECT_EQ(g_endCapDuringPaint, endCap);
    m_host.SetPaintHandler(nullptr);
}

namespace {
CRect g_paintedArea;
// An area of null is stored as a rectangle of -1s, which no real pixel area here equals.
void NoteArea(ViewWindowId, CDrawPort&, const CRect* area) { g_paintedArea = area ? *area : CRect(-1, -1, -1, -1); }
}  // namespace

// The world rectangle turns into whole pixels, with the right and bottom edges one past the last
// pixel: x 10,000 to 30,000 covers columns 10 to 30 and gives 10 and 31.
TEST_F(ZoomPanTest, ARectangleRepaintsItsPixelsAndAHiddenLayerIsShown)
{
    m_host.SetPaintHandler(NoteArea);
    Show(TRct<int>(0, 0, 64000, 64000));
    RedrawRect(TRct<int>(10000, 20000, 30000, 40000));
    // Rows count down from the top: y 40,000 is row 23, y 20,000 row 43.
    EXPECT_EQ(g_paintedArea, CRect(10, 23, 31, 44));
    m_host.SetPaintHandler(nullptr);

    Define(10, ApShapeSquare, 4000);
    CLayer* empty = m_table->GetLayer(2);
    empty->Visibility = 0;
    // Layer 2 holds nothing, so it stays hidden; there would be nothing to show.
    ShowLayerIfHidden(2);
    EXPECT_EQ(empty->Visibility, 0);
    CLayer* l = m_table->GetLayer(3);
    ASSERT_TRUE(l->AddFlash(TPt<int>(32000, 32000), 10, 0, 0, 0, false));
    l->GetExtents(true);
    l->Visibility = 0;
    // Earlier drawing is dropped from the record, so a call found afterwards comes from showing
    // the layer.
    Port().ClearCalls();
    ShowLayerIfHidden(3);
    EXPECT_EQ(l->Visibility, 1);
    EXPECT_FALSE(Port().Calls().empty());
    ShowLayerIfHidden(999);  // no such layer
}
