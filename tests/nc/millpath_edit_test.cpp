// Editing mill path vertices, clipping paths to a window or a circle, and deleting vertices and
// segments.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "NcLayerFixture.h"
#include "appsvc/Env.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "platform/UiPort.h"

namespace {

// Handed to the editing calls as the tool size; the expected vertices below do not depend on it.
constexpr int kEditTool = 317500;

// A vertex reduced to kind and position, which is what the edits are judged by. Marks, centres and
// directions are left out and checked separately where they matter. In the expected lists a stroke
// opens with a plunge kind (MP_SEG_PLG or MP_ARC_PLG), goes on with MP_SEG, MP_ARC or MP_TAB and
// closes with MP_EXT; for segments and arcs, the kind tells which move leaves the vertex.
struct Vtx {
    int kind;
    TPt<int> pt;
    bool operator==(const Vtx& o) const { return kind == o.kind && pt == o.pt; }
};

// Copies the values, so a list taken before an edit can be compared with the path after it.
std::vector<Vtx> Vertices(const CMillPath& p)
{
    std::vector<Vtx> v;
    for (int i = 0; i < p.GetVertexCount(); ++i)
        v.push_back({p.GetVertex(i)->GetKind(), p.GetVertex(i)->pt});
    return v;
}

// Gives failure messages a readable vertex list, since Vtx has no printer of its own.
std::string Describe(const CMillPath& p)
{
    std::string s;
    for (const Vtx& x : Vertices(p))
        s += std::to_string(x.kind) + "(" + std::to_string(x.pt.x) + "," + std::to_string(x.pt.y) + ") ";
    return s;
}

// Supplies a table with one plain tab definition named Break. The headless UI port is cleared
// before and after each test so that nothing recorded in it carries over.
class MillEditTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        m_table->AddMillTab(NamedTab("Break", TAB_BREAK));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        NcLayerTest::TearDown();
    }
    // Each inner list is one stroke. A line that starts where the path ends continues the stroke,
    // and one that starts elsewhere plunges anew, so the lists need distinct joints to stay
    // separate. A list with a single point adds nothing.
    CMillPath Path(const std::vector<std::vector<TPt<int>>>& strokes)
    {
        CMillPath p;
        p.SetDesign(m_table);
        for (const auto& s : strokes)
            for (size_t i = 1; i < s.size(); ++i)
                p.AppendLine(s[i - 1], s[i]);
        return p;
    }
    CLayerTable* m_table = nullptr;
};

}  // namespace

// --- vertex editing

TEST_F(MillEditTest, AVertexIsInsertedOnlyMoreThan2539UnitsFromTheSegmentEnds)
{
    // On a segment of 100,000 units the limit is tried from both ends: 2,539 is refused and 2,540
    // accepted, likewise 97,461 and 97,460. A refusal near the start marks the start vertex
    // instead; one near the end leaves the start unmarked.
    const struct {
        int x;
        bool inserted;
        bool startMarked;
    } cases[] = {{2539, false, true}, {2540, true, false}, {100000 - 2539, false, false}, {100000 - 2540, true, false}};
    for (const auto& c : cases) {
        CMillPath p = Path({{{0, 0}, {100000, 0}}});
        EXPECT_EQ(p.InsertVertex(0, TPt<int>(c.x, 0), kEditTool), c.inserted) << c.x;
        EXPECT_EQ(p.GetVertexCount(), c.inserted ? 3 : 2) << c.x;
        EXPECT_EQ(p.GetVertex(0)->mark != 0, c.startMarked) << c.x;
        if (c.inserted) {
            EXPECT_EQ(p.GetVertex(1)->GetKind(), MP_SEG);
            EXPECT_EQ(p.GetVertex(1)->pt, TPt<int>(c.x, 0));
            EXPECT_TRUE(p.GetVertex(1)->mark);
        }
    }
}

