// Netlist generation over a real layer table: nets across layers through drills, stamps, the
// run without drill data, label widths, failures that leave no netlist.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "NetlistDesignFixture.h"
#include "appsvc/AbortCheck.h"
#include "core/Log.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"
#include "nc/DrillData.h"
#include "netlist/LayerItemGrid.h"
#include "netlist/NetlistCheck.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/extract/NetlistBitmap.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netshared/NetList.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"

namespace {

// Every case runs twice: copper labelled in the netlist bitmap drawn by the view, and copper
// numbered by polygons ("Zandro" 1); both must give the same nets.
class NetlistGenerationTest : public NetlistDesignTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        if (GetParam())
            SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        AppSettings().PutInt("Netlist", "Zandro", GetParam() ? 0 : 1);
    }
    void TearDown() override
    {
        AppSettings().DeleteEntry("Netlist", "Zandro");
        SetNetlistBitmapDraw(nullptr);
        NetlistDesignTest::TearDown();
    }
};

TEST_P(NetlistGenerationTest, PlatedViaJoinsTwoLayersIntoNetOne)
{
    Tool(1, 20000);
    Draw(m_top, 0, 0, 100000, 0);
    Pad(m_top, 100000, 0);
    Pad(m_bottom, 100000, 0);
    Draw(m_bottom, 100000, 0, 200000, 0);
    Drill(100000, 0);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));

    for (const CLayer* layer : {m_top, m_bottom})
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(NetOf(layer, i), "1") << layer->GetNumber() << "/" << i;
    EXPECT_EQ(NetOf(m_nc, 0), "1");
    const int stamp = static_cast<int>(m_clock.Now());
    EXPECT_EQ(m_table->netId, stamp);
    EXPECT_EQ(GetDesignEnv().NetID, stamp);
    for (const CLayer* layer : {m_top, m_bottom, m_inner, m_nc})
        EXPECT_EQ(layer->NetID, stamp) << layer->GetNumber();
    char text[64];
    std::snprintf(text, sizeof text, "Netlist successfully generated. (ID=%#x)", static_cast<unsigned>(stamp));
    EXPECT_TRUE(LogHas(text));
    EXPECT_EQ(GetNets(*m_table).GetCount(), 1);

    HeadlessUiPort().Clear();
    EXPECT_TRUE(EnsureNetlist(*m_table, 2560, true, -1, false));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_P(NetlistGenerationTest, EnsureNetlistGeneratesWhenAskedAndTheAnswerIsYes)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);
    Pad(m_bottom, 0, 0);
    Drill(0, 0);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(EnsureNetlist(*m_table, 2560, true, -1, false));
    EXPECT_NE(m_table->netId, 0);
    EXPECT_TRUE(EnsureNetlist(*m_table, 2560, true, -1, false));
}

TEST_P(NetlistGenerationTest, OnlyNonCopperLayersGiveNoNetlist)
{
    m_top->Type = LT_MASK_TOP;
    m_bottom->Type = LT_MASK_BOT;
    Pad(m_top, 0, 0);
    Pad(m_bottom, 0, 0);
    EXPECT_EQ(GenerateNetlist(GetNets(*m_table), 2540), -1);
    const char* text = "No data found for a netlist!\nCheck for correct layer types of Top, Bottom, Inner or Plane.";
    // The log keeps the text on one line.
    EXPECT_TRUE(LogHas("No data found for a netlist!Check for correct layer types of Top, Bottom, Inner or Plane."));
    bool shown = false;
    for (const auto& m : HeadlessUiPort().Messages())
        shown |= m.request.text == text;
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_table->netId, 0);
    for (int n = 0; n < m_table->GetCount(); ++n)
        EXPECT_EQ(m_table->GetLayer(n)->NetID, 0);
}

TEST_P(NetlistGenerationTest, UserAbortLeavesNoNetAndNoStamp)
{
    Tool(1, 20000);
    Draw(m_top, 0, 0, 100000, 0);
    Pad(m_bottom, 0, 0);
    Drill(0, 0);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    ASSERT_NE(m_table->netId, 0);
    // Escape pressed inside an outer check and confirmed: the run's first poll aborts.
    BeginAbortCheck(true);
    PressEscape();
    AbortPollOnce();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(GenerateNetlist(GetNets(*m_table), 2540), -1);
    EndAbortCheck(true);
    EXPECT_EQ(m_table->netId, 0);
    for (int n = 0; n < m_table->GetCount(); ++n) {
        const CLayer* layer = m_table->GetLayer(n);
        EXPECT_EQ(layer->NetID, 0) << n;
        for (int i = 0; layer->GetItem(i); ++i)
            EXPECT_EQ(layer->GetItem(i)->GetNet(), 0u) << n << "/" << i;
    }
}

