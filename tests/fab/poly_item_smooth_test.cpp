// Fillet and unsegmenting of polygon items through the polygon library: polylines as they stand,
// filled polygons as one region with voids, corners that cannot be rounded reported.
#include <cmath>

#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "layers/LayerFixture.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"

namespace {

// Callers pass closed paths both with the first point repeated at the end and without it.
std::unique_ptr<CPolygon> Path(const std::vector<TPt<int>>& points, bool closed)
{
    auto p = std::make_unique<CPolygon>();
    for (const TPt<int>& q : points)
        p->AddCrn(q);
    if (closed)
        p->Close(true);
    return p;
}

// The square's sides, each split into n colinear pieces, from its lower left corner.
std::vector<TPt<int>> SplitSquare(int side, int n)
{
    std::vector<TPt<int>> out;
    // The first corner is repeated at the end so that corners[c + 1] exists for the fourth side
    // too.
    const TPt<int> corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i)
            out.push_back(TPt<int>(corners[c].x + (corners[c + 1].x - corners[c].x) / n * i,
                                   corners[c].y + (corners[c + 1].y - corners[c].y) / n * i));
    // The path ends where it began, so a square of n pieces a side has 4n + 1 points: 41 for n =
    // 10.
    out.push_back(corners[0]);
    return out;
}

int ArcCorners(const CPolygon& p)
{
    int n = 0;
    for (int i = 0; i < p.GetCount(); ++i)
        n += p.GetCrn(i).IsArc() ? 1 : 0;
    return n;
}

// Each corner that is not an arc counts, the closing one included, so a plain closed square gives
// 5.
int LineCorners(const CPolygon& p) { return p.GetCount() - ArcCorners(p); }

class PolyItemSmoothTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_layer = NewTable()->GetLayer(0);
        SetItemPolygons(&ProgramItemPolygons());
    }
    void TearDown() override
    {
        // The polygon functions are set through a free function and would outlive the test, so
        // they are taken out again before the base class tears down what it set up.
        SetItemPolygons(nullptr);
        LayerTest::TearDown();
    }
    CDbPoly* Add(std::unique_ptr<CPolygon> outline, bool raster)
    {
        CDbPoly poly(std::move(outline));
        poly.SetRaster(raster);
        EXPECT_TRUE(m_layer->AddItem(&poly, 0, false, false));
        // The returned pointer is the layer's item and not the local polygon, which ends here.
        // Tests compare later results with this pointer.
        return static_cast<CDbPoly*>(m_layer->GetLastItem());
    }
    CLayer* m_layer = nullptr;
};

}  // namespace

