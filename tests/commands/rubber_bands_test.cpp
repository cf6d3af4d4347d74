// Rubber bands: the stack of drawers, oldest first, erasing by drawing again, re-anchoring after
// the view changed, and the standard drawers on a recording port.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ViewCoords.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/RubberSegments.h"
#include "core/Session.h"
#include "model/Highlights.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/RecordingDrawPort.h"

namespace {

// Every test gets a fresh session, a 64 by 64 port that records calls as well as pixels, and a
// view that covers it at one pixel per 1,000 units. Calls tell what a drawer did; pixels tell
// whether an erase hit exactly what was on the screen. Bands are pushed by address, so the drawers
// write into the test's own variables, and the tests read the result there.
class RubberBandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_view.right = m_view.bottom = 64;
        m_view.scale = 0.001;  // one pixel per 1,000 units
        // 64 pixels at 0.001 pixel per unit make 64,000 units, so extent, scale and port size have
        // to be changed together.
        m_view.maxX = m_view.maxY = 64000;
    }
    void TearDown() override { ResetSession(); }
    // Looks at all pixels, because an erase that repeats a shape one pixel off leaves traces that
    // a count of calls would not show.
    bool Blank() const
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (m_port.Pixel(x, y) != 0)
                    return false;
        return true;
    }
    // The calls since the last ClearCalls() in the order they were made, reduced to their kind so
    // that a test can compare the sequence.
    std::vector<DrawCallKind> Kinds() const
    {
        std::vector<DrawCallKind> out;
        for (const DrawCall& c : m_port.Calls())
            out.push_back(c.kind);
        return out;
    }

    pxtest::TempFolder m_folder{"rubber"};
    // Blank() loops over the same 64 by 64 pixels; a port of another size needs that loop changed
    // too.
    CRecordingDrawPort m_port{64, 64, 0};
    tagVIEWCOORDS m_view;
};

TEST_F(RubberBandsTest, TwoDrawersDrawOldestFirstAndOneEraseTakesBoth)
{
    tagRUBBERBAND line, box;
    line.first = box.first = TPt<int>(10000, 10000);
    ASSERT_TRUE(PushRubberBand(DrawRubberLine, &line));
    ASSERT_TRUE(PushRubberBand(DrawRubberBox, &box));
    // Turns the design anchors into pixels: 10,000 * 0.001 = 10. It draws nothing, as the count of
    // two calls below includes this one.
    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &m_view);
    EXPECT_EQ(line.firstPx.x, 10);
    // No view is passed here: following works from the pixel anchors that the call before has
    // stored in the bands.
    DrawRubberBands(&m_port, 40, 20, kRubberFollow);
    const std::vector<DrawCallKind> kinds = Kinds();
    // One call for each band, the line before the box, which is the order they were pushed in.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], DrawCallKind::Line);
    EXPECT_EQ(kinds[1], DrawCallKind::Polyline);
    EXPECT_FALSE(Blank());
    EXPECT_EQ(line.drawn, 1);
    EXPECT_EQ(box.drawn, 1);
    // The same pixel again draws nothing.
    m_port.ClearCalls();
    DrawRubberBands(&m_port, 40, 20, kRubberFollow);
    EXPECT_TRUE(m_port.Calls().empty());
    // A move takes the old shapes away and draws the new ones.
    DrawRubberBands(&m_port, 30, 30, kRubberFollow);
    // The 0, 0 is not used as a position. The erase has to repeat the shapes at 30, 30, where they
    // were last drawn, or Blank() would find the remains.
    DrawRubberBands(&m_port, 0, 0, kRubberErase);
    EXPECT_TRUE(Blank());
    EXPECT_EQ(line.drawn + box.drawn, 0);
    // An x of -1 means that no cursor position is remembered, so the next follow draws even at the
    // pixel used last.
    EXPECT_EQ(line.last.x, -1);
    PopRubberBand();
    PopRubberBand();
    PopRubberBand();  // nothing left: nothing happens
    EXPECT_EQ(RubberBandCount(), 0);
}

