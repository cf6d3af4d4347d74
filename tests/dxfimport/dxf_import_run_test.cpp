// The DXF import run: layer mapping and naming, inserts and their limits, the coordinate range,
// and the geometry of lines, circles, polylines and solids on the destination layers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "fab/PolyItemConvert.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/import/batch/BatchImport.h"
#include "io/dxf/read/DxfQuickScan.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/gerber/FileFormat.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "fab/LayerPolys.h"
#include "io/nc/NcImport.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

// Wraps entity text in the smallest drawing the tests need. The blocks section is left out when
// there are no blocks, and stands before the entities when there are. The text ends in the six
// characters of the EOF record, which the cut-short test relies on when it removes them by count.
std::string Dxf(const std::string& entities, const std::string& blocks = {})
{
    std::string s;
    if (!blocks.empty())
        s += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    s += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    return s;
}

// Coordinates go through std::to_string, so they carry six decimals: 0.0004 survives, while
// anything finer than a millionth of a drawing unit would be rounded away.
std::string Line(const char* layer, double x1, double y1, double x2, double y2)
{
    return "0\nLINE\n8\n" + std::string(layer) + "\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) +
           "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
}

// The column and row spacing is fixed at one drawing unit, so a cell at column c and row r lies at
// (x + c, y + r). With the default counts of 1 this is a plain insert.
std::string Insert(const char* layer, const char* block, double x, double y, int columns = 1, int rows = 1)
{
    return "0\nINSERT\n8\n" + std::string(layer) + "\n2\n" + block + "\n10\n" + std::to_string(x) + "\n20\n" +
           std::to_string(y) + "\n70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) +
           "\n44\n1\n45\n1\n";
}

// The base point is (0, 0), so an entity at (0, 0) in the block lands exactly on the insert's
// position.
std::string Block(const char* name, const std::string& entities)
{
    return "0\nBLOCK\n8\n0\n2\n" + std::string(name) + "\n10\n0\n20\n0\n" + entities + "0\nENDBLK\n";
}

// A test writes drawing text, runs it through Import, and inspects the layers, the counts and the
// log. The settings, the layer map, the items and the log all carry over from one Import to the
// next within a test, so loops clear the layer and restart the log themselves. Tests that make
// their own table assign it to m_table, because Items reads from there.
class DxfImportRunTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        // Placement at the origin is switched off so that items keep the coordinates of the
        // drawing and can be compared with plain numbers.
        m_settings.PlaceAtOrigin = 0;
    }
    // Two results are kept apart here: Run has to return true in each of these tests, even where
    // the drawing is refused, and Succeeded tells whether the conversion went through. A drawing
    // out of range gives true from the first and false from the second. The counts are taken
    // before the run object goes out of scope.
    bool Import(const std::string& text)
    {
        const std::string path = m_folder.Path() + "/in.dxf";
        std::ofstream(path, std::ios::binary) << text;
        m_settings.FileName = path;
        CImportDXF run(*m_table);
        EXPECT_TRUE(run.Run(m_settings));
        m_counts = run.Counts();
        return run.Succeeded();
    }
    // The map holds names, colours and target lists side by side, so each entry grows all three
    // before Assign is called on its index. Targets count from one while Items and GetLayer count
    // from zero: Map("A", {2, 5}) is read back with Items(1) and Items(4). With no entry at all,
    // the entities go to layer 0.
    void Map(const char* name, std::vector<int> layers)
    {
        const int i = m_settings.LayerMap.Count();
        m_settings.LayerMap.names.push_back(name);
        m_settings.LayerMap.colours.push_back(0);
        m_settings.LayerMap.layers.emplace_back();
        for (int l : layers)
            m_settings.LayerMap.Assign(i, l);
    }
    std::vector<CDbItem*> Items(int layer)
    {
        std::vector<CDbItem*> out;
        CLayer* l = m_table->GetLayer(layer);
        // The browser's position is kept in the layer, so it has to be rewound before each walk.
        // The pointers returned are the layer's own items; take a new list after the layer is
        // cleared or imported into again.
        l->ResetBrowser(false);
        for (CDbItem* i = l->BrowseNext(); i; i = l->BrowseNext())
            out.push_back(i);
        return out;
    }
    // Searches the whole log for a substring. A check that something was not logged therefore
    // holds for one case alone only if the log was restarted before it.
    bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    CLayerTable* m_table = nullptr;
    tagDXFIMPORT m_settings;
    DxfImportCounts m_counts;
};

}  // namespace

TEST_F(DxfImportRunTest, CoordinatesUpTo800InchesConvertAnd900AreOversize)
{
    // The bound comes from the int coordinate: 800 x 2,540,000 = 2,032,000,000 fits below
    // 2,147,483,647, while 900 x 2,540,000 = 2,286,000,000 does not.
    const struct {
        double x;
        bool ok;
    } cases[] = {{800, true}, {-800, true}, {900, false}, {-900, false}};
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        EXPECT_EQ(Import(Dxf(Line("A", 0, 0, c.x, 0))), c.ok) << c.x;
        EXPECT_EQ(Logged("Import Aborted: Over/Undersize; try a smaller scale factor."), !c.ok) << c.x;
        if (c.ok) {
            const auto items = Items(0);
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0]->GetSegment().p2.x, static_cast<int>(c.x * 2540000));
        }
        // Without this the line logged for 900 would still be there for -900, and that case would
        // pass without logging anything.
        RestartLog();
    }
}

TEST_F(DxfImportRunTest, UnnamedLayersTakeTheDxfNameWithoutItsNumberAndMadeUnique)
{
    // "12_COPPER" loses its number and becomes COPPER, so the second layer, COPPER in the drawing
    // already, has to become COPPER2. "7_" would have nothing left after its number and keeps its
    // full name.
    Map("12_COPPER", {1});
    Map("COPPER", {2});
    Map("7_", {3});
    ASSERT_TRUE(Import(Dxf(Line("12_COPPER", 0, 0, 1, 0) + Line("COPPER", 0, 0, 1, 0) + Line("7_", 0, 0, 1, 0))));
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "COPPER");
    EXPECT_STREQ(m_table->GetLayer(1)->GetName(), "COPPER2");
    EXPECT_STREQ(m_table->GetLayer(2)->GetName(), "7_");
}

TEST_F(DxfImportRunTest, LayerZeroInsideAnInsertFollowsTheInsertsLayer)
{
    Map("PADS", {2});
    // The line inside the block is on layer "0", which the map does not name. It is converted all
    // the same, because inside an insert it takes the layer PADS of that insert, and target 2 is
    // Items(1).
    const std::string blocks = Block("PAD", Line("0", 0, 0, 1, 0));
    // Layer "0" at top level is not mapped: that line is skipped.
    ASSERT_TRUE(Import(Dxf(Insert("PADS", "PAD", 1, 1) + Line("0", 5, 5, 6, 6), blocks)));
    ASSERT_EQ(Items(1).size(), 1u);
    EXPECT_EQ(Items(1)[0]->GetSegment().p1, TPt<int>(2540000, 2540000));
    EXPECT_TRUE(Items(0).empty());
    EXPECT_EQ(m_counts.inserts, 1);
}

