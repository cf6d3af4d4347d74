// The mill path: vertex lines, walking, building, joining, merging, reversal and transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/millpath/MillPath.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own m_folder.
// TearDown runs before the members are destroyed, so the session is reset while the folder object
// still exists.
class MillPathTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder;
};

// Kinds and points of every vertex, "k:x,y" joined by blanks (arcs add "@cx,cy" and "cw"/"ccw").
std::string DescribePath(const CMillPath& p)
{
    // The leading digit is the vertex kind, and the tests below rely on it: 0 starts a stroke with
    // a line, 1 starts one with an arc, 2 is a line vertex, 3 an arc vertex, 4 the stroke's end
    // and 5 a tab. Only arcs print a centre and direction; a tab's gap ends are left out, which is
    // why DescribeWithGaps exists.
    std::string s;
    for (int i = 0; i < p.GetVertexCount(); ++i) {
        const CMPVtx* v = p.GetVertex(i);
        if (!s.empty())
            s += ' ';
        s += std::to_string(v->GetKind()) + ":" + std::to_string(v->pt.x) + "," + std::to_string(v->pt.y);
        if (v->IsArc())
            s += "@" + std::to_string(v->GetCentre().x) + "," + std::to_string(v->GetCentre().y) +
                (v->IsClockwise() ? "cw" : "ccw");
    }
    return s;
}

// The path converts to its bounding rectangle as a base class. The rectangle is returned by value,
// so the result does not follow later changes to the path.
TRct<int> Extents(const CMillPath& p) { return static_cast<const TRct<int>&>(p); }

// Gives one connected stroke because AppendLine continues the path when the new line starts
// exactly at its end. Fewer than two points give an empty path.
CMillPath Polyline(const std::vector<TPt<int>>& pts)
{
    CMillPath p;
    for (size_t i = 1; i < pts.size(); ++i)
        p.AppendLine(pts[i - 1], pts[i]);
    return p;
}

}  // namespace

TEST_F(MillPathTest, VertexLinesWriteHexAsTwosComplementAndReadBack)
{
    CMPSeg seg(TPt<int>(-1, 2));
    // Coordinates are written as 32-bit hex, so -1 becomes ffffffff.
    EXPECT_EQ(seg.WriteText(0, 0), "2 ffffffff 2\n");
    // The two arguments are an offset added on writing: -1 + 1 = 0 and 2 - 3 = -1, which gives "0
    // ffffffff".
    EXPECT_EQ(seg.WriteText(1, -3), "2 0 ffffffff\n");

    CMPArc arc(TPt<int>(0, 0), TPt<int>(0, 0), false);
    // The numbers are read as hex, so 10 20 30 40 become 16, 32, 48 and 64. The last field is a
    // flag: 7 is not 1, yet it still means clockwise.
    ASSERT_TRUE(arc.ReadText("3 10 20 30 40 7"));
    EXPECT_EQ(arc.pt, TPt<int>(16, 32));
    EXPECT_EQ(arc.GetCentre(), TPt<int>(48, 64));
    EXPECT_TRUE(arc.IsClockwise());
    CMPSeg other(TPt<int>(5, 5));
    // A vertex refuses a line of another kind, here 3 for a segment of kind 2, and a refused line
    // must leave the point as it was.
    EXPECT_FALSE(other.ReadText("3 10 20 30 40 7"));
    EXPECT_EQ(other.pt, TPt<int>(5, 5));

    CMPTab tab(TPt<int>(0, 0), StringId("Old"));
    // After the quoted name come the gap's start x and y, then its end x and y.
    ASSERT_TRUE(tab.ReadText("5 a b \"\" 1 2 3 4 "));
    EXPECT_EQ(tab.tabName, 0u);
    EXPECT_EQ(tab.tabStart, TPt<int>(1, 2));
    EXPECT_EQ(tab.tabEnd, TPt<int>(3, 4));

    CMPTab named(TPt<int>(-5, 7), StringId("Break"));
    named.tabStart = TPt<int>(-1, -2);
    const std::string line = named.WriteText(0, 0);
    // -5 is fffffffb and -2 is fffffffe. A tab line has a blank before its newline, so the text is
    // compared exactly.
    EXPECT_EQ(line, "5 fffffffb 7 \"Break\" ffffffff fffffffe 0 0 \n");
    CMillPath p;
    ASSERT_TRUE(p.ReadVertexLine(line));
    // ReadVertexLine picks the vertex type from the first number and adds the vertex to the path.
    // The static cast is valid only because the line begins with 5.
    const CMPTab* back = static_cast<const CMPTab*>(p.GetVertex(0));
    EXPECT_EQ(back->pt, TPt<int>(-5, 7));
    EXPECT_EQ(back->tabStart, TPt<int>(-1, -2));
    EXPECT_STREQ(StringPtr(back->tabName), "Break");
}

