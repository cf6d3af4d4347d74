#pragma once
// Pin numbering: the pin grid the numbering schemes walk, the schemes themselves, ordering by names
// and the pattern ordering the builders use. Pins are referred to by their index in the footprint's
// pin array.

#include <string>
#include <vector>

#include "core/TPt.h"

class CFootPrint;

// Pins put in rows and columns: a new column starts at each pin whose x lies more than the gap
// beyond the x of the column's first pin (rows likewise by y); row 0 is the lowest, column 0 the
// leftmost. Two pins in one cell make the grid invalid.
// The most cells a pin grid is made of (16 MB of cells).
inline constexpr unsigned long long kMaxPinGridCells = 4'000'000;

class CPinGrid {
public:
    CPinGrid(const std::vector<TPt<int>>& points, int gap);

    bool IsValid() const { return valid; }
    // More rows times columns than kMaxPinGridCells: no grid.
    bool IsTooLarge() const { return tooLarge; }
    int Rows() const { return rows; }
    int Columns() const { return columns; }
    // The pin index in the cell; -1 when empty or outside the grid.
    int At(int row, int column) const;
    // Empties the cell and returns what it held.
    int Take(int row, int column);
    bool Find(int pin, int& row, int& column) const;
    // -1 when the row is empty or outside the grid.
    int FirstColumnOfRow(int row) const;
    int LastFilledColumn(int row) const;
    // 0 left, 1 top, 2 right, 3 bottom: the side of the grid the cell is taken to lie on.
    int CellSide(int row, int column) const;
    bool IsStaggered() const;
    bool EndRowsComplete(bool staggered) const;
    bool MiddleRowsAligned(bool staggered) const;

    // The turns of the grid-letter schemes.
    void ReverseRows();
    void ReverseColumns();
    // Old row i becomes column (rows - 1 - i), old column j becomes row j.
    void TurnRowsToColumns();
    // Old column k becomes row (columns - 1 - k), old row i becomes column i.
    void TurnColumnsToRows();
    // The cyclic shift that brings the pin to row 0, column 0; false when it is not in the grid.
    bool StartAtPin(int pin);

private:
    int& Cell(int row, int column) { return cells[static_cast<size_t>(row) * columns + column]; }
    int rows = 0;
    int columns = 0;
    bool valid = false;
    bool tooLarge = false;
    std::vector<int> cells;
};

// The letters of the grid-letter schemes when none are given.
inline constexpr const char* kDefaultGridLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The letters of setting "BGA Alpha Characters" (section "Settings"), else the default.
std::string GridLettersSetting();

// Applies numbering scheme 0-27 from the start pin (the pin to become pin 1); any other code, an
// invalid grid or a walk that misses pins leaves the footprint as it was. The offset by which the
// origin moved; (0, 0) when nothing changed.
TPt<int> ApplyNumberingScheme(CFootPrint& footprint, int scheme, int startPin, const std::string& letters);
// Grid lettering from the upper left (scheme 2), where the pattern walk of a grid puts pin 1;
// false and the footprint unchanged when the pins form no valid grid.
bool NameGridPins(CFootPrint& footprint, const std::string& letters);
// Puts the pins in the order of the list of indices (new pin i is old pin order[i]), moves the
// origin to the new pin 1 and numbers the pins 1 to n; a list that is not a permutation of every
// pin changes nothing and gives (0, 0).
TPt<int> ApplyPinOrder(CFootPrint& footprint, const std::vector<int>& order);
// The pins in the order of their names: the most common name kind first, then by the letter and
// number parts; equal names by their distance, then angle, from the first pin taken.
void OrderPinsByName(CFootPrint& footprint);
// The order of the pins by their names, as indices, without changing the footprint.
std::vector<int> PinNameOrder(CFootPrint& footprint);
// Shorter first; texts of equal length compared without regard to case.
int CompareLetterParts(const std::string& a, const std::string& b);
// Minus the smallest rotation of the pins' placed pads (custom pads only when not 0); a full turn,
// -360000, when no pin gives one.
int PinSetBaseRotation(const CFootPrint& footprint, const std::vector<class CPin>& pins);
