#include "libs/polygon/ZandroEdge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroFail.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNode.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPEdge.h"

ZANDRO_POOL_DEFINE(CZandroEdge, 10000)
ZANDRO_POOL_DEFINE(CZandroArcCircle, 10000)
const CZandroDPt CZandroEdge::s_NoCentre;

namespace {

// Whether the arc from s about c to e is flat as IsFlat(s, c, e, cw, tol) tells, from its radius
// less its chord midpoint's distance, where that is sure: for an arc under half a turn the
// midpoint IsFlat takes lies from the chord midpoint within the ends' radii difference of it.
// Otherwise, and for arcs over half a turn, IsFlat itself. rs and re are the ends' distances from
// c as c.DDist gives them, the roots of the squares below.
bool FlatArc(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw, int tol, double rs, double re)
{
    const CZandroDPt& P = cw ? e : s;
    const CZandroDPt& Q = cw ? s : e;
    const double px = P.x - c.x, py = P.y - c.y, qx = Q.x - c.x, qy = Q.y - c.y;
    const double pp = px * px + py * py, qq = qx * qx + qy * qy;
    // Anticlockwise from P to Q under half a turn, by a margin no rounding of the angles crosses.
    if (px * qy - py * qx > 1e-9 * (pp + qq)) {
        const double rP = cw ? re : rs, rQ = cw ? rs : re, half = std::fabs(rP - rQ) / 2.0;
        const double mx = (s.x + e.x) / 2.0 - c.x, my = (s.y + e.y) / 2.0 - c.y;
        const double est = rP - std::sqrt(mx * mx + my * my);
        const double slack = 1e-3 + 1e-9 * (rP + std::fabs(c.x) + std::fabs(c.y));
        if (est > tol + slack)
            return false;
        if (std::max(std::fabs(est), std::fabs(est + half)) + half < tol - slack)
            return true;
    }
    return IsFlat(s, c, e, cw, tol);
}

// An arc inside one open quadrant about its centre, turning the short way: none of the axis
// points CZandroRect::SetBBox looks for lies on it, so its box is its ends'.
bool InOneQuadrant(const CZandroDPt& vs, const CZandroDPt& ve, bool cw)
{
    auto clear = [](const CZandroDPt& v) { return std::fabs(v.x) > 1.0 && std::fabs(v.y) > 1.0; };
    if (!clear(vs) || !clear(ve) || (vs.x > 0.0) != (ve.x > 0.0) || (vs.y > 0.0) != (ve.y > 0.0))
        return false;
    const CZandroDPt& a = cw ? ve : vs;
    const CZandroDPt& b = cw ? vs : ve;
    return a.x * b.y - a.y * b.x > 1.0 + 1e-9 * (a.x * a.x + a.y * a.y + b.x * b.x + b.y * b.y);
}

// Removes a node from the graph: through its leaf, or freed when it is in none.
void DestroyNode(CZandroNode* n)
{
    if (!n)
        return;
    if (CZandroNodeLeaf* leaf = n->GetTreeNode())
        leaf->DeleteNode(n);
    else
        delete n;
}
}  // namespace

// ================================================================ construction

CZandroEdge::CZandroEdge() = default;

void CZandroEdge::Attach()
{
    if (!m_pStart || !m_pEnd)
        ZandroFail();
    ReCalcBBox();
    m_pStart->AddEdgeToStart(this);
    m_pEnd->AddEdgeToEnd(this);
}

CZandroEdge::CZandroEdge(CZandroNode* start, CZandroNode* end) : m_pStart(start), m_pEnd(end), m_nCount(0) { Attach(); }

CZandroEdge::CZandroEdge(CZandroNode* a, CZandroNode* b, bool reverse)
    : m_pStart(reverse ? b : a), m_pEnd(reverse ? a : b), m_nCount(1)
{
    Attach();
}

CZandroEdge::CZandroEdge(CZandroNode* start, CZandroNode* end, const CZandroDPt& centre, bool isArc, bool cw)
    : m_pStart(start), m_pEnd(end), m_nCount(1), m_bCW(cw)
{
    if (!m_pStart || !m_pEnd)
        ZandroFail();
    SetCentre(centre, isArc);
    ValidateEdge(0.0);
    Attach();
}

CZandroEdge::CZandroEdge(const CZandroEdge* src, CZandroNode* start, CZandroNode* end, double radius)
    : m_pStart(start), m_pEnd(end)
{
    if (!src || !m_pStart || !m_pEnd)
        ZandroFail();
    CopyCircle(*src);
    m_bCW = src->m_bCW;
    m_bMark = src->m_bMark;
    m_bOrder = src->m_bOrder;
    m_bSplit = src->m_bSplit;
    m_nCount = src->m_nCount;
    m_nRegion = src->m_nRegion;
    ValidateEdge(radius);
    Attach();
}

CZandroEdge::CZandroEdge(const CZandroPEdge* src, CZandroNode* a, CZandroNode* b, bool reverse)
    : m_pStart(reverse ? b : a), m_pEnd(reverse ? a : b), m_nCount(1)
{
    if (!src || !m_pStart || !m_pEnd)
        ZandroFail();
    if (src->IsArc()) {
        SetCentre(CZandroDPt(*src->GetCenter()), true);
        m_bCW = reverse ? !src->IsCW() : src->IsCW();
        ValidateEdge(src->GetRadius());
    }
    Attach();
}

CZandroPt CZandroEdge::GetStartPEPt() const { return m_pStart ? m_pStart->GetPEPt() : CZandroPt(); }
CZandroPt CZandroEdge::GetEndPEPt() const { return m_pEnd ? m_pEnd->GetPEPt() : CZandroPt(); }

void CZandroEdge::TransferSettings(const CZandroEdge* other)
{
    if (!other)
        return;
    if (other->m_bMark)
        m_bMark = true;
    if (other->m_bSplit)
        m_bSplit = true;
}

bool CZandroEdge::operator==(const CZandroEdge& o) const
{
    if (m_pStart != o.m_pStart || m_pEnd != o.m_pEnd || m_bArc != o.m_bArc)
        return false;
    return !m_bArc || (m_bCW == o.m_bCW && GetCenterPt() == o.GetCenterPt());
}

XOR_Edge CZandroEdge::IsXORResult() const
{
    if (m_nCount == 1 && m_nRegion == 0)
        return XOR_KEEP;
    if (m_nCount == 1 && m_nRegion == 1)
        return XOR_REVERSE;
    return XOR_NONE;
}

bool CZandroEdge::IsSplitResult() const
{
    const long long left = (long long)m_nRegion + m_nCount;
    return (m_bSplit && m_nRegion > 0) || (m_nRegion <= 0 && left > 0) || (m_nRegion < 0 && left == 0);
}

// ================================================================ boxes and arc validation

void CZandroEdge::ReCalcBBox()
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    if (m_pStart == m_pEnd) {
        const double r = m_bArc ? m_pArc->radius : 0.0;
        const CZandroDPt c = m_bArc ? m_pArc->centre : s;
        m_Box = CZandroRect(ZTrunc(c.x - r - 0.5), ZTrunc(c.y - r - 0.5), ZTrunc(c.x + r + 0.5), ZTrunc(c.y + r + 0.5));
    } else if (m_bArc && !InOneQuadrant(s - m_pArc->centre, e - m_pArc->centre, m_bCW)) {
        m_Box.SetBBox(s, m_pArc->centre, e, m_pArc->radius, m_bCW);
    } else if (std::fabs(s.x) < 1e9 && std::fabs(s.y) < 1e9 && std::fabs(e.x) < 1e9 && std::fabs(e.y) < 1e9) {
        // The ends' box as SetBBox makes it, where nothing can saturate.
        m_Box = CZandroRect((int)(std::min(s.x, e.x) - 1.0), (int)(std::min(s.y, e.y) - 1.0),
                            (int)(std::max(s.x, e.x) + 1.0), (int)(std::max(s.y, e.y) + 1.0));
    } else {
        m_Box.SetBBox(s, e);
    }
    if (m_pTreeNode)
        m_pTreeNode->RefreshBox(this);
}

void CZandroEdge::MakeLine()
{
    // The line keeps the centre's x, which GetLastRegion reads.
    if (m_bArc) {
        const double x = m_pArc->centre.x;
        delete m_pArc;
        m_dLineX = x;
    }
    m_bArc = false;
    m_bCW = false;
}

void CZandroEdge::SetCentre(const CZandroDPt& c, bool isArc)
{
    if (isArc) {
        if (!m_bArc)
            m_pArc = new CZandroArcCircle;
        m_pArc->centre = c;
    } else {
        if (m_bArc)
            delete m_pArc;
        m_dLineX = c.x;
    }
    m_bArc = isArc;
}

void CZandroEdge::CopyCircle(const CZandroEdge& o)
{
    if (o.m_bArc) {
        if (!m_bArc)
            m_pArc = new CZandroArcCircle;
        *m_pArc = *o.m_pArc;
        m_bArc = true;
    } else {
        SetCentre(CZandroDPt(o.m_dLineX, 0.0), false);
    }
}

// Every field as assigning copies it; the list entry and the queued flag stay the fresh ones.
CZandroEdge::CZandroEdge(const CZandroEdge& o) { *this = o; }

CZandroEdge& CZandroEdge::operator=(const CZandroEdge& o)
{
    if (this == &o)
        return *this;
    m_Entries[0] = o.m_Entries[0];
    m_Entries[1] = o.m_Entries[1];
    m_ListEntry = o.m_ListEntry;
    m_pStart = o.m_pStart;
    m_pEnd = o.m_pEnd;
    m_nCount = o.m_nCount;
    m_nRegion = o.m_nRegion;
    m_bCW = o.m_bCW;
    m_bMark = o.m_bMark;
    m_bOrder = o.m_bOrder;
    m_bSplit = o.m_bSplit;
    m_Queued = o.m_Queued;
    m_nStartAt = o.m_nStartAt;
    m_nEndAt = o.m_nEndAt;
    m_pTreeNode = o.m_pTreeNode;
    m_Box = o.m_Box;
    m_nIndexId = o.m_nIndexId;
    m_nQueueAt = o.m_nQueueAt;
    CopyCircle(o);
    return *this;
}

CZandroEdge::~CZandroEdge()
{
    if (m_bArc)
        delete m_pArc;
}

void CZandroEdge::ValidateEdge(double radius)
{
    if (!m_bArc)
        return;
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    const double r1 = m_pArc->centre.DDist(s), r2 = m_pArc->centre.DDist(e), chord = s.DDist(e);
    if (ZandroAboutLE(r1, 10.0) || ZandroAboutLE(r2, 10.0) || chord < 30.0 - kZandroEps ||
        r1 + r2 < 30.0 - kZandroEps || !std::isfinite(r1 + r2)) {
        MakeLine();
        return;
    }
    // The ends' radii change only when the centre is found again.
    double d1 = r1, d2 = r2;
    if (std::fabs(r1 - r2) > 1.0) {
        if (!ReCalcCtr(r1, r2, radius)) {
            MakeLine();
            return;
        }
        d1 = m_pArc->centre.DDist(s);
        d2 = m_pArc->centre.DDist(e);
    }
    if (FlatArc(s, m_pArc->centre, e, m_bCW, 10, d1, d2)) {
        MakeLine();
        return;
    }
    m_pArc->radius = std::max(d1, d2);
    m_pArc->inner = std::min(d1, d2);
}

bool CZandroEdge::ReCalcCtr(double r1, double r2, double radius)
{
    return std::fabs(radius) <= kZandroEps ? CalcCtr(r1, r2) : CalcCtr(radius);
}