TEST_F(MillPathTest, VertexLinesRefuseWhatDoesNotFit)
{
    // A tab name may hold 199 characters; at 200 the line is refused, not cut short.
    const std::string longName(200, 'n');
    struct Case {
        std::string line;
        bool reads;
    } cases[] = {
        {"0 1 2", true},
        {"2 1 2 trailing words", true},
        {"1 a b c d 0\r\n", true},
        {"5 1 2 \"" + std::string(199, 'n') + "\" 0 0 0 0", true},
        {"5 1 2 \"" + longName + "\" 0 0 0 0", false},
        {"6 1 2", false},
        {"-1 1 2", false},
        {"2 1", false},
        {"2 1 zz", false},
        {"2 1ffffffff 2", false},  // more than 32 bits
        {"3 1 2 3 4", false},
        {"5 1 2 \"open 0 0 0 0", false},
        {"5 1 2 name 0 0 0 0", false},
        {"", false},
        {"2\n1 2", false},  // nothing is read past the line
    };
    for (const Case& c : cases) {
        // A fresh path for each line lets the count below prove that a refused line adds no vertex
        // at all.
        CMillPath p;
        EXPECT_EQ(p.ReadVertexLine(c.line), c.reads) << c.line;
        EXPECT_EQ(p.GetVertexCount(), c.reads ? 1 : 0) << c.line;
    }
}

TEST_F(MillPathTest, SegmentsSkipExitsAndTabs)
{
    CMillPath p;
    p.AppendLine(TPt<int>(0, 0), TPt<int>(100, 0));
    p.AppendLine(TPt<int>(100, 0), TPt<int>(100, 100));
    // This line starts away from the previous end (100,100), so it opens a second stroke. The walk
    // must therefore yield no pair from vertex 2 to vertex 3.
    p.AppendLine(TPt<int>(500, 0), TPt<int>(600, 0));
    p.AppendLine(TPt<int>(600, 0), TPt<int>(600, 100));
    ASSERT_EQ(DescribePath(p), "0:0,0 2:100,0 4:100,100 0:500,0 2:600,0 4:600,100");
    std::vector<std::pair<int, int>> pairs;
    // The position is passed to both calls, so the second one resumes where the first stopped. The
    // end points come back as pointers into the path, and IndexOf turns them into indices that can
    // be compared.
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = p.GetFirstSegment(it, f, t); ok; ok = p.GetNextSegment(it, f, t))
        pairs.emplace_back(p.IndexOf(f), p.IndexOf(t));
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {3, 4}, {4, 5}}));
    EXPECT_EQ(p.GetSegmentCount(), 4);

    // The tab goes between vertices 0 and 1, but the segment still runs from plunge to line vertex
    // across it. The count stays 4 and the extents do not change.
    p.InsertAt(1, new CMPTab(TPt<int>(50, 0), 0));
    EXPECT_EQ(p.GetSegmentCount(), 4);
    EXPECT_EQ(Extents(p), TRct<int>(0, 0, 600, 100));

    CMillPath one;
    const TPt<int> s(1, 1);
    EXPECT_TRUE(one.AddVertex(MP_SEG_PLG, &s, nullptr, false, 0));
    // A vertex without a point is refused. The exit added next still pairs with the plunge, so the
    // refusal leaves the path usable.
    EXPECT_FALSE(one.AddVertex(MP_SEG, nullptr, nullptr, false, 0));
    EXPECT_EQ(one.GetSegmentCount(), 0);
    const TPt<int> q(3, 4);
    EXPECT_TRUE(one.AddVertex(MP_EXT, &q, nullptr, false, 0));
    EXPECT_EQ(one.GetSegmentCount(), 1);
    // An arc needs a centre as well as a point, and kind 9 does not exist; both are refused.
    EXPECT_FALSE(one.AddVertex(MP_ARC, &q, nullptr, false, 0));
    EXPECT_FALSE(one.AddVertex(9, &q, nullptr, false, 0));

    // With no vertices, each query has to give a neutral answer: a default point, null, zero
    // length or no hit.
    CMillPath empty;
    EXPECT_EQ(empty.GetStartPoint(), TPt<int>());
    EXPECT_EQ(empty.GetFirstPlunge(), nullptr);
    empty.RecalcExtents();
    EXPECT_TRUE(empty.IsEmptyValue());
    EXPECT_EQ(empty.GetLength(), 0.0);
    EXPECT_FALSE(empty.HitTest(TPt<int>(), 10));
    EXPECT_FALSE(empty.WindowTest(TRct<int>(-10, -10, 10, 10), true, 0));
}

