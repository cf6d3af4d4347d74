#pragma once
// Segment of two points with a leading signed 32-bit field that owners use as they need
// (an arc keeps its aperture's x size there; a draw keeps 0).
#include <cmath>
#include <cstdint>

#include "core/TPt.h"
#include "core/TRct.h"

template <class T>
struct TLine {
    std::int32_t lead = 0;
    TPt<T> p1;
    TPt<T> p2;

    TLine() = default;
    TLine(const TPt<T>& a, const TPt<T>& b, std::int32_t leading = 0) : lead(leading), p1(a), p2(b) {}
    TLine(T ax, T ay, T bx, T by, std::int32_t leading = 0) : lead(leading), p1(ax, ay), p2(bx, by) {}

    bool operator==(const TLine& o) const { return lead == o.lead && p1 == o.p1 && p2 == o.p2; }
    bool operator!=(const TLine& o) const { return !(*this == o); }
    // Bounding rectangle of the two end points.
    TRct<T> GetExtents() const
    {
        return TRct<T>(p1.x < p2.x ? p1.x : p2.x, p1.y < p2.y ? p1.y : p2.y, p1.x > p2.x ? p1.x : p2.x,
                       p1.y > p2.y ? p1.y : p2.y);
    }
    double Length() const
    {
        return std::hypot(static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.y) - p1.y);
    }
};

using TLineI = TLine<int>;
