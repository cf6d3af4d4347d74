// CAM350 aperture blocks: shapes, subtypes, parameters and their fallbacks.
#include <gtest/gtest.h>

#include "Cam350Fixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"

namespace {

// Each test puts together a small database text, a header and one or more blocks, has the
// fixture's reader load it into the layer table, and looks the result up by D-code or by
// definition name. Lengths in the text are five times the stored ones, so 500 is stored as 100,
// and degrees are stored in thousandths. A test may read several texts in a row: each gets a new
// reader but goes into the same table. The later fixtures derive from this one, so the custom and
// drawn shape tests share its lookups.
class Cam350Apertures : public Cam350Test {
protected:
    CAperture* At(int d) { return m_table->GetApertureList()->GetAt(d); }
    // Finds a custom definition by its exact name and gives nullptr when the list has none. The
    // pointer belongs to the list.
    CCustomAp* Def(const char* name)
    {
        CApertureList* list = m_table->GetApertureList();
        const int i = list->FindCustomAp(name);
        return i < 0 ? nullptr : list->Definitions()[static_cast<std::size_t>(i)];
    }
    // Wraps the records in a block of the current form. Each record must end with its own line
    // break, since the end marker follows directly; count is the number the block header
    // announces.
    bool ReadV2(const std::string& records, int count = 1)
    {
        return Read(Header() + "*APERTURES2 " + std::to_string(count) + "\n" + records + "*END_APERTURES\n");
    }
};

TEST_F(Cam350Apertures, ShapeWords)
{
    EXPECT_EQ(cam350::ApShapeFromName("Round"), 1);
    EXPECT_EQ(cam350::ApShapeFromName("DPack"), 21);
    // Names are matched with their case: "round" is unknown and gives 0, as the unknown subtype
    // does below.
    EXPECT_EQ(cam350::ApShapeFromName("round"), 0);
    // The older form has its own name table, in which NA is a word too.
    EXPECT_EQ(cam350::ApShapeFromNameV1("NA"), 17);
    EXPECT_EQ(cam350::ApShapeFromNameV1("Moire"), 9);
    EXPECT_EQ(cam350::ApSubtypeFromName("RadiusHP"), 15);
    EXPECT_EQ(cam350::ApSubtypeFromName("Foo"), 0);
}

TEST_F(Cam350Apertures, StandardShapesOfTheCurrentForm)
{
    // Expected sizes are the text's values divided by 5. Donut and thermal take both width and
    // height from the outer diameter, so od:1000 gives 200 by 200, and the triangle's base is its
    // width.
    struct Case {
        const char* line;
        int dcode;
        ApShapeType shape;
        int width, height;
    } cases[] = {
        {"10 Round d:500\n", 10, ApShapeRound, 100, 100},
        {"11 Square s:250\n", 11, ApShapeSquare, 50, 50},
        {"12 Rectangle Rnd w:500 h:250 r:50 ll:1\n", 12, ApShapeRectangle, 100, 50},
        {"13 Oblong w:500 h:250\n", 13, ApShapeOblong, 100, 50},
        {"14 Donut Rnd od:1000 id:500\n", 14, ApShapeDonut, 200, 200},
        {"16 Octagon Reg w:1000\n", 16, ApShapeOctagon, 200, 200},
        {"17 Ellipse w:1000 h:500\n", 17, ApShapeEllipse, 200, 100},
        {"18 Thermal Rnd od:1000 id:600 n:4 sa:45\n", 18, ApShapeThermal, 200, 200},
        {"19 Diamond w:1000 h:500\n", 19, ApShapeDiamond, 200, 100},
        {"20 Triangle b:1000 h:500\n", 20, ApShapeTriangle, 200, 100},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadV2(c.line)) << c.line;
        CAperture* ap = At(c.dcode);
        ASSERT_NE(ap, nullptr) << c.line;
        EXPECT_EQ(ap->GetShapeType(), c.shape) << c.line;
        EXPECT_EQ(ap->GetWidth(), c.width) << c.line;
        EXPECT_EQ(ap->GetHeight(), c.height) << c.line;
    }
    // D-code 18 is still there after the later reads of the loop, because they add to the same
    // table.
    EXPECT_EQ(At(18)->GetType(), ApTypeThermal);
}

