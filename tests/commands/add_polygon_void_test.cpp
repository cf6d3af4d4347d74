// Add Polygon Void: circle, rectangle, flash and drawn voids cut into a filled polygon in one undo
// frame each, the largest piece selected for the next void, the refusals of degenerate voids and
// results, the confirmation and its remembered answer, the picks, prompts and steps back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "commands/add/AddPolygonVoid.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

constexpr double kVoidTestPi = 3.14159265358979323846;

// Drives the void command as a user would: Square adds and picks a polygon, Point feeds clicks
// with a simulated clock, and the result is measured by area. The shape, the prompt switch and the
// remembered answer are globals reached through their own functions, so they outlive a test and
// SetUp has to reset them one by one.
class AddPolygonVoidTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, 10000, 10000, 0, -1);
        GetDesignEnv().CurrentDcode = 10;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().MacroRunning = 0;
        BeginAddVoidState();
        AddVoidState().arc = AddVoidState().tangent = false;
        AddVoidShape() = kVoidRectangle;
        // Without this a finished void would ask for confirmation. The tests about the question
        // and the pick warning switch prompts on again.
        AddVoidPromptsDisabled() = true;
        AddVoidRememberedAnswer() = false;
        HeadlessUiPort().Clear();
    }
    // A filled square polygon item of the side from the origin, selected.
    CDbItem* Square(int side)
    {
        CDbPoly square(0, 0, side, side);
        // Only a filled polygon can be picked, so without the raster flag TakeVoidPick would fail
        // and the points would have no polygon to cut.
        square.SetRaster(true);
        EXPECT_TRUE(Layer(0)->AddItem(&square, 0, false, false));
        // The pointer comes from the layer, since the local square is gone when this function
        // returns.
        CDbItem* item = Layer(0)->GetLastItem();
        EXPECT_TRUE(TakeVoidPick(item));
        return item;
    }
    // Points a second apart, as the interval asks.
    bool Point(int x, int y)
    {
        // The clock moves before the point is given, so the interval check passes and a refusal
        // can only come from the place or the state.
        m_ms += 1000;
        return AddVoidPoint(TPt<int>(x, y), m_ms);
    }
    std::vector<CDbItem*> Polygons() const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_table->GetLayer(0)->GetSlotCount(); ++i) {
            CItemSlot* s = m_table->GetLayer(0)->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == ITEM_POLY)
                out.push_back(s->item);
        }
        return out;
    }
    double Area() const
    {
        // Summed over all pieces, so a split polygon is still measured as a whole, with the voids
        // taken off.
        double a = 0;
        for (CDbItem* p : Polygons())
            a += p->GetArea();
        return a;
    }
    std::string LastMessage() const
    {
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
    // Simulated milliseconds, so no test has to sleep. Googletest builds a new fixture for each
    // test, which starts the clock at 10000 again.
    std::uint64_t m_ms = 10000;
};

}  // namespace

TEST_F(AddPolygonVoidTest, RectangleAcrossTheEdgeCutsANotchInOneFrame)
{
    Square(100000);
    EXPECT_TRUE(Point(80000, 40000));
    EXPECT_EQ(AddVoidState().step, 1);
    EXPECT_TRUE(Point(120000, 60000));
    EXPECT_EQ(AddVoidState().step, 0);
    ASSERT_EQ(Polygons().size(), 1u);
    // The void reaches from x = 80000 to 120000 but the square ends at 100000, so only 20000 by
    // 20000, or 4e8, is removed.
    EXPECT_NEAR(Area(), 1e10 - 20000.0 * 20000.0, 1e6);
    // The selection must name the polygon now on the layer, because the next void is cut into it.
    EXPECT_EQ(AddVoidState().selected, Polygons()[0]);
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Polygon Void");
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());  // prompts disabled: no question
}

TEST_F(AddPolygonVoidTest, ASplitSelectsTheLargerPieceForTheNextVoid)
{
    Square(100000);
    // The strip from x = 30000 to 40000 overshoots the square at top and bottom, leaving pieces
    // 30000 and 60000 wide. The wider one starts at x = 40000.
    Point(30000, -10000);
    Point(40000, 110000);
    const std::vector<CDbItem*> pieces = Polygons();
    ASSERT_EQ(pieces.size(), 2u);
    CDbItem* selected = AddVoidState().selected;
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetExtents().x1, 40000);
    // The next void goes into the selected piece.
    Point(60000, 40000);
    Point(70000, 50000);
    // The strip takes 1e9 and the second void 1e8. Had the left piece been selected, the second
    // void would have missed it and the area would be 1e8 too large, a hundred times the
    // tolerance.
    EXPECT_NEAR(Area(), 1e10 - 10000.0 * 100000.0 - 10000.0 * 10000.0, 1e6);
}

