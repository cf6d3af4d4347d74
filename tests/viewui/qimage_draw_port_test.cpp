// The drawing port on a QImage: raster operations, the pixel rules of the primitives (checked
// against the recording back end, the port's reference), clipping, surfaces and blits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/qt/QtTestApp.h"
#include "view/RecordingDrawPort.h"
#include "view/ui/QImageDrawPort.h"

namespace {

constexpr COLORREF kRed = MakeRGB(255, 0, 0);
constexpr COLORREF kGreen = MakeRGB(0, 255, 0);
constexpr COLORREF kBlue = MakeRGB(0, 0, 255);
constexpr COLORREF kWhite = MakeRGB(255, 255, 255);

DrawPen Pen(COLORREF c, int width = 1) { return DrawPen{c, width, false}; }

// The hatch keeps DrawBrush's default. The hatched cases start from this brush and then change
// style and hatch, so the colour is set in one place.
DrawBrush Solid(COLORREF c)
{
    DrawBrush b;
    b.color = c;
    b.style = BrushSolid;
    return b;
}

DrawBrush Hollow()
{
    DrawBrush b;
    b.style = BrushHollow;
    return b;
}

// The pixels that differ between the two ports, as "x,y" text (empty when equal).
std::string Differences(const CQImageDrawPort& q, const CRecordingDrawPort& r)
{
    // The pixels are compared over q's size, so r has to be at least as large. The text stops
    // growing once it holds 200 characters, which keeps the message of a wholly wrong picture
    // readable; a cut list therefore gives no count of the wrong pixels.
    std::string out;
    for (int y = 0; y < q.Height(); ++y)
        for (int x = 0; x < q.Width(); ++x)
            if (q.Pixel(x, y) != r.Pixel(x, y) && out.size() < 200)
                out += std::to_string(x) + "," + std::to_string(y) + " ";
    return out;
}

class QImageDrawPortTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a test can be run alone or in any order. Qt needs
    // an application object for fonts, which the text test draws with.
    void SetUp() override { pxtest::EnsureQtApplication(); }
};

}  // namespace

// ApplyRop is the yardstick: it works on two plain colours, and the port has to reach the same
// value by painting. With RopXorPen, for instance, a red pen on a green target gives yellow, (255,
// 0, 0) ^ (0, 255, 0) = (255, 255, 0).
TEST_F(QImageDrawPortTest, EveryRasterOperationCombinesPenAndTarget)
{
    const COLORREF pens[] = {kRed, MakeRGB(0x12, 0x34, 0x56)};
    const COLORREF targets[] = {kGreen, MakeRGB(0xF0, 0x0F, 0x81)};
    // Counting from RopBlack to RopWhite relies on the operation codes being consecutive. A code
    // added outside that range would go untested.
    for (int rop = RopBlack; rop <= RopWhite; ++rop)
        for (COLORREF pen : pens)
            for (COLORREF target : targets) {
                // A new port for each combination, because the operations read the target: on a
                // used one the second result would build on the first.
                CQImageDrawPort port(8, 8, target);
                port.SetRop(rop);
                port.SetPen(Pen(pen));
                // Pen and brush share a colour, so the outline and the inside have to give the
                // same result and it doesn't matter which of them covers the probed pixel.
                port.SetBrush(Solid(pen));
                port.Rectangle(CRect(1, 1, 5, 5));
                EXPECT_EQ(port.Pixel(2, 2), ApplyRop(rop, pen, target))
                    << std::hex << "rop " << rop << " pen " << pen << " target " << target;
                EXPECT_EQ(port.Pixel(6, 6), target) << "outside, rop " << rop;
            }
}

