// The netlist bitmap: the label raster and its flood fill, the resolution rule, bands and their
// seams, seeds found through aperture rasters, a bitmap too large for its limits, and the
// drawing state put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "apertures/ApShapes.h"
#include "layers/LayerTable.h"
#include "model/PolyItem.h"
#include "netlist/extract/LabelRaster.h"
#include "netlist/extract/NetJoinTable.h"
#include "netlist/extract/NetlistBitmap.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netshared/NetList.h"
#include "netshared/NetShared.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"
#include "view/ViewWindow.h"

namespace {

template <typename T>
void ExpectLabelsReadBack()
{
    for (const uint32_t label : {1u, 31u, 32u, 2047u, 2048u, 65534u, 65535u, 1000000u, 16777214u}) {
        if (label > CLabelRaster<T>::kMaxLabel)
            continue;
        SCOPED_TRACE(label);
        CLabelRaster<T> raster(4, 4);
        raster.SetPixel(CPoint(1, 2), CLabelRaster<T>::LabelColour(label));
        EXPECT_EQ(raster.At(1, 2), label);
    }
}

TEST(LabelRasterTest, EveryLabelColourReadsBackAsItsLabel)
{
    ExpectLabelsReadBack<uint16_t>();
    ExpectLabelsReadBack<uint32_t>();
    // White is copper not yet labelled, black background.
    CLabelRaster<uint16_t> raster(2, 1);
    raster.SetPixel(CPoint(0, 0), 0xFFFFFF);
    EXPECT_EQ(raster.At(0, 0), CLabelRaster<uint16_t>::kUnlabelled);
    EXPECT_EQ(raster.At(1, 0), 0);
}

// Two white boxes joined by a one-pixel bridge, a third apart, a diagonal neighbour: the fill
// takes the 4-connected region only, also through pixels of another label.
TEST(LabelRasterTest, FloodLabelFillsTheFourConnectedRegionUpToBlack)
{
    CLabelRaster<uint32_t> raster(20, 10);
    raster.SetBrush(DrawBrush{0xFFFFFF, BrushSolid, HatchCross});
    raster.SetPen(DrawPen{0xFFFFFF, 1, false});
    raster.Rectangle(CRect(0, 0, 5, 5));
    raster.Rectangle(CRect(7, 0, 12, 5));
    raster.Rectangle(CRect(5, 2, 7, 3));  // the bridge
    raster.Rectangle(CRect(14, 0, 16, 5));
    raster.Put(12, 5, CLabelRaster<uint32_t>::kUnlabelled);  // touches a corner only
    raster.Put(8, 1, 77);
    raster.FloodLabel(5, 1, 1);
    EXPECT_EQ(raster.At(0, 0), 5u);
    EXPECT_EQ(raster.At(11, 4), 5u);
    EXPECT_EQ(raster.At(8, 1), 5u);
    EXPECT_EQ(raster.At(14, 0), CLabelRaster<uint32_t>::kUnlabelled);
    EXPECT_EQ(raster.At(12, 5), CLabelRaster<uint32_t>::kUnlabelled);
    EXPECT_EQ(raster.At(6, 0), 0u);
}

// The fill against a plain 4-connected search on random rasters of background, unlabelled copper,
// other labels and the label itself, in shapes that leak round corners in every direction.
template <typename T>
void ExpectFloodLabelMatchesSearch()
{
    struct Case {
        int width, height, copperPercent;
    };
    const Case cases[] = {{1, 1, 100}, {1, 40, 80}, {40, 1, 80}, {17, 13, 55}, {64, 48, 62}, {200, 150, 70}};
    std::mt19937 rng(17);
    const T label = 9, other = 4;
    for (const Case& c : cases)
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " round " << round);
            CLabelRaster<T> raster(c.width, c.height);
            std::uniform_int_distribution<int> percent(0, 99), value(0, 9);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (percent(rng) < c.copperPercent) {
                        const int v = value(rng);
                        raster.Put(x, y, v == 0 ? label : v == 1 ? other : CLabelRaster<T>::kUnlabelled);
                    }
            const int sx = std::uniform_int_distribution<int>(0, c.width - 1)(rng);
            const int sy = std::uniform_int_distribution<int>(0, c.height - 1)(rng);
            std::vector<T> expected(static_cast<size_t>(c.width) * c.height);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    expected[static_cast<size_t>(y) * c.width + x] = raster.At(x, y);
            auto open = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= c.width || y >= c.height)
                    return false;
                const T v = expected[static_cast<size_t>(y) * c.width + x];
                return v != 0 && v != label;
            };
            std::vector<std::pair<int, int>> todo;
            if (open(sx, sy))
                todo.push_back({sx, sy});
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                if (!open(x, y))
                    continue;
                expected[static_cast<size_t>(y) * c.width + x] = label;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    if (open(x + dx, y + dy))
                        todo.push_back({x + dx, y + dy});
            }
            raster.FloodLabel(label, sx, sy);
            int wrong = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    wrong += raster.At(x, y) != expected[static_cast<size_t>(y) * c.width + x];
            EXPECT_EQ(wrong, 0);
        }
}

