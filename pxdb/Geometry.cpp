/*
 * Implements the geometry objects of the database: pad stacks, holes, drill tools, primitives,
 * polygons, text and outlines. Field access runs through Do, where a class handles its own
 * property ids with the typed helpers of the field namespace, then passes the rest to its base or
 * returns false. Extents and drawing go down the object tree through detail::ExtentsOf and
 * detail::DrawPlaced, which cap the nesting depth; a parent's placement is applied on top of the
 * child's own. Polygons cache their bounds, so code that changes the corner list has to call
 * ResetExtents.
 */
#include "pxdb/Geometry.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Viewport.h"
#include "pxdb/DbPainter.h"
#include "pxdb/DoField.h"
#include "pxdb/Internal.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"

namespace pxdb {

using namespace field;

namespace {
// C may be a class derived from T: the pointer converts when it is added, so one helper serves
// lists of different element types. A null child is logged and dropped, and the list stays as it
// was.
template <class T, class C>
void AppendChild(TList<T*>& list, C* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    list.AddTail(c);
}

// Halves and rounds away from zero, so a box or circle built from the result is not smaller than
// the stored size: 5 gives 2 + 1 = 3, 4 gives 2.
int Half(int v) { return v / 2 + (v % 2); }
}  // namespace

// ---- pad stacks and holes --------------------------------------------------------------------

CPadStack::~CPadStack() = default;

bool CPadStack::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Holes:
        // The list holds CDbObj pointers, so the compiler cannot keep other classes out when a
        // value comes in through Do; the casts do it. A null object fails both casts and is
        // refused too.
        if (a == DoAction::Set && v.type == VarType::Object && !dynamic_cast<CHole*>(v.obj) &&
            !dynamic_cast<CSimpleHole*>(v.obj))
            return false;
        return List(a, v, m_holes);
    case PropId::Pads:
        return List(a, v, m_pads);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

void CPadStack::AddHole(CDbObj* hole) { AppendChild(m_holes, hole); }
void CPadStack::AddChild(CInstance* c) { AppendChild(m_pads, c); }
void CPadStack::AddChild(CHole* c) { AddHole(c); }
void CPadStack::AddChild(CSimpleHole* c) { AddHole(c); }
void CPadStack::AddChild(CShape* c) { AppendChild(m_pads, c); }
void CPadStack::AddChild(CPolygon* c) { AppendChild(m_pads, c); }
void CPadStack::AddChild(CPrimitive* c) { AppendChild(m_pads, c); }
void CPadStack::AddChild(CNamedEntity* pad) { AppendChild(m_pads, pad); }

// The union of the boxes of holes and pads in the stack's own coordinates. Children without
// extents are skipped, and a stack with nothing to measure gives 0,0,0,0 instead of the inverted
// empty value that Grow starts from.
void CPadStack::GetExtents(TRct<int>& e) const
{
    TRct<int> acc = TRct<int>::Empty();
    TRct<int> r;
    for (const CDbObj* h : m_holes)
        if (detail::ExtentsOf(h, r))
            detail::Grow(acc, r);
    for (const CNamedEntity* p : m_pads)
        if (detail::ExtentsOf(p, r))
            detail::Grow(acc, r);
    if (acc.IsEmptyValue())
        acc.Set(0, 0, 0, 0);
    e = acc;
}

// Pads go first and holes after them, so that a hole is painted over the pad it pierces. The stack
// adds no placement of its own, hence the identity transform.
void CPadStack::Draw(CViewport* viewport) const
{
    const CTransform identity;
    for (const CNamedEntity* p : m_pads)
        detail::DrawPlaced(viewport, identity, p);
    for (const CDbObj* h : m_holes)
        detail::DrawPlaced(viewport, identity, h);
}

CSimpleHole::~CSimpleHole() = default;

bool CSimpleHole::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::Diameter:
        return I32(a, v, m_diameter, 0);
    case PropId::StartLayer:
        return I32(a, v, m_startLayer, -1, CDbObj::MAX_LAYER);
    case PropId::EndLayer:
        return I32(a, v, m_endLayer, -1, CDbObj::MAX_LAYER);
    default:
        return CDbObj::Do(a, id, v);
    }
}

void CSimpleHole::GetExtents(TRct<int>& e) const
{
    // The box is centred on the origin; whoever places the hole moves it. A diameter of 5 gives -3
    // to 3 on both axes, and a negative one counts as 0, which keeps the corners in order.
    const int r = Half(std::max(0, m_diameter));
    e.Set(-r, -r, r, r);
}

