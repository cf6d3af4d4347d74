// Copper area through the view's drawing: set pixels counted per band, clear data and negative
// planes, the report lines and the band plan.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ViewFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "fab/CopperArea.h"
#include "fab/LayerPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "support/GerberLayerFile.h"
#include "model/DbItem.h"
#include "platform/Heap.h"
#include "platform/Settings.h"
#include "view/CopperAreaDraw.h"

using namespace viewtest;

namespace {

constexpr int kCopperInch = 2540000;

class CopperAreaTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetCopperAreaDraw(&ViewCopperAreaDraw());
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        SetNcTools(&m_tools);
        Define(10, ApShapeSquare, kCopperInch);
        Define(11, ApShapeSquare, kCopperInch / 2);
        Define(12, ApShapeRound, kCopperInch / 10);
    }
    void TearDown() override
    {
        for (const char* entry : {"DPI", "Band Memory MB"})
            AppSettings().DeleteEntry("Copper Area", entry);
        SetCopperAreaDraw(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetNcTools(nullptr);
        ViewTest::TearDown();
    }
    CLayer* FlashOn(int n, int dcode, TPt<int> at, uint32_t flags = 0)
    {
        CLayer* l = Layer(n, kIndexRed);
        EXPECT_TRUE(l->AddFlash(at, dcode, flags, 0, 0, false));
        l->GetExtents(true);
        return l;
    }
    // One pixel row and one column of the resolution, in square inches.
    static double PixelSlack(int dpi) { return 2.0 / dpi + 1.0 / (double(dpi) * dpi); }
    // The area of the report line of a 1-based layer number; -1 when none.
    static double LineArea(const tagCOPPERAREARESULT& r, int layerNumber)
    {
        char head[16];
        std::snprintf(head, sizeof head, "L%-4d: ", layerNumber);
        for (size_t i = r.report.headerLines; i < r.report.lines.size(); ++i)
            if (r.report.lines[i].rfind(head, 0) == 0)
                return std::stod(r.report.lines[i].substr(r.report.lines[i].rfind(':') + 1));
        return -1;
    }
    static bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    CNcToolLibrary m_tools;
    // Layer n as the NC layer of drill tool 1 of the given size.
    CLayer* DrillLayer(int n, int size)
    {
        CLayer* nc = m_table->GetLayer(n);
        nc->Type = LT_NC;
        CNCToolTable* tools = m_table->NewNCToolTable("Drill", 0);
        EXPECT_NE(tools, nullptr);
        tools->AddSimpleTool(1, 0, size, 0, 0);
        EXPECT_TRUE(nc->SetNCToolTable(tools));
        return nc;
    }
};

}  // namespace

TEST_F(CopperAreaTest, SquareInchFlashMeasuresOneSquareInch)
{
    CLayer* l = FlashOn(0, 10, TPt<int>(0, 0));
    for (int dpi : {2000, 4000}) {
        SCOPED_TRACE(dpi);
        CCopperArea area(*l, dpi);
        EXPECT_NEAR(area.CopperAreaOfLayer(nullptr), 1.0, PixelSlack(dpi));
    }
}

TEST_F(CopperAreaTest, ClearDataAndSmallBandsAndWindows)
{
    CLayer* l = FlashOn(0, 10, TPt<int>(0, 0));
    FlashOn(0, 11, TPt<int>(0, 0), IF_CLEAR);
    // Bands of 1 MB: several bands across the inch, the same count.
    AppSettings().PutInt("Copper Area", "Band Memory MB", 1);
    CCopperArea area(*l, 2000);
    EXPECT_NEAR(area.CopperAreaOfLayer(nullptr), 0.75, 2 * PixelSlack(2000));
    // The right half of the layer, and a window of no height.
    const TRct<int> half(0, -kCopperInch / 2, kCopperInch / 2, kCopperInch / 2);
    EXPECT_NEAR(area.CopperAreaOfLayer(&half), 0.375, 2 * PixelSlack(2000));
    const TRct<int> flat(-kCopperInch, 0, kCopperInch, 0);
    EXPECT_EQ(area.CopperAreaOfLayer(&flat), 0.0);
}

