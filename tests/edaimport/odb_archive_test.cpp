// Which paths are ODB++ jobs, and archives unpacked into job folders of the session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Session.h"
#include "io/import/eda/OdbJobArchive.h"
#include "libs/odb/Quenby.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

// Checks how paths are recognised as ODB++ jobs and how real archives from the shared test data
// unpack. Entry counts of the session folder, and for the archive probes also of the temporary
// folder, taken before and after a call show that probing leaves nothing behind. Resolving an
// archive, in contrast, must give a job folder below the session folder, which the test deletes
// itself.
const std::string kData = std::string(PRADELIX_SHARED_TESTDATA) + "/";

// Counts files and folders at any depth. The error_code overloads keep the iterator from throwing,
// so a folder that does not exist counts as 0 entries.
int CountEntries(const std::string& folder)
{
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

TEST(OdbArchiveTest, FoldersAreJobsByTheirMatrixFolder)
{
    pxtest::TempFolder job("odbjob");
    EXPECT_FALSE(IsODBArchive(job.Path()));
    std::filesystem::create_directories(job.Path() + "/MATRIX");
    EXPECT_TRUE(IsODBArchive(job.Path()));
    EXPECT_EQ(ResolveODBJobFolder(job.Path()), job.Path());
    const std::string text = job.Path() + "/notes.txt";
    // The content spells a matrix path, yet a plain text file must not pass for a job.
    std::ofstream(text) << "matrix/matrix\n";
    EXPECT_FALSE(IsODBArchive(text));
    EXPECT_FALSE(IsODBArchive(job.Path() + "/none.zip"));
    // Neither zip nor tar: nothing made, nothing left.
    const int before = CountEntries(SessionFolder());
    EXPECT_EQ(ResolveODBJobFolder(text), "");
    EXPECT_EQ(CountEntries(SessionFolder()), before);
}

TEST(OdbArchiveTest, SharedTestDataProbesWriteNothing)
{
    struct Case {
        const char* path;
        bool job;
    } cases[] = {
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", true},
        {"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", true},
        {"odb/cam-export-jaseg-fab3000/2340080a_p2.tgz", true},
        {"odb/allegro-parallella-parasdr-odbx/parasdr_odb++.xml", false},
        {"drill/allegro-parallella-parasdr/parasdr-fab.zip", false},
        {"drill/allegro-parallella-parasdr/parasdr_drill_route.zip", false},
        {"gerber/kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip", false},
    };
    for (const Case& c : cases) {
        const std::string path = kData + c.path;
        // GTEST_SKIP returns from the whole test, so one absent file also leaves out the cases
        // after it.
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        const int session = CountEntries(SessionFolder());
        const int temp = CountEntries(TempFolder());
        EXPECT_EQ(IsODBArchive(path), c.job) << c.path;
        EXPECT_EQ(CountEntries(SessionFolder()), session) << c.path;
        EXPECT_EQ(CountEntries(TempFolder()), temp) << c.path;
    }
}

TEST(OdbArchiveTest, ArchivesUnpackIntoJobFolders)
{
    struct Case {
        const char* path;
    } cases[] = {
        // No top folder: the job is the unpack folder itself.
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip"},
        {"odb/cam-export-jaseg-fab3000/2340080a_p2.tgz"},
    };
    for (const Case& c : cases) {
        const std::string path = kData + c.path;
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        const std::string job = ResolveODBJobFolder(path);
        ASSERT_FALSE(job.empty()) << c.path;
        EXPECT_TRUE(IsODBRootFolder(job)) << c.path;
        // Searching backwards from position 0 can match only there, which makes this a prefix
        // test.
        EXPECT_EQ(job.rfind(SessionFolder(), 0), 0u) << job;
        std::string top = job.substr(SessionFolder().size() + 1);
        // The unpack folder is the first folder below the session, and the job may lie deeper:
        // "a/job" gives "a". Without a slash, find returns npos and the whole name stays.
        top = top.substr(0, top.find('/'));
        EXPECT_TRUE(DeleteDirectory((SessionFolder() + "/" + top).c_str(), true)) << top;
    }
}

}  // namespace
