/*
 * Works out the geometry of the four drill kinds on an NC layer and the list of tool centres that
 * each one drills. DrillHitStep sets the spacing for slots and circles, while text takes its
 * points from a dialect's glyph table, scaled by the tool size. The hit lists are built afresh on
 * each call, so they follow any change of tool, position or text, and DrillItemHits picks the
 * right builder from the item's type code. Drills and slots also hold a block id that is resolved
 * through the owner, with -1 for none. The functions at the end keep NC settings as named
 * properties, where a missing property stands for the default.
 */
#include "model/DrillItems.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "model/NcItems.h"
#include "model/PartLinks.h"
#include "model/UserProp.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"

namespace {

constexpr double kCusp = 1270.0;  // 0.0005 inch

// Edges count as inside, so a point exactly on x2 or y2 is contained.
bool Contains(const TRct<int>& r, const TPt<int>& p)
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

bool RectWithin(const TRct<int>& inner, const TRct<int>& outer)
{
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

// Rectangles that share just an edge or a corner overlap, which also lets zero-size extents take
// part in crossing selection.
bool RectsOverlap(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Held to the coordinate range: an item at its edge grows no further than the edge.
TRct<int> Grown(const TRct<int>& r, int d)
{
    // The sums are done in 64 bits because r.x1 - d could overflow an int before SaturateCoord
    // gets to limit it.
    return TRct<int>(SaturateCoord((long long)r.x1 - d), SaturateCoord((long long)r.y1 - d),
                     SaturateCoord((long long)r.x2 + d), SaturateCoord((long long)r.y2 + d));
}

double ToInches(double dbUnits) { return dbUnits / kDbUnitsPerInch; }

// The block id means something only together with the item's owner, so both go into the lookup. An
// id of -1 skips it and gives null.
CBlock* PartBlockOf(const CDbItem& item, int id)
{
    return id == -1 ? nullptr : PartLinks().FindPartBlock(item.GetOwner(), id);
}

}  // namespace

double DrillHitStep(int toolSize)
{
    double r = toolSize / 2.0;
    if (r <= 0)
        r = 12700.0;
    // A tool no wider than twice the cusp never leaves a deeper one: hits may touch.
    if (r <= kCusp)
        return r;
    // The early return above keeps inner from going negative: a radius of 500 would give -770, and
    // the root of a negative number. For a tool of 25,400, r is 12,700 and inner 11,430, so the
    // step is sqrt(1270 * 24,130), about 5,536.
    const double inner = r - kCusp;
    return std::sqrt(r * r - inner * inner);
}

// ---------------------------------------------------------------------------------------
// drill

CDbDrill::CDbDrill(const TPt<int>& loc, int tool, int group) : CDbNC(tool, group), CBasePoint(loc) {}

CDbDrill::CDbDrill(const tagITEMBASEREC& rec, int16_t tool, int16_t group, const TPt<int>& loc)
    : CDbNC(rec, tool, group), CBasePoint(loc)
{}

// Takes the position through the virtual GetLocation, so any NC kind can be the source. The block
// id and compensation side start at their defaults, -1 and 0.
CDbDrill::CDbDrill(const CDbNC& source) : CDbNC(source), CBasePoint(source.GetLocation()) {}

// The compensation side is carried over but the block id is not, since the part block knows the
// source and not the copy. The defaulted move constructor does keep the id.
CDbDrill::CDbDrill(const CDbDrill& other) : CDbNC(other), CBasePoint(other), m_blockId(-1), m_compSide(other.m_compSide)
{}

bool CDbDrill::IsEqual(const CDbItem& other) const
{
    return other.GetType() == ITEM_DRILL && CDbNC::IsEqual(other) && other.GetLocation() == m_loc;
}

// Without the true-size setting the extents are a single point, so the same drill can report
// different extents before and after SetTrueSizeExtents.
TRct<int> CDbDrill::GetExtents() const
{
    TRct<int> r(m_loc.x, m_loc.y, m_loc.x, m_loc.y);
    return GetTrueSizeExtents() ? Grown(r, GetWidth() / 2) : r;
}

// Throws when memory runs out, whereas the slot, circle and text clones below return null. Code
// that clones through CDbItem has to be ready for both.
CDbItem* CDbDrill::Clone() const
{
    CDbDrill* copy = new (std::nothrow) CDbDrill(*this);
    if (!copy)
        throw CMallocException();
    return copy;
}

// The block lookup and the notice both read the owner after the base Unlink has run. An id that no
// longer resolves to a block sends no notice.
void CDbDrill::Unlink()
{
    CDbNC::Unlink();
    if (m_blockId != -1 && PartBlockOf(*this, m_blockId))
        PartLinks().PartPadUnlinked(m_owner, m_blockId, this);
}

CBlock* CDbDrill::GetBlock() const { return PartBlockOf(*this, m_blockId); }

// Moves the centre only; the hole size belongs to the tool and does not scale with the item.
void CDbDrill::Scale(double sx, double sy)
{
    m_loc = TPt<int>(RoundHalfAway(m_loc.x * sx), RoundHalfAway(m_loc.y * sy));
}

// Angles are in thousandths of a degree, as the call in CDbDrilledCircle::GetHits shows, where
// degrees are multiplied by 1000.
void CDbDrill::Rotate(int angle, const TPt<int>& centre) { m_loc = RotatePointAbout(m_loc, centre, angle); }

double CDbDrill::GetArea() const { return NcItems().ToolArea(*this); }

// Measures the drill as a temporary round aperture of the tool's width. The cast is there because
// SizeDifference takes a non-const reference. A null aperture gives 0.
int CDbDrill::CompareWithAperture(const CAperture* ap) const
{
    if (!ap)
        return 0;
    CApRound round(GetWidth());
    return round.SizeDifference(const_cast<CAperture&>(*ap));
}

// The amount d is added to the diameter, so the edge moves out by d / 2. The caller owns the
// result, which is null when the allocation fails.
CAperture* CDbDrill::MakeGrownAperture(int d) const { return new (std::nothrow) CApRound(GetWidth() + d); }

bool CDbDrill::ConvertTo(CLayer* layer, const TPt<int>& offset) { return NcItems().ConvertFromNC(this, layer, offset); }

// ---------------------------------------------------------------------------------------
// slot

CDbSlot::CDbSlot(const TPt<int>& start, const TPt<int>& end, int tool, int group)
    : CDbNC(tool, group), CBaseLine(start, end)
{}

CDbSlot::CDbSlot(const tagITEMBASEREC& rec, int16_t tool, int16_t group, const TPt<int>& start, const TPt<int>& end)
    : CDbNC(rec, tool, group), CBaseLine(start, end)
{}

CDbSlot::CDbSlot(const CDbSlot& other) : CDbNC(other), CBaseLine(other), m_blockId(-1) {}

// IsSameSegment accepts swapped ends, so two slots drilled in opposite directions compare equal.
// The type test has to come first to make the cast valid.
bool CDbSlot::IsEqual(const CDbItem& other) const
{
    return other.GetType() == ITEM_SLOT && CDbNC::IsEqual(other) && IsSameSegment(static_cast<const CDbSlot&>(other));
}

TRct<int> CDbSlot::GetExtents() const
{
    const TRct<int> r = GetLineExtents();
    return GetTrueSizeExtents() ? Grown(r, GetWidth() / 2) : r;
}

CDbItem* CDbSlot::Clone() const { return new (std::nothrow) CDbSlot(*this); }

CBlock* CDbSlot::GetBlock() const { return PartBlockOf(*this, m_blockId); }

// Outline snapping is left to the base class; the other modes choose between the start, the end
// and the middle of the segment.
TPt<int> CDbSlot::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    if (mode == SnapMode::Outline)
        return CDbItem::SnapPoint(p, mode);
    return SnapLinePoint(p);
}

void CDbSlot::Offset(const TPt<int>& d)
{
    m_seg.p1 += d;
    m_seg.p2 += d;
}

// Reflects across the vertical line x = axis.x and ignores axis.y. With axis.x at 100, an end at x
// = 30 moves to 170.
void CDbSlot::Mirror(const TPt<int>& axis)
{
    m_seg.p1.x = 2 * axis.x - m_seg.p1.x;
    m_seg.p2.x = 2 * axis.x - m_seg.p2.x;
}

// The slot is measured as an oblong turned to its direction. The length passed is the distance
// between the two end centres, cut to a whole number, without the tool width added.
int CDbSlot::CompareWithAperture(const CAperture* ap) const
{
    if (!ap)
        return 0;
    const int length = PointDistanceTrunc(GetStart(), GetEnd());
    CApOblong oblong(length, GetWidth(), ApTypeSMT, AngleFrom(GetEnd(), GetStart()));
    return oblong.SizeDifference(const_cast<CAperture&>(*ap));
}

CAperture* CDbSlot::MakeGrownAperture(int d) const
{
    const int length = PointDistanceTrunc(GetStart(), GetEnd());
    return new (std::nothrow) CApOblong(length + d, GetWidth() + d, ApTypeSMT, AngleFrom(GetEnd(), GetStart()));
}

// Measured straight from start to end, in inches. It does not follow the order of the points in
// GetHits.
double CDbSlot::GetPathLength() const { return ToInches(PointDistance(GetStart(), GetEnd())); }

std::vector<TPt<int>> CDbSlot::GetHits() const
{
    std::vector<TPt<int>> hits;
    int a = static_cast<int>(std::lround(DrillHitStep(GetWidth())));
    if (a < 1)
        a = 2540;
    const TPt<int> s = GetStart(), e = GetEnd();
    hits.push_back(s);
    const double len = PointDistance(s, e);
    // A slot of zero length would divide by zero here, so it skips the loop and yields its start
    // and end as two equal hits.
    if (len > 0) {
        const double ux = (s.x - e.x) / len, uy = (s.y - e.y) / len;
        // Distances are measured from the end, so any short leftover gap falls next to the start.
        // With a step of 5,536 and a slot from x = 0 to x = 20,000 the list is 0, 14,464, 8,928,
        // 3,392, 20,000. The list is therefore not in order along the slot.
        for (double d = a; d < len; d += a)
            hits.emplace_back(RoundHalfAway(e.x + ux * d), RoundHalfAway(e.y + uy * d));
    }
    hits.push_back(e);
    return hits;
}

bool CDbSlot::ConvertTo(CLayer* layer, const TPt<int>& offset) { return NcItems().ConvertFromNC(this, layer, offset); }

// ---------------------------------------------------------------------------------------
// drilled circle

CDbDrilledCircle::CDbDrilledCircle(const TPt<int>& centre, int radius, int tool, int group)
    : CDbNC(tool, group), CBasePoint(centre), m_radius(radius)
{}

bool CDbDrilledCircle::IsEqual(const CDbItem& other) const
{
    if (other.GetType() != ITEM_DRILLED_CIRCLE || !CDbNC::IsEqual(other))
        return false;
    const auto& o = static_cast<const CDbDrilledCircle&>(other);
    return o.m_loc == m_loc && o.m_radius == m_radius;
}

// The radius reaches the outer edge of the cut, so the box needs no growth by the tool and does
// not depend on the true-size setting.
TRct<int> CDbDrilledCircle::GetExtents() const
{
    return TRct<int>(m_loc.x - m_radius, m_loc.y - m_radius, m_loc.x + m_radius, m_loc.y + m_radius);
}

// Accepts the ring that the tool sweeps, not the disc inside it. With a radius of 50,800 and a
// tool of 25,400, distances from 25,400 to 50,800 from the centre hit.
bool CDbDrilledCircle::HitTest(const TPt<int>& p) const
{
    const int d = PointDistanceTrunc(p, m_loc);
    return d >= m_radius - GetWidth() && d <= m_radius;
}

bool CDbDrilledCircle::HitTestRect(const TRct<int>& r, bool crossing) const
{
    const TRct<int> ext = GetExtents();
    if (RectWithin(ext, r))
        return true;
    if (!crossing || !RectsOverlap(ext, r))
        return false;
    const int b = HitRadius();
    const TPt<int> left(m_loc.x - b, m_loc.y);
    // The full circle is passed as an arc whose start and end are the same leftmost point. Growing
    // the rectangle by half the tool stands in for the width of the stroke, so the arc can be
    // tested as a thin line on the hit radius.
    return ArcTouchesRect(left, m_loc, left, false, Grown(r, GetWidth() / 2));
}

CDbItem* CDbDrilledCircle::Clone() const { return new (std::nothrow) CDbDrilledCircle(*this); }

TPt<int> CDbDrilledCircle::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    if (mode == SnapMode::Outline)
        return CDbItem::SnapPoint(p, mode);
    // Starts as the centre, which is what comes back should the distance call leave it unset.
    TPt<int> nearest = m_loc;
    PointToCircleDistance(p, m_loc, HitRadius(), nearest);
    return nearest;
}