bool CZandroEdge::CalcCtr(double r1, double r2)
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    const double r = (r1 + r2) / 2.0;
    if (std::fabs(s.DDist(e) - 2.0 * r) < 2.0) {
        m_pArc->centre = SegMidPt(s, e);
        return true;
    }
    CZandroDPt p1, p2;
    const int n = CircXCirc(s, r, e, r, p1, p2);
    if (n == 1) {
        m_pArc->centre = p1;
        return true;
    }
    if (n == 2) {
        m_pArc->centre = p1.DDist(m_pArc->centre) < p2.DDist(m_pArc->centre) ? p1 : p2;
        return true;
    }
    return false;
}

bool CZandroEdge::CalcCtr(double radius)
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    const CZandroDPt P = ProjEndPt(m_pArc->centre, s, radius - m_pArc->centre.DDist(s));
    const double sweep = s.Sweep(m_pArc->centre, e, m_bCW);
    const CZandroPt M = CZandroPt(P).Rotate(CZandroPt(m_pArc->centre), sweep / 2.0, m_bCW);
    CZandroDPt c;
    double r;
    bool cw;
    if (!Arc3Pt(s, CZandroDPt(M), e, c, r, cw))
        return false;
    m_pArc->centre = c;
    return cw == m_bCW;
}

// ================================================================ geometry

double CZandroEdge::Length() const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    if (!m_bArc)
        return s.DDist(e);
    return GetRadius() * s.RadianSweep(GetCenterPt(), e, m_bCW);
}

double CZandroEdge::DistSt2End() const { return m_pStart->GetPt().DDist(m_pEnd->GetPt()); }

CZandroDPt CZandroEdge::MidPt() const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    return m_bArc ? ArcMidPt(s, GetCenterPt(), e, m_bCW) : SegMidPt(s, e);
}

CZandroDPt CZandroEdge::GetPointDistFromSt(double d) const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    if (m_bArc && GetRadius() > 0.0)
        return s.RadianRotate(GetCenterPt(), d / GetRadius(), m_bCW);
    return ProjEndPt(e, s, -d);
}

CZandroDPt CZandroEdge::GetPointDistFromEnd(double d) const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    if (m_bArc && GetRadius() > 0.0)
        return e.RadianRotate(GetCenterPt(), d / GetRadius(), !m_bCW);
    return ProjEndPt(s, e, -d);
}

double CZandroEdge::DDist(const CZandroDPt& p, CZandroDPt& closest) const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    if (m_bArc)
        return PtDDArc(p, s, GetCenterPt(), e, GetRadius(), m_bCW, closest);
    return PtDDSeg(p, s, e, closest);
}

double CZandroEdge::DDist(const CZandroEdge& o, CZandroDPt& p1, CZandroDPt& p2) const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    const CZandroDPt os = o.m_pStart->GetPt(), oe = o.m_pEnd->GetPt();
    if (!m_bArc && !o.m_bArc)
        return SegDDSeg(s, e, os, oe, p1, p2);
    if (!m_bArc)
        return SegDDArc(s, e, os, o.GetCenterPt(), oe, o.GetRadius(), o.m_bCW, p1, p2);
    if (!o.m_bArc)
        return SegDDArc(os, oe, s, GetCenterPt(), e, GetRadius(), m_bCW, p2, p1);
    return ArcDDArc(s, GetCenterPt(), e, GetRadius(), m_bCW, os, o.GetCenterPt(), oe, o.GetRadius(), o.m_bCW, p1, p2);
}

bool CZandroEdge::InTol(const CZandroDPt& p) const
{
    CZandroDPt c;
    if (m_bArc) {
        const double d = p.DDist(GetCenterPt());
        if (d < GetMinRadius() - 10.0 - kZandroEps || d > GetRadius() + 10.0 + kZandroEps)
            return false;
    }
    return DDist(p, c) <= 10.0;
}

bool CZandroEdge::IsSweepGr180() const
{
    if (!m_bArc)
        return false;
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    const Zandro_SIDE side = ::Side(e - s, GetCenterPt() - s);
    if (side == Zandro_ON)
        return false;
    return m_bCW ? side == Zandro_LEFT : side == Zandro_RIGHT;
}

const CZandroEdge* CZandroEdge::Left(const CZandroEdge* other) const
{
    if (other &&
        (other->m_Box.minX < m_Box.minX || (other->m_Box.minX == m_Box.minX && other->m_Box.minY < m_Box.minY)))
        return other;
    return this;
}

bool CZandroEdge::CloserLeftPt(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c)
{
    return c.x - 10.0 > a.x && a.x > b.x;
}

bool CZandroEdge::IsClosestEdgeToLeft(CZandroDPt& probe, const CZandroDPt& point) const
{
    if (!m_Box.SegX(probe, point))
        return false;
    const CZandroPt a(probe), b(point), s = GetStartPEPt(), e = GetEndPEPt();
    CZandroPt x1, x2;
    int n;
    if (m_bArc)
        n = SegXArc(a, b, s, CZandroPt(GetCenterPt()), e, GetRadius(), m_bCW, x1, x2);
    else
        n = SegXSeg(a, b, s, e, x1, x2);
    if (n == 0)
        return false;
    double x = x1.x;
    if (n >= 2 && x2.x < point.x - 10.0)
        x = std::max<double>(x1.x, x2.x);
    if (CloserLeftPt(CZandroDPt(x, point.y), probe, point)) {
        probe.x = x;
        return true;
    }
    return false;
}

double CZandroEdge::StartAngle() const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    if (!m_bArc)
        return (e - s).Angle();
    return NormalizeAngle((s - GetCenterPt()).Angle() + (m_bCW ? -90.0 : 90.0));
}

double CZandroEdge::EndAngle() const
{
    const CZandroDPt s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    if (!m_bArc)
        return (s - e).Angle();
    // Leaving the end backwards turns the other way.
    return NormalizeAngle((e - GetCenterPt()).Angle() + (m_bCW ? 90.0 : -90.0));
}

CZandroNode* CZandroEdge::GetLeftNode(CZandroEdgeTree* tree)
{
    CZandroNode* n = m_pStart->LeftMost(m_pEnd);
    if (!m_bArc)
        return n;
    if (m_Box.minX == ZTrunc(n->x - 1.0))
        return n;
    CZandroNodeTree* nodes = tree ? tree->GetRoot()->GetNodeTree() : m_pStart->GetTreeRoot();
    if (!nodes)
        return n;
    CZandroNode* m = nodes->FindOrCreateTol(CZandroDPt(GetCenterPt().x - GetRadius(), GetCenterPt().y));
    if (!m)
        return n;
    if (m == m_pStart || m == m_pEnd)
        return m;
    LN* entry = m_pTreeNode ? m_pTreeNode->Remove(this) : nullptr;
    CZandroEdge* piece = DoSplit(m);
    CZandroEdgeTree* into = tree ? tree : nullptr;
    if (into) {
        into->Add(piece);
        if (entry)
            into->AddNode(entry);
        else
            into->Add(this);
    } else if (entry && !HoldsListEntry(entry)) {
        delete entry;
    }
    m_pStart->OrderEdges();
    m_pEnd->OrderEdges();
    return m;
}

// ================================================================ duplicates

namespace {
// Whether an arc's midpoint comes out finite without working it out: with its ends and centre
// under 1e300 every step of ArcMidPt (differences, angles, a rotation, the centre added back)
// stays under 1e301.
bool MidPtSurelyFinite(const CZandroEdge& a)
{
    constexpr double kBig = 1e300;
    const CZandroDPt& c = a.GetCenterPt();
    const CZandroNode* s = a.GetStart();
    const CZandroNode* e = a.GetEnd();
    return std::fabs(c.x) < kBig && std::fabs(c.y) < kBig && std::fabs(s->x) < kBig && std::fabs(s->y) < kBig &&
           std::fabs(e->x) < kBig && std::fabs(e->y) < kBig;
}

// Whether the midpoints of a and b, two edges between the same nodes (reversed: b runs the other
// way), lie within 10. Arcs about bit-equal centres turning the same way round work their
// midpoints out of the same numbers, so one midpoint tells: distance 0 when it is finite.
bool MidPtsWithin10(const CZandroEdge& a, const CZandroEdge& b, bool reversed)
{
    const bool sameArc = a.IsArc() && b.IsArc() && a.IsCW() == (b.IsCW() != reversed) &&
                         std::memcmp(&a.GetCenterPt(), &b.GetCenterPt(), sizeof(CZandroDPt)) == 0;
    if (sameArc && MidPtSurelyFinite(a))
        return true;
    const CZandroDPt ma = a.MidPt();
    if (sameArc && std::isfinite(ma.x) && std::isfinite(ma.y))
        return true;
    return ZandroAboutLE(ma.DDist(b.MidPt()), 10.0);
}
}  // namespace

bool CZandroEdge::IsDup(const CZandroEdge* e) const
{
    return e && e != this && e->m_pStart == m_pStart && e->m_pEnd == m_pEnd && MidPtsWithin10(*this, *e, false);
}

bool CZandroEdge::IsRevDup(const CZandroEdge* e) const
{
    return e && e != this && e->m_pStart == m_pEnd && e->m_pEnd == m_pStart && MidPtsWithin10(*this, *e, true);
}

CZandroEdge* CZandroEdge::FindDup(bool& reversed) const
{
    reversed = false;
    // IsDup and IsRevDup of each other edge at the start, their node tests first.
    LN* const head = m_pStart->GetFirstEdgeLN();
    if (!head)
        return nullptr;
    LN* ln = head;
    do {
        CZandroEdge* g = ln->Obj();
        ln = ln->Next();
        if (!g || g == this)
            continue;
        if (g->m_pStart == m_pStart) {
            if (g->m_pEnd == m_pEnd && MidPtsWithin10(*this, *g, false))
                return g;
        } else if (g->m_pStart == m_pEnd && g->m_pEnd == m_pStart && MidPtsWithin10(*this, *g, true)) {
            reversed = true;
            return g;
        }
    } while (ln != head);
    return nullptr;
}

// ================================================================ splitting

CZandroEdge* CZandroEdge::DoSplit(CZandroNode* n)
{
    const double radius = GetRadius();
    CZandroNode* oldEnd = m_pEnd;
    CZandroEdge* piece = new CZandroEdge(this, n, oldEnd, radius);
    oldEnd->RemoveEdgeLN(GetEndEdgeLN());
    m_pEnd = n;
    n->AddEdgeToEnd(GetEndEdgeLN());
    ValidateEdge(radius);
    ReCalcBBox();
    m_pStart->ClearOrdered();
    return piece;
}

void CZandroEdge::Split(CZandroNode* n, CZandroEdge** piece)
{
    if (piece)
        *piece = ValidSplitNode(n) ? DoSplit(n) : nullptr;
}

double CZandroEdge::Position(const CZandroNode* n) const
{
    const CZandroDPt s = m_pStart->GetPt();
    if (m_bArc)
        return s.Sweep(GetCenterPt(), n->GetPt(), m_bCW);
    return s.DDist(n->GetPt());
}

bool CZandroEdge::Before(const CZandroNode* a, const CZandroNode* b) const
{
    if (!a)
        return false;
    if (!b)
        return true;
    double pa = Position(a), pb = Position(b);
    if (m_bArc) {
        if (pa > 359.0 && pb < 359.0)
            pa = 0.0;
        else if (pb > 359.0)
            pb = 0.0;
    }
    return pb > pa;
}

void CZandroEdge::OrderNodes(int n, CZandroNode* nodes[]) const
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (!Before(nodes[i], nodes[j]))
                std::swap(nodes[i], nodes[j]);
}

bool CZandroEdge::Split(int n, CZandroNode* const nodes[], CZandroEdge* pieces[])
{
    if (n < 1)
        return false;
    CZandroEdge* cut = this;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        CZandroNode* node = nodes[i];
        if (!node || node == cut->m_pStart || node == cut->m_pEnd)
            continue;
        cut = cut->DoSplit(node);
        pieces[k++] = cut;
    }
    return k > 0;
}

