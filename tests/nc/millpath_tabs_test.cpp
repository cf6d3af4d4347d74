// Locating on a mill path, tab markers and their placement checks, and cutting tabs into gaps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NcLayerFixture.h"
#include "appsvc/Env.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "platform/UiPort.h"

namespace {

// Coordinates count 2,540,000 units to the inch.
constexpr int kTabsTool = 317500;  // 0.125 inch
// Width of material a "Break" tab leaves standing. The cutter removes half its diameter beyond
// each end of a cut, so the gap between the cutter centres has to be kTabsTool + kBreak.
constexpr int kBreak = 236220;  // 0.093 inch

// Every pair of neighbouring points becomes one line, also when both are equal; the bad-geometry
// test needs such zero-length segments.
CMillPath TabsPolyline(const std::vector<TPt<int>>& pts)
{
    CMillPath p;
    for (size_t i = 1; i < pts.size(); ++i)
        p.AppendLine(pts[i - 1], pts[i]);
    return p;
}

// Compares a vertex by kind and position only. Tab use, tab name and gap points are not part of
// the comparison, so tests that care about them check them separately.
struct TabsVtx {
    int kind;
    TPt<int> pt;
    bool operator==(const TabsVtx& o) const { return kind == o.kind && pt == o.pt; }
};

std::vector<TabsVtx> TabsVertices(const CMillPath& p)
{
    std::vector<TabsVtx> v;
    for (int i = 0; i < p.GetVertexCount(); ++i)
        v.push_back({p.GetVertex(i)->GetKind(), p.GetVertex(i)->pt});
    return v;
}

// Gives failure messages a readable vertex list, each entry being the kind followed by the
// position.
std::string DescribeTabs(const std::vector<TabsVtx>& v)
{
    std::string s;
    for (const TabsVtx& x : v)
        s += std::to_string(x.kind) + "(" + std::to_string(x.pt.x) + "," + std::to_string(x.pt.y) + ") ";
    return s;
}

// Sets up a layer table with the tab definitions that the paths look up by name, and an empty
// message list, so that a test sees just the warnings it caused itself.
class MillTabsTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        AddBreakTabs(*m_table);
        m_table->AddMillTab(NamedTab("Crown", TAB_CROWN_BREAK));
        m_table->AddMillTab(NamedTab("Stitched", TAB_STITCHED_BREAK));
        // Cleared last, so that messages raised during the setup are not counted as warnings of
        // the test.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The macro flag lives in the shared environment. Left set, it would silence the warnings
        // that later tests expect.
        GetDesignEnv().MacroRunning = 0;
        HeadlessUiPort().Clear();
        NcLayerTest::TearDown();
    }
    // The table has to be set before tabs are added or expanded, because tab names are resolved
    // through it.
    CMillPath Path(const std::vector<TPt<int>>& pts)
    {
        CMillPath p = TabsPolyline(pts);
        p.SetDesign(m_table);
        return p;
    }
    // Returns the texts of all messages since the last Clear, in the order they were raised.
    static std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // Set anew by SetUp from NewTable; the fixture does not free it itself.
    CLayerTable* m_table = nullptr;
};

}  // namespace

// --- locating

