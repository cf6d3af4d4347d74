/*
 * Implements the elements that fill the slots of an impedance coupon: empty slots, single-ended
 * traces, and edge-coupled and broadside-coupled pairs. A trace element refers to its planes and
 * partner by layer number, and registers itself in the empty slot of that layer so the slot knows
 * it is in use. Changing the structure runs ResolveReferences, which asks the coupon for free
 * layers and falls back to a less demanding structure when they are missing. Elements read from
 * stored entries skip that step until the coupon has filled its slots. Drawing records each placed
 * item with a mark made from the element's id, and deletion goes through these records.
 */
#include "panel/coupons/ImpedanceElement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "appsvc/DefaultRecords.h"
#include "core/StringTable.h"
#include "core/TList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponDraw.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ZCouponDraw.h"

namespace {

// Shared by all elements and raised by each construction. The id goes into DrawnMark, so live
// elements with equal ids would have equal marks.
int g_nextElementId = 1;

// Resolution ends after this many restarts at the latest: every restart lowers the structure
// towards one that needs fewer references, so real cases end within three.
constexpr int kMaxResolvePasses = 8;

bool ElementIn(int s, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), s) != list.end(); }

// Text made of blanks only gives an empty string. The casts are needed because std::isspace is
// undefined for negative char values.
std::string ElementTrim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

pxdb::CReqSetProperty* ElementProp(const pxdb::CReqSetEntry& entry, const char* name)
{
    return entry.FindProperty(StringId(name));
}

pxdb::CReqSetProperty ElementLength(double mm)
{
    pxdb::CReqSetProperty p;
    p.value = mm;
    p.unit = pxdb::kReqSetUnitMM;
    return p;
}

// Compares names exactly, including case, and returns the lowest matching layer number when names
// repeat. A null or empty name gives -1, so unnamed layers cannot be found this way.
int ElementLayerNamed(CLayerTable* design, const char* name)
{
    if (!design || !name || !*name)
        return -1;
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
        if (layer && std::strcmp(layer->GetName(), name) == 0)
            return n;
    }
    return -1;
}

int ElementLayerOfProperty(CLayerTable* design, const pxdb::CReqSetProperty* p)
{
    return p && design ? FindLayerByPropertyName(*design, *p) : -1;
}

}  // namespace

// Numbers outside 1 to 11 give an empty text instead of reaching the name lookup.
const char* ZStructureText(int structure)
{
    return structure >= 1 && structure <= 11 ? pxdb::StructureName(structure) : "";
}

void CZCouponBaseElement::ResetIdCounter() { g_nextElementId = 1; }

// Starts at 0.2 mm line width and 50 ohms with a tolerance of 10 percent either way. References
// are not resolved here, because virtual calls from a base constructor do not reach the derived
// overrides; the derived constructors do it.
CZCouponBaseElement::CZCouponBaseElement(CZCoupon* coupon, int signalLayer, bool top)
    : m_coupon(coupon), m_id(g_nextElementId++), m_top(top), m_signal(signalLayer), m_lineWidth(ElementLength(0.2))
{
    m_impedance.value = 50;
    m_impedance.unit = pxdb::kReqSetUnitOhms;
    m_impedance.tolPlus = 10;
    m_impedance.tolMinus = 10;
    m_impedance.tolPercent = true;
}

CZCouponBaseElement::~CZCouponBaseElement()
{
    // While the coupon is being destroyed its other slots must not be touched, since their
    // elements may already be gone. The call reaches only the base version of ReleaseLayers from
    // here, which is why the broadside pair gives up its partner in its own destructor.
    if (m_coupon && !m_coupon->IsDestroying())
        ReleaseLayers();
    DeleteItems();
}

void CZCouponBaseElement::ReleaseLayers()
{
    SetRefLayer(true, -1);
    SetRefLayer(false, -1);
}

// A layer has two neighbouring slots, the first for the top half and the next for the bottom half.
// If GetLayerSlot gives 4, a top element gets slot 4 and a bottom element slot 5, so registrations
// stay within one half. A layer without a slot gives null.
CZCouponBaseElement* CZCouponBaseElement::SlotOf(int layer) const
{
    const int slot = m_coupon ? m_coupon->GetLayerSlot(layer) : -1;
    return slot < 0 ? nullptr : m_coupon->GetElement(slot + (m_top ? 0 : 1));
}

bool CZCouponBaseElement::IsOuterLayer() const
{
    CLayerTable* design = m_coupon ? m_coupon->GetDesign() : nullptr;
    CLayer* layer = design && design->IsValidLayer(m_signal, false) ? design->GetLayer(m_signal) : nullptr;
    return layer && (layer->Type == LT_TOP || layer->Type == LT_BOTTOM);
}

std::string CZCouponBaseElement::LayerNameText(int layer) const
{
    CLayerTable* design = m_coupon ? m_coupon->GetDesign() : nullptr;
    if (!design || !design->IsValidLayer(layer, false))
        return {};
    const char* name = design->GetLayer(layer)->GetName();
    if (name && *name)
        return name;
    // An unnamed layer is shown by the id of this element, not by the layer number: element 7
    // gives "CZ_7".
    char buf[32];
    std::snprintf(buf, sizeof buf, "CZ_%d", m_id);
    return buf;
}

// Moves one reference and keeps the registration in the empty slots in step with it. Returns
// whether the number changed; the layer is not checked for validity, and a layer without a slot,
// such as -1, is only stored.
bool CZCouponBaseElement::SetRefLayer(bool top, int layer)
{
    int& ref = top ? m_topRef : m_bottomRef;
    if (ref == layer)
        return false;
    // Must come before the assignment: ref is the member itself, so afterwards SlotOf would find
    // the new slot and the old one would keep listing this element.
    if (CZCouponBaseElement* old = SlotOf(ref))
        old->RemoveRefPlaneUser(this);
    ref = layer;
    if (CZCouponBaseElement* now = SlotOf(ref))
        now->AddRefPlaneUser(this);
    return true;
}

