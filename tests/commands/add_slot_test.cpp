// Add Slot: the mouth on an edge, the slot's polyline and its mirror, the dialog's checks and the
// insertion into polygons, polylines and mill paths with undo.
#include <gtest/gtest.h>

#include <memory>

#include "UndoFixture.h"
#include "appsvc/Options.h"
#include "commands/edit/AddSlot.h"
#include "commands/edit/EditRun.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

// Checks the slot in stages: find the mouth on an edge, build the polyline, mirror it to the
// cursor, then insert it into an item on the layer. The early stages work on plain geometry, and
// only the insertion tests touch layers and undo.
class AddSlotTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
    }
    void TearDown() override
    {
        UndoTest::TearDown();
        // Cleared after the base class has torn down, so the mill path functions are still
        // registered while the fixture's own data goes away.
        SetMillRouts(nullptr);
    }
    static tagSLOTSETTINGS Slot(int w, int d, int r, bool round)
    {
        tagSLOTSETTINGS s;
        s.width = w;
        s.depth = d;
        s.radius = r;
        s.round = round;
        return s;
    }
    // The side is 1000000, starting at the origin and running along y = 0 first. Closing appends a
    // fifth corner on the first, and only the closed form is filled. This difference decides
    // between a polygon slot and a polyline slot.
    CDbItem* AddSquare(bool closed)
    {
        CPolygon p;
        for (const TPt<int>& q : {TPt<int>(0, 0), TPt<int>(1000000, 0), TPt<int>(1000000, 1000000), TPt<int>(0, 1000000)})
            p.AddCrn(q);
        if (closed)
            p.Close(true);
        p.SetFlagBits(POLY_RASTER, closed);
        CDbPoly poly(p);
        EXPECT_TRUE(Layer(0)->AddItem(&poly, SLOT_INDEXED, false, false));
        return Layer(0)->GetLastItem();
    }
};

TEST_F(AddSlotTest, TheBottomIsAHalfCircleUpToTwoUnitsOverTwiceTheRadius)
{
    tagSLOTMOUTH mouth;
    struct Case {
        int width;
        int corners;
    };
    // Twice the radius is 200000. A width up to 2 units over it gives one half circle: m1, side
    // end, centre, side end, m2. At 3 units over, two quarter circles with a flat bottom between
    // them make 8 corners.
    for (const Case& k : {Case{200000, 5}, Case{200002, 5}, Case{200003, 8}}) {
        ASSERT_TRUE(SlotMouthOnLine({0, 0}, {1000000, 0}, {500000, 0}, k.width, mouth));
        const CPolygon c = BuildSlotPolyline(mouth, Slot(k.width, 300000, 100000, true));
        EXPECT_EQ(k.corners, c.GetCount()) << k.width;
        EXPECT_EQ(mouth.m1, c.GetCrn(0).Loc());
        EXPECT_EQ(mouth.m2, c.GetCrn(c.GetCount() - 1).Loc());
        // The sides run straight down to depth D - R; the bottom lies at depth D.
        EXPECT_EQ(TPt<int>(mouth.m1.x, 200000), c.GetCrn(1).Loc()) << k.width;
        if (k.corners == 8) {
            // Corners 3 and 4 are the ends of the flat bottom, only 3 units long here. The arc
            // centres lie next to them at 2 and 5.
            EXPECT_EQ(300000, c.GetCrn(3).Loc().y);
            EXPECT_EQ(300000, c.GetCrn(4).Loc().y);
        }
    }
    // Square corners: m1, B1, B2, m2 at depth D; Round Corners with radius 0 is square too.
    for (const tagSLOTSETTINGS& s : {Slot(200000, 300000, 100000, false), Slot(200000, 300000, 0, true)}) {
        // The mouth is still the one from the last width above, 200003 wide. That does no harm, as
        // only the count, the depth and the missing arcs are checked.
        const CPolygon c = BuildSlotPolyline(mouth, s);
        ASSERT_EQ(4, c.GetCount());
        EXPECT_EQ(300000, c.GetCrn(1).Loc().y);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(c.GetCrn(i).IsArc());
    }
}

TEST_F(AddSlotTest, TheMouthSnapsToACornerWithinNineUnitsAndShortEdgesAreRefused)
{
    tagSLOTMOUTH m;
    // Half the width is 100000, so a click at x puts the start of the mouth at x - 100000. For
    // 100009 that is 9 units from the corner and snaps to it; for 100010 it stays where it is.
    const int w = 200000;
    struct Case {
        int x;
        bool ok;
        bool onCorner;
        const char* what;
    };
    const Case cases[] = {
        {100000, true, true, "W/2 from the start"},
        {100009, true, true, "9 units off"},
        {100010, true, false, "10 units off"},
        {99991, true, true, "9 units short"},
        {99990, true, false, "W/2 - 10"},
        {99989, false, false, "under W/2 - 10"},
    };
    for (const Case& k : cases) {
        const bool ok = SlotMouthOnLine({0, 0}, {1000000, 0}, {k.x, 0}, w, m);
        EXPECT_EQ(k.ok, ok) << k.what;
        if (ok) {
            // The mouth is looked at only after success, since a refused edge gives no mouth to
            // rely on.
            EXPECT_EQ(k.onCorner, m.m1 == TPt<int>(0, 0)) << k.what;
        }
    }
}