void CSimpleHole::Draw(CViewport* viewport) const
{
    if (!viewport)
        return;
    // The centre is the origin taken through the viewport's current transform, so the caller must
    // have added the placement before this call, as DrawPlaced does.
    GetDbPainter().Circle(*viewport, viewport->GetTransform().Apply(TPt<int>()), Half(m_diameter), true);
}

bool CSimpleHole::Validate(CPcbDomain* domain, bool repair)
{
    bool ok = CDbObj::Validate(domain, repair);
    // The order is checked just when both layers are above 0; 0 and -1 are left out of the
    // comparison. With start 4 and end 2, repair swaps them to 2 and 4, yet the result is still
    // false: it tells what was found, and a second call no longer reports this pair.
    if (m_startLayer > 0 && m_endLayer > 0 && m_startLayer > m_endLayer) {
        ok = false;
        if (repair)
            std::swap(m_startLayer, m_endLayer);
    }
    return ok;
}

CHole::~CHole() = default;

bool CHole::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::HoleType:
        return Enum(a, v, m_holeType, HT_UNKNOWN, HT_MOUNTING);
    case PropId::Primitive:
        return Ptr(a, v, m_primitive);
    case PropId::BarrelDef:
        return Ptr(a, v, m_barrelDef);
    case PropId::SymbolShape:
        return Ptr(a, v, m_symbolShape);
    case PropId::DrillTool:
        return I32(a, v, m_drillTool);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

void CHole::GetExtents(TRct<int>& e) const
{
    TRct<int> r;
    // The primitive's box already includes the primitive's own location, and the hole's location
    // is applied after it. A hole without a primitive, or with one that has no extents, falls back
    // to the base class.
    if (m_primitive && detail::ExtentsOf(m_primitive, r)) {
        detail::Place(GetLoc(), r);
        e = r;
        return;
    }
    CPlaceable::GetExtents(e);
}

void CHole::Draw(CViewport* viewport) const
{
    if (m_primitive)
        detail::DrawPlaced(viewport, GetLoc(), m_primitive);
    else
        CPlaceable::Draw(viewport);
}

// Copies the low 31 bits of the tool word and bit 0 of the plate word; the remaining bits start as
// zero in the new object.
CDrillTool::CDrillTool(const CDrillTool& o)
    : CDbBase(o), m_toolWord(o.m_toolWord & 0x7fffffffu), m_plateWord(o.m_plateWord & 1u), m_drillSize(o.m_drillSize),
      m_finishedSize(o.m_finishedSize), m_minTol(o.m_minTol), m_maxTol(o.m_maxTol), m_dcode(o.m_dcode)
{}

CDrillTool& CDrillTool::operator=(const CDrillTool& o)
{
    if (this != &o) {
        // The bits that the copy constructor clears keep the target's own values here. Assigning a
        // tool word of 0x80000005 to one of 7 gives 5: the low 31 bits come from the source, the
        // top bit from the target.
        m_toolWord = (m_toolWord & ~0x7fffffffu) | (o.m_toolWord & 0x7fffffffu);
        m_plateWord = (m_plateWord & ~1u) | (o.m_plateWord & 1u);
        m_drillSize = o.m_drillSize;
        m_finishedSize = o.m_finishedSize;
        m_minTol = o.m_minTol;
        m_maxTol = o.m_maxTol;
        m_dcode = o.m_dcode;
    }
    return *this;
}

CDrillTool::~CDrillTool() = default;

bool CDrillTool::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::ToolNumber: {
        // The number shares its word with the top bit, so it goes through a wider local copy, and
        // the limits are those of a signed 31-bit value.
        long long x = GetToolNumber();
        if (!Int(a, v, x, -(1LL << 30), (1LL << 30) - 1))
            return false;
        // Masking keeps a negative number out of the top bit: -1 is stored as 0x7fffffff, with the
        // top bit as it was.
        m_toolWord = (m_toolWord & ~0x7fffffffu) | ((std::uint32_t)x & 0x7fffffffu);
        return true;
    }
    case PropId::ToolWord:
        // The raw word, top bit included; setting it changes the tool number as well.
        return U32(a, v, m_toolWord);
    case PropId::NonPlated:
        return Bit(a, v, m_plateWord, 1);
    case PropId::DrillSize:
        return I32(a, v, m_drillSize, 0);
    case PropId::FinishedSize:
        return I32(a, v, m_finishedSize, 0);
    case PropId::MinTol:
        return I32(a, v, m_minTol);
    case PropId::MaxTol:
        return I32(a, v, m_maxTol);
    case PropId::DCode:
        return I32(a, v, m_dcode, 0);
    default:
        return false;
    }
}

