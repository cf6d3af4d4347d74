// Pin numbering: the pin grid, the numbering schemes walked over it, ordering by names and the
// ordering of built pins by their pattern.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinNumbering.h"
#include "core/StringTable.h"
#include "core/TPt.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;  // (row, column)
constexpr int kPitch = 10000;

std::string CellText(int row, int column) { return std::to_string(row) + "," + std::to_string(column); }

class PinNumberingTest : public assemblytest::DesignAperturesTest {
protected:
    PinNumberingTest() : DesignAperturesTest("pinnumbering") {}
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 1000, 1000, 0, 0));
    }
    // A pin per cell, kPitch apart, each titled by its cell; added last cell first so that the
    // array order is not the walk's.
    void SetCells(CFootPrint& fp, const Cells& cells)
    {
        std::vector<CPin> pins;
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            CPin pin = Pin(it->second * kPitch, it->first * kPitch, 10);
            pin.title = StringId(CellText(it->first, it->second));
            pins.push_back(pin);
        }
        fp.SetPins(std::move(pins));
    }
    static Cells Full(int rows, int columns)
    {
        Cells c;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < columns; ++k)
                c.emplace_back(r, k);
        return c;
    }
    static int IndexOfCell(const CFootPrint& fp, int row, int column)
    {
        const STRID id = StringId(CellText(row, column));
        for (int i = 0; i < fp.GetPinCount(); ++i)
            if (fp.pins[static_cast<size_t>(i)].title == id)
                return i;
        return -1;
    }
    static Cells Order(const CFootPrint& fp)
    {
        Cells out;
        for (const CPin& pin : fp.pins) {
            const std::string t = StringPtr(pin.title);
            out.emplace_back(std::stoi(t.substr(0, t.find(','))), std::stoi(t.substr(t.find(',') + 1)));
        }
        return out;
    }
    static std::vector<std::string> Names(const CFootPrint& fp)
    {
        std::vector<std::string> out;
        for (int i = 0; i < fp.GetPinCount(); ++i)
            out.push_back(fp.GetPinName(i));
        return out;
    }
};

TEST_F(PinNumberingTest, GridPutsPinsInRowsFromTheBottomAndColumnsFromTheLeft)
{
    // Within the tolerance a column (row) stays one; just beyond it a new one starts.
    const std::vector<TPt<int>> points{{0, 0}, {2540, 10000}, {20000, 0}, {22541, 10000}};
    CPinGrid grid(points, 2540);
    ASSERT_TRUE(grid.IsValid());
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Columns(), 3);
    EXPECT_EQ(grid.At(0, 0), 0);
    EXPECT_EQ(grid.At(1, 0), 1);
    EXPECT_EQ(grid.At(1, 2), 3);
    EXPECT_EQ(grid.FirstColumnOfRow(1), 0);
    EXPECT_EQ(grid.LastFilledColumn(0), 1);
    EXPECT_EQ(grid.FirstColumnOfRow(2), -1);  // a row index equal to the row count
    EXPECT_EQ(grid.LastFilledColumn(-1), -1);
    EXPECT_FALSE(CPinGrid({{0, 0}, {2540, 2540}}, 2540).IsValid());  // one cell for both
    EXPECT_TRUE(CPinGrid({{0, 0}, {2541, 2540}}, 2540).IsValid());
    EXPECT_FALSE(CPinGrid({}, 2540).IsValid());
}

