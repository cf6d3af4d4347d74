// The vertex editor on a real layer table with undo: selection rules, fillets, chamfers and
// deleting corners of polygons and polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "UndoFixture.h"
#include "appsvc/Options.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/VertexEdit.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

class VertexEditTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        VertexEditor() = CVertexEditor();
        VertexEditor().promptsDisabled = true;
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
    }
    void TearDown() override
    {
        VertexEditor() = CVertexEditor();
        UndoTest::TearDown();
    }
    CLayer& L0() { return *Layer(0); }
    CDbPoly* AddOutline(std::initializer_list<TPt<int>> pts, bool closed, bool filled)
    {
        CPolygon p;
        for (const TPt<int>& q : pts)
            p.AddCrn(q);
        if (closed)
            p.Close(true);
        p.SetFlagBits(POLY_RASTER, filled);
        CDbPoly poly(p);
        poly.SetDCode(10);
        EXPECT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
        auto* item = static_cast<CDbPoly*>(L0().GetLastItem());
        VertexEditor().items.push_back({L0().ID, item->GetStoreIndex()});
        return item;
    }
    CSelectedVertex Entry(const CDbPoly* item, int corner, int contour = 0)
    {
        CSelectedVertex v;
        v.layerId = L0().ID;
        v.slot = item->GetStoreIndex();
        v.contour = contour;
        v.corner = corner;
        return v;
    }
    void Select(const CDbPoly* item, std::initializer_list<int> corners)
    {
        for (int c : corners)
            VertexEditor().selection.push_back(Entry(item, c));
    }
    std::vector<CDbPoly*> Polys()
    {
        std::vector<CDbPoly*> out;
        for (CDbItem* i : LiveItemsOf(L0()))
            if (auto* p = dynamic_cast<CDbPoly*>(i))
                out.push_back(p);
        return out;
    }
    static TRct<int> Around(const TPt<int>& p, int r) { return TRct<int>(p.x - r, p.y - r, p.x + r, p.y + r); }
};

// ---- selection ---------------------------------------------------------------------------------

TEST_F(VertexEditTest, AWindowOverTheFirstCornerOfAClosedContourSelectsTwoEntries)
{
    AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    SelectVerticesInRect(Around({0, 0}, 10), false, false);
    ASSERT_EQ(2u, VertexEditor().selection.size());
    EXPECT_EQ(0, VertexEditor().selection[0].corner);
    EXPECT_EQ(4, VertexEditor().selection[1].corner);
}

TEST_F(VertexEditTest, ACtrlWindowAddsOnTiesAndMoreNewRemovesWhenMoreAreSelected)
{
    // Seven corners on a line; a window over corners 0..5 finds 3 selected and 3 new, 0..6 four and three.
    CDbPoly* p = AddOutline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}}, false, false);
    Select(p, {0, 1, 2});
    SelectVerticesInRect(TRct<int>(0, -5, 55, 5), true, false);
    EXPECT_EQ(6u, VertexEditor().selection.size());

    VertexEditor().selection.clear();
    Select(p, {0, 1, 2, 3});
    SelectVerticesInRect(TRct<int>(0, -5, 65, 5), true, false);
    ASSERT_EQ(0u, VertexEditor().selection.size());
}

TEST_F(VertexEditTest, AdjacencyNeedsTheArcMidpointBetweenTwoSelectedEnds)
{
    CPolygon c;
    c.AddCrn({0, 0});
    c.AddCrn({50000, 0}, true, false);
    c.AddCrn({100000, 0});
    c.AddCrn({100000, 100000});
    CDbPoly poly(c);
    ASSERT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
    auto* item = static_cast<CDbPoly*>(L0().GetLastItem());
    Select(item, {0, 2});
    EXPECT_FALSE(IsVertexAdjacent(VertexEditor().selection[0]));
    Select(item, {1});
    VertexEditor().selection[0].adjacent = -1;
    EXPECT_TRUE(IsVertexAdjacent(VertexEditor().selection[0]));
    EXPECT_EQ(1, VertexEditor().selection[2].adjacent);
}