TEST(LabelRasterTest, FloodLabelTakesExactlyTheRegionAPixelSearchFinds)
{
    ExpectFloodLabelMatchesSearch<uint16_t>();
    ExpectFloodLabelMatchesSearch<uint32_t>();
}

// A box less a box inside it, both edges included, over pixels already set: without orOnto the
// shape takes the colour everywhere, with it only where the raster was black. Widths on either
// side of eight columns, shapes at odd columns and past the raster's edge.
TEST(LabelRasterTest, FillWithHolesPaintsTheShapeLessItsHoles)
{
    struct Case {
        CRect outer, hole;  // corners included
        bool orOnto;
    };
    const Case cases[] = {
        {CRect(3, 2, 5, 6), CRect(0, 0, 0, 0), false},     {CRect(1, 1, 9, 4), CRect(0, 0, 0, 0), true},
        {CRect(2, 0, 30, 9), CRect(5, 3, 21, 6), false},   {CRect(7, 1, 44, 8), CRect(8, 2, 16, 7), true},
        {CRect(-5, -3, 60, 12), CRect(11, 4, 12, 5), false}, {CRect(0, 0, 47, 9), CRect(1, 1, 46, 8), true},
    };
    const int width = 48, height = 10;
    const uint32_t colour = 12, old = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer.left << "," << c.outer.top << " orOnto " << c.orOnto);
        CLabelRaster<uint32_t> raster(width, height);
        for (int x = 0; x < width; x += 3)
            for (int y = 0; y < height; ++y)
                raster.Put(x, y, old);
        const bool hole = c.hole.right > c.hole.left;
        auto corners = [&](const CRect& r) {
            return std::vector<CPoint>{CPoint(r.left - c.outer.left, r.top - c.outer.top),
                                       CPoint(r.right - c.outer.left, r.top - c.outer.top),
                                       CPoint(r.right - c.outer.left, r.bottom - c.outer.top),
                                       CPoint(r.left - c.outer.left, r.bottom - c.outer.top)};
        };
        std::vector<std::vector<CPoint>> holes;
        if (hole)
            holes.push_back(corners(c.hole));
        EXPECT_TRUE(raster.FillWithHoles(CRect(c.outer.left, c.outer.top, c.outer.right + 1, c.outer.bottom + 1),
                                         corners(c.outer), holes, CLabelRaster<uint32_t>::LabelColour(colour),
                                         c.orOnto));
        auto in = [](const CRect& r, int x, int y) {
            return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
        };
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t before = x % 3 == 0 ? old : 0;
                const bool shape = in(c.outer, x, y) && !(hole && in(c.hole, x, y));
                const uint32_t expected = shape && (!c.orOnto || before == 0) ? colour : before;
                wrong += raster.At(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Every way of drawing keeps each row's drawn columns round what it set, so that clearing (which
// passes over the rest) leaves no pixel behind for the next band.
TEST(LabelRasterTest, ClearingAfterEveryKindOfDrawingLeavesOnlyBackground)
{
    using Raster = CLabelRaster<uint16_t>;
    const CPoint triangle[] = {CPoint(3, 2), CPoint(30, 9), CPoint(12, 18)};
    const std::vector<std::pair<const char*, std::function<void(Raster&)>>> cases = {
        {"rectangle", [](Raster& r) { r.Rectangle(CRect(5, 3, 17, 9)); }},
        {"ellipse", [](Raster& r) { r.Ellipse(CRect(20, 1, 38, 15)); }},
        {"polygon", [&](Raster& r) { r.Polygon(triangle, 3); }},
        {"wide line", [](Raster& r) {
             r.SetPen(DrawPen{0xFFFFFF, 3, false});
             r.Line(CPoint(1, 18), CPoint(39, 2));
         }},
        {"thin line", [](Raster& r) { r.Line(CPoint(0, 0), CPoint(39, 19)); }},
        {"pixel", [](Raster& r) { r.SetPixel(CPoint(33, 17), 0xFFFFFF); }},
        {"put", [](Raster& r) { r.Put(39, 0, 7); }},
        {"blit", [](Raster& r) {
             auto mask = r.CreateSurface(9, 6, true);
             r.SetBackColor(0xFFFFFF);
             r.Blit(CRect(25, 10, 34, 16), *mask, CPoint(0, 0), BlitMode::Copy, 0);
         }},
        {"shape with a hole", [](Raster& r) {
             r.FillWithHoles(CRect(6, 4, 35, 19), {CPoint(0, 0), CPoint(28, 0), CPoint(28, 14), CPoint(0, 14)},
                             {{CPoint(4, 4), CPoint(9, 4), CPoint(9, 9), CPoint(4, 9)}}, 0xFFFFFF, false);
         }},
    };
    for (const auto& [name, draw] : cases) {
        SCOPED_TRACE(name);
        Raster raster(40, 20);
        raster.SetBrush(DrawBrush{0xFFFFFF, BrushSolid, HatchCross});
        raster.SetPen(DrawPen{0xFFFFFF, 1, false});
        draw(raster);
        int drawn = 0, outside = 0;
        for (int y = 0; y < 20; ++y) {
            const auto [from, to] = raster.WrittenColumns(20 - 1 - y);
            for (int x = 0; x < 40; ++x)
                if (raster.At(x, y) != 0) {
                    ++drawn;
                    outside += x < from || x >= to;
                }
        }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(outside, 0);
        raster.Clear();
        int left = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                left += raster.At(x, y) != 0;
        EXPECT_EQ(left, 0);
    }
}

TEST(LabelRasterTest, ShapesStayInsideTheRaster)
{
    CLabelRaster<uint16_t> raster(8, 8);
    raster.SetBrush(DrawBrush{0xFFFFFF, BrushSolid, HatchCross});
    raster.SetPen(DrawPen{0xFFFFFF, 3, false});
    raster.Ellipse(CRect(-100, -100, 100, 100));
    const CPoint pts[] = {CPoint(-1000000, 4), CPoint(1000000, 4), CPoint(4, 1000000)};
    raster.Polygon(pts, 3);
    raster.Line(CPoint(-2000000000, -5), CPoint(2000000000, 9));
    EXPECT_EQ(raster.At(4, 4), CLabelRaster<uint16_t>::kUnlabelled);
}

// Every kind of drawing into tiles of columns (the last narrower) gives each tile the pixels of
// those columns of the whole picture, lines that start far outside included; the fill stays in
// the tile's own columns.
TEST(LabelRasterTest, TilesHoldTheirColumnsOfTheWholePicture)
{
    using Raster = CLabelRaster<uint16_t>;
    constexpr int width = 40, height = 20, tile = 7;
    auto paint = [](Raster& r) {
        r.SetBrush(DrawBrush{0xFFFFFF, BrushSolid, HatchCross});
        r.SetPen(DrawPen{0xFFFFFF, 1, false});
        r.Line(CPoint(-1000, 3), CPoint(1000, 17));
        r.Line(CPoint(2, 19), CPoint(37, 1));
        r.SetPen(DrawPen{0xFFFFFF, 5, false});
        r.Line(CPoint(5, 10), CPoint(33, 12));
        r.SetPen(DrawPen{0xFFFFFF, 1, false});
        const CPoint tri[] = {CPoint(3, 2), CPoint(30, 6), CPoint(9, 15)};
        r.Polygon(tri, 3);
        r.Ellipse(CRect(12, 4, 27, 18));
        r.Rectangle(CRect(20, 0, 23, 20));
        r.FillWithHoles(CRect(6, 1, 36, 9), {CPoint(0, 0), CPoint(30, 0), CPoint(30, 8), CPoint(0, 8)},
                        {{CPoint(4, 2), CPoint(20, 2), CPoint(20, 6), CPoint(4, 6)}}, 0xFFFFFF, false);
        r.SetPixel(CPoint(13, 19), 0xFFFFFF);
        std::unique_ptr<CDrawPort> mask = r.CreateSurface(9, 9, true);
        mask->SetBrush(DrawBrush{0, BrushSolid, HatchCross});
        mask->SetPen(DrawPen{0, 1, false});
        mask->Ellipse(CRect(0, 0, 9, 9));
        r.SetTextColor(0);
        r.SetBackColor(0xFFFFFF);
        r.Blit(CRect(10, 8, 19, 17), *mask, CPoint(0, 0), BlitMode::And, 0);
        r.SetTextColor(0xFFFFFF);
        r.SetBackColor(0);
        r.Blit(CRect(10, 8, 19, 17), *mask, CPoint(0, 0), BlitMode::Or, 0);
        r.SetPen(DrawPen{0, 1, false});
        r.Line(CPoint(0, 11), CPoint(39, 11));  // a black cut through everything
    };
    Raster whole(width, height);
    paint(whole);
    int copper = 0;
    for (int first = 0; first < width; first += tile) {
        SCOPED_TRACE(first);
        Raster part(std::min(tile, width - first), height);
        part.SetColumns(first, width);
        EXPECT_EQ(part.Width(), width);
        EXPECT_EQ(part.FirstColumn(), first);
        paint(part);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool held = x >= first && x < first + tile;
                EXPECT_EQ(part.At(x, y), held ? whole.At(x, y) : 0) << x << "," << y;
                copper += held && part.At(x, y) != 0;
            }
        // A fill from the tile's copper labels its region within the tile only.
        for (int x = first; x < first + part.HeldColumns(); ++x)
            if (part.At(x, 3) == Raster::kUnlabelled) {
                part.FloodLabel(7, x, 3);
                break;
            }
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(part.At(first + tile, y), 0);
    }
    EXPECT_GT(copper, 200);
}

class NetlistBitmapTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        GetDesignEnv().MacroRunning = 1;
    }
    void TearDown() override
    {
        for (const char* entry : {"Zandro", "DPI", "Bands"})
            AppSettings().DeleteEntry("Netlist", entry);
        SetNetlistBitmapDraw(nullptr);
        NetlistDesignTest::TearDown();
    }
    // The nets of every item on the copper and drill layers, as names.
    std::vector<std::string> Nets() const
    {
        std::vector<std::string> nets;
        for (const CLayer* layer : {m_top, m_bottom, m_inner, m_nc})
            for (int i = 0; layer->GetItem(i); ++i)
                nets.push_back(NetOf(layer, i));
        return nets;
    }
    // True when the two lists put the items into the same groups.
    static bool SamePartition(const std::vector<std::string>& a, const std::vector<std::string>& b)
    {
        if (a.size() != b.size())
            return false;
        std::map<std::string, std::string> ab, ba;
        for (size_t i = 0; i < a.size(); ++i)
            if (ab.emplace(a[i], b[i]).first->second != b[i] || ba.emplace(b[i], a[i]).first->second != a[i])
                return false;
        return true;
    }
};

TEST_F(NetlistBitmapTest, ResolutionFollowsTheSmallestApertureAndTheSetting)
{
    EXPECT_EQ(NetlistBitmapResolution(*m_top, 2000), 8000);  // nothing on the layer counts as size 0
    Pad(m_top, 0, 0);
    EXPECT_EQ(NetlistBitmapResolution(*m_top, 2000), 2000);
    Apertures().SetAperture(13, new CApRound(1000));
    Draw(m_bottom, 0, 0, 100000, 0, 13);
    EXPECT_EQ(NetlistBitmapResolution(*m_bottom, 2000), 4000);
    Apertures().SetAperture(14, new CApRound(500));
    Draw(m_bottom, 0, 0, 100000, 0, 14);
    EXPECT_EQ(NetlistBitmapResolution(*m_bottom, 2000), 8000);
    // A layer of filled polygons only counts as size 0.
    TRct<int> r(0, 0, 300000, 300000);
    ASSERT_TRUE(m_inner->AddRectangle(r, 0, 0, 0, 0, false));
    static_cast<CDbPoly*>(m_inner->GetLastItem())->SetRaster(true);
    EXPECT_EQ(NetlistBitmapResolution(*m_inner, 2000), 8000);
    struct {
        int setting, expected;
    } cases[] = {{500, 500}, {20, 300}, {99999, 10000}, {2000, 2000}};
    for (const auto& c : cases) {
        AppSettings().PutInt("Netlist", "DPI", c.setting);
        EXPECT_EQ(NetlistBitmapResolution(*m_top, 2000), c.expected) << c.setting;
    }
    EXPECT_EQ(NetlistBitmapResolution(*m_top, 3000), 3000);  // an asked resolution stays
}

