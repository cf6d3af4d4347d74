// The HPGL import onto a layer: the pens' apertures, draws along the axes, rotation, pen
// selection, arcs, circles, polygon mode and the placement of what one file added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "io/gerber/GerberReader.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "fab/LayerPolys.h"
#include "io/FormatRegistry.h"
#include "io/import/batch/BatchImport.h"
#include "io/hpgl/HpglImport.h"
#include "layers/Layer.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/ArcItem.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

constexpr double kHpglTestPi = 3.14159265358979323846;

class HpglImportTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    bool Import(const std::string& text)
    {
        const std::string path = m_folder.Path() + "/in.plt";
        std::ofstream(path, std::ios::binary) << text;
        CHpglImport run(*m_table, *m_layer, m_settings);
        const bool ok = run.Run(path);
        m_pens = run.PenDcodes();
        return ok;
    }
    std::vector<CDbItem*> Items() const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            if (CItemSlot* s = m_layer->GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    tagHPGLIN m_settings;
    std::array<int, 8> m_pens{};
};

}  // namespace

TEST_F(HpglImportTest, EveryImportMakesEightRoundPens)
{
    ASSERT_TRUE(Import("IN;"));
    for (int i = 0; i < 8; ++i) {
        ASSERT_GT(m_pens[static_cast<std::size_t>(i)], 9);
        EXPECT_EQ(Apertures().GetShape(m_pens[static_cast<std::size_t>(i)]), ApShapeRound);
        EXPECT_EQ(Apertures().GetWidth(m_pens[static_cast<std::size_t>(i)]), 25400 + 2540 * i);
    }
    const int first = m_pens[0];
    ASSERT_TRUE(Import("IN;"));
    EXPECT_NE(m_pens[0], first);
}

TEST_F(HpglImportTest, OneInchDrawAlongXOrWithRotateAlongY)
{
    const struct {
        int rotate;
        TPt<int> end;
    } cases[] = {{0, {2540000, 0}}, {1, {0, 2540000}}};
    for (const auto& c : cases) {
        m_layer->Clear(false);
        m_settings.Rotate = c.rotate;
        ASSERT_TRUE(Import("IN;SP1;PU0,0;PD1016,0;"));
        const auto items = Items();
        ASSERT_EQ(items.size(), 1u);
        auto* d = dynamic_cast<CDbDraw*>(items[0]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetDCode(), m_pens[0]);
        EXPECT_EQ(d->GetStart(), TPt<int>(0, 0));
        EXPECT_EQ(d->GetEnd(), c.end);
    }
}

