// The sections of the GenCAD file over small designs.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GenCADFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "assembly/parts/PadBinding.h"
#include "geom/Polygon.h"
#include "model/PolyItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

using namespace gencadtest;

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int Count(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

using GenCADWriterTest = GenCADTest;

TEST_F(GenCADWriterTest, RoundAndSquarePadsOfHalfAnInch)
{
    const int round = Round(1270000);
    const int square = Shape(ApShapeSquare, 1270000, 1270000);
    Flash(kTop, 0, 0, round);
    Flash(kTop, kInch, 0, square);
    const auto pads = Section(Lines(), "PADS");
    const std::vector<std::string> want = {
        "PAD D" + std::to_string(round) + "_Pad ROUND 0",
        "CIRCLE 0 0 0.25",
        "PAD D" + std::to_string(square) + "_Pad RECTANGULAR 0",
        "RECTANGLE -0.25 -0.25 0.5 0.5",
    };
    EXPECT_EQ(pads, want);
}

// A route has no rectangle with shaped corners: such a free pad goes out as its outline, a plane
// whose arcs or cut corners are the pad's; a rectangle whose corners are left square stays one.
TEST_F(GenCADWriterTest, AFreeRectanglePadIsARectangleOnlyWithSquareCorners)
{
    const struct {
        const char* what;
        int kind;
        uint32_t mask;
        int size;
        int planes, arcs, lines;
    } cases[] = {
        {"plain", AP_CORNER_PLAIN, 0, 0, 0, 0, 0},
        {"rounded, all four", AP_CORNER_ROUNDED, 15, kInch / 20, 1, 4, 4},
        {"rounded, one", AP_CORNER_ROUNDED, 8, kInch / 20, 1, 1, 4},
        {"chamfered, all four", AP_CORNER_CHAMFERED, 15, kInch / 20, 1, 0, 8},
        {"rounded, no radius", AP_CORNER_ROUNDED, 15, 0, 0, 0, 0},
        {"rounded, no corner", AP_CORNER_ROUNDED, 0, kInch / 20, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const CApRectangle rect(kInch / 2, kInch / 5, c.kind, c.mask, c.size);
        const int d = Apertures().FindOrAddAperture(rect, true);
        ASSERT_GE(d, 10);
        Flash(kTop, kInch, kInch, d, Net("N1"));
        const auto routes = Section(Lines(), "ROUTES");
        EXPECT_EQ(Count(routes, "PLANE PAD_PLANE_"), c.planes);
        EXPECT_EQ(Has(routes, "RECTANGLE 0.75 0.9 0.5 0.2"), c.planes == 0);
        EXPECT_EQ(Count(routes, "ARC "), c.arcs);
        EXPECT_EQ(Count(routes, "LINE "), c.lines);
    }
}

TEST_F(GenCADWriterTest, MirroredPartsRotationAndMirrorWord)
{
    const int d = Round(25400);
    const CFootPrint& fp = Footprint("R0805", {{-50000, 0}, {50000, 0}}, d);
    const struct {
        const char* refDes;
        int angle;
        bool mirrorX, mirrorY;
        const char* rotation;
        const char* mirror;
    } cases[] = {
        {"R1", 90000, true, false, "ROTATION 90", "MIRRORX"},
        {"R2", 270000, true, false, "ROTATION 270", "MIRRORX"},
        {"R3", 0, true, false, "ROTATION 0", "MIRRORY"},
        {"R4", 45000, false, true, "ROTATION 45", "MIRRORX"},
        {"R5", 180000, false, false, "ROTATION 180", "0"},
    };
    for (const auto& c : cases)
        Part(c.refDes, fp, {kInch, kInch}, c.angle, true, c.mirrorX, c.mirrorY);
    const auto components = Section(Lines(), "COMPONENTS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refDes);
        const auto at = std::find(components.begin(), components.end(), std::string("COMPONENT ") + c.refDes);
        ASSERT_NE(at, components.end());
        ASSERT_LT(at + 5, components.end());
        EXPECT_EQ(at[1], "DEVICE DEV_R0805");
        EXPECT_EQ(at[2], "PLACE 1 1");
        EXPECT_EQ(at[3], "LAYER TOP");
        EXPECT_EQ(at[4], c.rotation);
        EXPECT_EQ(at[5].substr(at[5].rfind(' ', at[5].size() - 3) + 1), std::string(c.mirror) + " 0");
    }
}

TEST_F(GenCADWriterTest, PadsOfOneNetAtOnePlaceAreAViaOnlyOverADrill)
{
    const int d = Round(60000);
    Flash(kTop, kInch, kInch, d, Net("SIG"));
    Flash(kBottom, kInch, kInch, d, Net("SIG"));
    {
        const auto e = Gathered();
        EXPECT_TRUE(e->Vias().empty()) << "no drill joins the two pads";
        EXPECT_TRUE(e->Padstacks().empty());
    }
    Drill(kInch, kInch, 30000);
    const auto e = Gathered();
    ASSERT_EQ(e->Vias().size(), 1u);
    ASSERT_EQ(e->Padstacks().size(), 1u);
    EXPECT_EQ(e->Padstacks()[0].entries.size(), 2u);
    EXPECT_EQ(e->Vias()[0].name, "VIA1");
    EXPECT_EQ(e->Vias()[0].drill, 30000);
    const auto lines = Lines();
    const auto stacks = Section(lines, "PADSTACKS");
    ASSERT_FALSE(stacks.empty());
    EXPECT_EQ(stacks[0], "PADSTACK PADSTACK1 -0") << "a pad stack of several layers has the drill field minus zero";
    EXPECT_TRUE(Has(Section(lines, "ROUTES"), "VIA PADSTACK1 1 1 TOP 0.011811 VIA1"));
}

// A plane takes the net of a via within half its drill of its first edge; when that edge is an
// arc, the distance is to the arc itself, not to its whole circle.
TEST_F(GenCADWriterTest, APlaneTakesTheNetOfAViaByItsFirstEdgesDistance)
{
    constexpr int kR = kInch / 2, kHalfDrill = 15000;
    const struct {
        const char* what;
        TPt<int> via;
        bool joined;
    } cases[] = {
        {"above the arc by half the drill", {0, kR + kHalfDrill}, true},
        {"above the arc by one more unit", {0, kR + kHalfDrill + 1}, false},
        {"beyond the arc's ends, near its circle", {0, -kR - kHalfDrill / 2}, false},
        {"inside the plane", {0, kR / 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int d = Round(60000);
        Flash(kTop, c.via.x, c.via.y, d, Net("GND"));
        Flash(kBottom, c.via.x, c.via.y, d, Net("GND"));
        Drill(c.via.x, c.via.y, 2 * kHalfDrill);
        const auto e = Gathered();
        ASSERT_EQ(e->Vias().size(), 1u);
        // A half disc: the arc from (R, 0) against the clock round the origin to (-R, 0), then
        // the chord back.
        auto outline = std::make_unique<CPolygon>();
        outline->AddCrn({kR, 0});
        outline->AddCrn({0, 0}, true, false);
        outline->AddCrn({-kR, 0});
        outline->AddCrn({kR, 0});
        outline->SetFlagBits(POLY_CLOSED, true);
        tagGENCADPLANE plane{std::make_unique<CDbPoly>(std::move(outline)), -1};
        e->AssignPlaneNet(3, plane);
        EXPECT_EQ(plane.net, c.joined ? e->Vias()[0].net : -1);
        TearDown();
        SetUp();
    }
}

// A drill of a tool with a hit pattern is a hole for each circle of the pattern, at its offset
// with its diameter; a plain drill one hole of its size.
TEST_F(GenCADWriterTest, APatternDrillIsAHoleForEachCircleOfThePattern)
{
    Drill(0, 0, 25400);
    CNCToolTable* tools = Layer(kDrill).GetNCToolTable();
    CNCTool* tool = tools->AddSimpleTool(2, NC_TOOL_DRILL, 50800, NC_USAGE_BOTH, 0);
    ASSERT_NE(tool, nullptr);
    auto* graphic = new CGraphic;
    for (const auto& [x, y, size] : {std::tuple{0, 0, 50800}, {kInch, 0, 25400}, {0, kInch / 2, 12700}}) {
        auto* circle = new tagADCIRCLE;
        circle->x = x;
        circle->y = y;
        circle->diameter = size;
        graphic->Append(circle);
    }
    auto* pattern = new CCustomAp;
    pattern->name = "THREE";
    pattern->SetGraphic(graphic);
    tool->isPatternTool = true;
    tool->SetPattern(pattern);
    ASSERT_TRUE(Layer(kDrill).AddDrill({2 * kInch, kInch}, 2, 1, 0, 0, 0, false));
    const auto mech = Section(Lines(), "MECH");
    EXPECT_EQ(mech, (std::vector<std::string>{"HOLE 0 0 0.01", "HOLE 2 1 0.02", "HOLE 3 1 0.01", "HOLE 2 1.5 0.005"}));
}

// A drill a little off its pads (a drill file's coarser grid): the via lies where its pads are,
// the hole where the drill is.
TEST_F(GenCADWriterTest, AViaLiesAtItsPadsAndItsHoleAtItsDrill)
{
    const int d = Round(60000);
    Flash(kTop, kInch, kInch, d, Net("SIG"));
    Flash(kBottom, kInch, kInch, d, Net("SIG"));
    Drill(kInch + 254, kInch, 30000);
    const auto lines = Lines();
    EXPECT_TRUE(Has(Section(lines, "ROUTES"), "VIA PADSTACK1 1 1 TOP 0.011811 VIA1"));
    EXPECT_EQ(Section(lines, "MECH"), std::vector<std::string>{"HOLE 1.0001 1 0.011811"});
}

// A through-hole pin's copper grown to one side of its hole (KiCad's hand-solder pads): the pads of
// both layers stay where they are, joined by the plated drill they cover though it is not at their
// centre; the via carries no drill of its own, the hole keeps its place in the MECH section. A
// drill beside the pads joins nothing.
TEST_F(GenCADWriterTest, PadsOffTheirHoleStayAViaAtThePads)
{
    const int d = Round(110000);
    for (int x : {kInch, 2 * kInch}) {
        Flash(kTop, x, kInch, d, Net("SIG"));
        Flash(kBottom, x, kInch, d, Net("SIG"));
    }
    Drill(kInch, kInch + 40000, 70000);       // under the first pads, 0.4 mm off their centre
    Drill(2 * kInch, kInch + 100000, 70000);  // beside the second
    const auto e = Gathered();
    ASSERT_EQ(e->Vias().size(), 1u);
    EXPECT_EQ(e->Vias()[0].at, TPt<int>(kInch, kInch));
    EXPECT_EQ(e->Vias()[0].drill, 0);
    ASSERT_EQ(e->Padstacks().size(), 1u);
    EXPECT_EQ(e->Padstacks()[0].entries.size(), 2u);
    const auto lines = Lines();
    EXPECT_TRUE(Has(Section(lines, "ROUTES"), "VIA PADSTACK1 1 1 TOP 0 VIA1"));
    EXPECT_EQ(Section(lines, "MECH"),
              (std::vector<std::string>{"HOLE 1 1.015748 0.027559", "HOLE 2 1.03937 0.027559"}));
}

// Two pads of a via on one layer: the layer keeps the larger, in every export of the design
// (each export puts the aperture list back as it found it).
TEST_F(GenCADWriterTest, AViasLayerKeepsItsLargerPadInEveryExport)
{
    const int small = Round(20000), large = Round(38100);
    Flash(kTop, kInch, kInch, small, Net("SIG"));
    Flash(kTop, kInch, kInch, large, Net("SIG"));
    Flash(kBottom, kInch, kInch, small, Net("SIG"));
    Drill(kInch, kInch, 10000);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto e = Gathered();
        ASSERT_EQ(e->Padstacks().size(), 1u);
        const std::vector<tagGENCADPADSTACKENTRY> expected = {{large, kTop}, {small, kBottom}};
        EXPECT_EQ(e->Padstacks()[0].entries, expected);
    }
}

// A route has no polarity: clear items are written as copper, and the log says how many.
TEST_F(GenCADWriterTest, ClearItemsAreWrittenAsCopperAndCounted)
{
    const int d = Round(25400);
    Flash(kTop, 0, 0, d);
    ASSERT_TRUE(Layer(kTop).AddFlash({kInch, 0}, d, IF_CLEAR, 0, 0, false));
    ASSERT_TRUE(Layer(kTop).AddFlash({2 * kInch, 0}, d, IF_CLEAR, 0, 0, false));
    const auto routes = Section(Lines(), "ROUTES");
    EXPECT_TRUE(Has(routes, "CIRCLE 1 0 0.005"));
    EXPECT_TRUE(LogHas("Export GenCAD: 2 clear (negative) items have no GenCAD polarity and were written as copper."));
}

TEST_F(GenCADWriterTest, ADesignWithoutNetsWritesOnlyTheNonNetRoute)
{
    const int d = Round(25400);
    ASSERT_TRUE(Layer(kTop).AddDraw({0, 0}, {kInch, 0}, d, 0, 0, 0, false));
    const auto lines = Lines();
    EXPECT_TRUE(Section(lines, "SIGNALS").empty());
    const auto routes = Section(lines, "ROUTES");
    ASSERT_FALSE(routes.empty());
    EXPECT_EQ(routes.front(), "ROUTE N_NONE");
    EXPECT_EQ(Count(routes, "ROUTE "), 1);
    EXPECT_TRUE(Has(routes, "LINE 0 0 1 0"));
    const auto tracks = Section(lines, "TRACKS");
    EXPECT_EQ(tracks, (std::vector<std::string>{"TRACK D0_Track 0.000001", "TRACK D" + std::to_string(d) + "_Track 0.01"}));
}

TEST_F(GenCADWriterTest, AFilledPolygonWithTwoVoidsIsThreePlanes)
{
    auto poly = std::make_unique<CDbPoly>(0, 0, 3 * kInch, kInch);
    poly->SetDCode(0);
    poly->GetOutline()->SetFlagBits(POLY_RASTER, true);
    for (int k = 0; k < 2; ++k) {
        const int x = kInch / 4 + k * kInch * 3 / 2;
        const TPt<int> pts[] = {{x, kInch / 4}, {x + kInch / 2, kInch / 4}, {x + kInch / 2, kInch / 2}, {x, kInch / 2}};
        auto v = std::make_unique<CPolygon>(pts, 4);
        v->Close(true);
        poly->AddVoid(std::move(v));
    }
    // The layer moves the item into its store; the emptied object is freed here.
    ASSERT_TRUE(Layer(kTop).AddItem(poly.get(), 0, false, false));
    const auto routes = Section(Lines(), "ROUTES");
    EXPECT_EQ(Count(routes, "PLANE "), 3);
    EXPECT_TRUE(Has(routes, "PLANE POLY_1"));
    EXPECT_TRUE(Has(routes, "PLANE POLY_1_Void_1"));
    EXPECT_TRUE(Has(routes, "PLANE POLY_1_Void_2"));
    EXPECT_EQ(routes.back(), "TRACK D0_Track");
}

// A reader nests a plane that lies within a larger plane of its route as a hole: a pad written as
// a plane, and a filled polygon, lying on its net's copper has a route of its own.
TEST_F(GenCADWriterTest, APadWrittenAsAPlaneHasARouteOfItsOwn)
{
    const uint64_t gnd = Net("GND");
    for (const int size : {3 * kInch, kInch / 4}) {
        auto poly = std::make_unique<CDbPoly>(0, 0, size, size / 3);
        poly->SetDCode(0);
        poly->SetNet(gnd);
        poly->GetOutline()->SetFlagBits(POLY_RASTER, true);
        ASSERT_TRUE(Layer(kTop).AddItem(poly.get(), 0, false, false));
    }
    const CApRectangle rounded(kInch / 2, kInch / 5, AP_CORNER_ROUNDED, 15, kInch / 20);
    const int d = Apertures().FindOrAddAperture(rounded, true);
    Flash(kTop, kInch, kInch / 2, d, gnd);
    Flash(kTop, 2 * kInch, kInch / 2, d, gnd);
    const auto routes = Section(Lines(), "ROUTES");
    // The net's route, then one route per polygon and pad plane, then the non-net route.
    EXPECT_EQ(Count(routes, "ROUTE GND"), 5);
    EXPECT_EQ(Count(routes, "PLANE POLY_"), 2);
    EXPECT_EQ(Count(routes, "PLANE PAD_PLANE_"), 2);
    std::vector<std::string> order;
    for (const std::string& l : routes)
        if (l.rfind("ROUTE ", 0) == 0 || l.rfind("PLANE ", 0) == 0)
            order.push_back(l);
    ASSERT_EQ(order.size(), 10u);
    EXPECT_EQ(order[0], "ROUTE GND");
    for (size_t k = 1; k < 9; k += 2) {
        EXPECT_EQ(order[k], "ROUTE GND") << k;
        EXPECT_EQ(order[k + 1].rfind("PLANE ", 0), 0u) << k;
    }
    EXPECT_EQ(order[9], "ROUTE N_NONE");
}

// Without a net the same: each dark filled polygon has a route of its own, so a smaller one drawn
// within a larger stays copper; a clear one goes into the route of the smallest dark polygon of its
// layer holding it, where the reader makes it that one's hole (a route has no polarity).
TEST_F(GenCADWriterTest, PlanesWithoutANetTakeRoutesByTheirPolarity)
{
    const struct {
        int x1, y1, x2, y2;
        bool clear;
    } polys[] = {
        {0, 0, 2 * kInch, 2 * kInch, false},                          // POLY_1
        {kInch / 4, kInch / 4, kInch, kInch, false},                  // POLY_2, within POLY_1
        {kInch / 2, kInch / 2, 3 * kInch / 4, 3 * kInch / 4, true},   // POLY_3, within both: with POLY_2
        {5 * kInch, 0, 6 * kInch, kInch, true},                       // POLY_4, over no dark polygon
    };
    for (const auto& p : polys) {
        auto poly = std::make_unique<CDbPoly>(p.x1, p.y1, p.x2, p.y2);
        poly->SetDCode(0);
        poly->GetOutline()->SetFlagBits(POLY_RASTER, true);
        if (p.clear)
            poly->SetFlags(poly->GetFlags() | IF_CLEAR);
        ASSERT_TRUE(Layer(kTop).AddItem(poly.get(), 0, false, false));
    }
    std::vector<std::string> order;
    for (const std::string& l : Section(Lines(), "ROUTES"))
        if (l.rfind("ROUTE ", 0) == 0 || l.rfind("PLANE ", 0) == 0)
            order.push_back(l);
    EXPECT_EQ(order, (std::vector<std::string>{"ROUTE N_NONE", "ROUTE N_NONE", "PLANE POLY_1", "ROUTE N_NONE",
                                               "PLANE POLY_2", "PLANE POLY_3", "ROUTE N_NONE", "PLANE POLY_4"}));
}

TEST_F(GenCADWriterTest, DistinctNetsWhoseNamesMeetStayApart)
{
    const int d = Round(25400);
    Flash(kTop, 0, 0, d, Net("A+B"));
    Flash(kTop, kInch, 0, d, Net("A/B"));
    Flash(kTop, 2 * kInch, 0, d, Net("A+B"));
    const auto e = Gathered();
    ASSERT_EQ(e->Nets().size(), 2u);
    EXPECT_EQ(e->Nets()[0].name, "A_B");
    EXPECT_EQ(e->Nets()[0].items.size(), 2u);
    EXPECT_EQ(e->Nets()[1].name, "A_B_2");
    EXPECT_EQ(e->Nets()[1].items.size(), 1u);
}

TEST_F(GenCADWriterTest, PartsShareAShapeOnlyWhenTheirPadsAndRotationsAgree)
{
    const int d = Round(25400);
    const CFootPrint& fp = Footprint("C0603", {{-30000, 0}, {30000, 0}}, d);
    Part("C1", fp, {0, 0});
    Part("C2", fp, {kInch, 0});
    Part("C3", fp, {2 * kInch, 0}, 90000);
    Part("C4", fp, {3 * kInch, 0}, 0, false);
    const auto e = Gathered();
    ASSERT_EQ(e->Components().size(), 4u);
    EXPECT_EQ(e->Components()[0].shape, e->Components()[1].shape);
    EXPECT_NE(e->Components()[2].shape, e->Components()[0].shape) << "another rotation takes a shape of its own";
    EXPECT_NE(e->Components()[3].shape, e->Components()[0].shape) << "the other side takes a shape of its own";
    ASSERT_EQ(e->Shapes().size(), 3u);
    EXPECT_EQ(e->Shapes()[0].name, "LTOP__1");
    EXPECT_EQ(e->Shapes()[2].name, "LBOTTOM__3");
}

TEST_F(GenCADWriterTest, APartWithFewerPinsThanItsFootprintIsRefusedByName)
{
    const int d = Round(25400);
    const CFootPrint& fp = Footprint("SOT23", {{-30000, 0}, {30000, 0}, {0, 40000}}, d);
    CPartBlock& part = Part("Q7", fp, {0, 0});
    part.Unassociated = false;
    part.SetPins(std::vector<tagPARTPIN>(2));
    const std::string path = m_folder.Path() + "/refused.cad";
    EXPECT_FALSE(ExportGenCADFile(Table(), path));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_NE(HeadlessUiPort().Messages().back().request.text.find("Part Q7 has 2 pins"), std::string::npos);
}

TEST_F(GenCADWriterTest, AShapeListsItsFootprintsPinsWhateverThePartHolds)
{
    const int d = Round(25400);
    const CFootPrint& fp = Footprint("D2", {{-30000, 0}, {30000, 0}}, d);
    CPartBlock& part = Part("D1", fp, {0, 0});
    part.Unassociated = false;
    part.SetPins(std::vector<tagPARTPIN>(3));
    const std::vector<std::string> lines = Lines();
    // A placed part's pin without copper names the pad stack without pads, never its footprint's
    // pad (which would read back as copper the board does not have).
    EXPECT_EQ(Section(lines, "SHAPES"),
              (std::vector<std::string>{"SHAPE LTOP__1", "PIN 1 NO_COPPER_Padstack -0.011811 0 TOP 0 0",
                                        "PIN 2 NO_COPPER_Padstack 0.011811 0 TOP 0 0", "INSERT SMD"}));
    EXPECT_EQ(Section(lines, "PADSTACKS"), (std::vector<std::string>{"PADSTACK NO_COPPER_Padstack 0"}));
    // Unassociated, the pins name the footprint's pad.
    part.Unassociated = true;
    EXPECT_EQ(Section(Lines(), "SHAPES"),
              (std::vector<std::string>{"SHAPE LTOP__1", "PIN 1 D" + std::to_string(d) + "_Pad -0.011811 0 TOP 0 0",
                                        "PIN 2 D" + std::to_string(d) + "_Pad 0.011811 0 TOP 0 0", "INSERT SMD"}));
}

// A placed pad's aperture is turned with its part, and the reader turns a pin's pad by the pin's
// rotation and then by the part's: the pin's rotation takes the part's back. A mirrored part's
// pins keep its rotation.
TEST_F(GenCADWriterTest, APlacedPadsPinTakesItsPartsRotationBack)
{
    const struct {
        int angle;
        bool mirrorX;
        const char* rotation;
    } cases[] = {
        {0, false, "0"}, {45000, false, "315"}, {90000, false, "270"}, {225000, false, "135"},
        {35096, false, "324.904"}, {45000, true, "45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        TearDown();
        SetUp();
        const int local = Shape(ApShapeRectangle, 127000, 63500);
        const int placed = Apertures().FindOrAddRotatedShape(ApShapeRectangle, 127000, 63500, 0, c.angle, -1, true);
        ASSERT_GE(placed, 0);
        const CFootPrint& fp = Footprint("R0805", {{-30000, 0}, {30000, 0}}, local);
        CPartBlock& part = Part("R1", fp, {0, 0}, c.angle, true, c.mirrorX);
        part.Unassociated = false;
        const double turn = c.angle / 1000.0 * std::acos(-1.0) / 180.0;
        std::vector<CDbFlash*> pads;
        for (const int x : {-30000, 30000}) {
            const int px = static_cast<int>(std::lround((c.mirrorX ? -x : x) * std::cos(turn)));
            const int py = static_cast<int>(std::lround((c.mirrorX ? -x : x) * std::sin(turn)));
            Flash(kTop, px, py, placed, Net(x < 0 ? "A" : "B"));
            pads.push_back(static_cast<CDbFlash*>(Layer(kTop).GetLastItem()));
        }
        BindPinsToFlashes(part, fp, pads);
        const std::string pad = " D" + std::to_string(placed) + "_Pad ";
        EXPECT_EQ(Section(Lines(), "SHAPES"),
                  (std::vector<std::string>{"SHAPE LTOP__1", "PIN 1" + pad + "-0.011811 0 TOP " + c.rotation + " 0",
                                            "PIN 2" + pad + "0.011811 0 TOP " + c.rotation + " 0", "INSERT SMD"}));
    }
}

// Association keeps a part's place and fits the pins onto its pads by offsets in their
// transforms: after the origin moved to pin 1, pins at 0 and 60,000 with offsets of -30,000 lie
// at -30,000 and 30,000 from the part's place. The shape gives those places, for associated parts
// as for unassociated ones.
TEST_F(GenCADWriterTest, AShapesPinsLieWhereTheirTransformsOffsetsPutThem)
{
    const int d = Round(25400);
    const struct {
        bool unassociated;
        int offset;
        const char* pin1;
        const char* pin2;
    } cases[] = {
        {false, -30000, "-0.011811 0", "0.011811 0"},
        {true, -30000, "-0.011811 0", "0.011811 0"},
        {false, 0, "0 0", "0.023622 0"},
    };
    const std::string pad = " D" + std::to_string(d) + "_Pad ";
    std::vector<std::string> want;
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        CFootPrint& fp = Footprint("C" + std::to_string(n), {{0, 0}, {60000, 0}}, d);
        for (CPin& pin : fp.pins)
            pin.transform.SetOrigin(c.offset, 0);
        CPartBlock& part = Part(("C" + std::to_string(n)).c_str(), fp, {n * kInch, kInch}, 90000);
        part.Unassociated = c.unassociated;
        if (!c.unassociated)
            part.SetPins(std::vector<tagPARTPIN>(2));
        // The associated parts' pins have no pads bound: no copper.
        const std::string named = c.unassociated ? pad : std::string(" NO_COPPER_Padstack ");
        want.insert(want.end(), {"SHAPE LTOP__" + std::to_string(n), "PIN 1" + named + c.pin1 + " TOP 90 0",
                                 "PIN 2" + named + c.pin2 + " TOP 90 0", "INSERT SMD"});
    }
    EXPECT_EQ(Section(Lines(), "SHAPES"), want);
}

// After any export the aperture list and the footprints are as they were before it.
TEST_F(GenCADWriterTest, TheExportLeavesAperturesAndFootprintsAsItFoundThem)
{
    const int d = Round(25400);
    // A pin without a pad takes a 0.01 inch round aperture for the export only.
    CFootPrint& fp = Footprint("J1", {{0, 0}, {100000, 0}}, d);
    fp.pins[1].aperture = -1;
    Part("J1", fp, {0, 0});
    Flash(kTop, 0, 0, d, Net("N1"));
    const auto snapshot = [&] {
        std::vector<std::string> s;
        for (int i = 0; i < 10000; ++i)
            if (CAperture* ap = Apertures().GetAt(i))
                s.push_back(std::to_string(i) + ":" + ap->GetSizeText(false, true) + ":" +
                            std::to_string(ap->GetUseCount()));
        for (const CPin& p : fp.pins)
            s.push_back("pin " + std::to_string(p.exportDCode));
        return s;
    };
    const auto before = snapshot();
    EXPECT_TRUE(ExportGenCADFile(Table(), m_folder.Path() + "/a.cad"));
    EXPECT_EQ(snapshot(), before);
    // A folder that does not exist: "Could not open file", no file, the same design.
    HeadlessUiPort().Clear();
    const std::string missing = m_folder.Path() + "/no/such/folder/b.cad";
    EXPECT_FALSE(ExportGenCADFile(Table(), missing));
    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Could not open file");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GenCADWriterTest, TwoExportsOfOneDesignAreTheSameBytes)
{
    const int d = Round(60000);
    for (int k = 0; k < 3; ++k) {
        Flash(kTop, k * kInch, 0, d, Net("V"));
        Flash(kBottom, k * kInch, 0, d, Net("V"));
        Drill(k * kInch, 0, 30000);
    }
    const std::string first = m_folder.Path() + "/first.cad", second = m_folder.Path() + "/second.cad";
    ASSERT_TRUE(ExportGenCADFile(Table(), first));
    ASSERT_TRUE(ExportGenCADFile(Table(), second));
    const std::string text = Read(first);
    EXPECT_EQ(text, Read(second));
    EXPECT_NE(text.find(" VIA1\r\n"), std::string::npos);
    EXPECT_NE(text.find(" VIA3\r\n"), std::string::npos);
    EXPECT_EQ(text.find(" VIA4\r\n"), std::string::npos) << "the second export numbers its vias from 1 again";
}

// A file size limit stops the write part-way: the failure is told and the old file stays whole.
TEST_F(GenCADWriterTest, AWriteFailureKeepsTheOldFile)
{
    const std::string path = m_folder.Path() + "/kept.cad";
    std::ofstream(path) << "old";
    Flash(kTop, 0, 0, Round(25400));
    struct Limit {
        rlimit old{};
        void (*handler)(int) = nullptr;
        Limit()
        {
            getrlimit(RLIMIT_FSIZE, &old);
            handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            small.rlim_cur = 200;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~Limit()
        {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
        }
    };
    bool written = true;
    {
        Limit limit;
        written = ExportGenCADFile(Table(), path);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(path), "old");
    EXPECT_TRUE(LogHas("Could not write " + path));
    EXPECT_FALSE(LogHas("written."));
}

}  // namespace