TEST_F(Cam350Apertures, AnUnknownRectangleSubtypeGivesAPlainRectangle)
{
    ASSERT_TRUE(ReadV2("15 Rectangle Foo w:500 h:250\n"));
    CAperture* ap = At(15);
    ASSERT_EQ(ap->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(ap->GetWidth(), 100);
    EXPECT_EQ(ap->GetHeight(), 50);
    // Counted and not just searched for, so a warning given twice fails as well. The size is still
    // taken from the record, 500 by 250 as 100 by 50.
    EXPECT_EQ(CountLogged("DCode 15: Unknown Rectagon aperture corner type \"Foo\" specified, unmodified rectangle "
                          "created."),
              1);
}

TEST_F(Cam350Apertures, UndefinedApertureSizes)
{
    cam350::CCam350ApParams p;
    // With no size given, the fallback is 254000; otherwise the larger of w and h counts, here 300
    // out of 100 and 300.
    EXPECT_EQ(cam350::UndefinedApertureSize(p), 254000);
    p.w = 100;
    p.h = 300;
    EXPECT_EQ(cam350::UndefinedApertureSize(p), 300);
    ASSERT_TRUE(ReadV2("30 Blob w:500 h:1500\n"));
    EXPECT_EQ(At(30)->GetShapeType(), ApShapeUndef);
    // The same rule after scaling: w:500 and h:1500 become 100 and 300, and 300 wins.
    EXPECT_EQ(At(30)->GetWidth(), 300);
    EXPECT_TRUE(Logged("DCode 30: Unknown aperture shape \"Blob\" specified, undefined aperture created."));
    ASSERT_TRUE(ReadV2("31 Blob\n"));
    // The fallback is in stored units already and is not divided by 5.
    EXPECT_EQ(At(31)->GetWidth(), 254000);
}

TEST_F(Cam350Apertures, TargetMoireRule)
{
    ASSERT_TRUE(ReadV2("21 Target d:1200\n"));
    // The cast gives nullptr both for a missing aperture and for one of another class, so one
    // check covers both.
    auto* moire = dynamic_cast<CApMoire*>(At(21));
    ASSERT_NE(moire, nullptr);
    // The record gives nothing but the diameter, 1200 or 240 stored; the ring, crosshair and gap
    // values come from the reader's own rule.
    EXPECT_EQ(moire->GetRingThickness(), 19);
    EXPECT_EQ(moire->GetCrosshairThickness(), 19);
    EXPECT_EQ(moire->GetGap(), 41);
    EXPECT_EQ(moire->GetRings(), 1);
}

TEST_F(Cam350Apertures, VerticalHexagonTurnsAQuarter)
{
    ASSERT_TRUE(ReadV2("22 Hexagon Vert w:1000 h:500 c:100 a:30\n"));
    EXPECT_EQ(At(22)->GetShapeType(), ApShapeHexagon);
    // The vertical form adds 90 degrees to the angle of the record: 30 + 90 = 120, stored as
    // 120000.
    EXPECT_EQ(At(22)->GetRotationField(), 120000);
    // This is h:500 divided by 5, not the 200 that w:1000 would give: the sides change places
    // along with the turn.
    EXPECT_EQ(At(22)->GetWidth(), 100);
}

TEST_F(Cam350Apertures, UnknownKeysAreWarnedInLineOrder)
{
    ASSERT_TRUE(ReadV2("23 Round d:500 zz:1 qq:2\n"));
    EXPECT_TRUE(Logged("DCode 23: Unrecognized parameter tags \"zz, qq\" ignored."));
    // Clears the first read's warning, which would otherwise still be found by the search below.
    ResetLogList();
    // Words without a colon are not taken as parameters, so they bring no warning; no diameter is
    // set either and the width stays 0.
    ASSERT_TRUE(ReadV2("24 Round no colon here\n"));
    EXPECT_FALSE(Logged("Unrecognized"));
    EXPECT_EQ(At(24)->GetWidth(), 0);
}

TEST_F(Cam350Apertures, CustomWithoutDefinitionIsUndefinedQuietly)
{
    ASSERT_TRUE(ReadV2("25 Custom nm:nothing w:500\n"));
    EXPECT_EQ(At(25)->GetShapeType(), ApShapeUndef);
    // Even without its definition the aperture keeps the size of its record, w:500 as 100.
    EXPECT_EQ(At(25)->GetWidth(), 100);
    EXPECT_FALSE(Logged("DCode 25"));
}

TEST_F(Cam350Apertures, OlderForm)
{
    const std::string text = Header() +
                             "*APERTURES1 3\n"
                             "10 Round 500:500 0 0 Round 0:0 0\n"
                             "11 Rectangle 500:250 1 0 Rectangle 0:0 90\n"
                             "12 NA 500:500 0 0 NA 0:0 0\n"
                             "*END_APERTURES\n";
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(At(10)->GetShapeType(), ApShapeRound);
    EXPECT_EQ(At(11)->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(At(11)->GetRotationField(), 90000);
    EXPECT_EQ(At(11)->GetType(), 1);
    EXPECT_EQ(At(12), nullptr);  // "NA" leaves the D-code as it is
}

TEST_F(Cam350Apertures, ACutBlockFailsAndKeepsWhatWasRead)
{
    // The text ends in the middle of the second record. The read fails, but the first aperture is
    // already in the table and is not taken back.
    EXPECT_FALSE(Read(Header() + "*APERTURES2 2\n10 Round d:500\n11 Square"));
    EXPECT_NE(At(10), nullptr);
}

}  // namespace

namespace {

class Cam350CustomAps : public Cam350Apertures {};

TEST_F(Cam350CustomAps, PrimitivesAreRelativeToTheAnchor)
{
    ASSERT_TRUE(Read(Header() + "FILL 0\nWIDTH 50\n*CAP pad1\nANCHOR 500 500\nLINE 2 600 500 1100 500 1\n*END_CAP\n"));
    CCustomAp* def = Def("pad1");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->graphic, nullptr);
    const auto* line = dynamic_cast<const tagADLINE*>(def->graphic->Head());
    ASSERT_NE(line, nullptr);
    // Coordinates count from the anchor and are then scaled: (600 - 500) / 5 = 20 and (1100 - 500)
    // / 5 = 120. The line width comes from the WIDTH 50 set before the block.
    EXPECT_EQ(line->x1, 20);
    EXPECT_EQ(line->y1, 0);
    EXPECT_EQ(line->x2, 120);
    EXPECT_EQ(line->width, 10);
    EXPECT_EQ(line->exposure, 1);
    EXPECT_EQ(line->next, nullptr);
}

TEST_F(Cam350CustomAps, OutlinedLinesHaveRoundJoints)
{
    ASSERT_TRUE(Read(Header() + "FILL 130\nWIDTH 50\n*CAP pad2\nLINE 3 0 0 500 0 500 500 1\n*END_CAP\n"));
    std::vector<int> kinds;
    for (const tagADPRIM* p = Def("pad2")->graphic->Head(); p; p = p->next)
        kinds.push_back(p->type);
    // Three points give a circle at each point and a line between neighbours, 3 + 2 primitives.
    // Under FILL 0, the LINE of the test above gives a bare line without circles.
    EXPECT_EQ(kinds, (std::vector<int>{ADP_CIRCLE, ADP_LINE, ADP_CIRCLE, ADP_LINE, ADP_CIRCLE}));
    // 130 is 128 + 2, so bit 1 is set, and the exposure is 0 although the record itself ends in 1.
    EXPECT_EQ(dynamic_cast<const tagADCIRCLE*>(Def("pad2")->graphic->Head())->exposure, 0);  // FILL bit 1
}

TEST_F(Cam350CustomAps, ArcDirections)
{
    // The angle runs from the first point to the second, counterclockwise from the positive x
    // axis. Straight down is 270000 and not -90000.
    EXPECT_EQ(cam350::DirectionAngle({0, 0}, {0, -10}), 270000);
    EXPECT_EQ(cam350::DirectionAngle({0, 0}, {-10, 0}), 180000);
    EXPECT_EQ(cam350::DirectionAngle({0, 0}, {10, 0}), 0);
    EXPECT_EQ(cam350::DirectionAngle({0, 0}, {0, 10}), 90000);
}

TEST_F(Cam350CustomAps, ACutBlockKeepsItsPrimitivesAndFails)
{
    EXPECT_FALSE(Read(Header() + "*CAP cut\nCIRC 0 0 500 1\n"));
    EXPECT_TRUE(Logged("Unexpected end of file, unable to load file."));
    ASSERT_NE(Def("cut"), nullptr);
    ASSERT_NE(Def("cut")->graphic->Head(), nullptr);
    // The third number of CIRC acts as a radius: 500 / 5 = 100, which makes a diameter of 200. The
    // circle stays in the definition although the block was never closed.
    EXPECT_EQ(dynamic_cast<const tagADCIRCLE*>(Def("cut")->graphic->Head())->diameter, 200);
}

TEST_F(Cam350CustomAps, AperturesReferToDefinitionsByName)
{
    ASSERT_TRUE(Read(Header() + "*CAP shape1\nCIRC 0 0 500 1\n*END_CAP\n*END_CAP_LIBRARY\n"
                                "*APERTURES2 1\n40 Custom nm:shape1 w:500\n*END_APERTURES\n"));
    EXPECT_EQ(m_table->GetApertureList()->GetAt(40)->GetShapeType(), ApShapeCustom);
}

}  // namespace