TEST_F(MillPathTest, ReversalRunsTheSameGeometryBackwards)
{
    CMillPath p;
    p.AddTail(new CMPSegPlg(TPt<int>(0, 0)));
    p.AddTail(new CMPArc(TPt<int>(10, 0), TPt<int>(10, 5), true));
    p.AddTail(new CMPSeg(TPt<int>(10, 10)));
    p.AddTail(new CMPExt(TPt<int>(0, 10)));
    p.Reverse();
    // An arc's centre is kept on the vertex where the arc starts. Run backwards, the arc starts at
    // (10,10), so centre and direction move there from (10,0), and clockwise becomes
    // counterclockwise. The old exit becomes the plunge and the old plunge the exit.
    EXPECT_EQ(DescribePath(p), "0:0,10 3:10,10@10,5ccw 2:10,0 4:0,0");

    CMillPath two = Polyline({{0, 0}, {100, 0}});
    two.AppendLine(TPt<int>(500, 0), TPt<int>(600, 50));
    two.Reverse();
    // The order of the strokes turns round too, so the second stroke comes first. The jump from
    // (500,0) to (100,0) stays a jump and does not become a cut.
    EXPECT_EQ(DescribePath(two), "0:600,50 4:500,0 0:100,0 4:0,0");

    CMillPath arcs;
    arcs.AppendArc(TPt<int>(0, 0), TPt<int>(100, 0), TPt<int>(200, 0), true);
    arcs.AppendLine(TPt<int>(200, 0), TPt<int>(200, -300));
    arcs.InsertAt(2, new CMPTab(TPt<int>(200, -10), StringId("T")));
    const std::string before = DescribePath(arcs);
    CMillPath mirrored(arcs);
    mirrored.Mirror(TPt<int>(7, 0));
    // Without this check a Mirror that did nothing would pass the double-mirror comparison below.
    EXPECT_NE(DescribePath(mirrored), before);
    mirrored.Mirror(TPt<int>(7, 0));
    EXPECT_EQ(DescribePath(mirrored), before);
}

namespace {

// A tab named "T" with its gap ends.
CMPTab* Tab(const TPt<int>& p, const TPt<int>& gapStart = {}, const TPt<int>& gapEnd = {})
{
    // The tab is returned as a raw pointer for the caller to hand to a path; no test deletes it.
    auto* t = new CMPTab(p, StringId("T"));
    t->tabStart = gapStart;
    t->tabEnd = gapEnd;
    return t;
}

// As DescribePath, with each tab's gap ends.
std::string DescribeWithGaps(const CMillPath& p)
{
    std::string s = DescribePath(p);
    for (int i = 0; i < p.GetVertexCount(); ++i)
        if (const auto* t = dynamic_cast<const CMPTab*>(p.GetVertex(i)))
            s += " [" + std::to_string(t->tabStart.x) + "," + std::to_string(t->tabStart.y) + ">" +
                std::to_string(t->tabEnd.x) + "," + std::to_string(t->tabEnd.y) + "]";
    return s;
}

std::vector<std::pair<int, int>> TabPoints(const CMillPath& p)
{
    std::vector<std::pair<int, int>> pts;
    for (int i = 0; i < p.GetVertexCount(); ++i)
        if (p.GetVertex(i)->IsTab())
            pts.emplace_back(p.GetVertex(i)->pt.x, p.GetVertex(i)->pt.y);
    // Reversing and mirroring can change the order in which tabs are listed, so the points are
    // sorted before comparing. Duplicates stay, so a lost or doubled tab shows up.
    std::sort(pts.begin(), pts.end());
    return pts;
}

// Every tab lies on the segment it is listed in, or on the vertex it stands beside where no
// segment runs (before the first vertex, after the last, between strokes).
std::string MisplacedTabs(const CMillPath& p)
{
    std::string bad;
    const int n = p.GetVertexCount();
    for (int k = 0; k < n; ++k) {
        const CMPVtx* t = p.GetVertex(k);
        if (!t->IsTab())
            continue;
        // Looks for the nearest vertex on each side that is not a tab, stepping over neighbouring
        // tabs. Either one stays null at an end of the list.
        const CMPVtx *a = nullptr, *b = nullptr;
        for (int i = k - 1; i >= 0 && !a; --i)
            if (!p.GetVertex(i)->IsTab())
                a = p.GetVertex(i);
        for (int i = k + 1; i < n && !b; ++i)
            if (!p.GetVertex(i)->IsTab())
                b = p.GetVertex(i);
        bool ok = false;
        // A segment runs here only when the left vertex starts one and the right vertex ends one.
        // Between strokes the left one is an exit, so the tab must match a neighbour's point
        // exactly: after an exit at (100,100), a tab at (100,100) passes.
        if (a && b && a->StartsSegment() && b->EndsSegment())
            ok = a->HitsSegment(t->pt, *b);
        else
            ok = (a && a->pt == t->pt) || (b && b->pt == t->pt);
        if (!ok)
            bad += " tab " + std::to_string(k);
    }
    return bad;
}

}  // namespace

