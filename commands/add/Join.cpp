/*
 * Joins two picked items by moving one end of each to a common point and, in the chamfer and
 * fillet modes, setting those ends back and adding a corner item between them. JoinItems checks
 * the pair and routes it: mill paths to CombineMillPaths, pairs with a polyline to
 * JoinWithPolyline, pairs with an arc to JoinWithArc, two draws through its own path. The geometry
 * runs on working copies in a fixed order: meet, corner, store, add the corner item. The undo
 * frame opens once meeting and corner have succeeded, so a refusal there leaves the items
 * unchanged.
 */
#include "commands/add/Join.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPt.h"
#include "libs/polygon/ZandroShapes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "platform/UiPort.h"

namespace {

// The slot holds a bare pointer, so whatever is assigned must outlive the session value; the
// string literals set in SetJoinCaptionByMode do.
const char*& CaptionSlot()
{
    static CSessionValue<const char*> caption(SessionTier::Commands, "commands.joinCaption", "Join");
    return *caption;
}

// While a macro runs nothing is shown, so the false returned by the caller is then the sole sign
// of a refusal.
void JoinMessage(const char* text)
{
    if (GetDesignEnv().MacroRunning)
        return;
    ShowMessage(MsgOk | MsgIconWarning, JoinCaption(), text);
}

// Working copy of a straight element. With both flags false MoveEndTo chooses the end to move;
// PieceOfEdge sets one of them for a polyline's end edge. Reverse swaps the points but not the
// flags, so the flags hold only until OrientPair has run, which is after the meeting step that
// reads them.
struct JoinLine {
    TPt<int> start, end;
    bool moveStartOnly = false, moveEndOnly = false;
    void Reverse() { std::swap(start, end); }
};

// The length is cut to whole units, so close distances can tie: (0,0) to (1,1) gives 1, the same
// as (0,0) to (1,0). Subtracting in double keeps far-apart coordinates from overflowing int.
long long Dist(const TPt<int>& a, const TPt<int>& b)
{
    return static_cast<long long>(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

// Projects p onto the segment and clamps t to 0..1, so past an end the distance is to that end. A
// zero-length segment gets t = 0 and yields the distance to a without dividing by zero.
double SegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The tolerance of one unit is needed because Crossing rounds its point to whole units, which can
// put it slightly beside a slanted segment.
bool OnSegment(const TPt<int>& x, const TPt<int>& a, const TPt<int>& b) { return SegmentDistance(x, a, b) <= 1.0; }

// The crossing of the two infinite lines; none for parallel ones or one out of range.
std::optional<TPt<int>> Crossing(const JoinLine& a, const JoinLine& b)
{
    const double x1 = a.start.x, y1 = a.start.y, x2 = a.end.x, y2 = a.end.y;
    const double x3 = b.start.x, y3 = b.start.y, x4 = b.end.x, y4 = b.end.y;
    // den is the cross product of the two directions and t the position along a, not limited to
    // 0..1. For a from (0,0) to (10,0) and b from (4,5) to (4,10), den is 50 and t is 20/50 = 0.4,
    // giving (4,0), a point beyond b's start.
    const double den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (den == 0)
        return std::nullopt;
    const double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den;
    const double x = std::round(x1 + t * (x2 - x1)), y = std::round(y1 + t * (y2 - y1));
    // Nearly parallel lines can meet beyond the int range, and converting such a double to int is
    // undefined, so the range is tested before the casts.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > INT_MAX || std::fabs(y) > INT_MAX)
        return std::nullopt;
    return TPt<int>(static_cast<int>(x), static_cast<int>(y));
}

// The cross product must be exactly zero, so lines that are off by a single unit still count as
// crossing. A zero-length line counts as parallel to every other.
bool Parallel(const JoinLine& a, const JoinLine& b)
{
    const double cross = (double(a.end.x) - a.start.x) * (double(b.end.y) - b.start.y) -
        (double(a.end.y) - a.start.y) * (double(b.end.x) - b.start.x);
    return cross == 0;
}

// Both ends of b must lie exactly on the infinite line through a; there is no tolerance.
bool Colinear(const JoinLine& a, const JoinLine& b)
{
    const auto side = [&](const TPt<int>& p) {
        return (double(a.end.x) - a.start.x) * (double(p.y) - a.start.y) -
            (double(a.end.y) - a.start.y) * (double(p.x) - a.start.x);
    };
    return side(b.start) == 0 && side(b.end) == 0;
}

// Moves one end of l to x. A set flag decides which one outright. If x lies on the segment, the
// line is trimmed and the part nearer the pick stays: (0,0)-(100,0) with x (60,0) and pick (20,0)
// gives distances 0 and 40, so the end moves to (60,0). If x lies off the segment, the nearer end
// is extended to it, and a tie moves the start.
void MoveEndTo(JoinLine& l, const TPt<int>& x, const TPt<int>& pick)
{
    if (l.moveStartOnly) {
        l.start = x;
        return;
    }
    if (l.moveEndOnly) {
        l.end = x;
        return;
    }
    if (OnSegment(x, l.start, l.end)) {
        const double toFirst = std::round(SegmentDistance(pick, l.start, x));
        const double toSecond = std::round(SegmentDistance(pick, x, l.end));
        if (toSecond >= toFirst)
            l.end = x;
        else
            l.start = x;
        return;
    }
    if (Dist(x, l.end) < Dist(x, l.start))
        l.end = x;
    else
        l.start = x;
}

bool MeetLines(const tagJOINSETTINGS& s, JoinLine& a, JoinLine& b, const TPt<int>& p1, const TPt<int>& p2)
{
    // A crossing out of the int range falls through and ends in the same message as parallel lines
    // that are not colinear.
    if (!Parallel(a, b)) {
        if (const std::optional<TPt<int>> x = Crossing(a, b)) {
            if (!s.trimSecondOnly)
                MoveEndTo(a, *x, p1);
            MoveEndTo(b, *x, p2);
            return true;
        }
    }
    // Colinear lines have no single crossing, so in Normal mode they meet at the mean of their
    // four ends: (0,0)-(10,0) and (20,0)-(40,0) give 17.5, rounded to 18, and the facing ends are
    // extended to (18,0). The corner modes need an angle and are refused here.
    if (s.mode == kJoinNormal && Colinear(a, b)) {
        const double sx = double(a.start.x) + a.end.x + b.start.x + b.end.x;
        const double sy = double(a.start.y) + a.end.y + b.start.y + b.end.y;
        const TPt<int> x(static_cast<int>(std::lround(sx * 0.25)), static_cast<int>(std::lround(sy * 0.25)));
        MoveEndTo(a, x, p1);
        MoveEndTo(b, x, p2);
        return true;
    }
    JoinMessage("Lines are parallel.");
    return false;
}

// The first element ends at the corner and the second starts there (lines and arcs alike).
template <class A, class B>
void OrientPair(A& a, B& b)
{
    // The meeting step has already given both elements a common end point, so four cases cover the
    // pair. The last branch relies on this and takes a.start to equal b.end without testing it.
    if (b.start == a.end)
        return;
    if (b.start == a.start)
        a.Reverse();
    else if (b.end == a.end)
        b.Reverse();
    else {
        a.Reverse();
        b.Reverse();
    }
}

// Steps g units from p along the angle, forwards for sign 1 and backwards for -1, rounding each
// axis to whole units.
TPt<int> Moved(const TPt<int>& p, double angle, double g, int sign)
{
    return TPt<int>(p.x + sign * static_cast<int>(std::lround(std::cos(angle) * g)),
                    p.y + sign * static_cast<int>(std::lround(std::sin(angle) * g)));
}

double Atan(const TPt<int>& from, const TPt<int>& to)
{
    return std::atan2(double(to.y) - from.y, double(to.x) - from.x);
}

// How far apart two directions are, across the turn of atan2's range.
double AngleApart(double x, double y) { return std::fabs(std::remainder(x - y, 2 * 3.14159265358979323846)); }

// Sets both lines back by g from their common corner k. theta is the angle between the lines at k,
// folded to at most half a turn. At a right angle with size 100 a chamfer gives g = 50 / sin 45 =
// 70.7, which makes the chamfer itself 100 long, and a fillet gives g = 100 / tan 45 = 100, the
// tangent length for radius 100.
bool CornerLines(const tagJOINSETTINGS& s, JoinLine& a, JoinLine& b)
{
    OrientPair(a, b);
    const TPt<int> k = a.end;
    const double aa = Atan(a.start, k), bb = Atan(b.end, k);
    double theta = std::fabs(aa - bb);
    if (theta > 3.14159265358979)
        theta = 6.28318530717958 - theta;
    const double h = theta / 2;
    const double g = s.mode == kJoinChamfer ? (s.size * 0.5) / std::sin(h) : s.size / std::tan(h);
    // Lines folded back on each other have theta = 0, and the division then makes g infinite, or
    // not a number when the size is 0 as well.
    if (!std::isfinite(g))
        return false;
    const double phi = Atan(k, a.start);
    a.end = Moved(a.end, phi, g, 1);
    if (AngleApart(Atan(a.end, a.start), phi) >= 0.001) {
        JoinMessage("Line too small for dOffset!");
        return false;
    }
    // psi points from the far end to the corner, so sign -1 moves b.start towards b.end.
    const double psi = Atan(b.end, b.start);
    b.start = Moved(b.start, psi, g, -1);
    if (AngleApart(Atan(b.end, b.start), psi) >= 0.001) {
        JoinMessage("Line too small for dOffset!");
        return false;
    }
    return true;
}

// Turns the vector from base to towards by 90 degrees counter-clockwise: base (0,0) and towards
// (10,0) give (0,10).
TPt<int> Turned90(const TPt<int>& base, const TPt<int>& towards)
{
    return TPt<int>(base.x - (towards.y - base.y), base.y + (towards.x - base.x));
}

// Expects the lines as CornerLines leaves them, with a.end and b.start as the two set-back points;
// Normal mode adds nothing.
void AddCorner(const tagJOINSETTINGS& s, CLayer& layer, int dcode, const JoinLine& a, const JoinLine& b)
{
    if (s.mode == kJoinChamfer) {
        layer.AddDraw(a.end, b.start, dcode, 0, 0, 0, true);
        return;
    }
    if (s.mode != kJoinFillet)
        return;
    // The fillet's centre is where the perpendiculars at the two set-back points cross. With a
    // from (0,0) to (80,0) and b from (100,20) to (100,100) they cross at (80,20).
    const JoinLine na{a.end, Turned90(a.end, a.start)};
    const JoinLine nb{b.start, Turned90(b.start, b.end)};
    const std::optional<TPt<int>> centre = Crossing(na, nb);
    if (!centre)
        return;
    // The sweep is measured counter-clockwise from a.end to b.start. A fillet spans less than half
    // a turn, so a sweep of 180 degrees or more means that the arc has to run clockwise. In the
    // example above the angles are -90 and 0 degrees, the sweep is 90 degrees and the arc runs
    // counter-clockwise.
    double sweep = Atan(*centre, b.start) - Atan(*centre, a.end);
    while (sweep < 0)
        sweep += 2 * 3.14159265358979323846;
    const bool cw = std::lround(sweep * 180000 / 3.14159265358979323846) > 179999;
    layer.AddArc(a.end, *centre, b.start, cw, dcode, 0, 0, 0, true);
}

// Writes the line into a clone of the item and updates the item from it. The item must be a draw,
// as the cast is unchecked. A line that has shrunk to a point is not stored, and the item keeps
// its old ends. After OrientPair the stored start and end may be the reverse of the original ones.
void Store(CLayer& layer, CDbItem& item, const JoinLine& l)
{
    if (l.start == l.end)
        return;
    std::unique_ptr<CDbItem> copy(item.Clone());
    auto& draw = static_cast<CDbDraw&>(*copy);
    draw.SetStart(l.start);
    draw.SetEnd(l.end);
    layer.UpdateItem(&item, copy.get(), true, false, false);
}

JoinLine LineOf(const CDbItem& item)
{
    const auto& d = static_cast<const CDbDraw&>(item);
    return JoinLine{d.GetStart(), d.GetEnd()};
}

// ---- arcs

constexpr double kJoinPi = 3.14159265358979323846;

// Working copy of an arc. Reverse flips cw along with the ends, so the same stretch of the circle
// stays covered; StorePolylineEnd later reads the changed cw as the sign of a reversal.
struct JoinArc {
    TPt<int> start, end, centre;
    bool cw = false;
    int radius = 0;
    bool moveStartOnly = false, moveEndOnly = false;
    void Reverse()
    {
        std::swap(start, end);
        cw = !cw;
    }
};

JoinArc ArcOf(const CDbItem& item)
{
    const auto& a = static_cast<const CDbArc&>(item);
    JoinArc out;
    out.start = a.GetStart();
    out.end = a.GetEnd();
    out.centre = a.GetCentre();
    out.cw = a.IsClockwise();
    out.radius = a.GetRadius();
    return out;
}

int ArcDistance(const TPt<int>& p, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    return PointToArcDistance(p, start, centre, end, cw);
}

int LineDistance(const TPt<int>& p, const JoinLine& l) { return PointToSegmentDistance(p, TLine<int>(l.start, l.end)); }

// The arc's counterpart of MoveEndTo. A point counts as on the arc when it is within 10 units of
// it and inside its span. Trimming measures the pick against the two partial arcs, start to x and
// x to end; a point off the arc is joined to the end nearer in a straight line.
void MoveArcEndTo(JoinArc& c, const TPt<int>& x, const TPt<int>& pick)
{
    if (c.moveStartOnly) {
        c.start = x;
        return;
    }
    if (c.moveEndOnly) {
        c.end = x;
        return;
    }
    if (ArcDistance(x, c.start, c.centre, c.end, c.cw) <= 10 && IsInArcSpan(c.start, c.centre, c.end, c.cw, x)) {
        // The piece nearer the pick point is kept; a tie keeps the start's side.
        const int toFirst = ArcDistance(pick, c.start, c.centre, x, c.cw);
        const int toSecond = ArcDistance(pick, x, c.centre, c.end, c.cw);
        if (toSecond >= toFirst)
            c.end = x;
        else
            c.start = x;
        return;
    }
    if (Dist(x, c.end) < Dist(x, c.start))
        c.end = x;
    else
        c.start = x;
}

// Of two meeting points the one nearer both picks (truncated distances; a tie takes the first).
TPt<int> NearerPicks(const TPt<int>& q1, const TPt<int>& q2, const TPt<int>& p1, const TPt<int>& p2)
{
    return Dist(q1, p1) + Dist(q1, p2) <= Dist(q2, p1) + Dist(q2, p2) ? q1 : q2;
}

// The line's and the arc's meeting point; lineMovesOnly says which one moves when only the
// second picked item is trimmed.
bool MeetLineArc(const tagJOINSETTINGS& s, JoinLine& l, JoinArc& c, const TPt<int>& lp, const TPt<int>& cp,
                 bool lineIsSecond)
{
    TPt<int> o1, o2;
    // This test takes the full circle, so o1 and o2 may lie outside the arc itself.
    const int n = LineCircleIntersection(l.start, l.end, c.centre, c.radius, o1, o2);
    if (n <= 0) {
        JoinMessage("Line and arc do not intersect.");
        return false;
    }
    TPt<int> x = o1;
    // Two candidates are narrowed in turn: a single point lying on both the line and the arc wins,
    // of two such points the one nearer the picks. With none, the candidate with the smaller
    // summed distance to arc and line is taken, which keeps the extension short.
    if (n == 2) {
        TPt<int> q1, q2;
        const int m = SegmentArcIntersection(l.start, l.end, c.start, c.centre, c.end, c.cw, q1, q2);
        if (m == 1)
            x = q1;
        else if (m == 2)
            x = NearerPicks(q1, q2, lp, cp);
        else {
            const long long d1 = ArcDistance(o1, c.start, c.centre, c.end, c.cw) + LineDistance(o1, l);
            const long long d2 = ArcDistance(o2, c.start, c.centre, c.end, c.cw) + LineDistance(o2, l);
            x = d1 <= d2 ? o1 : o2;
        }
    }
    // With trimSecondOnly just the second pick moves: the line when lineIsSecond is true,
    // otherwise the arc.
    if (!s.trimSecondOnly || lineIsSecond)
        MoveEndTo(l, x, lp);
    if (!s.trimSecondOnly || !lineIsSecond)
        MoveArcEndTo(c, x, cp);
    return true;
}

// Works as MeetLineArc does, on the two full circles first and then on the arcs. The first pick
// must be passed as a, since with trimSecondOnly only b moves.
bool MeetArcs(const tagJOINSETTINGS& s, JoinArc& a, JoinArc& b, const TPt<int>& pa, const TPt<int>& pb)
{
    TPt<int> o1, o2;
    const int n = CircleCircleIntersection(a.centre, a.radius, b.centre, b.radius, o1, o2);
    if (n <= 0) {
        JoinMessage("Arcs do not intersect.");
        return false;
    }
    TPt<int> x = o1;
    if (n == 2) {
        TPt<int> q1, q2;
        const int m = ArcArcIntersection(a.start, a.centre, a.end, a.cw, b.start, b.centre, b.end, b.cw, q1, q2);
        if (m == 1)
            x = q1;
        else if (m == 2)
            x = NearerPicks(q1, q2, pa, pb);
        else {
            const long long d1 =
                ArcDistance(o1, a.start, a.centre, a.end, a.cw) + ArcDistance(o1, b.start, b.centre, b.end, b.cw);
            const long long d2 =
                ArcDistance(o2, a.start, a.centre, a.end, a.cw) + ArcDistance(o2, b.start, b.centre, b.end, b.cw);
            x = d1 <= d2 ? o1 : o2;
        }
    }
    if (!s.trimSecondOnly)
        MoveArcEndTo(a, x, pa);
    MoveArcEndTo(b, x, pb);
    return true;
}

CZandroPt ZPt(const TPt<int>& p) { return CZandroPt(p.x, p.y); }
TPt<int> FromZPt(const CZandroPt& p) { return TPt<int>(p.x, p.y); }

struct JoinFillet {
    TPt<int> centre;
    bool cw = false;
};

// Of the arc's meeting points with the circle about p, the one nearer k (nearer = true) or the
// one farther; none when they do not meet.
std::optional<TPt<int>> ArcPointFrom(const JoinArc& c, const TPt<int>& p, int r, const TPt<int>& k, bool nearer,
                                     bool tieSecond)
{
    TPt<int> q1, q2;
    const int n = ArcCircleIntersection(c.start, c.centre, c.end, c.cw, p, r, q1, q2);
    if (n <= 0)
        return std::nullopt;
    if (n == 1)
        return q1;
    const long long d1 = Dist(q1, k), d2 = Dist(q2, k);
    if (d1 == d2)
        return tieSecond ? q2 : q1;
    // With nearer false the choice turns round: d1 < d2 then returns q2, the farther point.
    return (d1 < d2) == nearer ? q1 : q2;
}

// Line and arc must already share an end point; on success l.end and c.start are the two ends for
// the corner item. A false return can leave both reoriented, so the caller must drop these working
// copies.
bool CornerLineArc(const tagJOINSETTINGS& s, JoinLine& l, JoinArc& c, JoinFillet& fillet)
{
    OrientPair(l, c);
    const TPt<int> k = l.end;
    if (s.mode == kJoinFillet) {
        CZandroPt start, centre, end;
        bool cw = false;
        if (!FilletArc(ZPt(l.start), ZPt(k), ZPt(c.centre), ZPt(c.end), c.cw, start, centre, end, cw, s.size))
            return false;
        // The fillet runs from the line to the arc, so its start becomes the line's new end and
        // its end the arc's new start.
        l.end = FromZPt(start);
        c.start = FromZPt(end);
        fillet.centre = FromZPt(centre);
        fillet.cw = cw;
        return true;
    }
    // A point on the arc's tangent at the corner.
    const TPt<int> v(c.centre.x - k.x, c.centre.y - k.y);
    // q lies in the direction in which the arc leaves k, so the corner can be measured as one
    // between two lines. With k (0,0) and centre (0,50) a counter-clockwise arc gives q (50,0) and
    // a clockwise one (-50,0).
    const TPt<int> q = c.cw ? TPt<int>(k.x - v.y, k.y + v.x) : TPt<int>(k.x + v.y, k.y - v.x);
    int f = SweepTo(l.start, q, k, false);
    // The sweep is in thousandths of a degree and is folded to the angle between the two
    // directions: 270000 becomes 90000.
    if (f > 180000)
        f = 360000 - f;
    const double sine = std::sin((f / 2) * kJoinPi / 180000.0);
    if (std::fabs(sine) < 1e-12)
        return false;
    // The same set-back rule as in CornerLines: half the size over the sine of half the angle. It
    // must stay shorter than the line, or p would fall on or beyond the line's start.
    const double dd = std::trunc(static_cast<double>(std::lround(s.size * 0.5)) / sine);
    if (!std::isfinite(dd) || dd == 0 || dd >= static_cast<double>(Dist(l.start, k)))
        return false;
    const double len = std::hypot(double(k.x) - l.start.x, double(k.y) - l.start.y);
    const TPt<int> p(static_cast<int>(std::lround(k.x - (double(k.x) - l.start.x) * dd / len)),
                     static_cast<int>(std::lround(k.y - (double(k.y) - l.start.y) * dd / len)));
    // The chamfer's other end is a point of the arc at distance size from p. Along a straight
    // tangent two points qualify, at dd and at 2 * dd * cos f - dd from k, and the first is
    // wanted. It is the farther one below 90 degrees and the nearer one above: at 120 degrees with
    // size 100, dd is 57 and the other point lies 114 away on the opposite side of k.
    const std::optional<TPt<int>> onArc = ArcPointFrom(c, p, s.size, k, f >= 90001, f < 90001);
    if (!onArc)
        return false;
    l.end = p;
    c.start = *onArc;
    return true;
}

bool CornerArcs(const tagJOINSETTINGS& s, JoinArc& a, JoinArc& b, JoinFillet& fillet)
{
    OrientPair(a, b);
    const TPt<int> k = a.end;
    if (s.mode == kJoinFillet) {
        CZandroPt start, centre, end;
        bool cw = false;
        if (!FilletArc(ZPt(a.start), ZPt(a.centre), a.cw, ZPt(k), ZPt(b.centre), ZPt(b.end), b.cw, start, centre, end,
                       cw, s.size))
            return false;
        a.end = FromZPt(start);
        b.start = FromZPt(end);
        fillet.centre = FromZPt(centre);
        fillet.cw = cw;
        return true;
    }
    // For two arcs the size sets how far each end lies from the corner, not the length of the
    // chamfer: size 100 puts both ends 50 from k, and 101 does too by integer division.
    const int r = s.size / 2;
    const std::optional<TPt<int>> qa = ArcPointFrom(a, k, r, k, true, false);
    const std::optional<TPt<int>> qb = ArcPointFrom(b, k, r, k, true, false);
    if (!qa || !qb)
        return false;
    a.end = *qa;
    b.start = *qb;
    return true;
}

// from and to must keep the order of the corner step, since fillet.cw holds for the run from the
// first element to the second.
void AddArcCorner(const tagJOINSETTINGS& s, CLayer& layer, int dcode, const TPt<int>& from, const TPt<int>& to,
                  const JoinFillet& fillet)
{
    if (s.mode == kJoinChamfer)
        layer.AddDraw(from, to, dcode, 0, 0, 0, true);
    else if (s.mode == kJoinFillet)
        layer.AddArc(from, fillet.centre, to, fillet.cw, dcode, 0, 0, 0, true);
}

// The direction is stored with the ends because OrientPair may have reversed the arc; swapped ends
// with the old direction would describe the rest of the circle. An arc whose ends coincide is not
// stored.
void StoreArc(CLayer& layer, CDbItem& item, const JoinArc& c)
{
    if (c.start == c.end)
        return;
    std::unique_ptr<CDbItem> copy(item.Clone());
    auto& arc = static_cast<CDbArc&>(*copy);
    arc.SetStart(c.start);
    arc.SetEnd(c.end);
    arc.SetClockwise(c.cw);
    layer.UpdateItem(&item, copy.get(), true, false, false);
}

// A draw and an arc, or two arcs: a is the lower kind (the draw), b the other; swapped when b was
// picked first.
bool JoinWithArc(const tagJOINSETTINGS& s, CDbItem& a, CDbItem& b, bool swapped, const TPt<int>& pa, const TPt<int>& pb)
{
    CLayer* la = a.GetLayer();
    CLayer* lb = b.GetLayer();
    if (!la || !lb)
        return false;
    const bool corner = s.mode == kJoinChamfer || s.mode == kJoinFillet;
    const char* failed = s.mode == kJoinChamfer ? "Unable to determine chamfer." : "Unable to determine fillet.";
    JoinFillet fillet;
    // With only the second picked item trimmed, the first picked is kept as it is.
    const bool storeA = !s.trimSecondOnly || swapped, storeB = !s.trimSecondOnly || !swapped;
    if (a.GetType() == ITEM_DRAW) {
        JoinLine l = LineOf(a);
        JoinArc c = ArcOf(b);
        // pa and pb belong to a and b, not to the pick order, so swapped is what tells MeetLineArc
        // that the line was picked second.
        if (!MeetLineArc(s, l, c, pa, pb, swapped))
            return false;
        if (corner && !CornerLineArc(s, l, c, fillet)) {
            JoinMessage(failed);
            return false;
        }
        UndoRecorder().BeginUndoFrame();
        if (storeA)
            Store(*la, a, l);
        if (storeB)
            StoreArc(*lb, b, c);
        // The corner item takes the draw's layer and D-code, whichever item was picked first. The
        // D-code is read after the update, so the item object must still exist then.
        AddArcCorner(s, *la, a.GetDCodeValue(), l.end, c.start, fillet);
        UndoRecorder().EndUndoFrame("Join");
        return true;
    }
    JoinArc x = ArcOf(a), y = ArcOf(b);
    // Two arcs keep the pick order: the first is the one kept with trimSecondOnly.
    if (!MeetArcs(s, x, y, pa, pb))
        return false;
    if (corner && !CornerArcs(s, x, y, fillet)) {
        JoinMessage(failed);
        return false;
    }
    UndoRecorder().BeginUndoFrame();
    // swapped plays no part for two arcs: JoinItems passes them in pick order, so b is the second
    // pick.
    if (!s.trimSecondOnly)
        StoreArc(*la, a, x);
    StoreArc(*lb, b, y);
    AddArcCorner(s, *la, a.GetDCodeValue(), x.end, y.start, fillet);
    UndoRecorder().EndUndoFrame("Join");
    return true;
}

// ---- the end edges of open polylines

// One element of a pair: a line or an arc; for a polyline's end edge, which end it is.
struct JoinPiece {
    bool isArc = false;
    JoinLine line;
    JoinArc arc;
    CDbItem* item = nullptr;
    bool polyline = false;
    bool atStart = false;
    tagPOLYEDGE edge;
};

// Meant for draws and arcs; another type would reach LineOf's unchecked cast to a draw.
JoinPiece PieceOfItem(CDbItem& item)
{
    JoinPiece p;
    p.item = &item;
    p.isArc = item.GetType() == ITEM_ARC;
    if (p.isArc)
        p.arc = ArcOf(item);
    else
        p.line = LineOf(item);
    return p;
}

// The moving end of an edge is always the polyline's own end vertex.
JoinPiece PieceOfEdge(CDbItem& item, const tagPOLYEDGE& e, bool atStart)
{
    JoinPiece p;
    p.item = &item;
    p.polyline = true;
    p.atStart = atStart;
    p.edge = e;
    p.isArc = e.arc;
    if (e.arc) {
        p.arc.start = e.start;
        p.arc.end = e.end;
        p.arc.centre = e.centre;
        p.arc.cw = e.cw;
        // The radius is the rounded mean of the truncated distances from the centre to both ends,
        // because whole-unit corners need not lie equally far from it: 100.9 and 102.2 count as
        // 100 and 102 and give 101.
        const double d1 = std::trunc(std::hypot(double(e.start.x) - e.centre.x, double(e.start.y) - e.centre.y));
        const double d2 = std::trunc(std::hypot(double(e.end.x) - e.centre.x, double(e.end.y) - e.centre.y));
        p.arc.radius = static_cast<int>(std::lround((d1 + d2) / 2));
        p.arc.moveStartOnly = atStart;
        p.arc.moveEndOnly = !atStart;
    } else {
        p.line = JoinLine{e.start, e.end, atStart, !atStart};
    }
    return p;
}

// Tests the elements as they stand, without extending them; the points found are not passed on.
bool PiecesCross(const JoinPiece& a, const JoinPiece& b)
{
    TPt<int> q1, q2;
    if (!a.isArc && !b.isArc)
        return SegmentIntersection(a.line.start, a.line.end, b.line.start, b.line.end, q1);
    if (!a.isArc || !b.isArc) {
        const JoinLine& l = a.isArc ? b.line : a.line;
        const JoinArc& c = a.isArc ? a.arc : b.arc;
        return SegmentArcIntersection(l.start, l.end, c.start, c.centre, c.end, c.cw, q1, q2) > 0;
    }
    return ArcArcIntersection(a.arc.start, a.arc.centre, a.arc.end, a.arc.cw, b.arc.start, b.arc.centre, b.arc.end,
                              b.arc.cw, q1, q2) > 0;
}

int PieceDistance(const JoinPiece& p, const TPt<int>& pt)
{
    return p.isArc ? ArcDistance(pt, p.arc.start, p.arc.centre, p.arc.end, p.arc.cw) : LineDistance(pt, p.line);
}

// The first and the last edge of an open polyline; false without an edge.
bool EndEdges(CDbItem& item, JoinPiece& first, JoinPiece& last)
{
    const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
    const std::vector<tagPOLYEDGE> edges = outline ? outline->GetEdges() : std::vector<tagPOLYEDGE>();
    if (edges.empty())
        return false;
    // A polyline with a single edge gives that edge twice, once with its start free to move and
    // once with its end. The pieces hold copies, so they outlive the local vector.
    first = PieceOfEdge(item, edges.front(), true);
    last = PieceOfEdge(item, edges.back(), false);
    return true;
}

// The edge of the polyline that meets the other element, else the one nearer its own pick.
JoinPiece ChoosePolylineEnd(const JoinPiece& first, const JoinPiece& last, const JoinPiece& other,
                            const TPt<int>& ownPick)
{
    // The first edge is tested before the last, so when both meet the other element the polyline's
    // start is joined, wherever it was picked.
    if (PiecesCross(first, other))
        return first;
    if (PiecesCross(last, other))
        return last;
    return PieceDistance(last, ownPick) < PieceDistance(first, ownPick) ? last : first;
}

// f was picked first, g second: with trimSecondOnly only g moves.
bool MeetPieces(const tagJOINSETTINGS& s, JoinPiece& f, JoinPiece& g, const TPt<int>& pf, const TPt<int>& pg)
{
    if (!f.isArc && !g.isArc)
        return MeetLines(s, f.line, g.line, pf, pg);
    if (!f.isArc)
        return MeetLineArc(s, f.line, g.arc, pf, pg, false);
    // MeetLineArc wants the line first, so the elements and their picks change places, and true
    // marks the line as the second pick.
    if (!g.isArc)
        return MeetLineArc(s, g.line, f.arc, pg, pf, true);
    return MeetArcs(s, f.arc, g.arc, pf, pg);
}

// The set-back and the corner item's ends; the fillet's centre and direction for an arc.
bool CornerPieces(const tagJOINSETTINGS& s, JoinPiece& f, JoinPiece& g, JoinFillet& fillet, TPt<int>& from,
                  TPt<int>& to)
{
    if (!f.isArc && !g.isArc) {
        if (!CornerLines(s, f.line, g.line))
            return false;
        from = f.line.end;
        to = g.line.start;
        return true;
    }
    if (f.isArc != g.isArc) {
        JoinLine& l = f.isArc ? g.line : f.line;
        JoinArc& c = f.isArc ? f.arc : g.arc;
        if (!CornerLineArc(s, l, c, fillet))
            return false;
        // The corner item runs from the line to the arc whichever was picked first, matching the
        // direction in which CornerLineArc worked out the fillet.
        from = l.end;
        to = c.start;
        return true;
    }
    if (!CornerArcs(s, f.arc, g.arc, fillet))
        return false;
    from = f.arc.end;
    to = g.arc.start;
    return true;
}

// The polyline's end vertex takes the element's end that stands for it; a corner beside it of
// another kind than the edge leaves the item as it is.
void StorePolylineEnd(CLayer& layer, const JoinPiece& p)
{
    const TPt<int> a = p.isArc ? p.arc.start : p.line.start, b = p.isArc ? p.arc.end : p.line.end;
    if (a == b)
        return;
    std::unique_ptr<CDbItem> copy(p.item->Clone());
    CPolygon* outline = static_cast<CDbPoly&>(*copy).GetOutline();
    const int n = outline ? outline->GetCount() : 0;
    // An end vertex and a corner beside it are both needed; with two corners or more, n - 2 cannot
    // go negative.
    if (n < 2)
        return;
    const int vertex = p.atStart ? 0 : n - 1;
    const int beside = p.atStart ? 1 : n - 2;
    if (outline->GetCrn(beside).IsArc() != p.isArc)
        return;
    TPt<int> at;
    if (p.isArc) {
        // Reverse flips cw, so a cw that differs from the edge's shows that the arc was turned
        // round and that its ends have changed places.
        const bool same = p.arc.cw == p.edge.cw;
        at = p.atStart ? (same ? a : b) : (same ? b : a);
    } else if (p.atStart) {
        // A line carries no direction mark, so the end that differs from the neighbouring vertex
        // is the one that moved. If vertex 1 is (0,0) and the piece now runs from (0,0) to (50,0),
        // the start vertex becomes (50,0).
        at = b != outline->GetCrn(1).Loc() ? b : a;
    } else {
        const int before = n - 2;
        at = a == outline->GetCrn(before).Loc() ? b : a;
    }
    CPolyCrn moved = outline->GetCrn(vertex);
    moved.SetLoc(at);
    outline->GetCrn(vertex) = moved;
    // The corner has moved, so the extents are reset before the layer is given the polygon.
    outline->ResetExtents();
    layer.UpdateItem(p.item, copy.get(), true, false, false);
}

// The layer comes from the item itself, since with trimSecondOnly the two items may lie on
// different layers.
void StorePiece(const JoinPiece& p)
{
    CLayer* layer = p.item->GetLayer();
    if (!layer)
        return;
    if (p.polyline)
        StorePolylineEnd(*layer, p);
    else if (p.isArc)
        StoreArc(*layer, *p.item, p.arc);
    else
        Store(*layer, *p.item, p.line);
}

// A pair with at least one open polyline: its end edge chosen against the other element.
bool JoinWithPolyline(const tagJOINSETTINGS& s, CDbItem& first, CDbItem& second, const TPt<int>& p1, const TPt<int>& p2)
{
    const bool firstPoly = first.GetType() == ITEM_POLY, secondPoly = second.GetType() == ITEM_POLY;
    JoinPiece f, g;
    if (firstPoly && secondPoly) {
        JoinPiece f1, f2, g1, g2;
        if (!EndEdges(first, f1, f2) || !EndEdges(second, g1, g2))
            return false;
        // The first pair of end edges that crosses is taken, beginning with start against start.
        // When none crosses, each polyline gives the end edge nearer its own pick, and a tie gives
        // its first edge.
        const std::pair<const JoinPiece*, const JoinPiece*> order[] = {{&f1, &g1}, {&f1, &g2}, {&f2, &g1}, {&f2, &g2}};
        bool found = false;
        for (const auto& [x, y] : order)
            if (!found && PiecesCross(*x, *y)) {
                f = *x;
                g = *y;
                found = true;
            }
        if (!found) {
            f = PieceDistance(f2, p1) < PieceDistance(f1, p1) ? f2 : f1;
            g = PieceDistance(g2, p2) < PieceDistance(g1, p2) ? g2 : g1;
        }
    } else {
        CDbItem& poly = firstPoly ? first : second;
        CDbItem& plain = firstPoly ? second : first;
        JoinPiece e1, e2;
        if (!EndEdges(poly, e1, e2))
            return false;
        const JoinPiece other = PieceOfItem(plain);
        const JoinPiece edge = ChoosePolylineEnd(e1, e2, other, firstPoly ? p1 : p2);
        // f and g are put back into pick order, as MeetPieces and the storing below move just g
        // when only the second item is trimmed.
        f = firstPoly ? edge : other;
        g = firstPoly ? other : edge;
    }
    if (!MeetPieces(s, f, g, p1, p2))
        return false;
    JoinFillet fillet;
    TPt<int> from, to;
    const bool corner = s.mode == kJoinChamfer || s.mode == kJoinFillet;
    if (corner && !CornerPieces(s, f, g, fillet, from, to)) {
        JoinMessage(s.mode == kJoinChamfer ? "Unable to determine chamfer." : "Unable to determine fillet.");
        return false;
    }
    // The corner item goes on the layer of the lower kind with its D-code (the first picked of two
    // polylines).
    CDbItem& lower = second.GetType() < first.GetType() ? second : first;
    CLayer* layer = lower.GetLayer();
    if (!layer)
        return false;
    UndoRecorder().BeginUndoFrame();
    if (!s.trimSecondOnly)
        StorePiece(f);
    StorePiece(g);
    if (corner) {
        // For two lines CornerPieces leaves fillet unset and AddCorner works out the arc from the
        // lines themselves; with an arc in the pair the centre and direction come from fillet.
        if (!f.isArc && !g.isArc)
            AddCorner(s, *layer, lower.GetDCodeValue(), f.line, g.line);
        else
            AddArcCorner(s, *layer, lower.GetDCodeValue(), from, to, fillet);
    }
    UndoRecorder().EndUndoFrame("Join");
    return true;
}

}  // namespace

// Returns a reference to the session's value, so a write through it changes the settings for the
// next join; JoinItems reads the same object.
tagJOINSETTINGS& JoinSettings()
{
    static CSessionValue<tagJOINSETTINGS> settings(SessionTier::Commands, "commands.joinSettings");
    return *settings;
}

const char* JoinCaption() { return CaptionSlot(); }

// Has to be called after the mode changes, because the caption is not worked out when read. A mode
// outside the three leaves the last caption standing.
void SetJoinCaptionByMode()
{
    switch (JoinSettings().mode) {
    case kJoinNormal:
        CaptionSlot() = "Join";
        break;
    case kJoinChamfer:
        CaptionSlot() = "Join(Chamfer)";
        break;
    case kJoinFillet:
        CaptionSlot() = "Join(Fillet)";
        break;
    default:
        break;
    }
}

CJoinDialog::CJoinDialog(const tagJOINSETTINGS& s)
    : mode(s.mode), trimSecondOnly(s.trimSecondOnly != 0), sizeText(FormatCoord(s.size)), m_settings(s)
{}

// Returns the new settings without storing them, so the caller must write them to JoinSettings. An
// unknown mode becomes Normal, and trimSecondOnly comes back as 1 only in Normal mode with the box
// checked.
tagJOINSETTINGS CJoinDialog::Accept() const
{
    tagJOINSETTINGS s = m_settings;
    s.mode = mode == kJoinChamfer || mode == kJoinFillet ? mode : kJoinNormal;
    // The box is disabled outside Normal mode: there it keeps the stored choice and acts not.
    s.trimSecondOnly = s.mode == kJoinNormal ? (trimSecondOnly ? 1 : 0) : 0;
    // At most 15 characters are read. atof stops at the first character that does not fit a
    // number, so "12.5x" reads as 12.5 and "abc" as 0.
    const std::string text = sizeText.substr(0, 15);
    s.size = UserToDbUnits(std::atof(text.c_str()), GetDesignEnv().ViewMetric != 0);
    return s;
}

// Judges one item alone and reports its own refusal, so JoinItems adds no message. A mill path
// passes here; that its partner must be one too is tested in JoinItems.
bool CanJoinItem(const CDbItem& item)
{
    const int type = item.GetType();
    if (type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_MILL_PATH)
        return true;
    if (type == ITEM_POLY) {
        const auto& poly = static_cast<const CDbPoly&>(item);
        if (poly.IsRaster()) {
            JoinMessage("Can not join to a raster polygon.");
            return false;
        }
        if (poly.GetOutline() && (poly.GetOutline()->GetFlags() & POLY_CLOSED)) {
            JoinMessage("Can not join to a closed polygon.");
            return false;
        }
        return true;
    }
    JoinMessage("Invalid data type for join.");
    return false;
}

// The picks decide which side of a crossing is kept, so each must be the point at which its own
// item was picked. Both are passed on with their items when the order is changed.
bool JoinItems(CDbItem& first, CDbItem& second, const TPt<int>& firstPick, const TPt<int>& secondPick)
{
    if (!CanJoinItem(first) || !CanJoinItem(second))
        return false;
    const tagJOINSETTINGS& s = JoinSettings();
    CLayer* layer = first.GetLayer();
    CLayer* secondLayer = second.GetLayer();
    if (!layer || !secondLayer)
        return false;
    if (layer != secondLayer && !s.trimSecondOnly) {
        JoinMessage("Unless trimming only the second item, both items must be on the same layer.");
        return false;
    }
    const bool firstMill = first.GetType() == ITEM_MILL_PATH, secondMill = second.GetType() == ITEM_MILL_PATH;
    if (firstMill && secondMill) {
        if (first.GetTool() != second.GetTool()) {
            JoinMessage("Both mill paths must use the same tool.");
            return false;
        }
        // The options handed to CombineMillPaths carry no trimming choice, so the user must agree
        // that it is ignored. A macro is not asked, and the join goes on.
        if (s.trimSecondOnly && s.mode == kJoinNormal && !GetDesignEnv().MacroRunning &&
            ShowMessage(MsgOkCancel | MsgIconWarning, JoinCaption(),
                        "Trim Second Item to First ignored for mill paths!") != IdOk)
            return false;
        CMillPath::JoinOptions options;
        options.mode = s.mode;
        options.size = s.size;
        // The combine reports its own failure; the join is done only when it is.
        return CombineMillPaths(first, second, options);
    }
    if (firstMill || secondMill) {
        JoinMessage("Either both or neither item must be a mill path.");
        return false;
    }
    if (first.GetType() == ITEM_POLY || second.GetType() == ITEM_POLY)
        return JoinWithPolyline(s, first, second, firstPick, secondPick);
    // The lower kind first (the draw before the arc); equal kinds keep the pick order.
    if (first.GetType() == ITEM_ARC || second.GetType() == ITEM_ARC) {
        // JoinWithArc expects the draw as its first item, so a draw picked second is passed first
        // together with its pick, and swapped is set. This relies on ITEM_DRAW being lower than
        // ITEM_ARC.
        if (second.GetType() >= first.GetType())
            return JoinWithArc(s, first, second, false, firstPick, secondPick);
        return JoinWithArc(s, second, first, true, secondPick, firstPick);
    }
    JoinLine a = LineOf(first), b = LineOf(second);
    if (!MeetLines(s, a, b, firstPick, secondPick))
        return false;
    if (s.mode == kJoinChamfer || s.mode == kJoinFillet) {
        if (!CornerLines(s, a, b)) {
            JoinMessage(s.mode == kJoinChamfer ? "Unable to determine chamfer." : "Unable to determine fillet.");
            return false;
        }
    }
    UndoRecorder().BeginUndoFrame();
    if (!s.trimSecondOnly)
        Store(*layer, first, a);
    Store(*secondLayer, second, b);
    // The corner item goes on the first pick's layer with that item's D-code, and it uses the
    // lines as CornerLines oriented them.
    AddCorner(s, *layer, first.GetDCodeValue(), a, b);
    UndoRecorder().EndUndoFrame("Join");
    return true;
}
