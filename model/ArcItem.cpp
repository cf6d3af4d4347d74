/*
 * Computes the extents, length, snap points and hit tests of arcs, and moves, turns, mirrors and
 * scales them. CBaseArc holds the geometry, and CDbArc joins it to an item whose D-code supplies
 * the stroke width. The radius is stored beside the points it follows from, so code that changes
 * the start or the centre through a setter must have it computed again. Moving, turning, mirroring
 * and reversing leave the radius as it is, while scaling takes it anew.
 */
#include "model/ArcItem.h"

#include <cmath>
#include <new>
#include <typeinfo>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "model/NcItems.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"

namespace {

// Without an aperture the width is 0, so the arc is still built, as a line without thickness.
int ApertureXSize(const CDbItem& item, int dcode)
{
    CAperture* ap = item.GetAperture(dcode);
    return ap ? ap->GetWidth() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------

CBaseArc::CBaseArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int lead)
    : CBaseLine(start, end, lead), m_cw(cw), m_centre(centre)
{
    m_radius = TruncDistance(centre, start);
}

// Measures from the centre to the start alone and drops the fraction; FixRadius also takes the end
// and the direction into account.
void CBaseArc::ComputeRadius() { m_radius = TruncDistance(m_centre, m_seg.p1); }

int CBaseArc::FixRadius()
{
    m_radius = FixArcRadius(m_seg.p1, m_seg.p2, m_centre, m_cw);
    return m_radius;
}

int CBaseArc::Length() const
{
    // The sweep is in thousandths of a degree, 360000 being the full circle. A radius of 1000 with
    // a sweep of 90000 gives 1570.79, cut to 1570.
    int sweep = SweepTo(m_seg.p1, m_seg.p2, m_centre, m_cw);
    return TruncToInt(static_cast<double>(m_radius) * kGeomTwoPi * sweep / 360000.0);
}

TRct<int> CBaseArc::GetArcExtents() const
{
    // Zero means not yet computed. The field is mutable so that this const method can fill it in
    // on first use.
    if (m_radius == 0)
        m_radius = TruncDistance(m_centre, m_seg.p1);
    return ArcExtents(m_seg.p1, m_centre, m_seg.p2, m_radius, m_cw);
}

bool CBaseArc::IsSameArc(const CBaseArc& o) const
{
    // Ends in swapped order only describe the same arc when the direction is swapped too;
    // the two halves of one circle drawn the same way are different arcs.
    if (m_seg.lead != o.m_seg.lead || m_centre != o.m_centre)
        return false;
    if (m_cw == o.m_cw)
        return m_seg.p1 == o.m_seg.p1 && m_seg.p2 == o.m_seg.p2;
    return m_seg.p1 == o.m_seg.p2 && m_seg.p2 == o.m_seg.p1;
}

TPt<int> CBaseArc::SnapArcPoint(const TPt<int>& p) const
{
    const TPt<int>& s = m_seg.p1;
    const TPt<int>& e = m_seg.p2;
    // The start wins only when strictly nearer than both others, and the end only when strictly
    // nearer than the middle. Distances of 5 to the start, 5 to the end and 9 to the middle
    // therefore give the end.
    TPt<int> mid = ArcMidPoint(s, m_centre, e, m_cw);
    int ds = TruncDistance(p, s), de = TruncDistance(p, e), dm = TruncDistance(p, mid);
    if (ds < de && ds < dm)
        return s;
    if (de < dm)
        return e;
    return mid;
}

void CBaseArc::ScaleArc(double sx, double sy)
{
    ScaleLine(sx, sy);
    m_centre = TPt<int>(RoundHalfAway(m_centre.x * sx), RoundHalfAway(m_centre.y * sy));
    // The radius is measured last, from the centre and start as already scaled and rounded.
    m_radius = TruncDistance(m_centre, m_seg.p1);
}

CBaseArc* GetBaseArc(CDbItem* item)
{
    if (!item || item->GetType() != ITEM_ARC)
        return nullptr;
    // Arc items are CDbArc: taken without searching the class tree (the writers ask per arc).
    if (typeid(*item) == typeid(CDbArc))
        return static_cast<CDbArc*>(item);
    // Reached by a class derived from CDbArc, whose typeid differs from the one tested above.
    return dynamic_cast<CBaseArc*>(item);
}

// The const is cast away only to share the lookup, and the result is const again.
const CBaseArc* GetBaseArc(const CDbItem* item) { return GetBaseArc(const_cast<CDbItem*>(item)); }

// ---------------------------------------------------------------------------

CDbArc::CDbArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode)
    : CDbGerber(dcode), CBaseArc(start, centre, end, cw, 0)
{
    // The width is looked up in the body because it needs the finished item base. It uses m_dcode
    // and not the argument, which may be -1 for the current D-code.
    m_seg.lead = ApertureXSize(*this, m_dcode);
    FixRadius();
}