// Each case is drawn by the same function on both ports and the pictures are compared whole, so no
// expected pixels are written down here. A new primitive or edge case needs just another entry in
// the table.
TEST_F(QImageDrawPortTest, PrimitivesCoverTheSamePixelsAsTheReference)
{
    using Draw = void (*)(CDrawPort&);
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain pointer. A case that captured something
        // would no longer compile, which keeps the cases independent of each other.
        Draw draw;
    } cases[] = {
        {"horizontal line leaves out its last pixel", [](CDrawPort& d) { d.Line(CPoint(3, 10), CPoint(40, 10)); }},
        {"vertical line", [](CDrawPort& d) { d.Line(CPoint(20, 50), CPoint(20, 5)); }},
        {"diagonal line", [](CDrawPort& d) { d.Line(CPoint(2, 2), CPoint(30, 30)); }},
        {"polyline",
         [](CDrawPort& d) {
             const CPoint p[] = {{5, 5}, {50, 5}, {50, 40}};
             d.Polyline(p, 3);
         }},
        {"rectangle covers left and top only",
         [](CDrawPort& d) {
             // The right and bottom sides of the box are left out: columns 10 to 29 and rows 12 to
             // 39 are covered, outline included.
             d.SetBrush(Solid(kBlue));
             d.Rectangle(CRect(10, 12, 30, 40));
         }},
        {"hollow rectangle",
         [](CDrawPort& d) {
             d.SetBrush(Hollow());
             d.Rectangle(CRect(10, 12, 30, 40));
         }},
        {"filled axis-aligned polygon",
         [](CDrawPort& d) {
             d.SetPen(Pen(kBlue));
             d.SetBrush(Solid(kBlue));
             const CPoint p[] = {{8, 8}, {40, 8}, {40, 30}, {8, 30}};
             d.Polygon(p, 4);
         }},
        {"xor rectangle marks each pixel once",
         [](CDrawPort& d) {
             // The green ground ends in the middle of the second rectangle, so the XOR meets two
             // different grounds. Where the white outline lies on black the result must be white;
             // a pixel taken by both outline and fill would get white ^ blue, which is yellow, and
             // show up as a difference.
             d.SetBrush(Solid(kGreen));
             d.Rectangle(CRect(0, 0, 40, 40));
             d.SetRop(RopXorPen);
             d.SetPen(Pen(kWhite, 3));
             d.SetBrush(Solid(kBlue));
             d.Rectangle(CRect(20, 20, 60, 60));
         }},
        {"filled ellipse with a wide outline",
         [](CDrawPort& d) {
             d.SetPen(Pen(kWhite, 4));
             d.SetBrush(Solid(kBlue));
             d.Ellipse(CRect(5, 9, 58, 41));
         }},
        {"hatched brushes",
         [](CDrawPort& d) {
             // The boxes step down the diagonal by 10 pixels but are 12 wide and high, so each
             // overlaps the one before it by a 2 by 2 corner. That also compares what a hatched
             // brush does on pixels already drawn.
             for (int h = HatchHorizontal; h <= HatchDiagonalCross; ++h) {
                 DrawBrush b = Solid(kGreen);
                 b.style = BrushHatched;
                 b.hatch = h;
                 d.SetBrush(b);
                 d.Rectangle(CRect(h * 10, h * 10, h * 10 + 12, h * 10 + 12));
             }
         }},
        {"lines far outside the surface",
         [](CDrawPort& d) {
             // The ends are 4,000,000,000 apart, more than a 32-bit int holds, so a length or step
             // worked out in int would overflow. On the surface itself the line runs close to y =
             // 8, halfway between its ends.
             d.Line(CPoint(-2000000000, 7), CPoint(2000000000, 9));
             d.Line(CPoint(31, -2000000000), CPoint(31, 2000000000));
         }},
        {"triangle with slanted edges",
         [](CDrawPort& d) {
             d.SetBrush(Solid(kBlue));
             const CPoint p[] = {{3, 60}, {32, 4}, {61, 50}};
             d.Polygon(p, 3);
         }},
        {"thin lines and a polyline cut by a clip",
         [](CDrawPort& d) {
             const CRect clip(9, 7, 41, 50);
             d.SetClip(&clip);
             // The twelve lines run from (-10,60)-(70,-5) for i = 0 to (56,27)-(15,39) for i = 11,
             // so the slopes vary and the clip cuts them at different sides. A line shortened at
             // the clip must keep the pixels of the whole line and not start its steps anew from
             // the cut.
             for (int i = 0; i < 12; ++i)
                 d.Line(CPoint(i * 6 - 10, 60 - i * 3), CPoint(70 - i * 5, i * 4 - 5));
             const CPoint p[] = {{0, 0}, {63, 20}, {5, 40}, {50, 63}};
             d.Polyline(p, 4);
             d.SetClip(nullptr);
         }},
        {"strokes copied straight, round and square ends, overlapping and partly outside",
         [](CDrawPort& d) {
             d.SetBrush(Solid(kBlue));
             d.FillStroke({3.3, 4.7}, {50.2, 41.9}, 4.5, true);
             d.FillStroke({10.0, 60.5}, {70.0, 20.25}, 3.0, false);
             d.FillStroke({-20.0, 30.0}, {30.0, 30.0}, 6.2, true);
             // Start and end are the same point, so the stroke has no direction, and dividing by
             // its length would divide by zero.
             d.FillStroke({40.5, 10.5}, {40.5, 10.5}, 5.0, false);
             d.SetBrush(Solid(kGreen));
             // Ends this far away don't fit an int. Over the 64 rows of the surface the stroke is
             // as good as vertical at x = 20.5, half way between its two ends.
             d.FillStroke({20.0, 1e12}, {21.0, -1e12}, 2.5, true);
         }},
        {"strokes cut by a clip, xor and hatched",
         [](CDrawPort& d) {
             const CRect clip(9, 7, 41, 50);
             d.SetClip(&clip);
             d.SetBrush(Solid(kBlue));
             d.FillStroke({0.0, 0.0}, {63.0, 50.0}, 5.5, true);
             d.SetClip(nullptr);
             d.SetRop(RopXorPen);
             d.SetBrush(Solid(kWhite));
             // The two strokes are 7 wide and cross around (30, 40). White is XOR-ed there twice,
             // so the crossing goes back to what lay under it, and a pixel that one port counts in
             // and the other leaves out shows at once.
             d.FillStroke({5.0, 40.0}, {60.0, 40.0}, 7.0, true);
             d.FillStroke({30.0, 5.0}, {30.0, 60.0}, 7.0, false);
             d.SetRop(RopCopyPen);
             DrawBrush b = Solid(kGreen);
             b.style = BrushHatched;
             b.hatch = HatchDiagonalCross;
             d.SetBrush(b);
             d.FillStroke({8.0, 55.0}, {56.0, 8.0}, 6.0, true);
         }},
        {"single pixels and one outside",
         [](CDrawPort& d) {
             d.SetPixel(CPoint(0, 0), kGreen);
             d.SetPixel(CPoint(63, 63), kBlue);
             // Column 64 is one past the last and -1 one before the first. Written without a range
             // check into packed rows of 64 pixels, they would land on (0, 4) and (63, 2), and the
             // comparison of the whole picture would find them there.
             d.SetPixel(CPoint(64, 3), kBlue);
             d.SetPixel(CPoint(-1, 3), kBlue);
         }},
    };
    // New ports for each case, with a thin red pen set beforehand. A case may leave its clip,
    // raster operation or brush behind without touching the next one.
    for (const Case& c : cases) {
        CQImageDrawPort q(64, 64, 0);
        CRecordingDrawPort r(64, 64, 0);
        // The casts give both entries of the list one type, which the loop needs, and make the
        // calls go through the CDrawPort interface as the view's own calls do.
        for (CDrawPort* d : {static_cast<CDrawPort*>(&q), static_cast<CDrawPort*>(&r)}) {
            d->SetPen(Pen(kRed));
            c.draw(*d);
        }
        EXPECT_EQ(Differences(q, r), "") << c.name;
    }
}

