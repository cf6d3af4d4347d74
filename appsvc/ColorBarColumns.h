// The colour bar's stored column layout ("ColorBar Columns" of section "Settings"): for each of
// its four columns, its position in the column order and its width, written "%d %d " in turn.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

constexpr int kColorBarColumnCount = 4;
constexpr int kMaxColorBarColumnWidth = 10000;

struct ColorBarColumns {
    std::array<int, kColorBarColumnCount> order{0, 1, 2, 3};
    std::array<int, kColorBarColumnCount> width{0, 0, 0, 0};
    bool operator==(const ColorBarColumns&) const = default;
};

// Four pairs separated by spaces or commas; nothing (the defaults apply) unless the orders are
// 0-3 each once and every width lies in 0-10000.
std::optional<ColorBarColumns> ParseColorBarColumns(std::string_view text);
std::string FormatColorBarColumns(const ColorBarColumns& columns);