// Without drill data and without a Top layer nothing can be synthesized: pads stacked on two
// layers join when one of them is a through-hole pad at exactly the same point.
TEST_P(NetlistGenerationTest, StackedPadsJoinWithoutDrillData)
{
    struct Case {
        const char* name;
        int dcode;
        int dx;
        bool joined;
    } cases[] = {
        {"through-hole pads at one point", 11, 0, true},
        {"SMT pads at one point", 12, 0, false},
        {"through-hole pads one unit apart", 11, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CLayer* layer : {m_top, m_bottom, m_inner}) {
            layer->Clear(false);
            layer->Init(false);
        }
        m_top->Type = LT_INNER;
        GetDesignEnv().Netlists[0].DrillLayer = -1;
        m_nc->Type = LT_UNDEFINED;
        Pad(m_inner, 0, 0, c.dcode);
        Pad(m_bottom, c.dx, 0, c.dcode);
        GetDesignEnv().MacroRunning = 1;  // no warning box
        ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(NetOf(m_inner, 0) == NetOf(m_bottom, 0), c.joined);
        EXPECT_EQ(GetNets(*m_table).GetCount(), c.joined ? 1 : 2);
    }
}

TEST_P(NetlistGenerationTest, SinglePointNetsGoUnlessKept)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);
    Pad(m_top, 500000, 0);
    Draw(m_top, 500000, 0, 600000, 0);
    Drill(900000, 0);
    Pad(m_bottom, 900000, 0);
    GetDesignEnv().Netlists[0].Flags = 0;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    // The lone pad is a single-point net; the pad with its trace is two items on one layer.
    EXPECT_EQ(NetOf(m_top, 0), "");
    EXPECT_NE(NetOf(m_top, 1), "");
}

TEST_P(NetlistGenerationTest, ManyItemsStartWith32BitLabels)
{
    std::vector<tagRUNITEM> run(55001);
    for (size_t i = 0; i < run.size(); ++i) {
        run[i].type = ITEM_FLASH;
        // A flash of a run stands at its end point.
        run[i].end = TPt<int>(static_cast<int>(i % 250) * 200000, static_cast<int>(i / 250) * 200000);
        run[i].dcode = 11;
    }
    ASSERT_TRUE(m_top->AddRun(run.data(), run.size()));
    Tool(1, 20000);
    Drill(-1000000, 0);
    Pad(m_bottom, -1000000, 0);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_TRUE(LogHas("Allowing unlimited number of nets"));
    EXPECT_FALSE(LogHas("Restarting Netlist Generation allowing unlimited number of nets."));
}

// A dark plane cut by clear lines into more pieces than 16-bit labels can number: the run starts
// again with 32-bit labels and keeps that choice.
TEST_P(NetlistGenerationTest, RunningOutOf16BitLabelsRestartsWith32Bit)
{
    const int cuts = 257;  // 258 x 258 pieces
    const int pitch = 40000;
    const int size = (cuts + 1) * pitch;
    Apertures().SetAperture(13, new CApRound(2000));
    Apertures().SetAperture(14, new CApRectangle(size, size));
    Pad(m_top, size / 2, size / 2, 14);
    for (int i = 1; i <= cuts; ++i) {
        ASSERT_TRUE(
            m_top->AddDraw(TPt<int>(i * pitch, -1000), TPt<int>(i * pitch, size + 1000), 13, IF_CLEAR, 0, 0, false));
        ASSERT_TRUE(
            m_top->AddDraw(TPt<int>(-1000, i * pitch), TPt<int>(size + 1000, i * pitch), 13, IF_CLEAR, 0, 0, false));
    }
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_TRUE(LogHas("Restarting Netlist Generation allowing unlimited number of nets."));
    EXPECT_TRUE(GetDesignEnv().Netlists[0].Flags & kNetOpt32BitLabels);
    // The pieces hold no item of their own: the plane's flash carries the one net.
    EXPECT_EQ(GetNets(*m_table).GetCount(), 1);
    EXPECT_NE(m_table->netId, 0);
}

