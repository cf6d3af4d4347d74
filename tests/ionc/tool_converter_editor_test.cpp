// The tool-converter editor: tabs, the sample cut into pieces, the menus and the save that
// registers the converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/Session.h"
#include "io/nc/ToolConverterEditor.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives CToolConverterEditor without a window: a test opens it on a sample file, a converter
// file, both or neither, sends the commands behind menus and drags, and reads back tabs, columns,
// matched rows and the saved entry. Open comes before those commands. Save and the checks share
// the global ToolListConverters(), so the list is emptied before and after each test. A last test
// feeds converter texts straight to ToolConverterDisplayText.
class ToolConverterEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        ToolListConverters().clear();
    }
    void TearDown() override
    {
        ToolListConverters().clear();
        ResetSession();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder / name;
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is handed out. Binary mode keeps tabs and line ends as the test wrote
        // them.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::vector<std::string> Texts(const std::vector<tagEDITORMENUITEM>& menu)
    {
        std::vector<std::string> out;
        for (const auto& m : menu)
            out.push_back(m.text);
        return out;
    }
    pxtest::TempFolder m_folder{"tool-converter-editor"};
};

TEST_F(ToolConverterEditorTest, TabsOfReadFormatsThenAnAddedOne)
{
    const std::string sample = Write("drill.tl", "T1 0.8 Y\nT2 0.5 N\n");
    CToolConverterEditor first(sample, "");
    first.Open(600);
    EXPECT_EQ(first.Caption(), "Create Tool List Converter");
    EXPECT_EQ(first.Tabs(), (std::vector<std::string>{"Format 1"}));
    const std::string path = Write("three.acr", "NAME three\nVERSION 1.0\n"
                                                "FORMAT_PTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+Y\n"
                                                "FORMAT_PTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+$feed[\t ]+Y\n"
                                                "FORMAT_PTH:[\t ]*T$dcode[\t ]+$xsize[\t ]+$rpm[\t ]+$feed[\t ]+Y\n");
    CToolConverterEditor again(sample, path);
    again.Open(600);
    EXPECT_EQ(again.Caption(), "Edit Tool File Converter");
    // Each of the three FORMAT_PTH lines gives a tab. Formats read from a file are titled "Tool
    // Format n"; one added by hand is "Format n" and counts on from them, here "Format 4".
    const int n = static_cast<int>(again.Tabs().size());
    ASSERT_EQ(n, 3);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(again.Tabs()[i], "Tool Format " + std::to_string(i + 1));
    again.AddFormat();
    EXPECT_EQ(again.Tabs().back(), "Format " + std::to_string(n + 1));
}

TEST_F(ToolConverterEditorTest, ALongSampleLineBecomesTwoPieces)
{
    CToolConverterEditor d(Write("long.tl", std::string(120, 'a') + "\n"), "");
    d.Open(600);
    ASSERT_EQ(d.LineCount(), 2);
    // 98 + 22 = 120, so the cut loses no character of the line.
    EXPECT_EQ(d.LineText(0).size(), 98u);
    EXPECT_EQ(d.LineText(1).size(), 22u);
    // A sample that does not exist gives an editor without lines; neither the constructor nor Open
    // fails on it.
    CToolConverterEditor none(m_folder / "missing.tl", "");
    none.Open(600);
    EXPECT_EQ(none.LineCount(), 0);
}

TEST_F(ToolConverterEditorTest, DeletingTheFirstOfThreeKeepsTheNumbering)
{
    CToolConverterEditor d("", "");
    d.Open(600);
    d.AddFormat();
    d.AddFormat();
    // A new format starts with two columns, so the one left over here tells this format from the
    // others after the tabs are renumbered.
    d.model.formats[1].columns.pop_back();  // marks the second format
    d.DeleteFormat(0);
    EXPECT_EQ(d.Tabs(), (std::vector<std::string>{"Format 1", "Format 2"}));
    EXPECT_EQ(d.model.formats[0].columns.size(), 1u);
    EXPECT_EQ(d.Current(), 0);
    d.DeleteFormat(5);  // outside every tab
    // Two formats are left at this point: this call takes one away and the next is refused, so a
    // converter keeps at least one format.
    d.DeleteFormat(0);
    d.DeleteFormat(0);  // the last one stays
    EXPECT_EQ(d.model.formats.size(), 1u);
}

