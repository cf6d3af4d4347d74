// Add Vertex on a real layer table: a draw split in two of its D-code, a corner inserted into
// the nearest straight edge of an outline (arc edges passed over), its fill and voids kept.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "commands/add/AddVertex.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

class AddVertexTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 2000, 2000, 0, -1));
        Layer(0)->Type = LT_TOP;
    }
    std::vector<CDbItem*> Items(int type)
    {
        std::vector<CDbItem*> out;
        Layer(0)->ResetBrowser(false);
        for (CDbItem* item = Layer(0)->BrowseNext(); item; item = Layer(0)->BrowseNext())
            if (item->GetType() == type)
                out.push_back(item);
        return out;
    }
};

}  // namespace

TEST_F(AddVertexTest, ADrawSplitsIntoTwoOfItsDcodeMeetingAtThePoint)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 10, 0, 0, 0, false));
    auto* draw = dynamic_cast<CDbDraw*>(Items(ITEM_DRAW).at(0));
    ASSERT_NE(draw, nullptr);
    TPt<int> a, b;
    GetDrawSegment(*draw, a, b);
    EXPECT_EQ(TPt<int>(1000, 0), b);
    ASSERT_TRUE(SplitDraw(*Layer(0), *draw, TPt<int>(400, 300)));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(2u, draws.size());
    for (CDbItem* d : draws)
        EXPECT_EQ(10, d->GetDCodeValue());
    auto* first = dynamic_cast<CDbDraw*>(draws[0]);
    auto* second = dynamic_cast<CDbDraw*>(draws[1]);
    EXPECT_EQ(TPt<int>(400, 300), first->GetEnd());
    EXPECT_EQ(TPt<int>(400, 300), second->GetStart());
    EXPECT_EQ(1, GetUndoCount());
    EXPECT_EQ("Add Vertex", GetUndoCaption(0));
    UndoLast(false);
    EXPECT_EQ(1u, Items(ITEM_DRAW).size());
}

TEST_F(AddVertexTest, ACornerGoesIntoTheNearestStraightEdge)
{
    // A square with its top side an arc bulging upwards.
    CPolygon outline;
    outline.AddCrn(TPt<int>(0, 0));
    outline.AddCrn(TPt<int>(1000, 0));
    outline.AddCrn(TPt<int>(1000, 1000));
    outline.AddCrn(TPt<int>(500, 1000), true, false);
    outline.AddCrn(TPt<int>(0, 1000));
    outline.Close(true);
    outline.SetFlagBits(POLY_POSITIVE, true);
    CDbPoly item(outline);
    item.SetDCode(10);
    ASSERT_TRUE(Layer(0)->AddItem(&item, SLOT_INDEXED, false, false));
    auto* poly = dynamic_cast<CDbPoly*>(Items(ITEM_POLY).at(0));
    ASSERT_NE(poly, nullptr);

    int k = -1;
    TPt<int> a, b;
    // Nearest the arc, but the arc is passed over: the right side is the nearest straight edge.
    ASSERT_TRUE(FindNearestPolyEdge(*poly, TPt<int>(900, 1100), k, a, b));
    EXPECT_EQ(TPt<int>(1000, 0), a);
    EXPECT_EQ(TPt<int>(1000, 1000), b);
    EXPECT_EQ(2, k);

    ASSERT_TRUE(InsertPolyCorner(*Layer(0), *poly, k, TPt<int>(1200, 500)));
    auto* changed = dynamic_cast<CDbPoly*>(Items(ITEM_POLY).at(0));
    ASSERT_NE(changed, nullptr);
    const CPolygon& now = *changed->GetOutline();
    EXPECT_EQ(TPt<int>(1200, 500), now.GetCrn(2).Loc());
    EXPECT_EQ(TPt<int>(1000, 1000), now.GetCrn(3).Loc());
    EXPECT_TRUE(now.IsPositive());
    EXPECT_TRUE(now.IsClosed());
    EXPECT_EQ("Add Vertex", GetUndoCaption(GetUndoCount() - 1));

    // A corner past the end is reported, nothing changes.
    EXPECT_FALSE(InsertPolyCorner(*Layer(0), *changed, 99, TPt<int>(0, 0)));
}
