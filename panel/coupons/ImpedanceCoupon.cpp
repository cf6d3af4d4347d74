/*
 * Keeps the slot table of an impedance coupon, reads it from and writes it to a stored requirement
 * set, and draws the coupon's fixed artwork. The signal layers are listed in layer table order,
 * and signal index k owns slots 2k (upper band) and 2k+1 (lower band). An unused slot holds a
 * dummy element rather than null, so loops over the table need no null test. A stored coupon first
 * gets empty slots, then its elements, and has its references resolved last. Generation clears and
 * redraws pads, mask openings and outline, then gives the elements their positions along the
 * strip.
 */
#include "panel/coupons/ImpedanceCoupon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "appsvc/LogList.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/TList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "pxdb/stackup/ReqSet.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponDraw.h"
#include "panel/coupons/ZCouponDraw.h"

namespace {

const char* ZText(STRID id)
{
    // Id 0 counts as no string. The result is never null, so callers can build a std::string from
    // it or walk it directly.
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

bool ZEqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends with the shorter string, so the two are equal only if both stand at their
    // terminator: "EDGE" against "EDGE_COUPLED" compares '\0' with '_' and fails.
    return *a == *b;
}

int ZKindOfEntryName(const char* name)
{
    if (ZEqualNoCase(name, "SINGLE_ENDED"))
        return kZElementSingleEnded;
    if (ZEqualNoCase(name, "EDGE_COUPLED"))
        return kZElementEdgeCoupled;
    if (ZEqualNoCase(name, "BROADSIDE_COUPLED"))
        return kZElementBroadside;
    // An unknown name maps to the empty kind, which the stored-set constructor skips without
    // counting it as dropped.
    return kZElementEmpty;
}

CLayer* ZLayerIfValid(CLayerTable* design, int n)
{
    return design && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
}

}  // namespace

// Decides which layers get slots, and with that the slot numbering and the signal layer count
// written to stored sets.
bool IsZSignalLayerType(int type)
{
    return type == LT_TOP || type == LT_INNER || type == LT_BOTTOM || type == LT_PLANE_POS;
}

const tagZCOUPONGEOMETRY& ZCouponGeometry()
{
    static const tagZCOUPONGEOMETRY g{
        ZInch(1.2),   ZInch(0.275),  ZInch(0.1),     ZInch(-1.15),   ZInch(0.05),   ZInch(0.06),
        ZInch(0.07),  ZInch(0.04),   ZInch(0.001),   ZInch(1.19),    ZInch(0.1),    ZInch(0.265),
        ZInch(1.15),  ZInch(0.14125), ZInch(0.22375), ZInch(0.1825), ZInch(0.09125), ZInch(0.01),
    };
    return g;
}

TPt<int> CZCoupon::PadAt(int column, int row)
{
    const tagZCOUPONGEOMETRY& g = ZCouponGeometry();
    // Column 0 lies at -1.15 in and column 23 at -1.15 + 23 * 0.1 = 1.15 in, so the pads are
    // symmetrical about the origin. The arguments are not range checked.
    return TPt<int>(g.firstPadX + g.padPitch * column, row ? g.padRowY : -g.padRowY);
}

tagZCOUPONSETTINGS& ZCouponSettings()
{
    static CSessionValue<tagZCOUPONSETTINGS> settings(SessionTier::Domain, "coupons.zCoupon");
    return *settings;
}

CCoupon* ZCouponFromStored(CCouponDesign* design, const pxdb::CReqSet& stored) { return new CZCoupon(design, stored); }
CCoupon* NewZCoupon(int id, CCouponDesign* design) { return new CZCoupon(id, design); }

CZCoupon::CZCoupon(int id, CCouponDesign* design) : CCoupon(id, design, kCouponZ) { MakeEmptySlots(); }

