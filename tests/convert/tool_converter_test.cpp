// The tool-converter model: fields, matching of sample lines, the written description and its
// reading back, and the refusals of descriptions that are not basic.
#include <gtest/gtest.h>

#include <string>

#include "io/convert/ToolConverter.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ToolConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m.sampleFileName = "drill.tl";
        m.AddLineFormat();
        m.InsertColumn(2, kToolColPlated);
    }
    pxtest::TempFolder m_folder{"tool-converter"};
    CToolConverterDialog m;
};

TEST_F(ToolConverterTest, FieldsUnderEachDelimiter)
{
    m.SetSampleLines({"  T1  0.5\tY ", "1,,0.5", ",a,", ""});
    std::string f;
    EXPECT_EQ(m.CountFields(0), 3);
    ASSERT_TRUE(m.GetField(0, 2, f));
    EXPECT_EQ(f, "Y");
    EXPECT_EQ(m.CountFields(3), 0);
    m.delimiter = 1;
    EXPECT_EQ(m.CountFields(1), 3);
    ASSERT_TRUE(m.GetField(1, 1, f));
    EXPECT_EQ(f, "");
    EXPECT_EQ(m.CountFields(2), 3);
    m.delimiter = 2;
    m.otherDelimiter = "";
    EXPECT_EQ(m.CountFields(1), 1);
}

TEST_F(ToolConverterTest, MatchedToolsAndTheWrittenDescription)
{
    m.SetSampleLines({"TOOLS", "T1 0.8 Y", "T2 .5 N", "T3 1.0 X", "T4 T5 Y", "T5 -1 Y"});
    m.initialLines = 1;
    m.MatchSampleLines();
    ASSERT_EQ(m.tools.size(), 3u);
    EXPECT_EQ(m.tools[0].texts[0], "1");
    EXPECT_EQ(m.tools[0].texts[11], "Plated");
    EXPECT_EQ(m.tools[1].texts[11], "Unplated");
    EXPECT_EQ(m.tools[2].texts[11], "Both");  // X is in no group: the empty value's group
    EXPECT_FALSE(m.lines[4].matched);
    EXPECT_FALSE(m.lines[5].matched);
    EXPECT_EQ(m.lines[1].colour, kToolLineCurrent);
    EXPECT_TRUE(m.tPrefix);
    const std::string text = m.ConverterText(m_folder / "mine.acr");
    EXPECT_NE(text.find("FORMAT_PTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+Y\n"), std::string::npos) << text;
    EXPECT_NE(text.find("FORMAT_NPTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+N\n"), std::string::npos);
    EXPECT_NE(text.find("FORMAT_ROUND:[\t ]*T$dcode[\t ]+$xsize\n"), std::string::npos);
    EXPECT_NE(
        text.find("NAME mine.acr\nVERSION 1.0\nEXTENSION tl\n\nCUSTOM $$NO\n\nDEFAULT_UNITS $$INCH\n\nHEADER 1\n"),
        std::string::npos);
}

// Written under each delimiter, the description reads back with its plated values.
TEST_F(ToolConverterTest, DescriptionsReadBack)
{
    struct Row {
        int delimiter;
        const char* other;
        std::vector<std::string> sample;
    };
    const Row rows[] = {
        {0, "", {"T1 0.8 Y", "T2 0.5 N"}}, {1, "", {"T1,0.8,Y", "T2,0.5,N"}}, {2, ";", {"T1;0.8;Y", "T2;0.5;N"}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.delimiter);
        m.delimiter = r.delimiter;
        m.otherDelimiter = r.other;
        m.units = 3;
        m.SetSampleLines(r.sample);
        m.MatchSampleLines();
        const std::string path = m_folder / "tools.acr";
        ASSERT_TRUE(m.WriteConverter(path));
        CToolConverterDialog back;
        ASSERT_EQ(back.LoadConverter(path), "");
        EXPECT_EQ(back.delimiter, r.delimiter);
        EXPECT_EQ(back.otherDelimiter, r.other);
        EXPECT_EQ(back.units, 3);
        ASSERT_EQ(back.formats.size(), 1u);
        ASSERT_EQ(back.formats[0].columns.size(), 3u);
        EXPECT_EQ(back.formats[0].columns[2]->kind, kToolColPlated);
        ASSERT_EQ(back.formats[0].groups.size(), 2u);
        EXPECT_EQ(back.formats[0].groups[0].values, (CUniqueStringArray{{"Y"}}));
        EXPECT_EQ(back.formats[0].groups[1].values, (CUniqueStringArray{{"N"}}));
        EXPECT_TRUE(CanEditToolConverter(path));
    }
    // Two statements of the same columns under FORMAT_PTH: one group holding both values.
    CToolConverterDialog two;
    ASSERT_EQ(two.LoadConverterText("FORMAT_PTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+Y\n"
                                    "FORMAT_PTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+P\n"),
              "");
    ASSERT_EQ(two.formats.size(), 1u);
    EXPECT_EQ(two.formats[0].groups[0].values, (CUniqueStringArray{{"Y", "P"}}));
    // No group holds the empty value: a line whose plated text is in none stays unmatched.
    two.SetSampleLines({"T1 0.5 X", "T2 0.5 P"});
    two.MatchSampleLines();
    ASSERT_EQ(two.tools.size(), 1u);
    EXPECT_EQ(two.tools[0].texts[0], "2");
}

TEST_F(ToolConverterTest, Refusals)
{
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"FORMAT_PTH:[0-9]*T$dcode[\t ]+$xsize\n", kNotBasicConverter},
        {"FORMAT_PTH:\n", "Invalid tool converter file format"},
        {"FORMAT_PTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+Y[\t ]+Z\n", kNotBasicConverter},
        {"FORMAT_PTH:$dcode,$xsize\nFORMAT_NPTH:$dcode;$xsize\n", kNotBasicConverter},
        {"# nothing\n", kNotBasicConverter},
        {"FORMAT_PTH:[\t *$dcode\n", kNotBasicConverter},
        // A statement of delimiters only, a word as the delimiter: nothing that writes back.
        {"FORMAT_ROUND:,\n", kNotBasicConverter},
        {"FORMAT_ROUND:T$dcode,\n", kNotBasicConverter},
        {"FORMAT_PTH:T$dcodeXX$xsizeXXY\n", kNotBasicConverter},
        {"FORMAT_PTH:T$dcode;$xsize; ;Y\n", kNotBasicConverter},
        // A plated word that is one delimiter character reads back as the delimiter.
        {"FORMAT_ROUND:%$dcode,,,\n", kNotBasicConverter},
    };
    for (const auto& r : rows) {
        CToolConverterDialog d;
        EXPECT_EQ(d.LoadConverterText(r.text), r.message) << r.text;
    }
    CToolConverterDialog d;
    EXPECT_EQ(d.LoadConverter(m_folder / "none.acr"),
              "Could not open converter file '" + (m_folder / "none.acr") + "'");
    EXPECT_FALSE(CanEditToolConverter(""));
}

}  // namespace