TEST_F(AddSlotTest, TheCursorAcrossTheEdgeMirrorsTheSlot)
{
    tagSLOTMOUTH m;
    ASSERT_TRUE(SlotMouthOnLine({0, 0}, {1000000, 0}, {500000, 0}, 200003, m));
    CPolygon c = BuildSlotPolyline(m, Slot(200003, 300000, 100000, true));
    const bool cw = c.GetCrn(2).IsCW();
    // The side on which the slot was built is read from its first corner, so the test does not
    // depend on the edge's direction. A cursor on that side must leave the slot alone and return
    // false.
    const int side = c.GetCrn(1).Loc().y > 0 ? 1 : -1;
    EXPECT_FALSE(FlipSlotToCursor(c, {500000, side * 50000}, 100000));
    ASSERT_TRUE(FlipSlotToCursor(c, {500000, -side * 50000}, 100000));
    EXPECT_EQ(-side * 200000, c.GetCrn(1).Loc().y);
    EXPECT_EQ(-side * 300000, c.GetCrn(3).Loc().y);
    EXPECT_EQ(-side * 300000, c.GetCrn(4).Loc().y);
    // Mirroring has to reverse the arcs as well, or the rounded corners would bulge the wrong way.
    // The two mouth points lie on the mirror axis and do not move.
    EXPECT_NE(cw, c.GetCrn(2).IsCW());
    EXPECT_EQ(m.m1, c.GetCrn(0).Loc());
    EXPECT_EQ(m.m2, c.GetCrn(7).Loc());
}

TEST_F(AddSlotTest, TheDialogChecksInOrder)
{
    struct Case {
        const char *w, *d, *r;
        bool round;
        const char* warning;
    };
    // Each refused row passes the checks before its own, so its warning shows the order. A
    // negative radius is refused even without round corners. The last row is the limit: 0.4 is
    // exactly twice 0.2 and is accepted.
    const Case cases[] = {
        {"0", "1", "0", false, "Slot width must be greater than zero."},
        {"1", "-1", "0", false, "Slot depth must be greater than zero."},
        {"1", "1", "-0.1", false, "Slot corner radius must be zero or greater."},
        {"1", "0.1", "0.2", true, "Slot depth must be greater than corner radius."},
        {"0.3", "1", "0.2", true, "Slot width must be at least twice the corner radius."},
        {"0.4", "1", "0.2", true, nullptr},
    };
    for (const Case& k : cases) {
        HeadlessUiPort().Clear();
        CEditPolyLineAddSlotDlg dlg;
        dlg.Open();
        dlg.widthText = k.w;
        dlg.depthText = k.d;
        dlg.radiusText = k.r;
        dlg.round = k.round;
        EXPECT_EQ(k.warning == nullptr, dlg.Accept({1, 2, 3, 4})) << k.w;
        if (k.warning) {
            // Exactly one box, so the checks stop at the first failure.
            ASSERT_EQ(1u, Boxes().size());
            EXPECT_EQ(std::string("Warning: ") + k.warning, Boxes()[0]);
        }
    }
    EXPECT_EQ("1 2 3 4", ProfileGetString("Settings", kSlotDialogPosKey));
    // Read back after the loop, whose last row is the accepted one with round corners.
    EXPECT_TRUE(ReadSlotSettings().round);
    // A stored size of 0 or less takes the default.
    ProfilePutInt("Settings", "Slot Width", 0);
    ProfilePutInt("Settings", "Slot Depth", -3);
    EXPECT_EQ(1270000, ReadSlotSettings().width);
    EXPECT_EQ(1905000, ReadSlotSettings().depth);
}