CBarrel::~CBarrel() = default;

bool CBarrel::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Type:
        return Enum(a, v, m_type, BT_UNKNOWN, BT_COATING);
    case PropId::Material:
        return Str(a, v, m_material);
    case PropId::MinThickness:
        return I32(a, v, m_minThickness, 0);
    case PropId::MaxThickness:
        return I32(a, v, m_maxThickness, 0);
    default:
        return CDbObj::Do(a, id, v);
    }
}

CBarrelDef::~CBarrelDef() = default;

bool CBarrelDef::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::PlatingReqSet:
        return Str(a, v, m_platingReqSet);
    case PropId::Barrels:
        return List(a, v, m_barrels);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

void CBarrelDef::AddChild(CBarrel* barrel) { AppendChild(m_barrels, barrel); }

// ---- apertures and primitives ----------------------------------------------------------------

CAperture::~CAperture() = default;

bool CAperture::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Type:
        return Enum(a, v, m_type, AT_STANDARD, AT_BLOCK);
    case PropId::Entity:
    case PropId::Graphic:  // the one property number of both
        // An aperture that refers to itself would send a walk along m_entity round in a circle.
        if (a == DoAction::Set && v.obj == this)
            return false;
        return Ptr(a, v, m_entity);
    case PropId::DCode:
        return I32(a, v, m_dcode, 0, 29999);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CPrimitive::~CPrimitive() = default;

bool CPrimitive::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::Shape:
        return Enum(a, v, m_shape, PS_NONE, PS_GRAPHIC);
    case PropId::Graphic:
        // Graphics are not database objects: the record pointer.
        if (a == DoAction::Set) {
            // The pointer is kept as it is and not owned, so the graphic must outlive the
            // primitive; a CDomainGraphic in the domain's table can see to that.
            if (v.type != VarType::Record)
                return false;
            m_graphic = static_cast<CGraphic*>(v.rec);
            return true;
        }
        return ReadOnlyRecord(a, v, m_graphic);
    case PropId::Width:
        return I32(a, v, m_width, 0);
    case PropId::Height:
        return I32(a, v, m_height, 0);
    case PropId::InsideDiameter:
        return I32(a, v, m_insideDiameter, 0);
    case PropId::StartAngle:
        return I32(a, v, m_startAngle, -359999, 359999);
    case PropId::SpokeCount:
        return I32(a, v, m_spokeCount, 0, 360);
    case PropId::SpokeWidth:
        return I32(a, v, m_spokeWidth, 0);
    case PropId::AirGap:
        return I32(a, v, m_airGap, 0);
    case PropId::AirGapEndStyle:
        return I32(a, v, m_airGapEndStyle);
    case PropId::OuterShape:
        return I32(a, v, m_outerShape);
    case PropId::InnerShape:
        return I32(a, v, m_innerShape);
    case PropId::RectCornerStyle:
        return I32(a, v, m_rectCornerStyle);
    case PropId::RectCorners:
        return I32(a, v, m_rectCorners, 0, 9999);  // the corners code: digits 1 to 4 (1234 all four)
    case PropId::RectRadius:
        return I32(a, v, m_rectRadius, 0);
    case PropId::MirroredLayer:
        return I32(a, v, m_mirroredLayer, -1, CDbObj::MAX_LAYER);
    case PropId::Angle:
        // Thousandths of a degree: GetExtents takes 90000 as a quarter turn, so the limits stop
        // just short of a full turn either way.
        return I32(a, v, m_angle, -359999, 359999);
    case PropId::AlternatePrimitives:
        if (a == DoAction::Set && v.obj == this)
            return false;
        return List(a, v, m_alternates);
    case PropId::AlternateThermal:
        if (a == DoAction::Set && v.obj == this)
            return false;
        return Ptr(a, v, m_alternateThermal);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