TEST_F(RubberBandsTest, EraseThenReanchorAfterAZoomKeepsTheAnchor)
{
    tagRUBBERBAND line;
    line.first = TPt<int>(20000, 20000);
    ASSERT_TRUE(PushRubberBand(DrawRubberLine, &line));
    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &m_view);
    DrawRubberBands(&m_port, 50, 10, kRubberFollow);
    // A copy, because re-anchoring overwrites firstPx.
    const CPoint before = line.firstPx;
    tagVIEWCOORDS zoomed = m_view;
    zoomed.scale = 0.002;
    // The erase goes first, while firstPx still holds the pixel the visible line starts from. The
    // next call replaces it with the anchor's pixel in the zoomed view.
    DrawRubberBands(&m_port, 0, 0, kRubberErase);
    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &zoomed);
    EXPECT_TRUE(Blank());
    int sx = 0, sy = 0;
    // The expected pixel comes from the same conversion the rest of the program uses, so the check
    // holds however the view places its origin.
    DbToScreen(zoomed, 20000, 20000, sx, sy, true, false);
    EXPECT_EQ(line.firstPx.x, sx);
    EXPECT_EQ(line.firstPx.y, sy);
    // Makes sure that the zoom really moved the anchor; otherwise the two checks above would also
    // pass without any re-anchoring.
    EXPECT_NE(line.firstPx.x, before.x);
    m_port.ClearCalls();
    // The same cursor pixel as before the zoom, yet the line is drawn, since the erase made the
    // band forget its last position. There is a single call because no old line has to be taken
    // away.
    DrawRubberBands(&m_port, 50, 10, kRubberFollow);
    ASSERT_EQ(m_port.Calls().size(), 1u);
    EXPECT_EQ(m_port.Calls()[0].points[0].x, sx);
    // Erase and re-anchor in one call erase what is on the screen.
    DrawRubberBands(&m_port, 0, 0, kRubberErase | kRubberToPixels, &m_view);
    // With both bits in one call the erase must come before the conversion: the line on the screen
    // starts at the zoomed anchor, not at the one for m_view.
    EXPECT_TRUE(Blank());
    PopRubberBand();
}

TEST_F(RubberBandsTest, ANinthDrawerIsRefused)
{
    // Sized once and never grown, since the stack keeps the addresses of the elements and a
    // growing vector would move them. The ninth element is for the push that is refused.
    std::vector<tagRUBBERBAND> bands(9);
    for (int i = 0; i < kMaxRubberBands; ++i)
        ASSERT_TRUE(PushRubberBand(DrawRubberLine, &bands[static_cast<size_t>(i)]));
    // Taken just before the refused push, so that entries written earlier do not count.
    const size_t lines = LogEntryCount();
    EXPECT_FALSE(PushRubberBand(DrawRubberLine, &bands[8]));
    // The refusal leaves the eight bands in place: the new one neither replaces the oldest nor is
    // counted.
    EXPECT_EQ(RubberBandCount(), kMaxRubberBands);
    ASSERT_EQ(LogEntryCount(), lines + 1);
    // The text names the limit as a number; a different kMaxRubberBands changes this line and the
    // size of the vector above.
    EXPECT_EQ(LogEntries().back().text, "Rubber band not shown: 8 are shown already.");
    EXPECT_EQ(LogEntries().back().type, LOG_WARNING);
}

