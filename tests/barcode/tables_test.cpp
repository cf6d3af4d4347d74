// The Code 128 symbol table and the QR Code version table.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "apertures/barcode/BarcodeTables.h"

using namespace barcode;

// Checks the constant tables behind the two symbologies with literal samples and with sums that
// must hold for every row. For Code 128, a character and a set lead to a symbol value, and the
// value leads to the bar widths and a printable name; a character the set lacks gives no value. In
// set B the value is the character less 32, so '_' (95) gives 63, while set A puts the control
// characters from 64 on, so 31 gives 95. The function characters arrive as bytes 252 to 255, and
// 252 is 101 in set A but 100 in set B.
TEST(Code128Table, LookupTakesTheFirstRowOfTheSetAndMapsTheFunctionCharacters)
{
    struct Case {
        int c;
        Code128Set set;
        std::optional<int> value;
    };
    const Case cases[] = {
        {'_', Code128Set::B, 63}, {127, Code128Set::B, 95}, {255, Code128Set::A, 102}, {255, Code128Set::B, 102},
        {252, Code128Set::A, 101}, {252, Code128Set::B, 100}, {253, Code128Set::B, 96}, {254, Code128Set::A, 97},
        {' ', Code128Set::A, 0},  {0, Code128Set::A, 64},     {31, Code128Set::A, 95},  {96, Code128Set::A, 96},
        {96, Code128Set::B, 64},  {106, Code128Set::B, 74},   {0, Code128Set::B, std::nullopt},
        {'a', Code128Set::A, 97}, {107, Code128Set::A, std::nullopt}, {128, Code128Set::A, std::nullopt}, {251, Code128Set::B, std::nullopt},
        {'5', Code128Set::C, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Code128Lookup(static_cast<uint8_t>(c.c), c.set), c.value) << c.c;
}

TEST(Code128Table, EveryRowIsElevenModulesWithAnEvenBarSumAndTheStopEndsTheTable)
{
    for (int v = 0; v < kCode128Rows; ++v) {
        const tagCODE128CHAR& row = Code128Row(v);
        // A row's position is its value, which is what lets callers index the table directly.
        EXPECT_EQ(row.value, v);
        EXPECT_EQ(std::accumulate(row.widths.begin(), row.widths.end(), 0), 11) << v;
        // Entries 0, 2 and 4 are the bars and the others the spaces. An even bar total is the
        // parity rule of Code 128.
        EXPECT_EQ((row.widths[0] + row.widths[2] + row.widths[4]) % 2, 0) << v;
    }
    // The six widths cover 11 modules, like any other row; the two-module bar that closes a Code
    // 128 stop pattern is not among them.
    const tagCODE128CHAR& stop = Code128Row(kCode128Stop);
    EXPECT_EQ((std::array<uint8_t, 6>{2, 3, 3, 1, 1, 1}), stop.widths);
    EXPECT_STREQ(stop.nameB, "^SP");
}

TEST(Code128Table, Names)
{
    struct Case {
        int value;
        Code128Set set;
        const char* name;
    };
    // One value can have a different name in each set: 100 is "^F4" in B and "^CB" in C. Set C
    // names are digit pairs with a leading zero, so 7 reads "07".
    const Case cases[] = {{0, Code128Set::B, " "},     {33, Code128Set::A, "A"},  {64, Code128Set::A, "NUL"},
                          {95, Code128Set::A, "US"},   {95, Code128Set::B, "DEL"}, {7, Code128Set::C, "07"},
                          {99, Code128Set::C, "99"},   {98, Code128Set::A, "^HB"}, {98, Code128Set::B, "^HA"},
                          {100, Code128Set::B, "^F4"}, {100, Code128Set::C, "^CB"}, {101, Code128Set::A, "^F4"},
                          {102, Code128Set::C, "^F1"}, {105, Code128Set::A, "^SC"}};
    for (const Case& c : cases)
        EXPECT_STREQ(Code128Name(c.value, c.set), c.name) << c.value;
}

TEST(QrVersionTable, RowsFollowTheStandardAtLevelM)
{
    const tagQRVERSION& v1 = QrVersion(1);
    EXPECT_EQ(v1.modules, 21);
    EXPECT_EQ(v1.functionModules, 202);
    EXPECT_EQ(v1.formatModules, 31);
    // The side of 21 gives 441 modules; less 202 function and 31 format modules, 208 remain, which
    // are 26 codewords of 8 bits with none over.
    EXPECT_EQ(v1.dataModules, 208);
    EXPECT_EQ(v1.totalCodewords, 26);
    EXPECT_EQ(v1.remainderBits, 0);
    EXPECT_EQ(v1.dataCodewords, 16);
    EXPECT_EQ(v1.dataBits, 128);
    EXPECT_EQ(v1.versionInfo, 0);
    EXPECT_EQ(v1.alignment[0], 0);
    EXPECT_EQ((std::array<int, 3>{10, 9, 8}), v1.countBits);
    EXPECT_EQ(QrVersion(2).totalCodewords, 44);
    EXPECT_EQ(QrVersion(2).remainderBits, 7);
    EXPECT_EQ(QrVersion(7).versionInfo, 31892);
    // From version 7 on, two 18-bit copies of the version information join the 31 format modules:
    // 31 + 36 = 67.
    EXPECT_EQ(QrVersion(7).formatModules, 67);
    EXPECT_EQ(QrVersion(7).totalCodewords, 196);
    // The width of the character count grows with the version: entry 2 goes from 8 bits in version
    // 1 to 16 in version 10.
    EXPECT_EQ(QrVersion(10).countBits[2], 16);
    EXPECT_EQ(QrVersion(27).countBits[0], 14);
    const tagQRVERSION& v40 = QrVersion(40);
    EXPECT_EQ(v40.modules, 177);
    EXPECT_EQ(v40.totalCodewords, 3706);
    EXPECT_EQ(v40.remainderBits, 0);
    EXPECT_EQ(v40.dataCodewords, 2334);
    EXPECT_EQ((std::array<int, 7>{6, 30, 58, 86, 114, 142, 170}), v40.alignment);
    // Each row's codewords fill its data modules to the remainder bits.
    for (int v = 1; v <= kQrVersions; ++v) {
        const tagQRVERSION& r = QrVersion(v);
        // For version 2 this is 44 * 8 + 7 = 359 data modules.
        EXPECT_EQ(r.totalCodewords * 8 + r.remainderBits, r.dataModules) << v;
        EXPECT_LT(r.dataCodewords, r.totalCodewords) << v;
    }
}

TEST(QrVersionTable, ACountEqualToTheCapacityTakesTheNextVersion)
{
    // The count must stay below the row's data codewords. Version 1 has 16, so 15 fits and 16
    // moves on; version 40 has 2334, so 2334 finds no version at all.
    EXPECT_EQ(QrVersionFor(15), 1);
    EXPECT_EQ(QrVersionFor(16), 2);
    EXPECT_EQ(QrVersionFor(2333), 40);
    EXPECT_EQ(QrVersionFor(2334), std::nullopt);
}
