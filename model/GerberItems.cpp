/*
 * Implements the items drawn with a D-code aperture: the common base, the flash at one point and
 * the draw along a segment, plus the segment helpers that slots share. An item stores just the
 * D-code number and looks the aperture up when asked, so its width, area and extents change with
 * the aperture table, and the methods cope with a missing aperture. Flashes also carry a part id
 * and a step index that are resolved through the owner. The true-size setting held here is shared
 * with the drill items, which read it when they compute extents.
 */
#include "model/GerberItems.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <new>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/NcItems.h"
#include "model/PartLinks.h"
#include "model/StepAreas.h"
#include "geom/PointOps.h"

namespace {

// Read by the layer-extents worker while the main thread sets it.
std::atomic<bool>& TrueSizeExtents()
{
    static std::atomic<bool> on{false};
    // The static initialiser registers the reset once, on the first use of the setting. The
    // returned value serves no other purpose.
    static const int reset = RegisterSessionReset(SessionTier::Model, "model.trueSizeExtents", [] { on = false; });
    (void)reset;
    return on;
}

}  // namespace

bool GetTrueSizeExtents() { return TrueSizeExtents(); }
void SetTrueSizeExtents(bool on) { TrueSizeExtents() = on; }

// Converts to double before subtracting, so points at opposite ends of the coordinate range do not
// overflow. The result is cut down: (0, 0) to (1, 1) gives 1.
int TruncDistance(const TPt<int>& a, const TPt<int>& b)
{
    double dx = static_cast<double>(a.x) - b.x;
    double dy = static_cast<double>(a.y) - b.y;
    return TruncToInt(std::sqrt(dx * dx + dy * dy));
}

// ---------------------------------------------------------------------------

CDbGerber::CDbGerber(int dcode) : CDbGerber(dcode, static_cast<uint32_t>(GetEnvironment().NewItemFlags)) {}

CDbGerber::CDbGerber(const tagITEMBASEREC& rec, int dcode) : CDbItem(rec), m_dcode(dcode) {}

int CDbGerber::DesignDcode() { return GetDesignEnv().CurrentDcode; }

// The base answers no here and in ConvertTo; kinds that can touch or convert override them.
bool CDbGerber::Touches(const CDbItem*) const { return false; }

bool CDbGerber::ConvertTo(CLayer*, const TPt<int>&) { return false; }

CAperture* CDbGerber::GetItemAperture() const { return GetAperture(m_dcode); }

bool CDbGerber::IsDCodeDefined() const
{
    CApertureList* list = GetApertureList();
    return list && list->IsDefined(m_dcode, true);
}

// Takes the larger side, so a 100 by 300 aperture counts as 300 wide whatever the direction of a
// draw. Without an aperture the width is 0.
int CDbGerber::GetWidth() const
{
    CAperture* ap = GetItemAperture();
    if (!ap)
        return 0;
    return std::max(ap->GetWidth(), ap->GetHeight());
}

// Compares the D-code number and not the shape behind it, so two codes with identical apertures
// still make items unequal.
bool CDbGerber::IsEqual(const CDbItem& other) const
{
    if (!CDbItem::IsEqual(other))
        return false;
    const auto* o = dynamic_cast<const CDbGerber*>(&other);
    return o && o->m_dcode == m_dcode;
}

// ---------------------------------------------------------------------------

int CBaseLine::Length() const { return TruncDistance(m_seg.p1, m_seg.p2); }

// Direction does not matter, but the lead must match: (A, B) equals (B, A).
bool CBaseLine::IsSameSegment(const CBaseLine& o) const
{
    if (m_seg.lead != o.m_seg.lead)
        return false;
    return (m_seg.p1 == o.m_seg.p1 && m_seg.p2 == o.m_seg.p2) || (m_seg.p1 == o.m_seg.p2 && m_seg.p2 == o.m_seg.p1);
}

