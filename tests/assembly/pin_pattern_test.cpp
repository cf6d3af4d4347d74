// Pin arrangements: the pattern code and base rotation of a footprint's pins, and the side of the
// body each pin sits on.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "geom/PointOps.h"

namespace {

using Points = std::vector<TPt<int>>;

// Builds footprints from plain lists of points and checks two things about them: the pattern code
// with its base rotation, and the side of the body each pin is put on. SetUp enters a round shape
// under D-code 10, and SetPins gives that D-code to every pin it makes; tests that need square or
// rectangular pads enter D-codes 11 or 12 themselves before building pins. Most tests walk a table
// of cases with a fresh footprint per case, so no pins carry over. Expected sides are listed in
// the order of the points. Angles are in thousandths of a degree, so 45000 is 45 degrees.
class PinPatternTest : public assemblytest::DesignAperturesTest {
protected:
    PinPatternTest() : DesignAperturesTest("pinpattern") {}
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test goes on with pins
        // whose D-code has no shape.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 1000, 1000, 0, 0));
    }
    void SetPins(CFootPrint& fp, const Points& points)
    {
        std::vector<CPin> pins;
        for (const TPt<int>& p : points)
            pins.push_back(Pin(p.x, p.y, 10));
        // The vector is moved into the footprint, so pins must not be read after this call.
        fp.SetPins(std::move(pins));
    }
    // Pin i of the result belongs to points[i]. The sides are asked for straight after SetPins,
    // with no call to ClassifyPinSides in between.
    std::vector<int> Sides(const Points& points)
    {
        CFootPrint fp;
        SetPins(fp, points);
        std::vector<int> sides;
        for (int i = 0; i < fp.GetPinCount(); ++i)
            sides.push_back(fp.GetPinSide(i));
        return sides;
    }
};

// Pins in columns (x fixed) or rows (y fixed), each holding count pins 12,700 apart.
Points Grid(int columns, int rows, int pitch = 12700)
{
    // Pins run up one column before the next begins, so pin index is c * rows + r. With 2 columns
    // of 7, pins 0 to 6 stand at x = 0 and pins 7 to 13 in the second column; the expected side
    // lists count on this order.
    Points p;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            p.emplace_back(c * pitch, r * pitch);
    return p;
}

// Half of Grid's default pitch. Grid columns stand at multiples of their pitch, so with a pitch of
// 12,700 or 50,000 no grid pin has this x, and a test can tell the added pin by it alone.
constexpr int kMiddleX = 6350;

// One more pin halfway between two columns 12,700 apart.
Points WithMiddle(Points p)
{
    // The height lies between two rows of a long grid: 300,000 falls between row 23 at 292,100 and
    // row 24 at 304,800. The pin comes last, so the indices of the grid's pins stay as they were.
    p.emplace_back(kMiddleX, 300000);
    return p;
}

// Eight pins on each side of a 100,000 square, left side first.
Points Quad()
{
    // Along each side the pins run from 10,000 to 10,000 + 7 * 11,000 = 87,000, so no pin sits on
    // a corner and none belongs to two sides. The order is left, bottom, right, top, and the side
    // lists built from it must follow that order.
    Points p;
    for (int k = 0; k < 8; ++k)
        p.emplace_back(0, 10000 + k * 11000);
    for (int k = 0; k < 8; ++k)
        p.emplace_back(10000 + k * 11000, 0);
    for (int k = 0; k < 8; ++k)
        p.emplace_back(100000, 10000 + k * 11000);
    for (int k = 0; k < 8; ++k)
        p.emplace_back(10000 + k * 11000, 100000);
    return p;
}