TEST_F(AddPolygonVoidTest, CircleVoidTakesThePiOfItsRadius)
{
    AddVoidShape() = kVoidCircle;
    Square(100000);
    Point(50000, 50000);
    // Centre first, then a point on the edge: the distance of 20000 is the radius. The tolerance
    // of 2e7, under 2 percent of the void, allows for a circle made of chords.
    Point(70000, 50000);
    ASSERT_EQ(Polygons().size(), 1u);
    EXPECT_NEAR(Area(), 1e10 - kVoidTestPi * 20000.0 * 20000.0, 2e7);
    const CDbPoly& p = static_cast<const CDbPoly&>(*Polygons()[0]);
    // The circle lies wholly inside, so it stays a hole in the one polygon and neither notches nor
    // splits it.
    EXPECT_EQ(p.GetVoidCount(), 1);
}

TEST_F(AddPolygonVoidTest, VoidCoveringThePolygonIsRefusedAndThePolygonStays)
{
    CDbItem* square = Square(100000);
    Point(-10000, -10000);
    Point(110000, 110000);
    EXPECT_EQ(LastMessage(), "Addition of void resulted in a degenerate polygon, add aborted.");
    ASSERT_EQ(Polygons().size(), 1u);
    // The very same item must remain, not an equal copy, and it stays selected so that the user
    // can try another void.
    EXPECT_EQ(Polygons()[0], square);
    EXPECT_EQ(AddVoidState().selected, square);
}

TEST_F(AddPolygonVoidTest, DrawnVoidClosesOnItsFirstCornerOrByTheEndKey)
{
    AddVoidShape() = kVoidDrawn;
    Square(100000);
    Point(20000, 20000);
    Point(40000, 20000);
    Point(40000, 40000);
    EXPECT_EQ(AddVoidState().drawn.GetCount(), 3);
    Point(20000, 20000);  // the first corner closes it
    EXPECT_EQ(AddVoidState().step, 0);
    EXPECT_TRUE(AddVoidState().drawn.IsEmpty());
    // The three corners form a right triangle with legs of 20000, hence half the square of the
    // leg.
    EXPECT_NEAR(Area(), 1e10 - 20000.0 * 20000.0 / 2, 1e6);

    Point(60000, 60000);
    Point(80000, 60000);
    Point(80000, 80000);
    m_ms += 10;  // End waits for no interval
    // The key closes the outline without a return to the first corner. A click only 10 ms after
    // the last point would be refused. The second triangle equals the first, so 4e8 is gone in
    // total.
    EXPECT_TRUE(CloseDrawnVoidByKey(m_ms));
    EXPECT_NEAR(Area(), 1e10 - 20000.0 * 20000.0, 1e6);

    // A void of no area.
    Point(10000, 10000);
    // All corners lie on y = 10000, so the outline closes but encloses nothing. It is refused
    // before any cut and the area stays as it was.
    Point(15000, 10000);
    Point(12000, 10000);
    Point(10000, 10000);
    EXPECT_EQ(LastMessage(), "Drawn void is degenerate, add aborted.");
    EXPECT_NEAR(Area(), 1e10 - 20000.0 * 20000.0, 1e6);
}

TEST_F(AddPolygonVoidTest, ThreePointAndNinetyDegreeArcsInArcMode)
{
    AddVoidShape() = kVoidDrawn;
    Square(100000);
    // The key toggles the mode, so it switches arcs on only because SetUp cleared the flag. Lower
    // case is accepted as well.
    AddVoidKey('a', {0, 0});
    ASSERT_TRUE(AddVoidState().arc);
    Point(30000, 50000);
    Point(70000, 50000);  // the arc's end: the next point lies on the curve
    EXPECT_EQ(AddVoidState().step, 2);
    EXPECT_EQ(AddVoidPrompt(),
              "Draw - enter point on curve...(9)0 Degree Arc, (A)rc Off, (T)angential On, <End> to close and add void");
    // The curve through (30000, 50000), (50000, 70000) and (70000, 50000) is the upper half circle
    // of radius 20000 about (50000, 50000).
    Point(50000, 70000);
    EXPECT_EQ(AddVoidState().step, 1);
    // An arc is stored as start, centre and end, with the arc flag on the centre. One arc
    // therefore makes three corners, and corner 1 is the centre.
    ASSERT_EQ(AddVoidState().drawn.GetCount(), 3);
    EXPECT_TRUE(AddVoidState().drawn.GetCrn(1).IsArc());
    EXPECT_EQ(AddVoidState().drawn.GetCrn(1).Loc(), TPt<int>(50000, 50000));
    // Back along a quarter circle bulging downwards: the key makes it from the second point.
    Point(30000, 50000);
    EXPECT_EQ(AddVoidState().step, 2);
    // The cursor lies below the chord, so the quarter circle bulges down. It ends on the first
    // corner, which closes the void without another click.
    EXPECT_TRUE(AddVoidKey('9', {50000, 20000}));
    EXPECT_EQ(AddVoidState().step, 0);  // back on the first corner: closed and cut
    ASSERT_EQ(Polygons().size(), 1u);
    // The half disc alone takes about 6.28e8. The quarter circle adds a sliver under the chord, so
    // strictly less must remain than if a straight line had closed the shape.
    EXPECT_LT(Area(), 1e10 - kVoidTestPi * 20000.0 * 20000.0 / 2);
}

