// Joining two mill paths at their nearest ends: turning them, bridging the gap to the meeting
// point of their end segments, and cutting a chamfer or a fillet into the new corner.
#include <algorithm>
#include <cmath>
#include <memory>

#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"
#include "nc/millpath/MillRouts.h"

using namespace millpath;

namespace {

TPt<int> TurnLeft(const TPt<int>& v) { return TPt<int>(-v.y, v.x); }
TPt<int> TurnRight(const TPt<int>& v) { return TPt<int>(v.y, -v.x); }

// A path can hold several strokes; joining considers just the plunge that opens a stroke and the
// vertex that closes it.
bool IsStrokeEnd(const CMPVtx& v) { return v.IsPlunge() || v.IsEnd(); }

// The stroke end of the path at exactly p of the wanted kind.
CMPVtx* EndOfKindAt(const CMillPath& path, const TPt<int>& p, bool plunge)
{
    for (int i = 0; i < path.GetVertexCount(); ++i) {
        CMPVtx* v = path.GetVertex(i);
        if (v->pt == p && (plunge ? v->IsPlunge() : v->IsEnd()))
            return v;
    }
    return nullptr;
}

}  // namespace

// Both paths are changed in place, and a false return can leave either of them already turned or
// extended, so call this on copies, as CombineMillPaths does. Modes 1 and 3 cut the new corner
// with a chamfer or a fillet, and mode 2 also accepts ends that lie on one line.
bool CMillPath::Join(CMillPath& second, const JoinOptions& options)
{
    if (IsEmpty() || second.IsEmpty())
        return false;
    // The closest pair of stroke ends.
    const CMPVtx* mine = nullptr;
    const CMPVtx* theirs = nullptr;
    int best = INT_MAX;
    for (const auto& a : m_vtx) {
        if (!IsStrokeEnd(*a))
            continue;
        const CMPVtx* near = nullptr;
        int nearDist = INT_MAX;
        for (const auto& b : second.m_vtx)
            if (IsStrokeEnd(*b)) {
                const int d = MpDistance(a->pt, b->pt);
                if (!near || d < nearDist) {
                    near = b.get();
                    nearDist = d;
                }
            }
        // The comparison is strict, so of equally near pairs the first found stays. A distance of
        // 0 cannot be beaten and ends the search.
        if (near && (!mine || nearDist < best)) {
            mine = a.get();
            theirs = near;
            best = nearDist;
            if (best == 0)
                break;
        }
    }
    if (!mine || !theirs)
        return false;
    // The two ends are remembered as position and kind, because turning a path swaps plunge and
    // end. EndOfKindAt finds them again after each turn.
    const TPt<int> myPoint = mine->pt, theirPoint = theirs->pt;
    const bool myPlunge = mine->IsPlunge(), theirPlunge = theirs->IsPlunge();

    // This path has to finish at the joint and the second has to begin there. A nearest end of the
    // wrong kind therefore reverses its path first.
    if (myPlunge)
        Reverse();
    CMPVtx* exit = EndOfKindAt(*this, myPoint, false);
    if (!exit)
        return false;
    // With several strokes the joining one may lie mid-path; it is rotated to the back here, and
    // in the second path to the front, so that AppendPath makes the strokes neighbours.
    if (exit != GetLastVertex())
        StartAfterVertex(exit);
    if (!theirPlunge)
        second.Reverse();
    CMPVtx* entry = EndOfKindAt(second, theirPoint, true);
    if (!entry)
        return false;
    second.StartAtVertex(entry);

    const bool corner = options.mode == 1 || options.mode == 3;
    if (GetEndPoint() == second.GetStartPoint()) {
        const TPt<int> at = GetEndPoint();
        AppendPath(second);
        return corner ? CutCorner(options.mode == 1, at, options.size) : true;
    }
    CMPVtx *l = nullptr, *e = nullptr, *s = nullptr, *t = nullptr;
    int it = 0;
    if (!GetLastSegment(l, e) || !second.GetFirstSegment(it, s, t))
        return false;
    // dirEnd is a point behind the end along the travel direction. For an arc it lies on the
    // tangent: a counter-clockwise arc about (0,0) ending at (10,0) has v = (-10,0), turned left
    // to (0,-10), giving (10,-10).
    TPt<int> dirEnd = l->pt;
    if (l->IsArc()) {
        const TPt<int> v = l->GetCentre() - e->pt;
        dirEnd = AddSat(e->pt, l->IsClockwise() ? TurnRight(v) : TurnLeft(v));
    }
    // The mirror case: dirStart lies ahead of the start, which is why the turns for arcs are the
    // opposite of those above.
    TPt<int> dirStart = t->pt;
    if (s->IsArc()) {
        const TPt<int> v = s->GetCentre() - s->pt;
        dirStart = AddSat(s->pt, s->IsClockwise() ? TurnLeft(v) : TurnRight(v));
    }
    const TPt<int> end1 = e->pt, start2 = s->pt;
    TPt<int> m;
    if (dirEnd != end1 && dirStart != start2 && LineIntersection(dirEnd, end1, dirStart, start2, m)) {
        if (!ExtendToMeet(second, m, dirEnd, end1, dirStart, start2))
            return false;
        return corner ? CutCorner(options.mode == 1, m, options.size) : true;
    }
    // Lines that coincide have no single crossing point, so a meeting point is chosen between
    // them, and just for mode 2.
    if (options.mode == 2 && IsOnLine(dirEnd, end1, dirStart) && IsOnLine(dirEnd, end1, start2)) {
        const TPt<int> half = MidPoint(end1, dirStart);
        return ExtendToMeet(second, half, dirEnd, end1, dirStart, start2);
    }
    return false;
}