TEST_F(QImageDrawPortTest, EllipsesFilledByRowsCoverTheReferencesPixels)
{
    // Boxes of every shape from thin to wide, some past the edges, with pens wider than the
    // ellipse, every kind of brush, copied or XOR-ed, with and without a clip.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> corner(-24, 72), pen(1, 9), kind(0, 3), clipped(0, 2);
    const CRect clip(6, 10, 50, 45);
    for (int i = 0; i < 400; ++i) {
        // The corners aren't sorted: left may be greater than right and top greater than bottom,
        // and both ports have to treat such a box alike. The order in which the four arguments are
        // drawn is up to the compiler.
        CRect box(corner(rng), corner(rng), corner(rng), corner(rng));
        // These twelve boxes are squares with sides of 1 to 12 pixels: i = 0 gives
        // (10,10)-(11,11), one pixel, and i = 3 gives (13,10)-(17,14), four by four. The centre
        // falls on a half pixel for the odd sides, where rounding is most likely to differ.
        if (i < 12)  // small and odd sizes around a half pixel
            box = CRect(10 + i, 10, 10 + 2 * i + 1, 11 + i);
        // Kind 0 is hollow, 2 hatched, and both 1 and 3 solid, so solid brushes come up about half
        // of the time. The pen's width goes up to 9 and can fill a small ellipse completely.
        const int width = pen(rng), brushKind = kind(rng);
        const bool xorOn = i % 5 == 1, clipOn = clipped(rng) == 0;
        // A green ground, not a black one: on black a red XOR and a red copy would give the same
        // pixels, while on green the XOR gives yellow.
        CQImageDrawPort q(64, 64, kGreen);
        CRecordingDrawPort r(64, 64, kGreen);
        for (CDrawPort* d : {static_cast<CDrawPort*>(&q), static_cast<CDrawPort*>(&r)}) {
            d->SetClip(clipOn ? &clip : nullptr);
            d->SetRop(xorOn ? RopXorPen : RopCopyPen);
            d->SetPen(Pen(kRed, width));
            DrawBrush b = brushKind == 0 ? Hollow() : Solid(kBlue);
            if (brushKind == 2) {
                b.style = BrushHatched;
                b.hatch = i % (HatchDiagonalCross + 1);
            }
            d->SetBrush(b);
            d->Ellipse(box);
        }
        EXPECT_EQ(Differences(q, r), "") << "box " << box.left << "," << box.top << " " << box.right << ","
                                         << box.bottom << " pen " << width << " brush " << brushKind << " xor " << xorOn
                                         << " clip " << clipOn;
    }
}

// Two checks work together here. The first loop tests which pixels may change at all, and the
// exact colour for a plain copy. The second repeats the blit row by row and wants the same
// picture, which covers the other modes without a table of expected colours.
TEST_F(QImageDrawPortTest, BlitsFromPartlyOutsideTheSourceTakeOnlyItsRows)
{
    // The source's rows and columns behind the target, in every mode, the rest of the target as it was.
    CQImageDrawPort source(10, 6, 0);
    source.SetPen(Pen(kRed));
    source.SetBrush(Solid(kBlue));
    source.Rectangle(CRect(1, 1, 9, 5));
    auto mask = source.CreateSurface(10, 6, true);
    mask->SetPen(Pen(0));
    mask->SetBrush(Solid(0));
    mask->Rectangle(CRect(2, 2, 7, 5));
    // The blit is 20 by 12 but the source just 10 by 6. From (-3, -2) the source's first pixel
    // lands on (8, 9); from (4, 3) its lower right part fills x 5 to 10 and y 7 to 9; from (8, -5)
    // two columns remain. From (-20, 0) and (0, 9) nothing of the source lies behind the target.
    const CPoint origins[] = {{0, 0}, {-3, -2}, {4, 3}, {-20, 0}, {0, 9}, {8, -5}};
    const BlitMode modes[] = {BlitMode::Copy, BlitMode::And, BlitMode::Or, BlitMode::AndNot, BlitMode::Transparent};
    for (const CPoint o : origins)
        for (const BlitMode mode : modes)
            for (CDrawPort* from : {static_cast<CDrawPort*>(&source), mask.get()}) {
                CQImageDrawPort target(32, 32, kGreen);
                target.SetTextColor(kRed);
                target.SetBackColor(kWhite);
                // The result is true even for the origins where there is nothing to copy: an empty
                // overlap counts as done, not as a failure. The last argument, black, is the
                // colour that the transparent mode leaves out.
                ASSERT_TRUE(target.Blit(CRect(5, 7, 25, 19), *from, o, mode, 0));
                const auto* src = static_cast<const CQImageDrawPort*>(from);
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x) {
                        // The target pixel is taken back to the source: for origin (-3, -2) the
                        // pixel (8, 9) gives 8 - 5 - 3 = 0 and 9 - 7 - 2 = 0.
                        const int sx = x - 5 + o.x, sy = y - 7 + o.y;
                        const bool behind = x >= 5 && x < 25 && y >= 7 && y < 19 && sx >= 0 && sx < src->Width() &&
                            sy >= 0 && sy < src->Height();
                        if (!behind) {
                            ASSERT_EQ(target.Pixel(x, y), kGreen)
                                << x << "," << y << " origin " << o.x << "," << o.y << " mode " << int(mode);
                        } else if (mode == BlitMode::Copy && from == &source) {
                            // Just the colour copy is checked against the source itself. A
                            // monochrome source is turned into text and back colours on the way,
                            // and the other modes mix in the target, so those rest on the
                            // comparison by rows.
                            ASSERT_EQ(target.Pixel(x, y), source.Pixel(sx, sy)) << x << "," << y;
                        }
                    }
                // Where the source lies behind, a row blitted alone gives the same pixel.
                CQImageDrawPort single(32, 32, kGreen);
                single.SetTextColor(kRed);
                single.SetBackColor(kWhite);
                // The origin has to move down with the row: for y = 9 and o.y = -2 it is -2 + 9 -
                // 7 = 0, the source's first row. Left at o.y, each of the twelve blits would take
                // the same source row.
                for (int y = 7; y < 19; ++y)
                    ASSERT_TRUE(single.Blit(CRect(5, y, 25, y + 1), *from, CPoint(o.x, o.y + y - 7), mode, 0));
                EXPECT_EQ(single.Image(), target.Image()) << "origin " << o.x << "," << o.y << " mode " << int(mode);
            }
}

