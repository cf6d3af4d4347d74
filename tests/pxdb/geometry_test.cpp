// Pad stacks, holes, drill tools, primitives, polygons and their corners, shapes, text and
// outlines.
#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using GeometryTest = PxdbTest;

// With a single corner, index 0, the first and the last must all be the same object.
TEST_F(GeometryTest, CornersByIndex)
{
    CPolygon poly;
    EXPECT_EQ(poly.CornerCount(), 0);
    CPolyCrn only(TPt<int>(3, 4));
    poly.AddCorner(&only);
    EXPECT_EQ(poly.GetCrn(0), &only);
    EXPECT_EQ(*poly.GetFirstCrn(), &only);
    EXPECT_EQ(*poly.GetLastCrn(), &only);
    // Past the end (or before the start): reported and null, never a read past the list.
    for (int bad : {1, 2, -1, INT_MAX, INT_MIN}) {
        // Read again in each round, so that every bad index accounts for exactly one error of its
        // own.
        const long errors = GetLogErrorCount();
        EXPECT_EQ(poly.GetCrn(bad), nullptr) << bad;
        EXPECT_EQ(GetLogErrorCount(), errors + 1) << bad;
    }
}

// Sets several properties in turn and then reads them all back, so a setter that disturbed a
// neighbour's value would be caught. Closed and positive are not set at first and must keep their
// initial true.
TEST_F(GeometryTest, PolygonBitsChangeAlone)
{
    CPolygon poly;
    VARIABLE usage = VARIABLE::Int(CPolygon::PU_KEEPOUT);
    ASSERT_TRUE(poly.Do(DoAction::Set, PropId::Usage, usage));
    VARIABLE keep = VARIABLE::Int(CPolygon::KT_VIA);
    ASSERT_TRUE(poly.Do(DoAction::Set, PropId::KeepoutType, keep));
    VARIABLE cut = VARIABLE::Bool(true);
    ASSERT_TRUE(poly.Do(DoAction::Set, PropId::Cutout, cut));
    // A negative value must come back as -1, with its sign intact.
    VARIABLE mirrored = VARIABLE::Int(-1);
    ASSERT_TRUE(poly.Do(DoAction::Set, PropId::MirroredLayer, mirrored));
    EXPECT_EQ(poly.GetMirroredLayer(), -1);
    EXPECT_EQ(poly.GetUsage(), CPolygon::PU_KEEPOUT);
    EXPECT_EQ(poly.GetKeepoutType(), CPolygon::KT_VIA);
    EXPECT_TRUE(poly.IsCutout());
    EXPECT_TRUE(poly.IsClosed());
    EXPECT_TRUE(poly.IsPositive());
    // The mirrored layer has the same range as any layer, 512 included.
    mirrored = VARIABLE::Int(512);
    ASSERT_TRUE(poly.Do(DoAction::Set, PropId::MirroredLayer, mirrored));
    EXPECT_EQ(poly.GetMirroredLayer(), 512);
    poly.SetPositive(false);
    EXPECT_FALSE(poly.IsPositive());
    EXPECT_TRUE(poly.IsCutout());
    EXPECT_TRUE(poly.IsClosed());
}

// Moving (10, 10) by (-5, 7) gives (5, 17) and leaves the arc mark and the direction alone.
// Changing the direction either way must not turn the arc into a plain corner.
TEST_F(GeometryTest, CornerOffsetAndDirection)
{
    CPolyCrn c(TPt<int>(10, 10), true, false);
    c.Offset(TPt<int>(-5, 7));
    EXPECT_EQ(c.GetLoc(), TPt<int>(5, 17));
    EXPECT_TRUE(c.IsArc());
    EXPECT_FALSE(c.IsCW());
    c.SetCW(true);
    EXPECT_TRUE(c.IsCW());
    EXPECT_TRUE(c.IsArc());
    c.SetCW(false);
    EXPECT_TRUE(c.IsArc());
}

