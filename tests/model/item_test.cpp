/*
 * Exercises what flashes, draws, arcs and polygons have in common as layout items: unique ids,
 * property lists, equality, flags, hit tests, snapping and transforms. Tests build items on the
 * stack and either query them directly or pass them to design.Add, then check the stored item it
 * returns. Some answers also depend on state outside the item, namely the comparison mask, the
 * view's draw limits and the registered polygon engine, so a test sets these just before the call
 * that reads them.
 */
#include <gtest/gtest.h>

#include "FakeDesign.h"
#include "apertures/Aperture.h"
#include "core/Transform.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/ViewState.h"

namespace {

class ItemTest : public CFakeDesignTest {
protected:
    ItemTest() : CFakeDesignTest(2) {}
    void SetUp() override
    {
        // The base set-up runs first, so the aperture goes into the design as that set-up leaves
        // it.
        CFakeDesignTest::SetUp();
        // Size 1000 means a stroke reaches 500 to either side of its centre line; the slanted draw
        // test counts on this.
        design.apertures.SetShape(10, ApShapeRound, 1000, 0, 0, 0);
    }
};

TEST_F(ItemTest, FreshItemIsNotStored)
{
    CDbFlash f(TPt<int>(1, 2), 10);
    EXPECT_EQ(f.GetStoreIndex(), -4097);
    // The constant is checked against the literal as well, so changing its value fails here even
    // if items follow it.
    EXPECT_EQ(kNotStoredIndex, -4097);
    EXPECT_FALSE(f.IsStored());
    EXPECT_EQ(f.GetLayerNumber(), 0);
    EXPECT_EQ(f.GetNet(), 0u);
    EXPECT_EQ(f.GetPropertyList(), nullptr);
}

TEST_F(ItemTest, CopyHasNoUidAndDrawsNewOneOnRequest)
{
    CDbFlash f(TPt<int>(0, 0), 10);
    uint32_t id = f.GetUniqueId();
    // The first id drawn is 1001. The copy gets 1002 further down, which shows that asking f again
    // used up no id.
    EXPECT_EQ(id, 1001u);
    EXPECT_EQ(f.GetUniqueId(), id);  // kept once given
    f.SetUserData(StringId("user text"));
    f.EnsurePropertyList()->SetInteger(StringId("Count"), 5);

    CDbFlash copy(f);
    ASSERT_NE(copy.GetPropertyList(), nullptr);
    // A copy takes over the list but not the uid entry; otherwise two items would answer with the
    // same id.
    EXPECT_EQ(copy.GetPropertyList()->Find(UidPropName()), nullptr);
    EXPECT_EQ(StringPtr(copy.GetUserData()), std::string("user text"));  // $$UD survives
    ASSERT_NE(copy.GetPropertyList()->Find(StringId("Count")), nullptr);
    EXPECT_EQ(copy.GetPropertyList()->Find(StringId("Count"))->GetInteger(), 5);
    EXPECT_EQ(copy.GetUniqueId(), 1002u);
    EXPECT_EQ(f.GetUniqueId(), id);
}

TEST_F(ItemTest, StoredItemKeepsUidAndUserData)
{
    CDbFlash f(TPt<int>(5, 5), 10);
    f.SetUserData(StringId("ud"));
    uint32_t id = f.GetUniqueId();
    CDbItem* stored = design.Add(0, f);
    ASSERT_NE(stored, nullptr);
    // Storing differs from copying: the stored item carries on the identity of f, so the id must
    // not change.
    EXPECT_EQ(stored->GetUniqueId(), id);
    EXPECT_EQ(StringPtr(stored->GetUserData()), std::string("ud"));
    EXPECT_EQ(stored->GetStoreSlot(), design.Store(0).SlotAt(0));
}

TEST_F(ItemTest, UserDataWithoutPropertiesCreatesNoList)
{
    CDbFlash f(TPt<int>(0, 0), 10);
    EXPECT_EQ(f.GetUserData(), 0u);
    // Writing 0 to an item without a list must do nothing, as no list already reads as 0.
    f.SetUserData(0);
    EXPECT_EQ(f.GetPropertyList(), nullptr);
    f.SetUserData(StringId("x"));
    f.SetUserData(0);  // with a list, 0 is stored as such
    ASSERT_NE(f.GetPropertyList(), nullptr);
    EXPECT_EQ(f.GetUserData(), 0u);
}

TEST_F(ItemTest, EqualityUsesComparisonMask)
{
    CDbFlash a(TPt<int>(1, 1), 10), b(TPt<int>(1, 1), 10);
    a.SetFlags(0x10000);
    b.SetFlags(0x20000);
    EXPECT_TRUE(a.IsEqual(b));  // bits above 0xFFFF do not count
    b.SetFlags(0x1);
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_TRUE(a.IsNotEqual(b));
    // With mask 0 the low bits no longer count, so the 0x1 that made the items differ above is
    // ignored.
    SetItemCompareMask(0);
    EXPECT_TRUE(a.IsEqual(b));
    b.SetFlags(0x80);  // polarity still counts
    EXPECT_FALSE(a.IsEqual(b));
}

TEST_F(ItemTest, EqualityNeedsSameLayerAndOwner)
{
    CDbFlash a(TPt<int>(1, 1), 10), b(TPt<int>(1, 1), 10);
    b.SetLayerNumber(1);
    EXPECT_FALSE(a.IsEqual(b));
    b.SetLayerNumber(0);
    // The design's address only serves as an owner value different from that of a; it is meant for
    // comparing, not for use as a table.
    b.SetOwner(reinterpret_cast<CLayerTable*>(&design));
    EXPECT_FALSE(a.IsEqual(b));
}

TEST_F(ItemTest, RecordConstructorRebuildsLinkedFlags)
{
    tagITEMBASEREC rec;
    // The link field decides how flags are formed. When it is false, flags2 is taken as it stands,
    // 0x4000 | 0x5 = 0x4005, and flags1 plays no part; when it is true, the result is the set of
    // named bits expected below.
    rec.flags1 = 0x20 | 0x100 | 0x200;
    rec.flags2 = 0x4000 | 0x5;
    rec.net = 42;
    rec.userData = StringId("from file");
    rec.link = true;
    CDbFlash f(rec, 10, TPt<int>(3, 4));
    EXPECT_EQ(f.GetFlags(), IF_CLEAR | IF_DIMENSION_ANCHOR | IF_DIMENSION_GRAPHIC | IF_RECORD_1000);
    EXPECT_EQ(f.GetNet(), 42u);
    EXPECT_EQ(StringPtr(f.GetUserData()), std::string("from file"));

    rec.link = false;
    CDbFlash g(rec, 10, TPt<int>(3, 4));
    EXPECT_EQ(g.GetFlags(), 0x4005u);
}

TEST_F(ItemTest, PickTestOfOrthogonalDrawIsExtents)
{
    // The extents of a horizontal draw have no height, so y = 1 already misses although the stroke
    // is 1000 wide.
    CDbDraw d(TPt<int>(0, 0), TPt<int>(1000, 0), 10);
    EXPECT_TRUE(d.HitTest(TPt<int>(500, 0)));
    EXPECT_FALSE(d.HitTest(TPt<int>(500, 1)));  // extents without true size are the centre line
}

TEST_F(ItemTest, PickTestOfSlantedDrawUsesWidenedOutline)
{
    // A pick hits within 500 of the 45-degree line. At x = 5000, y = 5300 is off by 300 / sqrt(2)
    // = 212 and hits; y = 6000 is off by 1000 / sqrt(2) = 707 and misses.
    CDbDraw d(TPt<int>(0, 0), TPt<int>(10000, 10000), 10);  // width 1000
    EXPECT_TRUE(d.HitTest(TPt<int>(5000, 5000)));
    EXPECT_TRUE(d.HitTest(TPt<int>(5000, 5300)));  // 212 from the centre line
    EXPECT_FALSE(d.HitTest(TPt<int>(5000, 6000)));  // 707 away
}

TEST_F(ItemTest, WindowTests)
{
    CDbDraw d(TPt<int>(0, 0), TPt<int>(100000, 100000), 10);
    // With false, the whole item must lie in the window, so half of the draw is not enough in the
    // next check.
    EXPECT_TRUE(d.HitTestRect(TRct<int>(-1, -1, 100001, 100001), false));
    EXPECT_FALSE(d.HitTestRect(TRct<int>(0, 0, 50000, 50000), false));
    // Crossing: the centre line crosses the window.
    ViewState().SetDrawLimitsToRect(TRct<int>(40000, 40000, 60000, 60000));
    EXPECT_TRUE(d.HitTestRect(TRct<int>(40000, 40000, 60000, 60000), true));
    ViewState().RestoreDrawLimits();
    // A window inside the extents away from the stroke.
    ViewState().SetDrawLimitsToRect(TRct<int>(80000, 0, 100000, 20000));
    // The window lies within the draw's extents, yet its nearest corner (80000, 20000) is 60000 /
    // sqrt(2), about 42426, from the line. Testing extents alone would report a false hit.
    EXPECT_FALSE(d.HitTestRect(TRct<int>(80000, 0, 100000, 20000), true));
    ViewState().RestoreDrawLimits();
}

// The polygon engine's nearest outline point, at a fixed place.
class COutlineAt : public CNullItemPolygons {
public:
    // Ignores the item and the pick and answers with a point that none of the tested items has, so
    // getting (-3, -4) proves that the engine was asked.
    bool NearestOutlinePoint(const CDbItem*, const TPt<int>&, TPt<int>& out) override
    {
        out = TPt<int>(-3, -4);
        return true;
    }
};

// The caller says how to snap (commands ask for the outline while Shift is held): the item's own
// points, or the engine's nearest outline point, which falls back to the location without one.
TEST_F(ItemTest, SnapPointFollowsTheModeItIsGiven)
{
    CDbFlash flash(TPt<int>(7, 8), 10);
    CDbDraw draw(TPt<int>(0, 0), TPt<int>(1000, 0), 10);
    CDbArc arc(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(-1000, 0), false, 10);
    CDbPoly poly(0, 0, 100, 100);
    struct Case {
        const char* name;
        const CDbItem* item;
        TPt<int> itemPoint;  // snapped to the item's own points
        TPt<int> location;  // the outline mode's answer without an engine
    };
    // The polygon's expected point (100, 50) is the middle of its right-hand edge, so edge
    // midpoints count among an item's own points.
    const Case cases[] = {
        {"flash", &flash, TPt<int>(7, 8), TPt<int>(7, 8)},
        {"draw", &draw, TPt<int>(1000, 0), draw.GetLocation()},
        {"arc", &arc, TPt<int>(1000, 0), arc.GetLocation()},
        {"polygon", &poly, TPt<int>(100, 50), poly.GetLocation()},  // ties with (100, 0): the first wins
    };
    const TPt<int> pick(900, 10);
    COutlineAt engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without an engine, outline mode must still answer, with the item's location.
        SetItemPolygons(nullptr);
        EXPECT_EQ(c.item->SnapPoint(pick, SnapMode::ItemPoints), c.itemPoint);
        EXPECT_EQ(c.item->SnapPoint(pick, SnapMode::Outline), c.location);
        SetItemPolygons(&engine);
        // Registering an engine must not change the item-point mode.
        EXPECT_EQ(c.item->SnapPoint(pick, SnapMode::ItemPoints), c.itemPoint);
        EXPECT_EQ(c.item->SnapPoint(pick, SnapMode::Outline), TPt<int>(-3, -4));
    }
    // The engine above is local to this test, so its registered pointer must be replaced before it
    // goes out of scope.
    SetItemPolygons(&polygons);
}

