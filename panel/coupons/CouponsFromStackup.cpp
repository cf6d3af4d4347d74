/*
 * Turns the impedance requirement sets of a stack-up into elements of impedance coupons.
 * CreateImpedanceCoupons matches stack-up layers to design layers by name and hands their sets to
 * AddImpedanceStructure, which collects the values, asks FindImpedanceCouponFor for a coupon and
 * slot, and fills the element there. The search works on the caller's coupon list, so an element
 * placed earlier narrows the room for later ones and the order of the sets shapes the result. A
 * slot number combines layer and band: band 1 is the slot the coupon reports for the layer, band 0
 * the one after it.
 */
#include "panel/coupons/CouponsFromStackup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ImpedanceElement.h"
#include "pxdb/stackup/ReqSet.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

// Id 0 and an id without a string both give an empty string, so callers can compare or copy the
// result without a null test.
const char* StackText(STRID id)
{
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

// Compares case-sensitively and returns the lowest matching layer number. An empty name gives -1
// before the loop, so it cannot match an unnamed layer.
int StackLayerNamed(const CLayerTable& table, const char* name)
{
    if (!name || !*name)
        return -1;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = GetLayerIfValid(table, n);
        if (layer && std::strcmp(layer->GetName(), name) == 0)
            return n;
    }
    return -1;
}

// A negative slot means there is nothing to occupy and counts as free, while a slot past the
// coupon's end counts as taken.
bool StackSlotFree(const CZCoupon& coupon, int slot)
{
    if (slot < 0)
        return true;
    if (slot >= coupon.GetSlotCount())
        return false;
    const CZCouponBaseElement* e = coupon.GetElement(slot);
    return e && e->GetKind() == kZElementEmpty;
}

}  // namespace

int CImpedanceCouponBuilder::CreateImpedanceCoupons(const pxdb::CStackup* stackup)
{
    if (!stackup)
        return 0;
    int made = 0;
    const CLayerTable& table = m_design.Layers();
    for (pxdb::CStackupGroup* group : stackup->groups) {
        if (!group)
            continue;
        for (pxdb::CStackupLayer* layer : group->layers) {
            if (!layer)
                continue;
            const int n = StackLayerNamed(table, StackText(layer->name));
            if (n < 0 || !IsCouponSignalLayerNumber(table, n))
                continue;
            for (pxdb::CReqSet* set : layer->reqSets)
                if (set && AddImpedanceStructure(n, *set))
                    ++made;
        }
    }
    return made;
}

bool CImpedanceCouponBuilder::AddImpedanceStructure(int signalLayer, pxdb::CReqSet& reqSet)
{
    std::vector<pxdb::CImpedanceReqSetEntry*> entries;
    for (pxdb::CReqSetEntry* e : reqSet.entries)
        if (e && e->GetKind() == pxdb::kReqSetImpedance)
            entries.push_back(static_cast<pxdb::CImpedanceReqSetEntry*>(e));
    if (entries.empty())
        return false;

    // The first impedance entry fixes transmission and structure for the element. Entries that
    // differ in either are skipped below, so values of two structures are not mixed.
    const int transmission = pxdb::TransmissionIndex(entries.front()->transmission);
    const int structure = pxdb::StructureIndex(entries.front()->structure);
    const pxdb::CReqSetProperty* impedance = nullptr;
    const pxdb::CReqSetProperty* lineWidth = nullptr;
    const pxdb::CReqSetProperty* spacing = nullptr;
    int plane1 = -1, plane2 = -1, planes = 0;
    const CLayerTable& table = m_design.Layers();
    for (const pxdb::CImpedanceReqSetEntry* e : entries) {
        if (pxdb::TransmissionIndex(e->transmission) != transmission || pxdb::StructureIndex(e->structure) != structure)
            continue;
        const std::string type = StackText(e->type);
        for (const pxdb::CReqSetProperty* p : e->properties) {
            if (!p)
                continue;
            // A value type that occurs more than once keeps its last property, whereas for planes
            // the first two that resolve are kept.
            if (type == "IMPEDANCE")
                impedance = p;
            else if (type == "LINEWIDTH")
                lineWidth = p;
            else if (type == "SPACING")
                spacing = p;
            else if (type == "REF_PLANE_LAYER_ID" && planes < 2) {
                const char* name = p->text ? StackText(p->text) : StackText(p->layerOrGroupRef);
                const int layer = StackLayerNamed(table, name);
                // An unknown plane name does not use up one of the two places: with X, L2 and L4
                // listed and X unknown, L2 and L4 become the planes.
                if (layer < 0)
                    continue;
                (planes == 0 ? plane1 : plane2) = layer;
                ++planes;
            }
        }
    }

    int slot = -1;
    // The planes are still in stored order here. The search tests both alike, so sorting them can
    // wait.
    CZCoupon* coupon = FindImpedanceCouponFor(signalLayer, transmission, plane1, plane2, slot);
    if (!coupon)
        return false;
    // A transmission index outside the range from single-ended to broadside falls back to kind 0.
    const int kind = transmission >= kZElementSingleEnded && transmission <= kZElementBroadside ? transmission : 0;
    CZCouponBaseElement* element = coupon->ChangeElementKind(slot, kind);
    if (!element || element->IsDummy())
        return false;
    element->SetSetFrom(reqSet.name);
    element->SetStructure(structure);
    if (impedance)
        element->SetImpedanceValue(*impedance);
    if (lineWidth)
        element->SetLineWidthValue(*lineWidth);
    if (spacing)
        element->SetSpacingValue(*spacing);
    // Must come before the two reference calls, which take plane1 as the first reference and
    // plane2 as the second.
    OrderReferencePlanes(signalLayer, plane1, plane2, planes);
    if (table.IsValidLayer(plane1, false))
        element->SetRefLayerGuarded(true, plane1);
    if (table.IsValidLayer(plane2, false))
        element->SetRefLayerGuarded(false, plane2);
    element->ResolveReferences();
    return true;
}