TEST_F(DxfImportRunTest, ALayerMappedTwiceIsConvertedOncePerDestination)
{
    Map("A", {2, 5});
    ASSERT_TRUE(Import(Dxf(Line("A", 0, 0, 1, 0))));
    EXPECT_EQ(Items(1).size(), 1u);
    EXPECT_EQ(Items(4).size(), 1u);
    // The count goes by conversions and not by entities in the file: one line sent to two layers
    // counts as two.
    EXPECT_EQ(m_counts.lines, 2);
}

TEST_F(DxfImportRunTest, ArraysExpandPerCellAndHostileInsertsAreRefused)
{
    Map("A", {1});
    const std::string cell = Block("CELL", Line("A", 0, 0, 0.5, 0));
    // Three columns by two rows of a one-line block: six lines.
    ASSERT_TRUE(Import(Dxf(Insert("A", "CELL", 0, 0, 3, 2), cell)));
    EXPECT_EQ(Items(0).size(), 6u);

    // A block that inserts itself through another ends with a log line.
    m_table->GetLayer(0)->Clear(false);
    // P draws its line, then inserts Q, and Q inserts P again. The refusal falls on that second P,
    // so the line of the first P remains and the run still succeeds.
    const std::string loop = Block("P", Line("A", 0, 0, 1, 0) + Insert("A", "Q", 0, 0)) + Block("Q", Insert("A", "P", 0, 0));
    ASSERT_TRUE(Import(Dxf(Insert("A", "P", 0, 0), loop)));
    EXPECT_TRUE(Logged("Insert refused: block P inserts itself"));
    EXPECT_EQ(Items(0).size(), 1u);

    // 100000 x 100000 is 10,000,000,000 cells, which does not fit a 32-bit product either. The
    // refusal again leaves the run successful, unlike the unknown block that follows.
    ASSERT_TRUE(Import(Dxf(Insert("A", "CELL", 0, 0, 100000, 100000), cell)));
    EXPECT_TRUE(Logged("Insert refused: array of more than 1000000 cells"));

    // An unknown block stops the conversion.
    EXPECT_FALSE(Import(Dxf(Insert("A", "NONE", 0, 0))));
    EXPECT_TRUE(Logged("Import aborted."));
}

TEST_F(DxfImportRunTest, ClosedPolylinesFillAndWidePolylinesStroke)
{
    // Group 70 with value 1 closes the outline. Without a width the closed square is one filled
    // polygon.
    Map("A", {1});
    const std::string square = "0\nLWPOLYLINE\n8\nA\n90\n4\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n10\n0\n20\n1\n";
    ASSERT_TRUE(Import(Dxf(square)));
    auto items = Items(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetType(), ITEM_POLY);

    m_table->GetLayer(0)->Clear(false);
    // With a constant width of 0.02 the same square becomes strokes: four draws, the closing side
    // being the fourth, each 0.02 x 2540000 = 50800 wide. The default width limit lies above 0.02;
    // at a limit of zero a wide polyline becomes an outline instead, as the mitre test shows.
    const std::string wide = "0\nLWPOLYLINE\n8\nA\n90\n4\n70\n1\n43\n0.02\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n10\n0\n20\n1\n";
    ASSERT_TRUE(Import(Dxf(wide)));
    items = Items(0);
    ASSERT_EQ(items.size(), 4u);
    for (CDbItem* i : items)
        EXPECT_EQ(i->GetWidth(), 50800);

    // Curve-fit vertices: skipped without failure.
    m_table->GetLayer(0)->Clear(false);
    ASSERT_TRUE(Import(Dxf("0\nLWPOLYLINE\n8\nA\n90\n2\n70\n2\n10\n0\n20\n0\n10\n1\n20\n0\n")));
    EXPECT_TRUE(Items(0).empty());
}

TEST_F(DxfImportRunTest, BulgesGiveArcsOfTheirTurn)
{
    Map("A", {1});
    // A bulge is the tangent of a quarter of the arc's angle, so 1 and -1 both stand for a half
    // circle over the chord from (0, 0) to (2, 0), and the sign gives the direction of turn.
    // Either way it has to be one arc and not a chain of draws.
    for (const char* bulge : {"1", "-1"}) {
        m_table->GetLayer(0)->Clear(false);
        const std::string arc = "0\nLWPOLYLINE\n8\nA\n90\n2\n70\n0\n10\n0\n20\n0\n42\n" + std::string(bulge) +
                                "\n10\n2\n20\n0\n";
        ASSERT_TRUE(Import(Dxf(arc))) << bulge;
        const auto items = Items(0);
        ASSERT_EQ(items.size(), 1u) << bulge;
        ASSERT_EQ(items[0]->GetType(), ITEM_ARC) << bulge;
        EXPECT_EQ(m_counts.polylineArcs, 1);
    }
}

TEST_F(DxfImportRunTest, SmallCirclesFlashLargeOnesAreArcs)
{
    Map("A", {1});
    // Group 40 is the radius, while the limit and the flash's width go by diameter: 0.1 gives 0.2
    // inch, or 508000 units, and radius 2 gives 4 inches, well past the default limit of 0.5.
    const std::string circles = "0\nCIRCLE\n8\nA\n10\n1\n20\n1\n40\n0.1\n0\nCIRCLE\n8\nA\n10\n1\n20\n1\n40\n2\n";
    ASSERT_TRUE(Import(Dxf(circles)));
    const auto items = Items(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetType(), ITEM_FLASH);
    EXPECT_EQ(items[0]->GetWidth(), 508000);
    EXPECT_EQ(items[1]->GetType(), ITEM_ARC);
    EXPECT_EQ(m_counts.circles, 2);
}

// A circle flashes up to the flash limit (diameter, inches) and is an arc past it; a radius must stay
// under 1,073,741,823 units.
TEST_F(DxfImportRunTest, CircleLimitsOneStepEitherSide)
{
    // Radii are kept as text so that no rounding on the way into the file moves them off the
    // limit. The inch rows test the flash limit: 2 x 0.25 = 0.5 still flashes and 2 x 0.2501 =
    // 0.5002 does not. The metric rows test the radius bound at 100,000 units to the millimetre:
    // 10737.41822 gives 1,073,741,822, one below the bound, and 10737.41823 reaches it. Their
    // flash limit of 0 sends the circle down the arc path.
    const struct {
        bool metric;
        const char* radius;
        double flashLimit;
        int type;  // 0: oversize, nothing added
    } cases[] = {
        {false, "0.25", 0.5, ITEM_FLASH},
        {false, "0.2501", 0.5, ITEM_ARC},
        {true, "10737.41822", 0, ITEM_ARC},
        {true, "10737.41823", 0, 0},
    };
    Map("A", {1});
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        // Both settings are written on each pass, because m_settings keeps the values of the case
        // before.
        m_settings.Metric = c.metric;
        m_settings.FlashCircleLimit = c.flashLimit;
        const std::string circle = std::string("0\nCIRCLE\n8\nA\n10\n0\n20\n0\n40\n") + c.radius + "\n";
        EXPECT_EQ(Import(Dxf(circle)), c.type != 0) << c.radius;
        EXPECT_EQ(Logged("Import Aborted: Over/Undersize; try a smaller scale factor."), c.type == 0) << c.radius;
        const auto items = Items(0);
        ASSERT_EQ(items.size(), c.type ? 1u : 0u) << c.radius;
        if (c.type) {
            EXPECT_EQ(items[0]->GetType(), c.type) << c.radius;
        }
        RestartLog();
    }
}

