// Cutter compensation of mill paths.
#include "nc/millpath/MillCompensator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "nc/millpath/MillPath.h"

namespace millcomp {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kSmooth = 0.008726646259971639;  // half a degree

double Dist(const DPt& a, const DPt& b) { return std::hypot(a.x - b.x, a.y - b.y); }

DPt Polar(const DPt& c, double r, double a) { return DPt{c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

bool Finite(const DPt& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A point that rounds into the 32-bit range.
bool Representable(const DPt& p) { return Finite(p) && std::fabs(p.x) < 2147483647.0 && std::fabs(p.y) < 2147483647.0; }

TPt<int> ToInt(const DPt& p) { return TPt<int>(RoundHalfAway(p.x), RoundHalfAway(p.y)); }

// Where the infinite lines a0-a1 and b0-b1 meet.
bool LineLine(const DPt& a0, const DPt& a1, const DPt& b0, const DPt& b1, DPt& out)
{
    const double rx = a1.x - a0.x, ry = a1.y - a0.y, sx = b1.x - b0.x, sy = b1.y - b0.y;
    const double den = rx * sy - ry * sx;
    // The cross product equals this scale times the sine of the angle between the lines, so the
    // parallel test depends on the angle and not on how long the lines are.
    const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
    if (scale == 0.0 || std::fabs(den) <= 1e-12 * scale)
        return false;
    const double t = ((b0.x - a0.x) * sy - (b0.y - a0.y) * sx) / den;
    out = DPt{a0.x + t * rx, a0.y + t * ry};
    return Finite(out);
}

// Points of the infinite line a0-a1 on the circle.
int LineCircle(const DPt& a0, const DPt& a1, const DPt& c, double r, DPt out[2])
{
    const double dx = a1.x - a0.x, dy = a1.y - a0.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0)
        return 0;
    // t0 places the foot of the perpendicular from the centre. For the line (0,0)-(10,0) and a
    // circle of radius 5 about (3,4), the foot is (3,0), h is 4 and s is 3/10, which gives the
    // points (0,0) and (6,0).
    const double t0 = ((c.x - a0.x) * dx + (c.y - a0.y) * dy) / len2;
    const DPt foot{a0.x + t0 * dx, a0.y + t0 * dy};
    const double h = Dist(foot, c);
    if (h > r)
        return 0;
    const double s = std::sqrt(std::max(0.0, r * r - h * h)) / std::sqrt(len2);
    out[0] = DPt{foot.x - s * dx, foot.y - s * dy};
    out[1] = DPt{foot.x + s * dx, foot.y + s * dy};
    return s == 0.0 ? 1 : 2;
}

int CircleCircle(const DPt& c1, double r1, const DPt& c2, double r2, DPt out[2])
{
    const double D = Dist(c1, c2);
    // Triangle inequalities of the two radii and the centre distance.
    if (r1 < 0 || r2 < 0 || D <= 0 || r1 + D < r2 || r2 + D < r1 || r1 + r2 < D)
        return 0;
    const double theta = std::atan2(c2.y - c1.y, c2.x - c1.x);
    // Law of cosines: alpha is the angle at c1 between the line of centres and a crossing point.
    // Radii of 5 with centres (0,0) and (8,0) give cos alpha = 0.8 and the points (4,-3) and
    // (4,3). Circles that just touch still return 2, with the same point twice.
    const double alpha = std::acos(std::clamp((r1 * r1 + D * D - r2 * r2) / (2 * r1 * D), -1.0, 1.0));
    out[0] = Polar(c1, r1, theta - alpha);
    out[1] = Polar(c1, r1, theta + alpha);
    return 2;
}

const DPt& Nearer(const DPt& ref, const DPt* pts, int n)
{
    return (n > 1 && Dist(pts[1], ref) < Dist(pts[0], ref)) ? pts[1] : pts[0];
}

}  // namespace

// Keeps the angle in the range from 0 up to but not including 2π, and turns a non-finite value
// into 0.
void CAngle::Normalize()
{
    if (!std::isfinite(m_v)) {
        m_v = 0.0;
        return;
    }
    m_v = std::fmod(m_v, kTwoPi);
    if (m_v < 0)
        m_v += kTwoPi;
    // A tiny negative angle plus 2π can round to exactly 2π, which would fall outside the range.
    if (m_v >= kTwoPi)
        m_v = 0.0;
}

CAngle Direction(const DPt& from, const DPt& to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0.0 && dy != 0.0)
        return CAngle(dy > 0 ? kPi / 2 : 3 * kPi / 2);
    // Equal points have no direction and yield 0.
    return CAngle(std::atan2(dy, dx));
}

bool PointsMatch(const DPt& a, const DPt& b)
{
    // The tolerance applies to each axis by itself, so matching points lie within a square and not
    // a circle.
    return std::fabs(a.x - b.x) <= kPointTolerance && std::fabs(a.y - b.y) <= kPointTolerance;
}

// ---------------------------------------------------------------------------------------
// lines

bool CLayerLine::IsLeft(const DPt& p) const
{
    // The sign of the cross product decides; a point exactly on the line is not left.
    return (end.x - start.x) * (p.y - start.y) - (end.y - start.y) * (p.x - start.x) > 0;
}

DPt CLayerLine::GetMidPoint() const { return DPt{(start.x + end.x) / 2, (start.y + end.y) / 2}; }

void CLayerLine::Reverse() { std::swap(start, end); }

// A positive distance moves to the right of travel: (0,0) to (10,0) offset by 2 runs at y = -2.
// The argument which picks the end to set, 0 for start, 1 for end and 2 for both, so a corner join
// can set one end without disturbing the other.
bool CLayerLine::OffsetFrom(double distance, const CLayerItem& src, int which)
{
    const double a = Direction(src.start, src.end).Get() - kPi / 2;
    const DPt n{distance * std::cos(a), distance * std::sin(a)};
    if (which == 0 || which == 2)
        start = DPt{src.start.x + n.x, src.start.y + n.y};
    if (which == 1 || which == 2)
        end = DPt{src.end.x + n.x, src.end.y + n.y};
    return true;
}

double CLayerLine::GetLength() const { return Dist(start, end); }

bool CLayerLine::Extend(double amount, int which)
{
    const double len = GetLength();
    // A negative amount shortens the line, but not past its other end. A line of no length has no
    // direction to extend along.
    if (len + amount < 0 || len == 0.0)
        return false;
    const double ux = (end.x - start.x) / len, uy = (end.y - start.y) / len;
    if (which == 0)
        start = DPt{start.x - ux * amount, start.y - uy * amount};
    else
        end = DPt{end.x + ux * amount, end.y + uy * amount};
    return true;
}

void CLayerLine::AppendTo(CMillPath& path) const { path.AppendLine(ToInt(start), ToInt(end)); }

// ---------------------------------------------------------------------------------------
// arcs

double CLayerArc::Radius() const { return Dist(centre, start); }

double CLayerArc::Sweep() const
{
    // Exactly equal ends mean a full circle. Otherwise the result lies above 0 and up to 2π,
    // measured in the arc's own direction: clockwise from 90° to 0° gives 90°.
    if (start == end)
        return kTwoPi;
    const double a0 = Direction(centre, start).Get(), a1 = Direction(centre, end).Get();
    double s = IsClockwise() ? a0 - a1 : a1 - a0;
    while (s <= 0)
        s += kTwoPi;
    return s;
}

CAngle CLayerArc::StartDirection() const
{
    // The tangent is the radius direction turned a quarter in the direction of travel.
    // JoinElements compares these tangents to classify a corner.
    return CAngle(Direction(centre, start).Get() + (IsClockwise() ? -kPi / 2 : kPi / 2));
}

CAngle CLayerArc::EndDirection() const
{
    return CAngle(Direction(centre, end).Get() + (IsClockwise() ? -kPi / 2 : kPi / 2));
}

bool CLayerArc::IsLeft(const DPt& p) const
{
    if (!(start == end)) {
        const double a0 = Direction(centre, start).Get();
        const double ap = Direction(centre, p).Get();
        double s = IsClockwise() ? a0 - ap : ap - a0;
        while (s < 0)
            s += kTwoPi;
        const double sweep = Sweep();
        // Past the arc's angular span the circle says nothing about the side, so the chord from
        // start to end decides. From a half circle upwards the arc bulges round the far side of
        // its centre, and the chord's answer is inverted.
        if (s > sweep) {
            const bool left = (end.x - start.x) * (p.y - start.y) - (end.y - start.y) * (p.x - start.x) > 0;
            return sweep >= kPi ? !left : left;
        }
    }
    const double d = Dist(p, centre), r = Radius();
    // The inside of a counter-clockwise arc is on its left, that of a clockwise arc on its right.
    return IsClockwise() ? r < d : d < r;
}

DPt CLayerArc::GetMidPoint() const
{
    const double a0 = Direction(centre, start).Get();
    const double half = Sweep() / 2;
    return Polar(centre, Radius(), IsClockwise() ? a0 - half : a0 + half);
}

void CLayerArc::Reverse()
{
    std::swap(start, end);
    // Swapping the ends alone would describe the remaining part of the circle; flipping the
    // direction as well keeps the same curve.
    dir = dir ? 0 : 1;
}

bool CLayerArc::OffsetFrom(double distance, const CLayerItem& src, int which)
{
    if (src.GetKind() != 0)
        return false;
    const CLayerArc& a = static_cast<const CLayerArc&>(src);
    // Right of travel is outward on a counter-clockwise arc and inward on a clockwise one. With a
    // distance of 3, a radius of 10 becomes 13 or 7. A clockwise radius of 2 would become -1, so
    // the call returns false and leaves the arc unchanged.
    const double r = a.Radius() + (a.IsClockwise() ? -distance : distance);
    if (!(r > 0))
        return false;
    centre = a.centre;
    if (which == 0 || which == 2)
        start = Polar(a.centre, r, Direction(a.centre, a.start).Get());
    if (which == 1 || which == 2)
        end = Polar(a.centre, r, Direction(a.centre, a.end).Get());
    return true;
}

double CLayerArc::GetLength() const { return Sweep() * Radius(); }

bool CLayerArc::Extend(double amount, int which)
{
    const double r = Radius();
    if (r == 0.0)
        return false;
    const double sweep = Sweep();
    // Shortening by the whole sweep or more would leave nothing, or turn the arc inside out.
    if (amount < 0 && -amount / r >= sweep)
        return false;
    const double turn = amount / r;
    if (which == 0) {
        const double a = Direction(centre, start).Get() + (IsClockwise() ? turn : -turn);
        start = Polar(centre, r, a);
    } else {
        // Once the arc would close on itself its end is set equal to its start, which Sweep reads
        // as a full circle.
        if (sweep + turn >= kTwoPi) {
            end = start;
            return true;
        }
        const double a = Direction(centre, end).Get() + (IsClockwise() ? -turn : turn);
        end = Polar(centre, r, a);
    }
    return true;
}

void CLayerArc::AppendTo(CMillPath& path) const
{
    path.AppendArc(ToInt(start), ToInt(centre), ToInt(end), IsClockwise());
}

// ---------------------------------------------------------------------------------------
// line operations

bool IntersectRays(const CLayerItem& a, const CLayerItem& b, DPt& out)
{
    if (!a.IsLine() || !b.IsLine())
        return false;
    const double da = Direction(a.start, a.end).Get();
    const double db = Direction(b.start, b.end).Get();
    // Lines that run in opposite directions are rejected before any crossing is computed, as a
    // nearly parallel pair would meet at a far off point.
    if (std::fabs(da - CAngle(db + kPi).Get()) < 0.0001)
        return false;
    DPt m;
    if (!LineLine(a.start, a.end, b.start, b.end, m))
        return false;
    // Forward along a from its start, backward along b from its end.
    const double ta = (m.x - a.start.x) * std::cos(da) + (m.y - a.start.y) * std::sin(da);
    const double tb = (b.end.x - m.x) * std::cos(db) + (b.end.y - m.y) * std::sin(db);
    // The crossing must be reachable by extending or trimming a at its end and b at its start.
    // With a from (0,0) to (10,0) and b from (15,5) to (15,10), the crossing (15,0) gives ta = 15
    // and tb = 10 and is accepted.
    if (ta < -kPointTolerance || tb < -kPointTolerance)
        return false;
    out = m;
    return true;
}

bool Crosses(const CLayerItem& a, const CLayerItem& b)
{
    const double da = Direction(a.start, a.end).Get(), db = Direction(b.start, b.end).Get();
    double diff = std::fabs(da - db);
    diff = std::min(diff, kTwoPi - diff);
    auto nearSeg = [&](const DPt& p) {
        const double len2 =
            (a.end.x - a.start.x) * (a.end.x - a.start.x) + (a.end.y - a.start.y) * (a.end.y - a.start.y);
        double t = len2 == 0
            ? 0
            : ((p.x - a.start.x) * (a.end.x - a.start.x) + (p.y - a.start.y) * (a.end.y - a.start.y)) / len2;
        t = std::clamp(t, 0.0, 1.0);
        const DPt q{a.start.x + t * (a.end.x - a.start.x), a.start.y + t * (a.end.y - a.start.y)};
        return Dist(p, q) <= kPointTolerance;
    };
    // Nearly parallel segments have no useful crossing point, so overlap is tested instead: each
    // end of b must touch a, apart from ends the two share. If both ends of b are shared, that
    // does not count as crossing.
    if (diff < kSmooth || std::fabs(diff - kPi) < kSmooth) {
        bool any = false;
        for (const DPt& p : {b.start, b.end}) {
            if (PointsMatch(p, a.start) || PointsMatch(p, a.end))
                continue;
            if (!nearSeg(p))
                return false;
            any = true;
        }
        return any;
    }
    DPt m;
    if (!LineLine(a.start, a.end, b.start, b.end, m))
        return false;
    // The crossing already lies on both infinite lines, so a box test is enough to tell whether it
    // is on the segments.
    auto within = [](const DPt& p, const DPt& s, const DPt& e) {
        return p.x >= std::min(s.x, e.x) - kPointTolerance && p.x <= std::max(s.x, e.x) + kPointTolerance &&
            p.y >= std::min(s.y, e.y) - kPointTolerance && p.y <= std::max(s.y, e.y) + kPointTolerance;
    };
    if (!within(m, a.start, a.end) || !within(m, b.start, b.end))
        return false;
    const bool endA = PointsMatch(m, a.start) || PointsMatch(m, a.end);
    const bool endB = PointsMatch(m, b.start) || PointsMatch(m, b.end);
    // Meeting end to end is an ordinary joint. An end that touches the other segment's interior
    // does count as crossing.
    return !(endA && endB);
}

// ---------------------------------------------------------------------------------------
// the compensator

CNCMillCompensator::CNCMillCompensator(const CMillPath& path)
{
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = path.GetFirstSegment(it, f, t); ok; ok = path.GetNextSegment(it, f, t)) {
        const DPt s{static_cast<double>(f->pt.x), static_cast<double>(f->pt.y)};
        const DPt e{static_cast<double>(t->pt.x), static_cast<double>(t->pt.y)};
        if (f->IsArc()) {
            const TPt<int> c = f->GetCentre();
            AddElement(
                new CLayerArc(s, DPt{static_cast<double>(c.x), static_cast<double>(c.y)}, e, f->IsClockwise() ? 1 : 0));
        } else if (!(f->pt == t->pt)) {
            // A line of no length has no direction to offset along and is left out. An arc with
            // equal ends is a full circle, so arcs are added without this test.
            AddElement(new CLayerLine(s, e));
        }
    }
}

