// Editing the vertices of a mill path: inserting and moving vertices, splitting segments and long
// arcs, choosing where a closed rout starts, segmenting arcs and selecting arcs. Tab markers on a
// changed segment are taken out and placed again.
#include <algorithm>
#include <cmath>
#include <memory>

#include "appsvc/Env.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"

using namespace millpath;

namespace {

// Changes the vertex list of a mill path in place. InsertVertex is the common step behind the
// circle, segment and long arc splits, and it refuses points too near an end of the segment. Where
// a segment changes its shape, its tab markers are detached, moved to the nearest point and handed
// to AddTab once the new geometry stands. The arc selection methods set marks on vertices, which
// SegmentArcs can then use as its filter. Indices shift with each insertion or removal, so they
// are looked up again after such a step.
constexpr int kNearVertex = 2539;

// The centre of the circle through a and p whose centre lies on the line from a through c, so
// that the arc keeps its tangent at a. False when there is no such circle.
bool CentreKeepingTangent(const TPt<int>& a, const TPt<int>& c, const TPt<int>& p, TPt<int>& out)
{
    const double ux0 = static_cast<double>(c.x) - a.x, uy0 = static_cast<double>(c.y) - a.y;
    const double len = std::hypot(ux0, uy0);
    if (!(len > 0.0))
        return false;
    const double ux = ux0 / len, uy = uy0 / len;
    const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
    const double dot = ux * px + uy * py;
    // A dot product near zero means p lies on the tangent at a, where the circle would have an
    // endless radius.
    if (std::fabs(dot) < 1e-9)
        return false;
    // The centre a + t·u must be as far from p as from a, which gives t = |p - a|² / (2·dot). For
    // a (0,0), c (1000,0) and p (1000,1200) it is 2440000 / 2000 = 1220, so the centre moves to
    // (1220,0).
    const double t = (px * px + py * py) / (2.0 * dot);
    // Nearly straight arcs can put the centre beyond the int range, so it is tested before
    // rounding.
    const double x = a.x + t * ux, y = a.y + t * uy;
    if (!(std::fabs(x) < 2147483647.0 && std::fabs(y) < 2147483647.0))
        return false;
    out = RoundPoint(TPt<double>(x, y));
    return true;
}

// The arc from a over p to b split at p, each part with its own centre.
bool SplitArcAtPoint(const TPt<int>& a, const TPt<int>& c, const TPt<int>& b, const TPt<int>& p, TPt<int>& c1,
                     TPt<int>& c2)
{
    // The first part keeps its tangent at a and the second at b, so the joins to the neighbouring
    // segments stay as they were. For p on the arc both centres come out as the old one, apart
    // from rounding. Both results count just when this returns true.
    return CentreKeepingTangent(a, c, p, c1) && CentreKeepingTangent(b, c, p, c2);
}

// The nearest point to p on the move from `from` to `to`.
TPt<int> NearestOn(const CMPVtx& from, const TPt<int>& to, const TPt<int>& p)
{
    std::unique_ptr<CMPVtx> end(new CMPExt(to));
    TPt<int> q = p;
    DistanceToSegment(p, &from, end.get(), q);
    return q;
}

// Carries over the point and whether it is a plunge, and nothing else. The caller takes ownership
// of the new vertex.
CMPVtx* StraightLike(const CMPVtx* v)
{
    if (v->IsPlunge())
        return new CMPSegPlg(v->pt);
    return new CMPSeg(v->pt);
}

}  // namespace

