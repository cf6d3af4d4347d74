// The CITC coupon: its defaults, the layout of its rows, the check on too few layers, the drill
// layers it makes, the links each layer carries, and its stored form read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/CouponDesign.h"
#include "pxdb/stackup/ReqSet.h"
#include "coupons/CouponSpecTools.h"
#include "coupons/DrilledCouponFixture.h"

namespace {

using pxtest::DrilledCouponTest;

// Builds CITC coupons on the drilled fixture's design and checks parameters, generated layer
// items, check messages and the stored requirement sets. The usual path is Make, then a coupon
// constructed on the returned design, then Check and Generate, after which the items are read from
// the design's layers. For the stored form, WriteSpec fills a list of sets, a second coupon is
// constructed from one of them, and the list is deleted by the test. Make replaces the design, so
// a coupon must not outlive the loop pass that made it.
constexpr int kInch = 2540000;

class CitcCouponTest : public DrilledCouponTest {};

// The draws of a layer as pairs of grid columns in one row (only draws between two grid vias).
std::set<std::pair<int, int>> RowLinksOf(const CLayer* layer, const tagCITCPARAMS& p, int row)
{
    // A set, so a link drawn twice counts once; the smaller column is put first, so the direction
    // of the stroke does not matter.
    std::set<std::pair<int, int>> out;
    // Gives -1 for a point that is not exactly a grid via of this row. Strokes to other pads, and
    // strokes that end in another row, therefore drop out below.
    auto column = [&](const TPt<int>& at) {
        for (int i = 0; i < p.columns; ++i)
            if (p.GridVia(i, row) == at)
                return i;
        return -1;
    };
    for (CDbItem* item : pxtest::ItemsOf(layer, ITEM_DRAW)) {
        const TLine<int> s = item->GetSegment();
        const int a = column(s.p1), b = column(s.p2);
        if (a >= 0 && b >= 0)
            out.insert({std::min(a, b), std::max(a, b)});
    }
    return out;
}

TEST_F(CitcCouponTest, NewCouponOnFourLayersTakesTheDefaults)
{
    CCouponDesign& d = Make(4);
    CCITCCoupon c(1, &d);
    const tagCITCPARAMS& p = c.Params();
    EXPECT_EQ(p.columns, 25);
    EXPECT_EQ(p.rows, 4);
    // With 2540000 units to the inch these three are 0.47 in, 0.4 in and 1.9475 in.
    EXPECT_EQ(p.planeWidth, 1193800);
    EXPECT_EQ(p.height, 1016000);
    EXPECT_EQ(p.width, 4946650);
    EXPECT_EQ(c.name, "CITC Coupon 1");
    std::string message;
    EXPECT_TRUE(c.Check(message)) << message;
}

TEST_F(CitcCouponTest, ThreeSignalLayersGiveOnlyTheLayerCountMessage)
{
    CCouponDesign& d = Make(3);
    CCITCCoupon c(1, &d);
    // Everything else wrong too: the count message stands alone.
    c.Params().drillSize[kCitcThru] = 10 * kInch;
    std::string message;
    EXPECT_FALSE(c.Check(message));
    EXPECT_EQ(message, "Insufficient number of signal layers, there must be at least 4 signal layers to construct a "
                       "CITC coupon.");
    // The constructor already leaves every span without a layer, so a design with too few signal
    // layers gains no drill layers.
    for (int i = 0; i < kCitcSpanCount; ++i)
        EXPECT_EQ(c.Params().drillLayer[i], -1) << i;
    // Generate refuses as well, so a caller that skips Check gets no coupon.
    EXPECT_FALSE(c.Generate());
}

TEST_F(CitcCouponTest, RowsLieAboutTheCentreLine)
{
    struct Case {
        int rows;
        std::vector<double> pitches;
    };
    // Both cases follow j - rows / 2 + 0.5 with integer division. Five rows give 5 / 2 = 2, so row
    // 0 lies at -1.5 and row 4 at 2.5: an odd row goes to the positive side and the centre line
    // stays between rows 1 and 2.
    const Case cases[] = {{4, {-1.5, -0.5, 0.5, 1.5}}, {5, {-1.5, -0.5, 0.5, 1.5, 2.5}}};
    for (const Case& k : cases) {
        tagCITCPARAMS p;
        p.rows = k.rows;
        for (int j = 0; j < k.rows; ++j)
            EXPECT_EQ(p.GridVia(0, j).y, static_cast<int>(k.pitches[j] * p.pitchY)) << k.rows << " rows, row " << j;
    }
}

TEST_F(CitcCouponTest, MadeDrillLayersAreNamedAfterTheirSpan)
{
    CCouponDesign& d = Make(4);
    CCITCCoupon c(1, &d);
    const tagCITCPARAMS& p = c.Params();
    // The thru layer is the prepared one; the three others are made.
    EXPECT_EQ(p.drillLayer[kCitcThru], d.thruDrillLayer);
    // A missing layer is -1 and the number is used as an index next, so the test has to stop here.
    // The names count signal layers from 1: the span from layer 0 to layer 1 reads 1_2.
    ASSERT_GE(p.drillLayer[kCitcTopBlind], 0);
    EXPECT_STREQ(Layer(p.drillLayer[kCitcTopBlind])->GetName(), "Drl_Blind_1_2");
    EXPECT_STREQ(Layer(p.drillLayer[kCitcBuried])->GetName(), "Drl_Buried_2_3");
    EXPECT_STREQ(Layer(p.drillLayer[kCitcBottomBlind])->GetName(), "Drl_Blind_3_4");
    EXPECT_EQ(Layer(p.drillLayer[kCitcBuried])->Type, LT_NC);
    // Usages: top, the two inner connection layers, bottom.
    const std::vector<int> usages = {kUsageTopSignalConnect, kUsageInnerPlaneConnect, kUsageInnerPlaneConnect,
                                     kUsageBottomSignalConnect};
    // The size is asserted because the loop indexes the references directly.
    ASSERT_EQ(c.LayerRefs().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.LayerRefs()[i].usage, usages[i]) << i;
}

TEST_F(CitcCouponTest, OuterLayersLinkAlternateColumnPairs)
{
    for (int signals : {4, 8}) {
        CCouponDesign& d = Make(signals);
        CCITCCoupon c(1, &d);
        std::string message;
        ASSERT_TRUE(c.Check(message)) << signals << " layers: " << message;
        ASSERT_TRUE(c.Generate());
        const tagCITCPARAMS& p = c.Params();
        const int bottomLayer = signals - 1;
        std::set<std::pair<int, int>> bottom, top;
        // Bottom links are 1-3, 5-7, 9-11 and so on to 21-23, six in a row; top links are 3-5, 7-9
        // and so on to 19-21, five in a row. Taken together they join the odd columns from 1 to 23
        // into one chain that changes sides at each via.
        for (int a = 1; a <= 21; a += 4)
            bottom.insert({a, a + 2});
        for (int a = 3; a <= 19; a += 4)
            top.insert({a, a + 2});
        for (int j = 0; j < p.rows; ++j) {
            EXPECT_EQ(RowLinksOf(Layer(bottomLayer), p, j), bottom) << signals << " layers, bottom, row " << j;
            EXPECT_EQ(RowLinksOf(Layer(0), p, j), top) << signals << " layers, top, row " << j;
        }
        // The outer layers carry vias in the 12 odd columns only.
        for (int n : {0, bottomLayer}) {
            // Only flashes exactly on a grid position are counted, so other pads on the outer
            // layers do not matter. Of the columns 0 to 24, 12 are odd, which makes 48 vias with
            // four rows.
            int vias = 0;
            for (CDbItem* f : pxtest::ItemsOf(Layer(n), ITEM_FLASH))
                for (int i = 0; i < p.columns; ++i)
                    for (int j = 0; j < p.rows; ++j)
                        if (f->GetLocation() == p.GridVia(i, j)) {
                            EXPECT_EQ(i % 2, 1) << "layer " << n << " column " << i;
                            ++vias;
                        }
            EXPECT_EQ(vias, 12 * p.rows) << signals << " layers, layer " << n;
        }
        // Drill spans: odd, even, odd columns; thru: the connection via, four test pads, two route points.
        EXPECT_EQ(pxtest::ItemsOf(Layer(p.drillLayer[kCitcTopBlind]), ITEM_DRILL).size(), 12u * p.rows);
        // The buried span takes the even columns 0 to 24, which are 13, one more than the odd
        // ones: 52 hits with four rows.
        EXPECT_EQ(pxtest::ItemsOf(Layer(p.drillLayer[kCitcBuried]), ITEM_DRILL).size(), 13u * p.rows);
        EXPECT_EQ(pxtest::ItemsOf(Layer(p.drillLayer[kCitcBottomBlind]), ITEM_DRILL).size(), 12u * p.rows);
        EXPECT_EQ(pxtest::ItemsOf(Layer(p.drillLayer[kCitcThru]), ITEM_DRILL).size(), 7u);
        // Inner connection layers: a plane; the layers between them keep the usage Signal of a new
        // reference, whose pads stay off, so nothing is drawn there and the coupon does not use them.
        for (int n : {1, signals - 2}) {
            EXPECT_FALSE(pxtest::ItemsOf(Layer(n), ITEM_POLY).empty()) << signals << " layers, layer " << n;
        }
        // Empty for four signal layers, where layers 1 and 2 are both connection layers; with
        // eight it covers layers 2 to 5.
        for (int n = 2; n < signals - 2; ++n) {
            EXPECT_EQ(c.LayerRefs()[n].usage, kUsageSignal) << n;
            EXPECT_TRUE(pxtest::ItemsOf(Layer(n), 19).empty()) << n;
            EXPECT_FALSE(c.UsesLayer(n)) << n;
        }
        // The border layer holds the outline alone.
        EXPECT_EQ(pxtest::ItemsOf(Layer(d.borderLayer), 19).size(), 1u);
    }
}

TEST_F(CitcCouponTest, StoredDrillsLargerThanTheirPadsAreClamped)
{
    CCouponDesign& d = Make(4);
    CCITCCoupon c(1, &d);
    // The sizes are changed after construction, so the constructor's own defaults cannot hide
    // them; the limits are then looked for on the coupon that is read back.
    c.Params().drillSize[kCitcThru] = 152400;  // 0.06 in
    c.Params().connectVia = 127000;  // 0.05 in
    c.Params().drillSize[kCitcBuried] = 70000;  // above the 63,500 via
    TList<pxdb::CReqSet*> sets;
    pxdb::CReqSet* stored = c.WriteSpec(sets);
    ASSERT_NE(stored, nullptr);
    CCITCCoupon back(&d, *stored);
    // A clamped drill comes back as three quarters of its pad: 127000 * 3 / 4 = 95250 for the thru
    // span and 63500 * 3 / 4 = 47625 for the buried one. The top blind drill was not touched and
    // keeps 25400, 0.01 in.
    EXPECT_EQ(back.Params().drillSize[kCitcThru], 95250);
    EXPECT_EQ(back.Params().drillSize[kCitcBuried], 47625);
    EXPECT_EQ(back.Params().drillSize[kCitcTopBlind], 25400);
    pxtest::DeleteSets(sets);
}

TEST_F(CitcCouponTest, StoredFormReadsBackTheSame)
{
    for (int units : {kUnitInch, kUnitMillimetre}) {
        // Set before the coupon is written, because the unit of the stored lengths follows the
        // design's units.
        GetDesignEnv().Units = units;
        CCouponDesign& d = Make(6, {2});
        CCITCCoupon c(2, &d);
        c.Params().squarePads = true;
        c.Params().clipPlane = false;
        // Differs from the default of 4, so a row count lost on the way would show in the
        // comparison of the parameters.
        c.Params().rows = 7;
        c.SetName("Test");
        TList<pxdb::CReqSet*> first, second;
        pxdb::CReqSet* a = c.WriteSpec(first);
        ASSERT_NE(a, nullptr);
        const pxdb::CReqSetProperty* width = pxtest::FindProp(*a, "CITC Coupon", "Coupon Width");
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->unit, units == kUnitInch ? pxdb::kReqSetUnitInch : pxdb::kReqSetUnitMM);
        CCITCCoupon back(&d, *a);
        EXPECT_EQ(back.name, "Test");
        // The file name follows the coupon's name, with the extension added.
        EXPECT_EQ(back.exportFileName, "Test.xml");
        EXPECT_EQ(back.Params(), c.Params());
        // Writing the coupon again and comparing the sets also covers stored values outside
        // Params, and shows that converting lengths to the unit and back loses nothing.
        pxdb::CReqSet* b = back.WriteSpec(second);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(pxtest::SameReqSet(*a, *b)) << "units " << units;
        pxtest::DeleteSets(first);
        pxtest::DeleteSets(second);
    }
}

