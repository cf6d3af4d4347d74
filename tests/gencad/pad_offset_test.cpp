// Pads whose outline lies off their origin (the pin and its drill): the offset stays with the pad
// through apertures, pad stacks, placed pads and the drill holes, which stay at the pins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImportTestSupport.h"
#include "pxdb/Geometry.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

using namespace ambery;
using gencadtest::Imported;

namespace {

// The entity that draws the pad, or null if no aperture has its name. Round and rectangular pads
// give a primitive, the other kinds here a custom shape, so callers check the class before they
// cast.
pxdb::CNamedEntity* EntityOf(const Imported& im, const std::string& pad)
{
    auto* ap = im.Named<pxdb::CAperture>(pxdb::DBC_APERTURE, pad);
    return ap ? ap->GetEntity() : nullptr;
}

// The box of a shape's polygons, in the shape's own coordinates.
TRct<int> ChildBox(pxdb::CShape* shape)
{
    TRct<int> box;
    // The first corner seeds the box. Growing a box that starts at the origin would pull (0, 0)
    // into an outline lying off it, and such outlines are what the tests measure.
    bool first = true;
    for (auto c = shape->GetFirstChild(); c; ++c) {
        auto* poly = static_cast<pxdb::CPolygon*>(*c);
        for (auto k = poly->GetFirstCrn(); k; ++k) {
            const TPt<int> p = (*k)->GetLoc();
            if (first)
                box.Set(p.x, p.y, p.x, p.y);
            else
                box.Set(std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y));
            first = false;
        }
    }
    return box;
}

}  // namespace

