// The design-rule run of a pass on a small design: copper spacing and sizes, drills, the error
// cap, the eligible layers and the remembered pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "PassDesignFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "fab/ItemPolys.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/StatusBarFakes.h"
#include "support/TempFolder.h"

namespace {

class DrcRunTest : public PassDesignTest {
protected:
    DrcRunTest() : PassDesignTest("drc") {}
    void SetUp() override
    {
        PassDesignTest::SetUp();
        m_apertures->SetAperture(12, new CApMoire(2, 100, 100, 50, 1200));
        for (int n : {0, 1, 2})
            m_table->GetLayer(n)->Type = n == 0 ? LT_TOP : n == 1 ? LT_INNER : LT_BOTTOM;
    }
    void Enable(int checkType, int rule = 0)
    {
        auto* c = dynamic_cast<CDrcCheck*>(Pass().FindCheck(checkType));
        ASSERT_NE(c, nullptr) << checkType;
        c->selected = 1;
        c->spacing = rule;
    }
    bool Run()
    {
        // Netlist generation is declined whenever it is offered.
        HeadlessUiPort().PushAnswer(IdNo);
        return RunDesignRuleChecks(m_setup);
    }
    std::vector<int> ErrorTypes()
    {
        std::vector<int> out;
        for (int i = 0; i < Pass().Errors().GetCount(); ++i)
            out.push_back(Pass().Errors().GetAt(i)->GetType());
        return out;
    }
    bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }

};

TEST_F(DrcRunTest, PadToPadLimitIsTheRuleLessTen)
{
    Enable(32, 25400);
    Pass().layers = {0, 1};
    Flash(0, 0, 0);
    Flash(0, 1000 + 25391, 0);  // gap 25,391: above the limit
    Flash(1, 0, 0);
    Flash(1, 1000 + 25389, 0);  // gap 25,389
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{31});  // once, though met from both pads
    auto* e = dynamic_cast<CDrcSpacingError*>(Pass().Errors().GetAt(0));
    EXPECT_EQ(e->required, 25390);
    EXPECT_EQ(e->actual, 25389);
    EXPECT_EQ(e->GetLayerIndex(0), 1);
    EXPECT_TRUE(Logged("DRC:Netlist not valid."));

    // The same run again finds the same error.
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), std::vector<int>{31});
}

TEST_F(DrcRunTest, PadsOfOneNamedNetAreNeverCompared)
{
    Enable(32, 25400);
    Pass().layers = {0};
    Flash(0, 0, 0, 10, "GND");
    Flash(0, 500, 0, 10, "GND");  // touching
    Flash(0, 0, 50000, 10, "A");
    Flash(0, 20000, 50000, 10, "B");  // too close, different nets
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), std::vector<int>{31});
}

TEST_F(DrcRunTest, ErrorCapStopsTheRun)
{
    Enable(32, 25400);
    m_setup.maxErrors = 100;
    Pass().layers = {0, 1, 2};
    for (int layer : {0, 1, 2})
        for (int i = 0; i < 80; ++i) {
            Flash(layer, i * 200000, 0);
            Flash(layer, i * 200000 + 2000, 0);
        }
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_setup.CountErrors(), 100);
    for (int i = 0; i < Pass().Errors().GetCount(); ++i)
        EXPECT_NE(Pass().Errors().GetAt(i)->GetLayerIndex(0), 2);  // the last layer is not visited
}

TEST_F(DrcRunTest, NoEligibleLayersWarnsAndSucceeds)
{
    Enable(32, 25400);
    Pass().layers = {3};  // empty
    ASSERT_TRUE(Run());
    EXPECT_TRUE(ErrorTypes().empty());
    bool warned = false;
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        warned = warned ||
            m.request.text == "No layers eligible for DRC!\nCheck for correct layer types of TOP, BOTTOM, INNER, etc.";
    EXPECT_TRUE(warned);

    // Not while a macro runs.
    HeadlessUiPort().Clear();
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(Run());
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        EXPECT_EQ(m.request.text.find("No layers eligible"), std::string::npos);
    GetDesignEnv().MacroRunning = 0;
}

TEST_F(DrcRunTest, SizesAndTraces)
{
    Enable(36, 1500);  // the 1000 pads are smaller
    Enable(33, 5000);
    Enable(34, 5000);
    Enable(37, 300);  // the 200 traces are thinner
    Pass().layers = {0};
    Flash(0, 0, 0);
    Draw(0, -10000, 4000, 10000, 4000);  // edge gap 3400 to the pad
    Draw(0, -10000, 8000, 10000, 8000);  // 3800 from the first trace
    ASSERT_TRUE(Run());
    const std::vector<int> types = ErrorTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 34), 1);  // min pad size
    EXPECT_EQ(std::count(types.begin(), types.end(), 32), 1);  // pad to trace (the nearer trace only)
    EXPECT_EQ(std::count(types.begin(), types.end(), 33), 1);  // trace to trace
    EXPECT_EQ(std::count(types.begin(), types.end(), 35), 2);  // one per trace item
    for (int i = 0; i < Pass().Errors().GetCount(); ++i)
        if (auto* e = dynamic_cast<CDrcSpacingError*>(Pass().Errors().GetAt(i)); e && e->GetType() == 32) {
            EXPECT_EQ(e->actual, 3400);
            EXPECT_EQ(e->required, 4990);
            EXPECT_EQ(e->GetItem(0)->GetType(), ITEM_FLASH);  // the pad first
        }
}

TEST_F(DrcRunTest, MissingDrillWithoutNcLayers)
{
    Enable(45);
    Pass().layers = {0};
    Flash(0, 0, 0);
    Flash(0, 50000, 0, 12);  // a Moire pad: never
    Flash(0, 100000, 0);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{50, 50}));
}

TEST_F(DrcRunTest, CoincidentAndRedundantDrills)
{
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0};
    Flash(0, 0, 0);
    Enable(39, 5000);
    Enable(47);
    Enable(48);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));  // the same size
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 2, 1, 0, 0, 0, false));  // another size
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{53, 52}));

    // Stacked drills excluded from Drill/Drill: the setting is logged, the pair errors stay.
    AppSettings().PutInt("Analysis", "Exclude Inter-layer Stacked Drills", 1);
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{53, 52}));
    EXPECT_TRUE(Logged("\"Analysis\\Exclude Inter-layer Stacked Drills\" registry setting enabled."));
}

// A 600 drill in a round pad of 1000 leaves a ring of 200: the limit is the rule less 10.
TEST_F(DrcRunTest, DrillAnnulusAgainstTheRuleLessTen)
{
    struct Case {
        int rule;
        int errors;
    };
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0};
    Flash(0, 0, 0);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 2, 1, 0, 0, 0, false));
    Flash(0, 100000, 0);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 1, 0, 0, 0, 0, false));  // non-plated: never
    for (const Case c : {Case{210, 0}, Case{211, 1}}) {
        SCOPED_TRACE(c.rule);
        Enable(40, c.rule);
        m_setup.ClearErrors();
        ASSERT_TRUE(Run());
        ASSERT_EQ(ErrorTypes(), std::vector<int>(static_cast<size_t>(c.errors), 38));
        if (c.errors) {
            auto* e = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->actual, 200);
            EXPECT_EQ(e->required, c.rule);
            EXPECT_EQ(e->GetItem(0)->GetLayer(), nc);
        }
    }
}