// Covers bounds, the removal of repeated corners, and equality by coordinates rather than by
// corner object.
TEST_F(GeometryTest, PolygonBoundsEqualityAndNormalize)
{
    CPolyCrn a(TPt<int>(0, 0)), b(TPt<int>(10, 0)), b2(TPt<int>(10, 0)), c(TPt<int>(10, 10)), a2(TPt<int>(0, 0));
    CPolygon p;
    for (CPolyCrn* k : {&a, &b, &b2, &c, &a2})
        p.AddCorner(k);
    TRct<int> r;
    ASSERT_TRUE(p.GetBounds(r));
    EXPECT_EQ(r, TRct<int>(0, 0, 10, 10));
    p.Normalize();
    // Five corners become three: the second (10, 0) repeats the one before it, and the last corner
    // repeats the first.
    EXPECT_EQ(p.CornerCount(), 3);

    CPolyCrn x(TPt<int>(0, 0)), y(TPt<int>(10, 0)), z(TPt<int>(10, 10));
    CPolygon q;
    for (CPolyCrn* k : {&x, &y, &z})
        q.AddCorner(k);
    EXPECT_TRUE(p == q);
    z.SetLoc(TPt<int>(10, 11));
    // The corner was moved directly, without going through the polygon, so its extents are reset
    // before the comparison.
    q.ResetExtents();
    EXPECT_TRUE(p != q);

    // An arc corner is a centre: the bounds hold its whole circle.
    CPolyCrn s(TPt<int>(10, 0)), ctr(TPt<int>(0, 0), true), e(TPt<int>(-10, 0));
    CPolygon arc;
    for (CPolyCrn* k : {&s, &ctr, &e})
        arc.AddCorner(k);
    ASSERT_TRUE(arc.GetBounds(r));
    // The centre (0, 0) is 10 away from the start, which gives -10 to 10 on both axes even though
    // the arc covers half the circle.
    EXPECT_EQ(r, TRct<int>(-10, -10, 10, 10));
}

// The tool number is the low 31 bits of its word, read as signed. 0x7FFFFFFF has all of them set
// and gives -1, 0x80000007 gives 7 because the top bit does not count, and 0x40000000 sets just
// the sign bit and gives the lowest value. The non-plated flag is the lowest bit of the other
// word, so 3 sets it and 0xFFFFFFFE does not.
TEST_F(GeometryTest, ToolWords)
{
    const struct {
        std::uint32_t toolWord, plateWord;
        int number;
        bool nonPlated;
    } cases[] = {
        {0x7FFFFFFFu, 0, -1, false}, {0xFFFFFFFFu, 1, -1, true},           {5, 0xFFFFFFFEu, 5, false},
        {0x80000007u, 3, 7, true},   {0x40000000u, 0, -0x40000000, false},
    };
    for (const auto& c : cases) {
        CDrillTool t(c.toolWord, c.plateWord);
        EXPECT_EQ(t.GetToolNumber(), c.number) << std::hex << c.toolWord;
        EXPECT_EQ(t.IsNonPlated(), c.nonPlated) << std::hex << c.plateWord;
        // A copy takes the 31 bits and the flag, and leaves the rest of its words alone.
        CDrillTool other(0x80000000u, 0x10u);
        other = t;
        EXPECT_EQ(other.GetToolNumber(), c.number);
        EXPECT_EQ(other.IsNonPlated(), c.nonPlated);
        VARIABLE w;
        ASSERT_TRUE(other.Do(DoAction::Get, PropId::ToolWord, w));
        // The target began with its top bit set, and it must still be set after assigning from a
        // word such as 5, where it is clear.
        EXPECT_EQ((std::uint32_t)w.i & 0x80000000u, 0x80000000u);
    }
    CDrillTool t;
    // 31 signed bits reach from -2^30 to 2^30 - 1, so this is the first value that does not fit.
    // It is refused rather than wrapped.
    VARIABLE n = VARIABLE::Int(1 << 30);  // beyond 31 signed bits
    EXPECT_FALSE(t.Do(DoAction::Set, PropId::ToolNumber, n));
    n = VARIABLE::Int(-12);
    ASSERT_TRUE(t.Do(DoAction::Set, PropId::ToolNumber, n));
    EXPECT_EQ(t.GetToolNumber(), -12);
    t.SetDCode(14);
    EXPECT_EQ(t.GetDCode(), 14);
}

