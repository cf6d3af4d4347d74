// The DXF export's run context: groups, handles and owners added by the group hook, the layer
// test, wide lines and caps, and the blocks, areas and entities written through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "io/gerber/GerberWriter.h"
#include "io/dxf/read/ImportDxf.h"
#include "libs/polygon/ZandroPoly.h"
#include "io/dxf/write/DxfExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "MinnowBoardLayers.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "model/NcItems.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/MillRout.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Checks the DXF writer by exporting to a temporary file and reading that file back as a flat list
// of code and value pairs. Begin creates the run context and opens the file, a test writes through
// the context, and End or Entities closes the file and parses it; small helpers then count groups
// or pull out their values. The derived fixtures extend the same path, first with the blocks
// section and then with the entities of the layers. The context survives the closing, so its
// counts, names and handles can still be read until the next Begin or TearDown.
struct tagGROUP {
    int code;
    std::string value;
    bool operator==(const tagGROUP& o) const { return code == o.code && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const tagGROUP& g) { return os << g.code << ":" << g.value; }

// An ASCII DXF file puts a group's code on one line and its value on the next. The blanks before a
// code are skipped by stoi, but the value is kept as written, so a padded integer has to be
// compared as "     1". A last code line without a value is dropped.
std::vector<tagGROUP> DxfGroups(const std::string& text)
{
    std::vector<tagGROUP> groups;
    std::istringstream in(text);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
        groups.push_back({std::stoi(code), value});
    return groups;
}

// Design units in an inch, which makes one unit 10 nanometres. Dividing by 100 gives a size of
// 0.01 inch.
constexpr int kDxfInch = 2540000;

class DxfExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The context was made from *m_design, so it goes before the table. The aperture list
        // stays until the fixture itself is destroyed.
        m_export.reset();
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // A context with a file opened for the test; Text() closes it and gives its groups.
    CDXFExport& Begin(bool openEntities = true)
    {
        // A second Begin in a test replaces the context and writes the same path again. The
        // settings are handed over here, so tests change them before calling Begin.
        m_export = std::make_unique<CDXFExport>(*m_design, settings);
        m_path = (fs::path(m_folder.Path()) / "out.dxf").string();
        tagDXFFILE* f = DxfOpen(m_path.c_str(), DXF_WRITE | DXF_ASCII);
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_NE(f, nullptr);
        m_export->BeginFile(f, 0, m_design->GetCount() - 1);
        // The owner handle that the tests look for in group 330 of entities in model space.
        m_export->modelSpaceOwner = "1F";
        // Left out by tests that write blocks first, since the BLOCKS section comes before
        // ENTITIES in the file.
        if (openEntities) {
            EXPECT_TRUE(DxfOpenEntities(f));
        }
        return *m_export;
    }
    std::vector<tagGROUP> End()
    {
        // The file has to be closed before it is read, or output still in a buffer would be
        // missing.
        EXPECT_TRUE(m_export->EndFile());
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        // The whole file is kept, so a test that asked for Entities() alone can still search the
        // blocks.
        text = s.str();
        return DxfGroups(text);
    }
    // The groups of the ENTITIES section, without its SECTION, name and ENDSEC.
    std::vector<tagGROUP> Entities()
    {
        const auto all = End();
        std::vector<tagGROUP> out;
        bool inside = false;
        for (size_t i = 0; i < all.size(); ++i) {
            // Group 2 carries the section's name. Collecting starts after it and stops at the next
            // ENDSEC, so sections before and after do not add to the counts.
            if (all[i].code == 2 && all[i].value == "ENTITIES") {
                inside = true;
                continue;
            }
            if (inside && all[i].code == 0 && all[i].value == "ENDSEC")
                break;
            if (inside)
                out.push_back(all[i]);
        }
        return out;
    }

    const std::string& Path() const { return m_path; }

    tagDXF_EXPORT settings;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
    std::unique_ptr<CDXFExport> m_export;
    std::string text;

private:
    pxtest::TempFolder m_folder{"dxfexport"};
    std::string m_path;
};

// Values are compared as exact text, so "1" does not match "     1".
int CountOf(const std::vector<tagGROUP>& groups, int code, const std::string& value)
{
    int n = 0;
    for (const auto& g : groups)
        n += g.code == code && g.value == value;
    return n;
}

// The values of every group of a code, in order.
std::vector<std::string> ValuesOf(const std::vector<tagGROUP>& groups, int code)
{
    std::vector<std::string> out;
    for (const auto& g : groups)
        if (g.code == code)
            out.push_back(g.value);
    return out;
}

// Compares coordinates as numbers and not as text. In a polyline the first 10 and 20 belong to the
// POLYLINE itself and are 0, which is why the expected lists below start with a 0 before the
// vertices.
std::vector<double> RealsOf(const std::vector<tagGROUP>& groups, int code)
{
    std::vector<double> out;
    for (const auto& g : groups)
        if (g.code == code)
            out.push_back(std::stod(g.value));
    return out;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    // On a size mismatch this leaves the helper, so the loop cannot read past the shorter vector.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << what << " " << i;
}

}  // namespace

TEST(DxfUnits, InchesOrMillimetres)
{
    EXPECT_DOUBLE_EQ(ToDxfUnits(2540000, false), 1.0);
    EXPECT_DOUBLE_EQ(ToDxfUnits(2540000, true), 25.4);
    // 50,000 of 2,540,000 units is 0.019685 inch, which is 0.5 mm. The sign is kept.
    EXPECT_DOUBLE_EQ(ToDxfUnits(-50000, true), -0.5);
}

TEST(DxfGroupWriters, TwoLinesCodeNotAligned)
{
    char* buffer = nullptr;
    size_t size = 0;
    // The memory stream sets buffer and size when it is flushed or closed, so the text is compared
    // after fclose. The buffer is allocated by the library and has to be freed here.
    std::FILE* f = open_memstream(&buffer, &size);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(WriteDxfGroupString(f, 100, "AcDbEntity"));
    EXPECT_TRUE(WriteDxfGroupInt(f, 70, -3));
    EXPECT_TRUE(WriteDxfGroupReal(f, 40, 1.0 / 3));
    EXPECT_TRUE(WriteDxfGroupReal(f, 10, 25.4));
    EXPECT_TRUE(WriteDxfGroupReal(f, 20, 1e-7));
    // The percent sign shows that a value is written as plain text and not taken as a format.
    EXPECT_TRUE(WriteDxfGroupString(f, 1, "100%"));
    std::fclose(f);
    // A code has two blanks before it whatever its number of digits. Reals carry six significant
    // digits, so a third reads 0.333333 and 1e-7 reads 1e-07.
    EXPECT_EQ(std::string(buffer, size),
              "  100\nAcDbEntity\n  70\n-3\n  40\n0.333333\n  10\n25.4\n  20\n1e-07\n  1\n100%\n");
    std::free(buffer);
}

TEST_F(DxfExportTest, SettingsDefaults)
{
    const tagDXF_EXPORT d;
    EXPECT_EQ(d.Metric, 0);
    EXPECT_EQ(d.OneFilePerLayer, 0);
    EXPECT_EQ(d.EndCaps, 1);
    EXPECT_EQ(d.EndCapsInCustoms, 1);
    EXPECT_EQ(d.RoundPadsAsCircles, 0);
    EXPECT_EQ(d.VisibleLayersOnly, 0);
    EXPECT_EQ(d.PolygonMode, kDxfPolyline);
    EXPECT_DOUBLE_EQ(d.FillSize, 0.005);
    CDXFExport run(*m_design, d);
    EXPECT_FALSE(run.segmentedArcs);
    EXPECT_EQ(run.lineTypeName, "Continuous");
    EXPECT_EQ(run.blockLayerName, "0");
    // The counter starts at hexadecimal 8A, 138 in decimal, and handles are written in upper-case
    // hexadecimal.
    EXPECT_EQ(run.handleCounter, 0x8Au);
}