// A clear flash biting into the ring cuts it only when it comes after the pad.
TEST_F(DrcRunTest, DrillAnnulusFollowsTheLayerOrder)
{
    CLayer* top = m_table->GetLayer(0);
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0};
    ASSERT_TRUE(top->AddFlash(TPt<int>(350, 0), 11, IF_CLEAR, 0, 0, false));  // under the pad
    Flash(0, 0, 0);
    Flash(0, 100000, 0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(100350, 0), 11, IF_CLEAR, 0, 0, false));  // over the pad
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 2, 1, 0, 0, 0, false));
    Enable(40, 210);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{38}));
    auto* e = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetItem(0)->GetLocation().x, 100000);
    EXPECT_LE(e->actual, 0);
}

TEST_F(DrcRunTest, IsolatedDrillsReachNoCopper)
{
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0};
    Flash(0, 0, 0);
    Flash(0, 300600, 600);  // its box meets the drill's, its edge stays 48 away
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 2, 1, 0, 0, 0, false));  // nothing near
    ASSERT_TRUE(nc->AddDrill(TPt<int>(200000, 0), 2, 0, 0, 0, 0, false));  // non-plated: never
    ASSERT_TRUE(nc->AddDrill(TPt<int>(300000, 0), 2, 1, 0, 0, 0, false));
    Enable(46);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{51, 51}));
    std::vector<int> xs;
    for (int i = 0; i < 2; ++i) {
        auto* e = dynamic_cast<CDrcIsolatedDrillError*>(Pass().Errors().GetAt(i));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->drillLayer.index, 0);
        xs.push_back(e->GetItem(0)->GetLocation().x);
    }
    EXPECT_EQ(xs, (std::vector<int>{100000, 300000}));
}

// A drill in its own net's pad, 700 from another net's pad; the spacing is not reduced by 10.
TEST_F(DrcRunTest, DrillToCopperOfOtherNets)
{
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0};
    Flash(0, 0, 0, 10, "N1");
    Flash(0, 1500, 0, 10, "N2");
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 2, 1, 0, StringId("N1"), 0, false));
    Flash(0, 100000, 0);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 2, 0, 0, 0, 0, false));  // non-plated in a pad without a net
    for (const auto& [spacing, errors] : {std::pair{700, 0}, {701, 1}}) {
        SCOPED_TRACE(spacing);
        auto* c = dynamic_cast<CDrcDrillToCopperCheck*>(Pass().FindCheck(42));
        ASSERT_NE(c, nullptr);
        c->selected = 1;
        c->spacing = spacing;
        c->nonPlatedSpacing = spacing;
        m_setup.ClearErrors();
        ASSERT_TRUE(Run());
        ASSERT_EQ(ErrorTypes(), std::vector<int>(static_cast<size_t>(errors), 39));
        if (errors) {
            auto* e = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->actual, 700);
            EXPECT_EQ(e->required, spacing);
            EXPECT_EQ(e->GetItem(0)->GetLayer(), nc);
        }
    }
}

TEST_F(DrcRunTest, DrillBreakingOutOfItsPadAndViaDrills)
{
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0};
    Flash(0, 0, 0);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(600, 0), 2, 1, 0, 0, 0, false));  // crosses the pad's edge
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(100000, 0), 10, 0x80000000u, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 2, 1, 0x80000000u, 0, 0, false));  // a via's drill
    Enable(64, 5000);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{65}));
    auto* via = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(via, nullptr);
    EXPECT_EQ(via->actual, 200);

    Pass().FindCheck(64)->selected = 0;
    Enable(40, 5000);
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{38, 38}));
    auto* breakout = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(breakout, nullptr);
    EXPECT_EQ(breakout->actual, 0);
}

// Via/Trace takes only vias as the pads; Pad/Trace takes every flash.
TEST_F(DrcRunTest, ViaToTraceTakesOnlyVias)
{
    Pass().layers = {0};
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0x80000000u, 0, 0, false));  // a via
    Draw(0, 2000, -10000, 2000, 10000);  // 1,400 from the via's edge
    Flash(0, 0, 100000);
    Draw(0, 2000, 90000, 2000, 110000);  // as near the flash, which is no via
    Enable(62, 5000);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{63}));
    auto* e = dynamic_cast<CDrcSpacingError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->actual, 1400);
    EXPECT_EQ(e->required, 4990);
    EXPECT_EQ(e->GetItem(0)->GetType(), ITEM_FLASH);  // the via first
    EXPECT_EQ(e->GetItem(1)->GetType(), ITEM_DRAW);

    Pass().FindCheck(62)->selected = 0;
    Enable(33, 5000);
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{32, 32}));
}

// Mill paths on an NC layer: each a polyline of the points with tool 1 (1000 wide).
CDbMillPath* AddMillPolyline(CLayer& layer, const std::vector<TPt<int>>& points)
{
    CDbMillPath path(1, 0, 0);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        path.AddLine(points[i], points[i + 1], false);
    EXPECT_TRUE(layer.AddItem(&path, SLOT_INDEXED, false, false));
    return static_cast<CDbMillPath*>(layer.GetLastItem());
}

TEST_F(DrcRunTest, MillPathCheckFindsOverlappingCuts)
{
    struct Case {
        const char* name;
        std::vector<std::vector<TPt<int>>> paths;
        bool circleLast;  // a mill circle stored after the paths, on the first path's cut
        std::vector<int> types;
    } cases[] = {
        {"crossing paths", {{{0, 0}, {100000, 0}}, {{50000, -50000}, {50000, 50000}}}, false, {60}},
        {"apart", {{{0, 0}, {100000, 0}}, {{0, 5000}, {100000, 5000}}}, false, {}},
        {"cuts 1000 wide meet at 900 apart", {{{0, 0}, {100000, 0}}, {{0, 900}, {100000, 900}}}, false, {60}},
        {"circle after a path", {{{0, 0}, {100000, 0}}}, true, {60}},
    };
    int layer = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh NC layer per case, the only one of the pass.
        const int n = layer++;
        CLayer* nc = NcLayer(n);
        for (const auto& points : c.paths)
            AddMillPolyline(*nc, points);
        if (c.circleLast) {
            CDbMillCirc circle(TPt<int>(50000, 3000), 3000, false, true, 1);
            ASSERT_TRUE(nc->AddItem(&circle, SLOT_INDEXED, false, false));
        }
        Enable(59);
        Pass().layers = {n};
        m_setup.ClearErrors();
        ASSERT_TRUE(Run());
        EXPECT_EQ(ErrorTypes(), c.types);
        if (c.types.empty())
            continue;
        auto* e = dynamic_cast<CMillIntersectError*>(Pass().Errors().GetAt(0));
        ASSERT_NE(e, nullptr);
        // Once per pair, the item stored first named first.
        EXPECT_EQ(e->GetItem(0), nc->GetItem(0));
        EXPECT_EQ(e->GetItem(1), nc->GetItem(1));
        EXPECT_EQ(e->GetRuleText(), "N/A");
    }
}