TEST_F(ItemTest, TransformRotatesMirrorsThenOffsets)
{
    CDbFlash f(TPt<int>(10, 0), 10);
    // Angles are in thousandths of a degree, so 90000 is a quarter turn.
    CTransform t(TPt<int>(100, 200), 90000, true, false);
    f.Transform(t);
    // (10,0) rotated 90 -> (0,10), mirrored about x=0 -> (0,10), offset -> (100,210).
    EXPECT_EQ(f.GetLocation(), TPt<int>(100, 210));
    // A second flash is needed because the first one sits at x = 0 when it is mirrored, where
    // mirroring changes nothing.
    CDbFlash g(TPt<int>(0, 10), 10);
    g.Transform(t);
    // (0,10) -> (-10,0) -> (10,0) -> (110,200)
    EXPECT_EQ(g.GetLocation(), TPt<int>(110, 200));
}

TEST_F(ItemTest, PolarityHelpers)
{
    CDbFlash f(TPt<int>(0, 0), 10);
    EXPECT_EQ(f.GetPolarity(), 0);
    // Only bit 0x80 is taken from the argument, so all ones must not spill into other flags.
    f.SetPolarityFrom(0xFFFFFFFF);
    EXPECT_EQ(f.GetPolarity(), 0x80);
    EXPECT_TRUE(f.IsClear());
    f.SetPolarityFrom(0);
    EXPECT_FALSE(f.IsClear());
    f.SetFlags(0x80000000u);
    // The top bit must come back as 1, not as -1 from a sign-extending shift.
    EXPECT_EQ(f.GetHighFlag(), 1);
}