TEST_F(MillEditTest, SplittingAnArcGivesTwoArcsOverTheOldOne)
{
    CMillPath p;
    p.AppendArc(TPt<int>(100000, 0), TPt<int>(0, 0), TPt<int>(-100000, 0), false);
    // The half circle runs counter-clockwise over the top, so (0, 100000) cuts it into two
    // quarters. Both must keep the old centre and direction, or the cut would change the shape.
    // Only the first remains a plunge.
    ASSERT_TRUE(p.InsertVertex(0, TPt<int>(0, 100000), kEditTool));
    ASSERT_EQ(p.GetVertexCount(), 3);
    EXPECT_EQ(p.GetVertex(0)->GetKind(), MP_ARC_PLG);
    EXPECT_EQ(p.GetVertex(1)->GetKind(), MP_ARC);
    EXPECT_EQ(p.GetVertex(0)->GetCentre(), TPt<int>(0, 0));
    EXPECT_EQ(p.GetVertex(1)->GetCentre(), TPt<int>(0, 0));
    EXPECT_FALSE(p.GetVertex(1)->IsClockwise());
}

TEST_F(MillEditTest, TabsOfASplitSegmentStayOnTheirHalves)
{
    CMillPath p = Path({{{0, 0}, {4000000, 0}}});
    ASSERT_TRUE(p.AddTab(TPt<int>(1000000, 0), StringId("Break"), kEditTool));
    ASSERT_TRUE(p.AddTab(TPt<int>(3000000, 0), StringId("Break"), kEditTool));
    // Tabs are vertices lying between the ends of their segment. The new corner therefore has to
    // go between the two tabs, at position 2, and not right behind the start, or the first tab
    // would end up on the wrong half.
    ASSERT_TRUE(p.InsertVertex(0, TPt<int>(2000000, 0), kEditTool));
    const std::vector<Vtx> want = {{MP_SEG_PLG, {0, 0}},
                                   {MP_TAB, {1000000, 0}},
                                   {MP_SEG, {2000000, 0}},
                                   {MP_TAB, {3000000, 0}},
                                   {MP_EXT, {4000000, 0}}};
    EXPECT_EQ(Vertices(p), want) << Describe(p);
}

TEST_F(MillEditTest, LongArcsAreHalvedAndShortOnesKept)
{
    CMillPath p;
    p.AppendArc(TPt<int>(100000, 0), TPt<int>(0, 0), TPt<int>(-100000, 0), false);  // 180 degrees
    p.AppendArc(TPt<int>(-100000, 0), TPt<int>(-100000, -100000), TPt<int>(-200000, -100000), false);  // 90
    const int before = p.GetVertexCount();
    // The limit is in thousandths of a degree. The arc of 180 degrees is halved once at its
    // middle, (0, 100000), and the one of exactly 90 stays whole. The second call finds two halves
    // of 90 and the old 90, none above the limit, and so answers false.
    EXPECT_TRUE(p.SplitLongArcs(90000, kEditTool));
    EXPECT_EQ(p.GetVertexCount(), before + 1);
    EXPECT_EQ(p.GetVertex(1)->pt, TPt<int>(0, 100000));
    EXPECT_FALSE(p.SplitLongArcs(90000, kEditTool));
}

TEST_F(MillEditTest, MovingAVertexKeepsItsNeighboursAndTabs)
{
    CMillPath p = Path({{{0, 0}, {1000000, 0}, {1000000, 1000000}}});
    // MoveVertex looks for the vertex that matches its argument. The clone keeps the old position
    // (1000000, 0), so after the first move it matches nothing and the second call must leave the
    // path alone.
    const std::unique_ptr<CMPVtx> corner(p.GetVertex(1)->Clone());
    p.MoveVertex(*corner, TPt<int>(1200000, 0), kEditTool);
    EXPECT_EQ(p.GetVertex(1)->pt, TPt<int>(1200000, 0));
    EXPECT_EQ(p.GetVertexCount(), 3);
    p.MoveVertex(*corner, TPt<int>(5, 5), kEditTool);  // no longer there: nothing happens
    EXPECT_EQ(p.GetVertex(1)->pt, TPt<int>(1200000, 0));
}