// Traces that cross every band seam, pads beside them, and one net that only meets across a seam:
// forced bands give the partition of one band.
TEST_F(NetlistBitmapTest, ForcedBandsGiveTheNetsOfOneBand)
{
    Draw(m_top, 0, 0, 0, 2000000);
    Draw(m_top, 0, 2000000, 400000, 2000000);
    Draw(m_top, 400000, 2000000, 400000, 100000);
    Pad(m_top, 800000, 0);
    Draw(m_top, 800000, 0, 800000, 1200000);
    Pad(m_top, 800000, 1900000);
    Draw(m_top, 800000, 1900000, 800000, 1250000);  // ends 0.4 mm short of the other one
    Draw(m_top, 1200000, 0, 1600000, 2000000);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    const std::vector<std::string> one = Nets();
    EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 2));
    EXPECT_NE(NetOf(m_top, 3), NetOf(m_top, 5));
    for (const int bands : {3, 7, 40}) {
        SCOPED_TRACE(bands);
        AppSettings().PutInt("Netlist", "Bands", bands);
        ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
        EXPECT_TRUE(SamePartition(one, Nets()));
        EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 2));
        EXPECT_EQ(NetOf(m_top, 7), NetOf(m_top, 7));
    }
}

TEST_F(NetlistBitmapTest, ATraceAcrossASeamIsOneNet)
{
    AppSettings().PutInt("Netlist", "Bands", 2);
    Pad(m_top, 0, 0);
    Draw(m_top, 0, 0, 0, 1000000);
    Pad(m_top, 0, 1000000);
    Pad(m_top, 500000, 1000000);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_NE(NetOf(m_top, 0), "");
    EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 2));
    EXPECT_NE(NetOf(m_top, 0), NetOf(m_top, 3));
}