bool CZandroEdge::OrderAndSplit(int n, CZandroNode* const nodes[], CZandroEdge* pieces[])
{
    CZandroNode* sorted[8] = {};
    n = std::clamp(n, 0, 8);
    int given = 0;
    for (int i = 0; i < n; ++i)
        if ((sorted[i] = nodes[i]) != nullptr)
            ++given;
    if (given == 0)
        return false;
    // One node needs no order (most cuts): sorting it among the empty slots cost as much as the cut.
    if (given == 1) {
        for (int i = 0; i < n; ++i)
            if (sorted[i])
                return Split(1, &sorted[i], pieces);
    }
    OrderNodes(n, sorted);
    return Split(n, sorted, pieces);
}

CZandroEdge* CZandroEdge::SplitAtMidPt(CZandroNodeTree* tree)
{
    if (!tree)
        return nullptr;
    CZandroNode* m = tree->FindOrCreateTol(MidPt());
    return ValidSplitNode(m) ? DoSplit(m) : nullptr;
}

// ================================================================ moving ends

void CZandroEdge::ResetStart(CZandroNode* n, double radius)
{
    if (!n || n == m_pStart)
        return;
    m_pStart->RemoveEdgeLN(GetStartEdgeLN());
    m_pStart = n;
    n->AddEdgeToStart(GetStartEdgeLN());
    ValidateEdge(radius);
    ReCalcBBox();
    m_pEnd->ClearOrdered();
}

void CZandroEdge::ResetEnd(CZandroNode* n, double radius)
{
    if (!n || n == m_pEnd)
        return;
    m_pEnd->RemoveEdgeLN(GetEndEdgeLN());
    m_pEnd = n;
    n->AddEdgeToEnd(GetEndEdgeLN());
    ValidateEdge(radius);
    ReCalcBBox();
    m_pStart->ClearOrdered();
}

void CZandroEdge::ResetNode(CZandroNode* old, CZandroNode* n, double radius)
{
    if (old == m_pStart)
        ResetStart(n, radius);
    else
        ResetEnd(n, radius);
}

void CZandroEdge::ReverseDir()
{
    std::swap(m_pStart, m_pEnd);
    std::swap(m_nStartAt, m_nEndAt);
    if (m_bArc)
        m_bCW = !m_bCW;
}

void CZandroEdge::ResetArc()
{
    SetCentre(CZandroDPt(0.0, 0.0), false);
    m_bCW = false;
    ReCalcBBox();
}

// ================================================================ removal

void CZandroEdge::RemoveFromNodes()
{
    // The edge's own entries wait off their rings for the edge to join again.
    if (LN* ln = GetStartEdgeLN()) {
        if (m_pStart)
            m_pStart->RemoveEdgeLN(ln);
        m_nStartAt = kOffRing;
    }
    if (LN* ln = GetEndEdgeLN()) {
        if (m_pEnd)
            m_pEnd->RemoveEdgeLN(ln);
        m_nEndAt = kOffRing;
    }
}

void CZandroEdge::DeletingEdge(CZandroNodeTree*)
{
    RemoveFromNodes();
    CZandroNode* s = m_pStart;
    CZandroNode* e = m_pEnd;
    if (s && s->HasNoEdges())
        DestroyNode(s);
    if (e && e != s && e->HasNoEdges())
        DestroyNode(e);
    m_pStart = m_pEnd = nullptr;
}

CZandroEdge::LN* CZandroEdge::Remove() { return m_pTreeNode ? m_pTreeNode->Remove(this) : nullptr; }

void CZandroEdge::SafeDelete()
{
    if (m_pTreeNode) {
        // A queued edge is on no tree node's list.
        LN* entry = m_Queued.on ? nullptr : m_pTreeNode->Remove(this);
        if (!entry && !m_Queued.on)
            entry = m_pTreeNode->FindAndRemove(this);
        if (!entry)
            m_pTreeNode->DeleteEdge(this);
        else if (!HoldsListEntry(entry))
            delete entry;
        m_pTreeNode = nullptr;
    }
    RemoveFromNodes();
    delete this;
}

bool CZandroEdge::SplitSafeDelete()
{
    if (!m_bSplit || m_pStart->NumEdges() <= 1 || m_pEnd->NumEdges() <= 1) {
        SafeDelete();
        return true;
    }
    // The other edges at the start must all leave it or all enter it.
    int leave = 0, enter = 0;
    const auto& rs = m_pStart->GetEdgeList();
    for (LN* ln = rs.GetStart(); ln; ln = rs.GetNext(ln)) {
        CZandroEdge* g = ln->Obj();
        if (!g || g == this)
            continue;
        if (g->m_nCount == 0)
            return false;
        if (g->m_pStart == m_pStart)
            ++leave;
        else
            ++enter;
    }
    if (leave && enter)
        return false;
    const bool allLeave = enter == 0;
    const auto& re = m_pEnd->GetEdgeList();
    for (LN* ln = re.GetStart(); ln; ln = re.GetNext(ln)) {
        CZandroEdge* g = ln->Obj();
        if (!g || g == this)
            continue;
        if (g->m_nCount == 0)
            return false;
        const bool leaves = g->m_pStart == m_pEnd;
        if (leaves != allLeave)
            return false;
    }
    SafeDelete();
    return true;
}

// ================================================================ order around a node

bool CZandroEdge::IsAtZero(const CZandroNode* n, const CZandroNode* far)
{
    return std::fabs(far->y - n->y) <= 2.0 && far->x > n->x;
}