TEST_F(MillEditTest, AClosedRectangleStartsAtAPickedCorner)
{
    CMillPath p = Path({{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}}});
    // The pick is near the corner where the path already starts, so there is nothing to change and
    // the answer is false.
    EXPECT_FALSE(p.SetStartPoint(TPt<int>(10, 10)));  // the first vertex
    EXPECT_EQ(p.GetVertexCount(), 5);
    // The pick may miss the corner a little, here by 10 units in x and in y. The path keeps its
    // direction: the picked corner becomes both plunge and end, and the old start (0, 0) turns
    // into an ordinary vertex, so the count stays at five.
    ASSERT_TRUE(p.SetStartPoint(TPt<int>(100010, 100010)));
    const std::vector<Vtx> want = {{MP_SEG_PLG, {100000, 100000}},
                                   {MP_SEG, {0, 100000}},
                                   {MP_SEG, {0, 0}},
                                   {MP_SEG, {100000, 0}},
                                   {MP_EXT, {100000, 100000}}};
    EXPECT_EQ(Vertices(p), want) << Describe(p);

    // An open path has no joint to move the start around, so its corner is refused.
    CMillPath open = Path({{{0, 0}, {100000, 0}, {100000, 100000}}});
    EXPECT_FALSE(open.SetStartPoint(TPt<int>(100000, 0)));
}

TEST_F(MillEditTest, StartAtVertexRebuildsAClosedPath)
{
    CMillPath p = Path({{{0, 0}, {100000, 0}, {100000, 100000}, {0, 0}}});
    // Takes a vertex of the path itself instead of a picked point. The three corners keep their
    // cyclic order, and the new start is repeated as the end.
    p.StartAtVertex(p.GetVertex(2));
    const std::vector<Vtx> want = {
        {MP_SEG_PLG, {100000, 100000}}, {MP_SEG, {0, 0}}, {MP_SEG, {100000, 0}}, {MP_EXT, {100000, 100000}}};
    EXPECT_EQ(Vertices(p), want) << Describe(p);
}

TEST_F(MillEditTest, ArcsAreSelectedAndSegmented)
{
    CMillPath p;
    p.AppendLine(TPt<int>(-100000, -100000), TPt<int>(100000, 0));
    p.AppendArc(TPt<int>(100000, 0), TPt<int>(0, 0), TPt<int>(-100000, 0), false);
    // This point lies exactly on the straight segment, which passes through (0, -50000), yet
    // nothing is selected because the pick considers arcs alone. The next point is 5 units outside
    // the arc and within the reach of 10.
    EXPECT_FALSE(p.SelectArcsNear(TPt<int>(0, -50000), 10));
    EXPECT_TRUE(p.SelectArcsNear(TPt<int>(0, 100005), 10));
    EXPECT_TRUE(p.GetVertex(1)->selMark);
    EXPECT_FALSE(p.GetVertex(0)->selMark);
    p.SegmentArcs(true);
    for (int i = 0; i < p.GetVertexCount(); ++i)
        EXPECT_FALSE(p.GetVertex(i)->IsArc()) << i;
    // The number of chords follows the chord angle in the design environment, so a lower bound is
    // all that is asked here.
    EXPECT_GT(p.GetVertexCount(), 4);
    // Vertex 1 is the start of the former arc, so from there on the points must lie on its circle
    // of radius 100,000, give or take rounding. Vertex 0 belongs to the line, and the last vertex
    // is checked exactly below.
    for (int i = 1; i + 1 < p.GetVertexCount(); ++i)
        EXPECT_NEAR(PointDistance(p.GetVertex(i)->pt, TPt<int>(0, 0)), 100000.0, 2.0) << i;
    EXPECT_EQ(p.GetLastVertex()->pt, TPt<int>(-100000, 0));
}

