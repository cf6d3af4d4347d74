// The graphics of the shapes, the three thermal styles, and custom and undefined apertures.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ApTestSupport.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "support/Units.h"

using OutlinesTest = ApertureTest;

namespace {

// Copies the linked list into a vector for access by index, in drawing order. A null graphic gives
// an empty vector. The pointers still belong to the graphic and become invalid when it is freed or
// rebuilt.
std::vector<const tagADPRIM*> Prims(const CGraphic* g)
{
    std::vector<const tagADPRIM*> v;
    for (const tagADPRIM* p = g ? g->Head() : nullptr; p; p = p->next)
        v.push_back(p);
    return v;
}

// A negative exposure counts both dark and clear primitives. The cast to tagADPOLARITY happens
// only when an exposure is asked for and the type already matches, so callers must pass an
// exposure only for types that carry one.
int CountType(const CGraphic* g, int type, int exposure = -1)
{
    int n = 0;
    for (const tagADPRIM* p : Prims(g))
        if (p->type == type && (exposure < 0 || static_cast<const tagADPOLARITY*>(p)->exposure == exposure))
            ++n;
    return n;
}

}  // namespace

TEST_F(OutlinesTest, EveryShapeBuildsAGraphic)
{
    std::vector<std::unique_ptr<CAperture>> aps;
    aps.emplace_back(new CApRound(kInch / 10));
    aps.emplace_back(new CApSquare(kInch / 10, ApTypeThruHole, 30000, true));
    aps.emplace_back(new CApRectangle(kInch / 5, kInch / 10, AP_CORNER_CHAMFERED, 15, kInch / 50));
    aps.emplace_back(new CApOblong(kInch / 5, kInch / 10));
    aps.emplace_back(new CApOctagon(kInch / 5, 0, 0));
    aps.emplace_back(new CApThermal(kInch / 5, kInch / 10, false, ApShapeRound, ApTypeThermal, 0));
    aps.emplace_back(new CApDonut(kInch / 5, kInch / 10, ApShapeRound));
    aps.emplace_back(new CApDiamond(kInch / 5, kInch / 10));
    aps.emplace_back(new CApHexagon(kInch / 5, 0, 0));
    aps.emplace_back(new CApButterFly(kInch / 5, 1));
    aps.emplace_back(new CApTriangle(kInch / 5, kInch / 10));
    aps.emplace_back(new CApBullet(kInch / 5, kInch / 10));
    aps.emplace_back(new CApMoire(2, kInch / 100, kInch / 50, kInch / 200, kInch / 5));
    aps.emplace_back(new CApEllipse(kInch / 5, kInch / 10));
    for (auto& ap : aps) {
        CGraphic* g = ap->GetGraphic(true, false);
        ASSERT_NE(g, nullptr) << ap->GetName();
        EXPECT_GT(g->GetCount(), 0) << ap->GetName();
        EXPECT_GT(g->width, 0) << ap->GetName();
        TRct<int>& ext = ap->GetGraphicExtents();
        // The extents are centred on the origin, so the right edge is half the graphic's width.
        EXPECT_EQ(ext.x2, g->width >> 1) << ap->GetName();
        // A second call returns the same pointer, which shows that the graphic is kept and not
        // rebuilt.
        EXPECT_EQ(ap->GetGraphic(false, false), g);
        ap->FreeGraphic();
        // PeekGraphic does not build a graphic, so it can show that FreeGraphic dropped the kept
        // one; GetGraphic would simply make another.
        EXPECT_EQ(ap->PeekGraphic(), nullptr);
    }
}