TEST_F(DrcRunTest, MillPathCrossingOneCutIsOneErrorGrownByHalfTheTool)
{
    CLayer* nc = NcLayer(5);
    AddMillPolyline(*nc, {{0, 0}, {100000, 0}});
    AddMillPolyline(*nc, {{50000, -50000}, {50000, 50000}});
    Enable(59);
    Pass().layers = {5};
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{60});
    // The overlap of the two 1000-wide cuts is about 49,500..50,500 by -500..500; half a tool
    // more on every side.
    const TRct<int> r = Pass().Errors().GetAt(0)->GetExtents();
    EXPECT_NEAR(r.x1, 49000, 20);
    EXPECT_NEAR(r.x2, 51000, 20);
    EXPECT_NEAR(r.y1, -1000, 20);
    EXPECT_NEAR(r.y2, 1000, 20);
}

TEST_F(DrcRunTest, MillPathCrossingItselfGivesSelfIntersections)
{
    CLayer* nc = NcLayer(5);
    // A figure eight: the first leg is crossed by the third.
    CDbMillPath* eight = AddMillPolyline(*nc, {{0, 0}, {100000, 100000}, {100000, 0}, {0, 100000}, {0, 0}});
    ASSERT_NE(eight, nullptr);
    Enable(59);
    Pass().layers = {5};
    ASSERT_TRUE(Run());
    const std::vector<int> types = ErrorTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_TRUE(std::all_of(types.begin(), types.end(), [](int t) { return t == 59; }));
    for (int i = 0; i < Pass().Errors().GetCount(); ++i)
        EXPECT_EQ(Pass().Errors().GetAt(i)->GetItem(0), eight);
    // A straight path does not meet itself.
    AddMillPolyline(*NcLayer(6), {{0, 0}, {100000, 0}, {200000, 0}});
    Pass().layers = {6};
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(ErrorTypes().empty());
}

TEST_F(DrcRunTest, IndexedMillCheckGivesTheWalksErrorsInItsOrder)
{
    // A panel of squares, every third one reaching into its neighbours, a border path over all of
    // them, a figure eight and two mill circles.
    CLayer* nc = NcLayer(5);
    for (int i = 0; i < 60; ++i) {
        const int x = (i % 8) * 60000, y = (i / 8) * 60000;
        const int w = i % 3 == 0 ? 75000 : 50000;
        AddMillPolyline(*nc, {{x, y}, {x + w, y}, {x + w, y + 50000}, {x, y + 50000}, {x, y}});
    }
    AddMillPolyline(*nc, {{-5000, -5000}, {500000, -5000}, {500000, 500000}, {-5000, 500000}, {-5000, -5000}});
    AddMillPolyline(*nc, {{0, 0}, {100000, 100000}, {100000, 0}, {0, 100000}, {0, 0}});
    for (int x : {25000, 205000}) {
        CDbMillCirc circle(TPt<int>(x, 30000), 20000, false, true, 1);
        ASSERT_TRUE(nc->AddItem(&circle, SLOT_INDEXED, false, false));
    }
    Enable(59);
    Pass().layers = {5};
    std::vector<std::string> walked, indexed;
    for (bool useIndex : {false, true}) {
        m_setup.ClearErrors();
        CDrcContext context(m_setup);
        ASSERT_TRUE(context.CheckMillPaths(5, useIndex));
        std::vector<std::string>& out = useIndex ? indexed : walked;
        for (int i = 0; i < Pass().Errors().GetCount(); ++i)
            out.push_back(std::to_string(Pass().Errors().GetAt(i)->GetType()) + " " +
                          Pass().Errors().GetAt(i)->FormatData(false));
    }
    EXPECT_GT(walked.size(), 40u);
    EXPECT_EQ(indexed, walked);
}

// A crowded layer of pads and traces of a few nets: short traces, slanted ones longer along x than
// the index's step, near-vertical ones over many bands, ones wider than a band, arcs (an item of
// many segments), and clear flashes over some of them. The sweeps that search the long records by
// their boxes and measure a pair of items once give the plain sweeps' errors, in their order.
TEST_F(DrcRunTest, BoxSearchGivesThePlainSweepsErrorsInTheirOrder)
{
    m_apertures->SetAperture(13, new CApRound(6000));
    std::mt19937 rng(140);
    auto pick = [&](int span) { return static_cast<int>(rng() % static_cast<uint32_t>(span)); };
    constexpr int kSide = 2000000;
    const char* nets[] = {nullptr, nullptr, "A", "B", "C"};
    auto net = [&] { return nets[pick(5)]; };
    for (int i = 0; i < 2500; ++i)
        Flash(0, pick(kSide), pick(kSide), i % 7 ? 10 : 13, net());
    // (dx range, dy range, count): short, longer along x than the step (635,000), over many bands,
    // wider than a band.
    const int traces[][5] = {{0, 20000, -20000, 20000, 1500},
                             {700000, 1500000, -300000, 300000, 150},
                             {-20000, 20000, 300000, 900000, 100},
                             {30000, 600000, -30000, 30000, 150}};
    for (const auto& t : traces)
        for (int i = 0; i < t[4]; ++i) {
            const int x = pick(kSide), y = pick(kSide);
            Draw(0, x, y, x + t[0] + pick(t[1] - t[0]), y + t[2] + pick(t[3] - t[2]), i % 5 ? 11 : 13, net());
        }
    for (int i = 0; i < 60; ++i) {
        const int x = pick(kSide), y = pick(kSide), r = 20000 + pick(200000);
        const char* n = net();
        ASSERT_TRUE(Layer(0)->AddArc(TPt<int>(x + r, y), TPt<int>(x, y), TPt<int>(x, y + r), false, 11, 0,
                                     n ? StringId(n) : 0, 0, false));
    }
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(pick(kSide), pick(kSide)), 13, IF_CLEAR, 0, 0, false));
    Enable(32, 5000);
    Enable(33, 5000);
    Enable(34, 5000);
    Pass().layers = {0};
    m_setup.maxErrors = 1000000;
    std::vector<std::string> plain, searched;
    for (bool plainSweep : {true, false}) {
        m_setup.ClearErrors();
        const CAnalysisPolyCacheScope cache;
        CDrcContext context(m_setup);
        context.plainSweep = plainSweep;
        ASSERT_TRUE(context.CheckLayer(0));
        std::vector<std::string>& out = plainSweep ? plain : searched;
        for (int i = 0; i < Pass().Errors().GetCount(); ++i) {
            CAnalysisError* e = Pass().Errors().GetAt(i);
            out.push_back(std::to_string(e->GetType()) + " " + std::to_string(e->GetItem(0)->GetUniqueId()) + " " +
                          std::to_string(e->GetItem(1)->GetUniqueId()) + " " + e->FormatData(false));
        }
    }
    for (int type : {31, 32, 33}) {
        const auto n = std::count_if(plain.begin(), plain.end(),
                                     [&](const std::string& e) { return e.rfind(std::to_string(type) + " ", 0) == 0; });
        EXPECT_GT(n, 20) << type;
    }
    EXPECT_EQ(searched, plain);
}

