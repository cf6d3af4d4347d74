// Edit Vertices (1656) through its command number and scripted view events: the items chosen by
// a window, the editor's keys, Esc stepping back, and the lists dropped after an undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "commands/edit/AddSlot.h"
#include "commands/edit/VertexCopyMove.h"
#include "commands/edit/VertexEdit.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "shell/Dispatcher.h"
#include "shell/AddSlotCommand.h"
#include "shell/VertexEditCommand.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"

namespace {

// Takes the vertex editor and Add Slot from their command numbers to the undo stack, feeding
// clicks and keys to the view handler current at that moment. Most tests put a one-inch square on
// layer 0, pick it with a window, select vertices by rectangle and start an edit with a letter.
// Items, selection and pending step live in the global VertexEditor(), which the fixture replaces
// around each test. The scripted dialogs accept at once, so edits go straight through.
struct CornerDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowEditPolylineAddSlot(CEditPolyLineAddSlotDlg& d) override { return d.Accept({1, 2, 3, 4}); }
    bool ShowEditPolylineCorner(CEditPolyLineCornerDlg& d) override
    {
        ++shown;
        return d.Accept({1, 2, 3, 4});
    }
    int shown = 0;
};

class VertexEditCommandTest : public shelltest::CommandTest<CornerDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Points typed one after another are clicks of one gesture: Window moves the clock itself.
        typeAdvanceMs = 0;
        VertexEditor() = CVertexEditor();
    }
    void TearDown() override
    {
        // Ending the command can still change items, as the fillet test shows, so it comes before
        // the editor is reset and the base fixture goes.
        if (IsCommandActive())
            EndActiveCommand();
        VertexEditor() = CVertexEditor();
        CommandTest::TearDown();
    }
    // The pause puts the second corner outside the click delay. No time passes after it, so a test
    // that clicks again as a window corner moves the clock first.
    void Window(int x1, int y1, int x2, int y2)
    {
        Type(x1, y1);
        clock.AdvanceMs(600);
        Type(x2, y2);
    }
    // The handler is looked up for each event, since it can change as commands start and end.
    // Letters go in as characters, Esc as a key-down with code 27.
    void Char(int c) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgChar, c, 0, 0, 0, 1}); }
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1}); }
    CLayer& L0() { return *m_table->GetLayer(0); }
    CDbItem* AddSquare(bool filled)
    {
        CPolygon p;
        for (const TPt<int>& q : {TPt<int>(0, 0), TPt<int>(kInch, 0), TPt<int>(kInch, kInch), TPt<int>(0, kInch)})
            p.AddCrn(q);
        p.Close(true);
        p.SetFlagBits(POLY_RASTER, filled);
        CDbPoly poly(p);
        poly.SetDCode(10);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. The local polygon
        // ends with this call, so callers get the layer's item.
        EXPECT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
        return L0().GetLastItem();
    }
    void StartByWindow()
    {
        // The mode is set before the command starts, so that its first two points are taken as
        // window corners.
        CurrentSelectFilter().mode = kSelectWindow;
        ASSERT_TRUE(RunCommandOperation(kCmdEditVertices, 0));
        EXPECT_EQ("Edit Polyline", GetPromptCommand());
    }
};

TEST_F(VertexEditCommandTest, AWindowOverNoPolygonKeepsItsFirstCornerForAnotherSecond)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(3 * kInch, 3 * kInch), 10, 0, 0, 0, false));
    AddSquare(false);
    StartByWindow();
    // This window spans 2 to 4 inches and holds only the flash at 3, 3, so something lies inside
    // but no polygon does.
    Window(4 * kInch, 4 * kInch, 2 * kInch, 2 * kInch);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(VertexEditor().items.empty());
    EXPECT_TRUE(IsCommandActive());
    clock.AdvanceMs(600);
    // One point is enough: with the kept corner at 4, 4 inches the window now encloses the square.
    // The flash is inside too, yet only one item is taken.
    Type(-kInch, -kInch);
    EXPECT_EQ(1u, VertexEditor().items.size());
}