void CDbDrilledCircle::Scale(double sx, double sy)
{
    m_loc = TPt<int>(RoundHalfAway(m_loc.x * sx), RoundHalfAway(m_loc.y * sy));
    // The item can only be a true circle, so unequal factors are averaged: a radius of 1,000
    // scaled by 1 and 2 becomes 1,500.
    m_radius = RoundHalfAway(m_radius * (sx + sy) / 2);
}

void CDbDrilledCircle::Rotate(int angle, const TPt<int>& centre) { m_loc = RotatePointAbout(m_loc, centre, angle); }

int CDbDrilledCircle::CompareWithAperture(const CAperture* ap) const
{
    if (!ap)
        return 0;
    CApRound round(2 * m_radius);
    return round.SizeDifference(const_cast<CAperture&>(*ap));
}

CAperture* CDbDrilledCircle::MakeGrownAperture(int d) const { return new (std::nothrow) CApRound(2 * m_radius + d); }

double CDbDrilledCircle::GetPathLength() const { return ToInches(kGeomTwoPi * HitRadius()); }

// Gives the leftmost point of the hit circle, or the rightmost one. The list from GetHits begins
// at the right.
TPt<int> CDbDrilledCircle::GetEndPoint(bool first) const
{
    const int r = HitRadius();
    return first ? TPt<int>(m_loc.x - r, m_loc.y) : TPt<int>(m_loc.x + r, m_loc.y);
}