// Takes ownership of the item and numbers it by its place in the list; null is ignored.
void CNCMillCompensator::AddElement(CLayerItem* item)
{
    if (!item)
        return;
    item->index = GetCount();
    m_items.emplace_back(item);
}

void CNCMillCompensator::Reverse()
{
    std::reverse(m_items.begin(), m_items.end());
    for (auto& it : m_items)
        it->Reverse();
}

bool CNCMillCompensator::IsContinuous(int from, int to) const
{
    if (from < 0 || to >= GetCount() || from >= to)
        return false;
    for (int k = from; k < to; ++k)
        if (!PointsMatch(m_items[k]->end, m_items[k + 1]->start))
            return false;
    return true;
}

// Sets the end of a and the start of b so that the offsets of A and B meet at the corner the
// sources share. The other ends of a and b are not this join's business, as a neighbouring join
// may have set them. An offset that cannot exist is marked deleted. The result is a corner arc to
// go between a and b, which the caller then owns, or null when none is needed.
CLayerItem* CNCMillCompensator::JoinElements(double d, const CLayerItem& A, const CLayerItem& B, CLayerItem& a,
                                             CLayerItem& b)
{
    // Straight on gives π for both T and U. For A heading 0° and B heading 90°, a left turn, T is
    // 270° and U is 90°. Offsets lie to the right, so this is the outer side of the corner, called
    // convex below.
    const double T = CAngle(B.StartDirection().Get() - A.EndDirection().Get() + kPi).Get();
    const double U = CAngle(A.EndDirection().Get() + kPi - B.StartDirection().Get()).Get();
    const DPt corner = A.end;
    auto cornerArc = [&]() -> CLayerItem* {
        if (!a.OffsetFrom(d, A, 1))
            a.deleted = true;
        if (!b.OffsetFrom(d, B, 0))
            b.deleted = true;
        // The arc is centred on the source corner and runs counter-clockwise, because convex
        // corners are left turns. Without both offsets, or with no gap between them, there is
        // nothing to span.
        if (a.deleted || b.deleted || PointsMatch(a.end, b.start))
            return nullptr;
        return new CLayerArc(a.end, corner, b.start, 0);
    };
    auto independent = [&]() {
        if (!a.OffsetFrom(d, A, 1))
            a.deleted = true;
        if (!b.OffsetFrom(d, B, 0))
            b.deleted = true;
    };
    // Smooth: one shared point.
    const bool smooth = A.IsLine() && B.IsLine()
        ? (std::fabs(U - kPi) <= kSmooth || U <= kSmooth || U >= kTwoPi - kSmooth)
        : std::fabs(T - kPi) <= kSmooth;
    if (smooth) {
        if (!A.IsLine() && B.IsLine()) {
            // With an arc running into a line, the line provides the shared point, because a
            // line's offset cannot fail.
            b.OffsetFrom(d, B, 0);
            a.end = b.start;
        } else {
            // If the offset of A vanishes there is no point to share, so b falls back to its own
            // offset start.
            if (!a.OffsetFrom(d, A, 1)) {
                a.deleted = true;
                b.OffsetFrom(d, B, 0);
                return nullptr;
            }
            b.start = a.end;
        }
        return nullptr;
    }
    const bool convex = A.IsLine() && B.IsLine() ? U < kPi : T > kPi;
    // Full offsets of both, to intersect.
    std::unique_ptr<CLayerItem> ta(A.Clone()), tb(B.Clone());
    const bool okA = ta->OffsetFrom(d, A, 2), okB = tb->OffsetFrom(d, B, 2);
    if (A.IsLine() && B.IsLine()) {
        // For (0,0), (10,0), (10,10) offset by 2, the round corner is an arc from (10,-2) to
        // (12,0) about (10,0). Without rounding the two offsets are extended to a sharp corner at
        // (12,-2).
        if (convex && m_roundLineCorners)
            return cornerArc();
        DPt m;
        if (LineLine(ta->start, ta->end, tb->start, tb->end, m)) {
            a.end = m;
            b.start = m;
        } else {
            independent();
        }
        return nullptr;
    }
    // Rounding is optional between two lines; a convex corner that involves an arc gets its corner
    // arc whatever that setting says.
    if (convex)
        return cornerArc();
    if (!okA || !okB) {
        independent();
        return nullptr;
    }
    DPt hits[2];
    int n = 0;
    if (A.IsLine() != B.IsLine()) {
        const CLayerItem& line = A.IsLine() ? *ta : *tb;
        const CLayerArc& arc = static_cast<const CLayerArc&>(A.IsLine() ? *tb : *ta);
        // On a concave corner the line can miss the shrunken or grown circle altogether; the gap
        // is then spanned by a corner arc. Two arcs that miss each other are both dropped below.
        n = LineCircle(line.start, line.end, arc.centre, arc.Radius(), hits);
        if (n == 0)
            return cornerArc();
    } else {
        const CLayerArc& p = static_cast<const CLayerArc&>(*ta);
        const CLayerArc& q = static_cast<const CLayerArc&>(*tb);
        n = CircleCircle(p.centre, p.Radius(), q.centre, q.Radius(), hits);
        if (n == 0) {
            a.deleted = true;
            b.deleted = true;
            return nullptr;
        }
    }
    // A line or circle generally cuts the other circle twice; the crossing nearer the source
    // corner is the one that belongs to this joint.
    const DPt m = Nearer(corner, hits, n);
    a.OffsetFrom(d, A, 1);
    b.OffsetFrom(d, B, 0);
    a.end = m;
    b.start = m;
    return nullptr;
}

