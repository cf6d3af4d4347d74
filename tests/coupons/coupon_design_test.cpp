// The coupon design: the board's layers mirrored, the layers coupons need added, the signal
// layer count asked for a board without copper, and the definitions copied back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CouponFixture.h"
#include "nc/tools/NCTool.h"
#include "panel/coupons/CouponDesign.h"

namespace {

using namespace coupontest;

class CouponDesignTest : public CouponTest {
protected:
    std::vector<std::string> DefinedNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Layers().GetCount(); ++i)
            if (!CouponLayer(i).IsUnused())
                names.push_back(CouponLayer(i).LyrName);
        return names;
    }
    void AddDrillTools(CNCToolTable& tools, int count)
    {
        for (int i = 0; i < count; ++i)
            tools.AddSimpleTool(i + 1, NC_TOOL_DRILL, Mil(10 + i), NC_USAGE_PLATED, 0);
    }
};

TEST_F(CouponDesignTest, NoCopperAnsweredEightGetsTheSignalLayers)
{
    coupon = std::make_unique<CCouponDesign>();
    CFixedCount count(8);
    ASSERT_TRUE(PrepareCouponDesign(*coupon, *board, -1, &count));
    EXPECT_EQ(1, count.asked);
    const std::vector<std::string> expected = {"TopSilk", "TopMask", "BottomMask", "ThruDrill", "CouponBorder",
                                               "L01_Top", "L02",     "L03",        "L04",       "L05",
                                               "L06",     "L07",     "L08_Bottom"};
    EXPECT_EQ(expected, DefinedNames());
    EXPECT_EQ(13, coupon->layersDefined);
    EXPECT_EQ(LT_TOP, CouponLayer(FindNamed(Layers(), "L01_Top")).Type);
    EXPECT_EQ(LT_INNER, CouponLayer(FindNamed(Layers(), "L04")).Type);
    EXPECT_EQ(LT_BOTTOM, CouponLayer(FindNamed(Layers(), "L08_Bottom")).Type);
    const int drill = FindNamed(Layers(), "ThruDrill");
    EXPECT_EQ(drill, coupon->thruDrillLayer);
    EXPECT_EQ(LT_NC, CouponLayer(drill).Type);
    EXPECT_EQ(&coupon->Tools(), CouponLayer(drill).GetNCToolTable());
    EXPECT_EQ(FindNamed(Layers(), "CouponBorder"), coupon->borderLayer);
    EXPECT_EQ(board, coupon->board);
    // The board itself is untouched until the copy back.
    EXPECT_TRUE(board->GetLayer(0)->IsUnused());
    EXPECT_EQ(13, CopyCouponLayersToBoard(*coupon, *board));
    EXPECT_EQ("L01_Top", board->GetLayer(FindNamed(Layers(), "L01_Top"))->LyrName);
}

TEST_F(CouponDesignTest, TheTableGrowsForSignalLayers)
{
    // Ten board layers of other data, the most signal layers the question allows and the five
    // coupon layers do not fit a table of the board's size.
    const int before = board->GetCount();
    for (int i = 0; i < 10; ++i) {
        board->GetLayer(i)->Type = LT_SILK_BOT;
        board->GetLayer(i)->LyrName = "Other" + std::to_string(i);
    }
    coupon = std::make_unique<CCouponDesign>();
    CFixedCount count(before - 6);
    ASSERT_TRUE(PrepareCouponDesign(*coupon, *board, -1, &count));
    EXPECT_GT(Layers().GetCount(), before);
    char last[32];
    std::snprintf(last, sizeof last, "L%02d_Bottom", before - 6);
    EXPECT_GE(FindNamed(Layers(), last), 0);
}

TEST_F(CouponDesignTest, CancelKeepsTheCopperItHad)
{
    board->GetLayer(0)->Type = LT_TOP;
    board->GetLayer(0)->LyrName = "Only";
    coupon = std::make_unique<CCouponDesign>();
    CFixedCount cancel(8, true);
    EXPECT_FALSE(PrepareCouponDesign(*coupon, *board, -1, &cancel));
    EXPECT_EQ(1, cancel.asked);
    EXPECT_EQ(LT_TOP, CouponLayer(0).Type);
    EXPECT_EQ("Only", CouponLayer(0).LyrName);
    EXPECT_EQ(-1, FindNamed(Layers(), "L01_Top"));
    // Without anyone to ask it is a cancel too.
    coupon = std::make_unique<CCouponDesign>();
    EXPECT_FALSE(PrepareCouponDesign(*coupon, *board, -1, nullptr));
}

TEST_F(CouponDesignTest, OneCopperLayerIsMadeUnusedFirst)
{
    board->GetLayer(0)->Type = LT_TOP;
    board->GetLayer(0)->LyrName = "Only";
    Prepare(4);
    EXPECT_EQ(-1, FindNamed(Layers(), "Only"));
    EXPECT_EQ(0, FindNamed(Layers(), "L01_Top"));
    EXPECT_GE(FindNamed(Layers(), "L04_Bottom"), 0);
}

