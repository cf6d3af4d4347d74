// Clipping a mill path to a window or a circle, and deleting one of its vertices or segments, so
// that the vertex list stays a sequence of strokes.
#include <algorithm>
#include <cmath>
#include <memory>

#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"

using namespace millpath;

namespace {

// For an arc the point must lie on the arc, not on its chord: a half circle from (-100,0) to
// (100,0) has its chord's middle at (0,0) but its own 100 away, perhaps across the clip boundary.
TPt<int> SegmentMiddle(const CMPVtx& from, const CMPVtx& to)
{
    if (from.IsArc())
        return ArcMidPoint(from.pt, from.GetCentre(), to.pt, from.IsClockwise());
    return MidPoint(from.pt, to.pt);
}

double DistanceFrom(const TPt<int>& c, double x, double y) { return std::hypot(x - c.x, y - c.y); }

// The rectangle lies wholly within the circle (its farthest corner does).
bool RectInCircle(const TRct<int>& r, const TPt<int>& c, int radius)
{
    // A circle is convex, so four corners inside put the whole rectangle inside. A corner exactly
    // on the circle counts as inside.
    for (const double x : {static_cast<double>(r.x1), static_cast<double>(r.x2)})
        for (const double y : {static_cast<double>(r.y1), static_cast<double>(r.y2)})
            if (DistanceFrom(c, x, y) > radius)
                return false;
    return true;
}

// The rectangle and the circle have no point in common.
bool RectMissesCircle(const TRct<int>& r, const TPt<int>& c, int radius)
{
    // Clamping the centre to the rectangle gives the rectangle's nearest point. For x 10..20, y
    // 0..5 and centre (0,0) that is (10,0), so a radius of 8 misses. The rectangle must be
    // ordered, x1 <= x2 and y1 <= y2, as std::clamp requires.
    const double x = std::clamp(static_cast<double>(c.x), static_cast<double>(r.x1), static_cast<double>(r.x2));
    const double y = std::clamp(static_cast<double>(c.y), static_cast<double>(r.y1), static_cast<double>(r.y2));
    return DistanceFrom(c, x, y) > radius;
}

}  // namespace

bool CMillPath::ClipToWindow(const TRct<int>& window, int toolSize, bool removeInside)
{
    if (IsEmpty())
        return false;
    TRct<int> ext(*this);
    // Wholly on the removed side: the whole path goes (an empty path deletes the item).
    if (!ext.Intersect(window)) {
        if (!removeInside)
            Clear();
        return !removeInside;
    }
    if (window.Contains(ext)) {
        if (removeInside)
            Clear();
        return removeInside;
    }
    return ClipSplitAndRemove(toolSize, removeInside, &window, TPt<int>(), 0);
}

bool CMillPath::ClipToCircle(const TRct<int>& square, int toolSize, bool removeInside)
{
    if (IsEmpty())
        return false;
    const TPt<int> centre = square.GetCenter();
    // The radius is the distance from the centre to the left edge; the height is not looked at, so
    // the caller must pass a true square. The 64-bit difference cannot overflow, and a square
    // without width leaves the path unchanged.
    const long long r = static_cast<long long>(centre.x) - square.x1;
    if (r <= 0 || r > INT_MAX)
        return false;
    const int radius = static_cast<int>(r);
    const TRct<int> ext(*this);
    // The early answers test the circle itself: a path in a corner of the square is outside it.
    if (RectMissesCircle(ext, centre, radius)) {
        if (!removeInside)
            Clear();
        return !removeInside;
    }
    if (RectInCircle(ext, centre, radius)) {
        if (removeInside)
            Clear();
        return removeInside;
    }
    return ClipSplitAndRemove(toolSize, removeInside, nullptr, centre, radius);
}