namespace {

// The line from a segment's point at `from` along it for at most `length`; backwards from its
// end when `fromEnd`.
CLayerLine PieceOf(const CLayerItem& line, double length, bool fromEnd)
{
    const double full = line.GetLength();
    if (full <= length)
        return CLayerLine(line.start, line.end);
    const double t = length / full;
    const DPt dv{(line.end.x - line.start.x) * t, (line.end.y - line.start.y) * t};
    return fromEnd ? CLayerLine(DPt{line.end.x - dv.x, line.end.y - dv.y}, line.end)
                   : CLayerLine(line.start, DPt{line.start.x + dv.x, line.start.y + dv.y});
}

}  // namespace

// Looks from element i for short elements that the offset swallows. For each joint it takes the
// line from the source joint to its offset joint; when the first joint's line crosses a later one,
// the offset between them has folded over. Nothing stored is changed, as the work is done on
// copies. The fold names the number of elements and, where one is found, a point at which a
// neighbouring line reconnects.
bool CNCMillCompensator::FindFold(double d, int i, tagFOLD& fold)
{
    const int N = GetCount();
    // The run of joined elements from i, copied and offset as far as the search needs them.
    std::vector<std::unique_ptr<CLayerItem>> copies;
    std::vector<bool> flagged;  // join j: between run elements j and j + 1
    int runEnd = i;  // last element known to be in the run
    // The run grows just as far as asked, and stops at the first gap between elements or at the
    // last element.
    auto inRun = [&](int k) {
        while (runEnd < i + k && runEnd + 1 < N && PointsMatch(m_items[runEnd]->end, m_items[runEnd + 1]->start))
            ++runEnd;
        return i + k <= runEnd;
    };
    auto copyOf = [&](int k) -> CLayerItem* {
        // Copies are made in order, since joining each new copy to the previous one also fixes the
        // previous copy's end.
        while (static_cast<int>(copies.size()) <= k && inRun(static_cast<int>(copies.size()))) {
            const int n = static_cast<int>(copies.size());
            const CLayerItem& src = *m_items[i + n];
            std::unique_ptr<CLayerItem> c(src.Clone());
            if (!c->OffsetFrom(d, src, 2))
                c->deleted = true;
            if (n == 0) {
                // The first copy is joined to its predecessor too, wrapping to the last element
                // for i = 0, so that its start is trimmed. Just the effect on the copies matters,
                // so a returned arc is freed at once.
                const int before = i > 0 ? i - 1 : N - 1;
                if (before != i && PointsMatch(m_items[before]->end, src.start)) {
                    std::unique_ptr<CLayerItem> b(m_items[before]->Clone());
                    b->OffsetFrom(d, *m_items[before], 2);
                    delete JoinElements(d, *m_items[before], src, *b, *c);
                }
            } else {
                // Only the fact that a corner arc was needed counts here, not the arc.
                CLayerItem* arc = JoinElements(d, *m_items[i + n - 1], src, *copies.back(), *c);
                flagged.push_back(arc != nullptr);
                delete arc;
            }
            copies.push_back(std::move(c));
        }
        return k < static_cast<int>(copies.size()) ? copies[k].get() : nullptr;
    };
    // A fold needs at least three connected elements: A, B and something between them to vanish.
    if (!inRun(2))
        return false;
    int f = 0;
    // Asking for copy k + 1 performs the join that settles the end of copy k and fills flagged[k],
    // both of which the body reads.
    for (int k = 1; copyOf(k + 1); ++k) {
        if (flagged[0] || flagged[k])
            continue;
        const CLayerLine first(m_items[i]->end, copyOf(0)->end);
        const CLayerLine here(m_items[i + k]->end, copyOf(k)->end);
        if (!Crosses(first, here))
            break;
        ++f;
    }
    if (f == 0)
        return false;
    fold = tagFOLD();
    // The count includes A and B themselves: with i = 3 and one crossing, the fold covers elements
    // 3, 4 and 5, and b is 5.
    fold.count = f + 2;
    const int b = i + f + 1;
    const CLayerItem* bCopy = copyOf(f + 1);
    // The reconnection on the line before A.
    if (i > 0 && m_items[i - 1]->IsLine() && PointsMatch(m_items[i - 1]->end, m_items[i]->start) && bCopy &&
        bCopy->IsLine()) {
        std::unique_ptr<CLayerItem> before(m_items[i - 1]->Clone()), a(m_items[i]->Clone());
        before->OffsetFrom(d, *m_items[i - 1], 2);
        a->OffsetFrom(d, *m_items[i], 2);
        delete JoinElements(d, *m_items[i - 1], *m_items[i], *before, *a);
        // Just the last 2 * d of the preceding line is tested, so a crossing far from the corner
        // does not count as a reconnection.
        const CLayerLine tail = PieceOf(*before, 2 * d, true);
        DPt p;
        if (Crosses(tail, *bCopy) && IntersectRays(tail, *bCopy, p)) {
            fold.which = 1;
            fold.point = p;
            return true;
        }
    }
    // The reconnection on the line after B.
    const CLayerItem* cCopy = copyOf(f + 2);
    const CLayerItem* aCopy = copyOf(0);
    // A non-null cCopy proves that element b + 1 exists and is connected, so indexing it is in
    // range.
    if (cCopy && m_items[b + 1]->IsLine() && aCopy->IsLine()) {
        const CLayerLine head = PieceOf(*cCopy, 2 * d, false);
        DPt p;
        if (Crosses(head, *aCopy) && IntersectRays(head, *aCopy, p)) {
            fold.which = 2;
            fold.point = p;
        }
    }
    return true;
}