TEST_F(VertexEditCommandTest, KeysWithoutSelectedVerticesWarnAndEscStepsBackThenEnds)
{
    AddSquare(false);
    StartByWindow();
    Window(-kInch, -kInch, 2 * kInch, 2 * kInch);
    ASSERT_EQ(1u, VertexEditor().items.size());
    EXPECT_EQ(kVertexPrompt, GetPrompt());
    Char('d');
    EXPECT_EQ(std::vector<std::string>{std::string("Warning: ") + kNoVerticesSelected}, Texts());
    // The letters never reach their hot keys in this phase.
    EXPECT_EQ(0, CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 'F', 0, 0, 0, 1}));
    // The first Esc gives up the chosen items and waits for new ones; the second, with nothing
    // chosen, ends the command.
    Escape();
    EXPECT_TRUE(VertexEditor().items.empty());
    EXPECT_TRUE(IsCommandActive());
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(VertexEditCommandTest, FilletThroughTheDialogThenTheEndNormalisesOnce)
{
    AddSquare(true);
    StartByWindow();
    Window(-kInch, -kInch, 2 * kInch, 2 * kInch);
    ASSERT_EQ(1u, VertexEditor().items.size());
    // The vertex selected as a window click would (the view's pixels are not scripted here).
    SelectVerticesInRect(TRct<int>(kInch - 10, -10, kInch + 10, 10), false, false);
    ASSERT_EQ(1u, VertexEditor().selection.size());
    Char('F');
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ("Add Fillets", GetUndoCaption(GetUndoCount() - 1));
    // The edited polygon is only noted here. The check runs when the command ends and adds an undo
    // step of its own after the fillet's.
    EXPECT_EQ(1u, VertexEditor().subPolyCheck.size());
    EndActiveCommand();
    EXPECT_TRUE(VertexEditor().subPolyCheck.empty());
    EXPECT_EQ("Remove Subpolys", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(VertexEditCommandTest, AnUndoDuringTheEditDropsEveryList)
{
    AddSquare(false);
    StartByWindow();
    Window(-kInch, -kInch, 2 * kInch, 2 * kInch);
    SelectVerticesInRect(TRct<int>(kInch - 10, -10, kInch + 10, 10), false, false);
    Char('F');
    // The selection survives the fillet, so the empty lists further down are due to the undo.
    ASSERT_FALSE(VertexEditor().selection.empty());
    // Called past the editor, which therefore still holds its lists until the next event reaches
    // it.
    UndoLast(false);
    // The next message finds the undo stack changed: the editor waits for items again.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, 5, 5, 1});
    EXPECT_TRUE(VertexEditor().selection.empty());
    EXPECT_TRUE(VertexEditor().items.empty());
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(VertexEditCommandTest, CopyAndMoveTakeTheirPointsThroughTheView)
{
    AddSquare(false);
    StartByWindow();
    Window(-kInch, -kInch, 2 * kInch, 2 * kInch);
    // The rectangle runs up the square's right edge and takes both of its corners.
    SelectVerticesInRect(TRct<int>(kInch - 10, -10, kInch + 10, kInch + 10), false, false);
    ASSERT_EQ(2u, VertexEditor().selection.size());
    VertexEditor().promptsDisabled = true;
    Char('c');
    EXPECT_EQ(VP_COPY, VertexEditor().pending);
    EXPECT_EQ("Copy - enter from point...", GetPrompt());
    Type(0, 0);
    EXPECT_EQ("Copy - enter insertion point...", GetPrompt());
    EXPECT_TRUE(VertexPreview().shown);
    // The clock has not moved since the from point: unlike window corners, these points are
    // accepted at once.
    Type(2 * kInch, 0);
    EXPECT_EQ("Copy Vertices", GetUndoCaption(GetUndoCount() - 1));
    // The copy is a second polygon; the original stays.
    EXPECT_EQ(2, L0().CountItems(false, ITEM_POLY));
    // Esc: back to the from point, then out of copy.
    Escape();
    // After a copy the editor still waits for another insertion point, so leaving takes two Esc,
    // and the first only removes the preview.
    EXPECT_EQ(VP_COPY, VertexEditor().pending);
    EXPECT_FALSE(VertexPreview().shown);
    Escape();
    EXPECT_EQ(VP_NONE, VertexEditor().pending);
    // Move: two corners ask for a from point.
    Char('m');
    EXPECT_EQ("Move - enter from point...", GetPrompt());
    Type(0, 0);
    Type(0, kInch / 2);
    EXPECT_EQ("Move Vertices", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_FALSE(VertexEditor().selection.empty());
    EndActiveCommand();
    EXPECT_FALSE(VertexPreview().shown);
}

TEST_F(VertexEditCommandTest, AddSlotPicksAnEdgeThenCutsTheSlotOnTheSideClicked)
{
    AddSquare(false);
    // Written before the command starts, since the scripted dialog accepts without entering
    // values: width 0.2 inch, depth 0.25 inch.
    ProfilePutInt("Settings", "Slot Width", kInch / 5);
    ProfilePutInt("Settings", "Slot Depth", kInch / 4);
    ProfilePutInt("Settings", "Slot Flat", 0);
    ASSERT_TRUE(RunCommandOperation(kCmdEditAddSlot, 0));
    EXPECT_EQ("select edge...", GetPrompt());
    Type(kInch / 2, 0);
    EXPECT_EQ("enter side...", GetPrompt());
    // Within the click delay nothing happens.
    Type(kInch / 2, kInch / 10);
    // The clock stood still after the edge was picked, so the side click was ignored; the same
    // point counts once 600 ms have passed.
    EXPECT_EQ(0, GetUndoCount());
    clock.AdvanceMs(600);
    Type(kInch / 2, kInch / 10);
    EXPECT_EQ("Add Polygon Slot", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ("select edge...", GetPrompt());
    const CDbPoly* poly = static_cast<CDbPoly*>(L0().GetLastItem());
    EXPECT_EQ(9, poly->GetOutline()->GetCount());
    // The slot is centred at half an inch, so its near wall is at 0.5 - 0.1 = 0.4 inch, or kInch *
    // 2 / 5. It goes 0.25 inch into the square because the side click was above the bottom edge.
    EXPECT_EQ(TPt<int>(kInch * 2 / 5, kInch / 4), poly->GetOutline()->GetCrn(2).Loc());
    // Esc without a pick ends the command.
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

}  // namespace