TEST_F(ItemTest, KindArray)
{
    const int* k = AllKindsArray();
    for (int c = 0; c < kKindArraySize; ++c) {
        // The loop covers the whole array, so 0, the gap from 8 to 11 and anything past 16 must
        // read as zero.
        bool want = (c >= 1 && c <= 7) || (c >= 12 && c <= 16);
        EXPECT_EQ(k[c] != 0, want) << c;
    }
}

TEST_F(ItemTest, SelectedBitComesFromSlot)
{
    CDbFlash f(TPt<int>(0, 0), 10);
    CDbItem* stored = design.Add(1, f);
    EXPECT_FALSE(stored->IsSelected());
    // Selection is kept in the slot's state and not in the item, so setting the bit there is
    // enough to change the item's answer.
    design.Store(1).SlotAt(0)->state |= SLOT_SELECTED;
    EXPECT_TRUE(stored->IsSelected());
    EXPECT_EQ(stored->GetLayer(), design.Layer(1));
}

TEST_F(ItemTest, UnlinkFreesProperties)
{
    CDbFlash f(TPt<int>(0, 0), 10);
    f.SetUserData(StringId("a"));
    f.Unlink();
    // The pointer has to be cleared too, so that nothing can reach the freed list through the
    // item.
    EXPECT_EQ(f.GetPropertyList(), nullptr);
}

}  // namespace