TEST_F(MillEditTest, ArcsBreakAtEveryWholeStepOfTheChordAngle)
{
    // Radius 100,000 about the origin; each chord point is the start turned by a whole multiple
    // of the step, so the last chord takes the remainder.
    const struct {
        const char* name;
        TPt<int> start, end;
        bool cw;
        double chordAngle;
        std::vector<int> degrees;  // angles of the inserted points about the centre
    } cases[] = {
        {"90 by 10", {100000, 0}, {0, 100000}, false, 10.0, {10, 20, 30, 40, 50, 60, 70, 80}},
        {"95 by 10", {100000, 0}, {-8716, 99619}, false, 10.0, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"90 by 30 clockwise", {100000, 0}, {0, -100000}, true, 30.0, {-30, -60}},
        {"sweep of one step", {100000, 0}, {0, 100000}, false, 90.0, {}},
        {"sweep below one step", {100000, 0}, {0, 100000}, false, 120.0, {}},
        {"full circle by 90", {100000, 0}, {100000, 0}, false, 90.0, {90, 180, 270}},
        {"unusable angle takes 10", {100000, 0}, {0, 100000}, false, 0.0, {10, 20, 30, 40, 50, 60, 70, 80}},
    };
    const double saved = GetDesignEnv().SegmentArcs.ChordAngle;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetDesignEnv().SegmentArcs.ChordAngle = c.chordAngle;
        CMillPath p;
        p.AppendArc(c.start, TPt<int>(0, 0), c.end, c.cw);
        // With false the arc is converted although it was not selected; with true, as in the test
        // before, the selection is used.
        p.SegmentArcs(false);
        // The two added are the start and the end of the arc, which are kept exactly and not
        // computed from an angle.
        ASSERT_EQ(p.GetVertexCount(), static_cast<int>(c.degrees.size()) + 2) << Describe(p);
        EXPECT_EQ(p.GetFirstVertex()->GetKind(), MP_SEG_PLG);
        EXPECT_EQ(p.GetFirstVertex()->pt, c.start);
        EXPECT_EQ(p.GetLastVertex()->pt, c.end);
        for (size_t k = 0; k < c.degrees.size(); ++k) {
            const CMPVtx* v = p.GetVertex(static_cast<int>(k) + 1);
            EXPECT_EQ(v->GetKind(), MP_SEG);
            const double rad = c.degrees[k] * 3.141592653589793 / 180.0;
            EXPECT_NEAR(v->pt.x, 100000.0 * std::cos(rad), 1.0) << k;
            EXPECT_NEAR(v->pt.y, 100000.0 * std::sin(rad), 1.0) << k;
        }
    }
    GetDesignEnv().SegmentArcs.ChordAngle = saved;
}

// --- clipping

TEST_F(MillEditTest, ClippingToAWindowSplitsAtTheEdgesAndRemovesOneSide)
{
    // The paths run along y = 0, through the middle of the window, or along y = 300,000, well
    // above it, so crossings can occur only at x = 100,000 and x = 200,000.
    const TRct<int> window(100000, -100000, 200000, 100000);
    // Removing the inside of a path that crosses twice leaves two strokes, so a new end and a new
    // plunge appear at the edges. In the case starting at x = 98,000 the edge is 2,000 from the
    // start, too close for a new vertex; the segment stays whole, and the answer is false.
    const struct {
        const char* name;
        std::vector<std::vector<TPt<int>>> strokes;
        bool removeInside;
        bool answer;
        std::vector<Vtx> want;
    } cases[] = {
        {"crossing once, remove inside",
         {{{0, 0}, {150000, 0}}},
         true,
         true,
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {100000, 0}}}},
        {"crossing twice, remove inside: two strokes",
         {{{0, 0}, {300000, 0}}},
         true,
         true,
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {100000, 0}}, {MP_SEG_PLG, {200000, 0}}, {MP_EXT, {300000, 0}}}},
        {"crossing twice, remove outside",
         {{{0, 0}, {300000, 0}}},
         false,
         true,
         {{MP_SEG_PLG, {100000, 0}}, {MP_EXT, {200000, 0}}}},
        {"a crossing within 2,539 of a segment start inserts nothing", {{{98000, 0}, {150000, 0}}}, false, false, {}},
        {"wholly outside, remove inside: stays", {{{0, 300000}, {300000, 300000}}}, true, false, {}},
        {"wholly outside, remove outside: goes", {{{0, 300000}, {300000, 300000}}}, false, true, {}},
        {"wholly inside, remove inside: goes", {{{120000, 0}, {180000, 0}}}, true, true, {}},
        {"wholly inside, remove outside: stays", {{{120000, 0}, {180000, 0}}}, false, false, {}},
    };
    for (const auto& c : cases) {
        CMillPath p = Path(c.strokes);
        const std::vector<Vtx> before = Vertices(p);
        EXPECT_EQ(p.ClipToWindow(window, kEditTool, c.removeInside), c.answer) << c.name;
        // False means that the path was left as it was. An empty list of wanted vertices is not
        // enough to tell, as it also stands for a path that was removed entirely.
        if (!c.answer) {
            EXPECT_EQ(Vertices(p), before) << c.name;
        } else {
            EXPECT_EQ(Vertices(p), c.want) << c.name << ": " << Describe(p);
        }
    }
}

