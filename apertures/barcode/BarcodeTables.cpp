/*
 * Builds two tables from compact constants, one row for each Code 128 value and one for each QR
 * version, and answers lookups on them. Code 128 rows join the bar widths with the characters and
 * names of sets A, B and C; QR rows work out module and codeword counts from the version number,
 * alignment centres and data capacity. Each table is a function-local static, built on first use,
 * so the references handed out stay valid while the program runs. Row access replaces a number out
 * of range with an existing row, whereas the searches return nullopt when nothing matches.
 */
#include "apertures/barcode/BarcodeTables.h"

namespace barcode {
namespace {

// Bar and space widths of the values 0-106 (ISO/IEC 15417), six digits each.
constexpr const char* kCode128Patterns[kCode128Rows] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111"};

// Names of the characters 0-31, which set A holds at the values 64-95; the index is therefore
// value - 64.
constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Names of one value from 96 up, a separate one for each set because the same value can mean
// different things.
struct SpecialNames {
    const char* a;
    const char* b;
    const char* c;
};
// Indexed by value - 96. Value 100, for example, is "^F4" in set B but "^CB" in sets A and C, and
// 101 is "^F4" in set A; Code128Lookup relies on the same split.
constexpr SpecialNames kSpecial[11] = {{"^F3", "^F3", "96"},  {"^F2", "^F2", "97"},  {"^HB", "^HA", "98"},
                                       {"^CC", "^CC", "99"},  {"^CB", "^F4", "^CB"}, {"^F4", "^CA", "^CA"},
                                       {"^F1", "^F1", "^F1"}, {"^SA", "^SA", "^SA"}, {"^SB", "^SB", "^SB"},
                                       {"^SC", "^SC", "^SC"}, {"^SP", "^SP", "^SP"}};

// One-character names of the printable characters 32-127, indexed by character - 32 (the
// names must outlive the table, so they are kept here rather than built per row).
struct PrintableNames {
    // Each name is one character and its terminating zero, so a row can point straight at it.
    char text[96][2]{};
    constexpr PrintableNames()
    {
        for (int i = 0; i < 96; ++i) {
            text[i][0] = static_cast<char>(32 + i);
            text[i][1] = 0;
        }
    }
};
constexpr PrintableNames kPrintable;

// Two-digit names of the set C values: 37 is stored as "37" and 5 as "05".
struct PairNames {
    char text[100][3]{};
    constexpr PairNames()
    {
        for (int i = 0; i < 100; ++i) {
            text[i][0] = static_cast<char>('0' + i / 10);
            text[i][1] = static_cast<char>('0' + i % 10);
            text[i][2] = 0;
        }
    }
};
constexpr PairNames kPairs;

std::array<tagCODE128CHAR, kCode128Rows> BuildCode128()
{
    std::array<tagCODE128CHAR, kCode128Rows> rows{};
    for (int v = 0; v < kCode128Rows; ++v) {
        tagCODE128CHAR& r = rows[static_cast<size_t>(v)];
        r.value = static_cast<uint8_t>(v);
        // Turns the digits into numbers, bar first and then space and bar by turns: "212222"
        // becomes 2, 1, 2, 2, 2, 2, a total of 11 modules.
        for (int k = 0; k < 6; ++k)
            r.widths[static_cast<size_t>(k)] = static_cast<uint8_t>(kCode128Patterns[v][k] - '0');
        // Values below 96 stand for characters. Set B is the value plus 32 throughout, while set A
        // does the same up to 63 and then wraps to the control characters: value 33 is "A" in
        // both, but value 65 is character 1 in set A and "a" in set B.
        if (v < 96) {
            r.setA = static_cast<uint8_t>(v < 64 ? v + 32 : v - 64);
            r.setB = static_cast<uint8_t>(v + 32);
            r.nameA = v < 64 ? kPrintable.text[v] : kControlNames[v - 64];
            // Value 95 is character 127 in set B, which has no printable form, so it gets a
            // spelled-out name.
            r.nameB = v == 95 ? "DEL" : kPrintable.text[v];
        } else {
            r.setA = r.setB = static_cast<uint8_t>(v);
            r.nameA = kSpecial[v - 96].a;
            r.nameB = kSpecial[v - 96].b;
        }
        // Set C has its own limit: digit pairs run up to 99, so the values 96-99 are pairs here
        // although they are special in the other sets.
        r.nameC = v < 100 ? kPairs.text[v] : kSpecial[v - 96].c;
    }
    return rows;
}

const std::array<tagCODE128CHAR, kCode128Rows>& Code128Table()
{
    static const std::array<tagCODE128CHAR, kCode128Rows> table = BuildCode128();
    return table;
}

// Level-M data codewords of the versions 1-40 (ISO/IEC 18004).
constexpr int kQrDataM[kQrVersions] = {16,   28,   44,   64,   86,   108,  124,  154,  182,  216,
                                       254,  290,  334,  365,  415,  453,  507,  563,  627,  669,
                                       714,  782,  860,  914,  1000, 1062, 1128, 1193, 1267, 1373,
                                       1455, 1541, 1631, 1725, 1812, 1914, 1992, 2102, 2216, 2334};

// Alignment pattern centres of the versions 2-40 after the first (always 6) and before the
// last (modules - 7); the rest follow from the version's step.
constexpr int kQrAlign[kQrVersions][7] = {
    {0},
    {6, 18},
    {6, 22},
    {6, 26},
    {6, 30},
    {6, 34},
    {6, 22, 38},
    {6, 24, 42},
    {6, 26, 46},
    {6, 28, 50},
    {6, 30, 54},
    {6, 32, 58},
    {6, 34, 62},
    {6, 26, 46, 66},
    {6, 26, 48, 70},
    {6, 26, 50, 74},
    {6, 30, 54, 78},
    {6, 30, 56, 82},
    {6, 30, 58, 86},
    {6, 34, 62, 90},
    {6, 28, 50, 72, 94},
    {6, 26, 50, 74, 98},
    {6, 30, 54, 78, 102},
    {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110},
    {6, 30, 58, 86, 114},
    {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122},
    {6, 30, 54, 78, 102, 126},
    {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134},
    {6, 34, 60, 86, 112, 138},
    {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150},
    {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158},
    {6, 32, 58, 84, 110, 136, 162},
    {6, 26, 54, 82, 110, 138, 166},
    {6, 30, 58, 86, 114, 142, 170}};

// The version's 6 bits followed by their BCH(18,6) remainder (generator 0x1F25).
int QrVersionBits(int version)
{
    // Makes room for the remainder by shifting the version up 12 bits, then divides bit by bit
    // from the top. Version 7 starts as 0x7000; the step at bit 14 applies 0x7C94 and leaves
    // 0xC94, which is already below bit 12.
    int rem = version << 12;
    for (int bit = 17; bit >= 12; --bit)
        if (rem & (1 << bit))
            rem ^= 0x1F25 << (bit - 12);
    // The remainder has no bits from 12 up, so the two parts do not overlap: version 7 gives
    // 0x7C94.
    return (version << 12) | rem;
}

std::array<tagQRVERSION, kQrVersions> BuildQr()
{
    std::array<tagQRVERSION, kQrVersions> rows{};
    for (int v = 1; v <= kQrVersions; ++v) {
        tagQRVERSION& r = rows[static_cast<size_t>(v - 1)];
        r.version = v;
        // Version 1 has 21 modules a side, and each further version adds 4, up to 177 for version
        // 40.
        r.modules = 17 + 4 * v;
        int centres = 0;
        for (int k = 0; k < 7; ++k) {
            r.alignment[static_cast<size_t>(k)] = kQrAlign[v - 1][k];
            // Zero marks an empty place in the centre table, so this counts the centres along one
            // axis; version 1 has none.
            if (kQrAlign[v - 1][k] != 0)
                ++centres;
        }
        // Finders with separators (3 x 64), the timing rows between them, the alignment patterns
        // that miss the finders, less the timing modules they cover.
        int function = 192 + 2 * (r.modules - 16);
        // The centres form a square grid whose three corners at the finders are left out, each
        // remaining pattern covering 25 modules. On each of the two timing lines centres - 2
        // patterns overlap 5 modules already counted. With 3 centres, version 7 adds 25 * 6 - 10 =
        // 140.
        if (centres >= 2)
            function += 25 * (centres * centres - 3) - 10 * (centres - 2);
        r.functionModules = function;
        // From version 7 on, two 18-bit copies of the version information add 36 modules to the 31
        // of the smaller symbols.
        r.formatModules = v < 7 ? 31 : 67;
        // Version 2 has 625 modules, less 235 for function patterns and 31 for format, which
        // leaves 359: 44 whole codewords and 7 remainder bits.
        r.dataModules = r.modules * r.modules - r.functionModules - r.formatModules;
        r.totalCodewords = r.dataModules / 8;
        r.remainderBits = r.dataModules % 8;
        r.dataCodewords = kQrDataM[v - 1];
        r.dataBits = r.dataCodewords * 8;
        // Zero means that the symbol carries no version information, as in versions 1-6.
        r.versionInfo = v >= 7 ? QrVersionBits(v) : 0;
        // Lengths of the character count field for numeric, alphanumeric and byte data, in that
        // order; they change at versions 10 and 27.
        r.countBits = v <= 9 ? std::array<int, 3>{10, 9, 8} : v <= 26 ? std::array<int, 3>{12, 11, 16}
                                                                       : std::array<int, 3>{14, 13, 16};
    }
    return rows;
}

const std::array<tagQRVERSION, kQrVersions>& QrTable()
{
    static const std::array<tagQRVERSION, kQrVersions> table = BuildQr();
    return table;
}

}  // namespace

// A value out of range gets the stop row, so the reference is valid for any argument.
const tagCODE128CHAR& Code128Row(int value)
{
    const auto& t = Code128Table();
    return t[static_cast<size_t>(value < 0 || value >= kCode128Rows ? kCode128Stop : value)];
}

// Value 65 is "SOH" in set A, "a" in set B and "65" in set C.
const char* Code128Name(int value, Code128Set set)
{
    const tagCODE128CHAR& r = Code128Row(value);
    return set == Code128Set::A ? r.nameA : set == Code128Set::B ? r.nameB : r.nameC;
}

std::optional<int> Code128Lookup(uint8_t c, Code128Set set)
{
    // A set C value stands for two digits, so a single character has no answer there.
    if (set == Code128Set::C)
        return std::nullopt;
    // Codes 255 down to 252 are the function characters 1 to 4 that ExpandBarcodeEscapes inserts.
    // No row holds these codes, so they are mapped here; only the fourth depends on the set.
    switch (c) {
    case 252:
        return set == Code128Set::A ? 101 : 100;
    case 253:
        return 96;
    case 254:
        return 97;
    case 255:
        return 102;
    default:
        break;
    }
    // The first match in ascending value counts. In set B, character 100 occurs in row 68 and
    // again in row 100, and the search must stop at 68, the letter "d".
    for (const tagCODE128CHAR& r : Code128Table())
        if ((set == Code128Set::A ? r.setA : r.setB) == c)
            return r.value;
    return std::nullopt;
}

// Clamps to the nearest version: 0 gives the row of version 1 and 50 that of version 40.
const tagQRVERSION& QrVersion(int version)
{
    const auto& t = QrTable();
    return t[static_cast<size_t>(version < 1 ? 0 : version > kQrVersions ? kQrVersions - 1 : version - 1)];
}

std::optional<int> QrVersionFor(int codewords)
{
    // Rows rise in capacity, so the first hit is the smallest version. The comparison is strict:
    // 15 codewords give version 1, which holds 16, but 16 give version 2. From 2334 on there is no
    // result.
    for (const tagQRVERSION& r : QrTable())
        if (r.dataCodewords > codewords)
            return r.version;
    return std::nullopt;
}

}  // namespace barcode