TEST_F(AddPolygonVoidTest, FlashVoidCutsTheAperturesOutline)
{
    AddVoidShape() = kVoidFlash;
    Square(100000);
    // A flash needs a single point. D10 is 10000 across, so the void has a radius of 5000.
    EXPECT_TRUE(Point(50000, 50000));
    EXPECT_NEAR(Area(), 1e10 - kVoidTestPi * 5000.0 * 5000.0, 2e6);

    GetDesignEnv().CurrentDcode = 77;  // not defined
    // The key counts as handled although D77 is not defined; the warning comes at once and not
    // only with the point.
    EXPECT_TRUE(AddVoidKey('F', {0, 0}));
    EXPECT_EQ(LastMessage(), "The active DCode must be valid.");
    // Cleared so that the same text found below must come from the point and not from the key.
    HeadlessUiPort().Clear();
    Point(20000, 20000);
    EXPECT_EQ(LastMessage(), "The active DCode must be valid.");
    EXPECT_NEAR(Area(), 1e10 - kVoidTestPi * 5000.0 * 5000.0, 2e6);
}

TEST_F(AddPolygonVoidTest, ConfirmationAsksUntilItsAnswerIsRemembered)
{
    AddVoidPromptsDisabled() = false;
    Square(100000);
    // The answer is queued before the points, because the question comes up inside the call that
    // finishes the rectangle.
    HeadlessUiPort().PushAnswer(IdNo);
    Point(10000, 10000);
    Point(20000, 20000);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Confirm...");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Add void?");
    EXPECT_TRUE(HeadlessUiPort().Messages()[0].request.showCheckBox);
    EXPECT_DOUBLE_EQ(Area(), 1e10);  // No: nothing cut

    // The second argument ticks the check box, which is what makes the Yes remembered. The same
    // corners as before work again, so a No leaves the command ready for a new void.
    HeadlessUiPort().PushAnswer(IdYes, true);
    Point(10000, 10000);
    Point(20000, 20000);
    EXPECT_TRUE(AddVoidRememberedAnswer());
    EXPECT_NEAR(Area(), 1e10 - 1e8, 1e6);
    // Remembered: no box, unless Shift is held.
    HeadlessUiPort().Clear();
    Point(30000, 30000);
    Point(40000, 40000);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // Shift brings the box back, and its No wins over the remembered Yes. Only the two earlier
    // voids of 1e8 each are missing from the area below.
    AddVoidState().shiftHeld = true;
    HeadlessUiPort().PushAnswer(IdNo, true);
    Point(50000, 50000);
    Point(60000, 60000);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_NEAR(Area(), 1e10 - 2e8, 1e6);
}

TEST_F(AddPolygonVoidTest, PicksSelectOnlyFilledPolygonsAndFourMissesWarnOnce)
{
    CDbItem* filled = Square(100000);
    CDbPoly outline(200000, 0, 300000, 100000);
    outline.SetRaster(false);
    ASSERT_TRUE(Layer(0)->AddItem(&outline, 0, false, false));
    CDbItem* unfilled = Layer(0)->GetLastItem();
    ASSERT_TRUE(Layer(0)->AddDraw({0, 200000}, {100000, 200000}, 10, 0, 0, 0, false));
    CDbItem* draw = Layer(0)->GetLastItem();

    // The draw has to be tried before the unfilled polygon, which clears the selection this check
    // relies on.
    EXPECT_FALSE(TakeVoidPick(draw));
    EXPECT_EQ(AddVoidState().selected, filled);  // another item leaves the selection
    EXPECT_FALSE(TakeVoidPick(unfilled));
    EXPECT_EQ(AddVoidState().selected, nullptr);  // an unfilled polygon clears it

    AddVoidPromptsDisabled() = false;
    for (int miss = 1; miss <= 8; ++miss) {
        CountFailedVoidPick();
        // Integer division gives the expected count: none up to miss 3, one from 4 to 7, two at 8.
        // The counter thus starts again after each warning, and the two refused picks above did
        // not count.
        EXPECT_EQ(HeadlessUiPort().Messages().size(), static_cast<size_t>(miss / 4)) << miss;
    }
    EXPECT_EQ(LastMessage(), "Only polygons may be selected.");
    GetDesignEnv().MacroRunning = 1;
    for (int miss = 0; miss < 4; ++miss)
        CountFailedVoidPick();
    GetDesignEnv().MacroRunning = 0;
    // Four misses would bring a third warning, but none appears while a macro runs.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 2u);
}

