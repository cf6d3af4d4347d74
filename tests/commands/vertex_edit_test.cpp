// The vertex editor on a real layer table with undo: selection rules, fillets, chamfers and
// deleting corners of polygons and polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Options.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/VertexCopyMove.h"
#include "commands/edit/VertexEdit.h"
#include "commands/edit/VertexMarkers.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "platform/UiPort.h"

namespace {

// The editor's state is shared by the whole program, so each test starts and ends with a fresh
// one. Outlines go on layer 0 as stored items, and tests read the results back from the layer
// because the commands put a changed clone in the item's place.
class VertexEditTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        VertexEditor() = CVertexEditor();
        // Commands run without boxes or dialogs; a test about a warning or a question sets this to
        // false first.
        VertexEditor().promptsDisabled = true;
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
    }
    void TearDown() override
    {
        // The marker layers belong to the design that goes now.
        ClearVertexMarkers();
        // The entries name layers and slots of the design, so they are dropped before it goes.
        VertexEditor() = CVertexEditor();
        UndoTest::TearDown();
    }
    CLayer& L0() { return *Layer(0); }
    // Puts the outline on layer 0 and into the editor's items, and returns the layer's own item,
    // not the local one built here. Closing adds a corner that repeats the first, so four points
    // make five corners.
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
    // An entry names its corner by layer, slot, contour and index and holds no pointer, so it can
    // outlive the item. Contour 0 is the outline, 1 the first void.
    CSelectedVertex Entry(const CDbPoly* item, int corner, int contour = 0)
    {
        CSelectedVertex v;
        v.layerId = L0().ID;
        v.slot = item->GetStoreIndex();
        v.contour = contour;
        v.corner = corner;
        return v;
    }
    // Adds to the selection without clearing it, so two calls build up one selection.
    void Select(const CDbPoly* item, std::initializer_list<int> corners)
    {
        for (int c : corners)
            VertexEditor().selection.push_back(Entry(item, c));
    }
    // Collected anew at each call. A pointer taken before a command may name the item that was
    // replaced; copies come after their source.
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
    // The two flags are the Ctrl and the Shift key.
    SelectVerticesInRect(Around({0, 0}, 10), false, false);
    // Corner 0 and the closing corner 4 lie on the same point, and the window takes both.
    ASSERT_EQ(2u, VertexEditor().selection.size());
    EXPECT_EQ(0, VertexEditor().selection[0].corner);
    EXPECT_EQ(4, VertexEditor().selection[1].corner);
}

TEST_F(VertexEditTest, ACtrlWindowAddsOnTiesAndMoreNewRemovesWhenMoreAreSelected)
{
    // Seven corners on a line; a window over corners 0..5 finds 3 selected and 3 new, 0..6 four and three.
    CDbPoly* p = AddOutline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}}, false, false);
    Select(p, {0, 1, 2});
    // The window reaches to x = 55, so it holds corners 0 to 5: three selected and three new. The
    // tie adds, which makes six.
    SelectVerticesInRect(TRct<int>(0, -5, 55, 5), true, false);
    EXPECT_EQ(6u, VertexEditor().selection.size());

    // Select only adds, so the six entries of the first half have to go first.
    VertexEditor().selection.clear();
    Select(p, {0, 1, 2, 3});
    // Up to x = 65 there are four selected corners against three new ones, so those in the window
    // are taken out and nothing is left.
    SelectVerticesInRect(TRct<int>(0, -5, 65, 5), true, false);
    ASSERT_EQ(0u, VertexEditor().selection.size());
}

TEST_F(VertexEditTest, AdjacencyNeedsTheArcMidpointBetweenTwoSelectedEnds)
{
    CPolygon c;
    c.AddCrn({0, 0});
    // An arc takes a corner of its own between its two ends, holding the centre; the flags say
    // that it is an arc and which way it turns.
    c.AddCrn({50000, 0}, true, false);
    c.AddCrn({100000, 0});
    c.AddCrn({100000, 100000});
    CDbPoly poly(c);
    ASSERT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
    auto* item = static_cast<CDbPoly*>(L0().GetLastItem());
    // The two ends of the arc without the arc's own corner: the entries are not neighbours in the
    // contour.
    Select(item, {0, 2});
    EXPECT_FALSE(IsVertexAdjacent(VertexEditor().selection[0]));
    Select(item, {1});
    VertexEditor().selection[0].adjacent = -1;
    EXPECT_TRUE(IsVertexAdjacent(VertexEditor().selection[0]));
    // Asking about the first entry also marked the arc's entry, which sits third because it was
    // selected last.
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
    // With a size of 25400 a leg must be longer than 25410, so 25411 is the shortest that passes.
    // The turn must exceed the tolerance of 1000 thousandths: one degree is refused, one and a
    // half is taken.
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
        // Corner 1 is the one corner of this open outline with a leg on both sides. The last
        // argument is false for a fillet and true for a chamfer.
        EXPECT_EQ(k.ok, CornerQualifies(c, 1, 25400, 1000, false)) << k.what;
    }
}

// A chamfer's turn may equal the tolerance, not fall below it; each leg must be longer than the size.
TEST_F(VertexEditTest, ChamferPointsAtTheirLimits)
{
    struct Case {
        TPt<int> p, c, n;
        int size, tolerance;
        bool ok;
        const char* what;
    };
    // The path runs along x and then up y, a turn of 90000 thousandths. A leg as long as the size
    // would put the cut on the neighbouring corner, so it is refused.
    const Case cases[] = {
        {{0, 0}, {1000, 0}, {1000, 1000}, 500, 90000, true, "a turn equal to the tolerance"},
        {{0, 0}, {1000, 0}, {1000, 1000}, 500, 90001, false, "a turn one thousandth below it"},
        {{0, 0}, {1000, 0}, {1000, 1000}, 999, 1000, true, "legs one unit longer than the size"},
        {{0, 0}, {1000, 0}, {1000, 1000}, 1000, 1000, false, "first leg as long as the size"},
        {{0, 0}, {2000, 0}, {2000, 1000}, 1000, 1000, false, "second leg as long as the size"},
    };
    for (const Case& k : cases) {
        TPt<int> a, b;
        EXPECT_EQ(k.ok, ChamferPoints(k.p, k.c, k.n, k.size, k.tolerance, a, b)) << k.what;
        // Stepping 999 units from (1000, 0) back along the first leg gives (1, 0), and on along
        // the second gives (1000, 999). The points are looked at only where the corner is
        // accepted.
        if (k.ok && k.size == 999) {
            EXPECT_EQ(TPt<int>(1, 0), a);
            EXPECT_EQ(TPt<int>(1000, 999), b);
        }
    }
}