// An element that does not use references refuses the change and keeps its numbers; false
// therefore means either refused or unchanged.
bool CZCouponBaseElement::SetRefLayerGuarded(bool top, int layer)
{
    return UsesReferences() && SetRefLayer(top, layer);
}

void CZCouponBaseElement::ClearReferences()
{
    SetRefLayer(true, -1);
    SetRefLayer(false, -1);
}

// A null or empty name or "<Remove>" clears the reference. An unknown name leaves the current one
// in place and returns false, the same answer as for a name that is already set.
bool CZCouponBaseElement::SetTopRefLayerByName(const char* name)
{
    if (!name || !*name || std::strcmp(name, "<Remove>") == 0)
        return SetRefLayer(true, -1);
    const int layer = ElementLayerNamed(m_coupon ? m_coupon->GetDesign() : nullptr, name);
    return layer >= 0 && SetRefLayer(true, layer);
}

// Follows the same name rules as the top reference: clearing is a valid request, an unknown name
// changes nothing.
bool CZCouponBaseElement::SetBottomRefLayerByName(const char* name)
{
    if (!name || !*name || std::strcmp(name, "<Remove>") == 0)
        return SetRefLayer(false, -1);
    const int layer = ElementLayerNamed(m_coupon ? m_coupon->GetDesign() : nullptr, name);
    return layer >= 0 && SetRefLayer(false, layer);
}

bool CZCouponBaseElement::SetStructure(int structure)
{
    if (structure == m_structure)
        return false;
    m_structure = structure;
    // Resolving may replace the structure just stored, so callers have to read it back. A
    // single-ended trace asked for structure 7 without planes on both sides ends as
    // kZMicrostripNoMask, and the result is still true.
    ResolveReferences();
    return true;
}

// Tests the current state without trying to repair it. An empty slot counts as complete; a
// resolved element can still be incomplete, for instance a single-ended trace that found no plane
// at all.
bool CZCouponBaseElement::IsComplete() const
{
    if (IsDummy())
        return true;
    if (!IsSupported(m_structure))
        return false;
    CLayerTable* design = m_coupon ? m_coupon->GetDesign() : nullptr;
    auto valid = [design](int n) { return design && design->IsValidLayer(n, false); };
    if (GetKind() == kZElementBroadside && !valid(GetPartnerLayer()))
        return false;
    // Either side will do here. Structures 1 and 7 are in both lists of the trace elements, so
    // they pass this test and then also face the stricter one below.
    if (NeedsOneReference() && !valid(m_topRef) && !valid(m_bottomRef))
        return false;
    if (NeedsBothReferences() && !(valid(m_topRef) && valid(m_bottomRef)))
        return false;
    return true;
}

pxdb::CReqSetProperty ZCleanValue(const pxdb::CReqSetProperty& p)
{
    pxdb::CReqSetProperty v = p;
    // Drops the property name, leaving a bare value, and turns NaN or infinite numbers into the
    // unset marker. The unit is kept.
    v.name = 0;
    for (double* d : {&v.value, &v.tolPlus, &v.tolMinus, &v.refValue})
        if (!std::isfinite(*d))
            *d = pxdb::kReqSetUnset;
    return v;
}

int CZCouponBaseElement::GetLineWidth() const { return ZLengthToDb(m_lineWidth); }

// The flag belongs to the signal layer, so it is copied to the other elements on that layer,
// including the one in the other half. Nothing is drawn or hidden here; Track reads the flag when
// it next records an item.
void CZCouponBaseElement::SetShowFlag(bool on)
{
    m_show = on;
    if (!m_coupon)
        return;
    for (int slot = 0; slot < m_coupon->GetSlotCount(); ++slot) {
        CZCouponBaseElement* e = m_coupon->GetElement(slot);
        if (e && e != this && e->m_signal == m_signal)
            e->m_show = on;
    }
}

// Rebuilds the list of structures on offer from the free neighbours in the coupon's signal layer
// order. A single-ended trace on the first signal layer has nothing above it, so at best it gets
// 3, 4, 5, 6 and 8 to 11, but not 1 or 7. An empty slot gets an empty list.
void CZCouponBaseElement::UpdateAvailableStructures()
{
    m_available.clear();
    if (IsDummy() || !m_coupon)
        return;
    const int k = m_coupon->GetSignalIndex(m_signal);
    // Offsets count signal layers, with negative ones above. A layer the coupon does not know (k
    // below 0) or a step past either end gives null, which counts as not available.
    auto neighbour = [&](int offset) -> CZCouponBaseElement* {
        if (k < 0 || k + offset < 0 || k + offset >= m_coupon->GetSignalLayerCount())
            return nullptr;
        return SlotOf(m_coupon->GetSignalLayer(k + offset));
    };
    // A neighbour counts only while its slot is empty and is not the partner of a broadside pair.
    // A broadside pair also accepts the slot it holds as partner itself; otherwise its own choice
    // would remove structure 1 from its list.
    auto counts = [&](int offset) {
        const CZCouponBaseElement* e = neighbour(offset);
        if (!e || !e->IsDummy())
            return false;
        if (GetKind() == kZElementBroadside)
            return !e->HasRefSignal() || e->IsRefSignalOf(this);
        return !e->HasRefSignal();
    };
    const bool above = counts(-1), below = counts(1);
    switch (GetKind()) {
    case kZElementSingleEnded:
        if (above && below)
            m_available.insert(m_available.end(), {1, 7});
        if (above || below)
            m_available.insert(m_available.end(), {3, 4, 5, 6});
        m_available.insert(m_available.end(), {8, 9, 10, 11});
        break;
    case kZElementEdgeCoupled:
        if (above && below)
            m_available.insert(m_available.end(), {1, 7});
        if (above || below)
            m_available.insert(m_available.end(), {3, 4, 6});
        m_available.insert(m_available.end(), {5, 8, 9, 10, 11, 2});
        break;
    case kZElementBroadside:
        // The pair occupies two adjacent layers and needs a plane outside each, four layers in a
        // row. With signal index 1 and partner 2, the planes are 0 and 3, so offset 2 has to be
        // free as well.
        if (above && below && (counts(-2) || counts(2)))
            m_available.push_back(1);
        m_available.push_back(2);
        break;
    default:
        break;
    }
}