// A plot on the second layer, whose draw colour (palette slot 7) is the black of the background,
// shows in colours of its own; a file that draws nothing leaves its layer as it was.
TEST_F(HpglImportTest, APlotShowsInColoursOffTheBackground)
{
    std::ifstream in(PRADELIX_TEST_DATA "/../../resources/color.rgb");
    const std::string rgb{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(rgb.empty());
    ProgramColors().Read(rgb, "color.rgb");
    const int black = ProgramColors().IndexFromName("black");
    GetDesignEnv().BkColor = black;
    m_table->AssignDefaultColors(0);
    m_layer = m_table->GetLayer(1);
    ASSERT_EQ(ColorFromIndex(static_cast<int>(m_layer->DrawColor)), ColorFromIndex(black));
    m_layer->Visibility = 0;
    ASSERT_TRUE(Import("IN;"));
    EXPECT_EQ(m_layer->Visibility, 0);
    EXPECT_EQ(ColorFromIndex(static_cast<int>(m_layer->DrawColor)), ColorFromIndex(black));

    ASSERT_TRUE(Import("IN;SP1;PU0,0;PD1016,0;"));
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(m_layer->Visibility, 1);
    EXPECT_NE(ColorFromIndex(static_cast<int>(m_layer->DrawColor)), ColorFromIndex(black));
    EXPECT_NE(ColorFromIndex(static_cast<int>(m_layer->FlashColor)), ColorFromIndex(black));
}

TEST_F(HpglImportTest, PenSelection)
{
    const struct {
        const char* file;
        int pen;  // index into the pens
    } cases[] = {{"IN;SP3;PD0,0,100,0;", 2}, {"IN;SP0;PD0,0,100,0;", 0}, {"IN;SP9;PD0,0,100,0;", 0},
                 // PE pen selections: 8, 0 and 9 (base 64 terminal digits 191 + n).
                 {"IN;PE:\xc7=\xbf\xbf\xc1\xbf;", 7}, {"IN;PE:\xbf=\xbf\xbf\xc1\xbf;", 0},
                 {"IN;PE:\xc8=\xbf\xbf\xc1\xbf;", 0}};
    for (const auto& c : cases) {
        m_layer->Clear(false);
        ASSERT_TRUE(Import(c.file)) << c.file;
        const auto items = Items();
        ASSERT_EQ(items.size(), 1u) << c.file;
        EXPECT_EQ(dynamic_cast<CDbGerber*>(items[0])->GetDCode(), m_pens[static_cast<std::size_t>(c.pen)]) << c.file;
    }
}

// A D-code chosen for a pen: its aperture as it stands, or a round of the pen's size where the
// code has none; the other pens take free codes beside it.
TEST_F(HpglImportTest, ChosenPenDcodes)
{
    Apertures().SetAperture(40, new CApRound(99060));
    m_settings.PenDcodes[1] = 40;  // defined: kept as it is
    m_settings.PenDcodes[2] = 41;  // free: the pen's round
    ASSERT_TRUE(Import("IN;SP2;PD0,0,100,0;SP3;PU0,200;PD100,200;SP1;PU0,400;PD100,400;"));
    EXPECT_EQ(m_pens[1], 40);
    EXPECT_EQ(m_pens[2], 41);
    EXPECT_EQ(Apertures().GetWidth(40), 99060);
    EXPECT_EQ(Apertures().GetShape(41), ApShapeRound);
    EXPECT_EQ(Apertures().GetWidth(41), 30480);
    for (std::size_t i : {0u, 3u, 4u, 5u, 6u, 7u})
        EXPECT_TRUE(m_pens[i] > 9 && m_pens[i] != 40 && m_pens[i] != 41) << i;
    std::vector<int> codes;
    for (CDbItem* item : Items())
        codes.push_back(dynamic_cast<CDbGerber*>(item)->GetDCode());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{m_pens[0], 40, 41}));
}

TEST_F(HpglImportTest, ArcsAndCircles)
{
    // Three collinear points add nothing.
    ASSERT_TRUE(Import("IN;SP1;PD0,0;AT100,0,200,0;"));
    EXPECT_TRUE(Items().empty());
    // A real three-point arc.
    ASSERT_TRUE(Import("IN;SP1;PU0,0;PD;AT100,100,200,0;"));
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0]->GetType(), ITEM_ARC);
    m_layer->Clear(false);
    // Radius 4 plotter units (10,000 units) is within half of pen 1 (12,700): a flash of
    // 25,400 + 20,000.
    ASSERT_TRUE(Import("IN;SP1;PU100,100;CI4;"));
    auto items = Items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->GetType(), ITEM_FLASH);
    EXPECT_EQ(Apertures().GetWidth(dynamic_cast<CDbGerber*>(items[0])->GetDCode()), 45400);
    m_layer->Clear(false);
    ASSERT_TRUE(Import("IN;SP1;PU100,100;CI40;"));
    items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetType(), ITEM_ARC);
    // A pen of 0.5 mm (50,000): radius 10 (25,000) is half of it and flashes; a pen of 49,998 is
    // under twice the radius and gives a circle.
    const struct {
        const char* text;
        int width;  // 0: an arc
    } edges[] = {{"IN;SP1;PW0.5;PU100,100;CI10;", 100000}, {"IN;SP1;PW0.49998;PU100,100;CI10;", 0}};
    for (const auto& e : edges) {
        m_layer->Clear(false);
        ASSERT_TRUE(Import(e.text));
        items = Items();
        ASSERT_EQ(items.size(), 1u) << e.text;
        ASSERT_EQ(items[0]->GetType(), e.width ? ITEM_FLASH : ITEM_ARC) << e.text;
        if (e.width) {
            EXPECT_EQ(Apertures().GetWidth(dynamic_cast<CDbGerber*>(items[0])->GetDCode()), e.width) << e.text;
        }
    }
}