// Applies a fold to the offset list. i counts source elements and w counts offsets; they drift
// apart as corner arcs are inserted, so both follow-on positions are handed back. The previous
// offset's end must already be final where the fold reconnects to it.
void CNCMillCompensator::ResolveFold(double d, int i, int w, const tagFOLD& fold,
                                     std::vector<std::unique_ptr<CLayerItem>>& offs, int& nextI, int& nextE)
{
    const int N = GetCount();
    const int n = fold.count;
    const int b = i + n - 1, c = i + n;
    const bool bLast = b == N - 1;
    const int size = static_cast<int>(offs.size());
    const int posB = (w + n - 1) % size, posC = (w + n) % size;
    CLayerItem& A = *offs[w];
    auto spanAToC = [&]() {
        // A's offset runs from the previous offset's end to C's offset start; an arc keeps its
        // centre. Where that is not asked, A's own offset end stands.
        if (w > 0 && !bLast) {
            A.start = offs[w - 1]->end;
            A.end = offs[posC]->start;
        } else if (!A.OffsetFrom(d, *m_items[i], 1)) {
            A.deleted = true;
        }
    };
    if (fold.which == 1) {
        if (w > 0)
            offs[w - 1]->end = fold.point;
        if (!bLast) {
            if (PointsMatch(m_items[b]->end, m_items[c]->start)) {
                // This join has to come before spanAToC, because it sets the start of C's offset,
                // which the span then takes as its end. The corner arc is not kept.
                delete JoinElements(d, *m_items[b], *m_items[c], *offs[posB], *offs[posC]);
            } else if (!offs[posC]->OffsetFrom(d, *m_items[c], 0)) {
                offs[posC]->deleted = true;
            }
        }
        // The elements after A up to and including B vanish, while A's slot is reused for the span
        // that links the previous offset to C.
        for (int k = 1; k <= n - 1; ++k)
            offs[(w + k) % size]->deleted = true;
        spanAToC();
        nextI = c;
        nextE = w + n;
        return;
    }
    if (fold.which == 2) {
        // C's start moves to the fold point first, so spanAToC ends A exactly there.
        offs[posC]->start = fold.point;
        for (int k = 1; k <= n - 1; ++k)
            offs[(w + k) % size]->deleted = true;
        spanAToC();
        nextI = c;
        nextE = w + n;
        return;
    }
    const CLayerItem& srcA = *m_items[i];
    const CLayerItem& srcB = *m_items[b];
    DPt m;
    int inserted = 0;
    // A meeting point at A's start or B's end would leave a line of no length to join.
    if (srcA.IsLine() && srcB.IsLine() && IntersectRays(srcA, srcB, m) && !PointsMatch(m, srcA.start) &&
        !PointsMatch(m, srcB.end)) {
        // With no neighbour to reconnect to, the two source lines are extended or trimmed to their
        // own meeting point and joined there as if they had always been adjacent.
        std::unique_ptr<CLayerItem> a2(srcA.Clone()), b2(srcB.Clone());
        a2->end = m;
        b2->start = m;
        if (CLayerItem* arc = JoinElements(d, *a2, *b2, A, *offs[posB])) {
            arc->index = i;
            offs.emplace(offs.begin() + w + 1, arc);
            inserted = 1;
        }
    } else {
        if (!A.OffsetFrom(d, srcA, 1))
            A.deleted = true;
        if (!offs[posB]->OffsetFrom(d, srcB, 0))
            offs[posB]->deleted = true;
    }
    for (int k = 1; k <= n - 2; ++k)
        offs[w + inserted + k]->deleted = true;
    // B becomes the next A of the caller's loop. With w = 4, n = 3 and an arc inserted at 5, the
    // middle element is at 6 and B at 7, which is 4 + 1 + 3 - 1.
    nextI = b;
    nextE = w + inserted + n - 1;
}

