// The stand-alone tests of the pin pattern cascade: straight lines, the row test and its row
// codes, the grid tests (turned by 45 degrees too), and the square pads beside round ones.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinPatternTests.h"
#include "core/TPt.h"

namespace {

using Points = std::vector<TPt<int>>;
constexpr int kRowT = 2540;

class PinRowPatternTest : public assemblytest::DesignAperturesTest {
protected:
    PinRowPatternTest() : DesignAperturesTest("pinrowpattern") {}
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 1000, 1000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(11, ApShapeRectangle, 4000, 2000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(12, ApShapeRectangle, 2000, 4000, 0, 0));
    }
    // Pins of the D-code at the points.
    static void AddPins(std::vector<CPin>& pins, const Points& points, int dcode)
    {
        for (const TPt<int>& p : points)
            pins.push_back(Pin(p.x, p.y, dcode));
    }
    static void SetPins(CFootPrint& fp, const Points& points, int dcode = 10)
    {
        std::vector<CPin> pins;
        for (const TPt<int>& p : points)
            pins.push_back(Pin(p.x, p.y, dcode));
        fp.SetPins(std::move(pins));
    }
};

// A column of count pins at x, pitch apart from y.
Points PinColumn(int x, int y, int count, int pitch = 10000)
{
    Points p;
    for (int k = 0; k < count; ++k)
        p.emplace_back(x, y + k * pitch);
    return p;
}