TEST_F(DxfImportRunTest, PlaceAtOriginMovesTheLowerLeftCornerToZero)
{
    Map("A", {1});
    m_settings.PlaceAtOrigin = 1;
    // The lower left corner of the extents is (2, 3), which here is also the start of the line, so
    // that start has to land on zero.
    ASSERT_TRUE(Import(Dxf(Line("A", 2, 3, 4, 5))));
    const auto items = Items(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetSegment().p1, TPt<int>(0, 0));
}

namespace {

// The batch import reads DXF files with the program's reader of that name.
void RegisterDxfReader() { FileFormats().AddReader(MakeDxfFormatReader()); }

}  // namespace

TEST_F(DxfImportRunTest, TheBatchImportReadsADxfFileOntoItsLayer)
{
    // RunBatchImport finds the reader through the format registry, so it has to be registered
    // before the run.
    RegisterDxfReader();
    std::ofstream(m_folder.Path() + "/outline.dxf", std::ios::binary)
        << Dxf(Line("EDGE", 0, 0, 1, 0) + Line("OTHER", 1, 0, 1, 1));
    // The end at 900 inches is outside the coordinate range, so this file opens and parses but its
    // conversion fails.
    std::ofstream(m_folder.Path() + "/broken.dxf", std::ios::binary) << Dxf(Line("EDGE", 0, 0, 900, 0));
    const struct {
        const char* name;
        std::size_t items;
        bool failed;
    } cases[] = {{"outline.dxf", 2, false}, {"broken.dxf", 0, true}};
    for (const auto& c : cases) {
        RestartLog();
        CLayerTable* table = NewTable();
        ImportFileMap map;
        map.folder = m_folder.Path();
        ImportFileRecord r;
        r.name = c.name;
        r.format.kind = kImportDxf;
        r.format.dxfImport.PlaceAtOrigin = 0;
        r.selected = true;
        r.loadOrder = 0;
        map.Add(r);
        // A failed file does not fail the batch: the call returns true for broken.dxf as well, and
        // the layer made for it stays, empty. The failure shows in the log.
        ASSERT_TRUE(RunBatchImport(*table, map)) << c.name;
        int layer = -1;
        // The batch decides which layer a file gets, so the layer is looked up by its file name.
        for (int n = 0; n < table->GetCount(); ++n)
            if (table->GetLayer(n)->File == c.name)
                layer = n;
        ASSERT_GE(layer, 0) << c.name;
        // Items reads m_table, so it has to point to this case's table first.
        m_table = table;
        EXPECT_EQ(Items(layer).size(), c.items) << c.name;
        EXPECT_EQ(Logged("Import Failed."), c.failed) << c.name;
    }
}

TEST_F(DxfImportRunTest, EveryRealFileImports)
{
    // The environment variable replaces the folder set at build time; an empty value counts as
    // unset.
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root =
        std::filesystem::path(other && *other ? other : PRADELIX_SHARED_TESTDATA) / "dxf";
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "no shared testdata";
    int files = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
        if (!f.is_regular_file() || f.path().extension() != ".dxf")
            continue;
        ++files;
        m_table->GetLayer(0)->Clear(false);
        // The scan runs first because the scale is chosen from the drawing's largest extent.
        // Without it a drawing in thousandths of an inch would be read as inches and fall out of
        // the coordinate range.
        const DxfQuickScanResult scan = DxfQuickScanFile(f.path().string());
        // Fresh settings for each file, so that neither the scale nor any other choice carries
        // over from the file before.
        m_settings = tagDXFIMPORT();
        m_settings.PlaceAtOrigin = 0;
        m_settings.MapAllToCurrent = 1;
        m_settings.Scale = DxfAutoScale(scan.extents.Largest(), false);
        CImportDXF run(*m_table);
        m_settings.FileName = f.path().string();
        ASSERT_TRUE(run.Run(m_settings));
        const std::string name = f.path().filename().string();
        EXPECT_TRUE(run.Succeeded()) << name;
        EXPECT_FALSE(Items(0).empty()) << name;
        const DxfImportCounts& c = run.Counts();
        if (name == "MinnowMax_RevA1_FAB.dxf") {
            EXPECT_DOUBLE_EQ(m_settings.Scale, 0.001);
            EXPECT_GE(c.polylines, 1331);
            EXPECT_GE(c.circles, 1561);
            EXPECT_EQ(c.texts, 14);
            EXPECT_EQ(c.inserts, 1);
        } else if (name == "TurbotB_F400.dxf") {
            EXPECT_GE(c.polylines, 10);
            EXPECT_GE(c.circles, 144);
        } else if (name == "light_control-Edge_Cuts.dxf") {
            EXPECT_EQ(c.lines, 175);
        }
    }
    // Guards the loop itself: a folder with fewer drawings, or none, would otherwise pass without
    // testing anything.
    EXPECT_EQ(files, 4);
}

TEST_F(DxfImportRunTest, EllipsesFlashArcOrPolyline)
{
    Map("A", {1});
    // The centre is (1, 1) and the major axis runs one unit along x; ratio is the minor axis over
    // the major, and t0 and t1 are the start and end parameters in radians.
    const auto ellipse = [](double ratio, double t0, double t1) {
        return "0\nELLIPSE\n8\nA\n10\n1\n20\n1\n11\n1\n21\n0\n40\n" + std::to_string(ratio) + "\n41\n" +
               std::to_string(t0) + "\n42\n" + std::to_string(t1) + "\n";
    };
    // The full turn is written out by hand because std::to_string would shorten it to 6.283185. A
    // full ellipse flashes at any ratio tested here, a part of a round one is a true arc, and a
    // part of an elongated one has to become a polyline.
    const struct {
        const char* name;
        std::string entity;
        int type;
    } cases[] = {
        {"full", "0\nELLIPSE\n8\nA\n10\n1\n20\n1\n11\n1\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n", ITEM_FLASH},
        {"round partial", ellipse(1, 0, 1.5), ITEM_ARC},
        {"elongated partial", ellipse(0.5, 0, 1.5), ITEM_POLY},
    };
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        ASSERT_TRUE(Import(Dxf(c.entity))) << c.name;
        const auto items = Items(0);
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0]->GetType(), c.type) << c.name;
        if (c.type == ITEM_POLY) {
            // 1.5 radians is about 86 degrees, which at a corner every 5 degrees gives some 18
            // corners; more than 10 shows that the curve was followed and not cut by a chord.
            EXPECT_GT(static_cast<CDbPoly*>(items[0])->GetOutline()->GetCount(), 10) << c.name;
        }
    }
}

TEST_F(DxfImportRunTest, SplinesBecomeDrawsAndBadOnesAreRefused)
{
    Map("A", {1});
    // Degree 3 with four control points needs 3 + 4 + 1 = 8 knots, and eight are given.
    const std::string good = "0\nSPLINE\n8\nA\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                             "10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n3\n20\n0\n";
    ASSERT_TRUE(Import(Dxf(good)));
    EXPECT_GT(Items(0).size(), 100u);
    EXPECT_EQ(m_counts.splines, 1);

    m_table->GetLayer(0)->Clear(false);
    // The same curve with three knots instead of eight. It has to be refused before it is
    // evaluated, since evaluation would look for knots that are not there. The refusal drops this
    // entity and is logged, and the run still succeeds.
    const std::string bad = "0\nSPLINE\n8\nA\n71\n3\n72\n3\n73\n4\n40\n0\n40\n0\n40\n1\n"
                            "10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n3\n20\n0\n";
    ASSERT_TRUE(Import(Dxf(bad)));
    EXPECT_TRUE(Items(0).empty());
    EXPECT_TRUE(Logged("Spline refused:"));
}

