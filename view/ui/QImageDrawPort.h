// The drawing port on a QImage (RGB32). Every primitive first marks the pixels it covers (the
// outline winning over the fill, each pixel once), then the raster operation combines pen or brush
// with each marked pixel, so an XOR shape drawn twice leaves nothing behind. Lines, fills, rectangles
// and ellipses follow the port's pixel rules exactly; lines of wide pens are rasterised by QPainter
// without antialiasing, and so is text. Monochrome surfaces hold black and white
// only, whichever is nearer.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "core/Viewport.h"

class CQImageDrawPort final : public CDrawPort {
public:
    // Sides are taken into 1..32,768.
    CQImageDrawPort(int width, int height, COLORREF background = 0, bool monochrome = false);
    ~CQImageDrawPort() override;

    void SetPen(const DrawPen& pen) override { m_pen = pen; }
    void SetBrush(const DrawBrush& brush) override { m_brush = brush; }
    int SetRop(int rop) override;
    void SetTextColor(COLORREF color) override { m_text = color & 0xFFFFFF; }
    void SetBackColor(COLORREF color) override { m_back = color & 0xFFFFFF; }
    void SetTransparentText(bool on) override { m_transparentText = on; }
    void SetClip(const CRect* clip) override;

    DrawPen GetPen() const override { return m_pen; }
    DrawBrush GetBrush() const override { return m_brush; }
    int GetRop() const override { return m_rop; }
    COLORREF GetTextColor() const override { return m_text; }
    COLORREF GetBackColor() const override { return m_back; }
    bool GetTransparentText() const override { return m_transparentText; }

    void Line(CPoint from, CPoint to) override;
    void Polyline(const CPoint* points, int count) override;
    void Polygon(const CPoint* points, int count) override;
    void Rectangle(const CRect& r) override;
    void Ellipse(const CRect& r) override;
    void SetPixel(CPoint p, COLORREF color) override;
    void Text(CPoint at, std::string_view text, unsigned align) override;
    // By the font Text draws with.
    CPoint TextSize(std::string_view text) const override;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    // A colour picture filled with the colour and not drawn on since (monochrome ones never are:
    // a colour surface copied onto them would be converted).
    bool IsPlain(COLORREF colour) const override;

    std::unique_ptr<CDrawPort> CreateSurface(int width, int height, bool monochrome) override;
    bool Blit(const CRect& target, CDrawPort& source, CPoint sourceOrigin, BlitMode mode,
              COLORREF transparent = 0) override;
    // Worked out as on the monochrome surface, without making one.
    bool FillWithHoles(const CRect& box, const std::vector<CPoint>& outline,
                       const std::vector<std::vector<CPoint>>& holes, COLORREF colour, bool orOnto) override;
    bool FillStroke(TPt<double> from, TPt<double> to, double halfWidth, bool roundEnds) override;
    bool FillPolygonExact(const std::vector<TPt<double>>& outline,
                          const std::vector<std::vector<TPt<double>>>& holes) override;

    const QImage& Image() const { return m_image; }
    // The height of the text's letters in pixels (12 unless set: a printed page sets its title
    // font's height at the page's resolution).
    void SetTextPixelSize(int pixels) { m_textPixels = pixels > 0 ? pixels : 12; }
    // 0x00BBGGRR of a pixel; 0 outside.
    COLORREF Pixel(int x, int y) const;
    void Fill(COLORREF color);
    bool IsMonochrome() const { return m_monochrome; }
    // The pixel every pixel holds when the picture was filled and not drawn on since.
    bool UniformPixel(QRgb& pixel) const;
    // The pixels handed to someone who reads them and then sets each to `pixel` (the PNG writer's
    // threads, while the bitmap export draws the next band in another port): from now the port
    // takes itself as filled with it. Not drawn on, nor read, until that is done.
    uchar* HandOutToRefill(QRgb pixel);

private:
    // The pixels one primitive covers, within the area it may change.
    struct Cover {
        int left = 0, top = 0, right = 0, bottom = 0;
        std::vector<std::uint8_t> marks;
        bool Empty() const { return right <= left || bottom <= top; }
        void Mark(long long x, long long y, std::uint8_t what);
    };

    // The area a primitive within the box may change (surface and clip); empty when none. Without
    // marks, only its sides are worked out (a primitive that writes its rows straight).
    Cover NewCover(long long left, long long top, long long right, long long bottom, bool marks = true) const;
    void MarkLine(Cover& cover, CPoint a, CPoint b) const;
    // A one-pixel line in the copy mode, written within the cover's sides.
    void CopyThinLine(const Cover& cover, CPoint a, CPoint b);
    void MarkWideLine(Cover& cover, CPoint a, CPoint b) const;
    void FillPolygon(Cover& cover, const CPoint* points, int count) const;
    bool BrushCovers(int x, int y) const;
    void Apply(const Cover& cover);
    COLORREF Store(COLORREF color) const;
    bool InClip(int x, int y) const;
    // The pixels for writing, detached from any copy handed out; valid until the next call.
    uchar* Bits();
    QRgb* Row(uchar* bits, int y) const { return reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * m_stride); }

    QImage m_image;
    bool m_monochrome;
    int m_width, m_height;
    qsizetype m_stride;  // bytes a row
    uchar* m_bits = nullptr;
    // Every pixel holds m_uniformColour (after a fill, until something else is drawn): drawing the
    // same colour over it changes nothing, and a whole picture blitted onto it is taken as it is.
    bool m_uniform = false;
    QRgb m_uniformColour = 0;
    DrawPen m_pen;
    DrawBrush m_brush;
    int m_rop = RopCopyPen;
    COLORREF m_text = 0, m_back = 0xFFFFFF;
    int m_textPixels = 12;
    bool m_transparentText = false;
    bool m_clipped = false;
    CRect m_clip;
};

// Colour conversions between the program's 0x00BBGGRR and Qt's 0xAARRGGBB.
QRgb ToQRgb(COLORREF c);
COLORREF FromQRgb(QRgb q);