TEST_F(MillEditTest, ClippingToACircleUsesTheCircleNotItsSquare)
{
    const TRct<int> square(-100000, -100000, 100000, 100000);
    // In the square's corner, outside the circle.
    CMillPath corner = Path({{{90000, 90000}, {95000, 95000}}});
    EXPECT_FALSE(corner.ClipToCircle(square, kEditTool, true));
    EXPECT_EQ(corner.GetVertexCount(), 2);
    CMillPath cornerOut = Path({{{90000, 90000}, {95000, 95000}}});
    EXPECT_TRUE(cornerOut.ClipToCircle(square, kEditTool, false));
    EXPECT_TRUE(cornerOut.IsEmpty());

    // Along y = 0 the circle meets the line at x = -100,000 and 100,000, which splits the single
    // stroke into two.
    CMillPath across = Path({{{-200000, 0}, {200000, 0}}});
    ASSERT_TRUE(across.ClipToCircle(square, kEditTool, true));
    const std::vector<Vtx> want = {
        {MP_SEG_PLG, {-200000, 0}}, {MP_EXT, {-100000, 0}}, {MP_SEG_PLG, {100000, 0}}, {MP_EXT, {200000, 0}}};
    EXPECT_EQ(Vertices(across), want) << Describe(across);

    CMillPath inside = Path({{{-1000, 0}, {1000, 0}}});
    EXPECT_TRUE(inside.ClipToCircle(square, kEditTool, true));
    EXPECT_TRUE(inside.IsEmpty());
}

TEST_F(MillEditTest, ClippingNeverReachesIntoTheNextStroke)
{
    // The window covers the first stroke completely and ends far below the second. The second must
    // come through with its own plunge and without a leftover vertex of the first.
    const TRct<int> window(-10, -10, 1000010, 10);
    CMillPath p = Path({{{0, 0}, {1000000, 0}}, {{0, 500000}, {1000000, 500000}}});
    ASSERT_TRUE(p.ClipToWindow(window, kEditTool, true));
    const std::vector<Vtx> want = {{MP_SEG_PLG, {0, 500000}}, {MP_EXT, {1000000, 500000}}};
    EXPECT_EQ(Vertices(p), want) << Describe(p);
}

// --- deleting

