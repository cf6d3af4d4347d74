// The D coupon's fixed board: two daisy-chained fields of holes (small and large drill) and eight
// probe pads, four rows per column in each field.
#pragma once

#include "core/TPt.h"
#include "core/TRct.h"

namespace dcoupon {
constexpr int kSmallHoles = 120;  // 30 x 4
constexpr int kLargeHoles = 80;  // 20 x 4
constexpr int kProbePads = 8;  // 2 x 4
constexpr int kRows = 4;
constexpr int kMaxTool = 106680;  // 0.042
constexpr int kMaxSmallLand = 101600;  // 0.040
constexpr int kMaxLargeLand = 165100;  // 0.065
constexpr int kTrace = 25400;  // 0.010
constexpr int kProbePad = 190500;  // 0.075, square
constexpr int kSmallClearance = 114300;  // 0.045, circle
constexpr int kLargeClearance = 190500;  // 0.075, circle
constexpr int kProbeClearance = 228600;  // 0.090, square
constexpr int kOutlineLine = 2540;  // 0.001
constexpr int kRouteX = 698500;  // 0.275: the probe leads turn here
TRct<int> Outline();  // (0, 0) to (1.875, 0.55)
// Column c, row r: (0.375 + 0.05 c, 0.35 + 0.05 r).
TPt<int> SmallHole(int c, int r);
// (0.375 + 0.075 c, 0.05 + 0.075 r).
TPt<int> LargeHole(int c, int r);
// (0.075 + 0.1 c, 0.125 + 0.1 r).
TPt<int> ProbePad(int c, int r);
// Point i of a field: column i / 4, row i % 4.
inline TPt<int> SmallHoleAt(int i) { return SmallHole(i / kRows, i % kRows); }
inline TPt<int> LargeHoleAt(int i) { return LargeHole(i / kRows, i % kRows); }
inline TPt<int> ProbePadAt(int i) { return ProbePad(i / kRows, i % kRows); }
}  // namespace dcoupon