TEST_F(PinPatternTest, PatternCodesAndRotations)
{
    struct Case {
        const char* what;
        Points pins;
        int code;
        int rotation;
    };
    // Limits differ by rule: a row of two still counts at 2540 off, while an apex or a square box
    // fails at exactly 2540 and passes at 2539. For two pins in a column, the first lies at 270
    // degrees seen from the second; a quarter turn on makes 360, hence rotation 0. A SOT's
    // rotation is the direction from apex to base: from (40000, 10000) to the middle (0, 10000) is
    // 180 degrees.
    const Case cases[] = {
        {"no pins", {}, 0, 0},
        {"one pin", {{0, 0}}, 0, 0},
        {"two in a row", {{0, 0}, {100000, 0}}, 9, 0},
        {"two in a column", {{0, 0}, {0, 100000}}, 10, 0},
        // The first pin seen from the second lies at 225 degrees, a quarter turn on.
        {"two on a diagonal", {{0, 0}, {100000, 100000}}, 10, 315000},
        {"two just within the tolerance of a row", {{0, 0}, {100000, 2540}}, 9, 0},
        {"two just beyond it", {{0, 0}, {100000, 2541}}, 10, 90000 + AngleFrom(TPt<int>(0, 0), TPt<int>(100000, 2541))},
        {"three in a row", {{0, 0}, {50000, 0}, {100000, 0}}, 9, 0},
        {"three in a column", {{0, 100000}, {0, 50000}, {0, 0}}, 9, 270000},
        // The apex looks down onto the middle of its base.
        {"SOT, base in a column", {{0, 0}, {0, 20000}, {40000, 10000}}, 12, 180000},
        {"SOT, base in a row", {{0, 0}, {20000, 0}, {10000, 30000}}, 12, 270000},
        {"SOT, apex first, equal legs", {{0, 0}, {-30000, 30000}, {30000, 30000}}, 12, 90000},
        {"apex off the middle of the base", {{0, 0}, {0, 20000}, {40000, 15000}}, 0, 0},
        {"apex 2539 off the middle", {{0, 0}, {0, 20000}, {40000, 12539}}, 12, 180000},
        {"apex 2540 off the middle", {{0, 0}, {0, 20000}, {40000, 12540}}, 0, 0},
        // Four pins boxed with the axes: the longer side across gives columns; within the
        // tolerance of a square, 3.
        {"four in a square", Grid(2, 2, 20000), 3, 0},
        {"four, square within 2539", {{0, 0}, {0, 22539}, {20000, 0}, {20000, 22539}}, 3, 0},
        {"four, 2540 taller than wide", {{0, 0}, {0, 22540}, {20000, 0}, {20000, 22540}}, 2, 0},
        {"four, wider than tall", {{0, 0}, {0, 10000}, {50000, 0}, {50000, 10000}}, 1, 0},
        {"four on a line", {{0, 0}, {10000, 10000}, {30000, 30000}, {20000, 20000}}, 9, 45000},
        {"two columns of four", Grid(2, 4, 50000), 1, 0},
        {"two rows of four", Grid(4, 2, 50000), 2, 0},
        {"two columns of unequal counts", {{0, 0}, {0, 10000}, {0, 20000}, {50000, 0}, {50000, 10000}}, 0, 0},
        {"a square quad of 4 x 8", Quad(), 3, 0},
        {"a 4 x 4 grid", Grid(4, 4), 6, 0},
        {"5 columns of 3", Grid(5, 3), 7, 0},
        // The outline walk meets this one as a grid (rows more than columns) before the bucket
        // rule, which would give 8.
        {"3 columns of 5", Grid(3, 5), 7, 0},
        {"a diamond of four", {{0, 10000}, {10000, 0}, {10000, 20000}, {20000, 10000}}, 11, 0},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetPins(fp, c.pins);
        // No case expects -1, so a call that left the rotation unset would fail. This also checks
        // that code 0 comes with rotation 0.
        int rotation = -1;
        EXPECT_EQ(fp.GetOwnPinPattern(rotation), c.code) << c.what;
        EXPECT_EQ(rotation, c.rotation) << c.what;
    }
}

