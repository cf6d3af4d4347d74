// Standard primitives and their dictionary, user primitives and the user dictionary.
#include "Ipc2581TestSupport.h"
#include "libs/ipc2581/Handlers.h"
#include "pxdb/Geometry.h"

using namespace ipctest;
using Primitives = Ipc2581Test;

namespace {

// A document whose content holds the dictionaries.
std::string PrimDoc(const std::string& content, const char* revision = "C")
{
    return std::string("<IPC-2581 revision=\"") + revision + "\"><Content>" + content + "</Content></IPC-2581>";
}

// Wraps a single entry in a dictionary of its own, so that calls can be joined and still use
// different units. Lengths become database units by the dictionary's unit: one inch is 2540000 and
// one micron is 100.
std::string StdEntry(const std::string& id, const std::string& primitive, const char* units = "INCH")
{
    return std::string("<DictionaryStandard units=\"") + units + "\"><EntryStandard id=\"" + id + "\">" + primitive +
        "</EntryStandard></DictionaryStandard>";
}

// Gives null both for an unknown id and for an entry whose entity is not a plain primitive, such
// as a shape. Tests that expect a shape look up the aperture themselves.
pxdb::CPrimitive* PrimOf(Mivvet::CSAXContentHandler& h, const char* id)
{
    pxdb::CAperture* ap = h.FindPrimitiveAperture(StringId(id));
    return ap ? dynamic_cast<pxdb::CPrimitive*>(ap->GetEntity()) : nullptr;
}

int PrimGet(pxdb::CDbBase* obj, pxdb::PropId id) { return GetInt(obj, id); }

}  // namespace

// Checks sizes and angles that are calculated from a single length rather than read from the
// document.
TEST_F(Primitives, ComputedShapes)
{
    Pass p(PrimDoc(StdEntry("oct", "<Octagon length=\"1\"/>") + StdEntry("hex", "<Hexagon length=\"1\"/>") +
                   StdEntry("sq", "<RectCenter width=\"0.5\" height=\"0.5\"/>") +
                   StdEntry("re", "<RectCenter width=\"0.5\" height=\"0.25\"/>")));
    pxdb::CPrimitive* oct = PrimOf(p.h(), "oct");
    ASSERT_NE(oct, nullptr);
    // One inch is 2540000, and the octagon's width is that times the cosine of 22.5 degrees,
    // 0.92388, which gives 2346654. The angle of 22500 below is the same 22.5 degrees.
    EXPECT_EQ(oct->GetWidth(), 2346654);
    EXPECT_EQ(oct->GetHeight(), 2346654);
    EXPECT_EQ(oct->GetAngle(), 22500);
    EXPECT_EQ(oct->GetShape(), pxdb::CPrimitive::PS_OCTAGON);
    pxdb::CPrimitive* hex = PrimOf(p.h(), "hex");
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->GetWidth(), 2540000);
    // The width keeps the full length, while the height is 2540000 times the cosine of 30 degrees,
    // 2199704.5, rounded up to 2199705.
    EXPECT_EQ(hex->GetHeight(), 2199705);
    EXPECT_EQ(hex->GetAngle(), 30000);
    // Equal sides give the code for a square, 1, and unequal ones 2.
    EXPECT_EQ(Mivvet::RectangleShapeCode(5, 5), 1);
    EXPECT_EQ(Mivvet::RectangleShapeCode(5, 4), 2);
    ASSERT_NE(PrimOf(p.h(), "sq"), nullptr);
    EXPECT_EQ(PrimOf(p.h(), "sq")->GetWidth(), PrimOf(p.h(), "sq")->GetHeight());
    EXPECT_EQ(PrimOf(p.h(), "re")->GetShape(), pxdb::CPrimitive::PS_RECTANGLE);
    // One decimal digit per corner, each with its own place. A corner that is not set leaves a 0,
    // as in the 1204 of the rounded rectangle further down.
    EXPECT_EQ(Mivvet::CornersCode(true, true, true, true), 1234);
}

