// Custom-aperture graphics as polygon-library polygons: each primitive kind, the small ones that
// vanish, polarity layered or merged, and the offset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/Graphic.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

constexpr double kPi = 3.14159265358979;

// Exposure 1 is dark, 0 clear, and 2 turns the polarity over. The primitive belongs to nobody
// until a CGraphic is made from it.
tagADPRIM* CircleGraphic(int d, int x = 0, int y = 0, int exposure = 1)
{
    auto* c = new tagADCIRCLE;
    c->diameter = d;
    c->x = x;
    c->y = y;
    c->exposure = exposure;
    return c;
}

// The code decides how the line ends: plain ends stop at the end points, round ones reach half the
// width beyond them.
tagADPRIM* Line(int w, int x1, int y1, int x2, int y2, bool roundEnds)
{
    auto* l = new tagADLINE;
    l->width = w;
    l->x1 = x1;
    l->y1 = y1;
    l->x2 = x2;
    l->y2 = y2;
    l->SetCode(roundEnds ? ADM_ROUND_ENDS : ADM_PLAIN);
    return l;
}

tagADPRIM* Square(int side, int exposure = 1)
{
    auto* q = new tagADPOLYGON;
    // Halved as an integer, so the side should be even: 5 would give corners at 2 and a square of
    // 4.
    int h = side / 2;
    q->exposure = exposure;
    q->n = 4;
    // n counts the corners, while the points repeat the first one at the end to close the outline,
    // so there are five of them.
    q->pts = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    return q;
}

// The arc starts at (radius, 0) and ends there again when full, otherwise at (0, radius). The
// sweep is in tenths of a degree and has to agree with that: 3600 for a ring, 900 for a quarter.
tagADPRIM* Arc(int radius, int width, int sweepTenths, bool full)
{
    auto* a = new tagADARC;
    a->radius = radius;
    a->width = width;
    a->sweep = sweepTenths;
    a->sx = radius;
    a->ex = full ? radius : 0;
    a->ey = full ? 0 : radius;
    return a;
}

CGraphic Chain(std::vector<tagADPRIM*> prims)
{
    // Links the primitives in drawing order, since polarity depends on it. Written as i + 1 <
    // size, because size() - 1 would wrap round for an empty vector.
    for (size_t i = 0; i + 1 < prims.size(); ++i)
        prims[i]->next = prims[i + 1];
    return CGraphic(prims.empty() ? nullptr : prims.front());
}

struct Shape {
    int polys = 0;
    double area = 0;
    CZandroRect box;
};

// Builds the polygons once and keeps just their figures; the list is deleted on return. A missing
// list gives zeros, and an empty one is not asked for its box.
Shape Measure(const CGraphic& g, bool merging, const TPt<int>* offset = nullptr)
{
    std::unique_ptr<CZandroPolyList> p(g.MakePolyList(offset, merging));
    Shape s;
    if (!p)
        return s;
    s.polys = p->NumPolys();
    s.area = p->Area();
    if (!p->IsEmpty())
        s.box = p->BBox();
    return s;
}