TEST_F(HpglImportTest, PolygonModeAndFill)
{
    ASSERT_TRUE(Import("IN;SP1;PU0,0;PM0;PA100,0;PA100,100;PA0,0;PM2;FP;"));
    const auto items = Items();
    ASSERT_EQ(items.size(), 1u);
    auto* p = dynamic_cast<CDbPoly*>(items[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsRaster());
    const CPolygon* poly = p->GetOutline();
    ASSERT_NE(poly, nullptr);
    ASSERT_GE(poly->GetCount(), 3);
    EXPECT_EQ(poly->GetCrn(0).Loc(), poly->GetCrn(poly->GetCount() - 1).Loc());
    // DF ends polygon mode and is not run; EP draws the outline.
    m_layer->Clear(false);
    ASSERT_TRUE(Import("IN;SP1;PU0,0;PM0;PD100,0,100,100;PM2;EP;"));
    EXPECT_GE(Items().size(), 2u);
}

// KiCad plots a zone with holes as one outline that runs to each hole and back along a slit whose
// two edges coincide: one filled polygon, its holes open and its slits closed, also when a slit
// starts at the outline's first point (which the outline then passes again).
TEST_F(HpglImportTest, SplitPolygonsFillAsOnePolygon)
{
    struct Case {
        const char* what;
        const char* moves;
    };
    const Case cases[] = {
        {"level slit from the left edge",
         "PU;PA 0,0;PD;PM 0;\nPA 1000,0;\nPA 1000,1000;\nPA 0,1000;\nPA 0,500;\nPA 400,500;\nPA 400,600;\n"
         "PA 600,600;\nPA 600,400;\nPA 400,400;\nPA 400,500;\nPA 0,500;\nPA 0,0;\nPM 2; FP; EP;\n"},
        {"slanted slit from a corner",
         "PU;PA 0,0;PD;PM 0;\nPA 1000,0;\nPA 1000,1000;\nPA 600,600;\nPA 600,400;\nPA 400,400;\nPA 400,600;\n"
         "PA 600,600;\nPA 1000,1000;\nPA 0,1000;\nPA 0,0;\nPM 2; FP; EP;\n"},
        {"slit at the first point",
         "PU;PA 0,500;PD;PM 0;\nPA 400,500;\nPA 400,600;\nPA 600,600;\nPA 600,400;\nPA 400,400;\nPA 400,500;\n"
         "PA 0,500;\nPA 0,0;\nPA 1000,0;\nPA 1000,1000;\nPA 0,1000;\nPA 0,500;\nPM 2; FP; EP;\n"},
    };
    const double expected = (1000.0 * 1000.0 - 200.0 * 200.0) * 2500.0 * 2500.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_layer->Clear(false);
        ASSERT_TRUE(Import(std::string("IN;SP1;") + c.moves));
        std::vector<CDbItem*> filled;
        for (CDbItem* item : Items())
            if (auto* poly = dynamic_cast<CDbPoly*>(item); poly && poly->IsRaster())
                filled.push_back(item);
        ASSERT_EQ(filled.size(), 1u);
        EXPECT_NEAR(dynamic_cast<CDbPoly*>(filled[0])->GetArea(), expected, expected * 1e-6);
        // Flattened as every layer operation sees it: no sliver along the slit.
        const std::unique_ptr<CZandroPolyList> flat = ItemListToPolyList(filled, false);
        ASSERT_TRUE(flat);
        EXPECT_NEAR(flat->Area(), expected, expected * 1e-4);
    }
}

TEST_F(HpglImportTest, OnlyTheItemsOfThisImportMoveToTheOrigin)
{
    m_layer->AddDraw(TPt<int>(-500, -500), TPt<int>(-100, -100), 10, 0, 0, 0, false);
    ASSERT_TRUE(Import("IN;SP1;PU1000,1000;PD2000,1000;"));
    const auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    auto* before = dynamic_cast<CDbDraw*>(items[0]);
    auto* added = dynamic_cast<CDbDraw*>(items[1]);
    ASSERT_TRUE(before && added);
    EXPECT_EQ(before->GetStart(), TPt<int>(-500, -500));
    // The draw's extents include its pen: the corner is at the origin.
    EXPECT_EQ(added->GetExtents().x1, 0);
    EXPECT_EQ(added->GetExtents().y1, 0);
}

TEST_F(HpglImportTest, ResultsDoNotDependOnEarlierImports)
{
    m_settings.HpglScaling = 0;
    ASSERT_TRUE(Import("IN;DT*;"));
    m_settings.HpglScaling = 1;
    CHpglImport run(*m_table, *m_layer, m_settings);
    run.Run("");
    EXPECT_EQ(run.DefaultScType(), 1);
}

