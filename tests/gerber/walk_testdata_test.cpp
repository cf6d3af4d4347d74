// Every file of the shared Gerber test data (skipped when it is absent): sniffed and read without
// a crash or hang; the RS-274-X files of the board sets are read to their end; the RS-274-D job
// without its aperture list reports each undefined D-code once.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "fab/PolyItemConvert.h"
#include "io/FormatRegistry.h"
#include "model/ItemPolygons.h"

namespace fs = std::filesystem;

namespace {

fs::path WalkRoot() { return GerberTestdataRoot(); }
const fs::path kRoot = WalkRoot();
constexpr std::uintmax_t kLargeFile = 1024 * 1024;

// Sets made to try readers on odd input rather than real boards: the edge cases, gerbv's unit inputs
// and the format documentation's example snippets (the "-examples" sets other than gerbv's).
bool IsBoardSet(const std::string& set)
{
    return set.rfind("misc-edge-cases", 0) != 0 && set != "gerbv-unit-inputs" && !IsFormatExampleSet(set);
}

bool LooksRs274x(const std::string& head)
{
    return head.find("%FS") != std::string::npos || head.find("%MO") != std::string::npos;
}

std::vector<fs::path> AllFiles()
{
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kRoot))
        if (e.is_regular_file())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Reads every file; with polygons, regions go through the program's polygon operations (cleaned
// one by one, or merged with the region before them).
class GerberWalkTest : public GerberReaderTest {
protected:
    // Files of minBytes up to maxBytes (0: no limit).
    void Walk(bool polygons, bool merge, std::uintmax_t minBytes = 0, std::uintmax_t maxBytes = 0);
};

void GerberWalkTest::Walk(bool polygons, bool merge, std::uintmax_t minBytes, std::uintmax_t maxBytes)
{
    std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
    std::vector<std::string> unread;
    int files = 0;
    for (const fs::path& p : AllFiles()) {
        const std::uintmax_t size = fs::file_size(p);
        if (size < minBytes || (maxBytes != 0 && size > maxBytes))
            continue;
        SCOPED_TRACE(p.string());
        FileProbe probe;
        ASSERT_TRUE(CFormatRegistry::Probe(p.string(), probe));
        gerber->Sniff(probe);
        // A fresh design and format for each file.
        TearDown();
        SetUp();
        SetItemPolygons(polygons ? &ProgramItemPolygons() : nullptr);
        format->mergePolys = merge;
        CGerberReader r;
        CLayer* l = Layer();
        l->importFormat = format;
        l->SetFile(p.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
        ASSERT_NE(nullptr, source);
        const int result = r.Read(*source, l, nullptr, false, 0, p.string());
        ++files;
        const std::string set = p.lexically_relative(kRoot).begin()->string();
        if (IsBoardSet(set) && LooksRs274x(probe.head) && result != 1)
            unread.push_back(p.string());
    }
    SetItemPolygons(nullptr);
    EXPECT_GT(files, 0);
    EXPECT_TRUE(unread.empty()) << unread.size() << " RS-274-X board files not read to their end, first: "
                                << (unread.empty() ? "" : unread.front());
}

TEST_F(GerberWalkTest, WalkSharedTestData)
{
    if (!fs::is_directory(kRoot))
        GTEST_SKIP() << "no shared test data at " << kRoot;
    Walk(false, false);
}

TEST_F(GerberWalkTest, WalkSharedTestDataThroughThePolygonOperations)
{
    if (!fs::is_directory(kRoot))
        GTEST_SKIP() << "no shared test data at " << kRoot;
    // Each region cleaned by itself.
    Walk(true, false);
}

TEST_F(GerberWalkTest, WalkSharedTestDataMergingEachRegionWithTheOnesBefore)
{
    if (!fs::is_directory(kRoot))
        GTEST_SKIP() << "no shared test data at " << kRoot;
    // Every file up to 1 MB; the larger ones in the next test, so that the two run side by side.
    Walk(true, true, 0, kLargeFile);
}

TEST_F(GerberWalkTest, WalkTheLargestFilesOfTheSharedTestDataMergingRegions)
{
    if (!fs::is_directory(kRoot))
        GTEST_SKIP() << "no shared test data at " << kRoot;
    Walk(true, true, kLargeFile + 1);
}

TEST_F(GerberReaderTest, RS274DJobReportsEachUndefinedDCodeOnce)
{
    const fs::path job = kRoot / "gerbv-examples" / "ekf" / "l1.off";
    if (!fs::is_regular_file(job))
        GTEST_SKIP() << "no " << job;
    format->dialect = kDialectRS274D;
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(job.string());
    ASSERT_NE(nullptr, source);
    CLayer* l = Layer();
    l->importFormat = format;
    l->SetFile(job.c_str());
    EXPECT_EQ(1, reader.Read(*source, l, nullptr, false, 0, job.string()));
    std::map<std::string, int> seen;
    for (const tagBXLOG& e : LogEntries())
        if (e.text.size() > 1 && e.text[0] == 'D' && e.text.find(" is undefined.") != std::string::npos)
            ++seen[e.text];
    EXPECT_FALSE(seen.empty());
    for (const auto& [text, count] : seen)
        EXPECT_EQ(1, count) << text;
    EXPECT_EQ(static_cast<int>(seen.size()), reader.UndefinedCount());
    EXPECT_FALSE(Items().empty());
}

}  // namespace
