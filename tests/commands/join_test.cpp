// Join of two draws: Normal trims or extends both to their crossing (colinear ones meet at the
// mean of their ends), Chamfer cuts the corner with a draw of the size, Fillet rounds it with an
// arc of the size; refusals change nothing. The dialog and the mill-path hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "commands/add/Join.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

class JoinTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        Apertures().SetShape(11, ApShapeRound, 500, 500, 0, -1);
        HeadlessUiPort().Clear();
    }
    CDbItem* Draw(TPt<int> a, TPt<int> b, int dcode = 10)
    {
        EXPECT_TRUE(Layer(0)->AddDraw(a, b, dcode, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    std::vector<const CDbItem*> Items(int type)
    {
        std::vector<const CDbItem*> out;
        for (int64_t i = 0; i < Layer(0)->GetSlotCount(); ++i) {
            CItemSlot* s = Layer(0)->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == type)
                out.push_back(s->item);
        }
        return out;
    }
    static TLine<int> Seg(const CDbItem* d)
    {
        const auto* draw = static_cast<const CDbDraw*>(d);
        return TLine<int>(draw->GetStart(), draw->GetEnd());
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
};

}  // namespace

TEST_F(JoinTest, NormalTrimsCrossingDrawsToTheirPickSide)
{
    JoinSettings() = tagJOINSETTINGS();
    CDbItem* a = Draw({-5000, 0}, {10000, 0});
    CDbItem* b = Draw({0, -5000}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {10000, 0}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({0, 0}, {0, 10000}));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Join");
}

TEST_F(JoinTest, NormalExtendsDrawsThatDoNotReach)
{
    JoinSettings() = tagJOINSETTINGS();
    CDbItem* a = Draw({1000, 0}, {10000, 0});
    CDbItem* b = Draw({0, 2000}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {10000, 0}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({0, 0}, {0, 10000}));
}

TEST_F(JoinTest, ColinearDrawsMeetAtTheMeanInNormalModeOnly)
{
    struct Case {
        int mode;
        bool joined;
    } cases[] = {{kJoinNormal, true}, {kJoinChamfer, false}, {kJoinFillet, false}};
    for (const Case& c : cases) {
        for (const CDbItem* d : Items(ITEM_DRAW))
            Layer(0)->DeleteItem(const_cast<CDbItem*>(d), false, false, true);
        JoinSettings().mode = c.mode;
        SetJoinCaptionByMode();
        HeadlessUiPort().Clear();
        CDbItem* a = Draw({0, 0}, {4000, 0});
        CDbItem* b = Draw({6000, 0}, {10001, 0});
        EXPECT_EQ(JoinItems(*a, *b, {1000, 0}, {9000, 0}), c.joined) << c.mode;
        const auto draws = Items(ITEM_DRAW);
        ASSERT_EQ(draws.size(), 2u);
        if (c.joined) {
            EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {5000, 0}));
            EXPECT_EQ(Seg(draws[1]), TLine<int>({5000, 0}, {10001, 0}));
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{"Lines are parallel."});
            EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption,
                      c.mode == kJoinChamfer ? "Join(Chamfer)" : "Join(Fillet)");
            EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {4000, 0}));
        }
    }
}

TEST_F(JoinTest, RightAngleFilletCutsBackByItsRadiusWithACounterClockwiseQuarterArc)
{
    JoinSettings() = tagJOINSETTINGS{kJoinFillet, 0, 2000};
    CDbItem* a = Draw({0, 10000}, {0, 0});
    CDbItem* b = Draw({0, 0}, {10000, 0});
    ASSERT_TRUE(JoinItems(*a, *b, {0, 8000}, {8000, 0}));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 10000}, {0, 2000}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({2000, 0}, {10000, 0}));
    const auto arcs = Items(ITEM_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    const auto* arc = static_cast<const CDbArc*>(arcs[0]);
    EXPECT_EQ(arc->GetCentre(), TPt<int>(2000, 2000));
    EXPECT_EQ(arc->GetDCodeValue(), 10);
    EXPECT_FALSE(arc->IsClockwise());
    EXPECT_EQ(arc->GetStart(), TPt<int>(0, 2000));
    EXPECT_EQ(arc->GetEnd(), TPt<int>(2000, 0));
}

TEST_F(JoinTest, RightAngleChamferCutsAtSizeOverRootTwo)
{
    JoinSettings() = tagJOINSETTINGS{kJoinChamfer, 0, 2000};
    CDbItem* a = Draw({10000, 0}, {0, 0}, 11);
    CDbItem* b = Draw({0, 0}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 3u);
    const int cut = static_cast<int>(std::lround(2000 / std::sqrt(2.0)));
    EXPECT_EQ(Seg(draws[0]).p2, TPt<int>(cut, 0));
    EXPECT_EQ(Seg(draws[1]).p1, TPt<int>(0, cut));
    const TLine<int> chamfer = Seg(draws[2]);
    EXPECT_NEAR(std::hypot(chamfer.p2.x - chamfer.p1.x, chamfer.p2.y - chamfer.p1.y), 2000, 2);
    EXPECT_EQ(draws[2]->GetDCodeValue(), 11);
}

