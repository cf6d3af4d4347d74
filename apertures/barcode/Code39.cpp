/*
 * Draws text as Code 39 bars between two asterisks that serve as start and stop. Each character is
 * looked up in a pattern table and drawn element by element from left to right, the whole symbol
 * centred on 0. The module width comes from width or from barSize, depending on bySize, and both
 * ways use the same module count and quiet zone rule.
 */
#include <algorithm>
#include <string>

#include "apertures/barcode/Barcode.h"

namespace barcode {
namespace {

// Nine elements, bar first, a 1 marks a wide element (ISO/IEC 16388).
struct Code39Char {
    char c;
    const char* pattern;
};
constexpr Code39Char kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}};

const char* Code39Pattern(unsigned char c)
{
    for (const Code39Char& e : kCode39)
        if (static_cast<unsigned char>(e.c) == c)
            return e.pattern;
    return nullptr;
}

// Six narrow elements, three wide ones of two modules and a gap make 13 modules per character.
// With both asterisks that is 13 * (n + 2), less the gap after the last: 13n + 25.
int64_t Code39Modules(size_t characters) { return 13 * static_cast<int64_t>(characters) + 25; }

}  // namespace

CBarCode39::CBarCode39()
{
    width = 2540000;
    height = 1270000;
    annotation = 1;
    barSize = 25400;
}

// The asterisk has a pattern but is kept for start and stop, so it is not valid as data.
bool CBarCode39::IsValidChar(unsigned char c) const { return c != '*' && Code39Pattern(c) != nullptr; }

int CBarCode39::GetMinWidth(std::string_view data)
{
    const int64_t w = static_cast<int64_t>(kBarcodeMinBar) * (Code39Modules(data.size()) + 2) + 2 * kCode39Quiet;
    return static_cast<int>(std::min(w, kBarcodeMaxWidth));
}

int CBarCode39::GetMinHeight(std::string_view data) { return LinearHeightFor(GetMinWidth(data)); }

int CBarCode39::Generate(CApertureList& list, std::string_view data)
{
    const int64_t n = Code39Modules(data.size());
    int64_t m = 0;
    if (bySize) {
        if (data.empty())
            return -1;
        // A quiet zone is ten modules or kCode39Quiet, whichever is larger. The first division
        // assumes ten modules on each side; if those fall short of the fixed minimum, the module
        // is worked out again with the minimum set aside. One character gives n = 38, so a width
        // of 2540000 yields 2540000 / 60 = 42333.
        m = width / (n + 22);
        if (10 * m < kCode39Quiet)
            m = (width - 2 * static_cast<int64_t>(kCode39Quiet)) / (n + 2);
        if (m < kBarcodeMinBar) {
            barSize = 0;
            errorCode = kErrBarsTooNarrow;
            return -1;
        }
        barSize = static_cast<int>(m);
    } else {
        if (data.empty() || barSize < kBarcodeMinBar) {
            errorCode = kErrBarsTooNarrow;
            return -1;
        }
        m = barSize;
        const int64_t w = (n + 2) * m + 2 * std::max<int64_t>(10 * m, kCode39Quiet);
        if (w > kBarcodeMaxWidth) {
            errorCode = kErrTooLong;
            return -1;
        }
        width = static_cast<int>(w);
        height = LinearHeightFor(w);
    }
    Layout(static_cast<int>(m), static_cast<int>(13 * m));
    CGraphic g;
    StartGraphic(g);
    const int64_t count = static_cast<int64_t>(data.size()) + 2;
    // Centre of the first module. One character makes count = 3 and 38 modules; with m = 100 this
    // is 50 - 1900 = -1850.
    int64_t position = m / 2 - (13 * count * m - m) / 2;
    for (int64_t i = 0; i < count; ++i) {
        const bool edge = i == 0 || i == count - 1;
        const unsigned char c = edge ? '*' : static_cast<unsigned char>(data[static_cast<size_t>(i - 1)]);
        // The edge test comes first because IsValidChar refuses the asterisk. Without a pattern
        // the character's 13 modules stay blank, which keeps the later ones at their places.
        const char* pattern = edge || IsValidChar(c) ? Code39Pattern(c) : nullptr;
        const int64_t start = position;
        if (!pattern) {
            position += 13 * m;
            continue;
        }
        for (int k = 0; k < 9; ++k) {
            const int d = pattern[k] == '1' ? 2 : 1;
            if (k % 2 == 0)
                AddBar(g, d, position + (d - 1) * m / 2);
            position += d * m;
        }
        position += m;
        if (annotation == 2 || (annotation == 1 && !edge))
            AddText(g, std::string_view(reinterpret_cast<const char*>(&c), 1), start + 5 * m + m / 2);
    }
    return AddBarcodeAperture(list, g, "BC_39");
}

}  // namespace barcode