// Extents are centred on the origin: 40 by 20 around (100, 100) gives 80 to 120 across and 90 to
// 110 up.
TEST_F(GeometryTest, PrimitiveSizesAndExtents)
{
    CPrimitive p;
    VARIABLE v = VARIABLE::Int(40);
    ASSERT_TRUE(p.Do(DoAction::Set, PropId::Width, v));
    v = VARIABLE::Int(20);
    ASSERT_TRUE(p.Do(DoAction::Set, PropId::Height, v));
    TPt<int> size;
    p.GetSize(size);
    EXPECT_EQ(size, TPt<int>(40, 20));
    int w = 0, h = 0;
    p.GetSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    p.GetLoc().SetOrigin(100, 100);
    TRct<int> e;
    p.GetExtents(e);
    EXPECT_EQ(e, TRct<int>(80, 90, 120, 110));
    // Angles are in thousandths of a degree, so this is a quarter turn, and width and height
    // change places in the extents.
    v = VARIABLE::Int(90000);
    ASSERT_TRUE(p.Do(DoAction::Set, PropId::Angle, v));
    p.GetExtents(e);
    EXPECT_EQ(e, TRct<int>(90, 80, 110, 120));
    v = VARIABLE::Int(-1);
    EXPECT_FALSE(p.Do(DoAction::Set, PropId::Width, v));
    v = VARIABLE::Object(&p);
    EXPECT_FALSE(p.Do(DoAction::Set, PropId::AlternateThermal, v));  // not itself
}

// The two hole types are counted as holes, while primitives and polygons are counted as pads.
TEST_F(GeometryTest, PadStacksSortHolesFromPads)
{
    CPadStack ps(StringId("VIA20"));
    CHole hole;
    CSimpleHole simple(200, 1, 4);
    CPrimitive pad;
    CPolygon poly;
    ps.AddChild(&hole);
    ps.AddChild(&simple);
    ps.AddChild(&pad);
    ps.AddChild(&poly);
    // The same pad again, this time through a base class pointer. It must still be sorted as a
    // pad, and it counts a second time, which makes three pads.
    ps.AddChild(static_cast<CNamedEntity*>(&pad));
    VARIABLE n;
    ASSERT_TRUE(ps.Do(DoAction::Count, PropId::Holes, n));
    EXPECT_EQ(n.i, 2);
    ASSERT_TRUE(ps.Do(DoAction::Count, PropId::Pads, n));
    EXPECT_EQ(n.i, 3);
    VARIABLE bad = VARIABLE::Object(&pad);
    // A pad cannot be put among the holes through the property interface either.
    EXPECT_FALSE(ps.Do(DoAction::Set, PropId::Holes, bad));
    TRct<int> e;
    ps.GetExtents(e);
    EXPECT_EQ(e, TRct<int>(-100, -100, 100, 100));  // the simple hole's diameter
}

// The extents are the box moved by the origin, so 0 to 300 becomes 1000 to 1300. The box itself
// stays in local coordinates.
TEST_F(GeometryTest, TextExtentsFollowTheBox)
{
    CText t(StringId("R12"));
    VARIABLE v = VARIABLE::Rect(TRct<int>(0, 0, 300, 100));
    ASSERT_TRUE(t.Do(DoAction::Set, PropId::Box, v));
    t.GetLoc().SetOrigin(1000, 1000);
    TRct<int> e;
    t.GetExtents(e);
    EXPECT_EQ(e, TRct<int>(1000, 1000, 1300, 1100));
    EXPECT_EQ(t.GetBox(), TRct<int>(0, 0, 300, 100));
    // Nothing has set a mirrored layer, so this is its initial value.
    EXPECT_EQ(t.GetMirroredLayer(), -1);
}

// Runs the same steps on both outline kinds through their common base. Polygons, primitives and
// instances are accepted; a net is refused with one logged error and does not join the shapes.
TEST_F(GeometryTest, OutlineKindsTakeTheirChildren)
{
    CPolygon poly;
    CPrimitive prim;
    CInstance inst;
    CNet net;
    CKeepout keepout;
    COutline outline;
    for (COutlineObj* o : {static_cast<COutlineObj*>(&keepout), static_cast<COutlineObj*>(&outline)}) {
        o->AddChild(&poly);
        o->AddChild(&prim);
        o->AddChild(&inst);
        const long errors = GetLogErrorCount();
        o->AddChild(&net);
        EXPECT_EQ(GetLogErrorCount(), errors + 1);
        int n = 0;
        for (TIter<CDbObj*> it = o->GetFirstShape(); it; it.Next())
            ++n;
        // Three, because the refused net left no entry in the list.
        EXPECT_EQ(n, 3);
    }
    EXPECT_EQ(keepout.GetClass(), DBC_KEEPOUT);
}

}  // namespace