TEST_F(OutlinesTest, NearlyRoundOblongIsACircle)
{
    // Sides that differ by 5 units count as equal, and the circle takes the longer side as its
    // diameter. At a difference of 11, below, the shape is a true oblong: a line with a disc at
    // both ends.
    CApOblong nearly(kInch, kInch - 5);
    CGraphic* g = nearly.GetGraphic();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(CountType(g, ADP_CIRCLE), 1);
    EXPECT_EQ(CountType(g, ADP_LINE), 0);
    EXPECT_EQ(static_cast<const tagADCIRCLE*>(g->Head())->diameter, kInch);

    CApOblong oblong(kInch, kInch - 11);
    CGraphic* o = oblong.GetGraphic();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(CountType(o, ADP_LINE), 1);
    EXPECT_EQ(CountType(o, ADP_CIRCLE), 2);
}

TEST_F(OutlinesTest, ButterflyLeavesTwoOppositeQuarters)
{
    CApButterFly discs(kInch, 0);
    CGraphic* g = discs.GetGraphic();
    ASSERT_NE(g, nullptr);
    auto prims = Prims(g);
    // The order matters as well as the count. Clear primitives remove only what was drawn before
    // them, so the disc has to come first.
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_EQ(prims[0]->type, ADP_CIRCLE);
    EXPECT_EQ(static_cast<const tagADCIRCLE*>(prims[0])->diameter, kInch);
    // The clear squares sit over the (+x, +y) and (-x, -y) quarters.
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(prims[i]->type, ADP_LINE);
        auto* l = static_cast<const tagADLINE*>(prims[i]);
        EXPECT_EQ(l->exposure, 0);
        // A clear square is a line as wide as it is long. With its midpoint at a quarter inch and
        // a width of half an inch, it reaches from 0 to half an inch on both axes and so covers
        // one quarter of the disc.
        double mx = (l->x1 + l->x2) / 2.0, my = (l->y1 + l->y2) / 2.0;
        double q = i == 1 ? kInch / 4.0 : -kInch / 4.0;
        EXPECT_NEAR(mx, q, 3);
        EXPECT_NEAR(my, q, 3);
        EXPECT_NEAR(l->width, kInch / 2.0, 3);
    }
}

TEST_F(OutlinesTest, RoundedCornerOnOneCorner)
{
    int w = kInch, h = kInch / 2, c = kInch / 10;
    // Corner mask 1 selects the lower left corner, as the circle's centre at (-w/2 + c, -h/2 + c)
    // shows. The radius equals the corner size, so the circle touches both outer edges.
    CApRectangle r(w, h, AP_CORNER_ROUNDED, 1, c);
    CGraphic* g = r.GetGraphic();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(CountType(g, ADP_CIRCLE), 1);
    for (const tagADPRIM* p : Prims(g)) {
        if (p->type != ADP_CIRCLE)
            continue;
        auto* circle = static_cast<const tagADCIRCLE*>(p);
        EXPECT_EQ(circle->diameter, 2 * c);
        EXPECT_EQ(circle->x, -w / 2 + c);
        EXPECT_EQ(circle->y, -h / 2 + c);
    }
    // Two centre rectangles and three filled corner squares.
    EXPECT_EQ(CountType(g, ADP_LINE, 1), 5);

    // With mask 15 all four corners are cut, one polygon for each, and the overall size must not
    // shrink.
    CApRectangle ch(w, h, AP_CORNER_CHAMFERED, 15, c);
    CGraphic* cg = ch.GetGraphic();
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(CountType(cg, ADP_POLYGON), 4);
    EXPECT_EQ(cg->width, w);
    EXPECT_EQ(cg->height, h);
}

