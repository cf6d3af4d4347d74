// The registration point of the coupon types: each type's constructors, by type number.
#include <array>

#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/PropDCoupon.h"

namespace {

CCoupon* NewD(int id, CCouponDesign* design) { return new CDCoupon(id, design, design ? design->thruDrillLayer : -1); }
CCoupon* DFromStored(CCouponDesign* design, const pxdb::CReqSet& set) { return new CDCoupon(design, set); }
CCoupon* NewPd(int id, CCouponDesign* design) { return new CPDCoupon(id, design); }
CCoupon* PdFromStored(CCouponDesign* design, const pxdb::CReqSet& set) { return new CPDCoupon(design, set); }
CCoupon* NewCitc(int id, CCouponDesign* design) { return new CCITCCoupon(id, design); }
CCoupon* CitcFromStored(CCouponDesign* design, const pxdb::CReqSet& set) { return new CCITCCoupon(design, set); }

// One row per type 0-3; a type fills its row when it is built.
const std::array<SCouponFactory, 4>& Factories()
{
    static const std::array<SCouponFactory, 4> table = {{
        {ZCouponFromStored, NewZCoupon},  // Z Coupon
        {DFromStored, NewD},  // D Coupon
        {PdFromStored, NewPd},  // Propagated D Coupon
        {CitcFromStored, NewCitc},  // CITC Coupon
    }};
    return table;
}

}  // namespace

const SCouponFactory& CouponFactory(int type)
{
    static const SCouponFactory none;
    return type >= 0 && type < 4 ? Factories()[static_cast<size_t>(type)] : none;
}

CCoupon* CouponFromStored(CCouponDesign* design, const pxdb::CReqSet& reqSet)
{
    const SCouponFactory& f = CouponFactory(CouponTypeOfReqSet(reqSet));
    return f.fromStored ? f.fromStored(design, reqSet) : nullptr;
}