// ---- fillet eligibility ------------------------------------------------------------------------

TEST_F(VertexEditTest, FilletEligibilityAtTheDefaults)
{
    struct Case {
        TPt<int> a, corner, b;
        bool ok;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0}, {100000, 0}, {100000, 100000}, true, "square corner, long legs"},
        {{100000 - 25410, 0}, {100000, 0}, {100000, 100000}, false, "leg of size + 10"},
        {{100000 - 25411, 0}, {100000, 0}, {100000, 100000}, true, "leg of size + 11"},
        {{0, 0}, {100000, 0}, {200000, 0}, false, "straight through"},
        // 359.5 degrees in, 0.5 out: a one-degree bend across direction 0.
        {{0, 8727}, {1000000, 0}, {2000000, 8727}, false, "one degree across 0"},
        {{0, 13091}, {1000000, 0}, {2000000, 13091}, true, "one and a half degrees across 0"},
    };
    for (const Case& k : cases) {
        CPolygon c;
        c.AddCrn(k.a);
        c.AddCrn(k.corner);
        c.AddCrn(k.b);
        EXPECT_EQ(k.ok, CornerQualifies(c, 1, 25400, 1000, false)) << k.what;
    }
}

TEST_F(VertexEditTest, TurnIsTheShorterWayRound)
{
    EXPECT_EQ(1000, TurnBetween(359500, 500));
    EXPECT_EQ(1000, TurnBetween(500, 359500));
    EXPECT_EQ(90000, TurnBetween(0, 270000));
    EXPECT_EQ(180000, TurnBetween(0, 180000));
}

// ---- fillet and chamfer commands ---------------------------------------------------------------

TEST_F(VertexEditTest, FilletingTheFirstCornerOfAClosedPolygonKeepsItClosed)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    Select(p, {0});
    ASSERT_EQ(1, AddFilletsCommand());
    ASSERT_EQ(1u, Polys().size());
    const CPolygon& c = *Polys()[0]->GetOutline();
    ASSERT_EQ(7, c.GetCount());
    EXPECT_EQ(c.GetCrn(0).Loc(), c.GetCrn(6).Loc());
    EXPECT_TRUE(c.GetCrn(5).IsArc());
    EXPECT_EQ(TPt<int>(25400, 25400), c.GetCrn(5).Loc());
    EXPECT_EQ(TPt<int>(25400, 0), c.GetCrn(0).Loc());
    EXPECT_EQ(TPt<int>(0, 25400), c.GetCrn(4).Loc());
    EXPECT_TRUE(Polys()[0]->IsRaster());
    EXPECT_EQ("Filleted one corner.", LogEntries().back().text);
    EXPECT_EQ("Add Fillets", GetUndoCaption(0));
    // The selection names the corner in the new item.
    ASSERT_FALSE(VertexEditor().selection.empty());
    EXPECT_EQ(Polys()[0]->GetStoreIndex(), VertexEditor().selection[0].slot);
}

TEST_F(VertexEditTest, TwoCornersOfOneItemAreFilletedOnOneClone)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, false);
    Select(p, {1, 2});
    ASSERT_EQ(2, AddFilletsCommand());
    ASSERT_EQ(1u, Polys().size());
    EXPECT_EQ(9, Polys()[0]->GetOutline()->GetCount());
    EXPECT_EQ("Filleted 2 corners.", LogEntries().back().text);
    EXPECT_EQ(1, GetUndoCount());
    UndoLast(false);
    ASSERT_EQ(1u, Polys().size());
    EXPECT_EQ(5, Polys()[0]->GetOutline()->GetCount());
}