TEST(GraphicPolygonsTest, EachPrimitiveGivesItsShape)
{
    // The circle at x = 100 reaches from -400 to 600. Round ends add two half circles, so one full
    // circle of radius 200. The quarter arc runs from radius 300 to 700 with the same two ends,
    // and the end at (500, 0) reaches down to -200.
    struct Case {
        const char* what;
        tagADPRIM* prim;
        double area;
        CZandroRect box;
    } cases[] = {
        {"circle", CircleGraphic(1000, 100, 0), kPi * 500 * 500, {-400, -500, 600, 500}},
        {"square-ended line", Line(100, 0, 0, 1000, 0, false), 100.0 * 1000, {0, -50, 1000, 50}},
        {"round-ended line", Line(400, 0, 0, 1000, 0, true), 400.0 * 1000 + kPi * 200 * 200, {-200, -200, 1200, 200}},
        {"polygon", Square(1000), 1000.0 * 1000, {-500, -500, 500, 500}},
        {"ring arc", Arc(500, 100, 3600, true), kPi * (550.0 * 550 - 450.0 * 450), {-550, -550, 550, 550}},
        {"quarter arc",
         Arc(500, 400, 900, false),
         kPi * (700.0 * 700 - 300.0 * 300) / 4 + kPi * 200 * 200,
         {-200, -200, 700, 700}},
    };
    for (auto& c : cases) {
        CGraphic g(c.prim);
        Shape s = Measure(g, false);
        EXPECT_EQ(s.polys, 1) << c.what;
        // Curves become polygons with straight edges, so areas may differ by half a percent and
        // boxes by 2 units.
        EXPECT_NEAR(s.area, c.area, c.area * 0.005) << c.what;
        EXPECT_NEAR(s.box.minX, c.box.minX, 2) << c.what;
        EXPECT_NEAR(s.box.minY, c.box.minY, 2) << c.what;
        EXPECT_NEAR(s.box.maxX, c.box.maxX, 2) << c.what;
        EXPECT_NEAR(s.box.maxY, c.box.maxY, 2) << c.what;
    }
}

TEST(GraphicPolygonsTest, SmallAndDegeneratePrimitivesGiveNothing)
{
    // Two corners enclose no area, although the outline is closed.
    auto* twoSided = new tagADPOLYGON;
    twoSided->n = 2;
    twoSided->pts = {{0, 0}, {1000, 0}, {0, 0}};
    // Circle and ring have a width of 10 and the line one of 9: too thin to give a polygon,
    // however long they are.
    tagADPRIM* cases[] = {CircleGraphic(10), Line(9, 0, 0, 1000, 0, false), Arc(500, 10, 3600, true), twoSided};
    for (tagADPRIM* p : cases) {
        CGraphic g(p);
        EXPECT_EQ(Measure(g, false).polys, 0) << p->type;
        EXPECT_EQ(Measure(g, true).polys, 0) << p->type;
    }
}

TEST(GraphicPolygonsTest, ClearPrimitivesAreLayeredOrCutOut)
{
    // A dark square with a clear hole.
    CGraphic g = Chain({Square(1000), CircleGraphic(500, 0, 0, 0)});
    // Unmerged, the hole stays a polygon of its own, marked negative and placed after the square
    // it clears.
    Shape layered = Measure(g, false);
    EXPECT_EQ(layered.polys, 2);
    std::unique_ptr<CZandroPolyList> l(g.MakePolyList(nullptr, false));
    EXPECT_FALSE(l->GetFirstPoly()->IsNeg());
    EXPECT_TRUE(l->GetNext(l->GetFirst())->Obj()->IsNeg());

    Shape merged = Measure(g, true);
    ASSERT_EQ(merged.polys, 1);
    // 1000000 less the circle of radius 250 leaves about 803650; the margin covers the circle's
    // straight edges.
    EXPECT_NEAR(merged.area, 1000.0 * 1000 - kPi * 250 * 250, 1000);
    std::unique_ptr<CZandroPolyList> m(g.MakePolyList(nullptr, true));
    EXPECT_EQ(m->GetFirstPoly()->NumVoids(), 1);

    // Polarity 2 turns it over: the second square clears what the first left.
    CGraphic inverted = Chain({Square(1000), Square(400, 2)});
    // 1000000 - 160000 = 840000, the same as an ordinary clear square would leave.
    EXPECT_NEAR(Measure(inverted, true).area, 1000.0 * 1000 - 400.0 * 400, 100);

    // Clear primitives before the first dark one draw nothing when merged; layered, the first
    // clear primitive starts the polarity clear.
    CGraphic clearFirst = Chain({CircleGraphic(2000, 0, 0, 0), Square(1000)});
    // The clear circle covers the whole square but was drawn before it, so the full 1000000 must
    // remain.
    EXPECT_NEAR(Measure(clearFirst, true).area, 1000.0 * 1000, 100);
    std::unique_ptr<CZandroPolyList> c(clearFirst.MakePolyList(nullptr, false));
    ASSERT_EQ(c->NumPolys(), 2);
    EXPECT_TRUE(c->GetFirstPoly()->IsNeg());
}