// Rubber-band drawing rests on this rule: (a ^ b) ^ b = a, provided that both passes hit exactly
// the same pixels the same number of times.
TEST_F(QImageDrawPortTest, AnXorShapeDrawnTwiceLeavesThePictureAsItWas)
{
    CQImageDrawPort port(64, 64, 0);
    port.SetPen(Pen(kGreen));
    port.SetBrush(Solid(kGreen));
    port.Rectangle(CRect(10, 10, 50, 50));
    // copy() makes a deep copy, so this picture keeps its pixels no matter how the port writes
    // into its own image afterwards.
    const QImage before = port.Image().copy();
    port.SetRop(RopXorPen);
    port.SetPen(Pen(kWhite, 1));
    port.SetBrush(Hollow());
    for (int pass = 0; pass < 2; ++pass) {
        // The end point is left out, so ending at 64 covers the columns 0 to 63. The lines cross
        // each other and the ellipse, and pixels hit more than once in a pass still come back,
        // since the second pass doubles the count to an even number.
        port.Line(CPoint(0, 32), CPoint(64, 32));
        port.Line(CPoint(32, 0), CPoint(32, 64));
        port.Ellipse(CRect(20, 20, 44, 44));
        // Without this check a port that draws nothing at all in XOR mode would pass the final
        // comparison.
        if (pass == 0) {
            EXPECT_NE(port.Image(), before) << "the first pass shows";
        }
    }
    EXPECT_EQ(port.Image(), before);
}

TEST_F(QImageDrawPortTest, ClipLimitsEveryPrimitiveAndNullLiftsIt)
{
    CQImageDrawPort port(32, 32, 0);
    // Right and bottom are exclusive, as for a rectangle: pixels 8 to 15 may be painted. The
    // probes sit on both sides of that border, (15, 15) painted and (16, 16) untouched, (8, 8)
    // painted and (7, 8) untouched.
    const CRect clip(8, 8, 16, 16);
    port.SetClip(&clip);
    port.SetPen(Pen(kRed));
    port.SetBrush(Solid(kRed));
    port.Rectangle(CRect(0, 0, 32, 32));
    port.SetPixel(CPoint(2, 2), kRed);
    EXPECT_EQ(port.Pixel(8, 8), kRed);
    EXPECT_EQ(port.Pixel(15, 15), kRed);
    EXPECT_EQ(port.Pixel(16, 16), 0u);
    EXPECT_EQ(port.Pixel(7, 8), 0u);
    EXPECT_EQ(port.Pixel(2, 2), 0u);
    port.SetClip(nullptr);
    // The same pixel that was dropped under the clip is now painted, which shows that the clip
    // held it back and not something else.
    port.SetPixel(CPoint(2, 2), kRed);
    EXPECT_EQ(port.Pixel(2, 2), kRed);
}