TEST_F(DxfExportTest, HandlesCountFrom8AInEveryFile)
{
    CDXFExport& run = Begin();
    EXPECT_EQ(run.NextHandle(), "8A");
    EXPECT_EQ(run.NextHandle(), "8B");
    // Twenty handles from 8C to 9F are taken and dropped, so the next is 0x8C + 20 = 0xA0.
    for (int i = 0; i < 20; ++i)
        run.NextHandle();
    EXPECT_EQ(run.NextHandle(), "A0");
    End();
    // Starting another file sets the counter back. A null file will do here, as handing out
    // handles writes nothing.
    run.BeginFile(nullptr, 0, 0);
    EXPECT_EQ(run.NextHandle(), "8A");
}

TEST_F(DxfExportTest, LayerTest)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kDxfInch, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(1)->AddDraw(TPt<int>(0, 0), TPt<int>(kDxfInch, 0), 10, 0, 0, 0, false));
    // Both layers hold one draw, so just their visibility tells them apart.
    Layer(0)->Visibility = 1;
    Layer(1)->Visibility = 0;
    struct Case {
        int batch, visibleOnly;
        bool first, second;
    };
    // Without either option the hidden layer is exported too. Batch mode leaves it out by itself,
    // even with the visible-only option off.
    for (const Case c : {Case{0, 0, true, true}, Case{1, 0, true, false}, Case{0, 1, true, false}}) {
        settings.OneFilePerLayer = c.batch;
        settings.VisibleLayersOnly = c.visibleOnly;
        CDXFExport run(*m_design, settings);
        EXPECT_EQ(run.IsLayerExported(0), c.first) << c.batch << c.visibleOnly;
        EXPECT_EQ(run.IsLayerExported(1), c.second) << c.batch << c.visibleOnly;
        EXPECT_FALSE(run.IsLayerExported(2));  // empty
        // An index past the end of the table gives false and no error.
        EXPECT_FALSE(run.IsLayerExported(9999));
    }
}

TEST_F(DxfExportTest, HookGivesHandlesOwnersAndMarkers)
{
    CDXFExport& run = Begin(false);
    // The two lists run in parallel: the record handle of a block stands at the index of its name.
    // They are filled by hand here in place of the collecting steps.
    run.blockNames = {"D10ROUND0_01X0_01"};
    run.blockRecordHandles = {"8A"};
    // From 90 on the handles can be followed through the file: BLOCK 90, POLYLINE 91, its vertices
    // 92 to 94, SEQEND 95 and ENDBLK 96.
    run.handleCounter = 0x90;
    const double base[3] = {0, 0, 0};
    ASSERT_TRUE(DxfBeginBlock(run.file, "D10ROUND0_01X0_01", "0", 0, base));
    run.WriteRoundCap("0", 0, 0, 0.01);
    ASSERT_TRUE(DxfEndBlock(run.file));
    ASSERT_TRUE(DxfCloseBlocks(run.file));
    ASSERT_TRUE(DxfOpenEntities(run.file));
    run.WriteRoundCap("1_TOP", 1, 2, 0.02);
    const auto all = End();
    // The BLOCK's name is not seen yet: model-space owner; inside the block its own record.
    auto at = std::find(all.begin(), all.end(), tagGROUP{0, "BLOCK"});
    ASSERT_NE(at, all.end());
    const std::vector<tagGROUP> block(at, at + 5);
    EXPECT_EQ(block, (std::vector<tagGROUP>{{0, "BLOCK"}, {5, "90"}, {330, "1F"}, {100, "AcDbEntity"},
                                            {100, "AcDbBlockBegin"}}));
    at = std::find(all.begin(), all.end(), tagGROUP{0, "POLYLINE"});
    ASSERT_NE(at, all.end());
    EXPECT_EQ(std::vector<tagGROUP>(at, at + 6),
              (std::vector<tagGROUP>{{0, "POLYLINE"}, {5, "91"}, {330, "8A"}, {100, "AcDbEntity"},
                                     {100, "AcDb2dPolyline"}, {8, "0"}}));
    // The search goes on from the POLYLINE, so this is the first vertex of that same cap.
    at = std::find(at, all.end(), tagGROUP{0, "VERTEX"});
    ASSERT_NE(at, all.end());
    EXPECT_EQ(std::vector<tagGROUP>(at, at + 7),
              (std::vector<tagGROUP>{{0, "VERTEX"}, {5, "92"}, {330, "8A"}, {100, "AcDbEntity"},
                                     {100, "AcDbVertex"}, {100, "AcDb2dVertex"}, {8, "0"}}));
    at = std::find(all.begin(), all.end(), tagGROUP{0, "ENDBLK"});
    ASSERT_NE(at, all.end());
    EXPECT_EQ(std::vector<tagGROUP>(at, at + 5),
              (std::vector<tagGROUP>{{0, "ENDBLK"}, {5, "96"}, {330, "8A"}, {100, "AcDbEntity"},
                                     {100, "AcDbBlockEnd"}}));
    // In ENTITIES every entity belongs to model space.
    at = std::find(at, all.end(), tagGROUP{2, "ENTITIES"});
    ASSERT_NE(at, all.end());
    // The slice runs from the section's name to the end of the file, so the entities inside the
    // block above are not counted.
    const std::vector<tagGROUP> entities(at, all.end());
    EXPECT_EQ(CountOf(entities, 330, "1F"), 5);  // POLYLINE, three VERTEX, SEQEND
    EXPECT_EQ(CountOf(entities, 330, "8A"), 0);
    EXPECT_EQ(CountOf(entities, 100, "AcDbEntity"), 5);
}

TEST_F(DxfExportTest, EmptyOwnerWritesNoOwnerGroup)
{
    CDXFExport& run = Begin();
    // Cleared after Begin, which sets it. The owner group then disappears, while the five entities
    // of the cap (POLYLINE, three VERTEX, SEQEND) still get their handles.
    run.modelSpaceOwner.clear();
    run.WriteRoundCap("L", 0, 0, 1);
    const auto groups = Entities();
    EXPECT_TRUE(ValuesOf(groups, 330).empty());
    EXPECT_EQ(ValuesOf(groups, 5).size(), 5u);
}

TEST_F(DxfExportTest, RoundCapIsARingOfThreeVertices)
{
    CDXFExport& run = Begin();
    // A cap 0.2 across is a ring of radius 0.05 drawn 0.1 wide, which covers everything from the
    // centre out to 0.1. With the centre at x = 1 the vertices lie at 0.95 and 1.05.
    run.WriteRoundCap("L", 1, 2, 0.2);
    const auto groups = Entities();
    // The 1 in group 70 marks the polyline as closed. The integer is padded to six characters.
    EXPECT_EQ(ValuesOf(groups, 70), (std::vector<std::string>{"     1"}));
    ExpectNear(RealsOf(groups, 10), {0, 0.95, 1.05, 0.95}, "x");
    ExpectNear(RealsOf(groups, 20), {0, 2, 2, 2}, "y");
    // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. Two of them
    // make the full ring.
    ExpectNear(RealsOf(groups, 42), {1, 1}, "bulges");
    ExpectNear(RealsOf(groups, 40), {0.1, 0.1, 0.1}, "start widths");
    ExpectNear(RealsOf(groups, 41), {0.1, 0.1, 0.1}, "end widths");
}

