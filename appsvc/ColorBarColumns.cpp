/*
 * Converts the colour bar's column layout to and from text. Parsing goes through the text once and
 * yields a layout only if all of it fits; formatting ends with a space, which parsing accepts.
 */
#include "appsvc/ColorBarColumns.h"

#include <charconv>

namespace {

bool IsColumnSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

}  // namespace

// "2 60 0 80 1 50 3 40" gives order {2, 0, 1, 3} and width {60, 80, 50, 40}.
std::optional<ColorBarColumns> ParseColorBarColumns(std::string_view text)
{
    ColorBarColumns out;
    std::array<bool, kColorBarColumnCount> seen{};
    size_t at = 0;
    for (int k = 0; k < 2 * kColorBarColumnCount; ++k) {
        while (at < text.size() && IsColumnSeparator(text[at]))
            ++at;
        int value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
        if (ec != std::errc())
            return std::nullopt;
        at = static_cast<size_t>(ptr - text.data());
        // A number must stop at a separator or the end of the text, so "12x" and "1.5" are
        // refused.
        if (at < text.size() && !IsColumnSeparator(text[at]))
            return std::nullopt;
        const int column = k / 2;
        if (k % 2 == 0) {
            // The range test must come first because value then indexes seen; four distinct values
            // in 0-3 make a full permutation.
            if (value < 0 || value >= kColorBarColumnCount || seen[static_cast<size_t>(value)])
                return std::nullopt;
            seen[static_cast<size_t>(value)] = true;
            out.order[static_cast<size_t>(column)] = value;
        } else {
            if (value < 0 || value > kMaxColorBarColumnWidth)
                return std::nullopt;
            out.width[static_cast<size_t>(column)] = value;
        }
    }
    while (at < text.size() && IsColumnSeparator(text[at]))
        ++at;
    if (at != text.size())
        return std::nullopt;
    return out;
}

std::string FormatColorBarColumns(const ColorBarColumns& columns)
{
    std::string out;
    for (int i = 0; i < kColorBarColumnCount; ++i)
        out += std::to_string(columns.order[static_cast<size_t>(i)]) + " " +
            std::to_string(columns.width[static_cast<size_t>(i)]) + " ";
    return out;
}