TEST_F(ToolConverterEditorTest, ColumnMenuLeavesOutKindsTheFormatHas)
{
    CToolConverterEditor d("", "");
    d.Open(600);
    // The command is the column kind plus one. The second argument is the column to insert in
    // front of, and -1 appends: Feed lands at the end, Depth Offset at 0 in front of Tool Number.
    d.RunColumnCommand(kToolColFeed + 1, -1);
    d.RunColumnCommand(kToolColDepth + 1, 0);
    const auto texts = Texts(d.ColumnMenu());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Add Feed Column"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Add Depth Offset Column"), 0);
    EXPECT_EQ(texts.back(), "Delete Column");
    EXPECT_EQ(d.ColumnTitles(), (std::vector<std::string>{"Depth Offset", "Tool Number", "Size", "Feed"}));
    // Skip may occur more than once, unlike Feed and Depth Offset: the two added here take the
    // format from four columns to six.
    d.RunColumnCommand(kToolColSkip + 1, -1);
    d.RunColumnCommand(kToolColSkip + 1, -1);
    EXPECT_EQ(d.ColumnTitles().size(), 6u);
    // A drag of Size in front of Tool Number.
    d.SyncColumnOrder({0, 2, 1, 3, 4, 5});
    EXPECT_EQ(d.ColumnTitles()[1], "Size");
}

TEST_F(ToolConverterEditorTest, MovingAPlatedValueToAnotherGroup)
{
    CToolConverterEditor d(Write("p.tl", "T1 0.8 Y\n"), "");
    d.Open(600);
    d.RunColumnCommand(kToolColPlated + 1, -1);
    // At 8 units a character the sample "T1 0.8 Y" is cut after 3 characters and after 4 more, so
    // column 2 holds just the "Y". Other widths would give the Plated column another value.
    d.ColumnWidths() = {3 * 8, 4 * 8, 8 + 400};
    const auto menu = d.CellMenu(0, 2);
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"Plated", "Unplated", "Both"}));
    EXPECT_TRUE(menu[0].checked);
    // Entry 1 of the cell menu is "Unplated": the value leaves group 0 for group 1, and the sample
    // row is matched anew with the changed groups.
    d.RunCellCommand(0, 2, 1);
    EXPECT_EQ(d.model.formats[0].groups[1].values[0], "Y");
    EXPECT_EQ(d.model.formats[0].groups[0].values.Find("Y"), -1);
    ASSERT_EQ(d.MatchedRows().size(), 1u);
    EXPECT_EQ(d.MatchedRows()[0][11], "Unplated");
    EXPECT_EQ(d.MatchedLabel(), "Matched Tools:  1");
    EXPECT_TRUE(d.CellMenu(0, 0).empty());  // not a Plated column
}

TEST_F(ToolConverterEditorTest, SavingRegistersAndAFailedWriteChangesNothing)
{
    ToolListConverters() = {{"Drill 1.0", "saved.acr"}};
    CToolConverterEditor d(Write("s.tl", "T1 0.8\n"), "");
    d.Open(600);
    // The folder does not exist, so the file cannot be written. Save returns the error as text,
    // empty on success, and must not touch the list or the saved name before the write has worked.
    EXPECT_NE(d.Save(m_folder / "no-folder/x.acr").find("Could not write converter file"), std::string::npos);
    EXPECT_EQ(ToolListConverters().size(), 1u);
    EXPECT_EQ(d.SavedFileName(), "");
    // Under the name of a converter listed by NAME and VERSION: a second entry.
    ASSERT_EQ(d.Save(m_folder / "saved.acr"), "");
    ASSERT_EQ(ToolListConverters().size(), 2u);
    // The new entry goes behind the existing one, which keeps its place and its text "Drill 1.0".
    EXPECT_EQ(d.SavedListIndex(), 1);
    EXPECT_EQ(ToolListConverters()[1].text, "saved.acr");
    // Saved again: the same entry.
    ASSERT_EQ(d.Save(m_folder / "saved.acr"), "");
    EXPECT_EQ(ToolListConverters().size(), 2u);
    EXPECT_EQ(d.SavedListIndex(), 1);
}

TEST_F(ToolConverterEditorTest, AConverterThatDoesNotReadFailsTheConstruction)
{
    // A missing sample is tolerated, but a missing converter file throws from the constructor,
    // before there is an object to open.
    EXPECT_THROW(CToolConverterEditor("", m_folder / "none.acr"), CConverterFormatError);
}

}  // namespace

namespace {

// NAME keeps its blanks and is cut at 80 characters, while VERSION gives just its first word: "2
// beta" shows as "2". Without a NAME "-unnamed-" takes its place; without a VERSION nothing is
// added, not even the blank.
TEST(ToolConverterDisplayTextTest, NameAndVersionAsTheApertureConvertersReadThem)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"NAME Drill tools\nVERSION 2 beta\n", "Drill tools 2"},
        {"# x\r\nNAME Drill\r\n", "Drill"},
        {"VERSION 3\n", "-unnamed- 3"},
        {"NAME " + std::string(120, 'n') + "\nVERSION 1\n", std::string(80, 'n') + " 1"},
        {"", "-unnamed-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolConverterDisplayText(c.text), c.shown) << c.text;
}

}  // namespace
