// The gap ends a tab keeps, and the gap data of cut tabs, under every move of a mill path; where
// a tab placed at an open path's end is listed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NcLayerFixture.h"
#include "core/Transform.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "platform/UiPort.h"

namespace {

constexpr int kGapMovesTool = 317500;  // 0.125 inch

class MillGapMovesTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        AddBreakTabs(*m_table);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        NcLayerTest::TearDown();
    }
    CMillPath Path(const std::vector<TPt<int>>& pts)
    {
        CMillPath p;
        for (size_t i = 1; i < pts.size(); ++i)
            p.AppendLine(pts[i - 1], pts[i]);
        p.SetDesign(m_table);
        return p;
    }
    CLayerTable* m_table = nullptr;
};

const CMPTab* GapMovesTab(const CMillPath& p, const char* name)
{
    for (int i = 0; i < p.GetVertexCount(); ++i)
        if (p.GetVertex(i)->IsTab() && p.GetVertex(i)->tabName == StringId(name))
            return static_cast<const CMPTab*>(p.GetVertex(i));
    return nullptr;
}

bool GapMovesHas(const CMillPath& p, int kind, const TPt<int>& pt)
{
    for (int i = 0; i < p.GetVertexCount(); ++i)
        if (p.GetVertex(i)->GetKind() == kind && p.GetVertex(i)->pt == pt)
            return true;
    return false;
}

std::string GapMovesListing(const CMillPath& p)
{
    std::string s;
    for (int i = 0; i < p.GetVertexCount(); ++i) {
        const CMPVtx* v = p.GetVertex(i);
        s += std::to_string(v->GetKind()) + "(" + std::to_string(v->pt.x) + "," + std::to_string(v->pt.y) + ") ";
    }
    return s;
}

struct GapMoveCase {
    const char* name;
    std::function<CMillPath(const CMillPath&)> move;
    std::function<TPt<int>(const TPt<int>&)> map;
    // A mirror runs the path backwards: the gap's ends change places.
    bool reversed;
};

// A copy of the path moved in place by op.
std::function<CMillPath(const CMillPath&)> MovedBy(std::function<void(CMillPath&)> op)
{
    return [op](const CMillPath& p) {
        CMillPath q(p);
        op(q);
        return q;
    };
}

GapMoveCase OffsetCase(const TPt<int>& d)
{
    return {"offset", MovedBy([d](CMillPath& q) { q.Offset(d); }),
            [d](const TPt<int>& p) { return TPt<int>(p.x + d.x, p.y + d.y); }, false};
}

GapMoveCase PlacedCopyCase(const CTransform& placed)
{
    return {"placed copy", [placed](const CMillPath& p) { return CMillPath(p, TPt<int>(), &placed); },
            [placed](const TPt<int>& p) { return placed.Apply(p); }, false};
}

}  // namespace

