/*
 * Puts a footprint's pins into a new order and names them, by a numbering scheme, by their
 * existing names, or by the recognised pad pattern. Schemes sort the pins into a CPinGrid holding
 * indices into the pin vector, with row 0 lowest and column 0 leftmost; walks over it produce an
 * order in which entry i is the old index of new pin i. PermutePins then applies the order to the
 * pins and to the paste tables and fixed gaps that refer to them. An order must be a permutation
 * before it gets there, since pins are moved out of the old vector. Moving the origin and
 * renumbering come after the permutation, because both depend on which pin is first.
 */
#include "assembly/footprints/PinNumbering.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintNaming.h"
#include "assembly/footprints/PinPatternTests.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "geom/PointOps.h"

// ---------------------------------------------------------------------------------------
// the pin grid

namespace {

// The line index of each point: sorted by the coordinate, a new line starts where the coordinate
// passes the current line's first by more than the gap.
std::vector<int> LineIndices(const std::vector<TPt<int>>& points, bool byX, int gap, int& lines)
{
    std::vector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    const auto coord = [&](int i) { return byX ? points[static_cast<size_t>(i)].x : points[static_cast<size_t>(i)].y; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return coord(a) < coord(b); });
    std::vector<int> line(points.size(), 0);
    lines = 0;
    int64_t first = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const int c = coord(order[k]);
        if (k == 0 || static_cast<int64_t>(c) - first > gap) {
            ++lines;
            first = c;
        }
        line[static_cast<size_t>(order[k])] = lines - 1;
    }
    return line;
}

}  // namespace

// Each cell holds a pin's index or -1. The grid is valid only if no two pins fall into the same
// cell.
CPinGrid::CPinGrid(const std::vector<TPt<int>>& points, int gap)
{
    if (points.empty())
        return;
    const std::vector<int> column = LineIndices(points, true, gap, columns);
    const std::vector<int> row = LineIndices(points, false, gap, rows);
    // Scattered pins would make a grid of pins squared cells: beyond the bound it is no grid.
    if (static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns) > kMaxPinGridCells) {
        tooLarge = true;
        // Without rows and columns At answers -1 for any place, so the missing cells are not
        // touched.
        rows = columns = 0;
        return;
    }
    cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), -1);
    valid = true;
    for (size_t i = 0; i < points.size(); ++i) {
        int& cell = Cell(row[i], column[i]);
        // The first pin keeps a contested cell. The second one would be lost, which is why the
        // grid as a whole becomes invalid.
        if (cell != -1)
            valid = false;
        else
            cell = static_cast<int>(i);
    }
}

int CPinGrid::At(int row, int column) const
{
    // Callers may ask for places outside the grid and get the same answer as for an empty cell.
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return -1;
    return cells[static_cast<size_t>(row) * columns + column];
}

// Empties the cell as it reads it. Walks may therefore cross a cell several times and still list
// its pin once.
int CPinGrid::Take(int row, int column)
{
    const int pin = At(row, column);
    if (pin != -1)
        Cell(row, column) = -1;
    return pin;
}

bool CPinGrid::Find(int pin, int& row, int& column) const
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (At(r, c) == pin) {
                row = r;
                column = c;
                return true;
            }
    return false;
}

int CPinGrid::FirstColumnOfRow(int row) const
{
    if (row < 0 || row >= rows)
        return -1;
    for (int c = 0; c < columns; ++c)
        if (At(row, c) != -1)
            return c;
    return -1;
}

int CPinGrid::LastFilledColumn(int row) const
{
    if (row < 0 || row >= rows)
        return -1;
    for (int c = columns - 1; c >= 0; --c)
        if (At(row, c) != -1)
            return c;
    return -1;
}

// Tells which side a walk should head for: 0 left, 1 top, 2 right, 3 bottom. Edge cells are
// settled first, so the lower left corner counts as left and the lower right one as bottom. Within
// a 5 by 5 grid, row 1 and column 2 has distances 2 left, 1 down, 2 right and 3 up, and gives 3.
int CPinGrid::CellSide(int row, int column) const
{
    const int l = column, d = row, r = columns - 1 - column, u = rows - 1 - row;
    if (l == 0)
        return 0;
    if (d == 0)
        return 3;
    if (r == 0)
        return 2;
    if (u == 0)
        return 1;
    if (l <= u)
        return (l <= d && l <= r) ? 0 : 3;
    return (r <= d && r <= u) ? 2 : 1;
}

bool CPinGrid::IsStaggered() const
{
    if (rows < 2)
        return false;
    const auto f = [this](int i) { return FirstColumnOfRow(i); };
    // With two rows there is no alternation to follow, so one has to start at column 0 and the
    // other at column 1.
    if (rows == 2)
        return (f(0) == 0 && f(1) == 1) || (f(0) == 1 && f(1) == 0);
    if (f(1) != 0 && f(1) != 1)
        return false;
    // Row 1 against row 2 as well: with three rows the alternation below checks no row, and a full
    // grid (every row from column 0) would pass for staggered.
    if (f(2) == f(1))
        return false;
    // The inner rows have to start in turn at columns 0 and 1. An empty row starts at -1 and
    // breaks the pattern.
    for (int i = 2; i <= rows - 2; ++i)
        if (f(i) != 1 - f(i - 1))
            return false;
    // An end row may lack its first pin and so start at column 2 where 0 is expected. First
    // columns 0, 1, 0, 1 pass, and so do 2, 1, 0, 1.
    const bool low = f(0) == f(2) || (f(2) == 0 && f(0) == 2);
    const bool high = f(rows - 1) == f(rows - 3) || (f(rows - 3) == 0 && f(rows - 1) == 2);
    return low && high;
}

