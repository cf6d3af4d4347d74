// The pixels of a one-pixel line as every drawing back end of the view sets them: Bresenham's
// walk from a to b with the last point left out, as a device context does. A line reaching far
// outside the surface (more than margin beyond it) is cut to a box around it first, so that the
// walk stays short; inside the box the pixels are the same. A four-connected walk also sets the
// pixel beside each diagonal step, so that a filled shape's outline holds its inside for a
// four-connected fill.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/ScreenTypes.h"

template <class Visit>
void ForEachLinePixel(CPoint a, CPoint b, long long width, long long height, long long margin, Visit&& visit,
                      bool fourConnected = false)
{
    long long x = a.x, y = a.y;
    long long x1 = b.x, y1 = b.y;
    auto far = [&](long long px, long long py) {
        return px < -margin || py < -margin || px > width + margin || py > height + margin;
    };
    if (far(x, y) || far(x1, y1)) {
        double t0 = 0, t1 = 1;
        const double ddx = static_cast<double>(x1 - x), ddy = static_cast<double>(y1 - y);
        const double p[4] = {-ddx, ddx, -ddy, ddy};
        const double q[4] = {static_cast<double>(x + margin), static_cast<double>(width + margin - x),
                             static_cast<double>(y + margin), static_cast<double>(height + margin - y)};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    return;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1)
            return;
        const long long nx = x + std::llround(t0 * ddx), ny = y + std::llround(t0 * ddy);
        x1 = x + std::llround(t1 * ddx);
        y1 = y + std::llround(t1 * ddy);
        x = nx;
        y = ny;
    }
    const long long dx = std::llabs(x1 - x), dy = -std::llabs(y1 - y);
    const long long sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    long long err = dx + dy;
    for (long long steps = 0; !(x == x1 && y == y1) && steps <= dx - dy; ++steps) {
        visit(x, y);
        const long long e2 = 2 * err;
        const bool stepX = e2 >= dy, stepY = e2 <= dx;
        if (stepX) {
            err += dy;
            x += sx;
        }
        if (stepY) {
            err += dx;
            y += sy;
        }
        if (fourConnected && stepX && stepY && !(x == x1 && y == y1))
            visit(x, y - sy);
    }
}