TEST_F(OutlinesTest, PolygonOutlines)
{
    CApOctagon oct(kInch, 0, 0);
    CGraphic* g = oct.GetGraphic();
    ASSERT_EQ(CountType(g, ADP_POLYGON), 1);
    auto* poly = static_cast<const tagADPOLYGON*>(g->Head());
    // n counts the corners, while pts repeats the first point at the end to close the outline.
    // Code that walks pts therefore meets one point more than n.
    EXPECT_EQ(poly->n, 8);
    EXPECT_EQ(poly->pts.front(), poly->pts.back());
    EXPECT_EQ(poly->pts[0].x, -kInch / 2);
    // The outline starts on the left edge, at the lower end of the upper left cut.
    EXPECT_EQ(poly->pts[0].y, kInch / 2 - oct.GetInset());

    CApHexagon hex(kInch, 0, 0);
    auto* hp = static_cast<const tagADPOLYGON*>(hex.GetGraphic()->Head());
    EXPECT_EQ(hp->n, 6);
    EXPECT_EQ(hp->pts[1].x, hex.GetInset() - kInch / 2);

    // A bullet taller than it is wide is built as one closed polygon, while the wide one below is
    // a line and a disc. Both must keep the overall size.
    CApBullet tall(kInch / 2, kInch);
    CGraphic* bg = tall.GetGraphic();
    ASSERT_EQ(CountType(bg, ADP_POLYGON), 1);
    auto* bp = static_cast<const tagADPOLYGON*>(bg->Head());
    EXPECT_EQ(bp->pts.front(), bp->pts.back());
    EXPECT_NEAR(bg->height, kInch, 2);
    CApBullet wide(kInch, kInch / 2);
    CGraphic* wg = wide.GetGraphic();
    EXPECT_EQ(CountType(wg, ADP_LINE), 1);
    EXPECT_EQ(CountType(wg, ADP_CIRCLE), 1);
    EXPECT_EQ(wg->width, kInch);
}

TEST_F(OutlinesTest, EllipseIsSeventyTwoVerticesTurnedWhenTall)
{
    CApEllipse wide(2 * kInch, kInch);
    auto* wp = static_cast<const tagADPOLYGON*>(wide.GetGraphic()->Head());
    // 72 vertices put one at every 5 degrees. The first lies on the positive x axis at half the
    // width, which is kInch here.
    EXPECT_EQ(wp->n, 72);
    EXPECT_EQ(wp->pts[0], (ADPoint{kInch, 0}));

    // The tall ellipse has its first vertex at the top instead of on the x axis, because it is the
    // wide outline turned by a quarter. Code that relies on the starting point has to allow for
    // this. The turn also rounds, hence the tolerances.
    CApEllipse tall(kInch, 2 * kInch);
    CGraphic* g = tall.GetGraphic();
    ASSERT_NE(g, nullptr);
    auto* tp = static_cast<const tagADPOLYGON*>(g->Head());
    EXPECT_EQ(tp->n, 72);
    EXPECT_NEAR(g->width, kInch, 10);
    EXPECT_NEAR(g->height, 2 * kInch, 10);
    EXPECT_NEAR(tp->pts[0].x, 0, 3);
    EXPECT_NEAR(tp->pts[0].y, kInch, 3);
}

TEST_F(OutlinesTest, MoireCarriesItsRotation)
{
    CApMoire m(2, kInch / 100, kInch / 50, kInch / 200, kInch, ApTypeThruHole, 30000, false);
    CGraphic* g = m.GetGraphic();
    ASSERT_NE(g, nullptr);
    // Two rings make four circles, a pair for each ring.
    EXPECT_EQ(CountType(g, ADP_CIRCLE), 4);
    ASSERT_EQ(CountType(g, ADP_LINE), 2);
    for (const tagADPRIM* p : Prims(g)) {
        if (p->type != ADP_LINE)
            continue;
        auto* l = static_cast<const tagADLINE*>(p);
        double a = std::atan2(l->y2 - l->y1, l->x2 - l->x1) * 180 / 3.141592653589793;
        // Reduces the direction to a quarter turn, so both lines of the cross must give 30
        // whichever end they start from: -60 + 360 = 300, and 300 mod 90 = 30. The 360 is added
        // first because fmod keeps the sign of a negative angle.
        double r = std::fmod(a + 360.0, 90.0);
        EXPECT_NEAR(r, 30.0, 0.01);
    }
}