bool CMillPath::ClipSplitAndRemove(int toolSize, bool removeInside, const TRct<int>* window, const TPt<int>& centre,
                                   int radius)
{
    ClearMarks();
    // Stroke ends bound the removed runs, so that a run never reaches into the next stroke.
    for (auto& v : m_vtx)
        if (v->IsPlunge() || v->IsEnd())
            v->mark = 1;
    // Needs a non-empty path, which both callers ensure.
    m_vtx.front()->mark = 1;

    // Split at every crossing of the boundary.
    for (int i = 0; i < GetVertexCount(); ++i) {
        // Each insertion shortens the segment by more than 2,539 units; the bound only guards
        // against a split that keeps finding crossings.
        for (int round = 0; round < 64; ++round) {
            // Both pointers are fetched again each round because an insertion changes the segment
            // that starts at i. The same i is tried until nothing is inserted; the pieces beyond
            // it get their turn as i advances.
            CMPVtx* v = m_vtx[i].get();
            CMPVtx* e = v->StartsSegment() ? GetNextSegmentEnd(v) : nullptr;
            if (!e)
                break;
            bool inserted = false;
            TPt<int> p1, p2;
            if (window) {
                const TPt<int> bl(window->x1, window->y1), tl(window->x1, window->y2), tr(window->x2, window->y2),
                    br(window->x2, window->y1);
                const TPt<int> edges[4][2] = {{bl, tl}, {tl, tr}, {tr, br}, {br, bl}};
                for (const auto& edge : edges) {
                    const int n = v->IntersectSegment(*e, edge[0], edge[1], p1, p2);
                    inserted = InsertCrossings(i, n, p1, p2, toolSize);
                    if (inserted)
                        break;
                }
            } else {
                const int n = v->IntersectCircle(*e, centre, radius, p1, p2);
                inserted = InsertCrossings(i, n, p1, p2, toolSize);
            }
            if (!inserted)
                break;
        }
    }

    // Remove the runs on the removed side.
    bool removed = false;
    // A run starts at a marked vertex and reaches to the next marked one, so a crossing without a
    // mark would be deleted along with the run.
    for (int i = 0; i < GetVertexCount(); ++i) {
        CMPVtx* v = m_vtx[i].get();
        if (!v->StartsSegment() || !v->mark)
            continue;
        const CMPVtx* e = GetNextSegmentEnd(v);
        if (!e)
            continue;
        // The run's first segment decides for the whole run, since after the splitting a run
        // should not change sides before its next mark.
        const TPt<int> mid = SegmentMiddle(*v, *e);
        bool inside = false;
        if (window)
            inside = window->Contains(mid);
        else
            inside = MpDistance(mid, centre) <= radius;
        if (inside != removeInside)
            continue;
        removed = true;
        int k = i;
        // For a stroke plunge, A, B, end with A to B removed, A becomes an end and B a plunge,
        // leaving two strokes. A run that begins at the plunge loses that vertex instead, and one
        // that reaches the stroke's end loses the end.
        if (v->IsPlunge()) {
            DeleteAt(k);
        } else {
            CMPVtx* end = new CMPExt(v->pt);
            end->tabUse = v->tabUse;
            end->tabName = v->tabName;
            end->mark = v->mark;
            end->selMark = v->selMark;
            end->tabPt = v->tabPt;
            end->gapStart = v->gapStart;
            end->gapEnd = v->gapEnd;
            ReplaceAt(k, end);
            ++k;
        }
        while (k < GetVertexCount() && !m_vtx[k]->mark)
            DeleteAt(k);
        if (k < GetVertexCount()) {
            CMPVtx* m = m_vtx[k].get();
            if (m->IsEnd()) {
                DeleteAt(k);
            } else if (CMPVtx* plunge = m->MakePlunge()) {
                ReplaceAt(k, plunge);
            }
        }
        // Go on with the vertex after the run.
        i = k - 1;
    }
    // The path's own rectangle serves as its extents in the early tests of both clips, so it must
    // be renewed after vertices go.
    RecalcExtents();
    return removed;
}

