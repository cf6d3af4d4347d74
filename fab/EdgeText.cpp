/*
 * Writes one graph edge at a time as coordinate text, with the last point carried from call to
 * call so that a move can leave out an unchanged X or Y. AppendEdgeText settles the start, leaves
 * what lies between an arc's ends to AppendArcText, and then writes the far node itself. Edges
 * must therefore come in path order with the same last point.
 */
#include "fab/EdgeText.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include "libs/polygon/ZandroEdge.h"
#include "libs/polygon/ZandroNode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Arcs written as points: one every this many degrees.
constexpr double kSegmentDegrees = 10.0;

// Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3. The clamp comes before the
// cast, which would be undefined for a value outside int.
int RoundCoord(double v)
{
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return static_cast<int>(std::clamp(r, double(INT_MIN + 1), double(INT_MAX)));
}

TPt<int> PointOf(const CZandroNode& node)
{
    const CZandroDPt p = node.GetPt();
    return TPt<int>(RoundCoord(p.x), RoundCoord(p.y));
}

// Compares addresses, so start must be the edge's own node object and not a copy of it.
const CZandroNode& OtherEnd(const CZandroEdge& edge, const CZandroNode& start)
{
    return edge.GetStart() == &start ? *edge.GetEnd() : *edge.GetStart();
}

// " " then X and Y where they differ from the last point, which moves there.
void AppendMove(std::string& text, const TPt<int>& p, std::optional<TPt<int>>& last, const EdgeNumberFormat& format)
{
    text += ' ';
    if (!last || last->x != p.x)
        text += "X" + format(p.x);
    if (!last || last->y != p.y)
        text += "Y" + format(p.y);
    last = p;
}

}  // namespace

void AppendArcText(const CZandroEdge& edge, std::string& text, const CZandroNode& start, std::optional<TPt<int>>& last,
                   bool segmentArcs, const EdgeNumberFormat& format)
{
    const CZandroDPt c = edge.GetCenterPt(), s = start.GetPt(), e = OtherEnd(edge, start).GetPt();
    const bool cw = edge.IsCW(&start);
    const double r = std::hypot(s.x - c.x, s.y - c.y);
    const double a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
    double sweep = cw ? a0 - a1 : a1 - a0;
    // Brings the angle travelled above zero: counter-clockwise from 170 to -170 degrees gives
    // -340, then 20. Equal start and end angles give a full turn.
    while (sweep <= 0)
        sweep += 2 * kPi;
    const double dir = cw ? -1.0 : 1.0;
    auto at = [&](double t) {
        return TPt<int>(RoundCoord(c.x + r * std::cos(a0 + dir * t)), RoundCoord(c.y + r * std::sin(a0 + dir * t)));
    };
    if (!segmentArcs) {
        text += " A";
        const TPt<int> mid = at(sweep / 2);
        if (!last || last->x != mid.x)
            text += "X" + format(mid.x);
        if (!last || last->y != mid.y)
            text += "Y" + format(mid.y);
        last = mid;
        return;
    }
    const double step = kSegmentDegrees * kPi / 180.0;
    // The margin keeps rounding from adding a point on the end node, which AppendEdgeText writes:
    // a 90 degree arc gets 8 points, at 10 to 80 degrees.
    for (double t = step; t < sweep - 1e-9; t += step)
        AppendMove(text, at(t), last, format);
}

void AppendEdgeText(const CZandroEdge& edge, std::string& text, const CZandroNode& start, std::optional<TPt<int>>& last,
                    bool segmentArcs, const EdgeNumberFormat& format)
{
    const TPt<int> s = PointOf(start);
    if (!last) {
        text += "X" + format(s.x) + "Y" + format(s.y);
        last = s;
    } else if (*last != s) {
        text += "*X" + format(s.x) + "Y" + format(s.y);
        last = s;
    }
    if (edge.IsArc())
        AppendArcText(edge, text, start, last, segmentArcs, format);
    AppendMove(text, PointOf(OtherEnd(edge, start)), last, format);
}