std::vector<TPt<int>> CDbDrilledCircle::GetHits() const
{
    std::vector<TPt<int>> hits;
    int a = GetWidth();
    if (a == 0)
        a = 25400;
    const double b = m_radius - a / 2.0;
    if (b < 1)
        return hits;
    const double ratio = DrillHitStep(a) / b;
    // The ratio is capped at 1 to stay within the domain of asin; a tool that is large for its
    // circle then gets a step of 180 degrees and two opposite hits. With a tool of 25,400 and a
    // radius of 50,800, b is 38,100 and the step about 16.7 degrees, which makes 22 hits.
    const double step = 2 * std::asin(std::min(1.0, ratio)) * 180.0 / kGeomPi;
    // A step that makes no progress would never end the ring.
    if (!(step > 1e-9))
        return hits;
    const TPt<int> first(RoundHalfAway(m_loc.x + b), m_loc.y);
    for (double t = 0; t < 360.0; t += step)
        hits.push_back(RotatePointAbout(first, m_loc, static_cast<int>(t * 1000)));
    return hits;
}

bool CDbDrilledCircle::ConvertTo(CLayer* layer, const TPt<int>& offset)
{
    return NcItems().ConvertFromNC(this, layer, offset);
}

// ---------------------------------------------------------------------------------------
// drilled text

