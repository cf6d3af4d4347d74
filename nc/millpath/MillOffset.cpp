// The path the router really cuts: lead-in, overshoot, tab gaps and the compensated copy.
#include <cmath>
#include <memory>

#include "layers/LayerTable.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillCompensator.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"
#include "nc/tools/MillTab.h"

using namespace millpath;

namespace {

// Builds the path the router follows from the drawn one, working on clones so that the drawn path
// stays unchanged. ExpandForOutput adds the lead-in, then the overshoot, then the tab gaps;
// MakeOffsetPath compensates afterwards, so the added moves are shifted with the rest. OffsetPath
// then closes small gaps between the ends and puts the tab data back on the compensated vertices.
// Sub-paths are compensated one by one and appended to the result. The expanded and offset paths
// are returned as new objects that the caller owns.
TPt<int> OffsetTurnLeft(const TPt<int>& v) { return TPt<int>(-v.y, v.x); }
TPt<int> OffsetTurnRight(const TPt<int>& v) { return TPt<int>(v.y, -v.x); }

// The point d beyond b on the line from a through b.
bool Beyond(const TPt<int>& a, const TPt<int>& b, int d, TPt<int>& out)
{
    // Two equal points give no direction to extend along.
    if (a == b)
        return false;
    return ExtendLine(a, b, d, out);
}

// Forward point of the first segment, seen from its start.
bool StartForwardPoint(const CMillPath& path, CMPVtx*& first, TPt<int>& forward)
{
    int it = 0;
    CMPVtx* to = nullptr;
    if (!path.GetFirstSegment(it, first, to))
        return false;
    if (first->IsArc()) {
        // An arc leaves its start along the tangent, which is the vector to the centre after a
        // quarter turn. Clockwise from (0,0) about (10,0), the left turn gives (0,10), straight
        // up.
        const TPt<int> v = first->GetCentre() - first->pt;
        forward = AddSat(first->pt, first->IsClockwise() ? OffsetTurnLeft(v) : OffsetTurnRight(v));
    } else {
        forward = to->pt;
    }
    return true;
}

// Direction in thousandths of a degree, from the truncated arc tangent of the absolute
// components placed in its quadrant.
int QuadrantAngle(const TPt<int>& v)
{
    // The components become doubles before fabs, so even the smallest int has a valid absolute
    // value.
    const double ax = std::fabs(static_cast<double>(v.x)), ay = std::fabs(static_cast<double>(v.y));
    int base = 0;
    if (ax == 0.0)
        base = ay == 0.0 ? 0 : 90000;
    else
        base = TruncToInt(std::atan(ay / ax) * 180000.0 / kGeomPi);
    if (v.x >= 0 && v.y >= 0)
        return base;
    if (v.x < 0 && v.y >= 0)
        return 180000 - base;
    if (v.x < 0)
        return 180000 + base;
    // A direction just below the positive x axis can truncate to 0 and must then give 0, not
    // 360000. For (10,-10) base is 45000 and the result 315000.
    return base == 0 ? 0 : 360000 - base;
}

}  // namespace

TPt<int> CMillPath::GetLeadInPoint(int length, int angle) const
{
    const CMPVtx* v = GetFirstPlunge();
    if (!v)
        return TPt<int>();
    CMPVtx* first = nullptr;
    TPt<int> forward, back;
    // back lies straight behind the start: with a first line from (0,0) to (100,0) and length 20
    // it is (-20,0). The angle then turns it about the plunge, so angle 0 is a straight run in.
    // Without a usable direction the plunge point itself is returned.
    if (!StartForwardPoint(*this, first, forward) || !Beyond(forward, first->pt, length, back))
        return v->pt;
    return RotatePointAbout(back, v->pt, angle);
}

bool CMillPath::GetLeadInFromPoint(const TPt<int>& q, int& length, int& angle) const
{
    length = 0;
    angle = 0;
    const CMPVtx* v = GetFirstPlunge();
    if (!v)
        return false;
    length = MpDistance(v->pt, q);
    CMPVtx* first = nullptr;
    TPt<int> forward, back;
    // The same straight lead-in as in GetLeadInPoint serves as the zero direction for the angle.
    // On failure here length is already set while angle stays 0.
    if (!StartForwardPoint(*this, first, forward) || !Beyond(forward, first->pt, length, back))
        return false;
    const int a1 = QuadrantAngle(q - v->pt);
    const int a2 = QuadrantAngle(back - v->pt);
    // The difference is folded into -180 to 180 degrees, the shorter way round: directions of 350
    // and 10 degrees differ by 340, which becomes -20.
    double r = a1 / 1000.0 - a2 / 1000.0;
    if (r > 180.0)
        r -= 360.0;
    else if (r < -180.0)
        r += 360.0;
    angle = TruncToInt(r * 1000.0);
    return true;
}

