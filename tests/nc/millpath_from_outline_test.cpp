// Mill paths from outline items: joining touching pieces and gaps, turning and ordering the
// chains from the start point, and the path added with its tool and compensation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "NcLayerFixture.h"
#include "appsvc/Env.h"
#include "geom/PointOps.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillFromOutline.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

// One expected vertex. Equality covers kind and point alone, so a whole path can be held against a
// braced list, while arc centres and directions need checks of their own.
struct OutVtx {
    // An MP_ value: in these tests MP_SEG_PLG opens a stroke and MP_EXT ends it, so the kinds
    // alone show how many strokes a path has.
    int kind;
    TPt<int> pt;
    bool operator==(const OutVtx& o) const { return kind == o.kind && pt == o.pt; }
};

// Flattens the path in vertex order, so a comparison also fails on an extra, missing or misplaced
// vertex.
std::vector<OutVtx> OutVertices(const CMillPath& p)
{
    std::vector<OutVtx> v;
    for (int i = 0; i < p.GetVertexCount(); ++i)
        v.push_back({p.GetVertex(i)->GetKind(), p.GetVertex(i)->pt});
    return v;
}

// Hands out borrowed pointers in the order of the items. Ownership stays with the vector passed
// in, which must outlive the use of the result.
std::vector<CDbItem*> Ptrs(std::vector<std::unique_ptr<CDbItem>>& items)
{
    std::vector<CDbItem*> out;
    for (auto& i : items)
        out.push_back(i.get());
    return out;
}

}  // namespace

// The first piece ends at x = 1000 and the second runs back from 2000 to secondStart. Ends 5 or 10
// apart join even with a gap of 0, and the junction keeps the first piece's point. Ends 50 apart
// are bridged by a gap of 100 at (1000 + 1050) / 2 = 1025, but a gap of 20 leaves them as two
// strokes, each with its own plunge.
TEST(MillFromOutline, TouchingEndsJoinUnmovedAndGapsMeetAtTheirMidpoint)
{
    const struct {
        const char* name;
        TPt<int> secondStart;
        int gap;
        std::vector<OutVtx> want;
    } cases[] = {
        {"5 apart", {1005, 0}, 0, {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {1000, 0}}, {MP_EXT, {2000, 0}}}},
        {"10 apart still touches", {1010, 0}, 0, {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {1000, 0}}, {MP_EXT, {2000, 0}}}},
        {"50 apart, gap 100", {1050, 0}, 100, {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {1025, 0}}, {MP_EXT, {2000, 0}}}},
        {"50 apart, gap 20: two strokes",
         {1050, 0},
         20,
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {1000, 0}}, {MP_SEG_PLG, {1050, 0}}, {MP_EXT, {2000, 0}}}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<CDbItem>> items;
        // The second piece drawn backwards: the join turns it and drops its duplicate end.
        items.push_back(std::make_unique<CDbDraw>(TPt<int>(0, 0), TPt<int>(1000, 0), 10));
        items.push_back(std::make_unique<CDbDraw>(TPt<int>(2000, 0), c.secondStart, 10));
        CMillPath out;
        // The start point is 100 from (0, 0) and 2100 from the far end, which fixes the direction
        // of the result; a start on the right would turn the expected lists round.
        ASSERT_TRUE(BuildPathGeometry(Ptrs(items), c.gap, TPt<int>(-100, 0), out)) << c.name;
        EXPECT_EQ(OutVertices(out), c.want) << c.name;
    }
}

// The arc ends at (0, 100000) and the line begins 60 further up, so with a gap of 100 they meet at
// y = 100030. The arc's end is then 100030 from the old centre while its start is still 100000
// away, so the centre cannot stay where it was.
TEST(MillFromOutline, AnArcAtAMovedJunctionKeepsItsMidpoint)
{
    const TPt<int> centre(0, 0);
    const TPt<int> mid = ArcMidPoint(TPt<int>(100000, 0), centre, TPt<int>(0, 100000), false);
    std::vector<std::unique_ptr<CDbItem>> items;
    items.push_back(std::make_unique<CDbArc>(TPt<int>(100000, 0), centre, TPt<int>(0, 100000), false, 10));
    items.push_back(std::make_unique<CDbDraw>(TPt<int>(0, 100060), TPt<int>(0, 200000), 10));
    CMillPath out;
    // The start point lies 10 below the arc's first end, which puts the arc first and in its own
    // direction; the checks on vertex 0 depend on that.
    ASSERT_TRUE(BuildPathGeometry(Ptrs(items), 100, TPt<int>(100000, -10), out));
    ASSERT_EQ(out.GetVertexCount(), 3);
    const CMPVtx* arc = out.GetVertex(0);
    ASSERT_TRUE(arc->IsArc());
    EXPECT_EQ(out.GetVertex(1)->pt, TPt<int>(0, 100030));
    // Worked out from the centre and direction the path now stores, so a wrong centre or a flipped
    // direction shows up as a midpoint far away. The allowance of 40 is for the sum of the x and y
    // differences.
    const TPt<int> now = ArcMidPoint(arc->pt, arc->GetCentre(), out.GetVertex(1)->pt, arc->IsClockwise());
    // The refit runs through the old midpoint; the new arc's own midpoint stays beside it.
    EXPECT_LE(std::abs(now.x - mid.x) + std::abs(now.y - mid.y), 40);
}

