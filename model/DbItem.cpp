/*
 * Implements what the drawing items share: copying, comparing, hit tests, distances and the way to
 * their layer, apertures and properties. An item stores just its owner, layer number and store
 * index; layer, slot and aperture list are looked up through DesignLayers() on each call, and the
 * code here handles a null answer. Hit tests start with the cheap extents and go on to the widened
 * outline for slanted lines. Distances, outline points and interior points come from
 * ItemPolygons(), drawing from ItemDrawing().
 */
#include "model/DbItem.h"
#include "model/ItemDrawing.h"

#include <array>
#include <cmath>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/Transform.h"
#include "model/DesignLayers.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "model/ViewState.h"
#include "geom/PointInPolygon.h"

namespace {

// The duplicate finder sets it to 0 for its run.
uint32_t& CompareMask()
{
    // Starting at 0xFFFF, the mask lets the low sixteen flag bits count in IsEqual; with 0 no flag
    // difference matters.
    static CSessionValue<uint32_t> mask(SessionTier::Model, "model.itemCompareMask", 0xFFFFu);
    return *mask;
}

}  // namespace

const int* AllKindsArray()
{
    // Indexed by kind code and built once, on first use. Codes 1 to 7 and 12 to 16 get a 1, the
    // rest stay 0, so IsItemKindCode(9) is false.
    static const std::array<int, kKindArraySize> kinds = [] {
        std::array<int, kKindArraySize> a{};
        for (int c = 1; c <= 7; ++c)
            a[static_cast<size_t>(c)] = 1;
        for (int c = 12; c <= 16; ++c)
            a[static_cast<size_t>(c)] = 1;
        return a;
    }();
    return kinds.data();
}

// The range test must come first, since the code is used as an index into the table.
bool IsItemKindCode(int code) { return code >= 0 && code < kKindArraySize && AllKindsArray()[code] != 0; }

uint32_t GetItemCompareMask() { return CompareMask(); }
void SetItemCompareMask(uint32_t mask) { CompareMask() = mask; }

STRID UidPropName()
{
    static STRID id = StringId("$$UID");
    return id;
}

STRID UserDataPropName()
{
    static STRID id = StringId("$$UD");
    return id;
}

// ---------------------------------------------------------------------------

CDbItem::CDbItem(const CDbItem& other)
    : CFlags(), CPropertyManager(), m_owner(other.m_owner), m_storeIndex(other.m_storeIndex),
      m_layerNumber(other.m_layerNumber), m_net(other.m_net)
{
    // The copy keeps owner, layer number, store index and flags, so until these change
    // GetStoreSlot leads to the slot of the source, and IsSelected answers for that slot.
    m_flags = other.m_flags;
    if (const CPropertyList* src = other.GetPropertyList()) {
        const STRID uid = UidPropName();
        for (const auto& p : *src) {
            if (p->GetName() == uid)
                continue;  // a copy never carries its source's identifier
            // A failed allocation is logged and costs the copy this one property; the loop goes on
            // with the others.
            CUserProp* copy = new (std::nothrow) CUserProp(*p);
            if (!copy) {
                LogAssume("Db", __LINE__);
                continue;
            }
            EnsurePropertyList()->AddProp(std::unique_ptr<CUserProp>(copy));
        }
    }
}

// Unlike the copy, a move hands the property base over as a whole, without filtering out the
// identifier.
CDbItem::CDbItem(CDbItem&& other) noexcept
    : CFlags(), CPropertyManager(std::move(other)), m_owner(other.m_owner), m_storeIndex(other.m_storeIndex),
      m_layerNumber(other.m_layerNumber), m_net(other.m_net)
{
    m_flags = other.m_flags;
}

CDbItem::CDbItem(const tagITEMBASEREC& rec) : m_owner(rec.owner), m_net(rec.net)
{
    m_flags = rec.flags2;
    // A record with a link has its flags translated bit by bit, and bits not listed here are
    // dropped; otherwise flags2 is taken as it is. For example, flags1 of 0x120 gives IF_CLEAR and
    // IF_DIMENSION_ANCHOR.
    if (rec.link) {
        uint32_t f = 0;
        if (rec.flags1 & 0x20)
            f |= IF_CLEAR;
        if (rec.flags1 & 0x100)
            f |= IF_DIMENSION_ANCHOR;
        if (rec.flags1 & 0x200)
            f |= IF_DIMENSION_GRAPHIC;
        if (rec.flags2 & 0x4000)
            f |= IF_RECORD_1000;
        m_flags = f;
    }
    if (rec.userData != 0)
        SetUserData(rec.userData);
}

CDbItem::~CDbItem() = default;

// Net, properties and store index do not count here. Polarity is compared apart from the flags, so
// it still counts when the mask is 0.
bool CDbItem::IsEqual(const CDbItem& o) const
{
    return GetType() == o.GetType() && m_owner == o.m_owner && m_layerNumber == o.m_layerNumber &&
        GetPolarity() == o.GetPolarity() && (m_flags & GetItemCompareMask()) == (o.m_flags & GetItemCompareMask());
}