namespace {

// A polyline path of a square from (a, a) to (b, b).
std::string SquarePath(int flags, int a, int b)
{
    // Group 92 holds the path flags: 2 marks a polyline path and 3 marks one that is external as
    // well. The vertices run counterclockwise from the lower left corner, and group 73 closes the
    // path, so the first corner is not repeated.
    const std::string lo = std::to_string(a), hi = std::to_string(b);
    return "92\n" + std::to_string(flags) + "\n72\n0\n73\n1\n93\n4\n10\n" + lo + "\n20\n" + lo + "\n10\n" + hi +
           "\n20\n" + lo + "\n10\n" + hi + "\n20\n" + hi + "\n10\n" + lo + "\n20\n" + hi + "\n97\n0\n";
}

}  // namespace

// A refusal inside a block is logged once per copy: after 100 of a kind the rest are counted, and
// one line at the end of the run says how many were left out.
TEST_F(DxfImportRunTest, RepeatedWarningsOfAKindStopAtAHundredAndAreCounted)
{
    Map("A", {1});
    // Three knots where eight are needed, so each copy of the block logs one refusal.
    const std::string bad = "0\nSPLINE\n8\nA\n71\n3\n72\n3\n73\n4\n40\n0\n40\n0\n40\n1\n"
                            "10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n3\n20\n0\n";
    // One case at the limit, one just past it, and one at the largest array that is still allowed.
    // The summary counts what was left out: 1,000,000 - 100 = 999,900.
    const struct {
        int cells;
        long long logged;
        const char* summary;
    } cases[] = {
        {100, 100, nullptr},
        {101, 100, "1 more \"Spline refused\" warnings not logged (101 in all)."},
        {1000000, 100, "999900 more \"Spline refused\" warnings not logged (1000000 in all)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        ResetLogList();
        // Splits the cells into columns and rows: 100 and 101 stay a single row, while 1,000,000
        // becomes 1000 x 1000.
        ASSERT_TRUE(Import(Dxf(Insert("A", "S", 0, 0, c.cells / 1000 > 0 ? 1000 : c.cells, std::max(1, c.cells / 1000)),
                               Block("S", bad))));
        long long refused = 0, summaries = 0;
        for (const tagBXLOG& e : LogEntries()) {
            // Tests for the text at the very start of the line. The summary also holds the words
            // "Spline refused", but after its number, so it is not counted as a refusal.
            refused += e.text.rfind("Spline refused: ", 0) == 0;
            summaries += e.text.find("warnings not logged") != std::string::npos;
        }
        EXPECT_EQ(refused, c.logged);
        EXPECT_EQ(summaries, c.summary ? 1 : 0);
        if (c.summary) {
            EXPECT_TRUE(Logged(c.summary));
        }
    }
    // Each run counts afresh.
    ResetLogList();
    // The run before reached its limit of 100. If the counter outlived the run, this refusal would
    // be swallowed.
    ASSERT_TRUE(Import(Dxf(bad)));
    EXPECT_TRUE(Logged("Spline refused:"));
    EXPECT_FALSE(Logged("warnings not logged"));
}

TEST_F(DxfImportRunTest, HatchesBecomeFilledPolygonsWithVoids)
{
    Map("A", {1});
    // In the second case no path is marked external, so the nesting alone decides: the square from
    // 0 to 6 is filled, the one from 1 to 5 is its hole, and the one from 2 to 4 is an island
    // inside the hole. That gives two polygons, the larger with one void and the island with none.
    const struct {
        const char* name;
        std::string paths;
        int count;
        std::vector<int> voids;  // per polygon, largest first
    } cases[] = {
        {"outer and hole", SquarePath(3, 0, 4) + SquarePath(2, 1, 3), 2, {1}},
        {"three nested, none external", SquarePath(2, 0, 6) + SquarePath(2, 1, 5) + SquarePath(2, 2, 4), 3, {1, 0}},
    };
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        const std::string hatch = "0\nHATCH\n8\nA\n2\nSOLID\n70\n1\n91\n" + std::to_string(c.count) + "\n" + c.paths +
                                  "75\n1\n76\n1\n98\n0\n";
        ASSERT_TRUE(Import(Dxf(hatch))) << c.name;
        const auto items = Items(0);
        // The sizes have to match before the loop, which uses the item's index to read the
        // expected voids.
        ASSERT_EQ(items.size(), c.voids.size()) << c.name;
        for (std::size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(items[i]->GetType(), ITEM_POLY) << c.name;
            EXPECT_EQ(static_cast<CDbPoly*>(items[i])->GetVoidCount(), c.voids[i]) << c.name << " " << i;
            EXPECT_TRUE(static_cast<CDbPoly*>(items[i])->IsRaster()) << c.name;
        }
    }
}

