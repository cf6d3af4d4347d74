// Cutting tab markers into gaps of a mill path: fixed and variable gaps, perforation sub-paths of
// stitched tabs and the legs of crown tabs.
#include <cmath>
#include <memory>

#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"
#include "nc/tools/MillTab.h"

using namespace millpath;

namespace {

CSessionCounter& TabUseCounter()
{
    static CSessionCounter counter(SessionTier::Domain, "nc.tabUseCounter", 1);
    return counter;
}

int ToAngle(double degrees) { return TruncToInt(degrees * 1000.0); }

TPt<int> CutTurnLeft(const TPt<int>& v) { return TPt<int>(-v.y, v.x); }
TPt<int> CutTurnRight(const TPt<int>& v) { return TPt<int>(v.y, -v.x); }

CMPVtx* NewPlunge(const CMPVtx* like, const TPt<int>& p)
{
    if (like && like->IsArc())
        return new CMPArcPlg(p, like->GetCentre(), like->IsClockwise());
    return new CMPSegPlg(p);
}

CMPVtx* NewCut(const CMPVtx* like, const TPt<int>& p)
{
    if (like && like->IsArc())
        return new CMPArc(p, like->GetCentre(), like->IsClockwise());
    return new CMPSeg(p);
}

struct TabStamp {
    int use = 0;
    STRID name = 0;
    TPt<int> tabPt, gapStart, gapEnd;
    void Full(CMPVtx* v) const
    {
        v->tabUse = use;
        v->tabName = name;
        v->tabPt = tabPt;
        v->gapStart = gapStart;
        v->gapEnd = gapEnd;
    }
    void NameOnly(CMPVtx* v) const
    {
        v->tabUse = use;
        v->tabName = name;
    }
};

// The point d back against the travel from p, on the segment that starts at s.
bool StepBack(const CMPVtx* s, const TPt<int>& p, int d, int offset, TPt<int>& out)
{
    out = p;
    if (!s->IsArc()) {
        if (s->pt != p)
            ExtendLine(s->pt, p, -d, out);
        return true;
    }
    double deg = 0.0;
    const TPt<int> c = s->GetCentre();
    if (!ChordAngle(MpDistance(p, c), s->IsClockwise(), offset, d, deg))
        return false;
    out = RotatePointAbout(p, c, ToAngle(s->IsClockwise() ? deg : -deg));
    return true;
}

// The point d on along the travel from p, on the segment s to e.
bool StepForward(const CMPVtx* s, const TPt<int>& e, const TPt<int>& p, int d, int offset, TPt<int>& out)
{
    out = p;
    if (!s->IsArc()) {
        if (e != p)
            ExtendLine(e, p, -d, out);
        return true;
    }
    double deg = 0.0;
    const TPt<int> c = s->GetCentre();
    if (!ChordAngle(MpDistance(p, c), s->IsClockwise(), offset, d, deg))
        return false;
    out = RotatePointAbout(p, c, ToAngle(s->IsClockwise() ? -deg : deg));
    return true;
}

}  // namespace

