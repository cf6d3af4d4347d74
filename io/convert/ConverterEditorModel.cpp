/*
 * Cuts sample lines into columns and fits column widths to a line. Widths are in pixels and become
 * characters at kCharWidth pixels each, rounded down. RowSlices feeds the model's own line and
 * widths to SliceLine; the other functions use just what they are passed.
 */
#include "io/convert/ConverterEditorModel.h"

#include <algorithm>

std::vector<std::string> CConverterEditorModel::RowSlices(int line)
{
    if (line < 0 || line >= LineCount())
        return {};
    return SliceLine(LineText(line), ColumnWidths());
}

std::vector<std::string> SliceLine(const std::string& s, const std::vector<int>& widths)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t c = 0; c < widths.size() && at < s.size(); ++c) {
        // Widths 80 and 40 give the first column 10 characters and the second the rest of the
        // line, whatever its own width.
        const size_t chars = c + 1 == widths.size()
            ? s.size() - at
            : static_cast<size_t>(std::max(0, widths[c] / CConverterEditorModel::kCharWidth));
        out.push_back(s.substr(at, chars));
        at += chars;
    }
    return out;
}

void FitWidthsToLine(const std::string& s, std::vector<int>& widths)
{
    size_t at = 0;
    for (size_t c = 0; c < widths.size() && at < s.size(); ++c) {
        const size_t start = at;
        while (at < s.size() && s[at] != ' ')
            ++at;
        while (at < s.size() && s[at] == ' ')
            ++at;
        // For "D10  ROUND" two columns get 5 * 8 = 40 and 5 * 8 + 400 = 440 pixels.
        const int chars = std::max<int>(1, static_cast<int>(at - start));
        widths[c] = chars * CConverterEditorModel::kCharWidth + (c + 1 == widths.size() ? 400 : 0);
    }
}

std::string TextUnderColumn(const std::string& s, const std::vector<int>& widths, int column)
{
    if (column < 0 || column >= static_cast<int>(widths.size()))
        return {};
    size_t start = 0;
    for (int c = 0; c < column; ++c)
        start += static_cast<size_t>(std::max(0, widths[c] / CConverterEditorModel::kCharWidth));
    if (start >= s.size())
        return {};
    // Unlike in SliceLine, the last column is cut at its own width too.
    std::string t = s.substr(start, static_cast<size_t>(std::max(0, widths[column] / CConverterEditorModel::kCharWidth)));
    size_t b = 0, e = t.size();
    while (b < e && t[b] == ' ')
        ++b;
    while (e > b && t[e - 1] == ' ')
        --e;
    return t.substr(b, e - b);
}