TEST_F(JoinTest, TooLargeAFilletChangesNothing)
{
    JoinSettings() = tagJOINSETTINGS{kJoinFillet, 0, 20000};
    SetJoinCaptionByMode();
    CDbItem* a = Draw({10000, 0}, {0, 0});
    CDbItem* b = Draw({0, 0}, {0, 10000});
    const int undo = GetUndoCount();
    EXPECT_FALSE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Line too small for dOffset!", "Unable to determine fillet."}));
    EXPECT_EQ(Seg(Items(ITEM_DRAW)[0]), TLine<int>({10000, 0}, {0, 0}));
    EXPECT_TRUE(Items(ITEM_ARC).empty());
    EXPECT_EQ(GetUndoCount(), undo);
}

TEST_F(JoinTest, TrimSecondOnlyLeavesTheFirstItem)
{
    JoinSettings() = tagJOINSETTINGS{kJoinNormal, 1, 0};
    CDbItem* a = Draw({-5000, 0}, {10000, 0});
    CDbItem* b = Draw({0, 3000}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({-5000, 0}, {10000, 0}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({0, 0}, {0, 10000}));
}

TEST_F(JoinTest, DialogKeepsTheTrimChoiceOnlyForNormal)
{
    tagJOINSETTINGS s;
    CJoinDialog dlg(s);
    EXPECT_TRUE(dlg.TrimEnabled());
    EXPECT_FALSE(dlg.SizeEnabled());
    dlg.trimSecondOnly = true;
    dlg.mode = kJoinFillet;
    EXPECT_FALSE(dlg.TrimEnabled());
    EXPECT_TRUE(dlg.SizeEnabled());
    EXPECT_EQ(dlg.Accept().trimSecondOnly, 0);
    EXPECT_EQ(dlg.Accept().mode, kJoinFillet);
    EXPECT_EQ(dlg.Accept().size, 25400);
    dlg.mode = kJoinNormal;
    EXPECT_EQ(dlg.Accept().trimSecondOnly, 1);
    dlg.mode = 7;
    EXPECT_EQ(dlg.Accept().mode, kJoinNormal);
}

TEST_F(JoinTest, RefusalsNameTheirReason)
{
    CDbItem* a = Draw({0, 0}, {1000, 0});
    ASSERT_TRUE(Layer(1)->AddDraw({0, 0}, {0, 1000}, 10, 0, 0, 0, false));
    CDbItem* other = Layer(1)->GetLastItem();
    JoinSettings() = tagJOINSETTINGS();
    EXPECT_FALSE(JoinItems(*a, *other, {500, 0}, {0, 500}));
    ASSERT_TRUE(Layer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    CDbItem* flash = Layer(0)->GetLastItem();
    EXPECT_FALSE(JoinItems(*a, *flash, {500, 0}, {0, 0}));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Unless trimming only the second item, both items must be on the same layer.",
                                        "Invalid data type for join."}));
}

namespace {

class JoinArcTest : public JoinTest {
protected:
    CDbItem* Arc(TPt<int> start, TPt<int> centre, TPt<int> end, bool cw, int dcode = 10)
    {
        EXPECT_TRUE(Layer(0)->AddArc(start, centre, end, cw, dcode, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    static const CDbArc* AsArc(const CDbItem* i) { return static_cast<const CDbArc*>(i); }
    static double FromCentre(const TPt<int>& p, const TPt<int>& c)
    {
        return std::hypot(double(p.x) - c.x, double(p.y) - c.y);
    }
};

}  // namespace

TEST_F(JoinArcTest, NormalTrimsADrawAndAnArcToTheirCrossing)
{
    // A quarter circle of radius 10,000 about the origin from (10000, 0) to (0, 10000), and a draw
    // along y = 6,000 across it.
    JoinSettings() = tagJOINSETTINGS{kJoinNormal, 0, 0};
    CDbItem* arc = Arc({10000, 0}, {0, 0}, {0, 10000}, false);
    CDbItem* draw = Draw({0, 6000}, {12000, 6000});
    ASSERT_TRUE(JoinItems(*arc, *draw, {9800, 2000}, {2000, 6000}));
    const auto draws = Items(ITEM_DRAW);
    const auto arcs = Items(ITEM_ARC);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(arcs.size(), 1u);
    // The crossing (8000, 6000): the draw keeps its picked left part, the arc its lower part.
    EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 6000}, {8000, 6000}));
    EXPECT_EQ(AsArc(arcs[0])->GetStart(), TPt<int>(10000, 0));
    EXPECT_EQ(AsArc(arcs[0])->GetEnd(), TPt<int>(8000, 6000));
    EXPECT_EQ(AsArc(arcs[0])->GetCentre(), TPt<int>(0, 0));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Join");
}