TEST_F(MillEditTest, DeletingVerticesKeepsStrokes)
{
    // A one-segment stroke cannot lose its plunge and remain a stroke, so it disappears. The pair
    // at 99 and 100 fixes the joining limit: below 100 units the previous end gives way to the
    // picked point and the strokes become one; from 100 on they stay apart, and the next vertex,
    // (200000, 0), becomes the plunge.
    const struct {
        const char* name;
        std::vector<std::vector<TPt<int>>> strokes;
        TPt<int> pick;
        std::vector<Vtx> want;
    } cases[] = {
        {"plunge of a one-segment stroke: the stroke goes",
         {{{0, 0}, {100000, 0}}, {{0, 50000}, {100000, 50000}}},
         {0, 50000},
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {100000, 0}}}},
        {"plunge 99 after the previous end: the strokes join",
         {{{0, 0}, {100000, 0}}, {{100099, 0}, {200000, 0}}},
         {100099, 0},
         {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {100099, 0}}, {MP_EXT, {200000, 0}}}},
        {"plunge 100 after the previous end: its first segment goes",
         {{{0, 0}, {100000, 0}}, {{100100, 0}, {200000, 0}, {300000, 0}}},
         {100100, 0},
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {100000, 0}}, {MP_SEG_PLG, {200000, 0}}, {MP_EXT, {300000, 0}}}},
        {"the end of a longer stroke: its last segment goes",
         {{{0, 0}, {100000, 0}, {100000, 100000}}},
         {100000, 100000},
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {100000, 0}}}},
        {"a middle vertex: one straight move",
         {{{0, 0}, {100000, 50000}, {200000, 0}}},
         {100000, 50000},
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {200000, 0}}}},
    };
    for (const auto& c : cases) {
        CMillPath p = Path(c.strokes);
        p.DeleteVertexAt(c.pick, kEditTool);
        EXPECT_EQ(Vertices(p), c.want) << c.name << ": " << Describe(p);
    }
}

TEST_F(MillEditTest, DeletingAMiddleVertexBetweenArcsLeavesOneStraightMove)
{
    CMillPath p;
    p.AppendArc(TPt<int>(100000, 0), TPt<int>(0, 0), TPt<int>(0, 100000), false);
    p.AppendArc(TPt<int>(0, 100000), TPt<int>(0, 0), TPt<int>(-100000, 0), false);
    // The arcs share a centre, but the move that replaces them is still straight, so the start
    // changes from an arc plunge to MP_SEG_PLG.
    p.DeleteVertexAt(TPt<int>(0, 100000), kEditTool);
    const std::vector<Vtx> want = {{MP_SEG_PLG, {100000, 0}}, {MP_EXT, {-100000, 0}}};
    EXPECT_EQ(Vertices(p), want) << Describe(p);
}

TEST_F(MillEditTest, DeletingSegments)
{
    // The pick is a point on the segment, not one of its ends. Taking out the middle segment makes
    // its first vertex the end of one stroke and its second the plunge of another. Taking out the
    // first moves the plunge on, and taking out the sole segment empties the path.
    const struct {
        const char* name;
        std::vector<TPt<int>> pts;
        TPt<int> pick;
        std::vector<Vtx> want;
    } cases[] = {
        {"the only segment", {{0, 0}, {100000, 0}}, {50000, 0}, {}},
        {"a middle segment splits the stroke",
         {{0, 0}, {100000, 0}, {100000, 100000}, {200000, 100000}},
         {100000, 50000},
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {100000, 0}}, {MP_SEG_PLG, {100000, 100000}}, {MP_EXT, {200000, 100000}}}},
        {"the first segment",
         {{0, 0}, {100000, 0}, {100000, 100000}},
         {50000, 0},
         {{MP_SEG_PLG, {100000, 0}}, {MP_EXT, {100000, 100000}}}},
    };
    for (const auto& c : cases) {
        CMillPath p = Path({c.pts});
        p.DeleteSegmentAt(c.pick);
        EXPECT_EQ(Vertices(p), c.want) << c.name << ": " << Describe(p);
    }
}