TEST_P(NetlistGenerationTest, LayerNetlistOfAnEmptyLayerIsZero)
{
    EXPECT_EQ(GenerateLayerNetlist(*m_inner, 2000, false, false), 0);
    Pad(m_inner, 0, 0);
    Pad(m_inner, 300000, 0);
    EXPECT_EQ(GenerateLayerNetlist(*m_inner, 2000, false, false), 2);
    EXPECT_NE(m_inner->GetItem(0)->GetNet(), m_inner->GetItem(1)->GetNet());
    EXPECT_EQ(m_table->netId, 0);
}

TEST_P(NetlistGenerationTest, GenerationDialogChoosesTheDrillLayerAndStoresTheChecks)
{
    GetDesignEnv().Netlists[0].DrillLayer = 1;  // not an NC layer
    CNetlistGenerationModel model(*m_table);
    EXPECT_EQ(model.drillLayerText, "4");
    EXPECT_EQ(model.technology, "Technology: Conventional");
    EXPECT_TRUE(model.singlePointNets);
    EXPECT_EQ(model.CheckDrillLayerText("2"), "4");
    EXPECT_EQ(model.CheckDrillLayerText("9"), "None");
    model.preserveTypes = true;
    model.singlePointNets = false;
    model.Ok();
    const tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    EXPECT_EQ(s.DrillLayer, 3);
    EXPECT_EQ(s.Flags & (kNetOptPreserveTypes | kNetOptSinglePointNets), kNetOptPreserveTypes);
}

// Legal net shorts in the external nets keep the net names: the dialog locks the choice on and the
// run says so in its log.
TEST_P(NetlistGenerationTest, LegalNetShortsKeepNetNames)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);
    Drill(0, 0);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_TRUE(LogHas("Has Legal Net Shorts: No"));
    EXPECT_FALSE(CNetlistGenerationModel(*m_table).preserveNamesLocked);

    InstallExternalNets(std::make_unique<CExternalNets>(m_table));
    GetExternalNets()->LegalShorts().push_back(
        std::make_unique<CLegalNetShort>(CLegalNetShort{TPt<int>(0, 0), {StringId("A"), StringId("B")}}));
    CNetlistGenerationModel model(*m_table);
    EXPECT_TRUE(model.preserveNamesLocked);
    model.preserveNames = false;
    model.Ok();
    EXPECT_TRUE(GetDesignEnv().Netlists[0].Flags & kNetOptPreserveNames);
    ResetLogList();
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_TRUE(LogHas("Has Legal Net Shorts: Yes"));
    EXPECT_EQ(NetOf(m_top, 0), "1");
    DeleteExternalNets();
}

// A net tie: two traces meet on a pad that stands for an external-net point.
TEST_P(NetlistGenerationTest, WithLegalShortsAPointPadKeepsTheNetsApartAndTakesATouchingNet)
{
    Pad(m_top, -200000, 0);
    Draw(m_top, -200000, 0, -20000, 0);
    Pad(m_top, 200000, 0);
    Draw(m_top, 20000, 0, 200000, 0);
    Pad(m_top, 0, 0);
    CDbItem* tie = m_top->GetItem(4);
    tie->EnsurePropertyList()->SetInteger(ExNetUniqueIdPropName(), 7);
    // Without legal shorts the pad is copper like any other: one net.
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 3));
    EXPECT_EQ(NetOf(m_top, 4), NetOf(m_top, 0));

    InstallExternalNets(std::make_unique<CExternalNets>(m_table));
    GetExternalNets()->LegalShorts().push_back(
        std::make_unique<CLegalNetShort>(CLegalNetShort{TPt<int>(0, 0), {StringId("A"), StringId("B")}}));
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_FALSE(NetOf(m_top, 0).empty());
    EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 1));
    EXPECT_EQ(NetOf(m_top, 2), NetOf(m_top, 3));
    EXPECT_NE(NetOf(m_top, 0), NetOf(m_top, 2));
    // The first item that touches it: the left trace.
    EXPECT_EQ(NetOf(m_top, 4), NetOf(m_top, 1));
    DeleteExternalNets();
}

