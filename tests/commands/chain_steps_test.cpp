// The chain's geometry: the direction of the chain's end, the tangent snap and the tangent arc,
// the reference taken from the item that ends at a point, and which end of a mill path a step
// grows.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "commands/add/ChainSteps.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

TEST(ChainStepsTest, TheDirectionPointOfALineAndOfArcsInBothDirections)
{
    tagTANGENTREF line;
    line.valid = true;
    line.farPoint = TPt<int>(0, 0);
    line.joint = TPt<int>(100, 0);
    EXPECT_EQ(TPt<int>(0, 0), TangentDirectionPoint(line));

    // A counter-clockwise arc about the origin arriving at (100, 0) runs along +y there.
    tagTANGENTREF arc;
    arc.valid = true;
    arc.isArc = true;
    arc.centre = TPt<int>(0, 0);
    arc.joint = TPt<int>(100, 0);
    EXPECT_EQ(TPt<int>(100, -100), TangentDirectionPoint(arc));
    arc.cw = true;
    EXPECT_EQ(TPt<int>(100, 100), TangentDirectionPoint(arc));
}

TEST(ChainStepsTest, TheTangentSnapOfAStraightStep)
{
    tagTANGENTREF arc;
    arc.valid = true;
    arc.isArc = true;
    arc.centre = TPt<int>(0, 0);
    arc.joint = TPt<int>(100, 0);
    const struct {
        TPt<int> end;
        bool taken;
        TPt<int> snapped;
    } cases[] = {
        {{130, 50}, true, {100, 50}},  // onto the tangent line x = 100
        {{100, 0}, false, {100, 0}},  // on the joint
        {{150, -40}, false, {150, -40}},  // behind the joint
    };
    for (const auto& c : cases) {
        TPt<int> end = c.end;
        EXPECT_EQ(c.taken, TangentLineSnap(arc, arc.joint, end)) << c.end.x << "," << c.end.y;
        EXPECT_EQ(c.snapped, end);
    }
    // A line reference keeps the end.
    tagTANGENTREF line;
    line.valid = true;
    line.joint = TPt<int>(100, 0);
    TPt<int> end(130, 50);
    EXPECT_TRUE(TangentLineSnap(line, line.joint, end));
    EXPECT_EQ(TPt<int>(130, 50), end);
}

TEST(ChainStepsTest, TheTangentArcTurnsTowardsTheEnd)
{
    tagTANGENTREF line;
    line.valid = true;
    line.farPoint = TPt<int>(0, 0);
    line.joint = TPt<int>(100, 0);
    TPt<int> centre;
    bool cw = false;
    ASSERT_TRUE(TangentArcTo(line, line.joint, TPt<int>(200, 100), centre, cw));
    EXPECT_EQ(TPt<int>(100, 100), centre);
    EXPECT_FALSE(cw);
    ASSERT_TRUE(TangentArcTo(line, line.joint, TPt<int>(200, -100), centre, cw));
    EXPECT_EQ(TPt<int>(100, -100), centre);
    EXPECT_TRUE(cw);
    // An end on the tangent line, or no reference: no arc.
    EXPECT_FALSE(TangentArcTo(line, line.joint, TPt<int>(300, 0), centre, cw));
    EXPECT_FALSE(TangentArcTo(tagTANGENTREF(), line.joint, TPt<int>(200, 100), centre, cw));
}

