// The records of the fabrication (DFF) errors and how a finding becomes one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/DffFix.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

constexpr int kDefaultTrapAngle = 45000;  // thousandths of a degree

// Reads the next field into the value only when it is there: missing fields keep their values.
bool NextKept(CDrcFieldReader& in, char kind, int32_t& value)
{
    int32_t read = 0;
    if (!in.Next(kind, read))
        return false;
    value = read;
    return true;
}

// The order x1, y1, x2, y2 is the one in which ReadExtentsKept takes the fields back.
std::string RectHex(const TRct<int>& r)
{
    return DrcPrinted("%x, %x, %x, %x", DrcHex(r.x1), DrcHex(r.y1), DrcHex(r.x2), DrcHex(r.y2));
}

// The stored extents, an unset rectangle as zeros (as records write it).
TRct<int> StoredOrZero(const CAnalysisError& e)
{
    const TRct<int>& r = e.StoredExtents();
    return r.IsEmptyValue() ? TRct<int>(0, 0, 0, 0) : r;
}

// A record's four extents fields over the stored ones: missing fields keep theirs; *any tells
// whether one was there.
TRct<int> ReadExtentsKept(CDrcFieldReader& in, const CAnalysisError& e, bool* any = nullptr)
{
    const TRct<int> r = StoredOrZero(e);
    int32_t v[4] = {r.x1, r.y1, r.x2, r.y2};
    bool read = false;
    for (int32_t& f : v)
        read = NextKept(in, 'x', f) || read;
    if (any)
        *any = read;
    return TRct<int>(v[0], v[1], v[2], v[3]);
}

// The record's layer id and extents, read as far as they go.
void ReadLayerAndExtents(CDrcFieldReader& in, CAnalysisLayerRef& layer, CAnalysisError& e)
{
    int32_t id = 0;
    if (NextKept(in, 'x', id))
        layer.SetId(static_cast<uint32_t>(id));
    bool any = false;
    const TRct<int> r = ReadExtentsKept(in, e, &any);
    // Set only if a field was there, so that a record without extents doesn't turn an unset
    // rectangle into a zero one.
    if (any)
        e.SetExtents(r);
}

}  // namespace

// Takes ownership of the polygon. The fix state is derived before the move empties the parameter,
// and the layer is set first because SetFillPolarity looks it up. An error without a polygon gets
// fix state 0.
void CDFFPolygonError::SetFinding(int layerNumber, const TRct<int>& extents, std::unique_ptr<CDbItem> polygon,
                                  int sizeValue)
{
    layer.SetIndex(layerNumber);
    size = sizeValue;
    m_fixState = polygon ? 1 : 0;
    m_polygon = std::move(polygon);
    SetExtents(extents);
    if (m_polygon)
        SetFillPolarity();
}

// Whether the polygon is made clear depends on the error type and on the layer being a negative
// plane. Type 79 is cleared on a negative plane and left alone elsewhere; type 80 is the reverse.
// Without a polygon or a layer nothing changes.
void CDFFPolygonError::SetFillPolarity()
{
    CLayer* l = m_polygon ? layer.GetLayer() : nullptr;
    if (!l)
        return;
    const bool negative = l->Type == LT_PLANE_NEG;
    bool clear = false;
    switch (m_type) {
    case 79:  // acid trap
    case 81:  // resist sliver
    case 86:  // pin hole
        clear = negative;
        break;
    case 80:  // copper sliver
        clear = !negative;
        break;
    default:
        return;
    }
    if (clear)
        m_polygon->SetPolarityFrom(IF_CLEAR);
}

bool CDFFPolygonError::Matches(CAnalysisError& other)
{
    if (!IsSameSpot(other))
        return false;
    // The cast gives null for an error of another class, which then doesn't match. Size and
    // polygon are not compared here.
    auto* o = dynamic_cast<CDFFPolygonError*>(&other);
    return o && layer.SameLayer(o->layer) && net == o->net;
}

// Reads the fields in the order of the file form: layer id, extents, size. The polygon and the fix
// state are not part of that record and stay as they are.
void CDFFPolygonError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadLayerAndExtents(in, layer, *this);
    int32_t s = size;
    if (NextKept(in, 'x', s))
        size = s;
}

