// The "Macro Files" page's model: the rows of the start-up list and the folder, the faults shown
// on turning to the page, OK and Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "shell/MacroFilesPage.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the page model against a real temporary folder and the program-wide Options(). A test
// writes its macro files and start-up list first and constructs the model afterwards, since the
// rows are expected to be there as soon as it exists. It then compares rows, ticks and messages,
// and reads Options() back after Ok or Cancel. Because that state is shared, the fixture points
// the "Macros" path at its own folder and empties the start-up list before and after each test.
class MacroFilesPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_macros = m_folder / "macros";
        std::filesystem::create_directories(m_macros);
        Options().paths.SetText("Macros", m_macros);
        Options().macroFiles.clear();
    }
    void TearDown() override
    {
        Options().macroFiles.clear();
        ResetSession();
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before a model looks for it.
    void File(const std::string& name) { std::ofstream(JoinPath(m_macros, name)) << "MACRO A\nENDMACRO\n"; }
    // Puts name and tick into one string per row, such as "b.mac [ ]", so a single comparison
    // checks order, spelling and ticks together.
    static std::vector<std::string> Texts(const CMacroFilesPageModel& page)
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < page.Rows().size(); ++i)
            texts.push_back(page.RowText(i) + (page.Rows()[i].ticked ? " [x]" : " [ ]"));
        return texts;
    }
    pxtest::TempFolder m_folder{"macro-files-page"};
    std::string m_macros;
};

TEST_F(MacroFilesPageTest, StartUpFilesAndTheFolderMakeOneListSortedWithoutCase)
{
    File("Test.MAC");
    File("notes.mac.txt");
    File("b.mac");
    File("readme.txt");
    // Differs from the file on disk, Test.MAC, only in case: the two must merge into one ticked
    // row that keeps the start-up list's spelling.
    Options().macroFiles = {JoinPath(m_macros, "test.mac")};
    CMacroFilesPageModel page;
    EXPECT_EQ(Texts(page), (std::vector<std::string>{"b.mac [ ]", "notes.mac.txt [ ]", "test.mac [x]"}));
    EXPECT_EQ(page.TakeActivationMessage(), std::nullopt);
}

TEST_F(MacroFilesPageTest, ADeletedStartUpFileIsReportedOnceAndDroppedByOk)
{
    File("a.mac");
    Options().macroFiles = {JoinPath(m_macros, "a.mac"), JoinPath(m_macros, "gone.mac")};
    CMacroFilesPageModel page;
    EXPECT_EQ(Texts(page), (std::vector<std::string>{"a.mac [x]"}));
    EXPECT_EQ(page.TakeActivationMessage(), "One or more Macro files not found.");
    // Taking the message also clears it, so a second call finds nothing.
    EXPECT_EQ(page.TakeActivationMessage(), std::nullopt);
    page.Ok();
    EXPECT_EQ(Options().macroFiles, (std::vector<std::string>{JoinPath(m_macros, "a.mac")}));
}

TEST_F(MacroFilesPageTest, UncheckingEveryRowEmptiesTheStartUpList)
{
    File("a.mac");
    File("b.mac");
    Options().macroFiles = {JoinPath(m_macros, "a.mac")};
    CMacroFilesPageModel page;
    // Rows are sorted, so 0 is a.mac and 1 is b.mac; both end up unticked.
    page.SetChecked(1, true);
    page.SetChecked(0, false);
    page.SetChecked(1, false);
    page.SetChecked(7, true);  // no such row
    page.Ok();
    EXPECT_TRUE(Options().macroFiles.empty());
}

TEST_F(MacroFilesPageTest, AMissingFolderTypedThenCancelRestores)
{
    File("a.mac");
    CMacroFilesPageModel page;
    ASSERT_EQ(Texts(page), (std::vector<std::string>{"a.mac [ ]"}));
    page.SetFolder(m_folder / "nowhere");
    // The typed folder reaches Options() at once, before Ok, which is why Cancel has to put the
    // old path back.
    EXPECT_EQ(Options().paths.Text("Macros"), m_folder / "nowhere");
    EXPECT_TRUE(page.Rows().empty());
    EXPECT_EQ(page.TakeActivationMessage(), "Can't find Macro files directory.");
    page.Cancel();
    EXPECT_EQ(Options().paths.Text("Macros"), m_macros);
    EXPECT_EQ(Texts(page), (std::vector<std::string>{"a.mac [ ]"}));
}

TEST_F(MacroFilesPageTest, TheFolderTextIsBounded)
{
    CMacroFilesPageModel page;
    page.SetFolder(std::string(CMacroFilesPageModel::kFolderMax, 'a'));
    EXPECT_EQ(page.Folder().size(), CMacroFilesPageModel::kFolderMax);
    page.SetFolder(std::string(CMacroFilesPageModel::kFolderMax + 1, 'a'));
    EXPECT_EQ(page.Folder().size(), CMacroFilesPageModel::kFolderMax);
    page.Cancel();
}

}  // namespace