bool CPinGrid::EndRowsComplete(bool staggered) const
{
    for (const int row : {0, rows - 1}) {
        const int first = FirstColumnOfRow(row), last = LastFilledColumn(row);
        if (first < 0)
            return false;
        if (staggered) {
            // In a staggered row the pins are two columns apart, so this leaves room for the
            // offset row and for one missing pin at the end. With 10 columns the last pin must be
            // in column 7 or later.
            if (last < columns - 3)
                return false;
            for (int c = first; c <= last; c += 2)
                if (At(row, c) == -1)
                    return false;
        } else {
            // In a full grid one pin may be missing at each end: with 10 columns a row filled from
            // 1 to 8 passes. Between its ends the row must have no hole.
            if (first > 1 || last < columns - 2)
                return false;
            for (int c = first; c <= last; ++c)
                if (At(row, c) == -1)
                    return false;
        }
    }
    return true;
}

bool CPinGrid::MiddleRowsAligned(bool staggered) const
{
    if (!staggered) {
        // The end rows are left out, since they may lack corner pins; EndRowsComplete judges
        // those.
        for (int i = 1; i <= rows - 2; ++i)
            if (LastFilledColumn(i) != LastFilledColumn(1))
                return false;
        return true;
    }
    // Starts from row 2 so that the first step compares row 1 with its inner neighbour. After that
    // each row is compared with the one before it.
    int before = LastFilledColumn(2);
    for (int i = 1; i <= rows - 2; ++i) {
        const int last = LastFilledColumn(i);
        if (std::abs(last - before) != 1)
            return false;
        // The columns between the pins of a staggered row have to be empty.
        for (int c = FirstColumnOfRow(i) + 1; c < last; c += 2)
            if (At(i, c) != -1)
                return false;
        before = last;
    }
    return true;
}

void CPinGrid::ReverseRows()
{
    // Going only halfway swaps each pair of rows once; the middle row of an odd count stays in
    // place.
    for (int r = 0; r < rows / 2; ++r)
        for (int c = 0; c < columns; ++c)
            std::swap(Cell(r, c), Cell(rows - 1 - r, c));
}

void CPinGrid::ReverseColumns()
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns / 2; ++c)
            std::swap(Cell(r, c), Cell(r, columns - 1 - c));
}

// Turns the grid a quarter. In a grid of 2 rows and 3 columns, cell (0, 0) moves to (0, 1) of the
// new grid of 3 rows and 2 columns.
void CPinGrid::TurnRowsToColumns()
{
    std::vector<int> turned(cells.size(), -1);
    // rows x columns becomes columns x rows: old (i, j) goes to (j, rows - 1 - i).
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            turned[static_cast<size_t>(j) * rows + (rows - 1 - i)] = At(i, j);
    // The counts are exchanged only after the loop, because At uses them to find cells of the old
    // layout.
    std::swap(rows, columns);
    cells = std::move(turned);
}

// The quarter turn the other way: applied after TurnRowsToColumns it restores the grid.
void CPinGrid::TurnColumnsToRows()
{
    std::vector<int> turned(cells.size(), -1);
    // Old (i, k) goes to (columns - 1 - k, i).
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
            turned[static_cast<size_t>(columns - 1 - k) * rows + i] = At(i, k);
    std::swap(rows, columns);
    cells = std::move(turned);
}

