// SHX fonts and the texts of a DXF import: the font file, the shape codes, TEXT, ATTRIB, MTEXT
// and SHAPE placed on the destination layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/dxf/read/ShxFont.h"
#include "layers/LayerFixture.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, the order used throughout these fonts: 300 becomes 0x2C, 0x01.
void PutU16(Bytes& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v & 255));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 255));
}

// The name may be empty; it is still followed by its zero byte in the file. The shape bytes carry
// their own closing 0.
struct Glyph {
    int code;
    std::string name;
    Bytes shape;
};

// A shape font of the given glyphs, each definition its name, a zero and its shape bytes.
Bytes ShapeFont(const std::vector<Glyph>& glyphs)
{
    // The signature takes 24 bytes and the three words after it 6, so the index starts at byte 30.
    // Tests that damage the image by offset rely on this layout.
    const std::string head = "AutoCAD-86 shapes 1.0\r\n\x1a";
    Bytes b(head.begin(), head.end());
    // The words 0 and 300 stay the same for whatever glyphs are passed; only the count follows the
    // list.
    PutU16(b, 0);
    PutU16(b, 300);
    PutU16(b, static_cast<int>(glyphs.size()));
    for (const Glyph& g : glyphs) {
        PutU16(b, g.code);
        // The size covers the name, its zero and the shape bytes. For BOX that is 3 + 1 + 5 = 9.
        PutU16(b, static_cast<int>(g.name.size() + 1 + g.shape.size()));
    }
    // The definitions follow after the complete index, in index order, since the index holds sizes
    // and no offsets.
    for (const Glyph& g : glyphs) {
        b.insert(b.end(), g.name.begin(), g.name.end());
        b.push_back(0);
        b.insert(b.end(), g.shape.begin(), g.shape.end());
    }
    return b;
}

constexpr std::uint8_t kNeg10 = 0xF6;  // -10 as a signed byte

// Above 10: one font unit is a tenth of the text height.
std::vector<Glyph> TestGlyphs()
{
    // Nearly all expected coordinates below follow from these strokes and advances, so changing
    // one glyph changes the results of several tests.
    return {
        {0, "TEST", {10, 2, 0, 0}},
        {'4', "", {1, 0xA4, 2, 8, 5, kNeg10, 0}},  // a stroke up, then 5 on
        {'5', "", {1, 0x50, 0}},                   // a stroke of 5 to the right
        {' ', "", {2, 0x40, 0}},
        {123, "", {1, 0x30, 0}},
        {256, "", {1, 10, 2, 0x00, 2, 8, 4, 0, 0}},  // a full circle of radius 2, then 4 on
        {'R', "", {7, 'R', 0}},                      // calls itself
        {300, "BOX", {1, 0x10, 0x14, 0x18, 0x1C, 0}},
    };
}

void WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                 static_cast<std::streamsize>(b.size()));
}

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns a font.
CShxFont TestFont()
{
    CShxFont font;
    EXPECT_TRUE(font.Parse(ShapeFont(TestGlyphs())));
    return font;
}

}  // namespace