TEST_F(VertexEditTest, TurnIsTheShorterWayRound)
{
    // The plain difference is 359000; beyond half a circle the rest of the full 360000 is taken,
    // here 1000. The result therefore never exceeds 180000, and the order of the directions does
    // not matter.
    EXPECT_EQ(1000, TurnBetween(359500, 500));
    EXPECT_EQ(1000, TurnBetween(500, 359500));
    EXPECT_EQ(90000, TurnBetween(0, 270000));
    EXPECT_EQ(180000, TurnBetween(0, 180000));
}

// ---- fillet and chamfer commands ---------------------------------------------------------------

TEST_F(VertexEditTest, FilletingTheFirstCornerOfAClosedPolygonKeepsItClosed)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    // The first corner of a closed contour is stored twice, as corner 0 and as the closing one, so
    // its fillet has to change both ends of the list.
    Select(p, {0});
    ASSERT_EQ(1, AddFilletsCommand());
    ASSERT_EQ(1u, Polys().size());
    const CPolygon& c = *Polys()[0]->GetOutline();
    // The corner's two entries become the end points of the fillet, and the arc's centre and one
    // more point are added: 5 + 2. Corner 0 is now the fillet's end at (25400, 0), and the closing
    // corner repeats it.
    ASSERT_EQ(7, c.GetCount());
    EXPECT_EQ(c.GetCrn(0).Loc(), c.GetCrn(6).Loc());
    EXPECT_TRUE(c.GetCrn(5).IsArc());
    // An arc corner stores the centre, here 25400 in from both sides of the square.
    EXPECT_EQ(TPt<int>(25400, 25400), c.GetCrn(5).Loc());
    EXPECT_EQ(TPt<int>(25400, 0), c.GetCrn(0).Loc());
    EXPECT_EQ(TPt<int>(0, 25400), c.GetCrn(4).Loc());
    EXPECT_TRUE(Polys()[0]->IsRaster());
    EXPECT_EQ("Filleted one corner.", LogEntries().back().text);
    EXPECT_EQ("Add Fillets", GetUndoCaption(0));
    // The selection names the corner in the new item.
    ASSERT_FALSE(VertexEditor().selection.empty());
    // The command put a new item in a new slot, so the entries had to be moved along with it; with
    // the old slot the next key would find nothing.
    EXPECT_EQ(Polys()[0]->GetStoreIndex(), VertexEditor().selection[0].slot);
}

TEST_F(VertexEditTest, TwoCornersOfOneItemAreFilletedOnOneClone)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, false);
    Select(p, {1, 2});
    // The result is the number of corners filleted.
    ASSERT_EQ(2, AddFilletsCommand());
    ASSERT_EQ(1u, Polys().size());
    // Each fillet puts start, centre and end in place of one corner, so 5 becomes 7 and then 9.
    EXPECT_EQ(9, Polys()[0]->GetOutline()->GetCount());
    EXPECT_EQ("Filleted 2 corners.", LogEntries().back().text);
    // Both fillets share one frame, so a single undo brings the square back.
    EXPECT_EQ(1, GetUndoCount());
    UndoLast(false);
    ASSERT_EQ(1u, Polys().size());
    EXPECT_EQ(5, Polys()[0]->GetOutline()->GetCount());
}

TEST_F(VertexEditTest, NoEligibleCornerChangesNothingAndSaysSo)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {200000, 0}}, false, false);
    Select(p, {1});
    // Kept for the comparison below: the same slot afterwards shows that no clone was made.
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
    // The arc runs from corner 1 round this centre to (200000, 100000), so corner 1 has a line on
    // one side and an arc on the other.
    c.AddCrn({200000, 0}, true, true);
    c.AddCrn({200000, 100000});
    // A chamfer is a straight cut between two straight legs; the same corner may still be
    // filleted.
    EXPECT_FALSE(CornerQualifies(c, 1, 25400, 1000, true));
    EXPECT_TRUE(CornerQualifies(c, 1, 25400, 1000, false));
}

TEST_F(VertexEditTest, AChamferCutsASquareCornerAtTheSize)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, false);
    Select(p, {1});
    ASSERT_EQ(1, AddChamfersCommand());
    const CPolygon& c = *Polys()[0]->GetOutline();
    // A chamfer replaces the corner with two points, so the count grows by one: 3 + 1.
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
    // The size in use is the default and not the stored -5, which would have no corner to measure
    // from.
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
            // The slot is looked up again at each call, so an entry whose item is gone makes this
            // return false instead of giving a stale point.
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
    // The contour is closed in both cases and only the fill differs. A filled polygon left with
    // two distinct corners has no area and goes; an unfilled outline is still a line and stays.
    struct Case {
        bool filled;
        int polys;
    };
    for (const Case k : {Case{true, 0}, Case{false, 1}}) {
        VertexEditor() = CVertexEditor();
        // The fresh editor has lost the setting from SetUp, so it is made again.
        VertexEditor().promptsDisabled = true;
        for (CDbPoly* old : Polys())
            L0().DeleteItem(old, false, false, false);
        CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {50000, 80000}}, true, k.filled);
        Select(p, {1});
        DeleteVerticesCommand();
        ASSERT_EQ(static_cast<size_t>(k.polys), Polys().size()) << k.filled;
        if (k.polys) {
            const CPolygon& c = *Polys()[0]->GetOutline();
            // Four stored corners less one: the two that remain and the closing one, still equal
            // to the first.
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
    // Corner 4 repeats corner 0, so taking it away would leave the contour open.
    Select(p, {4});
    DeleteVerticesCommand();
    ASSERT_EQ(1u, Polys().size());
    const CPolygon& c = *Polys()[0]->GetOutline();
    ASSERT_EQ(4, c.GetCount());
    // The last corner left is (0, 100000), and corner 0 moves there from (0, 0), which closes the
    // contour again with four corners.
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
    // The item is not in the editor's items here: deleting works from the selection alone.
    Select(static_cast<CDbPoly*>(L0().GetLastItem()), {1});
    DeleteVerticesCommand();
    const CPolygon& c = *Polys()[0]->GetOutline();
    // With the centre gone its two ends are joined directly, so the three corners left are all
    // plain.
    ASSERT_EQ(3, c.GetCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(c.GetCrn(i).IsArc());
}

TEST_F(VertexEditTest, ADegenerateVoidGoesItsPolygonStays)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    // The contour belongs to the item, so it is filled in place, already on the layer.
    CPolygon* v = p->AddVoid();
    v->AddCrn({10000, 10000});
    v->AddCrn({20000, 10000});
    v->AddCrn({15000, 20000});
    v->Close(true);
    v->SetFlagBits(POLY_VOID, true);
    // Corner 1 of contour 1, the void. A triangle less one corner encloses nothing, so the void
    // goes while the outline keeps its five corners.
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
    // Mode 1 asks for a fillet and 0 for a chamfer, which changes the wording of the size warning.
    struct Case {
        int mode;
        const char* size;
        const char* tolerance;
        const char* warning;  // null: accepted
    };
    // A size that is no number counts as not above zero. The tolerance is held in thousandths of a
    // degree, so 0.0009 comes out as zero and is refused as well.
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
        // Open fills the text fields from the values given, so the typed texts have to be set
        // after it.
        dlg.Open();
        dlg.sizeText = k.size;
        dlg.toleranceText = k.tolerance;
        const bool ok = dlg.Accept({10, 20, 300, 200});
        EXPECT_EQ(k.warning == nullptr, ok) << k.size << " " << k.tolerance;
        if (k.warning) {
            ASSERT_EQ(1u, Boxes().size());
            EXPECT_EQ(k.warning, Boxes()[0]);
        } else {
            // 1.5 degrees in thousandths.
            EXPECT_EQ(1500, dlg.tolerance);
            EXPECT_EQ(25400, dlg.size);  // 0.01 inch
            EXPECT_EQ("10 20 300 200", ProfileGetString("Settings", kCornerDialogPosKey));
        }
    }
}

