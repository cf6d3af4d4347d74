// The quick scan that fills the import dialog, the proposed scale and the origin offsets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "io/dxf/read/DxfMapping.h"
#include "io/dxf/read/DxfQuickScan.h"
#include "platform/UiPort.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Each entry gets its own line ending, the last one included, so results can be joined with + into
// a longer DXF text. Entries alternate between a group code and its value; an odd count would
// shift every pair after it.
std::string Pairs(std::initializer_list<const char*> lines, const char* eol = "\n")
{
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + eol;
    return s;
}

// Scans text held in memory, so these tests need no file on disk.
DxfQuickScanResult Scan(const std::string& text)
{
    std::istringstream in(text);
    return DxfQuickScan(in);
}

// The 2 after TABLE names the table, while the 2 after each LAYER names a layer. No EOF pair is
// included, because the tests put further sections before or after this one and close the file
// themselves.
const std::string kLayers = Pairs({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
                                   "0", "LAYER", "2", "0", "62", "7",
                                   "0", "LAYER", "2", "PADS TOP", "62", "-3",
                                   "0", "LAYER", "2", "OUTLINE", "70", "0",
                                   "0", "ENDTAB", "0", "ENDSEC"});

TEST(DxfQuickScanTest, ReadsTheLayerTableWithColoursAndFirstWords)
{
    // Both line endings must give the same result; a carriage return left on a value would spoil
    // the names.
    for (const char* eol : {"\n", "\r\n"}) {
        std::string text = kLayers;
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not characters.
        if (std::string(eol) == "\r\n") {
            text.clear();
            std::istringstream lines(kLayers);
            // getline drops the newline, so each line can be rebuilt with the ending under test.
            for (std::string l; std::getline(lines, l);)
                text += l + eol;
        }
        const DxfQuickScanResult r = Scan(text + Pairs({"0", "EOF"}, eol));
        ASSERT_TRUE(r.ok) << eol;
        // A layer without a colour is not listed; a blank ends the name.
        ASSERT_EQ(r.layers.names, (std::vector<std::string>{"0", "PADS"}));
        // Colour -3 comes back as 3: DXF uses a negative colour for a layer that is switched off,
        // and the sign is dropped. OUTLINE has no 62 pair, so neither list has an entry for it and
        // the two stay in step.
        EXPECT_EQ(r.layers.colours, (std::vector<int>{7, 3}));
        // The scan only lists layers; targets come later from the mapping.
        EXPECT_EQ(r.layers.TotalTargets(), 0);
    }
}

TEST(DxfQuickScanTest, FileWithoutLayerTableFails)
{
    const DxfQuickScanResult r = Scan(Pairs({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "1",
                                             "20", "2", "0", "ENDSEC", "0", "EOF"}));
    // The two flags differ: readable input without a layer table counts as opened but not ok.
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.layers.names.empty());
}

TEST(DxfQuickScanTest, ExtentsFromCountedEntitiesAndInserts)
{
    // Block B spans -1..3 by -2..4 around its base point. Inserted at 20,10 it covers 19..23 by
    // 8..14, which gives both maxima. The direct points 2,3 and 7,-1 give the minima.
    const std::string text =
        kLayers + Pairs({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "10", "0", "20", "0",
                         "0", "CIRCLE", "10", "-1", "20", "-2", "0", "SOLID", "10", "3", "20", "4",
                         "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                         // A LINE does not count; a CIRCLE and a VERTEX do.
                         "0", "LINE", "10", "-500", "20", "-500", "11", "500", "21", "500",
                         "0", "CIRCLE", "10", "2", "20", "3", "40", "1",
                         "0", "VERTEX", "10", "7", "20", "-1",
                         "0", "INSERT", "2", "B", "10", "20", "20", "10",
                         "0", "ENDSEC", "0", "EOF"});
    const DxfQuickScanResult r = Scan(text);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.extents.valid);
    // The circle counts by its centre alone: with its radius of 1 this would be 1. Block contents
    // count only where inserted, otherwise the minimum would be -1.
    EXPECT_DOUBLE_EQ(r.extents.minX, 2);
    EXPECT_DOUBLE_EQ(r.extents.maxX, 23);
    EXPECT_DOUBLE_EQ(r.extents.minY, -1);
    EXPECT_DOUBLE_EQ(r.extents.maxY, 14);
}