TEST_F(DxfExportTest, WideLineAndArcWithAndWithoutCaps)
{
    for (const int caps : {0, 1}) {
        settings.EndCaps = caps;
        CDXFExport& run = Begin();
        run.WriteWideLine(TPt<int>(0, 0), TPt<int>(kDxfInch, 0), 0.01, "L");
        run.WriteWideArc(TPt<int>(kDxfInch, 0), TPt<int>(0, kDxfInch), TPt<int>(0, 0), false, 0.01, "L");
        // Caps are not counted as lines or arcs, so the counts are the same in both rounds.
        EXPECT_EQ(run.counts.lines, 1);
        EXPECT_EQ(run.counts.arcs, 1);
        const auto groups = Entities();
        // Each of the two strokes brings one cap here: 2 polylines without caps, 4 with them.
        EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), caps ? 4 : 2) << caps;
        // The arc's bulge: a quarter turn counter-clockwise.
        // The caps' bulges of 1 and the arc's quarter turn counter-clockwise.
        const double q = std::tan(M_PI / 8);
        ExpectNear(RealsOf(groups, 42), caps ? std::vector<double>{1, 1, q, 1, 1} : std::vector<double>{q}, "bulges");
    }
}

TEST_F(DxfExportTest, ArcVerticesBulgesOrChords)
{
    struct Case {
        bool segmented;
        int chord;
        bool clockwise;
        std::vector<double> bulges;
        size_t vertices;
    };
    // A quarter circle from (1, 0) to (0, 1) about the origin.
    const Case cases[] = {
        {false, 10, false, {0.41421356237309503}, 2},
        {false, 10, true, {-0.41421356237309503}, 2},
        {true, 10, false, {}, 10},  // 90 degrees in steps of 10: nine chords
        {true, 0, false, {}, 91},   // 0 acts as 1
        {true, 120, false, {}, 2},  // 120 acts as 90: one chord
    };
    // A chord angle is clamped to 1 to 90 degrees in these cases, and a quarter circle has one
    // vertex more than it has chords: 90 / 10 gives 9 chords and 10 vertices.
    for (const Case& c : cases) {
        CDXFExport& run = Begin();
        // Both are set on the context after Begin, since they belong to the run and not to the
        // stored settings.
        run.segmentedArcs = c.segmented;
        run.chordAngle = c.chord;
        tagDXFENTITY* polyline = run.NewPolyline(0);
        // Clockwise the same quarter runs from (0, 1) to (1, 0).
        const TPt<int> a(kDxfInch, 0), b(0, kDxfInch);
        // Swapping the ends along with the direction keeps the same quarter of the circle.
        // Clockwise from (1, 0) to (0, 1) would be the other three quarters.
        tagDXFARC arc = run.ArcOf(c.clockwise ? b : a, c.clockwise ? a : b, TPt<int>(0, 0), c.clockwise);
        arc.polyline = polyline;
        // Marks the first piece of a polyline, so the start point is added as well. Without width
        // groups set, no 40 is expected below.
        arc.first = true;
        arc.layer = "L";
        run.AddArcVertices(arc);
        // Counted before the polyline is handed over for writing.
        EXPECT_EQ(polyline->children.size(), c.vertices) << c.segmented << c.chord;
        run.WriteEntity(polyline);
        const auto groups = Entities();
        // A quarter turn has a bulge of tan(22.5 degrees) = 0.41421, negative when clockwise.
        // Chords are straight and write no bulge.
        ExpectNear(RealsOf(groups, 42), c.bulges, "bulges");
        EXPECT_TRUE(ValuesOf(groups, 40).empty());  // no width
    }
}

TEST_F(DxfExportTest, LineVerticesJoinOrStandAlone)
{
    CDXFExport& run = Begin();
    tagDXFENTITY* polyline = run.NewPolyline(0);
    tagDXFLINE line;
    line.polyline = polyline;
    // The first line adds both of its ends, the next one, with the flag cleared, just its far end:
    // 2 + 1 = 3 vertices.
    line.flags = DXF_LINE_ADD_START;
    line.first = true;
    line.sx = 0, line.sy = 0, line.ex = 1, line.ey = 0;
    line.layer = "L";
    line.width = 0.5;
    run.AddLineVertices(line);
    line.flags = 0;
    line.first = false;
    line.sx = 1, line.ex = 2;
    run.AddLineVertices(line);
    EXPECT_EQ(polyline->children.size(), 3u);
    run.WriteEntity(polyline);
    tagDXFLINE alone = line;
    // Without a polyline to join, the line becomes an entity of its own with both ends, although
    // the start flag is cleared. That brings the totals to 2 polylines and 3 + 2 = 5 vertices.
    alone.polyline = nullptr;
    // A negative width writes no width groups, so group 40 still comes from the three joined
    // vertices alone.
    alone.width = -1;
    run.AddLineVertices(alone);
    const auto groups = Entities();
    EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), 2);
    EXPECT_EQ(CountOf(groups, 0, "VERTEX"), 5);
    EXPECT_EQ(ValuesOf(groups, 40).size(), 3u);
}

TEST_F(DxfExportTest, DrawnOutlineOneEntityPerEdge)
{
    m_design->GetApertureList()->SetShape(10, ApShapeRound, kDxfInch / 100, kDxfInch / 100, ApTypeThruHole, -1);
    // Without caps, just the four edges can produce polylines.
    settings.EndCaps = 0;
    CDbPoly poly(0, 0, kDxfInch, kDxfInch);
    poly.SetDCode(10);
    poly.SetOwner(m_design.get());
    CDXFExport& run = Begin();
    run.WriteDrawnOutline(poly, "L");
    EXPECT_EQ(run.counts.lines, 4);
    const auto groups = Entities();
    EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), 4);
    // Four edges of two vertices each, all as wide as the 0.01 inch aperture.
    ExpectNear(RealsOf(groups, 40), std::vector<double>(8, 0.01), "widths");
}

namespace {

// The groups of one block, from its BLOCK to its ENDBLK.
std::vector<tagGROUP> BlockGroups(const std::vector<tagGROUP>& all, const std::string& name)
{
    // Cuts the list at each BLOCK and its ENDBLK and returns the first piece with the wanted name
    // in a group 2. The ENDBLK itself is not part of the result.
    for (size_t i = 0; i < all.size(); ++i) {
        if (!(all[i] == tagGROUP{0, "BLOCK"}))
            continue;
        size_t end = i + 1;
        // The bound on size lets a block without an end run to the end of the list and no further.
        while (end < all.size() && !(all[end] == tagGROUP{0, "ENDBLK"}))
            ++end;
        const std::vector<tagGROUP> block(all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(end));
        if (CountOf(block, 2, name) > 0)
            return block;
        i = end;
    }
    // Empty when no block has the name, so callers test for that or use at() before reading
    // groups.
    return {};
}

}  // namespace

// Adds the steps that lead to the blocks section: the apertures and tools in use are collected,
// names are made from them, each name gets a record handle, and then the section is written. The
// order matters, since each step works on what the one before it found.
class DxfBlocksTest : public DxfExportTest {
protected:
    std::vector<tagGROUP> WriteBlocks()
    {
        CDXFExport& run = Begin(false);
        run.CollectUsedDCodes();
        run.CollectUsedTools();
        run.CollectBlockNames();
        run.AssignBlockHandles();
        EXPECT_TRUE(run.WriteBlocksSection());
        return End();
    }
    // Sizes are in design units and the rotation in thousandths of a degree, so 90000 is a quarter
    // turn. The aperture has to be defined before a flash of it is exported.
    CAperture* Define(int d, int shape, int w, int h, int rotation = 0)
    {
        m_design->GetApertureList()->SetShape(d, shape, w, h, ApTypeThruHole, -1);
        CAperture* ap = m_design->GetApertureList()->GetAt(d);
        if (ap && rotation)
            ap->SetRotation(rotation);
        return ap;
    }
};

