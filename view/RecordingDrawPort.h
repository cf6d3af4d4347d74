// The recording back end of the drawing port: every call is kept with the pen, brush, raster
// operation, colours and clip in force, and evaluated on a small pixel surface, so tests see both
// what was asked and what it did to the pixels (an XOR drawn twice leaves nothing behind).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Viewport.h"

struct DrawState {
    DrawPen pen;
    DrawBrush brush;
    int rop = RopCopyPen;
    COLORREF textColor = 0;
    COLORREF backColor = 0xFFFFFF;
    bool transparentText = false;
    bool clipped = false;
    CRect clip;
};

enum class DrawCallKind { Line, Polyline, Polygon, Rectangle, Ellipse, Pixel, Text, Blit, Stroke, ExactPolygon };

struct DrawCall {
    DrawCallKind kind = DrawCallKind::Line;
    DrawState state;
    std::vector<CPoint> points;  // Line: two; Polyline, Polygon: all; Pixel, Text: one
    CRect rect;  // Rectangle, Ellipse; Blit: the target rectangle
    COLORREF color = 0;  // Pixel
    std::string text;
    unsigned align = 0;
    BlitMode blit = BlitMode::Copy;
    COLORREF transparent = 0;
    CPoint sourceOrigin;
    int sourceId = 0;  // Blit: the source surface's id
    TPt<double> from, to;  // Stroke: its ends in pixels with fractions
    double halfWidth = 0;  // Stroke
    bool roundEnds = false;  // Stroke
    std::vector<TPt<double>> outline;  // ExactPolygon: its corners in pixels with fractions
    std::vector<std::vector<TPt<double>>> holes;  // ExactPolygon
};

class CRecordingDrawPort final : public CDrawPort {
public:
    // Surfaces larger than this on either side are refused (tests want small pictures).
    static constexpr int kMaxSide = 4096;

    // A side outside 1..kMaxSide is taken as 1.
    explicit CRecordingDrawPort(int width = 64, int height = 64, COLORREF background = 0, bool monochrome = false);
    ~CRecordingDrawPort() override;

    void SetPen(const DrawPen& pen) override { m_state.pen = pen; }
    void SetBrush(const DrawBrush& brush) override { m_state.brush = brush; }
    int SetRop(int rop) override;
    void SetTextColor(COLORREF color) override { m_state.textColor = color & 0xFFFFFF; }
    void SetBackColor(COLORREF color) override { m_state.backColor = color & 0xFFFFFF; }
    void SetTransparentText(bool on) override { m_state.transparentText = on; }
    void SetClip(const CRect* clip) override;

    DrawPen GetPen() const override { return m_state.pen; }
    DrawBrush GetBrush() const override { return m_state.brush; }
    int GetRop() const override { return m_state.rop; }
    COLORREF GetTextColor() const override { return m_state.textColor; }
    COLORREF GetBackColor() const override { return m_state.backColor; }
    bool GetTransparentText() const override { return m_state.transparentText; }

    void Line(CPoint from, CPoint to) override;
    void Polyline(const CPoint* points, int count) override;
    void Polygon(const CPoint* points, int count) override;
    void Rectangle(const CRect& r) override;
    void Ellipse(const CRect& r) override;
    void SetPixel(CPoint p, COLORREF color) override;
    void Text(CPoint at, std::string_view text, unsigned align) override;
    bool FillStroke(TPt<double> from, TPt<double> to, double halfWidth, bool roundEnds) override;
    bool FillPolygonExact(const std::vector<TPt<double>>& outline,
                          const std::vector<std::vector<TPt<double>>>& holes) override;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

    std::unique_ptr<CDrawPort> CreateSurface(int width, int height, bool monochrome) override;
    bool Blit(const CRect& target, CDrawPort& source, CPoint sourceOrigin, BlitMode mode,
              COLORREF transparent = 0) override;

    // What was asked, in order.
    const std::vector<DrawCall>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // The pixels: a point outside the surface reads as 0.
    COLORREF Pixel(int x, int y) const;
    void Fill(COLORREF color);
    // How many pixels hold the colour; how many differ from it.
    int CountPixels(COLORREF color) const;
    int CountOtherPixels(COLORREF color) const;
    bool IsMonochrome() const { return m_monochrome; }
    // 0 for a port made by its constructor; its surfaces (and theirs) are numbered 1, 2, ... in
    // the order they were made (blit records name their source by it).
    int Id() const { return m_id; }

private:
    enum : std::uint8_t { kNone = 0, kPen = 1, kBrush = 2 };
    using Mask = std::vector<std::uint8_t>;

    DrawCall Record(DrawCallKind kind) const;
    Mask NewMask() const { return Mask(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), kNone); }
    void Mark(Mask& mask, long long x, long long y, std::uint8_t what) const;
    void StampPen(Mask& mask, long long x, long long y) const;
    void MarkLine(Mask& mask, CPoint a, CPoint b) const;
    void FillPolygon(Mask& mask, const std::vector<CPoint>& pts) const;
    bool BrushCovers(int x, int y) const;
    void Apply(const Mask& mask);
    COLORREF Store(COLORREF color) const;
    bool InClip(int x, int y) const;

    int m_width;
    int m_height;
    bool m_monochrome;
    int m_id = 0;
    std::shared_ptr<int> m_lastId = std::make_shared<int>(0);  // shared with the surfaces made from it
    DrawState m_state;
    std::vector<COLORREF> m_pixels;
    std::vector<DrawCall> m_calls;
};
