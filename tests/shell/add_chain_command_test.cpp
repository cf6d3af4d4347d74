// The point chain through scripted view events: a chain of draws, a polyline that grows as one
// item with an undo step per edge, U taking the last edge back, V-cuts on a V-Score layer; arc and
// tangent modes, also chosen as the command's own menu keys; slots, routs and the mill path that
// grows as one item on an NC layer.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/HotKeys.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/Undo.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/PolyItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "shell/AddChainCommand.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "view/ViewWindow.h"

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
        CNCToolTable* tools = m_table->GetLayer(1)->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, NC_TOOL_BOTH, 2540, NC_USAGE_BOTH, 0);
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
        ShellTest::Type(x, y);
        clock.AdvanceMs(600);
    }
    void Key(int key) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, key, 0, 0, 0, 1}); }
    void MoveTo(int x, int y)
    {
        const CPoint at = WorldToPixel(TPt<int>(x, y));
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, at.x, at.y, 1});
    }
    CDbArc* LastArc(int layer = 0)
    {
        const auto arcs = Items(layer, ITEM_ARC);
        return arcs.empty() ? nullptr : static_cast<CDbArc*>(arcs.back());
    }
    int MillSegments()
    {
        const auto paths = Items(1, ITEM_MILL_PATH);
        if (paths.size() != 1)
            return -static_cast<int>(paths.size());
        const IMillRout* rout = static_cast<CDbMillPath*>(paths[0])->GetPath();
        return rout ? static_cast<int>(rout->Moves().size()) - 1 : -100;
    }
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
    EXPECT_EQ("enter next point...(A)rc On, (T)angential On", GetPrompt());
    Type(kInch, 0);
    Type(kInch, kInch);
    EXPECT_EQ(2u, Items(0, ITEM_DRAW).size());
    EXPECT_EQ(2, GetUndoCount());
    EXPECT_EQ("Add Draw", GetUndoCaption(1));
    // Escape drops the chain, a second one ends the command.
    Key(27);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ("enter next point...(A)rc On, (T)angential On", GetPrompt());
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
}

