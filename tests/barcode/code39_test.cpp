// The members' shared rules (escapes, error texts, the aperture a symbol becomes, settings) and
// the Code 39 symbology.
#include <gtest/gtest.h>

#include <string>

#include "BarcodeFixture.h"
#include "appsvc/Options.h"
#include "apertures/barcode/Barcode.h"
#include "support/Units.h"

using namespace barcode;

namespace {

using BarcodeModelTest = bctest::BarcodeTest;

// Checks the rules shared by the symbologies through Code 39, plus the escape and text helpers
// that need no symbol. A test sets the inputs on a code object and calls Generate, which returns a
// D-code or -1 and writes the derived sizes and the error back into the same object; the graphic
// behind the D-code is then measured. Since the object carries state from call to call, tests that
// reuse one reset the fields they depend on. The counting helper walks the graphic's linked list
// and skips primitives that have no polarity.
int CountPrims(const CGraphic& g, int exposure)
{
    int n = 0;
    for (const tagADPRIM* p = g.Head(); p; p = p->next)
        if (const auto* e = dynamic_cast<const tagADPOLARITY*>(p); e && e->exposure == exposure)
            ++n;
    return n;
}

}  // namespace

TEST(BarcodeEscapes, ExpandEveryValueAndLeaveWhatIsNoEscape)
{
    struct Case {
        std::string in, out;
    };
    // An \F escape maps 1 to 0xFF and 4 to 0xFC. \x takes one or two hex digits and stops at the
    // first other character, so "\x4z" gives 0x04 and z. Octal needs three digits: "\101" is 65,
    // or 'A', while "\12" is left alone, as is "\9ab", because 9 is no octal digit.
    const Case cases[] = {
        {"\\F1", "\xFF"},
        {"A\\F4B", "A\xFC" "B"},
        {"\\x41", "A"},
        {"\\x4", "\x04"},
        {"\\x4z", "\x04z"},
        {"\\101", "A"},
        {"\\x61", "a"},  // 96-127 are inserted too
        {"\\177", "\x7F"},
        {"\\t\\n\\\\", "\t\n\\"},
        {"\\\\x41", "\\x41"},  // the search goes on after the replacement
        {"\\\"\\'\\?", "\"'?"},
        {"AB\\", "AB\\"},  // a trailing backslash stays
        {"\\F", "\\F"},  // too short: the rest stays as typed
        {"\\x", "\\x"},
        {"\\12", "\\12"},
        {"\\F5", "\\F5"},  // no such escape
        {"\\xg1", "\\xg1"},
        {"\\9ab", "\\9ab"},
        {"\\q", "\\q"},
    };
    for (const Case& c : cases) {
        // The expansion works in place, so it runs on a copy and the input stays available for the
        // failure message.
        std::string s = c.in;
        ExpandBarcodeEscapes(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(BarcodeTexts, ErrorsAndTypeNames)
{
    EXPECT_EQ(GetBarcodeErrorText(0), "None");
    EXPECT_EQ(GetBarcodeErrorText(3),
              "The bar code is too small resulting in bars that are too narrow, increase the width of the bar code.");
    // rfind with position 0 tests for a prefix; the contact that follows is not compared, just the
    // closing full stop.
    EXPECT_EQ(GetBarcodeErrorText(9).rfind("The string exceeds current implementation limit, please contact ", 0), 0u);
    EXPECT_EQ(GetBarcodeErrorText(9).back(), '.');
    // The numbers have gaps: 3 and 9 are errors, 4 is none and falls to the default text.
    EXPECT_EQ(GetBarcodeErrorText(4), "Unknown");
    EXPECT_EQ(GetBarcodeTypeName(1), "Code 39");
    EXPECT_EQ(GetBarcodeTypeName(3), "Data Matrix (ECC 200)");
    EXPECT_EQ(GetBarcodeTypeName(4), "QR Code");
    EXPECT_EQ(GetBarcodeTypeName(0), "Unknown");
}

TEST_F(BarcodeModelTest, Code39BarWidthModeSizesThreeCharacters)
{
    CBarCode39 code;
    code.bySize = false;
    code.barSize = 25400;
    // Keeps the graphic to bars, which the count and the box below rely on.
    code.annotation = 0;
    const int d = code.Generate(list, "ABC");
    ASSERT_GE(d, kFirstUserDCode);
    EXPECT_EQ(code.width, 2184400);  // 66 m and two quiet zones of 0.1 in: 0.86 in
    // Height is 15 percent of the width: 0.15 x 0.86 in is 0.129 in.
    EXPECT_EQ(code.height, kBarcodeMinHeight);  // 0.129 in rounded up to the minimum
    const CAperture* ap = list.GetAperture(d);
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetShapeType(), ApShapeCustom);
    EXPECT_EQ(ap->GetType(), ApTypeSMT);
    // Bars only: 5 a character, start and stop included.
    const CGraphic* g = GraphicOf(d);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetCount(), 25);
    // The symbol is centred: its outer bars lie 33 m either side of the origin.
    const ADBox box = g->GetBox();
    EXPECT_EQ(box.x1, -box.x2);
    // Five characters of 12 modules and the four one-module gaps between them make 64.
    EXPECT_EQ(box.x2 - box.x1, 64 * 25400);
}

TEST_F(BarcodeModelTest, Code39SizeModeFindsTheBarFromTheWidth)
{
    struct Case {
        int width, bar;
    };
    // 1 in: 10 m is above 0.1 in and stands; 2,000,000: below it, so the quiet zones are fixed.
    const Case cases[] = {{kInch, 29534}, {2000000, 22606}, {2184400, 25400}};
    for (const Case& c : cases) {
        CBarCode39 code;
        code.width = c.width;
        EXPECT_GE(code.Generate(list, "ABC"), 0) << c.width;
        EXPECT_EQ(code.barSize, c.bar) << c.width;
    }
}

TEST_F(BarcodeModelTest, Code39RefusesBarsBelowTheMinimumAndTheEmptyString)
{
    CBarCode39 code;
    code.width = code.GetMinWidth("ABC");
    EXPECT_GE(code.Generate(list, "ABC"), 0);
    EXPECT_EQ(code.barSize, kBarcodeMinBar);
    // (1765200 - 508000) / 66 is 19048, just below the minimum bar of 19050.
    code.width -= 100;
    EXPECT_EQ(code.Generate(list, "ABC"), -1);
    EXPECT_EQ(code.errorCode, kErrBarsTooNarrow);
    EXPECT_EQ(code.barSize, 0);
    // Size mode, no data: no symbol and no code.
    code.errorCode = kErrNone;
    EXPECT_EQ(code.Generate(list, ""), -1);
    EXPECT_EQ(code.errorCode, kErrNone);
    code.bySize = false;
    // The failure in size mode left barSize at 0, so it is set again. In bar width mode the same
    // empty string does report an error.
    code.barSize = 25400;
    EXPECT_EQ(code.Generate(list, ""), -1);
    EXPECT_EQ(code.errorCode, kErrBarsTooNarrow);
    EXPECT_EQ(code.GetMinWidth("ABC"), 19050 * 66 + 508000);
    EXPECT_EQ(code.GetMinHeight("ABC"), kBarcodeMinHeight);
    EXPECT_EQ(LinearHeightFor(5 * kInch), 1905000);
}

TEST_F(BarcodeModelTest, GeneratedTwiceMakesTwoApertures)
{
    CBarCode39 code;
    const int first = code.Generate(list, "A1");
    // Equal data is not shared: the second call gets a D-code and a definition of its own, and the
    // name gains a suffix to stay unique.
    const int second = code.Generate(list, "A1");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(NameOf(first), "BC_39");
    EXPECT_EQ(NameOf(second), "BC_39N1");
}

TEST_F(BarcodeModelTest, NoFreeDcodeLeavesNoDefinition)
{
    // Occupies the whole user range, so Generate finds no D-code to hand out.
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        list.SetShape(d, ApShapeRound, 1000, 1000, 0, -1);
    const int before = list.CountCustomAps(true);
    CBarCode39 code;
    EXPECT_EQ(code.Generate(list, "A"), -1);
    // An unchanged count shows that the failed call left no orphaned definition in the list.
    EXPECT_EQ(list.CountCustomAps(true), before);
}

TEST_F(BarcodeModelTest, InvertedSymbolIsClearInsideOneDarkRectangle)
{
    CBarCode39 code;
    code.inverted = true;
    // With the annotation on, its strokes have to be clear as well, or they would vanish in the
    // dark background.
    code.annotation = 1;
    const int d = code.Generate(list, "AB");
    const CGraphic* g = GraphicOf(d);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(CountPrims(*g, 1), 1);
    // The background must head the list: primitives apply in order, and clear ones only cut what
    // was drawn before them.
    const auto* first = dynamic_cast<const tagADLINE*>(g->Head());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->exposure, 1);
    // The rectangle is one thick horizontal line, so its pen width is the symbol's height and its
    // length the symbol's width.
    EXPECT_EQ(first->width, code.height);
    EXPECT_EQ(first->x2 - first->x1, code.width);
    EXPECT_GT(CountPrims(*g, 0), 20);  // 20 bars and the strokes of "A" and "B"
}