TEST(ShxFontTest, ReadsShapeFontsAndUnifontsAndRefusesBrokenFiles)
{
    const CShxFont font = TestFont();
    EXPECT_EQ(font.GetKind(), CShxFont::Shapes);
    int above = 0, below = 0, modes = 0;
    ASSERT_TRUE(font.FontInfo(above, below, modes));
    // Both numbers come from the glyph with code 0. The 10 above the baseline is what the text
    // height is divided by.
    EXPECT_EQ(above, 10);
    EXPECT_EQ(below, 2);
    ASSERT_NE(font.FindByName("BOX"), nullptr);
    EXPECT_EQ(font.FindByName("BOX")->code, 300);
    // A code without a glyph gives null, not a substitute.
    EXPECT_EQ(font.Find('7'), nullptr);

    // A unifont finds the degree sign of %%d at 176.
    const std::string head = "AutoCAD-86 unifont 1.0\r\n\x1a";
    Bytes uni(head.begin(), head.end());
    // A unifont has a single count here and no index: each glyph's code and size stand directly
    // before its definition.
    PutU16(uni, 2);
    for (const Glyph& g : std::vector<Glyph>{{0, "U", {10, 2, 0, 0, 0, 0}}, {176, "", {1, 0x10, 0}}}) {
        PutU16(uni, g.code);
        PutU16(uni, static_cast<int>(g.name.size() + 1 + g.shape.size()));
        uni.insert(uni.end(), g.name.begin(), g.name.end());
        uni.push_back(0);
        uni.insert(uni.end(), g.shape.begin(), g.shape.end());
    }
    CShxFont unifont;
    ASSERT_TRUE(unifont.Parse(uni));
    EXPECT_EQ(unifont.GetKind(), CShxFont::Unifont);
    // The lookup asks for 256, the code that a shape font uses for the sign, and is given the
    // glyph with code 176.
    ASSERT_NE(unifont.Find(256), nullptr);
    EXPECT_EQ(unifont.Find(256)->code, 176);

    Bytes shortIndex = ShapeFont(TestGlyphs());
    // The index of 8 glyphs runs from byte 30 to 62, so 40 bytes end inside its third entry.
    shortIndex.resize(40);
    Bytes longSize = ShapeFont(TestGlyphs());
    // Low byte first this is 0x7FFF, a size of 32,767 and far past the end of the image.
    longSize[32] = 0xFF, longSize[33] = 0x7F;  // the first definition size
    const std::string noEnd = "AutoCAD-86 shapes 1.0 and nothing more";
    const struct {
        Bytes image;
        const char* why;
    } bad[] = {
        {Bytes{'A', 'u'}, "file shorter than an SHX header"},
        {Bytes(40, 'x'), "not an SHX font"},
        {Bytes(noEnd.begin(), noEnd.end()), "SHX signature has no end"},
        {shortIndex, "SHX shape index past the end"},
        {longSize, "SHX shape definition past the end"},
    };
    // Each broken image must give its own reason, and a refused font must be left without
    // definitions.
    for (const auto& c : bad) {
        CShxFont f;
        std::string why;
        EXPECT_FALSE(f.Parse(c.image, &why)) << c.why;
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(f.Definitions().empty());
    }
}

TEST(ShxFontTest, ControlCodesDrawTheirGlyphs)
{
    const CShxFont font = TestFont();
    // With a height of 10 and 10 units above the baseline the scale is 1, so the expected
    // coordinates are plain font units.
    CShxRenderer renderer(font, 10, false);
    ShxStrokes s;
    ASSERT_TRUE(renderer.RenderText("%%d45", s));
    // The degree circle in 36 chords, then the stroke of 4 and the stroke of 5.
    ASSERT_EQ(s.draws.size(), 38u);
    // The circle starts at the origin with its centre at (-2,0), so each chord must end at
    // distance 2 from that centre.
    for (std::size_t k = 0; k < 36; ++k)
        EXPECT_NEAR(std::hypot(s.draws[k].second.x + 2, s.draws[k].second.y), 2.0, 1e-9);
    const auto near = [](const TPt<double>& a, const TPt<double>& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; };
    // The degree sign moves the pen 4 on, the "4" draws its stroke there and moves another 5, so
    // the "5" runs from 9 to 14.
    EXPECT_TRUE(near(s.draws[36].first, {4, 0}) && near(s.draws[36].second, {4, 10}));
    EXPECT_TRUE(near(s.draws[37].first, {9, 0}) && near(s.draws[37].second, {14, 0}));
    EXPECT_TRUE(near(s.pen, {14, 0}));

    // Three digits after %% pick a glyph by its decimal code. The same strokes object is used
    // again, and the count of 1 shows that each call starts it anew.
    ASSERT_TRUE(renderer.RenderText("%%123", s));
    ASSERT_EQ(s.draws.size(), 1u);
    EXPECT_EQ(s.draws[0], std::make_pair(TPt<double>(0, 0), TPt<double>(3, 0)));

    // %%u underlines from one unit before the character; the pen comes back.
    ASSERT_TRUE(renderer.RenderText("%%u5", s));
    ASSERT_EQ(s.draws.size(), 2u);
    // The "5" runs from 0 to 5, so the underline goes from -1 to 4, one unit below the baseline.
    EXPECT_EQ(s.draws[1], std::make_pair(TPt<double>(-1, -1), TPt<double>(4, -1)));
    EXPECT_EQ(s.pen, TPt<double>(5, 0));

    // A subshape calling itself ends, flagged.
    ASSERT_TRUE(renderer.RenderText("R5", s));
    EXPECT_TRUE(s.depthCapped);
    // Only the endless glyph is cut off; the "5" after it is still drawn and the call succeeds.
    EXPECT_EQ(s.draws.size(), 1u);

    ASSERT_TRUE(renderer.RenderShape("BOX", s));
    EXPECT_EQ(s.draws.size(), 4u);
    // The box is found by name, and its four strokes bring the pen back to where it began.
    EXPECT_EQ(s.pen, TPt<double>(0, 0));
}