TEST(ChainStepsTest, WhichEndOfAMillPathAStepGrows)
{
    const TPt<int> s(0, 0), e(1000, 0);
    const struct {
        TPt<int> p, q;
        bool atStart, reversed;
    } cases[] = {
        {{1000, 0}, {2000, 0}, false, false},  // from the end
        {{-500, 0}, {0, 0}, true, false},  // onto the start
        {{2000, 0}, {1000, 0}, false, true},  // onto the end
        {{0, 0}, {-500, 0}, true, true},  // from the start
        {{1100, 0}, {3000, 0}, false, false},  // nearest the end
        {{3000, 0}, {1100, 0}, false, true},  {{-100, 0}, {-3000, 0}, true, true},  // nearest the start
        {{-3000, 0}, {-100, 0}, true, false},
    };
    for (const auto& c : cases) {
        bool atStart = false, reversed = false;
        ASSERT_TRUE(ChooseMillPathEnd(c.p, c.q, s, e, atStart, reversed)) << c.p.x << " " << c.q.x;
        EXPECT_EQ(c.atStart, atStart) << c.p.x << " " << c.q.x;
        EXPECT_EQ(c.reversed, reversed) << c.p.x << " " << c.q.x;
    }
    bool atStart = false, reversed = false;
    EXPECT_FALSE(ChooseMillPathEnd(TPt<int>(0, 0), TPt<int>(5, 5), s, s, atStart, reversed));
}

// An arc corner list: corners A, C, B with C the centre of an arc.
TEST(ChainStepsTest, TheLastEdgeOfACornerListAndOfAnOutline)
{
    CPolygon arc;
    arc.AddCrn(TPt<int>(1000, 0));
    arc.AddCrn(TPt<int>(0, 0), true, false);
    arc.AddCrn(TPt<int>(0, 1000));
    // The closed flag does not matter to the corner list.
    arc.SetFlagBits(POLY_CLOSED, true);
    tagTANGENTREF ref;
    ASSERT_TRUE(SetTangentFromCorners(ref, arc.GetCrns()));
    EXPECT_TRUE(ref.isArc);
    EXPECT_FALSE(ref.cw);
    EXPECT_EQ(TPt<int>(1000, 0), ref.farPoint);
    EXPECT_EQ(TPt<int>(0, 0), ref.centre);
    EXPECT_EQ(TPt<int>(0, 1000), ref.joint);
    EXPECT_EQ(TPt<int>(1000, 1000), TangentDirectionPoint(ref));
    ASSERT_TRUE(SetTangentFromOutline(ref, &arc));
    EXPECT_TRUE(ref.isArc);

    CPolygon line;
    line.AddCrn(TPt<int>(0, 0));
    line.AddCrn(TPt<int>(500, 0));
    line.AddCrn(TPt<int>(500, 700));
    ASSERT_TRUE(SetTangentFromOutline(ref, &line));
    EXPECT_FALSE(ref.isArc);
    EXPECT_EQ(TPt<int>(500, 0), ref.farPoint);
    EXPECT_EQ(TPt<int>(500, 700), ref.joint);

    // An arc centre before the last corner without a corner before it, a single corner, none.
    CPolygon centreOnly;
    centreOnly.AddCrn(TPt<int>(0, 0), true, false);
    centreOnly.AddCrn(TPt<int>(0, 1000));
    CPolygon single;
    single.AddCrn(TPt<int>(5, 5));
    for (const CPolygon* bad : std::initializer_list<const CPolygon*>{&centreOnly, &single, nullptr}) {
        ref.valid = true;
        EXPECT_FALSE(SetTangentFromOutline(ref, bad));
        EXPECT_FALSE(ref.valid);
    }
}

void ClearLayer(CLayer& layer)
{
    for (std::int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k)
        if (CItemSlot* slot = layer.GetSlot(k); slot && slot->HasLiveItem())
            layer.DeleteItem(slot->item, false, false, false);
}

class ChainStepsLayerTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 2000, 2000, 0, -1));
        Layer(0)->Type = LT_TOP;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
    }
};