CDbDrilledText::CDbDrilledText(const TPt<int>& loc, const char* text, bool vertical, int tool, int group)
    : CDbNC(tool, group), CBasePoint(loc), m_vertical(vertical)
{
    SetText(text);
}

// Replaces the pointer and never edits the string, so copies that share the old text keep it. Null
// and an empty string stay distinct here and in IsEqual, though neither yields hits.
void CDbDrilledText::SetText(const char* text) { m_text = text ? std::make_shared<const std::string>(text) : nullptr; }

bool CDbDrilledText::IsEqual(const CDbItem& other) const
{
    if (other.GetType() != ITEM_DRILLED_TEXT || !CDbNC::IsEqual(other))
        return false;
    const auto& o = static_cast<const CDbDrilledText&>(other);
    if (o.m_loc != m_loc || o.m_vertical != m_vertical)
        return false;
    if (!m_text || !o.m_text)
        return !m_text && !o.m_text;
    return *m_text == *o.m_text;
}

TRct<int> CDbDrilledText::GetExtents() const
{
    if (!m_text)
        return TRct<int>(m_loc.x, m_loc.y, m_loc.x, m_loc.y);
    const int size = GetWidth();
    const double a = size == 0 ? kDbUnitsPerInch * 0.3 : size;
    const double p = a * 1.2;
    const double n = static_cast<double>(m_text->size());
    const bool sm = GetEnvironment().IsSiebMeyerDialect();
    // A text of any size a file gave: the sums are worked out in 64 bits and held to the range.
    const auto round64 = [](double v) { return static_cast<long long>(std::round(std::clamp(v, -4e18, 4e18))); };
    // The factors 6.0 and 7.2 are the 5 and 6 pitch advances of GetDrillHits times the pitch of
    // 1.2 tool sizes; one pitch comes off for the gap after the last character. With a tool of
    // 1,000 and three characters outside the Sieb & Meyer dialect, w is 18,000 - 1,200 = 16,800.
    const long long w = round64(a * (sm ? 7.2 : 6.0) * n - p);
    const long long h = round64(a * 8.4);
    const long long e = size / 2, x = m_loc.x, y = m_loc.y;
    // Vertical text runs upwards with its glyph tops to the left, so the height extends towards
    // smaller x. This has to agree with the rotation in GetDrillHits.
    if (m_vertical)
        return TRct<int>(SaturateCoord(x + e - h), SaturateCoord(y - e), SaturateCoord(x + e),
                         SaturateCoord(y - e + w));
    return TRct<int>(SaturateCoord(x - e), SaturateCoord(y - e), SaturateCoord(x - e + w), SaturateCoord(y - e + h));
}