TEST(DxfQuickScanTest, HeaderExtentsReplaceOnlyWhenOrdered)
{
    // Only the X maximum varies. The single circle at 1,2 lies inside the good header extents, so
    // the results show which source was used.
    const auto withHeader = [](const char* maxX) {
        return Pairs({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "-5", "20", "-6", "9", "$EXTMAX",
                      "10", maxX, "20", "60", "0", "ENDSEC"}) +
               kLayers +
               Pairs({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "1", "20", "2", "0", "ENDSEC", "0",
                      "EOF"});
    };
    const DxfQuickScanResult good = Scan(withHeader("50"));
    ASSERT_TRUE(good.ok);
    EXPECT_DOUBLE_EQ(good.extents.minX, -5);
    EXPECT_DOUBLE_EQ(good.extents.maxY, 60);
    // min >= max: ignored, the entity scan goes on to the end.
    const DxfQuickScanResult bad = Scan(withHeader("-5"));
    ASSERT_TRUE(bad.ok);
    // An X maximum of -5 equals the minimum, so the header is dropped and the lone circle gives
    // 1,2 for both corners.
    EXPECT_DOUBLE_EQ(bad.extents.minX, 1);
    EXPECT_DOUBLE_EQ(bad.extents.maxY, 2);
}

TEST(DxfQuickScanTest, AutoScale)
{
    struct Case {
        double extent;
        bool metric;
        double scale;
    };
    // Scales are powers of ten. An extent of 50 still keeps 1.0, while 60 drops to 0.1. Metric
    // extents are judged in inches: 1270 / 25.4 is 50, so 1.0, and 127000 / 25.4 is 5000, so
    // 0.001.
    for (const Case& c : {Case{0, false, 1.0}, Case{40, false, 1.0}, Case{50, false, 1.0},
                          Case{5000, false, 0.001}, Case{400, false, 0.1}, Case{60, false, 0.1},
                          Case{1270, true, 1.0}, Case{127000, true, 0.001}, Case{1e300, false, 1e-299}}) {
        const double s = DxfAutoScale(c.extent, c.metric);
        // The tolerance is relative, since a fixed one would accept almost anything against
        // 1e-299.
        EXPECT_NEAR(s, c.scale, c.scale * 1e-9) << c.extent;
        if (c.extent > 50 && c.extent < 1e299 && !c.metric) {
            EXPECT_GT(s * c.extent, 1.0);
            EXPECT_LT(s * c.extent, 50.0);
        }
    }
}

TEST(DxfQuickScanTest, OriginOffsets)
{
    DxfExtents e;
    e.Widen(10, 20);
    e.Widen(40, 30);
    struct Case {
        bool place;
        double scale;
        double x, y;
    };
    // The offset is the scaled minimum plus the margin: 10 * 0.5 + 0.5 is 5.5. Scaled by 0.1 the
    // drawing reaches only 4, yet the origin still moves, so the 25 inch limit applies to the
    // unscaled extents.
    for (const Case& c : {Case{false, 1.0, 0, 0}, Case{true, 1.0, 10.5, 20.5}, Case{true, 0.5, 5.5, 10.5},
                          Case{true, 0.1, 1.5, 2.5}}) {
        const auto [x, y] = DxfOriginOffsets(c.place, c.scale, e, c.place ? 0.5 : 0.0, c.place ? 0.5 : 0.0);
        EXPECT_DOUBLE_EQ(x, c.x) << c.scale;
        EXPECT_DOUBLE_EQ(y, c.y) << c.scale;
    }
    DxfExtents negative;
    negative.Widen(-40, -30);
    negative.Widen(-10, -20);
    const auto [nx, ny] = DxfOriginOffsets(true, 1.0, negative, 0, 0);
    // For a drawing wholly on the negative side the corner nearest zero is used, which is the
    // maximum.
    EXPECT_DOUBLE_EQ(nx, -10);
    EXPECT_DOUBLE_EQ(ny, -20);
    DxfExtents small;
    small.Widen(1, 1);
    small.Widen(2, 2);
    const auto [sx, sy] = DxfOriginOffsets(true, 1.0, small, 0, 0);
    EXPECT_DOUBLE_EQ(sx, 0);
    EXPECT_DOUBLE_EQ(sy, 0);
}

// Extents reaching past 25 inches on either axis move the origin; reaching 25 exactly does not.
TEST(DxfQuickScanTest, OriginOffsetsTurnAtTwentyFiveInches)
{
    struct Case {
        double minX, minY, maxX, maxY;
        double x, y;
    };
    // One axis past the limit is enough to move both: 25.5 in X alone gives 1,2.
    for (const Case& c : {Case{1, 1, 25, 25, 0, 0}, Case{1, 2, 25.5, 3, 1, 2}, Case{1, 2, 3, 25.5, 1, 2},
                          Case{-25, -25, -1, -1, 0, 0}, Case{-25.5, -3, -1, -2, -1, -2},
                          Case{-3, -25.5, -1, -2, -1, -2}}) {
        DxfExtents e;
        e.Widen(c.minX, c.minY);
        e.Widen(c.maxX, c.maxY);
        const auto [x, y] = DxfOriginOffsets(true, 1.0, e, 0, 0);
        EXPECT_DOUBLE_EQ(x, c.x) << c.minX << " " << c.minY << " " << c.maxX << " " << c.maxY;
        EXPECT_DOUBLE_EQ(y, c.y) << c.minX << " " << c.minY << " " << c.maxX << " " << c.maxY;
    }
}

class DxfScanFileTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_dir); }
    // Runs before m_dir is destroyed, so the session is reset while its folder object still
    // exists.
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_dir;
};

TEST_F(DxfScanFileTest, MissingFileLogsOnlyWithMessages)
{
    tagDXFLAYERMAP map;
    map.Allocate(1);
    map.names[0] = "KEEP";
    const std::string path = m_dir / "none.dxf";
    // Log checks are relative to this count, so entries made during set-up do not matter.
    const size_t before = LogEntries().size();
    EXPECT_FALSE(ScanDXFLayers(path, map, false));
    EXPECT_EQ(LogEntries().size(), before);
    EXPECT_FALSE(ScanDXFLayers(path, map, true));
    const std::vector<tagBXLOG> log = LogEntries();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().text, "Can't open \"" + path + "\". File not found or is in use.");
    EXPECT_EQ(log.back().type, LOG_WARNING);
    // A failed scan leaves the caller's map as it was.
    EXPECT_EQ(map.names, std::vector<std::string>{"KEEP"});
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& m : HeadlessUiPort().Messages())
        texts.push_back(m.request.text);
    return texts;
}

TEST_F(DxfScanFileTest, SequentialMappingWarnsOnceWhenClamped)
{
    // The port keeps its messages, so boxes are counted from here.
    const size_t before = BoxTexts().size();
    tagDXFLAYERMAP map;
    map.Allocate(5);
    map.names = {"0", "A", "B", "C", "D"};
    ASSERT_TRUE(MapDxfLayersSequentially(map, 3, false, 10));
    EXPECT_EQ(map.layers, (std::vector<std::vector<int>>{{}, {3}, {4}, {5}, {6}}));
    EXPECT_EQ(BoxTexts().size(), before);

    ASSERT_TRUE(MapDxfLayersSequentially(map, 3, false, 4));
    // Layer "0" gets no target. A takes 3 and B takes 4; C and D would be 5 and 6 and are held at
    // 4, with one box for both. The earlier targets are replaced, not added to.
    EXPECT_EQ(map.layers, (std::vector<std::vector<int>>{{}, {3}, {4}, {4}, {4}}));
    std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back(), "At least one mapped layer exceeded maximum layer limit.\nRemapped to last layer 4");

    // A first layer of 0 keeps the map.
    ASSERT_TRUE(MapDxfLayersSequentially(map, 0, true, 4));
    EXPECT_EQ(map.TotalTargets(), 4);

    tagDXFLAYERMAP empty;
    EXPECT_FALSE(MapDxfLayersSequentially(empty, 1, false, 4));
    texts = BoxTexts();
    // Only the empty map added a box; the call with first layer 0 was silent.
    ASSERT_EQ(texts.size(), before + 2);
    EXPECT_EQ(texts.back(), "There are no DXF layers to map");
}

TEST_F(DxfScanFileTest, RealFilesGiveLayersAndExtents)
{
    const fs::path root = "/work/shared/testdata/dxf";
    if (!fs::exists(root))
        GTEST_SKIP() << "no test data";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".dxf")
            continue;
        ++files;
        tagDXFLAYERMAP map;
        DxfExtents e;
        const bool ok = ScanDXFLayers(entry.path().string(), map, true, &e);
        if (ok) {
            EXPECT_FALSE(map.names.empty()) << entry.path();
            EXPECT_EQ(map.colours.size(), map.names.size());
        }
        // Only VERTEX, SOLID, CIRCLE and INSERT points count: the KiCad plot of LINEs has none.
        if (e.valid) {
            // Extents are optional even after a good scan, so the scale is checked only when there
            // are some.
            EXPECT_GE(DxfAutoScale(e.Largest(), false), 1e-6) << entry.path();
        }
    }
    // Keeps the test from passing on a folder that holds no drawings.
    EXPECT_GT(files, 0);
}

TEST_F(DxfScanFileTest, FabDrawingInMilsProposesThousandth)
{
    const fs::path fab = "/work/shared/testdata/dxf/allegro-minnowboard-max/MinnowMax_RevA1_FAB.dxf";
    if (!fs::exists(fab))
        GTEST_SKIP() << "no test data";
    tagDXFLAYERMAP map;
    DxfExtents e;
    ASSERT_TRUE(ScanDXFLayers(fab.string(), map, true, &e));
    EXPECT_GE(map.Find("BG_OUTLINE"), 0);
    EXPECT_GE(map.Find("PIN_TOP"), 0);
    // The header's extents, in mils.
    EXPECT_DOUBLE_EQ(e.minX, -14369.9);
    EXPECT_DOUBLE_EQ(e.maxX, 21630.1);
    // The width is 21630.1 + 14369.9 = 36000. Scaled by 0.01 it is still 360; 0.001 brings it to
    // 36, below 50.
    EXPECT_DOUBLE_EQ(DxfAutoScale(e.Largest(), false), 0.001);
}

}  // namespace