// Splits at commas into exactly LabelCount() trimmed parts. With two labels, "A, B, C" gives "A"
// and "B"; with four, "A" gives "A" and three empty ones. Returns whether the labels differ from
// before.
bool CZCouponBaseElement::SetLabelsText(const char* text)
{
    const std::string all = ElementTrim(text ? text : "");
    std::vector<std::string> parts;
    size_t start = 0;
    while (static_cast<int>(parts.size()) < LabelCount()) {
        if (start > all.size()) {
            parts.emplace_back();
            continue;
        }
        const size_t comma = all.find(',', start);
        const size_t end = comma == std::string::npos ? all.size() : comma;
        parts.push_back(ElementTrim(std::string_view(all).substr(start, end - start)));
        // One past the end marks the text as used up. A trailing comma leaves start equal to the
        // size instead, which still yields one empty part in the regular way.
        start = comma == std::string::npos ? all.size() + 1 : comma + 1;
    }
    const bool changed = parts != m_labels;
    m_labels = std::move(parts);
    return changed;
}

std::string CZCouponBaseElement::GetLabelsText() const
{
    std::string out;
    for (size_t i = 0; i < m_labels.size(); ++i) {
        if (i)
            out += ", ";
        out += m_labels[i];
    }
    return out;
}

const std::string& CZCouponBaseElement::GetLabel(int i) const
{
    // The function returns a reference, so an index out of range needs an empty string that
    // outlives the call.
    static const std::string kNone;
    return i >= 0 && i < static_cast<int>(m_labels.size()) ? m_labels[i] : kNone;
}

// Properties missing from the entry leave the member as it was, except that missing references
// become -1 and missing labels become empty. The caller must have sized m_labels to LabelCount()
// beforehand, because labels are assigned by index.
void CZCouponBaseElement::ReadCommon(const pxdb::CReqSetEntry& entry)
{
    CLayerTable* design = m_coupon ? m_coupon->GetDesign() : nullptr;
    // Has to be read before the reference layers: SetRefLayer finds the slot through m_top, and
    // with the old value it would register in the wrong half.
    if (const pxdb::CReqSetProperty* p = ElementProp(entry, "Top Element"))
        m_top = PropertyIsYes(*p);
    if (const pxdb::CReqSetProperty* p = ElementProp(entry, "Radius Corners"))
        m_radiusCorners = PropertyIsYes(*p);
    if (const pxdb::CReqSetProperty* p = ElementProp(entry, "Line Width"))
        SetLineWidthValue(*p);
    if (const pxdb::CReqSetProperty* p = ElementProp(entry, "Impedance"))
        SetImpedanceValue(*p);
    // Stored directly and not through SetStructure, which would resolve references while other
    // slots of the coupon are still unfilled.
    if (const pxdb::CReqSetProperty* p = ElementProp(entry, "Structure"))
        m_structure = pxdb::StructureIndex(PropertyText(*p));
    SetRefLayer(true, ElementLayerOfProperty(design, ElementProp(entry, "Top Ref Layer")));
    SetRefLayer(false, ElementLayerOfProperty(design, ElementProp(entry, "Bot Ref Layer")));
    for (int i = 0; i < LabelCount(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Silk Screen Label %d", i + 1);
        const pxdb::CReqSetProperty* p = ElementProp(entry, name);
        m_labels[i] = p ? PropertyText(*p) : "";
    }
}

// Writes what the trace elements have in common, and needs a coupon with a design. Labels are left
// to WriteLabels, so that a pair can put its own properties before them.
void CZCouponBaseElement::WriteCommon(pxdb::CGeneralReqSetEntry& entry) const
{
    const CLayerTable& design = *m_coupon->GetDesign();
    entry.type = StringId(GetKindText());
    AddTextProperty(entry, pxdb::StructureName(m_structure), "Structure");
    AddLayerProperty(entry, design, m_signal, "Signal Layer");
    AddLayerProperty(entry, design, m_topRef, "Top Ref Layer");
    AddLayerProperty(entry, design, m_bottomRef, "Bot Ref Layer");
    AddCopiedProperty(entry, m_lineWidth, "Line Width");
    AddCopiedProperty(entry, m_impedance, "Impedance");
    AddYesNoProperty(entry, m_top, "Top Element");
    AddYesNoProperty(entry, m_radiusCorners, "Radius Corners");
}

static void WriteLabels(pxdb::CGeneralReqSetEntry& entry, const CZCouponBaseElement& e)
{
    for (int i = 0; i < e.LabelCount(); ++i) {
        // An empty label is left out, and ReadCommon turns the missing property back into an empty
        // one. The number in the name keeps the position: {"", "SE 2"} writes only "Silk Screen
        // Label 2".
        if (e.GetLabel(i).empty())
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "Silk Screen Label %d", i + 1);
        AddTextProperty(entry, e.GetLabel(i), name);
    }
}

// The entry is allocated here and not kept, so it passes to the caller.
pxdb::CGeneralReqSetEntry* CZCouponBaseElement::MakeStoredEntry() const
{
    auto* entry = new pxdb::CGeneralReqSetEntry;
    WriteCommon(*entry);
    WriteLabels(*entry, *this);
    return entry;
}