void CPrimitive::GetExtents(TRct<int>& e) const
{
    TRct<int> r;
    // GetBounds fills r as part of the test, which is why the branch is empty. A graphic without
    // bounds goes on to the width and height.
    if (m_shape == PS_GRAPHIC && m_graphic && m_graphic->GetBounds(r)) {
    } else if (m_width > 0 || m_height > 0) {
        // For 30 by 40 at 45000 the diagonal is 50, so the box becomes 50 by 50; at 90000 the
        // sides swap to 40 by 30. The quarter count is compared with != 0 because -90000 / 90000 %
        // 2 is -1. The diagonal is capped before the cast, since a double beyond the int range
        // must not be converted.
        int w = std::max(0, m_width);
        int h = m_height > 0 ? m_height : w;  // a round's height is its width
        // A rotated box is bounded by its diagonal circle.
        if (m_angle % 90000 != 0)
            w = h = (int)std::min<double>(INT_MAX, std::ceil(std::hypot((double)w, (double)h)));
        else if ((m_angle / 90000) % 2 != 0)
            std::swap(w, h);
        r.Set(-Half(w), -Half(h), Half(w), Half(h));
    } else {
        // With no size to go by, the base class fills e itself and the placement below is skipped.
        CPlaceable::GetExtents(e);
        return;
    }
    detail::Place(GetLoc(), r);
    e = r;
}

void CPrimitive::Draw(CViewport* viewport) const
{
    if (!viewport)
        return;
    IDbPainter& p = GetDbPainter();
    // t joins the primitive's location with the viewport's transform, so local points need a
    // single pass through t to reach the viewport's coordinates.
    CTransform t = GetLoc();
    viewport->GetTransform().Transform(t);
    if (m_shape == PS_GRAPHIC && m_graphic) {
        for (const tagADPRIM* ap = m_graphic->GetPrimitives(); ap; ap = ap->next) {
            if (ap->count <= 0 || !ap->points)
                continue;
            // A copy, because the points are transformed in place and the graphic must stay
            // unchanged for the next drawing.
            std::vector<TPt<int>> pts(ap->points, ap->points + ap->count);
            for (TPt<int>& q : pts)
                t.Transform(q);
            p.Polygon(*viewport, pts.data(), (int)pts.size(), ap->exposure);
        }
        return;
    }
    // A donut whose inside diameter is 0 or less has no hole and is drawn as a plain circle.
    if (m_shape == PS_CIRCLE || (m_shape == PS_DONUT && m_insideDiameter <= 0)) {
        p.Circle(*viewport, t.Apply(TPt<int>()), Half(m_width), true);
        return;
    }
    if (m_shape == PS_DONUT) {
        p.Circle(*viewport, t.Apply(TPt<int>()), Half(m_width), true);
        // Order matters: the inner circle goes over the outer one with its last argument false.
        // Width 10 and inside diameter 4 give radii 5 and 2.
        p.Circle(*viewport, t.Apply(TPt<int>()), Half(m_insideDiameter), false);
        return;
    }
    TRct<int> box;
    GetExtents(box);
    if (m_width <= 0 && m_height <= 0) {
        CPlaceable::Draw(viewport);
        return;
    }
    // A height of 0 means the same as the width, as in GetExtents: width 11 alone gives 6 for both
    // halves. Shapes without a branch above are drawn as this rectangle.
    const int w = Half(m_width), h = Half(m_height > 0 ? m_height : m_width);
    TPt<int> pts[4] = {TPt<int>(-w, -h), TPt<int>(w, -h), TPt<int>(w, h), TPt<int>(-w, h)};
    for (TPt<int>& q : pts)
        t.Transform(q);
    p.Polygon(*viewport, pts, 4, true);
}

// ---- polygons --------------------------------------------------------------------------------

CPolyCrn::~CPolyCrn() = default;

bool CPolyCrn::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Location:
        return Point(a, v, m_loc);
    case PropId::Arc:
        return Bit8(a, v, m_flags, 1);
    case PropId::Clockwise:
        return Bit8(a, v, m_flags, 2);
    default:
        return false;
    }
}

CPolygon::~CPolygon() = default;

