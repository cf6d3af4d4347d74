// Numbers of polyline-encoded data: both bases, the sign step, fractions and the decoding error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/hpgl/PolylineDecoder.h"

namespace {

// Builds encoded texts from character codes and checks the numbers CPolylineDecoder makes of them.
// A number is a run of digits, lowest first, closed by a terminal character from a higher code
// range; sevenBit switches from base 64 to base 32. For coordinates the lowest bit of the sum is
// the sign and the rest the magnitude, optionally scaled down by fractionBits. DecodePair reports
// the characters it used, and DecodePairs collects the pairs of a run.
std::string Chars(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s += static_cast<char>(c);
    return s;
}

}  // namespace

TEST(PolylineDecoder, Base64PairOfTwoDigitNumbers)
{
    CPolylineDecoder d;
    // 63 and 191 are digit 0, plain and terminal, so x is 0. 64 and 192 are digit 1, so y sums to
    // 1 + 1 * 64 = 65; odd means negative, and (65 - 1) / 2 gives -32.
    const std::string t = Chars({63, 191, 64, 192});
    tagPOLYLINEPOINT p;
    int used = 0;
    ASSERT_TRUE(d.DecodePair(p, t.c_str(), used));
    EXPECT_EQ(used, 4);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -32);
    EXPECT_EQ(p.fractional, 0);
}

TEST(PolylineDecoder, Base32TerminalDigits)
{
    const struct {
        int first, second, x, y;
    } cases[] = {{97, 96, 1, 0}, {96, 97, 0, 1}, {98, 95, -1, 0}};
    // Base-32 terminals count from 95: 97 is 2 and gives 1, 96 is 1 and gives 0, 98 is 3 and gives
    // -1.
    for (const auto& c : cases) {
        CPolylineDecoder d;
        d.sevenBit = true;
        const std::string t = Chars({c.first, c.second});
        tagPOLYLINEPOINT p;
        int used = 0;
        ASSERT_TRUE(d.DecodePair(p, t.c_str(), used));
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(PolylineDecoder, FractionBitsScaleToDecimals)
{
    CPolylineDecoder d;
    d.fractionBits = 4;
    // Sums 32 and 33: two-digit base-64 numbers 32 + 0*64 -> characters 95 and 191.
    const std::string t = Chars({63 + 32, 191, 63 + 33, 191});
    tagPOLYLINEPOINT p;
    int used = 0;
    ASSERT_TRUE(d.DecodePair(p, t.c_str(), used));
    EXPECT_EQ(p.fractional, 1);
    // 32 is even and gives 16, and 16 / 2^4 is 1.0; 33 is odd and gives -16, hence -1.0.
    EXPECT_DOUBLE_EQ(p.dx, 1.0);
    EXPECT_DOUBLE_EQ(p.dy, -1.0);
    // The same text is now refused by return value, not by exception, because of the bit count
    // alone.
    d.fractionBits = 14;
    EXPECT_FALSE(d.DecodePair(p, t.c_str(), used));
    // The result does not grow steadily with the bits: 5 gives 0 although 4 gives 1.
    EXPECT_EQ(d.DecimalsForBits(4), 1);
    EXPECT_EQ(d.DecimalsForBits(7), 2);
    EXPECT_EQ(d.DecimalsForBits(5), 0);
    EXPECT_EQ(d.DecimalsForBits(16), -1);
}

TEST(PolylineDecoder, RunEndingInsideANumberYieldsThePair)
{
    CPolylineDecoder d;
    d.sevenBit = true;
    const std::string t = Chars({97, 63, 97, 97, 96});
    std::vector<tagPOLYLINEPOINT> list;
    // The run length of 2 ends on the non-terminal 63, but the number is finished with the
    // character after it. The last two characters would form another pair, and must not.
    ASSERT_TRUE(d.DecodePairs(list, t.c_str(), 2));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].x, 1);
    // 63 then 97: digit 0, then terminal 2 at weight 32: 64, even: 32.
    EXPECT_EQ(list[0].y, 32);
}

TEST(PolylineDecoder, BadInputIsTheDecodingError)
{
    const struct {
        bool sevenBit;
        std::string text;
    } cases[] = {
        {true, std::string(8, static_cast<char>(63)) + static_cast<char>(96)},  // eight base-32 digits
        {false, std::string(7, static_cast<char>(63)) + static_cast<char>(191)},  // seven base-64 digits
        {true, Chars({40, 96})},  // a character of no digit
        {false, Chars({130, 191})},
        {true, Chars({63, 63})},  // ends inside a number
        {false, std::string(5, static_cast<char>(126)) + static_cast<char>(254)},  // leaves 32 bits
    };
    for (const auto& c : cases) {
        CPolylineDecoder d;
        d.sevenBit = c.sevenBit;
        tagPOLYLINEPOINT p;
        int used = 0;
        // The last case has only six digits, so its value fails it: six digits of 63 make 64^6 -
        // 1, a 36-bit number.
        try {
            d.DecodePair(p, c.text.c_str(), used);
            ADD_FAILURE() << "no error for case of length " << c.text.size();
        } catch (const Exception_PolylineDecodingError& e) {
            EXPECT_STREQ(e.what(), "Extraction error while decoding coordinate");
        }
    }
    CPolylineDecoder d;
    tagPOLYLINEPOINT p;
    int used = 0;
    // No text at all is an ordinary false, unlike text that breaks off inside a number.
    EXPECT_FALSE(d.DecodePair(p, "", used));
    EXPECT_FALSE(d.DecodePair(p, nullptr, used));
}

TEST(PolylineDecoder, PenNumberIsThePlainSum)
{
    CPolylineDecoder d;
    int v = 0;
    // A terminal base-64 digit 8. As a coordinate it would be halved to 4; DecodeNumber leaves out
    // the sign step.
    const std::string t = Chars({191 + 8});
    ASSERT_TRUE(DecodeNumber(d, v, t.c_str(), 1));
    EXPECT_EQ(v, 8);
    d.sevenBit = true;
    int bits = 0;
    (void)bits;
    const std::string f = Chars({95 + 8});  // 8 -> sign step 4
    ASSERT_TRUE(d.DecodeFractionBits(f.c_str(), 1));
    EXPECT_EQ(d.fractionBits, 4);
}