// The whole text box counts as a hit, including the blanks between the drilled points.
bool CDbDrilledText::HitTest(const TPt<int>& p) const { return Contains(GetExtents(), p); }

bool CDbDrilledText::HitTestRect(const TRct<int>& r, bool crossing) const
{
    const TRct<int> ext = GetExtents();
    return RectWithin(ext, r) || (crossing && RectsOverlap(ext, r));
}

CDbItem* CDbDrilledText::Clone() const
{
    auto* copy = new (std::nothrow) CDbDrilledText(*this);
    if (copy)
        copy->SetText(GetText());  // a text of its own
    return copy;
}

void CDbDrilledText::Scale(double sx, double sy)
{
    m_loc = TPt<int>(RoundHalfAway(m_loc.x * sx), RoundHalfAway(m_loc.y * sy));
}

void CDbDrilledText::Rotate(int angle, const TPt<int>& centre) { m_loc = RotatePointAbout(m_loc, centre, angle); }

// Hits that overlap are counted in full, so this is the sum of the holes and not the area of their
// union.
double CDbDrilledText::GetArea() const { return NcItems().ToolArea(*this) * GetHitCount(); }

int CDbDrilledText::CompareWithAperture(const CAperture* ap) const
{
    if (!ap)
        return 0;
    CApRound round(GetWidth());
    return round.SizeDifference(const_cast<CAperture&>(*ap));
}

CAperture* CDbDrilledText::MakeGrownAperture(int d) const { return new (std::nothrow) CApRound(GetWidth() + d); }

bool CDbDrilledText::GetDrillHits(bool notSiebMeyer, std::vector<TPt<int>>& hits) const
{
    hits.clear();
    if (!m_text || m_text->empty())
        return false;
    const int size = GetWidth();
    // The pitch between glyph points is 1.2 tool sizes, which leaves a gap between neighbouring
    // holes. A missing size falls back to a fixed pitch in inches.
    const double b = size < 1 ? kDbUnitsPerInch * 0.0417 : size * 1.2;
    const int advance = RoundHalfAway((notSiebMeyer ? 5.0 : 6.0) * b);
    TPt<int> origin = m_loc;
    for (char c : *m_text) {
        // The glyph table takes the dialect flag in the opposite sense. A character without a
        // glyph adds no hits but still advances the origin. With a pitch of 1,200, glyph point (2,
        // 3) lands at (+2,400, +3,600), or at (-3,600, +2,400) in vertical text.
        for (const auto& [gx, gy] : DrilledGlyph(c, !notSiebMeyer)) {
            const int dx = RoundHalfAway(b * gx), dy = RoundHalfAway(b * gy);
            hits.push_back(m_vertical ? TPt<int>(origin.x - dy, origin.y + dx)
                                      : TPt<int>(origin.x + dx, origin.y + dy));
        }
        if (m_vertical)
            origin.y += advance;
        else
            origin.x += advance;
    }
    return true;
}

// The result of GetDrillHits can be ignored, because it clears the list before it returns false.
std::vector<TPt<int>> CDbDrilledText::GetHits() const
{
    std::vector<TPt<int>> hits;
    GetDrillHits(GetEnvironment().IsNotSiebMeyerDialect(), hits);
    return hits;
}

// Adds up the moves between successive hits, each cut to a whole unit before the sum is turned
// into inches. Fewer than two hits give 0.
double CDbDrilledText::GetPathLength() const
{
    const std::vector<TPt<int>> hits = GetHits();
    double sum = 0;
    for (size_t i = 1; i < hits.size(); ++i)
        sum += PointDistanceTrunc(hits[i - 1], hits[i]);
    return ToInches(sum);
}