void CMillPath::PrependLeadIn(const TPt<int>& q)
{
    if (IsEmpty())
        return;
    // The tool now goes down at q, so the former first vertex is swapped for the form MakeCut
    // supplies; when it supplies none, the vertex stays as it is.
    if (CMPVtx* cut = GetVertex(0)->MakeCut())
        ReplaceAt(0, cut);
    InsertAt(0, new CMPSegPlg(q));
    GrowExtents(q);
}

void CMillPath::AppendOvershoot(int length)
{
    CMPVtx *s = nullptr, *e = nullptr;
    if (!GetLastSegment(s, e))
        return;
    TPt<int> back = s->pt;
    if (s->IsArc()) {
        const TPt<int> v = s->GetCentre() - e->pt;
        // For an arc, back is one radius behind the end on its tangent, so the overshoot runs on
        // in the direction the arc was leaving. Clockwise at (0,0) about (10,0), it is (0,-10) and
        // the overshoot goes up.
        back = AddSat(e->pt, s->IsClockwise() ? OffsetTurnRight(v) : OffsetTurnLeft(v));
    }
    TPt<int> n;
    if (!Beyond(back, e->pt, length, n))
        return;
    // The end point is copied first, so the append does not depend on a vertex it may alter.
    const TPt<int> end = e->pt;
    AppendLine(end, n);
}

int CMillPath::FirstTabUse() const
{
    // A tabUse of 0 means unmarked. The first other number in list order is where callers start
    // counting through the uses.
    for (const auto& v : m_vtx)
        if (v->tabUse != 0)
            return v->tabUse;
    return 0;
}

CMillPath* CMillPath::ExpandForOutput(int toolSize, int offset, int leadInLength, int leadInAngle, int overshoot) const
{
    std::unique_ptr<CMillPath> r(Clone());
    if (leadInLength > 0) {
        // The point is computed on this path, which still starts at its own plunge.
        r->PrependLeadIn(GetLeadInPoint(leadInLength, leadInAngle));
        r->m_expanded = 1;
    }
    if (overshoot > 0) {
        r->AppendOvershoot(overshoot);
        r->m_expanded = 1;
    }
    // The tabs come last, on a path that already has its lead-in and overshoot. m_expanded is set
    // only when a step has really been applied.
    if (r->ExpandTabs(toolSize, offset))
        r->m_expanded = 1;
    return r.release();
}

CMillPath* CMillPath::MakeOffsetPath(int toolSize, int offset, int leadInLength, int leadInAngle, int overshoot,
                                     bool expansion, bool compensation) const
{
    std::unique_ptr<CMillPath> p;
    if (expansion) {
        p.reset(ExpandForOutput(toolSize, compensation ? offset : 0, leadInLength, leadInAngle, overshoot));
    } else {
        p.reset(Clone());
        p->m_expanded = 0;
    }
    if (!compensation || offset == 0) {
        // The flag says that no offset is left to apply, so an offset of 0 counts as compensated
        // even when compensation was not requested.
        p->m_compensated = (compensation || offset == 0) ? 1 : 0;
        return p.release();
    }
    std::unique_ptr<CMillPath> r(p->OffsetPath(offset, expansion));
    r->m_compensated = 1;
    r->m_expanded = p->m_expanded;
    // Cloning copies vertices but not sub-paths, so those of p are compensated and added to r
    // separately.
    r->OffsetSubPaths(*p, offset);
    return r.release();
}

namespace {

void Compensate(CMillPath& r, int offset)
{
    // Works in place: the compensator is loaded from r and writes its result back to r, so callers
    // pass a clone.
    millcomp::CNCMillCompensator comp(r);
    comp.Compensate(offset, false, true);
    comp.WriteTo(r);
}

}  // namespace

