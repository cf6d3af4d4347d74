/*
 * Holds polygon geometry as one outline plus a list of voids and wraps it as a design item that
 * can be drawn, hit, cleaned up and read from text records. The geometry half edits and searches
 * its contours; the item half adds aperture, layer, polarity and step data and passes clean-up,
 * smoothing and unsegmenting to the item polygon engine. The raster flag, kept on the outline
 * polygon, decides between a filled area and a path stroked with the aperture. The outline may be
 * null once the item is unlinked, so methods test it before use.
 */
#include "model/PolyItem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "apertures/ApertureList.h"
#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/NcItems.h"
#include "model/StepAreas.h"
#include "geom/PointOps.h"

namespace {

// Allocates without throwing and turns a null result into CMallocException, the type
// CDbPoly::Clone catches to report failure as a null pointer.
std::unique_ptr<CPolygon> NewPolygon()
{
    CPolygon* p = new (std::nothrow) CPolygon;
    if (!p)
        throw CMallocException();
    return std::unique_ptr<CPolygon>(p);
}

std::unique_ptr<CPolygon> CopyPolygon(const CPolygon& src)
{
    CPolygon* p = new (std::nothrow) CPolygon(src);
    if (!p)
        throw CMallocException();
    return std::unique_ptr<CPolygon>(p);
}

std::unique_ptr<CBasePoly::VoidList> NewVoidList()
{
    auto* l = new (std::nothrow) CBasePoly::VoidList;
    if (!l)
        throw CMallocException();
    return std::unique_ptr<CBasePoly::VoidList>(l);
}

// Walks the edges of a polygon; an arc corner without a following corner is reported
// and ends the walk.
template <class Fn>
bool WalkEdges(const CPolygon& poly, Fn fn)
{
    // Edges run only between neighbouring corners. A contour whose first corner is not repeated at
    // the end therefore gets no closing edge: four corners without arcs give three edges.
    const auto& crns = poly.GetCrns();
    for (size_t i = 1; i < crns.size(); ++i) {
        const TPt<int>& s = crns[i - 1].Loc();
        const CPolyCrn& c = crns[i];
        // An arc takes two corners, the flagged one and the end point after it, so the index moves
        // on by one extra and the next edge starts at the arc's end. A callback that returns true
        // stops the walk, and that true becomes the result; callbacks that only collect return
        // false.
        if (c.IsArc()) {
            if (i + 1 >= crns.size()) {
                LogAssume("Bxdb", __LINE__);
                return false;
            }
            if (fn(s, c.Loc(), crns[i + 1].Loc(), true, c.IsCW()))
                return true;
            ++i;
            continue;
        }
        if (fn(s, TPt<int>(0, 0), c.Loc(), false, false))
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

CBasePoly::CBasePoly() : m_outline(NewPolygon()), m_voids(NewVoidList()) {}

CBasePoly::CBasePoly(const CBasePoly& o) : m_voids(NewVoidList())
{
    // Deep copy: each contour gets its own polygon. A source without outline gives a copy without
    // one, unlike the other constructors, which always leave an outline in place.
    if (o.m_outline)
        m_outline = CopyPolygon(*o.m_outline);
    if (o.m_voids)
        for (const auto& v : *o.m_voids) {
            auto copy = CopyPolygon(*v);
            copy->SetFlagBits(POLY_VOID, true);
            m_voids->push_back(std::move(copy));
        }
}

CBasePoly::CBasePoly(const CPolygon& p) : m_outline(CopyPolygon(p)), m_voids(NewVoidList()) {}

CBasePoly::CBasePoly(std::unique_ptr<CPolygon> p) : m_outline(std::move(p)), m_voids(NewVoidList())
{
    if (!m_outline)
        m_outline = NewPolygon();
}

CBasePoly::CBasePoly(int x1, int y1, int x2, int y2) : m_outline(NewPolygon()), m_voids(NewVoidList())
{
    // The corners go up, across and down from (x1, y1): for (0, 0, 10, 20) they are (0,0), (0,20),
    // (10,20), (10,0), clockwise with y pointing up. Close then completes the contour.
    m_outline->AddCrn(TPt<int>(x1, y1));
    m_outline->AddCrn(TPt<int>(x1, y2));
    m_outline->AddCrn(TPt<int>(x2, y2));
    m_outline->AddCrn(TPt<int>(x2, y1));
    m_outline->Close(true);
}

void CBasePoly::AddCorner(const TPt<int>& pt, bool arc, bool cw)
{
    if (!m_outline)
        m_outline = NewPolygon();
    m_outline->AddCrn(CPolyCrn(pt, arc, cw));
}

void CBasePoly::AppendCorner(const CPolyCrn& c)
{
    if (!m_outline)
        m_outline = NewPolygon();
    m_outline->AddCrn(c);
}

// The corner is copied before the outline grows, so the argument may refer to a corner of this
// same outline.
void CBasePoly::AppendCornerCopy(const CPolyCrn& c) { AppendCorner(CPolyCrn(c)); }

// The returned pointer is only borrowed: the list owns the void, and the pointer dies with
// DeleteVoids, DeleteAll or the polygon itself. Later additions to the list do not move the
// polygon.
CPolygon* CBasePoly::AddVoid()
{
    auto v = NewPolygon();
    v->SetFlagBits(POLY_VOID, true);
    CPolygon* raw = v.get();
    AddVoid(std::move(v));
    return raw;
}

// Takes ownership and marks the contour as a void whatever flag it came with. Null is ignored, and
// a list dropped by DeleteAll is created anew.
void CBasePoly::AddVoid(std::unique_ptr<CPolygon> v)
{
    if (!v)
        return;
    if (!m_voids)
        m_voids = NewVoidList();
    v->SetFlagBits(POLY_VOID, true);
    m_voids->push_back(std::move(v));
}

void CBasePoly::DeleteVoids()
{
    if (m_voids)
        m_voids->clear();
}

// Leaves null pointers, not empty contours. AddCorner, AppendCorner and AddVoid create what they
// need again, while code that reads the outline must check for null.
void CBasePoly::DeleteAll()
{
    m_outline.reset();
    m_voids.reset();
}

void CBasePoly::CloseAll(bool force)
{
    ForEachContour([&](CPolygon& p) { p.Close(force); });
}

void CBasePoly::ReverseDirection()
{
    ForEachContour([](CPolygon& p) { p.Reverse(); });
}

TRct<int> CBasePoly::GetPolyExtents() const { return m_outline ? m_outline->GetExtents() : TRct<int>(0, 0, 0, 0); }

TPt<int> CBasePoly::GetFirstPoint() const
{
    return m_outline && !m_outline->IsEmpty() ? m_outline->GetFirstCrn()->Loc() : TPt<int>(0, 0);
}

TPt<int> CBasePoly::GetLastPoint() const
{
    return m_outline && !m_outline->IsEmpty() ? m_outline->GetLastCrn()->Loc() : TPt<int>(0, 0);
}

TPt<int> CBasePoly::GetPolyLocation() const { return GetFirstPoint(); }

void CBasePoly::SetPolyLocation(const TPt<int>& pt)
{
    // Widened: from one int limit to the other is no int step, so it is taken in two; corners
    // that would pass a limit stay at it.
    const TPt<int> from = GetPolyLocation();
    long long dx = static_cast<long long>(pt.x) - from.x, dy = static_cast<long long>(pt.y) - from.y;
    // For example, from x = -2000000000 to 2000000000 the distance is 4000000000: the first pass
    // moves by 2147483647 and the second by the remaining 1852516353. The voids move along with
    // the outline.
    while (dx != 0 || dy != 0) {
        const int sx = static_cast<int>(std::clamp<long long>(dx, INT_MIN, INT_MAX));
        const int sy = static_cast<int>(std::clamp<long long>(dy, INT_MIN, INT_MAX));
        OffsetPoly(TPt<int>(sx, sy));
        dx -= sx;
        dy -= sy;
    }
}

void CBasePoly::OffsetPoly(const TPt<int>& d)
{
    CTransform t(d.x, d.y);
    ForEachContour([&](CPolygon& p) { p.Transform(t); });
}

void CBasePoly::RotatePoly(int angle, const TPt<int>& centre)
{
    CTransform t(centre, angle);
    // The transform has the centre as its origin, so each contour is first shifted to put the
    // centre at (0, 0); the transform then turns it and brings it back. Without the shift the
    // centre would be added twice. MirrorPoly uses the same order.
    ForEachContour([&](CPolygon& p) {
        p.Offset(-centre);
        p.Transform(t);
    });
}

void CBasePoly::MirrorPoly(const TPt<int>& axis)
{
    CTransform t(axis, 0, true, false);
    ForEachContour([&](CPolygon& p) {
        p.Offset(-axis);
        p.Transform(t);
    });
}

void CBasePoly::ScalePoly(double sx, double sy)
{
    ForEachContour([&](CPolygon& p) { p.Scale(sx, sy); });
}

// Measures the outline alone, without voids. Arcs are measured as zero-width arcs after their
// radius has been fixed, and the fraction of the sum is dropped at the end.
unsigned CBasePoly::Perimeter() const
{
    if (!m_outline)
        return 0;
    double total = 0.0;
    WalkEdges(*m_outline, [&](const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool arc, bool cw) {
        if (arc) {
            CBaseArc a(s, c, e, cw, 0);
            a.FixRadius();
            total += a.Length();
        } else {
            total += TruncDistance(s, e);
        }
        return false;
    });
    return static_cast<unsigned>(total);
}

// Index 0 is the outline and 1 onwards are the voids, so void n of the list sits at n + 1. Null
// past the last void ends the loops of the search methods below, and the same index is stored in
// their results.
const CPolygon* CBasePoly::PolygonAt(int i) const
{
    if (i == 0)
        return m_outline.get();
    if (!m_voids || i - 1 >= static_cast<int>(m_voids->size()) || i < 0)
        return nullptr;
    return (*m_voids)[static_cast<size_t>(i - 1)].get();
}

TPt<int> CBasePoly::SnapPolyPoint(const TPt<int>& pt) const
{
    TPt<int> answer = pt;
    int best = INT_MAX;
    // Only a strictly smaller distance replaces the best, so on a tie the candidate met first
    // stays, and the outline's points come before those of the voids. With no candidate at all the
    // given point is returned unchanged.
    auto consider = [&](const TPt<int>& c) {
        int d = TruncDistance(c, pt);
        if (d < best) {
            best = d;
            answer = c;
        }
    };
    for (int i = 0; const CPolygon* p = PolygonAt(i); ++i) {
        if (p->IsEmpty())
            continue;
        consider(p->GetFirstCrn()->Loc());
        WalkEdges(*p, [&](const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool arc, bool cw) {
            // The candidates are each edge's middle and its end; the start was already offered as
            // the end of the edge before, or as the first corner. On an arc the flagged corner
            // itself is not offered, only the arc's middle and end.
            consider(arc ? ArcMidPoint(s, c, e, cw) : MidPoint(s, e));
            consider(e);
            return false;
        });
    }
    return answer;
}

CBasePoly::tagCRNPOS CBasePoly::FindNearestEdge(const TPt<int>& pt, TPt<int>& nearest) const
{
    tagCRNPOS best;
    double bestD = 0.0;
    for (int i = 0; const CPolygon* p = PolygonAt(i); ++i) {
        TPt<int> n;
        double d;
        int c = p->FindNearestEdge(pt, n, &d);
        // The starting distance of 0 means nothing until a first edge is found, hence the validity
        // test before the comparison. When no contour has an edge, the result is invalid and the
        // caller's nearest point is left untouched.
        if (c >= 0 && (!best.IsValid() || d < bestD)) {
            best = {i, c};
            bestD = d;
            nearest = n;
        }
    }
    return best;
}

CBasePoly::tagCRNPOS CBasePoly::FindCornerAt(const TPt<int>& pt) const
{
    for (int i = 0; const CPolygon* p = PolygonAt(i); ++i) {
        int c = p->FindCrn(pt);
        if (c >= 0)
            return {i, c};
    }
    return {};
}

CBasePoly::tagCRNPOS CBasePoly::FindEdgeEndingAt(const TPt<int>& pt) const
{
    for (int i = 0; const CPolygon* p = PolygonAt(i); ++i) {
        int c = p->FindEdgeTo(pt);
        if (c >= 0)
            return {i, c};
    }
    return {};
}

bool CBasePoly::ContainsPoint(const TPt<int>& pt) const
{
    if (!m_outline || !m_outline->ContainsPoint(pt, true))
        return false;
    if (m_voids)
        for (const auto& v : *m_voids)
            if (v->ContainsPoint(pt, true))
                return false;
    return true;
}

CBasePoly* GetBasePoly(CDbItem* item)
{
    if (!item || item->GetType() != ITEM_POLY)
        return nullptr;
    // The polygon geometry is a second base beside the item base, so the pointer has to be cast
    // across the hierarchy at run time; a static cast cannot do that.
    return dynamic_cast<CBasePoly*>(item);
}

const CBasePoly* GetBasePoly(const CDbItem* item) { return GetBasePoly(const_cast<CDbItem*>(item)); }

// ---------------------------------------------------------------------------

CDbPoly::CDbPoly() : CDbGerber(-1) {}
CDbPoly::CDbPoly(const CPolygon& p) : CDbGerber(-1), CBasePoly(p) {}
CDbPoly::CDbPoly(std::unique_ptr<CPolygon> p) : CDbGerber(-1), CBasePoly(std::move(p)) {}
CDbPoly::CDbPoly(int x1, int y1, int x2, int y2) : CDbGerber(-1), CBasePoly(x1, y1, x2, y2) {}
CDbPoly::CDbPoly(const tagITEMBASEREC& rec, int dcode) : CDbGerber(rec, dcode) {}
CDbPoly::CDbPoly(const CDbPoly& o) : CDbGerber(o), CBasePoly(o), m_stepIndex(o.m_stepIndex), m_stepField(o.m_stepField)
{}

bool CDbPoly::IsRaster() const { return m_outline && (m_outline->GetFlags() & POLY_RASTER) != 0; }

void CDbPoly::SetRaster(bool on)
{
    if (m_outline)
        m_outline->SetFlagBits(POLY_RASTER, on);
}

bool CDbPoly::IsStroked() const { return !IsRaster(); }

bool CDbPoly::IsEqual(const CDbItem& other) const
{
    if (!CDbGerber::IsEqual(other))
        return false;
    const auto* o = dynamic_cast<const CDbPoly*>(&other);
    if (!o || GetExtents() != o->GetExtents())
        return false;
    if ((m_outline == nullptr) != (o->m_outline == nullptr))
        return false;
    if (m_outline && *m_outline != *o->m_outline)
        return false;
    return m_stepIndex == o->m_stepIndex && m_stepField == o->m_stepField;
}

TRct<int> CDbPoly::GetExtents() const
{
    TRct<int> r = GetPolyExtents();
    // The aperture widens the box only when the outline is stroked with a defined D-code. A filled
    // polygon ends at its outline, so its box stays as it is.
    if (GetTrueSizeExtents() && !IsRaster() && IsDCodeDefined())
        GrowByAperture(r);
    return r;
}

namespace {

// The edge as a temporary draw or arc item of the polygon's design.
bool EdgeHit(const CDbPoly& poly, int dcode, const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool arc, bool cw,
             const std::function<bool(const CDbItem&)>& test)
{
    if (arc) {
        // The temporary item gets the polygon's owner and layer number, so that its hit test works
        // in the context of the polygon's design. It lives only for the duration of the test.
        CDbArc a(s, c, e, cw, dcode);
        a.SetOwner(poly.GetOwner());
        a.SetLayerNumber(poly.GetLayerNumber());
        a.FixRadius();
        return test(a);
    }
    CDbDraw d(s, e, dcode);
    d.SetOwner(poly.GetOwner());
    d.SetLayerNumber(poly.GetLayerNumber());
    return test(d);
}

}  // namespace

// A filled polygon is hit anywhere in its area outside the voids; a stroked one only on an edge of
// its outline, tested as a draw or arc with the polygon's D-code.
bool CDbPoly::HitTest(const TPt<int>& p) const
{
    if (!m_outline)
        return false;
    if (IsRaster())
        return ContainsPoint(p);
    return WalkEdges(*m_outline, [&](const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool arc, bool cw) {
        return EdgeHit(*this, m_dcode, s, c, e, arc, cw, [&](const CDbItem& it) { return it.HitTest(p); });
    });
}

bool CDbPoly::HitTestRect(const TRct<int>& r, bool crossing) const
{
    TRct<int> ext = GetExtents();
    // Without crossing, the rectangle must enclose the whole box. With crossing, touching any edge
    // is enough, and the box test first rules out polygons that are far away.
    if (!crossing)
        return r.Contains(ext);
    if (!ext.Intersect(r) || !m_outline)
        return false;
    const bool raster = IsRaster();
    int dcode = m_dcode;
    // The edges of a filled polygon have no stroke of their own, so they are tested with D-code 0,
    // which the aperture list prepares first.
    if (raster) {
        dcode = 0;
        if (CApertureList* list = GetApertureList())
            list->InitDCodeZero();
    }
    auto hits = [&](const CPolygon& poly) {
        return WalkEdges(poly, [&](const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool arc, bool cw) {
            return EdgeHit(*this, dcode, s, c, e, arc, cw, [&](const CDbItem& it) { return it.HitTestRect(r, true); });
        });
    };
    if (hits(*m_outline))
        return true;
    if (m_voids)
        for (const auto& v : *m_voids)
            if (hits(*v))
                return true;
    // No edge touches the rectangle here, so it lies wholly in the filled area or wholly outside
    // it, and its centre decides for all of it. With an outline of 0..1000 and a void of 300..700
    // in both axes, a rectangle of 100..200 is a hit, while one of 400..600 lies in the void and
    // is not.
    if (raster)
        return ContainsPoint(r.GetCenter());
    return false;
}

CDbItem* CDbPoly::Clone() const
{
    // Failure shows as null in two ways: the nothrow allocation of the item returns it, and a
    // failed contour allocation inside the copy constructor throws and is caught here. Callers
    // must test the result.
    try {
        return new (std::nothrow) CDbPoly(*this);
    } catch (const CMallocException&) {
        return nullptr;
    }
}

// Frees the contours at once, even if the item object lives on; from then on its outline is null.
void CDbPoly::Unlink()
{
    CDbItem::Unlink();
    DeleteAll();
}

TLine<int> CDbPoly::GetSegment() const
{
    if (!m_outline || m_outline->IsEmpty())
        return TLine<int>();
    return TLine<int>(GetFirstPoint(), GetLastPoint(), 0);
}

TPt<int> CDbPoly::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    if (mode == SnapMode::Outline)
        return CDbItem::SnapPoint(p, mode);
    return SnapPolyPoint(p);
}

int CDbPoly::GetWidth() const { return IsRaster() ? 0 : CDbGerber::GetWidth(); }

bool CDbPoly::IsStepAreaMember() const { return m_stepIndex >= 0 && IsRaster() && GetStepArea() != nullptr; }

bool CDbPoly::IsStepAreaOutline() const { return m_stepIndex >= 0 && !IsRaster() && m_stepField != -1; }

void* CDbPoly::GetStepArea() const
{
    if (!m_owner)
        return nullptr;
    return StepAreas().FindStepArea(m_owner, m_stepIndex);
}

double CDbPoly::GetArea() const
{
    if (!m_outline)
        return 0.0;
    // The filled area of the outline less its voids.
    double a = std::fabs(m_outline->SignedArea());
    if (m_voids)
        for (const auto& v : *m_voids)
            a -= std::fabs(v->SignedArea());
    // The signed area depends on the direction of a contour, hence the absolute values.
    // Overlapping voids are subtracted in full each, which can go below zero: 10000 less two voids
    // of 6400 is -2800, returned as 0.
    return a < 0.0 ? 0.0 : a;
}

TPt<int> CDbPoly::GetInteriorPoint(const int* clearIndexes) const
{
    if (!m_outline || m_outline->IsEmpty())
        return TPt<int>(0, 0);
    TPt<int> pt = GetFirstPoint();
    if (IsRaster()) {
        // A point inside: the centre of the extents when inside, else the middle of a
        // horizontal run through the outline's middle.
        TRct<int> ext = m_outline->GetExtents();
        TPt<int> c = ext.GetCenter();
        if (ContainsPoint(c)) {
            pt = c;
        } else {
            // Tries 63 evenly spaced points along the middle height and takes the first one
            // inside. For x from 0 to 6400 these are 100, 200 and so on up to 6300. The width is
            // computed in 64 bits because the extents may span more than an int. If none is
            // inside, the first corner remains the answer.
            const int steps = 64;
            for (int k = 1; k < steps; ++k) {
                TPt<int> q(static_cast<int>(ext.x1 + (static_cast<long long>(ext.x2) - ext.x1) * k / steps), c.y);
                if (ContainsPoint(q)) {
                    pt = q;
                    break;
                }
            }
        }
    }
    CLayer* layer = GetLayer();
    // On a layer with clear items the point found so far may have been cleared away, so the engine
    // is asked for another; if it finds none, the earlier point is kept.
    if (layer && (DesignLayers().GetLayerFlags(layer) & DESIGN_LAYER_CLEAR_ITEMS)) {
        TPt<int> inner;
        if (ItemPolygons().InteriorPointWithClears(this, pt, clearIndexes, inner))
            pt = inner;
    }
    return pt;
}

bool CDbPoly::ConvertTo(CLayer* layer, const TPt<int>& offset) { return NcItems().ConvertToNC(this, layer, offset); }

namespace {

// A polygon item of the opposite polarity made from a void.
std::unique_ptr<CDbPoly> VoidAsItem(const CDbPoly& parent, std::unique_ptr<CPolygon> v)
{
    // As an item of its own the contour is an outline, so the void mark goes. Its polarity is the
    // reverse of the parent's: a void in a dark polygon becomes a clear item, and one in a clear
    // polygon a dark item.
    v->SetFlagBits(POLY_VOID, false);
    auto item = std::make_unique<CDbPoly>(std::move(v));
    item->SetDCode(parent.GetDCode());
    item->SetOwner(parent.GetOwner());
    item->SetPolarityFrom(parent.IsClear() ? 0u : static_cast<uint32_t>(IF_CLEAR));
    return item;
}

}  // namespace

bool CDbPoly::Normalize(bool keepVoids)
{
    std::vector<std::unique_ptr<CDbItem>> results;
    // The clean-up fills a separate result list and leaves this item as it is; only when it
    // succeeds are the contours replaced.
    return CleanedUp(results, nullptr) && TakeCleanedUp(results, keepVoids);
}

bool CDbPoly::CleanedUp(std::vector<std::unique_ptr<CDbItem>>& results, bool* malformed) const
{
    if (!m_outline)
        return false;
    IItemPolygons& engine = ItemPolygons();
    const auto roundTrip = [&](const CDbPoly* p) {
        // With a malformed pointer the quiet variant of the round trip runs and reports through
        // that flag; with null the ordinary one runs.
        return malformed ? engine.PolyItemRoundTripQuiet(p, results, *malformed) : engine.PolyItemRoundTrip(p, results);
    };
    const TRct<int> ext = m_outline->GetExtents();
    const long long w = static_cast<long long>(ext.x2) - ext.x1, h = static_cast<long long>(ext.y2) - ext.y1;
    // The shorter side decides: a shape of 40 by 500 is enlarged to 4000 by 50000, while one of
    // 100 by 500 goes through at its own size. The difference is taken in 64 bits, since extents
    // can span more than an int.
    if (std::min(w, h) > 99) {
        if (!roundTrip(this))
            return false;
    } else {
        // Small shapes go through the engine a hundred times larger, about their first corner
        // (kept off INT_MIN, whose negation no int holds).
        CDbPoly copy(*this);
        const TPt<int> first = copy.GetLocation();
        const TPt<int> at(std::max(first.x, -INT_MAX), std::max(first.y, -INT_MAX));
        copy.Offset(TPt<int>(-at.x, -at.y));
        copy.Scale(100, 100);
        if (!roundTrip(&copy))
            return false;
        // Undoes the enlargement in reverse order, first the scale and then the offset, because
        // the copy was moved before it was scaled. Every entry of the list is treated, so the list
        // must come in empty.
        for (auto& r : results) {
            r->Scale(0.01, 0.01);
            r->Offset(at);
        }
    }
    return !results.empty();
}

bool CDbPoly::TakeCleanedUp(std::vector<std::unique_ptr<CDbItem>>& results, bool keepVoids)
{
    if (results.empty())
        return false;
    IDesignLayers& design = DesignLayers();
    CLayer* layer = GetLayer();
    auto takePoly = [](std::unique_ptr<CDbItem>& it) -> CDbPoly* { return dynamic_cast<CDbPoly*>(it.get()); };
    CDbPoly* first = takePoly(results[0]);
    // Checked before anything is deleted, so that a result of the wrong kind leaves this item
    // unchanged.
    if (!first || !first->GetOutline())
        return false;
    // The clean-up hands back filled shapes; a stroked outline stays stroked.
    const bool raster = IsRaster();
    // The fill mode was saved above because it is a flag of the outline and goes with it. It can
    // be set again only once the new outline is in place, as SetRaster does nothing without one.
    DeleteAll();
    m_outline = first->DetachOutline();
    SetRaster(raster);
    m_voids = std::make_unique<VoidList>();
    if (VoidList* fv = first->GetVoids())
        for (auto& v : *fv) {
            if (keepVoids) {
                AddVoid(std::move(v));
            } else if (layer) {
                auto item = VoidAsItem(*this, std::move(v));
                design.AddItemToLayer(layer, *item);
            }
        }
    for (size_t i = 1; i < results.size(); ++i) {
        CDbPoly* extra = takePoly(results[i]);
        if (!extra || !layer)
            continue;
        // One polygon may come back as several. The first replaced this item's contours; each
        // further one takes on its D-code, owner, polarity and fill mode and joins the same layer.
        extra->SetDCode(m_dcode);
        extra->SetOwner(m_owner);
        extra->SetPolarityFrom(m_flags);
        extra->SetRaster(raster);
        if (!keepVoids && extra->GetVoids()) {
            for (auto& v : *extra->GetVoids()) {
                auto item = VoidAsItem(*this, std::move(v));
                design.AddItemToLayer(layer, *item);
            }
            // The loop above moved the contours out and left null pointers in the list, which must
            // go before the item is used further.
            extra->DeleteVoids();
        }
        design.AddItemToLayer(layer, *extra);
    }
    return true;
}

bool CDbPoly::IsInsidePolygon(const CDbPoly& outer, bool voidBoundary) const
{
    if (!m_outline || m_outline->IsEmpty())
        return true;
    const CPolygon* o = outer.GetOutline();
    if (!o || o->IsEmpty())
        return false;
    std::vector<TPt<int>> points;
    // Flagged arc corners describe the arc and are no start or end of an edge, so only the plain
    // corners are tested. The containment check rests on these corners alone, not on the edges
    // between them.
    for (int i = 0; i < m_outline->GetCount(); ++i)
        if (!m_outline->GetCrn(i).IsArc())
            points.push_back(m_outline->GetCrn(i).Loc());
    for (const TPt<int>& p : points)
        if (!o->ContainsPoint(p, true))
            return false;
    if (!outer.GetVoids())
        return true;
    const TRct<int> ext = m_outline->GetExtents();
    for (const auto& v : *outer.GetVoids()) {
        if (!v || v->IsEmpty() || !v->GetExtents().Intersect(ext))
            continue;
        // Only a polygon with all its corners in one void counts as outside. With a void of
        // 300..700 in both axes, a square of 400..600 is rejected, but a square of 200..800 around
        // the void is accepted. The flag passed on decides about corners lying on the void's edge.
        if (std::all_of(points.begin(), points.end(),
                        [&](const TPt<int>& p) { return v->ContainsPoint(p, voidBoundary); }))
            return false;
    }
    return true;
}

bool CDbPoly::Smooth(const double values[3], std::vector<PolyFilletFailure>& errors)
{
    std::unique_ptr<CDbItem> result;
    if (!ItemPolygons().SmoothPolyItem(this, values, errors, result) || !result)
        return false;
    auto* changed = dynamic_cast<CDbPoly*>(result.get());
    if (!changed)
        return false;
    // The engine's result may come back filled; a stroked polygon must stay stroked, so the flag
    // is cleared before the layer takes the change.
    if (!IsRaster())
        changed->SetRaster(false);
    return DesignLayers().UpdateLayerItem(GetLayer(), this, *changed);
}

bool CDbPoly::Unsegment(double a, double b)
{
    std::unique_ptr<CDbItem> result;
    if (!ItemPolygons().UnsegmentPolyItem(this, a, b, result) || !result)
        return false;
    auto* changed = dynamic_cast<CDbPoly*>(result.get());
    if (!changed)
        return false;
    return DesignLayers().UpdateLayerItem(GetLayer(), this, *changed);
}

void CDbPoly::RoundToFormat(bool metric, int decimals)
{
    if (m_outline) {
        // The polygon's own method takes decimals first and metric second, the reverse of this
        // one. Bool and int convert silently, so swapped arguments would still compile.
        m_outline->RoundToFormat(decimals, metric);
        m_outline->RemoveDegenerateCrns();
    }
    if (!m_voids)
        return;
    // The step is the size of the last decimal place: metric with 3 decimals gives 100000 / 1000 =
    // 100, otherwise with 4 decimals 2540000 / 10000 = 254. Fractions are cut off. A void that
    // fits within one step after rounding is removed.
    int step;
    const int unit = metric ? 100000 : 2540000;
    if (decimals <= 0)
        step = unit;
    else if (decimals >= 7)
        step = 0;
    else
        step = static_cast<int>(unit / std::pow(10.0, decimals));
    for (auto it = m_voids->begin(); it != m_voids->end();) {
        (*it)->RoundToFormat(decimals, metric);
        (*it)->RemoveDegenerateCrns();
        if ((*it)->FitsWithin(step))
            it = m_voids->erase(it);
        else
            ++it;
    }
}

// The caller owns the returned copy and must expect null when the clone fails. The cast is valid
// because Clone creates exactly this type.
CDbPoly* CDbPoly::CopyRoundedToFormat(bool metric, int decimals) const
{
    CDbPoly* copy = static_cast<CDbPoly*>(Clone());
    if (copy)
        copy->RoundToFormat(metric, decimals);
    return copy;
}

// ---------------------------------------------------------------------------

namespace {

// Splits a line into at most four blank-separated tokens.
int Tokens(const char* line, std::string out[4])
{
    int n = 0;
    const char* p = line;
    // Anything after the fourth token is ignored. Only the entries below the returned count are
    // written, so callers check the count before using one.
    while (*p && n < 4) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (!*p)
            break;
        const char* b = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        out[n++].assign(b, p);
    }
    return n;
}

bool ParseHex(const std::string& s, int& v)
{
    // Takes one to eight hex digits without sign or prefix. The 32 bits are read as a signed
    // number, so 64 gives 100 and FFFFFF9C gives -100. On failure the output keeps its value.
    if (s.empty() || s.size() > 8)
        return false;
    uint32_t u = 0;
    for (char c : s) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        u = (u << 4) | static_cast<uint32_t>(d);
    }
    v = static_cast<int>(u);
    return true;
}

}  // namespace