TEST_F(DxfBlocksTest, NoFlashesOnlyTheSpaceBlocks)
{
    const auto all = WriteBlocks();
    EXPECT_TRUE(m_export->blockNames.empty());
    // The model-space block and the two paper-space blocks are written even when no aperture is
    // used.
    EXPECT_EQ(CountOf(all, 0, "BLOCK"), 3);
    EXPECT_EQ(CountOf(all, 0, "ENDBLK"), 3);
    const auto paper = BlockGroups(all, "*Paper_Space");
    // These blocks have fixed handles below 8A, so they cannot clash with the counted ones. Group
    // 67 marks paper space.
    EXPECT_EQ(paper, (std::vector<tagGROUP>{{0, "BLOCK"}, {5, "1C"}, {330, "1B"}, {100, "AcDbEntity"}, {67, "     1"},
                                            {8, "0"}, {100, "AcDbBlockBegin"}, {2, "*Paper_Space"}, {70, "     0"},
                                            {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {3, "*Paper_Space"}, {1, ""}}));
    // Index 1 is the block's handle and index 2 its owner, after the BLOCK group at index 0.
    EXPECT_EQ(BlockGroups(all, "*Model_Space").at(1), (tagGROUP{5, "20"}));
    EXPECT_EQ(BlockGroups(all, "*Paper_Space0").at(2), (tagGROUP{330, "23"}));
}

TEST_F(DxfBlocksTest, RoundApertureIsAFilledDisc)
{
    Define(11, ApShapeRound, kDxfInch / 20, kDxfInch / 20);
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    const auto all = WriteBlocks();
    // The name joins the D-code, the shape and the size in inches, with underscores for decimal
    // points.
    ASSERT_EQ(m_export->blockNames, (std::vector<std::string>{"D11ROUND0_05X0_05"}));
    EXPECT_EQ(m_export->blockRecordHandles, (std::vector<std::string>{"8A"}));
    const auto block = BlockGroups(all, "D11ROUND0_05X0_05");
    ASSERT_FALSE(block.empty());
    // The base point, then the polyline's vertices.
    ExpectNear(RealsOf(block, 10), {0, 0, 0.0125, -0.0125, 0.0125}, "x");
    // A disc 0.05 across is a ring of radius 0.0125 drawn 0.025 wide, so the stroke reaches from
    // the centre to the edge at 0.025.
    ExpectNear(RealsOf(block, 42), {1, 1}, "bulges");
    ExpectNear(RealsOf(block, 40), {0.025, 0.025, 0.025}, "widths");
    // The entities inside belong to the block's own record.
    EXPECT_EQ(CountOf(block, 330, "8A"), 5);  // POLYLINE, three VERTEX, SEQEND
    EXPECT_EQ(m_export->counts.blocks, 1);
}

TEST_F(DxfBlocksTest, RoundPadsAsCirclesGivesACircle)
{
    settings.RoundPadsAsCircles = 1;
    Define(11, ApShapeRound, kDxfInch / 20, kDxfInch / 20);
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    const auto block = BlockGroups(WriteBlocks(), "D11ROUND0_05X0_05");
    EXPECT_EQ(CountOf(block, 0, "CIRCLE"), 1);
    // In a CIRCLE group 40 is the radius, half of 0.05. In a polyline the same code is a width.
    ExpectNear(RealsOf(block, 40), {0.025}, "radius");
}

TEST_F(DxfBlocksTest, RectangleTurnedIsASolid)
{
    // 0.1 by 0.05 turned a quarter, so the sides change places: x runs to 0.025 and y to 0.05
    // either way.
    Define(12, ApShapeRectangle, kDxfInch / 10, kDxfInch / 20, 90000);
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 12, 0, 0, 0, false));
    const auto all = WriteBlocks();
    ASSERT_EQ(m_export->blockNames.size(), 1u);
    const auto block = BlockGroups(all, m_export->blockNames[0]);
    ASSERT_EQ(CountOf(block, 0, "SOLID"), 1);
    // 0.05 wide, 0.1 high.
    ExpectNear(RealsOf(block, 10), {0, -0.025}, "x1");
    ExpectNear(RealsOf(block, 11), {0.025}, "x2");
    ExpectNear(RealsOf(block, 21), {-0.05}, "y2");
    ExpectNear(RealsOf(block, 23), {0.05}, "y4");
}

TEST_F(DxfBlocksTest, RectangleAt45IsDrawnFromItsGraphic)
{
    // At 45 degrees the sides are no longer parallel to the axes, and the block holds polylines
    // instead of a SOLID.
    Define(13, ApShapeRectangle, kDxfInch / 10, kDxfInch / 20, 45000);
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 13, 0, 0, 0, false));
    const auto all = WriteBlocks();
    const auto block = BlockGroups(all, m_export->blockNames.at(0));
    EXPECT_EQ(CountOf(block, 0, "SOLID"), 0);
    EXPECT_GE(CountOf(block, 0, "POLYLINE"), 1);
}

TEST_F(DxfBlocksTest, ShapeBlocks)
{
    struct Case {
        int shape;
        int w, h;
        const char* entity;
        int count;
        double base;  // the BLOCK's x over the aperture's first size
    };
    const int a = kDxfInch / 10, b = kDxfInch / 20;
    // An oblong with equal sides comes out like a round aperture, with 3 vertices and not 5.
    const Case cases[] = {
        {ApShapeOblong, a, b, "VERTEX", 5, 0.5},  {ApShapeOblong, a, a, "VERTEX", 3, 0.5},
        {ApShapeOctagon, a, a, "VERTEX", 4, 0.5}, {ApShapeDiamond, a, b, "VERTEX", 3, 0.5},
        {ApShapeThermal, a, b, "POLYLINE", 4, 0.5}, {ApShapeDonut, a, b, "VERTEX", 3, 0},
        {ApShapeMoire, a, b, "CIRCLE", 2, 0.7},
    };
    for (const Case& c : cases) {
        // Called by hand to give each shape an empty design, otherwise the flashes and blocks of
        // earlier rounds would add up. The framework's own SetUp and TearDown still run around the
        // whole test, so both have to bear being called again.
        SetUp();
        const CAperture* ap = Define(14, c.shape, c.w, c.h);
        ASSERT_NE(ap, nullptr);
        // Taken from the aperture and not from c.w, so the expected base point follows the width
        // that is stored.
        const double first = ToDxfUnits(ap->GetWidth(), false);
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 14, 0, 0, 0, false));
        const auto all = WriteBlocks();
        ASSERT_EQ(m_export->blockNames.size(), 1u) << c.shape;
        const auto block = BlockGroups(all, m_export->blockNames[0]);
        EXPECT_EQ(CountOf(block, 0, c.entity), c.count) << c.shape;
        ASSERT_FALSE(RealsOf(block, 10).empty());
        // The first 10 in a block is its base point. For the oblong 0.1 wide it is 0.5 * 0.1 =
        // 0.05, and for the donut it is 0.
        EXPECT_NEAR(RealsOf(block, 10)[0], c.base * first, 1e-6) << c.shape;
        TearDown();
    }
}

TEST_F(DxfBlocksTest, HiddenFlashLayerStillGivesItsBlocks)
{
    Define(10, ApShapeRound, kDxfInch / 100, kDxfInch / 100);
    Define(11, ApShapeSquare, kDxfInch / 50, kDxfInch / 50);
    // D-code 11 is used on both layers and 10 just on the hidden one. The result lists each once,
    // in ascending order.
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(1, 0), 11, 0, 0, 0, false));
    Layer(0)->Visibility = 0;
    // Batch mode skips hidden layers when layers are exported, yet the flashes of layer 0 still
    // count when blocks are collected.
    settings.OneFilePerLayer = 1;
    WriteBlocks();
    EXPECT_EQ(m_export->usedDCodes, (std::vector<int>{10, 11}));
    EXPECT_EQ(m_export->blockRecordHandles, (std::vector<std::string>{"8A", "8B"}));
    EXPECT_EQ(m_export->GetBlockRecordHandle(1), "8B");
    // Valid indexes run from 0 to one less than the number of blocks, here 0 and 1. Those outside
    // throw.
    EXPECT_THROW(m_export->GetBlockRecordHandle(2), std::invalid_argument);
    EXPECT_THROW(m_export->GetBlockRecordHandle(-1), std::invalid_argument);
}