CZCoupon::CZCoupon(CCouponDesign* design, const pxdb::CReqSet& stored) : CCoupon(-1, design, kCouponZ)
{
    name = ZText(stored.name);
    exportFileName = name + ".xml";
    exportFolder = name;
    // -1 stands for "no count stored" and suppresses the mismatch warning below.
    int storedCount = -1;
    if (pxdb::CReqSetEntry* identity = ReadIdentity(stored)) {
        if (pxdb::CReqSetProperty* p = identity->FindProperty(StringId("Thru Hole Layer"))) {
            const int layer = design ? FindLayerByPropertyName(design->Layers(), *p) : -1;
            // This writes to the coupon design itself, not to the coupon. A layer that is not
            // found leaves the design's drill layer unchanged.
            if (layer >= 0)
                design->thruDrillLayer = layer;
        }
        if (pxdb::CReqSetProperty* p = identity->FindProperty(StringId("Signal Layer Count")))
            storedCount = PropertyToInt(*p, 0, 10000, -1);
    }
    // The slot table always follows the coupon design; a stored count only tells what it was.
    MakeEmptySlots();
    if (storedCount >= 0 && storedCount != GetSignalLayerCount()) {
        char line[320];
        std::snprintf(line, sizeof line, "Impedance coupon \"%s\": stored for %d signal layers, the design has %d.",
                      name.c_str(), storedCount, GetSignalLayerCount());
        AddLogLine(line, LOG_WARNING);
    }
    int dropped = 0;
    bool first = true;
    for (pxdb::CReqSetEntry* entry : stored.entries) {
        // The first entry is the identity entry, already read above, so it is passed over whatever
        // its kind.
        if (first) {
            first = false;
            continue;
        }
        if (!entry || entry->GetKind() != pxdb::kReqSetGeneral)
            continue;
        const int kind = ZKindOfEntryName(ZText(entry->type));
        if (kind == kZElementEmpty)
            continue;
        std::unique_ptr<CZCouponBaseElement> element;
        if (kind == kZElementSingleEnded)
            element = std::make_unique<CZCouponSingleEnded>(this, *entry);
        else if (kind == kZElementEdgeCoupled)
            element = std::make_unique<CZCouponEdgeCoupled>(this, *entry);
        else
            element = std::make_unique<CZCouponBroadsideCoupled>(this, *entry);
        const int slot = GetLayerSlot(element->GetSignalLayer());
        if (slot < 0) {
            ++dropped;
            // The element was built from its entry but gets no slot, so it gives up its layers
            // before it is destroyed at the end of this pass.
            element->ReleaseLayers();
            continue;
        }
        // For duplicates the last entry wins: two entries for the same layer and band leave the
        // second in the slot and count one as dropped.
        const int index = slot + (element->IsTopElement() ? 0 : 1);
        if (!m_elements[index]->IsDummy())
            ++dropped;
        m_elements[index]->ReleaseLayers();
        m_elements[index] = std::move(element);
    }
    // Resolved in slot order once every element has its slot, so that a set read back resolves
    // as the coupon that wrote it.
    for (const auto& e : m_elements)
        e->ResolveReferences();
    if (dropped) {
        char line[320];
        std::snprintf(line, sizeof line,
                      "Impedance coupon \"%s\": %d element(s) left out: no slot for their signal layer and band.",
                      name.c_str(), dropped);
        AddLogLine(line, LOG_WARNING);
    }
}

CZCoupon::~CZCoupon()
{
    // Set before the elements go, so that IsDestroying() already answers true while their
    // destructors run.
    m_destroying = true;
    m_elements.clear();
}

// Rebuilds the table from the design and discards the elements it held. With signal layers 1, 3
// and 4 there are six slots, and layer 3 has slots 2 (upper) and 3 (lower). Without a design the
// table stays empty.
void CZCoupon::MakeEmptySlots()
{
    m_signalLayers.clear();
    m_elements.clear();
    CLayerTable* table = GetDesign();
    if (!table)
        return;
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = ZLayerIfValid(table, n);
        if (layer && IsZSignalLayerType(layer->Type))
            m_signalLayers.push_back(n);
    }
    for (int n : m_signalLayers) {
        // The upper element must be added first: GetLayerSlot and FindElement compute slots from
        // this order.
        m_elements.push_back(std::make_unique<CZCouponDummy>(this, n, true));
        m_elements.push_back(std::make_unique<CZCouponDummy>(this, n, false));
    }
}

int CZCoupon::GetSignalLayer(int k) const
{
    return k >= 0 && k < GetSignalLayerCount() ? m_signalLayers[k] : -1;
}