TEST_F(CouponDesignTest, CopperBoardsAreNotAsked)
{
    for (int copper : {2, 4, 8}) {
        SCOPED_TRACE(copper);
        board->Reset(0);
        board->InitAllLayers(false);
        MakeBoard(copper);
        coupon = std::make_unique<CCouponDesign>();
        CFixedCount count(8);
        ASSERT_TRUE(PrepareCouponDesign(*coupon, *board, -1, &count));
        EXPECT_EQ(0, count.asked);
        for (int i = 0; i < copper; ++i)
            EXPECT_EQ(board->GetLayer(i)->LyrName, CouponLayer(i).LyrName);
        // The board's NC layer is the thru-hole drill layer, with the coupon's own tool table.
        EXPECT_EQ(copper, coupon->thruDrillLayer);
        EXPECT_EQ(&coupon->Tools(), CouponLayer(copper).GetNCToolTable());
        EXPECT_EQ(-1, FindNamed(Layers(), "ThruDrill"));
        EXPECT_EQ(4, coupon->layersDefined);  // TopSilk, TopMask, BottomMask, CouponBorder
    }
}

TEST_F(CouponDesignTest, AllPresentDefinesNothingAndCopiesNothing)
{
    MakeBoard(4);
    const struct {
        int n, type;
        const char* name;
    } extra[] = {{5, LT_SILK_TOP, "Silk"}, {6, LT_MASK_TOP, "MaskT"}, {7, LT_MASK_BOT, "MaskB"},
                 {8, LT_UNDEFINED, "CouponBorder"}};
    for (const auto& e : extra) {
        board->GetLayer(e.n)->Type = e.type;
        board->GetLayer(e.n)->LyrName = e.name;
    }
    Prepare();
    EXPECT_EQ(0, coupon->layersDefined);
    EXPECT_EQ(8, coupon->borderLayer);
    EXPECT_EQ(4, coupon->thruDrillLayer);
    CouponLayer(5).LyrName = "Renamed";
    EXPECT_EQ(0, CopyCouponLayersToBoard(*coupon, *board));
    EXPECT_EQ("Silk", board->GetLayer(5)->LyrName);
}

TEST_F(CouponDesignTest, ThruDrillLayerChoice)
{
    MakeBoard(4);
    // A second NC layer with as many tools: the first wins; with one more it wins.
    CNCToolTable second("Second");
    board->GetLayer(6)->Type = LT_NC;
    board->GetLayer(6)->LyrName = "Drill2";
    board->GetLayer(6)->SetNCToolTable(&second);
    AddDrillTools(*boardTools, 2);
    AddDrillTools(second, 2);
    Prepare();
    EXPECT_EQ(4, coupon->thruDrillLayer);
    second.AddSimpleTool(3, NC_TOOL_DRILL, Mil(30), NC_USAGE_PLATED, 0);
    Prepare();
    EXPECT_EQ(6, coupon->thruDrillLayer);
    // The board's netlist drill layer comes before the count.
    coupon = std::make_unique<CCouponDesign>();
    CFixedCount count(8);
    ASSERT_TRUE(PrepareCouponDesign(*coupon, *board, 4, &count));
    EXPECT_EQ(4, coupon->thruDrillLayer);
    // A choice of an earlier opening stays while it is still an NC layer of the coupon design.
    coupon->thruDrillLayer = 6;
    ASSERT_TRUE(PrepareCouponDesign(*coupon, *board, 4, &count));
    EXPECT_EQ(6, coupon->thruDrillLayer);
    coupon->thruDrillLayer = 1;  // a copper layer now
    ASSERT_TRUE(PrepareCouponDesign(*coupon, *board, -1, &count));
    EXPECT_EQ(6, coupon->thruDrillLayer);
}

TEST_F(CouponDesignTest, SignalLayerCountRange)
{
    CSignalLayerCountDlg dlg(20);
    EXPECT_EQ(8, dlg.count);
    EXPECT_EQ(2, dlg.Minimum());
    EXPECT_EQ(14, dlg.Maximum());
    struct Case {
        int n;
        bool ok;
    } const cases[] = {{1, false}, {2, true}, {14, true}, {15, false}, {0, false}, {-3, false}};
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(c.ok, dlg.SetCount(c.n, &message)) << c.n;
        EXPECT_EQ(c.ok, message.empty()) << c.n;
    }
    EXPECT_EQ(14, dlg.count);
    std::string message;
    dlg.SetCount(15, &message);
    EXPECT_EQ("Please enter an integer between 2 and 14.", message);
    EXPECT_FALSE(CSignalLayerCountDlg(7).HasRange());
    EXPECT_TRUE(CSignalLayerCountDlg(8).HasRange());
}

}  // namespace