CMillPath* CMillPath::OffsetPath(int offset, bool expandTabs) const
{
    std::unique_ptr<CMillPath> r(Clone());
    const CLayerTable* design = m_design;
    Compensate(*r, offset);
    // Set again after the compensator has written to the copy, so the design pointer does not
    // depend on what WriteTo leaves there.
    r->m_design = const_cast<CLayerTable*>(design);
    // Nearly closed: the ends meet.
    if (!r->IsEmpty()) {
        const TPt<int> s = r->GetStartPoint(), e = r->GetEndPoint();
        const int d = MpDistance(s, e);
        // Only a gap of 1 to 9 units is closed: 0 already meets, and 10 or more is taken for an
        // open path.
        if (d > 0 && d < 10) {
            CMPVtx *lf = nullptr, *lt = nullptr, *ff = nullptr, *ft = nullptr;
            int it = 0;
            r->GetLastSegment(lf, lt);
            r->GetFirstSegment(it, ff, ft);
            // A line can take a new end without other changes, so a line at the end or else at the
            // start is moved. When both are arcs, they meet at the middle of the gap, and each is
            // fitted anew through its far end, its old midpoint and that meeting point.
            if (lf && !lf->IsArc()) {
                lt->pt = s;
            } else if (ff && !ff->IsArc()) {
                ff->pt = e;
            } else if (lf && ff) {
                // The sums are formed in 64 bits, since two large coordinates could overflow int
                // before the halving.
                const TPt<int> m(static_cast<int>((static_cast<long long>(s.x) + e.x) / 2),
                                 static_cast<int>((static_cast<long long>(s.y) + e.y) / 2));
                TPt<int> c;
                int radius = 0;
                bool cw = false;
                const TPt<int> lastMid = ArcMidPoint(lf->pt, lf->GetCentre(), lt->pt, lf->IsClockwise());
                if (ArcFromThreePoints(lf->pt, lastMid, m, c, radius, cw)) {
                    static_cast<CMPArcVtx*>(lf)->centre = c;
                    static_cast<CMPArcVtx*>(lf)->cw = cw ? 1 : 0;
                    lt->pt = m;
                }
                const TPt<int> firstMid = ArcMidPoint(ff->pt, ff->GetCentre(), ft->pt, ff->IsClockwise());
                if (ArcFromThreePoints(m, firstMid, ft->pt, c, radius, cw)) {
                    static_cast<CMPArcVtx*>(ff)->centre = c;
                    static_cast<CMPArcVtx*>(ff)->cw = cw ? 1 : 0;
                    ff->pt = m;
                }
            }
            r->RecalcExtents();
        }
    }
    // The compensator keeps the gaps of cut tabs as breaks between strokes; their tab data is
    // marked on the compensated path again. Uncut tab markers are carried over.
    if (expandTabs && !r->IsEmpty()) {
        const int first = FirstTabUse();
        TRct<int> rect;
        STRID name = 0;
        // The uses are read from this path by consecutive numbers, starting with the first one
        // found and stopping at the first number without a rectangle. With uses 3, 4 and 5 the
        // loop ends at 6.
        for (int use = first; use > 0 && GetTabUseRect(use, rect, name, 0) > 0; ++use) {
            TPt<int> tabPoint, gs, ge;
            GetTabUsePoints(use, tabPoint, gs, ge);
            const CLayerTable* table = m_design ? m_design : GetLayerTable();
            const CMillTab* def = table ? table->FindMillTab(name) : nullptr;
            // Crown legs put the break one vertex further on each side.
            r->MarkTabGap(rect, def && def->IsCrown(), use, name, tabPoint);
        }
    }
    if (!expandTabs && !r->IsEmpty()) {
        for (int i = 0; i < GetVertexCount(); ++i) {
            const CMPVtx* tab = m_vtx[i].get();
            if (!tab->IsTab())
                continue;
            // A tab listed right after a vertex on the same point sits on that vertex and follows
            // it to the nearest compensated vertex. Other tabs move to the nearest point on a
            // compensated segment.
            const bool onVertex = i > 0 && m_vtx[i - 1]->pt == tab->pt;
            CMPVtx* copy = tab->Clone();
            if (onVertex) {
                int at = 0;
                CMPVtx* v = r->NearestVertex(tab->pt, at);
                copy->pt = v->pt;
                // The tab goes behind a vertex that starts a segment but in front of one that does
                // not, so at a section end it stays inside the section.
                r->InsertAt(v->StartsSegment() ? at + 1 : at, copy);
            } else {
                CMPVtx *f = nullptr, *t = nullptr;
                const TPt<int> q = r->NearestSegment(tab->pt, f, t);
                copy->pt = q;
                r->InsertAt(f ? r->IndexOf(f) + 1 : r->GetVertexCount(), copy);
            }
        }
    }
    return r.release();
}

CMillPath* CMillPath::MakeOffsetCopy(int offset) const
{
    std::unique_ptr<CMillPath> r(Clone());
    Compensate(*r, offset);
    r->m_design = m_design;
    r->m_tabName = m_tabName;
    if (const CMPVtx* first = GetFirstVertex()) {
        const int use = first->tabUse;
        const STRID name = first->GetTabName();
        // The compensator may have made new vertices, so every vertex of the copy gets the tab use
        // and name of this path's first vertex.
        for (auto& v : r->m_vtx) {
            v->tabUse = use;
            v->tabName = name;
        }
    }
    return r.release();
}

void CMillPath::OffsetSubPaths(const CMillPath& source, int offset)
{
    // The copies are added to the sub-paths already held, and this path owns them.
    for (const auto& sub : source.m_subPaths)
        if (CMillPath* copy = sub->MakeOffsetCopy(offset))
            m_subPaths.emplace_back(copy);
}