std::string CDFFPolygonError::FormatData(bool fileForm) const
{
    const TRct<int> r = StoredOrZero(*this);
    // Refresh runs on a copy, so this const method leaves the error's own reference alone. The
    // file form carries the layer id and the size; the display form has the layer number from 1
    // and the fix state in place of the size.
    CAnalysisLayerRef l = layer;
    if (fileForm)
        return DrcPrinted("%x, ", LiveLayerId(l.id)) + RectHex(r) + DrcPrinted(", %x", DrcHex(size));
    return DrcPrinted("%d, ", l.Refresh() + 1) + RectHex(r) + DrcPrinted(", %d", m_fixState);
}

CDFFAcidTrapError::CDFFAcidTrapError(int layerNumber, const TRct<int>& extents, std::unique_ptr<CDbItem> polygon,
                                     int sizeValue, int angleValue)
    : CDFFAcidTrapError()
{
    angle = angleValue;
    SetFinding(layerNumber, extents, std::move(polygon), sizeValue);
}

void CDFFAcidTrapError::ReadData(const char* text)
{
    // Records of older versions end before the angle.
    angle = kDefaultTrapAngle;
    // The base's ReadData can't be used here: its reader ends with the call, while the angle has
    // to be read from the same reader right after the size.
    CDrcFieldReader in(text);
    ReadLayerAndExtents(in, layer, *this);
    int32_t s = size, a = angle;
    if (NextKept(in, 'x', s))
        size = s;
    if (NextKept(in, 'x', a))
        angle = a;
}

// Appends the angle to the base's text, as hex thousandths of a degree in the file form and as
// degrees for display, where 45000 shows as "45".
std::string CDFFAcidTrapError::FormatData(bool fileForm) const
{
    if (fileForm)
        return CDFFPolygonError::FormatData(true) + DrcPrinted(", %x", DrcHex(angle));
    return CDFFPolygonError::FormatData(false) + DrcPrinted(", %g", angle / 1000.0);
}

namespace {

// The least measured value at which a solder bridge is marked fixable, in database units; the
// bound itself counts.
constexpr int kFixableBridge = 12700;  // 0.005 inch

// The reference's layer number + 1 (0 when gone) and the item's position (-1 when gone).
int DffDisplayLayer(CAnalysisItemRef& ref)
{
    // The refreshed index is written back into the caller's reference, which is why the FormatData
    // methods pass a copy.
    CAnalysisLayerRef r{ref.layerIndex, ref.layerId};
    ref.layerIndex = r.Refresh();
    return ref.layerIndex + 1;
}
// Item id 0 stands for no item and gives -1 without a lookup. The reference is taken by value, so
// the caller's stays unchanged.
int DffDisplayItem(CAnalysisItemRef ref) { return ref.itemId == 0 ? -1 : GetAnalysisItemIndex(ref); }

// Clears the old reference before resolving the new ids. Callers therefore gather the ids in
// locals first, with the old ones as defaults for missing fields.
void ReadItem(CAnalysisItemRef& ref, int32_t layerId, int32_t itemId)
{
    ref.Clear();
    ResolveItemRef(ref, static_cast<uint32_t>(layerId), static_cast<uint32_t>(itemId));
}

}  // namespace

CDFFSldrBrdgError::CDFFSldrBrdgError(int copperLayer, const TRct<int>& extents, CDbItem* copper1, CDbItem* copper2,
                                     int maxDist, int tol, int measured, int maskLayer, CDbItem* maskItem)
    : CDFFSldrBrdgError()
{
    maxDistance = maxDist;
    tolerance = tol;
    actual = measured;
    SetAnalysisItemRefFromItem(item1, copper1);
    SetAnalysisItemRefFromItem(item2, copper2);
    SetAnalysisItemRefFromItem(item3, maskItem);
    // A reference without an item still gets its layer: FormatData takes the copper layer from
    // item1, and ReadData falls back on it.
    if (item1.IsEmpty())
        SetAnalysisItemRefLayer(item1, copperLayer);
    if (item2.IsEmpty())
        SetAnalysisItemRefLayer(item2, copperLayer);
    if (item3.IsEmpty())
        SetAnalysisItemRefLayer(item3, maskLayer);
    layer.SetIndex(maskLayer);
    SetExtents(extents);
    // Fixable only with all three items present and a large enough measured value: 12700 gives 1,
    // 12699 gives 0.
    m_fixState = copper1 && copper2 && maskItem && measured >= kFixableBridge ? 1 : 0;
}

