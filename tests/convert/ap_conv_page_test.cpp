// The "Ap List Converters" page: the folder scan into the rows, the select-all button, use counts,
// the folder edit and what OK and Cancel leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApConvPage.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support.h"

namespace {

// Two folders stand ready: "one" holds a.acr and b.acr, "two" an identical b.acr and no a.acr. A
// change of folder therefore keeps one row and loses the other.
class ApConvPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetApplicationFolder(m_folder / "app");
        SetApplicationDataFolder(m_folder / "data");
        std::filesystem::create_directories(m_folder / "app");
        std::filesystem::create_directories(Folder("one"));
        std::filesystem::create_directories(Folder("two"));
        Put("one", "a.acr", "NAME Alpha\nVERSION 1\n");
        Put("one", "b.acr", "NAME Beta\nVERSION 2\n");
        Put("two", "b.acr", "NAME Beta\nVERSION 2\n");
        // The page reads the folder and the stored list while it is constructed, so both are set
        // before a test creates one.
        Options().paths.SetText("Aperture Converters", Folder("one"));
        Options().apConverters = {{"Beta 2", "b.acr", 4}};
    }
    void TearDown() override
    {
        // The options and the two application folders outlive the fixture, so they are emptied
        // before the next test.
        Options().apConverters.clear();
        SetApplicationFolder("");
        SetApplicationDataFolder("");
        ResetSession();
    }
    std::string Folder(const std::string& name) const { return m_folder / name; }
    void Put(const std::string& folder, const std::string& name, const std::string& text)
    {
        acrtest::WriteFile(Folder(folder) + "/" + name, text);
    }
    // Writes a row as file, "+" or "-" for selected or not, then the number. "b.acr+4" is selected
    // with count 4; "a.acr--1" is unselected with number -1.
    static std::vector<std::string> States(const CCfgApConvPage& page)
    {
        std::vector<std::string> out;
        for (const auto& r : page.rows)
            out.push_back(r.entry.file + (r.selected ? "+" : "-") + std::to_string(r.entry.number));
        return out;
    }
    pxtest::TempFolder m_folder{"ap-conv-page"};
};

TEST_F(ApConvPageTest, TheListAndTheFolderMakeTheRows)
{
    CCfgApConvPage page;
    EXPECT_EQ(page.folder, Folder("one"));
    // b.acr comes from the stored list with its count of 4. a.acr is known from the folder alone,
    // hence unselected with -1.
    EXPECT_EQ(States(page), (std::vector<std::string>{"b.acr+4", "a.acr--1"}));
    // Never selected: count shown as 0, no check mark.
    EXPECT_EQ(page.RowTexts(1), (std::vector<std::string>{"Alpha 1", "a.acr", "0"}));
    // An empty result means there is nothing to report when the page is shown.
    EXPECT_FALSE(page.Activate());
}

TEST_F(ApConvPageTest, TheFirstUnselectAllUnselectsAll)
{
    CCfgApConvPage page;
    // The button starts as "Unselect All" although a.acr is not selected. SelectAll carries out
    // the current label and returns the next one, so the first press clears b.acr.
    EXPECT_EQ(page.SelectAllText(), "Unselect All");
    EXPECT_EQ(page.SelectAll(), "Select All");
    EXPECT_EQ(States(page), (std::vector<std::string>{"b.acr-4", "a.acr--1"}));
    EXPECT_EQ(page.SelectAll(), "Unselect All");
    // Selecting leaves the numbers alone, so a.acr is now selected but still has -1.
    EXPECT_EQ(States(page), (std::vector<std::string>{"b.acr+4", "a.acr+-1"}));
}

TEST_F(ApConvPageTest, ClearingUseCountsKeepsSelections)
{
    CCfgApConvPage page;
    page.ClearUseCounts();
    // The count 4 becomes 0, while -1 stays: it marks a row that was never selected and is not a
    // count.
    EXPECT_EQ(States(page), (std::vector<std::string>{"b.acr+0", "a.acr--1"}));
}

