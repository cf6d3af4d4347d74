// The Copy and Move commands through their command numbers, the pop-up menu's entries and
// scripted view events: the Group chain, the Window repeat, the Item placements, End with a
// destination, and the macro executor's points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/FakePorts.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/Copy.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "macro/CoordinateList.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"
#include "platform/Clock.h"
#include "shell/Dispatcher.h"
#include "shell/TransferCommands.h"
#include "shell/WindowDialogs.h"

namespace {

struct TransferDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowMoveDestination(CMoveDialog& d) override
    {
        d.layerText = layerText;
        d.Accept();
        return true;
    }
    std::string layerText = "2";
};

class TransferCommandsTest : public shelltest::CommandTest<TransferDialogs> {
protected:
    void Key(int key) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, key, 0, 0, 0, 1}); }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    std::vector<TPt<int>> Locations(int layer)
    {
        std::vector<TPt<int>> out;
        for (CDbItem* item : LiveItemsOf(L(layer)))
            out.push_back(item->GetLocation());
        return out;
    }
    void Select(CDbItem* item)
    {
        L(item->GetLayerNumber()).GetSlot(item->GetStoreIndex())->state |= SLOT_SELECTED;
        GetEnvironment().SelectGroupCount = 1;
    }
};

}  // namespace

TEST_F(TransferCommandsTest, GroupCopiesChainAndWindowCopiesRepeatFromTheSamePoint)
{
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Select(L(0).GetItem(0));
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(kCmdEditCopy, 0));
    EXPECT_EQ("Copy Group(1)", GetPromptCommand());
    EXPECT_EQ("Destination Layers...", StatusButtonText());
    Type(0, 0);  // A
    Type(kInch, 0);  // B: the source copied by B - A
    Type(kInch, kInch);  // C: that copy copied by C - B
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {kInch, 0}, {kInch, kInch}}), Locations(0));
    EXPECT_EQ("Copy Group", GetUndoCaption(GetUndoCount() - 1));
    EndActiveCommand();

    L(0).Clear(false);
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_EQ(1, BeginCopy(0));
    EXPECT_EQ("Copy Window", GetPromptCommand());
    Type(-kInch / 2, -kInch / 2);
    Type(kInch / 2, kInch / 2);
    Type(0, 0);  // A
    Type(kInch, 0);  // B - A
    Type(0, 2 * kInch);  // C - A
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {kInch, 0}, {0, 2 * kInch}}), Locations(0));
    EXPECT_EQ("Copy Window", GetUndoCaption(GetUndoCount() - 1));
    EndActiveCommand();
    EXPECT_EQ("", StatusButtonText());
}

TEST_F(TransferCommandsTest, GroupMovesByBMinusAThenCMinusBAndAWindowMovesOnce)
{
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Select(L(0).GetItem(0));
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(1540, 0));
    EXPECT_EQ("Move Group(1)", GetPromptCommand());
    Type(0, 0);
    Type(kInch, 0);
    Type(kInch, kInch);
    EXPECT_EQ((std::vector<TPt<int>>{{kInch, kInch}}), Locations(0));
    EXPECT_EQ("Move Group", GetUndoCaption(GetUndoCount() - 1));
    EndActiveCommand();

    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_EQ(1, BeginMove(0));
    Type(kInch / 2, kInch / 2);
    Type(3 * kInch / 2, 3 * kInch / 2);
    Type(kInch, kInch);
    Type(0, 0);
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}}), Locations(0));
    EXPECT_EQ("Move Window", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ("enter first point...", GetPrompt());
}

TEST_F(TransferCommandsTest, ThePopUpMenuMovesOneItemAndEndTakesItToTheDestinationUnmoved)
{
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    MoveItemFromMenu(*L(0).GetItem(0), TPt<int>(kInch, 0));
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ("enter insertion point...", GetPrompt());
    Type(2 * kInch, kInch);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ((std::vector<TPt<int>>{{2 * kInch, kInch}}), Locations(0));
    EXPECT_EQ("Move Item", GetUndoCaption(GetUndoCount() - 1));

    // A destination from the status-bar button: End moves the picked item there without offset.
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_EQ(1, BeginMove(0));
    PressStatusButton();
    EXPECT_EQ(1, MoveDestination());
    EXPECT_EQ("Destination Layer(2)...", StatusButtonText());
    Type(2 * kInch, kInch);
    EXPECT_EQ("enter insertion point...(<End> for in-place move)", GetPrompt());
    // Layer 2 is an NC layer: the flash becomes a drill after its question.
    HeadlessUiPort().PushAnswer(kBoxSlotIds[0]);
    Key(35);
    EXPECT_TRUE(Locations(0).empty());
    EXPECT_EQ((std::vector<TPt<int>>{{2 * kInch, kInch}}), Locations(1));
    EndActiveCommand();
    EXPECT_EQ(-1, MoveDestination());
}

TEST_F(TransferCommandsTest, ItemCopiesRepeatFromOnePickAndTheMacroGivesItsPoints)
{
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CopyItemFromMenu(*L(0).GetItem(0), TPt<int>(0, 0));
    Type(kInch, 0);
    Type(0, kInch);
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {kInch, 0}, {0, kInch}}), Locations(0));
    EXPECT_EQ(2, CopyCounter());
    Key(27);
    EXPECT_FALSE(IsCommandActive());

    L(0).Clear(false);
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CurrentSelectFilter().mode = kSelectWindow;
    GetDesignEnv().MacroRunning = 1;
    RunInteractiveFromMacro(kCmdEditCopy, "-0.5, -0.5, 0.5, 0.5, 0, 0, 1, 1", false);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ((std::vector<TPt<int>>{{0, 0}, {kInch, kInch}}), Locations(0));
}

TEST_F(TransferCommandsTest, MoveVertexDragsADrawEndAndRefusesAnArcEnd)
{
    ASSERT_TRUE(L(0).AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(RunCommandOperation(1646, 0));
    EXPECT_EQ("select vertex...", GetPrompt());
    Type(kInch, 0);
    EXPECT_EQ("enter new location...", GetPrompt());
    Type(kInch, kInch);
    EXPECT_EQ(TPt<int>(kInch, kInch), static_cast<const CDbDraw*>(L(0).GetItem(0))->GetEnd());
    EXPECT_EQ("Move Vertex", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ("select vertex...", GetPrompt());

    CPolygon p;
    p.AddCrn(CPolyCrn(3 * kInch, 0, false, false));
    p.AddCrn(CPolyCrn(3 * kInch + kInch / 2, 0, true, false));
    p.AddCrn(CPolyCrn(4 * kInch, 0, false, false));
    p.SetFlagBits(POLY_RASTER, false);
    CDbPoly poly(p);
    poly.SetDCode(10);
    ASSERT_TRUE(L(0).AddItem(&poly, SLOT_INDEXED, false, false));
    Type(4 * kInch, 0);
    EXPECT_EQ("Warning: Can't move arc end.", Boxes().empty() ? std::string() : Boxes().back().request.caption + ": " + Boxes().back().request.text);
    EXPECT_EQ("select vertex...", GetPrompt());
}
