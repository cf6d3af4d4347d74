/*
 * Turns the text records of hole charts into fields and back. The parsers split a record at blanks
 * and read the numbers by position, so each Format function must write its fields in the order in
 * which its parser reads them. Free text is hex-encoded or quoted, which keeps blanks inside it
 * from being taken as separators. What happens after a bad field differs: Data1 and Data2 stop
 * there, the symbol setting goes on with the next field, and the column setting fails if its type
 * is unreadable.
 */
#include "docgraphics/HoleChartText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "core/AsciiText.h"
#include "core/HexBytes.h"
#include "core/Quoting.h"
#include "docgraphics/HoleChart.h"

namespace {

// The blank-separated fields of a record (tabs count as blanks).
std::vector<std::string_view> Fields(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // At most 32 fields are returned and further text is ignored, which bounds the work on a long
    // line.
    while (i < text.size() && out.size() < 32) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            ++i;
        // After trailing blanks no characters are left, and this test keeps an empty field from
        // being added.
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// "%x": up to 8 hexadecimal digits (an optional "0x"), as a 32-bit pattern.
bool Hex(std::string_view f, std::int32_t& out)
{
    if (f.size() > 2 && f[0] == '0' && (f[1] == 'x' || f[1] == 'X'))
        f.remove_prefix(2);
    std::uint32_t v = 0;
    std::size_t n = 0;
    // Stops at the first character that is no hexadecimal digit, so "1fz" reads as 31. Digits
    // after the eighth are ignored.
    for (; n < f.size() && n < 8; ++n) {
        const int d = HexDigitValue(f[n]);
        if (d < 0)
            break;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    if (n == 0)
        return false;
    // The pattern is taken as signed, so "ffffffff" gives -1.
    out = static_cast<std::int32_t>(v);
    return true;
}

// Reads a decimal number with an optional plus sign. On failure out keeps its value, and callers
// rely on that for their defaults.
bool Dec(std::string_view f, int& out)
{
    if (!f.empty() && f[0] == '+')
        f.remove_prefix(1);
    return std::from_chars(f.data(), f.data() + f.size(), out).ec == std::errc();
}

bool Real(std::string_view f, double& out)
{
    if (!f.empty() && f[0] == '+')
        f.remove_prefix(1);
    return std::from_chars(f.data(), f.data() + f.size(), out).ec == std::errc();
}

std::string RealText(double v, const char* format)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Reads the seven-field record, or the same record without its id. out.fields is the position
// reached in the full record, not the number of fields read: without an id, "2 a 10" sets layer 2,
// D-code 10 and font width 16 and leaves fields at 4. A title thus gives 7 in both forms.
void ParseFive(std::string_view text, tagHCDATA1& out, bool withId)
{
    const std::vector<std::string_view> f = Fields(text);
    out.fields = 0;
    std::int32_t* targets[6] = {
        reinterpret_cast<std::int32_t*>(&out.id), &out.drillLayer, &out.imageDCode, &out.fontWidth, &out.x, &out.y};
    std::size_t k = 0;
    for (int t = withId ? 0 : 1; t < 6; ++t, ++k) {
        if (k >= f.size() || !Hex(f[k], *targets[t]))
            return;
        out.fields = t + 1;
    }
    // The title is reached just when all numbers before it were readable. An empty title encodes
    // to nothing, so its record ends at 6 and out.title stays as it was.
    if (k < f.size()) {
        out.title = HoleChartHexDecode(f[k]);
        out.fields = 7;
    }
}

}  // namespace

std::string HoleChartHexEncode(std::string_view text) { return HexEncodeBytes(text); }

std::string HoleChartHexDecode(std::string_view text) { return HexDecodeBytes(text, kMaxHoleChartText); }

void ParseHoleChartData1(std::string_view text, tagHCDATA1& out) { ParseFive(text, out, true); }

void ParseOldHoleChartLine(std::string_view text, tagHCDATA1& out)
{
    // Set first, so that a line without a readable layer number ends up with a number that no
    // layer has.
    out.drillLayer = -1;
    ParseFive(text, out, false);
}

std::string FormatHoleChartData1(const CHoleChart& c)
{
    return HexField(c.id) + " " + HexField(c.drillLayerId) + " " + HexField(c.imageDCode) + " " +
        HexField(c.measuredFontWidth) + " " + HexField(c.anchor.x) + " " + HexField(c.anchor.y) + " " +
        HoleChartHexEncode(c.title);
}

// Fields are stored one after the other until one is bad or missing; the settings after it keep
// their values.
void ParseHoleChartData2(std::string_view text, CHoleChart& c)
{
    const std::vector<std::string_view> f = Fields(text);
    std::int32_t v = 0;
    double r = 0;
    std::size_t k = 0;
    // On failure k jumps to the end, so that the leftover fields are not taken for the font name
    // below.
    auto hex = [&](auto assign) {
        if (k < f.size() && Hex(f[k], v)) {
            assign(v);
            ++k;
            return true;
        }
        k = f.size();
        return false;
    };
    auto real = [&](double& target) {
        if (k < f.size() && Real(f[k], r)) {
            // The value is rounded to float precision before it is stored.
            target = static_cast<float>(r);
            ++k;
            return true;
        }
        k = f.size();
        return false;
    };
    // Keeps the low 16 bits as a signed number: "ffff" gives -1, and "1005a" gives 90.
    auto low16 = [](std::int32_t x) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(x & 0xFFFF)); };
    // The && chain fixes the order of the fields and ends at the first failure. The last call
    // reads the stroke flag and drops it, but must stay so that k moves on to the font name.
    hex([&](std::int32_t x) { c.textHeight = x; }) && hex([&](std::int32_t x) { c.textWidth = x; }) &&
        hex([&](std::int32_t x) { c.rotation = low16(x); }) && hex([&](std::int32_t x) { c.slant = low16(x); }) &&
        hex([&](std::int32_t x) { c.mirror = low16(x); }) && hex([&](std::int32_t x) { c.option = low16(x); }) &&
        real(c.lineSpacing) && real(c.charSpacing) && hex([&](std::int32_t x) { c.fontKind = x; }) &&
        hex([](std::int32_t) {});
    // After ten fields an eleventh is the font name. If there is none the name was empty, since an
    // empty text encodes to nothing, and so it is cleared. A shorter record leaves the name alone.
    if (k < f.size())
        c.fontName = HoleChartHexDecode(f[k]);
    else if (k == 10)
        c.fontName.clear();
}