// ---- drawn items ------------------------------------------------------------------------------

void CZCouponBaseElement::Track(CLayer* layer)
{
    // Takes whatever was added to the layer last, so it has to be called directly after each
    // successful add. After a failed add it would claim an item that belongs to something else.
    CDbItem* item = layer ? layer->GetLastItem() : nullptr;
    if (!item)
        return;
    // The mark tells our items from others that a cleared layer may have placed at the same
    // address and slot.
    item->SetUserData(DrawnMark());
    m_drawn.push_back({layer->GetNumber(), item->GetStoreIndex(), item});
    // Shows the layer when the element is flagged to be shown; a cleared flag does not hide it.
    if (m_show && !layer->Visibility)
        layer->SetVisible(1, false);
}

// An item is deleted only while its slot still holds it: a layer emptied by someone else (the
// coupon's Generate, another coupon) leaves nothing of ours to delete.
static bool StillOnLayer(CLayer* layer, int64_t index, const CDbItem* item, STRID mark)
{
    // The recorded index may lie past the end if the layer has been emptied since the item was
    // drawn.
    if (!layer || index < 0 || index >= layer->GetSlotCount())
        return false;
    const CItemSlot* slot = layer->GetSlot(index);
    // The recorded pointer may be dangling, so it is only compared. User data is read through the
    // slot, and only after the slot has proved to hold that pointer and not to be deleted.
    return slot && slot->item == item && !slot->IsDeleted() && slot->item->GetUserData() == mark;
}

// Element 7 gives the id of "ZCouponElement 7". The comparison in StillOnLayer relies on equal
// text giving an equal id.
STRID CZCouponBaseElement::DrawnMark() const
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "ZCouponElement %d", m_id);
    return StringId(buf);
}

// A negative number means all layers. Records of the chosen layers are dropped whether or not the
// item could be deleted, so a stale record is not tried again; records of other layers are kept.
void CZCouponBaseElement::DeleteLayerItems(int layerNumber)
{
    CLayerTable* design = m_coupon ? m_coupon->GetDesign() : nullptr;
    std::vector<Drawn> kept;
    for (const Drawn& d : m_drawn) {
        if (layerNumber >= 0 && d.layer != layerNumber) {
            kept.push_back(d);
            continue;
        }
        CLayer* layer = design && design->IsValidLayer(d.layer, false) ? design->GetLayer(d.layer) : nullptr;
        if (StillOnLayer(layer, d.index, d.item, DrawnMark()))
            layer->DeleteItem(d.item, false, true, true);
    }
    m_drawn = std::move(kept);
}

void CZCouponBaseElement::DeleteItems() { DeleteLayerItems(-1); }

// Drops the records without deleting the items, for a layer whose contents are gone or no longer
// this element's concern. A later DeleteItems then passes over them.
void CZCouponBaseElement::ForgetLayerItems(const CLayer* layer)
{
    if (!layer)
        return;
    std::erase_if(m_drawn, [n = layer->GetNumber()](const Drawn& d) { return d.layer == n; });
}

// The position is a pad column; the element uses this column and the next one. The draw steps read
// m_position, so it has to be set first.
void CZCouponBaseElement::SetPosition(int position)
{
    m_position = position;
    DrawHoles();
    DrawTraces();
    DrawPlanes();
    DrawLabels();
}

void CZCouponBaseElement::Redraw()
{
    DeleteItems();
    DrawTraces();
    DrawPlanes();
}

void CZCouponBaseElement::DrawPlanes()
{
    CLayerTable* design = m_coupon ? m_coupon->GetDesign() : nullptr;
    for (int ref : {m_topRef, m_bottomRef})
        if (design && design->IsValidLayer(ref, false))
            DrawPlane(ref);
}

// Draws the filled plane area and a bar that ties the element's ground pad to it. The caller has
// checked the coupon, the design and the layer.
void CZCouponBaseElement::DrawPlane(int layerNumber)
{
    CLayerTable* design = m_coupon->GetDesign();
    CLayer* layer = design->GetLayer(layerNumber);
    const tagZCOUPONGEOMETRY& g = ZCouponGeometry();
    const int sign = m_top ? 1 : -1;
    // For the bottom half the band is mirrored and its edges swapped so that the lower one comes
    // first: an inner edge of 2 and an outer edge of 5 give -5 to -2.
    ZAddFilledRect(layer, TRct<int>(-g.planeHalfLength, m_top ? g.planeInner : -g.planeOuter, g.planeHalfLength,
                                    m_top ? g.planeOuter : -g.planeInner));
    Track(layer);
    // The ground pad is in the second column. A single-ended element has one pad row, so the
    // choice must match the row drilled in its DrawHoles; a pair has both rows and uses the
    // opposite one.
    const int groundRow = UsesBothPadRows() ? (m_top ? 0 : 1) : (m_top ? 1 : 0);
    const TPt<int> pad = CZCoupon::PadAt(m_position + 1, groundRow);
    ZAddLine(layer, pad, TPt<int>(pad.x, sign * g.traceCentre), g.padSize);
    Track(layer);
}

