// Code 128: how data is cut into code sets, the characters emitted, the check character, the
// sizes and the annotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeFixture.h"
#include "apertures/barcode/Barcode.h"
#include "support/Units.h"

using namespace barcode;

namespace {

using Code128Test = bctest::BarcodeTest;

// The values emitted for the data (after its escapes), without the check and stop characters.
std::vector<int> Emitted(std::string data)
{
    // Escapes are expanded in place before the data is cut, so "\F1" counts as one character and
    // the digits after it form a run of their own.
    ExpandBarcodeEscapes(data);
    const std::vector<tagBC128SYMBOL> symbols = CBarCode128::Encode(CBarCode128::BuildSegments(data));
    std::vector<int> values;
    // Written as i + 2 < size() because size() - 2 would wrap round on an empty, unsigned count.
    for (size_t i = 0; i + 2 < symbols.size(); ++i)
        values.push_back(symbols[i].value);
    return values;
}

// Symbol values of the standard. In sets A and B a printable character is its ASCII code less 32
// ('A' 65 gives 33, '1' 49 gives 17); in set C a digit pair is its own number ("34" gives 34); a
// control character in set A is its code plus 64 (tab 9 gives 73).
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kCodeB = 100, kCodeC = 99, kShift = 98, kFnc1 = 102;

}  // namespace

TEST(Code128Encoding, CodeSetsSwitchesAndShifts)
{
    struct Case {
        std::string data;
        std::vector<int> values;
    };
    // The rows pin the choice between sets. Four leading digits start in C, three do not; an odd
    // fifth digit goes to B as 21. Between letters, six digits are worth two switches but five
    // stay in B. One tab among lower-case letters costs a shift, which covers a single symbol,
    // while with capitals alone the whole text fits set A. The literal "A\x80" "B" is split
    // because B would otherwise be read as another hex digit.
    const Case cases[] = {
        {"1234", {kStartC, 12, 34}},
        {"123", {kStartB, 17, 18, 19}},
        {"12345", {kStartC, 12, 34, kCodeB, 21}},
        {"1234AB", {kStartC, 12, 34, kCodeB, 33, 34}},
        {"12345AB", {kStartC, 12, 34, kCodeB, 21, 33, 34}},
        {"AB123456CD", {kStartB, 33, 34, kCodeC, 12, 34, 56, kCodeB, 35, 36}},
        {"AB12345CD", {kStartB, 33, 34, 17, 18, 19, 20, 21, 35, 36}},
        {"AB12345", {kStartB, 33, 34, 17, 18, 19, 20, 21}},
        {"AB1234", {kStartB, 33, 34, kCodeC, 12, 34}},  // a last run of four takes set C
        {"AB12", {kStartB, 33, 34, 17, 18}},
        {"ab\tcd", {kStartB, 65, 66, kShift, 73, 67, 68}},
        {"A\tB", {kStartA, 33, 73, 34}},
        {"\\F11234567890", {kStartB, kFnc1, kCodeC, 12, 34, 56, 78, 90}},
        {"0000", {kStartC, 0, 0}},
        {"A\x80" "B", {kStartB, 33, 34}},  // 128-251: dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(Emitted(c.data), c.values) << c.data;
}

TEST(Code128Encoding, CheckCharacterAndStop)
{
    const std::vector<tagBC128SYMBOL> s = CBarCode128::Encode(CBarCode128::BuildSegments("AB"));
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[3].value, 102);  // (104 + 1 x 33 + 2 x 34) mod 103
    EXPECT_EQ(s[4].value, 106);
    // Without segments there is no start, check or stop character either, so callers see an empty
    // list.
    EXPECT_TRUE(CBarCode128::Encode({}).empty());
}

