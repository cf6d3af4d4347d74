#pragma once
// Internal helpers of the geometry sources: double vectors, so that differences
// and sums of database-unit points never overflow.

#include <cmath>

#include "core/TPt.h"

namespace geomdetail {

struct V {
    double x = 0.0;
    double y = 0.0;
};

inline V Vd(const TPt<int>& p) { return V{static_cast<double>(p.x), static_cast<double>(p.y)}; }
inline V Vd(const TPt<double>& p) { return V{p.x, p.y}; }
inline TPt<double> Pd(const V& v) { return TPt<double>(v.x, v.y); }
inline V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y}; }
inline V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y}; }
inline V Mul(const V& a, double s) { return V{a.x * s, a.y * s}; }
inline double Len(const V& v) { return std::hypot(v.x, v.y); }
inline double Dist(const V& a, const V& b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline bool Same(const V& a, const V& b) { return a.x == b.x && a.y == b.y; }

// Angle of a vector in thousandths of a degree, 0 <= a < 360000 (PointOps.cpp).
int AngleOfVector(const V& v);

// An arc's span as the angles of its ends, counter-clockwise from `from` to `to`; found once
// when several points of one arc are tested.
struct ArcSpan {
    int from = 0;
    int to = 0;
};
ArcSpan ArcSpanOf(const V& start, const V& centre, const V& end, bool cw);
// Whether p lies in the span (its ends, its centre and a closed arc's every point do).
bool InArcSpanFrom(const V& start, const V& centre, const V& end, const ArcSpan& span, const V& p);

}  // namespace geomdetail
