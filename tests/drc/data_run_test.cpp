// The data-information run of a pass on small designs: the design checks, the counts and the
// smallest spacings and widths per layer, and the records they leave.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "PassDesignFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisData.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/dff/DffRun.h"
#include "analysis/drc/DataRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/DbItem.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class DataRunTest : public PassDesignTest {
protected:
    DataRunTest() : PassDesignTest("datarun") {}
    void SetUp() override
    {
        PassDesignTest::SetUp();
        RegisterDffCheckRuns();
        RegisterDataCheckRuns();
        SetDataRunSteps(&ProgramDataRunSteps());
        SetPassDrillDataSource(&NcPassDrillDataSource());
        const int types[] = {LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM};
        for (int n = 0; n < 4; ++n)
            m_table->GetLayer(n)->Type = types[n];
        Pass().layers = {0, 1, 2, 3};
    }
    void TearDown() override
    {
        SetPassDrillDataSource(nullptr);
        SetDataRunSteps(nullptr);
        PassDesignTest::TearDown();
    }
    void Enable(std::initializer_list<int> types)
    {
        for (CAnalysisCheck* c : Pass().Checks())
            c->selected = 0;
        for (int type : types) {
            CAnalysisCheck* c = Pass().FindCheck(type);
            ASSERT_NE(c, nullptr) << type;
            c->selected = 1;
        }
    }
    bool Run(std::initializer_list<int> types)
    {
        Enable(types);
        m_setup.ClearErrors();
        return RunDataChecks(m_setup);
    }
    template <class T>
    T* Record(int errorType)
    {
        for (int i = 0; i < Pass().Errors().GetCount(); ++i)
            if (Pass().Errors().GetAt(i)->GetType() == errorType)
                return dynamic_cast<T*>(Pass().Errors().GetAt(i));
        return nullptr;
    }
    // The record's value of the layer; INT_MAX when it has none.
    int32_t ValueOf(int errorType, int layer)
    {
        auto* r = Record<CAnalysisData>(errorType);
        if (!r)
            return INT_MAX;
        for (const tagINDEXVALUEPAIR& p : r->pairs)
            if (p.index == static_cast<int32_t>(Layer(layer)->ID))
                return p.value;
        return INT_MAX;
    }

};

TEST_F(DataRunTest, LayerCountAndBoardSize)
{
    Flash(0, 0, 0);
    Flash(3, 100000, 50000);
    ASSERT_TRUE(Run({5, 6}));
    ASSERT_NE(Record<CDataLayerCount>(4), nullptr);
    EXPECT_EQ(Record<CDataLayerCount>(4)->layerCount, 4);  // empty copper layers count too
    ASSERT_NE(Record<CDataBoardSize>(5), nullptr);
    EXPECT_EQ(Record<CDataBoardSize>(5)->board, TRct<int>(0, 0, 100000, 50000));

    // A border decides alone.
    Layer(5)->Type = LT_BORDER;
    Draw(5, 0, 0, 20000, 0);
    ASSERT_TRUE(Run({6}));
    EXPECT_EQ(Record<CDataBoardSize>(5)->board, Layer(5)->GetExtents(true));

    // No border and no copper: the empty rectangle.
    Layer(5)->Type = LT_DRAWING;
    for (int n = 0; n < 4; ++n)
        Layer(n)->Type = LT_DRAWING;
    ASSERT_TRUE(Run({5, 6}));
    EXPECT_EQ(Record<CDataLayerCount>(4)->layerCount, 0);
    EXPECT_EQ(Record<CDataBoardSize>(5)->board, TRct<int>(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX));
}

TEST_F(DataRunTest, BlindAndBuriedSpansWhateverTheirOrder)
{
    CLayerSetList* sets = m_table->GetLayerSets();
    struct Span {
        const char* name;
        std::vector<int> layers;
        bool blind, buried;
    } spans[] = {
        {"TopIn", {0, 1}, true, false},
        {"InIn", {1, 2}, false, true},
        {"InBot", {2, 3}, true, false},
        {"BotIn", {3, 2}, true, false},
        {"Through", {0, 3}, false, false},
        {"BotTop", {3, 0}, false, false},  // a through span listed the other way round
    };
    std::vector<uint32_t> blind, buried;
    uint32_t id = 0x40;
    for (const Span& s : spans) {
        CLayerSet* set = sets->Create(LSK_DRILL, s.name);
        set->id = ++id;
        for (int n : s.layers)
            set->AddLayer(n);
        if (s.blind)
            blind.push_back(id);
        if (s.buried)
            buried.push_back(id);
    }
    ASSERT_TRUE(Run({10, 11}));
    ASSERT_NE(Record<CDataVias>(9), nullptr);
    ASSERT_NE(Record<CDataVias>(10), nullptr);
    EXPECT_EQ(Record<CDataVias>(9)->layerSetIds, buried);
    EXPECT_EQ(Record<CDataVias>(10)->layerSetIds, blind);

    // Without a bottom layer nothing is recorded, not even an empty record.
    Layer(3)->Type = LT_INNER;
    ASSERT_TRUE(Run({10, 11}));
    EXPECT_EQ(Pass().Errors().GetCount(), 0);
}