TEST_F(OutlinesTest, DonutOutlines)
{
    CApDonut round(kInch, kInch / 2, ApShapeRound);
    CGraphic* g = round.GetGraphic();
    ASSERT_EQ(CountType(g, ADP_CIRCLE, 1), 1);
    EXPECT_EQ(CountType(g, ADP_CIRCLE, 0), 1);

    // A shape that has no donut outline of its own is drawn as an octagon, for the outside and for
    // the hole. The dark polygon comes first and the clear one last, or the hole would be filled
    // again.
    CApDonut odd(kInch, kInch / 2, ApShapeThermal);
    CGraphic* og = odd.GetGraphic();
    ASSERT_NE(og, nullptr);
    auto prims = Prims(og);
    ASSERT_EQ(CountType(og, ADP_POLYGON), 2);
    EXPECT_EQ(static_cast<const tagADPOLYGON*>(prims.front())->n, 8);
    EXPECT_EQ(static_cast<const tagADPOLYGON*>(prims.front())->exposure, 1);
    EXPECT_EQ(static_cast<const tagADPOLYGON*>(prims.back())->exposure, 0);

    CApDonut sq(kInch, kInch / 2, false, 15, kInch / 3, ApTypeThruHole, 0, false);
    CGraphic* sg = sq.GetGraphic();
    ASSERT_NE(sg, nullptr);
    EXPECT_GT(CountType(sg, ADP_CIRCLE, 0), 0);  // the hole keeps rounded corners
    EXPECT_GT(CountType(sg, ADP_LINE, 0), 0);

    // The constructor gives no usable size here; everything comes from the text. The hole is an
    // oblong too, hence one clear line and two clear end circles.
    CApDonut obl(0, 0, ApShapeOblong);
    obl.SetSizeText("Oblong Oblong 26c0e0 135f00 3e030 0 0");
    CGraphic* obg = obl.GetGraphic();
    ASSERT_NE(obg, nullptr);
    EXPECT_EQ(CountType(obg, ADP_LINE, 0), 1);
    EXPECT_EQ(CountType(obg, ADP_CIRCLE, 0), 2);
}

TEST_F(OutlinesTest, ThermalStyles)
{
    // Round style without spokes: a ring.
    CApThermal ring(kInch, 0, ApThermalRound, ApShapeRound, false, 0, 0, 0, 0, 0, ApTypeThermal, 0, false);
    // The text sets both outer sizes to one inch (26c1e0) and the ring to 254000 (3e030). The
    // clear disc is then 2540000 - 2 x 254000 = 2032000 across.
    ring.SetSizeText("Thermal,26c1e0 26c1e0 3e030 Round Round Round 0 0 0 0 0");
    CGraphic* rg = ring.GetGraphic();
    ASSERT_NE(rg, nullptr);
    auto prims = Prims(rg);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(static_cast<const tagADCIRCLE*>(prims[0])->diameter, kInch);
    EXPECT_EQ(static_cast<const tagADCIRCLE*>(prims[1])->diameter, kInch - 2 * 254000);
    EXPECT_EQ(static_cast<const tagADCIRCLE*>(prims[1])->exposure, 0);

    // Round style with four spokes: four arcs of the ring.
    CApThermal arcs(kInch, 254000, ApThermalRound, ApShapeRound, false, 4, 127000, 45000, 0, 0, ApTypeThermal, 0,
                    false);
    CGraphic* ag = arcs.GetGraphic();
    ASSERT_NE(ag, nullptr);
    EXPECT_EQ(CountType(ag, ADP_ARC), 4);

    // Parallel: the donut with four clear spokes.
    CApThermal par(kInch, kInch / 2, false, ApShapeRound, ApTypeThermal, 0);
    CGraphic* pg = par.GetGraphic();
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(CountType(pg, ADP_CIRCLE, 1), 1);
    EXPECT_EQ(CountType(pg, ADP_LINE, 0), 4);

    // Square: the ring as dark lines of the ring width, broken where the spokes cross.
    CApThermal sq(kInch, 254000, ApThermalSquare, ApShapeSquare, true, 4, 127000, 0, 0, 0, ApTypeThermal, 0, false);
    CGraphic* sg = sq.GetGraphic();
    ASSERT_NE(sg, nullptr);
    // Four spokes at 0 degrees cross the middle of the four sides and split each in two, which
    // makes eight lines. The gaps are left out of the drawing and not erased afterwards, so there
    // are no clear lines.
    EXPECT_EQ(CountType(sg, ADP_LINE, 1), 8);
    EXPECT_EQ(CountType(sg, ADP_LINE, 0), 0);
    for (const tagADPRIM* p : Prims(sg))
        EXPECT_NEAR(static_cast<const tagADLINE*>(p)->width, 254000, 3);
    EXPECT_NEAR(sg->width, kInch, 5);

    CApThermal corners(kInch, 254000, ApThermalSquare, ApShapeSquare, true, 4, 127000, 45000, 0, 0, ApTypeThermal, 0,
                       false);
    CGraphic* cg = corners.GetGraphic();
    ASSERT_NE(cg, nullptr);
    // At 45 degrees the spokes run through the corners, so each side remains one piece.
    EXPECT_EQ(CountType(cg, ADP_LINE, 1), 4);

    CApThermal rect(2 * kInch, kInch, 254000, ApShapeRectangle, ApThermalSquare, 4, 127000, 0, 0, 0, ApTypeThermal, 0,
                    false);
    CGraphic* rectg = rect.GetGraphic();
    ASSERT_NE(rectg, nullptr);
    EXPECT_NEAR(rectg->width, 2 * kInch, 5);
    EXPECT_NEAR(rectg->height, kInch, 5);
}