void CDFFSldrBrdgError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t copperLayer = item1.layerId, id1 = item1.itemId, id2 = item2.itemId, id3 = item3.itemId,
            maskLayer = layer.id;
    // The calls follow the field order of the file form and can't be rearranged. The mask layer
    // comes late in the record, so the items are resolved only after all fields are read; items 1
    // and 2 share the one copper layer.
    NextKept(in, 'x', copperLayer);
    SetExtents(ReadExtentsKept(in, *this));
    NextKept(in, 'x', id1);
    NextKept(in, 'x', id2);
    NextKept(in, 'x', id3);
    NextKept(in, 'x', actual);
    NextKept(in, 'x', maxDistance);
    NextKept(in, 'x', maskLayer);
    NextKept(in, 'x', tolerance);
    ReadItem(item1, copperLayer, id1);
    ReadItem(item2, copperLayer, id2);
    ReadItem(item3, maskLayer, id3);
    layer.SetId(static_cast<uint32_t>(maskLayer));
}

std::string CDFFSldrBrdgError::FormatData(bool fileForm) const
{
    const TRct<int> r = StoredOrZero(*this);
    CAnalysisLayerRef mask = layer;
    if (fileForm)
        return DrcPrinted("%x, ", LiveLayerId(item1.layerId)) + RectHex(r) +
               DrcPrinted(", %x, %x, %x, %x, %x, %x, %x", DrcHex(item1.itemId), DrcHex(item2.itemId),
                          DrcHex(item3.itemId), DrcHex(actual), DrcHex(maxDistance), LiveLayerId(mask.id),
                          DrcHex(tolerance));
    // The display form puts the mask item before the two copper items, shows the distances as
    // coordinates, leaves out the tolerance and ends with the fix state.
    CAnalysisItemRef a = item1;
    const int copperLayer = DffDisplayLayer(a);
    return DrcPrinted("%d, ", copperLayer) + RectHex(r) +
           DrcPrinted(", %d, %d, %d, ", DffDisplayItem(item3), DffDisplayItem(item1), DffDisplayItem(item2)) +
           FormatCoord(actual) + ", " + FormatCoord(maxDistance) +
           DrcPrinted(", %d, %d", mask.Refresh() + 1, m_fixState);
}

bool CDFFSldrBrdgError::Matches(CAnalysisError& other)
{
    if (!IsSameSpot(other))
        return false;
    auto* o = dynamic_cast<CDFFSldrBrdgError*>(&other);
    // The mask item and layer must agree, and the copper items are compared as a pair. The
    // measured and allowed distances take no part here.
    return o && item3.SameItem(o->item3) && layer.SameLayer(o->layer) &&
           SameItemPair(item1, item2, o->item1, o->item2);
}

namespace {

// Both items' extents (a rectangle at the origin is no empty one here).
TRct<int> JoinedExtents(const CDbItem* first, const CDbItem* second)
{
    // With one item missing the other's extents serve alone; with both missing the result is the
    // empty rectangle. Otherwise (0, 0, 10, 10) and (20, 5, 30, 15) give (0, 0, 30, 15).
    if (!first || !second)
        return first ? first->GetExtents() : second ? second->GetExtents() : TRct<int>::Empty();
    const TRct<int> a = first->GetExtents(), b = second->GetExtents();
    return TRct<int>(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2));
}

}  // namespace

// The error spans both pads. Its fix state is 0 whatever was measured, so a pad error starts out
// as not fixable.
void CDFFSMDError::SetPads(CDbItem* first, CDbItem* second, int requiredValue, int measured)
{
    SetAnalysisItemRefFromItem(pad1, first);
    SetAnalysisItemRefFromItem(pad2, second);
    required = requiredValue;
    actual = measured;
    m_fixState = 0;
    SetExtents(JoinedExtents(first, second));
}

void CDFFSMDError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t layerId = pad1.layerId, id1 = pad1.itemId, id2 = pad2.itemId;
    NextKept(in, 'x', layerId);
    SetExtents(ReadExtentsKept(in, *this));
    NextKept(in, 'x', id1);
    NextKept(in, 'x', id2);
    // The measured value precedes the required one in the record, the reverse of the parameter
    // order of SetPads.
    NextKept(in, 'x', actual);
    NextKept(in, 'x', required);
    // The record holds a single layer id, that of pad1, and both pads are resolved on it.
    ReadItem(pad1, layerId, id1);
    ReadItem(pad2, layerId, id2);
}