TEST_F(CopperAreaTest, NegativePlaneMeasuresItsRectangleLessClearances)
{
    // Two clearances of half an inch an inch apart: the rectangle is 1.5 x 0.5 in.
    CLayer* l = FlashOn(1, 11, TPt<int>(0, 0));
    FlashOn(1, 11, TPt<int>(kCopperInch, 0));
    l->Type = LT_PLANE_NEG;
    const TRct<int> window(-kCopperInch / 4, -kCopperInch / 4, kCopperInch + kCopperInch / 4 + kCopperInch, kCopperInch / 4);
    CCopperArea area(*l, 2000);
    // 2.5 x 0.5 in less two quarter square inches.
    EXPECT_NEAR(area.CopperAreaOfLayer(&window), 1.25 - 0.5, 4 * PixelSlack(2000));
}

TEST_F(CopperAreaTest, RunWritesTheReportAndWarnsOfNegativePlanes)
{
    FlashOn(0, 10, TPt<int>(0, 0));
    CLayer* plane = FlashOn(1, 11, TPt<int>(0, 0));
    plane->Type = LT_PLANE_NEG;
    GetDesignEnv().CopperArea.Layers = "1-2";
    const tagCOPPERAREARESULT r = RunCopperArea(*m_table, -1, nullptr, "board");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.report.complete);
    const auto& lines = r.report.lines;
    ASSERT_EQ(r.report.headerLines, 5);
    EXPECT_EQ(lines[0], "Pradelix Copper Area Calculation");
    EXPECT_EQ(lines[1], "Design: board");
    EXPECT_EQ(lines[4], std::string(48, '-'));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[5], kCopperBorderWarning);
    char expected[128];
    std::snprintf(expected, sizeof expected, "L%-4d: %-24s : ", 1, m_table->GetLayer(0)->GetName());
    EXPECT_EQ(lines[6].substr(0, 34), expected);
    EXPECT_EQ(lines[6].size(), 34u + 14u);
    EXPECT_EQ(lines[8], std::string(48, '-'));
    EXPECT_EQ(lines[9].substr(0, 7 + 24), std::string(7 + 24 - 5, ' ') + "Total");
    // The plane's rectangle is its own extents, all clearance: nothing left.
    EXPECT_NEAR(r.total, 1.0, 3 * PixelSlack(2000));
}

TEST(CopperAreaPlan, ResolutionLimitsAndSixtyFourBitPixelCounts)
{
    EXPECT_EQ(CopperAreaResolution(500), 2000);
    EXPECT_EQ(CopperAreaResolution(20000), 10000);
    EXPECT_EQ(CopperAreaResolution(3000), 3000);
    // 30 x 30 inches at 10,000 DPI: 9 * 10^10 pixels, well past 2^31.
    tagCOPPERBANDPLAN plan;
    ASSERT_TRUE(PlanCopperAreaBands(TRct<int>(0, 0, 30 * kCopperInch, 30 * kCopperInch), 10000, int64_t{256} << 20, 2, plan));
    EXPECT_EQ(plan.widthPx, 300000);
    EXPECT_EQ(plan.heightPx, 300000);
    EXPECT_GE(plan.bands * plan.rowsPerBand, plan.heightPx);
    EXPECT_LE(plan.rowsPerBand * plan.widthPx * 2, int64_t{256} << 20);
    // Rows padded to 32 pixels; no band taller than half an inch; no memory: a failure.
    ASSERT_TRUE(PlanCopperAreaBands(TRct<int>(0, 0, kCopperInch + 100, 2 * kCopperInch), 2000, int64_t{1} << 30, 2, plan));
    EXPECT_EQ(plan.widthPx, 2016);
    EXPECT_EQ(plan.bands, 4);
    EXPECT_FALSE(PlanCopperAreaBands(TRct<int>(0, 0, kCopperInch, kCopperInch), 2000, 0, 2, plan));
}

// The band memory: 256 MB unless set, never above three quarters of what the system can still give.
TEST_F(CopperAreaTest, BandMemoryIsItsSettingCappedByThreeQuartersOfAvailable)
{
    const int64_t available = AvailableMemoryBytes();
    if (available <= 0)
        GTEST_SKIP() << "no MemAvailable on this system";
    AppSettings().DeleteEntry("Copper Area", "Band Memory MB");
    if (available / 4 * 3 > (int64_t{512} << 20))
        EXPECT_EQ(CopperAreaBandMemory(), int64_t{256} << 20);
    else
        EXPECT_LE(CopperAreaBandMemory(), int64_t{256} << 20);
    AppSettings().PutInt("Copper Area", "Band Memory MB", 1);
    EXPECT_EQ(CopperAreaBandMemory(), int64_t{1} << 20);
    // A terabyte asked: the cap. Memory moves between the reads, by far less than the span here.
    AppSettings().PutInt("Copper Area", "Band Memory MB", 1 << 20);
    const double share = static_cast<double>(CopperAreaBandMemory()) / static_cast<double>(available);
    EXPECT_GT(share, 0.72);
    EXPECT_LT(share, 0.78);
}

