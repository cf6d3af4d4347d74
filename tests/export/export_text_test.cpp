/*
 * Checks two text helpers against tables of input and expected output: one turns any text into a
 * name, the other shortens a printed number.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/export/ExportText.h"

namespace {

struct TextCase {
    const char* in;
    const char* out;
};

TEST(ExportText, NamesKeepLettersDigitsUnderscoreAndDashAndStartWithALetter)
{
    // The "N_" goes in front of the already replaced text: "+5V" becomes "_5V" and then "N__5V".
    // Replacement works byte by byte, so a two-byte UTF-8 letter gives two underscores.
    const TextCase cases[] = {
        {"GND", "GND"},
        {"Net-1_a", "Net-1_a"},
        {"A B/C.D", "A_B_C_D"},
        {"+5V", "N__5V"},
        {"5V", "N_5V"},
        {"_x", "N__x"},
        {"-x", "N_-x"},
        {"", "N_"},
        {"\xc3\xa9t\xc3\xa9", "N___t__"},
        {"z\tz", "z_z"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(MakeLetterFirstName(c.in), c.out) << '"' << c.in << '"';
}

TEST(ExportText, FractionZerosGoAndThenABarePoint)
{
    const TextCase cases[] = {
        {"1.500", "1.5"}, {"2.000", "2"},      {"-0.000", "-0"}, {"0.125", "0.125"}, {"100", "100"},
        {"100.", "100"},  {"10.010", "10.01"}, {"", ""},         {"inf", "inf"},     {"-nan", "-nan"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CutFractionZeros(c.in), c.out) << '"' << c.in << '"';
}

}  // namespace
