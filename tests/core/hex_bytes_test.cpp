// Free text carried as pairs of hexadecimal digits.
#include <gtest/gtest.h>

#include <string>

#include "core/HexBytes.h"

TEST(HexBytes, EveryByteBecomesTwoLowerCaseDigitsAndReadsBack)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string hex = HexEncodeBytes(all);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 6), "000102");
    EXPECT_EQ(hex.substr(506), "fdfeff");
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
    for (const tagCASE& c :
         {tagCASE{"486f6c6573", "Holes", false}, tagCASE{"486F", "Ho", false}, tagCASE{"486x6c", "H", true},
          tagCASE{"48 6f", "H", true}, tagCASE{"486", "H", true}, tagCASE{"4", "", true}, tagCASE{"", "", false}}) {
        SCOPED_TRACE(c.hex);
        bool stopped = !c.stopped;
        EXPECT_EQ(HexDecodeBytes(c.hex, 100, &stopped), c.text);
        EXPECT_EQ(stopped, c.stopped);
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
    for (const tagCASE& c :
         {tagCASE{3, "abc", true}, tagCASE{4, "abcd", false}, tagCASE{5, "abcd", false}, tagCASE{0, "", true}}) {
        SCOPED_TRACE(c.most);
        bool stopped = !c.stopped;
        EXPECT_EQ(HexDecodeBytes(hex, c.most, &stopped), c.text);
        EXPECT_EQ(stopped, c.stopped);
    }
}