TEST_F(VertexEditTest, TheCornerDialogShowsItsModeAndReadsItsPlaceBounded)
{
    // Four numbers separated by blanks, the form Accept writes.
    ProfilePutString("Settings", kCornerDialogPosKey, "5 6 7 8");
    CEditPolyLineCornerDlg dlg(0, 25400, 1000);
    dlg.Open();
    EXPECT_EQ("Edit Polyline: Add Chamfer", dlg.title);
    EXPECT_EQ("Chamfer Size:", dlg.sizeLabel);
    EXPECT_EQ("Chamfer the selected vertices?", dlg.question);
    // The tolerance of 1000 thousandths shows as degrees with three decimals.
    EXPECT_EQ("1.000", dlg.toleranceText);
    ASSERT_TRUE(dlg.place.has_value());
    EXPECT_EQ(8, (*dlg.place)[3]);
    // An empty text, no numbers, a negative size and a position far out of range each count as no
    // stored place.
    for (const char* bad : {"", "x y", "1 2 -3 4", "999999999 1 1 1"}) {
        ProfilePutString("Settings", kCornerDialogPosKey, bad);
        // The same dialog is opened again, so the place read from the good text must be dropped,
        // not just left alone.
        dlg.Open();
        EXPECT_FALSE(dlg.place.has_value()) << bad;
    }
}

TEST_F(VertexEditTest, ANoInTheCornerDialogChangesNothing)
{
    // With prompts off the callback would not be asked at all.
    VertexEditor().promptsDisabled = false;
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, false);
    Select(p, {1});
    int pendingSeen = -1;
    // The callback stands in for the dialog: it may change the values, and its result is the
    // answer. The pending operation is set while it runs and taken back after a No.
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
    // The size of 10000 from the dialog puts the start of the fillet at 100000 - 10000 on the
    // first leg.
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
        // True means the key was taken. A warning still counts as handling it, so the letter does
        // not go on to the hot keys.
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
    // A flash has no corners to edit, so none is taken, and the count of zero comes with a single
    // warning.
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
    // The refused first press kept the selection, so the second press finds the same corner.
    EXPECT_TRUE(RunVertexKey('D', {}));
    EXPECT_EQ(3, Polys()[0]->GetOutline()->GetCount());
}

TEST_F(VertexEditTest, RemoveSubPolysSkipsItemsDeletedSinceAndOpensNoFrameForNone)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    VertexEditor().subPolyCheck.push_back({L0().ID, p->GetStoreIndex()});
    // The list names the item by its slot, and the item goes before the list is worked through.
    ASSERT_TRUE(L0().DeleteItem(p, false, false, false));
    EXPECT_EQ(0, RemoveSubPolys());
    EXPECT_EQ(0, GetUndoCount());
    // The list is used up even when it yields nothing, so an old entry cannot meet a later item in
    // the same slot.
    EXPECT_TRUE(VertexEditor().subPolyCheck.empty());
}

}  // namespace

