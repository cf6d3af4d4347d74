// Add Polygon: the border traced through draws and arcs (gaps within the tolerance closed, wider
// ones refused naming where the trace stopped), the polygon built from a picked border or a drawn
// outline in one undo frame, and the NC refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "commands/add/AddPolygon.h"
#include "commands/edit/Undo.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

namespace {

// Each test lays draws or arcs on layer 0 with D10, runs the command and reads the outcome back
// from the layer's items, the undo list and the headless messages. The aperture table, the design
// settings and the outline state are shared globals, so SetUp puts them to known values before a
// test changes its own few.
class AddPolygonTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().CurrentDcode = 10;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().MacroRunning = 0;
        GetDesignEnv().ApPour = tagAP_POUR();
        GetDesignEnv().ApPour.FillMethod = 0;
        GetDesignEnv().ApPour.MinimumSize = 100;
        // Drops a half-drawn outline left by an earlier test, whose corners would otherwise count
        // towards the next one.
        AddPolygonDrawState() = tagADDPOLYGONDRAW();
        HeadlessUiPort().Clear();
    }
    CDbItem* Draw(TPt<int> a, TPt<int> b)
    {
        // EXPECT and not ASSERT, because ASSERT needs a function returning void and this one
        // returns the item.
        EXPECT_TRUE(Layer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    // A square of four draws whose corners miss by the gap.
    CDbItem* Square(int gap)
    {
        // Only two corners take the gap: the second draw starts at x = 100000 + gap and the last
        // one stops at y = gap. The other two corners meet exactly.
        CDbItem* first = Draw({0, 0}, {100000, 0});
        Draw({100000 + gap, 0}, {100000, 100000});
        Draw({100000, 100000}, {0, 100000});
        Draw({0, 100000}, {0, gap});
        return first;
    }
    std::vector<CDbItem*> Items(int type) const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_table->GetLayer(0)->GetSlotCount(); ++i) {
            CItemSlot* s = m_table->GetLayer(0)->GetSlot(i);
            // Slots without a live item are passed over, so deleted draws drop out of the count.
            if (s && s->HasLiveItem() && s->item->GetType() == type)
                out.push_back(s->item);
        }
        return out;
    }
    std::string LastMessage() const
    {
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
};

}  // namespace

TEST_F(AddPolygonTest, GapToleranceFollowsTheAperture)
{
    CDbItem* d = Draw({0, 0}, {1000, 0});
    EXPECT_EQ(BorderGapTolerance(*d), 1998);
    Apertures().SetShape(10, ApShapeRound, 0, 0, 0, -1);
    // The same draw answers differently once D10 is redefined, so the aperture is looked up at the
    // call. Size 1000 gives 1998, and size zero still leaves a usable 2540.
    EXPECT_EQ(BorderGapTolerance(*d), 2540);
}

TEST_F(AddPolygonTest, BorderWithinTheToleranceClosesAndAWiderGapNamesStartAndStop)
{
    {
        CDbItem* first = Square(1500);
        std::vector<CDbItem*> used;
        auto outline = TraceBorder(*first, used);
        ASSERT_TRUE(outline.has_value());
        EXPECT_EQ(used.size(), 4u);
        EXPECT_EQ(outline->front().Loc(), TPt<int>(0, 0));
        // The last draw stops at (0, 1500), yet the outline ends exactly on its start: 1500 is
        // under the 1998 that D10 allows.
        EXPECT_EQ(outline->back().Loc(), TPt<int>(0, 0));
        EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    }
    // The first square has to go, or the next trace would meet its draws on the same coordinates.
    // Items returns its own vector, so deleting inside the loop does not disturb the iteration.
    for (CDbItem* i : Items(ITEM_DRAW))
        Layer(0)->DeleteItem(i, false, false, false);
    CDbItem* first = Square(5000);
    std::vector<CDbItem*> used;
    EXPECT_FALSE(TraceBorder(*first, used).has_value());
    EXPECT_TRUE(used.empty());
    // The trace starts at (0, 0) and stops at (100000, 0), because the next draw begins 5000
    // further on. The start is named first.
    const std::string text = "Polygon not closed between " + FormatCoord(0) + "," + FormatCoord(0) + " and " +
                             FormatCoord(100000) + "," + FormatCoord(0);
    EXPECT_EQ(LastMessage(), text);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Add Polygon");
}