TEST_F(AddChainCommandTest, ArcModeMakesThreePointArcsAndKey9AQuarterCircle)
{
    GetDesignEnv().InterpolatedArcs = 0;
    ASSERT_TRUE(StartAddDraw());
    Key('A');
    EXPECT_EQ("enter next point...(A)rc Off, (T)angential On", GetPrompt());
    Type(0, 0);
    Type(2 * kInch, 0);
    EXPECT_EQ("enter point on curve...(9)0 Degree Arc, (A)rc Off, (T)angential On", GetPrompt());
    Type(kInch, kInch);
    // With interpolated arcs off the chain's arc stays one arc.
    ASSERT_NE(nullptr, LastArc());
    EXPECT_EQ(1u, Items(0, ITEM_ARC).size());
    EXPECT_EQ(TPt<int>(kInch, 0), LastArc()->GetCentre());
    EXPECT_TRUE(LastArc()->IsClockwise());
    EXPECT_EQ("Add Arc", GetUndoCaption(GetUndoCount() - 1));
    // The chain goes on from the arc's end; three points on a line add nothing.
    Type(3 * kInch, 0);
    Type(4 * kInch, 0);
    EXPECT_EQ(1u, Items(0, ITEM_ARC).size());
    // Key 9 at the point on the curve: a quarter circle through the arc routine, broken into
    // draws here.
    MoveTo(2 * kInch + kInch / 2, kInch / 2);
    Key('9');
    EXPECT_EQ(1u, Items(0, ITEM_ARC).size());
    EXPECT_EQ(9u, Items(0, ITEM_DRAW).size());
    EXPECT_EQ("Add 90 Degree Arc", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ("enter next point...(A)rc Off, (T)angential On", GetPrompt());
}

TEST_F(AddChainCommandTest, TangentModeContinuesAlongTheChainsEnd)
{
    GetDesignEnv().Ortho.OrthoSnap = 1;
    ASSERT_TRUE(StartAddDraw());
    Type(0, 0);
    Type(kInch, 0);
    Key('T');
    // The angle snap is off while tangent mode is on.
    EXPECT_EQ(0, GetDesignEnv().Ortho.OrthoSnap);
    Key('A');
    EXPECT_EQ("enter next point...(A)rc Off, (T)angential Off", GetPrompt());
    // An arc leaving the draw's end along +x.
    Type(2 * kInch, kInch);
    ASSERT_NE(nullptr, LastArc());
    EXPECT_EQ(TPt<int>(kInch, 0), LastArc()->GetStart());
    EXPECT_EQ(TPt<int>(kInch, kInch), LastArc()->GetCentre());
    EXPECT_FALSE(LastArc()->IsClockwise());
    EXPECT_EQ("Add Tangential Arc", GetUndoCaption(GetUndoCount() - 1));
    // Straight steps after the arc follow its tangent (+y at (2, 1)); one behind the joint adds
    // nothing.
    Key('A');
    const int frames = GetUndoCount();
    Type(2 * kInch, 0);
    EXPECT_EQ(frames, GetUndoCount());
    EXPECT_EQ(1u, Items(0, ITEM_DRAW).size());
    Type(2 * kInch + kInch / 4, 2 * kInch);
    const auto draws = Items(0, ITEM_DRAW);
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(TPt<int>(2 * kInch, 2 * kInch), static_cast<CDbDraw*>(draws.back())->GetEnd());
    Key('T');
    EXPECT_EQ(1, GetDesignEnv().Ortho.OrthoSnap);
}

TEST_F(AddChainCommandTest, OnAnNcLayerDrawsAreAMillPathThatGrowsAsOneItem)
{
    GetDesignEnv().ActiveLayer = 1;
    GetDesignEnv().CurrentTool = 1;
    GetDesignEnv().DisplayNC.Compensation = 1;
    ASSERT_TRUE(RunCommandOperation(kCmdAddDraw, 0));
    EXPECT_EQ("Active layer is \"NC\" type.\nSwitching to Add Mill Path command.", Boxes().back().request.text);
    EXPECT_EQ("Add Mill Path", GetPromptCommand());
    Type(0, 0);
    Type(kInch, 0);
    Type(kInch, kInch);
    Type(0, kInch);
    EXPECT_EQ(3, MillSegments());
    EXPECT_EQ(3, GetUndoCount());
    EXPECT_EQ("Add Mill Path Segment", GetUndoCaption(2));
    // The paths show their base path while the chain runs.
    EXPECT_EQ(0, GetDesignEnv().DisplayNC.Compensation);
    // U: the last step goes, the chain goes on from the path's end.
    Key('U');
    EXPECT_EQ(2, MillSegments());
    Key('A');
    Type(2 * kInch, 2 * kInch);
    Type(kInch + kInch / 3, 2 * kInch - kInch / 10);
    EXPECT_EQ(3, MillSegments());
    EXPECT_EQ("Add Mill Path Arc", GetUndoCaption(GetUndoCount() - 1));
    UndoLast(false);
    EXPECT_EQ(2, MillSegments());
    EndActiveCommand();
    EXPECT_EQ(1, GetDesignEnv().DisplayNC.Compensation);
}

TEST_F(AddChainCommandTest, SlotsAndRoutsAreOneItemPerStepAndNeedATool)
{
    GetDesignEnv().ActiveLayer = 1;
    GetDesignEnv().CurrentTool = 1;
    ASSERT_TRUE(StartAddSlot());
    EXPECT_EQ("Add Slot", GetPromptCommand());
    EXPECT_EQ("enter next point...", GetPrompt());
    Type(0, 0);
    Type(kInch, 0);
    Type(kInch, kInch);
    EXPECT_EQ(2u, Items(1, ITEM_SLOT).size());
    EXPECT_EQ("Add Slot", GetUndoCaption(GetUndoCount() - 1));
    // Slots take no mode keys.
    Key('A');
    EXPECT_EQ("enter next point...", GetPrompt());
    EndActiveCommand();

    ASSERT_TRUE(StartAddRout());
    Type(0, 0);
    Type(0, kInch);
    Type(kInch, 2 * kInch);
    EXPECT_EQ(2u, Items(1, ITEM_MILL_PATH).size());
    EXPECT_EQ("Add Rout", GetUndoCaption(GetUndoCount() - 1));
    // Tool 0: the warning, and the step adds nothing.
    GetDesignEnv().CurrentTool = 0;
    const int frames = GetUndoCount();
    Type(3 * kInch, 2 * kInch);
    EXPECT_EQ(frames, GetUndoCount());
    EXPECT_EQ("Active tool is 0!\nPlease change before adding drill/mill data.", Boxes().back().request.text);
    EndActiveCommand();

    // The NC kinds on a Gerber layer are the chain of draws.
    GetDesignEnv().ActiveLayer = 0;
    ASSERT_TRUE(StartAddSlot());
    EXPECT_EQ("Active layer is not \"NC\" type.\nSwitching to Add Draw command.", Boxes().back().request.text);
    EXPECT_EQ(kChainDraw, ChainKindOf());
    EndActiveCommand();
    ASSERT_TRUE(StartAddVCut());
    EXPECT_EQ("Active layer is not \"Score\" type.\nSwitching to Add Draw command.", Boxes().back().request.text);
    EXPECT_EQ(kChainDraw, ChainKindOf());
}

TEST_F(AddChainCommandTest, AMillPathClickedAtItsStartGrowsThereAndClosesOnTheQuestion)
{
    GetDesignEnv().ActiveLayer = 1;
    GetDesignEnv().CurrentTool = 1;
    CDbMillPath existing(TPt<int>(0, 0), TPt<int>(kInch, 0), 1);
    existing.SetCompensation(2);
    ASSERT_TRUE(m_table->GetLayer(1)->AddItem(&existing, SLOT_INDEXED, false, false));
    ASSERT_TRUE(StartAddMillPath());
    HeadlessUiPort().PushAnswer(IdYes);
    Type(0, 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("Add to the highlighted mill path?", Boxes().back().request.text);
    EXPECT_EQ("Confirm", Boxes().back().request.caption);
    Type(0, kInch);
    ASSERT_EQ(2, MillSegments());
    auto* path = static_cast<CDbMillPath*>(Items(1, ITEM_MILL_PATH).at(0));
    EXPECT_EQ(TPt<int>(0, kInch), path->GetPathStartPoint());
    EXPECT_EQ(TPt<int>(kInch, 0), path->GetPathEndPoint());
    // No compensation while the path is edited.
    EXPECT_EQ(0, path->GetCompensation());
    // A step onto the path's other end asks to close it; the chain then starts afresh.
    HeadlessUiPort().PushAnswer(IdYes);
    Type(kInch, 0);
    EXPECT_EQ("Close and end the path under construction?", Boxes().back().request.text);
    EXPECT_EQ(3, MillSegments());
    EXPECT_EQ(-1, ChainMillPathIndex());
    EXPECT_EQ(2, static_cast<CDbMillPath*>(Items(1, ITEM_MILL_PATH).at(0))->GetCompensation());
}

TEST_F(AddChainCommandTest, APolylineTakesUpADrawItStartsAt)
{
    ASSERT_TRUE(m_table->GetLayer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(StartAddPolyline());
    HeadlessUiPort().PushAnswer(IdYes);
    Type(kInch, 0);
    EXPECT_EQ("Add the highlighted path to the polyline under construction?", Boxes().back().request.text);
    EXPECT_TRUE(Items(0, ITEM_DRAW).empty());
    EXPECT_EQ("Add Polyline Add Existing Data", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(11, GetDesignEnv().CurrentDcode);
    Type(kInch, kInch);
    EXPECT_EQ(3, Corners());
    auto* poly = dynamic_cast<CDbPoly*>(Items(0, ITEM_POLY).at(0));
    EXPECT_EQ(TPt<int>(0, 0), poly->GetOutline()->GetFirstCrn()->Loc());
    EXPECT_EQ(11, poly->GetDCodeValue());
    // No: the draw stays a draw.
    EndActiveCommand();
    ASSERT_TRUE(m_table->GetLayer(0)->AddDraw(TPt<int>(0, 3 * kInch), TPt<int>(kInch, 3 * kInch), 10, 0, 0, 0, false));
    ASSERT_TRUE(StartAddPolyline());
    HeadlessUiPort().PushAnswer(IdNo);
    Type(kInch, 3 * kInch);
    EXPECT_EQ(1u, Items(0, ITEM_DRAW).size());
}

TEST_F(AddChainCommandTest, ATickedQuestionIsAnsweredYesUntilShiftIsHeld)
{
    CLayer* layer = m_table->GetLayer(0);
    for (int x : {0, 2, 4})
        ASSERT_TRUE(layer->AddDraw(TPt<int>(x * kInch, 0), TPt<int>((x + 1) * kInch, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(StartAddPolyline());
    // "Display this dialog only if shift key is pressed." ticked with Yes.
    HeadlessUiPort().PushAnswer(IdYes, true);
    Type(kInch, 0);
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_TRUE(Boxes()[0].request.showCheckBox);
    // The next draw's start joins without a question.
    Type(2 * kInch, 0);
    EXPECT_EQ(1u, Boxes().size());
    EXPECT_EQ(4, Corners());
    EXPECT_EQ(1u, Items(0, ITEM_DRAW).size());
    // With Shift the question comes again; No leaves the draw.
    HeadlessUiPort().PushAnswer(IdNo);
    GetDesignEnv().AbsCoords.x = 4 * kInch;
    GetDesignEnv().AbsCoords.y = 0;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, kModShift, 0, 0, 1});
    EXPECT_EQ(2u, Boxes().size());
    EXPECT_EQ(5, Corners());
    EXPECT_EQ(1u, Items(0, ITEM_DRAW).size());
}

TEST_F(AddChainCommandTest, TheModeKeysAreCommandKeysWhileTheChainRuns)
{
    const CHotKeys& keys = ProgramHotKeys();
    const std::size_t builtIn = keys.BuiltInCount();
    ASSERT_EQ(builtIn, keys.Entries().size());
    ASSERT_TRUE(StartAddDraw());
    ASSERT_EQ(builtIn + 2, keys.Entries().size());
    const CHotKeyMap arc = keys.Entries()[builtIn];
    EXPECT_EQ("Add Arc\tA", arc.menuText.value_or(""));
    EXPECT_EQ("Tangential\tT", keys.Entries()[builtIn + 1].menuText.value_or(""));
    EXPECT_EQ(kMsgKeyDown, arc.value2);
    EXPECT_TRUE(arc.enabled);

    // Chosen from the menu, the entry acts as its key does.
    EXPECT_TRUE(RunCommandKey(arc.commandId));
    EXPECT_EQ("enter next point...(A)rc Off, (T)angential On", GetPrompt());
    EXPECT_FALSE(RunCommandKey(arc.commandId + 100));

    // Another chain keeps one set; the end takes them away.
    EndActiveCommand();
    EXPECT_EQ(builtIn, keys.Entries().size());
    ASSERT_TRUE(StartAddPolyline());
    EXPECT_EQ(builtIn + 2, keys.Entries().size());
    EndActiveCommand();
    // Slots and V-cuts have no mode keys.
    m_table->GetLayer(0)->Type = LT_VSCORE;
    ASSERT_TRUE(StartAddVCut());
    EXPECT_EQ(builtIn, keys.Entries().size());
}