int CZCoupon::GetSignalIndex(int layer) const
{
    if (layer < 0)
        return -1;
    const auto it = std::find(m_signalLayers.begin(), m_signalLayers.end(), layer);
    return it == m_signalLayers.end() ? -1 : static_cast<int>(it - m_signalLayers.begin());
}

CZCouponBaseElement* CZCoupon::GetElement(int slot) const
{
    if (slot < 0 || slot >= GetSlotCount()) {
        LogAssume("ZCoupon", __LINE__);
        return nullptr;
    }
    return m_elements[slot].get();
}

int CZCoupon::GetLayerSlot(int layer) const
{
    const int k = GetSignalIndex(layer);
    // Signal index 2 gives slot 4, provided slot 5 exists too. That second test keeps lookups in
    // range while MakeEmptySlots is still adding pairs, when the layer list is already complete
    // but the elements are not.
    return k < 0 || 2 * k + 1 >= GetSlotCount() ? -1 : 2 * k;
}

CZCouponBaseElement* CZCoupon::FindElement(int layer, int band) const
{
    const int slot = GetLayerSlot(layer);
    // Any nonzero band selects the upper slot, 0 the lower one.
    return slot < 0 ? nullptr : m_elements[slot + (band ? 0 : 1)].get();
}

// Looks only at the next signal layer in the same band and does not search further. That layer
// qualifies when its slot is empty and HasRefSignal() is false for it; otherwise, or for the last
// signal layer, the result is -1.
int CZCoupon::GetPlaneLayerBelow(int layer, int band) const
{
    const int k = GetSignalIndex(layer);
    if (k < 0 || k + 1 >= GetSignalLayerCount())
        return -1;
    const CZCouponBaseElement* e = FindElement(m_signalLayers[k + 1], band);
    return e && e->IsDummy() && !e->HasRefSignal() ? m_signalLayers[k + 1] : -1;
}

int CZCoupon::GetPlaneLayerAbove(int layer, int band) const
{
    // Index 0 has nothing above it and -1 is no slot layer, so one test covers both.
    const int k = GetSignalIndex(layer);
    if (k <= 0)
        return -1;
    const CZCouponBaseElement* e = FindElement(m_signalLayers[k - 1], band);
    return e && e->IsDummy() && !e->HasRefSignal() ? m_signalLayers[k - 1] : -1;
}

namespace {

// A partner slot must be empty and not used by another element, as reference plane or as reference
// signal. The asking element is passed along so that its own use does not rule the slot out.
bool PartnerFree(const CZCouponBaseElement* e, const CZCouponBaseElement* asking)
{
    return e && e->IsDummy() && !e->HasOtherRefPlaneUser(asking) && !e->HasOtherRefSignal(asking);
}

}  // namespace

int CZCoupon::GetPartnerLayerBelow(int layer, int band, const CZCouponBaseElement* asking) const
{
    const int k = GetSignalIndex(layer);
    if (k < 0 || k + 1 >= GetSignalLayerCount())
        return -1;
    // Without an explicit asker, the element in the layer's own slot is used.
    if (!asking)
        asking = FindElement(layer, band);
    return PartnerFree(FindElement(m_signalLayers[k + 1], band), asking) ? m_signalLayers[k + 1] : -1;
}

int CZCoupon::GetPartnerLayerAbove(int layer, int band, const CZCouponBaseElement* asking) const
{
    const int k = GetSignalIndex(layer);
    if (k <= 0)
        return -1;
    if (!asking)
        asking = FindElement(layer, band);
    return PartnerFree(FindElement(m_signalLayers[k - 1], band), asking) ? m_signalLayers[k - 1] : -1;
}

