// The report printer's layout rules that need no printer: label texts, the title size that fits
// the title bar, and table fonts and columns fitted to the printable width. Text is measured
// through the caller's measure (the printer's fonts, or a fixed one in tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    // Width and height in device pixels of the text in the report face at that size.
    virtual int TextWidth(std::string_view text, int points, bool bold) const = 0;
    virtual int TextHeight(int points, bool bold) const = 0;
};

// Trimmed, with ":" after a last letter or digit.
std::string LabelWithColon(std::string_view label);

// The first of 28, 26, ... 12 points at which the bold title fits the room; 12 when none does.
int TitleFontSize(const ITextMeasure& measure, std::string_view title, int roomHeight, int roomWidth);

// A printed report table column (named apart from the list dialogs' proportional column).
struct tagREPORTPRINTCOLUMN {
    std::string heading;
    std::string shortHeading;
    bool hidden = false;
    int width = 0;  // pixels, set by the fitting
    int left = 0, right = 0;
};

// The table font size: from the report size down to 6 the first at which the headings fit the
// printable width; then again with the short headings; 6 when none fits. The widths are left in
// the columns.
int FitTableFont(const ITextMeasure& measure, std::vector<tagREPORTPRINTCOLUMN>& columns, int reportPoints,
                 int printableWidth, int cellMargin);
// Spreads the spare width over the measured columns and places them from the printable left;
// the last one ends at the printable right.
void LayoutTableColumns(std::vector<tagREPORTPRINTCOLUMN>& columns, int printableLeft, int printableRight);