TPt<int> CBaseLine::SnapLinePoint(const TPt<int>& p) const
{
    const TPt<int>& s = m_seg.p1;
    const TPt<int>& e = m_seg.p2;
    // Halving the difference avoids the overflow that adding two large coordinates could cause.
    // The division truncates towards the start: from 0 to 5 gives 2, from 5 to 0 gives 3.
    TPt<int> mid(s.x + (e.x - s.x) / 2, s.y + (e.y - s.y) / 2);
    int ds = TruncDistance(p, s), de = TruncDistance(p, e), dm = TruncDistance(p, mid);
    // Both tests are strict, so ties with the middle go to the middle. On a segment from 0 to 100,
    // a point at 25 snaps to 50 and one at 80 snaps to 100.
    if (ds < de && ds < dm)
        return s;
    if (de < dm)
        return e;
    return mid;
}

void CBaseLine::ScaleLine(double sx, double sy)
{
    m_seg.p1 = TPt<int>(RoundHalfAway(m_seg.p1.x * sx), RoundHalfAway(m_seg.p1.y * sy));
    m_seg.p2 = TPt<int>(RoundHalfAway(m_seg.p2.x * sx), RoundHalfAway(m_seg.p2.y * sy));
}

void CBaseLine::RotateLine(const TPt<int>& centre, int angle)
{
    m_seg.p1 = RotatePointAbout(m_seg.p1, centre, angle);
    m_seg.p2 = RotatePointAbout(m_seg.p2, centre, angle);
}

// The type list decides first, so a line-based item of another type gives null. The cast has to be
// dynamic because CBaseLine is a second base beside the item's own.
CBaseLine* GetBaseLine(CDbItem* item)
{
    if (!item)
        return nullptr;
    int t = item->GetType();
    if (t != ITEM_DRAW && t != ITEM_ARC && t != ITEM_SLOT)
        return nullptr;
    return dynamic_cast<CBaseLine*>(item);
}

const CBaseLine* GetBaseLine(const CDbItem* item) { return GetBaseLine(const_cast<CDbItem*>(item)); }

// ---------------------------------------------------------------------------

CDbFlash::CDbFlash(int dcode) : CDbGerber(dcode) {}

CDbFlash::CDbFlash(const TPt<int>& loc, int dcode) : CDbGerber(dcode), CBasePoint(loc) {}

CDbFlash::CDbFlash(const tagITEMBASEREC& rec, int dcode, const TPt<int>& loc) : CDbGerber(rec, dcode), CBasePoint(loc)
{}

bool CDbFlash::IsEqual(const CDbItem& other) const
{
    if (!CDbGerber::IsEqual(other))
        return false;
    const auto* o = dynamic_cast<const CDbFlash*>(&other);
    return o && o->m_loc == m_loc;
}

// False means that the flash covers its location alone, and the two outputs are then left
// untouched. SizedExtents relies on that by starting them at 0.
bool CDbFlash::SizedHalves(int& halfWidth, int& halfHeight) const
{
    // The location alone unless the code is defined with a picture.
    if (!IsDCodeDefined())
        return false;
    CAperture* ap = GetItemAperture();
    // A zero-size aperture has no image, so its flash covers its location alone.
    if (ap && ap->GetWidth() == 0 && ap->GetHeight() == 0)
        return false;
    // An undefined code without its stand-in picture flashes nothing either.
    if (ap && ap->GetShapeType() == ApShapeUndef && !ap->GetGraphic(true))
        return false;
    // A defined code with a real size is expected to have a picture by now, so this case is
    // logged, unlike the quiet exits above.
    if (!ap || !ap->GetGraphic(true)) {
        LogAssume("Bxdb", __LINE__);
        return false;
    }
    const TRct<int>& g = ap->GetGraphicExtents();
    if (g.IsEmpty()) {
        LogAssume("Bxdb", __LINE__);
        return false;
    }
    // The width of a full-range picture does not fit an int, but its half does: 4,294,967,295 >> 1
    // is 2,147,483,647. Only the size is used here, so the result is centred on the location even
    // if the picture is not.
    halfWidth = static_cast<int>((static_cast<long long>(g.x2) - g.x1) >> 1);
    halfHeight = static_cast<int>((static_cast<long long>(g.y2) - g.y1) >> 1);
    return true;
}

