// Printed tables whose columns the user picks and orders: the order values of a group of
// members (blocks of a report, columns of a table) as the setup dialogs keep them, the table's
// print positions with the widest text each must show, and the exception a print run throws to
// end itself with a message. Free of any toolkit: text is measured through ITextMeasure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/export/plot/ReportLayout.h"

// Ends a print run; caught where the run started. Quiet: logged, no message box.
struct CPRException {
    std::string Message;
    bool Quiet = false;
    int Icon = 0;
    int LogType = 1;
};

// --- order groups
// An order value is the member's 0-based print position, -1 when it is not printed; the values
// of a group hold 0..n-1 once each for its n printed members.

// A member without a position takes the one after the highest.
void EnableOrderEntry(std::vector<int>& values, int member);
// A member with a position loses it; the members after it move one up.
void DisableOrderEntry(std::vector<int>& values, int member);
// The member moves to a position; the members between its old and new position (both ends
// included) move one towards the old one. Nothing for an unprinted member or the same position.
void MoveOrderEntry(std::vector<int>& values, int member, int position);
// The positions a member's choice offers: "1" up to the number of printed members.
std::vector<std::string> OrderChoices(const std::vector<int>& values);
// By position, the member printed there; -1 where none is.
std::vector<int> OrderValuesToPositions(const std::vector<int>& values);

// --- table layout

enum class PrintCellAlign { Left, Right, Centre };

struct tagPRINTTABLEENTRY {
    int Column = -1;  // the table column printed here, -1 for none
    int Width = 0;  // device units
    int Left = 0;
    int Right = 0;
    std::string Title;
    std::string Widest;  // the longest text the column must show
    bool Fixed = false;  // only the title is measured
    PrintCellAlign Align = PrintCellAlign::Left;
};

struct PrintTableLayout {
    explicit PrintTableLayout(int entries = 0) : Entries(std::size_t(entries > 0 ? entries : 0)) {}
    std::vector<tagPRINTTABLEENTRY> Entries;
    int Points = 0;  // the table font's size once fitted

    // The entries in use: those before the first without a column.
    int UsedCount() const;
    // Each non-fixed entry in use takes the longest of its column's cell texts (by length) when
    // that is longer than its title.
    void MeasureWidest(int rows, const std::function<std::string(int row, int column)>& cell);
    // The font fitted (the widest texts, then the titles alone; 6 points when nothing fits) and
    // the entries laid side by side from the left to the right of the printable width.
    void Fit(const ITextMeasure& measure, int reportPoints, int printableLeft, int printableRight, int cellMargin);
};