TEST(ShxFontTest, SubshapeChainsThatMultiplyStopAtTheWorkBound)
{
    // Shapes 1-3 each call the next one 1,000 times: 10^9 codes without the bound.
    std::vector<Glyph> glyphs{{0, "T", {10, 2, 0, 0}}};
    // Each pair of bytes is a call of the next shape. The chain is only four shapes deep, so a
    // limit on depth alone would not stop it; the work has to be bounded as well.
    for (int k = 1; k <= 3; ++k) {
        Glyph g{k, "", {}};
        for (int n = 0; n < 1000; ++n)
            g.shape.insert(g.shape.end(), {7, static_cast<std::uint8_t>(k + 1)});
        g.shape.push_back(0);
        glyphs.push_back(g);
    }
    glyphs.push_back({4, "", {2, 0x10, 0}});
    CShxFont font;
    ASSERT_TRUE(font.Parse(ShapeFont(glyphs)));
    CShxRenderer renderer(font, 10, false);
    ShxStrokes s;
    // The text is the single character with code 1, the head of the chain. Rendering ends with the
    // flag set instead of returning false.
    ASSERT_TRUE(renderer.RenderText("\x01", s));
    EXPECT_TRUE(s.tooManyStrokes);
}

namespace {

// Imports small drawings with fonts the test writes itself; a test without a font file shows what
// happens when none is found.
class DxfTextImportTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_settings.PlaceAtOrigin = 0;
        m_fonts = m_folder.Path() + "/fonts";
        std::filesystem::create_directories(m_fonts);
        m_settings.FontFolder = m_fonts;
        // Fonts are also searched under the application data folder. Pointing it into the test's
        // folder keeps fonts installed on the machine out of the results.
        SetApplicationDataFolder(m_folder.Path() + "/appdata");
    }
    void TearDown() override
    {
        SetApplicationDataFolder("");
        LayerTest::TearDown();
    }
    // Builds a drawing around the given records and imports it into layer 1. Results add up on the
    // layer, so a test that imports again clears it first or counts both. Run has to return true
    // even where the caller expects the import to fail.
    bool Import(const std::string& entities, const std::string& tables = {}, const std::string& blocks = {})
    {
        std::string s;
        if (!tables.empty())
            s += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n" + tables + "0\nENDTAB\n0\nENDSEC\n";
        if (!blocks.empty())
            s += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
        s += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
        const std::string path = m_folder.Path() + "/in.dxf";
        std::ofstream(path, std::ios::binary) << s;
        m_settings.FileName = path;
        CImportDXF run(*m_table);
        EXPECT_TRUE(run.Run(m_settings));
        return run.Succeeded();
    }
    // The draws of layer 1 in inches, sorted.
    std::vector<std::pair<TPt<double>, TPt<double>>> Draws()
    {
        std::vector<std::pair<TPt<double>, TPt<double>>> out;
        CLayer* l = m_table->GetLayer(0);
        l->ResetBrowser(false);
        for (CDbItem* i = l->BrowseNext(); i; i = l->BrowseNext()) {
            // Dividing by 2,540,000 units per inch turns the stored coordinates back into the
            // inches of the drawing.
            const auto seg = i->GetSegment();
            out.emplace_back(TPt<double>(seg.p1.x / 2540000.0, seg.p1.y / 2540000.0),
                             TPt<double>(seg.p2.x / 2540000.0, seg.p2.y / 2540000.0));
        }
        return out;
    }
    // Height 0 in the style leaves the height to each text, and the width factor 1 keeps the
    // glyphs unstretched. Flag 1 marks a shape file.
    static std::string Style(const char* name, const char* font, int flags = 0)
    {
        return "0\nSTYLE\n2\n" + std::string(name) + "\n70\n" + std::to_string(flags) + "\n40\n0\n41\n1\n50\n0\n71\n0\n3\n" +
               font + "\n";
    }
    // The style name must match one passed through Style. The generation flags go to group 71: 2
    // mirrors left to right, 4 upside down.
    static std::string Text(const char* text, double x, double y, double h, int generation = 0,
                            const char* style = "ROMANS")
    {
        return "0\nTEXT\n8\nA\n7\n" + std::string(style) + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
               "\n40\n" + std::to_string(h) + "\n71\n" + std::to_string(generation) + "\n1\n" + text + "\n";
    }

    CLayerTable* m_table = nullptr;
    tagDXFIMPORT m_settings;
    std::string m_fonts;
};

