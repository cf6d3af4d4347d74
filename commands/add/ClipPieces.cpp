/*
 * Cuts one segment at a rectangle by the number of crossings that SegmentRectIntersection reports:
 * two leave the outer ends or the middle, one leaves the part on the kept side, and none leaves
 * the whole segment or nothing.
 */
#include "commands/add/ClipPieces.h"

#include <cmath>
#include <utility>

#include "geom/Intersect.h"

namespace {

long long Distance(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
}

void Keep(tagCLIPPIECES& r, const TPt<int>& a, const TPt<int>& b)
{
    if (a != b)
        r.pieces.emplace_back(a, b);
}

}  // namespace

tagCLIPPIECES ClipSegmentAtRect(const TPt<int>& start, const TPt<int>& end, const TRct<int>& rect, bool inside)
{
    tagCLIPPIECES r;
    TPt<int> c1, c2;
    const int n = SegmentRectIntersection(start, end, rect, c1, c2);
    // The kept side: outside the rectangle for Inside, inside it for Outside.
    const bool startKept = rect.Contains(start) != inside;
    if (n >= 2) {
        // The pieces are built from start onwards, so c1 must be the nearer crossing; in the wrong
        // order the two outer pieces would overlap across the rectangle.
        if (Distance(start, c2) < Distance(start, c1))
            std::swap(c1, c2);
        if (inside) {
            Keep(r, start, c1);
            Keep(r, c2, end);
        } else
            Keep(r, c1, c2);
        return r;
    }
    if (n == 1) {
        if (startKept)
            Keep(r, start, c1);
        else
            Keep(r, c1, end);
        return r;
    }
    r.unchanged = startKept;
    return r;
}