TEST_F(DxfImportRunTest, FabDrawingPinsLandOnTheGerberFlashes)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root(other && *other ? other : PRADELIX_SHARED_TESTDATA);
    const std::filesystem::path dxf = root / "dxf/allegro-minnowboard-max/MinnowMax_RevA1_FAB.dxf";
    const std::filesystem::path gerber = root / "gerber/allegro-minnowboard-max";
    if (!std::filesystem::exists(dxf) || !std::filesystem::exists(gerber / "MinnowMax_lyr1_GAF.art"))
        GTEST_SKIP() << "no shared testdata";
    // The NC side the composition root installs, for the drill program.
    CNcToolLibrary tools;
    SetNcTools(&tools);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    // Takes the three installed pointers back however the test ends, a failed ASSERT included. It
    // is declared after tools, so it is destroyed first and no installed pointer outlives the
    // library it refers to.
    struct Uninstall {
        ~Uninstall()
        {
            SetMillRouts(nullptr);
            SetNcItems(nullptr);
            SetNcTools(nullptr);
        }
    } uninstall;
    CLayerTable* table = NewTable();
    ImportFileMap map;
    map.folder = gerber.string();
    ImportFileRecord r;
    r.name = "MinnowMax_lyr1_GAF.art";
    r.format.kind = kImportGerber;
    r.format.dialect = kDialectRS274X;
    r.selected = true;
    r.loadOrder = 0;
    map.Add(r);
    ASSERT_TRUE(RunBatchImport(*table, map));
    int gerberLayer = -1;
    for (int n = 0; n < table->GetCount(); ++n)
        if (table->GetLayer(n)->File == r.name)
            gerberLayer = n;
    ASSERT_GE(gerberLayer, 0);
    // The board's drill program (3.5 inch coordinates, leading zeros), its hits within the
    // outline too.
    const std::filesystem::path drill = root / "drill/allegro-minnowboard-max/MinnowMax_RevA1_NCDRILL.drl";
    const bool withDrill = std::filesystem::exists(drill);
    // The drill program goes onto whichever of the first two layers the Gerber did not take.
    const int drillLayer = gerberLayer == 0 ? 1 : 0;
    if (withDrill) {
        tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
        format.dialect = kNcExcellon2;
        format.integerDigits = 3;
        format.decimalDigits = 5;
        format.zeroSuppression = kZeroLeading;
        format.metric = 0;
        table->GetLayer(drillLayer)->Type = LT_NC;
        ASSERT_TRUE(ImportNCFile(drill.string(), *table->GetLayer(drillLayer), format, true, nullptr, true, false));
    }
    m_table = table;
    std::vector<CDbItem*> flashes;
    for (CDbItem* i : Items(gerberLayer))
        if (i->GetType() == ITEM_FLASH)
            flashes.push_back(i);
    ASSERT_GT(flashes.size(), 1000u);

    // Takes the first layer that holds neither file, so that what is read back from it comes from
    // the drawing alone. With the Gerber on 0 and the drill on 1 this is 2, and the map is given
    // 3, since its targets count from one.
    int pins = 0;
    while (pins == gerberLayer || pins == drillLayer)
        ++pins;
    Map("PIN_TOP", {pins + 1});
    m_settings.Scale = 0.001;
    m_settings.FlashCircleLimit = 10;  // every pin circle a flash: its centre is the item's location
    m_settings.FileName = dxf.string();
    CImportDXF run(*table);
    run.Run(m_settings);
    ASSERT_TRUE(run.Succeeded());
    // The Gerber holds 2.5 inch coordinates cut to its grid of 25.4 units, the drawing the full
    // values: a pin lands on its flash within two steps of that grid.
    constexpr int kGrid = 51;
    int landed = 0, missed = 0;
    // A pin is judged only if it lies within the extents of some copper flash; pins elsewhere
    // count neither way. Where several flashes cover it, one with its centre within the grid
    // tolerance is enough. The first counter has to pass 1000, so that zero misses cannot come
    // from zero comparisons.
    for (CDbItem* pin : Items(pins)) {
        if (pin->GetType() != ITEM_FLASH)
            continue;
        const TPt<int> c = pin->GetLocation();
        bool on = false, hit = false;
        for (CDbItem* f : flashes) {
            const TRct<int> e = f->GetExtents();
            if (c.x < e.x1 || c.x > e.x2 || c.y < e.y1 || c.y > e.y2)
                continue;
            on = true;
            const TPt<int> at = f->GetLocation();
            hit = hit || (std::abs(at.x - c.x) <= kGrid && std::abs(at.y - c.y) <= kGrid);
        }
        if (on)
            ++(hit ? landed : missed);
    }
    EXPECT_GT(landed, 1000);
    EXPECT_EQ(missed, 0);

    // Every flash of the copper layer lies within the board outline of the drawing.
    int outline = 0;
    while (outline == pins || outline == gerberLayer || outline == drillLayer)
        ++outline;
    // Drops the PIN_TOP entry, or the second run would convert the pins onto their layer again.
    m_settings.LayerMap.Free();
    Map("BG_OUTLINE", {outline + 1});
    CImportDXF board(*table);
    board.Run(m_settings);
    ASSERT_TRUE(board.Succeeded());
    // The box starts inside out, so the first item sets all four sides. If the outline layer came
    // out empty it would stay that way, which the check after the loop catches before any flash is
    // compared with it.
    TRct<int> box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (CDbItem* i : Items(outline)) {
        const TRct<int> e = i->GetExtents();
        box = TRct<int>(std::min(box.x1, e.x1), std::min(box.y1, e.y1), std::max(box.x2, e.x2), std::max(box.y2, e.y2));
    }
    ASSERT_LT(box.x1, box.x2);
    int outside = 0;
    for (CDbItem* f : flashes) {
        const TPt<int> at = f->GetLocation();
        // The assignment binds last, so the whole condition adds one for a flash outside the box,
        // even when it is past two sides.
        outside += at.x < box.x1 || at.x > box.x2 || at.y < box.y1 || at.y > box.y2;
    }
    EXPECT_EQ(outside, 0);
    if (!withDrill)
        return;
    int hits = 0;
    outside = 0;
    CLayer* nc = table->GetLayer(drillLayer);
    // Walks the drill layer slot by slot. The storage is checked before the slot count is asked
    // for, and slots without a live item are passed over, as are kinds other than drill hits.
    for (int64_t k = 0; nc->HasStorage() && k < nc->GetSlotCount(); ++k) {
        CItemSlot* slot = nc->GetSlot(k);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_DRILL)
            continue;
        const CDbItem* h = slot->item;
        ++hits;
        const TPt<int> at = h->GetLocation();
        outside += at.x < box.x1 || at.x > box.x2 || at.y < box.y1 || at.y > box.y2;
    }
    EXPECT_EQ(hits, 1991) << "the quantities of the header";
    EXPECT_EQ(outside, 0);
}

TEST_F(DxfImportRunTest, TaperedSegmentsBecomeFilledBands)
{
    Map("A", {1});
    const struct {
        const char* name;
        const char* bulge;
    } cases[] = {{"straight", "0"}, {"arc", "1"}, {"clockwise arc", "-1"}};
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        // Group 40 is the width at the start and 41 the width at the end, so the band narrows from
        // 0.1 to 0.02 along the segment.
        const std::string taper = "0\nLWPOLYLINE\n8\nA\n90\n2\n70\n0\n10\n0\n20\n0\n40\n0.1\n41\n0.02\n42\n" +
                                  std::string(c.bulge) + "\n10\n2\n20\n0\n";
        ASSERT_TRUE(Import(Dxf(taper))) << c.name;
        const auto items = Items(0);
        ASSERT_EQ(items.size(), 1u) << c.name;
        ASSERT_EQ(items[0]->GetType(), ITEM_POLY) << c.name;
        EXPECT_TRUE(static_cast<CDbPoly*>(items[0])->IsRaster()) << c.name;
        // The band is 0.1 wide at the start: half of it on each side of (0, 0).
        const TRct<int> e = items[0]->GetExtents();
        // The straight band leaves (0, 0) along x, so its half width of 0.05 inch, 127000 units,
        // shows in y. A bulge of 1 or -1 is a half circle that leaves at a right angle to its
        // chord, so there the half width shows in x.
        EXPECT_NEAR(std::string(c.bulge) == "0" ? e.y1 : e.x1, -127000, 2) << c.name;
    }
}

TEST_F(DxfImportRunTest, NestedArraysStopAtTheExpansionBound)
{
    Map("A", {1});
    // 10 x 1,000,000 copies of a line on a layer that is not mapped: cheap each, too many in all.
    const std::string blocks =
        Block("CELL", Line("Z", 0, 0, 1, 0)) + Block("OUTER", Insert("Z", "CELL", 0, 0, 1000, 1000));
    // Each array stays within the limit of 1,000,000 cells, so the refusal has to come from the
    // total over both levels. The line on layer A follows the refused insert and is still
    // converted; it is the one item found.
    ASSERT_TRUE(Import(Dxf(Insert("Z", "OUTER", 0, 0, 10, 1) + Line("A", 0, 0, 1, 0), blocks)));
    EXPECT_TRUE(Logged("Insert refused: more than 5000000 entities and array cells from blocks in the drawing"));
    EXPECT_EQ(Items(0).size(), 1u);
}