TEST_F(CitcCouponTest, UnknownEntriesAndUsagesOfAStoredCouponAreIgnoredOrReported)
{
    CCouponDesign& d = Make(4);
    CCITCCoupon c(1, &d);
    TList<pxdb::CReqSet*> sets;
    pxdb::CReqSet* stored = c.WriteSpec(sets);
    ASSERT_NE(stored, nullptr);
    // An entry of an unknown type must not disturb the reading of the others.
    stored->AddEntry(pxdb::kReqSetGeneral, StringId("Something Else"));
    // A usage name outside the table reads as usage 11, which the check names.
    pxdb::CReqSetEntry* ref = nullptr;
    // The loop has no break, so ref ends at the last layer reference, the one of the fourth signal
    // layer; the message below names layer 4 for that reason.
    for (auto it = stored->GetFirstEntry(); it; ++it)
        if ((*it)->type == StringId("Layer Reference"))
            ref = *it;
    ASSERT_NE(ref, nullptr);
    for (auto it = ref->GetFirstProperty(); it; ++it)
        if ((*it)->name == StringId("Usage"))
            (*it)->text = StringId("Sideways");
    CCITCCoupon back(&d, *stored);
    std::string message;
    EXPECT_FALSE(back.Check(message));
    EXPECT_NE(message.find("Layer 4 has an invalid layer usage."), std::string::npos) << message;
    pxtest::DeleteSets(sets);
}

}  // namespace
