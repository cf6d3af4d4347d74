// Which primitives the items become: strokes, caps, chords and flashes, seen on the recording port.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Options.h"
#include "model/DbItem.h"
#include "model/ItemDrawing.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"
#include "view/DisplaySettings.h"
#include "view/FlashDraw.h"
#include "apertures/ApShapes.h"
#include "apertures/Graphic.h"

using namespace viewtest;

namespace {

int CountCalls(const CRecordingDrawPort& p, DrawCallKind kind)
{
    int n = 0;
    for (const DrawCall& c : p.Calls())
        n += c.kind == kind;
    return n;
}

}  // namespace

class ItemDrawTest : public ViewTest {
protected:
    // The last item added to layer 1, drawn on its own into the window.
    void DrawLast(CLayer* l, int colour = -1)
    {
        Port().ClearCalls();
        DrawSingleItem(*l->GetLastItem(), l, colour, RopCopyPen, &Port());
    }
};

// Strokes a pixel wide or more go to the port at fractions of a pixel, round ones as strokes,
// square ones as the swept square's polygon; hairlines stay lines of whole pixels.
TEST_F(ItemDrawTest, StrokesBecomeLinesRectanglesPolygonsOrExactStrokesByWidthAndDirection)
{
    struct Case {
        const char* name;
        int shape, width;
        TPt<int> a, b;
        int lines, rectangles, polygons, polygonCorners, ellipses, rectangleWidth, strokes, exactPolygons, exactCorners;
    } cases[] = {
        {"below a pixel: a line", ApShapeRound, 800, {10000, 10000}, {50000, 40000}, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a pixel, round", ApShapeRound, 1000, {10000, 10000}, {50000, 40000}, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"vertical, 10 px round", ApShapeRound, 10000, {32000, 10000}, {32000, 50000}, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"horizontal, 10 px square", ApShapeSquare, 10000, {10000, 32000}, {50000, 32000}, 0, 0, 0, 0, 0, 0, 0, 1, 4},
        {"45 degrees, 10 px square", ApShapeSquare, 10000, {10000, 10000}, {40000, 40000}, 0, 0, 0, 0, 0, 0, 0, 1, 6},
        {"square, below a pixel", ApShapeSquare, 800, {10000, 10000}, {50000, 40000}, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"45 degrees, 10 px round", ApShapeRound, 10000, {10000, 10000}, {40000, 40000}, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"sloped, 6.5 px round", ApShapeRound, 6500, {10200, 10700}, {50000, 20000}, 0, 0, 0, 0, 0, 0, 1, 0, 0},
    };
    CLayer* l = Layer(1, kIndexRed);
    for (const Case& c : cases) {
        Define(11, c.shape, c.width);
        ASSERT_TRUE(l->AddDraw(c.a, c.b, 11, 0, 0, 0, false));
        DrawLast(l);
        const CRecordingDrawPort& p = Port();
        EXPECT_EQ(CountCalls(p, DrawCallKind::Line), c.lines) << c.name;
        EXPECT_EQ(CountCalls(p, DrawCallKind::Rectangle), c.rectangles) << c.name;
        EXPECT_EQ(CountCalls(p, DrawCallKind::Polygon), c.polygons) << c.name;
        EXPECT_EQ(CountCalls(p, DrawCallKind::Ellipse), c.ellipses) << c.name;
        EXPECT_EQ(CountCalls(p, DrawCallKind::Stroke), c.strokes) << c.name;
        EXPECT_EQ(CountCalls(p, DrawCallKind::ExactPolygon), c.exactPolygons) << c.name;
        for (const DrawCall& call : p.Calls()) {
            if (call.kind == DrawCallKind::ExactPolygon) {
                EXPECT_EQ(static_cast<int>(call.outline.size()), c.exactCorners) << c.name;
                EXPECT_TRUE(call.holes.empty()) << c.name;
                EXPECT_EQ(call.state.brush.color, kRed) << c.name;
            }
            if (call.kind == DrawCallKind::Polygon) {
                EXPECT_EQ(static_cast<int>(call.points.size()), c.polygonCorners) << c.name;
            }
            if (call.kind == DrawCallKind::Rectangle) {
                EXPECT_EQ(call.rect.Width(), c.rectangleWidth) << c.name;
            }
            if (call.kind == DrawCallKind::Stroke) {
                // The window shows 1,000 units a pixel, its rows counted down from row 63.
                EXPECT_DOUBLE_EQ(call.halfWidth, c.width / 2000.0) << c.name;
                EXPECT_DOUBLE_EQ(call.from.x, c.a.x / 1000.0) << c.name;
                EXPECT_DOUBLE_EQ(call.from.y, 63 - c.a.y / 1000.0) << c.name;
                EXPECT_DOUBLE_EQ(call.to.x, c.b.x / 1000.0) << c.name;
                EXPECT_DOUBLE_EQ(call.to.y, 63 - c.b.y / 1000.0) << c.name;
                EXPECT_EQ(call.state.brush.color, kRed) << c.name;
            }
            EXPECT_EQ(call.state.pen.color, kRed) << c.name;
        }
    }
}

TEST_F(ItemDrawTest, RoundEndsFollowTheEndCapSetting)
{
    struct Case {
        int endCap;
        bool roundEnds;
    } cases[] = {{4, true}, {10, true}, {11, true}, {12, false}, {kStickEndCap, false}};
    CLayer* l = Layer(1, kIndexRed);
    Define(11, ApShapeRound, 10000);  // half width 5 pixels
    ASSERT_TRUE(l->AddDraw(TPt<int>(32000, 10000), TPt<int>(32000, 50000), 11, 0, 0, 0, false));
    for (const Case& c : cases) {
        SetEndCapSetting(c.endCap);
        Port().Fill(kBlack);
        DrawLast(l);
        ASSERT_EQ(CountCalls(Port(), DrawCallKind::Stroke), 1) << c.endCap;
        EXPECT_EQ(Port().Calls().back().roundEnds, c.roundEnds) << c.endCap;
        // A round end reaches half the width beyond the end point (rows 13 and 53).
        EXPECT_EQ(Port().Pixel(32, 63 - 52), c.roundEnds ? kRed : kBlack) << c.endCap;
        EXPECT_EQ(Port().Pixel(32, 63 - 8), c.roundEnds ? kRed : kBlack) << c.endCap;
    }
}

TEST_F(ItemDrawTest, ArcChordsGetCoarserTheSmallerTheArcIsInTheView)
{
    struct Case {
        int viewWidth, radius, step;
    } cases[] = {
        {400000, 10000, 8000},  // 40 x 200
        {400000, 100000, 800}, {400000, 400000, 500},  // clamped up
        {400000, 1000, 20000},  // clamped down
        {400000, 0, 500},  // no radius
    };
    for (const Case& c : cases) {
        Show(TRct<int>(0, 0, c.viewWidth, c.viewWidth));
        EXPECT_EQ(ArcChordStep(c.radius), c.step) << c.radius;
    }
    // A quarter circle at 8-degree chords: twelve chords, the last ending on the end point.
    Show(TRct<int>(0, 0, 400000, 400000));
    GetDesignEnv().SketchMode = 1;
    GetDesignEnv().SketchStick = 1;
    SetStickStrokes(true);
    Define(11, ApShapeRound, 2000);
    CLayer* l = Layer(1, kIndexGreen);
    ASSERT_TRUE(l->AddArc(TPt<int>(210000, 200000), TPt<int>(200000, 200000), TPt<int>(200000, 210000), false, 11, 0, 0,
                          0, false));
    Port().ClearCalls();
    SetRasterOp(Port(), RopCopyPen);
    tagITEMDRAW d;
    d.dc = &Port();
    d.layer = l;
    d.colour = kIndexGreen;
    d.cull = GetViewRect();
    DrawItemKind(*l->GetLastItem(), d);
    // A chord shorter than a pixel is a pixel.
    EXPECT_EQ(CountCalls(Port(), DrawCallKind::Line) + CountCalls(Port(), DrawCallKind::Pixel), 12);
    const std::vector<TPt<int>> pts =
        SegmentArcPoints(TPt<int>(210000, 200000), TPt<int>(200000, 200000), TPt<int>(200000, 210000), false, 8000);
    EXPECT_EQ(pts.size(), 13u);
    EXPECT_EQ(pts.back(), TPt<int>(200000, 210000));
}

TEST_F(ItemDrawTest, SmallFlashesArePixelsInTheItemColour)
{
    struct Case {
        int size;
        int pixels;
    } cases[] = {{1000, 1}, {2000, 1}, {2400, 1}, {8000, 0}};
    CLayer* l = Layer(1, kIndexBlue);
    for (const Case& c : cases) {
        Define(12, ApShapeRound, c.size);
        ASSERT_TRUE(l->AddFlash(TPt<int>(20000, 20000), 12, 0, 0, 0, false));
        DrawLast(l);
        EXPECT_EQ(CountCalls(Port(), DrawCallKind::Pixel), c.pixels) << c.size;
        if (c.pixels) {
            EXPECT_EQ(Port().Calls().back().color, kBlue);
            EXPECT_EQ(Port().Calls().back().points[0], CPoint(20, 43));
        }
    }
}

TEST_F(ItemDrawTest, DrawingSurvivesBadInput)
{
    CLayer* l = Layer(1, kIndexRed);
    Define(10, ApShapeRound, 4000);
    // Undefined apertures, zero radii, coordinates at the 32-bit limits.
    ASSERT_TRUE(l->AddFlash(TPt<int>(INT_MAX, INT_MIN), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddDraw(TPt<int>(INT_MIN, INT_MIN), TPt<int>(INT_MAX, INT_MAX), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddDraw(TPt<int>(1000, 2000), TPt<int>(30000, 9000), 777, 0, 0, 0, false));
    ASSERT_TRUE(l->AddArc(TPt<int>(5000, 5000), TPt<int>(5000, 5000), TPt<int>(5000, 5000), true, 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddArc(TPt<int>(INT_MAX, 0), TPt<int>(0, 0), TPt<int>(INT_MIN, 0), true, 10, 0, 0, 0, false));
    for (int i = 0; i < static_cast<int>(l->GetSlotCount()); ++i)
        if (CDbItem* item = l->GetItem(i))
            DrawSingleItem(*item, l, -1, RopCopyPen, &Port());
    // The long diagonal crosses the window.
    EXPECT_GT(Port().CountOtherPixels(kBlack), 0);
}

TEST_F(ItemDrawTest, ItemsDrawThemselvesThroughTheInstalledDrawing)
{
    CLayer* l = Layer(1, kIndexRed);
    Define(10, ApShapeRound, 10000);
    ASSERT_TRUE(l->AddFlash(TPt<int>(32000, 32000), 10, 0, 0, 0, false));
    const CDbItem* item = l->GetLastItem();
    item->Draw(-1, RopCopyPen, nullptr);
    EXPECT_EQ(Port().CountOtherPixels(kBlack), 0) << "nothing installed: nothing drawn";
    SetItemDrawing(&ViewItemDrawing());
    item->Draw(-1, RopCopyPen, nullptr);
    SetItemDrawing(nullptr);
    EXPECT_EQ(Port().Pixel(32, 31), kRed);
    EXPECT_EQ(Port().Pixel(10, 10), kBlack);
    // XOR twice leaves nothing.
    SetItemDrawing(&ViewItemDrawing());
    item->Draw(kIndexWhite, RopXorPen, nullptr);
    item->Draw(kIndexWhite, RopXorPen, nullptr);
    SetItemDrawing(nullptr);
    EXPECT_EQ(Port().Pixel(32, 31), kRed);
}

// Cached flashes cover what direct ones cover; the cache keeps the clear primitives (a donut's
// hole), while direct drawing (highlights) draws every primitive dark.
TEST_F(ItemDrawTest, FlashesOfTheCacheMatchDirectFlashes)
{
    struct Case {
        int shape, w, h;
        bool hole;
    } cases[] = {{ApShapeRound, 20000, 0, false},         {ApShapeSquare, 15000, 0, false},
                 {ApShapeRectangle, 30000, 10000, false}, {ApShapeOctagon, 25000, 25000, false},
                 {ApShapeDonut, 30000, 15000, true},      {ApShapeThermal, 30000, 20000, true}};
    CLayer* l = Layer(1, kIndexGreen);
    for (const Case& c : cases) {
        Define(13, c.shape, c.w, c.h);
        CAperture* ap = m_apertures->GetAperture(13);
        CRecordingDrawPort direct(64, 64, 0), cached(64, 64, 0);
        for (CRecordingDrawPort* p : {&direct, &cached}) {
            ResetPenCache();
            SelectPenAndBrush(*p, kPairFlash, kIndexGreen, BrushSolid);
            p->SetRop(RopCopyPen);
            const bool useCache = p == &cached;
            if (useCache) {
                ASSERT_TRUE(OpenFlashCache(*p));
            }
            FlashAt(*p, CPoint(31, 32), TPt<int>(31000, 31000), ap, l, false, false, kIndexGreen, RopCopyPen,
                    useCache ? 1 : 2, nullptr, false);
            if (useCache)
                CloseFlashCache();
        }
        const int d = direct.CountPixels(kGreen), k = cached.CountPixels(kGreen);
        EXPECT_GT(d, 0) << c.shape;
        if (c.hole) {
            EXPECT_LT(k, d * 9 / 10) << c.shape;
            EXPECT_EQ(cached.Pixel(31, 32), kBlack) << c.shape;
            EXPECT_EQ(direct.Pixel(31, 32), kGreen) << c.shape;
        } else {
            EXPECT_NEAR(k, d, d / 8 + 4) << c.shape;
        }
    }
}

// A square or rectangle flash covers the same pixels in print as on screen: its bar has plain
// ends, so the printer's round pen must not cap it half a width further on each side.
TEST_F(ItemDrawTest, PrintedSquareFlashesKeepTheirScreenShape)
{
    struct Box {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        bool operator==(const Box&) const = default;
    };
    auto bounds = [](const CRecordingDrawPort& p) {
        Box b;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (p.Pixel(x, y) == kGreen) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    };
    CLayer* l = Layer(1, kIndexGreen);
    struct Case {
        int shape, w, h;
    } cases[] = {{ApShapeSquare, 12000, 12000},
                 {ApShapeSquare, 20000, 20000},
                 {ApShapeSquare, 26000, 26000},
                 {ApShapeRectangle, 20000, 10000},
                 {ApShapeRectangle, 8000, 24000}};
    for (const Case& c : cases) {
        const int side = c.w;
        Define(13, c.shape, c.w, c.h);
        CAperture* ap = m_apertures->GetAperture(13);
        CRecordingDrawPort screen(64, 64, 0), printed(64, 64, 0);
        for (CRecordingDrawPort* p : {&screen, &printed}) {
            const bool print = p == &printed;
            ResetPenCache();
            ReleaseFlashBitmaps();
            SelectPenAndBrush(*p, kPairFlash, kIndexGreen, BrushSolid);
            p->SetRop(RopCopyPen);
            PrintState().printing = print;
            ASSERT_TRUE(OpenFlashCache(*p));
            FlashAt(*p, CPoint(31, 32), TPt<int>(31000, 31000), ap, l, false, false, kIndexGreen, RopCopyPen, 1,
                    nullptr, false);
            CloseFlashCache();
            PrintState().printing = false;
        }
        const Box s = bounds(screen), q = bounds(printed);
        EXPECT_EQ(s.right - s.left + 1, c.w / 1000) << side;
        EXPECT_EQ(s.bottom - s.top + 1, c.h / 1000) << side;
        EXPECT_EQ(s, q) << side;
        EXPECT_EQ(screen.CountPixels(kGreen), printed.CountPixels(kGreen)) << side;
    }
}

// A square flash is as wide as it is high at any size, through the cache as drawn directly; a
// rectangle's extents follow its own sizes the same way (odd sizes came out one pixel longer at
// both ends than wide).
TEST_F(ItemDrawTest, SquareFlashesAreSquareAtOddSizesTooAndTheCacheDrawsAsDirect)
{
    struct Box {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        int Width() const { return right - left + 1; }
        int Height() const { return bottom - top + 1; }
        bool operator==(const Box&) const = default;
    };
    auto bounds = [](const CRecordingDrawPort& p) {
        Box b;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (p.Pixel(x, y) == kGreen) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    };
    struct Case {
        int shape, w, h, pixelsWide, pixelsHigh;
    } cases[] = {
        {ApShapeSquare, 9000, 9000, 9, 9},        {ApShapeSquare, 13000, 13000, 13, 13},
        {ApShapeSquare, 14000, 14000, 14, 14},    {ApShapeSquare, 17000, 17000, 17, 17},
        {ApShapeRectangle, 13000, 7000, 13, 7},   {ApShapeRectangle, 7000, 21000, 7, 21},
        {ApShapeRectangle, 20000, 10000, 20, 10},
    };
    CLayer* l = Layer(1, kIndexGreen);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Define(13, c.shape, c.w, c.h);
        CAperture* ap = m_apertures->GetAperture(13);
        for (bool backside : {false, true}) {
            GetEnvironment().BacksideView = backside;
            CRecordingDrawPort direct(64, 64, 0), cached(64, 64, 0);
            for (CRecordingDrawPort* p : {&direct, &cached}) {
                const bool useCache = p == &cached;
                ResetPenCache();
                ReleaseFlashBitmaps();
                SelectPenAndBrush(*p, kPairFlash, kIndexGreen, BrushSolid);
                p->SetRop(RopCopyPen);
                ASSERT_TRUE(OpenFlashCache(*p));
                FlashAt(*p, WorldToPixel(TPt<int>(31000, 31000)), TPt<int>(31000, 31000), ap, l, false, false,
                        kIndexGreen, RopCopyPen, useCache ? 1 : 2, nullptr, false);
                CloseFlashCache();
            }
            const Box d = bounds(direct), k = bounds(cached);
            EXPECT_EQ(k.Width(), c.pixelsWide) << backside;
            EXPECT_EQ(k.Height(), c.pixelsHigh) << backside;
            EXPECT_EQ(k, d) << backside;
            EXPECT_EQ(cached.CountPixels(kGreen), c.pixelsWide * c.pixelsHigh) << backside;
        }
        GetEnvironment().BacksideView = false;
    }
}

// A small flash off the pixel grid lights the pixels whose points it covers (pixel (x, y) stands
// for the point (1000 x, 1000 (63 - y))), each edge where it lies: drawn about its centre's
// pixel, a pad came out a pixel wider on one side and a pixel short on the other.
TEST_F(ItemDrawTest, CachedSmallFlashesTakeEachEdgeFromWhereItLies)
{
    struct Box {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        void Add(int x, int y)
        {
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        bool operator==(const Box&) const = default;
    };
    struct Case {
        int shape, w, h;
    } cases[] = {{ApShapeRectangle, 12300, 8700}, {ApShapeRectangle, 7400, 5200}, {ApShapeRound, 11700, 11700}};
    CLayer* l = Layer(1, kIndexGreen);
    for (const Case& c : cases) {
        Define(13, c.shape, c.w, c.h);
        CAperture* ap = m_apertures->GetAperture(13);
        for (int k = 0; k < 16; ++k) {
            // Centres at quarter pixels: every phase the cache keeps.
            const TPt<int> at(31000 + 250 * (k % 4), 31000 - 250 * (k / 4));
            SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(at.x) + ", " +
                         std::to_string(at.y));
            Box want;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const double dx = x * 1000.0 - at.x, dy = (63 - y) * 1000.0 - at.y;
                    const bool inside = c.shape == ApShapeRound
                        ? std::hypot(dx, dy) <= c.w / 2.0
                        : std::abs(dx) <= c.w / 2.0 && std::abs(dy) <= c.h / 2.0;
                    if (inside)
                        want.Add(x, y);
                }
            CRecordingDrawPort p(64, 64, 0);
            ResetPenCache();
            ReleaseFlashBitmaps();
            SelectPenAndBrush(p, kPairFlash, kIndexGreen, BrushSolid);
            p.SetRop(RopCopyPen);
            ASSERT_TRUE(OpenFlashCache(p));
            FlashAt(p, WorldToPixel(at), at, ap, l, false, false, kIndexGreen, RopCopyPen, 1, nullptr, false);
            CloseFlashCache();
            Box got;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (p.Pixel(x, y) == kGreen)
                        got.Add(x, y);
            EXPECT_EQ(want.left, got.left);
            EXPECT_EQ(want.right, got.right);
            EXPECT_EQ(want.top, got.top);
            EXPECT_EQ(want.bottom, got.bottom);
        }
    }
}

// A round flash lights the pixels whose points lie inside its circle, cached (its centre at a
// quarter pixel, each phase kept) or drawn straight (at any fraction of a pixel).
TEST_F(ItemDrawTest, RoundFlashesCoverThePixelsWhosePointsLieInside)
{
    CLayer* l = Layer(1, kIndexGreen);
    for (int diameter : {5300, 11700, 40000}) {
        Define(13, ApShapeRound, diameter);
        CAperture* ap = m_apertures->GetAperture(13);
        for (int mode : {1, 2}) {
            for (int k = 0; k < 16; ++k) {
                const int step = mode == 1 ? 250 : 330;
                const TPt<int> at(31000 + step * (k % 4), 31000 - step * (k / 4));
                SCOPED_TRACE(std::to_string(diameter) + (mode == 1 ? " cached" : " direct") + " at " +
                             std::to_string(at.x) + ", " + std::to_string(at.y));
                CRecordingDrawPort p(64, 64, 0);
                ResetPenCache();
                ReleaseFlashBitmaps();
                SelectPenAndBrush(p, kPairFlash, kIndexGreen, BrushSolid);
                p.SetRop(RopCopyPen);
                ASSERT_TRUE(OpenFlashCache(p));
                FlashAt(p, WorldToPixel(at), at, ap, l, false, false, kIndexGreen, RopCopyPen, mode, nullptr, false);
                CloseFlashCache();
                int wrong = 0;
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        // The pixel's point a trifle right of and below it, as the ports take it.
                        const double dx = x + 1.0 / 4096 - at.x / 1000.0, dy = y + 1.0 / 4096 - (63 - at.y / 1000.0);
                        const bool inside = std::hypot(dx, dy) < diameter / 2000.0;
                        wrong += inside != (p.Pixel(x, y) == kGreen);
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// A stroke is as heavy as its aperture wherever it lies against the pixels: a pixel's point inside
// the stroke lights it, so an even width is not drawn a pixel heavier on one side, and a thin line
// at 45 degrees is about width * sqrt(2) pixels a column, not a second line of pixels beside it.
TEST_F(ItemDrawTest, StrokesAreAsHeavyAsTheirAperture)
{
    struct Case {
        const char* name;
        int width;
        TPt<int> a, b;
        bool horizontal, diagonal;
    } cases[] = {
        {"horizontal, 4 px, on a pixel", 4000, {10000, 30000}, {50000, 30000}, true, false},
        {"horizontal, 4 px, 0.4 px off", 4000, {10000, 30400}, {50000, 30400}, true, false},
        {"vertical, 6 px, 0.3 px off", 6000, {20300, 10000}, {20300, 50000}, false, false},
        {"vertical, 5 px, 0.5 px off", 5000, {20500, 10000}, {20500, 50000}, false, false},
        {"45 degrees, 4 px", 4000, {10000, 10000}, {50000, 50000}, false, true},
        {"45 degrees, 2 px", 2000, {10300, 10000}, {50300, 50000}, false, true},
    };
    CLayer* l = Layer(1, kIndexRed);
    for (const Case& c : cases) {
        Define(11, ApShapeRound, c.width);
        ASSERT_TRUE(l->AddDraw(c.a, c.b, 11, 0, 0, 0, false));
        Port().Fill(kBlack);
        DrawLast(l);
        const double w = c.width / 1000.0;
        // Across the stroke's middle, away from its ends.
        for (int i = 25; i < 35; ++i) {
            int lit = 0;
            for (int j = 0; j < 64; ++j)
                lit += Port().Pixel(c.horizontal ? i : j, c.horizontal ? j : i) == kRed;
            if (c.diagonal)
                EXPECT_NEAR(lit, w * std::sqrt(2.0), 1.0) << c.name << " at " << i;
            else
                EXPECT_EQ(lit, static_cast<int>(w)) << c.name << " at " << i;
        }
    }
}

// Zero-size apertures have no image: their flashes, draws and arcs draw nothing.
TEST_F(ItemDrawTest, ZeroSizeAperturesDrawNothing)
{
    CLayer* l = Layer(1, kIndexRed);
    Define(11, ApShapeRound, 0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(20000, 20000), 11, 0, 0, 0, false));
    ASSERT_TRUE(l->AddDraw(TPt<int>(10000, 10000), TPt<int>(40000, 30000), 11, 0, 0, 0, false));
    ASSERT_TRUE(l->AddArc(TPt<int>(30000, 20000), TPt<int>(20000, 20000), TPt<int>(10000, 20000), true, 11, 0, 0, 0,
                          false));
    Port().ClearCalls();
    for (int i = 0; i < static_cast<int>(l->GetSlotCount()); ++i)
        if (CDbItem* item = l->GetItem(i))
            DrawSingleItem(*item, l, -1, RopCopyPen, &Port());
    EXPECT_EQ(Port().CountOtherPixels(kBlack), 0);
}

// A clear flash of an aperture whose centre is exposed off clears the aperture's ring only: the
// centre leaves what lies beneath, and the cached picture serves dark flashes as before.
TEST_F(ItemDrawTest, ClearFlashesLeaveExposureOffPartsAlone)
{
    CGraphic g;
    auto* ring = new tagADCIRCLE;
    ring->diameter = 40000;
    g.Append(ring);
    auto* centre = new tagADCIRCLE;
    centre->diameter = 20000;
    centre->exposure = 0;
    g.Append(centre);
    const int def = m_apertures->AddCustomAp("RING", g);
    ASSERT_GE(def, 0);
    auto* custom = new CApCustom(def, ApTypeThruHole, m_apertures.get());
    custom->SetNegDrawMode(AP_DRAW_SCRATCH);
    ASSERT_TRUE(m_apertures->SetAperture(13, custom));
    CAperture* ap = m_apertures->GetAperture(13);
    CLayer* l = Layer(1, kIndexGreen);
    CRecordingDrawPort p(64, 64, 0);
    ASSERT_TRUE(OpenFlashCache(p));
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        ResetPenCache();
        SelectPenAndBrush(p, kPairFlash, clear ? kIndexGreen : kIndexBlack, BrushSolid);
        p.SetRop(RopCopyPen);
        p.Rectangle(CRect(-1, -1, 65, 65));
        FlashAt(p, CPoint(32, 32), TPt<int>(32000, 32000), ap, l, clear, false, kIndexGreen, RopCopyPen, 1, nullptr,
                false);
        EXPECT_EQ(p.Pixel(32, 32), clear ? kGreen : kBlack);  // the centre
        EXPECT_EQ(p.Pixel(32 + 15, 32), clear ? kBlack : kGreen);  // the ring
        EXPECT_EQ(p.Pixel(2, 2), clear ? kGreen : kBlack);  // outside
    }
    CloseFlashCache();
}

namespace {

// The pixel's point a trifle right of and below it in database units (1,000 a pixel, rows
// counted down from row 63), as the ports take it.
TPt<double> PixelPointInWorld(int x, int y)
{
    return TPt<double>((x + 1.0 / 4096) * 1000.0, (63 - (y + 1.0 / 4096)) * 1000.0);
}

// The textbook crossing test.
bool ViewRingHolds(const std::vector<TPt<double>>& ring, TPt<double> p)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TPt<double>&a = ring[i], &b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

}  // namespace

// A square or rectangle aperture swept along a stroke lights the pixels whose points lie inside
// the swept rectangle: drawn about whole pixels with an outline, such strokes came out about half a
// pixel heavy on every edge.
TEST_F(ItemDrawTest, SquareAndRectangleStrokesCoverThePixelsWhosePointsLieInside)
{
    struct Case {
        const char* name;
        int shape, w, h;
        TPt<int> a, b;
    } cases[] = {
        {"horizontal square off the pixels", ApShapeSquare, 10000, 0, {10300, 32400}, {50300, 32400}},
        {"vertical square at half a pixel", ApShapeSquare, 6000, 0, {20500, 10000}, {20500, 50000}},
        {"45 degrees square", ApShapeSquare, 7000, 0, {10200, 10700}, {40200, 40700}},
        {"sloped rectangle", ApShapeRectangle, 9000, 4000, {8300, 12100}, {51700, 30900}},
        {"steep rectangle falling", ApShapeRectangle, 3000, 11000, {30200, 55300}, {33900, 5800}},
        {"a rectangle of no length", ApShapeRectangle, 12300, 5100, {30300, 30600}, {30300, 30600}},
    };
    CLayer* l = Layer(1, kIndexRed);
    for (const Case& c : cases) {
        Define(11, c.shape, c.w, c.h);
        const double hw = c.w / 2.0, hh = (c.h ? c.h : c.w) / 2.0;
        ASSERT_TRUE(l->AddDraw(c.a, c.b, 11, 0, 0, 0, false));
        Port().Fill(kBlack);
        DrawLast(l);
        EXPECT_EQ(CountCalls(Port(), DrawCallKind::ExactPolygon), 1) << c.name;
        EXPECT_EQ(CountCalls(Port(), DrawCallKind::Polygon) + CountCalls(Port(), DrawCallKind::Rectangle), 0) << c.name;
        int wrong = 0, lit = 0;
        const double dx = c.b.x - c.a.x, dy = c.b.y - c.a.y;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Inside when some place t on the stroke has the point within the aperture's box.
                const TPt<double> p = PixelPointInWorld(x, y);
                double lo = 0, hi = 1;
                auto bound = [&](double offset, double d, double half) {
                    if (d == 0) {
                        if (!(std::abs(offset) < half))
                            lo = 2;
                        return;
                    }
                    const double u = (offset - half) / d, v = (offset + half) / d;
                    lo = std::max(lo, std::min(u, v));
                    hi = std::min(hi, std::max(u, v));
                };
                bound(p.x - c.a.x, dx, hw);
                bound(p.y - c.a.y, dy, hh);
                const bool inside = lo < hi || (lo == hi && dx == 0 && dy == 0);
                wrong += inside != (Port().Pixel(x, y) == kRed);
                lit += inside;
            }
        EXPECT_GT(lit, 0) << c.name;
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// Rectangle and polygon flashes light the pixels whose points lie inside their outline, cached
// (centres at quarter pixels, each phase kept) or drawn straight; their edges were rounded to whole
// pixels and an outline drawn over them.
TEST_F(ItemDrawTest, RectangleAndPolygonFlashesCoverThePixelsWhosePointsLieInside)
{
    struct Case {
        int shape, w, h;
    } cases[] = {{ApShapeRectangle, 12300, 8700}, {ApShapeSquare, 9000, 9000},   {ApShapeRectangle, 4100, 17500},
                 {ApShapeOctagon, 15000, 15000},  {ApShapeDiamond, 13000, 9000}, {ApShapeHexagon, 11000, 11000}};
    CLayer* l = Layer(1, kIndexGreen);
    for (const Case& c : cases) {
        Define(13, c.shape, c.w, c.h);
        CAperture* ap = m_apertures->GetAperture(13);
        const CGraphic* g = ap->GetGraphic(true);
        ASSERT_NE(g, nullptr);
        for (int mode : {1, 2}) {
            for (int k = 0; k < 16; ++k) {
                const int step = mode == 1 ? 250 : 330;
                const TPt<int> at(31000 + step * (k % 4), 31000 - step * (k / 4));
                SCOPED_TRACE(std::to_string(c.shape) + " " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                             (mode == 1 ? " cached" : " direct") + " at " + std::to_string(at.x) + ", " +
                             std::to_string(at.y));
                CRecordingDrawPort p(64, 64, 0);
                ResetPenCache();
                ReleaseFlashBitmaps();
                SelectPenAndBrush(p, kPairFlash, kIndexGreen, BrushSolid);
                p.SetRop(RopCopyPen);
                ASSERT_TRUE(OpenFlashCache(p));
                FlashAt(p, WorldToPixel(at), at, ap, l, false, false, kIndexGreen, RopCopyPen, mode, nullptr, false);
                CloseFlashCache();
                // In pixels: the rectangle by its stated sizes, a polygon by its corners taken to
                // 1/128 of a pixel as the view takes them.
                auto snap = [](double v) { return std::round(v * 128) / 128; };
                const double cx = at.x / 1000.0, cy = 63 - at.y / 1000.0;
                int wrong = 0, lit = 0;
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const TPt<double> q(x + 1.0 / 4096, y + 1.0 / 4096);
                        bool inside = false;
                        for (const tagADPRIM* prim = g->Head(); prim; prim = prim->next) {
                            if (prim->type == ADP_POLYGON) {
                                std::vector<TPt<double>> ring;
                                for (const ADPoint& v : static_cast<const tagADPOLYGON*>(prim)->pts)
                                    ring.emplace_back(snap((at.x + v.x) / 1000.0), snap(63 - (at.y + v.y) / 1000.0));
                                inside = inside || ViewRingHolds(ring, q);
                            } else if (prim->type == ADP_LINE) {
                                inside = inside ||
                                    (q.x >= cx - c.w / 2000.0 && q.x < cx + c.w / 2000.0 && q.y >= cy - c.h / 2000.0 &&
                                     q.y < cy + c.h / 2000.0);
                            } else {
                                ADD_FAILURE() << "a primitive of type " << prim->type;
                            }
                        }
                        wrong += inside != (p.Pixel(x, y) == kGreen);
                        lit += inside;
                    }
                EXPECT_GT(lit, 0);
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// A filled region with a void lights the pixels whose points lie inside its outline and outside
// the void, its corners at fractions of a pixel; the whole-pixel mask with its outline drawn over
// came out about half a pixel heavy on every edge and the void as much too small.
TEST_F(ItemDrawTest, FilledRegionsCoverThePixelsWhosePointsLieInside)
{
    const std::vector<TPt<int>> outline = {{5300, 4700}, {58100, 9900}, {51700, 57300}, {20400, 50100}, {8800, 30600}};
    const std::vector<TPt<int>> hole = {{20300, 20700}, {40600, 22100}, {30900, 40800}};
    CLayer* l = Layer(1, kIndexGreen);
    Define(10, ApShapeRound, 1000);
    auto poly = std::make_unique<CDbPoly>(CPolygon(outline.data(), static_cast<unsigned>(outline.size())));
    poly->AddVoid(std::make_unique<CPolygon>(hole.data(), static_cast<unsigned>(hole.size())));
    poly->SetRaster(true);
    poly->SetDCode(10);
    ASSERT_TRUE(l->AddItem(poly.get(), 0, false, false));
    for (int overlay : {0, 1}) {
        SCOPED_TRACE(overlay);
        SetFlashOverlay(overlay != 0);
        Port().Fill(kBlack);
        DrawLast(l, kIndexGreen);
        SetFlashOverlay(false);
        EXPECT_EQ(CountCalls(Port(), DrawCallKind::ExactPolygon), 1);
        std::vector<TPt<double>> o, h;
        for (const TPt<int>& p : outline)
            o.emplace_back(p.x, p.y);
        for (const TPt<int>& p : hole)
            h.emplace_back(p.x, p.y);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const TPt<double> q = PixelPointInWorld(x, y);
                const bool inside = ViewRingHolds(o, q) && !ViewRingHolds(h, q);
                wrong += inside != (Port().Pixel(x, y) == kGreen);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A bulk highlight turns immediate drawing off: items drawn on their own then leave the window
// alone unless a target is given.
TEST_F(ItemDrawTest, ImmediateDrawingOffKeepsLoneItemsFromTheWindow)
{
    CLayer* l = Layer(1, kIndexRed);
    Define(10, ApShapeRound, 10000);
    ASSERT_TRUE(l->AddFlash(TPt<int>(32000, 32000), 10, 0, 0, 0, false));
    const CDbItem& item = *l->GetLastItem();
    EXPECT_TRUE(ImmediateHighlightDrawing());
    struct Case {
        bool immediate;
        bool target;
        bool drawn;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const Case& c : cases) {
        SetImmediateHighlightDrawing(c.immediate);
        Port().ClearCalls();
        DrawSingleItem(item, l, -1, RopCopyPen, c.target ? &Port() : nullptr);
        EXPECT_EQ(!Port().Calls().empty(), c.drawn) << c.immediate << c.target;
    }
    SetImmediateHighlightDrawing(true);
}