// Splits the segment that starts at index it. An arc becomes two arcs, a line two lines. Returns
// false, with the geometry unchanged, when the index starts no segment or p lies too near either
// end.
bool CMillPath::InsertVertex(int it, const TPt<int>& p, int toolWidth)
{
    CMPVtx* v = GetVertex(it);
    if (!v)
        return false;
    // A point this close to the start means the vertex already there, so that one is marked
    // instead of adding a tiny segment.
    if (MpDistance(p, v->pt) <= kNearVertex) {
        v->mark = 1;
        return false;
    }
    CMPVtx* w = v->StartsSegment() ? GetNextSegmentEnd(v) : nullptr;
    if (!w || MpDistance(p, w->pt) <= kNearVertex)
        return false;
    // The tab markers of the segment go aside and are placed again.
    std::vector<std::unique_ptr<CMPVtx>> tabs;
    // Detaching moves the next vertex into the same place, so i stays fixed until the segment's
    // end arrives there.
    for (int i = it + 1; GetVertex(i) != w;)
        tabs.emplace_back(Detach(i));
    CMPVtx* n = nullptr;
    if (v->IsArc()) {
        TPt<int> c1, c2;
        if (SplitArcAtPoint(v->pt, v->GetCentre(), w->pt, p, c1, c2)) {
            static_cast<CMPArcVtx*>(v)->centre = c1;
            n = new CMPArc(p, c2, v->IsClockwise());
        } else {
            // When no circle fits, both parts become straight. The old arc vertex is replaced, so
            // v must be pointed at its successor before it is used below.
            CMPVtx* straight = StraightLike(v);
            ReplaceAt(it, straight);
            v = straight;
            n = new CMPSeg(p);
        }
    } else if (v->IsPlunge()) {
        // A plain clone would be a second plunge in the middle of the stroke.
        n = v->MakeCut();
        n->pt = p;
    } else {
        n = v->Clone();
        n->pt = p;
    }
    n->mark = 1;
    // The index of w is asked for again, because taking out the markers has moved it.
    InsertAt(IndexOf(w), n);
    // The markers go to whichever new part is nearer. All points are settled before the first
    // AddTab, which puts vertices back into the path.
    for (auto& t : tabs) {
        const TPt<int> a = NearestOn(*v, n->pt, t->pt);
        const TPt<int> b = NearestOn(*n, w->pt, t->pt);
        t->pt = MpDistance(a, t->pt) < MpDistance(b, t->pt) ? a : b;
    }
    for (auto& t : tabs)
        AddTab(t->pt, t->tabName, toolWidth);
    RecalcExtents();
    return true;
}

bool CMillPath::InsertVertexAfter(const CMPVtx& vertex, const TPt<int>& p, int toolWidth)
{
    // The vertex is matched by value and the first equal one is taken, so the caller may pass a
    // copy.
    for (int i = 0; i < GetVertexCount(); ++i)
        if (m_vtx[i]->IsEqual(vertex))
            return InsertVertex(i, p, toolWidth);
    return false;
}

bool CMillPath::SplitAtCircle(int it, const TPt<int>& centre, int radius, int toolWidth)
{
    CMPVtx* v = GetVertex(it);
    CMPVtx* w = (v && v->StartsSegment()) ? GetNextSegmentEnd(v) : nullptr;
    if (!w)
        return false;
    TPt<int> p1, p2;
    const int n = v->IntersectCircle(*w, centre, radius, p1, p2);
    return InsertCrossings(it, n, p1, p2, toolWidth);
}

bool CMillPath::SplitAtSegment(int it, const TPt<int>& a, const TPt<int>& b, int toolWidth)
{
    CMPVtx* v = GetVertex(it);
    CMPVtx* w = (v && v->StartsSegment()) ? GetNextSegmentEnd(v) : nullptr;
    if (!w)
        return false;
    TPt<int> p1, p2;
    const int n = v->IntersectSegment(*w, a, b, p1, p2);
    return InsertCrossings(it, n, p1, p2, toolWidth);
}

bool CMillPath::InsertCrossings(int it, int count, TPt<int> p1, TPt<int> p2, int toolWidth)
{
    const CMPVtx* v = GetVertex(it);
    if (!v || count <= 0)
        return false;
    // Puts the crossing nearer the segment's start into p1.
    if (count >= 2 && v->GetSegmentLength(p1) > v->GetSegmentLength(p2))
        std::swap(p1, p2);
    bool any = false;
    // The farther point goes in first. The segment at index it then still contains p1; the other
    // way round, p2 would lie in the following segment. Crossings at 300 and 700 are thus inserted
    // as 700, then 300.
    if (count >= 2)
        any = InsertVertex(it, p2, toolWidth);
    // The call stands to the left of the || so that it runs even when the first insertion
    // succeeded.
    return InsertVertex(it, p1, toolWidth) || any;
}