TRct<int> CDbItem::GetExtents() const { return TRct<int>::Empty(); }

namespace {

// The outline of a segment widened by h on each side and extended by h at both ends.
void WideOutline(const TLine<int>& seg, double h, TPt<int> out[5])
{
    // Example: from (0,0) to (100,0) with h = 10 the corners are (110,-10), (110,10), (-10,10) and
    // (-10,-10), and the first is repeated to close the outline. A segment of zero length has
    // angle 0 and gives an upright square around its point.
    const TPt<int>& s = seg.p1;
    const TPt<int>& e = seg.p2;
    double theta = std::atan2(static_cast<double>(e.y - s.y), static_cast<double>(e.x - s.x));
    int c = RoundHalfAway(std::cos(theta) * h);
    int sn = RoundHalfAway(std::sin(theta) * h);
    out[0] = TPt<int>(e.x + c + sn, e.y + sn - c);
    out[1] = TPt<int>(e.x + c - sn, e.y + sn + c);
    out[2] = TPt<int>(s.x - c - sn, s.y - sn + c);
    out[3] = TPt<int>(s.x - c + sn, s.y - sn - c);
    out[4] = out[0];
}

bool Inside(const TRct<int>& r, const TPt<int>& p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

bool RectInside(const TRct<int>& inner, const TRct<int>& outer)
{
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

bool RectsMeet(const TRct<int>& a, const TRct<int>& b)
{
    // Rectangles that share no more than an edge or a corner still meet.
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

}  // namespace

bool CDbItem::WideSegmentContains(const TPt<int>& p) const
{
    TLine<int> seg = GetSegment();
    TPt<int> outline[5];
    WideOutline(seg, GetWidth() / 2, outline);
    return PointInPolygon(outline, 5, p);
}

// Items that are not line-like are hit anywhere within their extents; a slanted line needs the
// outline test, because its extents also cover empty corners.
bool CDbItem::HitTest(const TPt<int>& p) const
{
    if (!Inside(GetExtents(), p))
        return false;
    if (!IsLineLike())
        return true;
    TLine<int> seg = GetSegment();
    if (seg.p1.x == seg.p2.x || seg.p1.y == seg.p2.y)
        return true;  // the extents were exact
    return WideSegmentContains(p);
}

bool CDbItem::HitTestRect(const TRct<int>& r, bool crossing) const
{
    TRct<int> ext = GetExtents();
    // Without crossing, the extents must lie wholly inside the window; shared edges are accepted.
    if (!crossing)
        return RectInside(ext, r);
    if (!RectsMeet(ext, r))
        return false;
    if (!IsLineLike())
        return true;
    TLine<int> seg = GetSegment();
    const TPt<int>& s = seg.p1;
    const TPt<int>& e = seg.p2;
    // Segments that are level or upright to within 2540 units are accepted on their extents alone.
    if (std::abs(s.y - e.y) <= 2540 || std::abs(s.x - e.x) <= 2540)
        return true;
    IViewState& view = ViewState();
    // The window is not passed on: the answer depends on the draw limits that the view state holds
    // at the time of the call.
    if (view.SegmentCrossesDrawLimits(s, e))
        return true;
    const int w = GetWidth();
    TPt<int> outline[5];
    WideOutline(seg, w * 0.5, outline);
    for (int i = 0; i < 4; ++i)
        if (view.SegmentCrossesDrawLimits(outline[i], outline[i + 1]))
            return true;
    // Widened to 64 bits, so that the width of a very large window cannot overflow.
    if (static_cast<long long>(r.x2) - r.x1 >= w / 2)
        return false;
    // No edge was crossed, but a small window can still lie wholly inside the line, so its centre
    // is tested like a pick.
    TPt<int> centre((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    return HitTest(centre);
}

void CDbItem::Draw(int colour, int drawMode, CViewport* vp) const { DrawOnLayer(GetLayer(), colour, drawMode, vp); }

void CDbItem::DrawOnLayer(CLayer* layer, int colour, int drawMode, CViewport* vp) const
{
    ItemDrawing().DrawItem(*this, layer, colour, drawMode, vp);
}

void CDbItem::Unlink()
{
    if (m_flags & (IF_DIMENSION_ANCHOR | IF_DIMENSION_GRAPHIC))
        Dimensions().DropDimensionLinks(this);
    FreeProperties();
}

// The default for items without a length: both ends at the location.
TLine<int> CDbItem::GetSegment() const
{
    TPt<int> l = GetLocation();
    TLine<int> seg;
    seg.lead = 0;
    seg.p1 = l;
    seg.p2 = l;
    return seg;
}

TPt<int> CDbItem::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    if (mode == SnapMode::Outline)
        return NearestOutlinePoint(p);
    return GetLocation();
}

int CDbItem::DistanceToPoint(const TPt<int>& p) const
{
    CApertureList* list = GetApertureList();
    if (!list)
        return 0;
    // A zero-size round flash stands for the point.
    const int d = list->FindOrAddHiddenShape(ApShapeRound, 0, 0, 0, 0, true, true);
    if (d < 0)
        return 0;
    // The probe gets this item's owner and layer number, so that its own lookups lead to the same
    // design. The hidden aperture has to stay in the list until the distance is taken.
    CDbFlash probe(p, d);
    probe.SetOwner(m_owner);
    probe.SetLayerNumber(m_layerNumber);
    const int dist = DistanceTo(&probe);
    list->DeleteHidden(d);
    return dist;
}

int CDbItem::DistanceTo(const CDbItem* other) const
{
    if (!other)
        return 0;
    int d = ItemPolygons().ItemDistance(this, other);
    // A negative answer becomes 0, which TouchesItem and TouchesPoint read as contact.
    return d < 0 ? 0 : d;
}

double CDbItem::GapTo(const CDbItem* other) const
{
    if (!other)
        return 0.0;
    return DbToUserUnits(DistanceTo(other), GetDesignEnv().ViewMetric != 0);
}

bool CDbItem::TouchesPoint(const TPt<int>& p) const { return Inside(GetExtents(), p) && DistanceToPoint(p) < 1; }

bool CDbItem::TouchesItem(const CDbItem* other) const
{
    return other && RectsMeet(other->GetExtents(), GetExtents()) && DistanceTo(other) < 1;
}

void CDbItem::Transform(const CTransform& t)
{
    // The offset must come last: rotation and mirroring work about (0,0), so an item moved first
    // would have its offset turned and mirrored too.
    Rotate(t.GetAngle(), TPt<int>(0, 0));
    if (t.IsMirrored())
        Mirror(TPt<int>(0, 0));
    Offset(t.GetOrigin());
}

TPt<int> CDbItem::GetInteriorPoint(const int* clearIndexes) const
{
    return InteriorPointOutsideClears(GetLocation(), clearIndexes);
}

TPt<int> CDbItem::InteriorPointOutsideClears(TPt<int> pt, const int* clearIndexes) const
{
    CLayer* layer = GetLayer();
    // On layers without the clear-items flag the point comes back unchanged, as it does when no
    // interior point is found.
    if (layer && (DesignLayers().GetLayerFlags(layer) & DESIGN_LAYER_CLEAR_ITEMS)) {
        TPt<int> inner;
        if (ItemPolygons().InteriorPointWithClears(this, pt, clearIndexes, inner))
            pt = inner;
    }
    return pt;
}

// ---------------------------------------------------------------------------

CLayer* CDbItem::GetLayer() const
{
    return DesignLayers().GetLayer(m_owner, m_layerNumber, (m_flags & IF_SHADOW) != 0);
}

CApertureList* CDbItem::GetApertureList() const { return DesignLayers().GetApertureList(m_owner); }

CAperture* CDbItem::GetAperture(int dcode) const
{
    CApertureList* list = GetApertureList();
    return list ? list->GetAperture(dcode) : nullptr;
}

CItemSlot* CDbItem::GetStoreSlot() const
{
    CLayer* layer = GetLayer();
    CItemStore* store = layer ? DesignLayers().GetStore(layer) : nullptr;
    return store ? store->SlotAt(m_storeIndex) : nullptr;
}

bool CDbItem::IsSelected() const
{
    const CItemSlot* slot = GetStoreSlot();
    return slot && (slot->state & SLOT_SELECTED) != 0;
}

uint32_t CDbItem::GetUniqueId()
{
    // The identifier is made on first request and then kept as a property, so later calls return
    // the same number. The property holds a signed integer; the casts both ways keep the bits of
    // numbers above 0x7FFFFFFF.
    CPropertyList* list = EnsurePropertyList();
    if (const CUserProp* p = list->Find(UidPropName()))
        return static_cast<uint32_t>(p->GetInteger());
    uint32_t id = GetEnvironment().NextUniqueId(false);
    list->SetInteger(UidPropName(), static_cast<int32_t>(id));
    return id;
}

STRID CDbItem::GetUserData() const
{
    const CPropertyList* list = GetPropertyList();
    if (!list)
        return 0;
    const CUserProp* p = list->Find(UserDataPropName());
    return p ? p->GetString() : 0;
}

void CDbItem::SetUserData(STRID data)
{
    // Clearing the data of an item without properties must not create a list just to store 0.
    if (data == 0 && !GetPropertyList())
        return;
    EnsurePropertyList()->SetString(UserDataPropName(), data);
}

int CDbItem::GetLayerColour() const
{
    CLayer* layer = GetLayer();
    if (!layer)
        return 0;
    switch (GetType()) {
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return DesignLayers().GetLayerColour(layer, true);
    default:
        return DesignLayers().GetLayerColour(layer, false);
    }
}

TPt<int> CDbItem::NearestOutlinePoint(const TPt<int>& p) const
{
    TPt<int> out;
    if (ItemPolygons().NearestOutlinePoint(this, p, out))
        return out;
    return GetLocation();
}