TEST_F(RubberBandsTest, BoxesCirclesAndMovingBoxes)
{
    // Corners that coincide still show, as a point.
    tagRUBBERBAND box;
    // The drawer is called directly, without the stack, so the pixel anchor is set by hand instead
    // of by kRubberToPixels.
    box.firstPx = CPoint(5, 5);
    DrawRubberBox(&m_port, 5, 5, kRubberFollow, &box);
    EXPECT_FALSE(Blank());
    DrawRubberBox(&m_port, 0, 0, kRubberErase, &box);
    EXPECT_TRUE(Blank());
    // A fixed circle of one pixel or less draws nothing.
    tagRUBBERBAND fixed;
    // For this drawer first.x is a size in design units, not a position: 1000 * 0.001 = 1 pixel,
    // just within the limit for drawing nothing.
    fixed.first.x = 1000;
    // Nothing has been pushed yet and no mode bit is set, so no drawer runs; the call only passes
    // the view.
    DrawRubberBands(&m_port, 0, 0, 0, &m_view);
    PushRubberBand(DrawRubberFixedCircle, &fixed);
    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &m_view);
    m_port.ClearCalls();
    DrawRubberBands(&m_port, 30, 30, kRubberFollow);
    EXPECT_TRUE(m_port.Calls().empty());
    // The new size, 5000 * 0.001 = 5 pixels, counts only after the next kRubberToPixels; following
    // alone would go on with the old pixel size.
    fixed.first.x = 5000;
    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &m_view);
    // The cursor is where it was when nothing was drawn, and the circle must appear all the same.
    DrawRubberBands(&m_port, 30, 30, kRubberFollow);
    ASSERT_EQ(m_port.Calls().size(), 1u);
    EXPECT_EQ(m_port.Calls()[0].kind, DrawCallKind::Ellipse);
    DrawRubberBands(&m_port, 0, 0, kRubberErase);
    EXPECT_TRUE(Blank());
    PopRubberBand();
    // A moving box follows the cursor's travel from the reference point.
    tagRUBBERBAND moving;
    moving.first = TPt<int>(10000, 10000);
    moving.second = TPt<int>(20000, 15000);
    // The reference point from which the cursor's travel is measured. Here it coincides with the
    // first corner, but it is a point of its own.
    moving.third = TPt<int>(10000, 10000);
    DrawRubberMovingBox(&m_port, 0, 0, kRubberToPixels, &moving);  // no view: nothing placed
    PushRubberBand(DrawRubberMovingBox, &moving);
    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &m_view);
    // The box as placed by the view, copied before the follow so that the shift can be measured
    // against it.
    const CRect at = moving.newRect;
    // thirdPx.x is 10,000 * 0.001 = 10, so a cursor at x = 20 has travelled 10 pixels and the
    // whole box moves 10 to the right. Placing a corner at the cursor would be wrong for any other
    // reference point.
    DrawRubberBands(&m_port, moving.thirdPx.x + 10, moving.thirdPx.y + 3, kRubberFollow);
    EXPECT_EQ(moving.drawnRect.left, at.left + 10);
    EXPECT_EQ(moving.drawnRect.top, at.top + 3);
    DrawRubberBands(&m_port, 0, 0, kRubberErase);
    EXPECT_TRUE(Blank());
    PopRubberBand();
}

}  // namespace