namespace {

// ---- mill paths ----------------------------------------------------------------------------------

class VertexEditMillTest : public VertexEditTest {
protected:
    void SetUp() override
    {
        VertexEditTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the design goes first, then the rout functions it was used
        // with.
        VertexEditTest::TearDown();
        SetMillRouts(nullptr);
    }
    // Turns layer 1 into an NC layer on each use, so a test needs no set-up step of its own before
    // adding a mill path.
    CLayer& Nc()
    {
        Layer(1)->Type = LT_NC;
        return *Layer(1);
    }
    // A path of lines through the points, taken into the edit set.
    CDbMillPath* AddMill(std::initializer_list<TPt<int>> pts)
    {
        // At least two points are needed: the constructor takes the first line, and each further
        // point adds one line from the point before it.
        std::vector<TPt<int>> p(pts);
        CDbMillPath path(p[0], p[1], 3);
        for (size_t i = 2; i < p.size(); ++i)
            path.AddLine(p[i - 1], p[i], false);
        return Take(path);
    }
    // Adds the path to the NC layer and to the editor's items. The path passed in stays the
    // caller's; the pointer returned is the layer's item.
    CDbMillPath* Take(CDbMillPath& path)
    {
        EXPECT_TRUE(Nc().AddItem(&path, SLOT_INDEXED, false, false));
        auto* item = static_cast<CDbMillPath*>(Nc().GetLastItem());
        VertexEditor().items.push_back({Nc().ID, item->GetStoreIndex()});
        return item;
    }
    // The midpoint of an arc has no vertex of its own: it is named by the vertex the arc starts
    // from, with isArc set.
    CSelectedVertex MillEntry(const CDbItem* item, int vertex, int arc = 0)
    {
        CSelectedVertex v;
        v.layerId = Nc().ID;
        v.slot = item->GetStoreIndex();
        v.mill = 1;
        v.corner = vertex;
        v.isArc = static_cast<uint8_t>(arc);
        return v;
    }
    std::vector<CMillPath*> Paths()
    {
        std::vector<CMillPath*> out;
        // Items that are no mill path give null and are skipped.
        for (CDbItem* i : LiveItemsOf(Nc()))
            if (CMillPath* p = MillPathOf(i))
                out.push_back(p);
        return out;
    }
    // One digit per vertex, in path order: 0 and 1 start the path with a line or an arc, 2 and 3
    // go on with one, and 4 ends it. Four points joined by lines read "0224".
    static std::string Kinds(const CMillPath& p)
    {
        std::string s;
        for (int i = 0; i < p.GetVertexCount(); ++i)
            s += static_cast<char>('0' + p.GetVertex(i)->GetKind());
        return s;
    }
};

TEST_F(VertexEditMillTest, AWindowFindsAnArcVertexAndItsMidpointApart)
{
    // A half circle from (0,0) round (50000,0) to (100000,0), then a line up.
    auto path = std::make_unique<CDbMillPath>(TPt<int>(0, 0), TPt<int>(50000, 0), TPt<int>(100000, 0), true, 3);
    path->AddLine(TPt<int>(100000, 0), TPt<int>(100000, 100000), false);
    CDbMillPath* item = Take(*path);
    SelectVerticesInRect(Around({0, 0}, 10), false, false);
    ASSERT_EQ(1u, VertexEditor().selection.size());
    EXPECT_EQ(0, VertexEditor().selection[0].isArc);
    // Clockwise from (0,0) to (100000,0): the midpoint lies above the centre.
    SelectVerticesInRect(Around({50000, 50000}, 10), false, false);
    // A window without Ctrl or Shift adds to what is selected, so the vertex found first is still
    // there.
    ASSERT_EQ(2u, VertexEditor().selection.size());
    EXPECT_EQ(1, VertexEditor().selection[1].isArc);
    EXPECT_EQ(0, VertexEditor().selection[1].corner);
    TPt<int> at;
    ASSERT_TRUE(VertexLocation(VertexEditor().selection[1], at));
    // The radius is 50000, so the midpoint lies that far above the centre (50000, 0).
    EXPECT_EQ(TPt<int>(50000, 50000), at);

    // The arc vertex and the next vertex without the midpoint are not adjacent; with it they are.
    VertexEditor().selection = {MillEntry(item, 0), MillEntry(item, 1)};
    EXPECT_FALSE(IsVertexAdjacent(VertexEditor().selection[0]));
    VertexEditor().selection.push_back(MillEntry(item, 0, 1));
    EXPECT_TRUE(IsVertexAdjacent(VertexEditor().selection[0]));
    EXPECT_EQ(1, VertexEditor().selection[2].adjacent);
}

TEST_F(VertexEditMillTest, MillPathsWithBreakTabsAreRefused)
{
    CDbMillPath* plain = AddMill({{0, 0}, {100000, 0}, {100000, 100000}});
    CDbMillPath* tabbed = AddMill({{0, 200000}, {100000, 200000}, {100000, 300000}});
    MillPathOf(tabbed)->InsertAt(1, new CMPTab(TPt<int>(50000, 200000), 1));
    EXPECT_TRUE(IsVertexEditable(*plain, true));
    // Turned on only now, so that the second check can show its box; the plain path above is
    // accepted without one.
    VertexEditor().promptsDisabled = false;
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(IsVertexEditable(*tabbed, true));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::string("Warning: ") + kTabbedMillPath, Boxes()[0]);
    DropTabbedMillPaths();
    // Only the tabbed path leaves the items; the plain one keeps its place in them.
    ASSERT_EQ(1u, VertexEditor().items.size());
    EXPECT_EQ(plain->GetStoreIndex(), VertexEditor().items[0].slot);
    // A window of only tabbed paths leaves none and says so.
    VertexEditor().items.clear();
    HeadlessUiPort().Clear();
    EXPECT_EQ(0, TakeVertexItems(Nc(), {tabbed}));
    // One box for the whole window, with the general text and not the one about tabs.
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::string("Warning: ") + kNoValidVertexItems, Boxes()[0]);
}

TEST_F(VertexEditMillTest, FilletEligibilityOfMillVertices)
{
    CDbMillPath* open = AddMill({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}});
    const CMillPath& p = *MillPathOf(open);
    ASSERT_EQ("0224", Kinds(p));
    // An open path has no leg before its first vertex and none after its last, so neither end has
    // an angle to round.
    EXPECT_FALSE(MillCornerQualifies(p, 0, 25400, 1000, false)) << "first vertex of an open path";
    EXPECT_TRUE(MillCornerQualifies(p, 1, 25400, 1000, false));
    EXPECT_TRUE(MillCornerQualifies(p, 2, 25400, 1000, true));
    EXPECT_FALSE(MillCornerQualifies(p, 3, 25400, 1000, false)) << "extension vertex";
    // The last point repeats the first, so the last line serves as the leg before vertex 0. The
    // closing vertex is refused, or the same corner would count twice.
    CDbMillPath* closed = AddMill({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}});
    EXPECT_TRUE(MillCornerQualifies(*MillPathOf(closed), 0, 25400, 1000, false)) << "first vertex of a closed path";
    EXPECT_FALSE(MillCornerQualifies(*MillPathOf(closed), 4, 25400, 1000, false)) << "closing vertex";
}

