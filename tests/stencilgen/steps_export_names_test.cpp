// Stepped-stencil export settings: the user's defaults, the file names made from them and the
// design file's "$StepExport" section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StepsFixture.h"
#include "appsvc/Options.h"
#include "layers/StepExport.h"

namespace {

// The tests follow export settings from the user's defaults through file naming to the section
// text and back. Defaults gives a fresh struct filled from the stored defaults, while Lines and
// ReadSection feed section text to the reader through a callback, one line at a time. File names
// depend on the settings, on the layers of the shared table and on the design's path. The fixture
// sets thicknesses to four decimals of a millimetre, with trailing zeros dropped, so 12700 appears
// as 0.127, 15240 as 0.1524 and 200000 as 2.
CStepExportSettings Defaults()
{
    CStepExportSettings s;
    LoadStepExportDefaults(s);
    return s;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a further newline, end is npos and the count wraps to a huge number, which
        // substr cuts to the rest of the text. A final newline adds no empty line: "a\nb\n" gives
        // two entries.
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

bool ReadSection(CStepExportSettings& s, const std::string& text)
{
    std::vector<std::string> lines = Lines(text);
    std::size_t next = 0;
    return ReadStepExportSection(s, [&](std::string& line) {
        // Returning false plays the end of the file, which is how a section without its $End is
        // tested. The text must start after the $StepExport line.
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    });
}

}  // namespace

class StepExportTest : public StepsTest {
protected:
    void SetUp() override
    {
        StepsTest::SetUp();
        GetDesignEnv().StencilThicknessUnits = 3;  // millimetres
        GetDesignEnv().StencilThicknessPrecision = 4;
    }
};

TEST_F(StepExportTest, DefaultsNameTheDesignsCutAndStepFiles)
{
    const CStepExportSettings s = Defaults();
    EXPECT_EQ(s.BaseName, "<Design Name>");
    EXPECT_EQ(s.BaseThickness, 12700);
    EXPECT_FALSE(s.ReadFromDesign);
    // The name is the design's title, T or B for the side, the suffix, the thickness and the
    // extension. The title is found behind either kind of slash.
    EXPECT_EQ(MakeStepFileName(s, *m_table, "/jobs/board.pxd", true, true, 12700), "boardT_Cut_0.127.gbr");
    EXPECT_EQ(MakeStepFileName(s, *m_table, "/jobs/board.pxd", true, false, 12700), "boardT_Step_0.127.gbr");
    EXPECT_EQ(MakeStepFileName(s, *m_table, "C:\\jobs\\board.pxd", false, true, 200000), "boardB_Cut_2.gbr");
    EXPECT_EQ(MakeOutlineFileName(s, *m_table, "/jobs/board.pxd", true, 0), "boardT_Weld_.gbr");
    EXPECT_EQ(MakeOutlineFileName(s, *m_table, "/jobs/board.pxd", false, 2), "boardB_Outside_.gbr");
    // Outline kinds 0 to 2 each have a suffix; an index outside them adds none, which leaves base
    // name, side and extension.
    EXPECT_EQ(MakeOutlineFileName(s, *m_table, "/jobs/board.pxd", false, 7), "boardB.gbr");
}

TEST_F(StepExportTest, TheBasePartFallsBackByPlaceholderAndLayer)
{
    // A base name is a placeholder or literal text, and each has its own fallback: "untitled"
    // without a path, "Layer" and a number for a nameless layer, "unknown" when the side has no
    // paste layer and "UnKnown" for an empty base name. The last two differ in case and the
    // comparison is exact.
    struct Case {
        const char* name;
        std::string base;
        std::string layerName;
        bool pasteTop;
        std::string designPath;
        std::string expected;
    } cases[] = {
        {"unsaved design", "<Design Name>", "", true, "", "untitledT_Cut_0.127.gbr"},
        {"layer without a name", "<Layer Name>", "", true, "/b.pxd", "Layer2T_Cut_0.127.gbr"},
        {"layer name's title", "<Layer Name>", "/data/paste_top.gbr", true, "/b.pxd", "paste_topT_Cut_0.127.gbr"},
        {"no paste layer of the side", "<Layer Name>", "", false, "/b.pxd", "unknownT_Cut_0.127.gbr"},
        {"empty base name", "", "", true, "/b.pxd", "UnKnownT_Cut_0.127.gbr"},
        {"literal base name", "job42", "", true, "/b.pxd", "job42T_Cut_0.127.gbr"},
        {"a path in the base name is no folder", "../../etc/x", "", true, "/b.pxd", "xT_Cut_0.127.gbr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStepExportSettings s = Defaults();
        s.BaseName = c.base;
        // Turning the layer into a drawing layer leaves the top side without paste. Type and name
        // are set in every round because the layer keeps them from one case to the next.
        Layer(kPasteTop)->Type = c.pasteTop ? LT_PASTE_TOP : LT_DRAWING;
        Layer(kPasteTop)->SetLyrName(c.layerName.c_str());
        EXPECT_EQ(MakeStepFileName(s, *m_table, c.designPath, true, true, 12700), c.expected);
    }
}

TEST_F(StepExportTest, TheSeventhLayerWithoutANameIsLayer7)
{
    Layer(kPasteTop)->Type = LT_DRAWING;
    Layer(6)->Type = LT_PASTE_TOP;
    CStepExportSettings s = Defaults();
    s.BaseName = "<Layer Name>";
    // The number is the layer's index plus one, so index 6 gives Layer7.
    EXPECT_EQ(MakeStepFileName(s, *m_table, "", true, false, 12700), "Layer7T_Step_0.127.gbr");
}

TEST_F(StepExportTest, SavedDefaultsKeepAPlaceholderBaseNameButNeverALiteralOne)
{
    CStepExportSettings s = Defaults();
    s.BaseName = "<Layer Name>";
    s.CutSuffix = "_C_";
    s.BaseThickness = 15240;
    ASSERT_TRUE(SaveStepExportDefaults(s));
    s.BaseName = "literal";
    // This save succeeds, but the literal base name is not stored, so the placeholder from the
    // first save is what comes back.
    ASSERT_TRUE(SaveStepExportDefaults(s));
    const CStepExportSettings again = Defaults();
    EXPECT_EQ(again.BaseName, "<Layer Name>");
    EXPECT_EQ(again.CutSuffix, "_C_");
    EXPECT_EQ(again.BaseThickness, 15240);
}

TEST_F(StepExportTest, ResetToDefaultsKeepsOutlineNamesAndSelections)
{
    CStepExportSettings s;
    s.TopOutlineNames[1] = "in.gbr";
    s.BottomOutlineSelected[2] = true;
    s.ReadFromDesign = true;
    // Loading into a filled struct overwrites the flag but leaves outline names and selections
    // alone, as those belong to the design and not to the defaults.
    LoadStepExportDefaults(s);
    EXPECT_EQ(s.TopOutlineNames[1], "in.gbr");
    EXPECT_TRUE(s.BottomOutlineSelected[2]);
    EXPECT_FALSE(s.ReadFromDesign);
}

TEST_F(StepExportTest, EmptyNamesAreFilledAndGivenOnesKept)
{
    CStepExportSettings s = Defaults();
    Steps() = {NewStepThickness(15240)};
    Steps()[0].BottomCutName = "mine.gbr";
    FillStepExportNames(s, *m_table, "/j/board.pxd");
    EXPECT_EQ(s.TopCutFileName, "boardT_Cut_0.127.gbr");
    EXPECT_EQ(Steps()[0].TopStepName, "boardT_Step_0.1524.gbr");
    EXPECT_EQ(Steps()[0].BottomCutName, "mine.gbr");
    EXPECT_EQ(s.BottomOutlineNames[1], "boardB_Inside_.gbr");
    s.BaseThickness = 200000;
    // Filling would keep the name, since it is no longer empty; refreshing makes it again from the
    // new thickness.
    RefreshStepExportNames(s, *m_table, "/j/board.pxd", true);
    EXPECT_EQ(s.TopCutFileName, "boardT_Cut_2.gbr");
}

TEST_F(StepExportTest, TheSectionIsWrittenInItsOrderAndReadsBackTheSame)
{
    CStepExportSettings s = Defaults();
    s.TopCutFileName = "top cut.gbr";
    s.SeparateCut = 1;
    s.BaseThickness = 15240;
    const std::string written = WriteStepExportSection(s);
    const std::vector<std::string> lines = Lines(written);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "$StepExport");
    EXPECT_EQ(lines[1], "\tBaseName\t<Design Name>");
    EXPECT_EQ(lines[9], "\tBotCutFileName\t");
    EXPECT_EQ(lines[10], "\tSeparateCut\t1");
    // Thickness is written in hex: 15240 is 3b88. An empty name still gets its line, with nothing
    // after the tab.
    EXPECT_EQ(lines[11], "\tThickness\t3b88");
    EXPECT_EQ(lines[18], "\tOutlineExtension\tgbr");
    EXPECT_EQ(lines.back(), "$End");
    CStepExportSettings read;
    // The reader starts behind the header, so the first line is cut off. Writing the result again
    // then compares every written key at once.
    ASSERT_TRUE(ReadSection(read, written.substr(written.find('\n') + 1)));
    EXPECT_TRUE(read.ReadFromDesign);
    EXPECT_EQ(WriteStepExportSection(read), written);
}

TEST_F(StepExportTest, SectionKeysOfOtherFormsAndBadValues)
{
    CStepExportSettings s = Defaults();
    // An unknown key is passed over without ending the section. "Suffix" sets both the cut suffix
    // and the cut extension, and a file name with a path is cut to its last part.
    ASSERT_TRUE(ReadSection(s, "\tSuffix\t_X_\n\tNoSuchKey\tvalue\n\tSeparateCut\tyes\n\tThickness\tzz\n"
                               "\tTopCutFileName\t../../x.gbr\n\tTop\t T2 \n\tTop\tT3\n$End\n"));
    EXPECT_EQ(s.CutSuffix, "_X_");
    EXPECT_EQ(s.CutExtension, "_X_");
    EXPECT_EQ(s.SeparateCut, 0);
    EXPECT_EQ(s.BaseThickness, 12700);  // no number: kept
    EXPECT_EQ(s.TopCutFileName, "x.gbr");
    EXPECT_EQ(s.TopText, "T3");  // the last of two
}

TEST_F(StepExportTest, ASectionThatEndsEarlyKeepsWhatItReadWithTheFlagClear)
{
    CStepExportSettings s = Defaults();
    // Values are stored as their lines are read, so a missing $End gives false but does not undo
    // them; ReadFromDesign is only set by a complete section.
    EXPECT_FALSE(ReadSection(s, "\tTop\tUP\n"));
    EXPECT_EQ(s.TopText, "UP");
    EXPECT_FALSE(s.ReadFromDesign);
}

TEST_F(StepExportTest, KeysAndValuesAreBoundedAt255)
{
    struct Case {
        std::size_t length;
        bool taken;
    } cases[] = {{255, true}, {256, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CStepExportSettings s = Defaults();
        ASSERT_TRUE(ReadSection(s, "\tBaseName\t" + std::string(c.length, 'n') + "\n$End\n"));
        EXPECT_EQ(s.BaseName == std::string(c.length, 'n'), c.taken);
        // A key that is too long costs only its own line: the Top line after it is still read.
        ASSERT_TRUE(ReadSection(s, "\t" + std::string(c.length, 'k') + "\tv\n\tTop\tU\n$End\n"));
        EXPECT_EQ(s.TopText, "U");
    }
}