namespace {

// The view's ghosts as calls: where, and with which limit; a group of 300 items.
class CGhostRecorder : public CNullHighlights {
public:
    struct Call {
        int x, y, limit;
    };
    // The result is the number of items drawn, or -1 for the whole group. The drawer keeps it in
    // drawn and passes it back as the limit when it erases, so a limit of 250 gives min(250, 300)
    // = 250 and a limit of -1 gives -1.
    int DrawSelectionGhost(int cx, int cy, int, int, int limit) override
    {
        calls.push_back({cx, cy, limit});
        return limit == -1 ? -1 : std::min(limit, 300);
    }
    std::vector<Call> calls;
};

// Input in which nothing ever happens, apart from the modifier keys: a test sets them between two
// draws to see what the drawers make of the change.
class CModifierInput : public IUserInput {
public:
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    unsigned ModifierKeys() override { return modifiers; }
    unsigned modifiers = 0;
};

TEST_F(RubberBandsTest, TheGroupGhostStopsAt250ItemsUnlessCtrlIsHeld)
{
    CGhostRecorder ghosts;
    CModifierInput input;
    // Both setters are given the address of a local object, so they are set back to nullptr before
    // the test returns.
    SetHighlights(&ghosts);
    SetUserInput(&input);
    tagRUBBERBAND b;
    b.third = TPt<int>(1000, 1000);
    DrawRubberGroupGhost(&m_port, 10, 10, kRubberFollow, &b);
    EXPECT_EQ(b.drawn, 250);
    input.modifiers = 2;  // Ctrl
    // Ctrl went down after the first ghost was drawn. That ghost must still be erased with its own
    // limit of 250, and only the new one is drawn with -1; erasing with -1 would leave items 251
    // to 300 on the screen.
    DrawRubberGroupGhost(&m_port, 12, 10, kRubberFollow, &b);
    EXPECT_EQ(b.drawn, -1);
    input.modifiers = 0;
    DrawRubberGroupGhost(&m_port, 14, 10, kRubberFollow, &b);
    DrawRubberGroupGhost(&m_port, 14, 10, kRubberFollow, &b);  // the same pixel: nothing
    DrawRubberGroupGhost(&m_port, 0, 0, kRubberErase, &b);
    SetUserInput(nullptr);
    SetHighlights(nullptr);
    // Each erase draws exactly what was drawn: the first 250, then the whole group.
    const std::vector<std::array<int, 3>> want = {{10, 10, 250}, {10, 10, 250}, {12, 10, -1},
                                                  {12, 10, -1},  {14, 10, 250}, {14, 10, 250}};
    // Three positions make six calls, a draw and an erase for each. The repeated follow at 14, 10
    // adds none.
    ASSERT_EQ(ghosts.calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ghosts.calls[i].x, want[i][0]) << i;
        EXPECT_EQ(ghosts.calls[i].limit, want[i][2]) << i;
    }
    EXPECT_EQ(b.drawn, 0);
}

// Tells the drawers which command is running. Whether a line snaps to an angle depends on it, and
// a test may change the number while a band is shown.
class CCommandNumber final : public IRubberBandHost {
public:
    int CurrentCommand() const override { return number; }
    int number = -1;
};

TEST(RubberAngleSnap, CtrlInvertsTheSettingInTheCommandsThatDrawLines)
{
    // For command 1280 with a line the result is ctrl != setting: either one alone snaps, both
    // together cancel out. Command 1320 snaps without the line flag, 1350 needs it, and for 1646
    // and 2140 Ctrl has no effect in the rows below.
    const struct {
        int command;
        bool line, ctrl, setting, snaps;
    } cases[] = {
        {1280, true, true, false, true},   {1280, true, false, true, true},   {1280, true, true, true, false},
        {1280, true, false, false, false}, {1320, false, true, false, true},  {1350, true, true, false, true},
        {1350, false, true, false, false}, {1646, false, true, false, false}, {2140, true, true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RubberAngleSnaps(c.command, c.line, c.ctrl, c.setting), c.snaps)
            << c.command << " " << c.line << c.ctrl << c.setting;
}

TEST_F(RubberBandsTest, ALineTurnsToTheAngleStepKeepingItsLengthWhileCtrlIsHeld)
{
    CModifierInput input;
    CCommandNumber shell;
    shell.number = 1280;  // Add Draw
    SetUserInput(&input);
    SetRubberBandHost(&shell);
    // With the setting off, Ctrl turns the snap on. With the setting on, the same key would turn
    // it off and the expected points below would change places.
    GetDesignEnv().Ortho.OrthoSnap = 0;
    tagRUBBERBAND line;
    line.first = TPt<int>(10000, 10000);
    ASSERT_TRUE(PushRubberBand(DrawRubberLine, &line));
    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &m_view);
    const CPoint first = line.firstPx;
    // Three pixels up over forty across: without Ctrl the cursor as it is.
    DrawRubberBands(&m_port, first.x + 40, first.y - 3, kRubberFollow, &m_view);
    EXPECT_EQ(line.last, CPoint(first.x + 40, first.y - 3));
    // With Ctrl the line lies flat and keeps its length (40.1 pixels).
    input.modifiers = 2;
    // The cursor is still at the same pixel and only the key has changed. That has to be enough to
    // move the end of the line.
    DrawRubberBands(&m_port, first.x + 40, first.y - 3, kRubberFollow, &m_view);
    // The angle is about 4.3 degrees, nearest to 0, and sqrt(40 * 40 + 3 * 3) = 40.1 rounds to 40.
    // So last holds the turned end, not the cursor.
    EXPECT_EQ(line.last, CPoint(first.x + 40, first.y));
    // Near the diagonal it takes 45 degrees.
    DrawRubberBands(&m_port, first.x + 20, first.y - 22, kRubberFollow, &m_view);
    // The length is sqrt(20 * 20 + 22 * 22) = 29.7 pixels, and 29.7 * 0.707 = 21 along both axes.
    EXPECT_EQ(line.last, CPoint(first.x + 21, first.y - 21));
    // In a command that draws no lines Ctrl changes nothing.
    shell.number = 2140;
    DrawRubberBands(&m_port, first.x + 40, first.y - 3, kRubberFollow, &m_view);
    EXPECT_EQ(line.last, CPoint(first.x + 40, first.y - 3));
    PopRubberBand();
    // The host and the input are locals of this test; nothing may ask them once it has returned.
    SetRubberBandHost(nullptr);
    SetUserInput(nullptr);
}

}  // namespace