std::string CDFFSMDError::FormatData(bool fileForm) const
{
    const TRct<int> r = StoredOrZero(*this);
    if (fileForm)
        return DrcPrinted("%x, ", LiveLayerId(pad1.layerId)) + RectHex(r) +
               DrcPrinted(", %x, %x, %x, %x", DrcHex(pad1.itemId), DrcHex(pad2.itemId), DrcHex(actual),
                          DrcHex(required));
    CAnalysisItemRef a = pad1;
    const int layerNumber = DffDisplayLayer(a);
    return DrcPrinted("%d, ", layerNumber) + RectHex(r) +
           DrcPrinted(", %d, %d, ", DffDisplayItem(pad1), DffDisplayItem(pad2)) + FormatCoord(actual) + ", " +
           FormatCoord(required);
}

bool CDFFSMDError::Matches(CAnalysisError& other)
{
    if (!IsSameSpot(other))
        return false;
    auto* o = dynamic_cast<CDFFSMDError*>(&other);
    return o && SameItemPair(pad1, pad2, o->pad1, o->pad2);
}

CDFFStrvdThermError::CDFFStrvdThermError(CDbItem* flash, double clearanceFraction, int minimumSpokes,
                                         int clearSpokes)
    : CDFFStrvdThermError()
{
    minClearance = clearanceFraction;
    minClearSpokes = minimumSpokes;
    clearTies = clearSpokes;
    SetAnalysisItemRefFromItem(thermal, flash);
    // The error's layer is copied from the thermal's reference, so this has to follow the call
    // that fills it.
    layer.index = thermal.layerIndex;
    layer.id = thermal.layerId;
    if (flash)
        SetExtents(flash->GetExtents());
    // Set for every new error of this class; Fix hands only errors in state 1 to the fixer.
    m_fixState = 1;
}

void CDFFStrvdThermError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    // The record holds whole percents. Rounding matters because 0.29 * 100 is slightly below 29 in
    // a double, and truncation would give 28. Finer fractions are lost on the way: 0.333 is
    // written as 33 and read back as 0.33.
    int32_t layerId = layer.id, percent = static_cast<int32_t>(std::lround(minClearance * 100)), flashId = thermal.itemId;
    NextKept(in, 'x', layerId);
    SetExtents(ReadExtentsKept(in, *this));
    // These three counts are decimal, unlike the hex fields around them, and must match the %d
    // fields in FormatData.
    NextKept(in, 'd', percent);
    NextKept(in, 'd', clearTies);
    NextKept(in, 'd', minClearSpokes);
    NextKept(in, 'x', flashId);
    minClearance = percent / 100.0;
    ReadItem(thermal, layerId, flashId);
    layer.SetId(static_cast<uint32_t>(layerId));
}

std::string CDFFStrvdThermError::FormatData(bool fileForm) const
{
    // The cast lets this const method call GetExtents on a non-const object; the polygon, bridge
    // and pad records print the stored extents through StoredOrZero instead.
    auto* self = const_cast<CDFFStrvdThermError*>(this);
    const TRct<int> r = self->GetExtents();
    const int percent = static_cast<int>(std::lround(minClearance * 100));  // half away from zero
    if (fileForm)
        return DrcPrinted("%x, ", LiveLayerId(layer.id)) + RectHex(r) +
               DrcPrinted(", %d, %d, %d, %x", percent, clearTies, minClearSpokes, DrcHex(thermal.itemId));
    CAnalysisLayerRef l = layer;
    return DrcPrinted("%d, ", l.Refresh() + 1) + RectHex(r) +
           DrcPrinted(", %d, %d, %d, %d, %d", percent, m_fixState, clearTies, minClearSpokes, DffDisplayItem(thermal));
}

bool CDFFStrvdThermError::Matches(CAnalysisError& other)
{
    if (!IsSameSpot(other))
        return false;
    auto* o = dynamic_cast<CDFFStrvdThermError*>(&other);
    // Layer and thermal must both agree; clearance and spoke counts are not compared, so changed
    // limits alone don't make this comparison fail.
    return o && layer.SameLayer(o->layer) && thermal.SameItem(o->thermal);
}

