#pragma once
// The tests of the pin pattern cascade that stand on their own: straight lines, the row test with
// its row codes, and the pin grid tests.

#include <vector>

#include "core/TPt.h"

class CFootPrint;
class CPin;

// The direction from p to q, rounded to a tenth of a degree, folded into 0-179999.
int RowDirection(const TPt<int>& p, const TPt<int>& q);
// True with two points (the outputs untouched); with more, the two end points (by x, else by y) and
// every other point within the tolerance of the segment between them, angle from the lower end to
// the upper one as RowDirection gives it.
bool PinsInLine(const std::vector<TPt<int>>& points, TPt<int>& lowEnd, TPt<int>& highEnd, int& angle,
                int tolerance);
// The foot of the point on the line pq lies beyond one of its ends, less than length from it.
bool PointBeyondEnd(const TPt<int>& point, const TPt<int>& p, const TPt<int>& q, int length);
// The point lies closer than 2540 to the segment pq.
bool PointNearSegment(const TPt<int>& point, const TPt<int>& p, const TPt<int>& q);

// Pins in two or four rows with up to three lone pins (footprints of more than four pins): 1 or 2
// dual, 3 a square quad, 4 or 5 another quad, 0 none. With codes given, each pin's row code:
// 1 the lone pin beside the pin-1 row, 2 other lone pins, 3-6 the rows from the pin-1 row on.
int RowPattern(const std::vector<TPt<int>>& points, int tolerance, std::vector<int>* codes, int& rotation);
// 6 as many rows as columns, 8 fewer rows, 7 more, 0 no grid of at least 3 x 3 with complete end
// rows and aligned middle rows (staggered from ten pins on).
int GridPattern(const std::vector<TPt<int>>& points, int tolerance);
// GridPattern of the points, else of the points turned by 45 degrees (rotation then 45000).
int GridPatternTurned(const std::vector<TPt<int>>& points, int tolerance, int& rotation);

// Pins on the sides of a box whose corners are the extreme pins (axis-aligned, or turned with one
// pin on each extreme): 1 on two parallel sides across, 2 on the other two, 3 none on any side and
// the box square; 0 otherwise.
int PerimeterPattern(const std::vector<TPt<int>>& points, int tolerance, int& rotation);
// The pins of one pad D-code lie on two opposite sides of their box or on two opposite lines
// joining their extreme pins; the rotation of that pair of lines.
bool RowTestForAperture(const CFootPrint& footprint, const std::vector<CPin>& pins, int dcode, int& rotation);
// By the pins' pad D-codes: the most common one alone (1 when its pins pass the row test), or,
// when the second most common has four pins too, the two as a quad (3, 4 or 5); 0 otherwise.
int TwoAperturePattern(const CFootPrint& footprint, const std::vector<CPin>& pins, int& rotation);

// False only when the pins' pads are of more than two kinds, or of two kinds each on more than one
// pin in unequal numbers.
bool UsesAlternatingApertures(const CFootPrint& footprint, const std::vector<CPin>& pins);

// A row of points with its direction (0-179999) and whether its points are in x, then y, order.
struct CPinRow {
    int direction = 0;
    std::vector<TPt<int>> points;
    bool sorted = false;
    void Sort();
    // Moves every point of the other row within 2540 of this row's segment into this row.
    void AbsorbCollinear(CPinRow& other);
};
// Completes and merges the rows: the dominant direction takes in collinear points, lone points
// join rows, two-point rows connect across; empty rows are removed.
void MergePinRows(std::vector<CPinRow>& rows);
// Selection sort by the rows' first points (x, then y): each place takes the first smallest row
// after it by exchanging whole rows, so rows with equal first points need not keep their order.
// A row without points goes last.
void SortPinRows(std::vector<CPinRow>& rows);
// The outline walk: pins taken round the outline, cut into rows, merged and counted.
int ClassifyByOutlineWalk(const std::vector<TPt<int>>& points, int tolerance, int& rotation);

// The pattern code of the pins as CFootPrint::GetPinPattern gives it; with codes given, the row
// codes of the pins (0 unless the row test classified them).
int ClassifyPinPattern(const CFootPrint& footprint, const std::vector<CPin>& pins, int& rotation,
                       std::vector<int>* codes);