// Reversing keeps every tab where it is, listed on the segment that runs through it, and
// reversing twice gives back the path; mirroring moves each tab and its gap with the path.
TEST_F(MillPathTest, ReversalAndMirrorKeepEveryTab)
{
    // The vertices are raw pointers that the loop below hands to one path, so a case can be used
    // only once.
    struct Case {
        const char* name;
        std::vector<CMPVtx*> vertices;
    };
    std::vector<Case> cases;
    // Reversed, this tab must move from just behind the plunge to just before the exit, since the
    // same end of the segment is now its finish.
    cases.push_back({"open, tab on the start", {new CMPSegPlg({0, 0}), Tab({0, 0}), new CMPSeg({100, 0}), new CMPExt({100, 100})}});
    cases.push_back({"open, tab before the end", {new CMPSegPlg({0, 0}), new CMPSeg({100, 0}), Tab({100, 100}), new CMPExt({100, 100})}});
    // Here the tab stands behind the exit, where no segment runs. Reversed, it is still checked
    // against the point it stands on.
    cases.push_back({"open, tab listed last", {new CMPSegPlg({0, 0}), new CMPSeg({100, 0}), new CMPExt({100, 100}), Tab({100, 100})}});
    cases.push_back({"open, tab inside with a gap",
                     {new CMPSegPlg({0, 0}), Tab({50, 0}, {40, 0}, {60, 0}), new CMPSeg({100, 0}), new CMPExt({100, 100})}});
    cases.push_back({"closed, tab on the start",
                     {new CMPSegPlg({0, 0}), Tab({0, 0}, {0, 10}, {10, 0}), new CMPSeg({100, 0}), new CMPSeg({100, 100}),
                      new CMPExt({0, 0})}});
    cases.push_back({"two strokes, tab between",
                     {new CMPSegPlg({0, 0}), new CMPSeg({100, 0}), new CMPExt({100, 100}), Tab({100, 100}),
                      new CMPSegPlg({300, 0}), new CMPExt({400, 0})}});
    cases.push_back({"arc, tabs on both ends",
                     {new CMPArcPlg({0, 0}, {100, 0}, true), Tab({0, 0}), new CMPSeg({200, 0}), Tab({200, -50}),
                      new CMPExt({200, -100}), Tab({200, -100})}});
    // Mirroring about x = 7 maps x to 14 - x, so 50 becomes -36.
    constexpr int kAxis = 7;
    for (Case& c : cases) {
        CMillPath p;
        for (CMPVtx* v : c.vertices)
            p.AddTail(v);
        const std::string before = DescribeWithGaps(p);
        // Checks the test data first, so that a failure further down points to Reverse or Mirror
        // and not to a badly listed case.
        ASSERT_EQ(MisplacedTabs(p), "") << c.name;

        CMillPath reversed(p);
        reversed.Reverse();
        EXPECT_EQ(TabPoints(reversed), TabPoints(p)) << c.name;
        EXPECT_EQ(MisplacedTabs(reversed), "") << c.name << ": " << DescribePath(reversed);
        // The reversed path must start at the old last vertex that is not a tab. Stepping back one
        // place is enough because no case lists more than one tab after its final exit.
        EXPECT_EQ(reversed.GetStartPoint(), p.GetLastVertex()->IsTab() ? p.GetVertex(p.GetVertexCount() - 2)->pt
                                                                       : p.GetLastVertex()->pt)
            << c.name;
        reversed.Reverse();
        // Compares order, kinds, arc data and gap ends, which is stricter than the point check
        // after the first reversal.
        EXPECT_EQ(DescribeWithGaps(reversed), before) << c.name;

        CMillPath mirrored(p);
        mirrored.Mirror(TPt<int>(kAxis, 0));
        std::vector<std::pair<int, int>> expected;
        for (const auto& [x, y] : TabPoints(p))
            expected.emplace_back(2 * kAxis - x, y);
        // 14 - x turns the order of the x values round, so the expected points have to be sorted
        // again to match TabPoints.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TabPoints(mirrored), expected) << c.name;
        EXPECT_EQ(MisplacedTabs(mirrored), "") << c.name << ": " << DescribePath(mirrored);
        mirrored.Mirror(TPt<int>(kAxis, 0));
        EXPECT_EQ(DescribeWithGaps(mirrored), before) << c.name;
    }

    // A gap keeps its ends in travel order: reversed they change places, mirrored they move too.
    CMillPath gap;
    gap.AddTail(new CMPSegPlg({0, 0}));
    gap.AddTail(Tab({50, 0}, {40, 0}, {60, 0}));
    gap.AddTail(new CMPExt({100, 0}));
    CMillPath turned(gap);
    turned.Reverse();
    // In a path of three vertices the middle one keeps index 1 when reversed. The dynamic cast
    // gives null if something other than a tab stands there.
    const auto* t = dynamic_cast<const CMPTab*>(turned.GetVertex(1));
    ASSERT_NE(t, nullptr) << DescribePath(turned);
    EXPECT_EQ(t->tabStart, TPt<int>(60, 0));
    EXPECT_EQ(t->tabEnd, TPt<int>(40, 0));
    gap.Mirror(TPt<int>(kAxis, 0));
    t = dynamic_cast<const CMPTab*>(gap.GetVertex(1));
    ASSERT_NE(t, nullptr) << DescribePath(gap);
    EXPECT_EQ(t->pt, TPt<int>(2 * kAxis - 50, 0));
    // The new start -46 is the image of the old end 60, and the new end -26 that of the old start
    // 40. Mirroring therefore swaps the gap ends as well as moving them.
    EXPECT_EQ(t->tabStart, TPt<int>(2 * kAxis - 60, 0));
    EXPECT_EQ(t->tabEnd, TPt<int>(2 * kAxis - 40, 0));
}