CDFFIsoThermError::CDFFIsoThermError(CDbItem* isolated, CDbItem* connected, int overEtch) : CDFFIsoThermError()
{
    size = overEtch;
    SetAnalysisItemRefFromItem(item1, isolated);
    SetAnalysisItemRefFromItem(item2, connected);
    // Without a connected item, item2 takes over the layer of item1, which must be set by then.
    // This agrees with the record, where one layer id serves both items.
    if (item2.IsEmpty()) {
        item2.layerIndex = item1.layerIndex;
        item2.layerId = item1.layerId;
    }
    SetExtents(JoinedExtents(isolated, connected));
    m_fixState = 0;
}

void CDFFIsoThermError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t layerId = item1.layerId, id1 = item1.itemId, id2 = item2.itemId;
    NextKept(in, 'x', layerId);
    SetExtents(ReadExtentsKept(in, *this));
    // The size stands before the two item ids, unlike in the pad record, where the ids come first.
    NextKept(in, 'x', size);
    NextKept(in, 'x', id1);
    NextKept(in, 'x', id2);
    ReadItem(item1, layerId, id1);
    ReadItem(item2, layerId, id2);
}

std::string CDFFIsoThermError::FormatData(bool fileForm) const
{
    auto* self = const_cast<CDFFIsoThermError*>(this);
    const TRct<int> r = self->GetExtents();
    if (fileForm)
        return DrcPrinted("%x, ", LiveLayerId(item1.layerId)) + RectHex(r) +
               DrcPrinted(", %x, %x, %x", DrcHex(size), DrcHex(item1.itemId), DrcHex(item2.itemId));
    // For display the size becomes a coordinate text and the items become positions, with -1 for
    // an item id of 0.
    CAnalysisItemRef a = item1;
    const int layerNumber = DffDisplayLayer(a);
    return DrcPrinted("%d, ", layerNumber) + RectHex(r) + ", " + FormatCoord(size) +
           DrcPrinted(", %d, %d", DffDisplayItem(item1), DffDisplayItem(item2));
}

bool CDFFIsoThermError::Matches(CAnalysisError& other)
{
    if (!IsSameSpot(other))
        return false;
    auto* o = dynamic_cast<CDFFIsoThermError*>(&other);
    return o && SameItemPair(item1, item2, o->item1, o->item2);
}

namespace {

class CNoDffFix final : public IDffFix {
public:
    // Returns the state the error already has, so the Fix methods store back the same value and
    // nothing changes.
    int Fix(CAnalysisError& error) override { return error.GetFixState(); }
};

// Shared by all the Fix methods below. Being constinit, it is ready before any dynamic
// initialization, so SetDffFix may be called from a static constructor elsewhere.
constinit TPort<IDffFix, CNoDffFix> dffFixPort;

}  // namespace

IDffFix::~IDffFix() = default;

void SetDffFix(IDffFix* fix) { dffFixPort.Install(fix); }

CDFFLyr2LyrRegError::CDFFLyr2LyrRegError(CDbItem* checked, int referenceLayer, CDbItem* reference, int tol,
                                         int congruenceValue, int state)
    : CDFFLyr2LyrRegError()
{
    tolerance = tol;
    congruence = congruenceValue;
    m_fixState = state;
    // The error's own layer is the reference layer; the checked layer is known only through item1.
    layer.SetIndex(referenceLayer);
    SetAnalysisItemRefFromItem(item1, checked);
    SetAnalysisItemRefFromItem(item2, reference);
    // Keeps the reference layer in item2 even if no reference item was found.
    if (item2.IsEmpty())
        SetAnalysisItemRefLayer(item2, referenceLayer);
    SetExtents(JoinedExtents(checked, reference));
}

void CDFFLyr2LyrRegError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    // This record begins with the extents, not with a layer id; the two layers follow later, each
    // directly before its item.
    SetExtents(ReadExtentsKept(in, *this));
    int32_t checkedLayer = item1.layerId, checkedId = item1.itemId, referenceLayer = layer.id,
            referenceId = item2.itemId;
    NextKept(in, 'x', tolerance);
    NextKept(in, 'd', congruence);
    NextKept(in, 'x', checkedLayer);
    NextKept(in, 'x', checkedId);
    NextKept(in, 'x', referenceLayer);
    NextKept(in, 'x', referenceId);
    ReadItem(item1, checkedLayer, checkedId);
    ReadItem(item2, referenceLayer, referenceId);
    layer.SetId(static_cast<uint32_t>(referenceLayer));
}