TEST_F(JoinArcTest, FilletOfADrawAndAnArcTouchesBothAtTheRadius)
{
    JoinSettings() = tagJOINSETTINGS{kJoinFillet, 0, 1000};
    CDbItem* draw = Draw({0, 6000}, {8000, 6000});
    CDbItem* arc = Arc({10000, 0}, {0, 0}, {8000, 6000}, false);
    ASSERT_TRUE(JoinItems(*draw, *arc, {2000, 6000}, {9800, 2000}));
    const auto arcs = Items(ITEM_ARC);
    ASSERT_EQ(arcs.size(), 2u);
    const CDbArc* fillet = AsArc(arcs[0])->GetCentre() == TPt<int>(0, 0) ? AsArc(arcs[1]) : AsArc(arcs[0]);
    const CDbArc* cut = fillet == AsArc(arcs[0]) ? AsArc(arcs[1]) : AsArc(arcs[0]);
    EXPECT_NEAR(FromCentre(fillet->GetStart(), fillet->GetCentre()), 1000, 2);
    EXPECT_NEAR(FromCentre(fillet->GetEnd(), fillet->GetCentre()), 1000, 2);
    // Tangent to the line: its centre 1,000 below it; tangent to the circle: 9,000 from its centre.
    EXPECT_NEAR(fillet->GetCentre().y, 5000, 2);
    EXPECT_NEAR(FromCentre(fillet->GetCentre(), {0, 0}), 9000, 2);
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(Seg(draws[0]).p2, fillet->GetStart());
    EXPECT_TRUE(cut->GetStart() == fillet->GetEnd() || cut->GetEnd() == fillet->GetEnd());
}

TEST_F(JoinArcTest, ChamferOfTwoArcsCutsAtHalfTheSizeFromTheirMeeting)
{
    JoinSettings() = tagJOINSETTINGS{kJoinChamfer, 0, 2000};
    // Two quarter circles touching at (10000, 0).
    CDbItem* a = Arc({0, 10000}, {0, 0}, {10000, 0}, true);
    CDbItem* b = Arc({10000, 0}, {20000, 0}, {20000, 10000}, true);
    ASSERT_TRUE(JoinItems(*a, *b, {7071, 7071}, {12929, 7071}));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 1u);
    const TLine<int> chamfer = Seg(draws[0]);
    EXPECT_NEAR(FromCentre(chamfer.p1, {10000, 0}), 1000, 2);
    EXPECT_NEAR(FromCentre(chamfer.p2, {10000, 0}), 1000, 2);
    EXPECT_NEAR(FromCentre(chamfer.p1, {0, 0}), 10000, 2);
    EXPECT_NEAR(FromCentre(chamfer.p2, {20000, 0}), 10000, 2);
    const auto arcs = Items(ITEM_ARC);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(AsArc(arcs[0])->GetEnd(), chamfer.p1);
    EXPECT_EQ(AsArc(arcs[1])->GetStart(), chamfer.p2);
}

TEST_F(JoinArcTest, RefusalsOfArcsThatCannotMeet)
{
    JoinSettings() = tagJOINSETTINGS{kJoinNormal, 0, 0};
    CDbItem* arc = Arc({1000, 0}, {0, 0}, {0, 1000}, false);
    CDbItem* far = Draw({0, 50000}, {1000, 50000});
    CDbItem* other = Arc({51000, 0}, {50000, 0}, {50000, 1000}, false);
    EXPECT_FALSE(JoinItems(*far, *arc, {500, 50000}, {700, 700}));
    EXPECT_FALSE(JoinItems(*arc, *other, {700, 700}, {50700, 700}));
    CDbPoly filled(0, 0, 1000, 1000);
    filled.SetRaster(true);
    ASSERT_TRUE(Layer(0)->AddItem(&filled, 0, false, false));
    EXPECT_FALSE(JoinItems(*arc, *Layer(0)->GetLastItem(), {700, 700}, {0, 500}));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Line and arc do not intersect.", "Arcs do not intersect.",
                                        "Can not join to a raster polygon."}));
    EXPECT_EQ(AsArc(arc)->GetEnd(), TPt<int>(0, 1000));
}