TEST_F(DataRunTest, PadToPadByNetsAndLayerTypes)
{
    struct Case {
        const char* what;
        int layerType;
        const char* net1;
        const char* net2;
        int x2;
        int32_t expected;  // INT_MAX: no pair
    } cases[] = {
        {"touching, no nets", LT_TOP, nullptr, nullptr, 800, INT_MIN},
        {"touching, two nets", LT_TOP, "A", "B", 800, 0},
        {"one net 0.1 mm apart", LT_TOP, "A", "A", 1000 + 3937, INT_MIN},
        {"two nets apart", LT_TOP, "A", "B", 1000 + 3937, 3937},
        {"positive plane", LT_PLANE_POS, "A", "B", 1000 + 3937, 3937},
        {"negative plane", LT_PLANE_NEG, "A", "B", 1000 + 3937, INT_MAX},
    };
    for (const Case& c : cases) {
        Layer(1)->Clear(false);
        Layer(1)->Type = c.layerType;
        Flash(1, 0, 0, 10, c.net1);
        Flash(1, c.x2, 0, 10, c.net2);
        ASSERT_TRUE(Run({16, 3})) << c.what;
        EXPECT_EQ(ValueOf(15, 1), c.expected) << c.what;
        EXPECT_EQ(ValueOf(2, 1), c.expected) << c.what;  // the air gap takes it over
    }
    EXPECT_EQ(Record<CAnalysisData>(15)->GetDescription(0), "No data available to analyze.");
}

TEST_F(DataRunTest, AirGapIsTheSmallestOfItsThreeSpacings)
{
    Flash(0, 0, 0, 10, "A");
    Flash(0, 50000, 0, 10, "B");  // pads 49,000 apart
    Draw(0, 0, 3000, 50000, 3000, 11, "C");  // 2,400 above the pads
    Draw(0, 0, 8000, 50000, 8000, 11, "D");  // 4,800 above that trace
    ASSERT_TRUE(Run({3, 16, 17, 18}));
    EXPECT_EQ(ValueOf(15, 0), 49000);
    EXPECT_EQ(ValueOf(16, 0), 2400);
    EXPECT_EQ(ValueOf(17, 0), 4800);
    EXPECT_EQ(ValueOf(2, 0), 2400);
    // Layers without traces have no trace spacing at all.
    Layer(0)->Clear(false);
    Flash(0, 0, 0, 10, "A");
    Flash(0, 50000, 0, 10, "B");
    ASSERT_TRUE(Run({17, 18}));
    EXPECT_EQ(ValueOf(16, 0), INT_MIN);
    EXPECT_EQ(ValueOf(17, 0), INT_MIN);
}

TEST_F(DataRunTest, TraceWidthOfAFlashesOnlyLayerHasNoData)
{
    Layer(0)->SetLyrName("Top");
    Flash(0, 0, 0);
    Flash(2, 0, 0);
    Draw(2, 0, 0, 10000, 0, 11);
    Draw(2, 0, 5000, 10000, 5000, 10);
    ASSERT_TRUE(Run({20}));
    EXPECT_EQ(ValueOf(19, 0), INT_MIN);
    EXPECT_EQ(ValueOf(19, 2), 200);
    EXPECT_EQ(ValueOf(19, 1), INT_MAX);  // empty layers are not offered to the checks
    EXPECT_EQ(Record<CAnalysisData>(19)->GetDescription(0).substr(0, 24), "L1:Top - No data found.\n");
}