TRct<int> CDbFlash::SizedExtents() const
{
    TRct<int> r(m_loc.x, m_loc.y, m_loc.x, m_loc.y);
    int hw = 0, hh = 0;
    if (SizedHalves(hw, hh))
        r.Inflate(hw, hh);
    return r;
}

CDbItem* CDbFlash::Clone() const
{
    // The clone keeps the step-area link; the source keeps its own too.
    CDbFlash* copy = new (std::nothrow) CDbFlash(*this);
    if (!copy)
        throw CMallocException();
    // The part link belongs to the source pad. Keeping the id would make the clone's Unlink report
    // a pad that the part never linked.
    copy->m_partId = -1;
    return copy;
}

// The part links are told before the base Unlink, while the owner is still the one the pad was
// linked under.
void CDbFlash::Unlink()
{
    if (m_partId != -1)
        PartLinks().PartPadUnlinked(m_owner, m_partId, this);
    CDbItem::Unlink();
}

// A flash is clear through its own flag, or through an aperture in scratch mode that holds a clear
// primitive.
bool CDbFlash::IsClear() const
{
    if (m_flags & IF_CLEAR)
        return true;
    CAperture* ap = GetItemAperture();
    return ap && ap->GetNegDrawMode() == AP_DRAW_SCRATCH && ap->HasClearPrimitive();
}

void CDbFlash::Scale(double sx, double sy)
{
    m_loc = TPt<int>(RoundHalfAway(m_loc.x * sx), RoundHalfAway(m_loc.y * sy));
}

void CDbFlash::Rotate(int angle, const TPt<int>& centre) { m_loc = RotatePointAbout(m_loc, centre, angle); }

bool CDbFlash::HasFlaggedAperture() const
{
    if (m_flags & IF_NO_FLAGGED_APERTURE)
        return false;
    if (!IsDCodeDefined())
        return false;
    CAperture* ap = GetItemAperture();
    return ap && ap->HasFlag(0x200);
}

CBlock* CDbFlash::GetBlock() const
{
    if (m_partId == -1)
        return nullptr;
    return PartLinks().FindPartBlock(m_owner, m_partId);
}

void* CDbFlash::GetStepArea() const
{
    if (!m_owner)
        return nullptr;
    return StepAreas().FindStepArea(m_owner, m_stepIndex);
}

double CDbFlash::GetArea() const
{
    CAperture* ap = GetItemAperture();
    return ap ? ap->GetArea() : 0.0;
}

TPt<int> CDbFlash::GetInteriorPoint(const int* clearIndexes) const
{
    TPt<int> pt = m_loc;
    CAperture* ap = GetItemAperture();
    if (ap) {
        ApShapeType s = ap->GetShapeType();
        // The centre of these shapes can fall in an opening, as with the hole of a donut, so the
        // point moves by the aperture's own inside point. The clears are dealt with after that.
        if (s == ApShapeThermal || s == ApShapeDonut || s == ApShapeCustom)
            pt += ap->GetInsidePoint();
    }
    return InteriorPointOutsideClears(pt, clearIndexes);
}

int CDbFlash::CompareWithAperture(const CAperture* other) const
{
    CAperture* ap = GetItemAperture();
    if (!ap || !other)
        return 0;
    return ap->SizeDifference(const_cast<CAperture&>(*other));
}

CAperture* CDbFlash::MakeGrownAperture(int amount) const
{
    CAperture* ap = GetItemAperture();
    return ap ? ap->EnvelopeCopy(amount) : nullptr;
}

bool CDbFlash::Touches(const CDbItem* other) const
{
    if (!other)
        return false;
    int d = ItemPolygons().ItemDistance(this, other);
    // The distance is a whole number, so only 0 passes: negative results are refused, and 1 is
    // already apart. The extents must meet as well.
    return d >= 0 && d < 1 && GetExtents().Intersect(other->GetExtents());
}

