// The chain's geometry: the direction of the chain's end, the tangent snap and the tangent arc,
// the reference taken from the item that ends at a point, and which end of a mill path a step
// grows.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "commands/add/ChainSteps.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"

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

}  // namespace
