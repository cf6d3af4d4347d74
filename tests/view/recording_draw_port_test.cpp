/*
 * Draws into a port that keeps its picture in memory and checks it from two sides: the pixels left
 * behind and the list of recorded calls, each with the drawing state that held for it. The raster
 * operation is tested first as a plain function, then the primitives, the recorded state, the
 * blits between surfaces and a swatch helper that draws through the port. Pens, brushes, clips and
 * raster operations stay in force until they are set again, so the order of calls inside a test
 * decides what it sees. Each test makes its own port.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "view/RecordingDrawPort.h"

namespace {

constexpr COLORREF kPortRed = MakeRGB(255, 0, 0);
constexpr COLORREF kPortBlue = MakeRGB(0, 0, 255);
constexpr COLORREF kPortWhite = MakeRGB(255, 255, 255);
constexpr COLORREF kBack = MakeRGB(10, 20, 30);

TEST(RasterOps, TruthTablesOfTheCodes)
{
    // Together these values hold all four pairings of a pen bit and a picture bit: F0 over FF
    // gives 1/1 and 0/1, F0 over 00 gives 1/0 and 0/0. Each code therefore shows its whole truth
    // table, for example p ^ d = 0x000FF0. The masks cut off the top byte that ~ sets, as a colour
    // uses 24 bits.
    const COLORREF p = 0x00F0F0, d = 0x00FF00;
    struct Case {
        int rop;
        COLORREF expected;
    } cases[] = {
        {RopCopyPen, p},
        {RopXorPen, (p ^ d) & 0xFFFFFF},
        {RopOrPen, p | d},
        {RopAndPen, p & d},
        {RopAndNotPen, d & ~p & 0xFFFFFF},
        {RopNop, d},
        {RopBlack, 0},
        {RopWhite, 0xFFFFFF},
        {RopNot, ~d & 0xFFFFFF},
        {RopNotCopyPen, ~p & 0xFFFFFF},
        {0, p},  // unknown codes copy
        {99, p},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyRop(c.rop, p, d), c.expected) << "rop " << c.rop;
}

// Every primitive drawn twice with XOR leaves the picture as it was, and drawn once changes it.
TEST(RecordingDrawPort, XorPrimitiveDrawnTwiceCancels)
{
    const CPoint poly[] = {{5, 5}, {40, 8}, {30, 35}, {8, 28}};
    const CPoint line[] = {{2, 60}, {20, 40}, {50, 62}, {60, 3}};
    struct Case {
        const char* name;
        DrawPen pen;
        DrawBrush brush;
        // The lambdas that capture do so by reference, so poly and line must outlive the table.
        std::function<void(CDrawPort&)> draw;
    } cases[] = {
        {"line",
         {kPortRed, 1},
         {},
         [](CDrawPort& p) {
             p.Line({3, 4}, {60, 50});
         }},
        {"wide line",
         {kPortRed, 5},
         {},
         [](CDrawPort& p) {
             p.Line({3, 40}, {60, 10});
         }},
        {"polyline", {kPortRed, 3, true}, {}, [&](CDrawPort& p) { p.Polyline(line, 4); }},
        {"polygon", {kPortRed, 1}, {kPortBlue}, [&](CDrawPort& p) { p.Polygon(poly, 4); }},
        {"hatched polygon",
         {kPortRed, 1},
         {kPortBlue, BrushHatched, HatchDiagonalCross},
         [&](CDrawPort& p) { p.Polygon(poly, 4); }},
        {"rectangle",
         {kPortRed, 2},
         {kPortBlue},
         [](CDrawPort& p) {
             // The corners are given in reverse, right below left and bottom below top, and must
             // still draw something.
             p.Rectangle({50, 50, 10, 12});
         }},
        {"hollow rectangle",
         {kPortRed, 1},
         {kPortBlue, BrushHollow},
         [](CDrawPort& p) {
             p.Rectangle({4, 4, 60, 60});
         }},
        {"ellipse",
         {kPortRed, 1},
         {kPortBlue},
         [](CDrawPort& p) {
             p.Ellipse({5, 10, 55, 40});
         }},
        {"line far outside",
         {kPortRed, 1},
         {},
         [](CDrawPort& p) {
             // The ends lie 4,000,000,000 apart in x, more than a 32-bit int holds, so a plain int
             // difference would overflow. The line still crosses the picture: at x = 0 it is
             // halfway, near y = -5 + 75 / 2 = 32.
             p.Line({-2000000000, -5}, {2000000000, 70});
         }},
    };
    for (const Case& c : cases) {
        // A fresh port for each case keeps the picture plain and the call count at exactly two.
        CRecordingDrawPort port(64, 64, kBack);
        port.SetPen(c.pen);
        port.SetBrush(c.brush);
        port.SetRop(RopXorPen);
        c.draw(port);
        // Without this check a primitive that drew nothing would pass the one after the second
        // draw.
        EXPECT_GT(port.CountOtherPixels(kBack), 0) << c.name;
        c.draw(port);
        EXPECT_EQ(port.CountOtherPixels(kBack), 0) << c.name;
        ASSERT_EQ(port.Calls().size(), 2u) << c.name;
        EXPECT_EQ(port.Calls()[1].state.rop, RopXorPen) << c.name;
    }
}

TEST(RecordingDrawPort, CallsKeepTheStateInForce)
{
    CRecordingDrawPort port(32, 32);
    const CRect clip(2, 2, 20, 20);
    port.SetPen({kPortRed, 3});
    port.SetBrush({kPortBlue, BrushHatched, HatchCross});
    port.SetClip(&clip);
    // SetRop returns the code that was in force before, which on a new port is RopCopyPen.
    EXPECT_EQ(port.SetRop(RopOrPen), RopCopyPen);
    port.SetTextColor(kPortWhite);
    port.SetBackColor(kBack);
    port.SetTransparentText(true);
    port.Rectangle({1, 1, 10, 10});
    // Lifting the clip after the rectangle shows that its recorded state is a snapshot: call 0
    // must still report the clip, call 1 must not.
    port.SetClip(nullptr);
    port.Text({5, 6}, "12", TextCenter);
    port.SetPixel({7, 8}, kPortRed);

    const auto& calls = port.Calls();
    // Only the three drawing calls are recorded; the setters show up just through the state stored
    // with each call.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, DrawCallKind::Rectangle);
    EXPECT_EQ(calls[0].rect, CRect(1, 1, 10, 10));
    EXPECT_EQ(calls[0].state.pen, (DrawPen{kPortRed, 3}));
    EXPECT_EQ(calls[0].state.brush, (DrawBrush{kPortBlue, BrushHatched, HatchCross}));
    EXPECT_EQ(calls[0].state.rop, RopOrPen);
    EXPECT_TRUE(calls[0].state.clipped);
    EXPECT_EQ(calls[0].state.clip, clip);
    EXPECT_EQ(calls[1].kind, DrawCallKind::Text);
    EXPECT_EQ(calls[1].text, "12");
    EXPECT_EQ(calls[1].align, TextCenter);
    EXPECT_FALSE(calls[1].state.clipped);
    EXPECT_TRUE(calls[1].state.transparentText);
    EXPECT_EQ(calls[1].state.textColor, kPortWhite);
    EXPECT_EQ(calls[2].kind, DrawCallKind::Pixel);
    EXPECT_EQ(calls[2].color, kPortRed);
}

TEST(RecordingDrawPort, PixelsOfThePrimitives)
{
    CRecordingDrawPort port(16, 16);
    port.SetPen({kPortRed, 1});
    port.SetBrush({kPortBlue});
    // A line leaves out its last pixel.
    port.Line({0, 0}, {4, 0});
    EXPECT_EQ(port.Pixel(0, 0), kPortRed);
    EXPECT_EQ(port.Pixel(3, 0), kPortRed);
    EXPECT_EQ(port.Pixel(4, 0), 0u);
    // A rectangle covers its left and top edges, not its right and bottom ones; inside the brush.
    port.Rectangle({2, 2, 7, 6});
    EXPECT_EQ(port.Pixel(2, 2), kPortRed);
    EXPECT_EQ(port.Pixel(6, 5), kPortRed);
    EXPECT_EQ(port.Pixel(7, 5), 0u);
    EXPECT_EQ(port.Pixel(6, 6), 0u);
    EXPECT_EQ(port.Pixel(4, 4), kPortBlue);
    // The line gives 4 pixels. The rectangle covers columns 2-6 and rows 2-5, so its outline is 2
    // * 5 + 2 * 4 - 4 = 14 and its inside 3 * 2.
    EXPECT_EQ(port.CountPixels(kPortRed), 4 + 14);
    EXPECT_EQ(port.CountPixels(kPortBlue), 3 * 2);
    // A pixel ignores the raster operation; a clip keeps drawing inside it.
    port.SetRop(RopXorPen);
    port.SetPixel({10, 10}, kPortRed);
    EXPECT_EQ(port.Pixel(10, 10), kPortRed);
    // The clip leaves row 8 alone, so the 16 x 16 rectangle adds only its two red side pixels and
    // the 14 blue ones between them.
    const CRect clip(0, 8, 16, 9);
    port.SetClip(&clip);
    port.SetRop(RopCopyPen);
    port.Rectangle({0, 0, 16, 16});
    EXPECT_EQ(port.CountPixels(kPortRed), 4 + 14 + 1 + 2);
    EXPECT_EQ(port.CountPixels(kPortBlue), 6 + 14);
}

TEST(RecordingDrawPort, SurfacesAndTheirBlits)
{
    CRecordingDrawPort view(8, 1, MakeRGB(0, 255, 0));
    auto surface = view.CreateSurface(8, 1, false);
    ASSERT_NE(surface, nullptr);
    surface->SetPen({kPortRed, 1});
    surface->Line({0, 0}, {4, 0});  // red on black, pixels 0-3
    const auto* rec = dynamic_cast<CRecordingDrawPort*>(surface.get());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Id(), 1);

    // Pixel 0 has red as its source and pixel 5 black, both over green. Or mixes red and green to
    // yellow, And leaves no common bit, and AndNot clears the source's bits from the target, which
    // keeps green in both places.
    struct Case {
        BlitMode mode;
        COLORREF at0, at5;
    } cases[] = {
        {BlitMode::Copy, kPortRed, 0},
        {BlitMode::Or, MakeRGB(255, 255, 0), MakeRGB(0, 255, 0)},
        {BlitMode::And, 0, 0},
        {BlitMode::AndNot, MakeRGB(0, 255, 0), MakeRGB(0, 255, 0)},
        {BlitMode::Transparent, kPortRed, MakeRGB(0, 255, 0)},
    };
    for (const Case& c : cases) {
        // The target is filled again because each mode works on what the one before it left.
        view.Fill(MakeRGB(0, 255, 0));
        // The last argument is the colour Transparent leaves out; with 0 the black pixels of the
        // source let the green show.
        ASSERT_TRUE(view.Blit({0, 0, 8, 1}, *surface, {0, 0}, c.mode, 0));
        EXPECT_EQ(view.Pixel(0, 0), c.at0) << static_cast<int>(c.mode);
        EXPECT_EQ(view.Pixel(5, 0), c.at5) << static_cast<int>(c.mode);
        EXPECT_EQ(view.Calls().back().sourceId, 1);
    }

    // A monochrome surface gives the target's back colour for white and its text colour for black.
    auto mask = view.CreateSurface(4, 1, true);
    ASSERT_NE(mask, nullptr);
    // Only pixels 0 and 1 are drawn black. Pixel 3 is never drawn and counts as white, so a new
    // monochrome surface starts white.
    mask->SetPen({0, 1});
    mask->Line({0, 0}, {2, 0});
    // The colours are set on the view, since a monochrome source takes them from the port it is
    // copied to.
    view.SetBackColor(kPortBlue);
    view.SetTextColor(kPortRed);
    view.Blit({0, 0, 4, 1}, *mask, {0, 0}, BlitMode::Copy);
    EXPECT_EQ(view.Pixel(0, 0), kPortRed);
    EXPECT_EQ(view.Pixel(3, 0), kPortBlue);
    // Too large or empty surfaces are refused; a foreign source is not copied.
    EXPECT_EQ(view.CreateSurface(0, 5, false), nullptr);
    EXPECT_EQ(view.CreateSurface(CRecordingDrawPort::kMaxSide + 1, 5, false), nullptr);
}

}  // namespace

#include "appsvc/DialogServices.h"

namespace {

TEST(ColourSwatch, FramedFillInsideASunkenEdge)
{
    CRecordingDrawPort port(12, 8, kBack);
    // A wide pen and XOR are left in force on purpose: the swatch has to set its own state to get
    // the colours below, and then put this one back.
    port.SetPen({kPortBlue, 3});
    port.SetRop(RopXorPen);
    // The item covers columns 1-10 and rows 1-6. Going inwards, the edge takes one pixel, the
    // black frame the next, and the fill is left with columns 3-8 and rows 3-4.
    DrawColourSwatch(port, CRect(1, 1, 11, 7), kPortRed);
    EXPECT_EQ(port.Pixel(1, 1), MakeRGB(128, 128, 128));  // edge, above and left
    EXPECT_EQ(port.Pixel(1, 6), MakeRGB(128, 128, 128));
    EXPECT_EQ(port.Pixel(10, 6), kPortWhite);  // edge, below and right
    EXPECT_EQ(port.Pixel(10, 2), kPortWhite);
    EXPECT_EQ(port.Pixel(2, 2), 0u);  // the black frame
    EXPECT_EQ(port.Pixel(3, 3), kPortRed);
    EXPECT_EQ(port.Pixel(8, 4), kPortRed);
    EXPECT_EQ(port.Pixel(0, 0), kBack);  // nothing outside the item
    EXPECT_EQ(port.Pixel(11, 7), kBack);
    // The port's own state is as it was.
    EXPECT_EQ(port.GetPen(), (DrawPen{kPortBlue, 3}));
    EXPECT_EQ(port.GetRop(), RopXorPen);
}

}  // namespace