TEST(GraphicPolygonsTest, OverlapsMergeAndTheOffsetMovesEverything)
{
    CGraphic g = Chain({Square(1000), Line(200, 0, 0, 1000, 0, false)});
    Shape merged = Measure(g, true);
    EXPECT_EQ(merged.polys, 1);
    // The line runs from 0 to 1000 and the square ends at 500, so half the line, 500 by 200, adds
    // to the area.
    EXPECT_NEAR(merged.area, 1000.0 * 1000 + 500.0 * 200, 100);
    EXPECT_EQ(Measure(g, false).polys, 2);

    const TPt<int> offset(3000, -2000);
    Shape moved = Measure(g, true, &offset);
    // Without the offset the box is -500 to 1000 by -500 to 500. Straight edges on whole
    // coordinates allow an exact comparison here.
    EXPECT_EQ(moved.box.minX, 2500);
    EXPECT_EQ(moved.box.maxX, 4000);
    EXPECT_EQ(moved.box.minY, -2500);
    EXPECT_EQ(moved.box.maxY, -1500);
}

// The merge as a whole re-merge of everything below each change of polarity: the reference the
// merged list must equal polygon for polygon, in the same order.
std::unique_ptr<CZandroPolyList> RemergedAtEachChange(const CGraphic& g)
{
    std::unique_ptr<CZandroPolyList> layers(g.MakePolyList(nullptr, false));
    auto collected = std::make_unique<CZandroPolyList>();
    auto* n = layers->GetFirst();
    // Clear layers before the first dark one have nothing to clear and are left out, so the
    // polarity below starts dark.
    while (n && n->Obj()->IsNeg())
        n = layers->GetNext(n);
    bool negative = false;
    for (; n; n = layers->GetNext(n)) {
        if (n->Obj()->IsNeg() != negative) {
            negative = !negative;
            // A single polygon needs no merge. Otherwise the merged list is made first and then
            // takes the place of the old one, which is deleted.
            if (collected->NumPolys() > 1)
                collected.reset(collected->MergePolys(3));
        }
        // A copy, since the layers keep their own polygons and are deleted on return.
        collected->Add(n->Obj()->Copy(CZandroPt(0, 0)));
    }
    return std::unique_ptr<CZandroPolyList>(collected->MergePolys(3));
}

// Concentric dark and clear circles, as a moire's rings are drawn, with a cross over them.
std::vector<tagADPRIM*> Rings(int rings, int outer, int thickness, int gap, int crossWidth)
{
    std::vector<tagADPRIM*> prims;
    // With outer 24000, thickness 600 and gap 400 the diameters fall by 2000: 24000, 22000 and so
    // on. The loop also stops early when no diameter is left.
    for (int i = 0, d = outer; i < rings && d > 0; ++i, d -= 2 * (thickness + gap)) {
        prims.push_back(CircleGraphic(d));
        // The clear circle leaves a ring of the given thickness. A ring too small to have an
        // inside stays a full disc.
        if (d - 2 * thickness > 0)
            prims.push_back(CircleGraphic(d - 2 * thickness, 0, 0, 0));
    }
    // The bars come last, so they lie dark across the clear gaps as well.
    if (crossWidth > 0) {
        prims.push_back(Line(crossWidth, -outer / 2, 0, outer / 2, 0, false));
        prims.push_back(Line(crossWidth, 0, -outer / 2, 0, outer / 2, false));
    }
    return prims;
}