TEST_F(PolyItemSmoothTest, FilletRoundsTheCornersInRangeOnly)
{
    const struct {
        const char* name;
        bool raster;
        bool closed;
        double minimum, maximum;
        // A closed square has four corners to round, while the two ends of an open path have only
        // one edge each and stay sharp.
        int arcs;  // arc corners after the fillet; 0: unchanged
    } cases[] = {
        {"closed polyline, every corner", false, true, 1, 180, 4},
        {"open polyline, its two inner corners", false, false, 1, 180, 2},
        {"filled polygon", true, true, 1, 180, 4},
        {"right angles outside the range", false, true, 0.6, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TPt<int>> pts = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
        // The repeated point only closes the outline. It coincides with the first corner and must
        // not yield a fifth arc.
        if (c.closed)
            pts.push_back(pts.front());
        CDbPoly* item = Add(Path(pts, c.closed), c.raster);
        // The order is smallest angle, largest angle, radius. The angles are in degrees, unlike
        // the thousandths used for pad rows.
        const double values[3] = {c.minimum, c.maximum, 5000};
        std::vector<PolyFilletFailure> errors;
        std::unique_ptr<CDbItem> result;
        // The rounded polygon comes back in result, which suits a caller that places it itself.
        // Smooth(), in the next test, changes the layer's item instead.
        const bool changed = ProgramItemPolygons().SmoothPolyItem(item, values, errors, result);
        EXPECT_TRUE(errors.empty());
        if (c.arcs == 0) {
            EXPECT_FALSE(changed);
            continue;
        }
        ASSERT_TRUE(changed);
        auto& out = static_cast<CDbPoly&>(*result);
        EXPECT_EQ(ArcCorners(*out.GetOutline()), c.arcs);
        EXPECT_EQ(out.IsRaster(), c.raster);
        EXPECT_EQ(out.GetOutline()->IsClosed(), c.closed);
        const TRct<int> box = out.GetOutline()->GetExtents();
        // At a right angle the arc starts one radius from the corner, so each side keeps 100,000 -
        // 2 x 5,000 = 90,000 of straight edge. The arcs cut inwards, so the extents stay as they
        // were.
        EXPECT_EQ(box.x2 - box.x1, 100000);
        EXPECT_EQ(box.y2 - box.y1, 100000);
    }
}

TEST_F(PolyItemSmoothTest, FilletOfAFilledPolygonRoundsItsVoidsAndReplacesTheItem)
{
    CDbPoly* item = Add(Path({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true), true);
    std::unique_ptr<CPolygon> hole = Path({{30000, 30000}, {70000, 30000}, {70000, 70000}, {30000, 70000}}, true);
    // The hole is marked as a void and as filled before the item takes it over, since the pointer
    // is given away on the next line.
    hole->SetFlagBits(POLY_VOID | POLY_RASTER, true);
    item->AddVoid(std::move(hole));
    const double values[3] = {1, 180, 2000};
    std::vector<PolyFilletFailure> errors;
    ASSERT_TRUE(item->Smooth(values, errors));
    EXPECT_TRUE(errors.empty());
    CDbPoly* now = static_cast<CDbPoly*>(m_layer->GetLastItem());
    // Code that holds a pointer to the item may go on using it after Smooth(), but must fetch the
    // outline and voids anew.
    EXPECT_EQ(now, item) << "the layer's item keeps its place, its contents change";
    EXPECT_EQ(ArcCorners(*now->GetOutline()), 4);
    ASSERT_EQ(now->GetVoidCount(), 1);
    EXPECT_EQ(ArcCorners(*(*now->GetVoids())[0]), 4);
    EXPECT_TRUE(now->IsRaster());
}

TEST_F(PolyItemSmoothTest, ACornerTooShortForTheRadiusIsReported)
{
    // A notch of 100 between edges of 100,000: the notch's corners cannot take a radius of 5000.
    CDbPoly* item = Add(Path({{0, 0}, {100000, 0}, {100000, 100}, {0, 100}}, false), false);
    const double values[3] = {1, 180, 5000};
    std::vector<PolyFilletFailure> errors;
    std::unique_ptr<CDbItem> result;
    ProgramItemPolygons().SmoothPolyItem(item, values, errors, result);
    // An empty list would let the loop below pass without checking anything, so this stops the
    // test first.
    ASSERT_FALSE(errors.empty());
    for (const PolyFilletFailure& f : errors) {
        EXPECT_EQ(f.item, item);
        EXPECT_EQ(f.radius, 5000);
        EXPECT_EQ(f.minimum, 1);
        EXPECT_EQ(f.maximum, 180);
        // The sign of the angle is left open here, and only its size is checked.
        EXPECT_NEAR(std::fabs(f.cornerAngle), 90, 0.01);
        EXPECT_EQ(f.corner.x, 100000);
    }
}

TEST_F(PolyItemSmoothTest, BadValuesChangeNothing)
{
    CDbPoly* item = Add(Path({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true), false);
    std::vector<PolyFilletFailure> errors;
    std::unique_ptr<CDbItem> result;
    // NaN has its own case because every ordered comparison with it is false: a test such as
    // radius <= 0 would let it through.
    for (double radius : {0.0, -5.0, std::nan("")}) {
        const double values[3] = {1, 180, radius};
        EXPECT_FALSE(ProgramItemPolygons().SmoothPolyItem(item, values, errors, result));
    }
    // The radius is valid this time, so the refusal can only come from the angle range.
    const double nanRange[3] = {std::nan(""), 180, 100};
    EXPECT_FALSE(ProgramItemPolygons().SmoothPolyItem(item, nanRange, errors, result));
    CDbPoly empty;
    const double values[3] = {1, 180, 100};
    EXPECT_FALSE(ProgramItemPolygons().SmoothPolyItem(&empty, values, errors, result));
    EXPECT_FALSE(ProgramItemPolygons().UnsegmentPolyItem(&empty, 5, 10, result));
    // One result served all the calls above, so this shows that no refused call left an item
    // behind.
    EXPECT_EQ(result, nullptr);
}

TEST_F(PolyItemSmoothTest, UnsegmentTurnsRunsIntoLinesAndArcs)
{
    // Polylines and filled polygons both go through the same checks, because a filled one is
    // handled as a region and must still come back filled.
    for (bool raster : {false, true}) {
        SCOPED_TRACE(raster ? "filled" : "polyline");
        // Sides of 10,000 in ten colinear pieces become one line each.
        CDbPoly* square = Add(Path(SplitSquare(10000, 10), true), raster);
        ASSERT_TRUE(square->Unsegment(5, 10));
        // The 41 points shrink to 5.
        EXPECT_EQ(LineCorners(*square->GetOutline()), 5) << "four sides and the closing corner";
        EXPECT_EQ(square->IsRaster(), raster);
        // The return value tells whether anything changed, so a second run on a finished outline
        // reports false.
        EXPECT_FALSE(square->Unsegment(5, 10)) << "nothing left to do";

        // A circle of radius 10,000 as 72 chords becomes arcs.
        std::vector<TPt<int>> circle;
        // The points lie 5 degrees apart and are rounded to whole units, so each may miss the true
        // circle by up to about 0.7. The arc search has to accept that error.
        for (int i = 0; i < 72; ++i)
            circle.push_back(TPt<int>(static_cast<int>(std::lround(10000 * std::cos(i * M_PI / 36))),
                                      static_cast<int>(std::lround(10000 * std::sin(i * M_PI / 36)))));
        circle.push_back(circle.front());
        CDbPoly* round = Add(Path(circle, true), raster);
        ASSERT_TRUE(round->Unsegment(5, 100));
        EXPECT_GT(ArcCorners(*round->GetOutline()), 0);
        // The path had 73 points. The exact number of arcs is left open, so a different split of
        // the circle does not fail the test.
        EXPECT_LT(round->GetOutline()->GetCount(), 20);
    }
}