TEST(Code128Encoding, AnnotationTexts)
{
    const std::vector<tagBC128SYMBOL> ab = CBarCode128::Encode(CBarCode128::BuildSegments("AB"));
    // Collects the non-empty texts in symbol order; a symbol that shows nothing in the given mode
    // leaves no entry.
    auto texts = [&](const std::vector<tagBC128SYMBOL>& s, int mode) {
        std::vector<std::string> out;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::string t = CBarCode128::AnnotationText(s, i, mode); !t.empty())
                out.push_back(t);
        return out;
    };
    // Mode 2 also names the control symbols. The check character of "AB" has value 102, the value
    // of FNC1, hence "^F1", and its parentheses set it apart from data.
    EXPECT_EQ(texts(ab, 2), (std::vector<std::string>{"^SB", "A", "B", "(^F1)", "^SP"}));
    EXPECT_EQ(texts(ab, 1), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(texts(ab, 0).empty());
    // Set C symbols must print as two digits, or the pair 00 would show as a single "0".
    const std::vector<tagBC128SYMBOL> digits = CBarCode128::Encode(CBarCode128::BuildSegments("0099"));
    EXPECT_EQ(texts(digits, 1), (std::vector<std::string>{"00", "99"}));
}

TEST_F(Code128Test, SizesFromTheModuleAndFromTheWidth)
{
    // "AB": start, two characters, check and stop: 11 x 5 + 2 + 20 quiet modules.
    const int modules = 77;
    CBarCode128 code;
    // With bySize off, barSize is the input and Generate writes width and height back into the
    // object.
    code.bySize = false;
    code.barSize = 25400;
    ASSERT_GE(code.Generate(list, "AB"), 0);
    EXPECT_EQ(code.width, modules * 25400 + 2 * kCode128Quiet);
    EXPECT_EQ(code.height, LinearHeightFor(code.width));
    EXPECT_EQ(code.GetMinWidth("AB"), modules * kBarcodeMinBar + 2 * kCode128Quiet);
    // Size mode on the smallest width, and one unit below it.
    code.bySize = true;
    code.width = code.GetMinWidth("AB");
    ASSERT_GE(code.Generate(list, "AB"), 0);
    EXPECT_EQ(code.barSize, kBarcodeMinBar);
    // The minimum width yields exactly the minimum bar; one unit less rounds the bar down below
    // it.
    code.width -= 1;
    EXPECT_EQ(code.Generate(list, "AB"), -1);
    EXPECT_EQ(code.errorCode, kErrBarsTooNarrow);
    // The character 0x80 is dropped by the encoder, so nothing is left to encode and the result
    // equals that for empty data.
    EXPECT_EQ(code.Generate(list, "\x80"), -1);
    EXPECT_EQ(code.errorCode, kErrInvalidData);
    EXPECT_EQ(code.Generate(list, ""), -1);
    EXPECT_EQ(code.errorCode, kErrInvalidData);
}

TEST_F(Code128Test, BarsAreCentredAndNamedBC128)
{
    CBarCode128 code;
    // Annotation strokes are primitives too and would upset the bar count and the box.
    code.annotation = 0;
    code.width = 2 * kInch;
    const int d = code.Generate(list, "AB");
    const CGraphic* g = GraphicOf(d);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(NameOf(d), "BC_128");
    // Start, A, B and check make the four three-bar characters, so the total is 16.
    EXPECT_EQ(g->GetCount(), 3 * 4 + 4);  // three bars a character, four in the stop
    const ADBox box = g->GetBox();
    EXPECT_EQ(box.x2 - box.x1, 57 * code.barSize);  // the 57 modules between the quiet zones
    // The sum of the edges is twice the centre's offset, so the symbol may sit at most half a
    // module off the origin.
    EXPECT_LE(std::abs(box.x1 + box.x2), code.barSize);
}

TEST_F(Code128Test, LongDataIsRefusedBeforeTheCoordinatesOverflow)
{
    CBarCode128 code;
    code.bySize = false;
    // 4000 characters with start, check and stop take 4003 x 11 + 2 + 20 = 44055 modules. At
    // 254000 units each that is about 11.2 billion, far above the 2147483647 an int can hold, so
    // the length has to be refused before any coordinate is computed.
    code.barSize = 254000;
    EXPECT_EQ(code.Generate(list, std::string(4000, 'A')), -1);
    EXPECT_EQ(code.errorCode, kErrTooLong);
}