TEST_F(DrcRunTest, MillPathCheckStopsAtTheErrorCap)
{
    CLayer* nc = NcLayer(5);
    AddMillPolyline(*nc, {{0, 0}, {100000, 0}});
    for (int x : {10000, 20000, 30000, 40000})
        AddMillPolyline(*nc, {{x, -50000}, {x, 50000}});
    Enable(59);
    Pass().layers = {5};
    m_setup.maxErrors = 3;
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{60, 60, 60}));
}

TEST_F(DrcRunTest, ReportedPairsAreKeptApartByLayer)
{
    // Items at the same positions of their layers' stores must not stand for each other.
    Flash(0, 0, 0);
    Flash(0, 5000, 0);
    CLayer* nc = NcLayer(5);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(5000, 0), 1, 1, 0, 0, 0, false));
    CDbItem* a = m_table->GetLayer(0)->GetItem(0);
    CDbItem* b = m_table->GetLayer(0)->GetItem(1);
    CDbItem* c = nc->GetItem(0);
    CDbItem* d = nc->GetItem(1);
    ASSERT_EQ(a->GetStoreIndex(), c->GetStoreIndex());
    CReportedPairList pairs;
    pairs.Add(39, a, b);
    EXPECT_TRUE(pairs.Contains(39, b, a));  // either order
    EXPECT_FALSE(pairs.Contains(39, c, d));
    EXPECT_FALSE(pairs.Contains(47, a, b));  // another check
    EXPECT_EQ(pairs.Count(), 1u);
}

}  // namespace

namespace {

TEST_F(DrcRunTest, ViasAndTheBorder)
{
    m_table->GetLayer(4)->Type = LT_BORDER;
    Draw(4, -100000, -100000, -100000, 100000);  // the board edge at x = -100,000
    Enable(35, 5000);
    Enable(60, 5000);
    Enable(61, 5000);
    Enable(63, 5000);
    Enable(75, 1200);
    Pass().layers = {0};
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0x80000000u, 0, 0, false));  // a via
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(3000, 0), 10, 0x80000000u, 0, 0, false));  // a via
    Flash(0, 0, 3000);  // a pin
    Flash(0, -97000, 50000);  // a pin 2,400 from the border
    ASSERT_TRUE(Run());
    const std::vector<int> types = ErrorTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 61), 1) << "via to via";
    EXPECT_EQ(std::count(types.begin(), types.end(), 62), 2) << "via to pin, one per via";
    EXPECT_EQ(std::count(types.begin(), types.end(), 76), 2) << "via min size";
    EXPECT_EQ(std::count(types.begin(), types.end(), 54), 1) << "pad to border";
    EXPECT_EQ(std::count(types.begin(), types.end(), 64), 0) << "vias are far from the border";
    for (int i = 0; i < Pass().Errors().GetCount(); ++i)
        if (auto* e = dynamic_cast<CDrcSpacingError*>(Pass().Errors().GetAt(i)); e && e->GetType() == 54) {
            EXPECT_EQ(e->actual, 2400);
            EXPECT_EQ(e->required, 4990);
        }
}

}  // namespace

namespace {

TEST_F(DrcRunTest, StubsAreTracesWithAnOpenEnd)
{
    Enable(38);
    Pass().layers = {0};
    CLayer* top = m_table->GetLayer(0);
    const uint64_t a = StringId("A"), b = StringId("B");
    // Between two pads of its net: connected.
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, a, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(20000, 0), 10, 0, a, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(20000, 0), 11, 0, a, 0, false));
    // Ending on a pad of another net: a stub.
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 50000), 10, 0, a, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(20000, 50000), 10, 0, b, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 50000), TPt<int>(20000, 50000), 11, 0, a, 0, false));
    // A lone trace of net B: both ends open, one error.
    ASSERT_TRUE(top->AddDraw(TPt<int>(100000, 0), TPt<int>(110000, 0), 11, 0, b, 0, false));
    // A trace into a dark filled polygon (net A, both ends inside): connected; its twin also ends
    // in a smaller clear polygon: a stub.
    auto pour = std::make_unique<CDbPoly>(200000, 0, 300000, 100000);
    pour->SetRaster(true);
    pour->SetDCode(11);
    ASSERT_TRUE(top->AddItem(pour.get(), 0, false, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(210000, 10000), TPt<int>(220000, 10000), 11, 0, a, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(250000, 80000), TPt<int>(260000, 80000), 11, 0, a, 0, false));
    auto cut = std::make_unique<CDbPoly>(255000, 70000, 265000, 90000);
    cut->SetRaster(true);
    cut->SetDCode(11);
    cut->SetFlags(cut->GetFlags() | 0x80);  // clear
    ASSERT_TRUE(top->AddItem(cut.get(), 0, false, false));
    ASSERT_TRUE(Run());
    std::vector<int> xs;
    for (int i = 0; i < Pass().Errors().GetCount(); ++i) {
        CDbItem* item = Pass().Errors().GetAt(i)->GetItem(0);
        ASSERT_NE(item, nullptr);
        xs.push_back(item->GetSegment().p1.x);
    }
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{36, 36, 36}));
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int>{0, 100000, 250000}));
}

// A generated layer of pads and segments of mixed sizes, lengths and nets (long segments
// included): the sweep reports exactly the pairs that measuring every pair of different nets finds
// between 0 and the limit.
TEST_F(DrcRunTest, SweepFindsWhatEveryPairFinds)
{
    m_apertures->SetAperture(13, new CApRectangle(3000, 800));
    m_apertures->SetAperture(14, new CApRound(40000));
    m_apertures->SetAperture(15, new CApRound(2500));
    CLayer* top = m_table->GetLayer(0);
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const uint64_t nets[] = {0, StringId("N1"), StringId("N2"), StringId("N3")};
    constexpr int kArea = 300000;
    for (int i = 0; i < 500; ++i) {
        const int codes[] = {10, 10, 13, 11};
        const int code = i % 97 == 0 ? 14 : codes[next(4)];
        ASSERT_TRUE(top->AddFlash(TPt<int>(next(kArea), next(kArea)), code, 0, nets[next(4)], 0, false));
    }
    for (int i = 0; i < 400; ++i) {
        const TPt<int> a(next(kArea), next(kArea));
        // Mostly short segments, some across the whole layer.
        const int reach = i % 40 == 0 ? kArea : 8000;
        const TPt<int> b(a.x + next(2 * reach) - reach, a.y + next(2 * reach) - reach);
        ASSERT_TRUE(top->AddDraw(a, b, i % 5 == 0 ? 15 : 11, 0, nets[next(4)], 0, false));
    }
    Pass().layers = {0};
    const int rule = 3000;
    for (int type : {32, 33, 34})
        Enable(type, rule);
    m_setup.maxErrors = 1000000;
    ASSERT_TRUE(Run());

    using PairSet = std::set<std::tuple<int, uint32_t, uint32_t>>;
    PairSet reported;
    for (int i = 0; i < Pass().Errors().GetCount(); ++i) {
        CAnalysisError* e = Pass().Errors().GetAt(i);
        const uint32_t x = e->GetItem(0)->GetUniqueId(), y = e->GetItem(1)->GetUniqueId();
        reported.insert({e->GetType(), std::min(x, y), std::max(x, y)});
    }
    std::vector<CDbItem*> items;
    for (int64_t k = 0; k < top->GetSlotCount(); ++k)
        if (CItemSlot* slot = top->GetSlot(k); slot && slot->HasLiveItem())
            items.push_back(slot->item);
    PairSet plain;
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            CDbItem* a = items[i];
            CDbItem* b = items[j];
            if (a->GetNet() != 0 && a->GetNet() == b->GetNet())
                continue;
            const bool padA = a->GetType() == ITEM_FLASH, padB = b->GetType() == ITEM_FLASH;
            const int type = padA && padB ? 31 : padA || padB ? 32 : 33;
            const int gap = MeasureAnalysisGap(a, b);
            if (gap > 0 && gap < rule - 10)
                plain.insert(
                    {type, std::min(a->GetUniqueId(), b->GetUniqueId()), std::max(a->GetUniqueId(), b->GetUniqueId())});
        }
    EXPECT_GT(plain.size(), 20u);
    EXPECT_EQ(reported, plain);
}

