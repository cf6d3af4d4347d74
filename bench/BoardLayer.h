#pragma once
// A generated copper layer shaped like a real board's, for the benchmarks: round pads as 32-gons
// on a grid of 1.27 mm, as CAD exports write them, and round-ended traces from a pad to a grid
// point up to three pitches away (their ends as halves of 32-gons), over a square board that
// grows with the shape count at a constant density; a board outline (a pour) with a clearance
// round every pad. Units are the database's (10 nm). The same seed gives the same layer on
// every compiler: each random number is drawn in a statement of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace boardlayer {

struct Point {
    int x = 0, y = 0;
};
using Contour = std::vector<Point>;  // counter-clockwise, closed by its last point's return

constexpr int kPitch = 127000;  // 1.27 mm
constexpr int kPadRadius = 30000;  // 0.6 mm pads
constexpr int kTraceHalfWidth = 10000;  // 0.2 mm traces
constexpr int kClearance = 20000;  // 0.2 mm round the pads
constexpr int kMargin = 200000;  // the board's edge 2 mm past the outer pads

struct Layer {
    std::vector<Contour> pads, traces;
    Contour outline;  // the board
    std::vector<Contour> clearances;  // a 32-gon round each pad, counter-clockwise
    long long edges = 0;  // of pads and traces
    std::size_t Shapes() const { return pads.size() + traces.size(); }
};

// A regular 32-gon of radius r about (x, y), counter-clockwise from angle zero.
inline Contour Gon32(int x, int y, int r)
{
    Contour p;
    for (int k = 0; k < 32; ++k) {
        const double a = k * 2.0 * M_PI / 32.0;
        p.push_back({x + (int)std::lround(r * std::cos(a)), y + (int)std::lround(r * std::sin(a))});
    }
    return p;
}

// A trace of half width w from a to b with round ends, each a half 32-gon, counter-clockwise.
inline Contour RoundEnded(Point a, Point b, int w)
{
    const double dx = (double)b.x - a.x, dy = (double)b.y - a.y, len = std::hypot(dx, dy);
    const double dir = std::atan2(dy, dx);
    Contour p;
    auto half = [&](Point c, double from) {
        for (int k = 0; k <= 16; ++k) {
            const double t = from + k * M_PI / 16.0;
            p.push_back({c.x + (int)std::lround(w * std::cos(t)), c.y + (int)std::lround(w * std::sin(t))});
        }
    };
    if (len == 0.0)
        return Gon32(a.x, a.y, w);
    half(b, dir - M_PI / 2.0);
    half(a, dir + M_PI / 2.0);
    return p;
}

// A layer of about `shapes` shapes, half pads and half traces, from the seed.
inline Layer Make(long long shapes, unsigned seed = 1)
{
    Layer l;
    const long long pads = std::max<long long>(1, shapes / 2);
    const long long traces = std::max<long long>(0, shapes - pads);
    const int cols = (int)std::ceil(std::sqrt((double)pads));
    const int rows = (int)((pads + cols - 1) / cols);
    for (long long i = 0; i < pads; ++i)
        l.pads.push_back(Gon32((int)(i % cols) * kPitch, (int)(i / cols) * kPitch, kPadRadius));
    // Offsets of up to three pitches, one of each pair of opposites (a trace either way is one).
    std::vector<std::pair<int, int>> reach;
    for (int dy = 0; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (dx * dx + dy * dy <= 9 && (dy > 0 || dx > 0))
                reach.emplace_back(dx, dy);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long long> pad(0, pads - 1);
    std::uniform_int_distribution<int> way(0, (int)reach.size() - 1);
    std::set<std::pair<long long, int>> drawn;  // no trace drawn twice
    for (long long t = 0; t < traces;) {
        const long long from = pad(rng);
        const int w = way(rng);
        const int i = (int)(from % cols), j = (int)(from / cols);
        const int ti = i + reach[(std::size_t)w].first, tj = j + reach[(std::size_t)w].second;
        if (ti < 0 || ti >= cols || tj >= rows || !drawn.insert({from, w}).second) {
            if ((long long)drawn.size() >= pads * (long long)reach.size())
                break;  // every trace drawn
            continue;
        }
        l.traces.push_back(RoundEnded({i * kPitch, j * kPitch}, {ti * kPitch, tj * kPitch}, kTraceHalfWidth));
        ++t;
    }
    for (const Contour& c : l.pads)
        l.edges += (long long)c.size();
    for (const Contour& c : l.traces)
        l.edges += (long long)c.size();
    const int x1 = (cols - 1) * kPitch + kMargin, y1 = (rows - 1) * kPitch + kMargin;
    l.outline = {{-kMargin, -kMargin}, {x1, -kMargin}, {x1, y1}, {-kMargin, y1}};
    for (long long i = 0; i < pads; ++i)
        l.clearances.push_back(Gon32((int)(i % cols) * kPitch, (int)(i / cols) * kPitch, kPadRadius + kClearance));
    return l;
}

}  // namespace boardlayer
