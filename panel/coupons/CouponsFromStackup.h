// Impedance coupons proposed from the stack-up: every impedance requirement set attached to a
// signal layer becomes one element of an impedance coupon, with its structure, target impedance,
// line width, spacing and reference planes; as many coupons are made as the elements need.
#pragma once

#include <memory>
#include <vector>

class CCoupon;
class CCouponDesign;
class CZCoupon;
namespace pxdb {
class CReqSet;
class CStackup;
}

class CImpedanceCouponBuilder {
public:
    // Coupons are appended to `coupons`; the impedance coupons among them are filled first.
    CImpedanceCouponBuilder(CCouponDesign& design, std::vector<std::unique_ptr<CCoupon>>& coupons)
        : m_design(design), m_coupons(coupons)
    {
    }

    // Every stack-up layer whose name is that of a coupon signal layer; returns the elements made.
    int CreateImpedanceCoupons(const pxdb::CStackup* stackup);
    // One element for the impedance entries of the set; false when the set has none or no slot
    // could take it.
    bool AddImpedanceStructure(int signalLayer, pxdb::CReqSet& reqSet);

    // A coupon and slot for an element of the transmission type on the layer with the planes; a
    // new coupon when no impedance coupon has room. Slot -1 (coupon null) when none can take it.
    CZCoupon* FindImpedanceCouponFor(int signalLayer, int transmission, int plane1, int plane2, int& slot);
    // The band-1 slot of the layer when that band is allowed and the layer's and the planes'
    // slots of the band hold empty elements; else the band-0 slot likewise; else -1. A layer
    // without a slot gives -1; a plane without a slot does not block.
    static int FindFreeElementSlot(const CZCoupon& coupon, int signalLayer, int plane1, int plane2, bool band1,
                                   bool band0);
    // Two planes: the lower layer number first. One plane: a plane below the signal layer (higher
    // number) becomes plane 2, plane 1 none.
    static void OrderReferencePlanes(int signalLayer, int& plane1, int& plane2, int planes);

private:
    CCouponDesign& m_design;
    std::vector<std::unique_ptr<CCoupon>>& m_coupons;
};