// The tolerance of 1e-6 inch is about 2.5 stored units, enough for coordinates rounded to whole
// units.
bool Near(const TPt<double>& a, const TPt<double>& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-6; }

}  // namespace

TEST_F(DxfTextImportTest, TextIsStrokedAtItsHeightAndMirroredByItsFlags)
{
    WriteFile(m_fonts + "/romans.shx", ShapeFont(TestGlyphs()));
    // At height 1 a font unit is 0.1, so the "5" moves from x 3 to 3.5 and the "4" rises from y 1
    // to 2. Mirrored left to right the move ends at 2.5; mirrored upside down the stroke goes to y
    // 0.
    const struct {
        int generation;
        TPt<double> from, to;
    } cases[] = {{0, {3.5, 1}, {3.5, 2}}, {2, {2.5, 1}, {2.5, 2}}, {4, {3.5, 1}, {3.5, 0}}};
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        // The style names a font with a folder and no extension, yet romans.shx of the font folder
        // is used.
        ASSERT_TRUE(Import(Text("54", 3, 1, 1, c.generation), Style("ROMANS", "C:\\fonts\\romans")));
        auto d = Draws();
        ASSERT_EQ(d.size(), 2u) << c.generation;
        // The stroke of "4", after the 5 units of "5".
        if (d[0].first.x != d[0].second.x)
            std::swap(d[0], d[1]);
        // The stroke of the "4" is the one with equal x at both ends, and the swap above has
        // brought it to the front.
        EXPECT_TRUE(Near(d[0].first, c.from) && Near(d[0].second, c.to))
            << c.generation << ": " << d[0].first.x << "," << d[0].first.y << " " << d[0].second.x << "," << d[0].second.y;
    }
}

TEST_F(DxfTextImportTest, MissingFontsFallBackToTxtOrDrawNothing)
{
    // No file for the style: nothing drawn, no failure.
    EXPECT_TRUE(Import(Text("5", 0, 0, 1), Style("ROMANS", "romans")));
    EXPECT_TRUE(Draws().empty());
    // txt.shx in the DXFFonts folder of the application data stands in.
    std::filesystem::create_directories(m_folder.Path() + "/appdata/DXFFonts");
    // The file is written in capitals, so finding it also shows that the search ignores case.
    WriteFile(m_folder.Path() + "/appdata/DXFFonts/TXT.SHX", ShapeFont(TestGlyphs()));
    EXPECT_TRUE(Import(Text("5", 0, 0, 1), Style("ROMANS", "romans")));
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_TRUE(Near(Draws()[0].second, {0.5, 0}));
    // The style STANDARD is made up when the drawing has none; an unknown style draws nothing.
    m_table->GetLayer(0)->Clear(false);
    // No STYLE table is passed, so neither name is defined in the drawing; one draw in total is
    // the text in STANDARD.
    EXPECT_TRUE(Import(Text("5", 0, 0, 1, 0, "STANDARD") + Text("5", 0, 0, 1, 0, "OTHER")));
    EXPECT_EQ(Draws().size(), 1u);
    // A path in the font name reaches no other folder: only its bare name is searched.
    m_table->GetLayer(0)->Clear(false);
    std::filesystem::remove(m_folder.Path() + "/appdata/DXFFonts/TXT.SHX");
    // This is the very place "../secret" leads to from the font folder, so a search that followed
    // the path would draw a stroke.
    WriteFile(m_folder.Path() + "/secret.shx", ShapeFont(TestGlyphs()));
    EXPECT_TRUE(Import(Text("5", 0, 0, 1), Style("ROMANS", "../secret")));
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DxfTextImportTest, MTextDropsFormatCodesAndBreaksLines)
{
    WriteFile(m_fonts + "/romans.shx", ShapeFont(TestGlyphs()));
    // The text hangs from its insertion point at y 5 with height 1, which puts the first baseline
    // at 4. Group 41 is the width to wrap at, and 0 turns wrapping off.
    const auto mtext = [](const std::string& text, double refWidth) {
        return "0\nMTEXT\n8\nA\n7\nROMANS\n10\n1\n20\n5\n40\n1\n41\n" + std::to_string(refWidth) + "\n71\n1\n1\n" + text +
               "\n";
    };
    // The same text stays on one line without a width and breaks at 0.6, since two strokes of 0.5
    // do not fit. \P breaks by itself, and a stacked pair becomes two lines. \H2 changes nothing:
    // the baselines are those of height 1.
    const struct {
        std::string text;
        double refWidth;
        std::vector<double> baselines;  // y of each "5" stroke
    } cases[] = {
        {"{\\fArial|b0;5 5}", 0, {4, 4}},
        {"{\\fArial|b0;5 5}", 0.6, {4, 3}},
        {"5\\P5", 0, {4, 3}},
        {"\\H2;\\S5^5;", 0, {4, 3}},
    };
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        ASSERT_TRUE(Import(mtext(c.text, c.refWidth), Style("ROMANS", "romans")));
        auto d = Draws();
        ASSERT_EQ(d.size(), c.baselines.size()) << c.text;
        // Sorted from the top line down and then from left to right, so index k matches the
        // expected baselines.
        std::sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.first.y > b.first.y || (a.first.y == b.first.y && a.first.x < b.first.x); });
        for (std::size_t k = 0; k < d.size(); ++k)
            EXPECT_NEAR(d[k].first.y, c.baselines[k], 1e-6) << c.text << " " << k;
        if (c.baselines == std::vector<double>{4, 4}) {
            // The second piece follows the first and its blank.
            EXPECT_NEAR(d[0].first.x, 1, 1e-6);
            // The "5" takes 0.5 and the blank 0.4, so the second stroke starts at 1 + 0.9.
            EXPECT_NEAR(d[1].first.x, 1.9, 1e-6);
        }
    }
}