TEST_F(MillTabsTest, PointAtDistanceWalksTheSegmentsAndFallsBackToTheStart)
{
    const CMillPath p = Path({{0, 0}, {1000, 0}, {1000, 1000}});
    // The distance is used up segment by segment: 1500 takes the 1000 of the first line and goes
    // 500 up the second. 1000 gives the corner.
    const struct {
        int d;
        TPt<int> want;
    } cases[] = {
        {0, {0, 0}},       {500, {500, 0}},     {999, {999, 0}},
        {1000, {1000, 0}}, {1500, {1000, 500}}, {2000, {0, 0}},  // the whole length: back to the start
        {9000, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.PointAtDistance(c.d), c.want) << c.d;
    EXPECT_EQ(p.PointAtDistance(0.0), TPt<int>(0, 0));
    // An empty path has no start to fall back to and gives the origin.
    EXPECT_EQ(CMillPath().PointAtDistance(10), TPt<int>(0, 0));
}

TEST_F(MillTabsTest, PointAtDistanceAlongAnArcFollowsTheArc)
{
    CMillPath p;
    // A quarter circle of radius 10000 is 15708 long, so 7854 is half way, at 45 degrees, where
    // both coordinates are 10000 / sqrt(2) = 7071. Walking the chord instead would end well inside
    // the arc.
    p.AppendArc(TPt<int>(10000, 0), TPt<int>(0, 0), TPt<int>(0, 10000), false);
    const TPt<int> q = p.PointAtDistance(7854);
    EXPECT_NEAR(q.x, 7071, 2);
    EXPECT_NEAR(q.y, 7071, 2);
}

TEST_F(MillTabsTest, PointAtDistanceFromCrossesVerticesButNotTheStrokeEnd)
{
    const CMillPath p = Path({{0, 0}, {1000, 0}, {1000, 1000}});
    // From (200, 0) the stroke has 800 + 1000 = 1800 units left. 900 therefore ends 100 up the
    // second line, while 1800 would land exactly on the end and is already refused. A start point
    // off the path but within the tolerance comes back unchanged for distance 0; it is not moved
    // onto the path.
    const struct {
        TPt<int> from;
        int d;
        bool ok;
        TPt<int> want;
    } cases[] = {
        {{200, 0}, 300, true, {500, 0}},
        {{200, 0}, 900, true, {1000, 100}},  // past the corner, the rest on the next segment
        {{200, 10}, 0, true, {200, 10}},  // within 10 of the path
        {{200, 0}, 1800, false, {}},  // runs past the stroke's end
        {{500, 11}, 10, false, {}},  // 11 units from every segment
        {{500, -11}, 10, false, {}},
    };
    for (const auto& c : cases) {
        TPt<int> out(-1, -1);
        EXPECT_EQ(p.PointAtDistanceFrom(c.from, c.d, out), c.ok) << c.from.x << "," << c.from.y << " " << c.d;
        // The output point is compared only on success; on failure the test expects nothing of its
        // value.
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.d;
        }
    }
    TPt<int> back;
    // Walking back from (1000, 500), 500 units reach the corner and the other 200 lead to x = 800.
    // From (100, 0) only 100 units lie behind the point, so 200 fails.
    ASSERT_TRUE(p.PointAtDistanceBefore(TPt<int>(1000, 500), 700, back));
    EXPECT_EQ(back, TPt<int>(800, 0));
    EXPECT_FALSE(p.PointAtDistanceBefore(TPt<int>(100, 0), 200, back));
}