// Two rectangles of the same size, one centred on the origin and one not. Only the centred one can
// be an ordinary rectangle primitive; the other has to keep its offset and so becomes a drawn
// outline.
TEST_F(Primitives, RectCornerCentredOrCustom)
{
    Pass p(
        PrimDoc(StdEntry("c", "<RectCorner lowerLeftX=\"-1\" lowerLeftY=\"-2\" upperRightX=\"1\" upperRightY=\"2\"/>",
                         "MICRON") +
                StdEntry("o", "<RectCorner lowerLeftX=\"0\" lowerLeftY=\"0\" upperRightX=\"2\" upperRightY=\"4\"/>",
                         "MICRON")));
    pxdb::CPrimitive* c = PrimOf(p.h(), "c");
    ASSERT_NE(c, nullptr);
    // From -1 to 1 is 2 microns, or 200 units, and from -2 to 2 is 400.
    EXPECT_EQ(c->GetWidth(), 200);
    EXPECT_EQ(c->GetHeight(), 400);
    EXPECT_EQ(c->GetShape(), pxdb::CPrimitive::PS_RECTANGLE);
    pxdb::CAperture* o = p.h().FindPrimitiveAperture(StringId("o"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(PrimGet(o, pxdb::PropId::Type), pxdb::CAperture::AT_BLOCK);  // a shape
    auto* shape = dynamic_cast<pxdb::CShape*>(o->GetEntity());
    ASSERT_NE(shape, nullptr);
    // The outline is wrapped twice: the aperture holds a shape, and the shape's only child is the
    // primitive with the graphic.
    ASSERT_EQ(shape->GetChildList().GetCount(), 1);
    auto* custom = dynamic_cast<pxdb::CPrimitive*>(shape->GetChildList().GetHead()->value);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetShape(), pxdb::CPrimitive::PS_GRAPHIC);
    ASSERT_NE(custom->GetGraphic(), nullptr);
    const pxdb::tagADPRIM* poly = custom->GetGraphic()->GetPrimitives();
    ASSERT_NE(poly, nullptr);
    // Four corners and the first one repeated to close the outline. Point 0 is the lower left
    // corner and point 2 the opposite one, both at their document positions.
    ASSERT_EQ(poly->count, 5);
    EXPECT_EQ(poly->points[0], TPt<int>(0, 0));
    EXPECT_EQ(poly->points[2], TPt<int>(200, 400));
    // The size is still set for a drawn outline and equals its extent.
    EXPECT_EQ(custom->GetWidth(), 200);
    EXPECT_EQ(custom->GetHeight(), 400);
}

TEST_F(Primitives, ThermalSpokesAndRevisions)
{
    const std::string thermals =
        StdEntry("hex", "<Thermal shape=\"HEXAGON\" outerDiameter=\"0.1\" innerDiameter=\"0.06\"/>") +
        StdEntry("rnd",
                 "<Thermal shape=\"ROUND\" outerDiameter=\"0.1\" innerDiameter=\"0.06\" gap=\"0.01\" "
                 "spokeWidth=\"0.02\" spokeStartAngle=\"30\"/>");
    // Only the round thermal depends on the revision: B takes the gap of 0.01 inch, 25400, while C
    // and B1 take the spokeWidth of 0.02 inch, 50800.
    const struct {
        const char* revision;
        int spokeWidth;
    } cases[] = {{"B", 25400}, {"C", 50800}, {"B1", 50800}};
    for (const auto& c : cases) {
        Pass p(PrimDoc(thermals, c.revision));
        pxdb::CPrimitive* hex = PrimOf(p.h(), "hex");
        pxdb::CPrimitive* rnd = PrimOf(p.h(), "rnd");
        ASSERT_TRUE(hex && rnd) << c.revision;
        // The hexagonal thermal has three spokes and the round one four. Without a start angle the
        // spokes begin at 45 degrees.
        EXPECT_EQ(hex->GetSpokeCount(), 3);
        EXPECT_EQ(hex->GetAngle(), 45000);
        EXPECT_EQ(hex->GetSpokeWidth(), 254000 - 152400);  // neither given: outer minus inner
        EXPECT_EQ(rnd->GetSpokeCount(), 4);
        EXPECT_EQ(rnd->GetAngle(), 30000);
        EXPECT_EQ(rnd->GetSpokeWidth(), c.spokeWidth) << c.revision;
        EXPECT_EQ(rnd->GetShape(), pxdb::CPrimitive::PS_THERMAL);
    }
}

TEST_F(Primitives, MoireWithoutRingsIsOneRing)
{
    // The ring number is treated as at least one, so 0 and 1 give the same gap. The sizes add up
    // to the diameter: 100 + 2 * 450 = 1000 for one ring, and 3 * 100 + 4 * 175 = 1000 for two.
    EXPECT_EQ(Mivvet::MoireRingGap(1000, 100, 0), 450);
    EXPECT_EQ(Mivvet::MoireRingGap(1000, 100, 1), 450);
    EXPECT_EQ(Mivvet::MoireRingGap(1000, 100, 2), 175);
    Pass p(PrimDoc(StdEntry("m",
                            "<Moire diameter=\"10\" ringWidth=\"1\" ringNumber=\"0\" lineWidth=\"1\" "
                            "lineLength=\"12\" lineAngle=\"45\"/>",
                            "MICRON")));
    pxdb::CPrimitive* m = PrimOf(p.h(), "m");
    ASSERT_NE(m, nullptr);
    // The parsed element follows the same rule: ringNumber 0 is stored as 1, and 10 microns with a
    // ring of 1 micron give the gap of 450 calculated above.
    EXPECT_EQ(m->GetSpokeCount(), 1);
    EXPECT_EQ(m->GetAirGap(), 450);
}

TEST_F(Primitives, DictionaryFirstRegistrationWinsAndXformPlaces)
{
    Pass p(PrimDoc("<DictionaryStandard units=\"MICRON\">"
                   "<EntryStandard id=\"A\"><Circle diameter=\"1\"/></EntryStandard>"
                   "<EntryStandard id=\"A\"><Circle diameter=\"2\"/></EntryStandard>"
                   "<EntryStandard id=\"B\"><Circle diameter=\"3\"><Xform xOffset=\"1\" yOffset=\"2\" rotation=\"90\""
                   " mirror=\"true\"/></Circle></EntryStandard>"
                   "</DictionaryStandard>"));
    pxdb::CPrimitive* a = PrimOf(p.h(), "A");
    ASSERT_NE(a, nullptr);
    // The first A has a diameter of 1 micron, 100 units. A value of 200 would mean that the
    // duplicate had replaced it.
    EXPECT_EQ(a->GetWidth(), 100);
    pxdb::CPrimitive* b = PrimOf(p.h(), "B");
    ASSERT_NE(b, nullptr);
    // An Xform inside the primitive is applied to the stored primitive itself, so whatever uses
    // the entry gets it already moved, turned and mirrored.
    EXPECT_EQ(b->GetLoc().GetOrigin(), TPt<int>(100, 200));
    EXPECT_EQ(b->GetAngle(), 90000);
    EXPECT_TRUE(b->GetLoc().GetMirrorX());
    // Three entries but two apertures, because the duplicate A is not registered.
    EXPECT_EQ(p.h().GetPadApertures().size(), 2u);
    EXPECT_EQ(p.h().FindPrimitiveAperture(StringId("none")), nullptr);
}

TEST_F(Primitives, UserEntriesMergeTheirRecords)
{
    Pass p(PrimDoc("<DictionaryLineDesc units=\"MICRON\"><EntryLineDesc id=\"L\"><LineDesc lineWidth=\"50\" "
                   "lineEnd=\"ROUND\"/></EntryLineDesc></DictionaryLineDesc>"
                   "<DictionaryUser units=\"MICRON\">"
                   "<EntryUser id=\"LA\"><UserSpecial>"
                   "<Line startX=\"0\" startY=\"0\" endX=\"100\" endY=\"0\"><LineDescRef id=\"L\"/></Line>"
                   "<Arc startX=\"100\" startY=\"0\" endX=\"0\" endY=\"100\" centerX=\"0\" centerY=\"0\">"
                   "<LineDescRef id=\"L\"/></Arc></UserSpecial></EntryUser>"
                   "<EntryUser id=\"LT\"><UserSpecial>"
                   "<Line startX=\"0\" startY=\"0\" endX=\"100\" endY=\"0\"><LineDescRef id=\"L\"/></Line>"
                   "<Text textString=\"T\"/></UserSpecial></EntryUser>"
                   "<EntryUser id=\"T\"><Text textString=\"only\"/></EntryUser>"
                   "</DictionaryUser>"));
    // Follows an entry from its aperture through the shape to the shape's first child, and gives
    // null as soon as one of these is missing. The user entries here store their drawing as that
    // one child.
    auto customOf = [&](const char* id) -> pxdb::CPrimitive* {
        pxdb::CAperture* ap = p.h().FindPrimitiveAperture(StringId(id));
        auto* shape = ap ? dynamic_cast<pxdb::CShape*>(ap->GetEntity()) : nullptr;
        return shape && !shape->GetChildList().IsEmpty()
            ? dynamic_cast<pxdb::CPrimitive*>(shape->GetChildList().GetHead()->value)
            : nullptr;
    };
    pxdb::CPrimitive* la = customOf("LA");
    ASSERT_NE(la, nullptr);
    ASSERT_NE(la->GetGraphic(), nullptr);
    // The graphic is a linked list, so the kinds are collected first and then compared in one go,
    // which checks order and number together.
    std::vector<int> kinds;
    for (const pxdb::tagADPRIM* e = la->GetGraphic()->GetPrimitives(); e; e = e->next)
        kinds.push_back(e->kind);
    // The line's three primitives, then the arc's three.
    EXPECT_EQ(kinds, (std::vector<int>{30, 20, 20, 50, 20, 20}));
    // An entry ending in a text keeps what comes before it; a text alone gives nothing.
    pxdb::CPrimitive* lt = customOf("LT");
    ASSERT_NE(lt, nullptr);
    // Just the three primitives of the line; the text adds nothing to the graphic.
    EXPECT_EQ(lt->GetGraphic()->GetPrimCount(), 3);
    EXPECT_EQ(p.h().FindPrimitiveAperture(StringId("T")), nullptr);
}

// An arc whose ends almost meet, or whose centre is very far away, is stored as a line. One whose
// ends coincide exactly is a full circle and must remain an arc.
TEST_F(Primitives, ArcsNearlyClosedOrAboutFarCentresAreLines)
{
    // Each entry an arc; what the entry's graphic starts with tells line from arc.
    const struct {
        const char* units;
        const char* arc;
        // The kind of the first primitive in the graphic: 30 for a line and 50 for an arc, as in
        // the merged entry of the test above.
        int kind;
    } cases[] = {
        {"MICRON", "startX=\"0\" startY=\"0\" endX=\"0.1\" endY=\"0\" centerX=\"50\" centerY=\"0\"", 30},
        {"MICRON", "startX=\"0\" startY=\"0\" endX=\"0.11\" endY=\"0\" centerX=\"50\" centerY=\"0\"", 50},
        {"MICRON", "startX=\"0\" startY=\"0\" endX=\"0\" endY=\"0\" centerX=\"50\" centerY=\"0\"", 50},
        {"INCH", "startX=\"0\" startY=\"0\" endX=\"1\" endY=\"1\" centerX=\"900\" centerY=\"0\"", 30},
        {"MICRON", "startX=\"0\" startY=\"0\" endX=\"1\" endY=\"1\" centerX=\"900\" centerY=\"0\"", 50},
    };
    // In database units the ends of the first three arcs are 10, 11 and 0 apart, so the limit lies
    // between 10 and 11 and zero is exempt. The centre at 900 inches is 2286000000 units away,
    // more than a 32-bit int holds, while 900 microns are only 90000.
    for (const auto& c : cases) {
        Pass p(PrimDoc(std::string("<DictionaryUser units=\"") + c.units + "\"><EntryUser id=\"E\"><Arc " + c.arc +
                       "/></EntryUser></DictionaryUser>"));
        pxdb::CAperture* ap = p.h().FindPrimitiveAperture(StringId("E"));
        auto* shape = ap ? dynamic_cast<pxdb::CShape*>(ap->GetEntity()) : nullptr;
        ASSERT_TRUE(shape && !shape->GetChildList().IsEmpty()) << c.arc;
        auto* prim = dynamic_cast<pxdb::CPrimitive*>(shape->GetChildList().GetHead()->value);
        ASSERT_TRUE(prim && prim->GetGraphic()) << c.arc;
        EXPECT_EQ(prim->GetGraphic()->GetPrimitives()->kind, c.kind) << c.units << " " << c.arc;
    }
}

TEST_F(Primitives, DonutsBulletsAndButterflies)
{
    Pass p(PrimDoc(StdEntry("do", "<Donut shape=\"OCTAGON\" outerDiameter=\"100\" innerDiameter=\"50\"/>", "MICRON") +
                   StdEntry("dh", "<Donut shape=\"HEXAGON\" outerDiameter=\"100\" innerDiameter=\"50\"/>", "MICRON") +
                   StdEntry("dr", "<Donut outerDiameter=\"100\" innerDiameter=\"50\"/>", "MICRON") +
                   StdEntry("bu",
                            "<RectRound width=\"40\" height=\"20\" radius=\"10\" upperRight=\"true\" "
                            "lowerRight=\"TRUE\"/>",
                            "MICRON") +
                   StdEntry("rr",
                            "<RectRound width=\"40\" height=\"20\" radius=\"10\" upperRight=\"true\" "
                            "lowerRight=\"true\" upperLeft=\"true\"/>",
                            "MICRON") +
                   StdEntry("bf", "<Butterfly shape=\"SQUARE\" side=\"30\" diameter=\"99\"/>", "MICRON")));
    pxdb::CPrimitive* o = PrimOf(p.h(), "do");
    ASSERT_NE(o, nullptr);
    // Both diameters go through the same size calculation as a plain octagon, starting from 100
    // and 50 microns.
    EXPECT_EQ(o->GetWidth(), Mivvet::OctagonSize(10000));
    EXPECT_EQ(o->GetInsideDiameter(), Mivvet::OctagonSize(5000));
    // Octagon is shape code 4 and hexagon 8. A donut without a shape attribute is round, with code
    // 0 and no rotation.
    EXPECT_EQ(o->GetOuterShape(), 4);
    EXPECT_EQ(o->GetAngle(), 22500);
    EXPECT_EQ(PrimOf(p.h(), "dh")->GetAngle(), 30000);
    EXPECT_EQ(PrimOf(p.h(), "dh")->GetInnerShape(), 8);
    EXPECT_EQ(PrimOf(p.h(), "dr")->GetAngle(), 0);
    EXPECT_EQ(PrimOf(p.h(), "dr")->GetOuterShape(), 0);
    // Both right corners are rounded with a radius of 10, half the height of 20, so that end is a
    // full half circle. The entry rr has the same size and radius, but its third rounded corner
    // makes it a rectangle with corner data.
    EXPECT_EQ(PrimOf(p.h(), "bu")->GetShape(), pxdb::CPrimitive::PS_OVAL);  // the bullet
    pxdb::CPrimitive* rr = PrimOf(p.h(), "rr");
    EXPECT_EQ(rr->GetShape(), pxdb::CPrimitive::PS_RECTANGLE);
    EXPECT_EQ(rr->GetRectCornerStyle(), 2);
    EXPECT_EQ(rr->GetRectRadius(), 1000);
    // The lower left corner is not rounded, so the third digit is 0.
    EXPECT_EQ(rr->GetRectCorners(), 1204);  // upper right, upper left, lower right
    pxdb::CPrimitive* bf = PrimOf(p.h(), "bf");
    // A square butterfly is sized by its side, 30 microns or 3000 units; the diameter of 99 is
    // there to show that it is ignored.
    EXPECT_EQ(bf->GetWidth(), 3000);
    EXPECT_EQ(bf->GetInnerShape(), 1);
}