Points JoinPins(std::initializer_list<Points> parts)
{
    Points all;
    for (const Points& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Points PitchGrid(int columns, int rows, int pitch = 12700)
{
    Points p;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            p.emplace_back(c * pitch, r * pitch);
    return p;
}

Points WithoutPin(Points p, size_t index)
{
    p.erase(p.begin() + static_cast<std::ptrdiff_t>(index));
    return p;
}

TEST(PinLineTest, RowDirectionsAreTenthsOfADegreeWithinAHalfTurn)
{
    const struct {
        TPt<int> q;
        int direction;
    } cases[] = {
        {{100000, 0}, 0},     {{0, 100000}, 90000},  {{-100000, 0}, 0},    {{0, -100000}, 90000},
        {{100000, 100000}, 45000}, {{-100000, -100000}, 45000},
        // 359,960 rounds to a whole turn: 0.
        {{100000, -70}, 0},
        // 0.05 degrees rounds up, 0.04 down.
        {{100000, 88}, 100},  {{100000, 69}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowDirection(TPt<int>(0, 0), c.q), c.direction) << c.q.x << "," << c.q.y;
}

TEST(PinLineTest, PinsInLineAndPointsBeyondAnEnd)
{
    TPt<int> low(7, 7), high(7, 7);
    int angle = -1;
    EXPECT_FALSE(PinsInLine({{0, 0}}, low, high, angle, kRowT));
    EXPECT_TRUE(PinsInLine({{0, 0}, {5, 5}}, low, high, angle, kRowT));
    EXPECT_EQ(angle, -1);  // two pins: the outputs are left alone
    EXPECT_EQ(low, TPt<int>(7, 7));
    // Three within the tolerance of their line, ends by x.
    EXPECT_TRUE(PinsInLine({{50000, 2540}, {100000, 0}, {0, 0}}, low, high, angle, kRowT));
    EXPECT_EQ(low, TPt<int>(0, 0));
    EXPECT_EQ(high, TPt<int>(100000, 0));
    EXPECT_EQ(angle, 0);
    // A fourth two tolerances off the line.
    EXPECT_FALSE(PinsInLine({{0, 0}, {50000, 0}, {100000, 0}, {70000, 5080}}, low, high, angle, kRowT));
    // A column: ends by y.
    EXPECT_TRUE(PinsInLine({{0, 20000}, {1000, 0}, {0, 10000}}, low, high, angle, kRowT));
    EXPECT_EQ(low, TPt<int>(1000, 0));
    EXPECT_EQ(high, TPt<int>(0, 20000));

    const TPt<int> p(0, 0), q(0, 30000);
    EXPECT_TRUE(PointBeyondEnd({5000, 40000}, p, q, 12540));   // 10000 past q
    EXPECT_FALSE(PointBeyondEnd({5000, 42540}, p, q, 12540));  // 12540 past it
    EXPECT_TRUE(PointBeyondEnd({5000, -12539}, p, q, 12540));  // past p
    EXPECT_FALSE(PointBeyondEnd({5000, 15000}, p, q, 12540));  // beside the segment
}

TEST_F(PinRowPatternTest, RowTestCodesAndRowCodes)
{
    struct Case {
        const char* what;
        Points pins;
        int code;
        int rotation;
        std::vector<int> rowCodes;  // empty: not checked
    };
    // Two columns of four and three; one pin past the top end of the shorter one.
    const Points dual = JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 3), {{60000, 31000}}});
    const Points quad20 = JoinPins({PinColumn(0, 10000, 5), PinColumn(100000, 10000, 5)});
    Points rows20 = quad20;
    for (int k = 0; k < 5; ++k) {
        rows20.emplace_back(20000 + k * 10000, -20000);
        rows20.emplace_back(20000 + k * 10000, 80000);
    }
    const Case cases[] = {
        {"five pins in a row: one row", {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}, {40000, 0}}, 0, 0, {}},
        {"four pins: too few", {{0, 0}, {0, 10000}, {50000, 0}, {50000, 10000}}, 0, 0, {}},
        {"two columns of four", JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 4)}), 1, 0, {3, 3, 3, 3, 4, 4, 4, 4}},
        {"two rows of three", {{0, 0}, {10000, 0}, {20000, 0}, {0, 50000}, {10000, 50000}, {20000, 50000}}, 2, 0,
         {3, 3, 3, 4, 4, 4}},
        {"dual with a lone pin beside the shorter row", dual, 1, 0, {4, 4, 4, 4, 3, 3, 3, 1}},
        {"dual of unequal rows without a lone pin", JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 3)}), 0, 0, {}},
        {"dual whose rows differ by two", JoinPins({PinColumn(0, 0, 5), PinColumn(50000, 0, 3)}), 0, 0, {}},
        {"a quad of 5, 5, 5, 5", rows20, 3, 0, {}},
        {"four lone pins", JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 4),
                                 {{200000, 0}, {300000, 0}, {400000, 0}, {500000, 0}}}), 0, 0, {}},
    };
    for (const Case& c : cases) {
        int rotation = -1;
        std::vector<int> codes;
        EXPECT_EQ(RowPattern(c.pins, kRowT, &codes, rotation), c.code) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(rotation, c.rotation) << c.what;
        }
        if (!c.rowCodes.empty()) {
            EXPECT_EQ(codes, c.rowCodes) << c.what;
        }
    }
}

