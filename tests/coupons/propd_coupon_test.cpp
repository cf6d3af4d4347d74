// The propagated D coupon: its grids' limits, the chain that joins every grid position, angles,
// layer texts, its default drill spans and usages, the check's sentences (a set's sizes
// included) and its stored form read back.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "coupons/CouponSpecTools.h"
#include "coupons/DrilledCouponFixture.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "panel/coupons/PropDCoupon.h"

namespace {

using pxtest::kMil;

class PropDCouponTest : public pxtest::DrilledCouponTest {};

TEST_F(PropDCouponTest, GridLimitsAcceptTheirEndsAndRefuseBeyond)
{
    struct Case {
        tagPDGRID grid;
        bool ok;
        // An accepted grid has an empty beginning here, which every message matches, so for those
        // rows only the result of Check counts.
        const char* start;  // the message's beginning when refused
    };
    // The fields are X pitch, Y pitch, rows and columns. A grid's size is one pitch less than its
    // count: 5 rows at 0.050 are 4 x 0.050 = 0.200 high and pass, 6 rows are 0.250 and do not. In
    // the same way 20 columns at 0.075 are 19 x 0.075 = 1.425 wide and are refused.
    const Case cases[] = {
        {{10 * kMil, 10 * kMil, 4, 4}, true, ""},
        {{75 * kMil, 75 * kMil, 3, 3}, true, ""},
        {{10 * kMil - 1, 10 * kMil, 4, 4}, false, "X Pitch must be greather than "},
        {{10 * kMil, 75 * kMil + 1, 3, 4}, false, "Y Pitch must be greather than "},
        {{50 * kMil, 50 * kMil, 5, 4}, true, ""},
        {{50 * kMil, 50 * kMil, 6, 4}, false, "Pitch and row settings result in a grid that exceeds the maximum grid height of "},
        {{75 * kMil, 50 * kMil, 4, 19}, true, ""},  // 18 x 0.075 = 1.35
        {{75 * kMil, 50 * kMil, 4, 20}, false, "Pitch and column settings result in a grid that exceeds the maximum grid width of "},
        {{50 * kMil, 50 * kMil, 1, 4}, false, "There must be at least 2 rows"},
        {{50 * kMil, 50 * kMil, 4, 1}, false, "There must be at least 2 columns"},
    };
    for (const Case& k : cases) {
        std::string message;
        EXPECT_EQ(k.grid.Check(message), k.ok) << k.grid.rows << "x" << k.grid.columns << " " << message;
        EXPECT_EQ(message.rfind(k.start, 0), 0u) << message;
    }
}

TEST_F(PropDCouponTest, ChainRunsThroughEveryPositionOnce)
{
    // Two to seven in both directions covers every mix of odd and even counts, which is what
    // decides whether a position is left out.
    for (int rows = 2; rows <= 7; ++rows)
        for (int columns = 2; columns <= 7; ++columns) {
            // Each link is entered at both of its ends, because a segment may be listed in either
            // direction. The links of both sides go into one map, since the chain changes between
            // them.
            std::map<int, std::vector<int>> next;
            for (bool top : {false, true})
                for (const auto& [a, b] : PdChainSegments(rows, columns, top)) {
                    next[a].push_back(b);
                    next[b].push_back(a);
                }
            // Walk from (0, 0): each position is left by the link it was not entered by.
            std::set<int> seen{0};
            // Positions are numbered down the columns, column * rows + row, so the walk starts in
            // the first column's first row and ends at rows - 1, that column's last row. No
            // position is -1, so the first step may take any link.
            int at = 0, from = -1;
            while (at != rows - 1) {
                int to = -1;
                for (int n : next[at])
                    if (n != from)
                        to = n;
                // With no link left other than the one it came by, the walk has hit a gap in the
                // chain.
                ASSERT_GE(to, 0) << rows << "x" << columns << " stops at " << at;
                // The insert fails on a position already visited. That also ends a walk caught in
                // a loop, which would never reach rows - 1.
                ASSERT_TRUE(seen.insert(to).second) << rows << "x" << columns << " meets " << to << " again";
                from = at;
                at = to;
            }
            // An odd row count with an even column count leaves the last row's last position out.
            const bool leftOut = rows % 2 == 1 && columns % 2 == 0;
            // For 3 x 4 the walk meets 12 - 1 = 11 positions, and the one left out is (4 - 1) * 3
            // + 2 = 11, the last number of the grid.
            EXPECT_EQ(static_cast<int>(seen.size()), rows * columns - (leftOut ? 1 : 0)) << rows << "x" << columns;
            if (leftOut) {
                // The position left out must have no link at all, so it is not a dead end hanging
                // off the chain either.
                EXPECT_EQ(next.count((columns - 1) * rows + rows - 1), 0u) << rows << "x" << columns;
            }
        }
}

TEST_F(PropDCouponTest, AnglesFoldIntoAHalfTurn)
{
    // A half turn is 180000 and stays as it is instead of becoming 0; 540000 comes down to it as
    // well.
    const std::pair<int, int> cases[] = {{270000, 90000}, {-90000, 90000}, {180000, 180000}, {540000, 180000},
                                         {45000, 45000}, {359999, 1}};
    for (const auto& [in, out] : cases) {
        tagPDNETDATA d;
        // An angle none of the cases folds to, so the first SetAngle is a change whatever its
        // result.
        d.angle = -1;
        EXPECT_TRUE(d.SetAngle(in)) << in;
        EXPECT_EQ(d.angle, out) << in;
        // SetAngle returns whether the angle changed. Giving 270000 a second time folds to the
        // 90000 already held, so it returns false.
        EXPECT_FALSE(d.SetAngle(in)) << in;
    }
}

TEST_F(PropDCouponTest, LayerTextSplitsAtTheFirstComma)
{
    struct Case {
        const char* text;
        bool split;
        const char *whole, *lower, *upper;
    };
    // A text that is split leaves whole empty, and one that is not leaves both halves empty. In
    // \",x\" the lower half is empty too, so only the split flag tells that a comma was there.
    const Case cases[] = {{"abc", false, "abc", "", ""}, {"a,b,c", true, "", "a", "b,c"}, {",x", true, "", "", "x"}};
    for (const Case& k : cases) {
        const tagPDTEXTPARTS p = SplitPdLayerText(k.text);
        EXPECT_EQ(p.split, k.split) << k.text;
        EXPECT_EQ(p.whole, k.whole) << k.text;
        EXPECT_EQ(p.lower, k.lower) << k.text;
        EXPECT_EQ(p.upper, k.upper) << k.text;
    }
}

TEST_F(PropDCouponTest, ThreeSignalLayersAreTooFew)
{
    CCouponDesign& d = Make(3);
    CPDCoupon c(1, &d);
    // With too few layers the constructor still gives a usable object, only without drill sets,
    // and leaves it to Check and Generate to refuse.
    EXPECT_TRUE(c.sets[0].empty());
    EXPECT_TRUE(c.sets[1].empty());
    std::string message;
    EXPECT_FALSE(c.Check(message));
    EXPECT_EQ(message, "There must be at least 4 conductive layers, only 3 are defined");
    EXPECT_FALSE(c.Generate());
    // Stored all the same, so that saving the design does not lose it.
    TList<pxdb::CReqSet*> sets;
    ASSERT_NE(c.WriteSpec(sets), nullptr);
    // The coupon built from the stored set has one layer reference for each of the three signal
    // layers, though it could not be generated.
    CPDCoupon back(&d, *sets.GetHead()->value);
    EXPECT_EQ(back.refs.size(), 3u);
    pxtest::DeleteSets(sets);
}

TEST_F(PropDCouponTest, NewCouponSpansItsSignalLayersAndGenerates)
{
    CCouponDesign& d = Make(4);
    CPDCoupon c(1, &d);
    // Four signal layers have three gaps between neighbours, and each gap gets a drill layer of
    // its own. Index 1 is Net 1 and index 0 is Net 2, here and in the tests below.
    ASSERT_EQ(c.sets[1].size(), 3u);
    EXPECT_STREQ(Layer(c.sets[1][0].drillLayer)->GetName(), "D_L1-L2");
    EXPECT_STREQ(Layer(c.sets[1][1].drillLayer)->GetName(), "D_L2-L3");
    EXPECT_STREQ(Layer(c.sets[1][2].drillLayer)->GetName(), "D_L3-L4");
    EXPECT_EQ(c.sets[0][1].angle, 45000);
    const std::vector<int> usages = {kUsageTopSignalConnect, kUsageInnerSignalConnect, kUsageInnerSignalConnect,
                                     kUsageBottomSignalConnect};
    for (int i = 0; i < 4; ++i) {
        // Both usages of a layer start out alike: the outer layers by their side, the two between
        // them as inner connects.
        EXPECT_EQ(c.refs[i].usage, usages[i]) << i;
        EXPECT_EQ(c.refs[i].usage2, usages[i]) << i;
    }
    std::string message;
    ASSERT_TRUE(c.Check(message)) << message;
    ASSERT_TRUE(c.Generate());
    // Each span drills every position of both grids: Net 1 6 x 41, Net 2 4 x 31.
    for (const auto& s : c.sets[1])
        EXPECT_EQ(pxtest::ItemsOf(Layer(s.drillLayer), ITEM_DRILL).size(), 6u * 41 + 4u * 31);
    // The through holes are on a drill layer of their own and do not add to the 370 of the spans.
    EXPECT_EQ(pxtest::ItemsOf(Layer(d.thruDrillLayer), ITEM_DRILL).size(), 8u);
    // No layer text: only the marker on the top layer besides the nets.
    EXPECT_TRUE(pxtest::ItemsOf(Layer(0), ITEM_TEXT).empty());
    // Index 1 is the text of the top layer and index 0 that of the bottom layer, the other way
    // round from the layer order.
    c.layerText[1] = "a,b,c";
    c.layerText[0] = "Bottom";
    // Generating again replaces what the first run drew. The draws counted on the inner layer at
    // the end would otherwise be twice 370.
    ASSERT_TRUE(c.Generate());
    const auto top = pxtest::ItemsOf(Layer(0), ITEM_TEXT);
    ASSERT_EQ(top.size(), 2u);
    // "a" in the lower half of the strip, "b,c" in the upper.
    EXPECT_LT(top[0]->GetLocation().y, 0);
    EXPECT_GT(top[1]->GetLocation().y, 0);
    EXPECT_EQ(pxtest::ItemsOf(Layer(3), ITEM_TEXT).size(), 1u);
    // An inner connect layer joins the two spans' holes at every position.
    EXPECT_EQ(pxtest::ItemsOf(Layer(1), ITEM_DRAW).size(), 6u * 41 + 4u * 31);
}

TEST_F(PropDCouponTest, ASetOutOfRangeIsNamedInTheMessage)
{
    CCouponDesign& d = Make(4);
    CPDCoupon c(1, &d);
    ASSERT_EQ(c.sets[0].size(), 3u);
    struct Case {
        // A pointer to the member lets one loop put a bad value into a different size each time.
        int tagPDNETDATA::*field;
        int value;
        const char* words;
    };
    const Case cases[] = {
        {&tagPDNETDATA::toolSize, 43 * kMil, "the tool size ("},
        {&tagPDNETDATA::toolSize, 0, "the tool size ("},
        {&tagPDNETDATA::drillOffset, -1, "the drill offset ("},
        {&tagPDNETDATA::landSize, 66 * kMil, "the land size ("},
    };
    for (const Case& k : cases) {
        // A new coupon for each case, so a message cannot come from the bad value of the case
        // before.
        CPDCoupon bad(1, &d);
        // Net index 0 and set index 1 are what the message calls Net 2 and set 2; the layer it
        // names is the one that set drills.
        bad.sets[0][1].*k.field = k.value;
        std::string message;
        EXPECT_FALSE(bad.Check(message));
        EXPECT_EQ(message.rfind("Net 2 drill layer set 2 (D_L2-L3): ", 0), 0u) << message;
        EXPECT_NE(message.find(k.words), std::string::npos) << message;
    }
    // At the limits the sizes pass.
    c.sets[0][1].toolSize = 42 * kMil;
    // All three sizes sit at their limit together: 42 and 65 mil are the largest tool and land
    // accepted, one mil below the refused cases. An offset of 0 is allowed while a tool size of 0
    // is not.
    c.sets[0][1].landSize = 65 * kMil;
    c.sets[0][1].drillOffset = 0;
    std::string message;
    EXPECT_TRUE(c.Check(message)) << message;
}

TEST_F(PropDCouponTest, StoredFormReadsBackTheSame)
{
    // The stored form has to survive the round trip in either display unit.
    for (int units : {kUnitInch, kUnitMillimetre}) {
        GetDesignEnv().Units = units;
        CCouponDesign& d = Make(6, {2});
        CPDCoupon c(4, &d);
        c.layerText[1] = "Top,Side";
        // An angle set by hand, so the comparison does not rest on a value that a new coupon would
        // have anyway.
        c.sets[0][2].SetAngle(100000);
        TList<pxdb::CReqSet*> first, second;
        pxdb::CReqSet* a = c.WriteSpec(first);
        ASSERT_NE(a, nullptr);
        CPDCoupon back(&d, *a);
        EXPECT_EQ(back.layerText[1], "Top,Side");
        EXPECT_EQ(back.grids[1], c.grids[1]);
        ASSERT_EQ(back.sets[0].size(), c.sets[0].size());
        EXPECT_EQ(back.sets[0][2], c.sets[0][2]);
        pxdb::CReqSet* b = back.WriteSpec(second);
        ASSERT_NE(b, nullptr);
        // The fields above are samples. Comparing the first stored set with the one written by the
        // coupon read back also covers what is not checked one by one.
        EXPECT_TRUE(pxtest::SameReqSet(*a, *b)) << "units " << units;
        // The lists hold plain pointers, so their sets have to be deleted by hand in each round.
        pxtest::DeleteSets(first);
        pxtest::DeleteSets(second);
    }
}

}  // namespace