TEST_F(QImageDrawPortTest, MonochromeSurfacesBlitInTheTargetsColours)
{
    // A mask: white around a black square; white gives the back colour, black the text colour.
    CQImageDrawPort target(16, 16, kGreen);
    auto mask = target.CreateSurface(8, 8, true);
    ASSERT_NE(mask, nullptr);
    mask->SetPen(Pen(0));
    mask->SetBrush(Solid(MakeRGB(200, 180, 160)));  // the nearer of black and white
    mask->Rectangle(CRect(0, 0, 8, 8));
    mask->SetBrush(Solid(0));
    mask->Rectangle(CRect(2, 2, 6, 6));
    // The outer pixel arrives as white (the back colour), the inner one as black (the text
    // colour), each then combined with green. And gives green & white = green and green & 0 = 0;
    // AndNot gives green & ~white = 0 and green & ~0 = green. Transparent is called with white as
    // the key, so the outer pixel stays green.
    struct Case {
        BlitMode mode;
        COLORREF outer, inner;  // target pixels at (1,1) and (3,3) of the blit
    } cases[] = {
        {BlitMode::Copy, kWhite, 0},   {BlitMode::And, kGreen, 0},         {BlitMode::Or, kWhite, kGreen},
        {BlitMode::AndNot, 0, kGreen}, {BlitMode::Transparent, kGreen, 0},
    };
    for (const Case& c : cases) {
        // Filled again for each mode, as all modes but Copy read the target and would otherwise
        // build on the result before.
        target.Fill(kGreen);
        target.SetTextColor(0);
        target.SetBackColor(kWhite);
        ASSERT_TRUE(target.Blit(CRect(4, 4, 12, 12), *mask, CPoint(0, 0), c.mode, kWhite)) << int(c.mode);
        EXPECT_EQ(target.Pixel(5, 5), c.outer) << int(c.mode);
        EXPECT_EQ(target.Pixel(7, 7), c.inner) << int(c.mode);
        EXPECT_EQ(target.Pixel(2, 2), kGreen) << int(c.mode) << ": outside the target rectangle";
    }
}

// A port that knows its whole picture to be one colour could take a shorter way through a blit.
// The same blit goes onto such a target and onto one with equal pixels that was drawn, and the
// results must not differ.
TEST_F(QImageDrawPortTest, ColourBlitsGiveTheSamePixelsOnAPlainOrADrawnTarget)
{
    // A picture with a bit of everything, on black.
    auto picture = [] {
        auto p = std::make_unique<CQImageDrawPort>(24, 16, 0);
        p->SetPen(Pen(kRed));
        p->SetBrush(Solid(kGreen));
        p->Rectangle(CRect(2, 2, 12, 10));
        p->SetPen(Pen(kBlue, 3));
        p->Line(CPoint(0, 15), CPoint(23, 0));
        return p;
    };
    const std::unique_ptr<CQImageDrawPort> source = picture();
    // On a ground equal to the key a transparent blit gives the same picture as a copy, and so
    // does an OR onto black, since x | 0 = x. The white and blue grounds are the cases where that
    // doesn't hold. The last two entries leave an edge uncovered: from origin (1, 0) column 23 has
    // no source behind it and keeps the ground.
    const struct {
        BlitMode mode;
        COLORREF ground, key;
        CRect target;
        CPoint origin;
    } cases[] = {
        {BlitMode::Copy, kWhite, 0, CRect(0, 0, 24, 16), CPoint(0, 0)},
        {BlitMode::Transparent, 0, 0, CRect(0, 0, 24, 16), CPoint(0, 0)},
        {BlitMode::Transparent, kWhite, 0, CRect(0, 0, 24, 16), CPoint(0, 0)},
        {BlitMode::Or, 0, 0, CRect(0, 0, 24, 16), CPoint(0, 0)},
        {BlitMode::Or, kBlue, 0, CRect(0, 0, 24, 16), CPoint(0, 0)},
        {BlitMode::Copy, kWhite, 0, CRect(0, 0, 24, 16), CPoint(1, 0)},
        {BlitMode::Transparent, 0, 0, CRect(3, 2, 24, 16), CPoint(0, 0)},
    };
    for (const auto& c : cases) {
        // One target plain after its fill, one whose pixels are the same but drawn.
        CQImageDrawPort plain(24, 16, c.ground), drawn(24, 16, 0);
        drawn.SetPen(Pen(c.ground));
        drawn.SetBrush(Solid(c.ground));
        drawn.SetRop(RopXorPen);
        drawn.SetRop(RopCopyPen);
        // A single red pixel ends the plain state first. The polygon then reaches past all four
        // edges and paints the picture in the ground colour, the red pixel included.
        drawn.SetPixel(CPoint(0, 0), kRed);
        // The temporary vector lives until the end of the whole statement, so the pointer from
        // data() holds for the length of the call.
        drawn.Polygon(std::vector<CPoint>{{-1, -1}, {30, -1}, {30, 30}, {-1, 30}}.data(), 4);
        ASSERT_TRUE(plain.Blit(c.target, *source, c.origin, c.mode, c.key));
        ASSERT_TRUE(drawn.Blit(c.target, *source, c.origin, c.mode, c.key));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(plain.Pixel(x, y), drawn.Pixel(x, y)) << int(c.mode) << " at " << x << "," << y;
        // Drawing on the target afterwards leaves the source alone.
        plain.SetPixel(CPoint(5, 5), kWhite);
        EXPECT_NE(source->Pixel(5, 5), kWhite);
    }
    // A fill of the colour the picture holds already changes nothing, another one everything.
    CQImageDrawPort p(8, 8, kGreen);
    p.SetPen(Pen(kGreen));
    p.SetBrush(Solid(kGreen));
    // The box goes one pixel past each edge, so the outline falls outside and the picture itself
    // is covered by the brush alone.
    p.Rectangle(CRect(-1, -1, 9, 9));
    EXPECT_EQ(p.Pixel(3, 3), kGreen);
    p.SetPen(Pen(kRed));
    p.SetBrush(Solid(kRed));
    p.Rectangle(CRect(-1, -1, 9, 9));
    EXPECT_EQ(p.Pixel(0, 0), kRed);
    EXPECT_EQ(p.Pixel(7, 7), kRed);
}