TEST(DxfSweptOutline, AxisDrawsAreRectanglesOthersHexagons)
{
    const int w = kDxfInch / 5, h = kDxfInch / 10;
    // Collects the corner points in stored order, with the closing corner that repeats the first.
    auto corners = [](const CPolygon& p) {
        std::vector<TPt<int>> out;
        for (const CPolyCrn& c : p.GetCrns())
            out.push_back(c.Loc());
        return out;
    };
    // Drawn from right to left, yet the outline starts at the lower left corner: the direction of
    // the draw does not change the result.
    const auto horizontal = SweptDrawOutline(TPt<int>(kDxfInch, 0), TPt<int>(0, 0), w, h);
    EXPECT_EQ(corners(*horizontal),
              (std::vector<TPt<int>>{{-w / 2, -h / 2}, {kDxfInch + w / 2, -h / 2}, {kDxfInch + w / 2, h / 2},
                                     {-w / 2, h / 2}, {-w / 2, -h / 2}}));
    EXPECT_TRUE(horizontal->IsClosed());
    EXPECT_TRUE(horizontal->GetFlags() & POLY_RASTER);
    const auto vertical = SweptDrawOutline(TPt<int>(0, 0), TPt<int>(0, kDxfInch), w, h);
    // Corner 2 is the upper right one: half the width to the side and half the height above the
    // upper end.
    EXPECT_EQ(corners(*vertical)[2], TPt<int>(w / 2, kDxfInch + h / 2));
    for (const int dy : {kDxfInch, -kDxfInch}) {
        const auto slanted = SweptDrawOutline(TPt<int>(0, 0), TPt<int>(kDxfInch, dy), w, h);
        // Six corners and the repeated first one. The rising and the falling draw both have to
        // come out counter-clockwise, hence the positive area.
        EXPECT_EQ(slanted->GetCount(), 7) << dy;
        EXPECT_GT(slanted->SignedArea(), 0) << dy;  // counter-clockwise
    }
}

TEST_F(DxfExportTest, SweptDrawAsPolylineStartsAfterTheFirstCorner)
{
    CDXFExport& run = Begin();
    // The outline runs from x = -0.1 to 1.1 and from y = -0.05 to 0.05, the line's length grown by
    // half the aperture on each side.
    const auto outline = SweptDrawOutline(TPt<int>(0, 0), TPt<int>(kDxfInch, 0), kDxfInch / 5, kDxfInch / 10);
    run.WriteSweptArea(*outline, "L");
    EXPECT_EQ(run.counts.polygons, 1);
    const auto groups = Entities();
    // The polyline's own 10 first, then the vertices.
    ExpectNear(RealsOf(groups, 10), {0, 1.1, 1.1, -0.1, -0.1}, "x");
    ExpectNear(RealsOf(groups, 20), {0, -0.05, 0.05, 0.05, -0.05}, "y");
    EXPECT_EQ(ValuesOf(groups, 70).front(), "     1");
    EXPECT_TRUE(ValuesOf(groups, 40).empty());
}

TEST_F(DxfExportTest, HatchOfASquareAndOfACircle)
{
    settings.PolygonMode = kDxfHatch;
    {
        CDXFExport& run = Begin();
        const CDbPoly square(0, 0, kDxfInch, kDxfInch);
        run.WriteSweptArea(*square.GetOutline(), "L");
        const auto groups = Entities();
        EXPECT_EQ(ValuesOf(groups, 0), (std::vector<std::string>{"HATCH"}));
        // Group 93 is the number of boundary edges and 72 the kind of each: 1 for a line, 2 for an
        // arc.
        EXPECT_EQ(ValuesOf(groups, 93), (std::vector<std::string>{"4"}));
        EXPECT_EQ(ValuesOf(groups, 72), std::vector<std::string>(4, "1"));
        // Group 2 of a HATCH is the name of its pattern, not of a block.
        EXPECT_EQ(ValuesOf(groups, 2), (std::vector<std::string>{"SOLID"}));
        EXPECT_EQ(ValuesOf(groups, 330), (std::vector<std::string>{"1F"}));
        EXPECT_EQ(ValuesOf(groups, 100), (std::vector<std::string>{"AcDbEntity", "AcDbHatch"}));
    }
    for (const bool cw : {false, true}) {
        CDXFExport& run = Begin();
        CPolygon circle;
        const int r = kDxfInch / 2;
        circle.AddCrn(TPt<int>(r, 0));
        // A corner with the arc flag is the centre of the arc between its two neighbours, so these
        // five corners describe two half circles.
        circle.AddCrn(TPt<int>(0, 0), true, cw);
        circle.AddCrn(TPt<int>(-r, 0));
        circle.AddCrn(TPt<int>(0, 0), true, cw);
        circle.AddCrn(TPt<int>(r, 0));
        run.WriteHatch(circle, "L");
        const auto groups = Entities();
        EXPECT_EQ(ValuesOf(groups, 93), (std::vector<std::string>{"2"}));
        EXPECT_EQ(ValuesOf(groups, 72), (std::vector<std::string>{"2", "2"}));
        // Group 73 is 1 for a counter-clockwise arc.
        EXPECT_EQ(ValuesOf(groups, 73), (std::vector<std::string>(2, cw ? "0" : "1")));
        ExpectNear(RealsOf(groups, 40), {0.5, 0.5}, "radius");
        // A clockwise arc has its angles mirrored as 360 minus the angle: the half starting at 0
        // degrees is written as 360, the one starting at 180 stays 180.
        ExpectNear(RealsOf(groups, 50), cw ? std::vector<double>{360, 180} : std::vector<double>{0, 180}, "start");
    }
}

TEST_F(DxfExportTest, PolygonWithAVoidIsOneBoundary)
{
    CDbPoly poly(0, 0, 4 * kDxfInch, 4 * kDxfInch);
    CPolygon* hole = poly.AddVoid();
    // The corners run clockwise and come back to the first before the void is closed.
    for (const TPt<int>& p : {TPt<int>(kDxfInch, kDxfInch), TPt<int>(kDxfInch, 2 * kDxfInch),
                              TPt<int>(2 * kDxfInch, 2 * kDxfInch), TPt<int>(2 * kDxfInch, kDxfInch),
                              TPt<int>(kDxfInch, kDxfInch)})
        hole->AddCrn(p);
    hole->Close(true);
    for (const int mode : {kDxfPolyline, kDxfHatch}) {
        settings.PolygonMode = mode;
        CDXFExport& run = Begin();
        run.WriteArea(poly, "L");
        // The opened pieces: each one boundary of its own.
        const int pieces = run.counts.polygons;
        EXPECT_GE(pieces, 1) << mode;
        const auto groups = Entities();
        // A void does not become an entity of its own. The number of entities equals the number of
        // pieces counted.
        EXPECT_EQ(CountOf(groups, 0, mode == kDxfHatch ? "HATCH" : "POLYLINE"), pieces) << mode;
        // The void's corners are on the boundary.
        const auto xs = RealsOf(groups, 10);
        // x = 2 occurs only on the void, as the outer square has its corners at 0 and 4, so
        // finding it proves that the void was joined in.
        EXPECT_NE(std::find_if(xs.begin(), xs.end(), [](double x) { return std::fabs(x - 2) < 1e-6; }), xs.end());
    }
}

