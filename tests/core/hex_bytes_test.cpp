// Free text carried as pairs of hexadecimal digits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/HexBytes.h"

TEST(HexBytes, EveryByteBecomesTwoLowerCaseDigitsAndReadsBack)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The input starts with a zero byte, so its length has to come from the string object and not
    // from a terminator. 256 bytes give 512 digits.
    const std::string hex = HexEncodeBytes(all);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 6), "000102");
    EXPECT_EQ(hex.substr(506), "fdfeff");
    // The flag starts at the wrong answer, so a decoder that never writes it fails the check.
    bool stopped = true;
    EXPECT_EQ(HexDecodeBytes(hex, 1000, &stopped), all);
    EXPECT_FALSE(stopped);
}

TEST(HexBytes, DecodingStopsAtTheFirstPairThatIsNotOne)
{
    struct tagCASE {
        const char* hex;
        const char* text;
        bool stopped;
    };
    // Digits of either case are read. After a bad pair nothing more is taken, so the good "6c" in
    // "486x6c" is left. A lone last digit is no pair: "486" gives "H" and stops. Empty input ends
    // normally.
    for (const tagCASE& c :
         {tagCASE{"486f6c6573", "Holes", false}, tagCASE{"486F", "Ho", false}, tagCASE{"486x6c", "H", true},
          tagCASE{"48 6f", "H", true}, tagCASE{"486", "H", true}, tagCASE{"4", "", true}, tagCASE{"", "", false}}) {
        SCOPED_TRACE(c.hex);
        bool stopped = !c.stopped;
        EXPECT_EQ(HexDecodeBytes(c.hex, 100, &stopped), c.text);
        EXPECT_EQ(stopped, c.stopped);
        // Bound and flag may both be left out, with the same text as result.
        EXPECT_EQ(HexDecodeBytes(c.hex), c.text);
    }
}

TEST(HexBytes, DecodingTakesAtMostTheBoundAndSaysTheRestWasLeft)
{
    const std::string hex = HexEncodeBytes("abcd");
    struct tagCASE {
        std::size_t most;
        const char* text;
        bool stopped;
    };
    // The bound counts decoded bytes, not digits. A bound of 4 uses up all eight digits and so
    // does not count as stopped; 3 leaves "64" behind.
    for (const tagCASE& c :
         {tagCASE{3, "abc", true}, tagCASE{4, "abcd", false}, tagCASE{5, "abcd", false}, tagCASE{0, "", true}}) {
        SCOPED_TRACE(c.most);
        bool stopped = !c.stopped;
        EXPECT_EQ(HexDecodeBytes(hex, c.most, &stopped), c.text);
        EXPECT_EQ(stopped, c.stopped);
    }
}

TEST(HexBytes, ANumberFieldIsItsPatternWithoutLeadingZeros)
{
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "a"},
        {15, "f"},
        {16, "10"},
        {0xabc, "abc"},
        {0x7fffffff, "7fffffff"},
        {0x80000000u, "80000000"},
        {0xffffffffu, "ffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexField(c.value), c.text);
    }
    // A negative number goes in as its two's complement.
    EXPECT_EQ(HexField(static_cast<std::uint32_t>(-1)), "ffffffff");
    // Widening keeps the sign, so -90 becomes 2^32 - 90 and fills all eight digits, ending in a6
    // (256 - 90 = 166).
    const std::int16_t rotation = -90;
    EXPECT_EQ(HexField(static_cast<std::uint32_t>(rotation)), "ffffffa6");
}