namespace {

// A picture with something on it in several colours, so that copies and ORs show.
void Paint(CQImageDrawPort& port)
{
    // Four pixels of any eleven in a row are painted and the others keep the ground. The masks
    // keep the parts of the colour within a byte: x = 63 gives 63 * 37 = 2331, and 2331 & 0xFF =
    // 27.
    for (int y = 0; y < port.Height(); ++y)
        for (int x = 0; x < port.Width(); ++x)
            if ((x * 7 + y * 3) % 11 < 4)
                port.SetPixel(CPoint(x, y), MakeRGB((x * 37) & 0xFF, (y * 53) & 0xFF, 0x81));
}

// One fill to be compared. Outline and holes are relative to the top left corner of the box, not
// to the surface: a point (8, 8) in a box at (10, 8) lies on the surface's (18, 16).
struct tagHOLESCASE {
    std::string name;
    CRect box;
    std::vector<CPoint> outline;
    std::vector<std::vector<CPoint>> holes;
    bool clipped = false;
};

// The port's own fill against the monochrome surface it stands for, on the same picture.
void ExpectSameAsTheSurface(const tagHOLESCASE& c)
{
    for (bool orOnto : {false, true}) {
        CQImageDrawPort fast(64, 48, kBlue), masked(64, 48, kBlue);
        const CRect clip(6, 5, 50, 40);
        for (CQImageDrawPort* p : {&fast, &masked}) {
            Paint(*p);
            if (c.clipped)
                p->SetClip(&clip);
            // Settings that would show if the fill used them: an XOR operation, a wide green pen,
            // a white brush and unusual text colours. They are read back further down, so a fill
            // that changes one for its own work has to restore it.
            p->SetPen(Pen(kGreen, 3));
            p->SetBrush(Solid(kWhite));
            p->SetRop(RopXorPen);
            p->SetTextColor(kRed);
            p->SetBackColor(kGreen);
        }
        // On the blue ground a copy gives this colour as it is, while an OR gives (0xC0, 0x30,
        // 0xFF), so the two ways can't be mistaken for each other.
        const COLORREF colour = MakeRGB(0xC0, 0x30, 0x0F);
        EXPECT_TRUE(fast.FillWithHoles(c.box, c.outline, c.holes, colour, orOnto)) << c.name;
        EXPECT_TRUE(masked.CDrawPort::FillWithHoles(c.box, c.outline, c.holes, colour, orOnto)) << c.name;
        EXPECT_TRUE(fast.Image() == masked.Image()) << c.name << (orOnto ? ", OR-ed" : ", copied");
        EXPECT_EQ(fast.GetPen(), Pen(kGreen, 3)) << c.name;
        EXPECT_EQ(fast.GetBrush(), Solid(kWhite)) << c.name;
        EXPECT_EQ(fast.GetRop(), RopXorPen) << c.name;
        EXPECT_EQ(fast.GetTextColor(), kRed) << c.name;
        EXPECT_EQ(fast.GetBackColor(), kGreen) << c.name;
    }
}

}  // namespace

TEST_F(QImageDrawPortTest, AShapeWithHolesHasThePixelsOfItsMaskedCopy)
{
    const std::vector<CPoint> square{{2, 2}, {30, 2}, {30, 24}, {2, 24}};
    const std::vector<CPoint> slanted{{1, 3}, {27, 0}, {33, 19}, {12, 28}, {4, 17}};
    // Beside ordinary shapes the list holds those with little or no area: holes of one or two
    // points, an outline of two points, and none at all. The boxes off the edges put part of the
    // shape at negative coordinates, as (2, 2) in the box at (-12, -9) lies on (-10, -7).
    const std::vector<tagHOLESCASE> cases{
        {"inside, no hole", CRect(10, 8, 42, 36), square, {}},
        {"a slanted outline", CRect(10, 8, 46, 38), slanted, {}},
        {"one hole", CRect(10, 8, 42, 36), square, {{{8, 8}, {20, 8}, {20, 16}, {8, 16}}}},
        {"holes that overlap and cross the outline",
         CRect(10, 8, 46, 38),
         slanted,
         {{{5, 5}, {15, 5}, {15, 15}}, {{10, 10}, {40, 12}, {20, 30}}, {{0, 0}, {3, 0}, {3, 3}}}},
        {"a hole of two points and one of one", CRect(10, 8, 42, 36), square, {{{3, 20}, {25, 4}}, {{7, 7}}}},
        {"an outline of two points", CRect(10, 8, 42, 36), {{0, 0}, {25, 18}}, {}},
        {"no outline", CRect(10, 8, 42, 36), {}, {{{8, 8}, {20, 8}, {20, 16}}}},
        {"off the left and top", CRect(-12, -9, 20, 19), square, {{{14, 10}, {20, 10}, {20, 15}}}},
        {"off the right and bottom", CRect(50, 30, 82, 58), slanted, {{{10, 5}, {20, 10}, {10, 15}}}},
        {"wholly outside", CRect(70, 8, 102, 36), square, {}},
        {"points beyond the box",
         CRect(10, 8, 42, 36),
         {{-20, -30}, {60, 4}, {31, 70}},
         {{{-5000, 5}, {9000, 9}, {4, 12}}}},
        {"points far beyond the surface", CRect(10, 8, 42, 36), {{-9000, 3}, {9000, 30}, {5, 6000}}, {}},
        {"clipped", CRect(0, 0, 64, 48), {{-3, -3}, {70, 10}, {30, 60}}, {{{20, 15}, {30, 15}, {25, 25}}}, true},
    };
    for (const tagHOLESCASE& c : cases)
        ExpectSameAsTheSurface(c);
    // Random shapes, holes crossing each other, outlines folding over themselves.
    std::mt19937 random(12345);
    // Coordinates from -8 to 44 go past a box of 36 by 30 on all sides, so shapes get cut by their
    // box as well. A count of 2 allows shapes that are just a line.
    std::uniform_int_distribution<int> coordinate(-8, 44), count(2, 9), holes(0, 3);
    for (int i = 0; i < 200; ++i) {
        // The lambda refers to the generator itself, not to a copy, so each call goes on in the
        // sequence and gives another shape.
        auto shape = [&]() {
            std::vector<CPoint> points(static_cast<size_t>(count(random)));
            for (CPoint& p : points)
                p = CPoint(coordinate(random), coordinate(random));
            return points;
        };
        // Right and bottom are set after this, to a fixed 36 by 30. Drawn at random they could
        // make a box of no size, which the fill refuses with false, and the comparison expects
        // true.
        tagHOLESCASE c{"random " + std::to_string(i),
                       CRect(coordinate(random), coordinate(random), 0, 0),
                       shape(),
                       {},
                       i % 5 == 0};
        c.box.right = c.box.left + 36;
        c.box.bottom = c.box.top + 30;
        // The number of holes is drawn once, when the loop starts; drawing it in the condition
        // would give a new limit each time round.
        for (int h = holes(random); h > 0; --h)
            c.holes.push_back(shape());
        ExpectSameAsTheSurface(c);
    }
}