// A square pad looks the same after each quarter turn, so what counts is how far the pad angle is
// from the line's angle in steps of 90 degrees. Pads at 120 on a line at 30 degrees differ by
// exactly 90 and still give code 9; pads at 45 on a level line give 0.
TEST_F(PinPatternTest, PadsTurnedAgainstTheLineOrTheDiamond)
{
    // Square pads turned by the angle; a degree either side of the line's angle still counts.
    struct Case {
        const char* what;
        Points pins;
        int padRotation;
        int code;
        int rotation;
    };
    const Case cases[] = {
        {"three in a row, pads at 45 degrees", {{0, 0}, {50000, 0}, {100000, 0}}, 45000, 0, 0},
        {"three in a row, pads at 1 degree", {{0, 0}, {50000, 0}, {100000, 0}}, 1000, 9, 0},
        {"three in a row, pads at 1.001 degrees", {{0, 0}, {50000, 0}, {100000, 0}}, 1001, 0, 0},
        {"three on a 30 degree line, pads at 120", {{0, 0}, {86603, 50000}, {173205, 100000}}, 120000, 9, 30000},
        {"a diamond, pads at 1 degree", {{0, 10000}, {10000, 0}, {10000, 20000}, {20000, 10000}}, 1000, 11, 0},
        // No diamond with turned pads: the perimeter test finds a square box turned 45 degrees.
        {"a diamond, pads at 45 degrees", {{0, 10000}, {10000, 0}, {10000, 20000}, {20000, 10000}}, 45000, 3, 45000},
    };
    for (const Case& c : cases) {
        // D-code 11 is entered anew for each case, and the pad is turned before it goes into the
        // list, ahead of the pins that use it.
        CAperture* pad = m_apertures.CreateAperture(ApShapeSquare, 5000, 5000, 0, 0);
        ASSERT_NE(pad, nullptr);
        pad->SetRotation(c.padRotation);
        ASSERT_TRUE(m_apertures.SetAperture(11, pad));
        CFootPrint fp;
        std::vector<CPin> pins;
        for (const TPt<int>& p : c.pins)
            pins.push_back(Pin(p.x, p.y, 11));
        fp.SetPins(std::move(pins));
        int rotation = -1;
        EXPECT_EQ(fp.GetOwnPinPattern(rotation), c.code) << c.what;
        EXPECT_EQ(rotation, c.rotation) << c.what;
    }
}

// The 4 x 4 array has pattern code 6 and the quad code 3 in the table of PatternCodesAndRotations;
// only the filled array may answer as a grid.
TEST_F(PinPatternTest, GridPatternOnlyForGrids)
{
    CFootPrint grid, quad;
    SetPins(grid, Grid(4, 4));
    SetPins(quad, Quad());
    EXPECT_TRUE(grid.IsGridPattern());
    EXPECT_FALSE(quad.IsGridPattern());
}

// GetPinSideCode takes the box and its centre from the caller. For the horizontal case the centre
// is at x = 20000, so the pins at 0 and 10000 get 2 and those at 30000 and 40000 get 1. GetPinSide
// numbers a row the other way round, with 1 on the left, so the two must not be swapped for each
// other.
TEST_F(PinPatternTest, SideCodeOfPinsOnOneLine)
{
    struct Case {
        const char* what;
        Points pins;
        std::vector<int> sides;
    };
    // A horizontal line reads the reverse of the angle rule: left of the centre is side 2.
    const Case cases[] = {
        {"horizontal", {{0, 0}, {10000, 0}, {30000, 0}, {40000, 0}}, {2, 2, 1, 1}},
        {"vertical", {{0, 0}, {0, 10000}, {0, 30000}, {0, 40000}}, {4, 4, 3, 3}},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetPins(fp, c.pins);
        const TRct<int> r = fp.GetPinCentreExtents();
        std::vector<int> got;
        for (int i = 0; i < fp.GetPinCount(); ++i)
            got.push_back(fp.GetPinSideCode(r, r.GetCenter(), i));
        EXPECT_EQ(got, c.sides) << c.what;
    }
}

// The centre is (50000, 20000), and the first four pins lie from it at exactly 180, 0, 270 and 90
// degrees. The fifth coincides with it and has no angle, so it must come out as a centre pin.
TEST_F(PinPatternTest, SideCodeByAngleFromTheCentre)
{
    CFootPrint fp;
    // A wide box: one pin in the middle of each side, one at the centre.
    SetPins(fp, {{0, 20000}, {100000, 20000}, {50000, 0}, {50000, 40000}, {50000, 20000}});
    const TRct<int> r = fp.GetPinCentreExtents();
    const std::vector<int> expected = {PIN_SIDE_LEFT, PIN_SIDE_RIGHT, PIN_SIDE_BOTTOM, PIN_SIDE_TOP, PIN_SIDE_CENTER};
    for (int i = 0; i < fp.GetPinCount(); ++i)
        EXPECT_EQ(fp.GetPinSideCode(r, r.GetCenter(), i), expected[static_cast<size_t>(i)]) << i;
}

