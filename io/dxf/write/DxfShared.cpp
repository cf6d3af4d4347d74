/*
 * Builds DXF names and turns arcs into polyline vertices. The name functions filter or cut their
 * text first and turn dots into underscores last, one for one, so the length limits still hold.
 * Bulge output halves an arc recursively, while chord output walks it counter-clockwise in fixed
 * angle steps. Both keep the caller's start and end points exactly as given.
 */
#include "io/dxf/write/DxfShared.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDxfTwoPi = 6.283185307179586476925286766559;
constexpr double kDxfPi = kDxfTwoPi / 2;

std::string DxfDotsToUnderscores(std::string s)
{
    std::replace(s.begin(), s.end(), '.', '_');
    return s;
}

// Gives the counter-clockwise angle between two directions. One added turn is enough only when the
// angles lie less than a turn apart: from 270 to 90 degrees gives -180 + 360 = 180.
double DxfCcwSweep(double from, double to)
{
    double sweep = to - from;
    if (to < from)
        sweep += kDxfTwoPi;
    return sweep;
}

void DxfAddBulgeSpan(std::vector<tagDXFARCVERTEX>& out, const tagDXFARCSPAN& arc, int depth)
{
    double sweep = arc.clockwise ? DxfCcwSweep(arc.endAngle, arc.startAngle) : DxfCcwSweep(arc.startAngle, arc.endAngle);
    // Equal start and end angles mean a full circle here, not an empty arc.
    if (sweep < 1e-15)
        sweep = kDxfTwoPi;
    // Exactly half a turn is still split, giving two quarters with bulge tan(22.5 degrees), about
    // 0.414. The depth test ends the recursion whatever the angles are.
    if (sweep < kDxfPi || depth > 4) {
        const double bulge = std::tan(sweep / 4);
        out.push_back({arc.sx, arc.sy, arc.clockwise ? -bulge : bulge});
        return;
    }
    // A clockwise arc covers the same angles as the counter-clockwise one from its end to its
    // start, so the middle is counted from the end angle.
    double middle = (arc.clockwise ? arc.endAngle : arc.startAngle) + sweep / 2;
    while (middle >= kDxfTwoPi)
        middle -= kDxfTwoPi;
    const double mx = arc.cx + arc.radius * std::cos(middle), my = arc.cy + arc.radius * std::sin(middle);
    tagDXFARCSPAN first = arc, second = arc;
    first.ex = mx;
    first.ey = my;
    first.endAngle = middle;
    second.sx = mx;
    second.sy = my;
    second.startAngle = middle;
    // The halves meet at the middle point, written once.
    DxfAddBulgeSpan(out, first, depth + 1);
    DxfAddBulgeSpan(out, second, depth + 1);
}

}  // namespace

std::string LayerExportName(int layer, std::string_view layerName)
{
    std::string kept;
    for (char c : layerName) {
        if (kept.size() >= 26)
            break;
        const auto u = static_cast<unsigned char>(c);
        // An unsuitable character ends the name instead of being skipped: "Top/Bottom" on layer 0
        // gives "1_TOP".
        if (!std::isalnum(u) && c != ' ' && c != '-' && c != '.' && c != '_')
            break;
        kept += static_cast<char>(std::toupper(u));
    }
    std::string name = std::to_string(layer + 1) + "_" + kept;
    std::replace(name.begin(), name.end(), ' ', '_');
    return DxfDotsToUnderscores(name);
}

std::string ApertureBlockName(int dcode, std::string_view shapeName, double x, double y)
{
    std::string shape(shapeName);
    for (char& c : shape)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "%gX%g", x, y);
    std::string name = "D" + std::to_string(dcode) + shape + sizes;
    if (name.size() > 29)
        name.resize(29);
    return DxfDotsToUnderscores(name);
}

std::string ToolBlockName(std::string_view tableName, int tool)
{
    // The file module holds a block name to 31 characters: a long tool number takes its room from
    // the table's name, so an INSERT names the block as its BLOCK does.
    const std::string number = "_T" + std::to_string(tool);
    // The test keeps the unsigned subtraction from wrapping. "_T12345" has 7 characters and leaves
    // 24 for the table name.
    const std::size_t room = number.size() < 31 ? 31 - number.size() : 0;
    std::string table(tableName.substr(0, std::min<std::size_t>({tableName.size(), 27, room})));
    return DxfDotsToUnderscores(table + number);
}

std::vector<tagDXFARCVERTEX> DxfArcBulgeVertices(const tagDXFARCSPAN& arc)
{
    std::vector<tagDXFARCVERTEX> out;
    DxfAddBulgeSpan(out, arc, 0);
    out.push_back({arc.ex, arc.ey, 0});
    return out;
}

std::vector<tagDXFARCVERTEX> DxfArcChordVertices(const tagDXFARCSPAN& arc, int chordDegrees)
{
    const double step = std::clamp(chordDegrees, 1, 90) * kDxfPi / 180.0;
    double start = arc.startAngle, end = arc.endAngle;
    double sx = arc.sx, sy = arc.sy, ex = arc.ex, ey = arc.ey;
    while (start >= kDxfTwoPi)
        start -= kDxfTwoPi;
    while (end >= kDxfTwoPi)
        end -= kDxfTwoPi;
    // Clockwise arcs are walked backwards, points swapped along with angles, and the list is
    // reversed at the end.
    if (arc.clockwise) {
        std::swap(start, end);
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    double sweep = std::fabs(end - start) < 1e-13 ? kDxfTwoPi : DxfCcwSweep(start, end);
    // Rounding down and stopping before n leaves the remainder to the last chord: 100 degrees in
    // steps of 30 gives n = 3, points at 30 and 60, then a chord of 40.
    const auto n = static_cast<long>(sweep / step);
    std::vector<tagDXFARCVERTEX> out;
    out.push_back({sx, sy, 0});
    for (long k = 1; k < n; ++k) {
        const double a = start + static_cast<double>(k) * step;
        out.push_back({arc.cx + arc.radius * std::cos(a), arc.cy + arc.radius * std::sin(a), 0});
    }
    out.push_back({ex, ey, 0});
    if (arc.clockwise)
        std::reverse(out.begin(), out.end());
    return out;
}
