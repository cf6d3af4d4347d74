// The registration point of the coupon types: each type's constructors, by type number.
#include <array>

#include "panel/coupons/Coupon.h"
#include "panel/coupons/ImpedanceCoupon.h"

namespace {

// One row per type 0-3; a type fills its row when it is built.
const std::array<SCouponFactory, 4>& Factories()
{
    static const std::array<SCouponFactory, 4> table = {{
        {ZCouponFromSpec, NewZCoupon},  // Z Coupon
        {},  // D Coupon
        {},  // Propagated D Coupon
        {},  // CITC Coupon
    }};
    return table;
}

}  // namespace

const SCouponFactory& CouponFactory(int type)
{
    static const SCouponFactory none;
    return type >= 0 && type < 4 ? Factories()[static_cast<size_t>(type)] : none;
}

CCoupon* CouponFromSpec(CCouponDesign* design, const pxdb::CReqSet& reqSet)
{
    const SCouponFactory& f = CouponFactory(CouponTypeOfReqSet(reqSet));
    return f.fromSpec ? f.fromSpec(design, reqSet) : nullptr;
}
