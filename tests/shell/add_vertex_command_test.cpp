// Add Vertex through scripted view events: a pick on a draw, then the new vertex (not at the
// picked point, not too soon), two draws of its D-code; a pick on nothing stays at the pick.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "shell/AddVertexCommand.h"
#include "shell/Dispatcher.h"

namespace {

// Fixture for the command's two states, picking a segment and placing the vertex. Each test starts
// with one draw of D-code 10 from (0, 0) to (kInch, 0) on layer 0, with undo on and a clock that
// moves only when a test advances it, so the delay between pick and vertex can be tested without
// waiting.
class AddVertexCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        // The base goes first, because m_table is used further down to add the draw.
        ShellTest::SetUp();
        SetClock(&clock);
        side.drawingWindow = true;
        CurrentSelectFilter().Reset();
        ASSERT_TRUE(SetUndoEnabled(true));
        ASSERT_TRUE(m_table->GetLayer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave the command running; it is ended here
        // while the clock and the table still exist.
        if (IsCommandActive())
            EndActiveCommand();
        // The clock is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // Walks layer 0 in browse order until BrowseNext gives null. An item must both cast to CDbDraw
    // and report ITEM_DRAW, so a derived item of another type is left out. The pointers belong to
    // the layer; call this again after an edit instead of keeping them.
    std::vector<CDbDraw*> Draws()
    {
        std::vector<CDbDraw*> out;
        CLayer* l = m_table->GetLayer(0);
        l->ResetBrowser(false);
        for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
            if (auto* d = dynamic_cast<CDbDraw*>(item); d && item->GetType() == ITEM_DRAW)
                out.push_back(d);
        return out;
    }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(AddVertexCommandTest, APickedDrawSplitsAtTheNewVertex)
{
    ASSERT_TRUE(StartAddVertex(0));
    EXPECT_EQ("Add Vertex", GetPromptCommand());
    EXPECT_EQ("select segment...", GetPrompt());
    // Nothing there: still picking.
    Type(kInch / 2, kInch);
    EXPECT_EQ("select segment...", GetPrompt());
    Type(kInch / 2, 0);
    EXPECT_EQ("enter new vertex...", GetPrompt());
    // The very point that picked, and a point too soon, are not taken.
    Type(kInch / 4, kInch / 2);
    // The point typed just before came with no time passed and was refused. Once 600 ms have gone
    // by, a refusal of the picked point can only be due to its position.
    clock.AdvanceMs(600);
    Type(kInch / 2, 0);
    EXPECT_EQ(1u, Draws().size());
    // The point refused earlier is now taken, which shows that the delay alone had held it back.
    Type(kInch / 4, kInch / 2);
    const auto draws = Draws();
    ASSERT_EQ(2u, draws.size());
    // Relies on browse order: the half that starts at the old start comes first, so its end and
    // the other half's start are the new vertex.
    EXPECT_EQ(TPt<int>(kInch / 4, kInch / 2), draws[0]->GetEnd());
    EXPECT_EQ(TPt<int>(kInch / 4, kInch / 2), draws[1]->GetStart());
    EXPECT_EQ(10, draws[0]->GetDCodeValue());
    EXPECT_EQ(10, draws[1]->GetDCodeValue());
    EXPECT_EQ("select segment...", GetPrompt());
    EXPECT_EQ("Add Vertex", GetUndoCaption(GetUndoCount() - 1));
    // Escape at the pick ends it.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
}

// Starts the command through its filter instead of StartAddVertex, and expects the path to be
// changed in place: still one path, now with two segments.
TEST_F(AddVertexCommandTest, APickedMillPathTakesTheNewVertex)
{
    CLayer* nc = m_table->GetLayer(1);
    nc->Visibility = 1;
    CNCToolTable* tools = m_table->NewNCToolTable("Mill", 0);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(1, 0, 5000, 0, 0);
    nc->SetNCToolTable(tools);
    CDbMillPath path(TPt<int>(0, kInch), TPt<int>(kInch, kInch), 1);
    ASSERT_TRUE(nc->AddItem(&path, 0x2, false, false));
    ASSERT_TRUE(ShowAddVertexFilter());
    Type(kInch / 2, kInch);
    ASSERT_EQ("enter new vertex...", GetPrompt());
    clock.AdvanceMs(600);
    // Counted between the pick and the vertex, so the later frames + 1 is the vertex alone.
    const int frames = GetUndoCount();
    Type(kInch / 2, kInch * 3 / 2);
    EXPECT_EQ("select segment...", GetPrompt());
    // The path is looked up again in the layer, because the local one was only the argument of
    // AddItem.
    std::vector<CDbMillPath*> paths;
    nc->ResetBrowser(false);
    for (CDbItem* item = nc->BrowseNext(); item; item = nc->BrowseNext())
        if (auto* p = dynamic_cast<CDbMillPath*>(item))
            paths.push_back(p);
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(2, paths[0]->GetSegmentCount());
    EXPECT_EQ(TPt<int>(0, kInch), paths[0]->GetPathStartPoint());
    EXPECT_EQ(TPt<int>(kInch, kInch), paths[0]->GetPathEndPoint());
    // In inches, the new segment runs from (0, 1) to (0.5, 1.5), and its middle is (0.25, 1.25).
    // The old middle (0.5, 1) now lies half an inch below the vertex and must no longer be hit.
    EXPECT_TRUE(paths[0]->HitTest(TPt<int>(kInch / 4, kInch * 5 / 4)));
    EXPECT_FALSE(paths[0]->HitTest(TPt<int>(kInch / 2, kInch)));
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Add Vertex", GetUndoCaption(GetUndoCount() - 1));
}