TPt<int> CDbDrilledText::GetEndPoint(bool first) const
{
    if (first)
        return m_loc;
    const std::vector<TPt<int>> hits = GetHits();
    return hits.empty() ? m_loc : hits.front();
}

bool CDbDrilledText::ConvertTo(CLayer* layer, const TPt<int>& offset)
{
    return NcItems().ConvertFromNC(this, layer, offset);
}

// The casts rely on each type code being reported by its own class. Items of other kinds give an
// empty list.
std::vector<TPt<int>> DrillItemHits(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_DRILL:
        return {item.GetLocation()};
    case ITEM_SLOT:
        return static_cast<const CDbSlot&>(item).GetHits();
    case ITEM_DRILLED_CIRCLE:
        return static_cast<const CDbDrilledCircle&>(item).GetHits();
    case ITEM_DRILLED_TEXT:
        return static_cast<const CDbDrilledText&>(item).GetHits();
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------
// NC item user properties

namespace {

// Returns -1 when the list or the property is missing, so -1 cannot be told apart from a stored
// value.
int IntProp(const CDbItem& item, const char* name)
{
    const CPropertyList* list = item.GetPropertyList();
    const CUserProp* p = list ? list->Find(StringId(name)) : nullptr;
    return p ? p->GetInteger() : -1;
}

// Writing -1 removes the property, which matches what IntProp reports for a missing one. Clearing
// a value never creates a property list.
void SetIntProp(CDbItem& item, const char* name, int value)
{
    if (value == -1) {
        if (CPropertyList* list = item.GetPropertyList())
            list->Remove(StringId(name));
        return;
    }
    item.EnsurePropertyList()->SetInteger(StringId(name), value);
}

bool ByteProp(const CDbItem& item, const char* name)
{
    const CPropertyList* list = item.GetPropertyList();
    const CUserProp* p = list ? list->Find(StringId(name)) : nullptr;
    return p && p->GetBoolean();
}

// Off is stored as absence, so turning a flag off leaves no entry behind and an item without a
// list stays without one.
void SetByteProp(CDbItem& item, const char* name, bool on)
{
    if (on)
        item.EnsurePropertyList()->SetBoolean(StringId(name), 1);
    else if (CPropertyList* list = item.GetPropertyList())
        list->Remove(StringId(name));
}

}  // namespace

int GetDepthControlH(const CDbItem& item) { return IntProp(item, "^DEPTHCONTROLHVAL"); }
void SetDepthControlH(CDbItem& item, int value) { SetIntProp(item, "^DEPTHCONTROLHVAL", value); }
int GetDepthControlK(const CDbItem& item) { return IntProp(item, "^DEPTHCONTROLKVAL"); }
void SetDepthControlK(CDbItem& item, int value) { SetIntProp(item, "^DEPTHCONTROLKVAL", value); }
int GetDepthControlZ(const CDbItem& item) { return IntProp(item, "^DEPTHCONTROLZVAL"); }
void SetDepthControlZ(CDbItem& item, int value) { SetIntProp(item, "^DEPTHCONTROLZVAL", value); }

bool IsPecked(const CDbItem& item) { return ByteProp(item, "^PECK"); }

// Does nothing on an item that is not a drill, even when asked to clear the flag. SetPinlessRout
// does the same for items that are not mills.
void SetPecked(CDbItem& item, bool on)
{
    if (item.IsDrill())
        SetByteProp(item, "^PECK", on);
}

bool IsPinlessRout(const CDbItem& item) { return ByteProp(item, "^PINLESSROUT"); }

void SetPinlessRout(CDbItem& item, bool on)
{
    if (item.IsMill())
        SetByteProp(item, "^PINLESSROUT", on);
}

std::string GetOperatorMessage(const CDbItem& item, bool before)
{
    const CPropertyList* list = item.GetPropertyList();
    const CUserProp* p = list ? list->Find(StringId(before ? "NCOpMsgBefore" : "NCOpMsgAfter")) : nullptr;
    if (!p || !p->GetString())
        return "???";
    return StringPtr(p->GetString());
}

void SetOperatorMessage(CDbNC& item, bool before, const char* text)
{
    (before ? item.messageBefore : item.messageAfter) = 1;
    if (text)
        item.EnsurePropertyList()->SetText(StringId(before ? "NCOpMsgBefore" : "NCOpMsgAfter"), text);
}