// A primitive stores a centre and a size, while the file gives a rectangle by corner and size and
// a circle by centre and radius. OFFRECT therefore has its centre at (-550 + 1100 / 2, -1300 +
// 1800 / 2) = (0, -400), and OFFROUND's radius 700 becomes a size of 1400. File numbers arrive
// unscaled in these tests, one file unit being one database unit.
TEST(GenCADPadOffset, RoundAndRectangularPadsSitAtTheirOutlinesCentre)
{
    struct Case {
        const char* pad;
        pxdb::CPrimitive::PrimitiveShape shape;
        int width, height;
        TPt<int> origin;
    };
    // KiCad writes a hand-solder pad as a rectangle reaching further to one side of its hole.
    Imported im("$PADS\nPAD OFFRECT RECTANGULAR 700\nRECTANGLE -550 -1300 1100 1800\n"
                "PAD CENTRED RECTANGULAR 0\nRECTANGLE -500 -250 1000 500\n"
                "PAD CORNER RECTANGULAR 0\nRECTANGLE 0 0 60000 30000\n"
                "PAD OFFROUND ROUND 700\nCIRCLE 300 -200 700\nPAD ROUND0 ROUND 0\nCIRCLE 0 0 700\n"
                "PAD NOTHING ROUND 0\n$ENDPADS\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    const Case cases[] = {
        {"OFFRECT", pxdb::CPrimitive::PS_RECTANGLE, 1100, 1800, TPt<int>(0, -400)},
        {"CENTRED", pxdb::CPrimitive::PS_RECTANGLE, 1000, 500, TPt<int>(0, 0)},
        {"CORNER", pxdb::CPrimitive::PS_RECTANGLE, 60000, 30000, TPt<int>(30000, 15000)},
        {"OFFROUND", pxdb::CPrimitive::PS_CIRCLE, 1400, 1400, TPt<int>(300, -200)},
        {"ROUND0", pxdb::CPrimitive::PS_CIRCLE, 1400, 1400, TPt<int>(0, 0)},
        {"NOTHING", pxdb::CPrimitive::PS_CIRCLE, 0, 0, TPt<int>(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        pxdb::CNamedEntity* e = EntityOf(im, c.pad);
        ASSERT_NE(e, nullptr);
        // The static_cast below relies on this, so a wrong class ends the test.
        ASSERT_EQ(e->GetClass(), pxdb::DBC_PRIMITIVE);
        auto* prim = static_cast<pxdb::CPrimitive*>(e);
        EXPECT_EQ(prim->GetShape(), c.shape);
        EXPECT_EQ(prim->GetWidth(), c.width);
        EXPECT_EQ(prim->GetHeight(), c.height);
        EXPECT_EQ(prim->GetLoc().GetOrigin(), c.origin);
        // The offset has to be in the origin alone, with no turn or mirror added to the primitive.
        EXPECT_EQ(prim->GetLoc().GetAngle(), 0);
        EXPECT_FALSE(prim->GetLoc().IsMirrored());
    }
}

TEST(GenCADPadOffset, OtherPadShapesKeepTheirOutlineWhereTheFileDrawsIt)
{
    // Custom pads hold their polygons in the pad's own coordinates: the offset is in the corners.
    Imported im("$PADS\nPAD OFFFINGER FINGER 0\nRECTANGLE 200 -900 400 1000\n"
                "PAD OFFPOLY POLYGON 0\nLINE -300 100 300 100\nLINE 300 100 300 900\nLINE 300 900 -300 900\n"
                "LINE -300 900 -300 100\n$ENDPADS\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    struct Case {
        const char* pad;
        TRct<int> box;
    };
    // The box is given by its corners, the file's rectangle by corner and size: 200 + 400 = 600
    // and -900 + 1000 = 100.
    const Case cases[] = {{"OFFFINGER", TRct<int>(200, -900, 600, 100)}, {"OFFPOLY", TRct<int>(-300, 100, 300, 900)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        pxdb::CNamedEntity* e = EntityOf(im, c.pad);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->GetClass(), pxdb::DBC_SHAPE);
        auto* shape = static_cast<pxdb::CShape*>(e);
        // The shape must not be moved as well, or the offset already in its corners would count
        // twice.
        EXPECT_EQ(shape->GetLoc().GetOrigin(), TPt<int>(0, 0));
        const TRct<int> box = ChildBox(shape);
        EXPECT_EQ(box.x1, c.box.x1);
        EXPECT_EQ(box.y1, c.box.y1);
        EXPECT_EQ(box.x2, c.box.x2);
        EXPECT_EQ(box.y2, c.box.y2);
    }
}

TEST(GenCADPadOffset, PadStackCopiesTurnTheOffsetWithThePad)
{
    // The offset (0, -400) under each pad line's rotation and mirror (mirror before rotation):
    // MIRRORY mirrors in x, MIRRORX in y.
    Imported im("$PADS\nPAD OFF RECTANGULAR 700\nRECTANGLE -550 -1300 1100 1800\n$ENDPADS\n"
                "$PADSTACKS\nPADSTACK PS -2\nPAD OFF TOP 0 0\nPAD OFF INNER1 90 0\nPAD OFF INNER2 90 MIRRORX\n"
                "PAD OFF BOTTOM 180 MIRRORY\n$ENDPADSTACKS\n"
                "$ROUTES\nROUTE NONE\nLAYER TOP\nLAYER INNER1\nLAYER INNER2\nLAYER BOTTOM\n$ENDROUTES\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto* ps = im.Named<pxdb::CPadStack>(pxdb::DBC_PADSTACK, "PS");
    ASSERT_NE(ps, nullptr);
    std::vector<TPt<int>> origins;
    std::vector<int> angles;
    // The copies come in the order of the PAD lines, which the expected lists below follow.
    for (auto p = ps->GetFirstPad(); p; ++p) {
        ASSERT_EQ((*p)->GetClass(), pxdb::DBC_PRIMITIVE);
        auto* prim = static_cast<pxdb::CPrimitive*>(*p);
        origins.push_back(prim->GetLoc().GetOrigin());
        angles.push_back(prim->GetLoc().GetAngle());
        // The drill is the one on the pad's own line in $PADS; turning or mirroring a copy leaves
        // it alone.
        EXPECT_EQ(prim->GetInsideDiameter(), 700);
    }
    // Without mirror, 90 degrees takes (0, -400) to (400, 0). On INNER2 the mirror in y first
    // gives (0, 400), and the turn then gives (-400, 0); turning first would end at (400, 0), so
    // this pad proves the order. On BOTTOM the mirror in x changes nothing, as x is 0, and the
    // half turn gives (0, 400).
    EXPECT_EQ(origins, (std::vector<TPt<int>>{TPt<int>(0, -400), TPt<int>(400, 0), TPt<int>(-400, 0),
                                              TPt<int>(0, 400)}));
    // Thousandths of a degree, as written on the PAD lines; the mirror does not change the angle.
    EXPECT_EQ(angles, (std::vector<int>{0, 90000, 90000, 180000}));
    // The aperture's own primitive is left as it was.
    EXPECT_EQ(static_cast<pxdb::CPrimitive*>(EntityOf(im, "OFF"))->GetLoc().GetOrigin(), TPt<int>(0, -400));
}

TEST(GenCADPadOffset, APlacedPadKeepsItsOffsetFromTheGivenPoint)
{
    Imported im("$PADS\nPAD OFF RECTANGULAR 0\nRECTANGLE -550 -1300 1100 1800\n"
                "PAD FIN FINGER 0\nRECTANGLE 200 -900 400 1000\n$ENDPADS\n");
    ASSERT_TRUE(im.ok);
    // PlacePad is called directly here, so the shape that receives the pads and the net they get
    // are made by hand and put into the domain first.
    auto* parent = new pxdb::CShape(StringId("parent"));
    im.domain()->AddObject(parent);
    auto* nonet = new pxdb::CNet(StringId(""));
    im.domain()->AddObject(nonet);
    // The same pad as it is, turned by 90 degrees and mirrored in y, then a custom pad turned by
    // 90 degrees. Around (10000, 20000) the offset (0, -400) becomes y 19600, then x 10400, then y
    // 20400.
    im.importer.PlacePad("OFF", TPt<int>(10000, 20000), 0, 0, 1, -2, nonet, parent);
    im.importer.PlacePad("OFF", TPt<int>(10000, 20000), 90000, 0, 1, -2, nonet, parent);
    im.importer.PlacePad("OFF", TPt<int>(10000, 20000), 0, 1, 1, -2, nonet, parent);
    im.importer.PlacePad("FIN", TPt<int>(10000, 20000), 90000, 0, 1, -2, nonet, parent);
    std::vector<TPt<int>> at;
    // Primitives and custom shapes are both placeables, so one cast serves for all four children,
    // which come in the order of the calls.
    for (auto c = parent->GetFirstChild(); c; ++c)
        at.push_back(static_cast<pxdb::CPlaceable*>(*c)->GetLoc().GetOrigin());
    // The custom pad's shape stands at the point: its corners carry the offset.
    EXPECT_EQ(at, (std::vector<TPt<int>>{TPt<int>(10000, 19600), TPt<int>(10400, 20000), TPt<int>(10000, 20400),
                                         TPt<int>(10000, 20000)}));
}

// The pad's centre lies at (0, -40000) from its pin. The part is turned by 180 degrees about
// (1000000, 2000000), so pin 1 stays there and pin 2, 127000 to its right, lands at x 873000. A
// hole that followed its pad would show up for pin 1 at y 2040000.
TEST(GenCADPadOffset, TheHoleStaysAtThePinWhenItsPadLiesOffIt)
{
    Imported im("$PADS\nPAD OFF RECTANGULAR 30000\nRECTANGLE -55000 -130000 110000 180000\n$ENDPADS\n"
                "$PADSTACKS\nPADSTACK PS 30000\nPAD OFF TOP 0 0\nPAD OFF BOTTOM 0 0\n$ENDPADSTACKS\n"
                "$SHAPES\nSHAPE S\nPIN 1 PS 0 0 TOP 0 0\nPIN 2 PS 127000 0 TOP 90 0\n$ENDSHAPES\n"
                "$COMPONENTS\nCOMPONENT Q1\nPLACE 1000000 2000000\nLAYER TOP\nROTATION 180\nSHAPE S\n"
                "$ENDCOMPONENTS\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto* th = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "TH_Plated_Drill_Orphans");
    ASSERT_NE(th, nullptr);
    std::vector<TPt<int>> holes;
    for (auto c = th->GetFirstChild(); c; ++c)
        holes.push_back(static_cast<pxdb::CHole*>(*c)->GetLoc().GetOrigin());
    // The order of the holes in the shape is not under test; sorting by x makes the lists
    // comparable.
    std::sort(holes.begin(), holes.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x < b.x; });
    EXPECT_EQ(holes, (std::vector<TPt<int>>{TPt<int>(873000, 2000000), TPt<int>(1000000, 2000000)}));
}