TEST_F(OutlinesTest, CustomAperturesShareTheirDefinitionGraphic)
{
    CApRectangle model(kInch, kInch / 2);
    CGraphic* mg = model.GetGraphic();
    ASSERT_NE(mg, nullptr);
    int index = m_list->AddCustomAp("pad", *mg);
    ASSERT_GE(index, 0);
    // Borrowed from the list for the pointer comparisons below; the list's definition keeps it.
    CGraphic* def = m_list->GetCustomApAt(index)->graphic;

    CApCustom plain(index, ApTypeThruHole, m_list, 0, false);
    EXPECT_EQ(plain.GetWidth(), kInch);
    EXPECT_EQ(plain.GetName(), "pad");
    // Without rotation or mirroring the aperture uses the definition's own graphic instead of a
    // copy. FreeGraphic must therefore only let go of it, since deleting it would break the
    // definition and its other users.
    EXPECT_EQ(plain.GetGraphic(), def);
    plain.FreeGraphic();
    EXPECT_EQ(m_list->GetCustomApAt(index)->graphic, def);
    EXPECT_EQ(def->GetCount(), mg->GetCount());

    {
        // A turned or mirrored user needs a graphic of its own. The inner block ends its life
        // here, so the check after it shows that its destructor leaves the definition's graphic
        // alone.
        CApCustom turned(index, ApTypeThruHole, m_list, 90000, true);
        CGraphic* tg = turned.GetGraphic();
        ASSERT_NE(tg, nullptr);
        EXPECT_NE(tg, def);
        EXPECT_NEAR(tg->width, kInch / 2, 5);
    }
    EXPECT_EQ(m_list->GetCustomApAt(index)->graphic, def);

    CApCustom byName(std::string("pad"), ApTypeSMT, m_list, 0);
    EXPECT_EQ(byName.GetDefinitionIndex(), index);
    // The same graphic matches only when the shape asked for is custom as well, even though the
    // model was a rectangle.
    EXPECT_TRUE(byName.MatchesGraphic(ApShapeCustom, mg));
    EXPECT_FALSE(byName.MatchesGraphic(ApShapeRectangle, mg));
    // An unknown name still makes an object, but one without a definition: it answers with a
    // placeholder name and cannot build a graphic.
    CApCustom missing(std::string("nothing"), ApTypeSMT, m_list, 0);
    EXPECT_EQ(missing.GetName(), "<Invalid>");
    EXPECT_FALSE(missing.BuildGraphic());

    CApCustom fromGraphic(mg, nullptr, 0, m_list);
    // Building from a graphic finds the equal definition already in the list and refers to it.
    EXPECT_EQ(fromGraphic.GetDefinitionIndex(), index);
    EXPECT_EQ(fromGraphic.GetSizeText(false, true), "pad,26c1e0 1360f0");
    EXPECT_TRUE(fromGraphic.IsEqual(plain));
    CApCustom other(index, ApTypeThruHole, m_list, 0, false);
    // Index -1 detaches the aperture from its definition, after which it no longer equals one that
    // still has it.
    other.SetCustomAp(-1);
    EXPECT_FALSE(other.IsEqual(plain));
}