TEST_F(MillPathTest, AppendingAndPrependingContinueOnlyAtExactEnds)
{
    CMillPath p;
    p.AppendLine(TPt<int>(0, 0), TPt<int>(100, 0));
    // Starts one unit past the previous end. Appending has no tolerance, so this makes a second
    // plunge; joining with a tolerance is what AppendPath does.
    p.AppendLine(TPt<int>(101, 0), TPt<int>(200, 0));
    EXPECT_EQ(p.GetPlungeCount(), 2);

    CMillPath q;
    q.AppendArc(TPt<int>(0, 0), TPt<int>(50, 0), TPt<int>(100, 0), false);
    q.PrependLine(TPt<int>(-100, 0), TPt<int>(0, 0));
    // The line ends exactly where the arc began, so the arc's plunge (kind 1) turns into an inner
    // arc vertex (kind 3) and the new point becomes the only plunge.
    EXPECT_EQ(DescribePath(q), "0:-100,0 3:0,0@50,0ccw 4:100,0");
    // The counterclockwise arc about (50,0) passes through (50,-50), so the extents must take in
    // the bulge and not just the vertices, which all have y = 0.
    EXPECT_EQ(Extents(q), TRct<int>(-100, -50, 100, 0));

    CMillPath o;
    // The second argument is an offset added to each point: (5,5) + (1,1) = (6,6). A single point
    // still makes a plunge and an exit at the same place.
    o.SetFromOutline({{TPt<int>(5, 5), 0}}, TPt<int>(1, 1));
    EXPECT_EQ(DescribePath(o), "0:6,6 4:6,6");
    o.SetFromOutline({{TPt<int>(0, 0), 0}, {TPt<int>(0, 50), 3}, {TPt<int>(0, 100), 0}, {TPt<int>(100, 100), 0}},
                     TPt<int>());
    // The entry (0,50) with 3 makes no vertex of its own. It becomes the centre of the clockwise
    // arc from (0,0) to (0,100).
    EXPECT_EQ(DescribePath(o), "1:0,0@0,50cw 2:0,100 4:100,100");
}