void CZCouponBaseElement::DrawLabels()
{
    CLayerTable* design = m_coupon->GetDesign();
    CLayer* silk = design->FindLayerByType(LT_SILK_TOP);
    // Without a top silk screen layer no labels are drawn. Bottom elements use this layer too.
    if (!silk)
        return;
    DeleteLayerItems(silk->GetNumber());
    const tagZCOUPONGEOMETRY& g = ZCouponGeometry();
    for (int i = 0; i < LabelCount(); ++i) {
        if (m_labels[i].empty())
            continue;
        // The first two labels go to the element's own half and the other two to the opposite one,
        // each two spread over the two columns. A top pair has labels 1 and 2 above, 3 and 4
        // below.
        const bool top = i < 2 ? m_top : !m_top;
        const int x = CZCoupon::PadAt(m_position + (i % 2), 0).x;
        // Measured on a scratch layer first, then placed: its lower end sits 0.01 above the plane
        // band's edge.
        TRct<int> ext;
        CLayer scratch(LF_TEMPORARY, design, 0);
        if (!scratch.Init(false) || !AddCouponText(*m_coupon->design, &scratch, {m_labels[i]},
                                                   DefaultRecords().ZCouponText, 90, false, TPt<int>(x, 0), &ext))
            continue;
        // The text is placed by its middle, hence half its measured height. With a gap of 1, an
        // inner edge of 20 and a height of 10, y is 26 and the text runs from 21 to 31; the bottom
        // half uses -26.
        const int y = g.labelGap + g.planeInner + (ext.y2 - ext.y1) / 2;
        if (AddCouponText(*m_coupon->design, silk, {m_labels[i]}, DefaultRecords().ZCouponText, 90, false,
                          TPt<int>(x, top ? y : -y)))
            Track(silk);
    }
}

// ---- empty slot -------------------------------------------------------------------------------

CZCouponDummy::CZCouponDummy(CZCoupon* coupon, int signalLayer, bool top)
    : CZCouponBaseElement(coupon, signalLayer, top)
{
    // A slot created after definitions were loaded offers them at once. One created earlier waits
    // for RefreshEmptySlotOffers or for a change of its registrations.
    UpdateSetFrom();
}

CZCouponDummy::~CZCouponDummy()
{
    // The users keep the layer number; they only lose the registration.
    m_users.clear();
    m_partner = nullptr;
}

const char* CZCouponDummy::GetKindText() const
{
    // The partner role wins over the plane role when a slot has both; a slot with neither has an
    // empty kind text.
    if (m_partner)
        return "Ref Signal";
    return m_users.empty() ? "" : "Ref Plane";
}

// The offer depends on the shared flag, the partner and the plane users, so each method that
// changes one of the latter two calls this afterwards. Zero stands for no offer.
void CZCouponDummy::UpdateSetFrom()
{
    const bool offered = ZCouponSettings().haveImpedanceDefs && !m_partner && m_users.empty();
    m_setFrom = offered ? StringId("<Set From>") : 0;
}

// Replaces an earlier partner without telling it. That is why SetPartnerLayer asks IsRefSignalOf
// before it clears a slot.
void CZCouponDummy::SetRefSignal(CZCouponBaseElement* e)
{
    m_partner = e;
    UpdateSetFrom();
}

void CZCouponDummy::ClearRefSignal()
{
    m_partner = nullptr;
    UpdateSetFrom();
}

void CZCouponDummy::AddRefPlaneUser(CZCouponBaseElement* e)
{
    // A user is listed once even if it registers again, so one removal is enough to free the slot.
    if (e && std::find(m_users.begin(), m_users.end(), e) == m_users.end())
        m_users.push_back(e);
    UpdateSetFrom();
}

void CZCouponDummy::RemoveRefPlaneUser(CZCouponBaseElement* e)
{
    std::erase(m_users, e);
    UpdateSetFrom();
}

// Only the slot's list is emptied; the users are not told and keep their reference layer numbers.
void CZCouponDummy::ClearRefPlaneUsers()
{
    m_users.clear();
    UpdateSetFrom();
}

bool CZCouponDummy::IsRefPlaneOf(const CZCouponBaseElement* e) const
{
    return std::find(m_users.begin(), m_users.end(), e) != m_users.end();
}

// False when the list is empty or holds just the given element, which means that element could
// give the slot up without affecting another.
bool CZCouponDummy::HasOtherRefPlaneUser(const CZCouponBaseElement* e) const
{
    return std::any_of(m_users.begin(), m_users.end(), [e](const CZCouponBaseElement* u) { return u != e; });
}

// ---- single-ended -----------------------------------------------------------------------------

CZCouponSingleEnded::CZCouponSingleEnded(CZCoupon* coupon, int signalLayer, bool top)
    : CZCouponBaseElement(coupon, signalLayer, top)
{
    m_labels = {"SE 1", "SE 2"};
    ResolveReferences();
}

// The half passed to the base is only a start value until ReadCommon finds "Top Element". The
// coupon must not be null, as its design is needed to find the signal layer.
CZCouponSingleEnded::CZCouponSingleEnded(CZCoupon* coupon, const pxdb::CReqSetEntry& entry)
    : CZCouponBaseElement(coupon, ElementLayerOfProperty(coupon->GetDesign(), ElementProp(entry, "Signal Layer")), true)
{
    m_labels.assign(2, "");
    ReadCommon(entry);
    // The coupon resolves the references once every stored element has its slot.
}

// Shared search of the single-ended and edge-coupled elements. Each pass either settles the
// references or lowers m_structure and starts again. An inner stripline with a plane above but
// none below becomes kZMicrostripNoMask in the first pass and takes the upper plane in the second.
// The callback decides what happens when no plane exists: true means try again with the structure
// it has set, false means give up and clear.
void CZCouponBaseElement::ResolveOnPlanes(const std::function<bool()>& noReference)
{
    const int band = GetBand();
    for (int pass = 0; pass < kMaxResolvePasses; ++pass) {
        if (!IsSupported(m_structure)) {
            m_structure = IsOuterLayer() ? kZMicrostripNoMask : kZStripline;
            continue;
        }
        // Must be tested before the single reference, because structures 1 and 7 answer yes to
        // both questions and would otherwise settle for one plane.
        if (NeedsBothReferences()) {
            const int above = m_coupon->GetPlaneLayerAbove(m_signal, band);
            const int below = m_coupon->GetPlaneLayerBelow(m_signal, band);
            if (above >= 0 && below >= 0) {
                SetRefLayer(true, above);
                SetRefLayer(false, below);
                return;
            }
            m_structure = kZMicrostripNoMask;
            continue;
        }
        if (NeedsOneReference()) {
            // The plane below is preferred; the one above is taken only when there is none below.
            if (const int below = m_coupon->GetPlaneLayerBelow(m_signal, band); below >= 0) {
                SetRefLayer(false, below);
                return;
            }
            if (const int above = m_coupon->GetPlaneLayerAbove(m_signal, band); above >= 0) {
                SetRefLayer(true, above);
                return;
            }
            if (noReference())
                continue;
        }
        // Reached by structures that need no plane and by those for which the callback gave up.
        // Clearing also frees the slots that were registered for the previous structure.
        ClearReferences();
        return;
    }
    ClearReferences();
}