// Cells count as the entities in them do: an array of an array of an empty block converts nothing
// and would otherwise run through 10^12 cells. Exactly 5,000,000 steps expand; one more is refused,
// which a batch run ends with the code of a file read with losses.
TEST_F(DxfImportRunTest, EveryCellCountsTowardTheExpansionBound)
{
    Map("A", {1});
    const std::string empty = Block("E", "");
    const std::string million = Insert("Z", "E", 0, 0, 1000, 1000);
    // The first two cases sit on either side of the bound: five times 1,000,000 steps fit, and a
    // single insert after them is one too many. In the third the outer array is allowed on its
    // own, and its cells times those of the inner array go past the bound.
    const struct {
        const char* name;
        std::string entities;
        std::string blocks;
        bool refused;
    } cases[] = {
        {"five arrays of a million empty cells", million + million + million + million + million, empty, false},
        {"one cell more", million + million + million + million + million + Insert("Z", "E", 0, 0), empty, true},
        {"an array of an array of an empty block", Insert("Z", "B", 0, 0, 1000, 1000), empty + Block("B", million),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogList();
        m_table->GetLayer(0)->Clear(false);
        ASSERT_TRUE(Import(Dxf(c.entities + Line("A", 0, 0, 1, 0), c.blocks)));
        EXPECT_EQ(Logged("Insert refused: more than 5000000 entities and array cells"), c.refused);
        EXPECT_EQ(AnyFileReadWithLosses(), c.refused);
        // The rest of the drawing is still converted.
        EXPECT_EQ(Items(0).size(), 1u);
    }
}

// A small file of an array of a block of many lines would fill memory long before the step
// bound: block expansion also stops once the design holds 4,000,000 items; 100 x 100 cells of the
// same block (400,000 lines) expand whole.
TEST_F(DxfImportRunTest, ExpansionStopsAtTheItemBound)
{
    Map("A", {1});
    m_settings.Scale = 0.001;  // a thousand cells an inch apart stay in the coordinate range
    // Forty lines to a cell: 10,000 cells make 400,000 items and a million cells would make
    // 40,000,000. The million cells are within both the array limit and the step bound at the
    // start, so it is the item count that stops them.
    std::string lines;
    for (int k = 0; k < 40; ++k)
        lines += Line("A", 0, k, 1, k);
    const std::string cell = Block("CELL", lines);
    const struct {
        const char* name;
        int columns;
        int rows;
        bool refused;
    } cases[] = {{"10,000 cells", 100, 100, false}, {"a million cells", 1000, 1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogList();
        m_table->GetLayer(0)->Clear(false);
        ASSERT_TRUE(Import(Dxf(Insert("A", "CELL", 0, 0, c.columns, c.rows), cell)));
        EXPECT_EQ(Logged("Insert refused: more than 4000000 items in the design while blocks were expanded"),
                  c.refused);
        EXPECT_EQ(AnyFileReadWithLosses(), c.refused);
        const std::size_t items = Items(0).size();
        if (c.refused) {
            // The expansion may run somewhat past the bound before it stops. The test allows up to
            // 1024 cells of 40 lines, or 40,960 items, beyond the 4,000,000, and what was
            // converted by then stays in the layer.
            EXPECT_GT(items, 4000000u);
            EXPECT_LT(items, 4000000u + 1024u * 40u);
        } else {
            EXPECT_EQ(items, 400000u);
        }
    }
}

namespace {

// Presses Escape, as a poll sees it, when a line holding `trigger` is logged.
class CEscapeOnLogLine final : public ILogListControl {
public:
    explicit CEscapeOnLogLine(std::string trigger) : m_trigger(std::move(trigger)) {}
    void DeleteAllRows() override {}
    void AppendRow(std::string_view, int, std::string_view text) override
    {
        // Works once. The flag is set before the key is pressed, so a later line that holds the
        // trigger, even one logged during the poll, cannot press Escape again.
        if (!m_pressed && text.find(m_trigger) != std::string_view::npos) {
            m_pressed = true;
            PressEscape();
            AbortPollOnce();
        }
    }
    void SizeColumns() override {}
    void SetRedraw(bool) override {}

private:
    std::string m_trigger;
    bool m_pressed = false;
};

}  // namespace

// Escape, confirmed, stops an array at its next cell, not after the whole insert: the first cell
// logs the refused insert of its own block, and Escape is pressed then.
TEST_F(DxfImportRunTest, EscapeStopsAnArrayAtItsNextCell)
{
    Map("A", {1});
    CEscapeOnLogLine escape("Insert refused: block CELL inserts itself");
    AttachLogView(&escape);
    // The answer to the abort question has to be queued before the import starts, since the
    // question comes up in the middle of it.
    HeadlessUiPort().PushAnswer(IdYes);
    // The line stands before the block's insert of itself, so by the time the refusal is logged
    // the first cell has its line. One item out of a possible 10,000 shows that the second cell
    // was never converted.
    const std::string cell = Block("CELL", Line("A", 0, 0, 0.5, 0) + Insert("A", "CELL", 0, 0));
    EXPECT_FALSE(Import(Dxf(Insert("A", "CELL", 0, 0, 100, 100), cell)));
    // The log must not keep a pointer to the local view, so it is detached before the test goes
    // on.
    DetachLogView();
    EXPECT_TRUE(Logged("User Abort"));
    EXPECT_EQ(Items(0).size(), 1u);
}

TEST_F(DxfImportRunTest, WidePolylinesBeyondTheLimitBecomeMitredBands)
{
    Map("A", {1});
    m_settings.PolylineWidthLimit = 0;  // "None": every wide stroke is an outline
    // The numbers follow from a half width of 0.05 inch: 0.05 x 2540000 = 127000 and 1.05 x
    // 2540000 = 2667000. The L ends at y = 1 inch, 2540000, with nothing added, because its ends
    // are flush.
    const struct {
        const char* vertices;
        TRct<int> extents;  // inches × 2540000
    } cases[] = {
        // An L: the outer corner mitred to (1.05, -0.05), the ends flush.
        {"10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n", TRct<int>(0, -127000, 2667000, 2540000)},
        // Segments in line: one band, no joint to mitre.
        {"10\n0\n20\n0\n10\n1\n20\n0\n10\n2\n20\n0\n", TRct<int>(0, -127000, 5080000, 127000)},
    };
    for (const auto& c : cases) {
        m_table->GetLayer(0)->Clear(false);
        ASSERT_TRUE(Import(Dxf("0\nLWPOLYLINE\n8\nA\n90\n3\n70\n0\n43\n0.1\n" + std::string(c.vertices))));
        const auto items = Items(0);
        ASSERT_EQ(items.size(), 1u) << c.vertices;
        EXPECT_EQ(items[0]->GetType(), ITEM_POLY);
        const TRct<int> e = items[0]->GetExtents();
        EXPECT_NEAR(e.x1, c.extents.x1, 2) << c.vertices;
        EXPECT_NEAR(e.y1, c.extents.y1, 2) << c.vertices;
        EXPECT_NEAR(e.x2, c.extents.x2, 2) << c.vertices;
        EXPECT_NEAR(e.y2, c.extents.y2, 2) << c.vertices;
        // The count is three for either polyline of three vertices, although an open one has just
        // two segments between them.
        EXPECT_EQ(m_counts.polylineSegments, 3);
    }
}

TEST_F(DxfImportRunTest, KiCadEdgeCutsPlotsMatchTheirGerberPlots)
{
    // Both plotted by KiCad 6 from one demo board (scripts/make-kicad-dxf-pairs): the DXF in
    // inches, the Gerber in millimetres, the Gerber's 0.1 mm aperture as the line width.
    for (const char* board : {"pic_programmer", "ecc83-pp"}) {
        CLayerTable* table = NewTable();
        ImportFileMap map;
        map.folder = std::string(PRADELIX_TEST_DATA) + "/dxf";
        ImportFileRecord r;
        r.name = std::string("kicad6-") + board + "-Edge_Cuts.gbr";
        r.format.kind = kImportGerber;
        r.format.dialect = kDialectRS274X;
        r.selected = true;
        r.loadOrder = 0;
        map.Add(r);
        ASSERT_TRUE(RunBatchImport(*table, map)) << board;
        m_table = table;
        int gerberLayer = -1;
        for (int n = 0; n < table->GetCount(); ++n)
            if (table->GetLayer(n)->File == r.name)
                gerberLayer = n;
        ASSERT_GE(gerberLayer, 0);
        const int dxfLayer = gerberLayer == 0 ? 1 : 0;
        const std::vector<CDbItem*> gerber = Items(gerberLayer);
        ASSERT_FALSE(gerber.empty()) << board;
        // The width is read from the Gerber plot and turned into inches for the DXF import, so
        // both plots stroke with the same value in units and the width check below can be exact.
        const int width = gerber[0]->GetWidth();

        tagDXFIMPORT s;
        s.PlaceAtOrigin = 0;
        s.LineWidth = width / 2540000.0;
        s.FileName = map.folder + "/kicad6-" + board + "-Edge_Cuts.dxf";
        ASSERT_TRUE(ImportDxfFile(*table, dxfLayer, s.FileName, s)) << board;
        const std::vector<CDbItem*> dxf = Items(dxfLayer);
        ASSERT_EQ(dxf.size(), gerber.size()) << board;
        // Every DXF draw lies on a Gerber draw of the same width, either way round; the DXF's
        // six decimals of an inch put an end within 2.54 units.
        double perimeter = 0;
        for (CDbItem* d : dxf) {
            const auto s1 = d->GetSegment();
            EXPECT_EQ(d->GetWidth(), width) << board;
            perimeter += std::hypot(double(s1.p2.x - s1.p1.x), double(s1.p2.y - s1.p1.y));
            bool found = false;
            for (CDbItem* g : gerber) {
                const auto s2 = g->GetSegment();
                // One step in the sixth decimal of an inch is 2.54 units, so ends may differ by up
                // to 3 on each axis once both are whole numbers.
                const auto near = [](const TPt<int>& a, const TPt<int>& b) {
                    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
                };
                // The two plots may run along a side in opposite directions, so both pairings of
                // the ends are tried.
                found = found || (near(s1.p1, s2.p1) && near(s1.p2, s2.p2)) || (near(s1.p1, s2.p2) && near(s1.p2, s2.p1));
            }
            EXPECT_TRUE(found) << board << ": " << s1.p1.x << "," << s1.p1.y << " " << s1.p2.x << "," << s1.p2.y;
        }
        EXPECT_GT(perimeter, 0) << board;
        // Flattened, the two plots differ by at most a strip of 2.54 units along the outline.
        const std::unique_ptr<CZandroPolyList> g = ItemListToPolyList(gerber, false);
        const std::unique_ptr<CZandroPolyList> d = ItemListToPolyList(dxf, false);
        ASSERT_TRUE(g && d && !g->IsEmpty() && !d->IsEmpty()) << board;
        EXPECT_NEAR(g->Area(), d->Area(), g->Area() * 1e-3) << board;
        // The area covered by one plot and not by the other. Two equal areas could still lie in
        // different places, which this comparison would show. No result at all is taken as no
        // difference.
        const std::unique_ptr<CZandroPolyList> x(g->XOR(d.get(), 3));
        const double difference = x ? x->Area() : 0.0;
        EXPECT_LE(difference, perimeter * 2.54) << board;
        // The measure sees a drawing placed 500 units off.
        table->GetLayer(dxfLayer)->OffsetItems(TPt<int>(500, 0));
        // The items have moved, so they are flattened again. The difference now has to exceed the
        // bound that the real placement kept, which shows the bound is tight enough to catch a
        // shift.
        const std::unique_ptr<CZandroPolyList> moved = ItemListToPolyList(Items(dxfLayer), false);
        ASSERT_TRUE(moved) << board;
        const std::unique_ptr<CZandroPolyList> off(g->XOR(moved.get(), 3));
        ASSERT_TRUE(off) << board;
        EXPECT_GT(off->Area(), perimeter * 2.54) << board;
    }
}

TEST_F(DxfImportRunTest, AdvancedSmoothingJoinsUnsegmentsAndFillets)
{
    // A 2-inch square of loose lines, each side in ten pieces: one polyline of four sides with a
    // fillet at each corner. Without the polygon operations it stayed forty corners.
    SetItemPolygons(&ProgramItemPolygons());
    Map("A", {1});
    m_settings.AdvancedSmoothing = 1;
    m_settings.FilletMinAngle = 1;
    m_settings.FilletMaxAngle = 180;
    // The first corner is repeated at the end so that side + 1 is valid for the fourth side as
    // well.
    const double corners[][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    std::string lines;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 10; ++i) {
            // Each piece starts where the one before it ended, which is what lets the 40 lines be
            // joined into one outline. The division is in floating point, since the corners are
            // doubles.
            const double* a = corners[side];
            const double* b = corners[side + 1];
            lines += Line("A", a[0] + (b[0] - a[0]) * i / 10, a[1] + (b[1] - a[1]) * i / 10,
                          a[0] + (b[0] - a[0]) * (i + 1) / 10, a[1] + (b[1] - a[1]) * (i + 1) / 10);
        }
    // Old messages are cleared so that the empty list checked below speaks for this import alone.
    HeadlessUiPort().Clear();
    ASSERT_TRUE(Import(Dxf(lines)));
    const auto items = Items(0);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->GetType(), ITEM_POLY);
    const CPolygon& outline = *static_cast<CDbPoly*>(items[0])->GetOutline();
    int arcs = 0;
    for (int i = 0; i < outline.GetCount(); ++i)
        arcs += outline.GetCrn(i).IsArc() ? 1 : 0;
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(outline.GetCount() - arcs, 9) << "four sides, four fillet ends and the closing corner";
    EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << "every corner took its fillet";
    // The error list is made for failed fillets; with none failed there must be no list at all,
    // not an empty one.
    EXPECT_EQ(FindErrorList(AnalysisResults(), "DXF Import: Poly Fillet Errors"), nullptr);
    SetItemPolygons(nullptr);
}

TEST_F(DxfImportRunTest, FilletFailuresGoToTheNavigatorWithANote)
{
    // A U of two 1-inch legs 0.0004 inch apart: the bend's corners cannot take a 5000-unit fillet.
    SetItemPolygons(&ProgramItemPolygons());
    Map("A", {1});
    m_settings.AdvancedSmoothing = 1;
    m_settings.FilletMinAngle = 1;
    m_settings.FilletMaxAngle = 180;
    // A list left by an earlier import would be found under the same name, so the results are
    // emptied before the run, and again at the end for the tests that follow.
    ResetResults(AnalysisResults());
    HeadlessUiPort().Clear();
    // The short side is 0.0004 x 2540000 = 1016 units long, far less than a fillet of 5000 units
    // needs, while its two bends are right angles and so within the 1 to 180 degrees set above.
    ASSERT_TRUE(Import(Dxf(Line("A", 0, 0, 1, 0) + Line("A", 1, 0, 1, 0.0004) + Line("A", 1, 0.0004, 0, 0.0004))));
    CAnalysisErrorList* list = FindErrorList(AnalysisResults(), "DXF Import: Poly Fillet Errors");
    ASSERT_NE(list, nullptr);
    const int n = list->GetCount();
    ASSERT_GT(n, 0);
    EXPECT_GE(list->stopTime, list->startTime);
    // Each entry has to be a fillet error that carries the size asked for and the turn at its
    // corner, 90 degrees either way, so the sign is dropped.
    for (CAnalysisError* e : list->Errors()) {
        auto* f = dynamic_cast<CPolyFilletError*>(e);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->value, 5000);
        EXPECT_NEAR(std::fabs(f->tangentialDifference), 90, 0.01);
    }
    // One note for the whole run, with the number of failures in it, and not one box for each
    // corner.
    const auto shown = HeadlessUiPort().Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "Note");
    EXPECT_EQ(shown[0].request.text,
              "Unable to insert " + std::to_string(n) + " fillets, use Navigator to view errors.");
    ResetResults(AnalysisResults());
    SetItemPolygons(nullptr);
}