TEST_F(VertexEditMillTest, FilletingMillVerticesInsertsTangentArcs)
{
    CDbMillPath* item = AddMill({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}});
    // The first vertex is included, whose fillet has to reach round the closing point of the path.
    VertexEditor().selection = {MillEntry(item, 0), MillEntry(item, 1)};
    ASSERT_EQ(2, AddFilletsCommand());
    EXPECT_EQ("Filleted 2 corners.", LogEntries().back().text);
    EXPECT_EQ("Add Fillets", GetUndoCaption(0));
    ASSERT_EQ(1u, Paths().size());
    const CMillPath& p = *Paths()[0];
    // S(arc) at the first corner moved to the end of its fillet; closing vertex follows it.
    ASSERT_EQ("0322234", Kinds(p));
    EXPECT_EQ(TPt<int>(25400, 0), p.GetVertex(0)->pt);
    EXPECT_EQ(TPt<int>(100000 - 25400, 0), p.GetVertex(1)->pt);
    // The arc starts at (74600, 0) and ends at (100000, 25400); its centre is 25400 from both
    // legs.
    EXPECT_EQ(TPt<int>(100000 - 25400, 25400), p.GetVertex(1)->GetCentre());
    EXPECT_EQ(TPt<int>(100000, 25400), p.GetVertex(2)->pt);
    // The second fillet lies at the end of the path: it starts at (0, 25400) and runs to the
    // closing vertex at (25400, 0).
    EXPECT_EQ(TPt<int>(0, 25400), p.GetVertex(5)->pt);
    EXPECT_EQ(TPt<int>(25400, 25400), p.GetVertex(5)->GetCentre());
    EXPECT_TRUE(p.IsClosed());
    // Both vertices and both new arcs (point and midpoint) stay selected.
    EXPECT_EQ(6u, VertexEditor().selection.size());
    UndoLast(false);
    ASSERT_EQ(1u, Paths().size());
    // One undo takes back both arcs, as they were made in one frame.
    EXPECT_EQ("02224", Kinds(*Paths()[0]));
}

TEST_F(VertexEditMillTest, ChamfersOfMillVerticesAndTheirRefusals)
{
    CDbMillPath* item = AddMill({{0, 0}, {100000, 0}, {100000, 100000}});
    VertexEditor().selection = {MillEntry(item, 1)};
    ASSERT_EQ(1, AddChamfersCommand());
    const CMillPath& p = *Paths()[0];
    // The vertex becomes two, joined by a line, so no arc digit appears.
    ASSERT_EQ("0224", Kinds(p));
    EXPECT_EQ(TPt<int>(100000 - 25400, 0), p.GetVertex(1)->pt);
    EXPECT_EQ(TPt<int>(100000, 25400), p.GetVertex(2)->pt);
    // Next to an arc: no chamfer, a fillet.
    auto arc = std::make_unique<CDbMillPath>(TPt<int>(0, 500000), TPt<int>(0, 400000), TPt<int>(0, 300000), true, 3);
    arc->AddLine(TPt<int>(0, 300000), TPt<int>(200000, 300000), false);
    // Vertex 1 of this path is where the half circle ends and the line begins.
    CDbMillPath* a = Take(*arc);
    EXPECT_FALSE(MillCornerQualifies(*MillPathOf(a), 1, 25400, 1000, true));
    EXPECT_TRUE(MillCornerQualifies(*MillPathOf(a), 1, 25400, 1000, false));
}

TEST_F(VertexEditMillTest, DeletingMillVertices)
{
    struct Case {
        std::vector<std::pair<int, int>> picked;  // vertex, midpoint
        const char* kinds;
        TPt<int> first;
        const char* what;
    };
    // The path starts as "0224". Taking out one vertex leaves three, and the start and end kinds
    // pass to whichever vertices are now first and last. With three gone a single vertex is left,
    // which makes no path.
    const Case cases[] = {
        {{{0, 0}}, "024", {100000, 0}, "the first vertex: the next one plunges"},
        {{{1, 0}}, "024", {0, 0}, "a middle vertex"},
        {{{3, 0}}, "024", {0, 0}, "the end: the vertex before ends the path"},
        {{{0, 0}, {1, 0}, {2, 0}}, "", {}, "too few left: the path goes"},
    };
    for (const Case& k : cases) {
        // The path of the previous case goes, so that Paths() holds just the one under test.
        for (CDbItem* old : LiveItemsOf(Nc()))
            Nc().DeleteItem(old, false, false, false);
        VertexEditor().items.clear();
        CDbMillPath* item = AddMill({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}});
        for (const auto& [v, arc] : k.picked)
            VertexEditor().selection.push_back(MillEntry(item, v, arc));
        DeleteVerticesCommand();
        EXPECT_TRUE(VertexEditor().selection.empty()) << k.what;
        // An empty text means that no path may be left, and there is then no first vertex to
        // compare.
        if (!*k.kinds) {
            EXPECT_TRUE(Paths().empty()) << k.what;
            continue;
        }
        ASSERT_EQ(1u, Paths().size()) << k.what;
        EXPECT_EQ(k.kinds, Kinds(*Paths()[0])) << k.what;
        EXPECT_EQ(k.first, Paths()[0]->GetVertex(0)->pt) << k.what;
    }
}

TEST_F(VertexEditMillTest, DeletingAMillArcMidpointMakesALine)
{
    auto path = std::make_unique<CDbMillPath>(TPt<int>(0, 0), TPt<int>(50000, 0), TPt<int>(100000, 0), true, 3);
    path->AddLine(TPt<int>(100000, 0), TPt<int>(100000, 100000), false);
    CDbMillPath* item = Take(*path);
    ASSERT_EQ("124", Kinds(*MillPathOf(item)));
    VertexEditor().selection = {MillEntry(item, 0, 1)};
    DeleteVerticesCommand();
    ASSERT_EQ(1u, Paths().size());
    // The start vertex changes from an arc start to a line start and keeps its place; only the
    // curve is gone.
    EXPECT_EQ("024", Kinds(*Paths()[0]));
    EXPECT_EQ(TPt<int>(0, 0), Paths()[0]->GetVertex(0)->pt);
}

// ---- range selection and the confirmation --------------------------------------------------------

TEST_F(VertexEditTest, AShiftPickFillsTowardsTheNearerSide)
{
    // Corners 0..6 of an open line, 1 and 5 selected; a Shift pick P finds B = 1 backward and
    // F = 5 forward and fills forward only when |BF| is not more than |BP|.
    struct Case {
        std::vector<TPt<int>> pts;
        int picked;
        size_t count;
        const char* what;
    };
    // Second case: B is at 10, F at 45 and P at 40. |BF| is 35 and |BP| is 30, so it fills
    // backward with 2 and 3. Third case: |BF| is 5 against 990, so it fills forward with 3 and 4.
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}}, 2, 3, "backward: picked next to B"},
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {45, 0}, {60, 0}}, 4, 3 + 2, "backward fills 2 and 3"},
        // F closer to B than P: forward from P to F.
        {{{0, 0}, {10, 0}, {1000, 0}, {500, 0}, {20, 0}, {15, 0}, {60, 0}}, 2, 3 + 2, "forward fills 3 and 4"},
    };
    for (const Case& k : cases) {
        for (CDbPoly* old : Polys())
            L0().DeleteItem(old, false, false, false);
        VertexEditor() = CVertexEditor();
        VertexEditor().promptsDisabled = true;
        CPolygon c;
        for (const TPt<int>& q : k.pts)
            c.AddCrn(q);
        c.SetFlagBits(POLY_RASTER, false);
        CDbPoly poly(c);
        ASSERT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
        auto* item = static_cast<CDbPoly*>(L0().GetLastItem());
        VertexEditor().items.push_back({L0().ID, item->GetStoreIndex()});
        Select(item, {1, 5});
        // The box is one unit to each side, so it holds the picked corner and no neighbour.
        SelectVerticesInRect(Around(k.pts[k.picked], 1), false, true);
        EXPECT_EQ(k.count, VertexEditor().selection.size()) << k.what;
    }
}