TEST_F(ChainStepsLayerTest, TheReferenceOfTheItemEndingNearAPoint)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(10000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(
        Layer(0)->AddArc(TPt<int>(20000, 0), TPt<int>(20000, 5000), TPt<int>(20000, 10000), false, 10, 0, 0, 0, false));
    tagTANGENTREF ref;
    // Near the draw's end: the point moves onto it.
    TPt<int> p(10500, 300);
    ASSERT_TRUE(SetTangentAtPoint(ref, *Layer(0), p));
    EXPECT_EQ(TPt<int>(10000, 0), p);
    EXPECT_FALSE(ref.isArc);
    EXPECT_EQ(TPt<int>(0, 0), ref.farPoint);
    // At the arc's start: the arc reversed.
    p = TPt<int>(20000, 0);
    ASSERT_TRUE(SetTangentAtPoint(ref, *Layer(0), p));
    EXPECT_TRUE(ref.isArc);
    EXPECT_TRUE(ref.cw);
    EXPECT_EQ(TPt<int>(20000, 10000), ref.farPoint);
    // Nothing within reach.
    p = TPt<int>(50000, 50000);
    EXPECT_FALSE(SetTangentAtPoint(ref, *Layer(0), p));
    EXPECT_FALSE(ref.valid);
}

TEST_F(ChainStepsLayerTest, TheEndsOfDrawsArcsAndPolylines)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(10000, 0), 10, 0, 0, 0, false));
    const CDbItem* draw = Layer(0)->GetLastItem();
    tagTANGENTREF ref;
    ASSERT_TRUE(SetTangentFromItem(ref, *draw, false));
    EXPECT_FALSE(ref.isArc);
    EXPECT_EQ(TPt<int>(0, 0), ref.farPoint);
    EXPECT_EQ(TPt<int>(10000, 0), ref.joint);
    EXPECT_EQ(TPt<int>(0, 0), TangentDirectionPoint(ref));
    ASSERT_TRUE(SetTangentFromItem(ref, *draw, true));
    EXPECT_EQ(TPt<int>(10000, 0), ref.farPoint);
    EXPECT_EQ(TPt<int>(0, 0), ref.joint);

    // Counter-clockwise from (1000, 0) to (0, 1000) about the origin; both ends give the tangent
    // point (1000, 1000).
    ASSERT_TRUE(Layer(0)->AddArc(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 10, 0, 0, 0, false));
    const CDbItem* arc = Layer(0)->GetLastItem();
    ASSERT_TRUE(SetTangentFromItem(ref, *arc, false));
    EXPECT_TRUE(ref.isArc);
    EXPECT_FALSE(ref.cw);
    EXPECT_EQ(TPt<int>(1000, 0), ref.farPoint);
    EXPECT_EQ(TPt<int>(0, 1000), ref.joint);
    EXPECT_EQ(TPt<int>(0, 0), ref.centre);
    EXPECT_EQ(TPt<int>(1000, 1000), TangentDirectionPoint(ref));
    ASSERT_TRUE(SetTangentFromItem(ref, *arc, true));
    EXPECT_TRUE(ref.cw);
    EXPECT_EQ(TPt<int>(0, 1000), ref.farPoint);
    EXPECT_EQ(TPt<int>(1000, 0), ref.joint);
    EXPECT_EQ(TPt<int>(1000, 1000), TangentDirectionPoint(ref));

    // An open polyline A, C, B with C an arc centre: at its end the arc A-C-B, at its start the
    // arc B-C-A turning the other way. Closed or filled it has no ends.
    CPolygon open;
    open.AddCrn(TPt<int>(50000, 0));
    open.AddCrn(TPt<int>(40000, 0), true, true);
    open.AddCrn(TPt<int>(40000, 10000));
    open.SetFlagBits(POLY_POSITIVE, false);
    for (const uint8_t flag : {uint8_t(0), uint8_t(POLY_CLOSED), uint8_t(POLY_POSITIVE)}) {
        CPolygon outline(open);
        outline.SetFlagBits(flag, flag != 0);
        CDbPoly poly(outline);
        ASSERT_TRUE(Layer(0)->AddItem(&poly, SLOT_INDEXED, false, false));
        const CDbItem* item = Layer(0)->GetLastItem();
        const bool ends = flag == 0;
        EXPECT_EQ(ends, SetTangentFromItem(ref, *item, false)) << int(flag);
        if (!ends)
            continue;
        EXPECT_TRUE(ref.isArc);
        EXPECT_TRUE(ref.cw);
        EXPECT_EQ(TPt<int>(50000, 0), ref.farPoint);
        EXPECT_EQ(TPt<int>(40000, 10000), ref.joint);
        ASSERT_TRUE(SetTangentFromItem(ref, *item, true));
        EXPECT_FALSE(ref.cw);
        EXPECT_EQ(TPt<int>(40000, 10000), ref.farPoint);
        EXPECT_EQ(TPt<int>(50000, 0), ref.joint);
    }
    // Two corners, the first an arc centre: no segment at the start (no line from the centre).
    CPolygon two;
    two.AddCrn(TPt<int>(60000, 0));
    two.AddCrn(TPt<int>(60000, 5000), true, false);
    two.SetFlagBits(POLY_POSITIVE, false);
    CDbPoly twoPoly(two);
    ASSERT_TRUE(Layer(0)->AddItem(&twoPoly, SLOT_INDEXED, false, false));
    EXPECT_FALSE(SetTangentFromItem(ref, *Layer(0)->GetLastItem(), true));

    // Flashes and drills have no ends.
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(70000, 0), 10, 0, 0, 0, false));
    EXPECT_FALSE(SetTangentFromItem(ref, *Layer(0)->GetLastItem(), false));
    Layer(1)->Type = LT_NC;
    ASSERT_TRUE(Layer(1)->AddDrill(TPt<int>(70000, 0), 1, 1, 0, 0, 0, false));
    EXPECT_FALSE(SetTangentFromItem(ref, *Layer(1)->GetLastItem(), false));
}

