// Translation between ASCII and the EBCDIC and EIA codes of a file.
#include <gtest/gtest.h>

#include <string>

#include "io/gerber/DataCode.h"

namespace {

std::string Translate(std::string text, int from, int to)
{
    TranslateDataCode(text.data(), static_cast<std::ptrdiff_t>(text.size()), from, to);
    return text;
}

TEST(DataCodeTest, TellingCodesBothWays)
{
    struct Case {
        std::string in;
        int from, to;
        std::string out;
    } cases[] = {
        {"X1*", 0, 2, std::string("\x37\x01\x00", 3)},  // the asterisk has no EIA code
        {"\x37\x01\x80", 2, 0, "X1\n"},
        {"\xC1", 1, 0, "A"},
        {"A", 0, 1, "\xC1"},
        {"0123456789", 0, 2, std::string("\x20\x01\x02\x13\x04\x15\x16\x07\x08\x19", 10)},
        {"0123456789", 0, 1, "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9"},
        {"AZ\n", 0, 2, "\x61\x29\x80"},
        {"josw", 0, 1, "\x90\x95\xA1\xA5"},
        {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10), 0, 1, "\x20\x21\x22\x23\x24\x2D\x2E\x2F\x28\x29"},
        {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10), 1, 0, "\x01\x02\x03\x9C\x09\x86\x7F\x97\x8D\x0D"},
        {"\xFF", 1, 0, std::string(1, '\0')},
        // EIA codes without a character read as a space, except 1F, 7F and 81-8F.
        {"\x03\x1F\x7F\x81\x8F", 2, 0, std::string(" 0\xFF\x00\x00", 5)},
        {"X1*", 0, 0, "X1*"},
        {"X1*", 3, 7, "X1*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.in, c.from, c.to), c.out) << c.in << " " << c.from << "->" << c.to;
}

TEST(DataCodeTest, EveryByteTranslatesWithoutFailing)
{
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    for (int from : {0, 1, 2})
        for (int to : {0, 1, 2})
            EXPECT_EQ(Translate(all, from, to).size(), 256u);
    // Bytes the EIA table leaves open read as NUL, which readers drop.
    EXPECT_EQ(Translate("\x90\xFF", 2, 0), std::string(2, '\0'));
}

TEST(DataCodeTest, NothingHappensWithoutALength)
{
    std::string text = "\xC1";
    TranslateDataCode(text.data(), 0, 1, 0);
    TranslateDataCode(text.data(), -5, 1, 0);
    TranslateDataCode(nullptr, 4, 1, 0);
    EXPECT_EQ(text, "\xC1");
}

}  // namespace