TEST_F(VertexEditTest, TheConfirmationAsksOnlyWithShiftOnceItsBoxIsTicked)
{
    VertexEditor().promptsDisabled = false;
    // The second value is the state of the check box when the answer is given.
    HeadlessUiPort().PushAnswer(IdYes, true);
    EXPECT_TRUE(ConfirmVertexEdit(kDeleteQuestion, false));
    ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
    // A copy, since the list of messages grows further down.
    const MessageRequest r = HeadlessUiPort().Messages()[0].request;
    EXPECT_EQ("Confirm...", r.caption);
    EXPECT_EQ(kDeleteQuestion, r.text);
    EXPECT_TRUE(r.showCheckBox);
    EXPECT_FALSE(r.checkState);
    ASSERT_EQ(2u, r.customButtons.size());
    EXPECT_EQ("Yes", r.customButtons[0]);
    EXPECT_EQ("No", r.customButtons[1]);
    EXPECT_TRUE(VertexEditor().confirmShiftOnly);
    // Ticked: no box without Shift; with Shift the box comes back, ticked, and a No stops.
    EXPECT_TRUE(ConfirmVertexEdit(kDeleteQuestion, false));
    EXPECT_EQ(1u, HeadlessUiPort().Messages().size());
    HeadlessUiPort().PushAnswer(IdNo, true);
    EXPECT_FALSE(ConfirmVertexEdit(kDeleteQuestion, true));
    ASSERT_EQ(2u, HeadlessUiPort().Messages().size());
    // The box opens with the tick it was left with, so the user can take it back.
    EXPECT_TRUE(HeadlessUiPort().Messages()[1].request.checkState);
    // A macro never asks.
    GetDesignEnv().MacroRunning = 1;
    // The macro takes precedence over Shift, which would otherwise bring the box up.
    EXPECT_TRUE(ConfirmVertexEdit(kDeleteQuestion, true));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(2u, HeadlessUiPort().Messages().size());
}

}  // namespace

namespace {

// ---- markers -------------------------------------------------------------------------------------

tagVIEWCOORDS& MarkerView()
{
    // Kept between calls, so a test can zoom simply by changing the fields.
    static tagVIEWCOORDS view;
    return view;
}
// Handed to the markers as their source for the view. It returns the current values at each call,
// so a changed scale is seen the next time they ask.
tagVIEWCOORDS CurrentMarkerView() { return MarkerView(); }

class VertexMarkerTest : public VertexEditMillTest {
protected:
    void SetUp() override
    {
        VertexEditMillTest::SetUp();
        // 1000 pixels over 10 inches: 10,000 database units a pixel.
        MarkerView() = tagVIEWCOORDS();
        MarkerView().right = 1000;
        MarkerView().bottom = 1000;
        MarkerView().scale = 1e-4;
        MarkerView().maxX = MarkerView().maxY = 10000000;
        GetEnvironment().PickBoxSize = 2;
        SetVertexMarkerView(CurrentMarkerView);
    }
    void TearDown() override
    {
        // The markers go while their view source is still set. The base clears them once more, so
        // clearing has to work with none there.
        ClearVertexMarkers();
        SetVertexMarkerView(nullptr);
        VertexEditMillTest::TearDown();
    }
    // The outlines of one marker set, or an empty list if its layer was never made. Crosses are
    // made of draws and do not appear here.
    static std::vector<const CPolygon*> Shapes(VertexMarkerSet set)
    {
        std::vector<const CPolygon*> out;
        if (CLayer* l = VertexMarkers(set).layer.get())
            for (CDbItem* i : LiveItemsOf(*l))
                if (auto* p = dynamic_cast<CDbPoly*>(i))
                    out.push_back(p->GetOutline());
        return out;
    }
};

TEST_F(VertexMarkerTest, ArcsShowACircleAtTheirMidpointAndNoUndoRecordIsLeft)
{
    CPolygon c;
    c.AddCrn({0, 0});
    c.AddCrn({50000, 0}, true, false);
    c.AddCrn({100000, 0});
    c.AddCrn({100000, 100000});
    c.SetFlagBits(POLY_RASTER, true);
    CDbPoly poly(c);
    ASSERT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
    VertexEditor().items.push_back({L0().ID, L0().GetLastItem()->GetStoreIndex()});
    auto path = std::make_unique<CDbMillPath>(TPt<int>(0, 0), TPt<int>(50000, 0), TPt<int>(100000, 0), true, 3);
    Take(*path);
    // Taken after the two items are added, so a later difference could come only from the markers.
    const int before = GetUndoCount();
    // Polygon: 3 squares and a circle; mill path: 2 squares and the arc's circle.
    ASSERT_EQ(7, ShowAllVertexMarkers());
    EXPECT_EQ(before, GetUndoCount());
    std::vector<const CPolygon*> shapes = Shapes(kAllVertexMarkers);
    ASSERT_EQ(7u, shapes.size());
    int circles = 0;
    for (const CPolygon* s : shapes) {
        // Squares and circles both have five corners, so the count does not tell them apart; an
        // arc at corner 1 does.
        ASSERT_EQ(5, s->GetCount());
        EXPECT_EQ(0, s->GetFlags() & POLY_RASTER) << "hollow";
        if (!s->GetCrn(1).IsArc())
            continue;
        ++circles;
        // The circle sits on the arc's midpoint, never on its centre (50000, 0).
        EXPECT_NE(TPt<int>(50000, 0), s->GetCrn(1).Loc());
    }
    EXPECT_EQ(2, circles);
    // The box round the origin takes the first corner of the polygon and the first vertex of the
    // mill path, one marker each.
    SelectVerticesInRect(TRct<int>(-10, -10, 10, 10), false, false);
    ASSERT_EQ(2, ShowSelectedVertexMarkers());
    for (const CPolygon* s : Shapes(kSelectedVertexMarkers))
        EXPECT_NE(0, s->GetFlags() & POLY_RASTER) << "filled";
    EXPECT_EQ(before, GetUndoCount());
}

TEST_F(VertexMarkerTest, TheClosingVertexNeverGetsACross)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    Select(p, {0, 4});
    // Set by hand: which vertices fail to qualify depends on the operation waiting.
    VertexEditor().pending = VP_COPY;
    ShowUnqualifiedMarkers();
    // One cross: two draws at the first corner.
    ASSERT_NE(nullptr, VertexMarkers(kUnqualifiedMarkers).layer);
    // Corners 0 and 4 are one point. A cross for each would give four draws.
    EXPECT_EQ(2, VertexMarkers(kUnqualifiedMarkers).Count());
}

