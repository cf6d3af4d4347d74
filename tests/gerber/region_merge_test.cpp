// Merging read regions into the layer's last polygon: the reader builds a run of joining regions
// once, and the result must be the polygons that merging region after region gives.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"

namespace {

// One corner of a region in 2.4 inch units; an arc corner ends an arc with the centre offset
// (i, j) from the corner before it.
struct Corner {
    int x, y;
    bool arc = false;
    int i = 0, j = 0;
    bool cw = false;
};
using Shape = std::vector<Corner>;

std::string RegionText(const Shape& s)
{
    std::string t = "G36*";
    for (size_t k = 0; k < s.size(); ++k) {
        const Corner& c = s[k];
        const std::string xy = "X" + std::to_string(c.x) + "Y" + std::to_string(c.y);
        if (k == 0)
            t += xy + "D02*";
        else if (c.arc)
            t += std::string(c.cw ? "G02" : "G03") + xy + "I" + std::to_string(c.i) + "J" + std::to_string(c.j) +
                "D01*G01*";
        else
            t += xy + "D01*";
    }
    return t + "G37*";
}

Shape Rect(int x, int y, int w, int h) { return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}; }

// A disc as two half arcs.
Shape Disc(int cx, int cy, int r)
{
    return {{cx - r, cy}, {cx + r, cy, true, r, 0, false}, {cx - r, cy, true, -r, 0, false}};
}

std::string Text(const std::vector<std::string>& parts)
{
    std::string t = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*G75*";
    for (const std::string& p : parts)
        t += p;
    return t + "M02*";
}

std::vector<std::string> Regions(const std::vector<Shape>& shapes)
{
    std::vector<std::string> out;
    for (const Shape& s : shapes)
        out.push_back(RegionText(s));
    return out;
}

// The layer's last polygon merged with each region in turn (dark regions only): joined when
// the two make exactly one polygon, else the region's pieces follow as polygons of their own.
std::vector<std::unique_ptr<CDbPoly>> MergedOneByOne(const std::vector<const CDbPoly*>& regions)
{
    std::vector<std::unique_ptr<CDbPoly>> out;
    for (const CDbPoly* r : regions) {
        if (!out.empty() && out.back()->GetExtents().Intersect(r->GetExtents())) {
            std::unique_ptr<CZandroPolyList> a = MakeRegionPolyList(*out.back()), b = MakeRegionPolyList(*r);
            std::unique_ptr<CZandroPolyList> merged(a && b ? a->Merge(b.get(), 3) : nullptr);
            std::unique_ptr<CDbPoly> shape =
                merged && merged->NumPolys() == 1 ? PolyToPolyItem(merged->GetFirstPoly()) : nullptr;
            if (shape) {
                out.back() = std::move(shape);
                continue;
            }
        }
        std::unique_ptr<CZandroPolyList> pieces = MakeRegionPolyList(*r);
        for (auto* n = pieces ? pieces->GetFirst() : nullptr; n; n = pieces->GetNext(n))
            if (std::unique_ptr<CDbPoly> p = PolyToPolyItem(n->Obj()))
                out.push_back(std::move(p));
    }
    return out;
}

double XorArea(const CDbPoly& a, const CDbPoly& b)
{
    std::unique_ptr<CZandroPolyList> ra = MakeRegionPolyList(a), rb = MakeRegionPolyList(b);
    std::unique_ptr<CZandroPolyList> x(ra->XOR(rb.get(), 6));
    return x ? x->Area() : 0.0;
}

class RegionMergeTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        SetItemPolygons(&ProgramItemPolygons());
    }
    void TearDown() override
    {
        SetItemPolygons(nullptr);
        GerberReaderTest::TearDown();
    }

    static std::vector<const CDbPoly*> Polys(const std::vector<CDbItem*>& items)
    {
        std::vector<const CDbPoly*> out;
        for (CDbItem* it : items)
            if (it->GetType() == ITEM_POLY)
                out.push_back(static_cast<const CDbPoly*>(it));
        return out;
    }

    // A read by a reader of its own onto layer n.
    int ReadOnto(const std::string& text, int n, bool preview)
    {
        CGerberReader r;
        CLayer* l = Layer(n);
        l->importFormat = format;
        l->SetFile((Folder() + "/layer" + std::to_string(n) + ".gbr").c_str());
        CMemoryByteSource source(text);
        return r.Read(source, l, nullptr, preview, 0, l->File);
    }

    // Reads the text merging regions onto layer 0 and as drawn (a preview, nothing cleaned) onto
    // layer 1; expects the merged polygons to be those of merging the drawn regions one by one.
    void ExpectAsMergedOneByOne(const std::string& text, const std::string& name)
    {
        SCOPED_TRACE(name);
        format->mergePolys = true;
        ASSERT_EQ(1, ReadOnto(text, 0, false));
        ASSERT_EQ(1, ReadOnto(text, 1, true));

        const std::vector<std::unique_ptr<CDbPoly>> want = MergedOneByOne(Polys(Items(1)));
        const std::vector<const CDbPoly*> got = Polys(Items(0));
        ASSERT_EQ(want.size(), got.size());
        for (size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE("polygon " + std::to_string(k));
            EXPECT_FALSE(got[k]->IsClear());
            EXPECT_EQ(want[k]->GetVoidCount(), got[k]->GetVoidCount());
            const double area = want[k]->GetArea();
            EXPECT_NEAR(area, got[k]->GetArea(), area * 1e-9);
            EXPECT_LE(XorArea(*want[k], *got[k]), area * 1e-9);
        }
    }
};

}  // namespace

