// Step thickness files (".sti"): the layout written, the magic, merge and overwrite, line
// bounds, the default table and a file that cannot be written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StepsFixture.h"
#include "appsvc/Options.h"
#include "platform/Paths.h"
#include "stencil/steps/StepThicknessFile.h"

namespace {

// Both header lines end in CR LF, and the first has a tab before its version. The writer's output
// is compared with this text byte for byte, so a change to the header must be made in both places.
// The section marker is left out so that a test can write a header alone.
const std::string kHead = "Stencil Step Thickness Information\tVersion 1.0\r\n# Created by\tPradelix\tVersion\t16.9\r\n";

// The thickness is in hex: "3b88" is 3*4096 + 11*256 + 8*16 + 8 = 15240, and "4f6" is 1270. The 0
// and the 16 are the top and bottom colours. The first braces hold the shape set, and the names of
// step and cut files follow.
std::string Record(int id, const char* hex, const std::string& shapeSet = "")
{
    return "\tThicknessData2 " + std::to_string(id) + " " + hex + " 1 0 16 1 1 1 1 {" + shapeSet + "} {} {} {} {}\r\n";
}

std::string FileWith(const std::string& records) { return kHead + "$StencilStepData\r\n" + records + "$End\r\n"; }

}  // namespace

class StepFileTest : public StepsTest {
protected:
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of its statement, so the file is complete when the path is returned. A second call with the
    // same name replaces the file, which the merge test relies on in its later passes.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Text mode would turn CR LF into LF on Windows and hide a wrong line end from the comparison.
    static std::string ReadBack(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(StepFileTest, AWrittenFileHasTheMagicTheCreatorTheRecordsAndCrLf)
{
    CST_Data r = NewStepThickness(15240, true, -1, -1);
    const std::string text = FormatStepThicknessFile({r});
    // The id and the colours are read back from the record, because the call above leaves them to
    // NewStepThickness. The 3b88 is the 15240 passed in.
    EXPECT_EQ(text, kHead + "$StencilStepData\r\n\tThicknessData2 " + std::to_string(r.Id) + " 3b88 1 " +
                  std::to_string(r.TopColour) + " " + std::to_string(r.BottomColour) +
                  " 1 1 1 1 {} {} {} {} {}\r\n$End\r\n");
    const std::string path = m_folder / "t.sti";
    ASSERT_TRUE(WriteStepThicknessFile({r}, path));
    EXPECT_EQ(ReadBack(path), text);
    std::vector<CST_Data> read;
    ASSERT_TRUE(LoadStepThicknessFile(read, path, StepFileLoad::Silent));
    ASSERT_EQ(read.size(), 1u);
    // Comparing the formatted text covers the fields that the file carries, without naming them
    // one by one.
    EXPECT_EQ(read[0].FormatRecord(), r.FormatRecord());
}

TEST_F(StepFileTest, TheMagicIsItsFirst34CharactersWithoutCase)
{
    // "Stencil Step Thickness Information" is 34 characters long. The second case changes the
    // letter case and what follows, the third stops at 33, and the fourth has the full length with
    // one wrong character.
    struct Case {
        std::string first;
        bool read;
    } cases[] = {
        {"Stencil Step Thickness Information\tVersion 1.0", true},
        {"STENCIL STEP THICKNESS INFORMATION and more", true},
        {"Stencil Step Thickness Informatio", false},
        {"Stencil Step Thickness Informat1on", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<CST_Data> list;
        // These lines end in LF alone, unlike the writer's, so the reader has to accept both
        // kinds.
        const std::string text = c.first + "\n$StencilStepData\n" + Record(3, "3b88") + "$End\n";
        EXPECT_EQ(ReadStepThicknessText(list, text, StepFileLoad::Silent), c.read);
        EXPECT_EQ(list.size(), c.read ? 1u : 0u);
    }
}

TEST_F(StepFileTest, AnotherKindOfFileLeavesTheListAsItWasAndAsksNothing)
{
    Steps() = {NewStepThickness(12700)};
    // Were the question asked before the magic is checked, its text would be among those shown and
    // this answer would replace the list.
    HeadlessUiPort().PushAnswer(7);  // Overwrite, were it asked
    const std::string path = Write("x.sti", "G04 a Gerber file*\nM02*\n");
    EXPECT_FALSE(LoadStepThicknessFile(Steps(), path, StepFileLoad::Interactive));
    EXPECT_EQ(Steps().size(), 1u);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Not a recognized Stencil Step Thickness file!"}));
}

TEST_F(StepFileTest, MergeOverwriteAndCancelOfAListThatHasRecords)
{
    // One record is held and the file has two: merge gives 1 + 2 = 3, overwrite gives 2, and
    // cancel keeps the 1. An answer of 0 counts as a cancel.
    struct Case {
        const char* name;
        int answer;
        bool result;
        std::size_t count;
    } cases[] = {
        {"merge", 6, true, 3}, {"overwrite", 7, true, 2}, {"cancel", 2, false, 1}, {"closed", 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass before may have changed the list, so the held record and its id are made
        // afresh.
        Steps() = {NewStepThickness(12700)};
        const int held = Steps()[0].Id;
        // The first record repeats the held id on purpose. Its 15240 against the held 12700 shows
        // later which of the two was renumbered.
        const std::string path = Write("m.sti", FileWith(Record(held, "3b88") + Record(held + 100, "4f6")));
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(LoadStepThicknessFile(Steps(), path, StepFileLoad::Interactive), c.result);
        ASSERT_EQ(Steps().size(), c.count);
        const std::vector<std::string> asked = pxtest::TakeShownTexts();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Step thickness information already exists, merge with existing data or overwrite?");
        if (c.count == 3) {
            // The record that repeats the held id takes a fresh one: ids stay unique.
            EXPECT_EQ(Steps()[0].Id, held);
            EXPECT_NE(Steps()[1].Id, held);
            EXPECT_EQ(Steps()[1].Thickness, 15240);
            EXPECT_EQ(Steps()[2].Id, held + 100);
        }
    }
}

TEST_F(StepFileTest, AHeaderWithoutRecordsIsSuccessSilentlyAndNoChangeInteractively)
{
    const std::string path = Write("h.sti", kHead);
    std::vector<CST_Data> list;
    // A file with nothing to load is no error, yet the interactive load reports false because the
    // list did not change. A false from that mode therefore does not prove that the file was
    // unreadable.
    EXPECT_TRUE(LoadStepThicknessFile(list, path, StepFileLoad::Silent));
    EXPECT_FALSE(LoadStepThicknessFile(list, path, StepFileLoad::Interactive));
    EXPECT_TRUE(list.empty());
}

TEST_F(StepFileTest, LinesOfUpTo1023CharactersAreOneLine)
{
    const std::string prefix = "\tThicknessData2 1 3b88 1 0 16 1 1 1 1 {";
    // The prefix is 39 characters and the closing brace one more, so the names are 983 and 984
    // characters long. The line end is not part of the length.
    struct Case {
        std::size_t length;
        bool wholeName;
    } cases[] = {{1023, true}, {1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The line ends with the shape set's closing brace: a longer line loses it to the next.
        const std::string name(c.length - prefix.size() - 1, 'n');
        std::vector<CST_Data> list;
        EXPECT_TRUE(ReadStepThicknessText(list, kHead + "$StencilStepData\n" + prefix + name + "}\n$End\n",
                                          StepFileLoad::Silent));
        // The overlong line still yields its record; what it loses is the whole name.
        ASSERT_EQ(list.size(), 1u);
        // A record without a shape set has the id 0, which must not be looked up as a string.
        const char* shapeSet = list[0].ShapeSet ? StringPtr(list[0].ShapeSet) : "";
        EXPECT_EQ(shapeSet == name, c.wholeName);
    }
}

TEST_F(StepFileTest, MissingFilesAndUnwritableTargetsSayCantOpen)
{
    const std::string missing = m_folder / "none.sti";
    std::vector<CST_Data> list;
    EXPECT_FALSE(LoadStepThicknessFile(list, missing, StepFileLoad::Silent));
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
    EXPECT_FALSE(LoadStepThicknessFile(list, missing, StepFileLoad::Interactive));
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Can't open " + missing}));

    // The folder does not exist and the writer does not make it, so opening the file fails.
    const std::string unwritable = m_folder / "no folder/t.sti";
    EXPECT_FALSE(WriteStepThicknessFile({NewStepThickness(12700)}, unwritable));
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Can't open " + unwritable}));
    EXPECT_FALSE(FileExists(unwritable));
}

TEST_F(StepFileTest, TheDefaultTableFillsOnlyADesignWithoutSteps)
{
    // Pointing the application data at the test's own folder keeps a table installed on the
    // machine out of the result.
    Options().folders.appData = m_folder / "appdata";
    EXPECT_FALSE(LoadDefaultStepThickness(*m_table));  // no file
    // An output stream creates a file but not its folders, so they must exist first.
    MakeFolders(JoinPath(Options().folders.appData, "Stencils"));
    std::ofstream(DefaultStepThicknessPath(), std::ios::binary) << FileWith(Record(5, "3b88") + Record(6, "4f6"));
    EXPECT_TRUE(LoadDefaultStepThickness(*m_table));
    ASSERT_EQ(Steps().size(), 2u);
    EXPECT_EQ(Steps()[1].Thickness, 0x4f6);
    // One record is left, so a table loaded again by mistake would change the count.
    Steps().resize(1);
    EXPECT_FALSE(LoadDefaultStepThickness(*m_table));
    EXPECT_EQ(Steps().size(), 1u);
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
}

TEST_F(StepFileTest, TheFileDialogsRememberTheirFoldersForTheSession)
{
    Steps() = {NewStepThickness(12700)};
    const std::string path = m_folder / "saved.sti";
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(SaveStepThicknessFile(Steps()));
    HeadlessUiPort().PushFileAnswer(path);
    HeadlessUiPort().PushAnswer(6);  // merge
    // The merge works on a copy, so Steps() keeps its one record. The saved record then meets
    // itself in the copy: 1 + 1 = 2.
    std::vector<CST_Data> list = Steps();
    EXPECT_TRUE(BrowseLoadStepThicknessFile(list));
    EXPECT_EQ(list.size(), 2u);
    // No path stands for a cancelled dialog. The request is still recorded, and its folder shows
    // what the earlier dialogs left behind.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(SaveStepThicknessFile(Steps()));
    const std::vector<FileDialogRequest> dialogs = HeadlessUiPort().FileDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].title, "Save Step Thickness Information");
    EXPECT_EQ(dialogs[1].title, "Load Step Thickness Information");
    EXPECT_EQ(dialogs[2].folder, m_folder.Path());
}

TEST_F(StepFileTest, FileNamesOfARecordAreBareNames)
{
    // Both slash styles are cut, whatever the platform, so a record cannot lead to a file in
    // another folder.
    const auto r = ParseStepThicknessRecord(
        "ThicknessData2 1 3b88 1 0 16 1 1 1 1 {Set/One} {../../etc/top.gbr} {C:\\cam\\bot.gbr} {ok.gbr} {}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->TopStepName, "top.gbr");
    EXPECT_EQ(r->BottomStepName, "bot.gbr");
    EXPECT_EQ(r->TopCutName, "ok.gbr");
    EXPECT_STREQ(StringPtr(r->ShapeSet), "Set/One");  // a shape set's name is no file
}

TEST_F(StepFileTest, ARecordWhoseLineWouldNotReadBackIsLeftOutOfTheFile)
{
    struct Case {
        std::size_t line;
        bool written;
    } cases[] = {{1023, true}, {1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CST_Data r = NewStepThickness(12700);
        // The shape set is still empty here, so each character of the name lengthens the line by
        // exactly one.
        const std::size_t base = 1 + r.FormatRecord().size();  // the tab and the record
        // A shape set's name is no file name: it keeps its length.
        const std::string name(c.line - base, 'n');
        r.ShapeSet = StringId(name.c_str());
        ASSERT_EQ(1 + r.FormatRecord().size(), c.line);
        std::vector<CST_Data> back;
        // Leaving the record out gives a file with no records, which a silent read accepts; hence
        // success with an empty list.
        ASSERT_TRUE(ReadStepThicknessText(back, FormatStepThicknessFile({r}), StepFileLoad::Silent));
        ASSERT_EQ(back.size(), c.written ? 1u : 0u);
        if (c.written) {
            EXPECT_EQ(back[0].ShapeSet, r.ShapeSet);
        }
    }
}
