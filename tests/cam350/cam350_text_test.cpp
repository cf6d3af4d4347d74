// CAM350 fonts and text styles: metrics, justification, spacing scales and the records.
#include <gtest/gtest.h>

#include "Cam350Fixture.h"
#include "io/cam350/Cam350Text.h"
#include "platform/GlyphOutlines.h"
#include "platform/freetype/FreeTypeGlyphs.h"
#include "layers/Layer.h"
#include "model/TextItem.h"

namespace {

using cam350::CFontHeader;
using cam350::CTextInfo;

// Takes hjust before vjust, while the CTextInfo constructor wants vjust first, so the call swaps
// them. Keep that in mind when adding parameters: both are plain ints and the compiler won't catch
// a mix-up. Each style gets number 1, and the default widthFactor of 0.5 makes the pitch half the
// height.
CTextInfo Style(const CFontHeader& font, int size, int hjust = 0, int vjust = 0, int charSp = 0, int lineSp = 0,
                double widthFactor = 0.5)
{
    return CTextInfo(1, size, charSp, lineSp, 0.0, 0.0, widthFactor, vjust, hjust, false, false, false, font);
}

class Cam350Text : public Cam350Test {
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the glyph source is installed
        // only while the session exists.
        Cam350Test::SetUp();
        SetGlyphOutlines(&m_glyphs);
    }
    void TearDown() override
    {
        // The global holds a bare pointer to the member m_glyphs, so it must be cleared before the
        // fixture is destroyed, or it would dangle into the next test.
        SetGlyphOutlines(nullptr);
        Cam350Test::TearDown();
    }
    // Looks for the font file itself, so tests that need a real face can skip on machines without
    // it instead of failing.
    static bool HaveDejaVu() { return !CFreeTypeGlyphs::FindFontFile("DejaVu Sans").empty(); }

    CFreeTypeGlyphs m_glyphs;
};

TEST_F(Cam350Text, SimpleFontTakesItsProportions)
{
    // The first two integers, 4 and 1, are the shares above and below the baseline: 4/5 of 100
    // gives ascent 80 and 1/5 gives descent 20.
    const CTextInfo t = Style(CFontHeader(4, 1, 0, 0, 0, "x", "simple.efn", ""), 100);
    EXPECT_EQ(t.height, 100);
    EXPECT_EQ(t.ascent, 80);
    EXPECT_EQ(t.descent, 20);
    EXPECT_EQ(t.leading, 20);
    EXPECT_EQ(t.pitch, 50);
    // 101 * 0.5 is 50.5 and is cut to 50, not rounded up. The upper-case name also shows that the
    // file name is matched without regard to case.
    EXPECT_EQ(Style(CFontHeader(4, 1, 0, 0, 0, "x", "SIMPLE.EFN", ""), 101).pitch, 50);
}

TEST_F(Cam350Text, FontNamesChooseTheirFace)
{
    struct Case {
        const char* font;
        int size;
        const char* face;
        int sizeAfter;
    };
    // The romansim.fnt rows agree with six tenths of the size, cut to an integer: 99 gives 59.4
    // and so 59, 5 gives 3. A name with no face of its own, such as other.ttf, takes the face
    // named in the record and keeps its size.
    for (const Case& c : {Case{"ROMAN.EFN", 99, "Times New Roman", 99}, Case{"italic.efn", 10, "Times New Roman Italic", 10},
                          Case{"romansim.fnt", 99, "Microsoft Sans Serif", 59},
                          Case{"romansim.fnt", 5, "Microsoft Sans Serif", 3}, Case{"other.ttf", 7, "Record Face", 7}}) {
        // FaceForFont changes the size through its second argument, so each case works on a copy.
        int s = c.size;
        EXPECT_EQ(cam350::FaceForFont(CFontHeader(1, 1, 0, 0, 0, "", c.font, "Record Face"), s), c.face) << c.font;
        EXPECT_EQ(s, c.sizeAfter) << c.font;
    }
}

