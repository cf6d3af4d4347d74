// The wizard's folder scan: files typed, selected and sorted, their formats completed (an Excellon
// header's units read unaided), files past the map's room logged, and a folder without files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "appsvc/LogList.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/import/wizard/ImportFolderScan.h"
#include "io/import/wizard/ImportWizard.h"
#include "platform/UiPort.h"

namespace {

namespace fs = std::filesystem;

// The folder is named after the process, so test processes running side by side do not meet. Tests
// within one process share the name, which is why SetUp removes the folder before creating it.
// Messages and log entries outlive a test and are cleared too, or the counts below would include
// those of earlier tests.
class ImportFolderScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(::testing::TempDir()) / ("scan-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        HeadlessUiPort().Clear();
        ResetLogList();
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Binary mode keeps the bytes as given on every platform. The temporary stream is closed at
    // the end of the statement, so the file is complete before a scan reads it.
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    fs::path m_folder;
};

// The pointer leads into the map's records, so it is good only while the map lives and its records
// are not moved.
const ImportFileRecord* Find(const ImportFileMap& map, const std::string& name)
{
    for (const ImportFileRecord& r : map.records)
        if (r.name == name)
            return &r;
    return nullptr;
}

TEST_F(ImportFolderScanTest, FilesAreTypedSelectedAndSorted)
{
    Write("top.gtl", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nX0Y0D02*\nX1000000Y1000000D01*\nM02*\n");
    Write("drill.drl", "M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX10.0Y10.0\nX20.0Y10.0\nX30.0Y10.0\nM30\n");
    Write("board.zip", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nM02*\n");
    Write("a.txt", "just some words without anything to score here at all\n");
    // The hidden file and the folder with a Gerber extension must both stay out, which leaves four
    // records.
    Write(".hidden.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nM02*\n");
    fs::create_directories(m_folder / "sub.gbr");
    const std::unique_ptr<ImportFileMap> map = ScanImportFolder(m_folder.string());
    ASSERT_TRUE(map);
    ASSERT_EQ(map->records.size(), 4u);
    EXPECT_EQ(map->records[0].name, "a.txt");
    EXPECT_EQ(map->records[3].name, "top.gtl");
    const struct {
        const char* name;
        // Type 16 is the unknown type, and such files come unselected. board.zip holds Gerber text
        // and still gets it, so here the name outweighs the content.
        int type;
        bool selected;
    } cases[] = {{"a.txt", 16, false}, {"board.zip", 16, false}, {"drill.drl", 1, true}, {"top.gtl", 0, true}};
    for (const auto& c : cases) {
        const ImportFileRecord* r = Find(*map, c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->format.kind, c.type) << c.name;
        EXPECT_EQ(r->selected, c.selected) << c.name;
        EXPECT_GT(r->length, 0u) << c.name;
    }
    EXPECT_EQ(Find(*map, "top.gtl")->format.dialect, kDialectRS274X);
    // The digits come from the file's own %FSLAX46Y46*%: 4 before the decimal point and 6 after
    // it. %MOMM*% gives metric.
    EXPECT_EQ(Find(*map, "top.gtl")->format.integerDigits, 4);
    EXPECT_EQ(Find(*map, "top.gtl")->format.decimalDigits, 6);
    EXPECT_EQ(Find(*map, "top.gtl")->format.metric, 1);
    // The Excellon header's METRIC is the program's units.
    EXPECT_EQ(Find(*map, "drill.drl")->format.metric, 1);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(ImportFolderScanTest, AFolderWithoutFilesGivesNothing)
{
    fs::create_directories(m_folder / "only-a-folder");
    // A folder that holds only another folder counts as empty: the result is null and exactly one
    // box says so.
    EXPECT_FALSE(ScanImportFolder(m_folder.string()));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "No importable files found in folder: " + m_folder.string());
}

TEST_F(ImportFolderScanTest, FilesPastTheMapsRoomAreLogged)
{
    // 1001 files are two more than the 999 records a map takes, hence the 2 in the log text.
    for (int i = 0; i < 1001; ++i)
        Write("f" + std::to_string(i) + ".txt", "x");
    const std::unique_ptr<ImportFileMap> map = ScanImportFolder(m_folder.string());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->records.size(), 999u);
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text.find("2 files of " + m_folder.string() + " were left out") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(ImportFolderScanRealJob, TheArenaTopCopperIsAMetricExtendedGerber)
{
    // A set and non-empty environment variable takes the place of the path compiled in. An empty
    // one counts as unset, and a missing folder skips the test.
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA) / "gerber" / "kicad8-g4-arena-top";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared testdata";
    // This test does not use the fixture, so no SetUp has cleared the messages for it.
    HeadlessUiPort().Clear();
    const std::unique_ptr<ImportFileMap> map = ScanImportFolder(root.string());
    ASSERT_TRUE(map);
    const ImportFileRecord* r = Find(*map, "arena_top_12-12-F_Cu.gtl");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(ImportFileTypeName(r->format.kind), "Gerber");
    EXPECT_EQ(r->format.dialect, kDialectRS274X);
    EXPECT_EQ(r->format.integerDigits, 4);
    EXPECT_EQ(r->format.decimalDigits, 6);
    EXPECT_EQ(r->format.metric, 1);
    EXPECT_TRUE(r->selected);
}

TEST_F(ImportFolderScanTest, AFilesWriteTimeIsItsTimeSince1970)
{
    Write("top.gtl", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nX0Y0D02*\nX1000000Y1000000D01*\nM02*\n");
    // 2025-06-15 12:00:00 UTC: the same day in every time zone within eleven hours of it.
    const std::int64_t noon = 1749988800;
    // The file clock may count from another epoch than 1970, so the time goes through from_sys.
    // The scan has to convert back the other way to arrive at the same number.
    fs::last_write_time(m_folder / "top.gtl",
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(noon))));
    const std::unique_ptr<ImportFileMap> map = ScanImportFolder(m_folder.string());
    ASSERT_TRUE(map);
    ASSERT_EQ(map->records.size(), 1u);
    EXPECT_EQ(map->records[0].writeTime, noon);
    // Month and day are written without leading zeros and the year with two digits.
    EXPECT_EQ(FormatFileDate(map->records[0].writeTime), "6-15-25");
}

}  // namespace
