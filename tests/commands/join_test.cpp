// Join of two draws: Normal trims or extends both to their crossing (colinear ones meet at the
// mean of their ends), Chamfer cuts the corner with a draw of the size, Fillet rounds it with an
// arc of the size; refusals change nothing. The dialog and the mill-path hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "commands/add/Join.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

namespace {

class JoinTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        Apertures().SetShape(11, ApShapeRound, 500, 500, 0, -1);
        HeadlessUiPort().Clear();
    }
    CDbItem* Draw(TPt<int> a, TPt<int> b, int dcode = 10)
    {
        EXPECT_TRUE(Layer(0)->AddDraw(a, b, dcode, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    std::vector<const CDbItem*> Items(int type)
    {
        std::vector<const CDbItem*> out;
        for (int64_t i = 0; i < Layer(0)->GetSlotCount(); ++i) {
            CItemSlot* s = Layer(0)->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == type)
                out.push_back(s->item);
        }
        return out;
    }
    static TLine<int> Seg(const CDbItem* d)
    {
        const auto* draw = static_cast<const CDbDraw*>(d);
        return TLine<int>(draw->GetStart(), draw->GetEnd());
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
};

}  // namespace

TEST_F(JoinTest, NormalTrimsCrossingDrawsToTheirPickSide)
{
    JoinSettings() = tagJOINSETTINGS();
    CDbItem* a = Draw({-5000, 0}, {10000, 0});
    CDbItem* b = Draw({0, -5000}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {10000, 0}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({0, 0}, {0, 10000}));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Join");
}

TEST_F(JoinTest, NormalExtendsDrawsThatDoNotReach)
{
    JoinSettings() = tagJOINSETTINGS();
    CDbItem* a = Draw({1000, 0}, {10000, 0});
    CDbItem* b = Draw({0, 2000}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {10000, 0}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({0, 0}, {0, 10000}));
}

TEST_F(JoinTest, ColinearDrawsMeetAtTheMeanInNormalModeOnly)
{
    struct Case {
        int mode;
        bool joined;
    } cases[] = {{kJoinNormal, true}, {kJoinChamfer, false}, {kJoinFillet, false}};
    for (const Case& c : cases) {
        for (const CDbItem* d : Items(ITEM_DRAW))
            Layer(0)->DeleteItem(const_cast<CDbItem*>(d), false, false, true);
        JoinSettings().mode = c.mode;
        SetJoinCaptionByMode();
        HeadlessUiPort().Clear();
        CDbItem* a = Draw({0, 0}, {4000, 0});
        CDbItem* b = Draw({6000, 0}, {10001, 0});
        EXPECT_EQ(JoinItems(*a, *b, {1000, 0}, {9000, 0}), c.joined) << c.mode;
        const auto draws = Items(ITEM_DRAW);
        ASSERT_EQ(draws.size(), 2u);
        if (c.joined) {
            EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {5000, 0}));
            EXPECT_EQ(Seg(draws[1]), TLine<int>({5000, 0}, {10001, 0}));
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{"Lines are parallel."});
            EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption,
                      c.mode == kJoinChamfer ? "Join(Chamfer)" : "Join(Fillet)");
            EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 0}, {4000, 0}));
        }
    }
}