TEST_F(Cam350Text, OutlineFaceMetricsSizeTheStyle)
{
    if (!HaveDejaVu())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    cam350::CFaceMetrics m;
    ASSERT_TRUE(cam350::GetFaceMetrics("DejaVu Sans", m));
    const CTextInfo t = Style(CFontHeader(4, 1, 0, 0, 0, "", "any.ttf", "DejaVu Sans"), 1000);
    EXPECT_EQ(t.faceUsed, "DejaVu Sans");
    // The cast cuts the fraction, so the order of the factors matters: rounding or regrouping here
    // could put the expected height off by one.
    const int expect = static_cast<int>(1000 * 0.8 * (m.ascent + m.internalLeading) / (m.height + m.internalLeading));
    EXPECT_EQ(t.height, expect);
    // The 4:1 share is applied to the height already reduced by the face metrics, not to the
    // requested 1000.
    EXPECT_EQ(t.ascent, static_cast<int>(expect * 0.8));
    EXPECT_EQ(t.pitch, expect / 2);
    EXPECT_GT(t.height, 0);
    // A face that is not installed is measured in the fallback face.
    const CTextInfo missing = Style(CFontHeader(4, 1, 0, 0, 0, "", "any.ttf", "No Such Face Here"), 1000);
    EXPECT_EQ(missing.faceUsed, cam350::kFallbackFace);
    // Equal to the DejaVu Sans height, so this holds only while kFallbackFace measures the same as
    // that face.
    EXPECT_EQ(missing.height, expect);
}

TEST_F(Cam350Text, NoFaceAtAllKeepsTheProportions)
{
    // Undoes what SetUp installed, so no face can be measured. The height then stays at the
    // requested 200, and the shares 3 and 1 give an ascent of 200 * 3/4 = 150.
    SetGlyphOutlines(nullptr);
    const CTextInfo t = Style(CFontHeader(3, 1, 0, 0, 0, "", "any.ttf", "Arial"), 200);
    EXPECT_TRUE(t.faceUsed.empty());
    EXPECT_EQ(t.height, 200);
    EXPECT_EQ(t.ascent, 150);
    EXPECT_EQ(t.pitch, 100);
}

TEST_F(Cam350Text, Justification)
{
    const CFontHeader simple(4, 1, 0, 0, 0, "", "simple.efn", "");
    struct Case {
        int hjust, vjust, apSize, x, y;
    };
    // pitch 50, a longest line of 12 characters: width 500; leading 20, ascent 80, descent 20.
    for (const Case& c : {Case{0, 0, 0, 1000, 1100}, Case{1, 1, 0, 750, 1120}, Case{2, 2, 0, 500, 1060},
                          Case{2, 3, 0, 500, 1000}, Case{0, 3, 30, 1015, 970}}) {
        const CTextInfo t = Style(simple, 100, c.hjust, c.vjust);
        EXPECT_EQ(t.GetJustifiedX(1000, 12, c.apSize), c.x) << c.hjust;
        EXPECT_EQ(t.GetJustifiedY(1000, c.apSize), c.y) << c.vjust;
    }
}

TEST_F(Cam350Text, ScalesNeverDivideByZero)
{
    const CFontHeader simple(4, 1, 0, 0, 0, "", "simple.efn", "");
    const CTextInfo t = Style(simple, 100);
    EXPECT_DOUBLE_EQ(t.GetScaleX(), 1.0);
    // The leading counts even with no extra line spacing: (100 + 20) / 100 = 1.2.
    EXPECT_DOUBLE_EQ(t.GetScaleY(), 1.2);
    // Character spacing is added to the pitch, (50 + 25) / 50 = 1.5; below, line spacing is added
    // to height and leading, (100 + 20 + 30) / 100 = 1.5.
    EXPECT_DOUBLE_EQ(Style(simple, 100, 0, 0, 25, 30).GetScaleX(), 1.5);
    EXPECT_DOUBLE_EQ(Style(simple, 100, 0, 0, 25, 30).GetScaleY(), 1.5);
    // Size 1: pitch 0; size 0: height 0.
    EXPECT_DOUBLE_EQ(Style(simple, 1, 0, 0, 25, 0).GetScaleX(), 1.0);
    // With a zero divisor the scale falls back to 1.0, whatever spacing is asked for.
    EXPECT_DOUBLE_EQ(Style(simple, 0, 0, 0, 25, 30).GetScaleY(), 1.0);
    // Proportions of a font whose first two integers add up to 0.
    const CFontHeader none(1, -1, 0, 0, 0, "", "simple.efn", "");
    // 1 and -1 add up to 0, so no share can be computed. The font is flagged and its shares stay
    // 0, which makes the ascent 0 as well.
    EXPECT_TRUE(none.noProportions);
    EXPECT_EQ(none.upper, 0.0);
    EXPECT_EQ(Style(none, 100).ascent, 0);
}