TEST_F(DxfExportTest, VectorFillOfASquare)
{
    settings.PolygonMode = kDxfVectorFill;
    settings.FillSize = 0.01;
    settings.EndCaps = 0;
    CDbPoly square(0, 0, kDxfInch, kDxfInch);
    square.SetRaster(true);
    // Remembered to show that the fill gives back the hidden D-code it borrows for its strokes.
    const int freeHidden = m_design->GetApertureList()->GetFreeHiddenDCode();
    CDXFExport& run = Begin();
    run.WriteArea(square, "L");
    // The inset outline's four edges and strokes 0.01 apart across 0.99 inch.
    EXPECT_NEAR(run.counts.lines - 4, 99, 1);
    const auto groups = Entities();
    const auto widths = RealsOf(groups, 40);
    ASSERT_FALSE(widths.empty());
    for (double w : widths)
        EXPECT_NEAR(w, 0.01, 1e-9);
    // Every vertex lies on or inside the square inset by 0.005; the strokes' rows 0.01 apart.
    std::vector<double> rows;
    // Started at the opposite ends of the range, so the first vertex replaces both.
    double lowest = 1, highest = 0;
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        if (!(groups[i] == tagGROUP{0, "VERTEX"}))
            continue;
        size_t j = i + 1;
        // Finds the vertex's x, whose y is the group right after it. The handle, owner and layer
        // groups in between are passed over.
        while (j < groups.size() && groups[j].code != 10)
            ++j;
        ASSERT_LT(j + 1, groups.size());
        const double x = std::stod(groups[j].value), y = std::stod(groups[j + 1].value);
        lowest = std::min({lowest, x, y});
        highest = std::max({highest, x, y});
        // Leaves out the outline's own edges at 0.005 and 0.995, which are not fill rows.
        if (y > 0.006 && y < 0.994)
            rows.push_back(y);
    }
    EXPECT_NEAR(lowest, 0.005, 1e-6);
    EXPECT_NEAR(highest, 0.995, 1e-6);
    // Sorting comes first because unique drops just neighbouring duplicates. The two ends of a
    // stroke share one y and should count as one row.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }),
               rows.end());
    // The loop below compares neighbours, so with fewer than two rows it would check nothing.
    ASSERT_GE(rows.size(), 2u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i] - rows[i - 1], 0.01, 1e-6) << i;
    // The hidden aperture is gone again.
    EXPECT_EQ(m_design->GetApertureList()->GetFreeHiddenDCode(), freeHidden);
}

// Exports the whole design in file order. The blocks go first because an INSERT names a block that
// has to be defined, and the names are settled while blocks are collected. WriteAll returns the
// entities alone; the blocks remain in the fixture's text.
class DxfEntitiesTest : public DxfBlocksTest {
protected:
    // Blocks, then the entities of every layer.
    std::vector<tagGROUP> WriteAll()
    {
        CDXFExport& run = Begin(false);
        run.CollectUsedDCodes();
        run.CollectUsedTools();
        run.CollectBlockNames();
        run.AssignBlockHandles();
        EXPECT_TRUE(run.WriteBlocksSection());
        EXPECT_TRUE(run.WriteEntitiesSection());
        return Entities();
    }
};

TEST_F(DxfEntitiesTest, TouchingDrawsJoinIntoOnePolyline)
{
    settings.EndCaps = 0;
    // A-B, B-C, C-D; with a gap the second draw starts 5 units beside B.
    for (const int gap : {0, 5}) {
        // A fresh design for each gap, so the draws of the first round do not join those of the
        // second.
        SetUp();
        Define(10, ApShapeRound, kDxfInch / 100, kDxfInch / 100);
        const TPt<int> a(0, 0), b(kDxfInch, 0), c(2 * kDxfInch, 0), d(3 * kDxfInch, kDxfInch);
        ASSERT_TRUE(Layer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
        // Five units are 50 nanometres, far below the line's width, yet the ends no longer meet
        // exactly. A-B then stands alone with 2 vertices and the other two draws share 3, which
        // makes 5 in place of 4.
        ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(b.x, b.y + gap), c, 10, 0, 0, 0, false));
        ASSERT_TRUE(Layer(0)->AddDraw(c, d, 10, 0, 0, 0, false));
        const auto groups = WriteAll();
        EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), gap ? 2 : 1) << gap;
        EXPECT_EQ(CountOf(groups, 0, "VERTEX"), gap ? 5 : 4) << gap;
        ExpectNear(RealsOf(groups, 40), std::vector<double>(gap ? 5 : 4, 0.01), "widths");
        // Draws are counted one by one, whether or not they were joined.
        EXPECT_EQ(m_export->counts.lines, 3);
        EXPECT_EQ(m_export->counts.layers, 1);
        TearDown();
    }
}

TEST_F(DxfEntitiesTest, TouchingDrawsOfAnotherWidthStartANewPolyline)
{
    settings.EndCaps = 0;
    Define(10, ApShapeRound, kDxfInch / 100, kDxfInch / 100);
    Define(11, ApShapeRound, kDxfInch / 20, kDxfInch / 20);
    const TPt<int> a(0, 0), b(kDxfInch, 0), c(2 * kDxfInch, 0);
    ASSERT_TRUE(Layer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw(b, c, 11, 0, 0, 0, false));
    const auto groups = WriteAll();
    // Joined, the second draw would take the first one's width from their shared vertex.
    EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), 2);
    // Each polyline has two vertices with its own width.
    ExpectNear(RealsOf(groups, 40), {0.01, 0.01, 0.05, 0.05}, "widths");
}

TEST_F(DxfEntitiesTest, CapsOnOneDrawIsFourEntities)
{
    Define(10, ApShapeRound, kDxfInch / 100, kDxfInch / 100);
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kDxfInch, 0), 10, 0, 0, 0, false));
    const auto groups = WriteAll();
    // EndCaps is left at its default of 1, so the line's polyline comes with three for caps. The
    // count of lines stays at 1.
    EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), 4);
    EXPECT_EQ(m_export->counts.lines, 1);
}

TEST_F(DxfEntitiesTest, FlashIsAnInsertOnItsLayer)
{
    Define(10, ApShapeRound, kDxfInch / 100, kDxfInch / 100);
    Define(20, ApShapeHexagon, kDxfInch / 10, kDxfInch / 10);
    // The export name puts the layer's number, counted from 1, in front, changes letters to upper
    // case and a blank to an underscore.
    Layer(0)->LyrName = "Top Copper";
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(kDxfInch, 2 * kDxfInch), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 20, 0, 0, 0, false));
    GetDesignEnv().DesignOffset[0] = kDxfInch;
    const auto groups = WriteAll();
    EXPECT_EQ(CountOf(groups, 0, "INSERT"), 2);
    EXPECT_EQ(ValuesOf(groups, 2), (std::vector<std::string>{"D10ROUND0_01X0_01", m_export->blockNames[1]}));
    EXPECT_EQ(ValuesOf(groups, 8), (std::vector<std::string>(2, "1_TOP_COPPER")));
    // The design offset of 1 inch is added to each position: the flash at 1 goes to 2 and the one
    // at 0 to 1.
    ExpectNear(RealsOf(groups, 10), {2, 1}, "x with the origin offset");
    EXPECT_EQ(ValuesOf(groups, 100), (std::vector<std::string>{"AcDbEntity", "AcDbBlockReference", "AcDbEntity",
                                                                "AcDbBlockReference"}));
    EXPECT_EQ(m_export->counts.flashInserts, 2);
}

