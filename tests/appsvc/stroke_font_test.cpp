#include "AppFixture.h"
#include "appsvc/LogList.h"
#include "appsvc/StrokeFont.h"

#include <filesystem>
#include <fstream>

namespace {

class StrokeFontTest : public AppTest {
protected:
    static bool Logged(const std::string& part)
    {
        for (const auto& e : LogEntries())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = Folder() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

struct FontCase {
    const char* what;
    const char* text;
    int code;
    std::vector<int> glyph;
    int refused;
};

TEST_F(StrokeFontTest, CodesValuesAndTheVersionLine)
{
    const FontCase cases[] = {
        {"decimal from 16.4", "#16.4\nCHAR:65\n1234,FFFF\n", 65, {0x1234}, 0},
        {"hexadecimal without a version", "CHAR:65\n1234,FFFF\n", 0x65, {0x1234}, 0},
        {"older version", "# 16.3\nchar:41\n1,2,ffff\n", 0x41, {1, 2}, 0},
        {"ends at FFFF", "CHAR:20\n10, 20 ,30,FFFF,40\n", 0x20, {0x10, 0x20, 0x30}, 0},
        {"several lines", "CHAR:20\n, 10,20\n 30\nFFFF\n", 0x20, {0x10, 0x20, 0x30}, 0},
        {"CR line ends", "#16.4\rCHAR:7\r8,FFFF\r", 7, {8}, 0},
        {"an empty glyph", "CHAR:33\nFFFF\n", 0x33, {}, 0},
        {"no end: dropped", "CHAR:33\n1,2\nCHAR:34\n3,FFFF\n", 0x33, {}, 1},
        {"negative code", "#16.4\nCHAR:-5\nCHAR:5\n9,FFFF\n", 5, {9}, 1},
        {"not a number", "CHAR:ZZ\nCHAR:5\n9,FFFF\n", 5, {9}, 1},
        {"five hex digits end the list", "CHAR:5\n9,12345,7,FFFF\nFFFF\n", 5, {9}, 0},
    };
    for (const auto& c : cases) {
        tagSTROKEFONT font;
        EXPECT_EQ(ReadStrokeFont(c.text, "t.fnt", font), c.refused) << c.what;
        const auto& entry = font.Chars[static_cast<std::size_t>(c.code)];
        EXPECT_EQ(entry.Glyph, c.glyph) << c.what;
        EXPECT_EQ(entry.Count, static_cast<int>(c.glyph.size())) << c.what;
    }
}

TEST_F(StrokeFontTest, ACodeOf256EndsTheFileAndLongGlyphsAreRefused)
{
    tagSTROKEFONT font;
    EXPECT_EQ(ReadStrokeFont("CHAR:41\n1,FFFF\nCHAR:100\n2,FFFF\nCHAR:42\n3,FFFF\n", "t.fnt", font), 0);
    EXPECT_EQ(font.Chars[0x41].Count, 1);
    EXPECT_EQ(font.Chars[0x42].Count, 0);  // after the end
    tagSTROKEFONT huge;
    EXPECT_EQ(ReadStrokeFont("#16.4\nCHAR:99999999999999999999\n", "t.fnt", huge), 0);

    std::string text = "CHAR:41\n";
    for (int i = 0; i < 1100; ++i)
        text += "1,\n";
    text += "FFFF\nCHAR:42\n5,FFFF\n";
    tagSTROKEFONT big;
    EXPECT_EQ(ReadStrokeFont(text, "big.fnt", big), 1);
    EXPECT_EQ(big.Chars[0x41].Count, 0);
    EXPECT_EQ(big.Chars[0x42].Glyph, std::vector<int>{5});
    EXPECT_TRUE(Logged("big.fnt(1026)"));

    tagSTROKEFONT longLine;
    EXPECT_EQ(ReadStrokeFont("CHAR:41\n" + std::string(300, '1') + "\n2,FFFF\n", "l.fnt", longLine), 1);
    EXPECT_EQ(longLine.Chars[0x41].Glyph, std::vector<int>{2});
    EXPECT_TRUE(Logged("l.fnt(2)"));
}

TEST_F(StrokeFontTest, FilesBecomeTheEnvironmentsFonts)
{
    const std::string dir = Folder() + "/fonts";
    std::filesystem::create_directory(dir);
    std::ofstream(dir + "/Mine.FNT", std::ios::binary) << "#16.4\nCHAR:65\n0481,FFFF\n";
    std::ofstream(dir + "/notes.txt", std::ios::binary) << "CHAR:65\n";
    EXPECT_EQ(LoadStrokeFonts(dir), 1);
    EXPECT_TRUE(GetEnvironment().HasStrokeFont("Mine"));
    EXPECT_TRUE(GetEnvironment().SelectStrokeFont(StringId("Mine")));
    ASSERT_NE(GetEnvironment().GetGlyph('A'), nullptr);
    EXPECT_EQ(GetEnvironment().GetGlyph('A')->Glyph, std::vector<int>{0x0481});
    EXPECT_FALSE(LoadStrokeFont(dir + "/missing.fnt"));
}

TEST_F(StrokeFontTest, TheShippedFontsHoldThePrintableCharacters)
{
    const std::string resources = PRADELIX_TEST_DATA "/../../resources";
    EXPECT_EQ(LoadStrokeFonts(resources), 2);
    EXPECT_FALSE(Logged(".fnt("));
    for (const char* name : {"Stroke-Standard", "Stroke-Dimension"}) {
        ASSERT_TRUE(GetEnvironment().SelectStrokeFont(StringId(name))) << name;
        EXPECT_EQ(GetEnvironment().GetGlyph(' ')->Count, 0);
        for (int c = 33; c <= 126; ++c) {
            const tagSTROKECHAR* g = GetEnvironment().GetGlyph(c);
            ASSERT_NE(g, nullptr);
            EXPECT_GT(g->Count, 0) << name << " " << char(c);
            for (int v : g->Glyph) {
                EXPECT_LE(v >> 12, 15);
                EXPECT_LE((v >> 8) & 15, 8) << name << " " << char(c);  // inside the cell's advance
            }
        }
    }
    // "A" of the standard font: two legs from the apex (row 0) to the baseline (row 8).
    GetEnvironment().SelectStrokeFont(0);
    const tagSTROKECHAR* a = GetEnvironment().GetGlyph('A');
    ASSERT_GE(a->Count, 2);
    EXPECT_EQ(a->Glyph[0] >> 12, 0);
    EXPECT_EQ((a->Glyph[0] >> 4) & 15, 8);
}

}  // namespace