int NextTabUse()
{
    const std::int64_t v = TabUseCounter().Next();
    // Far beyond any run; the number stays positive.
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

bool ChordAngle(int radius, bool clockwise, int offset, int chord, double& degrees)
{
    degrees = 0.0;
    const double off = std::fabs(static_cast<double>(offset));
    const double r = offset == 0 ? radius : clockwise ? radius - off : radius + off;
    if (!(r > 0.0))
        return false;
    const double c = chord;
    const double cosine = (2.0 * r * r - c * c) / (2.0 * r * r);
    // A chord longer than the circle's diameter has no angle.
    if (!(cosine >= -1.0 && cosine <= 1.0))
        return false;
    degrees = std::acos(cosine) * 57.29577951308232;
    return true;
}

bool CMillPath::ExpandTabs(int toolSize, int offset)
{
    bool ok = true;
    // Every round removes one marker and a cut adds none, so the walk ends.
    for (;;) {
        int at = -1;
        for (int i = 0; i < GetVertexCount(); ++i)
            if (m_vtx[i]->IsTab()) {
                at = i;
                break;
            }
        if (at < 0)
            break;
        CMPVtx* marker = m_vtx[at].get();
        if (!CutTab(marker, toolSize, offset))
            ok = false;
        const int now = IndexOf(marker);
        if (now >= 0)
            DeleteAt(now);
    }
    RecalcExtents();
    return ok;
}

bool CMillPath::CutTab(CMPVtx* marker, int toolWidth, int offset)
{
    m_tabName = marker->tabName;
    const CMillTab* def = marker->FindTabDef(m_design);
    if (!def)
        return false;
    const int use = NextTabUse();
    CMillPath* sub = def->IsStitched() ? AddSubPath() : nullptr;
    bool cut = false;
    if (def->SizeVariable) {
        cut = CutVariableGap(marker, sub, use);
    } else {
        const long long width = static_cast<long long>(toolWidth) + def->EffectiveSize(toolWidth);
        cut = width > 0 && width <= INT_MAX && CutFixedGap(marker, static_cast<int>(width), sub, offset, use);
    }
    if (!cut)
        return false;
    return def->IsCrown() ? AddCrownLegs(use, *def, offset) : true;
}

bool CMillPath::CutFixedGap(CMPVtx* marker, int width, CMillPath* sub, int offset, int use)
{
    CMPVtx* s = GetSegmentStartOf(marker);
    if (!s)
        return false;
    if (marker->pt == s->pt)
        return CutGapAtVertex(s, width, sub, offset, use);
    // A marker on the segment's end (as a file may hold it) stands on the vertex there; at the
    // open end of a stroke there is no room for a gap.
    if (CMPVtx* e = GetNextSegmentEnd(s); e && marker->pt == e->pt) {
        if (e->StartsSegment())
            return CutGapAtVertex(e, width, sub, offset, use);
        if (e == GetLastVertex() && IsClosed())
            return CutGapAtStart(width, sub, offset, use);
        return false;
    }
    return CutGapInSegment(marker, s, width, sub, offset, use);
}

bool CMillPath::CutGapInSegment(CMPVtx* marker, CMPVtx* s, int width, CMillPath* sub, int offset, int use)
{
    CMPVtx* e = GetNextSegmentEnd(s);
    if (!e)
        return false;
    const TPt<int> t = marker->pt;
    TPt<int> g1 = t, g2 = t;
    if (s->IsArc()) {
        double deg = 0.0;
        const TPt<int> c = s->GetCentre();
        if (!ChordAngle(MpDistance(t, c), s->IsClockwise(), offset, width, deg))
            return false;
        const int a = ToAngle(deg / 2.0);
        // Half of the gap on either side of the tab must stay on the arc: a gap end beyond it
        // would turn the rest of the cut the long way round the circle.
        if (a > ArcSweepAngle(s->pt, c, t, s->IsClockwise()) || a > ArcSweepAngle(t, c, e->pt, s->IsClockwise()))
            return false;
        g1 = RotatePointAbout(t, c, s->IsClockwise() ? a : -a);
        g2 = RotatePointAbout(t, c, s->IsClockwise() ? -a : a);
    } else {
        // The same on a line, where the cut would run back to the segment's end.
        if (MpDistance(s->pt, t) < width / 2 || MpDistance(t, e->pt) < width / 2)
            return false;
        ExtendLine(s->pt, t, -(width / 2), g1);
        ExtendLine(e->pt, t, -(width / 2), g2);
    }
    const TabStamp stamp{use, m_tabName, t, g1, g2};
    CMPVtx* ext = new CMPExt(g1);
    CMPVtx* plg = NewPlunge(s, g2);
    stamp.Full(ext);
    stamp.Full(plg);
    const int at = IndexOf(marker);
    InsertAt(at, ext);
    InsertAt(at + 1, plg);
    if (sub) {
        CMPVtx* a = NewPlunge(s, g1);
        CMPVtx* b = new CMPExt(g2);
        stamp.NameOnly(a);
        stamp.NameOnly(b);
        sub->AddTail(a);
        sub->AddTail(b);
        sub->RecalcExtents();
    }
    return true;
}

bool CMillPath::CutGapAtVertex(CMPVtx* v, int width, CMillPath* sub, int offset, int use)
{
    if (v == GetFirstPlunge())
        return CutGapAtStart(width, sub, offset, use);
    CMPVtx* p = GetSegmentStartBefore(v);
    CMPVtx* n = GetNextSegmentEnd(v);
    if (!p || !n || !v->StartsSegment())
        return false;
    TPt<int> g1, g2;
    if (!StepBack(p, v->pt, width / 2, offset, g1) || !StepForward(v, n->pt, v->pt, width / 2, offset, g2))
        return false;
    const TabStamp stamp{use, m_tabName, v->pt, g1, g2};
    CMPVtx* ext = new CMPExt(g1);
    CMPVtx* plg = NewPlunge(v, g2);
    stamp.Full(ext);
    stamp.Full(plg);
    if (sub) {
        CMPVtx* a = NewPlunge(p, g1);
        CMPVtx* b = NewCut(v, v->pt);
        CMPVtx* c = new CMPExt(g2);
        for (CMPVtx* x : {a, b, c}) {
            stamp.NameOnly(x);
            sub->AddTail(x);
        }
        sub->RecalcExtents();
    }
    const int at = IndexOf(v);
    ReplaceAt(at, ext);
    InsertAt(at + 1, plg);
    return true;
}

bool CMillPath::CutGapAtStart(int width, CMillPath* sub, int offset, int use)
{
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr, *l = nullptr, *e = nullptr;
    if (!GetFirstSegment(it, f, t) || !GetLastSegment(l, e))
        return false;
    const TPt<int> s = f->pt;
    // Only a path that closes through its start has a gap over it.
    if (e->pt != s)
        return false;
    TPt<int> g1, g2;
    if (!StepBack(l, s, width / 2, offset, g1) || !StepForward(f, t->pt, s, width / 2, offset, g2))
        return false;
    const TabStamp stamp{use, m_tabName, s, g1, g2};
    if (sub) {
        CMPVtx* a = NewPlunge(l, g1);
        CMPVtx* b = NewCut(f, s);
        CMPVtx* c = new CMPExt(g2);
        for (CMPVtx* x : {a, b, c}) {
            stamp.NameOnly(x);
            sub->AddTail(x);
        }
        sub->RecalcExtents();
    }
    f->pt = g2;
    e->pt = g1;
    stamp.Full(f);
    stamp.Full(e);
    return true;
}

bool CMillPath::CutVariableGap(CMPVtx* marker, CMillPath* sub, int use)
{
    if (!marker || !marker->IsTab())
        return false;
    const auto* tab = static_cast<const CMPTab*>(marker);
    const TPt<int> g1 = tab->tabStart, g2 = tab->tabEnd, t = tab->pt;
    CMPVtx* s1 = FindVertexOrSegmentAt(g1);
    CMPVtx* s2 = FindVertexOrSegmentAt(g2);
    if (!s1 || !s2)
        return false;
    const int n = GetVertexCount();
    const int i1 = IndexOf(s1), i2 = IndexOf(s2);
    const TabStamp stamp{use, m_tabName, t, g1, g2};
    if (sub) {
        bool first = true;
        // One pass at most, also for a gap over the closing point.
        for (int k = 0, i = i1; k < n; ++k, i = (i + 1) % n) {
            const CMPVtx* v = m_vtx[i].get();
            if (!v->IsTab()) {
                CMPVtx* c = v->Clone();
                stamp.NameOnly(c);
                if (first)
                    c->pt = g1;
                first = false;
                sub->AddTail(c);
            }
            if (i == i2)
                break;
        }
        CMPVtx* x = new CMPExt(g2);
        stamp.NameOnly(x);
        sub->AddTail(x);
        sub->RecalcExtents();
    }
    if (s1 == s2) {
        if (n == 3 && IsClosed() && s1->IsArc() &&
            ArcSweepAngle(s1->pt, s1->GetCentre(), g2, s1->IsClockwise()) <
                ArcSweepAngle(s1->pt, s1->GetCentre(), g1, s1->IsClockwise())) {
            s1->pt = g2;
            GetLastVertex()->pt = g1;
            stamp.Full(s1);
            stamp.Full(GetLastVertex());
            return true;
        }
        CMPVtx* ext = new CMPExt(g1);
        CMPVtx* plg = NewPlunge(s1, g2);
        stamp.Full(ext);
        stamp.Full(plg);
        const int at = IndexOf(marker);
        InsertAt(at + 1, ext);
        InsertAt(at + 2, plg);
        return true;
    }
    // Remove what lies between the two ends; the walk wraps once for a gap over the closing point.
    const bool dropS1 = s1->pt == g1;
    std::vector<CMPVtx*> doomed;
    for (int k = 0, i = (i1 + 1) % n; k < n && i != i2; ++k, i = (i + 1) % n)
        if (m_vtx[i].get() != marker)
            doomed.push_back(m_vtx[i].get());
    if (dropS1)
        doomed.push_back(s1);
    for (CMPVtx* d : doomed)
        DeleteAt(IndexOf(d));
    CMPVtx* ext = new CMPExt(g1);
    stamp.Full(ext);
    InsertAt(IndexOf(marker) + 1, ext);
    if (s2->IsPlunge()) {
        s2->pt = g2;
        stamp.NameOnly(s2);
    } else {
        CMPVtx* plg = NewPlunge(s2, g2);
        stamp.Full(plg);
        // In place: after the new end, or at the list start for a gap over the closing point.
        ReplaceAt(IndexOf(s2), plg);
    }
    return true;
}

bool CMillPath::AddCrownLegs(int use, const CMillTab& def, int offset)
{
    long long leg = def.LegLength;
    const bool agree = (def.Side == 0 && offset >= 0) || (def.Side == 1 && offset < 0);
    const double sine = std::sin(std::fabs(def.LegAngle / 1000.0) * kGeomPi / 180.0);
    // A leg along the cut (angle 0 or 180) is not lengthened: no division by a zero sine.
    if (agree && offset != 0 && std::fabs(sine) > 1e-9)
        leg += ToDbUnits(std::fabs(FromDbUnits(offset, false, kUnitInch)) / std::fabs(sine), false, kUnitInch);
    const int length = leg > INT_MAX ? INT_MAX : leg < 0 ? 0 : static_cast<int>(leg);

    // The exit leg.
    if (CMPVtx* x = FindGapStart(use)) {
        const TPt<int> e = x->pt;
        CMPVtx* p = GetSegmentStartBefore(x);
        if (!p)
            return false;
        TPt<int> d = p->pt;
        if (p->IsArc()) {
            const TPt<int> v = p->GetCentre() - e;
            d = AddSat(e, p->IsClockwise() ? CutTurnRight(v) : CutTurnLeft(v));
        }
        TPt<int> q;
        if (d == e || !ExtendLine(d, e, length, q))
            return false;
        q = RotatePointAbout(q, e, def.Side == 1 ? def.LegAngle : -def.LegAngle);
        CMPVtx* seg = new CMPSeg(e);
        seg->tabUse = use;
        seg->tabName = m_tabName;
        InsertAt(IndexOf(x), seg);
        x->pt = q;
        x->tabUse = use;
        x->tabName = m_tabName;
        GrowExtents(q);
    } else {
        return true;
    }

    // The entry leg.
    CMPVtx* pl = FindGapEnd(use);
    if (!pl)
        return false;
    const TPt<int> s = pl->pt;
    CMPVtx* n = GetNextSegmentEnd(pl);
    if (!n)
        return false;
    TPt<int> d = n->pt;
    if (pl->IsArc()) {
        const TPt<int> v = pl->GetCentre() - s;
        d = AddSat(s, pl->IsClockwise() ? CutTurnLeft(v) : CutTurnRight(v));
    }
    TPt<int> q;
    if (d == s || !ExtendLine(d, s, length, q))
        return false;
    q = RotatePointAbout(q, s, def.Side != 0 ? -def.LegAngle : def.LegAngle);
    CMPVtx* start = new CMPSegPlg(q);
    start->tabUse = use;
    start->tabName = m_tabName;
    CMPVtx* cut = NewCut(pl, s);
    cut->tabUse = use;
    cut->tabName = m_tabName;
    const int at = IndexOf(pl);
    ReplaceAt(at, cut);
    InsertAt(at, start);
    GrowExtents(q);
    return true;
}
