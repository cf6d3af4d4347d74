// The pixels of a filled polygon with holes whose corners lie at fractions of a pixel, by the rule
// strokes follow (core/StrokePixels.h): the pixel (x, y) stands for the point a trifle right of
// and below (x, y) and is covered when that point lies inside the outline (odd-even) and inside
// none of the holes (each odd-even), so that edges are in on the left and top and out on the
// right and bottom, and two shapes that share an edge do not both take the pixels along it.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/TPt.h"

// Each run of covered pixels goes to span(y, from, to), cut to the columns left..right-1 and the
// rows top..bottom-1. A ring of fewer than three corners, or one with a corner that is no finite
// number, covers nothing (an outline) or takes nothing away (a hole).
template <class Span>
void ForEachPolygonSpan(const std::vector<TPt<double>>& outline, const std::vector<std::vector<TPt<double>>>& holes,
                        long long left, long long top, long long right, long long bottom, Span&& span)
{
    constexpr double kNudge = 1.0 / 4096;
    constexpr double kFar = 9.0e18;
    if (left >= right || top >= bottom)
        return;
    auto usable = [](const std::vector<TPt<double>>& ring) {
        if (ring.size() < 3)
            return false;
        for (const TPt<double>& p : ring)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
        return true;
    };
    if (!usable(outline))
        return;
    struct PolyEdge {
        double x0, y0, slope;  // x along the edge at y: x0 + (y - y0) * slope
        long long first, last;  // rows whose sample point lies within the edge's rows
        int ring;  // 0 the outline, 1.. the holes
    };
    std::vector<PolyEdge> edges;
    auto addRing = [&](const std::vector<TPt<double>>& ring, int index) {
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            const TPt<double> p = ring[i], q = ring[(i + 1) % n];
            if (p.y == q.y)
                continue;
            const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
            // Rows y with lo <= y + nudge < hi: each corner is counted once by the two edges at it.
            const double f = std::ceil(lo - kNudge), l = std::ceil(hi - kNudge) - 1;
            const long long first = std::max<long long>(top, static_cast<long long>(std::max(f, -kFar)));
            const long long last = std::min<long long>(bottom - 1, static_cast<long long>(std::min(l, kFar)));
            if (first <= last)
                edges.push_back(PolyEdge{p.x, p.y, (q.x - p.x) / (q.y - p.y), first, last, index});
        }
    };
    addRing(outline, 0);
    int ringCount = 1;
    for (const std::vector<TPt<double>>& h : holes)
        if (usable(h))
            addRing(h, ringCount++);
    std::sort(edges.begin(), edges.end(), [](const PolyEdge& a, const PolyEdge& b) { return a.first < b.first; });
    struct Crossing {
        double x;
        int ring;
    };
    std::vector<const PolyEdge*> active;
    std::vector<Crossing> xs;
    std::vector<unsigned char> inside(static_cast<size_t>(ringCount), 0);
    size_t next = 0;
    const long long y0 = edges.empty() ? bottom : std::max(top, edges.front().first);
    for (long long y = y0; y < bottom; ++y) {
        while (next < edges.size() && edges[next].first <= y)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const PolyEdge* e) { return e->last < y; }),
                     active.end());
        if (active.empty()) {
            if (next >= edges.size())
                break;
            y = edges[next].first - 1;
            continue;
        }
        const double py = static_cast<double>(y) + kNudge;
        xs.clear();
        for (const PolyEdge* e : active)
            xs.push_back(Crossing{e->x0 + (py - e->y0) * e->slope, e->ring});
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        // A closed ring crosses a row an even number of times: its flag is clear again after the row.
        int holesIn = 0;
        bool covered = false;
        double runFrom = 0;
        for (const Crossing& c : xs) {
            unsigned char& in = inside[static_cast<size_t>(c.ring)];
            in ^= 1;
            if (c.ring > 0)
                holesIn += in ? 1 : -1;
            const bool now = inside[0] && holesIn == 0;
            if (now == covered)
                continue;
            covered = now;
            if (now) {
                runFrom = c.x;
                continue;
            }
            // The columns whose sample point lies in [runFrom, c.x): a point on an edge itself is
            // in on the left and out on the right.
            const double first = std::ceil(runFrom - kNudge), end = std::ceil(c.x - kNudge);
            const long long from = std::max<long long>(left, static_cast<long long>(std::max(first, -kFar)));
            const long long to = std::min<long long>(right, static_cast<long long>(std::min(end, kFar)));
            if (from < to)
                span(y, from, to);
        }
    }
}