TEST_F(MillEditTest, EditingDegeneratePathsNeverCrashes)
{
    // This is 3,647 below the largest 32-bit int. The distance from -big to big is 4,294,960,000
    // and does not fit an int, so the edits have to work out differences in a wider type.
    const int big = 2147480000;
    const std::vector<std::vector<TPt<int>>> paths = {
        {{0, 0}, {0, 0}},
        {{-big, -big}, {big, big}, {-big, big}},
        {{0, 0}, {1, 0}, {1, 1}, {0, 0}},
    };
    for (const auto& pts : paths) {
        // Each operation gets a newly built path, so one edit's outcome does not feed the next.
        // There are no expectations on the result; the calls have to return, and the extents must
        // be computable even when the edit has emptied the path.
        for (int op = 0; op < 8; ++op) {
            CMillPath p = Path({pts});
            switch (op) {
            case 0:
                p.InsertVertex(0, TPt<int>(big, -big), kEditTool);
                break;
            case 1:
                p.SplitLongArcs(0, kEditTool);
                break;
            case 2:
                p.SetStartPoint(pts[1]);
                break;
            case 3:
                p.ClipToWindow(TRct<int>(-5, -5, 5, 5), kEditTool, true);
                break;
            case 4:
                p.ClipToCircle(TRct<int>(-big, -big, big, big), kEditTool, false);
                break;
            case 5:
                p.DeleteVertexAt(pts[0], kEditTool);
                break;
            case 6:
                p.DeleteSegmentAt(pts[0]);
                break;
            default:
                p.SegmentArcs(false);
                break;
            }
            p.RecalcExtents();
        }
    }
    // On an empty path the calls that answer must say false, and the deletions must do nothing.
    CMillPath empty;
    EXPECT_FALSE(empty.ClipToWindow(TRct<int>(0, 0, 1, 1), kEditTool, true));
    empty.DeleteVertexAt(TPt<int>(), kEditTool);
    empty.DeleteSegmentAt(TPt<int>());
    EXPECT_FALSE(empty.SetStartPoint(TPt<int>()));
}

// --- combining

TEST_F(MillEditTest, JoiningTwoPaths)
{
    using J = CMillPath::JoinOptions;
    // A cut of 200,000 across a right angle takes 200,000 / sqrt(2) = 141,421 off each leg, which
    // puts the first chamfer corner at x = 858,579.
    const int c = 1000000 - 141421;  // a chamfer of 200,000 across a right angle
    // The first option picks the kind of joint: 1 cuts a chamfer, 3 rounds a fillet, and 2 with
    // size 0 gives a plain corner. The legs are lengthened or shortened to the point where their
    // lines meet, which is why the second path's start (1000000, 100000) gives way to (1000000, 0)
    // when the first path turns. Parallel lines do not meet, so they join only if they lie on one
    // line.
    const struct {
        const char* name;
        std::vector<TPt<int>> a, b;
        J options;
        bool ok;
        std::vector<Vtx> want;
    } cases[] = {
        {"ends touch",
         {{0, 0}, {1000000, 0}},
         {{1000000, 0}, {1000000, 1000000}},
         {2, 0},
         true,
         {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {1000000, 0}}, {MP_EXT, {1000000, 1000000}}}},
        {"ends touch, chamfered",
         {{0, 0}, {1000000, 0}},
         {{1000000, 0}, {1000000, 1000000}},
         {1, 200000},
         true,
         {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {c, 0}}, {MP_SEG, {1000000, 141421}}, {MP_EXT, {1000000, 1000000}}}},
        {"the nearest ends are the starts: the first path turns",
         {{1000000, 0}, {0, 0}},
         {{1000000, 100000}, {1000000, 1000000}},
         {2, 0},
         true,
         {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {1000000, 0}}, {MP_EXT, {1000000, 1000000}}}},
        {"one line: the joint disappears",
         {{0, 0}, {1000000, 0}},
         {{1500000, 0}, {2500000, 0}},
         {2, 0},
         true,
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {2500000, 0}}}},
        {"parallel on different lines", {{0, 0}, {1000000, 0}}, {{1500000, 5000}, {2500000, 5000}}, {2, 0}, false, {}},
        {"a fillet longer than a leg",
         {{0, 0}, {1000000, 0}},
         {{1000000, 0}, {1000000, 1000000}},
         {3, 2000000},
         false,
         {}},
    };
    for (const auto& k : cases) {
        CMillPath a = Path({k.a});
        CMillPath b = Path({k.b});
        EXPECT_EQ(a.Join(b, k.options), k.ok) << k.name;
        // For a refused join the test checks the answer alone.
        if (k.ok) {
            EXPECT_EQ(Vertices(a), k.want) << k.name << ": " << Describe(a);
        }
    }
}