// A layer eight inches wide is labelled in tiles of columns: a trace across every tile seam, a
// U whose two legs cross the same seams, a trace broken 0.3 mm short of its other half, a via at
// the far end; the nets are those of the polygons, with one band or with several.
TEST_F(NetlistBitmapTest, TilesOfAWideLayerGiveTheNetsOfThePolygons)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);
    Draw(m_top, 0, 0, 20000000, 0);
    Pad(m_top, 20000000, 0);
    Pad(m_top, 10000000, 50000);  // beside the trace, not on it
    Pad(m_top, 1000000, 800000);
    Draw(m_top, 1000000, 800000, 9000000, 800000);
    Draw(m_top, 9000000, 800000, 9000000, 1200000);
    Draw(m_top, 9000000, 1200000, 1000000, 1200000);
    Pad(m_top, 1000000, 1200000);
    Draw(m_top, 0, 2000000, 10000000, 2000000);
    Draw(m_top, 10040000, 2000000, 19000000, 2000000);
    Pad(m_bottom, 20000000, 0);
    Drill(20000000, 0);
    Draw(m_bottom, 20000000, 0, 15000000, 0);
    {
        int counter = 0;
        CNetJoinTable joins;
        CApertureRasters rasters;
        TNetlistBitmap<uint16_t> bitmap(counter, *m_top, nullptr, joins, 2000, rasters);
        ASSERT_TRUE(bitmap.Generate());
        EXPECT_GT(bitmap.Tiles(), 4);
        for (int i = 0; m_top->GetItem(i); ++i)
            m_top->GetItem(i)->SetNet(0);  // raw labels, no nets of the design
    }
    AppSettings().PutInt("Netlist", "Zandro", 1);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    const std::vector<std::string> polygons = Nets();
    AppSettings().PutInt("Netlist", "Zandro", 0);
    for (const int bands : {0, 5}) {
        SCOPED_TRACE(bands);
        AppSettings().PutInt("Netlist", "Bands", bands);
        ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
        EXPECT_TRUE(SamePartition(polygons, Nets()));
        EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 2));
        EXPECT_NE(NetOf(m_top, 0), NetOf(m_top, 3));
        EXPECT_EQ(NetOf(m_top, 4), NetOf(m_top, 8));
        EXPECT_NE(NetOf(m_top, 9), NetOf(m_top, 10));
        EXPECT_EQ(NetOf(m_bottom, 1), NetOf(m_top, 0));
    }
}