TEST(GraphicPolygonsTest, MergingLayerByLayerEqualsAWholeRemergeAtEachChange)
{
    // The cases vary what a merge by layers could get wrong: gaps down to 4 units, pieces joined
    // late by a bridge, islands in voids that are cut again, and clear layers that come first.
    struct Case {
        const char* what;
        std::vector<tagADPRIM*> prims;
    } cases[] = {
        {"rings with a cross", Rings(12, 24000, 600, 400, 300)},
        {"rings without a cross", Rings(9, 20000, 500, 600, 0)},
        {"rings closing up in the middle", Rings(8, 8000, 400, 100, 0)},
        {"rings 100 apart", Rings(6, 12000, 500, 100, 200)},
        {"rings 40 apart", Rings(6, 12000, 500, 40, 0)},
        {"rings 6 apart", Rings(6, 12000, 500, 6, 0)},
        {"clear circle cutting two squares",
         {Square(1000), CircleGraphic(1000, 3000, 0), CircleGraphic(600, 0, 0, 0), CircleGraphic(400, 3000, 0, 0),
          CircleGraphic(3000, 1500, 0, 0), CircleGraphic(200, 1500, 0)}},
        {"a dark bridge joins two settled pieces",
         {CircleGraphic(1000, -2000, 0), CircleGraphic(1000, 2000, 0), CircleGraphic(300, 2000, 0, 0),
          Line(200, -2000, 0, 2000, 0, true)}},
        {"islands inside a void, cut again",
         {Square(6000), Square(4000, 0), CircleGraphic(1000, 0, 0), CircleGraphic(1000, 1500, 1500),
          CircleGraphic(200, 1500, 1500, 0), CircleGraphic(3000, 9000, 0), CircleGraphic(2950, 9000, 0, 0)}},
        {"a clear piece 90 away from an edge",
         {Square(1000), CircleGraphic(400, 0, 0, 0), CircleGraphic(400, 790, 0, 0), CircleGraphic(100, 0, 0)}},
        {"a dark piece 4 away from a void's edge",
         {Square(1000), CircleGraphic(600, 0, 0, 0), CircleGraphic(592, 0, 0)}},
        {"polarity turned over by code 2",
         {Square(4000), Square(2000, 2), CircleGraphic(1000), Square(500, 2), CircleGraphic(100)}},
        {"clear first, then pieces far apart",
         {CircleGraphic(5000, 0, 0, 0), CircleGraphic(1000, -5000, 0), CircleGraphic(1000, 5000, 0),
          CircleGraphic(500, 5000, 0, 0), CircleGraphic(800, -5000, 0, 0), CircleGraphic(100, -5000, 0)}},
    };
    for (auto& c : cases) {
        CGraphic g = Chain(c.prims);
        std::unique_ptr<CZandroPolyList> merged(g.MakePolyList(nullptr, true));
        std::unique_ptr<CZandroPolyList> expected = RemergedAtEachChange(g);
        // Must hold before the walk below, which ends with the shorter list and would not notice
        // polygons left over in the other.
        ASSERT_EQ(merged->NumPolys(), expected->NumPolys()) << c.what;
        // Relative to the area, with 1 added so that an area of zero still leaves a margin.
        EXPECT_NEAR(merged->Area(), expected->Area(), 1e-6 * (1 + expected->Area())) << c.what;
        int i = 0;
        // Both lists are walked in step, so equal polygons in another order fail too.
        for (auto *a = merged->GetFirst(), *b = expected->GetFirst(); a && b;
             a = merged->GetNext(a), b = expected->GetNext(b), ++i)
            EXPECT_TRUE(*a->Obj() == *b->Obj()) << c.what << ", polygon " << i;
    }
}

TEST(GraphicPolygonsTest, AnEmptyGraphicGivesAnEmptyList)
{
    CGraphic g;
    for (bool merging : {false, true}) {
        std::unique_ptr<CZandroPolyList> p(g.MakePolyList(nullptr, merging));
        // No primitives means an empty list, not a null pointer, whether merging or not.
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsEmpty());
    }
}

}  // namespace