namespace {

class JoinPolylineTest : public JoinArcTest {
protected:
    // An open polyline through the corners (plain ones), not filled.
    CDbItem* Polyline(std::vector<TPt<int>> corners, int dcode = 10)
    {
        CPolygon outline;
        for (const TPt<int>& c : corners)
            outline.AddCrn(c);
        outline.SetFlagBits(POLY_POSITIVE, false);
        outline.SetFlagBits(POLY_CLOSED, false);
        CDbPoly poly(outline);
        poly.SetDCode(dcode);
        EXPECT_TRUE(Layer(0)->AddItem(&poly, 0, false, false));
        return Layer(0)->GetLastItem();
    }
    static std::vector<TPt<int>> Corners(const CDbItem* item)
    {
        std::vector<TPt<int>> out;
        for (const CPolyCrn& c : static_cast<const CDbPoly*>(item)->GetOutline()->GetCrns())
            out.push_back(c.Loc());
        return out;
    }
};

}  // namespace

TEST_F(JoinPolylineTest, NormalMovesThePolylinesEndVertexToTheCrossing)
{
    JoinSettings() = tagJOINSETTINGS{kJoinNormal, 0, 0};
    // The polyline's last edge runs up towards the draw at y = 10,000 and stops short of it.
    CDbItem* polyline = Polyline({{0, 0}, {5000, 0}, {5000, 8000}});
    CDbItem* draw = Draw({0, 10000}, {10000, 10000});
    ASSERT_TRUE(CanJoinItem(*polyline));
    ASSERT_TRUE(JoinItems(*draw, *polyline, {8000, 10000}, {5000, 6000})) << ::testing::PrintToString(Messages());
    const auto polys = Items(ITEM_POLY);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(Corners(polys[0]), (std::vector<TPt<int>>{{0, 0}, {5000, 0}, {5000, 10000}}));
    // The draw keeps the picked part right of the crossing.
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({5000, 10000}, {10000, 10000}));
}

TEST_F(JoinPolylineTest, FilletBetweenTwoPolylinesFirstEdges)
{
    JoinSettings() = tagJOINSETTINGS{kJoinFillet, 0, 1000};
    CDbItem* a = Polyline({{0, 0}, {0, 10000}, {-5000, 10000}});
    CDbItem* b = Polyline({{0, 0}, {10000, 0}, {10000, -5000}});
    ASSERT_TRUE(JoinItems(*a, *b, {0, 5000}, {5000, 0})) << ::testing::PrintToString(Messages());
    const auto polys = Items(ITEM_POLY);
    ASSERT_EQ(polys.size(), 2u);
    std::vector<std::vector<TPt<int>>> shapes = {Corners(polys[0]), Corners(polys[1])};
    std::sort(shapes.begin(), shapes.end(), [](const auto& x, const auto& y) { return x[1].x < y[1].x; });
    EXPECT_EQ(shapes[0].front(), TPt<int>(0, 1000));
    EXPECT_EQ(shapes[1].front(), TPt<int>(1000, 0));
    const auto arcs = Items(ITEM_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(AsArc(arcs[0])->GetCentre(), TPt<int>(1000, 1000));
}

TEST_F(JoinArcTest, TrimSecondOnlyMovesOnlyTheSecondPickedOfADrawAndAnArc)
{
    JoinSettings() = tagJOINSETTINGS{kJoinNormal, 1, 0};
    CDbItem* arc = Arc({10000, 0}, {0, 0}, {0, 10000}, false);
    CDbItem* draw = Draw({0, 6000}, {12000, 6000});
    ASSERT_TRUE(JoinItems(*arc, *draw, {9800, 2000}, {2000, 6000}));
    EXPECT_EQ(Seg(Items(ITEM_DRAW)[0]), TLine<int>({0, 6000}, {8000, 6000}));
    EXPECT_EQ(AsArc(Items(ITEM_ARC)[0])->GetEnd(), TPt<int>(0, 10000));  // first picked: kept

    // The other way round the arc is trimmed and the draw kept.
    CDbItem* arc2 = Arc({30000, 0}, {20000, 0}, {20000, 10000}, false);
    CDbItem* draw2 = Draw({20000, 6000}, {32000, 6000});
    ASSERT_TRUE(JoinItems(*draw2, *arc2, {22000, 6000}, {29800, 2000}));
    bool foundArc = false;
    for (const CDbItem* a : Items(ITEM_ARC))
        if (AsArc(a)->GetCentre() == TPt<int>(20000, 0)) {
            EXPECT_EQ(AsArc(a)->GetEnd(), TPt<int>(28000, 6000));
            foundArc = true;
        }
    EXPECT_TRUE(foundArc);
    bool foundDraw = false;
    for (const CDbItem* d : Items(ITEM_DRAW))
        if (Seg(d).p1 == TPt<int>(20000, 6000)) {
            EXPECT_EQ(Seg(d).p2, TPt<int>(32000, 6000));
            foundDraw = true;
        }
    EXPECT_TRUE(foundDraw);
}