bool CPolygon::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::MirroredLayer:
        return I32(a, v, m_mirroredLayer, -1, CDbObj::MAX_LAYER);
    case PropId::Usage:
        return I16(a, v, m_usage, -512, 511);
    case PropId::KeepoutType:
        return I8(a, v, m_keepout);
    case PropId::Closed:
        return Bit8(a, v, m_polyFlags, CLOSED);
    case PropId::Circle:
        return Bit8(a, v, m_polyFlags, CIRCLE);
    case PropId::Cutout:
        return Bit8(a, v, m_polyFlags, CUTOUT);
    case PropId::Positive:
        return Bit8(a, v, m_polyFlags, POSITIVE);
    case PropId::Corners:
        // A new corner list makes the cached box stale, so it is dropped before the list is
        // touched.
        if (a == DoAction::Set)
            ResetExtents();
        return List(a, v, m_corners);
    case PropId::Extents: {
        // Worked out on demand and read-only; a polygon without bounds reports 0,0,0,0.
        TRct<int> r;
        if (!GetBounds(r))
            r.Set(0, 0, 0, 0);
        return ReadOnlyRect(a, v, r);
    }
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

// Walks the list from its head, so the cost grows with the index; a loop over the corners should
// follow the nodes instead. An index outside 0 to count - 1 is logged and gives null.
CPolyCrn* CPolygon::GetCrn(int index) const
{
    if (index < 0 || index >= m_corners.GetCount()) {
        TRELIS_LOG_ERROR();
        return nullptr;
    }
    auto* n = m_corners.GetHead();
    while (index-- > 0 && n)
        n = n->next;
    return n ? n->value : nullptr;
}

void CPolygon::AddCorner(CPolyCrn* corner)
{
    if (!corner) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_corners.AddTail(corner);
    ResetExtents();
}

// Returns the cached box or computes and stores it, even though the method is const. It returns
// false, with out untouched, when the list is empty or holds just null corners.
bool CPolygon::GetBounds(TRct<int>& out) const
{
    if (m_corners.IsEmpty())
        return false;
    // An all-zero box stands for not computed. A polygon whose true bounds are all zero is
    // therefore measured again on each call, with the same result.
    if (!m_extents.IsZero()) {
        out = m_extents;
        return true;
    }
    // Arc corners are centres: the arc may reach as far as its whole circle.
    TRct<int> acc = TRct<int>::Empty();
    // Starting from the tail closes the ring: an arc centre at the head of the list gets its
    // radius from the last corner.
    const CPolyCrn* prev = m_corners.GetTail() ? m_corners.GetTail()->value : nullptr;
    for (const CPolyCrn* c : m_corners) {
        if (!c)
            continue;
        const TPt<int>& p = c->GetLoc();
        // The radius is the distance from the preceding corner to the centre. From (10,0) round a
        // centre at (0,0) it is 10, and the box grows by -10 to 10 on both axes. Sums are done in
        // double and clamped, so that a large radius cannot overflow an int.
        if (c->IsArc() && prev) {
            const double rad = std::hypot((double)prev->GetLoc().x - p.x, (double)prev->GetLoc().y - p.y);
            const double lo = std::max<double>(INT_MIN, std::floor(-rad));
            const double hi = std::min<double>(INT_MAX, std::ceil(rad));
            TRct<int> circle((int)std::max<double>(INT_MIN, p.x + lo), (int)std::max<double>(INT_MIN, p.y + lo),
                             (int)std::min<double>(INT_MAX, p.x + hi), (int)std::min<double>(INT_MAX, p.y + hi));
            detail::Grow(acc, circle);
        } else {
            detail::Grow(acc, TRct<int>(p.x, p.y, p.x, p.y));
        }
        // Arc centres do not lie on the outline, so they must not become the point from which a
        // radius is measured.
        if (!c->IsArc())
            prev = c;
    }
    if (acc.IsEmptyValue())
        return false;
    m_extents = acc;
    out = acc;
    return true;
}

// True when no corner differs in place from the first, which includes an empty polygon. Arc
// centres count as well, so a circle given by one corner and a centre elsewhere is not degenerate.
bool CPolygon::IsDegenerate() const
{
    const CPolyCrn* first = nullptr;
    for (const CPolyCrn* c : m_corners) {
        if (!c)
            continue;
        if (!first)
            first = c;
        else if (c->GetLoc() != first->GetLoc())
            return false;
    }
    return true;
}