// A negative plane: its flashes are openings. A drill with no opening around it, or with one
// smaller than itself, is direct to the plane; the plane's own flashes are never compared.
TEST_F(DrcRunTest, NegativePlaneGetsOnlyItsDrillChecks)
{
    CLayer* plane = m_table->GetLayer(1);
    plane->Type = LT_PLANE_NEG;
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {1};
    Flash(1, 0, 0, 14);  // an opening of 2,000 around a drill of 600
    Flash(1, 1200, 0, 14);  // and another, too near for Pad/Pad
    Flash(1, 200000, 0, 11);  // an opening of 200 inside the drill
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(100000, 0), 2, 1, 0, 0, 0, false));  // in solid plane
    ASSERT_TRUE(nc->AddDrill(TPt<int>(200000, 0), 2, 1, 0, 0, 0, false));
    m_apertures->SetAperture(14, new CApRound(2000));
    Enable(32, 5000);
    Enable(36, 5000);
    Enable(41);
    ASSERT_TRUE(Run());
    std::vector<int> xs;
    for (int i = 0; i < Pass().Errors().GetCount(); ++i)
        xs.push_back(Pass().Errors().GetAt(i)->GetItem(0)->GetLocation().x);
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{58, 58}));
    EXPECT_EQ(xs, (std::vector<int>{100000, 200000}));

    // The plated flag off: plated drills are not checked.
    dynamic_cast<CDrcDirectToPlaneCheck*>(Pass().FindCheck(41))->plated = 0;
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), std::vector<int>{});
}

// Via/Drill Adjacency: a via of another net 700 from a drill's edge breaks a spacing of 1,000; a
// flash that is no via, or a via of the drill's net, does not.
TEST_F(DrcRunTest, ViaToDrillAdjacency)
{
    CLayer* top = m_table->GetLayer(0);
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0};
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0x80000000u, StringId("A"), 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(1500, 0), 2, 1, 0, StringId("B"), 0, false));
    Flash(0, 100000, 0, 10, "A");
    ASSERT_TRUE(nc->AddDrill(TPt<int>(101500, 0), 2, 1, 0, StringId("B"), 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(200000, 0), 10, 0x80000000u, StringId("B"), 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(201500, 0), 2, 1, 0, StringId("B"), 0, false));
    auto* c = dynamic_cast<CDrcViaToDrillCheck*>(Pass().FindCheck(66));
    ASSERT_NE(c, nullptr);
    c->selected = 1;
    c->spacing = 1000;
    c->nonPlatedSpacing = 1000;
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{67}));
    auto* e = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->actual, 700);
    EXPECT_EQ(e->required, 1000);
    EXPECT_EQ(e->GetItem(0)->GetLayer(), nc);
    EXPECT_EQ(e->GetItem(1)->GetLocation(), TPt<int>(0, 0));
}

// Pads against the top mask: a ring below the rule, no opening (missing mask), a wide opening,
// an opening smaller than the pad (negative actual); drills against the mask openings.
TEST_F(DrcRunTest, PadsAndDrillsAgainstTheMask)
{
    CLayer* mask = m_table->GetLayer(3);
    mask->Type = LT_MASK_TOP;
    m_apertures->SetAperture(14, new CApRound(1200));
    m_apertures->SetAperture(15, new CApRound(2000));
    m_apertures->SetAperture(16, new CApRound(800));
    Pass().layers = {0};
    Flash(0, 0, 0);
    Flash(3, 0, 0, 14);  // a ring of 100
    Flash(0, 100000, 0);  // no opening
    Flash(0, 200000, 0);
    Flash(3, 200000, 0, 15);  // a ring of 500
    Flash(0, 300000, 0);
    Flash(3, 300000, 0, 16);  // smaller than the pad
    Enable(49, 300);
    Enable(55);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{42, 56, 42}));
    auto* ring = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(ring->actual, 100, 1);  // circles measured as polygons
    EXPECT_EQ(ring->required, 300);
    EXPECT_EQ(ring->GetLayerIndex(1), 3);
    auto* small = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(2));
    ASSERT_NE(small, nullptr);
    EXPECT_LT(small->actual, 0);
    EXPECT_EQ(small->GetItem(0)->GetLocation().x, 300000);

    // A drill of 600 in the opening of 1,200 leaves 300; in that of 2,000, 700.
    Pass().FindCheck(49)->selected = 0;
    Pass().FindCheck(55)->selected = 0;
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(200000, 0), 2, 1, 0, 0, 0, false));
    Enable(53, 400);
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{46}));
    auto* drill = dynamic_cast<CDrcDrillError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(drill, nullptr);
    EXPECT_NEAR(drill->actual, 300, 1);
    EXPECT_EQ(drill->required, 400);
    EXPECT_EQ(drill->GetItem(0)->GetLocation().x, 0);
}

// A trace between two border items too near to both: an error with each, one per pair though
// several of its segments come near.
TEST_F(DrcRunTest, TraceToBorderOncePerBorderItem)
{
    m_table->GetLayer(4)->Type = LT_BORDER;
    Draw(4, -10000, -100000, -10000, 100000);
    Draw(4, 10000, -100000, 10000, 100000);
    Pass().layers = {0};
    CLayer* top = m_table->GetLayer(0);
    // One polyline item of two segments, 2,900 from each edge.
    auto line = std::make_unique<CDbPoly>();
    line->AddCorner(TPt<int>(-7000, 0), false, false);
    line->AddCorner(TPt<int>(7000, 0), false, false);
    line->AddCorner(TPt<int>(7000, 5000), false, false);
    line->SetDCode(11);
    line->SetRaster(false);
    ASSERT_TRUE(top->AddItem(line.get(), SLOT_INDEXED, false, false));
    Enable(35, 5000);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{55, 55}));
}

