// The text records of hole charts as the design file and the settings store them: hex-encoded
// texts, the blank-separated "Data1" and "Data2" records, the symbol dimensions and the column
// layout entries. Every field read is bounded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CHoleChart;
struct tagHCLAYOUT;

// Bounds of what is read from outside.
constexpr std::size_t kMaxHoleChartText = 4096;  // a title, label or cell text, in bytes
constexpr int kMaxHoleChartColumns = 64;
constexpr int kMaxHoleChartRows = 100000;

// Two lower-case hexadecimal digits per byte.
std::string HoleChartHexEncode(std::string_view text);
// Pairs of hexadecimal digits (either case) from the start, up to the first character that is
// none or a lone last digit, and at most kMaxHoleChartText bytes.
std::string HoleChartHexDecode(std::string_view text);

// "%x %x %x %x %x %x %s": the fields read (fewer leave the rest as they were).
struct tagHCDATA1 {
    int fields = 0;
    std::uint32_t id = 0;
    std::int32_t drillLayer = 0;  // id (current form) or number (older form, settings)
    std::int32_t imageDCode = 0;
    std::int32_t fontWidth = 0;
    std::int32_t x = 0, y = 0;
    std::string title;
};
void ParseHoleChartData1(std::string_view text, tagHCDATA1& out);
// The older one-line form's first line: drill layer number, image D-code, font width, x, y, title.
void ParseOldHoleChartLine(std::string_view text, tagHCDATA1& out);
std::string FormatHoleChartData1(const CHoleChart& chart);

// The text settings: height, width, rotation, slant, mirror, option, line and character
// spacing, font kind, stroke flag (skipped on reading), hex-encoded font name.
void ParseHoleChartData2(std::string_view text, CHoleChart& chart);
std::string FormatHoleChartData2(const CHoleChart& chart, bool strokeLoaded);

// The settings' "SymbolDimensions": "%x %x %d %g %x".
void ParseHoleChartSymbolSetting(std::string_view text, CHoleChart& chart);
std::string FormatHoleChartSymbolSetting(const CHoleChart& chart);
// The settings' "Col %d": type, quoted label, justification (type 1 always centre).
bool ParseHoleChartColumnSetting(std::string_view text, tagHCLAYOUT& out);
std::string FormatHoleChartColumnSetting(const tagHCLAYOUT& entry);