TEST_F(Cam350Text, FontsBlockAndStyleRecords)
{
    // The FONTHEADER3 line has four more integers and a second word before the file name. The
    // SOMETHING line checks that an unknown record inside the block doesn't make the read fail.
    ASSERT_TRUE(Read(Header() +
                     "*FONTS\nFONTLINE 2 1 2 3 4 5 6\nFONTHEADER2 4 1 0 0 0 w simple.efn \"Simple Face\"\n"
                     "FONTHEADER3 1 1 0 0 0 9 9 9 9 w2 w3 Arial.ttf \"Arial\"\nFONTHEADER2 0 0 0 0 0 w zero.efn \"\"\n"
                     "SOMETHING 1 2\n*END_FONTS\n"
                     "TEXTSTYLE3 1 100 0 0 0.0 0.0 0.5 300 3 simple.efn\nTEXTSTYLE4 2 100 0 0 0.0 0.0 0.5 33 0 simple.efn\n"
                     "TEXTSTYLE5 3 100 0 0 0.0 0.0 0.5 18 0 simple.efn\n"));
    // Fonts are looked up by file name, not by face name.
    const cam350::CFontHeader* f = m_reader->FindFont("Arial.ttf");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->faceName, "Arial");
    EXPECT_EQ(f->firstWord, "w2");
    EXPECT_DOUBLE_EQ(f->upper, 0.5);
    // A font whose integers are 0 and 0 is still stored, so styles can refer to it; the problem
    // only goes to the log.
    ASSERT_NE(m_reader->FindFont("zero.efn"), nullptr);
    EXPECT_TRUE(Logged("Font \"zero.efn\" gives no character proportions"));
    struct Case {
        int number, h, v;
        bool flag;
    };
    for (const Case& c : {Case{1, 1, 2, true}, Case{2, 0, 0, false}, Case{3, 2, 1, false}}) {
        const cam350::CTextInfo* s = m_reader->FindTextStyle(c.number);
        ASSERT_NE(s, nullptr) << c.number;
        EXPECT_EQ(s->hjust, c.h) << c.number;
        EXPECT_EQ(s->vjust, c.v) << c.number;
        EXPECT_EQ(s->justFlag, c.flag) << c.number;
    }
    // The record of style 1 ends its numbers with 3 and has both flags set; that of style 2 has 0
    // there and flag1 clear.
    EXPECT_TRUE(m_reader->FindTextStyle(1)->flag1);
    EXPECT_TRUE(m_reader->FindTextStyle(1)->flag2);
    EXPECT_FALSE(m_reader->FindTextStyle(2)->flag1);
}

TEST_F(Cam350Text, StyleOfAnUnknownFontFails)
{
    // No fonts block comes before the record, so the name can't be resolved, and the whole read
    // fails instead of going on without the style.
    EXPECT_FALSE(Read(Header() + "TEXTSTYLE3 1 100 0 0 0.0 0.0 0.5 4 0 nofont.efn\n"));
    EXPECT_TRUE(Logged("names the font \"nofont.efn\""));
    // Inside the settings block the records are skipped.
    EXPECT_TRUE(Read(Header() + "*SETTINGS\nTEXTSTYLE3 1 100 0 0 0.0 0.0 0.5 4 0 nofont.efn\n*END_SETTINGS\n"));
}

}  // namespace