TEST_F(RegionMergeTest, RunsOfRegionsGiveThePolygonsOfMergingOneByOne)
{
    std::vector<Shape> snake;  // each square overlaps the one before, turning at the ends of rows
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 8; ++col) {
            const int c = row % 2 ? 7 - col : col;
            snake.push_back(Rect(c * 800, row * 800, 1000, 1000));
        }
    const std::vector<Shape> edgeToEdge = {Rect(0, 0, 1000, 1000), Rect(1000, 0, 1000, 1000), Rect(2000, 0, 1000, 500)};
    // An L, a square in its notch that touches nothing (a polygon of its own), then a bar over
    // both that joins only the square, the layer's last polygon.
    const std::vector<Shape> notch = {{{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}, {0, 0}},
                                      Rect(1500, 1500, 1000, 1000),
                                      Rect(500, 2000, 2500, 200)};
    // A run broken by a region far away; a region back at the first run stands alone.
    const std::vector<Shape> broken = {Rect(0, 0, 1000, 1000), Rect(500, 500, 1000, 1000), Rect(9000, 9000, 500, 500),
                                       Rect(9200, 9200, 500, 500), Rect(1000, 1000, 1000, 1000)};
    // A bow tie crossing the run with one half only: split into its two triangles.
    const std::vector<Shape> bowTie = {Rect(0, 0, 1000, 1000),
                                       {{900, 0}, {3000, 1000}, {3000, 0}, {900, 1000}, {900, 0}}};
    // The bar joins the last disc only, though it overlaps the run before.
    const std::vector<Shape> discs = {Disc(0, 0, 600), Disc(1000, 0, 600), Disc(2000, 300, 600), Disc(2000, 2000, 300),
                                      Rect(1700, 600, 600, 1600)};

    struct Case {
        const char* name;
        std::vector<Shape> shapes;
        size_t polys;
    } cases[] = {
        {"a snake of overlapping squares", snake, 1},
        {"squares meeting edge to edge", edgeToEdge, 1},
        {"a square in the notch of an L, then a bar", notch, 2},
        {"a run broken by a far region", broken, 3},
        {"a bow tie half over the run", bowTie, 3},
        {"discs and a bar", discs, 2},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        ExpectAsMergedOneByOne(Text(Regions(c.shapes)), c.name);
        EXPECT_EQ(c.polys, Polys(Items(0)).size()) << c.name;
    }
}

TEST_F(RegionMergeTest, RandomRegionsGiveThePolygonsOfMergingOneByOne)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> at(0, 20000), size(100, 2500), kind(0, 3);
    std::vector<Shape> shapes;
    for (int k = 0; k < 150; ++k) {
        const int x = at(rng), y = at(rng), s = size(rng);
        shapes.push_back(kind(rng) == 0 ? Disc(x, y, s / 2) : Rect(x, y, s, size(rng)));
    }
    ExpectAsMergedOneByOne(Text(Regions(shapes)), "150 random rectangles and discs");
}

TEST_F(RegionMergeTest, WhatFollowsARunSeesItsPolygonBuilt)
{
    format->mergePolys = true;
    // A flash ends the run: the run's polygon comes before it, the next region stands alone.
    const std::vector<std::string> flashBetween = {RegionText(Rect(0, 0, 1000, 1000)),
                                                   RegionText(Rect(500, 0, 1000, 1000)), "X700Y500D03*",
                                                   RegionText(Rect(1000, 0, 1000, 1000))};
    ASSERT_EQ(1, ReadOnto(Text(flashBetween), 0, false));
    std::vector<CDbItem*> items = Items();
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(ITEM_POLY, items[0]->GetType());
    EXPECT_EQ(TRct<int>(0, 0, 1500 * 254, 1000 * 254), items[0]->GetExtents());
    EXPECT_EQ(ITEM_FLASH, items[1]->GetType());
    EXPECT_EQ(TRct<int>(1000 * 254, 0, 2000 * 254, 1000 * 254), items[2]->GetExtents());

    // A clear region inside the run's polygon becomes a void of the whole of it.
    TearDown();
    SetUp();
    format->mergePolys = true;
    const std::vector<std::string> holed = {RegionText(Rect(0, 0, 1000, 1000)), RegionText(Rect(800, 0, 1000, 1000)),
                                            "%LPC*%", RegionText(Rect(700, 400, 200, 200))};
    ASSERT_EQ(1, ReadOnto(Text(holed), 0, false));
    items = Items();
    ASSERT_EQ(1u, items.size());
    const auto* poly = static_cast<const CDbPoly*>(items[0]);
    EXPECT_EQ(1, poly->GetVoidCount());
    EXPECT_EQ(TRct<int>(0, 0, 1800 * 254, 1000 * 254), poly->GetExtents());
    EXPECT_NEAR((1800.0 * 1000 - 200 * 200) * 254 * 254, poly->GetArea(), 1e6);
}
