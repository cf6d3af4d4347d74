// Add Draw and Add Polyline through scripted view events: a chain of draws, a polyline that grows
// as one item with an undo step per edge, U taking the last edge back, and V-cuts on a V-Score
// layer.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/Undo.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "shell/AddChainCommand.h"
#include "shell/Dispatcher.h"

namespace {

class AddChainCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterAddChainCommands();
        SetClock(&clock);
        side.drawingWindow = true;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        ASSERT_TRUE(SetUndoEnabled(true));
        ASSERT_TRUE(ResetUndo());
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    void Type(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        clock.AdvanceMs(600);
    }
    void Key(int key) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, key, 0, 0, 0, 1}); }
    std::vector<CDbItem*> Items(int layer, int type)
    {
        std::vector<CDbItem*> out;
        CLayer* l = m_table->GetLayer(layer);
        l->ResetBrowser(false);
        for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
            if (item->GetType() == type)
                out.push_back(item);
        return out;
    }
    int Corners()
    {
        const auto polys = Items(0, ITEM_POLY);
        if (polys.size() != 1)
            return -static_cast<int>(polys.size());
        return dynamic_cast<CDbPoly*>(polys[0])->GetOutline()->GetCount();
    }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 31), 1000};
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(AddChainCommandTest, EachStepIsADraw)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddDraw, 0));
    EXPECT_EQ("Add Draw", GetPromptCommand());
    Type(0, 0);
    EXPECT_EQ("enter next point...", GetPrompt());
    Type(kInch, 0);
    Type(kInch, kInch);
    EXPECT_EQ(2u, Items(0, ITEM_DRAW).size());
    EXPECT_EQ(2, GetUndoCount());
    EXPECT_EQ("Add Draw", GetUndoCaption(1));
    // Escape drops the chain, a second one ends the command.
    Key(27);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ("enter first point...", GetPrompt());
    Key(27);
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(AddChainCommandTest, AThreeStepPolylineIsOneItemAndUTakesTheLastStepBack)
{
    ASSERT_TRUE(StartAddPolyline());
    EXPECT_EQ("Add Polyline", GetPromptCommand());
    Type(0, 0);
    Type(kInch, 0);
    Type(kInch, kInch);
    Type(0, kInch);
    EXPECT_EQ(4, Corners());
    auto* poly = dynamic_cast<CDbPoly*>(Items(0, ITEM_POLY).at(0));
    EXPECT_FALSE(poly->GetOutline()->IsPositive());
    EXPECT_EQ(3, GetUndoCount());
    EXPECT_EQ("Add Polyline Edge", GetUndoCaption(2));

    // U: the last step goes, the chain goes on from the corner before it.
    Key('U');
    EXPECT_EQ(3, Corners());
    Type(kInch / 2, 2 * kInch);
    EXPECT_EQ(4, Corners());
    poly = dynamic_cast<CDbPoly*>(Items(0, ITEM_POLY).at(0));
    EXPECT_EQ(TPt<int>(kInch / 2, 2 * kInch), poly->GetOutline()->GetLastCrn()->Loc());
    // Undo removes one step at a time.
    UndoLast(false);
    EXPECT_EQ(3, Corners());
    UndoLast(false);
    EXPECT_EQ(2, Corners());
}

TEST_F(AddChainCommandTest, OnAVScoreLayerDrawsAreVCuts)
{
    m_table->GetLayer(0)->Type = LT_VSCORE;
    ASSERT_TRUE(StartAddDraw());
    EXPECT_EQ("Add V-Cut", GetPromptCommand());
    Type(0, 0);
    Type(kInch, 0);
    const auto draws = Items(0, ITEM_DRAW);
    ASSERT_EQ(1u, draws.size());
    EXPECT_NE(0u, draws[0]->GetFlags() & 0x40000000u);
    EXPECT_EQ("Add V-Cut", GetUndoCaption(GetUndoCount() - 1));
    EndActiveCommand();
    // No chain on an NC layer: mill paths are not made here.
    GetDesignEnv().ActiveLayer = 1;
    EXPECT_FALSE(StartAddDraw());
}