void CMillPath::DeleteVertexAt(const TPt<int>& p, int toolSize)
{
    int vi = -1;
    CMPVtx* v = NearestVertex(p, vi);
    if (!v || v->IsTab())
        return;
    const int n = GetVertexCount();
    // Joining two strokes whose ends nearly meet.
    if (v->IsPlunge() && vi > 0 && MpDistance(m_vtx[vi - 1]->pt, v->pt) < 100) {
        ReplaceAt(vi, v->MakeCut());
        DeleteAt(vi - 1);
        RecalcExtents();
        return;
    }
    if (v->IsEnd() && vi + 1 < n && m_vtx[vi + 1]->IsPlunge() && MpDistance(m_vtx[vi + 1]->pt, v->pt) < 100) {
        ReplaceAt(vi + 1, m_vtx[vi + 1]->MakeCut());
        DeleteAt(vi);
        RecalcExtents();
        return;
    }
    // The stroke loses its first segment with any tabs on it. The next segment end becomes the new
    // plunge; if it is the stroke's end, the stroke had one segment and disappears.
    if (v->IsPlunge()) {
        DeleteAt(vi);
        while (vi < GetVertexCount() && !m_vtx[vi]->EndsSegment())
            DeleteAt(vi);
        if (vi < GetVertexCount()) {
            if (m_vtx[vi]->IsEnd())
                DeleteAt(vi);
            else if (CMPVtx* plunge = m_vtx[vi]->MakePlunge())
                ReplaceAt(vi, plunge);
        }
        RecalcExtents();
        return;
    }
    if (v->IsEnd()) {
        CMPVtx* s = GetSegmentStartBefore(v);
        const int si = s ? IndexOf(s) : -1;
        // Deleting from the back keeps the lower indices valid, including si, which is used
        // afterwards.
        for (int k = vi; k > si; --k)
            DeleteAt(k);
        if (s) {
            if (s->IsPlunge())
                DeleteAt(si);
            else
                ReplaceAt(si, new CMPExt(s->pt));
        }
        RecalcExtents();
        return;
    }
    // A cut inside a stroke: one straight move joins its neighbours.
    CMPVtx* a = GetSegmentStartBefore(v);
    CMPVtx* b = GetNextSegmentEnd(v);
    if (!a || !b)
        return;
    int ai = IndexOf(a);
    // The arc's centre belonged to the way through the deleted vertex, so the joining move must be
    // straight. A plunge stays a plunge, or the stroke would lose its start.
    if (a->IsArc()) {
        CMPVtx* straight = a->IsPlunge() ? static_cast<CMPVtx*>(new CMPSegPlg(a->pt)) : new CMPSeg(a->pt);
        ReplaceAt(ai, straight);
        a = straight;
    }
    std::vector<std::unique_ptr<CMPVtx>> tabs;
    // Takes out everything between the neighbours. Tabs are set aside; v itself is destroyed here
    // and must not be used below.
    while (ai + 1 < GetVertexCount() && m_vtx[ai + 1].get() != b) {
        std::unique_ptr<CMPVtx> x(Detach(ai + 1));
        if (x->IsTab())
            tabs.push_back(std::move(x));
    }
    // Each tab returns under its old name at the point of the new straight segment nearest to its
    // old place.
    for (auto& t : tabs) {
        TPt<int> q = t->pt;
        DistanceToSegment(t->pt, a, b, q);
        AddTab(q, t->tabName, toolSize);
    }
    RecalcExtents();
}

void CMillPath::DeleteSegmentAt(const TPt<int>& p)
{
    CMPVtx *s = nullptr, *e = nullptr;
    NearestSegment(p, s, e);
    if (!s || !e)
        return;
    // The far end is handled first because changes there do not shift si. Tabs between the two go
    // next, from the back.
    const int si = IndexOf(s);
    int ei = IndexOf(e);
    if (e->IsEnd())
        DeleteAt(ei);
    else if (CMPVtx* plunge = e->MakePlunge())
        ReplaceAt(ei, plunge);
    for (int k = ei - 1; k > si; --k)
        DeleteAt(k);
    // A plunge left without its segment has nothing to start, so it goes; any other start becomes
    // the end of what precedes it. Deleting the only segment of a stroke therefore removes the
    // whole stroke.
    if (s->IsPlunge()) {
        DeleteAt(si);
    } else {
        CMPVtx* end = new CMPExt(s->pt);
        end->tabUse = s->tabUse;
        end->tabName = s->tabName;
        end->mark = s->mark;
        end->selMark = s->selMark;
        end->tabPt = s->tabPt;
        end->gapStart = s->gapStart;
        end->gapEnd = s->gapEnd;
        ReplaceAt(si, end);
    }
    RecalcExtents();
}