// Nets declared a legal short at a pad's place are no spacing error between each other.
TEST_F(DrcRunTest, LegalShortsAreNotSpacingErrors)
{
    Pass().layers = {0};
    Flash(0, 0, 0, 10, "A");
    Flash(0, 1100, 0, 10, "B");  // 100 apart
    // Net B's trace ends 100 above pad A.
    ASSERT_TRUE(m_table->GetLayer(0)->AddDraw(TPt<int>(0, 700), TPt<int>(0, 3000), 11, 0, StringId("B"), 0, false));
    Enable(32, 500);
    Enable(33, 500);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{31, 32}));

    CExternalNets* nets = CreateExternalNets();
    nets->LegalShorts().push_back(
        std::make_unique<CLegalNetShort>(CLegalNetShort{TPt<int>(0, 0), {StringId("A"), StringId("B")}}));
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), std::vector<int>{});

    // A short of other nets, or at another place, leaves the errors.
    nets->LegalShorts()[0]->location = TPt<int>(50000, 50000);
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{31, 32}));
    DeleteExternalNets();
}

// A clear item drawn after the copper cuts it before the gap is measured; one drawn before it
// does not.
TEST_F(DrcRunTest, ClearItemsCutTheCopperBeforeMeasuring)
{
    struct Case {
        bool clearAfterTrace;
        const char* padNet;
        const char* traceNet;
        size_t errors;
    };
    const Case cases[] = {
        {true, "A", "B", 0},
        {true, nullptr, nullptr, 0},
        {false, "A", "B", 1},
        {false, nullptr, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clearAfterTrace ? "after" : "before") + (c.padNet ? ", nets" : ", no nets"));
        CLayer* top = m_table->GetLayer(0);
        top->Clear(false);
        auto clear = std::make_unique<CDbPoly>(-1500, 550, 1500, 850);
        clear->SetRaster(true);
        clear->SetDCode(11);
        clear->SetFlags(clear->GetFlags() | IF_CLEAR);
        if (!c.clearAfterTrace) {
            ASSERT_TRUE(top->AddItem(clear.get(), SLOT_INDEXED, false, false));
        }
        Flash(0, 0, 0, 10, c.padNet);
        // 100 above the pad, its middle under the clear polygon.
        ASSERT_TRUE(top->AddDraw(TPt<int>(-2000, 700), TPt<int>(2000, 700), 11, 0,
                                 c.traceNet ? StringId(c.traceNet) : 0, 0, false));
        if (c.clearAfterTrace) {
            ASSERT_TRUE(top->AddItem(clear.get(), SLOT_INDEXED, false, false));
        }
        Pass().layers = {0};
        Enable(33, 500);
        m_setup.ClearErrors();
        ASSERT_TRUE(Run());
        EXPECT_EQ(ErrorTypes().size(), c.errors);
    }
}

}  // namespace

namespace {

class CStatusMacros : public IMacroLibrary {
public:
    void LoadMacroFile(const std::string&) override {}
    std::vector<std::string> MacroNames(const char*) const override { return {}; }
    void SetStatus(double v) override { status = v; }
    double status = -1;
};

// Through the analysis run: the group reaches the run by its port, the cap ends the total line.
TEST_F(DrcRunTest, AnalysisRunStopsAtTheCap)
{
    CStatusMacros macros;
    SetMacroLibrary(&macros);
    SetDrcRun(&ProgramDrcRun());
    Enable(32, 25400);
    m_setup.maxErrors = 5;
    Pass().layers = {0};
    for (int i = 0; i < 10; ++i) {
        Flash(0, i * 200000, 0);
        Flash(0, i * 200000 + 2000, 0);
    }
    HeadlessUiPort().PushAnswer(IdNo);
    RunAnalysis(m_setup, TRct<int>(0, 0, 0, 0));
    EXPECT_TRUE(Logged("Total errors: 5. (Max errors reached)"));
    EXPECT_EQ(macros.status, 5);
    SetDrcRun(nullptr);
    SetMacroLibrary(nullptr);
}

}  // namespace

namespace {

// A status bar that records the progress captions and positions.
class CDrcProgressRecorder final : public pxtest::ProgressRecorder {
public:
    std::intptr_t ShowProgressBar(std::string_view label) override
    {
        cacheOn.push_back(IsAnalysisCacheOn());
        return ProgressRecorder::ShowProgressBar(label);
    }
    void SetProgressPosition(std::intptr_t bar, int position) override
    {
        ProgressRecorder::SetProgressPosition(bar, position);
        cacheOn.push_back(IsAnalysisCacheOn());
    }

    std::vector<bool> cacheOn;  // the item-polygon cache at each step
};

class DrcSilkTest : public DrcRunTest {
protected:
    void SetUp() override
    {
        DrcRunTest::SetUp();
        m_table->GetLayer(4)->Type = LT_SILK_TOP;
        Pass().layers = {0};
    }
    void SilkCheck(int type, int rule, bool againstMask)
    {
        auto* c = dynamic_cast<CDrcSilkCheck*>(Pass().FindCheck(type));
        ASSERT_NE(c, nullptr) << type;
        c->selected = 1;
        c->spacing = rule;
        c->againstMask = againstMask ? 1 : 0;
    }
    CDrcPadToSilkError* SilkError(int i) { return dynamic_cast<CDrcPadToSilkError*>(Pass().Errors().GetAt(i)); }
    static std::vector<std::pair<TPt<int>, TPt<int>>> Pieces(const CDrcPadToSilkError& e)
    {
        std::vector<std::pair<TPt<int>, TPt<int>>> out;
        for (const auto& d : e.silkDraws)
            out.emplace_back(d->GetSegment().p1, d->GetSegment().p2);
        return out;
    }
};

}  // namespace

// A round pad of 1000 at the origin, silkscreen lines 200 wide, rule 1000 (limit 990): the zone
// the pieces keep out of reaches 1590 from the pad's centre.
TEST_F(DrcSilkTest, SilkscreenLinesNearPadsAreCutBack)
{
    SilkCheck(57, 1000, false);
    Flash(0, 0, 0);
    struct Case {
        TPt<int> a, b;
        int actual;  // -1: no error
        std::vector<std::pair<TPt<int>, TPt<int>>> pieces;
    };
    const Case cases[] = {
        // Across the pad, touching it: two pieces, each outside the zone.
        {{-3000, 600}, {3000, 600}, 0, {{{-3000, 600}, {-1500, 600}}, {{1500, 600}, {3000, 600}}}},
        // From the pad's centre outward: shortened at that end only.
        {{0, 0}, {0, 5000}, 0, {{{0, 1600}, {0, 5000}}}},
        // Wholly inside the zone: nothing replaces it.
        {{-200, 900}, {200, 900}, 300, {}},
        // 1200 apart edge to edge: clear of the rule.
        {{-3000, 1800}, {3000, 1800}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.y);
        m_table->GetLayer(4)->Clear(false);
        m_setup.ClearErrors();
        Draw(4, c.a.x, c.a.y, c.b.x, c.b.y);
        ASSERT_TRUE(Run());
        if (c.actual < 0) {
            EXPECT_TRUE(ErrorTypes().empty());
            continue;
        }
        ASSERT_EQ(ErrorTypes(), std::vector<int>{48});
        CDrcPadToSilkError* e = SilkError(0);
        EXPECT_EQ(e->required, 990);
        EXPECT_EQ(e->actual, c.actual);
        EXPECT_EQ(e->GetFixState(), 1);
        EXPECT_EQ(e->GetItem(0)->GetType(), ITEM_FLASH);
        EXPECT_EQ(e->GetItem(1)->GetType(), ITEM_DRAW);
        EXPECT_EQ(Pieces(*e), c.pieces);
    }
}