bool CMillPath::SplitLongArcs(int maxSweep, int toolWidth)
{
    bool any = false;
    for (int i = 0; i < GetVertexCount(); ++i) {
        CMPVtx* v = m_vtx[i].get();
        if (!v->IsArc())
            continue;
        const CMPVtx* w = GetNextSegmentEnd(v);
        if (!w)
            continue;
        // Sweeps are in thousandths of a degree, and an arc of exactly maxSweep stays whole. One
        // whose middle is too near its ends is left as it is, because InsertVertex refuses the
        // point.
        if (ArcSweepAngle(v->pt, v->GetCentre(), w->pt, v->IsClockwise()) <= maxSweep)
            continue;
        const TPt<int> mid = ArcMidPoint(v->pt, v->GetCentre(), w->pt, v->IsClockwise());
        if (InsertVertex(i, mid, toolWidth))
            any = true;
    }
    return any;
}

void CMillPath::MoveVertex(const CMPVtx& vertex, const TPt<int>& p, int toolWidth)
{
    int vi = -1;
    for (int i = 0; i < GetVertexCount() && vi < 0; ++i)
        if (m_vtx[i]->IsEqual(vertex))
            vi = i;
    if (vi < 0)
        return;
    CMPVtx* v = m_vtx[vi].get();
    std::vector<std::unique_ptr<CMPVtx>> tabs;
    // Empties the stretch between a segment's start and its end vertex, keeping the tab markers
    // for later. As in InsertVertex, i advances by removal.
    auto takeBetween = [&](int from, CMPVtx* until, const CMPVtx& segStart, const TPt<int>& segEnd) {
        for (int i = from + 1; i < GetVertexCount() && m_vtx[i].get() != until;) {
            std::unique_ptr<CMPVtx> x(Detach(i));
            if (x->IsTab()) {
                x->pt = NearestOn(segStart, segEnd, x->pt);
                tabs.push_back(std::move(x));
            }
        }
    };
    if (v->EndsSegment()) {
        if (CMPVtx* s = GetSegmentStartBefore(v))
            takeBetween(IndexOf(s), v, *s, p);
    }
    if (v->StartsSegment()) {
        // IndexOf is asked instead of using vi, since removing markers before v has shifted it.
        if (CMPVtx* e = GetNextSegmentEnd(v))
            takeBetween(IndexOf(v), e, *v, e->pt);
    }
    v->pt = p;
    for (auto& t : tabs)
        AddTab(t->pt, t->tabName, toolWidth);
    RecalcExtents();
}

bool CMillPath::RefitArc(CMPVtx& arc, CMPVtx& next, const TPt<int>& newStart, const TPt<int>& newEnd)
{
    if (!arc.IsArc())
        return false;
    // The old middle of the arc is the third point that holds the new arc in place, so it must be
    // read before the ends change. The vertices are written after the fit has succeeded; a failure
    // leaves both as they were. The extents are not recalculated here.
    const TPt<int> mid = ArcMidPoint(arc.pt, arc.GetCentre(), next.pt, arc.IsClockwise());
    TPt<int> c;
    int radius = 0;
    bool cw = false;
    if (!ArcFromThreePoints(newStart, mid, newEnd, c, radius, cw))
        return false;
    auto& a = static_cast<CMPArcVtx&>(arc);
    a.pt = newStart;
    a.centre = c;
    a.cw = cw ? 1 : 0;
    next.pt = newEnd;
    return true;
}