// Shifts the rows and columns cyclically until the pin is at (0, 0). With the pin at (1, 2) of a
// grid of 3 rows and 4 columns, the old cell (0, 0) ends up at (2, 2). A pin that is not in the
// grid leaves the cells as they were and gives false.
bool CPinGrid::StartAtPin(int pin)
{
    int row = 0, column = 0;
    if (!Find(pin, row, column))
        return false;
    if (row == 0 && column == 0)
        return true;
    std::vector<int> shifted(cells.size(), -1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            shifted[static_cast<size_t>(r) * columns + c] = At((row + r) % rows, (column + c) % columns);
    cells = std::move(shifted);
    return true;
}

// ---------------------------------------------------------------------------------------
// walks over the grid

namespace {

// Keeps the order of the pins, so a point's index, and with it a grid cell's value, is an index
// into the footprint's pins.
std::vector<TPt<int>> PinPoints(const CFootPrint& footprint)
{
    std::vector<TPt<int>> points;
    points.reserve(footprint.pins.size());
    for (const CPin& pin : footprint.pins)
        points.push_back(pin.GetLocation(true));
    return points;
}

// A position walking a window of the grid; every walk takes the pins from the position to the
// window's edge and leaves the position there.
struct GridWalk {
    // The walk holds references and empties the caller's grid as it goes, so both the grid and the
    // list must outlive it.
    CPinGrid& grid;
    std::vector<int>& taken;
    int firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
    int row = 0, column = 0;

    // The window starts as the whole grid. Its end row and end column lie one past the last.
    GridWalk(CPinGrid& g, std::vector<int>& list) : grid(g), taken(list), endRow(g.Rows()), endColumn(g.Columns()) {}

    void Take(int r, int c)
    {
        if (const int pin = grid.Take(r, c); pin != -1)
            taken.push_back(pin);
    }
    // Stops one short of the end and takes the last cell separately, which leaves the position on
    // the edge for the next walk to start from. From row 1 with end row 4 it takes rows 1, 2 and 3
    // and stays on 3. The following walk visits that corner again and finds it empty.
    void Up()
    {
        for (; row < endRow - 1; ++row)
            Take(row, column);
        Take(row, column);
    }
    void Down()
    {
        for (; row > firstRow; --row)
            Take(row, column);
        Take(row, column);
    }
    void Right()
    {
        for (; column < endColumn - 1; ++column)
            Take(row, column);
        Take(row, column);
    }
    void Left()
    {
        for (; column > firstColumn; --column)
            Take(row, column);
        Take(row, column);
    }
    // One ring narrower; false when nothing remains.
    bool StepWindow()
    {
        // Narrows the window on four sides and puts the position at its lower left corner, where
        // the edge cycles of both directions begin.
        ++firstRow;
        --endRow;
        ++firstColumn;
        --endColumn;
        row = firstRow;
        column = firstColumn;
        return firstRow <= endRow && firstColumn <= endColumn && firstRow >= 0 && firstColumn >= 0;
    }
};

// Row r from column c in the direction, then on around from the far end (the wrap-around walk).
void WalkRowWrapped(CPinGrid& grid, int r, int c, bool rightward, std::vector<int>& list)
{
    const int n = grid.Columns();
    for (int k = 0; k < n; ++k) {
        // The second remainder is needed leftward, where c - k can be negative. From column 1 of 4
        // the order is 1, 0, 3, 2, so each column comes up once.
        const int col = rightward ? (c + k) % n : ((c - k) % n + n) % n;
        if (const int pin = grid.Take(r, col); pin != -1)
            list.push_back(pin);
    }
}

void WalkColumnWrapped(CPinGrid& grid, int c, int r, bool upward, std::vector<int>& list)
{
    const int n = grid.Rows();
    for (int k = 0; k < n; ++k) {
        const int row = upward ? (r + k) % n : ((r - k) % n + n) % n;
        if (const int pin = grid.Take(row, c); pin != -1)
            list.push_back(pin);
    }
}

// Also brings an index below 0 into range: -1 with a count of 5 gives 4.
int Wrap(int index, int count) { return ((index % count) + count) % count; }

// Codes 12-27: rows (or columns) from the start pin's, each walked with wrap-around.
std::vector<int> LineSchemeOrder(CPinGrid& grid, int scheme, int startRow, int startColumn, size_t pins)
{
    std::vector<int> list;
    // Codes 12 to 19 go row by row and 20 to 27 column by column. Within each half, the first four
    // codes step one way and the last four the other.
    const bool byRows = scheme <= 19;
    const int variant = (scheme - 12) % 4;  // straight forward, straight back, serpentine forward, back
    const bool serpentine = variant >= 2;
    const bool firstForward = variant == 0 || variant == 2;  // rightward, or downward for columns
    if (byRows) {
        // Row 0 is the lowest, so a step of -1 moves down the footprint.
        const int step = scheme <= 15 ? -1 : +1;  // from the top: rows downward
        int r = startRow;
        bool forward = firstForward;
        bool odd = false;
        do {
            int from = startColumn;
            // A wrapped row ends next to where it began, and the following row has to start there
            // for the path to stay connected. With 4 columns and start column 0, the first row
            // runs from 0 to 3 and the next one from 3 back to 0.
            if (serpentine && odd)
                from = Wrap(startColumn + (forward ? +1 : -1), grid.Columns());  // beside the first row's start
            WalkRowWrapped(grid, r, from, forward, list);
            r = Wrap(r + step, grid.Rows());
            if (serpentine) {
                forward = !forward;
                odd = !odd;
            }
        } while (r != startRow && list.size() < pins);
    } else {
        // The same walk with rows and columns exchanged. Upward means a growing row index, hence
        // the negated flag passed to WalkColumnWrapped.
        const int step = scheme <= 23 ? +1 : -1;  // from the left: columns rightward
        int c = startColumn;
        bool downward = firstForward;
        bool odd = false;
        do {
            int from = startRow;
            // After a downward column the next starts a row higher, after an upward one a row lower.
            if (serpentine && odd)
                from = Wrap(startRow + (downward ? -1 : +1), grid.Rows());
            WalkColumnWrapped(grid, c, from, !downward, list);
            c = Wrap(c + step, grid.Columns());
            if (serpentine) {
                downward = !downward;
                odd = !odd;
            }
        } while (c != startColumn && list.size() < pins);
    }
    return list;
}

// Codes 0 and 1: toward the start cell's side, then around the window's edges, ring by ring.
std::vector<int> SpiralOrder(CPinGrid& grid, bool clockwise, int startRow, int startColumn, size_t pins)
{
    std::vector<int> list;
    GridWalk walk(grid, list);
    walk.row = startRow;
    walk.column = startColumn;
    // The first run goes from the start cell straight to this side and takes the pins on its way,
    // so that a start inside the grid also reaches an edge.
    const int side = grid.CellSide(startRow, startColumn);  // 0 left, 1 top, 2 right, 3 bottom
    switch (side) {
    case 0: walk.Left(); break;
    case 1: walk.Up(); break;
    case 2: walk.Right(); break;
    default: walk.Down(); break;
    }
    // The edges in the direction's cycle, each named by its side.
    using Step = void (GridWalk::*)();
    struct Edge {
        int side;
        Step step;
    };
    // Each table lists the edges in walking order, beginning at the lower left corner: clockwise
    // goes up the left side first, the other direction goes right along the bottom.
    const Edge clock[4] = {{0, &GridWalk::Up}, {1, &GridWalk::Right}, {2, &GridWalk::Down}, {3, &GridWalk::Left}};
    const Edge against[4] = {{3, &GridWalk::Right}, {2, &GridWalk::Up}, {1, &GridWalk::Left}, {0, &GridWalk::Down}};
    const Edge* cycle = clockwise ? clock : against;
    int begin = 0;
    while (begin < 4 && cycle[begin].side != side)
        ++begin;
    // Finishes the cycle from the start cell's side on. Both tables end at the lower left corner,
    // where a full round can begin.
    for (int e = begin; e < 4; ++e)
        (walk.*cycle[e].step)();
    // The first full round repeats the outer window to pick up the edges the partial one skipped.
    // Only the rounds after it move inward.
    bool sameWindow = true;
    while (list.size() < pins) {
        // Ends the loop when the window has closed, even if some pins were not reached; the
        // caller's permutation check then rejects the list.
        if (!sameWindow && !walk.StepWindow())
            break;
        sameWindow = false;
        for (int e = 0; e < 4; ++e)
            (walk.*cycle[e].step)();
    }
    return list;
}

void PermuteTable(CPasteShapeTable& table, const std::vector<int>& order)
{
    // A table that does not have one list for each pin cannot follow the order and is left alone.
    if (table.lists.size() != order.size())
        return;
    std::vector<std::vector<_SHAPE_INFO>> lists(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        lists[i] = std::move(table.lists[static_cast<size_t>(order[i])]);
    table.lists = std::move(lists);
}

// Needs the exact count, indices within range and no repeats. Together these mean that each pin
// occurs exactly once.
bool IsPermutation(const std::vector<int>& order, size_t count)
{
    if (order.size() != count)
        return false;
    std::vector<bool> seen(count, false);
    for (const int i : order) {
        if (i < 0 || static_cast<size_t>(i) >= count || seen[static_cast<size_t>(i)])
            return false;
        seen[static_cast<size_t>(i)] = true;
    }
    return true;
}

// New pin i is old pin order[i]; the pins' paste assignments and fixed gaps follow them.
void PermutePins(CFootPrint& footprint, const std::vector<int>& order, std::vector<CPin>* replacement = nullptr)
{
    // A caller may supply altered copies, such as the turned pins of OrderPinsByPattern. They are
    // indexed like the footprint's pins and are moved from.
    std::vector<CPin>& source = replacement ? *replacement : footprint.pins;
    std::vector<CPin> pins;
    pins.reserve(order.size());
    for (const int i : order)
        pins.push_back(std::move(source[static_cast<size_t>(i)]));
    footprint.pins = std::move(pins);
    PermuteTable(footprint.pasteShapes, order);
    for (const auto& device : footprint.devices)
        if (device)
            PermuteTable(device->pasteShapes, order);
    // The inverse of the order, from old index to new. For the order 2, 0, 1 it is 1, 2, 0, so a
    // gap that named old pin 2 now names pin 0.
    std::vector<int> place(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        place[static_cast<size_t>(order[i])] = static_cast<int>(i);
    for (CFixedGap& gap : footprint.fixedGaps) {
        // Pin numbers outside the range, such as a negative one, are kept as they are.
        if (gap.pinA >= 0 && static_cast<size_t>(gap.pinA) < place.size())
            gap.pinA = place[static_cast<size_t>(gap.pinA)];
        if (gap.pinB >= 0 && static_cast<size_t>(gap.pinB) < place.size())
            gap.pinB = place[static_cast<size_t>(gap.pinB)];
    }
    for (CPin& pin : footprint.pins)
        pin.ClearExtents();
    // Measures derived from the pins go back to their unset values. GetSymmetryAngle recognises -1
    // and works the angle out again.
    footprint.symmetryAngle = -1;
    footprint.pitch = INT32_MAX;
    footprint.minPinClearance = INT32_MAX;
}

// The origin onto pin 1. A reference-designator place of (0, 0) reads as unset, and the reader
// places such a one by the footprint's extents: after a move it is placed so now (the unset one
// followed the old origin, a set one may have landed on the new), so that a saved design reads
// back the same.
TPt<int> MoveOriginToPinOne(CFootPrint& footprint)
{
    const TPt<int> offset = footprint.MoveOriginToPinOne(false);
    if ((offset.x != 0 || offset.y != 0) && footprint.refDesLocation == TPt<int>(0, 0))
        footprint.SetDefaultRefDesLocation();
    return offset;
}

// The order index counts from 1, while positions in the vector count from 0.
void RenumberPins(CFootPrint& footprint)
{
    for (size_t i = 0; i < footprint.pins.size(); ++i)
        footprint.pins[i].orderIndex = static_cast<int32_t>(i + 1);
}

// Codes 2-11: the grid turned so that the chosen corner leads, then row by row from column 0,
// each pin named by its row's letters and its column's number.
TPt<int> GridLetterScheme(CFootPrint& footprint, CPinGrid& grid, int scheme, int startPin, const std::string& letters)
{
    switch (scheme) {
    // Brings the top row of the footprint to index 0, where the row letters start.
    case 2: grid.ReverseRows(); break;
    case 3: break;
    case 4: grid.ReverseColumns(); break;
    case 5:
        grid.ReverseRows();
        grid.ReverseColumns();
        break;
    case 6:
        // A start pin missing from the grid ends the scheme before the footprint has been touched.
        if (!grid.StartAtPin(startPin))
            return TPt<int>(0, 0);
        break;
    case 7: grid.TurnRowsToColumns(); break;
    case 8:
        grid.TurnRowsToColumns();
        grid.ReverseColumns();
        break;
    case 9: grid.TurnColumnsToRows(); break;
    case 10:
        grid.TurnColumnsToRows();
        grid.ReverseColumns();
        break;
    default:  // 11
        // The shift comes before the turn, so the start pin is moved to (0, 0) of the unturned
        // grid and the turn then takes it to the end of the first row.
        if (!grid.StartAtPin(startPin))
            return TPt<int>(0, 0);
        grid.TurnRowsToColumns();
        break;
    }
    // Tested after the turns, because the row layout that is about to be named decides the
    // numbering.
    const bool staggered = grid.IsStaggered();
    std::vector<int> order;
    std::vector<std::pair<int, int>> places;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Columns(); ++c)
            if (const int pin = grid.At(r, c); pin != -1) {
                order.push_back(pin);
                // In a staggered grid only alternate columns of a row hold pins, so the column is
                // halved: 0, 2, 4 and 1, 3, 5 both give 1, 2, 3. In a full grid column 4 becomes
                // number 5.
                places.emplace_back(r, staggered ? c / 2 + 1 : c + 1);
            }
    if (!IsPermutation(order, footprint.pins.size()))
        return TPt<int>(0, 0);
    // The places were collected in the new order, so the pins have to be permuted before the loop
    // below can pair them by index.
    PermutePins(footprint, order);
    const char* alphabet = letters.empty() ? kDefaultGridLetters : letters.c_str();
    for (size_t i = 0; i < footprint.pins.size(); ++i) {
        CPin& pin = footprint.pins[i];
        pin.letterPart = GetBGARowName(places[i].first, alphabet);
        pin.numberPart = places[i].second;
        pin.name = StringId(pin.letterPart + std::to_string(places[i].second));
        // Kind 1 is a name of letters followed by a number, as PinNameOrder compares it.
        pin.nameKind = 1;
    }
    return MoveOriginToPinOne(footprint);
}

}  // namespace

bool NameGridPins(CFootPrint& footprint, const std::string& letters)
{
    CPinGrid grid(PinPoints(footprint), footprint.tolerance);
    if (!grid.IsValid())
        return false;
    // Scheme 2 starts from the top left and does not use the start pin, so the 0 has no effect.
    GridLetterScheme(footprint, grid, 2, 0, letters);
    return true;
}

std::string GridLettersSetting()
{
    std::string letters = ProfileGetString("Settings", "BGA Alpha Characters", kDefaultGridLetters);
    // A setting that is present but empty is replaced by the default too, so callers get a usable
    // alphabet.
    return letters.empty() ? std::string(kDefaultGridLetters) : letters;
}

TPt<int> ApplyPinOrder(CFootPrint& footprint, const std::vector<int>& order)
{
    // An incomplete or repeated order changes nothing, and the returned (0, 0) reads the same as
    // an origin that did not need to move.
    if (!IsPermutation(order, footprint.pins.size()))
        return TPt<int>(0, 0);
    PermutePins(footprint, order);
    const TPt<int> offset = MoveOriginToPinOne(footprint);
    RenumberPins(footprint);
    return offset;
}

TPt<int> ApplyNumberingScheme(CFootPrint& footprint, int scheme, int startPin, const std::string& letters)
{
    if (scheme < 0 || scheme > 27 || footprint.pins.empty())
        return TPt<int>(0, 0);
    CPinGrid grid(PinPoints(footprint), footprint.tolerance);
    // Only the oversized grid is logged. A grid that is invalid because two pins share a cell
    // leaves the order unchanged without a message.
    if (grid.IsTooLarge())
        AddLogLine("Footprint " + footprint.name + ": its " + std::to_string(footprint.pins.size()) +
                       " pins lie in more rows and columns than a numbering scheme walks; the pin order is left "
                       "as it is.",
                   LOG_WARNING);
    if (!grid.IsValid())
        return TPt<int>(0, 0);
    // The letter schemes name the pins as well and look up the start pin only where they need it,
    // so they branch off before the search below.
    if (scheme >= 2 && scheme <= 11)
        return GridLetterScheme(footprint, grid, scheme, startPin, letters);
    int row = 0, column = 0;
    if (!grid.Find(startPin, row, column))
        return TPt<int>(0, 0);
    const size_t n = footprint.pins.size();
    // The walks empty the grid while they list its pins. An order that missed some is turned down
    // by ApplyPinOrder.
    const std::vector<int> order = scheme <= 1 ? SpiralOrder(grid, scheme == 0, row, column, n)
                                               : LineSchemeOrder(grid, scheme, row, column, n);
    return ApplyPinOrder(footprint, order);
}

// ---------------------------------------------------------------------------------------
// ordering by names

int CompareLetterParts(const std::string& a, const std::string& b)
{
    // Length decides first, which puts Z before AA as row letters run. Equal lengths are compared
    // letter by letter without regard to case.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for negative character values.
        const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::vector<int> PinNameOrder(CFootPrint& footprint)
{
    std::vector<CPin>& pins = footprint.pins;
    // One counter for each of the kinds 0 to 4, and a last one that catches values above them.
    int kindCount[6] = {0, 0, 0, 0, 0, 0};
    for (CPin& pin : pins) {
        // A kind outside the known range means that the name has not been split yet. This has to
        // be done before sorting, as the comparison reads the parts.
        if (pin.nameKind < 0 || pin.nameKind > 4)
            pin.SplitName();
        ++kindCount[std::clamp(pin.nameKind, 0, 5)];
    }
    const auto compareNames = [&](const CPin& a, const CPin& b) -> int {
        // Names of different kinds are ranked by how common their kind is. With ten names like A1
        // and two like 7, the lettered ones come first.
        if (a.nameKind != b.nameKind) {
            // The kind most pins have comes first; on equal counts the lower kind.
            const int ca = kindCount[std::clamp(a.nameKind, 0, 5)], cb = kindCount[std::clamp(b.nameKind, 0, 5)];
            if (ca != cb)
                return ca > cb ? -1 : 1;
            return a.nameKind < b.nameKind ? -1 : 1;
        }
        const auto number = [](int x, int y) { return x == y ? 0 : (x < y ? -1 : 1); };
        int c = 0;
        // Numbers compare by value, so 2 comes before 10. Kind 1 looks at the letters first and
        // kind 2 at the number first.
        switch (a.nameKind) {
        case 0: c = number(a.numberPart, b.numberPart); break;
        case 1:
            c = CompareLetterParts(a.letterPart, b.letterPart);
            if (c == 0)
                c = number(a.numberPart, b.numberPart);
            break;
        case 2:
            c = number(a.numberPart, b.numberPart);
            if (c == 0)
                c = CompareLetterParts(a.letterPart, b.letterPart);
            break;
        case 3: c = CompareLetterParts(a.letterPart, b.letterPart); break;
        default: {
            const int n = CompareNatural(a.letterPart, b.letterPart);
            c = n < 0 ? -1 : (n > 0 ? 1 : 0);
        }
        }
        return c;
    };
    std::vector<int> order(pins.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps pins whose names compare equal in their present order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareNames(pins[static_cast<size_t>(a)], pins[static_cast<size_t>(b)]) < 0;
    });
    if (order.empty())
        return order;
    // Pins of the very same name: the closer to the first pin taken first, then the smaller angle.
    const TPt<int> first = pins[static_cast<size_t>(order.front())].GetLocation(true);
    const auto sameName = [&](int a, int b) { return pins[static_cast<size_t>(a)].name == pins[static_cast<size_t>(b)].name; };
    for (size_t from = 0; from < order.size();) {
        size_t to = from + 1;
        while (to < order.size() && sameName(order[from], order[to]))
            ++to;
        if (to - from > 1) {
            // The very first pin is the point that distances are measured from, so it keeps its
            // place and only the rest of its run is sorted.
            const bool leadingRun = from == 0;
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(leadingRun ? 1 : from),
                             order.begin() + static_cast<std::ptrdiff_t>(to), [&](int a, int b) {
                                 const TPt<int> pa = pins[static_cast<size_t>(a)].GetLocation(true);
                                 const TPt<int> pb = pins[static_cast<size_t>(b)].GetLocation(true);
                                 // Distances are cut to whole units, so 100.2 and 100.9 count as
                                 // equal and the angle decides between them.
                                 const auto da = static_cast<int64_t>(std::hypot(double(pa.x) - first.x, double(pa.y) - first.y));
                                 const auto db = static_cast<int64_t>(std::hypot(double(pb.x) - first.x, double(pb.y) - first.y));
                                 if (da != db)
                                     return da < db;
                                 return AngleFrom(pa, first) < AngleFrom(pb, first);
                             });
        }
        from = to;
    }
    return order;
}

void OrderPinsByName(CFootPrint& footprint)
{
    // The order starts as the full list of indices and is only sorted, so it is a permutation
    // without a check. Origin and order indices are left to the caller.
    const std::vector<int> order = PinNameOrder(footprint);
    PermutePins(footprint, order);
}

// ---------------------------------------------------------------------------------------
// ordering by the pattern

int PinSetBaseRotation(const CFootPrint& footprint, const std::vector<CPin>& pins)
{
    const CApertureList& apertures = footprint.GetApertures();
    bool found = false;
    int smallest = 0;
    for (const CPin& pin : pins) {
        // The placed pad is preferred because it includes the pin's own turn.
        const int d = pin.placedAperture >= 0 ? pin.placedAperture : pin.aperture;
        const CAperture* pad = d >= 0 ? apertures.GetAt(d) : nullptr;
        if (!pad)
            continue;
        const int rotation = pad->GetRotation();
        // A custom pad at 0 says nothing about how the part is turned, so it does not pull the
        // smallest angle down to 0.
        if (pad->IsCustom() && rotation == 0)
            continue;
        if (!found || rotation < smallest) {
            smallest = rotation;
            found = true;
        }
    }
    // Pads at 45000 and 135000 give -45000. Without a usable pad the result is a whole negative
    // turn, which leaves directions unchanged and can still be told from a found angle of 0.
    return found ? -smallest : -360000;
}

namespace {

// The pins a pattern walk takes from, with their places after the turns and their row classes.
class PinPool {
public:
    PinPool(const std::vector<CPin>& pins, int tolerance) : t(tolerance)
    {
        for (size_t i = 0; i < pins.size(); ++i)
            rest.push_back({pins[i].GetLocation(true), pins[i].rowCode, static_cast<int>(i)});
    }
    bool Empty() const { return rest.empty(); }
    size_t Size() const { return rest.size(); }

    // Extreme takers among pins of class 0 or 3-6; with the filter only those within T of the
    // coordinate (x for columns, y for rows). -1 when none.
    int TakeLeftmost(bool filter = false, int coord = 0)
    {
        // Coordinates within the tolerance count as one line, and the other axis then decides.
        // With a tolerance of 10, the pin (5, 100) goes before (0, 0), so a left column is taken
        // from the top down.
        return TakeBest(filter, true, coord, [this](const Entry& c, const Entry& b) {
            return c.p.x < b.p.x - t || (std::abs(c.p.x - b.p.x) <= t && c.p.y > b.p.y + t);
        });
    }
    int TakeRightmost(bool filter = false, int coord = 0)
    {
        // Ties go to the lower pin, so a right column is taken from the bottom up and continues
        // the path around the part.
        return TakeBest(filter, true, coord, [this](const Entry& c, const Entry& b) {
            return c.p.x > b.p.x + t || (std::abs(c.p.x - b.p.x) <= t && c.p.y < b.p.y - t);
        });
    }
    int TakeLowest(bool filter = false, int coord = 0)
    {
        // Ties go to the pin further left, so a bottom row runs to the right.
        return TakeBest(filter, false, coord, [this](const Entry& c, const Entry& b) {
            return c.p.y < b.p.y - t || (std::abs(c.p.y - b.p.y) <= t && c.p.x < b.p.x - t);
        });
    }
    int TakeHighest(bool filter = false, int coord = 0)
    {
        // Ties go to the pin further right, so a top row runs to the left.
        return TakeBest(filter, false, coord, [this](const Entry& c, const Entry& b) {
            return c.p.y > b.p.y + t || (std::abs(c.p.y - b.p.y) <= t && c.p.x > b.p.x + t);
        });
    }
    // A whole column or row: the extreme pin, then the others in line with it in the same order.
    template <class Taker>
    void TakeLine(Taker taker, bool byX, std::vector<int>& out)
    {
        const int first = taker(false, 0);
        if (first < 0)
            return;
        out.push_back(index[first]);
        // The line is fixed by its first pin. Later pins are measured against that coordinate and
        // not against each other, so the line cannot drift.
        const int coord = byX ? place[first].x : place[first].y;
        for (int next = taker(true, coord); next >= 0; next = taker(true, coord))
            out.push_back(index[next]);
    }
    // The first pin of the class; -1 when none.
    int TakeOfClass(int cls)
    {
        for (size_t i = 0; i < rest.size(); ++i)
            if (rest[i].cls == cls)
                return Remove(i);
        return -1;
    }
    // The remaining pin of the class nearest to the point; -1 when none.
    int TakeNearestOfClass(int cls, const TPt<int>& from)
    {
        size_t best = rest.size();
        double bestD = 0.0;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i].cls != cls)
                continue;
            const double d = std::hypot(double(rest[i].p.x) - from.x, double(rest[i].p.y) - from.y);
            if (best == rest.size() || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        return best == rest.size() ? -1 : Remove(best);
    }
    bool HasClassOutside(std::initializer_list<int> allowed) const
    {
        return std::any_of(rest.begin(), rest.end(), [&](const Entry& e) {
            return std::find(allowed.begin(), allowed.end(), e.cls) == allowed.end();
        });
    }
    // Answers only when exactly one pin is left, so a class also tells the caller that nothing
    // else remains.
    int ClassOfLast() const { return rest.size() == 1 ? rest.front().cls : -1; }
    void TakeAll(std::vector<int>& out)
    {
        while (!rest.empty())
            out.push_back(index[Remove(0)]);
    }
    TPt<int> PlaceOf(int taken) const { return place[taken]; }
    int IndexOf(int taken) const { return index[taken]; }

private:
    struct Entry {
        TPt<int> p;
        int cls;
        int pin;
    };
    template <class Better>
    int TakeBest(bool filter, bool byX, int coord, Better better)
    {
        // An index one past the end stands for no candidate yet, and the first pin that passes the
        // filters replaces it.
        size_t best = rest.size();
        for (size_t i = 0; i < rest.size(); ++i) {
            const Entry& e = rest[i];
            if (!(e.cls == 0 || (e.cls >= 3 && e.cls <= 6)))
                continue;
            if (filter && std::abs((byX ? e.p.x : e.p.y) - coord) > t)
                continue;
            if (best == rest.size() || better(e, rest[best]))
                best = i;
        }
        return best == rest.size() ? -1 : Remove(best);
    }
    // Moves the entry out; the number it is known by afterwards.
    int Remove(size_t i)
    {
        // Taken pins are known by their position in these two lists, which only grow. Such a
        // number stays good while the remaining entries shift.
        place.push_back(rest[i].p);
        index.push_back(rest[i].pin);
        // Erasing in place keeps the remaining pins in their original order, which TakeOfClass and
        // TakeAll follow.
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        return static_cast<int>(place.size()) - 1;
    }
    int t;
    std::vector<Entry> rest;
    std::vector<TPt<int>> place;
    std::vector<int> index;
};

// A class-1 pin first, then, class by class, the nearest of each from the last pin taken.
bool WalkFromClassOne(PinPool& pool, std::vector<int>& out)
{
    const int one = pool.TakeOfClass(1);
    // Nothing has been taken at this point, so the caller can fall back to another walk on the
    // same pool.
    if (one < 0)
        return false;
    out.push_back(pool.IndexOf(one));
    TPt<int> last = pool.PlaceOf(one);
    // One class is used up before the next begins, and the last pin taken carries over as the
    // starting point for the next class.
    for (const int cls : {3, 4, 5, 6})
        for (int next = pool.TakeNearestOfClass(cls, last); next >= 0; next = pool.TakeNearestOfClass(cls, last)) {
            out.push_back(pool.IndexOf(next));
            last = pool.PlaceOf(next);
        }
    return true;
}

// One round of the perimeter: left column down, bottom row right, right column up, top row left.
void PerimeterRound(PinPool& pool, std::vector<int>& out)
{
    // A corner pin goes to the first line that reaches it. On a ring of 4 by 4 places the four
    // lines take 4, 3, 3 and 2 pins, 12 in all.
    pool.TakeLine([&](bool f, int c) { return pool.TakeLeftmost(f, c); }, true, out);
    pool.TakeLine([&](bool f, int c) { return pool.TakeLowest(f, c); }, false, out);
    pool.TakeLine([&](bool f, int c) { return pool.TakeRightmost(f, c); }, true, out);
    pool.TakeLine([&](bool f, int c) { return pool.TakeHighest(f, c); }, false, out);
}

// The order of the pattern's walk as indices into the pins; false when the walk fails.
bool PatternWalk(int kind, std::vector<CPin>& pins, int tolerance, std::vector<int>& out)
{
    // The pool copies places and classes, so the pins are only read here; the row codes must be
    // set before the call.
    PinPool pool(pins, tolerance);
    const size_t n = pins.size();
    switch (kind) {
    case 1:
    case 2:
        if (WalkFromClassOne(pool, out)) {
            // A single pin of class 2 may remain and goes last. Other leftovers stay in the pool,
            // and the count at the end then makes the walk fail.
            if (pool.Size() == 1 && pool.ClassOfLast() == 2)
                pool.TakeAll(out);
        } else {
            // Pins of class 2 are not counted. Eight pins and one such pad give a half of 4: four
            // from the left going down, four from the right going up, then the pad.
            const size_t half = static_cast<size_t>(std::count_if(pins.begin(), pins.end(), [](const CPin& p) { return p.rowCode != 2; })) / 2;
            for (size_t k = 0; k < half; ++k)
                if (const int p = pool.TakeLeftmost(); p >= 0)
                    out.push_back(pool.IndexOf(p));
            for (size_t k = 0; k < half; ++k)
                if (const int p = pool.TakeRightmost(); p >= 0)
                    out.push_back(pool.IndexOf(p));
            pool.TakeAll(out);
        }
        break;
    case 3:
    case 4:
    case 5:
    case 11:
    case 12:
        if (!WalkFromClassOne(pool, out))
            PerimeterRound(pool, out);
        // After one round only pins of class 0 or 2 may be left; a remaining pin of another class
        // means that the layout does not fit the pattern.
        if (pool.HasClassOutside({0, 2}))
            return false;
        pool.TakeAll(out);
        break;
    case 6:
    case 7:
    case 8:
        while (!pool.Empty()) {
            // Columns are taken from left to right. If a pass adds nothing, the pins left are of
            // classes the takers skip, and stopping here avoids an endless loop.
            const size_t before = out.size();
            pool.TakeLine([&](bool f, int c) { return pool.TakeLeftmost(f, c); }, true, out);
            if (out.size() == before)
                break;
        }
        pool.TakeAll(out);
        break;
    case 9:
    case 10:
        pool.TakeLine([&](bool f, int c) { return pool.TakeLeftmost(f, c); }, true, out);
        // These kinds are a single column, so a pin outside it makes the walk fail.
        if (!pool.Empty())
            return false;
        break;
    default:
        // Rounds until nothing is left; a round that takes nothing (pins of classes no round
        // takes) ends them and the rest follow as they are.
        while (!pool.Empty()) {
            const size_t before = out.size();
            PerimeterRound(pool, out);
            if (out.size() == before)
                break;
        }
        pool.TakeAll(out);
        break;
    }
    // The last guard before PermutePins moves pins: an order that lacks or repeats one is reported
    // as a failure.
    return out.size() == n && IsPermutation(out, n);
}

}  // namespace