namespace {

TEST_F(RubberBandsTest, ArcsThroughThreePointsAndSweptArcs)
{
    tagRUBBERBAND arc;
    // First, second and cursor all lie 22 pixels from (32, 32), so the box around the circle runs
    // from 32 - 22 = 10 to 32 + 22 = 54. The arc goes from the first point through the second to
    // the cursor; its sweep is in tenths of a degree.
    arc.firstPx = CPoint(10, 32);
    arc.secondPx = CPoint(32, 10);
    DrawRubberArc3(&m_port, 54, 32, kRubberFollow, &arc);
    EXPECT_EQ(arc.drawn, 1);
    EXPECT_EQ(arc.drawnRect.left, 10);
    EXPECT_EQ(arc.drawnRect.right, 54);
    EXPECT_EQ(arc.sweep, -1800);  // from the left over the top to the right: clockwise on the screen
    // Three points on a line leave the arc as it was.
    m_port.ClearCalls();
    // From (10, 32) over (32, 10) to (54, -12) each step is 22 right and 22 up, so no circle
    // passes through the three. The drawer must not erase either, since it has nothing to put in
    // place of the old arc.
    DrawRubberArc3(&m_port, 54, -12, kRubberFollow, &arc);
    EXPECT_TRUE(m_port.Calls().empty());
    EXPECT_EQ(arc.drawn, 1);
    // Still 22 pixels from (32, 32): the same circle with a longer arc, so the old one has to be
    // erased before this one is drawn.
    DrawRubberArc3(&m_port, 32, 54, kRubberFollow, &arc);
    DrawRubberArc3(&m_port, 0, 0, kRubberErase, &arc);
    EXPECT_TRUE(Blank());

    tagRUBBERBAND swept;
    swept.first = TPt<int>(32000, 32000);
    swept.radius = 20000;
    swept.startAngle = 0;
    // Converts a single band that is not on the stack: a radius of 20,000 units becomes 20 pixels,
    // and the box around the circle is 40 wide.
    ReanchorRubberBand(DrawRubberSweepArc, &swept, m_view);
    EXPECT_EQ(swept.newRect.right - swept.newRect.left, 40);
    DrawRubberSweepArc(&m_port, 32, 10, kRubberFollow, &swept);  // straight up: 900 around
    // The arc takes the long way round from the start angle: 3600 - 900 = 2700.
    EXPECT_EQ(swept.sweep, 2700);
    DrawRubberSweepArc(&m_port, 0, 0, kRubberErase, &swept);
    EXPECT_TRUE(Blank());
}

TEST_F(RubberBandsTest, ExtensionsAndMovingPolygons)
{
    // The line from (10,000, 30,000) through (20,000, 30,000) goes on to the right only.
    tagRUBBERBAND ext;
    ext.third = TPt<int>(10000, 30000);
    ext.first = TPt<int>(20000, 30000);
    // third and first are both design points, so the band needs its pixels before it can follow.
    // Here it is converted by itself, before the push.
    ReanchorRubberBand(DrawRubberExtension, &ext, m_view);
    DrawRubberBands(&m_port, 0, 0, 0, &m_view);
    PushRubberBand(DrawRubberExtension, &ext);
    // The cursor need not be on the line; only how far it has gone along the line's direction
    // counts.
    DrawRubberBands(&m_port, 40, 20, kRubberFollow, &m_view);
    EXPECT_EQ(ext.drawn, 1);
    ASSERT_EQ(m_port.Calls().size(), 1u);
    EXPECT_EQ(m_port.Calls()[0].points[1].y, m_port.Calls()[0].points[0].y);  // along the line
    DrawRubberBands(&m_port, 5, 20, kRubberFollow, &m_view);  // behind the first point: nothing
    // The extension shown before is erased even though no new one takes its place, and the band
    // counts as not drawn.
    EXPECT_EQ(ext.drawn, 0);
    EXPECT_TRUE(Blank());
    PopRubberBand();

    std::vector<CPoint> pts = {CPoint(10, 10), CPoint(20, 10), CPoint(15, 20)};
    tagRUBBERBAND poly;
    // The band borrows the caller's corners and the drawer moves them in place, so the vector must
    // outlive the band and must not be resized meanwhile.
    poly.points = pts.data();
    poly.pointCount = 3;
    // The position the corners belong to. The cursor at (30, 30) is 20 right and 20 down from it,
    // so (10, 10) becomes (30, 30) and (15, 20) becomes (35, 40).
    poly.last = CPoint(10, 10);
    DrawRubberMovingPolygon(&m_port, 30, 30, kRubberFollow, &poly);
    EXPECT_EQ(pts[0].x, 30);
    EXPECT_EQ(pts[2].y, 40);
    EXPECT_FALSE(Blank());
    DrawRubberMovingPolygon(&m_port, 0, 0, kRubberErase, &poly);
    EXPECT_TRUE(Blank());
}

}  // namespace

