// The aperture converter editor: matching by example, the menus, the tabs and the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApConverterEditor.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support.h"

namespace {

// Gives each test an empty converter list and an existing converter folder. A test gets its dialog
// from Opened, or constructs it directly when it needs no sample.
class ApConverterEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetApplicationFolder(m_folder / "app");
        SetApplicationDataFolder(m_folder / "data");
        std::filesystem::create_directories(m_folder / "app");
        std::filesystem::create_directories(Converters());
        Options().apConverters.clear();
    }
    void TearDown() override
    {
        Options().apConverters.clear();
        SetApplicationFolder("");
        SetApplicationDataFolder("");
        ResetSession();
    }
    std::string Converters() const { return m_folder / "data/ApConv"; }
    // Every call writes the same file, so a second sample in one test replaces the first.
    std::string Sample(const std::string& text)
    {
        const std::string path = m_folder / "sample.rep";
        acrtest::WriteFile(path, text);
        return path;
    }
    // Open has already matched the sample when this returns, so tests can read the converted rows
    // at once. The 400 is the width that the last column is extended by.
    CApertureConverterDialog Opened(const std::string& text)
    {
        CApertureConverterDialog d(Sample(text), "");
        d.Open(400);
        return d;
    }

    pxtest::TempFolder m_folder{"ap-converter-editor"};
};

// "10" is accepted while no prefix is known, "D12" teaches the prefix, and "13" is then refused:
// two matches.
TEST_F(ApConverterEditorTest, LearnsTheDPrefixThenRefusesBareNumbers)
{
    CApertureConverterDialog d = Opened("10 ROUND 0.010 0.010 0\nD12 SQUARE 0.020 0.020 0\n13 ROUND 0.030 0.030 0\n");
    ASSERT_EQ(d.converted.size(), 2u);
    EXPECT_EQ(d.converted[0][0], "10");
    EXPECT_EQ(d.converted[1][0], "12");
    EXPECT_EQ(d.converted[1][1], "Square");
    EXPECT_TRUE(d.formats[0].dPrefix);
    EXPECT_EQ(d.lines[2].colour, kApLineBlack);
    EXPECT_EQ(d.MatchedLabel(), "Matched Apertures:  2");
    // The learnt prefix stays through later matches.
    d.Match();
    // The second pass starts with the prefix known, so "10" is refused as well and D12 alone
    // remains.
    ASSERT_EQ(d.converted.size(), 1u);
    EXPECT_EQ(d.converted[0][0], "12");
    EXPECT_EQ(d.lines[1].colour, kApLineCurrent);
}

TEST_F(ApConverterEditorTest, FieldsFollowTheDelimiterSetting)
{
    // Delimiter 0 takes a run of blanks and tabs as one separator and ignores those at the ends.
    // Delimiters 1 and 2 count empty fields: "D10,,ROUND" gives 3 and "a;b;c;" gives 4. An empty
    // line therefore has no field under 0 but one under 1. Delimiter 2 without a character leaves
    // the line whole, as one field.
    const struct {
        int delimiter;
        const char* other;
        const char* line;
        int fields;
    } cases[] = {
        {0, "", "  D10\tROUND  1 ", 3}, {0, "", "   ", 0},         {1, "", "D10,,ROUND", 3},
        {2, ";", "a;b;c;", 4},           {2, "", "D10 ROUND 1", 1}, {1, "", "", 1},
    };
    for (const auto& c : cases) {
        CApertureConverterDialog d({}, "");
        d.settings.delimiter = c.delimiter;
        d.settings.otherDelimiter = c.other;
        EXPECT_EQ(d.CountFields(c.line), c.fields) << c.line;
    }
}

TEST_F(ApConverterEditorTest, ShapeNamesMatchExactlyUntilMapped)
{
    CApertureConverterDialog d = Opened("D10 Round 0.010 0.010 0\n");
    // The names known at the start are matched with their case: "ROUND" in other samples converts,
    // "Round" here does not.
    EXPECT_TRUE(d.converted.empty());
    // Eight units per character, following the sample: "D10 " takes 4 characters, "Round " 6, each
    // size 6 and the rotation 1. ShapeTextAt cuts the line by these widths, so they must fit the
    // text.
    d.columnWidths = {4 * 8, 6 * 8, 6 * 8, 6 * 8, 8};
    const std::string text = d.ShapeTextAt(0, 1);
    ASSERT_EQ(text, "Round");
    const auto menu = d.ShapeMenu(text);
    ASSERT_EQ(menu.size(), 10u);
    EXPECT_FALSE(menu[0].checked);
    // Mapping matches again by itself, so the line converts without a call to Match.
    d.MapShapeName(text, 0);
    ASSERT_EQ(d.converted.size(), 1u);
    EXPECT_EQ(d.converted[0][1], "Round");
    EXPECT_EQ(d.formats[0].shapes[0].names[0], "Round");
    EXPECT_TRUE(d.ShapeMenu(text)[0].checked);
    // Mapping it to another shape takes it from the first.
    d.MapShapeName(text, 2);
    // A name belongs to one shape at a time; otherwise the same line could be read as two shapes.
    EXPECT_EQ(d.formats[0].shapes[0].names.Find("Round"), -1);
    EXPECT_EQ(d.converted[0][1], "Square");
    // Not a Shape column: no text.
    EXPECT_EQ(d.ShapeTextAt(0, 0), "");
}

