// The footprint preview's answers to mouse and keys: pin selection, the tool modes and their
// texts, the Escape steps, zoom and the XOR feedback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "appsvc/Units.h"
#include "stencil/dialogs/PinSelection.h"
#include "view/DisplaySettings.h"
#include "view/RecordingDrawPort.h"

namespace {

// Sends presses, moves, keys and scroll steps to the footprint preview and checks the selection,
// the tool's points and text, and the view that result. The fixture shows four pads in a row, and
// later suites for scrolling and the Home key reuse it. Mouse calls take a point in design units
// and one in pixels, and presses and releases also a time. The tool mode is shared both ways: a
// test sets m_mode to start a tool, and the preview sets it back to kToolNone when the tool ends.
class PreviewInputTest : public PreviewTest {
protected:
    // Four pins 0.5 mm apart in a row, pads 0.2 mm square.
    CFootPrint* Four()
    {
        // A pad reaches 10000 to each side of its pin, so pad 1 covers 40000 to 60000 in X and the
        // gap between neighbours is 30000.
        const int pad = Pad(20000, 20000);
        CFootPrint* fp = Show({PinAt(0, 0, pad), PinAt(50000, 0, pad), PinAt(100000, 0, pad), PinAt(150000, 0, pad)});
        Preview().Rebuild(true);
        return fp;
    }
    // Indexes come out in rising order, so expected lists must be written that way too.
    std::vector<int> Selected() const
    {
        std::vector<int> out;
        for (int i = 0; i < m_shown->GetPinCount(); ++i)
            if (m_shown->GetPin(i).IsSelected())
                out.push_back(i);
        return out;
    }
    // Replaces the whole selection by setting the pin flags directly, without passing through the
    // preview.
    void Select(std::initializer_list<int> pins)
    {
        DeselectAllPins(*m_shown);
        for (int i : pins)
            m_shown->pins[static_cast<size_t>(i)].SetSelected(true);
    }
};

TEST_F(PreviewInputTest, NextAndPreviousWrapAndStartAtTheEnds)
{
    Four();
    // Next continues after the last selected pin and Previous before the first: with 1 and 2
    // selected they give 3 and 0. Past either end they wrap, so Next from 3 gives 0.
    struct Case {
        std::vector<int> before;
        PreviewKey key;
        int after;
    } cases[] = {
        {{}, PreviewKey::Next, 0},      {{}, PreviewKey::Previous, 3}, {{1}, PreviewKey::Next, 2},
        {{3}, PreviewKey::Next, 0},     {{0}, PreviewKey::Previous, 3}, {{1, 2}, PreviewKey::Next, 3},
        {{1, 2}, PreviewKey::Previous, 0},
    };
    for (const Case& c : cases) {
        DeselectAllPins(*m_shown);
        for (int i : c.before)
            m_shown->pins[static_cast<size_t>(i)].SetSelected(true);
        const int changes = m_selectionChanges;
        m_device = nullptr;
        ASSERT_TRUE(Preview().Key(c.key, false, TPt<int>(0, 0)));
        // A step leaves exactly one pin selected, even when several were before.
        EXPECT_EQ(Selected(), std::vector<int>{c.after});
        (void)changes;
    }
}

TEST_F(PreviewInputTest, AWindowSelectsAllWhenAtMostHalfAreSelectedElseDeselectsAll)
{
    Four();
    const TRct<int> all(-20000, -20000, 170000, 20000);
    // Two of four is exactly half, which still counts as selecting the rest.
    Select({0, 2});
    EXPECT_EQ(TogglePinsInRect(*m_shown, all), 4);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
    // Three of four is more than half, so the same window clears them all.
    Select({0, 1, 2});
    TogglePinsInRect(*m_shown, all);
    EXPECT_TRUE(Selected().empty());
    // A pin only partly inside does not count.
    Select({});
    // The window ends at 55000 and cuts pad 1, whose box reaches 60000. Its centre at 50000 is
    // inside, but that is not enough.
    EXPECT_EQ(TogglePinsInRect(*m_shown, TRct<int>(-20000, -20000, 55000, 20000)), 1);
    EXPECT_EQ(Selected(), std::vector<int>{0});
}

TEST_F(PreviewInputTest, APressAndReleaseWithinTheDragDelayOrInPlaceIsAClick)
{
    Four();
    m_selectAll = true;
    const CPoint press(10, 10), moved(40, 10);
    // A window needs both a hold of at least kPreviewDragDelay and a release at another pixel. The
    // first case misses the delay by one, the second does not move, and the third just meets both.
    struct Case {
        long long held;
        CPoint release;
        std::vector<int> selected;
    } cases[] = {
        {kPreviewDragDelay - 1, moved, {0}},  // quick: the pin under the release is clicked
        {kPreviewDragDelay, press, {0}},  // in place: a click
        {kPreviewDragDelay, moved, {0, 1, 2}},  // a window from (-20000,-20000) to (120000, 20000)
    };
    for (const Case& c : cases) {
        DeselectAllPins(*m_shown);
        Preview().LeftDown(TPt<int>(-20000, -20000), press, 1000);
        EXPECT_TRUE(Preview().IsTracking());
        // The window's far corner at 120000 takes in pad 2, which ends at 110000, but not pad 3,
        // which starts at 140000.
        const TPt<int> at = c.release.x == press.x ? TPt<int>(0, 0) : TPt<int>(120000, 20000);
        // The press point lies off the pads, so a click can only reach pin 0 through the release
        // point.
        Preview().LeftUp(c.held == kPreviewDragDelay - 1 ? TPt<int>(0, 0) : at, c.release, 1000 + c.held);
        EXPECT_FALSE(Preview().IsTracking());
        EXPECT_EQ(Selected(), c.selected) << "held " << c.held;
    }
}

TEST_F(PreviewInputTest, ClickingTogglesWithSelectAllElseSelectsOnlyThatPin)
{
    Four();
    Select({2});
    // With select-all off, the click on pin 1 also drops pin 2.
    Preview().DoubleClick(TPt<int>(50000, 0));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    m_selectAll = true;
    // With select-all on, pin 1 stays while pin 0 goes on, and the next click takes pin 0 off
    // again.
    Preview().DoubleClick(TPt<int>(0, 0));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    Preview().DoubleClick(TPt<int>(0, 0));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    // Pad 0 ends at 10000 and pad 1 starts at 40000, so 25000 hits neither, and a miss does not
    // clear the selection.
    Preview().DoubleClick(TPt<int>(25000, 0));  // between pins: nothing
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(PreviewInputTest, CentreToCentreGivesDistanceAndAngleBothWays)
{
    const int pad = Pad(400, 400);
    Show({PinAt(0, 0, pad), PinAt(1000, 0, pad)});
    Preview().Rebuild(true);
    Preview().SetPickLayers(true, false);
    m_mode = kToolCentreToCentre;
    EXPECT_EQ(Preview().GetToolText(), "Measure Center to Center: select first flash...\r\n\r\n");
    // In a tool mode the press alone picks; no release is needed.
    Preview().LeftDown(TPt<int>(0, 0), CPoint(0, 0), 0);
    EXPECT_EQ(Preview().GetToolText(), "Measure Center to Center: select second flash...\r\n\r\n");
    Preview().LeftDown(TPt<int>(1000, 0), CPoint(0, 0), 0);
    EXPECT_EQ(Preview().GetToolText(), "Measure Center to Center: DX:" + FormatCoord(1000) + " DY:" + FormatCoord(0) +
                                           " Distance:" + FormatCoord(1000) + " Angle:0.00\r\n\r\n");
    // Lets go of both points but keeps the mode, so the next press picks a first flash again.
    Preview().ResetTool();
    Preview().LeftDown(TPt<int>(1000, 0), CPoint(0, 0), 0);
    Preview().LeftDown(TPt<int>(0, 0), CPoint(0, 0), 0);
    const std::string text = Preview().GetToolText();
    // Measured from right to left, DX turns negative and the angle becomes 180 degrees: the order
    // of the picks matters.
    EXPECT_NE(text.find("DX:" + FormatCoord(-1000) + " "), std::string::npos) << text;
    EXPECT_NE(text.find("Angle:180.00\r\n\r\n"), std::string::npos) << text;
    EXPECT_EQ(Preview().HighlightCount(), 2u);
}

TEST_F(PreviewInputTest, EdgeToEdgeMeasuresBetweenTheNearestPoints)
{
    // The pads are 20000 wide with centres 21000 apart. The first ends at 10000 and the second
    // starts at 11000, which leaves a gap of 1000 although both were clicked at their centres.
    const int pad = Pad(20000, 10000);
    Show({PinAt(0, 0, pad), PinAt(21000, 0, pad)});
    Preview().Rebuild(true);
    Preview().SetPickLayers(true, false);
    m_mode = kToolEdgeToEdge;
    Preview().LeftDown(TPt<int>(0, 0), CPoint(0, 0), 0);
    Preview().LeftDown(TPt<int>(21000, 0), CPoint(0, 0), 0);
    EXPECT_EQ(Preview().FirstPoint(), TPt<int>(10000, 0));
    EXPECT_EQ(Preview().SecondPoint(), TPt<int>(11000, 0));
    EXPECT_NE(Preview().GetToolText().find(" Distance:" + FormatCoord(1000) + " "), std::string::npos);
}

TEST_F(PreviewInputTest, EscapeInMeasureModeReleasesTheSecondPointThenTheFirstThenEnds)
{
    Four();
    m_mode = kToolMeasure;
    EXPECT_EQ(Preview().GetToolText(), "Measure: enter base point...\r\n\r\n");
    Preview().LeftDown(TPt<int>(0, 0), CPoint(0, 0), 0);
    // Before the second press the second point is only provisional and moves with the mouse.
    Preview().MouseMove(TPt<int>(500, 0), CPoint(1, 0));
    EXPECT_EQ(Preview().SecondPoint(), TPt<int>(500, 0)) << "the line follows the cursor";
    Preview().LeftDown(TPt<int>(1000, 0), CPoint(2, 0), 0);
    ASSERT_TRUE(Preview().IsSecondPointFixed());
    Preview().MouseMove(TPt<int>(3000, 0), CPoint(3, 0));
    EXPECT_EQ(Preview().SecondPoint(), TPt<int>(1000, 0)) << "a fixed point stays";

    // Each step undoes one thing: first the fixed second point becomes free, then the first point
    // goes, and only with no point left does the mode end.
    Preview().CancelToolStep();
    EXPECT_FALSE(Preview().IsSecondPointFixed());
    EXPECT_TRUE(Preview().HasFirstPoint());
    EXPECT_EQ(m_mode, kToolMeasure);
    Preview().CancelToolStep();
    EXPECT_FALSE(Preview().HasFirstPoint());
    EXPECT_EQ(m_mode, kToolMeasure);
    Preview().CancelToolStep();
    EXPECT_EQ(m_mode, kToolNone);
    // Three steps were taken but the end is reported once, by the last of them.
    EXPECT_EQ(m_toolEnds, 1);
}

TEST_F(PreviewInputTest, EscapeInQueryModeClearsTheHighlightAndEnds)
{
    Four();
    m_mode = kToolQuery;
    EXPECT_EQ(Preview().GetToolText(), "Query Flash: select flash...\r\n\r\n");
    Preview().LeftDown(TPt<int>(50000, 0), CPoint(0, 0), 0);
    EXPECT_EQ(Preview().HighlightCount(), 1u);
    // A query has no points to give back, so a single step both clears the highlight and ends the
    // tool.
    Preview().CancelToolStep();
    EXPECT_EQ(Preview().HighlightCount(), 0u);
    EXPECT_EQ(m_toolEnds, 1);
    EXPECT_EQ(Preview().GetToolText(), "");
}

TEST_F(PreviewInputTest, ZoomingInNearTheLimitShrinksOnlyTheOtherDirection)
{
    Four();
    const int limit = ZoomLimit();
    // s = a tenth of the larger side (the height): the width cannot lose 2s and stay at the limit.
    Preview().SetView(TRct<int>(0, 0, limit + 1000, 10 * limit));
    ASSERT_TRUE(Preview().ZoomIn(TPt<int>(0, 0)));
    // The tenth is limit, so the width would drop by 2 * limit to less than the limit; it is left
    // alone.
    EXPECT_EQ(Preview().View().x2 - Preview().View().x1, limit + 1000);
    // The height has room: 10 * limit less 2 * limit.
    EXPECT_EQ(Preview().View().y2 - Preview().View().y1, 8 * limit);
    Preview().SetView(TRct<int>(0, 0, limit, limit));
    // With both sides at the limit nothing can shrink, and the call reports that with false.
    EXPECT_FALSE(Preview().ZoomIn(TPt<int>(0, 0)));
    Preview().ZoomOut(TPt<int>(0, 0));
    EXPECT_GT(Preview().View().x2 - Preview().View().x1, limit);
}

TEST_F(PreviewInputTest, TheXorFeedbackDrawnTwiceLeavesThePictureAsItWas)
{
    Four();
    m_mode = kToolMeasure;
    Preview().LeftDown(TPt<int>(0, 0), CPoint(0, 0), 0);
    Preview().LeftDown(TPt<int>(150000, 0), CPoint(0, 0), 0);
    CRecordingDrawPort port(64, 64, 0);
    ASSERT_TRUE(Preview().Paint(port));
    const int before = port.CountOtherPixels(0);
    Preview().PaintFeedback(port);
    EXPECT_NE(port.CountOtherPixels(0), before) << "the line is on the picture";
    // XOR undoes itself only if the same pixels are drawn again. The tool's points must therefore
    // stay the same between the two calls; to move a line, the old one is drawn once more before
    // its points change.
    Preview().PaintFeedback(port);
    EXPECT_EQ(port.CountOtherPixels(0), before);
}

}  // namespace

namespace {

class PreviewScrollTest : public PreviewInputTest {};

// Extents 0-100,000 both ways; a view of 20,000 x 20,000 at (40,000, 40,000): a line is 1,000,
// a page 19,000.
TEST_F(PreviewScrollTest, BarsAndStepsStayInsideTheExtents)
{
    Four();
    // Positions are taken relative to the real extents, so the checks do not depend on where these
    // begin.
    const TRct<int> e = Preview().Extents();
    Preview().SetView(TRct<int>(e.x1 + 40000, e.y1 + 40000, e.x1 + 60000, e.y1 + 60000));
    const PreviewScrollBar h = Preview().ScrollBar(false);
    EXPECT_EQ(h.min, e.x1);
    EXPECT_EQ(h.max, e.x2);
    EXPECT_EQ(h.page, 20000);
    EXPECT_EQ(h.pos, e.x1 + 40000);
    // Design Y grows upward while the bar counts downward: the position is e.y1 plus the distance
    // from the view's top, e.y1 + 60000, to e.y2, which comes to e.y2 - 60000.
    EXPECT_EQ(Preview().ScrollBar(true).pos, e.y2 - 60000) << "counted from the top";
    // A line is a twentieth of the view and a page is the view less one line, so from 40000 a page
    // forward gives 59000 and a page back 21000. A thumb position before the start is held at 0.
    struct Case {
        FootPrintPreviewScroll action;
        int thumb;
        int x1;  // the view's left after it, from the extents' left
    } cases[] = {
        {FootPrintPreviewScroll::LineForward, 0, 41000}, {FootPrintPreviewScroll::PageForward, 0, 59000},
        {FootPrintPreviewScroll::LineBack, 0, 39000},    {FootPrintPreviewScroll::PageBack, 0, 21000},
        {FootPrintPreviewScroll::Begin, 0, 0},           {FootPrintPreviewScroll::End, 0, (e.x2 - e.x1) - 20000},
        {FootPrintPreviewScroll::Thumb, 5000, 5000},     {FootPrintPreviewScroll::Thumb, -5000, 0},
    };
    for (const Case& c : cases) {
        // The view is put back for each case, or the steps would add up.
        Preview().SetView(TRct<int>(e.x1 + 40000, e.y1 + 40000, e.x1 + 60000, e.y1 + 60000));
        Preview().Scroll(false, c.action, e.x1 + c.thumb);
        EXPECT_EQ(Preview().View().x1 - e.x1, c.x1) << static_cast<int>(c.action);
        EXPECT_EQ(Preview().View().x2 - Preview().View().x1, 20000) << "the size kept";
    }
    // Near the end a page forward stops at the extents' end.
    Preview().SetView(TRct<int>(e.x2 - 25000, e.y1, e.x2 - 5000, e.y1 + 20000));
    // A full page would carry the right edge from e.x2 - 5000 to e.x2 + 14000, so the step is cut
    // short to end at e.x2.
    Preview().Scroll(false, FootPrintPreviewScroll::PageForward);
    EXPECT_EQ(Preview().View().x2, e.x2);
    // A view over the whole range: the bar's range is 0-0.
    Preview().FitView();
    EXPECT_EQ(Preview().ScrollBar(false).max, 0);
}

}  // namespace

namespace {

class PreviewHomeKeyTest : public PreviewInputTest {};

// In measure mode Home acts like a press at the cursor: the first call sets the first point and
// the next one fixes the second.
TEST_F(PreviewHomeKeyTest, HomeInMeasureModeTakesTheFlashUnderTheCursorElseFits)
{
    Four();
    // A view that differs from the extents, so that fitting it shows.
    Preview().SetView(TRct<int>(0, 0, 1000, 1000));
    ASSERT_TRUE(Preview().Key(PreviewKey::Home, false, TPt<int>(3000, 2000)));
    EXPECT_EQ(Preview().View(), Preview().Extents()) << "no tool: fit";
    m_mode = kToolMeasure;
    // On a pad: its centre; with Shift the nearest point of its box; off the pads: the cursor.
    ASSERT_TRUE(Preview().Key(PreviewKey::Home, false, TPt<int>(3000, 2000)));
    EXPECT_EQ(Preview().FirstPoint(), TPt<int>(0, 0));
    EXPECT_EQ(Preview().HighlightCount(), 1u);
    ASSERT_TRUE(Preview().Key(PreviewKey::Home, false, TPt<int>(30000, 30000)));
    EXPECT_TRUE(Preview().IsSecondPointFixed());
    EXPECT_EQ(Preview().SecondPoint(), TPt<int>(30000, 30000));
    Preview().ResetTool();
    // Pad 1's box runs from 40000 to 60000. At 59000 the right edge is 1000 away and the top and
    // bottom edges are 10000 away, so the point goes to the right edge.
    ASSERT_TRUE(Preview().Key(PreviewKey::Home, true, TPt<int>(50000 + 9000, 0)));
    EXPECT_EQ(Preview().FirstPoint(), TPt<int>(60000, 0)) << "the nearest edge of the pad's box";
    // False tells the caller that the preview did not use the key.
    EXPECT_FALSE(Preview().Key(PreviewKey::Other, false, TPt<int>(0, 0)));
}

}  // namespace