// An arc crossing the pad reports the pad once however many of its pieces meet it, and only the
// silkscreen repair may cut it; filled and clear silkscreen items are never compared.
TEST_F(DrcSilkTest, ArcsReportOnceAndAreNotFixable)
{
    SilkCheck(57, 1000, false);
    Flash(0, 0, 0);
    ASSERT_TRUE(m_table->GetLayer(4)->AddArc(TPt<int>(-600, -1000), TPt<int>(-600, 0), TPt<int>(-600, 1000), false, 11,
                                             0, 0, 0, false));
    CDbPoly filled(-300, -300, 300, 300);
    filled.SetRaster(true);
    filled.SetDCode(11);
    ASSERT_TRUE(m_table->GetLayer(4)->AddItem(&filled, SLOT_INDEXED, false, false));
    ASSERT_TRUE(m_table->GetLayer(4)->AddDraw(TPt<int>(-3000, 0), TPt<int>(3000, 0), 11, IF_CLEAR, 0, 0, false));
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{48});
    EXPECT_EQ(SilkError(0)->GetItem(1)->GetType(), ITEM_ARC);
    EXPECT_EQ(SilkError(0)->GetFixState(), 0);
    EXPECT_TRUE(SilkError(0)->silkDraws.empty());
}

// The via checks look only at vias, the pad checks at every pad unless vias are left to the
// via checks; the bottom checks run on a bottom layer against the bottom silkscreen.
TEST_F(DrcSilkTest, ViaAndBottomChecks)
{
    m_table->GetLayer(5)->Type = LT_SILK_BOT;
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0x80000000u, 0, 0, false));  // a via
    Flash(0, 20000, 0);
    Draw(4, -3000, 0, 23000, 0);
    Flash(2, 0, 0);
    Draw(5, -3000, 0, 3000, 0);
    Pass().layers = {0, 2};
    SilkCheck(71, 1000, false);
    SilkCheck(58, 1000, false);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), (std::vector<int>{72, 49}));
    EXPECT_EQ(SilkError(0)->GetItem(0)->GetLocation(), TPt<int>(0, 0));

    SilkCheck(57, 1000, false);
    Pass().FindCheck(71)->selected = 0;
    Pass().FindCheck(58)->selected = 0;
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{48, 48}));
    ASSERT_TRUE(AppSettings().PutString("DRC", "PadChecksExcludeVias", "1"));
    m_setup.ClearErrors();
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), std::vector<int>{48});
}

// With the mask flag the silkscreen is compared with the openings of the mask layer of its side,
// after the layers, under a progress bar of its own.
TEST_F(DrcSilkTest, AgainstTheMaskOpenings)
{
    CDrcProgressRecorder bar;
    SetStatusBar(&bar);
    m_table->GetLayer(3)->Type = LT_MASK_TOP;
    ASSERT_TRUE(m_table->GetLayer(3)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Flash(0, 0, 50000);  // copper far from the silkscreen
    Draw(4, -3000, 600, 3000, 600);
    SilkCheck(57, 1000, true);
    const bool ran = Run();
    SetStatusBar(nullptr);
    ASSERT_TRUE(ran);
    ASSERT_EQ(ErrorTypes(), std::vector<int>{48});
    EXPECT_EQ(SilkError(0)->GetItem(0)->GetLayerNumber(), 3);
    EXPECT_NE(std::find(bar.labels.begin(), bar.labels.end(), "Processing SilkScreen layer 5"), bar.labels.end());
}

// The silkscreen comparison stops at the error cap like every other check.
TEST_F(DrcSilkTest, StopsAtTheErrorCap)
{
    SilkCheck(57, 1000, false);
    m_setup.maxErrors = 3;
    for (int i = 0; i < 6; ++i) {
        Flash(0, i * 10000, 0);
        Draw(4, i * 10000 - 3000, 600, i * 10000 + 3000, 600);
    }
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_setup.CountErrors(), 3);
}

// A negative plane without openings is solid copper: every drill through it is a direct
// connection.
TEST_F(DrcRunTest, SolidNegativePlaneIsChecked)
{
    m_table->GetLayer(1)->Type = LT_PLANE_NEG;
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {1};
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 2, 1, 0, 0, 0, false));
    Enable(41);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), std::vector<int>{58});
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        EXPECT_EQ(m.request.text.find("No layers eligible"), std::string::npos);
}

// Within a window only the items inside or crossing it are checked; a layer with nothing in the
// window is passed over but still counts as eligible. No mark is left on the items.
TEST_F(DrcRunTest, WindowKeepsToItsItems)
{
    Enable(32, 25400);
    Pass().layers = {0, 1};
    Flash(0, 0, 0);
    Flash(0, 5000, 0);  // a pair inside
    Flash(0, 500000, 0);
    Flash(0, 505000, 0);  // a pair outside
    Flash(1, 900000, 900000);
    m_setup.flags |= CAnalysisSetup::kWindowMode;
    m_setup.window = TRct<int>(-10000, -10000, 10000, 10000);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{31});
    EXPECT_EQ(Pass().Errors().GetAt(0)->GetItem(0)->GetLocation().y, 0);
    EXPECT_LT(Pass().Errors().GetAt(0)->GetItem(0)->GetLocation().x, 10000);
    for (int64_t k = 0; k < m_table->GetLayer(0)->GetSlotCount(); ++k)
        EXPECT_EQ(m_table->GetLayer(0)->GetSlot(k)->state & SLOT_MARK, 0u);

    // A window over nothing: no error, and no warning either (the layers were eligible).
    m_setup.ClearErrors();
    HeadlessUiPort().Clear();
    m_setup.window = TRct<int>(2000000, 2000000, 2100000, 2100000);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(ErrorTypes().empty());
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        EXPECT_EQ(m.request.text.find("No layers eligible"), std::string::npos);

    // Drills too: only those in the window are checked.
    m_setup.ClearErrors();
    CLayer* nc = NcLayer(5);
    Pass().drillLayer = 5;
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 20000), 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 20000), 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(300000, 0), 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(300000, 0), 2, 1, 0, 0, 0, false));
    Enable(48);
    m_setup.window = TRct<int>(-10000, -10000, 10000, 30000);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{31, 53}));
}

