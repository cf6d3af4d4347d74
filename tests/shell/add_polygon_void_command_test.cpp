// Add > Polygon Void through its view handler: the pick of the filled polygon, the shape keys, the
// rectangle cut after the question, End closing a drawn void, Escape stepping back and then
// ending, misses warned on the fourth, and the prompts button.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddPolygonVoid.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddPolygonVoidCommand.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"

namespace {

class AddPolygonVoidCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(ResetUndo());
        m_table->GetLayer(0)->Visibility = 1;
        CDbPoly poly(0, 0, kInch, kInch);
        poly.SetOwner(m_table.get());
        poly.SetRaster(true);
        ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&poly, 2, false, false));
        AddVoidShape() = kVoidRectangle;
        AddVoidPromptsDisabled() = false;
        AddVoidRememberedAnswer() = false;
        HeadlessUiPort().Clear();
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
        clock.AdvanceMs(1000);
        ShellTest::Type(x, y);
    }
    void Key(int message, int key) { CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1}); }
    double Area()
    {
        double a = 0;
        CLayer* l = m_table->GetLayer(0);
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (l->GetSlot(i)->HasLiveItem() && l->GetSlot(i)->item->GetType() == ITEM_POLY)
                a += l->GetSlot(i)->item->GetArea();
        return a;
    }
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 2), 1000};
};

constexpr double kSquareArea = double(kInch) * double(kInch);

}  // namespace

TEST_F(AddPolygonVoidCommandTest, PickThenRectangleCutsAfterTheQuestion)
{
    RunCommandOperation(kCmdAddPolygonVoid, 0);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "select polygon...");
    EXPECT_EQ(StatusButtonText(), "Disable Prompts");
    Type(kInch / 4, 0);  // picks the polygon by its edge: the first corner too
    EXPECT_EQ(GetPrompt(), "Rectangle - enter second point... (C)ircle), (F)lash, (D)raw");
    HeadlessUiPort().PushAnswer(IdYes);
    Type(kInch / 2, kInch / 4);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Add void?");
    EXPECT_NEAR(Area(), kSquareArea - kSquareArea / 16, 1e6);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Polygon Void");
    // Still the command, the piece still selected: the next void needs no pick.
    EXPECT_EQ(GetPrompt(), "Rectangle - enter first point... (C)ircle, (F)lash, (D)raw,");
    PressStatusButton();
    EXPECT_EQ(StatusButtonText(), "Enable Prompts");
    Type(kInch * 3 / 4, kInch * 3 / 4);
    Type(kInch * 7 / 8, kInch * 7 / 8);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);  // prompts disabled: no question
    EXPECT_NEAR(Area(), kSquareArea - kSquareArea / 16 - kSquareArea / 64, 1e6);
}

TEST_F(AddPolygonVoidCommandTest, KeysChooseTheShapeAndEndClosesTheDrawnVoid)
{
    AddVoidPromptsDisabled() = true;
    ASSERT_TRUE(StartAddVoidCommand());
    Type(kInch / 2, 0);
    Key(kMsgKeyDown, 'D');
    Key(kMsgChar, 'd');
    Key(kMsgKeyUp, 'D');
    EXPECT_EQ(AddVoidShape(), kVoidDrawn);
    EXPECT_EQ(GetPrompt(), "Draw - enter first point...(A)rc On, (T)angential On, <End> to close and add void");
    Type(kInch / 4, kInch / 4);
    Type(kInch / 2, kInch / 4);
    Type(kInch / 2, kInch / 2);
    Key(kMsgKeyDown, 0x23);
    EXPECT_NEAR(Area(), kSquareArea - kSquareArea / 32, 1e6);
    EXPECT_TRUE(AddVoidState().drawn.IsEmpty());

    // Escape steps back: the corner, then the polygon's step, then the command ends.
    Type(kInch / 8, kInch / 8);
    Key(kMsgKeyDown, 27);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(AddVoidState().step, 0);
    Key(kMsgKeyDown, 27);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(StatusButtonText(), "");
    EXPECT_EQ(AddVoidShape(), kVoidDrawn);  // kept for the next run
}

TEST_F(AddPolygonVoidCommandTest, FourMissesWarnOnce)
{
    ASSERT_TRUE(StartAddVoidCommand());
    for (int i = 0; i < 4; ++i)
        Type(3 * kInch, 3 * kInch + i * 1000);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Only polygons may be selected.");
    EXPECT_EQ(GetPrompt(), "select polygon...");
}