bool CMillPath::ExtendToMeet(CMillPath& second, const TPt<int>& meet, const TPt<int>& dir1, const TPt<int>& end1,
                             const TPt<int>& dir2, const TPt<int>& start2)
{
    // The meeting point may not lie nearer to the far point than to the end itself. For a line
    // from (0,0) to (100,0), a meeting at (60,0) passes and shortens it, while one at (40,0)
    // fails.
    if (MpDistance(meet, dir1) < MpDistance(meet, end1) || MpDistance(meet, dir2) < MpDistance(meet, start2))
        return false;
    CMPVtx *l = nullptr, *e = nullptr;
    if (!GetLastSegment(l, e))
        return false;
    // Moving the end of an arc would change its shape, so an arc gets a straight extension while a
    // line simply has its end moved.
    if (l->IsArc())
        AppendLine(e->pt, meet);
    else
        e->pt = meet;
    CMPVtx *s = nullptr, *t = nullptr;
    int it = 0;
    if (!second.GetFirstSegment(it, s, t))
        return false;
    if (s->IsArc()) {
        // The arc is copied from s before ReplaceAt takes s out of the path. The plunge then sits
        // at the meeting point, and a line leads from it to the arc's old start.
        CMPVtx* arc = new CMPArc(s->pt, s->GetCentre(), s->IsClockwise());
        const int at = second.IndexOf(s);
        second.ReplaceAt(at, new CMPSegPlg(meet));
        second.InsertAt(at + 1, arc);
    } else {
        s->pt = meet;
    }
    second.RecalcExtents();
    AppendPath(second);
    RecalcExtents();
    return true;
}

bool CMillPath::CutCorner(bool chamfer, const TPt<int>& corner, int size)
{
    int it = -1;
    if (!PositionAtSegmentEndingAt(it, corner))
        return false;
    CMPVtx* a = GetVertex(it);
    CMPVtx* c = a ? GetNextSegmentEnd(a) : nullptr;
    CMPVtx* n = nullptr;
    if (!a || !c || !GetSegmentFrom(c, n) || a->IsArc() || c->IsArc())
        return false;
    const double ax = static_cast<double>(a->pt.x) - c->pt.x, ay = static_cast<double>(a->pt.y) - c->pt.y;
    const double nx = static_cast<double>(n->pt.x) - c->pt.x, ny = static_cast<double>(n->pt.y) - c->pt.y;
    const double la = std::hypot(ax, ay), ln = std::hypot(nx, ny);
    if (!(la > 0.0) || !(ln > 0.0))
        return false;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const double cosine = std::clamp((ax * nx + ay * ny) / (la * ln), -1.0, 1.0);
    const double h = std::acos(cosine) / 2.0;
    const double denom = chamfer ? std::sin(h) : std::tan(h);
    // Legs that fold back onto each other leave no corner to cut.
    if (!(std::fabs(denom) > 1e-12))
        return false;
    // h is half the corner angle. At a right angle with size 10, a chamfer steps back 5 / sin 45°
    // = 7.07 along each leg, so the cut is 10 long; a fillet steps back 10 / tan 45° = 10.
    const double d = chamfer ? (size / 2) / denom : size / denom;
    // The negated test also rejects NaN. A distance longer than either leg would put a cut point
    // beyond the neighbouring vertex.
    if (!(d >= 0.0) || d > la || d > ln)
        return false;
    const int dist = static_cast<int>(std::lround(d));
    TPt<int> p1 = c->pt, p2 = c->pt;
    ExtendLine(a->pt, c->pt, -dist, p1);
    ExtendLine(n->pt, c->pt, -dist, p2);
    CMPVtx* cut = nullptr;
    if (chamfer) {
        cut = new CMPSeg(p1);
    } else {
        TPt<int> centre;
        bool cw = false;
        if (!TangentArcCentre(a->pt, p1, p2, centre, cw))
            return false;
        cut = new CMPArc(p1, centre, cw);
    }
    // The cut vertex at p1 goes in front of c, and c moves to p2, so c still starts the segment to
    // n and the order becomes a, p1, p2, n.
    InsertAt(IndexOf(c), cut);
    c->pt = p2;
    RecalcExtents();
    return true;
}

// The join runs on copies, so a failure is reported with both stored items untouched. The result
// keeps the first item's settings, and the add and both deletes undo as one step.
bool CombineMillPaths(CDbItem& first, CDbItem& second, const CMillPath::JoinOptions& options)
{
    const CMillPath* a = MillPathOf(&first);
    const CMillPath* b = MillPathOf(&second);
    CLayer* layer = first.GetLayer();
    std::unique_ptr<CMillPath> joined(a ? new CMillPath(*a) : nullptr);
    std::unique_ptr<CMillPath> other(b ? new CMillPath(*b) : nullptr);
    if (!joined || !other || !layer || !joined->Join(*other, options)) {
        ReportError("Unable to combine the two mill paths!", -3);
        return false;
    }
    other.reset();
    CDbMillPath combined(static_cast<const CDbMillPath&>(first));
    combined.SetPath(std::make_unique<CMillRout>(*joined));
    combined.DiscardOffsetPath();
    UndoRecorder().BeginUndoFrame();
    layer->AddItem(&combined, SLOT_INDEXED, true, false);
    layer->DeleteItem(&second, true, false, true);
    layer->DeleteItem(&first, true, false, true);
    UndoRecorder().EndUndoFrame("Combine Mill Paths");
    return true;
}