bool ReadPolygonRecord(CPolygon& polygon, const char* headerLine, const std::function<bool(std::string&)>& nextLine)
{
    if (!headerLine) {
        LogAssume("Bxdb", __LINE__);
        return false;
    }
    std::string tok[4];
    int n = Tokens(headerLine, tok);
    unsigned long count = 0;
    if (n >= 1) {
        char* end = nullptr;
        count = std::strtoul(tok[0].c_str(), &end, 10);
        // A count with trailing characters, such as 5x, is treated as 0, and then no corner line
        // is consumed.
        if (!end || *end)
            count = 0;
    }
    // Missing header fields default to a filled polygon that is no void. The header "5 N Y"
    // announces five corner lines of a stroked polygon, "5 Y Y" those of a filled void.
    const std::string raster = n >= 2 ? tok[1] : "Y";
    const std::string isVoid = n >= 3 ? tok[2] : "N";
    const bool vector = raster == "N" || raster == "0";
    polygon.SetFlagBits(POLY_RASTER, !vector);
    // The count is only a loop bound: corners are appended as they are read.
    std::string line;
    for (unsigned long i = 0; i < count; ++i) {
        if (!nextLine(line))
            break;
        std::string t[4];
        int k = Tokens(line.c_str(), t);
        int x = 0, y = 0;
        if (k < 2 || !ParseHex(t[0], x) || !ParseHex(t[1], y)) {
            LogMessage(LOG_WARNING, "Bad polygon corner record: " + line);
            // A bad line still uses up one of the announced corners, so the reader stays in step
            // with whatever follows the record.
            continue;
        }
        // The third and fourth fields mark an arc corner and its clockwise direction; only a
        // capital Y sets them, and missing ones count as no.
        const bool arc = k >= 3 && t[2] == "Y";
        const bool cw = k >= 4 && t[3] == "Y";
        polygon.AddCrn(CPolyCrn(x, y, arc, cw));
    }
    polygon.Close(false);
    // The fill mode can be settled only after closing: a polygon announced as filled keeps the
    // flag only if it is closed or positive.
    if (!vector)
        polygon.SetFlagBits(POLY_RASTER, polygon.IsClosed() || polygon.IsPositive());
    // Tells whether the header declares a void; a stroked polygon never counts as one, even when
    // its third field says Y.
    return !vector && (isVoid == "Y" || isVoid == "1");
}

bool ReadVoidRecord(CBasePoly& poly, const char* headerLine, const std::function<bool(std::string&)>& nextLine)
{
    // The void joins the polygon before it is read and stays there whatever the header says. The
    // return value only passes on what the header declared, so the caller decides what to do with
    // a mismatch.
    CPolygon* v = poly.AddVoid();
    bool isVoid = ReadPolygonRecord(*v, headerLine, nextLine);
    v->SetFlagBits(POLY_VOID, true);
    return isVoid;
}