TEST_F(MillTabsTest, SegmentAndVertexLookups)
{
    CMillPath open = Path({{0, 0}, {1000, 0}, {1000, 1000}});
    // The marker sits in the vertex list between the corner and the end without splitting their
    // segment. The segment lookups below step over it, whereas GetPrevVertex returns it like any
    // other vertex.
    open.InsertAt(2, new CMPTab(TPt<int>(1000, 500), StringId("Break")));
    CMPVtx* plunge = open.GetVertex(0);
    CMPVtx* corner = open.GetVertex(1);
    CMPVtx* tab = open.GetVertex(2);
    CMPVtx* end = open.GetVertex(3);
    EXPECT_EQ(open.GetSegmentStartOf(tab), corner);
    EXPECT_EQ(open.GetSegmentStartBefore(end), corner);
    EXPECT_EQ(open.GetPrevVertex(plunge), nullptr);
    EXPECT_EQ(open.GetPrevVertex(end), tab);
    CMPVtx* v = nullptr;
    // On an open path no segment leads into the plunge and none leaves the end, so both lookups
    // fail there.
    EXPECT_FALSE(open.GetSegmentInto(plunge, v));
    EXPECT_TRUE(open.GetSegmentInto(end, v));
    EXPECT_EQ(v, corner);
    EXPECT_TRUE(open.GetSegmentFrom(corner, v));
    EXPECT_EQ(v, end);
    EXPECT_FALSE(open.GetSegmentFrom(end, v));
    // A hit on a vertex returns that vertex, a hit between vertices returns the vertex that starts
    // the segment. One unit off the line still hits, three units off does not.
    EXPECT_EQ(open.FindVertexOrSegmentAt(TPt<int>(1000, 0)), corner);
    EXPECT_EQ(open.FindVertexOrSegmentAt(TPt<int>(1000, 1000)), end);
    EXPECT_EQ(open.FindVertexOrSegmentAt(TPt<int>(500, 1)), plunge);
    EXPECT_EQ(open.FindVertexOrSegmentAt(TPt<int>(500, 3)), nullptr);
    EXPECT_EQ(open.FindEndAt(TPt<int>(1000, 1000)), end);
    EXPECT_EQ(open.FindPlungeAt(TPt<int>(0, 0)), plunge);
    EXPECT_EQ(open.FindPlungeAt(TPt<int>(1000, 0)), nullptr);
    int it = -1;
    // The position found is that of the segment's start vertex, here the corner, not that of the
    // end point searched for.
    EXPECT_TRUE(open.PositionAtSegmentEndingAt(it, TPt<int>(1000, 1000)));
    EXPECT_EQ(open.GetVertex(it), corner);
    EXPECT_FALSE(open.PositionAtSegmentEndingAt(it, TPt<int>(0, 0)));

    // The first and last vertices are two list entries at the same point. Lookups wrap around
    // there: the segment into vertex 0 starts at vertex 2, and the one after the last vertex
    // starts at vertex 0.
    CMillPath closed = Path({{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
    CMPVtx* from = nullptr;
    ASSERT_TRUE(closed.GetSegmentInto(closed.GetVertex(0), from));
    EXPECT_EQ(from, closed.GetVertex(2));
    CMPVtx *a = nullptr, *b = nullptr;
    EXPECT_TRUE(closed.GetSegmentAfterPoint(closed.GetLastVertex(), a, b));
    EXPECT_EQ(a, closed.GetVertex(0));
    EXPECT_TRUE(closed.GetSegmentBeforePoint(closed.GetVertex(0), a, b));
    EXPECT_EQ(b, closed.GetLastVertex());
}

// --- tab markers and placement

TEST_F(MillTabsTest, APickNearAVertexPutsTheMarkerOnIt)
{
    CMillPath p = Path({{0, 0}, {1000000, 0}, {1000000, 1000000}});
    // Within half a tab size of the corner, on either segment.
    for (const TPt<int> pick : {TPt<int>(1000000 - 100000, 5000), TPt<int>(1000000, 110000)}) {
        // Each pick gets a fresh copy, so that the marker from the pick before does not take up
        // the corner.
        CMillPath q(p);
        q.SetDesign(m_table);
        ASSERT_TRUE(q.AddTab(pick, StringId("Break"), kTabsTool)) << pick.x << "," << pick.y;
        ASSERT_EQ(q.GetVertexCount(), 4);
        // Index 2 means that the marker stands behind the corner vertex and so belongs to the
        // segment leaving it, even when the pick was on the segment before.
        EXPECT_TRUE(q.GetVertex(2)->IsTab());
        EXPECT_EQ(q.GetVertex(2)->pt, TPt<int>(1000000, 0));
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MillTabsTest, AnUnknownTabNameChangesNothing)
{
    CMillPath p = Path({{0, 0}, {3000000, 0}});
    // An unknown name is refused without a message, unlike a bad location, which warns.
    EXPECT_FALSE(p.AddTab(TPt<int>(1500000, 0), StringId("NoSuchTab"), kTabsTool));
    EXPECT_FALSE(p.AddVariableTab(TPt<int>(100000, 0), TPt<int>(900000, 0), StringId("NoSuchTab"), kTabsTool));
    EXPECT_EQ(p.GetVertexCount(), 2);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MillTabsTest, MarkersAddedInReverseOrderEndUpOrderedAlongTheSegment)
{
    CMillPath p = Path({{0, 0}, {5000000, 0}, {5000000, 5000000}});
    // The order of adding is 3, 1, 2 million on purpose: each marker has to be sorted in by its
    // distance along the segment, not put at the front or the back.
    ASSERT_TRUE(p.AddTab(TPt<int>(3000000, 0), StringId("Break"), kTabsTool));
    ASSERT_TRUE(p.AddTab(TPt<int>(1000000, 0), StringId("Break"), kTabsTool));
    ASSERT_TRUE(p.AddTab(TPt<int>(2000000, 0), StringId("Break"), kTabsTool));
    const std::vector<TabsVtx> want = {{MP_SEG_PLG, {0, 0}},   {MP_TAB, {1000000, 0}}, {MP_TAB, {2000000, 0}},
                                       {MP_TAB, {3000000, 0}}, {MP_SEG, {5000000, 0}}, {MP_EXT, {5000000, 5000000}}};
    EXPECT_EQ(TabsVertices(p), want) << DescribeTabs(TabsVertices(p));
    const auto* tab = static_cast<const CMPTab*>(p.GetVertex(1));
    // A fixed tab stores the ends of the standing material, so the tool width is not included:
    // 1000000 - 118110 and 1000000 + 118110.
    EXPECT_EQ(tab->tabStart, TPt<int>(1000000 - kBreak / 2, 0));
    EXPECT_EQ(tab->tabEnd, TPt<int>(1000000 + kBreak / 2, 0));
    // A tab whose gap would overlap a placed tab's gap does not fit.
    EXPECT_FALSE(p.AddTab(TPt<int>(2100000, 0), StringId("Break"), kTabsTool));
}

TEST_F(MillTabsTest, RefusedPlacementsWarnUnlessAMacroRuns)
{
    // Half a gap is 276860 units. The pick at 1950000 has only 50000 left before the open end, and
    // the last case has only 50000 to the corner on either side, so its gap would swallow both
    // vertices.
    const struct {
        const char* name;
        std::vector<std::vector<TPt<int>>> strokes;
        bool variable;
        TPt<int> p1, p2;
        const char* warning;
    } cases[] = {
        {"tab at the plunge of an open path",
         {{{0, 0}, {2000000, 0}}},
         false,
         {0, 0},
         {},
         "Invalid location, unable to add mill tab!"},
        {"tab running off the open end",
         {{{0, 0}, {2000000, 0}}},
         false,
         {1950000, 300000},
         {},
         "Invalid location, unable to add mill tab!"},
        {"variable tab across two strokes",
         {{{0, 0}, {1000000, 0}}, {{2000000, 0}, {3000000, 0}}},
         true,
         {500000, 0},
         {2500000, 0},
         "Invalid location, tabs can not span an existing gap in the path!"},
        {"fixed tab covering two vertices",
         {{{0, 0}, {1000000, 0}, {1000000, 100000}, {2000000, 100000}}},
         false,
         {1000000, 50000},
         {},
         "Invalid location, insufficient space to add mill tab!"},
    };
    // Each case runs with and without a macro. The refusal and the untouched vertex list must be
    // the same both times; only the message depends on the flag.
    for (const bool macro : {false, true}) {
        for (const auto& c : cases) {
            // The whole message list is compared below, so it has to start empty for each case.
            HeadlessUiPort().Clear();
            GetDesignEnv().MacroRunning = macro ? 1 : 0;
            CMillPath p;
            p.SetDesign(m_table);
            // A line that does not start at the current end opens a new stroke, which is how the
            // two-stroke case gets its existing gap.
            for (const auto& s : c.strokes)
                for (size_t i = 1; i < s.size(); ++i)
                    p.AppendLine(s[i - 1], s[i]);
            const int before = p.GetVertexCount();
            const bool added = c.variable ? p.AddVariableTab(c.p1, c.p2, StringId("Var"), kTabsTool)
                                          : p.AddTab(c.p1, StringId("Break"), kTabsTool);
            EXPECT_FALSE(added) << c.name;
            EXPECT_EQ(p.GetVertexCount(), before) << c.name;
            if (macro) {
                EXPECT_TRUE(Warnings().empty()) << c.name;
            } else {
                EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning}) << c.name;
            }
        }
    }
}

TEST_F(MillTabsTest, ATabAtTheClosingPointStraddlesIt)
{
    CMillPath p = Path({{0, 0}, {2000000, 0}, {2000000, 2000000}, {0, 2000000}, {0, 0}});
    ASSERT_TRUE(p.AddTab(TPt<int>(0, 0), StringId("Break"), kTabsTool));
    ASSERT_TRUE(p.ExpandTabs(kTabsTool, 0));
    // The start moves forward along the first side and the end moves back down the last side by
    // 276860 each. The path is not split, because the gap takes the place of the closing point;
    // hence one plunge.
    const int half = (kTabsTool + kBreak) / 2;
    EXPECT_EQ(p.GetFirstVertex()->pt, TPt<int>(half, 0));
    EXPECT_EQ(p.GetLastVertex()->pt, TPt<int>(0, half));
    EXPECT_EQ(p.GetPlungeCount(), 1);
}

TEST_F(MillTabsTest, MarkedTabsAreRetargetedOrDeleted)
{
    CMillPath p = Path({{0, 0}, {5000000, 0}});
    ASSERT_TRUE(p.AddTab(TPt<int>(1000000, 0), StringId("Break"), kTabsTool));
    ASSERT_TRUE(p.AddTab(TPt<int>(3000000, 0), StringId("Break"), kTabsTool));
    EXPECT_EQ(p.DeleteMarkedTabs(), 0);
    EXPECT_EQ(p.GetVertexCount(), 4);
    auto* first = static_cast<CMPTab*>(p.GetVertex(1));
    // The stored ends are wiped so that the values checked below must have been worked out again
    // by the retargeting.
    first->tabStart = first->tabEnd = TPt<int>();
    first->mark = 1;
    EXPECT_EQ(p.RetargetMarkedTabs(StringId("Var"), kTabsTool), 1);
    EXPECT_EQ(first->tabName, StringId("Var"));
    // A variable tab stores the ends of the gap itself, tool width included, so retargeting from
    // "Break" to "Var" widens the stored span from 118110 to 276860 on each side.
    const int h = (kTabsTool + kBreak) / 2;
    EXPECT_EQ(first->tabStart, TPt<int>(1000000 - h, 0));
    EXPECT_EQ(first->tabEnd, TPt<int>(1000000 + h, 0));
    EXPECT_EQ(p.GetVertex(2)->tabName, StringId("Break"));
    // The mark survives retargeting, so the same tab is deleted now while the unmarked one stays.
    EXPECT_EQ(p.DeleteMarkedTabs(), 1);
    EXPECT_EQ(p.GetVertexCount(), 3);
    EXPECT_EQ(p.GetVertex(1)->pt, TPt<int>(3000000, 0));
}

TEST_F(MillTabsTest, InsertTabMarkerKeepsOrderAndNeverDropsATab)
{
    CMillPath p = Path({{0, 0}, {1000, 0}});
    // Both markers are inserted from the plunge vertex, the farther one first. The second must end
    // up in front, with its own tab use of 4 still attached.
    ASSERT_TRUE(p.InsertTabMarker(p.GetVertex(0), TPt<int>(700, 0), {3, StringId("Break"), {}}));
    ASSERT_TRUE(p.InsertTabMarker(p.GetVertex(0), TPt<int>(300, 0), {4, StringId("Break"), {}}));
    EXPECT_EQ(p.GetVertex(1)->pt, TPt<int>(300, 0));
    EXPECT_EQ(p.GetVertex(1)->tabUse, 4);
    EXPECT_EQ(p.GetVertex(2)->pt, TPt<int>(700, 0));
    // From the end vertex: the marker goes in front of it instead of being lost.
    ASSERT_TRUE(p.InsertTabMarker(p.GetLastVertex(), TPt<int>(1000, 0), {5, StringId("Break"), {}}));
    EXPECT_TRUE(p.GetVertex(3)->IsTab());
    EXPECT_TRUE(p.GetLastVertex()->IsEnd());
    EXPECT_FALSE(p.InsertTabMarker(nullptr, TPt<int>(), {}));
}

// --- cutting

TEST_F(MillTabsTest, FixedGapsAreCentredOnTheTab)
{
    // Half of this, 276860, is measured along the path on each side of the tab. At the corner that
    // gives 1000000 - 276860 on the first line and 276860 up the second.
    const int w = kTabsTool + kBreak;  // 553,720: 0.218 inch
    const struct {
        const char* name;
        std::vector<TPt<int>> pts;
        TPt<int> tab;
        std::vector<TabsVtx> want;
    } cases[] = {
        {"straight segment",
         {{0, 0}, {2000000, 0}},
         {1000000, 0},
         {{MP_SEG_PLG, {0, 0}},
          {MP_EXT, {1000000 - w / 2, 0}},
          {MP_SEG_PLG, {1000000 + w / 2, 0}},
          {MP_EXT, {2000000, 0}}}},
        {"corner between two segments",
         {{0, 0}, {1000000, 0}, {1000000, 1000000}},
         {1000000, 0},
         {{MP_SEG_PLG, {0, 0}},
          {MP_EXT, {1000000 - w / 2, 0}},
          {MP_SEG_PLG, {1000000, w / 2}},
          {MP_EXT, {1000000, 1000000}}}},
    };
    for (const auto& c : cases) {
        CMillPath p = Path(c.pts);
        ASSERT_TRUE(p.AddTab(c.tab, StringId("Break"), kTabsTool)) << c.name;
        ASSERT_TRUE(p.ExpandTabs(kTabsTool, 0)) << c.name;
        EXPECT_EQ(TabsVertices(p), c.want) << c.name << ": " << DescribeTabs(TabsVertices(p));
        // Both ends of a gap carry the same non-zero tab use, which pairs them after the marker
        // itself is gone. The marker's position lives on in tabPt.
        const int use = p.GetVertex(1)->tabUse;
        EXPECT_GT(use, 0);
        EXPECT_EQ(p.GetVertex(2)->tabUse, use);
        EXPECT_EQ(p.GetVertex(1)->tabPt, c.tab);
        EXPECT_EQ(p.FindGapStart(use), p.GetVertex(1));
        EXPECT_EQ(p.FindGapEnd(use), p.GetVertex(2));
        EXPECT_FALSE(p.HasTab(0));
    }
}

TEST_F(MillTabsTest, AMarkerAsAFileMayHoldItIsCutOnItsVertexOrNotAtAll)
{
    // Markers put straight into the list, without the placement that snaps them to a corner.
    const int w = kTabsTool + kBreak;
    // On the closing diagonal the gap end lies 276860 back from the origin, which is 195770 in x
    // and y. In the last case only 138430 units remain before the corner, so half a gap does not
    // fit. A marker that cannot be cut still leaves the list, with the outline unchanged.
    const struct {
        const char* name;
        std::vector<TPt<int>> pts;
        int after;  // the marker goes behind this vertex
        TPt<int> tab;
        bool cut;
        std::vector<TabsVtx> want;
    } cases[] = {
        {"on the end of its segment: cut at the corner",
         {{0, 0}, {1000000, 0}, {1000000, 1000000}},
         0,
         {1000000, 0},
         true,
         {{MP_SEG_PLG, {0, 0}},
          {MP_EXT, {1000000 - w / 2, 0}},
          {MP_SEG_PLG, {1000000, w / 2}},
          {MP_EXT, {1000000, 1000000}}}},
        {"on the closing point of a closed path",
         {{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 0}},
         2,
         {0, 0},
         true,
         {{MP_SEG_PLG, {w / 2, 0}},
          {MP_SEG, {1000000, 0}},
          {MP_SEG, {1000000, 1000000}},
          {MP_EXT, {RoundHalfAway(w / 2 / 1.4142135623730951), RoundHalfAway(w / 2 / 1.4142135623730951)}}}},
        {"on the open end of a stroke",
         {{0, 0}, {1000000, 0}},
         0,
         {1000000, 0},
         false,
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {1000000, 0}}}},
        {"too near the segment's end for half the gap",
         {{0, 0}, {1000000, 0}, {1000000, 1000000}},
         0,
         {1000000 - w / 4, 0},
         false,
         {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {1000000, 0}}, {MP_EXT, {1000000, 1000000}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMillPath p = Path(c.pts);
        p.InsertAt(c.after + 1, new CMPTab(c.tab, StringId("Break")));
        EXPECT_EQ(p.ExpandTabs(kTabsTool, 0), c.cut);
        EXPECT_EQ(TabsVertices(p), c.want) << DescribeTabs(TabsVertices(p));
    }
    // The same on an arc: a gap that would reach past the arc's end is not cut.
    CMillPath arc;
    arc.SetDesign(m_table);
    arc.AppendArc(TPt<int>(1000000, 0), TPt<int>(0, 0), TPt<int>(0, 1000000), false);
    // The marker stands at 88 of 90 degrees. At this radius half the gap spans about 16 degrees,
    // far more than the 2 that are left.
    arc.InsertAt(1, new CMPTab(RotatePointAbout(TPt<int>(1000000, 0), TPt<int>(0, 0), 88000), StringId("Break")));
    EXPECT_FALSE(arc.ExpandTabs(kTabsTool, 0));
    ASSERT_EQ(arc.GetVertexCount(), 2);
    EXPECT_EQ(arc.GetVertex(1)->pt, TPt<int>(0, 1000000));
}

TEST_F(MillTabsTest, AnArcGapHasTheGapWidthAsItsChord)
{
    const int r = 2000000;
    CMillPath p;
    p.SetDesign(m_table);
    p.AppendArc(TPt<int>(r, 0), TPt<int>(0, 0), TPt<int>(-r, 0), false);
    const TPt<int> top(0, r);
    ASSERT_TRUE(p.AddTab(top, StringId("Break"), kTabsTool));
    ASSERT_TRUE(p.ExpandTabs(kTabsTool, 0));
    ASSERT_EQ(p.GetVertexCount(), 4);
    EXPECT_EQ(p.GetVertex(1)->GetKind(), MP_EXT);
    EXPECT_EQ(p.GetVertex(2)->GetKind(), MP_ARC_PLG);
    // The gap is measured straight across, since that is the width left between the two cuts. At
    // this radius the arc length would be about 555504 instead of 553720, far outside the
    // tolerance, which only allows for rounding to whole units.
    const double chord = PointDistance(p.GetVertex(1)->pt, p.GetVertex(2)->pt);
    EXPECT_NEAR(chord, kTabsTool + kBreak, 3.0);
    // Centred on the tab: both gap ends equally far from it.
    EXPECT_NEAR(PointDistance(p.GetVertex(1)->pt, top), PointDistance(p.GetVertex(2)->pt, top), 2.0);
    EXPECT_LT(p.GetVertex(2)->pt.x, p.GetVertex(1)->pt.x);  // counter-clockwise: the gap end lies further on
}

TEST_F(MillTabsTest, CrownLegsStandOnOneSideOfTheCut)
{
    CMillPath p = Path({{0, 0}, {2000000, 0}});
    ASSERT_TRUE(p.AddTab(TPt<int>(1000000, 0), StringId("Crown"), kTabsTool));
    ASSERT_TRUE(p.ExpandTabs(kTabsTool, 0));
    const int leg = 254000;  // 0.1 inch at 90 degrees
    // Each piece gets a leg at right angles to the cut, here towards -y, the right side of travel.
    // The first piece lifts at the tip of its leg and the next plunges at the tip of the other, so
    // the gap width stays the same between the legs.
    const int g = (kTabsTool + kBreak) / 2;
    const std::vector<TabsVtx> want = {{MP_SEG_PLG, {0, 0}},          {MP_SEG, {1000000 - g, 0}},
                                       {MP_EXT, {1000000 - g, -leg}}, {MP_SEG_PLG, {1000000 + g, -leg}},
                                       {MP_SEG, {1000000 + g, 0}},    {MP_EXT, {2000000, 0}}};
    EXPECT_EQ(TabsVertices(p), want) << DescribeTabs(TabsVertices(p));
}

TEST_F(MillTabsTest, StitchedTabsGiveASubPathAlongTheGap)
{
    CMillPath p = Path({{0, 0}, {4000000, 0}});
    ASSERT_TRUE(p.AddTab(TPt<int>(2000000, 0), StringId("Stitched"), kTabsTool));
    ASSERT_TRUE(p.ExpandTabs(kTabsTool, 0));
    ASSERT_EQ(p.SubPaths().size(), 1u);
    // The sub-path fills the gap from its start to its end and shares its tab use, which ties it
    // to the two gap vertices of the main path.
    const CMillPath& sub = *p.SubPaths()[0];
    ASSERT_EQ(sub.GetVertexCount(), 2);
    EXPECT_EQ(sub.GetVertex(0)->pt, p.GetVertex(1)->pt);
    EXPECT_EQ(sub.GetVertex(1)->pt, p.GetVertex(2)->pt);
    EXPECT_EQ(sub.GetVertex(0)->tabUse, p.GetVertex(1)->tabUse);
    EXPECT_EQ(sub.GetTabName(), StringId("Stitched"));
}

TEST_F(MillTabsTest, VariableGapsRunBetweenTheStoredEnds)
{
    CMillPath p = Path({{0, 0}, {1000000, 0}, {1000000, 1000000}, {2000000, 1000000}});
    // The stored ends are used as they are, with no tool width added. Both corners between them
    // disappear together with the segments they join.
    ASSERT_TRUE(p.AddVariableTab(TPt<int>(500000, 0), TPt<int>(1500000, 1000000), StringId("Var"), kTabsTool));
    ASSERT_TRUE(p.ExpandTabs(kTabsTool, 0));
    const std::vector<TabsVtx> want = {
        {MP_SEG_PLG, {0, 0}}, {MP_EXT, {500000, 0}}, {MP_SEG_PLG, {1500000, 1000000}}, {MP_EXT, {2000000, 1000000}}};
    EXPECT_EQ(TabsVertices(p), want) << DescribeTabs(TabsVertices(p));

    CMillPath one = Path({{0, 0}, {1000000, 0}});
    ASSERT_TRUE(one.AddVariableTab(TPt<int>(200000, 0), TPt<int>(600000, 0), StringId("Var"), kTabsTool));
    ASSERT_TRUE(one.ExpandTabs(kTabsTool, 0));
    const std::vector<TabsVtx> within = {
        {MP_SEG_PLG, {0, 0}}, {MP_EXT, {200000, 0}}, {MP_SEG_PLG, {600000, 0}}, {MP_EXT, {1000000, 0}}};
    EXPECT_EQ(TabsVertices(one), within) << DescribeTabs(TabsVertices(one));
}

TEST_F(MillTabsTest, EveryCutTakesANewTabUseAndAMissingDefinitionFailsOnlyItsTab)
{
    CMillPath a = Path({{0, 0}, {2000000, 0}});
    CMillPath b = Path({{0, 0}, {2000000, 0}});
    ASSERT_TRUE(a.AddTab(TPt<int>(1000000, 0), StringId("Break"), kTabsTool));
    ASSERT_TRUE(b.AddTab(TPt<int>(1000000, 0), StringId("Break"), kTabsTool));
    ASSERT_TRUE(a.ExpandTabs(kTabsTool, 0));
    ASSERT_TRUE(b.ExpandTabs(kTabsTool, 0));
    // Tab uses must differ between paths as well as within one, or gaps of two paths could not be
    // told apart.
    EXPECT_NE(a.FirstTabUse(), b.FirstTabUse());
    EXPECT_NE(a.FirstTabUse(), 0);

    CMillPath c = Path({{0, 0}, {4000000, 0}});
    // Inserted directly, since AddTab would refuse a name that the table does not hold.
    c.InsertAt(1, new CMPTab(TPt<int>(1000000, 0), StringId("Gone")));
    c.InsertAt(2, new CMPTab(TPt<int>(3000000, 0), StringId("Break")));
    EXPECT_FALSE(c.ExpandTabs(kTabsTool, 0));
    EXPECT_FALSE(c.HasTab(0));
    EXPECT_EQ(c.GetPlungeCount(), 2);  // the known tab was cut all the same
}

TEST_F(MillTabsTest, TabUseQueriesAndMarkingAGapAgain)
{
    CMillPath p = Path({{0, 0}, {2000000, 0}});
    ASSERT_TRUE(p.AddTab(TPt<int>(1000000, 0), StringId("Break"), kTabsTool));
    ASSERT_TRUE(p.ExpandTabs(kTabsTool, 0));
    const int use = p.FirstTabUse();
    EXPECT_EQ(p.LastTabUse(), use);
    TPt<int> t, gs, ge;
    ASSERT_TRUE(p.GetTabUsePoints(use, t, gs, ge));
    EXPECT_EQ(t, TPt<int>(1000000, 0));
    TRct<int> r;
    STRID name = 0;
    // The count is 2 because two vertices, the gap's start and end, carry this tab use. Tab use 0
    // stands for no tab and finds nothing.
    EXPECT_EQ(p.GetTabUseRect(use, r, name, 10), 2);
    EXPECT_EQ(name, StringId("Break"));
    EXPECT_TRUE(r.Contains(TPt<int>(1000000, 0)));
    EXPECT_EQ(p.TabAt(TPt<int>(1000000, 5), 10), StringId("Break"));
    EXPECT_EQ(p.TabAt(TPt<int>(100000, 0), 10), STRID(0));
    EXPECT_EQ(p.GetTabUseRect(0, r, name, 10), 0);

    // The gap data restored on a copy that lost it.
    CMillPath copy(p);
    for (int i = 0; i < copy.GetVertexCount(); ++i)
        copy.GetVertex(i)->tabUse = 0;
    // The rectangle from the queries above tells MarkTabGap where to look; the gap's two end
    // vertices get the new tab use 77 and the gap points are filled in.
    copy.MarkTabGap(r, false, 77, StringId("Break"), TPt<int>(1000000, 0));
    EXPECT_EQ(copy.GetVertex(1)->tabUse, 77);
    EXPECT_EQ(copy.GetVertex(2)->tabUse, 77);
    EXPECT_EQ(copy.GetVertex(1)->gapStart, copy.GetVertex(1)->pt);
    EXPECT_EQ(copy.GetVertex(1)->gapEnd, copy.GetVertex(2)->pt);
}

TEST_F(MillTabsTest, BadGeometryNeverHangsOrCrashes)
{
    // Close to the largest 32-bit integer, so the difference between two such coordinates, about
    // 4.29 billion, no longer fits an int.
    const int big = 2147480000;
    const std::vector<std::vector<TPt<int>>> paths = {
        {{0, 0}, {0, 0}},
        {{0, 0}, {0, 0}, {0, 0}},
        {{-big, -big}, {big, big}},
        {{big, big}, {-big, big}, {-big, -big}, {big, -big}, {big, big}},
    };
    for (const auto& pts : paths) {
        CMillPath p = Path(pts);
        p.InsertAt(1, new CMPTab(pts[0], StringId("Break")));
        p.InsertAt(1, new CMPTab(pts[0], StringId("Var")));
        p.InsertAt(1, new CMPTab(pts[0], StringId("Crown")));
        p.InsertAt(1, new CMPTab(pts[0], StringId("Stitched")));
        // The result is ignored because a cut may or may not be possible here. What counts is that
        // the call returns and leaves no marker behind.
        p.ExpandTabs(kTabsTool, 0);
        EXPECT_FALSE(p.HasTab(0));
        TPt<int> out;
        p.PointAtDistanceFrom(pts[0], big, out);
        p.PointAtDistanceBefore(pts[0], big, out);
        p.PointAtDistance(big);
        CMillPath q = Path(pts);
        q.AddTab(pts[0], StringId("Break"), kTabsTool);
        q.AddVariableTab(pts[0], pts.back(), StringId("Var"), kTabsTool);
    }
    double deg = 0;
    EXPECT_FALSE(ChordAngle(0, true, 0, 10, deg));
    // A chord cannot be longer than the diameter: with radius 100, a chord of 201 has no angle,
    // while 200 is the longest possible and spans 180 degrees.
    EXPECT_FALSE(ChordAngle(100, false, 0, 201, deg));
    EXPECT_FALSE(ChordAngle(100, true, -100, 10, deg));
    ASSERT_TRUE(ChordAngle(100, true, 0, 200, deg));
    EXPECT_NEAR(deg, 180.0, 1e-9);
}