TEST_F(ApConverterEditorTest, AnEarlierFormatKeepsItsLines)
{
    CApertureConverterDialog d = Opened("D10 ROUND 1 1 0\n");
    d.AddFormat();
    EXPECT_EQ(d.tabs, (std::vector<std::string>{"Format 1", "Format 2"}));
    // Format 2 is now current. The line still converts, but through Format 1, so it gets the
    // colour for other formats and Format 1 alone counts as used.
    d.ChangeTab(1, 400);
    ASSERT_EQ(d.converted.size(), 1u);
    EXPECT_EQ(d.lines[0].colour, kApLineOther);
    EXPECT_TRUE(d.formats[0].used);
    EXPECT_FALSE(d.formats[1].used);
    // The remaining tab is numbered anew, from "Format 2" to "Format 1", and the current index
    // moves from 1 to 0 with it.
    d.DeleteFormat(0);
    EXPECT_EQ(d.tabs, (std::vector<std::string>{"Format 1"}));
    EXPECT_EQ(d.current, 0);
    d.DeleteFormat(0);  // the last one stays
    EXPECT_EQ(d.formats.size(), 1u);
}

TEST_F(ApConverterEditorTest, ColumnMenuOffersMissingKindsAndSkipAlways)
{
    CApertureConverterDialog d = Opened("D10 ROUND 1 1 0\n");
    // The menu depends on the columns present, so it is fetched anew for each comparison.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& m : d.ColumnMenu())
            out.push_back(m.text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"Add Skip Column", "Delete Column"}));
    // Column 1 is Shape. Without it no line converts, and the menu offers the kind again.
    d.RunColumnCommand(CApertureConverterDialog::kDeleteColumnCommand, 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Add Shape Column", "Add Skip Column", "Delete Column"}));
    EXPECT_TRUE(d.converted.empty());
    // The command number is the base plus the column kind. Column 0 inserts in front of the first
    // column, and -1, a click beside the columns, appends at the end.
    d.RunColumnCommand(CApertureConverterDialog::kAddColumnCommand + kApColSkip, 0);
    d.RunColumnCommand(CApertureConverterDialog::kAddColumnCommand + kApColSkip, -1);
    EXPECT_EQ(d.ColumnTitles(), (std::vector<std::string>{"Skip", "D-code", "X Size", "Y Size", "Rotation", "Skip"}));
    // An added column has no text to measure and gets the fixed width 50.
    EXPECT_EQ(d.columnWidths.front(), 50);
    d.RunColumnCommand(CApertureConverterDialog::kDeleteColumnCommand, -1);  // outside every column
    EXPECT_EQ(d.ColumnTitles().size(), 6u);
}

TEST_F(ApConverterEditorTest, WidthsComeFromTheFirstLineAndSlicesFollowThem)
{
    CApertureConverterDialog d = Opened("D10  ROUND 1 1 0\n");
    // Each width is the field with its following blanks, times 8: "D10  " is 5 characters, so 40.
    // The last column takes its one character plus the 400 passed to Open.
    EXPECT_EQ(d.columnWidths, (std::vector<int>{5 * 8, 6 * 8, 2 * 8, 2 * 8, 8 + 400}));
    EXPECT_EQ(d.RowSlices(0), (std::vector<std::string>{"D10  ", "ROUND ", "1 ", "1 ", "0"}));
    // A drag puts the Shape column first.
    d.SyncColumnOrder({1, 0, 2, 3, 4});
    EXPECT_EQ(d.ColumnTitles()[0], "Shape");
    // The width moves with its column: Shape brings its 48 to the front.
    EXPECT_EQ(d.columnWidths[0], 6 * 8);
}

TEST_F(ApConverterEditorTest, SampleLinesAreCutAndCleaned)
{
    // The 600 characters are cut into pieces of 498 and 102. The line end is removed, the tab
    // becomes a blank and the trailing blanks go, which leaves "a b".
    const std::string path = Sample(std::string(600, 'x') + "\r\na\tb  \n");
    const auto lines = ReadSamplePieces(path, CApertureConverterDialog::kSamplePiece);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 498u);
    EXPECT_EQ(lines[1].size(), 102u);
    EXPECT_EQ(lines[2], "a b");
    // A file that can't be read, or no path at all, gives no lines and no exception.
    EXPECT_TRUE(ReadSamplePieces(m_folder / "none.rep", 498).empty());
    EXPECT_TRUE(ReadSamplePieces("", 498).empty());
}