// Structure 2 is left out: it is offered only to pairs.
bool CZCouponSingleEnded::IsSupported(int s) const { return s == 1 || (s >= 3 && s <= 11); }
bool CZCouponSingleEnded::NeedsOneReference() const { return ElementIn(m_structure, {1, 3, 4, 5, 6, 7}); }
bool CZCouponSingleEnded::NeedsBothReferences() const { return ElementIn(m_structure, {1, 7}); }

void CZCouponSingleEnded::ResolveReferences()
{
    // Structure 4 needs a reference too: with no free neighbour it stays without one.
    ResolveOnPlanes([this] {
        // This stops the search: the first failure lowers the structure and asks for another pass,
        // the second finds it already lowered and gives up. IsComplete then reports the element as
        // incomplete.
        if (m_structure == kZMicrostripNoMask)
            return false;
        m_structure = kZMicrostripNoMask;
        return true;
    });
}

void CZCouponSingleEnded::DrawHoles()
{
    CLayerTable* design = m_coupon->GetDesign();
    const int drill = m_coupon->ThruHoleLayer();
    if (!design->IsValidLayer(drill, false))
        return;
    CLayer* layer = design->GetLayer(drill);
    DeleteLayerItems(drill);
    const int row = m_top ? 1 : 0;
    // Two holes in the element's own row, the first for the trace and the second for the plane.
    // Track runs only after a successful add, since it takes the last item of the layer.
    for (int c : {m_position, m_position + 1})
        if (ZAddHole(layer, CZCoupon::PadAt(c, row)))
            Track(layer);
}

void CZCouponSingleEnded::DrawTraces()
{
    CLayerTable* design = m_coupon->GetDesign();
    if (!design->IsValidLayer(m_signal, false))
        return;
    CLayer* layer = design->GetLayer(m_signal);
    DeleteLayerItems(m_signal);
    const tagZCOUPONGEOMETRY& g = ZCouponGeometry();
    // The path is built in top half coordinates whatever the half, so it starts at row 1; the flag
    // passed to ZAddPath turns it over for a bottom element.
    const TPt<int> start = CZCoupon::PadAt(m_position, 1);
    std::vector<ZPathPoint> path{{start}, {TPt<int>(start.x, g.traceStart)}};
    ZAppendLoop(path, TRct<int>(-g.traceHalfLength, g.traceInner, g.traceHalfLength, g.traceOuter), start.x,
                m_position > 0, m_radiusCorners);
    if (ZAddPath(layer, path, !m_top, GetLineWidth()))
        Track(layer);
}

// ---- pairs ------------------------------------------------------------------------------------

CZCouponPair::CZCouponPair(CZCoupon* coupon, int signalLayer, bool top, const char* labelStem)
    : CZCouponBaseElement(coupon, signalLayer, top)
{
    // The stem "EC" gives "EC 1" to "EC 4", two labels for each half.
    for (int i = 1; i <= 4; ++i)
        m_labels.push_back(std::string(labelStem) + " " + std::to_string(i));
}

int CZCouponPair::GetSpacing() const { return ZLengthToDb(m_spacing); }

void CZCouponPair::ReadPair(const pxdb::CReqSetEntry& entry)
{
    // Four empty labels have to exist before ReadCommon fills them by index. A missing spacing
    // property leaves the value the constructor set before this call.
    m_labels.assign(4, "");
    ReadCommon(entry);
    if (const pxdb::CReqSetProperty* p = ElementProp(entry, "Differential Pair Spacing"))
        SetSpacingValue(*p);
}

pxdb::CGeneralReqSetEntry* CZCouponPair::MakeStoredEntry() const
{
    auto* entry = new pxdb::CGeneralReqSetEntry;
    WriteCommon(*entry);
    // Only a broadside pair has its second trace on another layer; its reading constructor takes
    // the partner back from this property.
    if (GetKind() == kZElementBroadside)
        AddLayerProperty(*entry, *m_coupon->GetDesign(), GetPartnerLayer(), "Referenced Signal Layer");
    AddCopiedProperty(*entry, m_spacing, "Differential Pair Spacing");
    WriteLabels(*entry, *this);
    return entry;
}

void CZCouponPair::DrawHoles()
{
    CLayerTable* design = m_coupon->GetDesign();
    const int drill = m_coupon->ThruHoleLayer();
    if (!design->IsValidLayer(drill, false))
        return;
    CLayer* layer = design->GetLayer(drill);
    DeleteLayerItems(drill);
    // A pair uses both rows in both columns, four holes in all.
    for (int c : {m_position, m_position + 1})
        for (int row : {0, 1})
            if (ZAddHole(layer, CZCoupon::PadAt(c, row)))
                Track(layer);
}