TEST_F(MillPathTest, JoiningPathsBelowAHundredUnitsMakesOneStroke)
{
    // The limit is exclusive: a gap of 99 is joined into one stroke, while 100 keeps both plunges.
    struct Case {
        int gap;
        int plunges;
    } cases[] = {{0, 1}, {99, 1}, {100, 2}};
    for (const Case& c : cases) {
        CMillPath a = Polyline({{0, 0}, {1000, 0}});
        CMillPath b = Polyline({{1000 + c.gap, 0}, {1000 + c.gap, 1000}});
        a.AppendPath(b);
        EXPECT_EQ(a.GetPlungeCount(), c.plunges) << c.gap;
        // Closing the gap must not shift the appended path; its far end stays where it was.
        EXPECT_EQ(a.GetEndPoint(), TPt<int>(1000 + c.gap, 1000));
    }
    CMillPath empty;
    // The argument is a temporary that is gone after this statement, so the description below also
    // shows that the path has vertices of its own.
    empty.AppendPath(Polyline({{0, 0}, {5, 5}}));
    EXPECT_EQ(DescribePath(empty), "0:0,0 4:5,5");
}

TEST_F(MillPathTest, MergingRemovesAMiddleVertexOnlyBelowTenUnitsOffTheLine)
{
    struct Case {
        int off;
        int vertices;
    } cases[] = {{0, 2}, {9, 2}, {10, 3}};
    for (const Case& c : cases) {
        // The line from first to last point lies on y = 0, so the middle vertex is exactly c.off
        // units away from it. At 9 it goes, at 10 it stays and MergeSegments returns false.
        CMillPath p = Polyline({{0, 0}, {5000, c.off}, {10000, 0}});
        EXPECT_EQ(p.MergeSegments(), c.vertices == 2) << c.off;
        EXPECT_EQ(p.GetVertexCount(), c.vertices) << c.off;
    }
    // Arcs of one circle in one direction merge; opposite directions never.
    CMillPath arcs;
    arcs.AppendArc(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false);
    // The centres (0,0) and (10,0) lie 10 units apart, and the arcs still count as one circle, so
    // the comparison has a tolerance.
    arcs.AppendArc(TPt<int>(0, 1000), TPt<int>(10, 0), TPt<int>(-990, 0), false);
    EXPECT_TRUE(arcs.MergeSegments());
    EXPECT_EQ(arcs.GetVertexCount(), 2);
    CMillPath opposite;
    opposite.AppendArc(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false);
    opposite.AppendArc(TPt<int>(0, 1000), TPt<int>(10, 0), TPt<int>(-990, 0), true);
    EXPECT_FALSE(opposite.MergeSegments());
    // A tab between the merged moves lands on the merged line.
    CMillPath tabbed = Polyline({{0, 0}, {5000, 5}, {10000, 0}});
    // The middle vertex is only 5 units off, so it is removed. The tab at (2000,50) then drops to
    // the nearest point of the new line, (2000,0).
    tabbed.InsertAt(1, new CMPTab(TPt<int>(2000, 50), 0));
    EXPECT_TRUE(tabbed.MergeSegments());
    EXPECT_EQ(DescribePath(tabbed), "0:0,0 5:2000,0 4:10000,0");
}

TEST_F(MillPathTest, DoublingRepeatsOnlyAClosedPath)
{
    CMillPath square = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    square.DoubleClosed();
    // The second lap follows without a new plunge: the old exit at (0,0) becomes an inner vertex,
    // and the five vertices grow to nine.
    EXPECT_EQ(DescribePath(square), "0:0,0 2:100,0 2:100,100 2:0,100 2:0,0 2:100,0 2:100,100 2:0,100 4:0,0");
    // Ends one unit from its start. Closed means exactly equal end points, so the path is left
    // alone.
    CMillPath open = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 1}});
    const std::string before = DescribePath(open);
    open.DoubleClosed();
    EXPECT_EQ(DescribePath(open), before);
}