TEST_F(DxfTextImportTest, VisibleAttributesAndShapesAreDrawn)
{
    WriteFile(m_fonts + "/romans.shx", ShapeFont(TestGlyphs()));
    WriteFile(m_fonts + "/shapes.shx", ShapeFont(TestGlyphs()));
    // The block has no entities of its own, so any stroke found comes from the attributes of the
    // INSERT.
    const std::string blocks = "0\nBLOCK\n8\n0\n2\nPART\n10\n0\n20\n0\n0\nENDBLK\n";
    // The two attributes differ in group 70: 0 is visible and 1 is hidden. Group 66 announces that
    // attributes follow, and SEQEND ends them.
    const std::string insert = "0\nINSERT\n8\nA\n2\nPART\n66\n1\n10\n0\n20\n0\n"
                               "0\nATTRIB\n8\nA\n7\nROMANS\n10\n2\n20\n2\n40\n1\n70\n0\n1\n5\n2\nREF\n"
                               "0\nATTRIB\n8\nA\n7\nROMANS\n10\n7\n20\n7\n40\n1\n70\n1\n1\n5\n2\nHIDDEN\n"
                               "0\nSEQEND\n8\nA\n";
    ASSERT_TRUE(Import(insert, Style("ROMANS", "romans"), blocks));
    auto d = Draws();
    ASSERT_EQ(d.size(), 1u);
    // The only stroke is the one at (2,2); the hidden attribute at (7,7) left nothing.
    EXPECT_TRUE(Near(d[0].first, {2, 2}) && Near(d[0].second, {2.5, 2}));

    m_table->GetLayer(0)->Clear(false);
    const std::string shape = "0\nSHAPE\n8\nA\n2\nBOX\n10\n1\n20\n1\n40\n0.5\n";
    // The SHAPE names no style. Its font comes from the style flagged as a shape file, where BOX
    // is looked up by name.
    ASSERT_TRUE(Import(shape, Style("SHP", "shapes", 1)));
    d = Draws();
    ASSERT_EQ(d.size(), 4u);
    // A size of 0.5 gives a first stroke 0.5 long: the size scales the font units directly,
    // without the division by 10 that a text height gets.
    EXPECT_TRUE(Near(d[0].first, {1, 1}) && Near(d[0].second, {1.5, 1}));
}
