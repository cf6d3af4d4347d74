#include "io/export/plot/ReportLayout.h"

#include <cctype>

std::string LabelWithColon(std::string_view label)
{
    size_t a = 0, b = label.size();
    while (a < b && std::isspace(static_cast<unsigned char>(label[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(label[b - 1])))
        --b;
    std::string out(label.substr(a, b - a));
    if (!out.empty() && std::isalnum(static_cast<unsigned char>(out.back())))
        out += ':';
    return out;
}

int TitleFontSize(const ITextMeasure& measure, std::string_view title, int roomHeight, int roomWidth)
{
    for (int points = 28; points >= 12; points -= 2)
        if (measure.TextHeight(points, true) <= roomHeight && measure.TextWidth(title, points, true) <= roomWidth)
            return points;
    return 12;
}

namespace {

int MeasureReportColumns(const ITextMeasure& measure, std::vector<tagREPORTPRINTCOLUMN>& columns, int points, int cellMargin,
                         bool shortHeadings)
{
    int total = 0;
    for (tagREPORTPRINTCOLUMN& c : columns) {
        if (c.hidden) {
            c.width = 0;
            continue;
        }
        const std::string& text = shortHeadings && !c.shortHeading.empty() ? c.shortHeading : c.heading;
        c.width = measure.TextWidth(text, points, false) + 2 * cellMargin;
        total += c.width;
    }
    return total;
}

}  // namespace

int FitTableFont(const ITextMeasure& measure, std::vector<tagREPORTPRINTCOLUMN>& columns, int reportPoints,
                 int printableWidth, int cellMargin)
{
    for (bool shortHeadings : {false, true}) {
        for (int points = reportPoints; points >= 6; --points)
            if (MeasureReportColumns(measure, columns, points, cellMargin, shortHeadings) <= printableWidth)
                return points;
        if (shortHeadings)
            break;
        for (tagREPORTPRINTCOLUMN& c : columns)
            if (!c.shortHeading.empty())
                c.heading = c.shortHeading;
    }
    MeasureReportColumns(measure, columns, 6, cellMargin, true);
    return 6;
}

void LayoutTableColumns(std::vector<tagREPORTPRINTCOLUMN>& columns, int printableLeft, int printableRight)
{
    int total = 0, n = 0;
    for (const tagREPORTPRINTCOLUMN& c : columns)
        if (!c.hidden) {
            total += c.width;
            ++n;
        }
    if (n == 0)
        return;
    const int spare = (printableRight - printableLeft - total) / n;
    for (tagREPORTPRINTCOLUMN& c : columns)
        if (c.width != 0)
            c.width += spare;
    int x = printableLeft, placed = 0;
    for (tagREPORTPRINTCOLUMN& c : columns) {
        if (placed == n)
            break;
        c.left = x;
        c.right = x + c.width;
        x = c.right + 1;
        if (++placed == n)
            c.right = printableRight;
    }
}
