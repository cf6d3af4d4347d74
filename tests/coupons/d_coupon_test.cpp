// The D coupon: its drill and land pairs taken from the board's thru-hole tools and pads, the
// repair of stored pairs, its check on a board with one signal layer, the items it draws and its
// stored form read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "apertures/ApertureList.h"
#include "coupons/CouponSpecTools.h"
#include "coupons/DrilledCouponFixture.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/DCoupon.h"

namespace {

using pxtest::kMil;

class DCouponTest : public pxtest::DrilledCouponTest {
protected:
    // A tool on the board's thru-hole layer, drilled once at `at`, with round pads of `land` there
    // on the outer layers when land > 0.
    void BoardTool(int number, int size, TPt<int> at, int land)
    {
        boardTools->AddSimpleTool(number, 0, size, 0, 0);
        CLayer* nc = BoardLayer(coupon->thruDrillLayer);
        ASSERT_TRUE(nc->AddDrill(at, number, 1, 0, 0, 0, false));
        if (land <= 0)
            return;
        const int dcode = boardApertures->FindOrAddRound(land, true);
        ASSERT_GT(dcode, 0);
        ASSERT_TRUE(BoardLayer(0)->AddFlash(at, dcode, 0, 0, 0, false));
        ASSERT_TRUE(BoardLayer(3)->AddFlash(at, dcode, 0, 0, 0, false));
    }
};

TEST_F(DCouponTest, PairsComeFromTheBoardsToolsOrTheDefaults)
{
    struct Case {
        const char* what;
        std::vector<int> tools;  // mils
        std::vector<int> lands;  // mils, 0: no pad
        SToolLand small, large;
    };
    const Case cases[] = {
        {"one tool of 0.030 in", {30}, {50}, {21 * kMil, 40 * kMil}, {42 * kMil, 65 * kMil}},
        {"two tools of one size", {30, 30}, {50, 50}, {21 * kMil, 40 * kMil}, {42 * kMil, 65 * kMil}},
        {"0.050 in is above the surveyed maximum", {12, 20, 50}, {30, 40, 60}, {12 * kMil, 30 * kMil},
         {20 * kMil, 40 * kMil}},
        {"no pads round the drills", {12, 20}, {0, 0}, {12 * kMil, 0}, {20 * kMil, 0}},
    };
    for (const Case& k : cases) {
        CCouponDesign& d = Make(4);
        for (size_t i = 0; i < k.tools.size(); ++i)
            BoardTool(static_cast<int>(i) + 1, k.tools[i] * kMil, {static_cast<int>(i) * 1000000, 0}, k.lands[i] * kMil);
        CDCoupon c(1, &d, d.thruDrillLayer);
        EXPECT_EQ(c.SmallPair().tool, k.small.tool) << k.what;
        EXPECT_EQ(c.SmallPair().land, k.small.land) << k.what;
        EXPECT_EQ(c.LargePair().tool, k.large.tool) << k.what;
        EXPECT_EQ(c.LargePair().land, k.large.land) << k.what;
    }
}

TEST_F(DCouponTest, LandsNotFoundFailTheCheck)
{
    CCouponDesign& d = Make(4);
    BoardTool(1, 12 * kMil, {0, 0}, 0);
    BoardTool(2, 20 * kMil, {1000000, 0}, 0);
    CDCoupon c(1, &d, d.thruDrillLayer);
    std::string message;
    EXPECT_FALSE(c.Check(message));
    EXPECT_EQ(message.rfind("Small Tool/Land is invalid: Land size (", 0), 0u) << message;
    EXPECT_NE(message.find("Large Tool/Land is invalid: Land size ("), std::string::npos) << message;
    EXPECT_FALSE(c.Generate());
}

TEST_F(DCouponTest, OneSignalLayerKeepsItsUsageAndMissesBothConnections)
{
    CCouponDesign& d = Make(1);
    CDCoupon c(1, &d, d.thruDrillLayer);
    ASSERT_EQ(c.LayerRefs().size(), 1u);
    EXPECT_EQ(c.LayerRefs()[0].usage, kUsageSignal);
    std::string message;
    EXPECT_FALSE(c.Check(message));
    EXPECT_NE(message.find("Top Connect layer is not defined."), std::string::npos) << message;
    EXPECT_NE(message.find("Bottom Connect layer is not defined."), std::string::npos) << message;
}

TEST_F(DCouponTest, GenerateDrawsBothChainsAndTheProbePads)
{
    for (int signals : {4, 8}) {
        CCouponDesign& d = Make(signals);
        CDCoupon c(1, &d, d.thruDrillLayer);
        const int bottom = signals - 1;
        // A new coupon makes every inner layer a signal layer; the page can make one a plane.
        EXPECT_EQ(c.LayerRefs()[1].usage, kUsageSignal);
        SetLayerUsage(c.LayerRefs()[1], 0, kUsagePlane);
        std::string message;
        ASSERT_TRUE(c.Check(message)) << message;
        ASSERT_TRUE(c.Generate());
        // Pads: 120 small, 80 large, 8 probe pads on the connection and mask layers.
        for (int n : {0, bottom, signals, signals + 1})
            EXPECT_EQ(pxtest::ItemsOf(Layer(n), ITEM_FLASH).size(), 208u) << signals << " layers, layer " << n;
        EXPECT_EQ(pxtest::ItemsOf(Layer(d.thruDrillLayer), ITEM_DRILL).size(), 208u);
        // Top: 4 probe leads and the row links of both fields; bottom: every column's two links.
        EXPECT_EQ(pxtest::ItemsOf(Layer(0), 19).size() - 208u, 4u + (2 * 9 + 2 * 10) + (2 * 14 + 2 * 15));
        EXPECT_EQ(pxtest::ItemsOf(Layer(bottom), ITEM_DRAW).size(), 2u * 20 + 2u * 30);
        // The plane layer: its pads (the setting draws them) and one polygon with the clearances as voids.
        const auto planes = pxtest::ItemsOf(Layer(1), ITEM_POLY);
        ASSERT_EQ(planes.size(), 1u);
        EXPECT_EQ(dynamic_cast<const CDbPoly*>(planes[0])->GetVoidCount(), 208);
        EXPECT_EQ(pxtest::ItemsOf(Layer(1), ITEM_FLASH).size(), 200u);
        // The other inner layers keep Signal without pads: empty.
        for (int n = 2; n < bottom; ++n)
            EXPECT_TRUE(pxtest::ItemsOf(Layer(n), 19).empty()) << n;
        // Redrawing the bottom layer alone gives what the full generation gave.
        const size_t before = pxtest::ItemsOf(Layer(bottom), 19).size();
        c.GenerateLayer(c.LayerRefs()[bottom]);
        EXPECT_EQ(pxtest::ItemsOf(Layer(bottom), 19).size(), before);
    }
}

TEST_F(DCouponTest, StoredPairsAreRepairedAndTheFormReadsBack)
{
    for (int units : {kUnitInch, kUnitMillimetre}) {
        GetDesignEnv().Units = units;
        CCouponDesign& d = Make(4);
        CDCoupon c(3, &d, d.thruDrillLayer);
        const SToolLand small{20 * kMil, 50 * kMil};
        ASSERT_TRUE(c.SetToolLand(c.SmallPair(), &small));
        TList<pxdb::CReqSet*> first, second, third;
        pxdb::CReqSet* a = c.WriteSpec(first);
        ASSERT_NE(a, nullptr);
        CDCoupon back(&d, *a);
        // 0.050 in exceeds the small land's 0.040 in maximum.
        EXPECT_EQ(back.SmallPair().tool, 20 * kMil);
        EXPECT_EQ(back.SmallPair().land, 40 * kMil);
        EXPECT_EQ(back.ThruLayer(), d.thruDrillLayer);
        // What it wrote then reads back the same.
        pxdb::CReqSet* b = back.WriteSpec(second);
        CDCoupon again(&d, *b);
        pxdb::CReqSet* e = again.WriteSpec(third);
        EXPECT_TRUE(pxtest::SameReqSet(*b, *e)) << "units " << units;
        pxtest::DeleteSets(first);
        pxtest::DeleteSets(second);
        pxtest::DeleteSets(third);
    }
}

}  // namespace
