// Copy: one item onto the destination layers or its own, lists in one frame, the failures a
// placement catches, Copy Edge's polyline, and the destination dialogs of Copy and Move.
#include <gtest/gtest.h>

#include <algorithm>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "commands/add/Copy.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/EditRun.h"
#include "core/Exceptions.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// A flash whose copy cannot be made.
struct UnclonableFlash final : CDbFlash {
    UnclonableFlash() : CDbFlash(TPt<int>(0, 0), 10) {}
    // Throwing from Clone puts the failure inside the copy itself, so CopyToLayers and
    // CopySelectedItems have to catch CMallocException on their own.
    CDbItem* Clone() const override { throw CMallocException(); }
};

// The destination layers, the copy counter, the message boxes and the log list live outside the
// fixture, so SetUp clears them; the exact counts and lists compared in the tests rely on that.
class CopyTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        Apertures().SetAperture(10, new CApRound(1000));
        ClearDestinationLayers();
        CopyCounter() = 0;
        HeadlessUiPort().Clear();
        ResetLogList();
    }
    int Live(int layer) { return static_cast<int>(LiveItemsOf(*Layer(layer)).size()); }
    // Checks AddDraw with EXPECT because the ASSERT macros need a function returning void; the
    // item is then fetched as the last one on layer 0.
    CDbItem* Draw(TPt<int> a, TPt<int> b)
    {
        EXPECT_TRUE(Layer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
};

}  // namespace

TEST_F(CopyTest, AnItemGoesOntoEachDestinationOrItsOwnLayerInOneFrame)
{
    CDbItem* d = Draw({0, 0}, {100, 0});
    // The destination list is empty here, so the copy lands on the item's own layer and layer 0
    // goes from 1 live item to 2.
    ASSERT_TRUE(CopyToLayers(*d, {0, 0}, {10, 20}, false));
    EXPECT_EQ(2, Live(0));
    EXPECT_EQ("Copy Item", GetUndoCaption(GetUndoCount() - 1));
    AddDestinationLayer(1);
    AddDestinationLayer(2);
    AddDestinationLayer(1);  // once
    EXPECT_EQ((std::vector<int>{1, 2}), GetDestinationLayers());
    ASSERT_TRUE(CopyToLayers(*d, {0, 0}, {10, 20}, false));
    EXPECT_EQ(1, Live(1));
    EXPECT_EQ(1, Live(2));
    // The counter counts copies, not calls: one on the item's own layer plus one each on layers 1
    // and 2 makes 3.
    EXPECT_EQ(3, CopyCounter());
    const auto* copy = static_cast<const CDbDraw*>(Layer(2)->GetLastItem());
    // The two points passed to the copy give a shift, (10, 20) less (0, 0), which is added to the
    // draw's start at (0, 0).
    EXPECT_EQ(TPt<int>(10, 20), copy->GetStart());
}

TEST_F(CopyTest, AFailedCloneIsCaughtReportedAndTheFrameClosed)
{
    UnclonableFlash flash;
    // Neither the two failed copies nor the plain AddDraw may add to this count, so after the good
    // copy it has risen by exactly 1.
    const int frames = GetUndoCount();
    bool ok = true;
    EXPECT_NO_THROW(ok = CopyToLayers(flash, {0, 0}, {5, 5}, false));
    EXPECT_FALSE(ok);
    EXPECT_NO_THROW(CopySelectedItems({&flash}, {5, 5}, false, false));
    EXPECT_EQ((std::vector<std::string>{"Error: Memory allocation failure.", "Error: Memory allocation failure."}),
              Boxes());
    const std::vector<std::string> log = LogTexts();
    // The log holds the message without the "Error: " the box puts before it, and other log
    // entries may stand beside these two.
    EXPECT_EQ(2, static_cast<int>(std::count(log.begin(), log.end(), "Memory allocation failure.")));
    // Both frames closed: the next copy is a step of its own.
    ASSERT_TRUE(CopyToLayers(*Draw({0, 0}, {10, 0}), {0, 0}, {0, 5}, false));
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Copy Item", GetUndoCaption(GetUndoCount() - 1));
}