TEST_F(HpglImportTest, ReaderFailureStopsWithError)
{
    EXPECT_FALSE(Import("IN;SP1;PD0,0,10,0;LBno end"));
    EXPECT_EQ(Items().size(), 1u);
}

TEST_F(HpglImportTest, CircleInPolygonModeKeepsItsCentre)
{
    ASSERT_TRUE(Import("IN;SP1;PU0,0;PA100,0;PM0;PA400,0;CI4;PM2;FP;"));
    const auto items = Items();
    ASSERT_EQ(items.size(), 1u);
    auto* disc = dynamic_cast<CDbPoly*>(items[0]);
    ASSERT_NE(disc, nullptr);
    EXPECT_TRUE(disc->IsRaster());
    // Alone on the layer, the disc's extents start at the origin: its centre is its radius in.
    EXPECT_EQ(items[0]->GetExtents().x1, 0);
    EXPECT_NEAR(items[0]->GetExtents().x2, 20000, 2);
}

// What polygon mode fills: circles, arcs, rectangles and wedges inside it add to the polygon, as
// KiCad plots every round pad (PM 0; CI r; PM 2; FP; EP;). One plotter unit is 2,500 units.
TEST_F(HpglImportTest, PolygonModeFillsCirclesArcsRectanglesAndWedges)
{
    const double r100 = 250000.0;  // 100 plotter units
    struct Case {
        const char* what;
        const char* text;
        double filled;  // area of the filled polygons, in square units
        int outlines;   // arcs and unfilled polygons beside them
    };
    const Case cases[] = {
        {"KiCad round pad, filled and edged", "IN;SP1;PU;PA 4169,5899;PM 0; PA 4153,5899;CI 16;PM 2; FP; EP;",
         kHpglTestPi * 40000.0 * 40000.0, 1},
        {"circle", "IN;SP1;PU0,0;PM0;CI40;PM2;FP;", kHpglTestPi * 100000.0 * 100000.0, 0},
        {"circle of radius 0 fills nothing", "IN;SP1;PU0,0;PM0;CI0;PM2;FP;", 0.0, 0},
        {"arc about a centre and its chord", "IN;SP1;PU100,0;PM0;AA0,0,180;PA100,0;PM2;FP;",
         kHpglTestPi * r100 * r100 / 2, 0},
        {"relative arc, clockwise", "IN;SP1;PU100,0;PM0;AR-100,0,-180;PA100,0;PM2;FP;",
         kHpglTestPi * r100 * r100 / 2, 0},
        {"three-point arc", "IN;SP1;PU100,0;PM0;AT0,100,-100,0;PA100,0;PM2;FP;", kHpglTestPi * r100 * r100 / 2, 0},
        {"filled rectangle", "IN;SP1;PU0,0;PM0;RA100,50;PM2;FP;", r100 * r100 / 2, 0},
        {"edge rectangle, filled by FP", "IN;SP1;PU10,10;PM0;ER100,50;PM2;FP;", r100 * r100 / 2, 0},
        {"rectangle edged by EP", "IN;SP1;PU0,0;PM0;RA100,50;PM2;EP;", 0.0, 1},
        {"quarter wedge", "IN;SP1;PU0,0;PM0;WG100,0,90;PM2;FP;", kHpglTestPi * r100 * r100 / 4, 0},
        {"wedge of a full turn", "IN;SP1;PU0,0;PM0;WG100,45,360;PM2;FP;", kHpglTestPi * r100 * r100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_layer->Clear(false);
        ASSERT_TRUE(Import(c.text));
        double filled = 0.0;
        int outlines = 0;
        for (CDbItem* item : Items()) {
            auto* poly = dynamic_cast<CDbPoly*>(item);
            if (poly && poly->IsRaster())
                filled += poly->GetArea();
            else if (item->GetType() == ITEM_ARC || poly)
                ++outlines;
        }
        EXPECT_NEAR(filled, c.filled, c.filled * 1e-3 + 1.0);
        EXPECT_EQ(outlines, c.outlines);
    }
}

TEST_F(HpglImportTest, KicadPlotsImportWithoutErrorBox)
{
    const std::string dir = std::string(PRADELIX_SHARED_TESTDATA) + "/hpgl/kicad6-plot-kibot-light-control/";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no shared test data at " << dir;
    for (const char* name : {"light_control-F_Cu.plt", "light_control-B_Cu.plt"}) {
        m_layer->Clear(false);
        HeadlessUiPort().Clear();
        CHpglImport run(*m_table, *m_layer, m_settings);
        EXPECT_TRUE(run.Run(dir + name)) << name;
        EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << name;
        EXPECT_GT(Items().size(), 100u) << name;
        EXPECT_EQ(m_layer->extents.x1 <= 0 && m_layer->extents.y1 <= 0, true);
    }
}

namespace {

struct DrawEnds {
    TPt<int> a, b;
    bool operator<(const DrawEnds& o) const
    {
        return std::tie(a.x, a.y, b.x, b.y) < std::tie(o.a.x, o.a.y, o.b.x, o.b.y);
    }
    bool operator==(const DrawEnds&) const = default;
};

}  // namespace

// GNU plotutils writes one polyline as HP-GL and as HP-GL/2 in PCL 5 (tests/data/hpgl): both
// give the same draws once placed at the origin.
TEST_F(HpglImportTest, PlotutilsHpglAndPclGiveTheSameDraws)
{
    std::vector<std::vector<DrawEnds>> results;
    for (const char* name : {"plotutils-line.hpgl", "plotutils-line.pcl"}) {
        m_layer->Clear(false);
        HeadlessUiPort().Clear();
        CHpglImport run(*m_table, *m_layer, m_settings);
        ASSERT_TRUE(run.Run(std::string(PRADELIX_TEST_DATA) + "/hpgl/" + name)) << name;
        EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << name;
        std::vector<DrawEnds> draws;
        for (CDbItem* item : Items())
            if (auto* d = dynamic_cast<CDbDraw*>(item))
                draws.push_back({d->GetStart(), d->GetEnd()});
        std::sort(draws.begin(), draws.end());
        results.push_back(draws);
    }
    ASSERT_EQ(results[0].size(), 3u);
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(HpglImportTest, HugeValuesStayInRange)
{
    // Coordinates and radii far beyond the design's range are clamped, never overflow.
    ASSERT_TRUE(Import("IN;SP1;PU0,0;CI1e300;PD1e30,-1e30;SC0,1e-300,0,1e-300,2;PA5,5;CI-1;AA1e20,1e20,1e20;"));
    ASSERT_TRUE(Import("IN;SP1;IP0,0,0,0;SC0,0,0,0;PD10,10;EW1e12,0,1e12;PW1e300;PW-5;"));
}

namespace {

// The batch import reads plots with the program's reader of that name.
void RegisterHpglReader() { FileFormats().AddReader(MakeHpglFormatReader()); }

bool LoggedText(const std::string& text)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST_F(HpglImportTest, TheBatchImportReadsHpglAndHpgl2Files)
{
    RegisterHpglReader();
    std::ofstream(m_folder.Path() + "/a.plt", std::ios::binary) << "IN;SP1;PD0,0,1016,0;";
    std::ofstream(m_folder.Path() + "/cut.plt", std::ios::binary) << "IN;SP1;PD0,0,1016,0;LBno end";
    const struct {
        const char* name;
        int kind;
        std::size_t items;
        bool failed;
    } cases[] = {{"a.plt", kImportHpgl, 1, false}, {"a.plt", kImportHpgl2, 1, false}, {"cut.plt", kImportHpgl, 1, true}};
    for (const auto& c : cases) {
        RestartLog();
        CLayerTable* table = NewTable();
        ImportFileMap map;
        map.folder = m_folder.Path();
        ImportFileRecord r;
        r.name = c.name;
        r.format.kind = c.kind;
        r.selected = true;
        r.loadOrder = 0;
        map.Add(r);
        ASSERT_TRUE(RunBatchImport(*table, map)) << c.name;
        int layer = -1;
        for (int n = 0; n < table->GetCount(); ++n)
            if (table->GetLayer(n)->File == c.name)
                layer = n;
        ASSERT_GE(layer, 0) << c.name;
        m_layer = table->GetLayer(layer);
        EXPECT_EQ(Items().size(), c.items) << c.name;
        EXPECT_EQ(LoggedText("Import Failed."), c.failed) << c.name;
        EXPECT_FALSE(LoggedText("Import of this file type is not available")) << c.name;
    }
}