TEST_F(AddPolygonTest, PickedBorderBecomesOneRasterPolygonAndTheDrawsGo)
{
    CDbItem* first = Square(0);
    GetDesignEnv().ApPour.BorderSource = 1;
    ASSERT_TRUE(AddPolygonFromBorder(*first));
    EXPECT_TRUE(Items(ITEM_DRAW).empty());
    ASSERT_EQ(Items(ITEM_POLY).size(), 1u);
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(Items(ITEM_POLY)[0]);
    // The polygon follows the centre lines of the draws: 100000 squared is 1e10. Following their
    // outer edges would give 101000 squared, 2e8 more and far outside the tolerance.
    EXPECT_NEAR(list->GetFirstPoly()->Area(), 1e10, 1e6);
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Polygon");
    // One undo brings back the four draws and removes the polygon, so both changes must sit in the
    // same frame.
    UndoLast(false);
    EXPECT_EQ(Items(ITEM_DRAW).size(), 4u);
    EXPECT_TRUE(Items(ITEM_POLY).empty());
}

TEST_F(AddPolygonTest, DottedFillKeepsTheBorderDraws)
{
    CDbItem* first = Square(0);
    // These fields are set here because SetUp replaces the whole ApPour. D10 serves both as the
    // border's aperture and as the dot.
    GetDesignEnv().ApPour.FillType = 1;
    GetDesignEnv().ApPour.VectorPattern = 3;
    GetDesignEnv().ApPour.DotDcode = 10;
    GetDesignEnv().ApPour.RowSpacing = GetDesignEnv().ApPour.ColumnSpacing = 10000;
    ASSERT_TRUE(AddPolygonFromBorder(*first));
    EXPECT_EQ(Items(ITEM_DRAW).size(), 4u);
    EXPECT_FALSE(Items(ITEM_FLASH).empty());
}

TEST_F(AddPolygonTest, FullCircleArcMakesARoundPolygon)
{
    // An arc whose start equals its end is a full turn, here of radius 10000 about the origin.
    ASSERT_TRUE(Layer(0)->AddArc({10000, 0}, {0, 0}, {10000, 0}, false, 10, 0, 0, 0, false));
    CDbItem* arc = Layer(0)->GetLastItem();
    ASSERT_TRUE(AddPolygonFromBorder(*arc));
    ASSERT_EQ(Items(ITEM_POLY).size(), 1u);
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(Items(ITEM_POLY)[0]);
    // One percent leaves room for a circle made of chords, but not for the outer edge of the
    // aperture: radius 10500 would be about 10 percent too large.
    EXPECT_NEAR(list->GetFirstPoly()->Area(), M_PI * 1e8, 0.01 * M_PI * 1e8);
}

TEST_F(AddPolygonTest, DrawnOutlineClosesOnItsFirstPoint)
{
    EXPECT_FALSE(AddPolygonPoint({0, 0}));
    EXPECT_FALSE(AddPolygonPoint({50000, 0}));
    EXPECT_FALSE(AddPolygonPoint({50000, 0}));  // the same point again adds nothing
    EXPECT_FALSE(AddPolygonPoint({50000, 50000}));
    EXPECT_FALSE(AddPolygonPoint({0, 50000}));
    // Five points were entered but the repeated one is not stored. The closing point below returns
    // true, the earlier ones false.
    EXPECT_EQ(AddPolygonDrawState().corners.size(), 4u);
    EXPECT_TRUE(AddPolygonPoint({0, 0}));
    EXPECT_EQ(AddPolygonDrawState().step, 0);
    ASSERT_EQ(Items(ITEM_POLY).size(), 1u);
    EXPECT_EQ(Items(ITEM_POLY)[0]->GetExtents(), TRct<int>(0, 0, 50000, 50000));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Polygon");
    // Closing has already emptied the outline, so there is nothing left to cancel.
    EXPECT_FALSE(CancelAddPolygonPoints());
}

TEST_F(AddPolygonTest, NCLayersAreRefused)
{
    Layer(0)->Type = LT_NC;
    EXPECT_FALSE(AddPolygonPoint({0, 0}));
    EXPECT_FALSE(AddPolygonPoint({50000, 0}));
    EXPECT_FALSE(AddPolygonPoint({50000, 50000}));
    // Even the closing point returns false here: the outline is complete, but no polygon may be
    // built on an NC layer.
    EXPECT_FALSE(AddPolygonPoint({0, 0}));
    EXPECT_EQ(LastMessage(),
              "The active layer is an NC layer, polygons cannot be added to NC layers!\n\nChange the active layer.");
    EXPECT_TRUE(Items(ITEM_POLY).empty());
    GetDesignEnv().ApPour.DestLayer = 0;
    // True means refused, the opposite sense to AddPolygonPoint. With DestLayer naming layer 0 the
    // message speaks of the destination layer instead of the active one.
    EXPECT_TRUE(RefuseNCDestination());
    EXPECT_EQ(LastMessage(), "The destination layer is an NC layer, polygons cannot be added to NC layers!");
}