TEST_F(OutlinesTest, ReplacedDefinitionGraphicIsNeverFreedByItsUsers)
{
    CApSquare model(kInch / 10);
    int index = m_list->AddCustomAp("swap", *model.GetGraphic());
    ASSERT_GE(index, 0);
    CApCustom c(index, ApTypeThruHole, m_list);
    ASSERT_NE(c.GetGraphic(), nullptr);
    CApRound other(kInch / 20);
    // The definition is given a new graphic after c has already fetched the former one.
    // FreeGraphic on c must not delete either of them, and the next GetGraphic has to return the
    // new one.
    m_list->GetCustomApAt(index)->SetGraphic(new CGraphic(*other.GetGraphic()));
    c.FreeGraphic();
    ASSERT_NE(c.GetGraphic(), nullptr);
    EXPECT_EQ(c.GetGraphic(), m_list->GetCustomApAt(index)->graphic);
}

TEST_F(OutlinesTest, ScalingADefinitionScalesEveryUser)
{
    CApSquare model(kInch / 10);
    int index = m_list->AddCustomAp("sq", *model.GetGraphic());
    ASSERT_GE(index, 0);
    ASSERT_TRUE(m_list->SetAperture(20, new CApCustom(index, ApTypeThruHole, m_list)));
    ASSERT_TRUE(m_list->SetAperture(21, new CApCustom(index, ApTypeSMT, m_list, 90000, false)));
    CAperture* b = m_list->GetAt(21);
    // Builds the turned copy first, so that there is a kept graphic for the scaling to make out of
    // date.
    ASSERT_NE(b->GetGraphic(), nullptr);
    // Scaling one user scales the shared definition, from 254000 to 508000, so D-code 21 grows as
    // well. Its kept graphic shows the former size and has to be dropped, which PeekGraphic
    // confirms before GetGraphic builds it again.
    m_list->GetAt(20)->ScaleUniform(2);
    EXPECT_NEAR(m_list->GetAt(20)->GetWidth(), kInch / 5, 5);
    EXPECT_EQ(b->GetWidth(), m_list->GetAt(20)->GetWidth());
    EXPECT_EQ(b->PeekGraphic(), nullptr);
    ASSERT_NE(b->GetGraphic(), nullptr);
    EXPECT_NEAR(b->GetGraphic()->width, kInch / 5, 5);
}

TEST_F(OutlinesTest, UndefinedApertureWithoutItsFileHasNoGraphic)
{
    // The graphic of an undefined aperture depends on a file in the application folder. When that
    // cannot be read, building fails, and area and span answer zero instead of using a null
    // graphic.
    SetApplicationFolder("/nonexistent-folder");
    CApUndef u(254000);
    EXPECT_FALSE(u.BuildGraphic());
    EXPECT_EQ(u.GetGraphic(), nullptr);
    EXPECT_EQ(u.GetArea(), 0.0);
    EXPECT_EQ(u.GetMaxSpan(), 0);
    // The folder setting outlasts this test, so it is set again for the tests that follow.
    SetApplicationFolder("");
}