TEST_F(DxfEntitiesTest, TextIsOneMText)
{
    CDbText text(-1);
    text.AddLine("A");
    text.AddLine("B");
    text.SetHeight(kDxfInch / 10);
    text.SetLocation(TPt<int>(kDxfInch, 0));
    ASSERT_TRUE(Layer(0)->AddItem(&text, 0, false, false));
    const auto groups = WriteAll();
    EXPECT_EQ(ValuesOf(groups, 0), (std::vector<std::string>{"MTEXT"}));
    // MTEXT marks a new line within one string by \P, so the two lines need just one entity.
    EXPECT_EQ(ValuesOf(groups, 1), (std::vector<std::string>{"A\\PB"}));
    // The height written is 0.8 of the text's height: 0.1 inch gives 0.08.
    ExpectNear(RealsOf(groups, 40), {0.08}, "height");
    EXPECT_TRUE(ValuesOf(groups, 230).empty());
}

TEST_F(DxfEntitiesTest, EmptyDesignHasAnEmptyEntitiesSection)
{
    EXPECT_TRUE(WriteAll().empty());
    EXPECT_EQ(m_export->counts.layers, 0);
}

TEST_F(DxfEntitiesTest, DrillWithoutToolTableIsReported)
{
    CDbDrill drill(TPt<int>(0, 0), 3);
    ASSERT_TRUE(Layer(2)->AddItem(&drill, 0, false, false));
    // The log may already hold entries, so the test looks at the growth and not at the total.
    const size_t before = LogEntries().size();
    const auto groups = WriteAll();
    EXPECT_EQ(CountOf(groups, 0, "INSERT"), 0);
    const auto log = LogEntries();
    // One entry for the layer with the number of drill hits in it. The drill itself is skipped and
    // the export still succeeds.
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_NE(log.back().text.find("1 drill hits of layer"), std::string::npos);
}

// Every layer of a real board (under the sanitizers two, MinnowBoardLayers.h): one INSERT per
// flash, each of a block the file defines, and every entity on the layer's export name, in each
// polygon mode.
TEST_F(DxfEntitiesTest, RealBoardLayers)
{
    if (!fs::is_directory(dxftest::MinnowBoard()))
        GTEST_SKIP() << "no test data";
    const std::vector<fs::path> files = dxftest::MinnowBoardLayers();
    // Both hooks are global and are set back to null at the end of the test.
    SetDesignLayers(&LayerTableDesignLayers());
    SetItemPolygons(&ProgramItemPolygons());
    int written = 0;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        // The table is emptied for each file, so layer 0 holds just the board layer being checked.
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(p, Layer(0)));
        int flashes = 0;
        // Counts the flashes from the layer's live items, independently of the exporter, as the
        // number of INSERTs to expect.
        for (int64_t k = 0; k < Layer(0)->GetSlotCount(); ++k)
            if (CDbItem* item = LiveLayerItem(*Layer(0), k))
                flashes += item->GetType() == ITEM_FLASH;
        const std::string layerName = LayerExportName(0, Layer(0)->GetName());
        for (const int mode : {kDxfPolyline, kDxfHatch}) {
            settings.PolygonMode = mode;
            CDXFExport& run = Begin(false);
            run.CollectUsedDCodes();
            run.CollectBlockNames();
            run.AssignBlockHandles();
            ASSERT_TRUE(run.WriteBlocksSection());
            ASSERT_TRUE(run.WriteEntitiesSection());
            const std::vector<std::string> blocks = run.blockNames;
            const auto groups = Entities();
            EXPECT_EQ(CountOf(groups, 0, "INSERT"), flashes);
            // Remembers the entity that the current group belongs to. Group 2 is a block name in
            // an INSERT but a pattern name in a HATCH, so it may be looked up only for the former.
            std::string entity;
            for (size_t i = 0; i + 1 < groups.size(); ++i) {
                if (groups[i].code == 0)
                    entity = groups[i].value;
                if (groups[i].code == 2 && entity == "INSERT") {
                    EXPECT_NE(std::find(blocks.begin(), blocks.end(), groups[i].value), blocks.end())
                        << groups[i].value;
                }
                // A layer group follows each entity's markers; vertices and ends carry it too.
                if (groups[i].code == 8 && groups[i].value != layerName)
                    ADD_FAILURE() << "group " << i << " on " << groups[i].value;
            }
        }
        ++written;
    }
    SetItemPolygons(nullptr);
    SetDesignLayers(nullptr);
    // Guards against a folder that exists but lacks files, where the loop would pass by checking
    // too little.
    EXPECT_EQ(written, dxftest::kMinnowBoardLayers);
}

// Layers of a real board without clear items (DXF keeps no polarity) written as DXF and read back
// by the DXF import: the flattened images differ by at most a strip along the outlines as wide as
// the file's decimals allow (six of an inch; a hatch's "%g" five at 8 inches).
TEST_F(DxfEntitiesTest, RealLayersReadBack)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root =
        fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" / "allegro-minnowboard-max";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no test data";
    SetDesignLayers(&LayerTableDesignLayers());
    SetItemPolygons(&ProgramItemPolygons());
    for (const char* name : {"MinnowMax_spc.art", "MinnowMax_smc_GAF.art", "MinnowMax_sms_GAF.art"}) {
        for (const int mode : {kDxfPolyline, kDxfHatch}) {
            SCOPED_TRACE(std::string(name) + (mode == kDxfHatch ? " hatch" : " polyline"));
            m_design->Reset(0);
            m_design->InitAllLayers(false);
            ASSERT_TRUE(pxtest::LoadGerberLayerFile(root / name, Layer(0)));
            settings.PolygonMode = mode;
            // The caps have to be written, or the missing round line ends would show up as a
            // difference in the images.
            settings.EndCaps = 1;
            CDXFExport& run = Begin(false);
            run.CollectUsedDCodes();
            run.CollectBlockNames();
            run.AssignBlockHandles();
            ASSERT_TRUE(run.WriteBlocksSection());
            ASSERT_TRUE(run.WriteEntitiesSection());
            End();
            tagDXFIMPORT s;
            // Keeps the coordinates as they are in the file, so the imported layer 1 lies exactly
            // over layer 0.
            s.PlaceAtOrigin = 0;
            ASSERT_TRUE(ImportDxfFile(*m_design, 1, Path(), s));
            std::unique_ptr<CZandroPolyList> before = MakePolyList(*Layer(0), PolyListMode{}, true, 0);
            std::unique_ptr<CZandroPolyList> after = MakePolyList(*Layer(1), PolyListMode{}, true, 0);
            ASSERT_TRUE(before && after);
            // With an empty original the comparison would prove nothing.
            ASSERT_GT(before->Area(), 0);
            std::unique_ptr<CZandroPolyList> x(before->XOR(after.get(), 3));
            // Perimeter times the strip's width in design units. A millionth of an inch is 2.54
            // units, and the five decimals of a hatch allow ten times that, 25.4.
            const double allowed = before->Perimeter(true) * 2.54 * (mode == kDxfHatch ? 25.4 : 1);
            // A null result of the XOR is taken as no difference at all.
            EXPECT_LE(x ? std::fabs(x->Area()) : 0.0, allowed) << before->Area() << " " << after->Area();
        }
    }
    SetItemPolygons(nullptr);
    SetDesignLayers(nullptr);
}

TEST_F(DxfEntitiesTest, ClearItemsGiveOneWarningPerLayer)
{
    Define(10, ApShapeRound, kDxfInch / 100, kDxfInch / 100);
    for (int n : {0, 1}) {
        // Both flashes of layer 0 are clear and both of layer 1 are not, so a warning per item
        // would give two entries and not one.
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(0, 0), 10, n == 0 ? uint32_t{IF_CLEAR} : 0u, 0, 0, false));
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(kDxfInch, 0), 10, n == 0 ? uint32_t{IF_CLEAR} : 0u, 0, 0, false));
    }
    Layer(0)->LyrName = "Plane";
    const size_t before = LogEntries().size();
    const auto groups = WriteAll();
    // Clear flashes are still written as INSERTs; the warning does not drop them.
    EXPECT_EQ(CountOf(groups, 0, "INSERT"), 4);
    const auto log = LogEntries();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().type, LOG_WARNING);
    EXPECT_NE(log.back().text.find("layer Plane has clear items"), std::string::npos);
}