TEST_F(PinRowPatternTest, GridTests)
{
    // Rows 0, 2, 4 of columns 0, 2, 4 and rows 1, 3 of columns 1, 3: staggered, 3 columns.
    Points staggered;
    for (int r = 0; r < 5; ++r)
        for (int c = r % 2; c < 5; c += 2)
            staggered.emplace_back(c * 10000, r * 10000);
    struct Case {
        const char* what;
        Points pins;
        int code;
    };
    const Case cases[] = {
        {"4 x 4", PitchGrid(4, 4), 6},
        {"5 columns of 3 rows", PitchGrid(5, 3), 8},
        {"3 columns of 5 rows", PitchGrid(3, 5), 7},
        {"2 x 4: fewer than 3 columns", PitchGrid(2, 4), 0},
        {"staggered", staggered, 7},
        {"4 x 4 without a corner of an end row", WithoutPin(PitchGrid(4, 4), 0), 6},
        {"4 x 4 without the last pin of a middle row", WithoutPin(PitchGrid(4, 4), 13), 0},
        {"two pins in one cell", JoinPins({PitchGrid(3, 3), {{1000, 1000}}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridPattern(c.pins, kRowT), c.code) << c.what;
}

TEST_F(PinRowPatternTest, AGridTurnedByFortyFiveDegrees)
{
    Points turned = PitchGrid(4, 4);
    for (TPt<int>& p : turned)
        p.Rotate(45000);
    int rotation = -1;
    EXPECT_EQ(GridPattern(turned, kRowT), 0);
    EXPECT_EQ(GridPatternTurned(turned, kRowT, rotation), 6);
    EXPECT_EQ(rotation, 45000);
    rotation = -1;
    EXPECT_EQ(GridPatternTurned(PitchGrid(4, 4), kRowT, rotation), 6);
    EXPECT_EQ(rotation, -1);  // not turned: the rotation is left alone
    CFootPrint fp;
    SetPins(fp, turned);
    rotation = -1;
    EXPECT_EQ(fp.GetOwnPinPattern(rotation), 6);
    EXPECT_EQ(rotation, 45000);
    // Turned the other way it is found the same.
    Points back = PitchGrid(4, 4);
    for (TPt<int>& p : back)
        p.Rotate(-45000);
    SetPins(fp, back);
    EXPECT_EQ(fp.GetOwnPinPattern(rotation), 6);
    EXPECT_EQ(rotation, 45000);
}

TEST_F(PinRowPatternTest, SquarePadsBesideRoundOnesAreClassifiedAlone)
{
    // Two columns of four rectangular pads, four round holes in a far column between them.
    const Points pads = JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 4)});
    const Points holes{{25000, -30000}, {25000, -60000}, {25000, 60000}, {25000, 90000}};
    std::vector<CPin> pins;
    for (const TPt<int>& p : pads)
        pins.push_back(Pin(p.x, p.y, 11));
    for (const TPt<int>& p : holes)
        pins.push_back(Pin(p.x, p.y, 10));
    CFootPrint fp;
    fp.SetPins(std::move(pins));
    int rotation = -1;
    EXPECT_EQ(fp.GetOwnPinPattern(rotation), 1);
    // All of them round: no rule finds the arrangement.
    CFootPrint round;
    SetPins(round, JoinPins({pads, holes}), 10);
    EXPECT_EQ(round.GetOwnPinPattern(rotation), 0);
}

TEST_F(PinRowPatternTest, TheLonePinBesideThePinOneRowLeadsThePatternOrder)
{
    CFootPrint fp;
    SetPins(fp, JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 3), {{60000, 31000}}}));
    EXPECT_TRUE(fp.OrderPinsByPattern(true));
    ASSERT_EQ(fp.GetPinCount(), 8);
    // The lone pin, then the shorter row from its nearest pin on, then the other row likewise.
    const TPt<int> origin(-60000, -31000);
    const Points expected{{60000, 31000}, {50000, 20000}, {50000, 10000}, {50000, 0},
                          {0, 0},         {0, 10000},     {0, 20000},     {0, 30000}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fp.pins[static_cast<size_t>(i)].GetLocation(true), expected[static_cast<size_t>(i)] + origin)
            << "pin " << i + 1;
    EXPECT_EQ(fp.GetPinName(0), "1");
    EXPECT_EQ(fp.pins[0].rowCode, 1);
    EXPECT_EQ(fp.pins[1].rowCode, 3);
    EXPECT_EQ(fp.pins[7].rowCode, 4);
}

