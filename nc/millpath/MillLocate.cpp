// Finding things on a mill path: points at a distance along it, and the segment or vertex that
// starts, ends or holds a point or a vertex.
#include <memory>

#include "appsvc/Units.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"

using namespace millpath;

// Answers position questions about a mill path by walking its segments in travel order. Distance
// queries subtract segment lengths until the rest falls inside one segment, then step along that
// line or arc; vertex queries resolve the pointer with IndexOf and scan the list from there.
// Backward distances run the forward query on a reversed copy. Nothing here changes the vertex
// list, and the vertices handed back still belong to the path.
TPt<int> CMillPath::PointAtDistance(int distance) const
{
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    long long d = distance;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        const int c = f->GetSegmentLength(t->pt);
        // The strict test passes a distance equal to the segment length on to the next segment.
        // With lengths 100 and 50, distance 120 leaves 20 and lands 20 into the second segment.
        if (d < c)
            return PointAlongSegment(static_cast<int>(d), f, t);
        d -= c;
    }
    // Reached when the distance is at or past the total length, or when there is no segment: 150
    // on a path of 100 plus 50 gives the start point.
    return GetStartPoint();
}

TPt<int> CMillPath::PointAtDistance(double inches) const
{
    return PointAtDistance(ToDbUnits(inches, false, kUnitInch));
}

TPt<int> CMillPath::PointAlongSegment(int distance, const CMPVtx* from, const CMPVtx* to) const
{
    if (!from || !to)
        return from ? from->pt : TPt<int>();
    TPt<int> out = from->pt;
    if (from->IsArc()) {
        if (!MoveAlongArc(from->pt, from->GetCentre(), from->IsClockwise(), distance, out))
            return from->pt;
        return out;
    }
    // The point distance from the start toward the end.
    if (!ExtendLine(to->pt, from->pt, -distance, out))
        return from->pt;
    return out;
}

TPt<int> CMillPath::PointBeforeSegmentEnd(const CMPVtx* from, const CMPVtx* to, int distance) const
{
    if (!from || !to)
        return to ? to->pt : TPt<int>();
    TPt<int> out = to->pt;
    if (from->IsArc()) {
        // The arc is walked from its end, so its direction is flipped to move back toward the
        // start.
        if (!MoveAlongArc(to->pt, from->GetCentre(), !from->IsClockwise(), distance, out))
            return to->pt;
        return out;
    }
    if (!ExtendLine(from->pt, to->pt, -distance, out))
        return to->pt;
    return out;
}

TPt<int> CMillPath::PointOnSegment(const CMPVtx* from, const CMPVtx* to, int distance) const
{
    if (!from || !to)
        return PointBeforeSegmentEnd(from, to, 0);
    // Turns a distance from the start into one from the end: 30 on a segment of length 100 becomes
    // 70 before the end. The subtraction is done in 64 bits and clamped, so a large negative
    // distance cannot overflow int.
    const long long rest = static_cast<long long>(from->GetSegmentLength(to->pt)) - distance;
    const int clamped = rest > INT_MAX ? INT_MAX : rest < INT_MIN ? INT_MIN : static_cast<int>(rest);
    return PointBeforeSegmentEnd(from, to, clamped);
}

bool CMillPath::PointAtDistanceFrom(const TPt<int>& p, int distance, TPt<int>& out) const
{
    CMPVtx *s = nullptr, *e = nullptr;
    // The first segment in travel order within 10 units of p is taken, which need not be the
    // nearest one.
    if (!FindSegmentNear(p, s, e, 10))
        return false;
    // A copy of the start vertex moved to p measures what is left of the segment from p on,
    // without touching the path's own vertex.
    std::unique_ptr<CMPVtx> moved(s->Clone());
    moved->pt = p;
    const int first = moved->GetSegmentLength(e->pt);
    if (distance < first) {
        out = PointOnSegment(moved.get(), e, distance);
        return true;
    }
    // The distance is not carried over a lift to the next plunge. A section that ends too early
    // gives false, and out keeps its old value.
    if (e->IsEnd())
        return false;
    long long r = static_cast<long long>(distance) - first;
    // The walk resumes at e, so the next step returns the segment that starts there.
    int it = IndexOf(e);
    CMPVtx *a = nullptr, *b = nullptr;
    while (GetNextSegment(it, a, b)) {
        const int len = a->GetSegmentLength(b->pt);
        if (r < len) {
            out = PointOnSegment(a, b, static_cast<int>(r));
            return true;
        }
        r -= len;
        if (b->IsEnd())
            return false;
    }
    return false;
}

bool CMillPath::PointAtDistanceBefore(const TPt<int>& p, int distance, TPt<int>& out) const
{
    // What lies before p on this path lies after p on the reversed copy.
    CMillPath reversed(*this);
    reversed.Reverse();
    return reversed.PointAtDistanceFrom(p, distance, out);
}