// A rectangle swept along a slanted draw covers six corners, whichever end the draw starts at.
TEST(SweptRectangle, SixCornersAlongRisingAndFallingDraws)
{
    struct Case {
        TPt<int> a, b;
        long long corners[7][2];
    } cases[] = {
        {{0, 0}, {10, 10}, {{-2, -1}, {-2, 1}, {8, 11}, {12, 11}, {12, 9}, {2, -1}, {-2, -1}}},
        {{10, 10}, {0, 0}, {{-2, -1}, {-2, 1}, {8, 11}, {12, 11}, {12, 9}, {2, -1}, {-2, -1}}},
        {{0, 10}, {10, 0}, {{-2, 9}, {-2, 11}, {2, 11}, {12, 1}, {12, -1}, {8, -1}, {-2, 9}}},
    };
    for (const Case& c : cases) {
        long long p[7][2];
        // The rectangle is 4 by 2, so its corners lie 2 and 1 from the centre. From (0, 0) to (10,
        // 10) the sweep starts at (-2, -1) and passes (8, 11) and (12, 11). The seventh point
        // repeats the first to close the outline, and exchanging the ends gives the same points in
        // the same order.
        SweptRectangleCorners(c.a, c.b, 4, 2, p);
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(p[k][0], c.corners[k][0]) << k;
            EXPECT_EQ(p[k][1], c.corners[k][1]) << k;
        }
    }
}

// The plain shapes' graphics and outlines are their sizes to the unit, also for sizes that are
// no whole number of millionths of an inch (most metric sizes).
TEST_F(OutlinesTest, PlainShapesKeepTheirSizesToTheUnit)
{
    struct Case {
        const char* what;
        std::function<CAperture*()> make;
        int w, h;
    };
    // There are 100000 units to a millimetre and 2.54 to a millionth of an inch. A size of 12000
    // is about 4724.4 millionths, so a detour through whole millionths would come back as 11999.
    const Case cases[] = {
        {"square 0.12 mm", [] { return new CApSquare(12000); }, 12000, 12000},
        {"square 0.35 mm", [] { return new CApSquare(35000); }, 35000, 35000},
        {"square 1.27 mm", [] { return new CApSquare(127000); }, 127000, 127000},
        {"square 0.0601 in", [] { return new CApSquare(152654); }, 152654, 152654},
        {"square 0.12 mm turned a quarter", [] { return new CApSquare(12000, ApTypeThruHole, 90000, false); }, 12000,
         12000},
        {"square 0.12 mm mirrored, a half turn", [] { return new CApSquare(12000, ApTypeThruHole, 180000, true); },
         12000, 12000},
        {"round 0.12 mm", [] { return new CApRound(12000); }, 12000, 12000},
        {"round 0.35 mm", [] { return new CApRound(35000); }, 35000, 35000},
        {"rectangle 0.12 x 0.35 mm", [] { return new CApRectangle(12000, 35000); }, 12000, 35000},
        {"rectangle 0.35 x 0.12 mm", [] { return new CApRectangle(35000, 12000); }, 35000, 12000},
        {"oblong 0.35 x 0.12 mm", [] { return new CApOblong(35000, 12000); }, 35000, 12000},
        {"oblong 0.12 x 0.35 mm", [] { return new CApOblong(12000, 35000); }, 12000, 35000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CAperture> ap(c.make());
        CGraphic* g = ap->GetGraphic(true, false);
        ASSERT_NE(g, nullptr);
        // The box of the graphic and the outline extents are checked separately, with no
        // tolerance, so both must keep the size exactly.
        const ADBox box = g->GetBox();
        EXPECT_EQ(box.x2 - box.x1, c.w);
        EXPECT_EQ(box.y2 - box.y1, c.h);
        const TRct<int> ext = ap->GetOutlineExtents();
        EXPECT_EQ(ext.x2 - ext.x1, c.w);
        EXPECT_EQ(ext.y2 - ext.y1, c.h);
        // The widths and heights in the table are even, so half of each is a whole number and the
        // centred edge is exact.
        EXPECT_EQ(ext.x1, -c.w / 2);
        EXPECT_EQ(ext.y1, -c.h / 2);
    }
}