TEST_F(DxfImportRunTest, TheBatchImportSpreadsAMappedFileOverTheLayersItSpans)
{
    RegisterDxfReader();
    std::ofstream(m_folder.Path() + "/plate.dxf", std::ios::binary)
        << Dxf(Line("EDGE", 0, 0, 1, 0) + Line("OTHER", 1, 0, 1, 1) + Line("OTHER", 2, 0, 2, 1));
    CLayerTable* table = NewTable();
    ImportFileMap map;
    map.folder = m_folder.Path();
    ImportFileRecord r;
    r.name = "plate.dxf";
    r.format.kind = kImportDxf;
    r.format.dxfImport.PlaceAtOrigin = 0;
    // EDGE onto layer 3, OTHER onto layer 5: three layers, the first and the last filled.
    tagDXFLAYERMAP& layers = r.format.dxfImport.LayerMap;
    // The entries are allocated before Assign is called on their indexes.
    layers.Allocate(2);
    layers.names = {"EDGE", "OTHER"};
    layers.Assign(0, 3);
    layers.Assign(1, 5);
    r.selected = true;
    r.loadOrder = 0;
    map.Add(r);
    RestartLog();
    ASSERT_TRUE(RunBatchImport(*table, map));
    m_table = table;
    EXPECT_FALSE(Logged("Import Failed."));
    // The targets 3 and 5 are kept relative to the lowest one: the file takes three layers of the
    // new table, the first for EDGE and the last for OTHER, and the one between stays empty
    // because nothing maps to it.
    EXPECT_EQ(Items(0).size(), 1u);
    EXPECT_EQ(Items(1).size(), 0u);
    EXPECT_EQ(Items(2).size(), 2u);
    EXPECT_EQ(table->GetLayer(0)->LyrName, "plate.dxf");
}

