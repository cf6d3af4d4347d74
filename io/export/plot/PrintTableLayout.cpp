/*
 * Keeps the print order of table columns and works out their widths. The order functions work on a
 * vector with one value per member: its zero-based position, or a negative value when it is not
 * printed. They keep the positions free of gaps and duplicates if they were so before. For the
 * layout, MeasureWidest must run before Fit, which reads the widest texts it stored.
 */
#include "io/export/plot/PrintTableLayout.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "io/export/plot/ReportLayout.h"

void EnableOrderEntry(std::vector<int>& values, int member)
{
    if (member < 0 || std::size_t(member) >= values.size() || values[std::size_t(member)] >= 0)
        return;
    int highest = -1;
    for (int v : values)
        highest = std::max(highest, v);
    // A newly enabled member goes to the end: enabling member 1 in {1, -1, 0} gives {1, 2, 0}. A
    // member that already has a position was turned away above.
    values[std::size_t(member)] = highest + 1;
}

void DisableOrderEntry(std::vector<int>& values, int member)
{
    if (member < 0 || std::size_t(member) >= values.size())
        return;
    const int p = values[std::size_t(member)];
    if (p < 0)
        return;
    // The member is cleared first, then the later positions close up. Disabling member 1 in {2, 0,
    // 1} gives {1, -1, 0}.
    values[std::size_t(member)] = -1;
    for (int& v : values)
        if (v > p)
            --v;
}

void MoveOrderEntry(std::vector<int>& values, int member, int position)
{
    if (member < 0 || std::size_t(member) >= values.size())
        return;
    const int from = values[std::size_t(member)];
    if (from < 0 || position < 0 || from == position)
        return;
    const int low = std::min(from, position), high = std::max(from, position);
    // Entries between the old and new place shift one step towards the old place. Moving member 3
    // of {0, 1, 2, 3} to position 1 gives {0, 2, 3, 1}. Unprinted members stay out of it because
    // low is at least 0. The position must be below the number of printed members, or a gap
    // appears.
    const int step = position < from ? 1 : -1;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (int(k) != member && values[k] >= low && values[k] <= high)
            values[k] += step;
    values[std::size_t(member)] = position;
}

std::vector<std::string> OrderChoices(const std::vector<int>& values)
{
    std::vector<std::string> out;
    const auto printed = std::count_if(values.begin(), values.end(), [](int v) { return v >= 0; });
    // The choices count from 1, while the stored positions count from 0.
    for (long k = 1; k <= printed; ++k)
        out.push_back(std::to_string(k));
    return out;
}

std::vector<int> OrderValuesToPositions(const std::vector<int>& values)
{
    std::vector<int> out(values.size(), -1);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const int p = values[k];
        // This inverts the mapping: {1, 2, -1, 0} becomes {3, 0, 1, -1}, the member at each
        // position. Positions outside the vector are skipped, and unfilled places stay -1.
        if (p >= 0 && std::size_t(p) < out.size())
            out[std::size_t(p)] = int(k);
    }
    return out;
}

int PrintTableLayout::UsedCount() const
{
    int n = 0;
    // The first entry with a negative column ends the table, even if used entries follow it.
    while (std::size_t(n) < Entries.size() && Entries[std::size_t(n)].Column >= 0)
        ++n;
    return n;
}

void PrintTableLayout::MeasureWidest(int rows, const std::function<std::string(int row, int column)>& cell)
{
    const int used = UsedCount();
    for (int e = 0; e < used; ++e) {
        tagPRINTTABLEENTRY& entry = Entries[std::size_t(e)];
        // The title is the minimum, and a fixed entry keeps it whatever its cells hold. Texts are
        // compared by character count, not by drawn width.
        entry.Widest = entry.Title;
        if (entry.Fixed || !cell)
            continue;
        for (int r = 0; r < rows; ++r) {
            std::string text = cell(r, entry.Column);
            if (text.size() > entry.Widest.size())
                entry.Widest = std::move(text);
        }
    }
}

void PrintTableLayout::Fit(const ITextMeasure& measure, int reportPoints, int printableLeft, int printableRight,
                           int cellMargin)
{
    const int used = UsedCount();
    std::vector<tagREPORTPRINTCOLUMN> columns(static_cast<std::size_t>(used));
    for (int e = 0; e < used; ++e) {
        // The widest text stands in as the heading, so the font is fitted to the cell contents as
        // well as to the titles.
        columns[std::size_t(e)].heading = Entries[std::size_t(e)].Widest;
        columns[std::size_t(e)].shortHeading = Entries[std::size_t(e)].Title;
    }
    Points = FitTableFont(measure, columns, reportPoints, printableRight - printableLeft, cellMargin);
    LayoutTableColumns(columns, printableLeft, printableRight);
    for (int e = 0; e < used; ++e) {
        tagPRINTTABLEENTRY& entry = Entries[std::size_t(e)];
        entry.Width = columns[std::size_t(e)].width;
        entry.Left = columns[std::size_t(e)].left;
        entry.Right = columns[std::size_t(e)].right;
    }
}