TEST_F(RubberBandsTest, ATangentArcLeavesTheFirstPointAlongItsDirection)
{
    tagRUBBERBAND arc;
    arc.first = TPt<int>(20000, 20000);
    // third is only there for the direction: from it to first the line runs to the right, and the
    // arc goes on that way.
    arc.third = TPt<int>(10000, 20000);  // the arc leaves to the right
    ReanchorRubberBand(DrawRubberTangentArc, &arc, m_view);
    ASSERT_TRUE(PushRubberBand(DrawRubberTangentArc, &arc));
    // A cursor straight ahead: no circle, nothing drawn.
    DrawRubberBands(&m_port, 40, arc.firstPx.y, kRubberFollow);
    EXPECT_EQ(arc.drawn, 0);
    EXPECT_TRUE(Blank());
    // The cursor is 20 to the right of the first point and 20 above it, which gives a quarter
    // circle of radius 20 around the pixel 20 above the first point.
    DrawRubberBands(&m_port, 40, arc.firstPx.y - 20, kRubberFollow);
    ASSERT_EQ(arc.drawn, 1);
    EXPECT_FALSE(Blank());
    // Leaving to the right and turning up the screen is counter-clockwise there.
    EXPECT_GT(arc.sweep, 0);
    m_port.ClearCalls();
    DrawRubberBands(&m_port, 40, arc.firstPx.y - 20, kRubberFollow);
    EXPECT_TRUE(m_port.Calls().empty());
    // Turning down is clockwise.
    DrawRubberBands(&m_port, 40, arc.firstPx.y + 20, kRubberFollow);
    // The mirrored cursor position gives the same circle below the line, so only the sign of the
    // sweep tells the two turns apart.
    EXPECT_LT(arc.sweep, 0);
    DrawRubberBands(&m_port, 0, 0, kRubberErase);
    EXPECT_TRUE(Blank());
    PopRubberBand();
}