// Draws the two traces as nested loops, the inner one on layer1 and the outer one on layer2. A
// layer that is not valid is skipped without affecting the other trace.
void CZCouponPair::DrawPairTraces(int layer1, int layer2)
{
    CLayerTable* design = m_coupon->GetDesign();
    const tagZCOUPONGEOMETRY& g = ZCouponGeometry();
    const int s = GetSpacing();
    // Distance between the two centre lines. If the setting measures the spacing from edge to
    // edge, the line width is added: 0.2 mm spacing and 0.2 mm width give 0.4 mm.
    const int d = ZCouponSettings().centreToCentre ? s : s + GetLineWidth();
    const int step = g.padRowY;  // 0.05
    const TRct<int> band(-g.traceHalfLength, g.traceInner, g.traceHalfLength, g.traceOuter);
    // Both layers are cleared before anything is drawn. If layer1 and layer2 are the same,
    // clearing just before the second trace would delete the first.
    for (int layerNumber : {layer1, layer2})
        if (design->IsValidLayer(layerNumber, false))
            DeleteLayerItems(layerNumber);

    if (design->IsValidLayer(layer1, false)) {
        const TPt<int> S = CZCoupon::PadAt(m_position, 1);
        std::vector<ZPathPoint> path{{S}};
        // Stops d short of the other trace's step, so the upright parts of the two leads run d
        // apart: step - d here against step there.
        const TPt<int> corner(S.x + step - d, S.y + step - d);
        if (m_radiusCorners)
            path.push_back({TPt<int>(S.x, S.y + step - d), true, false});
        path.push_back({corner});
        // With sharp corners the inner lead ends a little higher, by half of d times the sine of
        // 45 degrees: for d = 400 that is 141 after rounding. Rounded corners need no rise.
        const int rise = m_radiusCorners ? 0 : static_cast<int>(std::lround(std::sin(M_PI / 4) * (d / 2.0)));
        path.push_back({TPt<int>(corner.x, g.planeInner + rise)});
        // The inner loop shrinks by d at the sides and d / 2 at top and bottom, while the outer
        // one keeps the sides and grows by d / 2. The centre lines are thus d apart all round,
        // less one unit vertically when d is odd.
        ZAppendLoop(path, TRct<int>(band.x1 + d, band.y1 + d / 2, band.x2 - d, band.y2 - d / 2), S.x,
                    m_position > 0, m_radiusCorners);
        CLayer* layer = design->GetLayer(layer1);
        if (ZAddPath(layer, path, !m_top, GetLineWidth()))
            Track(layer);
    }
    if (design->IsValidLayer(layer2, false)) {
        const TPt<int> T = CZCoupon::PadAt(m_position, 0);
        std::vector<ZPathPoint> path{{T}};
        if (m_radiusCorners)
            path.push_back({TPt<int>(T.x, T.y + step), true, false});
        path.push_back({TPt<int>(T.x + step, T.y + step)});
        path.push_back({TPt<int>(T.x + step, g.planeInner)});
        ZAppendLoop(path, TRct<int>(band.x1, band.y1 - d / 2, band.x2, band.y2 + d / 2), T.x,
                    m_position > 0, m_radiusCorners);
        CLayer* layer = design->GetLayer(layer2);
        if (ZAddPath(layer, path, !m_top, GetLineWidth()))
            Track(layer);
    }
}

// ---- edge-coupled -----------------------------------------------------------------------------

CZCouponEdgeCoupled::CZCouponEdgeCoupled(CZCoupon* coupon, int signalLayer, bool top)
    : CZCouponPair(coupon, signalLayer, top, "EC")
{
    m_spacing = ElementLength(0.2);
    ResolveReferences();
}

CZCouponEdgeCoupled::CZCouponEdgeCoupled(CZCoupon* coupon, const pxdb::CReqSetEntry& entry)
    : CZCouponPair(coupon, ElementLayerOfProperty(coupon->GetDesign(), ElementProp(entry, "Signal Layer")), true, "EC")
{
    m_spacing = ElementLength(0.2);
    ReadPair(entry);
    // The coupon resolves the references once every stored element has its slot.
}

// Structure 5 is missing from this list, unlike for single-ended traces, so an edge-coupled pair
// may have it without a plane.
bool CZCouponEdgeCoupled::NeedsOneReference() const { return ElementIn(m_structure, {1, 3, 4, 6, 7}); }
bool CZCouponEdgeCoupled::NeedsBothReferences() const { return ElementIn(m_structure, {1, 7}); }

void CZCouponEdgeCoupled::ResolveReferences()
{
    ResolveOnPlanes([this] {
        // The plane-less structure needs no reference, so no further pass is required: returning
        // false makes ResolveOnPlanes clear the references and stop.
        m_structure = kZPlaneLessStripline;
        return false;
    });
}

// ---- broadside-coupled ------------------------------------------------------------------------

CZCouponBroadsideCoupled::CZCouponBroadsideCoupled(CZCoupon* coupon, int signalLayer, bool top)
    : CZCouponPair(coupon, signalLayer, top, "BC")
{
    m_spacing.value = 0;
    m_spacing.unit = pxdb::kReqSetUnitMM;
    // Resolving can already register this pair in neighbouring empty slots, so constructing a pair
    // changes the state of other elements of the coupon.
    ResolveReferences();
}

CZCouponBroadsideCoupled::CZCouponBroadsideCoupled(CZCoupon* coupon, const pxdb::CReqSetEntry& entry)
    : CZCouponPair(coupon, ElementLayerOfProperty(coupon->GetDesign(), ElementProp(entry, "Signal Layer")), true, "BC")
{
    m_spacing.value = 0;
    m_spacing.unit = pxdb::kReqSetUnitMM;
    ReadPair(entry);
    // Has to follow ReadPair, which reads the half: the partner's slot is looked up through m_top.
    // ResolveReferences later gives the partner up if the slot does not know this pair.
    SetPartnerLayer(ElementLayerOfProperty(coupon->GetDesign(), ElementProp(entry, "Referenced Signal Layer")));
    // The coupon resolves the references once every stored element has its slot.
}

CZCouponBroadsideCoupled::~CZCouponBroadsideCoupled()
{
    // Done here because the base destructor no longer reaches this class. During the coupon's own
    // destruction the partner's slot may already be gone.
    if (m_coupon && !m_coupon->IsDestroying())
        SetPartnerLayer(-1);
}