// The third argument of CopySelectedItems tells a group from a window: true names the step "Copy
// Group" and moves the selected flag from slot 0, the original, to slot 1, the copy; false names
// it "Copy Window".
TEST_F(CopyTest, AGroupCopyHandsTheSelectGroupToTheCopies)
{
    CDbItem* d = Draw({0, 0}, {100, 0});
    Layer(0)->GetSlot(d->GetStoreIndex())->state |= SLOT_SELECTED;
    EXPECT_EQ(1, CopySelectedItems({d}, {0, 50}, true, false));
    EXPECT_EQ("Copy Group", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_FALSE(Layer(0)->GetSlot(0)->state & SLOT_SELECTED);
    EXPECT_TRUE(Layer(0)->GetSlot(1)->state & SLOT_SELECTED);
    EXPECT_EQ(1, CopySelectedItems({Layer(0)->GetItem(1)}, {0, 50}, false, false));
    EXPECT_EQ("Copy Window", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(CopyTest, CopyEdgeTakesTheNearestEdgeOfAPolylineFromItsNearerEnd)
{
    CPolygon p;
    for (const TPt<int>& q : {TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(1000, 1000), TPt<int>(0, 1000)})
        p.AddCrn(q);
    p.SetFlagBits(POLY_RASTER, false);  // a polyline
    CDbPoly poly(p);
    poly.SetDCode(10);
    ASSERT_TRUE(Layer(0)->AddItem(&poly, SLOT_INDEXED, false, false));
    CDbItem* item = Layer(0)->GetLastItem();
    // Prepare, Pick and CopyEdgeToLayers work on the state held by CopyEdge(), so the order
    // matters: Pick leaves the chosen edge in Item(), and CopyEdgeToLayers then places it.
    ASSERT_TRUE(CopyEdge().Prepare(*item));
    TPt<int> from;
    // The point is 10 from the top edge, which runs from (1000, 1000) to (0, 1000), and 100 from
    // the right one. Along the top edge it is 100 from the first end and 900 from the other, so
    // the copy starts from (1000, 1000).
    ASSERT_TRUE(CopyEdge().Pick(*item, TPt<int>(900, 1010), from));
    EXPECT_EQ(TPt<int>(1000, 1000), from);
    const CPolygon* edge = CopyEdge().Item()->GetOutline();
    ASSERT_EQ(2, edge->GetCount());
    EXPECT_FALSE(edge->GetFlags() & POLY_RASTER);
    ASSERT_TRUE(CopyEdgeToLayers(from, TPt<int>(1000, 2000), false));
    EXPECT_EQ("Copy Edge", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(2, Live(0));

    // A filled polygon takes the current D-code, which must suit draws.
    CPolygon f(p);
    f.Close(true);
    f.SetFlagBits(POLY_RASTER, true);
    CDbPoly filled(f);
    filled.SetDCode(10);
    // The polygon's own D10 would suit draws; the refusal shows that the current D-code is the one
    // checked for a filled polygon, and no aperture is set for D77 here.
    GetDesignEnv().CurrentDcode = 77;
    EXPECT_FALSE(CopyEdge().Prepare(filled));
    EXPECT_EQ((std::vector<std::string>{"Warning: D77 is not a valid D-Code for draws.\nUse only Round/Square/Rect."}),
              Boxes());
}

TEST_F(CopyTest, TheDestinationDialogListsEveryLayerAndOkTakesTheChecks)
{
    AddDestinationLayer(1);
    CCopyDialog dlg;
    dlg.Open();
    ASSERT_EQ(static_cast<size_t>(m_table->GetCount()), dlg.rows.size());
    EXPECT_EQ(std::string(" L1: ") + Layer(0)->GetName(), dlg.rows[0].text);
    // Open checks the rows of the layers already in the destination list, here layer 1.
    EXPECT_TRUE(dlg.rows[1].checked);
    EXPECT_TRUE(dlg.rows[1].empty);
    dlg.Toggle(1);
    dlg.Toggle(3);
    // Accept replaces the list instead of adding to it: row 1 was switched off and row 3 on, so
    // {1} becomes {3}.
    dlg.Accept();
    EXPECT_EQ((std::vector<int>{3}), GetDestinationLayers());
    dlg.SelectAll();
    dlg.Accept();
    EXPECT_EQ(static_cast<size_t>(m_table->GetCount()), GetDestinationLayers().size());
    dlg.UnselectAll();
    dlg.Accept();
    EXPECT_TRUE(GetDestinationLayers().empty());
}

TEST_F(CopyTest, TheMoveDestinationFieldTakesALayerNumberAndEverythingElseAsSame)
{
    struct Case {
        const char* text;
        int destination;
    };
    // The field counts layers from 1 and the destination from 0, so "2" gives 1, while "0" and
    // "9999" fit no layer and give -1. "2" stands last because the checks after the loop read the
    // destination it leaves.
    for (const Case& c : {Case{"Same", -1}, Case{"abc", -1}, Case{"9999", -1}, Case{"0", -1}, Case{"2", 1}}) {
        CMoveDialog dlg;
        dlg.Open();
        dlg.layerText = c.text;
        dlg.Accept();
        EXPECT_EQ(c.destination, MoveDestination()) << c.text;
    }
    CMoveDialog dlg;
    dlg.Open();
    EXPECT_EQ("2", dlg.layerText);
    EXPECT_EQ("Destination Layer(2)...", CMoveDialog::ButtonText());
    MoveDestination() = -1;
    dlg.Open();
    EXPECT_EQ("Same", dlg.layerText);
    // The button shows the destination plus one, so -1 reads as 0 here while the field shows the
    // word "Same".
    EXPECT_EQ("Destination Layer(0)...", CMoveDialog::ButtonText());
}

namespace {

class CopyConversionUndoTest : public CopyTest {
protected:
    void SetUp() override
    {
        CopyTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        ASSERT_TRUE(Layer(1)->SetType(LT_NC, false));
    }
    void TearDown() override
    {
        // The base teardown runs while the tool library is still installed; the pointers are
        // cleared afterwards so that none is left pointing at m_library when the fixture is
        // destroyed.
        CopyTest::TearDown();
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
    }
    CNcToolLibrary m_library;
};

}  // namespace

TEST_F(CopyConversionUndoTest, ToolsAndAperturesAConversionAddsGoWithItsUndo)
{
    // A flash onto the NC layer: a drill of a new tool of the aperture's size.
    CDbItem* flash = nullptr;
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    flash = Layer(0)->GetLastItem();
    CNCToolTable* tools = Layer(1)->GetNCToolTable();
    ASSERT_NE(nullptr, tools);
    const int before = tools->GetToolCount();
    AddDestinationLayer(1);
    ASSERT_TRUE(CopyToLayers(*flash, {0, 0}, {0, 0}, false));
    ASSERT_EQ(1, Live(1));
    ASSERT_EQ(before + 1, tools->GetToolCount());
    // A single undo takes back both the drill and the tool that the conversion added for it.
    UndoLast(false);
    EXPECT_EQ(0, Live(1));
    EXPECT_EQ(before, tools->GetToolCount());

    // A drill of a 2000-unit tool onto a Gerber layer: a round aperture of that size.
    CNCTool* tool = tools->AddSimpleTool(tools->GetFreeToolNumber(false), NC_TOOL_BOTH, 2000, NC_USAGE_BOTH, 0);
    ASSERT_NE(nullptr, tool);
    ASSERT_TRUE(Layer(1)->AddDrill(TPt<int>(0, 0), tool->number, 0, 0, 0, 0, false));
    // Layer 1 is still a destination from the first half; without clearing it the drill would be
    // copied there too.
    ClearDestinationLayers();
    AddDestinationLayer(3);
    // With false as second argument the call looks without adding, which is why it can be repeated
    // as a check after the undo and still give -1.
    EXPECT_EQ(-1, Apertures().FindOrAddRound(2000, false));
    ASSERT_TRUE(CopyToLayers(*Layer(1)->GetLastItem(), {0, 0}, {0, 0}, false));
    const int added = Apertures().FindOrAddRound(2000, false);
    ASSERT_GE(added, 10);
    UndoLast(false);
    EXPECT_EQ(-1, Apertures().FindOrAddRound(2000, false));
    RedoNext(false);
    // Redo has to restore the aperture under its old number, since the copied flash refers to it
    // by D-code.
    EXPECT_EQ(added, Apertures().FindOrAddRound(2000, false));
}