TEST_F(PinRowPatternTest, PerimeterTest)
{
    Points diamond{{0, 10000}, {10000, 0}, {10000, 20000}, {20000, 10000}};
    struct Case {
        const char* what;
        Points pins;
        int code;
        int rotation;
    };
    const Case cases[] = {
        {"two columns of three", JoinPins({PinColumn(0, 0, 3), PinColumn(50000, 0, 3)}), 1, 0},
        {"two rows of three", {{0, 0}, {10000, 0}, {20000, 0}, {0, 50000}, {10000, 50000}, {20000, 50000}}, 2, 0},
        {"a square of four corners", {{0, 0}, {0, 10000}, {10000, 0}, {10000, 10000}}, 3, 0},
        {"a square within the tolerance", {{0, 0}, {0, 12539}, {10000, 0}, {10000, 12539}}, 3, 0},
        {"a box just beyond it", {{0, 0}, {0, 12540}, {10000, 0}, {10000, 12540}}, 2, 0},
        {"a wide box of four corners", {{0, 0}, {0, 10000}, {50000, 0}, {50000, 10000}}, 1, 0},
        {"a square turned 45 degrees", diamond, 3, 45000},
        {"pins on a side and on the side across the other way",
         {{0, 0}, {0, 10000}, {0, 20000}, {25000, 20000}, {50000, 20000}, {50000, 0}}, 0, 0},
        {"columns of three and none between the corners", JoinPins({PinColumn(0, 0, 5), {{50000, 0}, {50000, 40000}}}), 0,
         0},
        {"no box of extreme pins", {{0, 0}, {0, 20000}, {20000, 0}, {50000, 10000}}, 0, -1},
    };
    for (const Case& c : cases) {
        int rotation = -1;
        EXPECT_EQ(PerimeterPattern(c.pins, kRowT, rotation), c.code) << c.what;
        if (c.rotation != -1) {
            EXPECT_EQ(rotation, c.rotation) << c.what;
        }
    }
}

TEST_F(PinRowPatternTest, RowTestOfTheOneDCodesPins)
{
    CFootPrint fp;
    std::vector<CPin> pins;
    AddPins(pins, JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 4)}), 11);
    AddPins(pins, PitchGrid(3, 3), 12);  // another D-code's pins do not count
    int rotation = -1;
    EXPECT_TRUE(RowTestForAperture(fp, pins, 11, rotation));
    EXPECT_EQ(rotation, 0);
    EXPECT_FALSE(RowTestForAperture(fp, pins, 12, rotation));
    EXPECT_FALSE(RowTestForAperture(fp, pins, 99, rotation));
    // Two columns turned 30 degrees: on the lines from the leftmost to the lowest pin and from the
    // rightmost to the highest, the first at 120 degrees.
    Points turned = JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 4)});
    for (TPt<int>& p : turned)
        p.Rotate(30000);
    std::vector<CPin> turnedPins;
    AddPins(turnedPins, turned, 11);
    EXPECT_TRUE(RowTestForAperture(fp, turnedPins, 11, rotation));
    EXPECT_EQ(rotation, 120000);
}

TEST_F(PinRowPatternTest, PadDCodeTest)
{
    ASSERT_TRUE(m_apertures.SetShape(13, ApShapeRound, 1000, 1000, 0, 0));
    // Sixteen pins of 11 left and right, fifteen of 12 below and above, one of 10.
    const Points sides = JoinPins({PinColumn(0, 10000, 8), PinColumn(100000, 10000, 8)});
    Points ends;
    for (int k = 0; k < 8; ++k) {
        ends.emplace_back(10000 + k * 10000, 0);
        if (k < 7)
            ends.emplace_back(10000 + k * 10000, 100000);
    }
    struct Case {
        const char* what;
        int sidesCode;
        int endsCode;
        int endsCount;
        int code;
        int rotation;
    };
    const Case cases[] = {
        {"16 and 15 of one shape turned a quarter: the two most common as a quad", 11, 12, 15, 3, -270000},
        {"16 and 8: the more common one's angle", 11, 12, 8, 5, -270000},
        {"a second shape of another kind", 11, 13, 15, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<CPin> pins;
        AddPins(pins, sides, c.sidesCode);
        AddPins(pins, Points(ends.begin(), ends.begin() + c.endsCount), c.endsCode);
        AddPins(pins, {{50000, 50000}}, 10);
        CFootPrint fp;
        int rotation = 0;
        EXPECT_EQ(TwoAperturePattern(fp, pins, rotation), c.code) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(rotation, c.rotation) << c.what;
        }
    }
    // One D-code: its row test alone; fewer than four pins of the most common: none.
    CFootPrint fp;
    std::vector<CPin> dual;
    AddPins(dual, JoinPins({PinColumn(0, 0, 4), PinColumn(50000, 0, 4)}), 11);
    int rotation = -1;
    EXPECT_EQ(TwoAperturePattern(fp, dual, rotation), 1);
    EXPECT_EQ(rotation, 0);
    std::vector<CPin> few;
    AddPins(few, PinColumn(0, 0, 3), 10);
    AddPins(few, PinColumn(50000, 0, 3), 11);
    AddPins(few, PinColumn(90000, 0, 3), 12);
    EXPECT_EQ(TwoAperturePattern(fp, few, rotation), 0);
}