TEST_F(BarcodeModelTest, AnnotationDataShowsTheDataAndAllTheStars)
{
    CBarCode39 code;
    int counts[3] = {};
    for (int mode = 0; mode < 3; ++mode) {
        code.annotation = mode;
        const CGraphic* g = GraphicOf(code.Generate(list, "-"));
        ASSERT_NE(g, nullptr);
        // "-" between its start and stop characters makes three characters of five bars; what
        // remains is annotation strokes.
        counts[mode] = g->GetCount() - 15;  // less the bars of three characters
    }
    EXPECT_EQ(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[2], counts[1]);  // the two "*" besides the "-"
}

TEST_F(BarcodeModelTest, ValidCharacters)
{
    CBarCode39 code;
    EXPECT_TRUE(IsValidBarcodeString(code, "AZ09-. +$%/"));
    // The star is the start and stop character of Code 39, so it cannot occur inside the data.
    EXPECT_FALSE(IsValidBarcodeString(code, "A*B"));
    EXPECT_FALSE(IsValidBarcodeString(code, "abc"));
    EXPECT_FALSE(IsValidBarcodeString(code, ""));
    EXPECT_TRUE(code.IsUpperCaseOnly());
    EXPECT_FALSE(code.HasRoundOption());
}

TEST_F(BarcodeModelTest, SettingsDefaultAndRoundTrip)
{
    CBarCode39 c39;
    CBarCodeDM dm;
    // Nothing has been saved yet, so the loads must fall back to the defaults. Both symbologies
    // use one section, and the key prefixes keep their values apart.
    c39.LoadSettings("BarCodes");
    dm.LoadSettings("BarCodes");
    EXPECT_EQ(c39.width, kInch);
    EXPECT_EQ(c39.height, kInch / 2);
    EXPECT_EQ(c39.annotation, 1);
    EXPECT_TRUE(c39.bySize);
    EXPECT_EQ(c39.barSize, 25400);
    EXPECT_EQ(dm.width, kInch);
    EXPECT_EQ(dm.roundSize, 38100);
    EXPECT_EQ(dm.annotation, 0);
    c39.width = 1234567;
    c39.inverted = true;
    c39.SaveSettings("BarCodes");
    // The square symbol stores a single size for both dimensions, so they are set to the same
    // value.
    dm.height = dm.width = 777777;
    dm.SaveSettings("BarCodes");
    EXPECT_EQ(ProfileGetInt("BarCodes", "BC39_Width", 0), 1234567);
    EXPECT_EQ(ProfileGetInt("BarCodes", "BCDataMatrix_Size", 0), 777777);
    // A fresh object proves that the values come from the profile and not from the members set
    // above.
    CBarCode39 again;
    again.LoadSettings("BarCodes");
    EXPECT_EQ(again.width, 1234567);
    EXPECT_TRUE(again.inverted);
}