TEST_F(AddSlotTest, SlotsGoIntoPolygonsPolylinesAndMillPathsInOneFrameEach)
{
    const tagSLOTSETTINGS s = Slot(200000, 300000, 0, false);
    struct Case {
        bool closed;
        const char* caption;
        int corners;
    };
    for (const Case& k : {Case{true, "Add Polygon Slot", 9}, Case{false, "Add Polyline Slot", 8}}) {
        CDbItem* item = AddSquare(k.closed);
        TPt<int> picked;
        tagSLOTMOUTH mouth;
        // The click is 10 units off the edge, and picked is the nearest point on it. The mouth
        // reaches 100000 to each side, from x = 400000 to 600000.
        ASSERT_TRUE(SlotMouthOnItem(*item, {500000, 10}, s, picked, mouth));
        EXPECT_EQ(TPt<int>(500000, 0), picked);
        CPolygon slot = BuildSlotPolyline(mouth, s);
        // The result is ignored, because the slot may already lie on the cursor's side.
        FlipSlotToCursor(slot, {500000, 100000}, 0);
        ASSERT_TRUE(ApplySlot(*Layer(0), *item, picked, slot, s));
        EXPECT_EQ(k.caption, GetUndoCaption(GetUndoCount() - 1));
        // The outline is taken from the layer's last item and not from the pointer used before the
        // edit.
        CDbPoly* now = static_cast<CDbPoly*>(Layer(0)->GetLastItem());
        const CPolygon& c = *now->GetOutline();
        // The slot adds its four corners to the five of the closed square or the four of the open
        // one. They go in after corner 0, so the old corner 1 is now number 5.
        ASSERT_EQ(k.corners, c.GetCount());
        EXPECT_EQ(TPt<int>(400000, 0), c.GetCrn(1).Loc());
        EXPECT_EQ(TPt<int>(400000, 300000), c.GetCrn(2).Loc());
        EXPECT_EQ(TPt<int>(600000, 300000), c.GetCrn(3).Loc());
        EXPECT_EQ(TPt<int>(600000, 0), c.GetCrn(4).Loc());
        EXPECT_EQ(TPt<int>(1000000, 0), c.GetCrn(5).Loc());
        // Removed so that the next case starts without the edited square.
        Layer(0)->DeleteItem(now, false, false, false);
    }
    Layer(1)->Type = LT_NC;
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(1000000, 0), 3);
    ASSERT_TRUE(Layer(1)->AddItem(&path, SLOT_INDEXED, false, false));
    CDbItem* mill = Layer(1)->GetLastItem();
    TPt<int> picked;
    tagSLOTMOUTH mouth;
    ASSERT_TRUE(SlotMouthOnItem(*mill, {500000, 10}, s, picked, mouth));
    // No mirroring here: the vertices checked below lie on the original line, whichever side the
    // slot is on.
    const CPolygon slot = BuildSlotPolyline(mouth, s);
    ASSERT_TRUE(ApplySlot(*Layer(1), *mill, picked, slot, s));
    EXPECT_EQ("Add Mill Path Slot", GetUndoCaption(GetUndoCount() - 1));
    const CMillPath* p = MillPathOf(Layer(1)->GetLastItem());
    ASSERT_NE(nullptr, p);
    // Two vertices of the path and four of the slot. The path's end moves from index 1 to 5.
    ASSERT_EQ(6, p->GetVertexCount());
    EXPECT_EQ(TPt<int>(400000, 0), p->GetVertex(1)->pt);
    EXPECT_EQ(TPt<int>(1000000, 0), p->GetVertex(5)->pt);
    EXPECT_EQ(MP_EXT, p->GetVertex(5)->GetKind());
}

TEST_F(AddSlotTest, ASlotOnAnArcEdgeKeepsBothPartsOfTheArc)
{
    // A half circle of radius 1,000,000 from (-1e6, 0) over the top to (1e6, 0), closed by a line.
    CPolygon p;
    p.AddCrn({-1000000, 0});
    // The middle corner is the arc's centre, with the arc and clockwise flags set.
    p.AddCrn({0, 0}, true, true);
    p.AddCrn({1000000, 0});
    p.Close(true);
    p.SetFlagBits(POLY_RASTER, true);
    CDbPoly poly(p);
    ASSERT_TRUE(Layer(0)->AddItem(&poly, SLOT_INDEXED, false, false));
    CDbItem* item = Layer(0)->GetLastItem();
    const tagSLOTSETTINGS s = Slot(200000, 300000, 0, false);
    TPt<int> picked;
    tagSLOTMOUTH mouth;
    ASSERT_TRUE(SlotMouthOnItem(*item, {0, 1000000}, s, picked, mouth));
    CPolygon slot = BuildSlotPolyline(mouth, s);
    // The cursor is 100000 inside the curve, which turns the slot towards the centre.
    FlipSlotToCursor(slot, {0, 900000}, 0);
    ASSERT_TRUE(ApplySlot(*Layer(0), *item, picked, slot, s));
    const CPolygon& c = *static_cast<CDbPoly*>(Layer(0)->GetLastItem())->GetOutline();
    // -1e6, centre, m1, B1, B2, m2, centre, 1e6, closing.
    ASSERT_EQ(9, c.GetCount());
    EXPECT_TRUE(c.GetCrn(1).IsArc());
    // The slot splits the arc in two, and each part needs its own centre corner. Both are the
    // origin, so the remaining curve keeps its shape.
    EXPECT_TRUE(c.GetCrn(6).IsArc());
    EXPECT_EQ(TPt<int>(0, 0), c.GetCrn(6).Loc());
    EXPECT_LT(c.GetCrn(3).Loc().y, c.GetCrn(2).Loc().y) << "the slot goes inwards";
}

}  // namespace