TEST_F(DxfEntitiesTest, DrillsAreInsertsOfTheirToolBlock)
{
    CNcToolLibrary library;
    // The library is a local, so the design using it has to be gone before this test returns.
    // TearDown would come too late for that.
    SetNcTools(&library);
    Layer(1)->Type = LT_NC;
    CNCToolTable* tools = m_design->NewNCToolTable("Drills.A", 0);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(3, 0, kDxfInch / 50, 0, 0);
    Layer(1)->SetNCToolTable(tools);
    CDbDrill drill(TPt<int>(kDxfInch, 0), 3);
    ASSERT_TRUE(Layer(1)->AddItem(&drill, 0, false, false));
    const auto groups = WriteAll();
    // A tool's block is named after its table and number, with the dot turned into an underscore.
    EXPECT_EQ(m_export->blockNames, (std::vector<std::string>{"Drills_A_T3"}));
    EXPECT_EQ(CountOf(groups, 0, "INSERT"), 1);
    EXPECT_EQ(CountOf(groups, 2, "Drills_A_T3"), 1);
    EXPECT_EQ(m_export->counts.flashInserts, 1);
    EXPECT_EQ(m_export->counts.blocks, 1);
    const auto block = BlockGroups(DxfGroups(text), "Drills_A_T3");
    // The tool is 0.02 inch across, so its disc is a ring of radius 0.005 drawn 0.01 wide.
    ExpectNear(RealsOf(block, 40), {0.01, 0.01, 0.01}, "a disc of the tool's size");
    // Context, design and hook go in this order, each before the thing it relies on.
    m_export.reset();
    m_design.reset();
    SetNcTools(nullptr);
}

TEST_F(DxfBlocksTest, CustomLineCapsLeftOutOnlyWhenAsked)
{
    const int w = kDxfInch / 100;
    CGraphic g;
    auto* line = new tagADLINE;
    line->width = w, line->x1 = 0, line->y1 = 0, line->x2 = kDxfInch / 10, line->y2 = 0;
    g.Append(line);
    // Circles as wide as the line, centred on its ends, are what counts as caps. They come in the
    // opposite order to the line's ends, so the match must not depend on order.
    for (const int x : {kDxfInch / 10, 0}) {  // the two ends, in the other order
        auto* c = new tagADCIRCLE;
        c->diameter = w, c->x = x, c->y = 0;
        g.Append(c);
    }
    CApertureList* list = m_design->GetApertureList();
    const int def = list->AddCustomAp("CAPPED", g);
    ASSERT_GE(def, 0);
    ASSERT_TRUE(list->SetAperture(15, new CApCustom(def, ApTypeThruHole, list, 0)));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 15, 0, 0, 0, false));
    // The design stays as it is and WriteBlocks makes a new context each time, so just the setting
    // differs between the rounds.
    for (const int keep : {1, 0}) {
        settings.EndCapsInCustoms = keep;
        const auto all = WriteBlocks();
        ASSERT_EQ(m_export->blockNames.size(), 1u);
        // rfind with position 0 tests for a prefix, as the rest of the name is not checked here.
        EXPECT_EQ(m_export->blockNames[0].rfind("D15CAPPED", 0), 0u) << m_export->blockNames[0];
        const auto block = BlockGroups(all, m_export->blockNames[0]);
        // The line and its two circles give three polylines. With the caps left out, the line
        // alone remains.
        EXPECT_EQ(CountOf(block, 0, "POLYLINE"), keep ? 3 : 1) << keep;
    }
}

TEST_F(DxfExportTest, FailedWriteIsReported)
{
    m_export = std::make_unique<CDXFExport>(*m_design, settings);
    // On Linux this device accepts being opened but fails writes as if the disk were full.
    tagDXFFILE* f = DxfOpen("/dev/full", DXF_WRITE | DXF_ASCII);
    if (!f)
        GTEST_SKIP() << "no /dev/full";
    m_export->BeginFile(f, 0, 0);
    // Output is buffered, so the error shows up once a buffer is flushed. This many caps are far
    // more than a usual buffer holds.
    for (int i = 0; i < 2000; ++i)
        m_export->WriteRoundCap("L", 0, 0, 1);
    EXPECT_TRUE(m_export->WriteFailed());
    // The failure is kept until the end, so a caller that checks just EndFile still learns of it.
    EXPECT_FALSE(m_export->EndFile());
}

TEST_F(DxfEntitiesTest, MillCircleIsOnePolylineWithoutCaps)
{
    CNcToolLibrary library;
    // The hooks for tools, item kinds, routs and layers are set before the design's tool table and
    // mill item are made, and cleared after the design is gone.
    SetNcTools(&library);
    SetNcItems(&ProgramNcItemKinds());
    SetMillRouts(&ProgramMillRouts());
    SetDesignLayers(&LayerTableDesignLayers());
    Layer(1)->Type = LT_NC;
    CNCToolTable* tools = m_design->NewNCToolTable("Rout", 0);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(3, 0, kDxfInch / 50, 0, 0);
    Layer(1)->SetNCToolTable(tools);
    CDbMillCirc circle(TPt<int>(0, 0), kDxfInch / 2, false, false, 3);
    ASSERT_TRUE(Layer(1)->AddItem(&circle, 0, false, false));
    const auto groups = WriteAll();
    // EndCaps is at its default of 1, yet the circle gets none: lead-in and arcs form a single
    // polyline.
    EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), 1);
    EXPECT_EQ(m_export->counts.lines, 1);  // the lead-in
    EXPECT_EQ(m_export->counts.arcs, 2);   // the two halves
    // The lead-in's two vertices, then each half as two quarters.
    EXPECT_EQ(CountOf(groups, 0, "VERTEX"), 8);
    ExpectNear(RealsOf(groups, 40), std::vector<double>(8, 0.02), "widths");
    // The design is released by hand while the local tool library still exists; after that the
    // hooks are cleared.
    m_export.reset();
    m_design.reset();
    SetDesignLayers(nullptr);
    SetMillRouts(nullptr);
    SetNcItems(nullptr);
    SetNcTools(nullptr);
}

TEST_F(DxfEntitiesTest, MillPathIsOnePolylineWithCaps)
{
    CNcToolLibrary library;
    SetNcTools(&library);
    SetNcItems(&ProgramNcItemKinds());
    SetMillRouts(&ProgramMillRouts());
    SetDesignLayers(&LayerTableDesignLayers());
    Layer(1)->Type = LT_NC;
    CNCToolTable* tools = m_design->NewNCToolTable("Rout", 0);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(3, 0, kDxfInch / 50, 0, 0);
    Layer(1)->SetNCToolTable(tools);
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(kDxfInch, 0), 3);
    // The arc starts where the first line ends, so the path is continuous. It is a half circle of
    // radius 0.5 inch about (1, 0.5).
    path.AddArc(TPt<int>(kDxfInch, 0), TPt<int>(kDxfInch, kDxfInch / 2), TPt<int>(kDxfInch, kDxfInch), false, false);
    ASSERT_TRUE(Layer(1)->AddItem(&path, 0, false, false));
    const auto groups = WriteAll();
    // The path, a cap at its start and one at the end of each of its two segments.
    EXPECT_EQ(CountOf(groups, 0, "POLYLINE"), 4);
    // The path keeps its line and its arc in one polyline but counts them apart, and the three
    // caps are not counted.
    EXPECT_EQ(m_export->counts.lines, 1);
    EXPECT_EQ(m_export->counts.arcs, 1);
    m_export.reset();
    m_design.reset();
    SetDesignLayers(nullptr);
    SetMillRouts(nullptr);
    SetNcItems(nullptr);
    SetNcTools(nullptr);
}