TEST_F(QImageDrawPortTest, AShapeWithHolesOnAMonochromeSurfaceOrOfNoSizeGoesTheMaskedWay)
{
    const std::vector<CPoint> square{{2, 2}, {30, 2}, {30, 24}, {2, 24}};
    CQImageDrawPort fast(48, 48, kWhite, true), masked(48, 48, kWhite, true);
    EXPECT_TRUE(fast.FillWithHoles(CRect(4, 4, 40, 40), square, {{{8, 8}, {20, 8}, {20, 16}}}, 0, false));
    // The base version again, on a second monochrome port, as the yardstick for the pixels and for
    // the result.
    EXPECT_TRUE(masked.CDrawPort::FillWithHoles(CRect(4, 4, 40, 40), square, {{{8, 8}, {20, 8}, {20, 16}}}, 0, false));
    EXPECT_TRUE(fast.Image() == masked.Image());
    EXPECT_EQ(fast.Pixel(10, 10), 0u);
    // With the box at (4, 4) the hole's corners are (12, 12), (24, 12) and (24, 20). Its slanted
    // side passes x = 14 at y = 13.3, so (14, 13) lies just inside the hole and keeps the white
    // ground.
    EXPECT_EQ(fast.Pixel(14, 13), kWhite) << "the hole";
    CQImageDrawPort colour(16, 16, 0);
    // Left and right are both 4, a box without width. Both versions refuse it, so a caller sees
    // the same answer whichever one runs.
    EXPECT_FALSE(colour.FillWithHoles(CRect(4, 4, 4, 9), square, {}, kRed, false));
    EXPECT_FALSE(colour.CDrawPort::FillWithHoles(CRect(4, 4, 4, 9), square, {}, kRed, false));
}

TEST_F(QImageDrawPortTest, ALargePictureOutlivesItsPortInItsCopies)
{
    // Large enough for the picture's own allocation (huge pages where the system gives them).
    QImage copy;
    {
        // At four bytes a pixel the picture takes 2048 * 1200 * 4 = 9,830,400 bytes. Memory that
        // the port allocates itself must be freed when the last QImage sharing it goes, not when
        // the port does.
        CQImageDrawPort port(2048, 1200, kBlue);
        port.SetPen(Pen(kRed));
        port.SetBrush(Solid(kRed));
        port.Rectangle(CRect(100, 100, 2000, 1100));
        EXPECT_EQ(port.Pixel(0, 0), kBlue);
        EXPECT_EQ(port.Pixel(1500, 700), kRed);
        EXPECT_EQ(port.Pixel(2047, 1199), kBlue);
        // Assigning a QImage shares the pixels until one side writes. From here on the port's
        // image and this one may lie in the same memory.
        copy = port.Image();
        port.SetPixel(CPoint(5, 5), kGreen);  // the port writes into a copy of its own now
        EXPECT_EQ(FromQRgb(copy.pixel(5, 5)), kBlue);
    }
    // The port is gone at this point, so these reads fail, or crash, if its destructor took the
    // memory along. The last pixel, (2047, 1199), checks the far end of the block.
    ASSERT_EQ(copy.width(), 2048);
    EXPECT_EQ(FromQRgb(copy.pixel(1500, 700)), kRed);
    EXPECT_EQ(FromQRgb(copy.pixel(2047, 1199)), kBlue);
}