CZCoupon* CImpedanceCouponBuilder::FindImpedanceCouponFor(int signalLayer, int transmission, int plane1,
                                                          int plane2, int& slot)
{
    // A coupled element is measured against the fuller band: with 3 upper and 5 lower columns both
    // bands are tested against 5, while any other element sees 3 for band 1 and 5 for band 0.
    const bool coupled = transmission == kZElementEdgeCoupled || transmission == kZElementBroadside;
    int impedanceCoupons = 0;
    for (const std::unique_ptr<CCoupon>& c : m_coupons) {
        if (!c || c->GetType() != kCouponZ)
            continue;
        ++impedanceCoupons;
        auto* coupon = static_cast<CZCoupon*>(c.get());
        const int upper = coupon->CountColumns(1);
        const int lower = coupon->CountColumns(0);
        const int shared = std::max(upper, lower);
        const bool band1 = (coupled ? shared : upper) < kZBandColumns;
        const bool band0 = (coupled ? shared : lower) < kZBandColumns;
        slot = FindFreeElementSlot(*coupon, signalLayer, plane1, plane2, band1, band0);
        if (slot >= 0)
            return coupon;
    }
    // Numbered by impedance coupons alone: two of them in a list of five coupons give number 3.
    // The new coupon joins the list only once a slot is found; otherwise it is destroyed on
    // return.
    auto made = std::make_unique<CZCoupon>(impedanceCoupons + 1, &m_design);
    slot = FindFreeElementSlot(*made, signalLayer, plane1, plane2, true, true);
    if (slot < 0)
        return nullptr;
    m_coupons.push_back(std::move(made));
    return static_cast<CZCoupon*>(m_coupons.back().get());
}

int CImpedanceCouponBuilder::FindFreeElementSlot(const CZCoupon& coupon, int signalLayer, int plane1, int plane2,
                                                 bool band1, bool band0)
{
    const int s = coupon.GetLayerSlot(signalLayer);
    if (s < 0)
        return -1;
    const CLayerTable* table = coupon.GetDesign();
    auto planeSlot = [&](int plane) {
        return table && table->IsValidLayer(plane, false) ? coupon.GetLayerSlot(plane) : -1;
    };
    const int p1 = planeSlot(plane1), p2 = planeSlot(plane2);
    // A plane without a slot blocks no band; its slot number is never shifted into another's.
    auto freeIn = [&](int bandOffset) {
        return StackSlotFree(coupon, s + bandOffset) && (p1 < 0 || StackSlotFree(coupon, p1 + bandOffset)) &&
               (p2 < 0 || StackSlotFree(coupon, p2 + bandOffset));
    };
    // For a layer at slot 6, band 1 tests slot 6 and band 0 tests slot 7, with the planes' slots
    // shifted by the same offset.
    if (band1 && freeIn(0))
        return s;
    if (band0 && freeIn(1))
        return s + 1;
    return -1;
}

void CImpedanceCouponBuilder::OrderReferencePlanes(int signalLayer, int& plane1, int& plane2, int planes)
{
    // Planes 6 and 3 become 3 and 6. With signal layer 2, a lone plane 5 moves to plane2 and
    // leaves -1 in plane1, while a lone plane 1 stays where it is.
    if (planes >= 2) {
        if (plane2 < plane1)
            std::swap(plane1, plane2);
    } else if (planes == 1 && signalLayer < plane1) {
        plane2 = plane1;
        plane1 = -1;
    }
}