TEST_F(RubberBandsTest, ANumberBoxMovesWithTheCursorAndShowsItsNumber)
{
    tagRUBBERBAND box;
    // For this drawer second.x is the number to show, not a coordinate.
    box.second.x = 7;
    box.newRect = CRect(10, 10, 20, 16);
    DrawRubberNumberBox(&m_port, 30, 30, kRubberFollow, &box);
    ASSERT_EQ(box.drawn, 1);
    bool text = false;
    // The box takes drawing calls besides the text, so the number is looked for in all of them and
    // their order is left open.
    for (const DrawCall& c : m_port.Calls())
        text = text || (c.kind == DrawCallKind::Text && c.text == "7");
    EXPECT_TRUE(text);
    DrawRubberNumberBox(&m_port, 35, 32, kRubberFollow, &box);
    // The first follow drew the box where newRect has it and only noted the cursor. From 30, 30 to
    // 35, 32 is 5 right and 2 down, hence 10 + 5 = 15 and 10 + 2 = 12.
    EXPECT_EQ(box.drawnRect.left, 15);
    EXPECT_EQ(box.drawnRect.top, 12);
    m_port.ClearCalls();
    DrawRubberNumberBox(&m_port, 35, 32, kRubberFollow, &box);
    EXPECT_TRUE(m_port.Calls().empty());
    DrawRubberNumberBox(&m_port, 0, 0, kRubberErase, &box);
    EXPECT_EQ(box.drawn, 0);
}

TEST_F(RubberBandsTest, APolylineIsDrawnAgainOnlyWhenItsCornersChanged)
{
    std::vector<CPolyCrn> corners = {CPolyCrn({10000, 10000}, false, false), CPolyCrn({30000, 10000}, false, false),
                                     CPolyCrn({30000, 30000}, false, false)};
    tagRUBBERBAND line;
    // The band points at the command's own vector, not at its elements, so the command may add
    // corners later even if that moves them in memory.
    line.corners = &corners;
    ASSERT_TRUE(PushRubberBand(DrawRubberPolyline, &line));
    DrawRubberBands(&m_port, 0, 0, kRubberFollow, &m_view);
    ASSERT_EQ(line.drawn, 1);
    // Three corners make two lines: the outline is not closed back to the first corner.
    EXPECT_EQ(Kinds(), (std::vector<DrawCallKind>{DrawCallKind::Line, DrawCallKind::Line}));
    m_port.ClearCalls();
    // The cursor has moved but the corners have not, and for this drawer only the corners matter.
    DrawRubberBands(&m_port, 50, 50, kRubberFollow, &m_view);
    EXPECT_TRUE(m_port.Calls().empty());
    // The command adds an arc: its corner is the centre of an arc to the next point.
    corners.push_back(CPolyCrn({40000, 30000}, true, false));
    corners.push_back(CPolyCrn({50000, 30000}, false, false));
    DrawRubberBands(&m_port, 0, 0, kRubberFollow, &m_view);
    // The band keeps its own copy of the corners it has drawn. The command's vector has already
    // changed by the time the old shape must be erased, so only the copy can tell what is on the
    // screen.
    EXPECT_EQ(line.drawnCorners.size(), 5u);
    DrawRubberBands(&m_port, 0, 0, kRubberErase, &m_view);
    EXPECT_TRUE(Blank());
    PopRubberBand();
}