TEST_P(NetlistGenerationTest, FindTouchingItemPrefersADrillThenTheSameLocationThenContact)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);  // 0: the pad asked about
    CDbItem* pad = m_top->GetItem(0);
    pad->EnsurePropertyList()->SetInteger(ExNetUniqueIdPropName(), 1);
    Draw(m_top, 25000, 0, 100000, 0);  // 1: touches the pad's edge
    Pad(m_top, 0, 0);  // 2: at the same location
    Pad(m_top, 500000, 0);  // 3: far away
    EXPECT_EQ(FindTouchingItem(*pad, nullptr), m_top->GetItem(2));
    // A pad that stands for a point itself does not count.
    m_top->GetItem(2)->EnsurePropertyList()->SetInteger(ExNetUniqueIdPropName(), 2);
    EXPECT_EQ(FindTouchingItem(*pad, nullptr), m_top->GetItem(1));
    Drill(0, 0);
    CDrillData drills(m_table);
    drills.keepExtra = true;
    drills.Build(&GetDesignEnv().Netlists[0]);
    EXPECT_EQ(FindTouchingItem(*pad, &drills), m_nc->GetItem(0));
    // The far pad touches nothing.
    EXPECT_EQ(FindTouchingItem(*m_top->GetItem(3), &drills), nullptr);
    // The look-up grid gives the same answers.
    const bool trueSize = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    const CLayerItemGrid grid(*m_top);
    SetTrueSizeExtents(trueSize);
    EXPECT_EQ(FindTouchingItem(*pad, nullptr, &grid), m_top->GetItem(1));
    EXPECT_EQ(FindTouchingItem(*pad, &drills, &grid), m_nc->GetItem(0));
    EXPECT_EQ(FindTouchingItem(*m_top->GetItem(3), &drills, &grid), nullptr);
}

TEST_P(NetlistGenerationTest, TechnologyName) { EXPECT_EQ(GetTechnologyName(*m_table), "Conventional"); }

}  // namespace

namespace {

// Without a drill layer the pads of Top stand for the plated holes.
TEST_P(NetlistGenerationTest, DrillsSynthesizedFromTopJoinTheLayers)
{
    Pad(m_top, 0, 0);
    Draw(m_top, 0, 0, 100000, 0);
    Pad(m_bottom, 0, 0);
    Draw(m_bottom, 0, 0, -100000, 0);
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    m_nc->Type = LT_UNDEFINED;
    GetDesignEnv().MacroRunning = 1;
    const long checks = GetLogAssumeCount();
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(GetNets(*m_table).GetCount(), 1);
    // The synthesized entry names no layer of the table.
    EXPECT_EQ(GetLogAssumeCount(), checks);
}

}  // namespace

namespace {

TEST_P(NetlistGenerationTest, OnlyPlatedHolesJoinLayers)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);
    Pad(m_bottom, 0, 0);
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 0, 0, 0, 0, false));  // non-plated
    Pad(m_top, 500000, 0);
    Pad(m_bottom, 500000, 0);
    Drill(500000, 0);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_NE(NetOf(m_top, 0), NetOf(m_bottom, 0));
    EXPECT_EQ(NetOf(m_top, 1), NetOf(m_bottom, 1));
    EXPECT_EQ(NetOf(m_nc, 0), "");
}

// A via whose barrel passes an inner layer without a pad there still joins Top and Bottom.
TEST_P(NetlistGenerationTest, ViaBarrelWithoutInnerPadCarriesItsNet)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);
    Draw(m_inner, 300000, 0, 400000, 0);
    Pad(m_bottom, 0, 0);
    Drill(0, 0);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_EQ(NetOf(m_top, 0), NetOf(m_bottom, 0));
    EXPECT_NE(NetOf(m_top, 0), NetOf(m_inner, 0));
}

// Holes through thermals of a negative plane meet the plane's copper; a hole in a plain clearance
// does not.
TEST_P(NetlistGenerationTest, ThermalJoinsItsNegativePlane)
{
    m_inner->Type = LT_PLANE_NEG;
    Apertures().SetAperture(13, new CApThermal(100000, 70000, false, ApShapeRound, ApTypeThermal, 0));
    Apertures().SetAperture(14, new CApRound(80000));
    Tool(1, 20000);
    for (const int x : {0, 1000000, 500000}) {
        Pad(m_top, x, 0);
        Pad(m_inner, x, 0, x == 500000 ? 14 : 13);
        Drill(x, 0);
    }
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_NE(NetOf(m_top, 0), "");
    EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 1));
    EXPECT_EQ(NetOf(m_inner, 0), NetOf(m_top, 0));
    EXPECT_EQ(NetOf(m_inner, 1), NetOf(m_top, 0));
    EXPECT_NE(NetOf(m_top, 2), NetOf(m_top, 0));
    EXPECT_EQ(NetOf(m_nc, 0), NetOf(m_top, 0));
    EXPECT_EQ(NetOf(m_nc, 1), NetOf(m_top, 0));
}

INSTANTIATE_TEST_SUITE_P(Paths, NetlistGenerationTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Bitmap" : "Polygons"; });

}  // namespace