// Sides follow position, not pin order: swapping the two pins of a chip swaps the sides. At 44
// degrees the pins are 71934 apart across and 69466 up, so they are left and right (1, 2); at 46
// degrees the figures change places and they become bottom and top (4, 3). In a line of three the
// two ends take sides and the middle pin gets 0, whichever index it has.
TEST_F(PinPatternTest, SidesOfTwoAndThreePinParts)
{
    struct Case {
        const char* what;
        Points pins;
        std::vector<int> sides;
    };
    // A chip turned 30 degrees lies more across than up; at 60 degrees more up than across. The
    // boundary sits at 45 degrees: 44.999 off the vertical is still up.
    const Case cases[] = {
        {"chip at 30 degrees", {{0, 0}, {86603, 50000}}, {1, 2}},
        {"chip at 30 degrees, first on the right", {{86603, 50000}, {0, 0}}, {2, 1}},
        {"chip at 60 degrees", {{0, 0}, {50000, 86603}}, {4, 3}},
        {"chip at 60 degrees, first on top", {{50000, 86603}, {0, 0}}, {3, 4}},
        {"chip at 46 degrees", {{0, 0}, {69466, 71934}}, {4, 3}},
        {"chip at 44 degrees", {{0, 0}, {71934, 69466}}, {1, 2}},
        {"SOT, two pins left", {{0, 0}, {0, 20000}, {40000, 10000}}, {1, 1, 2}},
        {"SOT, two pins on top", {{0, 40000}, {20000, 40000}, {10000, 0}}, {3, 3, 4}},
        {"three in a column", {{0, 20000}, {0, 0}, {0, 10000}}, {3, 4, 0}},
        {"three in a row", {{20000, 0}, {0, 0}, {10000, 0}}, {2, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sides(c.pins), c.sides) << c.what;
}

TEST_F(PinPatternTest, SidesByTheEdgesOfThePinBox)
{
    struct Case {
        const char* what;
        Points pins;
        TPt<int> centroid;
        std::vector<int> sides;
    };
    Points quad = Quad();
    // Pin 33 sits at the centre of the square, on none of its edges, so its expected side is 0.
    quad.emplace_back(50000, 50000);
    std::vector<int> quadSides;
    // The sides come in Quad's own order: left, bottom, right, top, eight pins each.
    for (int side : {1, 4, 2, 3})
        quadSides.insert(quadSides.end(), 8, side);
    quadSides.push_back(0);
    std::vector<int> columns(7, 1), rows;
    columns.insert(columns.end(), 7, 2);
    // byRows places a bottom pin and then a top pin at each x, so the expected sides alternate 4,
    // 3 instead of coming in two blocks as the columns do.
    for (int k = 0; k < 7; ++k)
        rows.insert(rows.end(), {4, 3});
    Points byRows;
    for (int k = 0; k < 7; ++k)
        byRows.insert(byRows.end(), {{k * 12700, 0}, {k * 12700, 50000}});
    const Case cases[] = {
        {"five in a row", {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}, {40000, 0}}, {20000, 0}, {1, 1, 0, 2, 2}},
        {"five in a column", {{0, 0}, {0, 10000}, {0, 20000}, {0, 30000}, {0, 40000}}, {0, 20000}, {4, 4, 0, 3, 3}},
        {"a quad with a centre pad", quad, {50000, 50000}, quadSides},
        {"two columns of seven", Grid(2, 7, 50000), {25000, 38100}, columns},
        {"two rows of seven", byRows, {38100, 25000}, rows},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetPins(fp, c.pins);
        // The centroid is set by hand after the pins and before the first side is asked for. In
        // the row of five it is x = 20000: the pins at 0 and 10000 are left, the one at 20000 is
        // centre, the last two are right.
        fp.centroid = c.centroid;
        std::vector<int> got;
        for (int i = 0; i < fp.GetPinCount(); ++i)
            got.push_back(fp.GetPinSide(i));
        EXPECT_EQ(got, c.sides) << c.what;
    }
}

TEST_F(PinPatternTest, SidesByTheInnerEdgesOfTheOutermostPadsUpToAHundredPins)
{
    struct Case {
        const char* what;
        Points pins;
        bool decided;
        // Only the case of two rows sets this to false; it chooses whether x or y tells the
        // expected side.
        bool columns = true;
    };
    // The limit counts all pins, the middle one too: 2 * 50 = 100 is still decided, 2 * 49 + 1 =
    // 99 as well, but 2 * 50 + 1 = 101 is not.
    const Case cases[] = {
        {"two columns of three", Grid(2, 3, 50000), true},
        {"two rows of three", Grid(3, 2, 50000), true, false},
        {"two columns of 50", Grid(2, 50, 12700), true},
        // A pad between the columns touches no reference line and is a centre pin.
        {"two columns of 49 and one between", WithMiddle(Grid(2, 49, 12700)), true},
        {"two columns of 50 and one between: 101 pins", WithMiddle(Grid(2, 50, 12700)), false},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetPins(fp, c.pins);
        EXPECT_EQ(fp.ClassifyByPadExtents(), c.decided) << c.what;
        // When the rule declines, the table has no sides to compare, so only the return value is
        // checked.
        if (!c.decided)
            continue;
        const bool columns = c.columns;
        for (int i = 0; i < fp.GetPinCount(); ++i) {
            const bool first = columns ? fp.pins[static_cast<size_t>(i)].location.x == 0
                                       : fp.pins[static_cast<size_t>(i)].location.y == 0;
            int want = columns ? (first ? PIN_SIDE_LEFT : PIN_SIDE_RIGHT) : (first ? PIN_SIDE_BOTTOM : PIN_SIDE_TOP);
            // This must come after the choice above, which would otherwise expect the middle pin
            // on the right, as its x is not 0.
            if (fp.pins[static_cast<size_t>(i)].location.x == kMiddleX)
                want = PIN_SIDE_CENTER;
            EXPECT_EQ(fp.pins[static_cast<size_t>(i)].side, want) << c.what << " pin " << i;
        }
    }
}

// The rule reports whether it applied. With 2 * 3 = 6 rectangular pads it does, and the round
// holes at x = 25000, midway between the columns, get 0; with 2 * 2 = 4 pads it returns false.
TEST_F(PinPatternTest, RoundHolesBesideRectangularPadsTakeNoSide)
{
    ASSERT_TRUE(m_apertures.SetShape(12, ApShapeRectangle, 3000, 1000, 0, 0));
    struct Case {
        const char* what;
        int rectangularRows;  // per column
        // Empty means the rule is expected to decline, which also serves as the expected return
        // value below.
        std::vector<int> sides;
    };
    // Two columns of rectangular pads, then two round holes above and below them; four pads are
    // too few for the rule.
    const Case cases[] = {
        {"six pads", 3, {1, 1, 1, 2, 2, 2, 0, 0}},
        {"four pads", 2, {}},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        std::vector<CPin> pins;
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < c.rectangularRows; ++row)
                pins.push_back(Pin(column * 50000, row * 12700, 12));
        pins.push_back(Pin(25000, -30000, 10));
        pins.push_back(Pin(25000, 55000, 10));
        fp.SetPins(std::move(pins));
        EXPECT_EQ(fp.ClassifyRectangularPinSides(), !c.sides.empty()) << c.what;
        if (c.sides.empty())
            continue;
        std::vector<int> got;
        for (int i = 0; i < fp.GetPinCount(); ++i)
            got.push_back(fp.GetPinSide(i));
        EXPECT_EQ(got, c.sides) << c.what;
    }
}