TEST_F(CopperAreaTest, FlashDrawAndArcAreas)
{
    EXPECT_EQ(CountSetBits({0xFF, 0x01, 0x80, 0x00}), 10);
    EXPECT_DOUBLE_EQ(FlashArea(10), 1.0);
    EXPECT_NEAR(FlashArea(12), 3.14159 * 0.05 * 0.05, 1e-12);
    // A horizontal inch of a 0.1 in round pen: the length times the width and one round end.
    EXPECT_NEAR(DrawArea(12, TPt<int>(0, 0), TPt<int>(kCopperInch, 0)), 0.1 + 3.14159 * 0.05 * 0.05, 1e-12);
    // A half turn of radius 1 in: half the ring.
    EXPECT_NEAR(ArcArea(12, kCopperInch, -180000), 0.5 * 3.14159 * (1.05 * 1.05 - 0.95 * 0.95), 1e-12);
    EXPECT_EQ(FlashArea(99), 0.0);
}

TEST_F(CopperAreaTest, RealCopperLayersMeasureAsTheirPolygonsAndAsGerbvDrawsThem)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root(env && *env ? env : PRADELIX_SHARED_TESTDATA);
    // The Allegro inner planes run dark, clear, dark on one layer. gerbv's lit pixels of the same
    // files at 2000 dpi (bench/copper_area.py) over 2000^2, in square inches.
    const struct {
        const char* board;
        const char* file;
        double gerbv;
    } layers[] = {
        {"kicad8-g4-arena-top", "arena_top_12-12-F_Cu.gtl", 49.5125},
        {"kicad8-g4-arena-top", "arena_top_12-12-B_Cu.gbl", 49.5718},
        {"allegro172-adi-08_057494d", "l1_primary.art", 4.8302},
        {"allegro172-adi-08_057494d", "l2_gnd.art", 6.9963},
        {"allegro172-adi-08_057494d", "l3_vcc.art", 6.8033},
        {"allegro172-adi-08_057494d", "l4_secondary.art", 5.7592},
    };
    // Read into a design as the program makes one: its aperture list holds the intrinsic macros
    // and D0.
    CApertureList apertures(true);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    struct Restore {
        CLayerTable* table;
        ~Restore() { SetCurrentLayerTable(table); }
    } restore{m_table.get()};
    int n = 0;
    for (const auto& entry : layers) {
        const std::filesystem::path file = root / "gerber" / entry.board / entry.file;
        SCOPED_TRACE(file.string());
        if (!std::filesystem::exists(file))
            continue;
        CLayer* l = design.GetLayer(n++);
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(file, l));
        l->GetExtents(true);
        CCopperArea area(*l, 2000);
        const double measured = area.CopperAreaOfLayer(nullptr);
        std::unique_ptr<CZandroPolyList> polys = MakePolyList(*l, PolyListMode{}, false, 0);
        ASSERT_TRUE(polys && !polys->IsEmpty());
        polys->FlattenBXData();
        const double inch2 = double(kCopperInch) * kCopperInch;
        const double polyArea = std::fabs(polys->Area()) / inch2;
        const double perimeter = polys->Perimeter(true) / kCopperInch;
        EXPECT_GT(measured, 0.5 * polyArea);
        EXPECT_NEAR(measured, polyArea, perimeter / 2000) << "perimeter " << perimeter;
        EXPECT_NEAR(measured, entry.gerbv, 0.01 * measured);
    }
    if (n == 0)
        GTEST_SKIP() << "no shared test data at " << root;
}