TEST_F(MillGapMovesTest, GapEndsGoWithEveryMoveOfThePath)
{
    // A variable tab over the middle of the first segment, a fixed tab without stored ends on the riser.
    const TPt<int> q1(1000000, 0), q2(3000000, 0), mid(2000000, 0), riser(4000000, 1000000);
    CMillPath source = Path({{0, 0}, {4000000, 0}, {4000000, 2000000}});
    ASSERT_TRUE(source.AddVariableTab(q1, q2, StringId("Var"), kGapMovesTool));
    source.InsertAt(source.GetVertexCount() - 1, new CMPTab(riser, StringId("Break")));
    const CMillTab* fixed = m_table->FindMillTab(StringId("Break"));
    ASSERT_NE(fixed, nullptr);

    const TPt<int> d(300000, -700000);
    const TPt<int> pivot(1000000, 1000000);
    const CTransform placed(TPt<int>(5000000, 1000000), 90000, true, false);
    const std::vector<GapMoveCase> cases = {
        {"unmoved", [](const CMillPath& p) { return CMillPath(p); }, [](const TPt<int>& p) { return p; }, false},
        OffsetCase(d),
        {"scale",
         MovedBy([](CMillPath& q) { q.Scale(2.0, 1.5); }),
         [](const TPt<int>& p) { return TPt<int>(p.x * 2, p.y * 3 / 2); }, false},
        {"rotate",
         MovedBy([pivot](CMillPath& q) { q.Rotate(90000, pivot); }),
         [pivot](const TPt<int>& p) { return RotatePointAbout(p, pivot, 90000); }, false},
        {"mirror",
         MovedBy([](CMillPath& q) { q.Mirror(TPt<int>(500000, 0)); }),
         [](const TPt<int>& p) { return TPt<int>(1000000 - p.x, p.y); }, true},
        {"moved copy", [d](const CMillPath& p) { return CMillPath(p, d, nullptr); },
         [d](const TPt<int>& p) { return TPt<int>(p.x + d.x, p.y + d.y); }, false},
        PlacedCopyCase(placed),
    };
    for (const GapMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMillPath moved = c.move(source);
        moved.SetDesign(m_table);
        const TPt<int> first = c.map(c.reversed ? q2 : q1), last = c.map(c.reversed ? q1 : q2);

        const CMPTab* var = GapMovesTab(moved, "Var");
        ASSERT_NE(var, nullptr);
        EXPECT_EQ(var->tabStart, first);
        EXPECT_EQ(var->tabEnd, last);
        // A tab without stored ends keeps none.
        const CMPTab* bare = GapMovesTab(moved, "Break");
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->pt, c.map(riser));
        EXPECT_EQ(bare->tabStart, TPt<int>());
        EXPECT_EQ(bare->tabEnd, TPt<int>());

        // The moved gap still blocks a tab inside it.
        EXPECT_FALSE(moved.CheckTabPlacement(c.map(mid), *fixed, kGapMovesTool, false));

        CMillPath cut(moved);
        ASSERT_TRUE(cut.ExpandTabs(kGapMovesTool, 0)) << GapMovesListing(cut);
        EXPECT_TRUE(GapMovesHas(cut, MP_EXT, first)) << GapMovesListing(cut);
        EXPECT_TRUE(GapMovesHas(cut, MP_SEG_PLG, last)) << GapMovesListing(cut);
        EXPECT_EQ(cut.GetPlungeCount(), 3) << GapMovesListing(cut);
    }
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(MillGapMovesTest, CutGapDataGoesWithEveryMoveOfThePath)
{
    CMillPath cut = Path({{0, 0}, {2000000, 0}});
    ASSERT_TRUE(cut.AddTab(TPt<int>(1000000, 0), StringId("Break"), kGapMovesTool));
    ASSERT_TRUE(cut.ExpandTabs(kGapMovesTool, 0));
    const int use = cut.FirstTabUse();
    TPt<int> tab, gs, ge;
    ASSERT_TRUE(cut.GetTabUsePoints(use, tab, gs, ge));
    ASSERT_NE(gs, ge);

    const TPt<int> d(-400000, 250000);
    const CTransform placed(TPt<int>(-3000000, 0), 180000, false, true);
    const std::vector<GapMoveCase> cases = {
        OffsetCase(d),
        {"scale",
         MovedBy([](CMillPath& q) { q.Scale(0.5, 2.0); }),
         [](const TPt<int>& p) { return TPt<int>(p.x / 2, p.y * 2); }, false},
        {"rotate",
         MovedBy([](CMillPath& q) { q.Rotate(-90000, TPt<int>()); }),
         [](const TPt<int>& p) { return TPt<int>(p.y, -p.x); }, false},
        PlacedCopyCase(placed),
    };
    for (const GapMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMillPath moved = c.move(cut);
        TPt<int> mt, ms, me;
        ASSERT_TRUE(moved.GetTabUsePoints(use, mt, ms, me));
        EXPECT_EQ(mt, c.map(tab));
        EXPECT_EQ(ms, c.map(gs));
        EXPECT_EQ(me, c.map(ge));
        // The gap's area is where the path now is, not spread back to where it was.
        TRct<int> r;
        STRID name = 0;
        ASSERT_EQ(moved.GetTabUseRect(use, r, name, 0), 2);
        EXPECT_TRUE(r.Contains(c.map(tab)));
        EXPECT_FALSE(r.Contains(tab));
    }
}

TEST_F(MillGapMovesTest, ATabAtAPathsLastVertexIsListedOnTheSegmentItStandsOn)
{
    struct EndCase {
        const char* name;
        std::vector<std::vector<TPt<int>>> strokes;
        // A tab placed first on the first segment, then the one picked at the last vertex.
        TPt<int> first;
        TPt<int> pick;
        // Kinds and points after both placements (5 is a tab).
        const char* want;
    };
    const std::vector<EndCase> cases = {
        // Closed: the last vertex is the start, so the tab goes first on the first segment.
        {"closed square",
         {{{0, 0}, {2000000, 0}, {2000000, 2000000}, {0, 2000000}, {0, 0}}},
         {1000000, 0},
         {0, 0},
         "0(0,0) 5(0,0) 5(1000000,0) 2(2000000,0) 2(2000000,2000000) 2(0,2000000) 4(0,0) "},
        // Open, two strokes meeting: the gap spans the meeting point and the tab goes at the start
        // of the short last stroke, not ahead of the tab on the first segment.
        {"open strokes",
         {{{0, 0}, {1000000, 0}}, {{1000000, 0}, {1000000, 200000}}},
         {300000, 0},
         {1000000, 200000},
         "0(0,0) 5(300000,0) 4(1000000,0) 0(1000000,0) 5(1000000,0) 4(1000000,200000) "},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMillPath p;
        p.SetDesign(m_table);
        // Each stroke on its own, even where it starts at the last one's end.
        for (const auto& stroke : c.strokes) {
            p.AddTail(new CMPSegPlg(stroke.front()));
            for (size_t i = 1; i + 1 < stroke.size(); ++i)
                p.AddTail(new CMPSeg(stroke[i]));
            p.AddTail(new CMPExt(stroke.back()));
        }
        p.RecalcExtents();
        ASSERT_TRUE(p.AddTab(c.first, StringId("Break"), kGapMovesTool)) << GapMovesListing(p);
        ASSERT_TRUE(p.AddTab(c.pick, StringId("Break"), kGapMovesTool)) << GapMovesListing(p);
        EXPECT_EQ(GapMovesListing(p), c.want);
    }
}
