/*
 * Converts between a netlist in memory and the text of an AOT file, at 100000 design units to the
 * millimetre both ways. The reader goes by position, not by key names: it counts lines that hold
 * "=", so the order in which the writer puts out its key lines is the contract between the two.
 * Nothing is kept between calls, and opening files is left to the callers.
 */
#include "netlist/aot/AotFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/TextLines.h"

namespace {

std::string_view TrimAot(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Rounds to the nearest design unit: "1.27" gives 127000. Results beyond 2147483647 either way are
// refused, which lets the import narrow coordinates and sizes to int.
bool ReadMillimetres(std::string_view s, int64_t& value)
{
    double mm = 0.0;
    s = TrimAot(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), mm);
    if (ec != std::errc() || !std::isfinite(mm))
        return false;
    const double units = std::round(mm * 100000.0);
    if (std::fabs(units) > 2147483647.0)
        return false;
    value = static_cast<int64_t>(units);
    // Text after the number fails the field, as in "1.27mm". The value is already written by then,
    // so callers must go by the result.
    return end == s.data() + s.size();
}

bool AotReadInt(std::string_view s, int& value)
{
    s = TrimAot(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Splits a termination line at commas and blanks into at most four fields.
int SplitFields(std::string_view line, std::string_view fields[4])
{
    int n = 0;
    size_t i = 0;
    while (i < line.size() && n < 5) {
        while (i < line.size() && (line[i] == ',' || line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        size_t j = i;
        while (j < line.size() && line[j] != ',' && line[j] != ' ' && line[j] != '\t')
            ++j;
        // A fifth field is reported as 5 and not stored, which keeps the writes inside the
        // caller's array of four. Runs of separators count as one: "1,,2" has two fields.
        if (n == 4)
            return 5;  // more fields than a termination has
        fields[n++] = line.substr(i, j - i);
        i = j;
    }
    return n;
}

}  // namespace

std::string AotKeyLine(std::string_view key, std::string_view value)
{
    std::string line(key);
    // A key of 40 characters or more gets no padding and runs straight into the "=".
    if (line.size() < 40)
        line.append(40 - line.size(), ' ');
    line += "= ";
    line += value;
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + "\r\n";
}

std::string AotLength(int64_t value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%1.5f", static_cast<double>(value) / 100000.0);
    return text;
}

std::string AotPanelName(std::string_view label)
{
    if (label.size() <= 56)
        return std::string(label);
    // 53 characters and three dots stay within the 56 that pass unshortened.
    return std::string(TrimAot(label.substr(0, 53))) + "...";
}

std::string FormatAotFile(const tagAOTHEADER& h, const std::vector<tagAOTTERMINATION>& terminations)
{
    std::string out;
    out += std::string("Lloyd Doyle ") + (h.basic ? "Basic" : "Advanced") + " AOT Netlist\r\n";
    out += "Created By: " + h.createdBy + "\r\n";
    out += "Database: " + h.database + "\r\n\r\n";
    out += AotKeyLine("MINIMUM RECEIVING SOFTWARE REVISION", "5.0");
    out += AotKeyLine("SOFTWARE REVISION", "1.4");
    out += AotKeyLine("PANEL NAME", h.panelName);
    out += AotKeyLine("LAYER NUMBER", std::to_string(h.layerNumber));
    out += AotKeyLine("SCAN AREA X", AotLength(h.scanWidth));
    out += AotKeyLine("SCAN AREA Y", AotLength(h.scanHeight));
    out += AotKeyLine("TOOLING HOLE X COORDINATE", AotLength(h.toolHoleX));
    out += AotKeyLine("TOOLING HOLE Y COORDINATE", AotLength(h.toolHoleY));
    // The ninth key line, where ParseAotFile stops counting and takes the number of tools. Another
    // key line above it would shift the reader.
    out += AotKeyLine("NUMBER OF HOLE SIZES", std::to_string(h.toolSizes.size()));
    for (size_t i = 0; i < h.toolSizes.size(); ++i)
        out += AotKeyLine("SIZE OF TOOL #" + std::to_string(i + 1), AotLength(h.toolSizes[i]));
    out += AotKeyLine("NUMBER OF TRACK WIDTHS", "1");
    out += AotKeyLine("MINIMUM TRACK WIDTH #1", AotLength(h.trackWidth));
    out += AotKeyLine("MINIMUM TRACK SPACING", AotLength(h.trackSpacing));
    out += AotKeyLine("NUMBER OF TERMINATIONS", std::to_string(terminations.size()));
    out += "\r\n";
    for (const tagAOTTERMINATION& t : terminations) {
        out += AotLength(t.x) + "," + AotLength(t.y) + "," + std::to_string(t.net);
        // Without a fourth field the reader keeps the default tool 0, so a copper pad comes back
        // as one.
        if (t.tool > 0)
            out += "," + std::to_string(t.tool);
        out += "\r\n";
    }
    return out;
}

AotReadError ParseAotFile(std::string_view text, tagAOTCONTENT& out, int* failedTool)
{
    out = tagAOTCONTENT();
    CTextLines lines(text);
    std::string_view line;
    int keyLines = 0;
    bool lastHadKey = false;
    while (keyLines < 9 && lines.Next(line)) {
        lastHadKey = line.find('=') != std::string_view::npos;
        keyLines += lastHadKey;
    }
    if (!lastHadKey)
        return AotReadError::Header;
    int count = 0;
    if (!AotReadInt(line.substr(line.find('=') + 1), count) || count < 0 || count > kAotMaxHoleSizes)
        return AotReadError::Header;
    // The tool number advances only once a size is read, so lines without "=" are passed over. If
    // the text ends early, the tool still awaited is reported: 3 declared and 2 present give 3.
    for (int tool = 1; tool <= count;) {
        if (!lines.Next(line)) {
            if (failedTool)
                *failedTool = tool;
            return AotReadError::Tool;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        int64_t size = 0;
        if (!ReadMillimetres(line.substr(eq + 1), size) || size < 0) {
            if (failedTool)
                *failedTool = tool;
            return AotReadError::Tool;
        }
        out.toolSizes.push_back(size);
        ++tool;
    }
    // Passes the key lines for track widths, spacing and the number of terminations. That number
    // is not used; terminations are read until the text ends.
    for (int seen = 0; seen < 4 && lines.Next(line);)
        seen += line.find('=') != std::string_view::npos;
    while (lines.Next(line)) {
        line = TrimAot(line);
        if (line.empty())
            continue;
        std::string_view fields[4];
        const int n = SplitFields(line, fields);
        if (n < 3 || n > 4)
            continue;
        tagAOTTERMINATION t;
        if (!ReadMillimetres(fields[0], t.x) || !ReadMillimetres(fields[1], t.y) || !AotReadInt(fields[2], t.net))
            continue;
        if (n == 4 && !AotReadInt(fields[3], t.tool))
            continue;
        // Only lines with a tool outside 0 to count are tallied; malformed ones are dropped
        // without a count. Each stored tool can therefore index a table of count + 1 entries, as
        // ImportAotText does.
        if (t.tool < 0 || t.tool > count) {
            ++out.skippedLines;
            continue;
        }
        out.terminations.push_back(t);
    }
    return AotReadError::None;
}