TEST_F(VertexEditTest, NoEligibleCornerChangesNothingAndSaysSo)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {200000, 0}}, false, false);
    Select(p, {1});
    const int32_t slot = p->GetStoreIndex();
    EXPECT_EQ(0, AddFilletsCommand());
    EXPECT_EQ("Unable to fillet any of the seletected corners.", LogEntries().back().text);
    EXPECT_EQ(0, GetUndoCount());
    EXPECT_EQ(slot, Polys()[0]->GetStoreIndex());
}

TEST_F(VertexEditTest, AChamferNextToAnArcIsRefused)
{
    CPolygon c;
    c.AddCrn({0, 0});
    c.AddCrn({100000, 0});
    c.AddCrn({200000, 0}, true, true);
    c.AddCrn({200000, 100000});
    EXPECT_FALSE(CornerQualifies(c, 1, 25400, 1000, true));
    EXPECT_TRUE(CornerQualifies(c, 1, 25400, 1000, false));
}

TEST_F(VertexEditTest, AChamferCutsASquareCornerAtTheSize)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, false);
    Select(p, {1});
    ASSERT_EQ(1, AddChamfersCommand());
    const CPolygon& c = *Polys()[0]->GetOutline();
    ASSERT_EQ(4, c.GetCount());
    EXPECT_EQ(TPt<int>(100000 - 25400, 0), c.GetCrn(1).Loc());
    EXPECT_EQ(TPt<int>(100000, 25400), c.GetCrn(2).Loc());
    EXPECT_EQ("Chamfered one corner.", LogEntries().back().text);
    EXPECT_EQ("Add Chamfers", GetUndoCaption(0));
}

TEST_F(VertexEditTest, AStoredSizeOfZeroOrLessTakesTheDefault)
{
    ProfilePutInt("Settings", "Fillet Size", -5);
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, false);
    Select(p, {1});
    ASSERT_EQ(1, AddFilletsCommand());
    EXPECT_EQ(25400, VertexEditor().size);
}

TEST_F(VertexEditTest, EntriesOutliveAnUndoThatFreesTheirItem)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, false);
    Select(p, {1});
    ASSERT_EQ(1, AddFilletsCommand());
    UndoLast(false);
    // The entries name the filleted item's slot, which the undo removed: nothing is found there.
    for (const CSelectedVertex& v : VertexEditor().selection) {
        TPt<int> at;
        if (v.slot != p->GetStoreIndex()) {
            EXPECT_FALSE(VertexLocation(v, at));
        }
    }
    VertexEditor().DropAllLists();
    EXPECT_TRUE(VertexEditor().selection.empty());
    EXPECT_TRUE(VertexEditor().items.empty());
}

// ---- delete ------------------------------------------------------------------------------------

TEST_F(VertexEditTest, DeletingACornerOfATriangle)
{
    struct Case {
        bool filled;
        int polys;
    };
    for (const Case k : {Case{true, 0}, Case{false, 1}}) {
        VertexEditor() = CVertexEditor();
        VertexEditor().promptsDisabled = true;
        for (CDbPoly* old : Polys())
            L0().DeleteItem(old, false, false, false);
        CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {50000, 80000}}, true, k.filled);
        Select(p, {1});
        DeleteVerticesCommand();
        ASSERT_EQ(static_cast<size_t>(k.polys), Polys().size()) << k.filled;
        if (k.polys) {
            const CPolygon& c = *Polys()[0]->GetOutline();
            EXPECT_EQ(3, c.GetCount());
            EXPECT_EQ(c.GetCrn(0).Loc(), c.GetCrn(2).Loc());
        }
        EXPECT_TRUE(VertexEditor().selection.empty());
        EXPECT_EQ("Delete Vertices", GetUndoCaption(0));
    }
}

TEST_F(VertexEditTest, DeletingTheClosingCornerMovesTheFirstOntoTheNewLast)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    Select(p, {4});
    DeleteVerticesCommand();
    ASSERT_EQ(1u, Polys().size());
    const CPolygon& c = *Polys()[0]->GetOutline();
    ASSERT_EQ(4, c.GetCount());
    EXPECT_EQ(TPt<int>(0, 100000), c.GetCrn(0).Loc());
    EXPECT_EQ(c.GetCrn(0).Loc(), c.GetCrn(3).Loc());
}

