// The pixels of a stroke of a round pen at fractions of a pixel, as a standard rasteriser covers
// it: the pixel (x, y) stands for the point (x, y) and is covered when that point lies inside the
// stroke. A point on the edge itself counts as inside on the left and top edges and outside on the
// right and bottom ones (the point is taken a trifle right of and below the pixel's), so that two
// shapes that share an edge do not both take the pixels along it.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/TPt.h"

// The stroke from a to b with half width r: every point nearer than r to the segment, or with
// square ends, every point nearer than r to the segment's line whose foot lies on the segment. A
// stroke of no length is the disc about a (with square ends too: a flash of the pen). Each run of
// covered pixels goes to span(y, from, to), cut to the columns left..right-1 and the rows
// top..bottom-1.
template <class Span>
void ForEachStrokeSpan(TPt<double> a, TPt<double> b, double r, bool roundEnds, long long left, long long top,
                       long long right, long long bottom, Span&& span)
{
    constexpr double kNudge = 1.0 / 4096;
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
        !std::isfinite(b.y) || left >= right || top >= bottom)
        return;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    const bool discs = roundEnds || len2 == 0;
    const double lowY = std::min(a.y, b.y) - r, highY = std::max(a.y, b.y) + r;
    // The rows whose sample point lies strictly between the stroke's lowest and highest points.
    const double firstRow = std::floor(lowY - kNudge) + 1, lastRow = std::ceil(highY - kNudge) - 1;
    const long long y0 = std::max<long long>(top, static_cast<long long>(std::max(firstRow, -9.0e18)));
    const long long y1 = std::min<long long>(bottom - 1, static_cast<long long>(std::min(lastRow, 9.0e18)));
    const double inf = std::numeric_limits<double>::infinity();
    for (long long y = y0; y <= y1; ++y) {
        const double py = static_cast<double>(y) + kNudge;
        double lo = inf, hi = -inf;
        auto disc = [&](const TPt<double>& c) {
            const double q = r * r - (py - c.y) * (py - c.y);
            if (q > 0) {
                const double h = std::sqrt(q);
                lo = std::min(lo, c.x - h);
                hi = std::max(hi, c.x + h);
            }
        };
        if (discs) {
            disc(a);
            disc(b);
        }
        if (len2 > 0) {
            // Along the row, the foot's place t on the segment and the distance s from its line
            // are linear in x: each bounds x to an interval.
            double bandLo = -inf, bandHi = inf;
            auto bound = [&](double c0, double c1, double fLo, double fHi, bool open) {
                if (c1 == 0) {
                    if (open ? !(c0 > fLo && c0 < fHi) : !(c0 >= fLo && c0 <= fHi))
                        bandLo = inf;
                    return;
                }
                double u = (fLo - c0) / c1, v = (fHi - c0) / c1;
                if (u > v)
                    std::swap(u, v);
                bandLo = std::max(bandLo, u);
                bandHi = std::min(bandHi, v);
            };
            // t = ((x - a.x) dx + (py - a.y) dy) / len2, s = ((x - a.x) dy - (py - a.y) dx) / len.
            bound(((py - a.y) * dy - a.x * dx) / len2, dx / len2, 0.0, 1.0, false);
            bound((-(py - a.y) * dx - a.x * dy) / len, dy / len, -r, r, true);
            if (bandLo < bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        if (!(lo < hi))
            continue;
        // The columns whose sample point lies strictly inside (lo, hi).
        const double first = std::floor(lo - kNudge) + 1, end = std::ceil(hi - kNudge);
        const long long from = std::max<long long>(left, static_cast<long long>(std::max(first, -9.0e18)));
        const long long to = std::min<long long>(right, static_cast<long long>(std::min(end, 9.0e18)));
        if (from < to)
            span(y, from, to);
    }
}