void CDbArc::SetLeadAndRadius()
{
    m_seg.lead = ApertureXSize(*this, m_dcode);
    FixRadius();
}

// Until the reader sets the geometry, the arc runs from the origin to the point about their
// midpoint: a point of (100, 0) gives the centre (50, 0) and radius 50.
CDbArc::CDbArc(const tagITEMBASEREC& rec, int dcode, const TPt<int>& point)
    : CDbGerber(rec, dcode), CBaseArc(TPt<int>(0, 0), TPt<int>(point.x / 2, point.y / 2), point, false, 0)
{
    m_seg.lead = ApertureXSize(*this, m_dcode);
}

CDbArc::CDbArc(const tagITEMBASEREC& rec, int dcode, const TPt<int>& point, const TPt<int>& start,
               const TPt<int>& centre, bool cw)
    : CDbGerber(rec, dcode), CBaseArc(start, centre, point, cw, 0)
{
    FixRadius();
}

bool CDbArc::IsEqual(const CDbItem& other) const
{
    if (!CDbGerber::IsEqual(other))
        return false;
    const auto* o = dynamic_cast<const CDbArc*>(&other);
    return o && IsSameArc(*o);
}

TRct<int> CDbArc::GetExtents() const
{
    TRct<int> r = GetArcExtents();
    if (!GetTrueSizeExtents())
        return r;
    CAperture* ap = GetItemAperture();
    if (!ap)
        return r;
    // Half the width on each side of the centre line, rounded down: a width of 25 adds 12.
    const int h = ap->GetWidth() >> 1;
    r.Inflate(h, h);  // held in the coordinate range
    return r;
}

bool CDbArc::HitTest(const TPt<int>& p) const
{
    // The extents reject distant points cheaply before the arc distance is worked out.
    if (!GetExtents().Contains(p))
        return false;
    TPt<int> nearest;
    double d = PointToArcDistance(p, m_seg.p1, m_centre, m_seg.p2, m_cw, nearest);
    return d <= GetWidth() / 2;
}

bool CDbArc::HitTestRect(const TRct<int>& r, bool crossing) const
{
    TRct<int> ext = GetExtents();
    if (r.Contains(ext))
        return true;
    // Without crossing, only full containment counts. With it, the arc is hit when its centre line
    // comes within half the width of the rectangle.
    if (!crossing || !ext.Intersect(r))
        return false;
    return RoundHalfAway(ArcRectDistance(m_seg.p1, m_centre, m_seg.p2, m_cw, r)) <= GetWidth() / 2;
}

CDbItem* CDbArc::Clone() const { return new (std::nothrow) CDbArc(*this); }

TPt<int> CDbArc::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    // Other modes choose among the start, the end and the middle of the arc.
    if (mode == SnapMode::Outline)
        return CDbItem::SnapPoint(p, mode);
    return SnapArcPoint(p);
}

void CDbArc::Offset(const TPt<int>& d)
{
    m_seg.p1 += d;
    m_seg.p2 += d;
    m_centre += d;
}

void CDbArc::Rotate(int angle, const TPt<int>& c)
{
    RotateLine(c, angle);
    m_centre = RotatePointAbout(m_centre, c, angle);
}

void CDbArc::Mirror(const TPt<int>& axis)
{
    // Mirrors about the vertical line through axis.x, and axis.y plays no part: with axis.x at
    // 100, an x of 30 becomes 170. The direction must flip too, or the arc would run round the
    // other side of its circle.
    m_seg.p1.x = 2 * axis.x - m_seg.p1.x;
    m_seg.p2.x = 2 * axis.x - m_seg.p2.x;
    m_centre.x = 2 * axis.x - m_centre.x;
    m_cw = !m_cw;
}

double CDbArc::GetArea() const
{
    CAperture* ap = GetItemAperture();
    // The swept length times the width, plus one whole aperture for the two ends, half of it at
    // each.
    return static_cast<double>(Length()) * GetWidth() + (ap ? ap->GetArea() : 0.0);
}

void CDbArc::Reverse()
{
    std::swap(m_seg.p1, m_seg.p2);
    // Swapping the ends and the direction together keeps the same curve, which IsSameArc still
    // finds equal to the old one.
    m_cw = !m_cw;
}

bool CDbArc::ConvertTo(CLayer* layer, const TPt<int>& offset) { return NcItems().ConvertToNC(this, layer, offset); }