// Per pair of blind or buried NC layers whose drills sit on each other, one entry that names the
// two NC layers by their layer ids; a through NC layer is left out. The record describes them by
// their labels.
TEST_F(DataRunTest, StackedBlindAndBuriedDrillsNameTheirNcLayers)
{
    for (int n : {0, 1, 2, 3})
        Flash(n, 0, 0);  // copper with data, so that the spans count
    CLayerSetList* sets = m_table->GetLayerSets();
    const struct {
        int nc;
        const char* name;
        std::vector<int> span;
    } layers[] = {{6, "blind", {0, 1}}, {7, "buried", {1, 2}}, {8, "through", {0, 3}}};
    for (const auto& l : layers) {
        NcLayer(l.nc)->SetLyrName(l.name);
        auto* set = static_cast<CDrillLayerSet*>(sets->Create(LSK_DRILL, l.name));
        ASSERT_NE(set, nullptr);
        set->drillLayer = l.nc;
        for (int n : l.span)
            set->AddLayer(n);
    }
    // Two drills of the blind layer sit on the buried layer's (centres at most half the two sizes
    // apart), one of each lies alone; the through layer's drill on them counts for nothing.
    for (auto [nc, x, y, tool] : {std::tuple{6, 0, 0, 1}, {6, 50000, 0, 1}, {6, 90000, 0, 1}, {7, 0, 0, 2},
                                  {7, 50000, 800, 2}, {7, 90000, 801, 2}, {8, 0, 0, 1}})
        ASSERT_TRUE(Layer(nc)->AddDrill(TPt<int>(x, y), tool, 1, 0, 0, 0, false));
    ASSERT_TRUE(Run({12}));
    auto* record = Record<CStackedBlindBuriedVias>(11);
    ASSERT_NE(record, nullptr);
    using Pair = CStackedBlindBuriedVias::tagLayerIdPair;
    EXPECT_EQ(record->stacked, (std::vector<Pair>{{Layer(6)->ID, Layer(7)->ID, 2}}));
    EXPECT_EQ(record->GetDescription(0), "2 stacked drills on layers:\nL7:blind\nL8:buried\n");
    CStackedBlindBuriedVias back;
    back.ReadData(record->FormatData(true).c_str());
    EXPECT_EQ(back.stacked, record->stacked);
}

TEST_F(DataRunTest, HoleCountsAndMillPaths)
{
    CLayer* nc = NcLayer(6);
    for (int x : {0, 10000, 20000})
        ASSERT_TRUE(nc->AddDrill(TPt<int>(x, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 9000), 2, 1, 0, 0, 0, false));
    nc->GetNCToolTable()->AddSimpleTool(3, NC_TOOL_DRILL, 800, NC_USAGE_BOTH, 0);  // no hits
    ASSERT_TRUE(Run({7, 8, 9, 14}));
    auto* holes = Record<CDataHoleCount>(6);
    ASSERT_NE(holes, nullptr);
    ASSERT_EQ(holes->holes.size(), 1u);
    EXPECT_EQ(holes->holes[0].value, 6);
    EXPECT_EQ(holes->holes[0].tools, (std::vector<tagINDEXVALUEPAIR>{{1, 3}, {2, 1}}));
    EXPECT_EQ(ValueOf(7, 6), 2);  // two tools have hits
    EXPECT_EQ(ValueOf(8, 6), 0);  // no mill paths: 0, not "no value"
    EXPECT_EQ(ValueOf(13, 6), 9000 - 500 - 300);  // tool 1 at 0, 0 and tool 2 above it
    // The record reads back from its file form.
    CDataHoleCount back;
    back.ReadData(holes->FormatData(true).c_str());
    EXPECT_EQ(back.FormatData(true), holes->FormatData(true));
}

TEST_F(DataRunTest, MissingHolesCountRoundFlashesWithoutADrill)
{
    CLayer* nc = NcLayer(6);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(90000, 0), 1, 1, 0, 0, 0, false));
    Pass().drillLayer = 6;
    Flash(0, 90000, 0);  // on the drill
    Flash(0, 30000, 0);
    Flash(0, 60000, 0);
    // Pads in one row: the layer's extents have no area, yet the pad is found.
    ASSERT_TRUE(Run({25, 19}));
    EXPECT_EQ(ValueOf(24, 0), 2);
    EXPECT_EQ(ValueOf(24, 1), INT_MAX);
    // The smallest plated pad is the one on the drill; the marks are gone after the run.
    auto* pth = Record<CAnalysisData>(18);
    ASSERT_NE(pth, nullptr);
    ASSERT_EQ(pth->pairs.size(), 1u);
    EXPECT_EQ(pth->pairs[0].index, static_cast<int32_t>(Layer(0)->ID));
    EXPECT_GE(Layer(0)->FindItemByUID(pth->pairs[0].value), 0);
    Layer(0)->ResetBrowser(false);
    for (CDbItem* item = Layer(0)->BrowseNext(); item; item = Layer(0)->BrowseNext())
        EXPECT_EQ(GetPadDrillId(item), 0u);
}

