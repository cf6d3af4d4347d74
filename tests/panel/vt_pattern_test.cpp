// Vent and thieving pattern records and files: the kind names, each kind written and read back,
// the hatched record's lines and optional border, the dot's shape line, and the file header.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "panel/VTPattern.h"
#include "support/TempFolder.h"

namespace {

// Checks pattern records from hand-written text and through whole files. Text passes through a
// CPatternLineReader into a kind's Read, which fills the pattern or refuses the record, and Write
// appends the record to a string. SaveFile and LoadFile take the same patterns through a file that
// opens with an exact header. The file test loads into copies of the DefaultPatterns entries, so
// the shared defaults are not changed by a load.
TEST(VTPatternTest, KindNamesReadAndWrite)
{
    const struct {
        const char* text;
        int kind;
    } cases[] = {{"Dot", 1}, {"Hatched", 2}, {"Starburst", 3}, {"StarBurst", 3}, {"starburst", 0}, {"Solid", 4},
                 {"None", 0}, {"", 0}};
    // Matching is case-sensitive. Two spellings give 3, "Starburst" and "StarBurst", while
    // "starburst" falls to 0 like any unknown or empty text.
    for (const auto& c : cases)
        EXPECT_EQ(ParsePatternType(c.text), c.kind) << c.text;
    EXPECT_STREQ(PatternTypeName(3), "Starburst");
    EXPECT_STREQ(PatternTypeName(0), "None");
    EXPECT_STREQ(PatternTypeName(9), "None");
    CVTPatternStarBurst star;
    CPatternLineReader in("Type\tStarBurst\nNumber\t8\nSize\t100\nAngle\t15\nPolarity\tNeg\n");
    ASSERT_TRUE(star.Read(in, nullptr));
    EXPECT_EQ(star.number, 8);
    // The record's lengths are hexadecimal: "100" becomes 0x100, which is 256. The 8 in Number
    // reads the same in either base, so that check does not tell the two apart.
    EXPECT_EQ(star.width, 0x100);
    EXPECT_FALSE(star.positive);
    std::string out;
    star.Write(out);
    // Position 0 means the Type line opens the output. The record was read as "StarBurst" but is
    // written as "Starburst", so the accepted variant is not carried through a save.
    EXPECT_EQ(out.find("\t\t\t\tType\tStarburst\n"), 0u) << out;
}

TEST(VTPatternTest, TheDotsPitchesAddTheSizeWhenMeasuredToEdges)
{
    CVTPatternDot dot;
    EXPECT_EQ(dot.size, 127000);
    EXPECT_EQ(dot.ColumnPitch(), 254000);
    dot.measureToEdge = true;
    // The default spacing of 254000 is the whole pitch between centres. Measured to edges it is
    // only the gap, so the dot's size is added: 254000 + 127000 = 381000.
    EXPECT_EQ(dot.ColumnPitch(), 381000);
    EXPECT_EQ(dot.RowPitch(), 381000);
}

TEST(VTPatternTest, EveryKindReadsBackFromItsFileEqual)
{
    pxtest::TempFolder folder{"patterns"};
    CApertureList apertures(false);
    CVTPatternDot dot;
    dot.shape = 14;
    dot.shapeName = "vent";
    dot.size = 50000;
    dot.row2Offset = -5;  // written as its two's complement
    dot.positive = false;
    CVTPatternHatched hatched;
    hatched.SetHatchLine(1, false, 1000, 2000, 30.5);
    hatched.border = 700;
    CVTPatternStarBurst star;
    star.angle = 7.25;
    CVTPatternSolid solid;
    // The value is lost on saving, so the copy read back may differ in this field. The comparison
    // below still holds because it compares written text, not members.
    solid.positive = false;  // a solid fill has no polarity line
    const CVTPattern* patterns[] = {&dot, &hatched, &star, &solid};
    for (const CVTPattern* p : patterns) {
        SCOPED_TRACE(PatternTypeName(p->GetType()));
        const std::string path = folder / (std::string(PatternTypeName(p->GetType())) + ".pat");
        ASSERT_TRUE(p->SaveFile(path));
        // Kinds run from 1 to 4 and the list from 0, hence the minus one. Loading goes into a copy
        // because LoadFile overwrites the pattern it is called on.
        std::unique_ptr<CVTPattern> back = DefaultPatterns()[static_cast<size_t>(p->GetType() - 1)]->Copy();
        ASSERT_TRUE(back->LoadFile(path, &apertures));
        std::string a, b;
        p->Write(a);
        back->Write(b);
        EXPECT_EQ(a, b);
        // Another kind does not take the file.
        std::unique_ptr<CVTPattern> other = DefaultPatterns()[static_cast<size_t>(p->GetType() % 4)]->Copy();
        EXPECT_FALSE(other->LoadFile(path, &apertures));
    }
    const auto* readDot = &dot;
    EXPECT_EQ(readDot->GetShapeName(), "vent");
    // The header must be exact.
    const std::string lower = folder / "lower.pat";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // LoadFile opens it.
    std::ofstream(lower) << "brindlex pattern file: version 1.0\n\t\t\t\tType\tSolid\n";
    CVTPatternSolid s;
    EXPECT_FALSE(s.LoadFile(lower, &apertures));
    EXPECT_FALSE(s.LoadFile(folder / "missing.pat", &apertures));
}

TEST(VTPatternTest, AHatchedRecordNeedsThreeLinesAndMayLeaveOutItsBorder)
{
    // The slots come in the order 2, 0, 1 on purpose: the first number of a Line chooses the slot,
    // not the line's position.
    const std::string lines = "Type\tHatched\nLine\t2, 1, 10, 20, 90\nLine\t0, 0, 11, 21, 0\nLine\t1, 1, 12, 22, 45\n";
    CVTPatternHatched h;
    h.border = 5;
    CPatternLineReader in(lines + "Polarity\tpos\nNext\tline\n");
    ASSERT_TRUE(h.Read(in, nullptr));
    EXPECT_EQ(h.lines[0].width, 0x11);
    EXPECT_FALSE(h.lines[0].enabled);
    EXPECT_EQ(h.lines[2].spacing, 0x20);
    EXPECT_FALSE(h.positive);  // only "Pos" is positive
    // With no Border line the reader leaves the member alone, so the 5 set before the read
    // remains. To learn that the border is missing, Read has to take one line too many, which it
    // then hands back.
    EXPECT_EQ(h.border, 5);
    std::string next;
    ASSERT_TRUE(in.ReadLine(next));
    EXPECT_EQ(next, "Next\tline");  // given back to the caller
    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"two lines", "Type\tHatched\nLine\t0, 1, 1, 1, 0\nLine\t1, 1, 1, 1, 0\nPolarity\tPos\nBorder\t0\n"},
        {"an index of no slot", "Type\tHatched\nLine\t3, 1, 1, 1, 0\nLine\t1, 1, 1, 1, 0\nLine\t2, 1, 1, 1, 0\nPolarity\tPos\n"},
        {"no line after the polarity", lines + "Polarity\tPos\n"},
        {"a border without a value", lines + "Polarity\tPos\nBorder\n"},
        {"an angle that is no number", "Type\tHatched\nLine\t0, 1, 1, 1, nan\n"},
        {"another kind", "Type\tDot\n"},
    };
    // Each case gets a new pattern and reader, so neither values nor the read position carry over
    // from an earlier refusal.
    for (const auto& r : refused) {
        CVTPatternHatched x;
        CPatternLineReader rin(r.text);
        EXPECT_FALSE(x.Read(rin, nullptr)) << r.name;
    }
}