TEST_F(PinPatternTest, ANewSideDropsThePastePinCacheAnUnchangedOneKeepsIt)
{
    CFootPrint fp;
    SetPins(fp, {{0, 0}, {10000, 0}});
    // Both pins get a cached code other than -1, so a dropped cache can be seen. These direct
    // writes come after SetPins and before ClassifyPinSides, the call under test.
    fp.pins[0].pasteCacheDCode = 10123;
    fp.pins[1].side = PIN_SIDE_RIGHT;  // what the rule gives it
    fp.pins[1].pasteCacheDCode = 10124;
    // Pin 1 already holds the right side, so its code 10124 stays; pin 0 changes to left and its
    // code falls back to -1.
    fp.ClassifyPinSides();
    EXPECT_EQ(fp.pins[0].side, PIN_SIDE_LEFT);
    EXPECT_EQ(fp.pins[0].pasteCacheDCode, -1);
    EXPECT_EQ(fp.pins[1].pasteCacheDCode, 10124);
}

// With two pins the valid indices are 0 and 1, so -1 and 2 test just outside each end; both give 0
// instead of failing. A single pin has no other pin to lie left or right of, so it gets 0 too.
TEST_F(PinPatternTest, SideOutsideTheArrayOrOfOnePinIsCentre)
{
    CFootPrint one;
    SetPins(one, {{0, 0}});
    EXPECT_EQ(one.GetPinSide(0), 0);
    CFootPrint two;
    SetPins(two, {{0, 0}, {10000, 0}});
    EXPECT_EQ(two.GetPinSide(-1), 0);
    EXPECT_EQ(two.GetPinSide(2), 0);
    EXPECT_EQ(two.GetPinSide(1), PIN_SIDE_RIGHT);
}

}  // namespace