TEST_F(MillPathTest, CrossingsAndTouchingsOfTheCentreLine)
{
    // The figure eight's diagonals cross at (500,500). In the last closed-looking run, the end
    // (500,0) lies on the first segment, which counts as a touching and not as a crossing. The
    // shared start and end of a closed path count as neither.
    struct Case {
        const char* name;
        std::vector<TPt<int>> pts;
        int crossings;
        int touchings;
    } cases[] = {
        {"closed square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, 0, 0},
        {"figure eight", {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}, {0, 0}}, 1, 0},
        {"end on its middle", {{0, 0}, {1000, 0}, {1000, 1000}, {500, 1000}, {500, 0}}, 0, 1},
        {"open run", {{0, 0}, {1000, 0}, {1000, 1000}}, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1, which no case expects, makes a result that was never written fail.
        int crossings = -1, touchings = -1;
        CheckCompensation(Polyline(c.pts), crossings, touchings);
        EXPECT_EQ(crossings, c.crossings) << c.name;
        EXPECT_EQ(touchings, c.touchings) << c.name;
    }
}

TEST_F(MillPathTest, ResettingTheMillSettingsGivesTheirDefaults)
{
    // This is a reference to the live settings. Each field is first set to something other than
    // its default, so a field that the reset misses is noticed.
    CreateMillingTag& m = GetDesignEnv().Milling;
    m.ConvArcs = m.Compensate = m.SkipSlots = 0;
    m.DblPath = m.Mode = 1;
    m.Tool = 7;
    m.PlungeLength = m.PlungeAngle = m.OverShoot = 1234;
    m.Layer = 3;
    m.Length = 99;
    ResetMillSettings();
    // The table copies the values when it is built, so it has to come after the reset. The labels
    // DestLayer and MaxGap stand for the members Layer and Length.
    const struct {
        const char* name;
        int value;
        int want;
    } fields[] = {
        {"ConvArcs", m.ConvArcs, 1},
        {"Compensate", m.Compensate, 1},
        {"SkipSlots", m.SkipSlots, 1},
        {"DblPath", m.DblPath, 0},
        {"Mode", m.Mode, 0},
        {"Tool", m.Tool, 0},
        {"PlungeLength", m.PlungeLength, 0},
        {"PlungeAngle", m.PlungeAngle, 0},
        {"OverShoot", m.OverShoot, 0},
        {"DestLayer", m.Layer, 0},
        {"MaxGap", m.Length, 12700},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.value, f.want) << f.name;
}

TEST_F(MillPathTest, HitsNearestPointsAndSides)
{
    CMillPath p = Polyline({{0, 0}, {1000, 0}, {1000, 1000}});
    // The distance limit is inclusive: 10 away hits, 11 does not.
    EXPECT_TRUE(p.HitTest(TPt<int>(500, 10), 10));
    EXPECT_FALSE(p.HitTest(TPt<int>(500, 11), 10));
    EXPECT_EQ(p.SideOfPoint(TPt<int>(500, 100)), 1);
    EXPECT_EQ(p.SideOfPoint(TPt<int>(500, -100)), 2);
    EXPECT_EQ(p.SideOfPoint(TPt<int>(500, 0)), 0);
    // Straight ahead of the first segment's end: the next segment answers.
    EXPECT_EQ(p.SideOfPoint(TPt<int>(1100, 0)), 2);
    // A pick as far from the end as from the middle, farther from the start, snaps to the middle.
    CMillPath line = Polyline({{0, 0}, {1000, 0}});
    // From (750,300) both the middle (500,0) and the end (1000,0) are about 390.5 away, and the
    // tie goes to the middle. With false, the result is the foot of the perpendicular, (750,0).
    EXPECT_EQ(line.SnapPoint(TPt<int>(750, 300), true), TPt<int>(500, 0));
    EXPECT_EQ(line.SnapPoint(TPt<int>(750, 300), false), TPt<int>(750, 0));
    EXPECT_TRUE(p.WindowTest(TRct<int>(-10, -10, 1010, 1010), false, 0));
    // With false the whole path has to lie inside the window; with true it is enough that a
    // segment passes through it.
    EXPECT_FALSE(p.WindowTest(TRct<int>(400, -10, 600, 10), false, 0));
    EXPECT_TRUE(p.WindowTest(TRct<int>(400, -10, 600, 10), true, 0));
    // This window lies inside the path's extents but meets neither segment, so testing the extents
    // alone would give the wrong answer.
    EXPECT_FALSE(p.WindowTest(TRct<int>(400, 100, 600, 200), true, 0));
    EXPECT_NEAR(line.GetLength(), 1000.0 / 2540000.0, 1e-12);
    TPt<int> n;
    // Without end points the distance is the largest int, so it can never win a search for the
    // nearest segment.
    EXPECT_EQ(DistanceToSegment(TPt<int>(5, 5), nullptr, nullptr, n), INT_MAX);
}

TEST_F(MillPathTest, RoutRecordsOfEarlierFiles)
{
    CRoutRecords records;
    ASSERT_TRUE(records.AddRoutRecord(" 3 0 5 2 1 12.5\n"));
    const tagRoutInfo* r = records.Find(2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tool, 2);
    EXPECT_EQ(r->compensation, 1);
    // The last field is a decimal number and is rounded: 12.5 is stored as 13.
    EXPECT_EQ(r->overshoot, 13);
    EXPECT_EQ(r->itemIndex, -1);
    EXPECT_EQ(records.Find(3), nullptr);
    // Refused are a record with too few fields, a value that is not a number, one too large for a
    // double, a decimal comma, a letter in a whole-number field, the smallest 32-bit integer as
    // the first field, and an empty line.
    for (const char* bad : {" 1 2 3", " 1 2 3 4 5 nan", " 1 2 3 4 5 1e400", " 1 2 3 4 5 1,5", " a 2 3 4 5 1",
                            " -2147483648 0 0 0 0 0", ""})
        EXPECT_FALSE(records.AddRoutRecord(bad)) << bad;
    // Still the one good record: a refused line leaves no partly filled entry behind.
    EXPECT_EQ(records.GetCount(), 1);
    records.ClearRoutRecords();
    EXPECT_EQ(records.GetCount(), 0);
}

// The centre line as an open contour and the stroke of each segment, line and arc.
TEST_F(MillPathTest, ContourAndSegmentStrokes)
{
    CMillPath p;
    const TPt<int> a(0, 0), b(100000, 0), c(200000, 100000), centre(100000, 100000);
    ASSERT_TRUE(p.AddVertex(MP_SEG_PLG, &a, nullptr, false, 0));
    // The centre is given with the vertex where the arc starts. From (100000,0) to (200000,100000)
    // about (100000,100000) this is a quarter circle of radius 100000.
    ASSERT_TRUE(p.AddVertex(MP_ARC, &b, &centre, false, 0));
    ASSERT_TRUE(p.AddVertex(MP_EXT, &c, nullptr, false, 0));

    // The caller owns the returned contour, as it does the polygons below, so each goes into a
    // unique_ptr.
    std::unique_ptr<CZandroPEdgeList> contour(p.MakeContour());
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->NumEdges(), 2);
    EXPECT_FALSE(contour->IsClosed());

    const double pi = 3.141592653589793, w = 10000, r = w / 2;
    std::unique_ptr<CZandroPoly> line(p.GetVertex(0)->MakeSegmentPoly(*p.GetVertex(1), 10000));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsNeg());
    // A stroke is length times width plus two half-round ends, which together make one full circle
    // of radius 5000. That is 1e9 plus about 7.85e7, and the tolerance is 1e6, so a missing round
    // end would be noticed.
    EXPECT_NEAR(line->Area(), 100000 * w + pi * r * r, 1e-3 * 100000 * w);
    std::unique_ptr<CZandroPoly> arc(p.GetVertex(1)->MakeSegmentPoly(*p.GetVertex(2), 10000));
    ASSERT_NE(arc, nullptr);
    // The length is now that of the quarter arc, pi / 2 * 100000, or about 157080. The width and
    // the round ends are the same as for the line.
    EXPECT_NEAR(arc->Area(), pi / 2 * 100000 * w + pi * r * r, 1e-3 * 100000 * w);

    CMillPath empty;
    EXPECT_EQ(empty.MakeContour(), nullptr);
}