CPinRow Row(const Points& points)
{
    CPinRow row;
    row.points = points;
    return row;
}

TEST(PinRowMergeTest, LonePointsJoinByTheDominantDirectionOrByNearness)
{
    struct Case {
        const char* what;
        Points lone;
        Points other;  // a one-point row after the lone one; empty: none
        size_t rows;
        size_t firstRowPoints;
    };
    const Points base{{0, 0}, {10000, 0}, {20000, 0}};
    const Case cases[] = {
        // Seen from the lone point the other lies at 0.046 degrees: 0 after rounding, as the base.
        {"a one-point row in the dominant direction", {{0, 50000}}, {{10000, 50008}}, 2, 3},
        // 0.504 degrees: 0.5 after rounding.
        {"a one-point row just off it", {{0, 50000}}, {{10000, 50088}}, 3, 3},
        {"near the longer row's segment, any direction", {{5000, 2000}}, {}, 1, 4},
        {"2540 from it", {{5000, 2540}}, {}, 2, 3},
    };
    for (const Case& c : cases) {
        std::vector<CPinRow> rows{Row(base), Row(c.lone)};
        if (!c.other.empty())
            rows.push_back(Row(c.other));
        MergePinRows(rows);
        EXPECT_EQ(rows.size(), c.rows) << c.what;
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().points.size(), c.firstRowPoints) << c.what;
    }
    // Absorbed by the dominant row, a row's point leaves it; a lone point joins the one-point row
    // in the dominant direction from it, and the emptied row goes, the later one moving down.
    std::vector<CPinRow> rows{Row(base), Row({{22000, 0}, {22000, 30000}}), Row({{60000, 50000}}),
                              Row({{70000, 50000}})};
    MergePinRows(rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].points.size(), 4u);
    EXPECT_EQ(rows[1].points, (Points{{22000, 30000}}));
    // (sorted again when the remaining lone point tried it)
    EXPECT_EQ(rows[2].points, (Points{{60000, 50000}, {70000, 50000}}));
    EXPECT_EQ(rows[2].direction, 0);
}