TEST_F(VertexMarkerTest, MarkersKeepThePickBoxSizeWhenTheViewZoomsOut)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}}, false, true);
    (void)p;
    ShowAllVertexMarkers();
    // Measures the first marker again at each call, because a resize may have replaced the shapes;
    // -1 means there are none.
    auto width = [] {
        std::vector<const CPolygon*> s = Shapes(kAllVertexMarkers);
        return s.empty() ? -1 : s[0]->GetExtents().x2 - s[0]->GetExtents().x1;
    };
    // 2 pixels are 20,000 units, less than the 100,000 of a filled outline's marker.
    EXPECT_EQ(100000, width());
    // The same view size: nothing changes.
    EXPECT_FALSE(ResizeVertexMarkers(VertexMarkers(kAllVertexMarkers)));
    // Ten times further out: 2 pixels are 200,000 units.
    MarkerView().scale = 1e-5;
    MarkerView().maxX = MarkerView().maxY = 100000000;
    EXPECT_TRUE(ResizeVertexMarkers(VertexMarkers(kAllVertexMarkers)));
    // 2 pixels at 1e-5 pixels a unit are 200,000 units, now above the nominal 100,000.
    EXPECT_EQ(200000, width());
    // Back in: the nominal size again.
    MarkerView().scale = 1e-4;
    MarkerView().maxX = MarkerView().maxY = 10000000;
    EXPECT_TRUE(ResizeVertexMarkers(VertexMarkers(kAllVertexMarkers)));
    EXPECT_EQ(100000, width());
}

}  // namespace

namespace {

// ---- copy and move -------------------------------------------------------------------------------

TEST_F(VertexEditMillTest, CopyNeedsAdjacentVerticesAndARoundDcodeForARasterPolygon)
{
    VertexEditor().promptsDisabled = false;
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    // A single corner spans no segment, so there is nothing to copy.
    Select(p, {1});
    EXPECT_FALSE(StartVertexCopy());
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::string("Warning: ") + kOnlyAdjacentCopy, Boxes()[0]);

    Apertures().SetShape(11, ApShapeOblong, 2000, 1000, 0, -1);
    GetDesignEnv().CurrentDcode = 11;
    // Joins corner 1 in the selection, so adjacency is met and the refusal below can come only
    // from the D-code.
    Select(p, {2});
    HeadlessUiPort().Clear();
    EXPECT_FALSE(StartVertexCopy());
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::string("Warning: ") + kRasterCopyDcode, Boxes()[0]);
    EXPECT_EQ(VP_NONE, VertexEditor().pending);

    GetDesignEnv().CurrentDcode = 10;
    // D-code 10 is round, which the copy of a raster polygon's edge needs.
    ASSERT_TRUE(StartVertexCopy());
    EXPECT_EQ(VP_COPY, VertexEditor().pending);
    VertexEditor().promptsDisabled = true;
    // The first point is the reference and answers 1. The second is where it goes, and answers 2
    // once the copy is made.
    EXPECT_EQ(1, VertexPointEntry({0, 0}, false));
    EXPECT_EQ(2, VertexPointEntry({0, 500000}, false));
    EXPECT_EQ("Copy Vertices", GetUndoCaption(GetUndoCount() - 1));
    ASSERT_EQ(2u, Polys().size());
    const CDbPoly* copy = Polys()[1];
    // A part of a filled polygon comes out as an open, unfilled line drawn with the current
    // D-code.
    EXPECT_FALSE(copy->IsRaster());
    EXPECT_EQ(10, copy->GetDCode());
    ASSERT_EQ(2, copy->GetOutline()->GetCount());
    // The offset is the second point less the first, (0, 500000), added to corners 1 and 2.
    EXPECT_EQ(TPt<int>(100000, 500000), copy->GetOutline()->GetCrn(0).Loc());
    EXPECT_EQ(TPt<int>(100000, 600000), copy->GetOutline()->GetCrn(1).Loc());
    // The from point stays: another press, another copy.
    EXPECT_EQ(2, VertexPointEntry({0, 800000}, false));
    EXPECT_EQ(3u, Polys().size());
    // The selection still names the source corners.
    EXPECT_EQ(2u, VertexEditor().selection.size());
}

TEST_F(VertexEditMillTest, TwoRunsOnOneMillPathGiveTwoMillPaths)
{
    CDbMillPath* item = AddMill({{0, 0}, {100000, 0}, {200000, 0}, {300000, 0}, {400000, 0}});
    // Vertex 2 is left out, which splits the selection into the runs 0-1 and 3-4.
    VertexEditor().selection = {MillEntry(item, 0), MillEntry(item, 1), MillEntry(item, 3), MillEntry(item, 4)};
    EXPECT_GT(CopyVerticesCommand({0, 100000}), 0);
    std::vector<CMillPath*> paths = Paths();
    // The source and one new path for each run. Each copy is a single line, so its kinds are just
    // a start and an end.
    ASSERT_EQ(3u, paths.size());
    EXPECT_EQ("04", Kinds(*paths[1]));
    EXPECT_EQ(TPt<int>(0, 100000), paths[1]->GetVertex(0)->pt);
    EXPECT_EQ(TPt<int>(100000, 100000), paths[1]->GetVertex(1)->pt);
    EXPECT_EQ("04", Kinds(*paths[2]));
    EXPECT_EQ(TPt<int>(300000, 100000), paths[2]->GetVertex(0)->pt);
    EXPECT_EQ(static_cast<CDbMillPath*>(LiveItemsOf(Nc())[1])->GetTool(), item->GetTool());
}