namespace {

class Cam350DrawnShapes : public Cam350CustomAps {};

TEST_F(Cam350DrawnShapes, CrossBarsCrossAtTheOrigin)
{
    ASSERT_TRUE(ReadV2("25 Cross w:1000 h:1000 hs:100 vs:100 hx:50 vx:50 se:1\n"));
    ASSERT_EQ(At(25)->GetShapeType(), ApShapeCustom);
    // Shapes without a class of their own become custom apertures, with a definition named after
    // the shape and the D-code.
    CCustomAp* def = Def("Cross_25");
    ASSERT_NE(def, nullptr);
    std::vector<ADBox> boxes;
    for (const tagADPRIM* p = def->graphic->Head(); p; p = p->next)
        boxes.push_back(p->GetExtents());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].x2 - boxes[0].x1, 200);
    EXPECT_EQ(boxes[0].y2 - boxes[0].y1, 20);
    EXPECT_EQ(boxes[1].x2 - boxes[1].x1, 20);
    EXPECT_EQ(boxes[1].y2 - boxes[1].y1, 200);
    // Opposite edges that add up to 0 mean the bar is centred on the origin: the horizontal bar
    // runs from -100 to 100.
    EXPECT_EQ(boxes[0].x1 + boxes[0].x2, 0);
    EXPECT_EQ(boxes[1].y1 + boxes[1].y2, 0);
}