TEST(PinRowMergeTest, PointsNearASegmentAreCloserThan2540)
{
    struct Case {
        const char* what;
        TPt<int> point;
        bool near;
    };
    const TPt<int> p(0, 0), q(30000, 0);
    const Case cases[] = {
        {"on the segment", {15000, 0}, true},
        {"2539 beside it", {15000, 2539}, true},
        {"2540 beside it", {15000, 2540}, false},
        {"2539 past the end", {32539, 0}, true},
        // On the line, but the segment ends: the distance is to the end point.
        {"2540 past the end", {32540, 0}, false},
        {"beside the end, 2000 and 2000 away", {32000, 2000}, false},
        {"beside the end, 1500 and 1500 away", {31500, -1500}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointNearSegment(c.point, p, q), c.near) << c.what;
    // A segment of no length: the distance to its one point.
    EXPECT_TRUE(PointNearSegment({2539, 0}, p, p));
    EXPECT_FALSE(PointNearSegment({0, 2540}, p, p));
}

TEST(PinRowMergeTest, RowsAreSortedByTheirFirstPointsWholeRowsExchanged)
{
    CPinRow a = Row({{30000, 0}, {30000, 9000}});
    a.direction = 90000;
    a.sorted = true;
    CPinRow b = Row({{0, 5000}});
    CPinRow c = Row({{0, 0}, {20000, 0}});
    c.direction = 0;
    c.sorted = true;
    std::vector<CPinRow> rows{a, b, c};
    SortPinRows(rows);
    ASSERT_EQ(rows.size(), 3u);
    // x first, then y; each row keeps its points, direction and sorted flag.
    EXPECT_EQ(rows[0].points, c.points);
    EXPECT_TRUE(rows[0].sorted);
    EXPECT_EQ(rows[1].points, b.points);
    EXPECT_FALSE(rows[1].sorted);
    EXPECT_EQ(rows[2].points, a.points);
    EXPECT_EQ(rows[2].direction, 90000);
    // Selection by exchange: of two rows with the same first point, the one that was first is
    // exchanged behind the other when a smaller row stood last.
    CPinRow first = Row({{10000, 0}, {10000, 1}});
    CPinRow second = Row({{10000, 0}, {10000, 2}});
    CPinRow least = Row({{0, 0}});
    std::vector<CPinRow> ties{first, second, least};
    SortPinRows(ties);
    EXPECT_EQ(ties[0].points, least.points);
    EXPECT_EQ(ties[1].points, second.points);
    EXPECT_EQ(ties[2].points, first.points);
}

TEST(PinRowMergeTest, OutlineWalkCodes)
{
    Points turned = PitchGrid(4, 4);
    for (TPt<int>& p : turned)
        p.Rotate(45000);
    struct Case {
        const char* what;
        Points pins;
        int code;
        int rotation;
    };
    const Case cases[] = {
        {"one row", {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}, {40000, 0}}, 10, 90000},
        {"one column", PinColumn(0, 0, 5), 10, 90000},
        {"a 4 x 4 grid", PitchGrid(4, 4), 6, 0},
        {"the grid turned", turned, 6, 45000},
        // Round a 5 x 3 grid the rows come out 5, 4, 4 and 2: no code of the walk.
        {"5 columns of 3", PitchGrid(5, 3), 0, 0},
        {"no pins", {}, 0, 0},
    };
    for (const Case& c : cases) {
        int rotation = 0;
        EXPECT_EQ(ClassifyByOutlineWalk(c.pins, kRowT, rotation), c.code) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(rotation, c.rotation) << c.what;
        }
    }
}

TEST_F(PinRowPatternTest, AlternatingPadKinds)
{
    ASSERT_TRUE(m_apertures.SetShape(13, ApShapeRound, 3000, 3000, 0, 0));
    struct Case {
        const char* what;
        std::vector<int> dcodes;
        bool alternating;
    };
    const Case cases[] = {
        {"one pin", {10}, true},
        {"one kind", {10, 10, 10, 10}, true},
        {"two kinds, four each", {10, 11, 10, 11, 10, 11, 10, 11}, true},
        {"two kinds, four and three", {10, 11, 10, 11, 10, 11, 10}, false},
        {"one pin of the second kind", {10, 10, 10, 11, 10}, true},
        {"three kinds", {10, 11, 13, 10, 11}, false},
    };
    for (const Case& c : cases) {
        std::vector<CPin> pins;
        int x = 0;
        for (int d : c.dcodes) {
            pins.push_back(Pin(x, 0, d));
            x += 10000;
        }
        CFootPrint fp;
        EXPECT_EQ(UsesAlternatingApertures(fp, pins), c.alternating) << c.what;
    }
}

}  // namespace