TEST_F(JoinTest, RightAngleFilletCutsBackByItsRadiusWithACounterClockwiseQuarterArc)
{
    JoinSettings() = tagJOINSETTINGS{kJoinFillet, 0, 2000};
    CDbItem* a = Draw({0, 10000}, {0, 0});
    CDbItem* b = Draw({0, 0}, {10000, 0});
    ASSERT_TRUE(JoinItems(*a, *b, {0, 8000}, {8000, 0}));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({0, 10000}, {0, 2000}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({2000, 0}, {10000, 0}));
    const auto arcs = Items(ITEM_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    const auto* arc = static_cast<const CDbArc*>(arcs[0]);
    EXPECT_EQ(arc->GetCentre(), TPt<int>(2000, 2000));
    EXPECT_EQ(arc->GetDCodeValue(), 10);
    EXPECT_FALSE(arc->IsClockwise());
    EXPECT_EQ(arc->GetStart(), TPt<int>(0, 2000));
    EXPECT_EQ(arc->GetEnd(), TPt<int>(2000, 0));
}

TEST_F(JoinTest, RightAngleChamferCutsAtSizeOverRootTwo)
{
    JoinSettings() = tagJOINSETTINGS{kJoinChamfer, 0, 2000};
    CDbItem* a = Draw({10000, 0}, {0, 0}, 11);
    CDbItem* b = Draw({0, 0}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 3u);
    const int cut = static_cast<int>(std::lround(2000 / std::sqrt(2.0)));
    EXPECT_EQ(Seg(draws[0]).p2, TPt<int>(cut, 0));
    EXPECT_EQ(Seg(draws[1]).p1, TPt<int>(0, cut));
    const TLine<int> chamfer = Seg(draws[2]);
    EXPECT_NEAR(std::hypot(chamfer.p2.x - chamfer.p1.x, chamfer.p2.y - chamfer.p1.y), 2000, 2);
    EXPECT_EQ(draws[2]->GetDCodeValue(), 11);
}

TEST_F(JoinTest, TooLargeAFilletChangesNothing)
{
    JoinSettings() = tagJOINSETTINGS{kJoinFillet, 0, 20000};
    SetJoinCaptionByMode();
    CDbItem* a = Draw({10000, 0}, {0, 0});
    CDbItem* b = Draw({0, 0}, {0, 10000});
    const int undo = GetUndoCount();
    EXPECT_FALSE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Line too small for dOffset!", "Unable to determine fillet."}));
    EXPECT_EQ(Seg(Items(ITEM_DRAW)[0]), TLine<int>({10000, 0}, {0, 0}));
    EXPECT_TRUE(Items(ITEM_ARC).empty());
    EXPECT_EQ(GetUndoCount(), undo);
}

TEST_F(JoinTest, TrimSecondOnlyLeavesTheFirstItem)
{
    JoinSettings() = tagJOINSETTINGS{kJoinNormal, 1, 0};
    CDbItem* a = Draw({-5000, 0}, {10000, 0});
    CDbItem* b = Draw({0, 3000}, {0, 10000});
    ASSERT_TRUE(JoinItems(*a, *b, {8000, 0}, {0, 8000}));
    const auto draws = Items(ITEM_DRAW);
    EXPECT_EQ(Seg(draws[0]), TLine<int>({-5000, 0}, {10000, 0}));
    EXPECT_EQ(Seg(draws[1]), TLine<int>({0, 0}, {0, 10000}));
}

TEST_F(JoinTest, DialogKeepsTheTrimChoiceOnlyForNormal)
{
    tagJOINSETTINGS s;
    CJoinDialog dlg(s);
    EXPECT_TRUE(dlg.TrimEnabled());
    EXPECT_FALSE(dlg.SizeEnabled());
    dlg.trimSecondOnly = true;
    dlg.mode = kJoinFillet;
    EXPECT_FALSE(dlg.TrimEnabled());
    EXPECT_TRUE(dlg.SizeEnabled());
    EXPECT_EQ(dlg.Accept().trimSecondOnly, 0);
    EXPECT_EQ(dlg.Accept().mode, kJoinFillet);
    EXPECT_EQ(dlg.Accept().size, 25400);
    dlg.mode = kJoinNormal;
    EXPECT_EQ(dlg.Accept().trimSecondOnly, 1);
    dlg.mode = 7;
    EXPECT_EQ(dlg.Accept().mode, kJoinNormal);
}

TEST_F(JoinTest, RefusalsNameTheirReason)
{
    CDbItem* a = Draw({0, 0}, {1000, 0});
    ASSERT_TRUE(Layer(1)->AddDraw({0, 0}, {0, 1000}, 10, 0, 0, 0, false));
    CDbItem* other = Layer(1)->GetLastItem();
    JoinSettings() = tagJOINSETTINGS();
    EXPECT_FALSE(JoinItems(*a, *other, {500, 0}, {0, 500}));
    ASSERT_TRUE(Layer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    CDbItem* flash = Layer(0)->GetLastItem();
    EXPECT_FALSE(JoinItems(*a, *flash, {500, 0}, {0, 0}));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Unless trimming only the second item, both items must be on the same layer.",
                                        "Invalid data type for join."}));
}