// A drawing cut short (a copy that stopped half-way: no ENDSEC, no EOF) imports what it holds, but
// the log says where it ends and in which section, and the session knows a file was read with
// losses (a batch run ends with its own code). A whole drawing says nothing.
TEST_F(DxfImportRunTest, ADrawingCutShortSaysWhereItEnds)
{
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n"
                               "0\nLAYER\n2\nEDGE\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
    const std::string whole = tables + Dxf(Line("EDGE", 0, 0, 1, 0) + Line("EDGE", 1, 0, 1, 1));
    // The last LINE record starts here. Twenty characters on is in the middle of its first x
    // value, after "1.0", so the cut leaves a layer and part of a point.
    const std::size_t second = whole.rfind("0\nLINE\n");
    struct Case {
        std::string what;
        std::string text;
        const char* said;  // after "ends at line N", null for a whole drawing
        std::size_t items;  // items read
    };
    // A missing last line feed is no loss, as the EOF can still be read. Taking away six
    // characters removes the whole EOF record and nothing else. The cut in the layer table comes
    // before any entity, so that case has no items.
    std::vector<Case> cases = {
        {"whole", whole, nullptr, 2},
        {"without its last line feed", whole.substr(0, whole.size() - 1), nullptr, 2},
        {"without its EOF", whole.substr(0, whole.size() - 6), " without its EOF: ", 2},
        // The entity the cut went through keeps what was read of it, as a block's does.
        {"inside an entity", whole.substr(0, second + 20),
         " inside its ENTITIES section, without its ENDSEC and EOF: the rest of the drawing is missing.", 2},
        {"inside the layer table", whole.substr(0, whole.find("62\n1\n")),
         " inside its TABLES section, without its ENDSEC and EOF: ", 0},
    };
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path real = std::filesystem::path(other && *other ? other : PRADELIX_SHARED_TESTDATA) /
        "dxf/kicad6-plot-kibot-light-control/light_control-Edge_Cuts.dxf";
    if (std::filesystem::is_regular_file(real)) {
        std::ifstream in(real, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Half-way, inside the LINE entity that stands there (after its layer, before its points).
        const std::size_t at = text.find("LINE", text.size() / 2);
        ASSERT_NE(at, std::string::npos);
        // The cut keeps the line feed before the first point's group code, so the text ends after
        // a complete line. The 0 is not compared for this case; the loop checks it for some items
        // but fewer than the 175 lines of the whole file.
        cases.push_back({"a real drawing cut inside an entity", text.substr(0, text.find("\n10\n", at) + 1),
                         " inside its ENTITIES section, without its ENDSEC and EOF: ", 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Losses are remembered by the session, so each case starts a new one; otherwise one cut
        // drawing would mark those after it.
        ResetSession();
        RestartLog();
        m_table->GetLayer(0)->Clear(false);
        m_settings = tagDXFIMPORT();
        m_settings.PlaceAtOrigin = 0;
        m_settings.MapAllToCurrent = 1;
        EXPECT_TRUE(Import(c.text));
        EXPECT_EQ(AnyFileReadWithLosses(), c.said != nullptr);
        EXPECT_TRUE(Logged("Import Complete."));
        if (c.what == "a real drawing cut inside an entity") {
            EXPECT_GT(Items(0).size(), 0u);
            EXPECT_LT(m_counts.lines, 175);
        } else {
            EXPECT_EQ(Items(0).size(), c.items);
        }
        // A last line without a line feed still counts as a line, which the cuts in the middle of
        // a value depend on.
        const auto lines = std::count(c.text.begin(), c.text.end(), '\n') + (c.text.back() != '\n' ? 1 : 0);
        const std::string where = "\"" + m_settings.FileName + "\" ends at line " + std::to_string(lines);
        // For a whole drawing the line must be absent; for a cut one the next check also wants the
        // section and what is missing.
        EXPECT_EQ(Logged(where), c.said != nullptr) << where;
        if (c.said) {
            EXPECT_TRUE(Logged(where + c.said)) << c.said;
        }
    }
}