TEST_F(MillEditTest, ASecondPathStartingWithAnArcGetsAStraightLeadIn)
{
    CMillPath a = Path({{{0, 0}, {1000000, 0}}});
    // Its tangent at the start meets the first path's line behind the arc.
    CMillPath b;
    // The arc starts at the lower left of its centre and runs clockwise, so its tangent there is
    // the line x + y = 1,600,000. That crosses the first path's line y = 0 at x = 1,600,000. The
    // arc is not bent to reach it; a straight move leads from there to the arc's start.
    b.AppendArc(TPt<int>(1500000, 100000), TPt<int>(1600000, 200000), TPt<int>(1600000, 341421), true);
    ASSERT_TRUE(a.Join(b, {2, 0}));
    EXPECT_EQ(a.GetPlungeCount(), 1);
    bool sawLeadIn = false;
    // A straight vertex directly before an arc vertex is the lead-in, because its move ends at the
    // arc. That point must be the arc's original start, and the single plunge shows that the tool
    // stays down across the joint.
    for (int i = 1; i + 1 < a.GetVertexCount(); ++i)
        if (a.GetVertex(i)->GetKind() == MP_SEG && a.GetVertex(i + 1)->GetKind() == MP_ARC)
            sawLeadIn = a.GetVertex(i + 1)->pt == TPt<int>(1500000, 100000);
    EXPECT_TRUE(sawLeadIn) << Describe(a);
}

// --- checks and conversions

TEST_F(MillEditTest, SelfIntersectionsOfTheToolOutline)
{
    // Neighbouring segments touch at their shared vertex, and the closing joint of the square
    // counts as such too, so none of these is reported. In the zigzag the first and third segments
    // cross at (500000, 500000), which gives a single rectangle.
    const struct {
        const char* name;
        std::vector<TPt<int>> pts;
        size_t found;
    } cases[] = {
        {"a square meets itself only at shared vertices",
         {{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}, {0, 0}},
         0},
        {"a crossing zigzag", {{0, 0}, {1000000, 1000000}, {1000000, 0}, {0, 1000000}}, 1},
        {"one segment", {{0, 0}, {1000000, 0}}, 0},
    };
    for (const auto& c : cases) {
        CMillPath p = Path({c.pts});
        std::vector<TRct<int>> rects;
        EXPECT_EQ(p.FindSelfIntersections(10000, rects), c.found > 0) << c.name;
        EXPECT_EQ(rects.size(), c.found) << c.name;
    }
    std::vector<TRct<int>> none;
    EXPECT_FALSE(CMillPath().FindSelfIntersections(10000, none));
    CMillPath degenerate = Path({{{0, 0}, {0, 0}, {5, 0}, {0, 0}}});
    // Zero-length and backtracking segments: the call has to return, and its answer is left open.
    degenerate.FindSelfIntersections(10000, none);
}

TEST_F(MillEditTest, PointsAlongThePathAtAStep)
{
    // Stepping starts afresh in each stroke and adds the stroke's end after the remainder: 0, 100,
    // 200 and then 250. The gap from 250 to 1,000 gets no points, and the second stroke, exactly
    // one step long, has its end listed once.
    CMillPath p = Path({{{0, 0}, {250, 0}}, {{1000, 0}, {1000, 100}}});
    std::vector<TPt<int>> pts;
    ASSERT_TRUE(p.ToPoints(pts, 100));
    const std::vector<TPt<int>> want = {{0, 0}, {100, 0}, {200, 0}, {250, 0}, {1000, 0}, {1000, 100}};
    EXPECT_EQ(pts, want);
}
