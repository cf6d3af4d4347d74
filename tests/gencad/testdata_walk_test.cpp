// The GenCAD files of the shared test data, read whole (skipped where the folder is absent).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GenCADTestSupport.h"
#include "libs/gencad/Ambery.h"

namespace fs = std::filesystem;

namespace {

// PRADELIX_SHARED_TESTDATA has to be defined by the build as the path of the shared data folder.
const std::string kFolder = std::string(PRADELIX_SHARED_TESTDATA) + "/gencad/kicad-via-kibot-tests";

// Reads a file on construction and keeps the domain and reader together for the checks. The domain
// is declared first because the reader is given a raw pointer to it: members are built in order
// and destroyed in reverse, so the domain outlives the reader.
struct FileRead {
    std::unique_ptr<pxdb::CPcbDomain> domain = std::make_unique<pxdb::CPcbDomain>();
    ambery::CGenCADReader reader;
    bool ok = false;
    explicit FileRead(const std::string& path) { ok = reader.ReadFile(domain.get(), path); }
};

}  // namespace

// Walks the folder and expects each .cad file to read with success and an empty log.
TEST(GenCADTestData, EveryFileReadsWithoutALogEntry)
{
    // The skip leaves the test at once. Without it the directory iterator would throw on a missing
    // folder.
    if (!fs::is_directory(kFolder))
        GTEST_SKIP() << "no " << kFolder;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kFolder)) {
        if (entry.path().extension() != ".cad")
            continue;
        ++files;
        // The reading alone: the import has findings of its own (their $DEVICES is empty).
        FileRead read(entry.path().string());
        EXPECT_TRUE(read.ok) << entry.path();
        EXPECT_TRUE(gencadtest::LogOf(read.domain.get()).empty()) << entry.path();
    }
    // The exact count keeps the loop from passing with nothing read. It has to be changed when a
    // .cad file is added to the folder or removed.
    EXPECT_EQ(files, 3);
}

TEST(GenCADTestData, KiCad9Counts)
{
    const std::string path = kFolder + "/gencad-kicad9_0_1.cad";
    if (!fs::exists(path))
        GTEST_SKIP() << "no " << path;
    FileRead r(path);
    ASSERT_TRUE(r.ok);
    const ambery::CGenCADModel& m = r.reader.GetModel();
    EXPECT_EQ(m.m_pads.size(), 3u);
    EXPECT_EQ(m.m_padstacks.size(), 6u);
    EXPECT_EQ(m.m_shapes.size(), 4u);
    EXPECT_EQ(m.m_components.GetCount(), 4);
    EXPECT_EQ(m.m_signals.GetCount(), 3);
    EXPECT_EQ(m.m_tracks.size(), 1u);
    EXPECT_EQ(m.m_routes.size(), 3u);
    // Fatal on purpose: the loop below indexes four features and must not run on a shorter list.
    ASSERT_EQ(m.m_boardGeometry.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m.m_boardGeometry[i]->IsBoardOutline());
    EXPECT_EQ(m.m_drillSizes, (std::vector<int>{100000, 115000}));
    std::vector<std::string> layers;
    for (const auto& l : m.m_layers)
        layers.push_back(l.m_name);
    // The comparison includes the order in which the reader lists the layers, so a change in how
    // layers are collected shows up here even if the set of names stays the same.
    EXPECT_EQ(
        layers,
        (std::vector<std::string>{"BOTTOM", "INNER-5", "INNER-3", "INNER-1", "INNER1", "TOP", "INNER13", "INNER12",
                                  "INNER11", "INNER10", "INNER8", "INNER6", "INNER4", "SILKSCREEN_TOP"}));
}

// Both files are expected to give the same counts. A missing file skips the whole test, not just
// its own turn of the loop.
TEST(GenCADTestData, OlderKiCadCounts)
{
    for (const char* name : {"gencad-kicad5_1_7.cad", "gencad-kicad8_0_0.cad"}) {
        const std::string path = kFolder + "/" + name;
        if (!fs::exists(path))
            GTEST_SKIP() << "no " << path;
        FileRead r(path);
        ASSERT_TRUE(r.ok) << name;
        EXPECT_EQ(r.reader.GetModel().m_pads.size(), 4u) << name;
        EXPECT_EQ(r.reader.GetModel().m_padstacks.size(), 8u) << name;
    }
}