// Replaces the elements by their offset. The ends are offset, the corners joined one by one,
// useless pieces marked deleted, the gaps bridged and the survivors moved back into the list. A
// positive distance goes to the right of travel, a negative one to the left.
void CNCMillCompensator::Compensate(int distance, bool roundLineCorners, bool handleCollapse)
{
    if (m_items.empty())
        return;
    m_roundLineCorners = roundLineCorners;
    const bool negative = distance < 0;
    // The conversion to double comes before fabs, so even the smallest int has a valid absolute
    // value.
    const double d = std::fabs(static_cast<double>(distance));
    // A left offset is a right offset of the reversed path, so everything below handles one side.
    // Each exit after this point has to reverse back.
    if (negative)
        Reverse();
    const int N = GetCount();
    if (N == 1) {
        // OffsetFrom writes into the element it is called on, so a clone serves as the source. An
        // arc too small for the distance leaves an empty path.
        std::unique_ptr<CLayerItem> src(m_items[0]->Clone());
        if (!m_items[0]->OffsetFrom(d, *src, 2))
            m_items.clear();
        if (negative)
            Reverse();
        return;
    }
    // m_items stays unchanged as the source while P receives the offsets. Just the outermost two
    // ends are set here; the loop sets the inner ones joint by joint.
    std::vector<std::unique_ptr<CLayerItem>> P;
    for (const auto& e : m_items)
        P.emplace_back(e->Clone());
    if (!P[0]->OffsetFrom(d, *m_items[0], 0))
        P[0]->deleted = true;
    if (!P[N - 1]->OffsetFrom(d, *m_items[N - 1], 1))
        P[N - 1]->deleted = true;
    auto cwArc = [](const CLayerItem& e) { return e.GetKind() == 0 && static_cast<const CLayerArc&>(e).IsClockwise(); };
    auto radius = [](const CLayerItem& e) { return static_cast<const CLayerArc&>(e).Radius(); };
    int e = 0;
    // i walks the sources and e the offsets; e moves ahead by one for each corner arc inserted.
    for (int i = 0; i < N - 1;) {
        const CLayerItem& A = *m_items[i];
        const CLayerItem& B = *m_items[i + 1];
        const bool m = PointsMatch(A.end, B.start);
        // A clockwise arc shrinks when offset to the right, so a radius below the distance leaves
        // nothing. Its successor gets its own offset start, and BridgeGaps may close the hole
        // later.
        if (handleCollapse && cwArc(A) && d > radius(A)) {
            if (m && !P[e + 1]->OffsetFrom(d, B, 0))
                P[e + 1]->deleted = true;
            P[e]->deleted = true;
            m_arcCollapsed = true;
            ++i;
            ++e;
            continue;
        }
        // The tolerance catches arcs that shrink to almost nothing: with a distance and a radius
        // of 5 the offset radius would be 0. A keeps its own offset end, and the element after the
        // arc gets its own offset start.
        if (handleCollapse && m && cwArc(B) && d > radius(B) - kPointTolerance) {
            m_arcCollapsed = true;
            if (!P[e]->OffsetFrom(d, A, 1))
                P[e]->deleted = true;
            // When the collapsed arc is the last element, its successor is the first one, provided
            // the path is closed. With two elements that would be A itself, hence the check for N
            // >= 3.
            const int k = i + 2 < N ? i + 2 : 0;
            const int kPos = i + 2 < N ? e + 2 : 0;
            if (N >= 3 && PointsMatch(B.end, m_items[k]->start) && !P[kPos]->OffsetFrom(d, *m_items[k], 0))
                P[kPos]->deleted = true;
            P[e + 1]->deleted = true;
            i += 2;
            e += 2;
            continue;
        }
        tagFOLD fold;
        // The connection tests are cheap and come first; FindFold clones and joins elements, so it
        // runs just where three of them are connected.
        if (handleCollapse && N > 2 && m && i + 1 < N - 1 && PointsMatch(B.end, m_items[i + 2]->start) &&
            FindFold(d, i, fold)) {
            int nextI = i, nextE = e;
            ResolveFold(d, i, e, fold, P, nextI, nextE);
            i = nextI;
            e = nextE;
            continue;
        }
        if (m) {
            if (CLayerItem* arc = JoinElements(d, A, B, *P[e], *P[e + 1])) {
                arc->index = i;
                // The arc goes between the two offsets, so e is raised once here and once more
                // below to land on B's offset again.
                P.emplace(P.begin() + e + 1, arc);
                ++e;
            }
        } else {
            // Across a gap in the source the two offsets are not connected, and each keeps its own
            // end.
            if (!P[e]->OffsetFrom(d, A, 1))
                P[e]->deleted = true;
            if (!P[e + 1]->OffsetFrom(d, B, 0))
                P[e + 1]->deleted = true;
        }
        ++i;
        ++e;
    }
    // A closed path is joined at its closing corner too, so that an inside rout does not run past
    // the wall where it started.
    if (PointsMatch(m_items[N - 1]->end, m_items[0]->start) && !P.back()->deleted && !P.front()->deleted) {
        if (CLayerItem* arc = JoinElements(d, *m_items[N - 1], *m_items[0], *P.back(), *P.front())) {
            arc->index = N - 1;
            P.emplace_back(arc);
        }
    }
    for (auto& o : P) {
        if (o->deleted)
            continue;
        if (!Representable(o->start) || !Representable(o->end))
            o->deleted = true;
        else if (PointsMatch(o->start, o->end) && !(o->GetKind() == 0 && o->start == o->end))
            o->deleted = true;
        // A straight offset that runs against its source folded away inside a concave run.
        else if (o->IsLine() && o->index >= 0 && o->index < N && m_items[o->index]->IsLine()) {
            const CLayerItem& s = *m_items[o->index];
            const double dot =
                (o->end.x - o->start.x) * (s.end.x - s.start.x) + (o->end.y - o->start.y) * (s.end.y - s.start.y);
            if (dot < 0)
                o->deleted = true;
        }
    }
    // Bridging has to run before m_items is cleared, as it checks the sources for continuity, and
    // before the deleted offsets are dropped, as it reuses their slots.
    BridgeGaps(P);
    m_items.clear();
    for (auto& o : P)
        if (!o->deleted) {
            o->index = GetCount();
            m_items.push_back(std::move(o));
        }
    if (negative)
        Reverse();
}