TEST_F(VertexEditTest, DeletingAnArcMidpointStraightensTheArc)
{
    CPolygon src;
    src.AddCrn({0, 0});
    src.AddCrn({50000, 0}, true, false);
    src.AddCrn({100000, 0});
    src.AddCrn({100000, 100000});
    src.SetFlagBits(POLY_RASTER, false);
    CDbPoly poly(src);
    ASSERT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
    Select(static_cast<CDbPoly*>(L0().GetLastItem()), {1});
    DeleteVerticesCommand();
    const CPolygon& c = *Polys()[0]->GetOutline();
    ASSERT_EQ(3, c.GetCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(c.GetCrn(i).IsArc());
}

TEST_F(VertexEditTest, ADegenerateVoidGoesItsPolygonStays)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    CPolygon* v = p->AddVoid();
    v->AddCrn({10000, 10000});
    v->AddCrn({20000, 10000});
    v->AddCrn({15000, 20000});
    v->Close(true);
    v->SetFlagBits(POLY_VOID, true);
    VertexEditor().selection.push_back(Entry(p, 1, 1));
    DeleteVerticesCommand();
    ASSERT_EQ(1u, Polys().size());
    EXPECT_EQ(0, Polys()[0]->GetVoidCount());
    EXPECT_EQ(5, Polys()[0]->GetOutline()->GetCount());
}

}  // namespace

namespace {

// ---- corner dialog -----------------------------------------------------------------------------

TEST_F(VertexEditTest, TheCornerDialogRefusesSizesAndTolerancesNotAboveZero)
{
    struct Case {
        int mode;
        const char* size;
        const char* tolerance;
        const char* warning;  // null: accepted
    };
    const Case cases[] = {
        {1, "0", "1", "Warning: Fillet radius must be greater than zero."},
        {1, "-1", "1", "Warning: Fillet radius must be greater than zero."},
        {1, "abc", "1", "Warning: Fillet radius must be greater than zero."},
        {0, "0", "1", "Warning: Chamfer size must be greater than zero."},
        {1, "0.01", "0", "Warning: Tolerance must be greater than zero."},
        {1, "0.01", "0.0009", "Warning: Tolerance must be greater than zero."},
        {1, "0.01", "1.5", nullptr},
    };
    for (const Case& k : cases) {
        HeadlessUiPort().Clear();
        CEditPolyLineCornerDlg dlg(k.mode, 25400, 1000);
        dlg.Open();
        dlg.sizeText = k.size;
        dlg.toleranceText = k.tolerance;
        const bool ok = dlg.Accept({10, 20, 300, 200});
        EXPECT_EQ(k.warning == nullptr, ok) << k.size << " " << k.tolerance;
        if (k.warning) {
            ASSERT_EQ(1u, Boxes().size());
            EXPECT_EQ(k.warning, Boxes()[0]);
        } else {
            EXPECT_EQ(1500, dlg.tolerance);
            EXPECT_EQ(25400, dlg.size);  // 0.01 inch
            EXPECT_EQ("10 20 300 200", ProfileGetString("Settings", kCornerDialogPosKey));
        }
    }
}

TEST_F(VertexEditTest, TheCornerDialogShowsItsModeAndReadsItsPlaceBounded)
{
    ProfilePutString("Settings", kCornerDialogPosKey, "5 6 7 8");
    CEditPolyLineCornerDlg dlg(0, 25400, 1000);
    dlg.Open();
    EXPECT_EQ("Edit Polyline: Add Chamfer", dlg.title);
    EXPECT_EQ("Chamfer Size:", dlg.sizeLabel);
    EXPECT_EQ("Chamfer the selected vertices?", dlg.question);
    EXPECT_EQ("1.000", dlg.toleranceText);
    ASSERT_TRUE(dlg.place.has_value());
    EXPECT_EQ(8, (*dlg.place)[3]);
    for (const char* bad : {"", "x y", "1 2 -3 4", "999999999 1 1 1"}) {
        ProfilePutString("Settings", kCornerDialogPosKey, bad);
        dlg.Open();
        EXPECT_FALSE(dlg.place.has_value()) << bad;
    }
}

TEST_F(VertexEditTest, ANoInTheCornerDialogChangesNothing)
{
    VertexEditor().promptsDisabled = false;
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, false);
    Select(p, {1});
    int pendingSeen = -1;
    EXPECT_EQ(0, AddFilletsCommand([&](CEditPolyLineCornerDlg&) {
                  pendingSeen = VertexEditor().pending;
                  return false;
              }));
    EXPECT_EQ(VP_FILLET, pendingSeen);
    EXPECT_EQ(VP_NONE, VertexEditor().pending);
    EXPECT_EQ(0, GetUndoCount());
    EXPECT_EQ(3, Polys()[0]->GetOutline()->GetCount());