std::string FormatHoleChartData2(const CHoleChart& c, bool strokeLoaded)
{
    return HexField(c.textHeight) + " " + HexField(c.textWidth) + " " + HexField(c.rotation) + " " + HexField(c.slant) +
        " " + HexField(c.mirror) + " " + HexField(c.option) + " " + RealText(c.lineSpacing, "%f") + " " +
        RealText(c.charSpacing, "%f") + " " + HexField(c.fontKind) + " " + (strokeLoaded ? "1" : "0") + " " +
        HoleChartHexEncode(c.fontName);
}

// Each field is read on its own, so a bad one leaves its setting and the later ones still count.
// Sizes are hexadecimal database units here, not inches: "64 a 1 50 5" gives size 100, line width
// 10, proportional, 50 percent and minimum size 5.
void ParseHoleChartSymbolSetting(std::string_view text, CHoleChart& c)
{
    const std::vector<std::string_view> f = Fields(text);
    std::int32_t v = 0;
    int d = 0;
    double r = 0;
    if (f.size() > 0 && Hex(f[0], v))
        c.symbolSize = v;
    if (f.size() > 1 && Hex(f[1], v))
        c.symbolLineWidth = v;
    if (f.size() > 2 && Dec(f[2], d))
        c.proportional = d != 0;
    if (f.size() > 3 && Real(f[3], r))
        c.percentage = r;
    if (f.size() > 4 && Hex(f[4], v))
        c.minSymbolSize = v;
}

std::string FormatHoleChartSymbolSetting(const CHoleChart& c)
{
    return HexField(c.symbolSize) + " " + HexField(c.symbolLineWidth) + " " + (c.proportional ? "1" : "0") + " " +
        RealText(c.percentage, "%g") + " " + HexField(c.minSymbolSize);
}

// The quoted label may contain blanks, so the line cannot go through Fields as a whole. The type
// is cut off by hand, ExtractQuoted reports where the label ends, and the remainder is split.
bool ParseHoleChartColumnSetting(std::string_view text, tagHCLAYOUT& out)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t')
        ++j;
    if (!Dec(text.substr(i, j - i), out.type))
        return false;
    std::size_t end = 0;
    const std::string_view rest = text.substr(j);
    out.label = ExtractQuoted(rest, &end);
    if (out.label.size() > kMaxHoleChartText)
        out.label.resize(kMaxHoleChartText);
    // The end is limited to the length of rest, because substr throws on a start beyond it.
    const std::vector<std::string_view> f = Fields(rest.substr(std::min(end, rest.size())));
    out.justify = HCJ_LEFT;
    if (!f.empty())
        Dec(f[0], out.justify);
    // A number outside the known range becomes left, which is also the value when the field is
    // missing or unreadable.
    if (out.justify < HCJ_LEFT || out.justify > HCJ_CENTRE)
        out.justify = HCJ_LEFT;
    if (out.type == HCC_SYMBOL)
        out.justify = HCJ_CENTRE;
    return true;
}

std::string FormatHoleChartColumnSetting(const tagHCLAYOUT& entry)
{
    return std::to_string(entry.type) + " " + QuoteString(entry.label) + " " + std::to_string(entry.justify);
}