// Replaces the element in a slot and returns the one now there. The old element is returned
// untouched when the kind is the same or its layer is no longer valid. After a real change the old
// pointer dangles, so callers must go on with the returned one.
CZCouponBaseElement* CZCoupon::ChangeElementKind(int slot, int kind)
{
    CZCouponBaseElement* old = GetElement(slot);
    if (!old)
        return nullptr;
    // An out-of-range kind empties the slot instead of failing.
    if (kind < kZElementEmpty || kind > kZElementBroadside)
        kind = kZElementEmpty;
    if (old->GetKind() == kind)
        return old;
    const int layer = old->GetSignalLayer();
    if (!GetDesign() || !GetDesign()->IsValidLayer(layer, false))
        return old;
    // Layers are released before the replacement is made. Until the assignment below, lookups
    // through the coupon still find the old element in this slot.
    old->ReleaseLayers();
    const bool top = old->IsTopElement();
    std::unique_ptr<CZCouponBaseElement> made;
    switch (kind) {
    case kZElementSingleEnded:
        made = std::make_unique<CZCouponSingleEnded>(this, layer, top);
        break;
    case kZElementEdgeCoupled:
        made = std::make_unique<CZCouponEdgeCoupled>(this, layer, top);
        break;
    case kZElementBroadside:
        made = std::make_unique<CZCouponBroadsideCoupled>(this, layer, top);
        break;
    default:
        made = std::make_unique<CZCouponDummy>(this, layer, top);
        break;
    }
    m_elements[slot] = std::move(made);
    return m_elements[slot].get();
}

// Only the broadside kind has a condition: a free partner on a neighbouring signal layer in the
// same band. An element that is already broadside passes without that search.
bool CZCoupon::CanUseKind(int slot, int kind) const
{
    if (m_elements.empty())
        return false;
    const CZCouponBaseElement* e = slot >= 0 && slot < GetSlotCount() ? m_elements[slot].get() : nullptr;
    if (!e)
        return false;
    if (kind != kZElementBroadside)
        return true;
    if (e->GetKind() == kZElementBroadside)
        return true;
    return GetPartnerLayerBelow(e->GetSignalLayer(), e->GetBand(), e) >= 0 ||
           GetPartnerLayerAbove(e->GetSignalLayer(), e->GetBand(), e) >= 0;
}

int CZCoupon::CountColumns(int band) const
{
    int columns = 0;
    for (const auto& e : m_elements) {
        // A single-ended element takes two columns in its own band, a coupled one two in both
        // bands. One upper single, one lower single and one edge-coupled pair therefore give 4 for
        // either band.
        if (e->GetKind() == kZElementSingleEnded && e->GetBand() == band)
            columns += 2;
        else if (e->GetKind() == kZElementEdgeCoupled || e->GetKind() == kZElementBroadside)
            columns += 2;
    }
    return columns;
}

int CZCoupon::CountLayerUses(int layer, bool shownOnly) const
{
    int uses = 0;
    for (const auto& e : m_elements) {
        if (shownOnly && !e->GetShowFlag())
            continue;
        // An element counts once even if the layer fills several of its roles.
        if (e->GetSignalLayer() == layer || e->GetTopRefLayer() == layer || e->GetBottomRefLayer() == layer ||
            e->GetPartnerLayer() == layer)
            ++uses;
    }
    return uses;
}

// Adds up the widths of all earlier slots, without the column sharing that LayoutElements does. An
// element not in the table yields the total width.
int CZCoupon::GetElementPosition(const CZCouponBaseElement* element) const
{
    int position = 0;
    for (const auto& e : m_elements) {
        if (e.get() == element)
            break;
        position += e->GetWidth();
    }
    return position;
}

void CZCoupon::DeleteElementItems()
{
    for (const auto& e : m_elements)
        e->DeleteItems();
}

// Places elements left to right in slot order, letting an upper and a lower single-ended element
// share columns. With widths of 2, an upper single goes to 0, a following edge-coupled pair to 2,
// and a later lower single back to 0.
void CZCoupon::LayoutElements()
{
    int running = 0;
    // Per band, the position a single in the other band left open, or -1. Only the latest one is
    // remembered, and GetBand() must be 0 or 1 to index it.
    int pending[2] = {-1, -1};
    for (const auto& e : m_elements) {
        const int band = e->GetBand();
        const bool single = e->GetKind() == kZElementSingleEnded;
        if (single && pending[band] >= 0) {
            e->SetPosition(pending[band]);
            pending[band] = -1;
            continue;
        }
        e->SetPosition(running);
        if (single)
            pending[1 - band] = running;
        running += e->GetWidth();
    }
}