TEST(VTPatternTest, TheDotsShapeLineSetsACustomNameOnlyForCustoms)
{
    CApertureList apertures(false);
    CVTPatternDot d;
    d.shapeName = "kept";
    CPatternLineReader in("Type\tDot\nShape\tRound, \"other\"\nSize\t10\nOffsets\t1, 2, 3, 4\nMeasureToEdge\tyes\nPolarity\tPos\n");
    ASSERT_TRUE(d.Read(in, &apertures));
    EXPECT_EQ(d.shape, 0);
    EXPECT_EQ(d.shapeName, "kept");
    EXPECT_FALSE(d.measureToEdge);  // only "Yes"
    // The fourth number of Offsets is the row spacing. All four are required, as the three-number
    // record at the end shows.
    EXPECT_EQ(d.rowSpacing, 4);
    CPatternLineReader custom("Type\tDot\nShape\tCustom, \"vent\"\nSize\t10\nOffsets\t1, 2, 3, 4\nMeasureToEdge\tYes\nPolarity\tPos\n");
    // The same pattern is read a second time, so the name "kept" from before is now replaced. The
    // test adds no aperture called "vent" to the list, and the record is accepted all the same.
    ASSERT_TRUE(d.Read(custom, &apertures));
    EXPECT_EQ(d.shape, 14);
    EXPECT_EQ(d.shapeName, "vent");
    CPatternLineReader three("Type\tDot\nShape\tRound, \"\"\nSize\t10\nOffsets\t1, 2, 3\n");
    EXPECT_FALSE(d.Read(three, &apertures));
}

}  // namespace