bool CMillPath::SetStartPoint(const TPt<int>& pick)
{
    // Only a closed rout can start elsewhere; an open one would gain a move that was never cut.
    if (!IsClosed() || GetVertexCount() < 2)
        return false;
    const TPt<int> q = SnapPoint(pick, false);
    // Gives the vertex at the snapped point, or the start of the nearest segment when the point
    // lies within one. It is asked twice, as the vertices found first may be replaced or removed
    // in between.
    auto vertexAt = [&]() -> CMPVtx* {
        CMPVtx *f = nullptr, *t = nullptr;
        NearestSegment(q, f, t);
        if (!f)
            return nullptr;
        if (f->pt == q)
            return f;
        if (t->pt == q)
            return t;
        return f;
    };
    CMPVtx* at = vertexAt();
    if (!at || at == GetFirstVertex())
        return false;
    int it = 0;
    CMPVtx *f = nullptr, *f2 = nullptr, *l = nullptr, *e = nullptr;
    if (!GetFirstSegment(it, f, f2) || !GetLastSegment(l, e))
        return false;
    const TPt<int> start = GetStartPoint();
    // Tells whether the old start is a mere seam, with the last and first segments continuing each
    // other. If so its vertex can go without changing the cut.
    bool merge = false;
    if (f->IsArc() && l->IsArc())
        merge = f->GetCentre() == l->GetCentre() && f->IsClockwise() == l->IsClockwise();
    else if (!f->IsArc() && !l->IsArc() && IsOnLine(l->pt, f2->pt, start)) {
        const int d1 = AngleFrom(start, f2->pt), d2 = AngleFrom(l->pt, start);
        int diff = std::abs(d1 - d2);
        // Directions wrap at 360 degrees: 359800 and 200 differ by 359600, which becomes 400 and
        // is within the limit of one degree.
        diff = std::min(diff, 360000 - diff);
        merge = diff < 1000;
    }
    // Two mergeable segments, such as a circle of two half arcs, would leave too few vertices.
    // Exchanging the start and middle points does the job, with the end following the new start.
    if (GetVertexCount() == 3 && merge) {
        const TPt<int> old = f->pt;
        f->pt = f2->pt;
        f2->pt = old;
        e->pt = f->pt;
        RecalcExtents();
        return true;
    }
    if (merge)
        DeleteAt(0);
    else
        ReplaceAt(0, m_vtx[0]->MakeCut());
    // The old end repeats the start point. Without it the list is a ring that can be turned to
    // begin at any vertex.
    DeleteAt(GetVertexCount() - 1);
    CMPVtx* again = vertexAt();
    int k = again ? IndexOf(again) : GetVertexCount() - 1;
    if (k < 0)
        k = GetVertexCount() - 1;
    std::rotate(m_vtx.begin(), m_vtx.begin() + k, m_vtx.end());
    // The ring is opened again: its first vertex becomes the plunge and an end at the same point
    // closes the rout.
    if (!m_vtx.empty() && !m_vtx[0]->IsPlunge()) {
        CMPVtx* plunge = m_vtx[0]->MakePlunge();
        const TPt<int> p = m_vtx[0]->pt;
        if (plunge)
            ReplaceAt(0, plunge);
        AddTail(new CMPExt(p));
    }
    RecalcExtents();
    return true;
}