void CZCoupon::ForgetItems()
{
    for (const auto& e : m_elements)
        e->ForgetItems();
}

void CZCoupon::ForgetLayerItems(CLayer* layer)
{
    for (const auto& e : m_elements)
        e->ForgetLayerItems(layer);
}

bool CZCoupon::Validate()
{
    valid = std::any_of(m_elements.begin(), m_elements.end(), [](const auto& e) { return !e->IsDummy(); });
    return valid;
}

void CZCoupon::ClearLayers()
{
    // The elements delete their items first, while the layers have not yet been emptied by the
    // base class.
    DeleteElementItems();
    CCoupon::ClearLayers();
}

// Applies the same test as Validate but leaves the valid flag alone and gives a reason on failure.
bool CZCoupon::Check(std::string& message)
{
    message.clear();
    if (std::any_of(m_elements.begin(), m_elements.end(), [](const auto& e) { return !e->IsDummy(); }))
        return true;
    message = "Elements are not defined.";
    return false;
}

CLayerTable* CZCoupon::GetDesign() const { return design ? &design->Layers() : nullptr; }

int CZCoupon::ThruHoleLayer() const { return design ? design->thruDrillLayer : -1; }

// Layers are cleared before anything is added, so repeated generation does not pile up items.
// Without a design there is nothing to draw and the call still succeeds.
bool CZCoupon::Generate()
{
    CLayerTable* table = GetDesign();
    if (!table)
        return true;
    const tagZCOUPONGEOMETRY& g = ZCouponGeometry();
    for (int type : {LT_MASK_TOP, LT_MASK_BOT}) {
        if (CLayer* mask = table->FindLayerByType(type)) {
            ClearLayer(mask);
            // k runs through both rows of a column before the next: k = 5 is column 2, row 1, and
            // the last, k = 47, is column 23, row 1.
            for (int k = 0; k < kZPadCount; ++k)
                ZAddFlash(mask, PadAt(k / 2, k % 2), g.maskSize);
        }
    }
    if (CLayer* border = ZLayerIfValid(table, design->borderLayer)) {
        ClearLayer(border);
        ZAddOutline(border, TRct<int>(-g.halfLength, -g.halfWidth, g.halfLength, g.halfWidth), g.borderWidth);
    }
    if (CLayer* silk = table->FindLayerByType(LT_SILK_TOP))
        ClearLayer(silk);
    for (int n : m_signalLayers) {
        CLayer* layer = ZLayerIfValid(table, n);
        ClearLayer(layer);
        for (int k = 0; layer && k < kZPadCount; ++k)
            ZAddFlash(layer, PadAt(k / 2, k % 2), g.padSize);
    }
    LayoutElements();
    return true;
}

// Needs a design, because the layer table is dereferenced. Elements follow the identity entry in
// slot order, which is what the stored-set constructor expects; an element that makes no entry is
// simply not stored.
pxdb::CReqSet* CZCoupon::WriteSpec(TList<pxdb::CReqSet*>& reqSets)
{
    pxdb::CReqSetEntry* identity = nullptr;
    pxdb::CReqSet* stored = BeginStoredSet(reqSets, &identity);
    AddLayerProperty(*identity, *GetDesign(), ThruHoleLayer(), "Thru Hole Layer");
    AddNumberProperty(*identity, GetSlotCount() / 2, "Signal Layer Count");
    for (const auto& e : m_elements)
        if (pxdb::CGeneralReqSetEntry* entry = e->MakeStoredEntry())
            stored->entries.AddTail(entry);
    return stored;
}

bool CZCoupon::UsesLayer(int layer)
{
    CLayer* l = ZLayerIfValid(GetDesign(), layer);
    if (!l)
        return false;
    // A valid layer implies a design, so design can be dereferenced from here on.
    if (layer == design->thruDrillLayer || layer == design->borderLayer)
        return true;
    if (l->Type == LT_SILK_TOP || l->Type == LT_MASK_TOP || l->Type == LT_MASK_BOT)
        return true;
    return std::any_of(m_elements.begin(), m_elements.end(), [layer](const auto& e) {
        return e->GetSignalLayer() == layer || e->GetTopRefLayer() == layer || e->GetBottomRefLayer() == layer;
    });
}