    // Yes takes the dialog's values and stores them.
    EXPECT_EQ(1, AddFilletsCommand([](CEditPolyLineCornerDlg& d) {
                  d.size = 10000;
                  return true;
              }));
    EXPECT_EQ(10000, ProfileGetInt("Settings", "Fillet Size", 0));
    EXPECT_EQ(TPt<int>(90000, 0), Polys()[0]->GetOutline()->GetCrn(1).Loc());
}

}  // namespace

namespace {

// ---- the command around the operations ---------------------------------------------------------

TEST_F(VertexEditTest, KeysWithoutASelectionWarnAndChangeNothing)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, false);
    (void)p;
    for (int key : {'d', 'F', 'h'}) {
        HeadlessUiPort().Clear();
        EXPECT_TRUE(RunVertexKey(key, {}));
        ASSERT_EQ(1u, Boxes().size());
        EXPECT_EQ(std::string("Warning: ") + kNoVerticesSelected, Boxes()[0]);
    }
    EXPECT_EQ(0, GetUndoCount());
    // The editor's letters are its own; others are left to the hot keys.
    for (int key : {'c', 'C', 'd', 'f', 'h', 'm', 'M'})
        EXPECT_NE(0, VertexPhaseKey(key)) << char(key);
    for (int key : {'x', 'U', '1'})
        EXPECT_EQ(0, VertexPhaseKey(key)) << char(key);
}

TEST_F(VertexEditTest, AWindowWithoutAnEditableItemWarns)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    VertexEditor().items.clear();
    VertexEditor().promptsDisabled = false;
    EXPECT_EQ(0, TakeVertexItems(L0(), {L0().GetLastItem()}));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::string("Warning: ") + kNoValidVertexItems, Boxes()[0]);
}

TEST_F(VertexEditTest, DeleteAsksFirstAndANoChangesNothing)
{
    VertexEditor().promptsDisabled = false;
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, false, false);
    Select(p, {1});
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_TRUE(RunVertexKey('D', {}));
    EXPECT_EQ(0, GetUndoCount());
    EXPECT_EQ(4, Polys()[0]->GetOutline()->GetCount());
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(RunVertexKey('D', {}));
    EXPECT_EQ(3, Polys()[0]->GetOutline()->GetCount());
}

TEST_F(VertexEditTest, RemoveSubPolysSkipsItemsDeletedSinceAndOpensNoFrameForNone)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    VertexEditor().subPolyCheck.push_back({L0().ID, p->GetStoreIndex()});
    ASSERT_TRUE(L0().DeleteItem(p, false, false, false));
    EXPECT_EQ(0, RemoveSubPolys());
    EXPECT_EQ(0, GetUndoCount());
    EXPECT_TRUE(VertexEditor().subPolyCheck.empty());
}

}  // namespace