// A filled arch cut by band seams, its bridge above the lower bands, a trace between its legs:
// each band sees the polygon as it is, without an edge along the seam that would reach the trace.
TEST_F(NetlistBitmapTest, AConcavePolygonAcrossSeamsJoinsNothingBetweenItsLegs)
{
    CPolygon arch;
    for (const auto& [x, y] : {std::pair{0, 2000000},
                               {1000000, 2000000},
                               {1000000, 0},
                               {700000, 0},
                               {700000, 1500000},
                               {300000, 1500000},
                               {300000, 0},
                               {0, 0},
                               {0, 2000000}})
        arch.AddCrn(TPt<int>(x, y));
    CDbPoly fill(arch);
    fill.SetRaster(true);
    m_top->AddItem(&fill, 0, false, false);  // the layer keeps a copy
    ASSERT_NE(m_top->GetItem(0), nullptr);
    Pad(m_top, 500000, 1300000);
    Draw(m_top, 500000, 1300000, 500000, 50000);
    Pad(m_top, 500000, 50000);
    Pad(m_top, 150000, 200000);
    for (const int bands : {0, 4, 9}) {
        SCOPED_TRACE(bands);
        AppSettings().PutInt("Netlist", "Bands", bands);
        ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
        EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 4));
        EXPECT_EQ(NetOf(m_top, 1), NetOf(m_top, 3));
        EXPECT_NE(NetOf(m_top, 0), NetOf(m_top, 1));
    }
}

// A donut's centre is no copper: the trace that meets its ring is found through its raster.
TEST_F(NetlistBitmapTest, ADonutIsSeededFromItsRing)
{
    Apertures().SetAperture(13, new CApDonut(200000, 120000, ApShapeRound));
    Pad(m_top, 0, 0, 13);
    Draw(m_top, 90000, 0, 600000, 0);
    Pad(m_top, 600000, 0);
    Pad(m_top, 0, 600000, 13);  // alone
    GetDesignEnv().Netlists[0].Flags = 0x4000;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_NE(NetOf(m_top, 0), "");
    EXPECT_EQ(NetOf(m_top, 0), NetOf(m_top, 2));
    EXPECT_NE(NetOf(m_top, 3), "");
    EXPECT_NE(NetOf(m_top, 3), NetOf(m_top, 0));
}