TEST_F(AddPolygonVoidTest, PromptsFollowTheShapeAndTheStep)
{
    // Each case sets the state directly instead of clicking through it. The drawn cases with step
    // 1 still ask for the first point, because the wording follows the stored corners and not the
    // step.
    struct Case {
        int shape;
        int step;
        bool arc, tangent;
        const char* prompt;
    } cases[] = {
        {kVoidCircle, 0, false, false, "Circle - enter center point... (R)ectangle, (F)lash, (D)raw"},
        {kVoidCircle, 1, false, false, "Circle - enter edge point... (R)ectangle, (F)lash, (D)raw"},
        {kVoidRectangle, 0, false, false, "Rectangle - enter first point... (C)ircle, (F)lash, (D)raw,"},
        {kVoidRectangle, 1, false, false, "Rectangle - enter second point... (C)ircle), (F)lash, (D)raw"},
        {kVoidFlash, 0, false, false, "Flash - enter point... (C)ircle, (R)ectangle, (D)raw"},
        {kVoidDrawn, 0, false, false,
         "Draw - enter first point...(A)rc On, (T)angential On, <End> to close and add void"},
        {kVoidDrawn, 0, false, true,
         "Draw - enter first point...(A)rc On, (T)angential Off, <End> to close and add void"},
        {kVoidDrawn, 1, true, false,
         "Draw - enter first point...(A)rc Off, (T)angential On, <End> to close and add void"},
        {kVoidDrawn, 1, true, true,
         "Draw - enter first point...(A)rc Off, (T)angential Off, <End> to close and add void"},
    };
    EXPECT_EQ(AddVoidPrompt(), "select polygon...");
    Square(1000);
    for (const Case& c : cases) {
        AddVoidShape() = c.shape;
        AddVoidState().step = c.step;
        AddVoidState().arc = c.arc;
        AddVoidState().tangent = c.tangent;
        EXPECT_EQ(AddVoidPrompt(), c.prompt);
    }
    // Relies on the last case having left the drawn shape at step 1. One stored corner is enough
    // to turn the prompt to the next point.
    AddVoidState().drawn.AddCrn(TPt<int>(0, 0));
    AddVoidState().arc = AddVoidState().tangent = false;
    EXPECT_EQ(AddVoidPrompt(), "Draw - enter next point...(A)rc On, (T)angential On, <End> to close and add void");
}

TEST_F(AddPolygonVoidTest, StepBackUndoesThePointsThenEnds)
{
    AddVoidShape() = kVoidDrawn;
    Square(100000);
    Point(10000, 10000);
    Point(20000, 10000);
    Point(20000, 20000);
    ASSERT_TRUE(StepBackVoid());
    EXPECT_EQ(AddVoidState().drawn.GetCount(), 2);
    // The anchor moves back to the corner that is now last, so the next point is compared with the
    // right place.
    EXPECT_EQ(AddVoidState().anchor, TPt<int>(20000, 10000));
    ASSERT_TRUE(StepBackVoid());
    ASSERT_TRUE(StepBackVoid());
    EXPECT_EQ(AddVoidState().step, 0);
    // Three corners took three steps back; false tells the caller that nothing is left to undo.
    EXPECT_FALSE(StepBackVoid());

    AddVoidShape() = kVoidCircle;
    Point(50000, 50000);
    ASSERT_TRUE(StepBackVoid());
    EXPECT_EQ(AddVoidState().selected, nullptr);
    // The shape keys start the shape again; a point on the anchor or too soon is refused.
    EXPECT_TRUE(AddVoidKey('r', {0, 0}));
    EXPECT_EQ(AddVoidShape(), kVoidRectangle);
    EXPECT_FALSE(AddVoidKey('x', {0, 0}));
    // Stepping back from the circle's centre left no polygon selected, so a new one is picked
    // before more points are given.
    Square(100000);
    Point(10000, 10000);
    EXPECT_FALSE(Point(10000, 10000));
    // Each refusal is tested alone: the point above had waited long enough but lay on the anchor,
    // while this one is elsewhere but only 10 ms after the last.
    EXPECT_FALSE(AddVoidPoint(TPt<int>(30000, 30000), AddVoidState().lastMs + 10));
}