// A closed chain may begin at any corner, so it is rotated to the one nearest the start point;
// (1100, 1200) is 100 and 200 away from (1000, 1000).
TEST(MillFromOutline, AClosedOutlineStartsAtTheCornerNearestTheStartAndRunsCounterClockwise)
{
    CPolygon square;
    // These corners go up the left side first, which is clockwise, so the build has to reverse the
    // outline as well as rotate it.
    for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(0, 1000), TPt<int>(1000, 1000), TPt<int>(1000, 0), TPt<int>(0, 0)})
        square.AddCrn(p);
    std::vector<std::unique_ptr<CDbItem>> items;
    items.push_back(std::make_unique<CDbPoly>(square));
    CMillPath out;
    ASSERT_TRUE(BuildPathGeometry(Ptrs(items), 0, TPt<int>(1100, 1200), out));
    // Four corners and the start once more: after the rotation the old double corner at (0, 0)
    // must be gone and the new start repeated at the end.
    ASSERT_EQ(out.GetVertexCount(), 5);
    EXPECT_EQ(out.GetStartPoint(), TPt<int>(1000, 1000));
    EXPECT_TRUE(out.IsClosed());
    // Counter-clockwise from the top right corner: to the top left first.
    EXPECT_EQ(out.GetVertex(1)->pt, TPt<int>(0, 1000));
    EXPECT_EQ(out.GetVertex(0)->GetKind(), MP_SEG_PLG);
    EXPECT_EQ(out.GetLastVertex()->GetKind(), MP_EXT);
}

// From (0, 0) the nearest end is (1000, 0), the back of the second chain, so that chain moves to
// the front and is turned. The search goes on from its new back, (2000, 0), where (4000, 0) is
// nearest, and the other chain is turned too.
TEST(MillFromOutline, ChainsAreTakenNearestFirstAndTurnedTowardsThePathSoFar)
{
    std::vector<MillOutline> chains = {
        {CPolyCrn(TPt<int>(5000, 0), false, false), CPolyCrn(TPt<int>(4000, 0), false, false)},
        {CPolyCrn(TPt<int>(2000, 0), false, false), CPolyCrn(TPt<int>(1000, 0), false, false)},
    };
    OrderChains(chains, TPt<int>(0, 0));
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0].front().Loc(), TPt<int>(1000, 0));
    EXPECT_EQ(chains[0].back().Loc(), TPt<int>(2000, 0));
    EXPECT_EQ(chains[1].front().Loc(), TPt<int>(4000, 0));

    // Reversing keeps an arc centre between its ends and turns its direction.
    MillOutline arc = {CPolyCrn(TPt<int>(10, 0), false, false), CPolyCrn(TPt<int>(0, 0), true, false),
                       CPolyCrn(TPt<int>(0, 10), false, false)};
    // The last corner is 10 from the target and the first about 22, so the outline is reversed.
    // The centre stays in the middle, but its counter-clockwise flag must flip or the arc would
    // bulge the other way.
    OrientOutlineTowards(arc, TPt<int>(0, 20));
    EXPECT_EQ(arc.front().Loc(), TPt<int>(0, 10));
    EXPECT_TRUE(arc[1].IsArc());
    EXPECT_TRUE(arc[1].IsCW());
}

// Being an outline item depends on the kind, not the content: an empty polygon counts as one, yet
// building from it fails because it has no corners to follow.
TEST(MillFromOutline, OnlyOutlineItemsCount)
{
    std::vector<std::unique_ptr<CDbItem>> items;
    items.push_back(std::make_unique<CDbPoly>());
    CMillPath out;
    EXPECT_FALSE(BuildPathGeometry(Ptrs(items), 10, TPt<int>(), out));
    EXPECT_TRUE(IsOutlineItem(*items[0]));
    CDbMillPath mill(1, 0, 0);
    EXPECT_FALSE(IsOutlineItem(mill));
}

