/*
 * Places the D coupon's outline, holes and probe pads at 2540000 units for each 1.0 of the
 * header's dimensions.
 */
#include "panel/coupons/DGeometry.h"

namespace dcoupon {

TRct<int> Outline() { return TRct<int>(0, 0, 4762500, 1397000); }

TPt<int> SmallHole(int c, int r) { return {952500 + 127000 * c, 889000 + 127000 * r}; }

TPt<int> LargeHole(int c, int r) { return {952500 + 190500 * c, 127000 + 190500 * r}; }

TPt<int> ProbePad(int c, int r) { return {190500 + 254000 * c, 317500 + 254000 * r}; }

}  // namespace dcoupon