namespace {

class Cam350Texts : public Cam350Text {
protected:
    // The order matters: fonts come before the styles that name them, because an unresolved font
    // fails the read. LAYER 0 is last, so that records a test appends land on the layer TextAt
    // looks at.
    static std::string Fonts()
    {
        return Header() + "*FONTS\nFONTHEADER2 4 1 0 0 0 w simple.efn \"\"\nFONTHEADER2 4 1 0 0 0 w Arial.ttf \"Arial\"\n"
                          "*END_FONTS\nTEXTSTYLE3 1 100 0 0 0.0 0.0 0.5 33 0 simple.efn\n"
                          "TEXTSTYLE3 2 100 0 0 0.0 0.0 0.5 33 0 Arial.ttf\nLAYER 0\n";
    }
    const CDbText* TextAt(int i)
    {
        CLayer* l = m_table->GetLayer(0);
        // Gives null both past the end of the list and for an item that isn't a text, so callers
        // must assert before using the result.
        return i < l->CountItems(false, ITEM_LIST_END) ? dynamic_cast<const CDbText*>(l->GetItem(i)) : nullptr;
    }
};

TEST_F(Cam350Texts, TextRecordsBecomeTextItems)
{
    // After C++ unescaping, the record holds a backslash followed by r, and backslashes before the
    // inner quotes. The reader turns the first into a line break and the others into plain quotes
    // that don't end the text.
    ASSERT_TRUE(Read(Fonts() + "TEXT2 1 0 0 0 0 \"AB\\rlonger \\\"q\\\"\" 0\nTEXT2 2 0 0 0 0 \"x\" 0\n"));
    const CDbText* a = TextAt(0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetLineCount(), 2);
    EXPECT_EQ(a->GetLines()[0], "AB");
    EXPECT_EQ(a->GetLines()[1], "longer \"q\"");
    // The kind follows the style's font: simple.efn gives a stroke text, Arial.ttf further down a
    // TrueType one.
    EXPECT_EQ(a->GetFontKind(), TEXT_FONT_STROKE);
    EXPECT_EQ(a->GetHeight(), m_reader->FindTextStyle(1)->height);
    EXPECT_GT(a->GetHeight(), 0);
    EXPECT_EQ(a->GetDCode(), 0);
    const CDbText* b = TextAt(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFontKind(), TEXT_FONT_TRUETYPE);
}

TEST_F(Cam350Texts, BadTextRecordsFail)
{
    // Three separate failures: a quote that is never closed, the number after the text left out,
    // and style 9 where Fonts() defines only 1 and 2.
    for (const char* rec : {"TEXT2 1 0 0 0 0 \"one quote 0\n", "TEXT2 1 0 0 0 0 \"no value\"\n",
                            "TEXT2 9 0 0 0 0 \"unknown style\" 0\n"})
        EXPECT_FALSE(Read(Fonts() + rec)) << rec;
}

}  // namespace

namespace {

TEST_F(Cam350Text, CompositesKeepTheirLayers)
{
    ASSERT_TRUE(Read(Header() + "*COMPOSITES\nComposite 3 CLEAR top rest\n1 DARK 2 CLEAR 5 DARK\nODDWORD x\n"
                                "*END_COMPOSITES\n"));
    ASSERT_EQ(m_reader->Composites().size(), 1u);
    const cam350::CCompo& c = *m_reader->Composites()[0];
    EXPECT_EQ(c.number, 3);
    EXPECT_FALSE(c.dark);
    // Only the first word after the polarity becomes the name; "rest" is not part of it.
    EXPECT_EQ(c.name, "top");
    ASSERT_EQ(c.layers.size(), 3u);
    EXPECT_EQ(c.layerCount, 3);
    // The layer line is read as pairs of number and polarity, kept in file order.
    const int numbers[] = {1, 2, 5};
    const bool dark[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.layers[static_cast<std::size_t>(i)].number, numbers[i]);
        EXPECT_EQ(c.layers[static_cast<std::size_t>(i)].dark, dark[i]);
    }
    // GREY is neither DARK nor CLEAR, and it fails the read in a layer pair as well as in the
    // composite's own line.
    for (const char* bad : {"Composite 1 DARK a\n1 DARK 2 GREY\n", "Composite 1 GREY a\n1 DARK\n"})
        EXPECT_FALSE(Read(Header() + "*COMPOSITES\n" + bad + "*END_COMPOSITES\n")) << bad;
}

}  // namespace

namespace {

TEST_F(Cam350Text, FontsBlockCutByTheEndFails)
{
    // None of these has a closing *END_FONTS or even a line end. The first is a complete record,
    // so it shows that the missing end of the block alone is enough to fail.
    for (const char* cut : {"FONTHEADER2 4 1 0 0 0 w simple.efn \"\"", "FONTHEADER2 4 1 0 0 0 w simple.efn \"x",
                            "FONTLINE 2 1 2", "FONTHEADER2 4 1"})
        EXPECT_FALSE(Read(Header() + "*FONTS\n" + cut)) << cut;
}

}  // namespace
