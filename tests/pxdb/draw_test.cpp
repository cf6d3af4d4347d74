// Drawing goes through the installed painter, placed by the viewport's transform; without a
// painter nothing is drawn and nothing fails.
#include <vector>

#include "PxdbFixture.h"
#include "core/Viewport.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

// Stands in for a real painter and keeps each call as data, in drawing order. The points arrive
// already transformed by the viewport, so tests compare final positions.
struct Recorder : IDbPainter {
    struct Shape {
        char kind;
        std::vector<TPt<int>> points;
        // Its meaning depends on the kind: line width, number of polygon points, circle radius, or
        // 0 for a marker.
        int size;
    };
    std::vector<Shape> shapes;
    void Line(CViewport&, const TPt<int>& a, const TPt<int>& b, int w) override { shapes.push_back({'L', {a, b}, w}); }
    // Copies the n points, so the record stays valid whatever the caller does with its array
    // afterwards.
    void Polygon(CViewport&, const TPt<int>* p, int n, bool) override { shapes.push_back({'P', {p, p + n}, n}); }
    void Circle(CViewport&, const TPt<int>& c, int r, bool) override { shapes.push_back({'C', {c}, r}); }
    void Marker(CViewport&, const TPt<int>& at) override { shapes.push_back({'M', {at}, 0}); }
};

// Installs the recorder after the base set-up and removes it before the base tear-down. The
// painter is a member, so leaving it installed would leave a dangling pointer behind once the
// fixture is destroyed.
class DrawTest : public PxdbTest {
protected:
    void SetUp() override
    {
        PxdbTest::SetUp();
        SetDbPainter(&painter);
    }
    void TearDown() override
    {
        SetDbPainter(nullptr);
        PxdbTest::TearDown();
    }
    Recorder painter;
};

// The board's origin (1000, 0) is added to each child: corner (10, 0) is drawn at (1010, 0), and
// the pad at (0, 500) lands at (1000, 500). The hole is reached through the pad's stack and drawn
// with radius 25, half its diameter of 50.
TEST_F(DrawTest, BoardDrawsItsChildrenPlaced)
{
    CPcbDomain d;
    auto* board = new CBoard;
    board->GetLoc().SetOrigin(1000, 0);
    auto* poly = new CPolygon;
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(10, 0), TPt<int>(10, 10)}) {
        auto* c = new CPolyCrn(p);
        poly->AddCorner(c);
        d.AddObject(c);
    }
    auto* hole = new CSimpleHole(50, 1, 2);
    auto* stack = new CPadStack;
    stack->AddChild(hole);
    auto* pad = new CInstance(0, stack);
    pad->GetLoc().SetOrigin(0, 500);
    board->AddChild(poly);
    board->AddChild(pad);
    for (CDbBase* o : std::initializer_list<CDbBase*>{board, poly, hole, stack, pad})
        d.AddObject(o);

    CViewport vp;
    d.Draw(&vp);
    // All five objects are in the domain's table, yet two shapes come out, so children are drawn
    // through their parent and not a second time by themselves.
    ASSERT_EQ(painter.shapes.size(), 2u);
    EXPECT_EQ(painter.shapes[0].kind, 'P');
    EXPECT_EQ(painter.shapes[0].points[1], TPt<int>(1010, 0));
    EXPECT_EQ(painter.shapes[1].kind, 'C');
    EXPECT_EQ(painter.shapes[1].points[0], TPt<int>(1000, 500));
    EXPECT_EQ(painter.shapes[1].size, 25);
    EXPECT_EQ(vp.GetStackDepth(), 0);  // every transform pushed was popped

    // Without a viewport nothing is drawn.
    painter.shapes.clear();
    d.Draw(nullptr);
    EXPECT_TRUE(painter.shapes.empty());
}

// The middle corner is the centre of a half circle of radius 100. Three corners must turn into
// more than ten points, and a sweep in the wrong direction would give points with negative y.
TEST_F(DrawTest, ArcCornersAreDrawnAsChords)
{
    CPolyCrn s(TPt<int>(100, 0)), ctr(TPt<int>(0, 0), true), e(TPt<int>(-100, 0));
    CPolygon half;
    for (CPolyCrn* k : {&s, &ctr, &e})
        half.AddCorner(k);
    CBoard board;
    board.AddChild(&half);
    CViewport vp;
    board.Draw(&vp);
    ASSERT_EQ(painter.shapes.size(), 1u);
    const auto& pts = painter.shapes[0].points;
    ASSERT_GT(pts.size(), 10u);
    for (const TPt<int>& p : pts)
        EXPECT_GE(p.y, 0);  // counter-clockwise from (100, 0): over the top
}

// Removes the recorder that the fixture installed, so Draw runs with a valid viewport but no
// painter.
TEST_F(DrawTest, NothingInstalledDrawsNothing)
{
    SetDbPainter(nullptr);
    CPlaceable p;
    CViewport vp;
    p.Draw(&vp);
    EXPECT_TRUE(painter.shapes.empty());
}

}  // namespace
