// The reader's own rounding gives what std::round gives, to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "io/gerber/ReaderNumbers.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(ReaderNumbersTest, RoundingHalvesAwayFromZeroAsTheLibraryDoes)
{
    // 2^52: from here up a double has no fraction bits, so rounding must return it unchanged. Just
    // below, the spacing is 0.5, which makes two52 - 0.5 the largest double that still has a half
    // to round.
    const double two52 = 4503599627370496.0;
    // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it gives exactly 1.0, so
    // rounding by floor(v + 0.5) would return 1 where std::round returns 0.
    const double values[] = {0.0,
                             -0.0,
                             0.3,
                             -0.3,
                             0.5,
                             -0.5,
                             1.5,
                             -1.5,
                             2.5,
                             -2.5,
                             0.49999999999999994,
                             -0.49999999999999994,
                             std::nextafter(0.5, 1.0),
                             std::nextafter(-0.5, -1.0),
                             123456.5,
                             -123456.49999999999,
                             2147483647.5,
                             -2147483648.5,
                             two52 - 0.5,
                             -(two52 - 0.5),
                             two52,
                             two52 + 1,
                             -two52 - 2,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values)
        EXPECT_TRUE(SameBits(rdnum::RoundHalfAway(v), std::round(v))) << v;
    // NaN has many bit patterns, so only its kind is checked, not its bits.
    EXPECT_TRUE(std::isnan(rdnum::RoundHalfAway(std::numeric_limits<double>::quiet_NaN())));
    // Coordinates as the reader makes them: millimetres times 100,000, of every size.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mm(-3000.0, 3000.0);
    std::uniform_int_distribution<int> exponent(-8, 60);
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds give coordinates up to 3e8; even ones scale by 2^-8 to 2^60, from small
        // fractions to values far past 2^52.
        const double v = i % 2 ? mm(random) * 100000.0 : std::ldexp(mm(random), exponent(random));
        ASSERT_TRUE(SameBits(rdnum::RoundHalfAway(v), std::round(v))) << v;
    }
    // Covers the halves from -1999.5 to 2000.5, each exact in binary; n = -1 gives -0.5, which
    // must become -1.
    for (long long n = -2000; n <= 2000; ++n) {
        const double half = static_cast<double>(n) + 0.5;
        ASSERT_TRUE(SameBits(rdnum::RoundHalfAway(half), std::round(half))) << half;
    }
}