bool CDbFlash::ConvertTo(CLayer* layer, const TPt<int>& offset) { return NcItems().ConvertToNC(this, layer, offset); }

// Looks in the design's aperture list, not through GetItemAperture. The picture keeps its offset:
// (-50, -20) to (50, 20) at (1000, 500) gives (950, 480) to (1050, 520). Without a picture the box
// shrinks to the location.
TRct<int> CDbFlash::GetApertureBox() const
{
    CApertureList* main = GetDesignApertureList();
    TRct<int> box(0, 0, 0, 0);
    if (main && main->IsDefined(m_dcode, true)) {
        CAperture* ap = main->GetAperture(m_dcode);
        if (ap && ap->GetGraphic(true))
            box = ap->GetGraphicExtents();
    }
    box.x1 += m_loc.x;
    box.x2 += m_loc.x;
    box.y1 += m_loc.y;
    box.y2 += m_loc.y;
    return box;
}

// The point is relative to the aperture's origin; the flash's location is not added.
TPt<int> CDbFlash::GetApertureInsidePoint(CApertureList* table, int dcode) const
{
    if (!table)
        return TPt<int>(0, 0);
    CAperture* ap = table->GetAperture(dcode);
    return ap ? ap->GetInsidePoint() : TPt<int>(0, 0);
}

// ---------------------------------------------------------------------------

CDbDraw::CDbDraw(const TPt<int>& start, const TPt<int>& end, int dcode) : CDbGerber(dcode), CBaseLine(start, end, 0) {}

CDbDraw::CDbDraw(const tagITEMBASEREC& rec, int dcode, const TPt<int>& end)
    : CDbGerber(rec, dcode), CBaseLine(TPt<int>(0, 0), end, 0)
{}

CDbDraw::CDbDraw(const tagITEMBASEREC& rec, int dcode, const TPt<int>& start, const TPt<int>& end)
    : CDbGerber(rec, dcode), CBaseLine(start, end, 0)
{}

bool CDbDraw::IsEqual(const CDbItem& other) const
{
    if (!CDbGerber::IsEqual(other))
        return false;
    const auto* o = dynamic_cast<const CDbDraw*>(&other);
    return o && IsSameSegment(*o);
}

// Uses the nominal width and height, not the picture that SizedHalves measures. Odd sizes lose
// half a unit: 25 gives 12.
bool CDbGerber::ApertureHalves(int& halfWidth, int& halfHeight) const
{
    CAperture* ap = GetItemAperture();
    if (!ap)
        return false;
    halfWidth = ap->GetWidth() / 2;
    halfHeight = ap->GetHeight() / 2;
    return true;
}

void CDbGerber::GrowByAperture(TRct<int>& r) const
{
    int hw = 0, hh = 0;
    if (ApertureHalves(hw, hh))
        r.Inflate(hw, hh);
}

// Returns null when memory runs out, whereas CDbFlash::Clone throws.
CDbItem* CDbDraw::Clone() const { return new (std::nothrow) CDbDraw(*this); }

TPt<int> CDbDraw::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    if (mode == SnapMode::Outline)
        return CDbItem::SnapPoint(p, mode);
    return SnapLinePoint(p);
}

void CDbDraw::Mirror(const TPt<int>& axis)
{
    m_seg.p1.x = 2 * axis.x - m_seg.p1.x;
    m_seg.p2.x = 2 * axis.x - m_seg.p2.x;
}

double CDbDraw::GetArea() const
{
    CAperture* ap = GetItemAperture();
    // A round aperture leaves half a disc at each end, which together make one aperture area. A
    // length of 1,000 with a round 100 gives 100,000 + 7,854. Without an aperture both terms are
    // 0.
    return static_cast<double>(Length()) * GetWidth() + (ap ? ap->GetArea() : 0.0);
}

bool CDbDraw::ConvertTo(CLayer* layer, const TPt<int>& offset) { return NcItems().ConvertToNC(this, layer, offset); }