TEST_F(DataRunTest, RegistrationOffsetAndExposedCopperCounts)
{
    CLayer* nc = NcLayer(6);
    Pass().drillLayer = 6;
    const TPt<int> spots[] = {{0, 0}, {400000, 0}, {0, 300000}, {400000, 300000}, {200000, 150000}};
    for (const TPt<int>& p : spots) {
        ASSERT_TRUE(nc->AddDrill(p, 1, 1, 0, 0, 0, false));
        Flash(0, p.x + 3000, p.y + 4000);  // the top layer lies 0.005 inch off
        Flash(3, p.x, p.y);  // the bottom layer on the drills
    }
    ASSERT_TRUE(Run({26}));
    EXPECT_EQ(ValueOf(25, 0), 5000);
    EXPECT_EQ(ValueOf(25, 3), 0);  // no registration error: 0
    // The registration errors themselves are not kept.
    EXPECT_EQ(Pass().Errors().GetCount(), 1);

    // Exposed copper: only outer layers get a value, and the solder-bridge errors are not kept.
    ASSERT_TRUE(Run({27}));
    EXPECT_NE(ValueOf(26, 0), INT_MAX);
    EXPECT_NE(ValueOf(26, 3), INT_MAX);
    EXPECT_EQ(Pass().Errors().GetCount(), 1);
}

TEST_F(DataRunTest, PadAndThermalRingsAroundTheirDrills)
{
    m_apertures->SetAperture(12, new CApThermal(2000, 1400, false, ApShapeRound, 0, 45000));
    CLayer* nc = NcLayer(6);
    Pass().drillLayer = 6;
    ASSERT_TRUE(nc->AddDrill(TPt<int>(50, 0), 2, 1, 0, 0, 0, false));  // 600, 50 off the pads' centre
    ASSERT_TRUE(nc->AddDrill(TPt<int>(90000, 0), 2, 1, 0, 0, 0, false));
    Flash(0, 0, 0);        // ring 500 - 300 - 50
    Flash(0, 90000, 0, 11);  // a pad of 200 inside its drill: a ring below 1 is 0
    Flash(3, 0, 0);
    Layer(1)->Type = LT_PLANE_NEG;
    Flash(1, 0, 0, 12);    // the thermal's opening of 1400: 700 - 300 - 50
    Flash(1, 90000, 0);    // not a thermal
    ASSERT_TRUE(Run({13, 24}));
    EXPECT_EQ(ValueOf(12, 0), 0);
    EXPECT_EQ(ValueOf(12, 3), 150);
    EXPECT_EQ(ValueOf(12, 1), INT_MAX);  // negative planes are left to the thermal check
    EXPECT_EQ(ValueOf(23, 1), 350);
    EXPECT_EQ(ValueOf(23, 0), INT_MAX);
}

// Min Pad/Mask: the smallest clearance of an opening round a pad of its side; covered pads, and
// openings apart from their pad, give nothing.
TEST_F(DataRunTest, PadToMaskClearanceOfEachSide)
{
    m_apertures->SetAperture(15, new CApRectangle(1000, 1000));
    m_apertures->SetAperture(16, new CApRectangle(1400, 1400));
    m_apertures->SetAperture(17, new CApRectangle(1800, 1800));
    Layer(4)->Type = LT_MASK_TOP;
    Layer(5)->Type = LT_MASK_BOT;
    Pass().layers = {0, 1, 2, 3};
    Flash(0, 0, 0, 15);
    Flash(4, 0, 0, 16);  // 200 round the pad
    Flash(0, 100000, 0, 15);  // covered: no opening within the margin
    Flash(0, 200000, 0, 15);
    Flash(4, 203000, 0, 15);  // an opening 2000 beside its pad
    Flash(3, 0, 0, 15);
    Flash(5, 0, 0, 17);  // 400 on the bottom
    Flash(1, 0, 0, 15);  // inner layers have no mask
    ASSERT_TRUE(Run({21}));
    EXPECT_EQ(ValueOf(20, 0), 200);
    EXPECT_EQ(ValueOf(20, 3), 400);
    EXPECT_EQ(ValueOf(20, 1), INT_MAX);

    // An opening across the pad's edge is a clearance of 0.
    Flash(0, 300000, 0, 15);
    Flash(4, 300500, 0, 15);
    ASSERT_TRUE(Run({21}));
    EXPECT_EQ(ValueOf(20, 0), 0);

    // A side without its mask layer, and a layer whose pads are all covered, get no value.
    Layer(5)->Type = LT_DRAWING;
    Layer(4)->Type = LT_DRAWING;
    Layer(6)->Type = LT_MASK_TOP;
    Flash(6, 500000, 0, 15);
    ASSERT_TRUE(Run({21}));
    EXPECT_EQ(ValueOf(20, 3), INT_MAX);
    EXPECT_EQ(ValueOf(20, 0), INT_MAX);
}

}  // namespace