// Rebuilds the path from copies so that it begins and ends at v. With vertices P, A, B, C and end
// E on P, starting at B gives B as plunge, C, P as a cut, A, and an end at B. A vertex that is not
// found or already first changes nothing.
void CMillPath::StartAtVertex(const CMPVtx* v)
{
    const int vi = IndexOf(v);
    if (vi <= 0)
        return;
    std::vector<std::unique_ptr<CMPVtx>> out;
    const int last = GetVertexCount() - 1;
    if (v->IsPlunge())
        out.emplace_back(v->Clone());
    else if (v->GetKind() == MP_SEG || v->GetKind() == MP_ARC)
        out.emplace_back(v->MakePlunge());
    for (int i = vi + 1; i < last; ++i)
        out.emplace_back(m_vtx[i]->Clone());
    const CMPVtx* first = m_vtx[0].get();
    // On a closed path the old end and plunge become one cut vertex. Otherwise both are kept, and
    // the gap between them remains a lift.
    if (first->pt == m_vtx[last]->pt && first->IsPlunge()) {
        out.emplace_back(first->MakeCut());
    } else {
        out.emplace_back(m_vtx[last]->Clone());
        out.emplace_back(first->Clone());
    }
    for (int i = 1; i < vi; ++i)
        out.emplace_back(m_vtx[i]->Clone());
    if (out.empty() || !out.back()->IsEnd()) {
        CMPVtx* end = new CMPExt(v->pt);
        end->tabUse = v->tabUse;
        end->tabName = v->tabName;
        end->tabPt = v->tabPt;
        end->gapStart = v->gapStart;
        end->gapEnd = v->gapEnd;
        out.emplace_back(end);
    }
    // This frees the old vertices, v among them, so whatever is needed from v must be copied
    // before.
    m_vtx = std::move(out);
    RecalcExtents();
}

void CMillPath::StartAfterVertex(const CMPVtx* v)
{
    const int vi = IndexOf(v);
    if (vi < 0 || vi >= GetVertexCount() - 1)
        return;
    StartAtVertex(m_vtx[vi + 1].get());
}

void CMillPath::SegmentArcs(bool selectedOnly)
{
    double stepDeg = GetDesignEnv().SegmentArcs.ChordAngle;
    // Written so that a value that is not a number also falls back to 10 degrees.
    if (!(stepDeg > 0.0) || stepDeg > 360.0)
        stepDeg = 10.0;
    // Rounded: a chord angle such as 0.29 must not become 289 thousandths.
    const int step = std::max(1, static_cast<int>(std::lround(stepDeg * 1000.0)));
    for (int i = 0; i < GetVertexCount(); ++i) {
        CMPVtx* v = m_vtx[i].get();
        if (!v->IsArc() || (selectedOnly && !v->selMark))
            continue;
        const CMPVtx* w = GetNextSegmentEnd(v);
        const TPt<int> c = v->GetCentre();
        const bool cw = v->IsClockwise();
        const TPt<int> from = v->pt;
        // This replaces the arc vertex, which is why its centre, direction and point were copied
        // first.
        ReplaceAt(i, StraightLike(v));
        if (!w)
            continue;
        // A chord point at every whole multiple of the step strictly inside the sweep, each the
        // start turned about the centre; the last chord is shorter when the step does not divide
        // the sweep.
        const int sweep = ArcSweepAngle(from, c, w->pt, cw);
        int inserted = 0;
        // With a step of 30000 a sweep of 95000 gives points at 30, 60 and 90 degrees, and a sweep
        // of 90000 just 30 and 60, as the end vertex is already there. Turning the start each time
        // keeps rounding from adding up.
        for (long long a = step; a < sweep; a += step)
            InsertAt(i + ++inserted, new CMPSeg(RotatePointAbout(from, c, static_cast<int>(cw ? -a : a))));
        // Steps over the new vertices.
        i += inserted;
    }
    RecalcExtents();
}

bool CMillPath::SelectArcsNear(const TPt<int>& p, int tolerance)
{
    // A new selection replaces the old one, even when no arc is hit.
    ClearSelection();
    bool any = false;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        TPt<int> q;
        if (f->IsArc() && DistanceToSegment(p, f, t, q) <= tolerance) {
            f->selMark = 1;
            any = true;
        }
    }
    return any;
}

bool CMillPath::SelectArcsInWindow(const TRct<int>& rect, int margin)
{
    ClearSelection();
    TRct<int> grown(rect);
    grown.Inflate(margin);
    bool any = false;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t))
        if (f->IsArc() && SegmentTouchesRect(grown, f, t)) {
            f->selMark = 1;
            any = true;
        }
    return any;
}

// Lines are marked too, which does no harm in SegmentArcs because it tests for arcs first.
void CMillPath::SelectAll()
{
    for (auto& v : m_vtx)
        v->selMark = 1;
}