bool CFootPrint::OrderPinsByPattern(bool nameByPattern)
{
    if (pins.empty())
        return false;
    if (!nameByPattern) {
        // Ordering by names needs no classification and cannot fail once there are pins.
        OrderPinsByName(*this);
        ::MoveOriginToPinOne(*this);
        return true;
    }
    // Classifying and turning happen on copies, so a failed walk leaves the footprint's own pins
    // unturned and in their old order.
    std::vector<CPin> copies(pins.begin(), pins.end());
    int rotation = 0;
    std::vector<int> rowCodes;
    const int kind = ClassifyPinPattern(*this, copies, rotation, &rowCodes);
    // The walk reads each pin's class from rowCode. Checking both sizes covers a classifier that
    // returned fewer codes than pins.
    for (size_t i = 0; i < copies.size() && i < rowCodes.size(); ++i)
        copies[i].rowCode = rowCodes[i];
    // For a layout without a recognised pattern the turn is derived from the pads instead.
    if (kind == 0)
        rotation = PinSetBaseRotation(*this, copies);
    // Turning the copies back lets the walk compare plain x and y coordinates for its columns and
    // rows.
    if (rotation != 0)
        for (CPin& pin : copies)
            pin.Rotate(*this, -rotation);
    if (kind == 2 || kind == 5 || kind == 8 || kind == 9)
        RotatePinsToLeft(*this, copies.data(), static_cast<int>(copies.size()));
    std::vector<int> order;
    const bool walked = PatternWalk(kind, copies, tolerance, order);
    if (walked) {
        // The copies keep their turns; what a copy does not take comes from the pin it replaces.
        for (size_t i = 0; i < copies.size(); ++i) {
            // Done before the permutation, while copy i and pin i are still the same pin.
            copies[i].selected = pins[i].selected;
            copies[i].exportDCode = pins[i].exportDCode;
        }
        PermutePins(*this, order, &copies);
    }
    ::MoveOriginToPinOne(*this);
    // The origin and the names are set even when the walk failed, then on the pins in their old
    // order. The result tells the caller only whether the order came from the pattern.
    ApplyNamingScheme(kind);
    return walked;
}