TEST_F(PinNumberingTest, AGridOfTooManyCellsIsNone)
{
    // Pins on a diagonal: as many rows and columns as pins.
    const auto diagonal = [](int n) {
        std::vector<TPt<int>> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(i * kPitch, i * kPitch);
        return p;
    };
    const CPinGrid atBound(diagonal(2000), 2540);  // 4,000,000 cells
    EXPECT_TRUE(atBound.IsValid());
    EXPECT_FALSE(atBound.IsTooLarge());
    EXPECT_EQ(atBound.At(1999, 1999), 1999);
    const CPinGrid beyond(diagonal(2001), 2540);
    EXPECT_FALSE(beyond.IsValid());
    EXPECT_TRUE(beyond.IsTooLarge());
    EXPECT_EQ(beyond.Rows(), 0);
    EXPECT_EQ(beyond.At(0, 0), -1);
    // A scheme on such a footprint changes nothing and says why.
    CFootPrint fp;
    std::vector<CPin> pins;
    for (const TPt<int>& p : diagonal(2001))
        pins.push_back(Pin(p.x, p.y, 10));
    fp.SetPins(std::move(pins));
    EXPECT_EQ(ApplyNumberingScheme(fp, 12, 5, kDefaultGridLetters), TPt<int>(0, 0));
    EXPECT_EQ(fp.pins[0].location, TPt<int>(0, 0));
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text.find("more rows and columns than a numbering scheme walks") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(PinNumberingTest, CellSideOfEveryCellOfAFiveByFiveGrid)
{
    CFootPrint fp;
    SetCells(fp, Full(5, 5));
    std::vector<TPt<int>> points;
    for (const CPin& pin : fp.pins)
        points.push_back(pin.location);
    const CPinGrid grid(points, fp.tolerance);
    // Rows from the top; 0 left, 1 top, 2 right, 3 bottom.
    const int sides[5][5] = {
        {0, 1, 1, 1, 2}, {0, 0, 1, 2, 2}, {0, 0, 0, 2, 2}, {0, 0, 3, 3, 2}, {0, 3, 3, 3, 3},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(grid.CellSide(4 - r, c), sides[r][c]) << "row " << 4 - r << " column " << c;
}

TEST_F(PinNumberingTest, RowAndColumnSchemesOnTwoRowsOfThreeFromTheLowerLeft)
{
    struct Case {
        int scheme;
        Cells order;
    };
    const Case cases[] = {
        // Bottom row from the start pin, then the row advance wraps to the top row.
        {12, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        {13, {{0, 0}, {0, 2}, {0, 1}, {1, 0}, {1, 2}, {1, 1}}},
        {14, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}},
        {15, {{0, 0}, {0, 2}, {0, 1}, {1, 1}, {1, 2}, {1, 0}}},
        {16, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        {17, {{0, 0}, {0, 2}, {0, 1}, {1, 0}, {1, 2}, {1, 1}}},
        {18, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}},
        {19, {{0, 0}, {0, 2}, {0, 1}, {1, 1}, {1, 2}, {1, 0}}},
        {20, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {21, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {22, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}},
        {23, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}},
        {24, {{0, 0}, {1, 0}, {0, 2}, {1, 2}, {0, 1}, {1, 1}}},
        {25, {{0, 0}, {1, 0}, {0, 2}, {1, 2}, {0, 1}, {1, 1}}},
        {26, {{0, 0}, {1, 0}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}},
        {27, {{0, 0}, {1, 0}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetCells(fp, Full(2, 3));
        const int start = IndexOfCell(fp, 0, 0);
        const TPt<int> startAt = fp.pins[static_cast<size_t>(start)].location;
        const TPt<int> offset = ApplyNumberingScheme(fp, c.scheme, start, kDefaultGridLetters);
        EXPECT_EQ(Order(fp), c.order) << "scheme " << c.scheme;
        EXPECT_EQ(offset, TPt<int>(-startAt.x, -startAt.y)) << "scheme " << c.scheme;
        EXPECT_EQ(fp.pins.front().GetLocation(true), TPt<int>(0, 0)) << "scheme " << c.scheme;
        for (int i = 0; i < fp.GetPinCount(); ++i)
            EXPECT_EQ(fp.pins[static_cast<size_t>(i)].orderIndex, i + 1) << "scheme " << c.scheme;
    }
}

TEST_F(PinNumberingTest, LineSchemesFromAStartInTheMiddleWrapAround)
{
    struct Case {
        int scheme;
        Cells order;
    };
    const Case cases[] = {
        // The start pin's column downward, then from the top down to just above the start.
        {20, {{1, 0}, {0, 0}, {2, 0}, {1, 1}, {0, 1}, {2, 1}}},
        {21, {{1, 0}, {2, 0}, {0, 0}, {1, 1}, {2, 1}, {0, 1}}},
        {22, {{1, 0}, {0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 1}}},
        {12, {{1, 0}, {1, 1}, {0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {16, {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetCells(fp, Full(3, 2));
        ApplyNumberingScheme(fp, c.scheme, IndexOfCell(fp, 1, 0), kDefaultGridLetters);
        EXPECT_EQ(Order(fp), c.order) << "scheme " << c.scheme;
    }
}

TEST_F(PinNumberingTest, SpiralsTurnRingByRingFromTheStartCellsSide)
{
    struct Case {
        const char* what;
        int scheme;
        std::pair<int, int> start;
        Cells order;
    };
    const Case cases[] = {
        {"clockwise from the lower left", 0, {0, 0},
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}},
        {"against the clock from the lower left", 1, {0, 0},
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {1, 1}}},
        // The top side first, the rest of the outer ring on the second turn.
        {"clockwise from the top middle", 0, {2, 1},
         {{2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetCells(fp, Full(3, 3));
        ApplyNumberingScheme(fp, c.scheme, IndexOfCell(fp, c.start.first, c.start.second), kDefaultGridLetters);
        EXPECT_EQ(Order(fp), c.order) << c.what;
    }
    // A 4 x 4 takes its inner ring after the window step.
    CFootPrint fp;
    SetCells(fp, Full(4, 4));
    ApplyNumberingScheme(fp, 0, IndexOfCell(fp, 0, 0), kDefaultGridLetters);
    const Cells order = Order(fp);
    ASSERT_EQ(order.size(), 16u);
    EXPECT_EQ(order[11], std::make_pair(0, 1));
    EXPECT_EQ(order[12], std::make_pair(1, 1));
    EXPECT_EQ(order[15], std::make_pair(1, 2));
}

TEST_F(PinNumberingTest, GridLettersFromEachCorner)
{
    struct Case {
        int scheme;
        std::pair<int, int> a1;  // the cell named A1
        std::pair<int, int> a2;
        std::pair<int, int> b1;
    };
    const Case cases[] = {
        {2, {1, 0}, {1, 1}, {0, 0}},  // rows, upper left
        {3, {0, 0}, {0, 1}, {1, 0}},  // rows, lower left
        {4, {0, 2}, {0, 1}, {1, 2}},  // rows, lower right
        {5, {1, 2}, {1, 1}, {0, 2}},  // rows, upper right
        {6, {1, 1}, {1, 2}, {0, 1}},  // from the start pin, cyclically
        {7, {1, 0}, {0, 0}, {1, 1}},  // columns, upper left
        {8, {0, 0}, {1, 0}, {0, 1}},  // columns, lower left
        {9, {0, 2}, {1, 2}, {0, 1}},  // columns, lower right
        {10, {1, 2}, {0, 2}, {1, 1}}, // columns, upper right
        {11, {0, 1}, {1, 1}, {0, 2}}, // the start-pin shift, then as 7
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        SetCells(fp, Full(2, 3));
        ApplyNumberingScheme(fp, c.scheme, IndexOfCell(fp, 1, 1), "");
        const Cells order = Order(fp);
        ASSERT_EQ(order.size(), 6u);
        EXPECT_EQ(order[0], c.a1) << "scheme " << c.scheme;
        EXPECT_EQ(fp.GetPinName(0), "A1") << "scheme " << c.scheme;
        EXPECT_EQ(order[1], c.a2) << "scheme " << c.scheme;
        EXPECT_EQ(fp.GetPinName(1), "A2") << "scheme " << c.scheme;
        const auto b1 = std::find(order.begin(), order.end(), c.b1);
        ASSERT_NE(b1, order.end()) << "scheme " << c.scheme;
        EXPECT_EQ(fp.GetPinName(static_cast<int>(b1 - order.begin())), "B1") << "scheme " << c.scheme;
        EXPECT_EQ(fp.pins[0].nameKind, 1);
        EXPECT_EQ(fp.pins[0].GetLocation(true), TPt<int>(0, 0));
    }
    // Given letters name the rows.
    CFootPrint fp;
    SetCells(fp, Full(2, 3));
    ApplyNumberingScheme(fp, 3, 0, "XY");
    EXPECT_EQ(Names(fp), (std::vector<std::string>{"X1", "X2", "X3", "Y1", "Y2", "Y3"}));
}

TEST_F(PinNumberingTest, AStaggeredGridNumbersEverySecondColumn)
{
    // Rows of columns 0, 2, 4 and 1, 3 alternately.
    const Cells staggered{{0, 0}, {0, 2}, {0, 4}, {1, 1}, {1, 3}, {2, 0}, {2, 2}, {2, 4}};
    CFootPrint fp;
    SetCells(fp, staggered);
    ApplyNumberingScheme(fp, 3, 0, kDefaultGridLetters);
    EXPECT_EQ(Names(fp), (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "C1", "C2", "C3"}));
    // Rows that do not alternate are no staggered grid: the column index itself is the number.
    const Cells gaps{{0, 0}, {0, 2}, {0, 4}, {1, 0}, {1, 2}, {2, 1}, {2, 3}};
    CFootPrint plain;
    SetCells(plain, gaps);
    ApplyNumberingScheme(plain, 3, 0, kDefaultGridLetters);
    EXPECT_EQ(Names(plain), (std::vector<std::string>{"A1", "A3", "A5", "B1", "B3", "C2", "C4"}));
    // Nor are three full rows.
    CFootPrint full;
    SetCells(full, Full(3, 2));
    ApplyNumberingScheme(full, 3, 0, kDefaultGridLetters);
    EXPECT_EQ(Names(full), (std::vector<std::string>{"A1", "A2", "B1", "B2", "C1", "C2"}));
}

TEST_F(PinNumberingTest, NoGridOrNoStartPinLeavesTheFootPrintUnchanged)
{
    for (int scheme : {0, 1, 3, 6, 12, 20, 27, 28, -1}) {
        CFootPrint fp;
        SetCells(fp, Full(2, 3));
        if (scheme != 28 && scheme != -1)
            fp.pins[1].location = fp.pins[0].location + TPt<int>(1000, 1000);  // a shared cell
        const Cells before = Order(fp);
        const TPt<int> at = fp.pins[0].location;
        EXPECT_EQ(ApplyNumberingScheme(fp, scheme, 0, kDefaultGridLetters), TPt<int>(0, 0)) << scheme;
        EXPECT_EQ(Order(fp), before) << scheme;
        EXPECT_EQ(fp.pins[0].location, at) << scheme;
    }
    // A start pin that is no pin of the footprint.
    CFootPrint fp;
    SetCells(fp, Full(2, 3));
    const Cells before = Order(fp);
    EXPECT_EQ(ApplyNumberingScheme(fp, 12, 6, kDefaultGridLetters), TPt<int>(0, 0));
    EXPECT_EQ(ApplyNumberingScheme(fp, 0, -1, kDefaultGridLetters), TPt<int>(0, 0));
    EXPECT_EQ(Order(fp), before);
}

TEST_F(PinNumberingTest, APinOrderMustNameEveryPinOnce)
{
    CFootPrint fp;
    SetCells(fp, Full(1, 3));
    const Cells before = Order(fp);
    for (const std::vector<int>& order : {std::vector<int>{2, 1}, std::vector<int>{2, 1, 1}, std::vector<int>{0, 1, 3},
                                          std::vector<int>{0, 1, 2, 0}}) {
        EXPECT_EQ(ApplyPinOrder(fp, order), TPt<int>(0, 0));
        EXPECT_EQ(Order(fp), before);
    }
    fp.pasteShapes.SetShape(2, StringId("Set"), StringId("Wide"));
    fp.fixedGaps.push_back({StringId("Set"), 500, 2, 0});
    const TPt<int> last = fp.pins[2].location;
    EXPECT_EQ(ApplyPinOrder(fp, {2, 0, 1}), TPt<int>(-last.x, -last.y));
    EXPECT_EQ(Order(fp), (Cells{before[2], before[0], before[1]}));
    // The pin's paste shape and fixed gap go with it.
    EXPECT_EQ(fp.pasteShapes.GetOwnShape(0, StringId("Set")), StringId("Wide"));
    EXPECT_EQ(fp.pasteShapes.GetOwnShape(2, StringId("Set")), 0u);
    EXPECT_EQ(fp.fixedGaps.front().pinA, 0);
    EXPECT_EQ(fp.fixedGaps.front().pinB, 1);
}

TEST_F(PinNumberingTest, OrderByNames)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"numbers by value", {"10", "2", "1"}, {"1", "2", "10"}},
        {"the most common kind first",
         {"GND", "A9", "A3", "A1", "A2", "A4", "A5", "A6", "A8", "A7"},
         {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "GND"}},
        {"letters then number: shorter letters first", {"AA1", "B2", "b1"}, {"b1", "B2", "AA1"}},
        {"number then letters", {"2A", "1B", "1A"}, {"1A", "1B", "2A"}},
        {"letters without regard to case", {"c", "B", "a"}, {"a", "B", "c"}},
        {"anything else in natural order", {"X10-1", "X2-1", "X1-1"}, {"X1-1", "X2-1", "X10-1"}},
        // Equal counts of two kinds: the lower kind (numbers) first.
        {"a tie of kinds", {"A", "1"}, {"1", "A"}},
    };
    for (const Case& c : cases) {
        CFootPrint fp;
        std::vector<CPin> pins;
        for (size_t i = 0; i < c.names.size(); ++i) {
            CPin pin = Pin(static_cast<int>(i) * kPitch, 0, 10);
            pin.name = StringId(c.names[i]);
            pins.push_back(pin);
        }
        fp.SetPins(std::move(pins));
        OrderPinsByName(fp);
        EXPECT_EQ(Names(fp), c.order) << c.what;
        // No origin move: the pins keep their places.
        for (const CPin& pin : fp.pins)
            EXPECT_EQ(pin.location.x % kPitch, 0) << c.what;
    }
}

TEST_F(PinNumberingTest, PinsOfOneNameGoByDistanceThenAngleFromTheFirst)
{
    CFootPrint fp;
    std::vector<CPin> pins;
    const TPt<int> places[] = {{50000, 0}, {0, 0}, {40000, 0}, {60000, 0}, {-1, 0}};
    const char* names[] = {"1", "1", "1", "1", "2"};
    for (int i = 0; i < 5; ++i) {
        CPin pin = Pin(places[i].x, places[i].y, 10);
        pin.name = StringId(names[i]);
        pins.push_back(pin);
    }
    fp.SetPins(std::move(pins));
    OrderPinsByName(fp);
    ASSERT_EQ(fp.GetPinCount(), 5);
    // The first pin of the name leads; 40000 and 60000 lie 10000 from it, the smaller angle first.
    EXPECT_EQ(fp.pins[0].location, TPt<int>(50000, 0));
    EXPECT_EQ(fp.pins[1].location, TPt<int>(60000, 0));
    EXPECT_EQ(fp.pins[2].location, TPt<int>(40000, 0));
    EXPECT_EQ(fp.pins[3].location, TPt<int>(0, 0));
    EXPECT_EQ(fp.pins[4].location, TPt<int>(-1, 0));
}

TEST_F(PinNumberingTest, PatternOrderWithoutNamingIsTheNameOrderWithTheOriginOnPinOne)
{
    CFootPrint fp;
    std::vector<CPin> pins;
    const char* names[] = {"3", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        CPin pin = Pin(i * kPitch, 5000, 10);
        pin.name = StringId(names[i]);
        pins.push_back(pin);
    }
    fp.SetPins(std::move(pins));
    EXPECT_TRUE(fp.OrderPinsByPattern(false));
    EXPECT_EQ(Names(fp), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(fp.pins[0].GetLocation(true), TPt<int>(0, 0));
    EXPECT_EQ(fp.pins[1].location, TPt<int>(kPitch, 0));
    // A second ordering keeps the order.
    EXPECT_TRUE(fp.OrderPinsByPattern(false));
    EXPECT_EQ(Names(fp), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(fp.pins[0].GetLocation(true), TPt<int>(0, 0));
}

TEST_F(PinNumberingTest, PatternOrderOfTwoColumnsAQuadAndAGrid)
{
    // Two columns of four (an SO8 standing up): down the left column, up the right one.
    {
        CFootPrint fp;
        Cells cells;
        for (int r = 0; r < 4; ++r) {
            cells.emplace_back(r, 0);
            cells.emplace_back(r, 5);
        }
        SetCells(fp, cells);
        EXPECT_TRUE(fp.OrderPinsByPattern(true));
        EXPECT_EQ(Order(fp), (Cells{{3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 5}, {1, 5}, {2, 5}, {3, 5}}));
        EXPECT_EQ(Names(fp), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_EQ(fp.pins[0].GetLocation(true), TPt<int>(0, 0));
    }
    // A square quad of three pins a side: around against the clock from the top of the left side.
    {
        CFootPrint fp;
        Cells cells;
        for (int k = 1; k <= 3; ++k) {
            cells.emplace_back(k, 0);
            cells.emplace_back(0, k);
            cells.emplace_back(k, 4);
            cells.emplace_back(4, k);
        }
        SetCells(fp, cells);
        EXPECT_TRUE(fp.OrderPinsByPattern(true));
        EXPECT_EQ(Order(fp), (Cells{{3, 0}, {2, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 3},
                                    {4, 2}, {4, 1}}));
        EXPECT_EQ(fp.GetPinName(11), "12");
    }
    // A 3 x 3 grid: named by row letters from the upper left, where the column walk put pin 1.
    {
        CFootPrint fp;
        SetCells(fp, Full(3, 3));
        EXPECT_TRUE(fp.OrderPinsByPattern(true));
        EXPECT_EQ(Order(fp).front(), std::make_pair(2, 0));
        EXPECT_EQ(Names(fp), (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "B3", "C1", "C2", "C3"}));
        EXPECT_EQ(Order(fp)[3], std::make_pair(1, 0));
        EXPECT_EQ(fp.pins[0].GetLocation(true), TPt<int>(0, 0));
    }
}

TEST_F(PinNumberingTest, BuiltPinsFromTheBottomSideAreMirroredBackUnlessSeenFromTheSqueegee)
{
    const std::vector<TPt<int>> places{{0, 0}, {0, 20000}, {40000, 10000}, {40000, 30000}, {10000, 50000}};
    const auto built = [&](bool negated, bool bottom) {
        CFootPrint fp;
        std::vector<CPin> pins;
        for (const TPt<int>& p : places)
            pins.push_back(Pin(negated ? -p.x : p.x, p.y, 10));
        fp.SetPins(std::move(pins));
        fp.OrderBuiltPins(true, bottom);
        std::vector<TPt<int>> out;
        for (const CPin& pin : fp.pins)
            out.push_back(pin.GetLocation(true));
        return out;
    };
    GetEnvironment().SqueegeeView = false;
    EXPECT_EQ(built(false, true), built(true, false));
    EXPECT_NE(built(false, true), built(false, false));  // the arrangement is no mirror image of itself
    GetEnvironment().SqueegeeView = true;
    EXPECT_EQ(built(false, true), built(false, false));
    GetEnvironment().SqueegeeView = false;
    // One pin: only the origin moves onto it.
    CFootPrint one;
    one.SetPins({Pin(5000, 7000, 10)});
    one.OrderBuiltPins(true, false);
    EXPECT_EQ(one.pins[0].GetLocation(true), TPt<int>(0, 0));
}

TEST_F(PinNumberingTest, BaseRotationFromThePads)
{
    ASSERT_TRUE(m_apertures.SetShape(11, ApShapeRectangle, 2000, 1000, 0, 0));
    CFootPrint fp;
    std::vector<CPin> pins{Pin(0, 0, 10), Pin(10000, 0, 11)};
    // No rotation of a pad: the smallest is 0.
    EXPECT_EQ(PinSetBaseRotation(fp, pins), 0);
    // No pad at all: a full turn.
    std::vector<CPin> bare(2);
    EXPECT_EQ(PinSetBaseRotation(fp, bare), -360000);
}

}  // namespace