TEST_F(ApConverterEditorTest, MicronsSaveAndReopenWithTheirSettings)
{
    CApertureConverterDialog d = Opened("# list\nD10 ROUND 10 10 0\nD11 SQUARE 20 20 0\n");
    // These fields are set directly, so nothing is recalculated until Match runs. The comment sign
    // takes out the "# list" line now that no initial lines are skipped.
    d.settings.units = 3;
    d.settings.initialLines = 0;
    d.settings.comment = "#";
    d.Match();
    const std::string path = Converters() + "/micron.acr";
    ASSERT_EQ(d.Save(path), "");
    // Unit 3 is written as the $$MICRON directive, and reopening has to turn it back into 3.
    EXPECT_NE(acrtest::ReadFile(path).find("$$MICRON"), std::string::npos);
    EXPECT_EQ(d.savedFileName, "micron.acr");
    ASSERT_EQ(ApConverterList().size(), 1u);
    // Saving registers the converter under its file name with count 1, and savedListIndex points
    // to that entry.
    EXPECT_EQ(ApConverterList()[0].name, "micron.acr");
    EXPECT_EQ(ApConverterList()[0].number, 1);
    EXPECT_EQ(d.savedListIndex, 0);
    EXPECT_TRUE(IsConverterEditable("micron.acr"));

    // Without a sample, everything checked below comes from the saved description: units, comment
    // sign, formats and the learnt D prefix. The tab is called "Aperture Format 1" here, not
    // "Format 1" as for a new converter.
    CApertureConverterDialog again({}, "micron.acr");
    again.Open(400);
    EXPECT_EQ(again.Caption(), "Edit Aperture File Converter");
    EXPECT_EQ(again.settings.units, 3);
    EXPECT_EQ(again.settings.comment, "#");
    EXPECT_EQ(again.tabs, (std::vector<std::string>{"Aperture Format 1"}));
    ASSERT_EQ(again.formats.size(), 1u);
    EXPECT_TRUE(again.formats[0].dPrefix);
}

TEST_F(ApConverterEditorTest, AFailedWriteIsReportedAndTheListStays)
{
    Options().apConverters = {{"Old 1", "old.acr", 3}};
    CApertureConverterDialog d = Opened("D10 ROUND 1 1 0\n");
    // The folder does not exist, so the write fails. Registration must come after a successful
    // write, or the list would name a file that is not there.
    const std::string message = d.Save(m_folder / "no-such-folder/new.acr");
    EXPECT_NE(message.find("Could not write converter file"), std::string::npos);
    ASSERT_EQ(Options().apConverters.size(), 1u);
    EXPECT_EQ(Options().apConverters[0].file, "old.acr");
    EXPECT_EQ(d.savedFileName, "");
}

TEST_F(ApConverterEditorTest, RegisteringReplacesItsEntryOrAppendsWhileThereIsRoom)
{
    std::vector<ApConverterEntry> list = {{"a.acr", "a.acr", 5}, {"B 1", "b.acr", 2}};
    // Higher counts come first: "B 1" has 2 and the replaced a.acr has 1, so a.acr lands at index
    // 1. c.acr also gets 1 and follows it at index 2.
    EXPECT_EQ(RegisterApConverter(list, "a.acr"), 1);  // replaced: count 1, sorted behind "B 1"
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(RegisterApConverter(list, "c.acr"), 2);
    std::vector<ApConverterEntry> full;
    for (size_t i = 0; i < kMaxApConverters; ++i)
        full.push_back({"n" + std::to_string(i), "f" + std::to_string(i), 9});
    const auto before = full.size();
    // No entry has the file new.acr and the list is at its limit, so the result is -1 and no older
    // entry is pushed out.
    EXPECT_EQ(RegisterApConverter(full, "new.acr"), -1);
    EXPECT_EQ(full.size(), before);
}

TEST_F(ApConverterEditorTest, ADescriptionThatDoesNotReadFailsTheConstruction)
{
    acrtest::WriteFile(Converters() + "/odd.acr", "NAME odd\nFORMAT_ROUND:$dcode[abc]$xsize\n");
    // The constructor throws, so no half-read dialog can exist. A missing file raises the same
    // exception as an unreadable description.
    EXPECT_THROW(CApertureConverterDialog({}, "odd.acr"), CConverterFormatError);
    EXPECT_THROW(CApertureConverterDialog({}, "missing.acr"), CConverterFormatError);
    // IsConverterEditable answers the same question without throwing, also for an empty name.
    EXPECT_FALSE(IsConverterEditable("odd.acr"));
    EXPECT_FALSE(IsConverterEditable(""));
}

TEST_F(ApConverterEditorTest, OtherWithoutACharacterMatchesNothingAndSavesNoFormat)
{
    CApertureConverterDialog d = Opened("D10 ROUND 1 1 0\n");
    d.settings.delimiter = 2;
    // Opened matched under the previous delimiter, so the result has to be renewed. Each line is
    // now a single field and can't fill the five columns.
    d.Match();
    EXPECT_TRUE(d.converted.empty());
    const std::string path = Converters() + "/other.acr";
    // A save without a usable format still succeeds; the file just has no FORMAT_ line.
    ASSERT_EQ(d.Save(path), "");
    EXPECT_EQ(acrtest::ReadFile(path).find("FORMAT_"), std::string::npos);
}

}  // namespace
