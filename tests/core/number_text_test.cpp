/*
 * Checks the text form of doubles twice: against fixed strings, and by parsing the text back to
 * exactly the same value.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/NumberText.h"

TEST(NumberTextTest, RealsKeepTheirShortFormAndReadBackWhole)
{
    struct Case {
        double value;
        const char* text;
    };
    // The exponent form begins at 1e6; 100000 is still written out.
    for (const Case& c :
         {Case{0.5, "0.5"}, Case{-2, "-2"}, Case{100000, "100000"}, Case{1e6, "1e+06"}, Case{1234.5678, "1234.5678"},
          Case{0.1, "0.1"}, Case{1.0 / 3, "0.3333333333333333"}, Case{std::numeric_limits<double>::infinity(), "inf"}})
        EXPECT_EQ(RealText(c.value), c.text) << c.value;
    for (double v : {3.141592653589793, 1e-300, -123456789.125, std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::denorm_min()}) {
        const std::string text = RealText(v);
        // No value in the list is zero, so a failed parse, which leaves back untouched, shows up
        // as a mismatch.
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
    }
}