// Closes the holes left by deleted offsets between two surviving ones. Deleted items at the front
// or back of the list have a neighbour on one side alone and are left as they are.
void CNCMillCompensator::BridgeGaps(std::vector<std::unique_ptr<CLayerItem>>& offs) const
{
    const int n = static_cast<int>(offs.size());
    int i = 0;
    while (i < n) {
        if (offs[i]->deleted || i + 1 >= n || !offs[i + 1]->deleted) {
            ++i;
            continue;
        }
        int y = i + 1;
        while (y < n && offs[y]->deleted)
            ++y;
        if (y >= n)
            return;
        CLayerItem& X = *offs[i];
        CLayerItem& Y = *offs[y];
        DPt m;
        // Two lines that can reach each other are extended or trimmed to a sharp corner, with no
        // new element. With X ending at (10,0) and Y starting at (15,5), heading right and up,
        // both move to (15,0).
        if (X.IsLine() && Y.IsLine() && IntersectRays(X, Y, m)) {
            X.end = m;
            Y.start = m;
        } else if (!PointsMatch(X.end, Y.start) && IsContinuous(X.index, Y.index)) {
            auto bridge = std::make_unique<CLayerLine>(X.end, Y.start);
            bridge->index = X.index;
            // The bridge takes the first deleted slot, so the list keeps its length and n and y
            // stay valid.
            offs[i + 1] = std::move(bridge);
        }
        i = y;
    }
}

// Replaces the contents of the target path. Coordinates stay in double until AppendTo rounds them
// here, so rounding errors do not build up over the joins. Elements that would not fit the int
// range are left out.
void CNCMillCompensator::WriteTo(CMillPath& path) const
{
    path.Clear();
    path.SetArcCollapsed(m_arcCollapsed);
    for (const auto& e : m_items)
        if (!e->deleted && Representable(e->start) && Representable(e->end))
            e->AppendTo(path);
}

}  // namespace millcomp