TEST_F(CopperAreaTest, UsedDrillsAreCutFromTheCopperTheySpan)
{
    // A 1-inch pad with a 0.5-inch plated hole in its centre; a non-plated 0.2-inch hole on its
    // corner takes a quarter circle, one far off takes nothing.
    CLayer* pad = FlashOn(0, 10, TPt<int>(0, 0));
    pad->Type = LT_TOP;
    CLayer* nc = DrillLayer(1, kCopperInch / 2);
    nc->GetNCToolTable()->AddSimpleTool(2, 0, kCopperInch / 5, 0, 0);
    ASSERT_TRUE(nc->AddDrill({0, 0}, 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill({kCopperInch / 2, kCopperInch / 2}, 2, 0, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill({4 * kCopperInch, 0}, 2, 0, 0, 0, 0, false));
    nc->GetExtents(true);
    tagCOPPERAREA& settings = GetDesignEnv().CopperArea;
    settings.Layers = "1-2";
    settings.NcLayer = 1;
    settings.BoardThickness = kCopperInch / 20;
    const double pi = 3.14159265358979;
    const struct {
        int useDrill;
        double pad;
        double barrels;  // -1: no barrel line
    } cases[] = {
        {0, 1.0, -1},
        {1, 1.0 - pi * 0.25 * 0.25 - pi * 0.1 * 0.1 / 4, pi * 0.5 * 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.useDrill);
        settings.UseDrill = c.useDrill;
        const tagCOPPERAREARESULT r = RunCopperArea(*m_table, -1, nullptr, "board");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_NEAR(LineArea(r, 1), c.pad, 4 * PixelSlack(2000));
        if (c.barrels < 0) {
            EXPECT_EQ(r.report.lines.size(), 8u);
        } else {
            ASSERT_EQ(r.report.lines.size(), 9u);
            EXPECT_EQ(r.report.lines[6].substr(0, 20), "L2   : <PTH Barrels>");
            EXPECT_NEAR(std::stod(r.report.lines[6].substr(r.report.lines[6].rfind(':') + 1)), c.barrels, 1e-4);
        }
    }
}

TEST_F(CopperAreaTest, ACompositesMembersAreMeasuredIntoItsLine)
{
    // Dark 1 in, clear 0.5 in, dark 0.25 in squares on layers 3-5 of one composite; layer 6 alone.
    Define(13, ApShapeSquare, kCopperInch / 4);
    const struct {
        int layer, dcode, polarity;
    } members[] = {{2, 10, 1}, {3, 11, 0}, {4, 13, 1}};
    for (const auto& m : members) {
        CLayer* l = FlashOn(m.layer, m.dcode, TPt<int>(0, 0));
        l->Type = LT_COMPOSITE;
        l->Key = 7;
        l->Polarity = m.polarity;
    }
    FlashOn(5, 11, TPt<int>(3 * kCopperInch, 0));
    GetDesignEnv().CopperArea.Layers = "3-6";
    const tagCOPPERAREARESULT r = RunCopperArea(*m_table, -1, nullptr, "board");
    ASSERT_TRUE(r.ok) << r.error;
    const auto& lines = r.report.lines;
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[5].substr(0, 21), "L3   : <Composite-3> ");
    EXPECT_NEAR(LineArea(r, 3), 1.0 - 0.25 + 0.0625, 4 * PixelSlack(2000));
    EXPECT_EQ(LineArea(r, 4), -1);
    EXPECT_EQ(LineArea(r, 5), -1);
    EXPECT_NEAR(LineArea(r, 6), 0.25, 2 * PixelSlack(2000));
    // A member listed alone is measured with the whole composite.
    const tagCOPPERAREARESULT alone = RunCopperArea(*m_table, 3, nullptr, "board");
    ASSERT_TRUE(alone.ok) << alone.error;
    EXPECT_EQ(alone.report.lines.size(), 8u);
    EXPECT_NEAR(LineArea(alone, 4), 0.8125, 4 * PixelSlack(2000));
}

TEST_F(CopperAreaTest, ANegativePlaneFillsTheBoardBorderLessItsClearances)
{
    // A 2 x 1 in board border and one 0.5-inch clearance in it.
    CLayer* plane = FlashOn(1, 11, TPt<int>(0, 0));
    plane->Type = LT_PLANE_NEG;
    CLayer* border = Layer(2, kIndexRed);
    border->Type = LT_BORDER;
    auto outline = std::make_unique<CDbPoly>(-kCopperInch, -kCopperInch / 2, kCopperInch, kCopperInch / 2);
    outline->SetDCode(0);
    outline->SetRaster(true);
    ASSERT_TRUE(border->AddItem(outline.get(), 0, false, false));  // the layer keeps a copy
    border->GetExtents(true);
    GetDesignEnv().CopperArea.Layers = "2";
    const tagCOPPERAREARESULT r = RunCopperArea(*m_table, -1, nullptr, "board");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.report.lines.size(), 8u);  // no warning
    EXPECT_FALSE(Logged(kCopperBorderWarning));
    EXPECT_NEAR(LineArea(r, 2), 2.0 - 0.25, 6 * PixelSlack(2000));
}