void CPolygon::Normalize()
{
    // Zero-length edges (a corner equal to the one before it) and a closing corner that repeats
    // the first; arc centres stay.
    TIter<CPolyCrn*> it = m_corners.GetFirst();
    const CPolyCrn* prev = nullptr;
    while (it) {
        CPolyCrn* c = *it;
        // prev stays at the kept corner, so a whole run collapses: (0,0) (0,0) (0,0) (5,0) becomes
        // (0,0) (5,0). The loop relies on Remove leaving the iterator at the following corner,
        // hence no Next here. Equal corners with an arc centre between them are not neighbours and
        // both stay.
        if (c && prev && !c->IsArc() && !prev->IsArc() && c->GetLoc() == prev->GetLoc()) {
            it.Remove();
            continue;
        }
        prev = c;
        it.Next();
    }
    // With a single corner, head and tail are the same node, and the test below would remove the
    // last point left. One removal is enough, as the loop has already collapsed runs at the end.
    if (m_corners.GetCount() > 1) {
        const CPolyCrn* first = m_corners.GetHead()->value;
        const CPolyCrn* last = m_corners.GetTail()->value;
        if (first && last && !first->IsArc() && !last->IsArc() && first->GetLoc() == last->GetLoc()) {
            TIter<CPolyCrn*> t(m_corners, m_corners.GetTail());
            t.Remove();
        }
    }
    ResetExtents();
}

// Compares flags, usage, keepout and the corners pairwise in list order; name, context and
// mirrored layer play no part. The same outline begun at another corner, A B C against B C A, is
// unequal.
bool CPolygon::operator==(const CPolygon& o) const
{
    if (m_corners.GetCount() != o.m_corners.GetCount() || m_polyFlags != o.m_polyFlags || m_usage != o.m_usage ||
        m_keepout != o.m_keepout)
        return false;
    auto* a = m_corners.GetHead();
    auto* b = o.m_corners.GetHead();
    for (; a && b; a = a->next, b = b->next) {
        if (a->value == b->value)
            continue;
        if (!a->value || !b->value)
            return false;
        if (a->value->GetLoc() != b->value->GetLoc() || a->value->IsArc() != b->value->IsArc() ||
            a->value->IsCW() != b->value->IsCW())
            return false;
    }
    return true;
}

// ---- shapes and text -------------------------------------------------------------------------

CShape::~CShape() = default;

bool CShape::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::Usage:
        return Enum(a, v, m_usage, SU_NONE, SU_THERMAL);
    case PropId::Children:
        if (a == DoAction::Set && v.obj == this)
            return false;
        return List(a, v, m_children);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

void CShape::AddChild(CDbObj* child)
{
    // Extents and drawing recurse through the children, so a shape must not be its own child. Do
    // makes the same check when Children is set.
    if (child == this) {
        TRELIS_LOG_ASSUME();
        return;
    }
    AppendChild(m_children, child);
}

// Children are stored relative to the shape, so its location is added for each of them. A null
// viewport is turned away by DrawPlaced.
void CShape::Draw(CViewport* viewport) const
{
    for (const CDbObj* c : m_children)
        detail::DrawPlaced(viewport, GetLoc(), c);
}

CText::~CText() = default;

bool CText::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::TextWidth:
        return I32(a, v, m_textWidth, 0);
    case PropId::TextHeight:
        return I32(a, v, m_textHeight, 0);
    case PropId::LineWidth:
        return I32(a, v, m_lineWidth, 0);
    case PropId::Box:
        return Rect(a, v, m_box);
    case PropId::FontName:
        return Str(a, v, m_fontName);
    case PropId::MirroredLayer:
        return I32(a, v, m_mirroredLayer, -1, CDbObj::MAX_LAYER);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

void CText::LocalBox(TRct<int>& r) const
{
    // A stored box wins over the estimate from the character count as long as it has content.
    if (!m_box.IsZero() && !m_box.IsEmpty()) {
        r = m_box;
        return;
    }
    // One cell per character of the text, from the origin up and to the right.
    const char* s = StringPtr(GetName());
    // Missing text counts as 0 characters, and the scan stops at 100000.
    long long n = 0;
    while (s && s[n] && n < 100000)
        ++n;
    // At least one cell, so text without characters keeps a size. Three characters at width 50 and
    // height 80 give 0,0,150,80. The product is formed in 64 bits and capped before it is narrowed
    // to int.
    const long long w = std::min<long long>(INT_MAX, (long long)m_textWidth * std::max<long long>(1, n));
    r.Set(0, 0, (int)w, m_textHeight);
}