namespace {
double RawAngle(const CZandroNode* n, const CZandroNode* far)
{
    const double dy = far->y - n->y, dx = far->x - n->x;
    // Along +x atan2 gives a zero of dy's sign, which the scaling below keeps.
    if (dy == 0.0 && dx > 0.0)
        return dy;
    double a = std::atan2(dy, dx) * 180.0 / kZandroPi;
    if (a < 0.0)
        a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

// True when p lies more than 5 from the segment from n to q (n itself when p is over 90
// degrees from q), all three within the int range: PtDDSeg on the rounded points, which
// rounds its closest point too, is then at most 2.13 off and so over 2. p and q are taken
// relative to n.
bool FarFromSegment(const CZandroNode* n, double px, double py, double qx, double qy)
{
    constexpr double kIn = 2.0e9;
    if (!(std::fabs(n->x) < kIn && std::fabs(n->y) < kIn && std::fabs(n->x + px) < kIn &&
          std::fabs(n->y + py) < kIn && std::fabs(n->x + qx) < kIn && std::fabs(n->y + qy) < kIn))
        return false;
    if (px * qx + py * qy <= 0.0)
        return px * px + py * py > 25.0;
    const double cross = px * qy - py * qx;
    return cross * cross > 25.0 * (qx * qx + qy * qy);
}
}  // namespace

bool CZandroEdge::OnOneRay(const CZandroDPt& n, const CZandroDPt& far1, const CZandroDPt& far2)
{
    const bool f2Farther = n.DDist(far2) > n.DDist(far1);
    const CZandroPt nearP(f2Farther ? far1 : far2), otherP(f2Farther ? far2 : far1), nP(n);
    CZandroPt cl;
    return PtDDSeg(nearP, nP, otherP, cl) <= 2.0;
}

bool CZandroEdge::OrderByDirection(CZandroEdge* other, double a1, double a2, const CZandroDPt& n,
                                   const CZandroDPt& far1, const CZandroDPt& far2, bool& collinear)
{
    if (!m_bArc || !other->m_bArc)
        return false;
    if (std::fabs(a1 - a2) < 0.1) {
        collinear = false;
        return true;
    }
    collinear = true;
    return OnOneRay(n, far1, far2);
}

bool CZandroEdge::IsBeforeFull(CZandroEdge* other, CZandroNode* n)
{
    CZandroEdge* A = this;
    CZandroEdge* B = other;
    CZandroNode* F1 = A->GetOppositeNode(n);
    CZandroNode* F2 = B->GetOppositeNode(n);
    const bool acw = A->IsCW(n), bcw = B->IsCW(n);
    if (F1 == F2) {
        if (!A->m_bArc && !B->m_bArc)
            return false;
        if (!A->m_bArc)
            return IsAtZero(n, F1) ? true : bcw;
        if (!B->m_bArc)
            return IsAtZero(n, F1) ? false : !acw;
        if (!acw && !bcw)
            return B->GetRadius() < A->GetRadius();
        if (acw && bcw)
            return A->GetRadius() < B->GetRadius();
        // Arcs of a lens: the one leaving clockwise starts counter-clockwise of the chord,
        // except across the +x axis, where the counter-clockwise one wraps to the end.
        return IsAtZero(n, F1) ? acw : !acw;
    }
    bool less = false, close = false;
    if (QuickOrder(F1->x - n->x, F1->y - n->y, F2->x - n->x, F2->y - n->y, less, close)) {
        // What the angles below decide, for thousandths apart and neither at zero.
        if (!A->m_bArc || !B->m_bArc)
            return less;
        if (close)
            return acw != bcw ? !acw : less;
        // Each far end far from the other's ray: OnOneRay is false whichever is nearer.
        const double dx1 = F1->x - n->x, dy1 = F1->y - n->y, dx2 = F2->x - n->x, dy2 = F2->y - n->y;
        if ((FarFromSegment(n, dx1, dy1, dx2, dy2) && FarFromSegment(n, dx2, dy2, dx1, dy1)) ||
            !OnOneRay(n->GetPt(), F1->GetPt(), F2->GetPt()))
            return less;
        if (!(n->DDist(F1->GetPt()) > n->DDist(F2->GetPt())))
            return bcw;
        return !acw;
    }
    const double a1 = RawAngle(n, F1), a2 = RawAngle(n, F2);
    auto key = [&](CZandroEdge* e, CZandroNode* f, double a, bool cw) {
        int k = IsAtZero(n, f) ? 0 : ZRound(a * 1000.0);
        if (k == 0 && e->m_bArc && !cw)
            k = 360000;
        return k;
    };
    const int k1 = key(A, F1, a1, acw), k2 = key(B, F2, a2, bcw);
    if (k1 == k2) {
        if (!A->m_bArc && !B->m_bArc) {
            if (k1 != 0)
                return a1 < a2;
            if ((a1 < 1.0) != (a2 < 1.0))
                return a2 < 1.0;
            return a1 < a2;
        }
        if (A->m_bArc && B->m_bArc)
            return acw == bcw ? a1 < a2 : !acw;
        if (IsAtZero(n, F1))
            return !A->m_bArc;
        return !A->m_bArc ? bcw : !acw;
    }
    bool collinear = false;
    if (!A->OrderByDirection(B, a1, a2, n->GetPt(), F1->GetPt(), F2->GetPt(), collinear))
        return k1 < k2;
    if (k1 == 360000)
        return false;
    if (k2 == 360000 || k1 == 0)
        return true;
    if (k2 == 0)
        return false;
    if (!collinear) {
        if (acw != bcw)
            return !acw;
        return k1 < k2;
    }
    if (!(n->DDist(F1->GetPt()) > n->DDist(F2->GetPt())))
        return bcw;
    return !acw;
}

// The plain pairs first, as the whole rule answers them, with its own tests: far ends apart and
// b's far end inside the circle, either within 2 of it and refused by the chord test, or over 5
// off the segment from n to a's far end, that end off the axes through n (Side's special cases):
// the side of a's chord b's far end lies on tells.
bool CZandroEdge::ContainsFull(CZandroEdge* other, CZandroNode* n, double d)
{
    const CZandroNode* F1 = GetOppositeNode(n);
    const CZandroNode* F2 = other->GetOppositeNode(n);
    const CZandroDPt f2 = F2->GetPt();
    if (std::fabs(d - GetRadius()) <= 2.0) {
        const double c = m_pStart->GetPt().DDist(m_pEnd->GetPt());
        if (c <= f2.DDist(n->GetPt()) || c <= f2.DDist(F1->GetPt()))
            return false;
    } else {
        const double px = F2->x - n->x, py = F2->y - n->y, qx = F1->x - n->x, qy = F1->y - n->y;
        if (std::fabs(qx) > kZandroEps && std::fabs(qy) > kZandroEps && FarFromSegment(n, px, py, qx, qy)) {
            const double c = qx * py - qy * px;
            if (std::fabs(c) > kZandroEps)
                return (c > 0.0) == IsCW(n);
        }
    }
    return ContainsRule(other, n);
}

bool CZandroEdge::ContainsRule(CZandroEdge* other, CZandroNode* n)
{
    CZandroEdge* A = this;
    CZandroEdge* B = other;
    if (!A->m_bArc || !B)
        return false;
    CZandroNode* F1 = A->GetOppositeNode(n);
    CZandroNode* F2 = B->GetOppositeNode(n);
    const double r1 = A->GetRadius(), r2 = B->GetRadius();
    if (F1 == F2) {
        if (!B->m_bArc || A->IsCW(n) != B->IsCW(n))
            return false;
        if (std::fabs(r1 - r2) >= 10.0)
            return r1 < r2;
        const CZandroPt chordMid(SegMidPt(A->m_pStart->GetPt(), A->m_pEnd->GetPt()));
        const CZandroPt midA(A->MidPt()), midB(B->MidPt());
        return midA.DDistSq(chordMid) > midB.DDistSq(chordMid);
    }
    const double d = F2->GetPt().DDist(A->GetCenterPt());
    if (!(d < r1))
        return false;
    if (std::fabs(d - r1) <= 2.0) {
        const double c = A->m_pStart->GetPt().DDist(A->m_pEnd->GetPt());
        if (c <= F2->GetPt().DDist(n->GetPt()) || c <= F2->GetPt().DDist(F1->GetPt()))
            return false;
    }
    CZandroPt cl;
    if (FarFromSegment(n, F2->x - n->x, F2->y - n->y, F1->x - n->x, F1->y - n->y) ||
        PtDDSeg(F2->GetPEPt(), n->GetPEPt(), F1->GetPEPt(), cl) > 2.0) {
        const Zandro_SIDE s = ::Side(F1->GetPt() - n->GetPt(), F2->GetPt() - n->GetPt());
        if (s == Zandro_LEFT)
            return A->IsCW(n);
        if (s == Zandro_RIGHT)
            return !A->IsCW(n);
    }
    return ContainsEndOnChord(B, n, F1, F2);
}

bool CZandroEdge::ContainsEndOnChord(CZandroEdge* other, CZandroNode* n, CZandroNode* far1, CZandroNode* far2)
{
    if (other->m_bArc)
        return IsCW(n) == other->IsCW(n);
    if (far1->x > n->x + kZandroEps && std::fabs(far1->y - n->y) <= kZandroEps &&
        std::fabs(far2->y - n->y) <= kZandroEps)
        return IsCW(n);
    return true;
}

// ================================================================ intersection

int CZandroEdge::CrossPoints(const CZandroEdge& F, CZandroDPt& p1, CZandroDPt& p2) const
{
    const CZandroDPt es = m_pStart->GetPt(), ee = m_pEnd->GetPt();
    const CZandroDPt fs = F.m_pStart->GetPt(), fe = F.m_pEnd->GetPt();
    if (!m_bArc && !F.m_bArc)
        return SegXSeg(es, ee, fs, fe, p1, p2);
    if (!m_bArc)
        return SegXArc(es, ee, fs, F.GetCenterPt(), fe, F.GetRadius(), F.m_bCW, p1, p2);
    if (!F.m_bArc)
        return SegXArc(fs, fe, es, GetCenterPt(), ee, GetRadius(), m_bCW, p1, p2);
    return ArcXArc(es, GetCenterPt(), ee, GetRadius(), m_bCW, fs, F.GetCenterPt(), fe, F.GetRadius(), F.m_bCW, p1, p2);
}

CZandroNode* CZandroEdge::GetNode(const CZandroDPt& p, CZandroNode* a, CZandroNode* b, CZandroNode* c, CZandroNode* d,
                                  CZandroNodeTree* nodes)
{
    CZandroNode* cand[4] = {a, b, c, d};
    CZandroNode* best = nullptr;
    double bestD = 0.0;
    for (CZandroNode* n : cand) {
        if (!n)
            continue;
        const double dd = n->GetPt().DDistSq(p);
        if (!best || dd < bestD) {
            best = n;
            bestD = dd;
        }
    }
    if (best && std::fabs(best->x - p.x) <= 10.0 && std::fabs(best->y - p.y) <= 10.0)  // InTol, in line
        return best;
    if (!nodes)
        return nullptr;
    // The nearest end lies close to p: a search from its leaf finds what the root's would, and
    // makes a missing node where the root's would, without the walk down from the root.
    if (best && best->GetTreeNode() && best->GetTreeNode()->GetRootTree() == nodes)
        return nodes->FindOrCreateTolNear(p, best);
    return nodes->FindOrCreateTol(p);
}

namespace {
// Whether an arc's DDist(p) is over 10 + kZandroEps for certain, without the sweep test: PtDDArc gives
// the radius (p at the centre), p's ring distance (in the sweep) or the nearer end's distance,
// each worked out here as it works it out.
bool PlainlyOffArc(const CZandroDPt& p, const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r)
{
    constexpr double kOver = 10.0 + kZandroEps;
    return r > kOver && std::fabs(p.DDist(c) - r) > kOver && p.DDist(s) > kOver && p.DDist(e) > kOver;
}
}  // namespace

void CZandroEdge::ChkNodeIntersect(int& count, CZandroNode* n, CZandroNode* found[6])
{
    if (!n || n == m_pStart || n == m_pEnd)
        return;
    // The node rounded as GetPEPt rounds it: within the int range without ZRound's saturation.
    const double x = n->x, y = n->y;
    // In the fuzzy box: within 10 of the box, as the saturated box grown by 10 holds it.
    const CZandroPt q =
        std::fabs(x) < 2.0e9 && std::fabs(y) < 2.0e9 ? CZandroPt(ZRoundInRange(x), ZRoundInRange(y)) : n->GetPEPt();
    if (!m_Box.IsCloserThan(CZandroRect(q.x, q.y, q.x, q.y), 10))
        return;
    // DDist, its two cases in line.
    const CZandroDPt p = n->GetPt(), s = m_pStart->GetPt(), e = m_pEnd->GetPt();
    CZandroDPt c;
    if (m_bArc ? PlainlyOffArc(p, s, GetCenterPt(), e, GetRadius()) ||
                PtDDArc(p, s, GetCenterPt(), e, GetRadius(), m_bCW, c) > 10.0 + kZandroEps
               : PtDDSeg(p, s, e, c) > 10.0 + kZandroEps)
        return;
    int filled = 0;
    bool there = false;
    for (int i = 0; i < 6; ++i) {
        if (found[i]) {
            ++filled;
            there = there || found[i] == n;
        }
    }
    if (!there && filled < 6) {
        for (int i = 0; i < 6; ++i)
            if (!found[i]) {
                found[i] = n;
                ++filled;
                break;
            }
    }
    count = filled;
}

// ChkNodeIntersect's first tests, where they are cheap: most ends fail them. The node is tested
// unrounded against the fuzzy box widened by 1 (rounding moves it by half a unit at most, and a
// side at the end of the int range holds every rounded value past it), which lets through every
// node the rounded test passes; ChkNodeIntersect makes that test itself.
inline bool CZandroEdge::MayTouch(const CZandroEdge& e, const CZandroNode* n)
{
    if (!n || n == e.m_pStart || n == e.m_pEnd)
        return false;
    // The fuzzy box's sides unsaturated: a side saturated at the end of the range holds all.
    const CZandroRect& b = e.m_Box;
    const long long x0 = (long long)b.minX - 10, x1 = (long long)b.maxX + 10, y0 = (long long)b.minY - 10,
                    y1 = (long long)b.maxY + 10;
    const double x = n->GetPt().x, y = n->GetPt().y;
    return !((x < (double)x0 - 1.0 && x0 > INT_MIN) || (x > (double)x1 + 1.0 && x1 < INT_MAX) ||
             (y < (double)y0 - 1.0 && y0 > INT_MIN) || (y > (double)y1 + 1.0 && y1 < INT_MAX));
}

void CZandroEdge::ChkEndPtsIntersect(int& count, CZandroEdge& other, CZandroNode* found[6])
{
    if (MayTouch(*this, other.m_pStart))
        ChkNodeIntersect(count, other.m_pStart, found);
    if (MayTouch(*this, other.m_pEnd))
        ChkNodeIntersect(count, other.m_pEnd, found);
    if (MayTouch(other, m_pStart))
        other.ChkNodeIntersect(count, m_pStart, found);
    if (MayTouch(other, m_pEnd))
        other.ChkNodeIntersect(count, m_pEnd, found);
}

// The common node is an end of both and so is no candidate: only the far ends are tested, in
// ChkEndPtsIntersect's order.
void CZandroEdge::ChkFarEndsIntersect(int& count, CZandroEdge& other, const CZandroNode* s, CZandroNode* found[6])
{
    CZandroNode* const af = m_pStart == s ? m_pEnd : m_pStart;
    CZandroNode* const bf = other.m_pStart == s ? other.m_pEnd : other.m_pStart;
    if (MayTouch(*this, bf))
        ChkNodeIntersect(count, bf, found);
    if (MayTouch(other, af))
        other.ChkNodeIntersect(count, af, found);
}

namespace {
// The distances from c of the points of an edge lie within [lo, hi]: the arc's radius and its
// end points (which may sit a little off the circle), or a line's nearest and farthest point.
void RadialRange(const CZandroEdge& e, const CZandroDPt& c, double& lo, double& hi)
{
    const CZandroDPt s = e.GetStart()->GetPt(), en = e.GetEnd()->GetPt();
    const double ds = s.DDist(c), de = en.DDist(c);
    hi = std::max(ds, de);
    if (!e.IsArc()) {
        CZandroDPt q;
        lo = PtDDSeg(c, s, en, q);
        return;
    }
    const CZandroDPt& ec = e.GetCenterPt();
    const double r = e.GetRadius(), d = ec.DDist(c);
    lo = std::max(0.0, std::min({r, ds, de}) - d);
    hi = std::max(hi, std::max({r, ds, de}) + d);
}

// Two edges without a common node of which one is an arc lie in rings about the arc's centre
// that are far apart (as concentric circles do, whose boxes always overlap), so no test below can
// find them within the tolerance. Well beyond the tolerance of 10, so that rounding never decides.
bool RingsApart(const CZandroEdge& a, const CZandroEdge& b)
{
    const CZandroEdge& arc = b.IsArc() ? b : a;
    const CZandroEdge& other = b.IsArc() ? a : b;
    if (!arc.IsArc())
        return false;
    const CZandroDPt& c = arc.Circle().centre;
    // The other's start within 31 of the circle: the arc's range holds its radius and the
    // other's that start's distance, so neither lies kApart beyond the other.
    const double q = other.GetStart()->GetPt().DDistSq(c), r = arc.Circle().radius;
    if (q <= (r + 31.0) * (r + 31.0) && (r <= 31.0 || q >= (r - 31.0) * (r - 31.0)))
        return false;
    double lo1 = 0.0, hi1 = 0.0, lo2 = 0.0, hi2 = 0.0;
    RadialRange(arc, c, lo1, hi1);
    RadialRange(other, c, lo2, hi2);
    constexpr double kApart = 32.0;
    return lo2 - hi1 > kApart || lo1 - hi2 > kApart;
}

bool HaveCommonNode(const CZandroEdge& a, const CZandroEdge& b)
{
    const CZandroNode *as = a.GetStart(), *ae = a.GetEnd();
    return as == b.GetStart() || as == b.GetEnd() || ae == b.GetStart() || ae == b.GetEnd();
}

// Edges with a node in common both reach that node's distance from the centre, so their ranges
// meet (a line's nearest point lies no farther than its end).
bool RadiallyApart(const CZandroEdge& a, const CZandroEdge& b) { return !HaveCommonNode(a, b) && RingsApart(a, b); }

// Whatever Intersect finds for a line and another edge (a crossing, an end within 10, a gap under
// 10, judged on boxes widened by up to 2.5 and points up to 1 off a circle), the two come within
// 15 of each other; a line parted from the other edge by over three times that leaves it nothing.
constexpr double kSurelyApart = 48.0;

// A ring sector that holds an arc's points: radii lo to hi about its centre c, directions
// anticlockwise from the unit vector a to the unit vector b (over half a turn when wide), or all
// directions when full. Bounds taken on it hold for the arc whatever the rounding of its sweep
// tests, which put no point more than a hair off it.
struct ArcSector {
    CZandroDPt c, a, b;
    double lo = 0.0, hi = 0.0;
    bool wide = false, full = false;
};

// The arc's sector, its radius and its ends' distances from the centre giving the radii. Ends
// within 1 of each other take the whole ring, which holds the sector whichever way the sweep runs.
bool SectorOf(const CZandroEdge& arc, ArcSector& k)
{
    k.c = arc.Circle().centre;
    const CZandroDPt vs = arc.GetStart()->GetPt() - k.c, ve = arc.GetEnd()->GetPt() - k.c;
    const double ds = vs.DDist(), de = ve.DDist(), r = arc.Circle().radius;
    if (!(ds > 1.0 && de > 1.0))
        return false;
    k.lo = std::min({r, ds, de});
    k.hi = std::max({r, ds, de});
    const CZandroDPt& p = arc.IsCW() ? ve : vs;
    const CZandroDPt& q = arc.IsCW() ? vs : ve;
    const double dp = arc.IsCW() ? de : ds, dq = arc.IsCW() ? ds : de;
    k.a = CZandroDPt(p.x / dp, p.y / dp);
    k.b = CZandroDPt(q.x / dq, q.y / dq);
    k.full = vs.DDistSq(ve) < 1.0;
    k.wide = k.a.x * k.b.y - k.a.y * k.b.x < 0.0;
    return true;
}

// Whether the direction whose cross products with the sector's end directions are ca (a x w)
// and cb (w x b) lies in the sweep.
inline bool InSector(const ArcSector& k, double ca, double cb)
{
    return k.full || (k.wide ? (ca >= 0.0 || cb >= 0.0) : (ca >= 0.0 && cb >= 0.0));
}

// m, the most w.u reaches, times the radius that makes w.(p - c) most.
inline double AtRadius(const ArcSector& k, double m) { return m > 0.0 ? m * k.hi : m * k.lo; }

// The most w.u reaches over the directions u of the sector (wl the length of w): w's own
// direction when it lies in the sweep, else the nearer end's.
double MostAlong(const ArcSector& k, const CZandroDPt& w, double wl)
{
    const double ca = k.a.x * w.y - k.a.y * w.x, cb = w.x * k.b.y - w.y * k.b.x;
    if (InSector(k, ca, cb))
        return wl;
    return std::max(k.a.x * w.x + k.a.y * w.y, k.b.x * w.x + k.b.y * w.y);
}

// The most w.(p - c) reaches over the sector's points p.
double Reach(const ArcSector& k, const CZandroDPt& w, double wl) { return AtRadius(k, MostAlong(k, w, wl)); }

// Reach for w and for -w from one set of products: those of -w are w's negated exactly, but for
// the sign of a zero, which only ever meets comparisons.
void ReachBoth(const ArcSector& k, const CZandroDPt& w, double wl, double& plus, double& minus)
{
    const double ca = k.a.x * w.y - k.a.y * w.x, cb = w.x * k.b.y - w.y * k.b.x;
    const double da = k.a.x * w.x + k.a.y * w.y, db = k.b.x * w.x + k.b.y * w.y;
    plus = AtRadius(k, InSector(k, ca, cb) ? wl : std::max(da, db));
    minus = AtRadius(k, InSector(k, -ca, -cb) ? wl : -std::min(da, db));
}

// The least and the most distance from q to the sector's points: with w = q - c and u a
// direction of the sweep, |p - q|^2 = (rho - w.u)^2 + |w|^2 - (w.u)^2 for p at radius rho along u,
// least where w.u is most and rho nearest it, most where w.u is least and rho farthest from it.
void SectorSpan(const ArcSector& k, const CZandroDPt& q, double& lo, double& hi)
{
    const CZandroDPt w = q - k.c, mw(-w.x, -w.y);
    const double dd = w.DDistSq(), d = std::sqrt(dd);
    const double most = MostAlong(k, w, d), least = -MostAlong(k, mw, d);
    const double near = std::clamp(most, k.lo, k.hi) - most;
    lo = std::sqrt(std::max(0.0, dd - most * most + near * near));
    const double far = std::max(std::fabs(k.lo - least), std::fabs(k.hi - least));
    hi = std::sqrt(std::max(0.0, dd - least * least + far * far));
}

// The segment a-b (vector d = b - a, length l, a given from the centre) against the sector of
// an arc: apart beyond `apart` across the segment's line or along it.
bool SegFarFromArc(const CZandroDPt& a, const CZandroDPt& d, double l, const CZandroEdge& arc, double apart)
{
    ArcSector k;
    if (!(l > 1.0 && SectorOf(arc, k)))
        return false;
    const double gap = apart * l;
    // Across the line (n and -n), then along it (d and -d).
    const CZandroDPt n(-d.y, d.x);
    double rp = 0.0, rm = 0.0;
    ReachBoth(k, n, l, rp, rm);
    const double h = n.x * a.x + n.y * a.y;
    if (h - rp > gap || -rm - h > gap)
        return true;
    ReachBoth(k, d, l, rp, rm);
    const double t0 = d.x * a.x + d.y * a.y, t1 = t0 + l * l;
    return t0 - rp > gap || -rm - t1 > gap;
}

// Segment p-q (from an origin) against segment a-b: both ends of one beyond kSurelyApart on one
// side of the other's line, or of a line across its ends.
bool SegFarFromSeg(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& p, const CZandroDPt& q)
{
    const CZandroDPt d = b - a;
    const double l = d.DDist();
    if (!(l > 1.0))
        return false;
    const double gap = kSurelyApart * l;
    const double hp = d.x * (p.y - a.y) - d.y * (p.x - a.x), hq = d.x * (q.y - a.y) - d.y * (q.x - a.x);
    if ((hp > gap && hq > gap) || (hp < -gap && hq < -gap))
        return true;
    const double tp = d.x * (p.x - a.x) + d.y * (p.y - a.y), tq = d.x * (q.x - a.x) + d.y * (q.y - a.y);
    const double ll = l * l;
    return (tp < -gap && tq < -gap) || (tp - ll > gap && tq - ll > gap);
}

// Whether q lies over 1 off the lines from the arc's centre through both its ends and outside
// its sweep, so that a point within 0.1 of it fails the sweep test (InSweep about the centre) as
// q does. Over 1 off those lines the signs of the cross products are those Side gives, and no
// point equals an end, so the sweep's sides are told here as InSweepBySides tells them.
bool OffTheSweep(const CZandroEdge& arc, const CZandroDPt& q)
{
    const CZandroDPt& c = arc.Circle().centre;
    const CZandroDPt vs = arc.GetStart()->GetPt() - c, ve = arc.GetEnd()->GetPt() - c, p = q - c;
    const double cs = vs.x * p.y - vs.y * p.x, ce = ve.x * p.y - ve.y * p.x;
    if (!(cs * cs >= vs.DDistSq() && ce * ce >= ve.DDistSq()) || vs == ve)
        return false;
    const bool cw = arc.IsCW();
    const bool rightOfA = (cw ? ce : cs) < 0.0, leftOfB = (cw ? cs : ce) > 0.0;
    if (::Side(cw ? ve : vs, cw ? vs : ve) == Zandro_RIGHT)
        return rightOfA && leftOfB;
    return rightOfA || leftOfB;
}

// Whether the sectors of two arcs lie over kSurelyApart apart: along the line from one centre to
// the other, or in the radii about either centre. Every point Intersect takes for two arcs lies
// in a sector or within 25 of one: a crossing CircXCirc gives lies within 5 of both circles and
// passes both sweep tests; for centres within 10 of each other, which it takes for one circle
// when the radii differ by 10 at most, an end it hands over passes the other's sweep test and
// lies within 24.2 plus the ring's width (16 at most here) of the other's circle; the ends, the
// distance's pairs (points on a circle along a direction its sweep test passes) and the centre
// (as far from the arc as its radius) lie in or on a sector. So then it finds nothing.
bool SectorsApart(const ArcSector& a, const ArcSector& b)
{
    if (!(a.hi - a.lo <= 16.0 && b.hi - b.lo <= 16.0))
        return false;
    const CZandroDPt w = b.c - a.c, mw(-w.x, -w.y);
    const double d = w.DDist();
    if (d > 1.0 && d * d - Reach(a, w, d) - Reach(b, mw, d) > kSurelyApart * d)
        return true;
    double lo = 0.0, hi = 0.0;
    SectorSpan(b, a.c, lo, hi);
    if (lo - a.hi > kSurelyApart || a.lo - hi > kSurelyApart)
        return true;
    SectorSpan(a, b.c, lo, hi);
    return lo - b.hi > kSurelyApart || b.lo - hi > kSurelyApart;
}

// Two arcs about one centre (within 1e-12, as ArcXArc's and ArcDDArc's tests tell it) whose ends
// each lie off the other's sweep (as OffTheSweep tells, so that the sweep tests agree) and 12 or
// more from the other's ends: ArcXArc keeps none of the ends it tries, each end lies as far from
// the other arc as from its nearer end, and the distance takes the ends' pairs alone.
bool OnOneCircleApart(const CZandroEdge& a, const CZandroEdge& b)
{
    const CZandroDPt s1 = a.GetStart()->GetPt(), e1 = a.GetEnd()->GetPt();
    const CZandroDPt s2 = b.GetStart()->GetPt(), e2 = b.GetEnd()->GetPt();
    return s1.DDistSq(s2) >= 144.0 && s1.DDistSq(e2) >= 144.0 && e1.DDistSq(s2) >= 144.0 && e1.DDistSq(e2) >= 144.0 &&
        OffTheSweep(a, s2) && OffTheSweep(a, e2) && OffTheSweep(b, s1) && OffTheSweep(b, e1);
}

// Two arcs without a common node that lie surely apart, as OnOneCircleApart or SectorsApart tell,
// with sizes bounded so that rounding stays far under the margins.
bool ArcsApart(const CZandroEdge& a, const CZandroEdge& b)
{
    const CZandroDPt &ca = a.GetCenterPt(), &cb = b.GetCenterPt();
    constexpr double kMax = 1e9;
    if (!(std::fabs(ca.x) <= kMax && std::fabs(ca.y) <= kMax && std::fabs(cb.x) <= kMax && std::fabs(cb.y) <= kMax &&
          a.GetRadius() <= 1e7 && b.GetRadius() <= 1e7))
        return false;
    if (std::fabs(ca.x - cb.x) <= kZandroEps && std::fabs(ca.y - cb.y) <= kZandroEps && OnOneCircleApart(a, b))
        return true;
    ArcSector ka, kb;
    return SectorOf(a, ka) && SectorOf(b, kb) && SectorsApart(ka, kb);
}

// A line and an arc (either way round) whose sector lies over `apart` from the line across its
// line or along it, as SegFarFromArc tells.
bool LineAndArcApart(const CZandroEdge& a, const CZandroEdge& b, double apart)
{
    const CZandroEdge& arc = a.IsArc() ? a : b;
    const CZandroEdge& seg = a.IsArc() ? b : a;
    const CZandroDPt s = seg.GetStart()->GetPt(), d = seg.GetEnd()->GetPt() - s;
    return SegFarFromArc(s - arc.Circle().centre, d, d.DDist(), arc, apart);
}

// Two edges without a common node that lie surely too far apart for Intersect to find anything:
// lines by their lines and ends, a line and an arc by the line and the arc's ring sector, two
// arcs as ArcsApart tells.
bool SurelyApart(const CZandroEdge& a, const CZandroEdge& b)
{
    const CZandroNode *as = a.GetStart(), *ae = a.GetEnd(), *bs = b.GetStart(), *be = b.GetEnd();
    if (a.IsArc() && b.IsArc())
        return ArcsApart(a, b);
    if (!a.IsArc() && !b.IsArc()) {
        const CZandroDPt o = as->GetPt(), p1 = ae->GetPt() - o, q0 = bs->GetPt() - o, q1 = be->GetPt() - o;
        return SegFarFromSeg(CZandroDPt(0.0, 0.0), p1, q0, q1) || SegFarFromSeg(q0, q1, CZandroDPt(0.0, 0.0), p1);
    }
    return LineAndArcApart(a, b, kSurelyApart);
}

// Whether a and b have one node in common and nothing else: that node s, and each edge's other
// end (a's af, b's bf), both apart from s. Either way round it finds the same node.
bool OneNodeInCommon(const CZandroEdge& a, const CZandroEdge& b, CZandroNode*& s, CZandroNode*& af, CZandroNode*& bf)
{
    CZandroNode *as = a.GetStart(), *ae = a.GetEnd(), *bs = b.GetStart(), *be = b.GetEnd();
    if (as == bs && ae != be) {
        s = as, af = ae, bf = be;
    } else if (as == be && ae != bs) {
        s = as, af = ae, bf = bs;
    } else if (ae == bs && as != be) {
        s = ae, af = as, bf = be;
    } else if (ae == be && as != bs) {
        s = ae, af = as, bf = bs;
    } else {
        return false;
    }
    return af != s && bf != s;
}

// The node two edges a and b have in common and nothing else, with a's other end af and b's bf,
// as OneNodeInCommon finds them: found once for all the shortcuts of a pair.
struct OneNode {
    CZandroNode *s = nullptr, *af = nullptr, *bf = nullptr;
};

// The node two lines have in common when that is all they have and they leave it at clearly
// different angles (the sine over 1e-4, both longer than 2): SegXSeg then finds their crossing
// within far less than half a unit of that node, inside both boxes, and GetNode gives the node.
// alone tells that each far end lies 12 or more off the other's line (|u x v| over 12 times
// both lengths), so over 10 from the other edge whatever the rounding, the coordinates bounded:
// no end check can add one.
CZandroNode* LinesCorner(const CZandroEdge& a, const CZandroEdge& b, const OneNode& one, bool& alone)
{
    if (a.IsArc() || b.IsArc())
        return nullptr;
    CZandroNode *const s = one.s, *const af = one.af, *const bf = one.bf;
    const CZandroDPt o = s->GetPt(), u = af->GetPt() - o, v = bf->GetPt() - o;
    const double uu = u.DDistSq(), vv = v.DDistSq(), cr = u.x * v.y - u.y * v.x;
    if (!(uu > 4.0 && vv > 4.0 && cr * cr > 1e-8 * uu * vv))
        return nullptr;
    alone = cr * cr >= 144.0 * std::max(uu, vv) && uu <= 1e18 && vv <= 1e18 && std::fabs(o.x) <= 1e9 &&
        std::fabs(o.y) <= 1e9;
    return s;
}

// The node two lines have in common when that is all they have and they leave it to opposite
// sides (u.v < 0, the far ends 16 or more from it), running the same way in a coordinate for no
// more than 2 in all. A crossing SegXSeg keeps lies in both boxes, each the line's own widened by
// 2.5 at most with the rounding: within 2.5 of s in each coordinate, plus the stretch where both
// run the same way, so within 4.5 in each and 5.2 in all, over 10.8 from the far ends, and
// GetNode gives s. Parallel, it keeps none: each far end lies its own length or more from the
// other line, not on it. Keeping none, the distance's closest pair is s and a point within 1e-6
// of it, the far ends' distances being over 15. Coordinates are bounded so that the boxes do not
// saturate.
CZandroNode* LinesInLine(const CZandroEdge& a, const CZandroEdge& b, const OneNode& one)
{
    if (a.IsArc() || b.IsArc())
        return nullptr;
    CZandroNode *const s = one.s, *const af = one.af, *const bf = one.bf;
    const CZandroDPt o = s->GetPt(), p = af->GetPt(), q = bf->GetPt();
    constexpr double kMax = 1e9;
    for (const CZandroDPt& x : {o, p, q})
        if (!(std::fabs(x.x) <= kMax && std::fabs(x.y) <= kMax))
            return nullptr;
    const CZandroDPt u = p - o, v = q - o;
    const auto sameWay = [](double a, double b) { return a * b > 0.0 ? std::min(std::fabs(a), std::fabs(b)) : 0.0; };
    if (!(u.DDistSq() >= 256.0 && v.DDistSq() >= 256.0 && u.x * v.x + u.y * v.y < 0.0))
        return nullptr;
    return sameWay(u.x, v.x) + sameWay(u.y, v.y) <= 2.0 ? s : nullptr;
}

// A line and an arc with one node in common and nothing else: that node s, the line's other
// end as s + d (length l), the arc's other end w from s, the arc's centre c and s - c as v.
struct LineArcFromNode {
    CZandroNode* s = nullptr;
    CZandroDPt d, w, v;
    double l = 0.0, r = 0.0, rho = 0.0;
};

// Inline in the shortcuts that take it: a call of its own cost more than its work.
[[gnu::always_inline]] inline bool OneNodeOfLineAndArc(const CZandroEdge& a, const CZandroEdge& b, const OneNode& one,
                                                       LineArcFromNode& f)
{
    if (a.IsArc() == b.IsArc())
        return false;
    const CZandroEdge& arc = a.IsArc() ? a : b;
    CZandroNode* const s = one.s;
    CZandroNode* const sf = a.IsArc() ? one.bf : one.af;
    CZandroNode* const af = a.IsArc() ? one.af : one.bf;
    const CZandroDPt o = s->GetPt();
    f.s = s;
    f.d = sf->GetPt() - o;
    f.w = af->GetPt() - o;
    f.v = o - arc.Circle().centre;
    f.l = f.d.DDist();
    f.r = arc.Circle().radius;
    f.rho = f.v.DDist();
    return true;
}

// The node a line and an arc have in common when that is all they have and the line leaves it
// across the circle. On the line (s + t u from the node s, length l), the circle's crossings are
// the roots of t^2 + 2 rho k t + (rho^2 - r^2) = 0 (rho the node's distance from the centre, k the
// cosine of the line against that radius); the tests put the nearer root within 2 of s and the
// other root over 8 past an end of the line, so out of its box, and the centre's foot out of the
// box too or the line over 11 inside the circle there. So every crossing SegXArc keeps goes to s
// in GetNode, and when it keeps none, the distance's closest pair is s and its nearest point on
// the other edge (the ends being farther, as the caller checks): s either way. Radii are bounded
// so that rounding stays far under those margins.
CZandroNode* LineArcCorner(const LineArcFromNode& f)
{
    const CZandroDPt &d = f.d, &v = f.v;
    const double r = f.r, l = f.l, rho = f.rho, off = std::fabs(rho - r);
    if (!(l >= 16.0 && f.w.DDistSq() >= 256.0 && rho <= 1e7 && off <= 1.0))
        return nullptr;
    const double rk = (d.x * v.x + d.y * v.y) / l;  // rho k
    if (!(off * (rho + r) <= 2.0 * std::fabs(rk)))
        return nullptr;
    if (rk >= 8.0)
        return f.s;
    if (!(rk <= -8.0 && -2.0 * rk >= l + 10.0))
        return nullptr;
    if (-rk >= l + 8.0)
        return f.s;
    // The foot on the line: the distance then takes it only as a point near the circle.
    return r - std::fabs(d.x * v.y - d.y * v.x) / l > 11.0 ? f.s : nullptr;
}

// The node a line and an arc have in common when that is all they have, the line touches the
// circle there (the centre's foot on it within 4 of s), s lies within 1 of the circle and the far
// ends over 16 from s. SegDDArc's closest pair then lies within 4.5 of s whichever way it goes:
// the foot itself, the foot and the circle point out from it (within 1), or s and its nearest
// point on the other edge when the far ends lie farther (as the caller has checked: none came
// within 10). GetNode gives s for each.
bool TouchesAtNode(const LineArcFromNode& f)
{
    if (!(f.l >= 16.0 && f.w.DDistSq() >= 256.0 && std::fabs(f.rho - f.r) <= 1.0))
        return false;
    return std::fabs(f.d.x * f.v.x + f.d.y * f.v.y) <= 4.0 * f.l;
}

CZandroNode* LineArcTouch(const CZandroEdge& a, const CZandroEdge& b, const OneNode& one)
{
    LineArcFromNode f;
    return OneNodeOfLineAndArc(a, b, one, f) && TouchesAtNode(f) ? f.s : nullptr;
}

// Whether q lies over 1 off a line's box, where SegXArc's box test drops a root within 0.1 of it.
bool OffTheBox(const CZandroRect& box, const CZandroDPt& q)
{
    return q.x < box.MinX() - 1.0 || q.x > box.MaxX() + 1.0 || q.y < box.MinY() - 1.0 || q.y > box.MaxY() + 1.0;
}

// For a line touching the circle at s whose two crossings with the circle lie at s + t u (u the
// line's direction, t = -rho k -+ sq, sq at least 1, so that SegXArc finds both): each either
// lies within 3.9 of s, so that GetNode gives s, or over 1 off the line's box, or over 1 off the
// lines from the centre through both arc ends and outside the sweep. SegXArc's own roots lie far
// under 0.1 from these with the sizes bounded, so its box and sweep tests reject those. The node
// lies well inside the int range, so that no rounded crossing saturates onto the box's side.
bool CrossingsKeptOnlyAtNode(const CZandroEdge& seg, const CZandroEdge& arc, const LineArcFromNode& f, double rk,
                             double sq)
{
    const CZandroDPt o = f.s->GetPt();
    if (!(std::fabs(o.x) <= 1e9 && std::fabs(o.y) <= 1e9))
        return false;
    // The line's ends' box as ReCalcBBox keeps it (ends apart, a line's box is CZandroRect(s, e)).
    const CZandroRect& box = seg.BBox();
    const CZandroDPt& c = arc.Circle().centre;
    const CZandroDPt vs = arc.GetStart()->GetPt() - c, ve = arc.GetEnd()->GetPt() - c;
    const CZandroDPt u(f.d.x / f.l, f.d.y / f.l);
    for (const double t : {-rk - sq, -rk + sq}) {
        if (std::fabs(t) <= 3.9)
            continue;
        const CZandroDPt q(o.x + t * u.x, o.y + t * u.y);
        if (q.x < box.MinX() - 1.0 || q.x > box.MaxX() + 1.0 || q.y < box.MinY() - 1.0 || q.y > box.MaxY() + 1.0)
            continue;
        const CZandroDPt p = q - c;
        const double cs = vs.x * p.y - vs.y * p.x, ce = ve.x * p.y - ve.y * p.x;
        if (!(cs * cs >= vs.DDistSq() && ce * ce >= ve.DDistSq()) || InArcSweep(p, vs, ve, arc.IsCW()))
            return false;
    }
    return true;
}

// A line from s that crosses the circle near s, not touching it there (rho k beyond 4), with
// the crossings at s + t u as above: each lies within 7.5 of s, so that GetNode gives s (the far
// ends lying 16 or more from s), or off the line's box or the arc's sweep as above. Where
// SegXArc keeps neither (the one at s may fall either side of the arc's end), the distance must
// give s too: SegDDArc's centre's foot on the line, within 10 of the circle, in the line's box
// and on the arc's sweep, is the one pair it takes over the ends', so the foot must lie 8 or
// more past an end of the line, or over 11 inside the circle, or off the sweep (and so the circle
// point out from it); the ends then give s and a point within 1 of it, the far ends lying over
// 10 from the other edge (as the caller checks). Out of line, as few pairs get here: Intersect's
// own code stays as it was for the rest. Only for a line that does not touch the circle at s (as
// TouchesAtNode tells).
[[gnu::noinline]] CZandroNode* CrossesNearNode(const CZandroEdge& a, const CZandroEdge& b, const LineArcFromNode& f)
{
    const CZandroEdge& seg = a.IsArc() ? b : a;
    const CZandroEdge& arc = a.IsArc() ? a : b;
    const CZandroDPt o = f.s->GetPt(), &d = f.d, &v = f.v;
    const double l = f.l, r = f.r, rho = f.rho;
    if (!(l >= 16.0 && f.w.DDistSq() >= 256.0 && std::fabs(rho - r) <= 1.0 && l <= 1e6 && rho <= 1e6 &&
          std::fabs(o.x) <= 1e9 && std::fabs(o.y) <= 1e9))
        return nullptr;
    const double rk = (d.x * v.x + d.y * v.y) / l;
    const double spread = rk * rk + (r - rho) * (r + rho);
    // Crossings under 2 apart may come out of LineXCirc as the foot alone.
    if (!(spread >= 1.0))
        return nullptr;
    const double sq = std::sqrt(spread);
    // The line's ends' box as ReCalcBBox keeps it (ends apart, a line's box is CZandroRect(s, e)).
    const CZandroRect& box = seg.BBox();
    const CZandroDPt u(d.x / l, d.y / l);
    for (const double t : {-rk - sq, -rk + sq}) {
        if (std::fabs(t) <= 7.5)
            continue;
        const CZandroDPt q(o.x + t * u.x, o.y + t * u.y);
        if (!OffTheBox(box, q) && !OffTheSweep(arc, q))
            return nullptr;
    }
    if (rk >= 8.0 || -rk >= l + 8.0 || r - std::fabs(d.x * v.y - d.y * v.x) / l > 11.0)
        return f.s;
    return OffTheSweep(arc, CZandroDPt(o.x - rk * u.x, o.y - rk * u.y)) ? f.s : nullptr;
}

// The node of a line and an arc as LineArcCorner gives it, or for a line touching the circle
// there (as LineArcTouch tells) whose crossings with the circle all lie within 4 of s: the roots
// above lie within |rho k| + sqrt((rho k)^2 + r^2 - rho^2) of it, and with the sizes bounded
// SegXArc's rounding moves them, or the foot it gives for a line that only touches, by under 0.1.
// Every crossing it keeps then goes to s in GetNode, the far ends lying over 16 from s, and when
// it keeps none LineArcTouch gives s. The same when the crossings lie farther out but SegXArc
// keeps none of those (the line crossing the circle from a node just inside it). touches tells,
// where LineArcCorner gives nothing, whether the line touches the circle at s.
CZandroNode* LineArcAtNode(const CZandroEdge& a, const CZandroEdge& b, const LineArcFromNode& f, bool& touches)
{
    if (CZandroNode* const s = LineArcCorner(f))
        return s;
    touches = TouchesAtNode(f);
    if (!(touches && f.l <= 1e6 && f.rho <= 1e6))
        return nullptr;
    const double rk = (f.d.x * f.v.x + f.d.y * f.v.y) / f.l;
    const double spread = rk * rk + (f.r - f.rho) * (f.r + f.rho);
    const double sq = std::sqrt(std::max(0.0, spread));
    if (std::fabs(rk) + sq <= 4.0)
        return f.s;
    return sq >= 1.0 && CrossingsKeptOnlyAtNode(a.IsArc() ? b : a, a.IsArc() ? a : b, f, rk, sq) ? f.s : nullptr;
}

// The node two arcs about one centre (within 1e-12, as ArcDDArc tells it) have in common when
// that is all they have and each far end lies off the other arc's sweep. ArcXArc's sweep tests on
// the node pass by equality and those on the far ends (the same calls as here) fail, so it keeps
// no crossing; the distance makes the same tests in the same order and takes the node s against
// b's circle: within 2 of it, the closest pair's midpoint lies within 1 of s and over 15 from the
// far ends (16 from s), so GetNode gives s.
CZandroNode* ArcsOnOneCircle(const CZandroEdge& a, const CZandroEdge& b, CZandroNode* s, CZandroNode* af,
                             CZandroNode* bf)
{
    const CZandroDPt &ca = a.GetCenterPt(), &cb = b.GetCenterPt();
    const CZandroDPt o = s->GetPt(), pa = af->GetPt(), pb = bf->GetPt();
    const double r = b.GetRadius();
    if (!(a.GetRadius() > 16.0 && r > 16.0 && o.DDistSq(pa) >= 256.0 && o.DDistSq(pb) >= 256.0 &&
          std::fabs(o.DDist(cb) - r) <= 2.0))
        return nullptr;
    if (InArcSweep(pb, ca, a.GetStart()->GetPt(), a.GetEnd()->GetPt(), a.IsCW()) ||
        InArcSweep(pa, cb, b.GetStart()->GetPt(), b.GetEnd()->GetPt(), b.IsCW()))
        return nullptr;
    return s;
}

// The node two arcs about centres c1 (a's) and c2 (b's) apart have in common when that is all
// they have, s lies within 1 of both circles and the far ends 16 or more from it. ArcXArc keeps
// those of CircXCirc's points (worked out here by the same call) that pass both sweep tests: each
// lies within 7.5 of s, so that GetNode gives s, or fails a sweep test (the same calls). Where it
// keeps none (the one at s may fall either side of an arc's end), the distance must give s too:
// ArcDDArc takes where the segment c1-c2 crosses both arcs when it does, at c1 + r1 u on a's
// circle and c2 - r2 u on b's (u along it), so one of those lies over 1 off the segment's box or
// off its arc's sweep (as OffTheSweep tells); of the ends' pairs, s and a point within 1 of it on
// the other circle then come first, the far ends lying over 10 from the other arc (as the caller
// checks) and so over 9 from each other. Centres within 10 of each other in both coordinates are
// left to the old path (CircXCirc takes such circles for one), and sizes are bounded so that the
// points worked out along c1-c2 lie far under 0.1 from LineXCirc's. Out of line, as
// CrossesNearNode.
[[gnu::noinline]] CZandroNode* ArcsCrossingAtNode(const CZandroEdge& a, const CZandroEdge& b, CZandroNode* s,
                                                  CZandroNode* af, CZandroNode* bf)
{
    const CZandroDPt &c1 = a.GetCenterPt(), &c2 = b.GetCenterPt();
    if (std::fabs(c1.x - c2.x) <= 10.0 && std::fabs(c1.y - c2.y) <= 10.0)
        return nullptr;
    const CZandroDPt o = s->GetPt();
    const double r1 = a.GetRadius(), r2 = b.GetRadius();
    constexpr double kMax = 1e9;
    if (!(r1 > 16.0 && r2 > 16.0 && r1 <= 1e7 && r2 <= 1e7 && std::fabs(o.x) <= kMax && std::fabs(o.y) <= kMax &&
          std::fabs(c1.x) <= kMax && std::fabs(c1.y) <= kMax && std::fabs(c2.x) <= kMax && std::fabs(c2.y) <= kMax))
        return nullptr;
    if (!(o.DDistSq(af->GetPt()) >= 256.0 && o.DDistSq(bf->GetPt()) >= 256.0 && std::fabs(o.DDist(c1) - r1) <= 1.0 &&
          std::fabs(o.DDist(c2) - r2) <= 1.0))
        return nullptr;
    CZandroDPt q[2];
    const int n = CircXCirc(c1, r1, c2, r2, q[0], q[1]);
    if (n == 3)
        return nullptr;
    const CZandroDPt s1 = a.GetStart()->GetPt(), e1 = a.GetEnd()->GetPt();
    const CZandroDPt s2 = b.GetStart()->GetPt(), e2 = b.GetEnd()->GetPt();
    for (int i = 0; i < n; ++i)
        if (q[i].DDistSq(o) > 7.5 * 7.5 && InArcSweep(q[i], c1, s1, e1, a.IsCW()) &&
            InArcSweep(q[i], c2, s2, e2, b.IsCW()))
            return nullptr;
    const double len = c1.DDist(c2);
    const CZandroDPt u((c2.x - c1.x) / len, (c2.y - c1.y) / len);
    const CZandroRect box(c1, c2);
    const CZandroDPt x1(c1.x + r1 * u.x, c1.y + r1 * u.y), x2(c2.x - r2 * u.x, c2.y - r2 * u.y);
    return OffTheBox(box, x1) || OffTheSweep(a, x1) || OffTheBox(box, x2) || OffTheSweep(b, x2) ? s : nullptr;
}

// Whether q (given from s) lies off the sweep of an arc with the end s, behind the radius through
// s: v = s - c from the arc's centre, w the arc's other end from s, first when the sweep starts at
// s turning anticlockwise. The other end and q lie over 1 off the radius's line on opposite
// sides, with the arc under half a turn: the sweep test then fails for q by the side of that one
// end, the signs being those Side gives whatever the rounding.
bool BehindEnd(const CZandroDPt& v, const CZandroDPt& w, const CZandroDPt& q, bool first)
{
    const double cw = v.x * w.y - v.y * w.x, cq = v.x * q.y - v.y * q.x, vv = v.DDistSq();
    if (!(cw * cw >= vv && cq * cq >= vv))
        return false;
    return first ? cw > 0.0 && cq < 0.0 : cw < 0.0 && cq > 0.0;
}

// Whether p lies 12 or more off the circle about c of radius r (and r is over 12).
bool OffTheCircle(const CZandroDPt& p, const CZandroDPt& c, double r)
{
    const double q = p.DDistSq(c), hi = r + 12.0, lo = r - 12.0;
    return q >= hi * hi || (lo > 0.0 && q <= lo * lo);
}

// The node two arcs with one node in common meet at alone, when ArcsOnOneCircle (centres within
// 1e-12) or ArcsCrossingAtNode tells it. clear tells that neither far end can join it: a point's
// distance from an arc is the radius at the centre, its distance from the circle on the sweep,
// else that from the nearer end. The radii are over 16 and the far ends lie 16 or more from s,
// so 12 or more between them leaves the circles: off the sweep for arcs on one circle (the
// sweep tests are the distance's own), else each far end 12 or more off the other's circle or
// off its sweep (as BehindEnd tells). Those distances come from differences, and the radii and
// centres are bounded where the circles count, so the rounding keeps each over 10.
CZandroNode* ArcsAtNode(const CZandroEdge& a, const CZandroEdge& b, const OneNode& one, bool& clear)
{
    CZandroNode *const s = one.s, *const af = one.af, *const bf = one.bf;
    const CZandroDPt &ca = a.GetCenterPt(), &cb = b.GetCenterPt();
    const bool oneCircle = std::fabs(ca.x - cb.x) <= kZandroEps && std::fabs(ca.y - cb.y) <= kZandroEps;
    CZandroNode* const n = oneCircle ? ArcsOnOneCircle(a, b, s, af, bf) : ArcsCrossingAtNode(a, b, s, af, bf);
    if (!n)
        return nullptr;
    const CZandroDPt o = s->GetPt(), pa = af->GetPt(), pb = bf->GetPt();
    // Whether q, the other arc's far end, lies clear of the arc e from s to p.
    const auto clearOf = [&](const CZandroEdge& e, const CZandroDPt& p, const CZandroDPt& q) {
        const CZandroDPt& c = e.GetCenterPt();
        return OffTheCircle(q, c, e.GetRadius()) || BehindEnd(o - c, p - o, q - o, (e.GetStart() == s) != e.IsCW());
    };
    clear = pa.DDistSq(pb) >= 144.0 && (oneCircle || (clearOf(a, pa, pb) && clearOf(b, pb, pa)));
    return n;
}

// The node a line and an arc meet at alone, when LineArcAtNode or CrossesNearNode tells it.
// clear tells that neither far end can join it: the arc's 12 or more off the line's carrier, so
// as far from the line and from its far end, or behind s along the line (16 or more from s), or
// past the far end and 12 or more from it; the line's 12 or more off the circle, or off the
// arc's sweep (as BehindEnd tells) and 12 or more from the arc's far end, and 16 or more from
// s, so as far from the arc (as ArcsAtNode tells). Over 10 then whatever the rounding: the node,
// the line and the radius (within 1 of the node's distance from the centre) are bounded, and an
// arc's end far off puts the cross product's rounding under its distance from the line.
CZandroNode* LineArcNearNode(const CZandroEdge& a, const CZandroEdge& b, const OneNode& one, bool& clear)
{
    LineArcFromNode f;
    if (!OneNodeOfLineAndArc(a, b, one, f))
        return nullptr;
    bool touches = false;
    CZandroNode* s = LineArcAtNode(a, b, f, touches);
    if (!s && !touches)
        s = CrossesNearNode(a, b, f);
    if (!s)
        return nullptr;
    const CZandroEdge& arc = a.IsArc() ? a : b;
    const double cr = f.d.x * f.w.y - f.d.y * f.w.x, t = f.d.x * f.w.x + f.d.y * f.w.y, ll = f.l * f.l;
    const CZandroDPt o = s->GetPt(), sf = o + f.d;
    clear = f.l <= 1e9 && f.rho <= 1e9 && std::fabs(o.x) <= 1e9 && std::fabs(o.y) <= 1e9 &&
        (cr * cr >= 144.0 * ll || t <= 0.0 || (t >= ll && f.w.DDistSq(f.d) >= 144.0)) &&
        (OffTheCircle(sf, arc.Circle().centre, f.r) ||
         (f.w.DDistSq(f.d) >= 144.0 && BehindEnd(f.v, f.w, f.d, (arc.GetStart() == s) != arc.IsCW())));
    return s;
}

// Half the length along which a line and an arc must run within 10 of each other for them to
// be joined along it rather than met at their crossings or closest point.
constexpr double kAlongHalf = 50.0;

// A line that runs within 10 of an arc over a long stretch (nearly touching the circle, from
// either side) is joined to it along all of it: m1 and m2 are where the two part by 10 (each the
// middle between the line's point and the circle's), in order along the line. Met only at their
// crossings or at the closest point, the pieces would leave that node nearly along each other,
// within 10 over hundreds of units, where the least rounding of an arc's centre or ends makes
// them cross. Cut at m1 and m2, the pieces between them are duplicates and merge. False where the
// stretch is short (a crossing at an angle, a small arc) or comes near an end of either edge
// (the ends' own rules join those).
bool RunAlongArc(const CZandroEdge& line, const CZandroEdge& arc, CZandroDPt& m1, CZandroDPt& m2)
{
    const CZandroDPt s = line.GetStart()->GetPt(), e = line.GetEnd()->GetPt();
    const CZandroDPt& c = arc.GetCenterPt();
    const double r = arc.GetRadius();
    const double dx = e.x - s.x, dy = e.y - s.y, l = std::sqrt(dx * dx + dy * dy);
    if (!(l > 2.0 * kAlongHalf) || !(r > kAlongHalf) || !(r < 1e9) || !(l < 1e10))
        return false;
    const double ux = dx / l, uy = dy / l;
    const double wx = c.x - s.x, wy = c.y - s.y;
    const double foot = wx * ux + wy * uy, h = std::fabs(wx * uy - wy * ux);
    if (!(std::fabs(h - r) < 10.0))
        return false;
    const double out = r + 10.0, half = std::sqrt(std::max(0.0, out * out - h * h));
    // Only where they part at a shallow angle (under about a tenth of a radian): a small arc
    // leaves the line steeply enough at a node of its own.
    if (!(half >= kAlongHalf) || !(half <= 0.1 * r) || !(foot - half > 0.0) || !(foot + half < l))
        return false;
    const CZandroDPt as = arc.GetStart()->GetPt(), ae = arc.GetEnd()->GetPt();
    CZandroDPt mids[2];
    const double at[3] = {foot - half, foot + half, foot};
    for (int i = 0; i < 3; ++i) {
        const CZandroDPt p(s.x + at[i] * ux, s.y + at[i] * uy);
        const double pc = p.DDist(c);
        if (!(pc > 1.0))
            return false;
        const CZandroDPt q(c.x + (p.x - c.x) * r / pc, c.y + (p.y - c.y) * r / pc);
        if (!InArcSweep(q, c, as, ae, arc.IsCW()) || q.DDistSq(as) <= half * half || q.DDistSq(ae) <= half * half)
            return false;
        if (i < 2)
            mids[i] = p.MidPt(q);
    }
    m1 = mids[0];
    m2 = mids[1];
    return true;
}
}  // namespace

// Not SurelyApart: the candidates' count steers how the tree cuts an edge, so this keeps to the
// tests it always had.
bool CZandroEdge::FarFrom(const CZandroEdge& F) const
{
    return !m_Box.FuzzyIntersect(F.m_Box) || ((m_bArc || F.m_bArc) && RadiallyApart(*this, F));
}

bool CZandroEdge::ApartFrom(const CZandroEdge& F) const { return !HaveCommonNode(*this, F) && SurelyApart(*this, F); }

int CZandroEdge::IntersectMeetingOrShared(CZandroEdge& F, CZandroNodeTree* nodes, CZandroNode* found[6])
{
    // Edges with a node in common never lie apart, and only they meet as the shortcuts tell.
    const bool common = HaveCommonNode(*this, F);
    if (!common && SurelyApart(*this, F))
        return 0;
    // The shortcuts below take pairs with one node in common and nothing else.
    OneNode one;
    const bool oneNode = common && OneNodeInCommon(*this, F, one.s, one.af, one.bf);
    bool cornerAlone = false;
    CZandroNode* const corner = oneNode ? LinesCorner(*this, F, one, cornerAlone) : nullptr;
    if (cornerAlone) {
        found[0] = corner;
        return -1;
    }
    if (oneNode && !corner) {
        bool clear = false;
        CZandroNode* const s = m_bArc && F.m_bArc ? ArcsAtNode(*this, F, one, clear)
            : m_bArc || F.m_bArc                  ? LineArcNearNode(*this, F, one, clear)
                                                  : LinesInLine(*this, F, one);
        if (s) {
            found[0] = s;
            // LinesInLine's far ends lie 16 or more from s and behind it along the other line,
            // so, its coordinates bounded, over 10 from the other edge: neither can join s.
            if ((!m_bArc && !F.m_bArc) || clear)
                return -1;
            for (int i = 1; i < 6; ++i)
                found[i] = nullptr;
            int count = 1;
            ChkFarEndsIntersect(count, F, s, found);
            if (count == 1)
                return -1;
        }
    }
    CZandroDPt p1, p2;
    // A line running along an arc: the two stretch ends in place of the crossings.
    const bool along = !common && m_bArc != F.m_bArc &&
        (m_bArc ? RunAlongArc(F, *this, p1, p2) : RunAlongArc(*this, F, p1, p2));
    const int n = corner ? 0 : along ? 2 : CrossPoints(F, p1, p2);
    for (int i = 0; i < 6; ++i)
        found[i] = nullptr;
    int count = 0;
    if (corner) {
        found[0] = corner;
        count = 1;
    } else if (n == 1) {
        found[0] = GetNode(p1, m_pStart, m_pEnd, F.m_pStart, F.m_pEnd, nodes);
        count = found[0] ? 1 : 0;
    } else if (n == 2 || n == 3) {
        found[0] = GetNode(p1, m_pStart, m_pEnd, F.m_pStart, F.m_pEnd, nodes);
        found[1] = GetNode(p2, m_pStart, m_pEnd, F.m_pStart, F.m_pEnd, nodes);
        if (found[1] == found[0])
            found[1] = nullptr;
        count = (found[0] ? 1 : 0) + (found[1] ? 1 : 0);
        if (!found[0] && found[1]) {
            found[0] = found[1];
            found[1] = nullptr;
        }
    }
    if (corner)
        ChkFarEndsIntersect(count, F, corner, found);
    else
        ChkEndPtsIntersect(count, F, found);
    if (count > 0)
        return count;
    if (CZandroNode* const s = oneNode ? LineArcTouch(*this, F, one) : nullptr) {
        found[0] = s;
        return 1;
    }
    // A line and an arc whose sector lies over 12 from the line: the distance's pairs lie on the
    // line and in the sector, but for the foot on the line's carrier, which it takes only within
    // the line's box widened by 1 (and the rounding), so they lie 10 or more apart.
    if (!common && m_bArc != F.m_bArc && LineAndArcApart(*this, F, 12.0))
        return 0;
    CZandroDPt q1, q2;
    const double d = DDist(F, q1, q2);
    if (d >= 10.0 - kZandroEps)
        return 0;
    found[0] = GetNode(q1.MidPt(q2), m_pStart, m_pEnd, F.m_pStart, F.m_pEnd, nodes);
    return found[0] ? 1 : 0;
}

// ================================================================ virtual edges

int CZandroEdge::VIntersect(CZandroEdge& V, CZandroNode* nodes[4], bool* created1, bool* created2)
{
    if (!m_Box.Intersect(V.m_Box))
        return 0;
    nodes[2] = nodes[3] = nullptr;
    CZandroNodeTree* tree = m_pTreeNode ? m_pTreeNode->GetRoot()->GetNodeTree() : nullptr;
    CZandroDPt p1, p2;
    const int n = CrossPoints(V, p1, p2);
    bool c1 = false, c2 = false;
    nodes[0] = nodes[1] = nullptr;
    if (!tree)
        return 0;
    if (n == 1) {
        nodes[0] = tree->FindOrCreate(p1, &c1);
        if (created1)
            *created1 = c1;
        return nodes[0] ? 1 : 0;
    }
    if (n == 2 || n == 3) {
        nodes[0] = tree->FindOrCreate(p1, &c1);
        nodes[1] = tree->FindOrCreate(p2, &c2);
        if (created1)
            *created1 = c1;
        if (created2)
            *created2 = c2;
        if (!nodes[0] || !nodes[1])
            return nodes[0] ? 1 : 0;
        return 2;
    }
    return 0;
}

void CZandroEdge::IfVDupMark(CZandroNode* n)
{
    const auto& ring = n->GetEdgeList();
    for (LN* la = ring.GetStart(); la; la = ring.GetNext(la)) {
        CZandroEdge* a = la->Obj();
        if (!a || a->m_nCount != 0 || a->HasRRegionSet())
            continue;
        for (LN* lb = ring.GetStart(); lb; lb = ring.GetNext(lb)) {
            CZandroEdge* b = lb->Obj();
            if (!b || b == a)
                continue;
            const bool same = b->m_pStart == a->m_pStart && b->m_pEnd == a->m_pEnd;
            const bool rev = b->m_pStart == a->m_pEnd && b->m_pEnd == a->m_pStart;
            if ((same || rev) && ZandroAboutLE(a->MidPt().DDist(b->MidPt()), 10.0)) {
                a->m_nRegion = 0;
                a->m_bCW = true;
            }
        }
    }
}

void CZandroEdge::SetVCounts(CZandroNode* n)
{
    IfVDupMark(n);
    CZandroEdge* d1 = n->RemoveVirDup();
    CZandroEdge* d2 = d1 ? n->RemoveVirDup() : nullptr;
    n->OrderEdges();
    CZandroEdge* bad = nullptr;
    n->CalcRegionCounts(n->GetKnownEdgeLN(), &bad);
    n->ReplaceVirDup(d1);
    n->ReplaceVirDup(d2);
}