// The run shows a bar per layer and for the drill and silkscreen steps, moving with the records
// it visits.
TEST_F(DrcRunTest, ProgressBarFollowsTheLayers)
{
    CDrcProgressRecorder bar;
    SetStatusBar(&bar);
    Enable(32, 25400);
    Enable(48);
    NcLayer(5);
    Pass().drillLayer = 5;
    Pass().layers = {0, 2};
    for (int i = 0; i < 10; ++i) {
        Flash(0, i * 100000, 0);
        Flash(2, i * 100000, 0);
    }
    const bool ran = Run();
    SetStatusBar(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(bar.labels,
              (std::vector<std::string>{"Processing layer 1", "Processing layer 3", "Processing Drill layers",
                                        "Silkscreen layers"}));
    ASSERT_FALSE(bar.positions.empty());
    EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.begin() + 10));
    EXPECT_NE(std::find(bar.positions.begin(), bar.positions.end(), 100), bar.positions.end());
    EXPECT_EQ(ProgressDepth(), 0);
}

namespace {

std::string MillHex(const TRct<int>& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "%x, %x, %x, %x", static_cast<unsigned>(r.x1), static_cast<unsigned>(r.y1),
                  static_cast<unsigned>(r.x2), static_cast<unsigned>(r.y2));
    return text;
}

TEST_F(DrcRunTest, MillErrorRecordsReadBackAndOutliveTheirItems)
{
    CLayer* nc = NcLayer(5);
    AddMillPolyline(*nc, {{0, 0}, {100000, 0}});
    AddMillPolyline(*nc, {{50000, -50000}, {50000, 50000}});
    CDbItem* first = nc->GetItem(0);
    CDbItem* second = nc->GetItem(1);
    Enable(59);
    Pass().layers = {5};
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{60});
    CAnalysisError* found = Pass().Errors().GetAt(0);
    const TRct<int> box = found->GetExtents();
    char ids[64];
    std::snprintf(ids, sizeof ids, "%x, %x, %x, ", nc->ID, first->GetUniqueId(), second->GetUniqueId());
    const std::string file = found->FormatData(true);
    EXPECT_EQ(file, ids + MillHex(box));
    EXPECT_EQ(found->FormatData(false), "6, 0, 1, " + MillHex(box));

    CMillIntersectError pair;
    pair.ReadData(file.c_str());
    EXPECT_EQ(pair.FormatData(true), file);
    EXPECT_EQ(pair.GetExtents(), box);
    EXPECT_TRUE(pair.IsValid());
    EXPECT_EQ(pair.GetItem(1), second);

    // A self-overlap record: layer id, $$UID, extents.
    CMillSelfIntersectError self(TRct<int>(0, 0, 3, 3), 5, 0);
    EXPECT_EQ(self.GetExtents(), TRct<int>(-500, -500, 503, 503));  // half of tool 1 around it
    CMillSelfIntersectError selfRead;
    selfRead.ReadData(self.FormatData(true).c_str());
    EXPECT_EQ(selfRead.FormatData(true), self.FormatData(true));
    EXPECT_EQ(selfRead.FormatData(false), "6, 0, " + MillHex(self.GetExtents()));

    // The second item deleted: the record stays, its position shows -1, the error is invalid.
    ASSERT_TRUE(nc->DeleteItem(second, false, false, true));
    CMillIntersectError gone;
    gone.ReadData(file.c_str());
    EXPECT_EQ(gone.GetExtents(), box);
    EXPECT_FALSE(gone.IsValid());
    EXPECT_EQ(gone.FormatData(false), "6, 0, -1, " + MillHex(box));
    // A short record reads as far as it goes; the rest is 0.
    CMillIntersectError shortRecord;
    shortRecord.ReadData("5, 1");
    EXPECT_EQ(shortRecord.GetExtents(), TRct<int>(0, 0, 0, 0));
    EXPECT_FALSE(shortRecord.IsValid());
}

TEST_F(DrcRunTest, MillErrorsWithoutItemsKeepATenthOfAnInchAround)
{
    CMillIntersectError pair(TRct<int>(0, 0, 10, 10), 5, 0, 1);  // nothing on the layer
    EXPECT_EQ(pair.GetExtents(), TRct<int>(-254000, -254000, 254010, 254010));
    // The location is the integer centre of the extents.
    CMillSelfIntersectError a, b;
    a.SetExtents(TRct<int>(0, 0, 3, 3));
    b.SetExtents(TRct<int>(1, 1, 1, 1));
    EXPECT_EQ(a.GetDescription(0), b.GetDescription(0));
}

}  // namespace

// The run keeps the items' polygons while it works and lets them go at its end.
TEST_F(DrcRunTest, TheRunWorksWithTheItemPolygonCacheOn)
{
    CDrcProgressRecorder bar;
    SetStatusBar(&bar);
    Enable(32, 25400);
    Pass().layers = {0, 1};
    for (int i = 0; i < 4; ++i) {
        Flash(0, i * 20000, 0);
        Flash(1, i * 20000, 0);
    }
    EXPECT_FALSE(IsAnalysisCacheOn());
    const bool ran = Run();
    SetStatusBar(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ErrorTypes().size(), 6u);
    ASSERT_FALSE(bar.cacheOn.empty());
    EXPECT_EQ(std::count(bar.cacheOn.begin(), bar.cacheOn.end(), false), 0);
    EXPECT_FALSE(IsAnalysisCacheOn());
    EXPECT_EQ(CachedPolyListCount(), 0u);
}

namespace {

// A status bar whose first progress bar comes with Escape pressed and seen by the abort poll.
class CEscapeAtProgress final : public pxtest::QuietStatusBar {
public:
    std::intptr_t ShowProgressBar(std::string_view) override
    {
        if (!pressed) {
            pressed = true;
            PressEscape();
            AbortPollOnce();
        }
        return 2;
    }

    bool pressed = false;
};

}  // namespace

// A confirmed abort ends the run as an abort: with a macro running it ends the macro (the macro
// error goes on to the macro's run), else the run fails with the abort's log line; neither is an
// unknown failure.
TEST_F(DrcRunTest, AnAbortEndsTheRunAsAnAbortWithOrWithoutAMacro)
{
    Enable(32, 25400);
    Pass().layers = {0, 1};
    Flash(0, 0, 0);
    Flash(0, 20000, 0);
    SetBatchConfirmsAbort(true);
    for (bool macro : {false, true}) {
        SCOPED_TRACE(macro ? "macro" : "no macro");
        CEscapeAtProgress bar;
        SetStatusBar(&bar);
        GetDesignEnv().MacroRunning = macro ? 1 : 0;
        bool macroError = false, ran = true;
        try {
            // A macro is asked no netlist question: the one answer would go to "Abort?".
            ran = macro ? RunDesignRuleChecks(m_setup) : Run();
        } catch (const CMacroErrorException& e) {
            macroError = e.IsAbort();
        }
        GetDesignEnv().MacroRunning = 0;
        SetStatusBar(nullptr);
        EXPECT_TRUE(bar.pressed);
        EXPECT_EQ(macroError, macro);
        if (!macro) {
            EXPECT_FALSE(ran);
            EXPECT_TRUE(Logged("User Abort."));
        }
        EXPECT_FALSE(Logged("Unknown exception failure during DRC Analysis."));
        EXPECT_FALSE(IsAnalysisCacheOn());
        m_setup.ClearErrors();
    }
    SetBatchConfirmsAbort(false);
}