// Handed out to be filled elsewhere, the port takes itself as filled with that pixel: a fill of
// the same colour over the whole picture then writes nothing, another colour fills as before, and
// drawing ends the plain state.
TEST_F(QImageDrawPortTest, PixelsHandedOutToRefillAreTakenAsFilled)
{
    CQImageDrawPort port(40, 30, kRed);
    QRgb pixel = 0;
    ASSERT_TRUE(port.UniformPixel(pixel));
    EXPECT_EQ(FromQRgb(pixel), kRed);
    port.SetPen(Pen(kGreen));
    port.SetBrush(Solid(kGreen));
    port.Rectangle(CRect(5, 5, 20, 20));
    EXPECT_FALSE(port.UniformPixel(pixel));
    const QRgb blue = qRgb(0, 0, 255);
    uchar* bits = port.HandOutToRefill(blue);
    // Already true before the loop below has written anything: the port takes the caller's word
    // for the new content. Whoever asks for the pixels must therefore really fill all of them with
    // the value passed in.
    ASSERT_TRUE(port.UniformPixel(pixel));
    EXPECT_EQ(pixel, blue);
    // What the other side does: every pixel set to the one handed over, but a marker the fill
    // below must leave alone if it is skipped.
    for (int y = 0; y < port.Height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * port.Image().bytesPerLine()), 40, blue);
    // Breaks that promise on purpose in one place, x = 3 of the first row. The port can't know of
    // it, so whether this pixel survives tells if the next fill was skipped or written.
    reinterpret_cast<QRgb*>(bits)[3] = qRgb(1, 2, 3);
    port.SetPen(Pen(kBlue));
    port.SetBrush(Solid(kBlue));
    port.Rectangle(CRect(-1, -1, 41, 31));
    EXPECT_EQ(port.Pixel(3, 0), MakeRGB(1, 2, 3)) << "the picture already held the colour: nothing written";
    EXPECT_EQ(port.Pixel(10, 10), kBlue);
    port.SetPen(Pen(kWhite));
    port.SetBrush(Solid(kWhite));
    // White differs from the colour the port believes it holds, so this fill is really written,
    // marker included, and the picture counts as plain again with the new colour.
    port.Rectangle(CRect(-1, -1, 41, 31));
    EXPECT_EQ(port.Pixel(3, 0), kWhite);
    ASSERT_TRUE(port.UniformPixel(pixel));
    EXPECT_EQ(FromQRgb(pixel), kWhite);
    port.SetPixel(CPoint(7, 7), kRed);
    EXPECT_FALSE(port.UniformPixel(pixel));
}

TEST_F(QImageDrawPortTest, SurfacesOfOtherBackEndsAndBadSizesAreRefused)
{
    CQImageDrawPort port(16, 16, 0);
    // Filled red, so that a blit which went ahead in spite of the refusal would show on the black
    // target.
    CRecordingDrawPort other(8, 8, kRed);
    EXPECT_FALSE(port.Blit(CRect(0, 0, 8, 8), other, CPoint(0, 0), BlitMode::Copy));
    EXPECT_EQ(port.Pixel(1, 1), 0u);
    // A side of zero, a negative one and one that is too long. 40000 by 4 would need just 640,000
    // bytes at four bytes a pixel, so the refusal is about the length of a side and not about
    // memory.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 4}, {4, -1}, {40000, 4}})
        EXPECT_EQ(port.CreateSurface(w, h, false), nullptr) << w << "x" << h;
    // A source rectangle partly outside its surface copies only what lies inside.
    auto s = port.CreateSurface(4, 4, false);
    ASSERT_NE(s, nullptr);
    s->SetPixel(CPoint(3, 3), kBlue);
    // The source starts at (2, 2), so its last pixel (3, 3) comes to the target's (1, 1). The
    // target's (3, 3) would need the source's (5, 5), which doesn't exist, and stays black.
    ASSERT_TRUE(port.Blit(CRect(0, 0, 8, 8), *s, CPoint(2, 2), BlitMode::Copy));
    EXPECT_EQ(port.Pixel(1, 1), kBlue);
    EXPECT_EQ(port.Pixel(3, 3), 0u);
    // Sides below 1 are taken as 1.
    CQImageDrawPort tiny(0, -5, 0);
    EXPECT_EQ(tiny.Width(), 1);
    EXPECT_EQ(tiny.Height(), 1);
}

TEST_F(QImageDrawPortTest, TextPaintsItsLettersAndOpaqueTextItsBox)
{
    struct Case {
        bool transparent;
        bool boxFilled;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        CQImageDrawPort port(64, 32, 0);
        port.SetTextColor(kWhite);
        port.SetBackColor(kBlue);
        port.SetTransparentText(c.transparent);
        port.Text(CPoint(2, 2), "Wg", TextLeft);
        // Only exact matches count. Letter edges may be smoothed into mixed colours, so the test
        // asks for some pure white and for pure blue present or absent, and not for numbers that
        // depend on the font.
        int white = 0, blue = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                white += port.Pixel(x, y) == kWhite;
                blue += port.Pixel(x, y) == kBlue;
            }
        EXPECT_GT(white, 0) << c.transparent;
        EXPECT_EQ(blue > 0, c.boxFilled) << c.transparent;
        EXPECT_EQ(port.Pixel(60, 30), 0u);
    }
}

TEST_F(QImageDrawPortTest, ColoursConvertBothWays)
{
    // (1, 2, 3) has a different value in each part, so a mix-up of parts in one direction shows,
    // which black and white couldn't reveal.
    for (COLORREF c : {0u, kRed, kGreen, kBlue, kWhite, MakeRGB(1, 2, 3)}) {
        EXPECT_EQ(FromQRgb(ToQRgb(c)), c);
        EXPECT_EQ(qAlpha(ToQRgb(c)), 255);
    }
    // The way there and back would also succeed if both directions swapped red and blue. This
    // fixed value rules that out.
    EXPECT_EQ(ToQRgb(kRed), qRgb(255, 0, 0));
}