TEST_F(Cam350DrawnShapes, HomePlateHasItsFiveCorners)
{
    ASSERT_TRUE(ReadV2("26 HomePlate HomePlate w:1000 h:500 cs:100\n"));
    const auto* poly = dynamic_cast<const tagADPOLYGON*>(Def("HomePlate_26")->graphic->Head());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->n, 5);  // five corners and the closing one
    // Half the stored width of 200, at mid height: the tip of the plate.
    EXPECT_EQ(poly->pts[3].x, 100);
    EXPECT_EQ(poly->pts[3].y, 0);
}

TEST_F(Cam350DrawnShapes, WhatCannotBeMadeIsUndefinedWithItsErrorLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"27 DPack w:1000 h:500 hn:0 vn:2\n", "DCode 27: Unable to create DPack aperture, undefined aperture created."},
        {"28 Cross w:1000 h:1000 hs:0 vs:0\n", "DCode 28: Unable to create Cross aperture, undefined aperture created."},
        {"29 HomePlate RadiusHP w:1000 h:500\n",
         "DCode 29: Unable to create Radiuse Home Plate aperture, undefined aperture created."},
    };
    for (const auto& [line, message] : cases) {
        // The read still succeeds; a shape that can't be drawn costs an error line and becomes
        // undefined, but does not stop the load.
        ASSERT_TRUE(ReadV2(line)) << line;
        EXPECT_TRUE(Logged(message)) << line;
    }
    EXPECT_EQ(At(27)->GetShapeType(), ApShapeUndef);
    // Same size rule as for unknown shapes: the larger of 200 and 100.
    EXPECT_EQ(At(27)->GetWidth(), 200);
}

TEST_F(Cam350DrawnShapes, DualPackPadsInColumnsAndRows)
{
    ASSERT_TRUE(ReadV2("30 DPack w:1000 h:500 hn:2 vn:3 hg:100 vg:50 a:90\n"));
    int pads = 0;
    for (const tagADPRIM* p = Def("DPack_30")->graphic->Head(); p; p = p->next)
        ++pads;
    // hn:2 times vn:3 gives six pads, one primitive each.
    EXPECT_EQ(pads, 6);
    // The a:90 of the record ends up as the rotation of the aperture.
    EXPECT_EQ(At(30)->GetRotationField(), 90000);
}

}  // namespace