CMPVtx* CMillPath::FindVertexOrSegmentAt(const TPt<int>& p) const
{
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        // The tests run start, end, then interior, so a point on a joint returns the vertex shared
        // by both segments, and a point inside a segment returns that segment's start.
        if (f->pt == p)
            return f;
        if (t->pt == p)
            return t;
        if (f->HitsSegment(p, *t))
            return f;
    }
    return nullptr;
}

CMPVtx* CMillPath::GetSegmentStartOf(const CMPVtx* v) const
{
    const int i = IndexOf(v);
    if (i < 0)
        return nullptr;
    // The scan begins at v itself, so a vertex that starts a segment is its own answer.
    // GetSegmentStartBefore stops short of v instead.
    for (int j = i; j >= 0; --j)
        if (m_vtx[j]->StartsSegment())
            return m_vtx[j].get();
    return nullptr;
}

CMPVtx* CMillPath::GetSegmentStartBefore(const CMPVtx* v) const
{
    const int i = IndexOf(v);
    if (i < 0)
        return nullptr;
    CMPVtx* answer = nullptr;
    for (int j = 0; j < i; ++j) {
        // A section end drops the start found so far, so a plunge that directly follows a lift
        // gets null and not a start from the section before.
        if (m_vtx[j]->IsEnd())
            answer = nullptr;
        else if (m_vtx[j]->StartsSegment())
            answer = m_vtx[j].get();
    }
    return answer;
}

CMPVtx* CMillPath::GetPrevVertex(const CMPVtx* v) const
{
    const int i = IndexOf(v);
    return i > 0 ? m_vtx[i - 1].get() : nullptr;
}

bool CMillPath::GetSegmentFrom(const CMPVtx* v, CMPVtx*& to) const
{
    to = nullptr;
    if (!v || !v->StartsSegment() || IndexOf(v) < 0)
        return false;
    to = GetNextSegmentEnd(v);
    return to != nullptr;
}

bool CMillPath::GetSegmentInto(const CMPVtx* v, CMPVtx*& from) const
{
    from = nullptr;
    if (!v || IndexOf(v) < 0)
        return false;
    if (v->IsPlunge()) {
        CMPVtx* to = nullptr;
        // A plunge has a segment running into it only when the last segment of the path ends on
        // its point, as on a closed path.
        if (!GetLastSegment(from, to) || to->pt != v->pt) {
            from = nullptr;
            return false;
        }
        return true;
    }
    if (!v->EndsSegment())
        return false;
    from = GetSegmentStartBefore(v);
    return from != nullptr;
}

bool CMillPath::GetSegmentAfterPoint(const CMPVtx* v, CMPVtx*& from, CMPVtx*& to) const
{
    from = to = nullptr;
    const int i = IndexOf(v);
    if (i < 0)
        return false;
    if (!v->IsEnd()) {
        from = const_cast<CMPVtx*>(v);
    } else if (i == GetVertexCount() - 1) {
        // The last vertex wraps round to the first segment, which counts only when it starts on
        // the same point.
        int it = 0;
        if (!GetFirstSegment(it, from, to))
            return false;
        return from->pt == v->pt;
    } else {
        from = m_vtx[i + 1].get();
    }
    if (!GetSegmentFrom(from, to)) {
        from = nullptr;
        return false;
    }
    return from->pt == v->pt;
}

bool CMillPath::GetSegmentBeforePoint(const CMPVtx* v, CMPVtx*& from, CMPVtx*& to) const
{
    from = to = nullptr;
    const int i = IndexOf(v);
    if (i < 0)
        return false;
    if (!v->IsPlunge()) {
        from = GetPrevVertex(v);
        to = const_cast<CMPVtx*>(v);
        return true;
    }
    if (v == GetFirstPlunge()) {
        if (!GetLastSegment(from, to))
            return false;
        return to->pt == v->pt;
    }
    // The segment walked just before the one that starts at v.
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        if (f == v)
            break;
        from = f;
        to = t;
    }
    // False when v's segment is the first one walked or the previous segment ends elsewhere. In
    // the second case from and to stay filled, so callers must go by the return value.
    return to && to->pt == v->pt;
}

bool CMillPath::PositionAtSegmentEndingAt(int& it, const TPt<int>& p) const
{
    int walk = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(walk, f, t); ok; ok = GetNextSegment(walk, f, t))
        if (t->pt == p) {
            // it receives the index of the segment's start, so a following GetNextSegment returns
            // this same segment. Without a match it is left alone.
            it = IndexOf(f);
            return true;
        }
    return false;
}

bool CMillPath::PositionAt(int& it, const CMPVtx* v) const
{
    const int i = IndexOf(v);
    if (i < 0)
        return false;
    it = i;
    return true;
}

CMPExt* CMillPath::FindEndAt(const TPt<int>& p) const
{
    for (const auto& v : m_vtx)
        if (v->IsEnd() && v->pt == p)
            return static_cast<CMPExt*>(v.get());
    return nullptr;
}

CMPVtx* CMillPath::FindPlungeAt(const TPt<int>& p) const
{
    for (const auto& v : m_vtx)
        if (v->IsPlunge() && v->pt == p)
            return v.get();
    return nullptr;
}