namespace {

// The view's drawing, Escape pressed while the first layer is drawn; the prompt of each draw kept.
class CEscapeOnFirstDraw final : public ICopperAreaDraw {
public:
    void DrawLayer(CLayer& layer, tagCOPPERBAND& band) override
    {
        prompts.push_back(GetPrompt());
        busy.push_back(IsBusy());
        if (prompts.size() == 1) {
            PressEscape();
            AbortPollOnce();
        }
        ViewCopperAreaDraw().DrawLayer(layer, band);
    }
    void FillPolygon(CLayer& layer, const CPolygon& polygon, tagCOPPERBAND& band) override
    {
        ViewCopperAreaDraw().FillPolygon(layer, polygon, band);
    }
    void CutHoles(CLayer& layer, const std::vector<tagCOPPERHOLE>& holes, tagCOPPERBAND& band) override
    {
        ViewCopperAreaDraw().CutHoles(layer, holes, band);
    }
    std::unique_ptr<CCopperDrills> BuildDrills(CLayerTable& table, int through) override
    {
        return ViewCopperAreaDraw().BuildDrills(table, through);
    }
    int BytesPerPixel() const override { return 2; }
    std::vector<std::string> prompts;
    std::vector<bool> busy;
};

}  // namespace

TEST_F(CopperAreaTest, EachLayerIsPromptedAndAConfirmedEscapeStopsTheRun)
{
    FlashOn(0, 11, TPt<int>(0, 0));
    FlashOn(2, 11, TPt<int>(0, 0));
    GetDesignEnv().CopperArea.Layers = "1-3";
    CEscapeOnFirstDraw draw;
    SetCopperAreaDraw(&draw);
    const struct {
        int answer;
        size_t draws;
        bool ok;
    } cases[] = {{IdNo, 2, true}, {IdYes, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        draw.prompts.clear();
        draw.busy.clear();
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        const tagCOPPERAREARESULT r = RunCopperArea(*m_table, -1, nullptr, "board");
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.report.complete, c.ok);
        ASSERT_EQ(draw.prompts.size(), c.draws);
        EXPECT_EQ(draw.prompts[0], "Processing layer 1...   ");
        if (c.draws > 1) {
            EXPECT_EQ(draw.prompts[1], "Processing layer 3...   ");
        }
        EXPECT_TRUE(draw.busy[0]);
        // Asked once; a user abort shows no box of its own.
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, "Abort?");
        // Prompt, busy state and abort check end on every way out.
        EXPECT_EQ(GetPrompt(), "");
        EXPECT_FALSE(IsBusy());
        EXPECT_EQ(GetEnvironment().AbortState().Level, 0);
        EXPECT_TRUE(Logged("End Copper Area Calculation"));
    }
    SetCopperAreaDraw(&ViewCopperAreaDraw());
}

TEST_F(CopperAreaTest, AMemoryFailureIsBoxedAndLoggedAndTheReportNotComplete)
{
    // 300 inches across: a row of the band does not fit in 1 MB.
    FlashOn(0, 11, TPt<int>(0, 0));
    AppSettings().PutInt("Copper Area", "Band Memory MB", 1);
    HeadlessUiPort().Clear();
    const TRct<int> wide(0, 0, 300 * kCopperInch, kCopperInch);
    const tagCOPPERAREARESULT r = RunCopperArea(*m_table, 0, &wide, "board");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.report.complete);
    EXPECT_EQ(r.error, "Memory allocation failure.");
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Error");
    EXPECT_EQ(boxes[0].request.text, "Memory allocation failure.");
    EXPECT_TRUE(Logged("Memory allocation failure."));
    EXPECT_TRUE(Logged("End Copper Area Calculation"));
    EXPECT_FALSE(IsBusy());
}