void CText::GetExtents(TRct<int>& e) const
{
    TRct<int> r;
    LocalBox(r);
    // Zero means no stored box and no text size, so the base class answers; Draw makes the same
    // choice, which keeps extents and picture in step.
    if (r.IsZero()) {
        CPlaceable::GetExtents(e);
        return;
    }
    detail::Place(GetLoc(), r);
    e = r;
}

void CText::Draw(CViewport* viewport) const
{
    if (!viewport)
        return;
    TRct<int> r;
    LocalBox(r);
    if (r.IsZero()) {
        CPlaceable::Draw(viewport);
        return;
    }
    CTransform t = GetLoc();
    viewport->GetTransform().Transform(t);
    // The four corners are transformed one by one, so rotated text shows as a rotated frame rather
    // than as its upright bounding box. The glyphs are not drawn here.
    TPt<int> pts[4] = {TPt<int>(r.x1, r.y1), TPt<int>(r.x2, r.y1), TPt<int>(r.x2, r.y2), TPt<int>(r.x1, r.y2)};
    for (TPt<int>& q : pts)
        t.Transform(q);
    GetDbPainter().Polygon(*viewport, pts, 4, false);
}

// ---- outlines --------------------------------------------------------------------------------

COutlineObj::~COutlineObj() = default;

bool COutlineObj::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::Shapes:
        return List(a, v, m_children);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

// The public AddChild overloads end here, so the null check of AppendChild holds for each of them.
void COutlineObj::Append(CDbObj* c) { AppendChild(m_children, c); }
void COutlineObj::AddChild(CInstance* c) { Append(c); }
void COutlineObj::AddChild(CPolygon* c) { Append(c); }
void COutlineObj::AddChild(CPrimitive* c) { Append(c); }

void COutlineObj::Draw(CViewport* viewport) const
{
    // An outline object has no location to add: its children are drawn, and measured by ExtentsOf,
    // in the coordinates they carry themselves.
    const CTransform identity;
    for (const CDbObj* c : m_children)
        detail::DrawPlaced(viewport, identity, c);
}

COutline::~COutline() = default;

// Thickness has 0 as its lower limit, while the voltages and the current are passed on without
// limits. Context and Shapes are answered by COutlineObj.
bool COutline::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::MaterialContext:
        return Ptr(a, v, m_materialContext);
    case PropId::Thickness:
        return I32(a, v, m_thickness, 0);
    case PropId::ConVoltage:
        return Double(a, v, m_conVoltage);
    case PropId::ConCurrent:
        return Double(a, v, m_conCurrent);
    case PropId::IsoVoltage:
        return Double(a, v, m_isoVoltage);
    default:
        return COutlineObj::Do(a, id, v);
    }
}

CCutout::~CCutout() = default;

bool CCutout::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::Barrel)
        return Ptr(a, v, m_barrel);
    return COutlineObj::Do(a, id, v);
}

CWell::~CWell() = default;

// Surface is passed without limits, whereas the cut mode is held to CM_NONE up to CM_VSCORE; a new
// mode outside that range needs the limits changed here.
bool CWell::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Surface:
        return I16(a, v, m_surface);
    case PropId::CutMode:
        return I16(a, v, m_cutMode, CM_NONE, CM_VSCORE);
    case PropId::NominalAngle:
        return I32(a, v, m_nominalAngle, -359999, 359999);
    case PropId::Depth:
        return I32(a, v, m_depth, 0);
    case PropId::GrooveWidth:
        return I32(a, v, m_grooveWidth, 0);
    case PropId::Barrel:
        return Ptr(a, v, m_barrel);
    default:
        return COutlineObj::Do(a, id, v);
    }
}

CKeepout::~CKeepout() = default;

bool CKeepout::Do(DoAction a, PropId id, VARIABLE& v)
{
    // The limits come from CPolygon's constants, so keepout objects and polygons use one set of
    // codes.
    if (id == PropId::KeepoutType)
        return I32(a, v, m_keepoutType, CPolygon::KT_NONE, CPolygon::KT_ALL);
    return COutlineObj::Do(a, id, v);
}

CSlot::~CSlot() = default;

// The slot's width is a plain field: the extents and drawing code here works from the child shapes
// and does not read it.
bool CSlot::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Width:
        return I32(a, v, m_width, 0);
    case PropId::Barrel:
        return Ptr(a, v, m_barrel);
    default:
        return COutlineObj::Do(a, id, v);
    }
}

}  // namespace pxdb