std::string CDFFLyr2LyrRegError::FormatData(bool fileForm) const
{
    auto* self = const_cast<CDFFLyr2LyrRegError*>(this);
    const TRct<int> r = self->GetExtents();
    CAnalysisLayerRef reference = layer;
    if (fileForm)
        return RectHex(r) + DrcPrinted(", %x, %d, %x, %x, %x, %x", DrcHex(tolerance), congruence,
                                       LiveLayerId(item1.layerId), DrcHex(item1.itemId), DrcHex(reference.id),
                                       DrcHex(item2.itemId));
    // Unlike the file form, the display form starts with the checked layer's number. The reference
    // layer's number stands between the two item positions.
    CAnalysisItemRef a = item1;
    const int checkedLayer = DffDisplayLayer(a);
    return DrcPrinted("%d, ", checkedLayer) + RectHex(r) + ", " + FormatCoord(tolerance) +
           DrcPrinted(", %d, %d, %d, %d", congruence, DffDisplayItem(item1), reference.Refresh() + 1,
                      DffDisplayItem(item2));
}

std::string CDFFLyr2LyrRegError::GetDescription(int option)
{
    CAnalysisLayerRef checkedRef{item1.layerIndex, item1.layerId};
    CLayer* checkedLayer = checkedRef.GetLayer();
    CLayer* referenceLayer = layer.GetLayer();
    std::string text = std::string("To Align ") + (checkedLayer ? checkedLayer->GetName() : "(deleted layer)") +
                       " to " + (referenceLayer ? referenceLayer->GetName() : "(deleted layer)") + ":";
    // Option 0 puts the offset on a line of its own; any other value keeps the text on one line.
    text += option != 0 ? "  " : "\n";
    CDbItem* checked = ResolveItemReference(item1);
    CDbItem* reference = ResolveItemReference(item2);
    // An offset is given only with a positive congruence and both items still resolvable. It is
    // the way from the checked item to the reference: x 100 against x 130 gives +30 database
    // units, shown in the user's units.
    if (congruence > 0 && checked && reference) {
        const TPt<int> d = reference->GetLocation() - checked->GetLocation();
        const bool metric = GetDesignEnv().ViewMetric != 0;
        text += DrcPrinted("Offset by %.5lf, %.5lf for %d%% congruance", DbToUserUnits(d.x, metric),
                           DbToUserUnits(d.y, metric), congruence);
    } else {
        text += "Unknown alignment";
    }
    return text;
}

bool CDFFLyr2LyrRegError::Matches(CAnalysisError& other)
{
    if (!IsSameSpot(other))
        return false;
    auto* o = dynamic_cast<CDFFLyr2LyrRegError*>(&other);
    // Checked and reference item have different roles, so they are compared one to one and not as
    // a pair.
    return o && layer.SameLayer(o->layer) && item1.SameItem(o->item1) && item2.SameItem(o->item2);
}

int CDFFLyr2LyrRegError::Fix()
{
    // Any state but 0 goes on to the fixer here, whereas the other Fix methods require 1. If
    // either item no longer resolves, the state drops to 0 and later calls return at once.
    if (m_fixState == 0)
        return 0;
    if (!ResolveItemReference(item1) || !ResolveItemReference(item2)) {
        m_fixState = 0;
        return 0;
    }
    m_fixState = dffFixPort.Get().Fix(*this);
    return m_fixState;
}


int CDFFPolygonError::Fix()
{
    // Tested before the state, so a vanished layer or a missing polygon gives 0 even if the error
    // had another state.
    if (layer.Refresh() < 0 || !m_polygon) {
        m_fixState = 0;
        return 0;
    }
    if (m_fixState != 1)
        return m_fixState;
    // The fixer's answer becomes the new state; unless it is 1 again, later calls return it
    // without another attempt.
    m_fixState = dffFixPort.Get().Fix(*this);
    return m_fixState;
}

int CDFFStrvdThermError::Fix()
{
    // No look at the thermal or the layer is taken here; the fixer receives the error as it
    // stands.
    if (m_fixState != 1)
        return m_fixState;
    m_fixState = dffFixPort.Get().Fix(*this);
    return m_fixState;
}

int CDFFSldrBrdgError::Fix()
{
    // The constructor sets state 1 only with all three items present, but their references are not
    // resolved again here before the fixer is called.
    if (m_fixState != 1)
        return m_fixState;
    m_fixState = dffFixPort.Get().Fix(*this);
    return m_fixState;
}