// Both paths on one design with clear items, arcs and polygons: the same partition.
TEST_F(NetlistBitmapTest, BitmapAndPolygonsGiveTheSamePartition)
{
    Tool(1, 20000);
    Pad(m_top, 0, 0);
    Draw(m_top, 0, 0, 500000, 0);
    ASSERT_TRUE(m_top->AddDraw(TPt<int>(250000, -100000), TPt<int>(250000, 100000), 11, IF_CLEAR, 0, 0, false));
    Pad(m_top, 500000, 0);
    TRct<int> r(800000, -100000, 1100000, 200000);
    ASSERT_TRUE(m_top->AddRectangle(r, 0, 0, 0, 0, false));
    static_cast<CDbPoly*>(m_top->GetLastItem())->SetRaster(true);
    Pad(m_top, 1000000, 100000);
    Pad(m_bottom, 1000000, 100000);
    Drill(1000000, 100000);
    Pad(m_bottom, 0, 0);
    Drill(0, 0);
    Draw(m_bottom, 0, 0, 0, 400000);
    Draw(m_inner, 2000000, 0, 2100000, 0);
    AppSettings().PutInt("Netlist", "Zandro", 1);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    const std::vector<std::string> polygons = Nets();
    AppSettings().PutInt("Netlist", "Zandro", 0);
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    EXPECT_TRUE(SamePartition(polygons, Nets()));
    EXPECT_NE(NetOf(m_top, 0), NetOf(m_top, 3));  // the clear cut parts them
    EXPECT_EQ(NetOf(m_top, 4), NetOf(m_top, 5));
    EXPECT_EQ(NetOf(m_bottom, 1), NetOf(m_top, 0));
}

// A layer spanning the whole coordinate range cannot be drawn at 10,000 dpi: a clear message,
// no netlist, and nothing allocated for it.
TEST_F(NetlistBitmapTest, AHugeLayerGivesAClearMessage)
{
    AppSettings().PutInt("Netlist", "DPI", 10000);
    Pad(m_top, -2000000000, 0);
    Pad(m_top, 2000000000, 0);
    EXPECT_EQ(GenerateNetlist(GetNets(*m_table), 2540), -1);
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged |= e.text.find("is too large for a netlist bitmap at 10000 dpi") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(m_table->netId, 0);
    EXPECT_FALSE(ProcessingBitmapNetlist());
}

// A layer smaller than half a pixel gives an empty bitmap: no labels, and the view's drawing state
// (the back-side view included) as it was.
TEST_F(NetlistBitmapTest, AnEmptyBitmapLeavesTheDrawingStateAsItWas)
{
    GetEnvironment().BacksideView = true;
    const TRct<int> window(1, 2, 3, 4);
    ViewStateRecord().window = window;
    CNetJoinTable joins;
    CApertureRasters rasters;
    int counter = 0;
    TRct<int> r(0, 0, 100, 100);
    ASSERT_TRUE(m_inner->AddRectangle(r, 0, 0, 0, 0, false));
    static_cast<CDbPoly*>(m_inner->GetLastItem())->SetRaster(true);
    AppSettings().PutInt("Netlist", "DPI", 300);
    TNetlistBitmap<uint16_t> bitmap(counter, *m_inner, nullptr, joins, 2000, rasters);
    EXPECT_TRUE(bitmap.Generate());
    EXPECT_EQ(counter, 0);
    Pad(m_top, 0, 0);
    TNetlistBitmap<uint32_t> drawn(counter, *m_top, nullptr, joins, 2000, rasters);
    EXPECT_TRUE(drawn.Generate());
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(GetEnvironment().BacksideView);
    EXPECT_FALSE(ViewStateRecord().bitmapNetlist);
    EXPECT_EQ(ViewStateRecord().window, window);
    GetEnvironment().BacksideView = false;
}

// 16-bit labels run out at the 65,535th: Generate stops with the failed flag and the log line.
TEST_F(NetlistBitmapTest, The65535thSixteenBitLabelFails)
{
    CNetJoinTable joins;
    CApertureRasters rasters;
    int counter = 65533;
    Pad(m_top, 0, 0);
    Pad(m_top, 300000, 0);
    TNetlistBitmap<uint16_t> bitmap(counter, *m_top, nullptr, joins, 2000, rasters);
    EXPECT_FALSE(bitmap.Generate());
    EXPECT_TRUE(bitmap.Failed());
    EXPECT_EQ(counter, 65534);
    EXPECT_TRUE(LogHas("Max number of nets reached during Netlist Generation."));
}

}  // namespace