// The search around a point: an exact end stays, a near one is moved onto, an item that only
// crosses the square with both ends 2,540 or more away is not taken, and an end outside the square
// of an item that crosses it counts when it is near enough.
TEST_F(ChainStepsLayerTest, TheEndSearchAroundAPoint)
{
    struct Case {
        const char* what;
        TPt<int> from, to;
        TPt<int> point;
        bool found;
        TPt<int> moved;
    };
    const Case cases[] = {
        {"exactly on the end", {0, 0}, {10000, 0}, {10000, 0}, true, {10000, 0}},
        {"1000 to the right", {0, 0}, {11000, 0}, {10000, 0}, true, {11000, 0}},
        {"a long draw across", {-50000, 0}, {50000, 0}, {0, 0}, false, {0, 0}},
        {"the ends at 2540", {-2540, 0}, {2540, 0}, {0, 0}, false, {0, 0}},
        {"an end beyond the square", {-50000, 500}, {2000, 500}, {0, 0}, true, {2000, 500}},
        {"near but not touching", {1400, 1400}, {30000, 30000}, {0, 0}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLayer(*Layer(0));
        ASSERT_TRUE(Layer(0)->AddDraw(c.from, c.to, 10, 0, 0, 0, false));
        tagTANGENTREF ref;
        TPt<int> p = c.point;
        EXPECT_EQ(c.found, SetTangentAtPoint(ref, *Layer(0), p));
        EXPECT_EQ(c.found, ref.valid);
        EXPECT_EQ(c.moved, p);
    }
    // Equal distances: the item met first; within an item its end before its start.
    ClearLayer(*Layer(0));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(-1000, 0), TPt<int>(-1000, -20000), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(1000, 0), TPt<int>(1000, -20000), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 1000), TPt<int>(0, -1000), 10, 0, 0, 0, false));
    tagTANGENTREF ref;
    TPt<int> p(0, 0);
    ASSERT_TRUE(SetTangentAtPoint(ref, *Layer(0), p));
    EXPECT_EQ(TPt<int>(-1000, 0), p);
    ClearLayer(*Layer(0));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 1000), TPt<int>(0, -1000), 10, 0, 0, 0, false));
    p = TPt<int>(0, 0);
    ASSERT_TRUE(SetTangentAtPoint(ref, *Layer(0), p));
    EXPECT_EQ(TPt<int>(0, -1000), p);
    EXPECT_EQ(TPt<int>(0, 1000), ref.farPoint);
}

}  // namespace