TEST_F(ApConvPageTest, OkStoresTheSelectedRowsWithTheirDescriptions)
{
    CCfgApConvPage page;
    // The two toggles swap the selection: a.acr goes in and b.acr comes out, so one entry is left
    // to store.
    page.Toggle(1);
    page.SetDescription(1, "Alpha, renamed");
    page.Toggle(0);
    page.Ok();
    ASSERT_EQ(Options().apConverters.size(), 1u);
    EXPECT_EQ(Options().apConverters[0].name, "Alpha, renamed");
    EXPECT_EQ(Options().apConverters[0].file, "a.acr");
    // The -1 of a row found by the scan is stored as 0 once the row is selected.
    EXPECT_EQ(Options().apConverters[0].number, 0);
    // The next scan lists the unselected one again, not selected, count 0 shown.
    CCfgApConvPage again;
    ASSERT_EQ(again.rows.size(), 2u);
    // b.acr is no longer in the stored list, so its text "Beta 2" is built here from the NAME and
    // VERSION lines of the file.
    EXPECT_EQ(again.RowTexts(1), (std::vector<std::string>{"Beta 2", "b.acr", "0"}));
    EXPECT_FALSE(again.rows[1].selected);
}

TEST_F(ApConvPageTest, TypingAFolderRescansOnlyWhenTheEditEnds)
{
    CCfgApConvPage page;
    page.Toggle(1);  // a.acr selected, not yet confirmed
    // Typing through "/" and a part of the name leaves the rows alone.
    for (const std::string& typed : {std::string("/"), Folder("tw")})
        page.FolderTyped(typed);
    EXPECT_EQ(States(page), (std::vector<std::string>{"b.acr+4", "a.acr+-1"}));
    page.FolderTyped(Folder("two"));
    page.FolderEditEnded();
    // b.acr is in the new folder: it keeps its selection and count; a.acr is gone.
    EXPECT_EQ(States(page), (std::vector<std::string>{"b.acr+4"}));
    // The rescan dropped a.acr, which is not in "two". The next activation reports it, and the one
    // after that has nothing left to say.
    EXPECT_EQ(page.Activate(), CCfgApConvPage::kFilesMissing);
    EXPECT_FALSE(page.Activate());
    // The setting already holds the new folder without Ok, which is why Cancel has to put the old
    // one back.
    EXPECT_EQ(Options().paths.Text("Aperture Converters"), Folder("two"));
}

TEST_F(ApConvPageTest, AMissingFolderKeepsTheRowsAndIsReported)
{
    CCfgApConvPage page;
    // SetUp creates no folder "none", so the rescan has nothing to read and must not treat a.acr
    // and b.acr as vanished.
    page.FolderTyped(Folder("none"));
    page.FolderEditEnded();
    EXPECT_EQ(States(page), (std::vector<std::string>{"b.acr+4", "a.acr--1"}));
    EXPECT_EQ(page.Activate(), CCfgApConvPage::kFolderMissing);
}

TEST_F(ApConvPageTest, CancelKeepsTheFolderSetting)
{
    CCfgApConvPage page;
    page.FolderTyped(Folder("two"));
    page.FolderEditEnded();
    // By now the edit has ended and the rows were rescanned from "two", so Cancel undoes a
    // finished edit and not just typed text.
    page.Cancel();
    EXPECT_EQ(Options().paths.Text("Aperture Converters"), Folder("one"));
    ASSERT_EQ(Options().apConverters.size(), 1u);
    EXPECT_EQ(Options().apConverters[0].number, 4);
}

TEST_F(ApConvPageTest, AtMost180Rows)
{
    // With a.acr and b.acr this makes 202 files, more than the list may hold; the scan stops at
    // the limit.
    for (int i = 0; i < 200; ++i)
        Put("one", "c" + std::to_string(i) + ".acr", "NAME C\n");
    CCfgApConvPage page;
    EXPECT_EQ(page.rows.size(), kMaxApConverters);
}

}  // namespace
