// Move Vertex: a draw's end with the draw that meets it, a polygon corner with the closing corner
// of a closed outline, and corners next to an arc refused.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "commands/add/MoveVertex.h"
#include "commands/edit/EditRun.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

class MoveVertexTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetAperture(10, new CApRound(100));
    }
    CDbItem* Draw(TPt<int> a, TPt<int> b)
    {
        EXPECT_TRUE(Layer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    // Closing appends a corner equal to the first, so four corners given become five in the
    // outline. The local poly ends with this function; the pointer returned is the layer's last
    // item, not the local one.
    CDbItem* Poly(std::initializer_list<CPolyCrn> corners, bool closed)
    {
        CPolygon p;
        for (const CPolyCrn& c : corners)
            p.AddCrn(c);
        if (closed)
            p.Close(true);
        p.SetFlagBits(POLY_RASTER, closed);
        CDbPoly poly(p);
        poly.SetDCode(10);
        EXPECT_TRUE(Layer(0)->AddItem(&poly, SLOT_INDEXED, false, false));
        return Layer(0)->GetLastItem();
    }
    // The item must be a polygon, as the cast is unchecked. The closing corner is listed too, so a
    // closed square gives five points.
    static std::vector<TPt<int>> Corners(CDbItem* item)
    {
        std::vector<TPt<int>> out;
        const CPolygon* p = static_cast<CDbPoly*>(item)->GetOutline();
        for (int i = 0; i < p->GetCount(); ++i)
            out.push_back(p->GetCrn(i).Loc());
        return out;
    }
};

}  // namespace

TEST_F(MoveVertexTest, ADrawEndTakesTheFirstDrawThatMeetsItAlong)
{
    CDbItem* a = Draw({0, 0}, {100, 0});
    Draw({100, 0}, {100, 100});
    Draw({200, 0}, {100, 0});  // a second one meeting there stays
    tagVERTEXPICK pick;
    // The point is 10 by 5 units off the end (100, 0) and far from the start, so the end is
    // picked.
    ASSERT_TRUE(PickDrawVertex(*a, {90, 5}, pick));
    EXPECT_TRUE(pick.atEnd);
    ASSERT_NE(nullptr, pick.second);
    // Anchors are the ends that stay put: the start of the picked draw and the far end of the draw
    // that moves with it.
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {100, 100}}), pick.anchors);
    ASSERT_TRUE(MoveVertexTo(pick, {150, 50}));
    EXPECT_EQ("Move Vertex", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(TPt<int>(150, 50), static_cast<CDbDraw*>(Layer(0)->GetItem(0))->GetEnd());
    EXPECT_EQ(TPt<int>(150, 50), static_cast<CDbDraw*>(Layer(0)->GetItem(1))->GetStart());
    EXPECT_EQ(TPt<int>(100, 0), static_cast<CDbDraw*>(Layer(0)->GetItem(2))->GetEnd());
}

TEST_F(MoveVertexTest, TheFirstCornerOfAClosedOutlineMovesTheClosingCornerAndOfAPolylineOnlyItself)
{
    struct Case {
        bool closed;
        std::vector<TPt<int>> expected;
    };
    for (const Case& c : {Case{true, {{-50, -50}, {1000, 0}, {1000, 1000}, {0, 1000}, {-50, -50}}},
                          Case{false, {{-50, -50}, {1000, 0}, {1000, 1000}, {0, 1000}}}}) {
        // Leaves the second case with a single polygon on the layer, which the count of one below
        // relies on.
        Layer(0)->Clear(false);
        CDbItem* p = Poly({CPolyCrn(0, 0, false, false), CPolyCrn(1000, 0, false, false), CPolyCrn(1000, 1000, false, false), CPolyCrn(0, 1000, false, false)}, c.closed);
        tagVERTEXPICK pick;
        ASSERT_TRUE(PickPolygonVertex(*p, {10, 10}, pick));
        EXPECT_EQ(0, pick.corner);
        // The first corner of the closed outline has neighbours on both sides, (1000, 0) and (0,
        // 1000); in the open polyline it has just (1000, 0).
        EXPECT_EQ(c.closed ? 2u : 1u, pick.anchors.size());
        ASSERT_TRUE(MoveVertexTo(pick, {-50, -50}));
        // Moving the corner must replace the polygon, not leave the old one beside a new one.
        ASSERT_EQ(1u, LiveItemsOf(*Layer(0)).size());
        EXPECT_EQ(c.expected, Corners(LiveItemsOf(*Layer(0)).front())) << c.closed;
    }
}

TEST_F(MoveVertexTest, ACornerNextToAnArcIsRefused)
{
    // Corner 1 at (500, 0) carries the arc flag, which makes corner 2 at (1000, 0) an arc's end.
    // Corner 3 has only corner 2 beside it, because the polyline is open.
    CDbItem* p = Poly({CPolyCrn(0, 0, false, false), CPolyCrn(500, 0, true, false), CPolyCrn(1000, 0, false, false), CPolyCrn(1000, 1000, false, false)},
                      false);
    tagVERTEXPICK pick;
    EXPECT_FALSE(PickPolygonVertex(*p, {990, 10}, pick));
    EXPECT_TRUE(pick.arcEnd);
    // The same pick is used again after a refusal, so a successful call has to fill it afresh.
    EXPECT_TRUE(PickPolygonVertex(*p, {990, 990}, pick));
    EXPECT_EQ(3, pick.corner);
}