void CZCouponBroadsideCoupled::ReleaseLayers()
{
    CZCouponBaseElement::ReleaseLayers();
    SetPartnerLayer(-1);
}

// Moves the partner the way SetRefLayer moves a reference: release the old slot while m_partner
// still names it, store the number, then claim the new slot. Returns whether the number changed.
bool CZCouponBroadsideCoupled::SetPartnerLayer(int layer)
{
    if (layer == m_partner)
        return false;
    // The slot may have been given to another pair since; clearing it without this test would take
    // it away from that pair.
    if (CZCouponBaseElement* old = SlotOf(m_partner); old && old->IsRefSignalOf(this))
        old->ClearRefSignal();
    m_partner = layer;
    if (CZCouponBaseElement* now = SlotOf(m_partner))
        now->SetRefSignal(this);
    return true;
}

bool CZCouponBroadsideCoupled::SetPartnerLayerByName(const char* name)
{
    // Null, empty and "<Remove>" release the partner; an unknown name keeps the current one and
    // returns false.
    if (!name || !*name || std::strcmp(name, "<Remove>") == 0)
        return SetPartnerLayer(-1);
    const int layer = ElementLayerNamed(m_coupon->GetDesign(), name);
    return layer >= 0 && SetPartnerLayer(layer);
}

pxdb::CGeneralReqSetEntry* CZCouponBroadsideCoupled::MakeStoredEntry() const { return CZCouponPair::MakeStoredEntry(); }

// Looks below first, then above, and leaves m_partner alone if neither side has a candidate.
bool CZCouponBroadsideCoupled::FindPartner()
{
    const int band = GetBand();
    const int below = m_coupon->GetPartnerLayerBelow(m_signal, band, this);
    // A stripline pair also needs a plane beyond its partner. With signal index 2 of four free
    // layers, 0 to 3, the partner below would be 3 with nothing under it, so layer 1 is taken and
    // 0 and 3 remain for the planes.
    if (below >= 0 && (m_structure != kZStripline || m_coupon->GetPlaneLayerBelow(below, band) >= 0)) {
        SetPartnerLayer(below);
        return true;
    }
    const int above = m_coupon->GetPartnerLayerAbove(m_signal, band, this);
    if (above >= 0) {
        SetPartnerLayer(above);
        return true;
    }
    return false;
}

// Settles partner and planes together, because the planes must lie outside the two signal layers.
// First a partner that no longer fits is dropped; then each pass either finishes or makes one
// change and starts again. If a plane is missing the pair falls back to the plane-less structure
// and keeps its partner.
void CZCouponBroadsideCoupled::ResolveReferences()
{
    const int band = GetBand();
    CLayerTable* design = m_coupon->GetDesign();
    auto valid = [design](int n) { return n >= 0 && design->IsValidLayer(n, false); };
    auto planeLess = [this]() {
        m_structure = kZPlaneLessStripline;
        ClearReferences();
    };
    // A partner is the adjacent layer of the band whose empty slot knows this pair; any other
    // (a stored layer further away, a slot that a trace took since) is given up.
    if (valid(m_partner)) {
        const int k = m_coupon->GetSignalIndex(m_signal), kp = m_coupon->GetSignalIndex(m_partner);
        const CZCouponBaseElement* slot = SlotOf(m_partner);
        if (k < 0 || kp < 0 || std::abs(k - kp) != 1 || !slot || !slot->IsDummy() || !slot->IsRefSignalOf(this))
            SetPartnerLayer(-1);
    }
    for (int pass = 0; pass < kMaxResolvePasses; ++pass) {
        if (!IsSupported(m_structure)) {
            // Unlike the other elements, a pair on an outer layer falls back to the plane-less
            // structure, as it has no microstrip form here.
            m_structure = IsOuterLayer() ? kZPlaneLessStripline : kZStripline;
            continue;
        }
        if (m_structure == kZPlaneLessStripline) {
            // Cleared before the search, so that slots this pair used as planes are free again
            // when FindPartner looks for a layer. Finding no partner is accepted here and shows up
            // in IsComplete.
            ClearReferences();
            if (!valid(m_partner))
                FindPartner();
            return;
        }
        // A plane is needed on both sides, and an outer layer has nothing beyond it on one of
        // them.
        if (IsOuterLayer()) {
            m_structure = kZPlaneLessStripline;
            continue;
        }
        if (!valid(m_partner)) {
            // The next pass finds the partner valid and goes on to the planes; without a candidate
            // the stripline is given up at once.
            if (FindPartner())
                continue;
            planeLess();
            return;
        }
        // Signal indexes grow downwards. For signal 1 and partner 2 the planes are searched above
        // 1 and below 2; for signal 2 and partner 1 the result is the same.
        const bool partnerBelow = m_coupon->GetSignalIndex(m_partner) > m_coupon->GetSignalIndex(m_signal);
        const int upper = partnerBelow ? m_signal : m_partner;
        const int lower = partnerBelow ? m_partner : m_signal;
        // A reference that is still valid is kept, so a plane chosen by the user is not replaced
        // by the search.
        if (!valid(m_topRef)) {
            const int above = m_coupon->GetPlaneLayerAbove(upper, band);
            if (above < 0) {
                planeLess();
                return;
            }
            SetRefLayer(true, above);
        }
        if (valid(m_bottomRef))
            return;
        const int below = m_coupon->GetPlaneLayerBelow(lower, band);
        if (below < 0) {
            m_structure = kZPlaneLessStripline;
            // The bottom reference holds no valid layer at this point, so only the top one has to
            // be released.
            SetRefLayer(true, -1);
            return;
        }
        SetRefLayer(false, below);
        return;
    }
    planeLess();
}