namespace {

// Sets up the environment that BuildMillPathFromSelection works from, since its arguments carry
// only the picked items and points and no target layer, tool or side.
class MillFromSelectionTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetUndoRecorder(&undo);
        m_table = NewTable();
        SetCurrentLayerTable(m_table);
        m_table->GetLayer(3)->Type = LT_NC;
        CreateMillingTag& m = GetDesignEnv().Milling;
        m.Layer = 3;
        // With no tool chosen and no tool table on layer 3, the build has to supply both; the test
        // looks for tool 1 at the end.
        m.Tool = -1;
        m.ConvArcs = 0;
        m.SkipSlots = 0;
        m.DblPath = 0;
        m.Length = 100;
        // The three settings from here on have different values, so one copied into the wrong
        // field of the path would be noticed.
        m.OverShoot = 777;
        m.PlungeLength = 500;
        m.PlungeAngle = 45000;
    }
    void TearDown() override
    {
        // These pointers are global, so they are reset before the base fixture ends and the next
        // test does not begin with this one's table.
        SetCurrentLayerTable(nullptr);
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    CLayerTable* m_table = nullptr;
};

}  // namespace

// The side point decides the direction of travel: the path is turned until the point lies on the
// side named by compSide. In the first case the point is left of a left-to-right line but right is
// wanted, so the path must end at (0, 0).
TEST_F(MillFromSelectionTest, TheSideChosenTurnsThePathAndOneUndoStepAddsIt)
{
    const struct {
        int compSide;  // 0 right, 1 left
        TPt<int> sidePoint;
        // Numbered differently from compSide: the path's compensation is 1 for left and 2 for
        // right.
        int wantSide;
        TPt<int> wantSecond;
    } cases[] = {
        // The point above a left-to-right line lies left of travel.
        {0, {500, 300}, 2, {0, 0}},
        {1, {500, 300}, 1, {1000, 0}},
        {0, {500, -300}, 2, {1000, 0}},
    };
    for (const auto& c : cases) {
        GetDesignEnv().Milling.CompSide = c.compSide;
        undo.frames.clear();
        CDbDraw draw(TPt<int>(0, 0), TPt<int>(1000, 0), 10);
        tagMILLFROMPICKS picks;
        // By itself this start would run the line from (0, 0); the first case shows that a given
        // side overrides it.
        picks.start = TPt<int>(-10, 0);
        picks.sideGiven = true;
        picks.side = c.sidePoint;
        CDbItem* made = BuildMillPathFromSelection({&draw}, picks);
        ASSERT_NE(made, nullptr);
        auto* mill = static_cast<CDbMillPath*>(made);
        EXPECT_EQ(mill->GetCompensation(), c.wantSide);
        EXPECT_EQ(MillPathOf(mill)->GetEndPoint(), c.wantSecond);
        EXPECT_EQ(mill->GetOvershoot(), 777);
        EXPECT_EQ(mill->GetPlungeLength(), 500);
        EXPECT_EQ(mill->GetPlungeAngle(), 45000);
        // The first case also makes a tool table, and still only one step is recorded.
        ASSERT_EQ(undo.frames.size(), 1u);
        EXPECT_EQ(undo.frames[0], "Create Mill");
    }
    // The layer had no table: one was made, with a new mill tool.
    CNCToolTable* tools = m_table->GetLayer(3)->GetNCToolTable();
    ASSERT_NE(tools, nullptr);
    EXPECT_NE(tools->FindTool(1), nullptr);
}

// Degenerate and extreme pieces must leave the build finishing with usable coordinates.
TEST(MillFromOutline, OutlinesFromFilesNeverDivideByZeroOverflowOrLoop)
{
    // Only 647 below the largest int, so the difference between two opposite corners, 4294966000,
    // does not fit in an int.
    const int big = 2147483000;
    std::vector<std::unique_ptr<CDbItem>> items;
    items.push_back(std::make_unique<CDbDraw>(TPt<int>(5, 5), TPt<int>(5, 5), 10));  // zero length
    items.push_back(std::make_unique<CDbDraw>(TPt<int>(-big, -big), TPt<int>(big, big), 10));
    items.push_back(std::make_unique<CDbDraw>(TPt<int>(big, big), TPt<int>(big, -big), 10));
    // Zero radius and a full circle.
    items.push_back(std::make_unique<CDbArc>(TPt<int>(7, 7), TPt<int>(7, 7), TPt<int>(7, 7), false, 10));
    items.push_back(std::make_unique<CDbArc>(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(1000, 0), true, 10));
    for (int gap : {0, 100, 2147483647}) {
        CMillPath out;
        // The result is ignored on purpose: the build may refuse such input, but it has to return.
        // The loop below rejects only the lowest int, which is what x86 gives when a double that
        // is out of range or not a number is converted.
        BuildPathGeometry(Ptrs(items), gap, TPt<int>(-big, big), out);
        for (int i = 0; i < out.GetVertexCount(); ++i) {
            const TPt<int> p = out.GetVertex(i)->pt;
            EXPECT_TRUE(p.x >= -2147483647 && p.y >= -2147483647) << gap;
        }
    }
}