TEST_F(VertexEditTest, CopyingAWhollySelectedFilledPolygonKeepsItAPolygonWithItsVoid)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true, true);
    CPolygon* v = p->AddVoid();
    for (const TPt<int>& q : {TPt<int>(10000, 10000), TPt<int>(20000, 10000), TPt<int>(20000, 20000)})
        v->AddCrn(q);
    v->Close(true);
    v->SetFlagBits(POLY_VOID, true);
    SelectVerticesInRect(TRct<int>(-10, -10, 100010, 100010), false, false);
    // Five corners of the outline and four of the void, closing corners included.
    ASSERT_EQ(9u, VertexEditor().selection.size());
    EXPECT_EQ(1, CopyVerticesCommand({200000, 0}));
    ASSERT_EQ(2u, Polys().size());
    const CDbPoly* copy = Polys()[1];
    // With every corner selected the copy stays a filled polygon, whereas part of one becomes an
    // open line.
    EXPECT_TRUE(copy->IsRaster());
    EXPECT_EQ(1, copy->GetVoidCount());
    EXPECT_EQ(TPt<int>(200000, 0), copy->GetOutline()->GetCrn(0).Loc());
}

TEST_F(VertexEditTest, MovingAnArcMidpointAloneBendsTheArcThroughTheInsertionPoint)
{
    CPolygon c;
    c.AddCrn({0, 0});
    c.AddCrn({50000, 0}, true, true);
    c.AddCrn({100000, 0});
    c.AddCrn({100000, 100000});
    c.SetFlagBits(POLY_RASTER, false);
    CDbPoly poly(c);
    ASSERT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
    auto* item = static_cast<CDbPoly*>(L0().GetLastItem());
    VertexEditor().items.push_back({L0().ID, item->GetStoreIndex()});
    CSelectedVertex mid = Entry(item, 1);
    // Marks the entry as the arc's midpoint, which is a point on the curve; the corner itself
    // stores the centre.
    mid.isArc = 1;
    VertexEditor().selection = {mid};
    ASSERT_TRUE(StartVertexMove());
    // One vertex: the move starts from it.
    EXPECT_TRUE(VertexEditor().fromSet);
    TPt<int> was;
    ASSERT_TRUE(VertexLocation(mid, was));
    // The start point is already known, so the next point entered is the destination and answers 2
    // at once.
    EXPECT_EQ(was, VertexEditor().from);
    // The ends stay 100000 apart and the height becomes 20000, so the radius is (50000² + 20000²)
    // / 40000 = 72500 and the centre moves to (50000, -52500).
    EXPECT_EQ(2, VertexPointEntry({50000, 20000}, false));
    EXPECT_EQ("Move Vertices", GetUndoCaption(GetUndoCount() - 1));
    ASSERT_EQ(1u, Polys().size());
    const CPolygon& m = *Polys()[0]->GetOutline();
    ASSERT_EQ(4, m.GetCount());
    EXPECT_EQ(TPt<int>(0, 0), m.GetCrn(0).Loc());
    EXPECT_EQ(TPt<int>(100000, 0), m.GetCrn(2).Loc());
    // Worked out again from the stored centre. Centres are whole units, so the midpoint may be off
    // by a unit or two.
    const TPt<int> through = ArcMidPoint(m.GetCrn(0).Loc(), m.GetCrn(1).Loc(), m.GetCrn(2).Loc(), m.GetCrn(1).IsCW());
    EXPECT_NEAR(50000, through.x, 2);
    EXPECT_NEAR(20000, through.y, 2);
    // The move is still pending after the point is entered, so its preview is ended here.
    EndVertexPreview();
}

TEST_F(VertexEditTest, MovingTwoCornersAsksForAFromPointAndKeepsTheirNeighbours)
{
    CDbPoly* p = AddOutline({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, false, false);
    Select(p, {1, 2});
    ASSERT_TRUE(StartVertexMove());
    // With two corners there is no single point to start from, so the user is asked for one.
    EXPECT_FALSE(VertexEditor().fromSet);
    EXPECT_EQ(1, VertexPointEntry({0, 0}, false));
    EXPECT_EQ(2, VertexPointEntry({10000, 0}, false));
    const CPolygon& m = *Polys()[0]->GetOutline();
    EXPECT_EQ(TPt<int>(0, 0), m.GetCrn(0).Loc());
    // Only the selected corners shift by 10000; the lines to corners 0 and 3 stretch to follow.
    EXPECT_EQ(TPt<int>(110000, 0), m.GetCrn(1).Loc());
    EXPECT_EQ(TPt<int>(110000, 100000), m.GetCrn(2).Loc());
    EXPECT_EQ(TPt<int>(0, 100000), m.GetCrn(3).Loc());
    // The insertion point becomes the next from point; Esc then leaves move.
    EXPECT_EQ(TPt<int>(10000, 0), VertexEditor().from);
    // Cancelling goes back one step at a time: first the from point, then the move itself.
    CancelVertexPending();
    EXPECT_EQ(VP_MOVE, VertexEditor().pending);
    EXPECT_FALSE(VertexEditor().fromSet);
    CancelVertexPending();
    EXPECT_EQ(VP_NONE, VertexEditor().pending);
}

TEST_F(VertexEditMillTest, MovingAMillVertexBetweenLinesAndRefittingAnArc)
{
    auto path = std::make_unique<CDbMillPath>(TPt<int>(0, 0), TPt<int>(50000, 0), TPt<int>(100000, 0), true, 3);
    path->AddLine(TPt<int>(100000, 0), TPt<int>(100000, 100000), false);
    CDbMillPath* item = Take(*path);
    // The arc's end point alone: the arc keeps its start and is laid anew to the moved end, so
    // both ends stay on its circle.
    VertexEditor().selection = {MillEntry(item, 1)};
    // The shift is the first point less the second, so the end goes from (100000, 0) to (100000,
    // 10000).
    ASSERT_TRUE(MoveVertices({0, 10000}, {0, 0}));
    const CMillPath& p = *Paths()[0];
    EXPECT_EQ(TPt<int>(100000, 10000), p.GetVertex(1)->pt);
    EXPECT_EQ(TPt<int>(0, 0), p.GetVertex(0)->pt);
    const TPt<int> c = p.GetVertex(0)->GetCentre();
    EXPECT_NEAR(PointDistance(c, p.GetVertex(0)->pt), PointDistance(c, p.GetVertex(1)->pt), 2);
    // The old centre is 50000 from the start but about 50990 from the moved end, so it cannot
    // serve both.
    EXPECT_NE(TPt<int>(50000, 0), c);
}

}  // namespace
