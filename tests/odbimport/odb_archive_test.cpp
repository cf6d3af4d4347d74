// Which paths are ODB++ jobs, and archives unpacked into job folders of the session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Session.h"
#include "io/odb/read/OdbJobArchive.h"
#include "libs/odb/Quenby.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

const std::string kData = std::string(PRADELIX_SHARED_TESTDATA) + "/";

int CountEntries(const std::string& folder)
{
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// A stored zip of empty entries (a name ending in '/' is a folder).
std::string EmptyEntriesZip(const std::vector<std::string>& names)
{
    std::string local, central;
    auto u16 = [](std::string& s, unsigned v) {
        s += (char)(v & 0xff);
        s += (char)((v >> 8) & 0xff);
    };
    auto u32 = [&](std::string& s, unsigned v) {
        u16(s, v & 0xffff);
        u16(s, v >> 16);
    };
    for (const std::string& n : names) {
        const unsigned offset = (unsigned)local.size();
        u32(local, 0x04034b50);
        u16(local, 10);
        for (int i = 0; i < 5; ++i)
            u16(local, 0);  // flags, method, time, date, crc low
        u16(local, 0);
        u32(local, 0);
        u32(local, 0);
        u16(local, (unsigned)n.size());
        u16(local, 0);
        local += n;
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 10);
        for (int i = 0; i < 4; ++i)
            u16(central, 0);
        u32(central, 0);
        u32(central, 0);
        u32(central, 0);
        u16(central, (unsigned)n.size());
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, n.back() == '/' ? 0x10 : 0);
        u32(central, offset);
        central += n;
    }
    std::string out = local + central;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, (unsigned)names.size());
    u16(out, (unsigned)names.size());
    u32(out, (unsigned)central.size());
    u32(out, (unsigned)local.size());
    u16(out, 0);
    return out;
}

TEST(OdbArchiveTest, ZipEntriesDecide)
{
    pxtest::TempFolder folder("odbzip");
    struct Case {
        std::vector<std::string> names;
        bool job;
    } cases[] = {
        {{"job/", "job/matrix/", "job/matrix/matrix"}, true},
        {{"matrix/", "matrix/matrix"}, true},
        {{"job/matrix/matrix/"}, false},
        {{"job/matrix/matrix.sum", "job/steps/"}, false},
        {{"job/xmatrix/matrix"}, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string path = folder.Path() + "/case" + std::to_string(i++) + ".zip";
        std::ofstream(path, std::ios::binary) << EmptyEntriesZip(c.names);
        EXPECT_EQ(IsODBArchive(path), c.job) << c.names.front();
    }
}

TEST(OdbArchiveTest, FoldersAreJobsByTheirMatrixFolder)
{
    pxtest::TempFolder job("odbjob");
    EXPECT_FALSE(IsODBArchive(job.Path()));
    std::filesystem::create_directories(job.Path() + "/MATRIX");
    EXPECT_TRUE(IsODBArchive(job.Path()));
    EXPECT_EQ(ResolveODBJobFolder(job.Path()), job.Path());
    const std::string text = job.Path() + "/notes.txt";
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
        EXPECT_EQ(job.rfind(SessionFolder(), 0), 0u) << job;
        std::string top = job.substr(SessionFolder().size() + 1);
        top = top.substr(0, top.find('/'));
        EXPECT_TRUE(DeleteDirectory((SessionFolder() + "/" + top).c_str(), true)) << top;
    }
}

// The job read from an archive is named after the archive (or the job folder inside it), never
// after the folder of the session it was unpacked into; so two reads name it alike.
TEST(OdbArchiveTest, AnArchivesJobIsNamedAfterTheArchive)
{
    struct Case {
        const char* path;
        const char* name;     // the job's name
        const char* source;   // what the design is named after, beside the archive
    } cases[] = {
        // The job at the archive's top: the archive's name without its extension.
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", "buddy_odb_rev1", "buddy_odb_rev1.zip"},
        // A job folder inside the archive: that folder's name.
        {"odb/cam-export-jaseg-fab3000/2340080a_p2.tgz", "2340080a_p2", "2340080a_p2"},
    };
    for (const Case& c : cases) {
        const std::string path = kData + c.path;
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        std::vector<std::string> names, sources;
        for (int run = 0; run < 2; ++run) {
            std::string unpacked;
            const std::string job = ResolveODBJobFolder(path, &unpacked);
            ASSERT_FALSE(job.empty()) << c.path;
            EXPECT_EQ(OdbArchiveOf(job), path);
            EXPECT_EQ(OdbJobName(job), c.name) << c.path;
            EXPECT_EQ(OdbJobSourcePath(job), JoinPath(FolderOf(path), c.source)) << c.path;
            names.push_back(OdbJobName(job));
            sources.push_back(OdbJobSourcePath(job));
            ASSERT_TRUE(DeleteDirectory(unpacked.c_str(), true));
            // Gone with its folder: the folder's path names itself again.
            EXPECT_EQ(OdbArchiveOf(job), "");
            EXPECT_EQ(OdbJobName(unpacked), NameOf(unpacked));
        }
        EXPECT_EQ(names[0], names[1]);
        EXPECT_EQ(sources[0], sources[1]);
    }
}

TEST(OdbArchiveTest, AFolderJobKeepsItsOwnName)
{
    pxtest::TempFolder folder("odb-archive-name");
    const std::string job = folder.Path() + "/board.rev1";
    std::filesystem::create_directories(job + "/matrix");
    EXPECT_EQ(OdbArchiveOf(job), "");
    EXPECT_EQ(OdbJobName(job), "board.rev1");
    EXPECT_EQ(OdbJobSourcePath(job), job);
    // A folder that was not made for unpacking is never tied to an archive.
    NoteOdbArchive(job, "/data/other.zip");
    EXPECT_EQ(OdbJobName(job), "board.rev1");
    // Archive names with one or two extensions.
    for (const char* archive : {"b.zip", "b.tgz", "b.tar", "b.tar.gz", "b.TAR.BZ2"}) {
        const std::string unpack = MakeOdbTempFolder();
        ASSERT_FALSE(unpack.empty());
        NoteOdbArchive(unpack, std::string("/data/") + archive);
        EXPECT_EQ(OdbJobName(unpack), "b") << archive;
        EXPECT_TRUE(DeleteDirectory(unpack.c_str(), true));
    }
}

}  // namespace