TEST_F(RubberBandsTest, AFlashWithoutALayerDrawsNothing)
{
    tagRUBBERBAND flash;
    flash.parameter = 10;
    DrawRubberFlash(&m_port, 10, 10, kRubberFollow, &flash);
    // A band that drew nothing must not count as drawn, or a later erase would have something to
    // repeat.
    EXPECT_EQ(flash.drawn, 0);
    EXPECT_TRUE(m_port.Calls().empty());
}

namespace {

// A band of one segment from the design origin to the cursor, counting the times it was worked out.
struct tagSEGMENTBAND {
    tagRUBBERSEGMENTS band;
    int computed = 0;
};

// Has the signature of the standard drawers, so it can go on the stack. The stack hands back the
// pointer it was pushed with, which must therefore be a tagSEGMENTBAND.
void DrawOriginSegment(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagSEGMENTBAND*>(data);
    // DrawRubberSegments does the erasing and remembers what is shown; the function passed in only
    // works out the points. It gets the cursor in design units and returns pixels, two points for
    // a segment.
    DrawRubberSegments(port, x, y, mode, b.band, [&b](const tagVIEWCOORDS& view, const TPt<int>& at) {
        ++b.computed;
        int ox = 0, oy = 0, cx = 0, cy = 0;
        DbToScreen(view, 0, 0, ox, oy, true, false);
        DbToScreen(view, at.x, at.y, cx, cy, true, false);
        return std::vector<CPoint>{CPoint(ox, oy), CPoint(cx, cy)};
    });
}

}  // namespace

TEST_F(RubberBandsTest, ASegmentBandFollowsOnlyWithAViewAndOnlyWhenTheCursorMoved)
{
    tagSEGMENTBAND b;
    ASSERT_TRUE(PushRubberBand(DrawOriginSegment, &b));
    // Without a view the cursor cannot be turned into design units, so the points are not even
    // asked for.
    DrawRubberBands(&m_port, 40, 20, kRubberFollow);
    EXPECT_TRUE(m_port.Calls().empty());
    EXPECT_EQ(b.computed, 0);

    DrawRubberBands(&m_port, 0, 0, kRubberToPixels, &m_view);
    EXPECT_TRUE(b.band.haveView);
    DrawRubberBands(&m_port, 40, 20, kRubberFollow);
    EXPECT_EQ(Kinds(), std::vector<DrawCallKind>{DrawCallKind::Line});
    EXPECT_EQ(b.computed, 1);
    ASSERT_EQ(b.band.drawn.size(), 2u);
    // The cursor went from pixel to design units and back, and must come out at the same pixel.
    EXPECT_EQ(b.band.drawn[1].x, 40);
    EXPECT_EQ(b.band.drawn[1].y, 20);
    EXPECT_FALSE(Blank());

    m_port.ClearCalls();
    DrawRubberBands(&m_port, 40, 20, kRubberFollow);
    EXPECT_TRUE(m_port.Calls().empty());
    EXPECT_EQ(b.computed, 1);

    // A move erases the old segment before the new one goes on; an erase leaves nothing.
    DrawRubberBands(&m_port, 30, 30, kRubberFollow);
    EXPECT_EQ(b.computed, 2);
    DrawRubberBands(&m_port, 0, 0, kRubberErase);
    EXPECT_TRUE(Blank());
    EXPECT_TRUE(b.band.drawn.empty());
    EXPECT_EQ(b.band.last.x, -1);

    // Without a port the segments are worked out but none stays counted as shown.
    DrawRubberBands(nullptr, 10, 10, kRubberFollow);
    // The third computation: the two before were for 40, 20 and 30, 30, and the erase needed none
    // because it repeats the stored points.
    EXPECT_EQ(b.computed, 3);
    // Nothing reached a screen, so nothing may be kept for erasing; a later erase on a real port
    // would otherwise draw a segment that was never there.
    EXPECT_TRUE(b.band.drawn.empty());
    PopRubberBand();
}
