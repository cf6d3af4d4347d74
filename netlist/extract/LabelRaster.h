// A raster of net labels that the item drawing can paint into: a drawing port without
// antialiasing whose pixels are label numbers. Black (0) is background, all ones in the label's
// width is copper not yet labelled, anything else a label; a colour maps to the pixel whose value
// reads back as that label (5-6-5 for 16-bit labels, the low 24 bits for 32-bit ones).
// Rows are stored bottom-up, as a device-independent bitmap keeps them. A raster may hold a run of
// columns of a wider picture (a tile): it is drawn and read in the picture's columns, keeps only
// its own and ignores what falls outside them, so that its pixels are those of the whole picture.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/LinePixels.h"
#include "core/Viewport.h"

template <typename T>
class CLabelRaster final : public CDrawPort {
public:
    static constexpr T kUnlabelled = sizeof(T) == 2 ? T(0xFFFF) : T(0xFFFFFF);
    static constexpr uint32_t kMaxLabel = sizeof(T) == 2 ? 65534u : 16777214u;

    // Throws std::bad_alloc when the pixels do not fit.
    CLabelRaster(int width, int height)
        : m_width(std::max(0, width)), m_height(std::max(0, height)),
          m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), T(0)),
          m_written(static_cast<size_t>(m_height), kNoColumns), m_fullWidth(m_width)
    {}

    // From now on the raster holds columns first.. of a picture fullWidth wide (first 0 and
    // fullWidth its width: the whole picture); what it holds is cleared.
    void SetColumns(int first, int fullWidth)
    {
        Clear();
        m_first = std::max(0, first);
        m_fullWidth = std::max(fullWidth, m_first + m_width);
    }
    int FirstColumn() const { return m_first; }
    // The number of columns held (from FirstColumn()), the row length of Data().
    int HeldColumns() const { return m_width; }

    // The colour whose pixel reads back as the label, and the label of a colour.
    static COLORREF LabelColour(uint32_t label)
    {
        if constexpr (sizeof(T) == 2) {
            const uint32_t r = (label >> 11) * 8, g = ((label >> 5) & 63) * 4, b = (label & 31) * 8;
            return r | (g << 8) | (b << 16);
        } else {
            return ((label >> 16) & 0xFF) | (label & 0xFF00) | ((label & 0xFF) << 16);
        }
    }
    static T FromColour(COLORREF c)
    {
        const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        if constexpr (sizeof(T) == 2)
            return static_cast<T>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        else
            return static_cast<T>((r << 16) | (g << 8) | b);
    }
    static COLORREF ToColour(T v)
    {
        if (v == kUnlabelled)
            return 0xFFFFFF;
        return LabelColour(v);
    }

    int Width() const override { return m_fullWidth; }
    int Height() const override { return m_height; }

    // Column x, row y counted from the top; outside reads as 0.
    T At(int x, int y) const { return Inside(x, y) ? m_pixels[Index(x, y)] : T(0); }
    void Put(int x, int y, T v)
    {
        if (Inside(x, y)) {
            m_pixels[Index(x, y)] = v;
            Written(y, x, x + 1);
        }
    }
    bool Inside(long long x, long long y) const
    {
        return x >= m_first && y >= 0 && x < m_first + static_cast<long long>(m_width) && y < m_height;
    }
    // The pixels in memory order (bottom row first), to be read.
    const T* Data() const { return m_pixels.data(); }
    // The held columns first..end-1 (counted from FirstColumn()) of the memory row (0 the bottom
    // row) outside which it holds 0 only:
    // a band of a sparse board is mostly background, which clearing and scanning pass over.
    std::pair<int, int> WrittenColumns(int memoryRow) const { return m_written[static_cast<size_t>(memoryRow)]; }
    void Clear(T v = T(0))
    {
        if (v != 0) {
            std::fill(m_pixels.begin(), m_pixels.end(), v);
            std::fill(m_written.begin(), m_written.end(), std::pair<int, int>(0, m_width));
            return;
        }
        for (size_t r = 0; r < m_written.size(); ++r) {
            const auto [from, to] = m_written[r];
            if (from < to)
                std::fill(m_pixels.data() + r * static_cast<size_t>(m_width) + from,
                          m_pixels.data() + r * static_cast<size_t>(m_width) + to, T(0));
            m_written[r] = kNoColumns;
        }
    }
    // Every non-zero pixel becomes 0 and every 0 pixel unlabelled copper.
    void Invert()
    {
        for (T& p : m_pixels)
            p = p ? T(0) : kUnlabelled;
        std::fill(m_written.begin(), m_written.end(), std::pair<int, int>(0, m_width));
    }

    // Border fill: the 4-connected region of non-black pixels around (x, y) takes the label.
    void FloodLabel(T label, int x, int y)
    {
        if (!Inside(x, y) || label == 0)
            return;
        // A span fill: each entry is a run of the row it was found from, to be looked at in the
        // next row up or down; of the row it came from only what sticks out past the run is
        // looked at again. Every pixel is read a few times at most, along rows, and no call or
        // stack entry is made a pixel (a netlist run of a large board spent most of its time here).
        x -= m_first;  // the fill works in the held columns
        auto row = [this](int ry) { return m_pixels.data() + static_cast<size_t>(m_height - ry - 1) * m_width; };
        auto open = [label](T v) { return v != 0 && v != label; };
        if (!open(row(y)[x]))
            return;
        m_spans.clear();
        auto push = [this](int sy, int l, int r, int dy) {
            if (sy + dy >= 0 && sy + dy < m_height)
                m_spans.push_back({sy, l, r, dy});
        };
        push(y, x, x, 1);
        push(y + 1, x, x, -1);
        while (!m_spans.empty()) {
            const tagSPAN s = m_spans.back();
            m_spans.pop_back();
            const int sy = s.y + s.dy;
            T* const line = row(sy);
            int px = s.l;
            // Left of the run's start, then on to the right and through the run.
            while (px >= 0 && open(line[px]))
                line[px--] = label;
            int l = px + 1;
            if (px >= s.l) {
                for (++px; px <= s.r && !open(line[px]); ++px) {}
                if (px > s.r)
                    continue;
                l = px;
            } else {
                if (l < s.l)
                    push(sy, l, s.l - 1, -s.dy);
                px = s.l + 1;
            }
            for (;;) {
                while (px < m_width && open(line[px]))
                    line[px++] = label;
                push(sy, l, px - 1, s.dy);
                if (px > s.r + 1)
                    push(sy, s.r + 1, px - 1, -s.dy);
                for (++px; px <= s.r && !open(line[px]); ++px) {}
                if (px > s.r)
                    break;
                l = px;
            }
        }
    }

    // --- the drawing port
    void SetPen(const DrawPen& pen) override { m_pen = pen; }
    void SetBrush(const DrawBrush& brush) override { m_brush = brush; }
    int SetRop(int rop) override
    {
        const int old = m_rop;
        m_rop = rop;
        return old;
    }
    void SetTextColor(COLORREF color) override { m_textColour = color & 0xFFFFFF; }
    void SetBackColor(COLORREF color) override { m_backColour = color & 0xFFFFFF; }
    void SetTransparentText(bool on) override { m_transparentText = on; }
    void SetClip(const CRect* clip) override
    {
        m_clipped = clip != nullptr;
        if (clip)
            m_clip = CRect(std::min(clip->left, clip->right), std::min(clip->top, clip->bottom),
                           std::max(clip->left, clip->right), std::max(clip->top, clip->bottom));
    }
    DrawPen GetPen() const override { return m_pen; }
    DrawBrush GetBrush() const override { return m_brush; }
    int GetRop() const override { return m_rop; }
    COLORREF GetTextColor() const override { return m_textColour; }
    COLORREF GetBackColor() const override { return m_backColour; }
    bool GetTransparentText() const override { return m_transparentText; }

    void Line(CPoint from, CPoint to) override { StrokeLine(from, to); }
    void Polyline(const CPoint* points, int count) override
    {
        for (int i = 1; points && i < count; ++i)
            StrokeLine(points[i - 1], points[i]);
    }
    void Polygon(const CPoint* points, int count) override
    {
        if (!points || count < 1)
            return;
        if (count >= 3 && m_brush.style != BrushHollow)
            FillPolygon(points, count, m_brush.color);
        if (count > 1)
            for (int i = 0; i < count; ++i) {
                if (m_pen.width > 1) {
                    StrokeLine(points[i], points[(i + 1) % count]);
                    continue;
                }
                WalkLine(
                    points[i], points[(i + 1) % count], 3, [&](long long x, long long y) { Stamp(x, y); }, true);
            }
    }
    void Rectangle(const CRect& r) override
    {
        const long long left = std::min(r.left, r.right), right = std::max(r.left, r.right);
        const long long top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
        const long long w = std::max(1, m_pen.width);
        if (m_brush.style != BrushHollow)
            FillBox(left + w, top + w, right - w, bottom - w, m_brush.color);
        FillBox(left, top, right, std::min(bottom, top + w), m_pen.color);
        FillBox(left, std::max(top, bottom - w), right, bottom, m_pen.color);
        FillBox(left, top, std::min(right, left + w), bottom, m_pen.color);
        FillBox(std::max(left, right - w), top, right, bottom, m_pen.color);
    }
    void Ellipse(const CRect& r) override
    {
        const double l = std::min(r.left, r.right), rr = std::max(r.left, r.right);
        const double t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
        const double cx = (l + rr) / 2, cy = (t + b) / 2, ax = (rr - l) / 2, ay = (b - t) / 2;
        if (ax <= 0 || ay <= 0)
            return;
        const double w = std::max(1, m_pen.width);
        const bool fill = m_brush.style != BrushHollow;
        const long long y0 = std::max(0LL, static_cast<long long>(t)),
                        y1 = std::min<long long>(m_height, static_cast<long long>(b));
        for (long long y = y0; y < y1; ++y) {
            const double v = (y + 0.5 - cy) / ay;
            if (v * v > 1)
                continue;
            const double half = ax * std::sqrt(1 - v * v);
            const long long from = static_cast<long long>(std::ceil(cx - half - 0.5));
            const long long to = static_cast<long long>(std::ceil(cx + half - 0.5));
            if (!fill || ax <= w || ay <= w) {
                Span(y, from, to, m_pen.color);
                continue;
            }
            // The outline ring of the pen's width, the inside in the brush colour.
            const double vi = (y + 0.5 - cy) / (ay - w);
            if (vi * vi > 1) {
                Span(y, from, to, m_pen.color);
                continue;
            }
            const double hi = (ax - w) * std::sqrt(1 - vi * vi);
            const long long ifrom = static_cast<long long>(std::ceil(cx - hi - 0.5));
            const long long ito = static_cast<long long>(std::ceil(cx + hi - 0.5));
            Span(y, from, ifrom, m_pen.color);
            Span(y, ifrom, ito, m_brush.color);
            Span(y, ito, to, m_pen.color);
        }
    }
    void SetPixel(CPoint p, COLORREF color) override
    {
        if (InClip(p.x, p.y)) {
            m_pixels[Index(p.x, p.y)] = FromColourValue(color & 0xFFFFFF);
            Written(p.y, p.x, p.x + 1);
        }
    }
    // Letters carry no copper for the nets.
    void Text(CPoint, std::string_view, unsigned) override {}

    // A monochrome surface keeps black and white only (the flash drawing's masks).
    std::unique_ptr<CDrawPort> CreateSurface(int width, int height, bool monochrome) override
    {
        if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxSurfacePixels)
            return nullptr;
        auto surface = std::make_unique<CLabelRaster<T>>(width, height);
        surface->m_monochrome = monochrome;
        if (monochrome)
            surface->Clear(kUnlabelled);
        return surface;
    }
    bool Blit(const CRect& target, CDrawPort& source, CPoint sourceOrigin, BlitMode mode, COLORREF transparent) override
    {
        auto* src = dynamic_cast<CLabelRaster<T>*>(&source);
        if (!src)
            return false;
        const long long left = std::max(m_first, std::min(target.left, target.right));
        const long long right =
            std::min<long long>(m_first + static_cast<long long>(m_width), std::max(target.left, target.right));
        const long long top = std::max(0, std::min(target.top, target.bottom));
        const long long bottom = std::min(m_height, std::max(target.top, target.bottom));
        const T clear = FromColourValue(transparent & 0xFFFFFF);
        // A monochrome source gives the back colour for white and the text colour for black.
        const bool mapMono = src->m_monochrome && !m_monochrome;
        const T forWhite = FromColourValue(m_backColour), forBlack = FromColourValue(m_textColour);
        long long x1 = left, x2 = right, y1 = top, y2 = bottom;
        if (m_clipped) {
            x1 = std::max<long long>(x1, m_clip.left);
            x2 = std::min<long long>(x2, m_clip.right);
            y1 = std::max<long long>(y1, m_clip.top);
            y2 = std::min<long long>(y2, m_clip.bottom);
        }
        // Source column and row of a target pixel: its own less these.
        const long long dx = std::min(target.left, target.right) - static_cast<long long>(sourceOrigin.x);
        const long long dy = std::min(target.top, target.bottom) - static_cast<long long>(sourceOrigin.y);
        x1 = std::max(x1, dx);
        x2 = std::min(x2, dx + src->m_width);
        for (long long y = std::max(y1, dy); y < std::min(y2, dy + src->m_height); ++y) {
            const T* in = src->m_pixels.data() + src->Index(0, static_cast<int>(y - dy));
            T* out = m_pixels.data() + Index(m_first, static_cast<int>(y));
            if (x1 < x2)
                Written(y, x1, x2);
            BlitRow(out + (x1 - m_first), in + (x1 - dx), x2 - x1, mode, mapMono, forWhite, forBlack, clear);
        }
        return true;
    }

    // The shape (the outline less its holes, each filled and edged as Polygon draws them) takes
    // the colour; only the part of the box inside the raster is worked.
    bool FillWithHoles(const CRect& box, const std::vector<CPoint>& outline,
                       const std::vector<std::vector<CPoint>>& holes, COLORREF colour, bool orOnto) override
    {
        const long long bl = std::min(box.left, box.right), bt = std::min(box.top, box.bottom);
        const long long left = std::max<long long>(m_first, bl), top = std::max(0LL, bt);
        const long long right =
            std::min<long long>(m_first + static_cast<long long>(m_width), std::max(box.left, box.right));
        const long long bottom = std::min<long long>(m_height, std::max(box.top, box.bottom));
        if (left >= right || top >= bottom || outline.empty())
            return true;
        const long long mw = right - left;
        // One buffer for every shape: a pour drawn band by band took fresh pages each time.
        std::vector<uint8_t>& mask = m_fillMask;
        mask.assign(static_cast<size_t>(mw) * static_cast<size_t>(bottom - top), 0);
        auto put = [&](long long x, long long y, uint8_t v) {
            if (x >= left && x < right && y >= top && y < bottom)
                mask[static_cast<size_t>(y - top) * static_cast<size_t>(mw) + static_cast<size_t>(x - left)] = v;
        };
        std::vector<CPoint> pts;
        auto draw = [&](const std::vector<CPoint>& shape, uint8_t v) {
            pts.clear();
            for (const CPoint& p : shape)
                pts.emplace_back(static_cast<int>(p.x + bl), static_cast<int>(p.y + bt));
            const int n = static_cast<int>(pts.size());
            if (n >= 3)
                PolygonSpans(pts.data(), n, [&](long long y, long long from, long long to) {
                    const long long a = std::max(from, left), b = std::min(to, right);
                    if (y < top || y >= bottom || a >= b)
                        return;
                    uint8_t* row = mask.data() + static_cast<size_t>(y - top) * static_cast<size_t>(mw);
                    std::fill(row + (a - left), row + (b - left), v);
                });
            for (int i = 0; n > 1 && i < n; ++i)
                WalkLine(
                    pts[static_cast<size_t>(i)], pts[static_cast<size_t>((i + 1) % n)], 2,
                    [&](long long x, long long y) { put(x, y, v); }, true);
        };
        draw(outline, 1);
        for (const std::vector<CPoint>& hole : holes)
            draw(hole, 0);
        const T value = FromColourValue(colour & 0xFFFFFF);
        // The clip as a column range a row; rows outside it take nothing.
        long long x1 = left, x2 = right, y1 = top, y2 = bottom;
        if (m_clipped) {
            x1 = std::max<long long>(x1, m_clip.left);
            x2 = std::min<long long>(x2, m_clip.right);
            y1 = std::max<long long>(y1, m_clip.top);
            y2 = std::min<long long>(y2, m_clip.bottom);
        }
        // Run by run of the mask, which a pour's box holds mostly in long runs of either value.
        for (long long y = y1; y < y2; ++y) {
            const uint8_t* in = mask.data() + static_cast<size_t>(y - top) * static_cast<size_t>(mw) + (x1 - left);
            T* out = m_pixels.data() + Index(static_cast<int>(x1), static_cast<int>(y));
            const long long n = x2 - x1;
            for (long long a = MaskRunEnd(in, 0, n, 0); a < n;) {
                const long long b = MaskRunEnd(in, a, n, 1);
                Written(y, x1 + a, x1 + b);
                if (orOnto)
                    for (long long x = a; x < b; ++x)
                        out[x] = out[x] == 0 ? value : out[x];
                else
                    FillPixels(out + a, out + b, value);
                a = MaskRunEnd(in, b, n, 0);
            }
        }
        return true;
    }

private:
    static constexpr long long kMaxSurfacePixels = 64LL * 1024 * 1024;

    // One row of a blit: n target pixels from as many source pixels. A loop of its own for each
    // mode and source kind, without a branch a pixel, which the compiler makes SSE (a flash's two
    // blits were a third of a large board's netlist run).
    static void BlitRow(T* out, const T* in, long long n, BlitMode mode, bool mapMono, T forWhite, T forBlack, T clear)
    {
        auto each = [&](auto&& source, auto&& op) {
            for (long long x = 0; x < n; ++x)
                out[x] = op(out[x], source(in[x]), in[x]);
        };
        auto run = [&](auto&& op) {
            if (mapMono)
                each([&](T raw) { return raw == kUnlabelled ? forWhite : forBlack; }, op);
            else
                each([](T raw) { return raw; }, op);
        };
        switch (mode) {
        case BlitMode::Copy:
            run([](T, T s, T) { return s; });
            break;
        case BlitMode::And:
            run([](T d, T s, T) { return (d != 0 && s != 0) ? d : T(0); });
            break;
        case BlitMode::Or:
            run([](T d, T s, T) { return d != 0 ? d : s; });
            break;
        case BlitMode::AndNot:
            run([](T d, T s, T) { return s != 0 ? T(0) : d; });
            break;
        case BlitMode::Transparent:
            run([clear](T d, T s, T raw) { return raw != clear ? s : d; });
            break;
        }
    }

    // The end of the run of mask bytes equal to v (0 or 1) from a, at most n; eight bytes a step.
    static long long MaskRunEnd(const uint8_t* mask, long long a, long long n, uint8_t v)
    {
        const uint64_t word = v ? 0x0101010101010101ULL : 0;
        for (uint64_t w = 0; a + 8 <= n; a += 8) {
            std::memcpy(&w, mask + a, 8);
            if (w != word)
                break;
        }
        while (a < n && mask[a] == v)
            ++a;
        return a;
    }
    // Eight bytes a store: std::fill of a value wider than a byte is a store a pixel here.
    static void FillPixels(T* out, T* end, T v)
    {
        uint64_t word = v;
        for (size_t k = sizeof(T); k < 8; k *= 2)
            word |= word << (8 * k);
        constexpr ptrdiff_t kStep = 8 / sizeof(T);
        for (; end - out >= kStep; out += kStep)
            std::memcpy(out, &word, 8);
        for (; out < end; ++out)
            *out = v;
    }
    static constexpr std::pair<int, int> kNoColumns{INT_MAX, 0};
    // Columns from..to-1 of row y (from the top, inside the raster) may now be other than 0.
    void Written(long long y, long long from, long long to)
    {
        auto& [lo, hi] = m_written[static_cast<size_t>(m_height - y - 1)];
        lo = std::min(lo, static_cast<int>(from - m_first));
        hi = std::max(hi, static_cast<int>(to - m_first));
    }
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(x - m_first) + static_cast<size_t>(m_height - y - 1) * static_cast<size_t>(m_width);
    }
    T FromColourValue(COLORREF c) const
    {
        if (m_monochrome) {
            const unsigned sum = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            return sum >= 3 * 128 ? kUnlabelled : T(0);
        }
        if (c == 0)
            return T(0);
        if (c == 0xFFFFFF)
            return kUnlabelled;
        return FromColour(c);
    }
    bool InClip(long long x, long long y) const
    {
        if (!Inside(x, y))
            return false;
        return !m_clipped || (x >= m_clip.left && x < m_clip.right && y >= m_clip.top && y < m_clip.bottom);
    }
    // Pixels take the colour through the raster operation (pixels compared as colours).
    void Paint(T& d, COLORREF colour) const
    {
        if (m_rop == RopCopyPen) {
            d = FromColourValue(colour & 0xFFFFFF);
            return;
        }
        d = FromColourValue(ApplyRop(m_rop, colour & 0xFFFFFF, ToColour(d)) & 0xFFFFFF);
    }
    // Columns from..to-1 of row y.
    void Span(long long y, long long from, long long to, COLORREF colour)
    {
        if (y < 0 || y >= m_height)
            return;
        long long lo = std::max<long long>(m_first, from),
                  hi = std::min<long long>(m_first + static_cast<long long>(m_width), to);
        if (m_clipped) {
            if (y < m_clip.top || y >= m_clip.bottom)
                return;
            lo = std::max<long long>(lo, m_clip.left);
            hi = std::min<long long>(hi, m_clip.right);
        }
        if (lo >= hi)
            return;
        T* row = &m_pixels[Index(static_cast<int>(lo), static_cast<int>(y))];
        Written(y, lo, hi);
        if (m_rop == RopCopyPen) {
            FillPixels(row, row + (hi - lo), FromColourValue(colour & 0xFFFFFF));
            return;
        }
        for (long long x = lo; x < hi; ++x)
            Paint(row[x - lo], colour);
    }
    void FillBox(long long left, long long top, long long right, long long bottom, COLORREF colour)
    {
        for (long long y = std::max(0LL, top); y < std::min<long long>(m_height, bottom); ++y)
            Span(y, left, right, colour);
    }
    void Stamp(long long x, long long y)
    {
        const int w = std::max(1, m_pen.width);
        if (w == 1) {
            if (InClip(x, y)) {
                Paint(m_pixels[Index(static_cast<int>(x), static_cast<int>(y))], m_pen.color);
                Written(y, x, x + 1);
            }
            return;
        }
        const long long lo = -(w / 2);
        FillBox(x + lo, y + lo, x + lo + w, y + lo + w, m_pen.color);
    }
    // Bresenham's line without its last point, cut to a box round the raster first.
    // With fourConnected every diagonal step also visits the pixel beside it, so that the edge of
    // a filled shape is one region with its inside for a 4-connected fill.
    template <typename Visit>
    void WalkLine(CPoint a, CPoint b, long long margin, Visit&& visit, bool fourConnected = false) const
    {
        // The whole picture's box, so that a tile walks the line as the picture does.
        ForEachLinePixel(a, b, m_fullWidth, m_height, margin, std::forward<Visit>(visit), fourConnected);
    }
    void StrokeLine(CPoint a, CPoint b)
    {
        WalkLine(a, b, std::max(1, m_pen.width) + 2, [&](long long x, long long y) { Stamp(x, y); });
    }
    // The spans (row, first column, end column) of an even-odd fill at pixel centres, rows limited
    // to the raster.
    template <typename SpanFn>
    void PolygonSpans(const CPoint* pts, int count, SpanFn&& span)
    {
        // An edge crosses the centres of rows first..last: ylo <= y + 0.5 < yhi. Edges enter and
        // leave an active list in row order, so that a row looks only at the edges it crosses (a
        // pour of many corners over thousands of rows was rows x corners).
        std::vector<tagSPANEDGE>& edges = m_spanEdges;
        edges.clear();
        long long top = LLONG_MAX, bottom = LLONG_MIN;
        for (int i = 0; i < count; ++i) {
            const CPoint& p = pts[i];
            const CPoint& q = pts[(i + 1) % count];
            if (p.y == q.y)
                continue;
            const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
            const long long first = static_cast<long long>(std::ceil(lo - 0.5));
            const long long last = static_cast<long long>(std::ceil(hi - 0.5)) - 1;
            if (first > last)
                continue;
            edges.push_back({first, last, i});
            top = std::min(top, first);
            bottom = std::max(bottom, last);
        }
        if (edges.empty())
            return;
        top = std::max(0LL, top);
        bottom = std::min<long long>(m_height - 1, bottom);
        std::sort(edges.begin(), edges.end(),
                  [](const tagSPANEDGE& a, const tagSPANEDGE& b) { return a.first < b.first; });
        std::vector<double>& xs = m_crossings;
        std::vector<int>& active = m_activeEdges;
        active.clear();
        size_t next = 0;
        for (long long y = top; y <= bottom; ++y) {
            const double cy = static_cast<double>(y) + 0.5;
            for (; next < edges.size() && edges[next].first <= y; ++next)
                if (edges[next].last >= y)
                    active.push_back(static_cast<int>(next));
            xs.clear();
            size_t kept = 0;
            for (const int e : active) {
                const tagSPANEDGE& edge = edges[static_cast<size_t>(e)];
                if (edge.last < y)
                    continue;
                active[kept++] = e;
                const CPoint& p = pts[edge.index];
                const CPoint& q = pts[(edge.index + 1) % count];
                xs.push_back(p.x + (cy - p.y) * (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y));
            }
            active.resize(kept);
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                span(y, static_cast<long long>(std::ceil(xs[i] - 0.5)),
                     static_cast<long long>(std::ceil(xs[i + 1] - 0.5)));
        }
    }
    void FillPolygon(const CPoint* pts, int count, COLORREF colour)
    {
        PolygonSpans(pts, count, [&](long long y, long long from, long long to) { Span(y, from, to, colour); });
    }

    int m_width;  // the columns held
    int m_height;
    std::vector<T> m_pixels;
    std::vector<std::pair<int, int>> m_written;  // a memory row's columns that may be other than 0
    struct tagSPAN {
        int y, l, r, dy;  // a filled run of row y; row y + dy is to be looked at below it
    };
    std::vector<tagSPAN> m_spans;
    struct tagSPANEDGE {
        long long first, last;  // rows whose centres it crosses
        int index;  // from corner index to the next
    };
    std::vector<double> m_crossings;
    std::vector<tagSPANEDGE> m_spanEdges;
    std::vector<int> m_activeEdges;
    std::vector<uint8_t> m_fillMask;
    DrawPen m_pen{0xFFFFFF, 1, false};
    DrawBrush m_brush{0xFFFFFF, BrushSolid, HatchCross};
    int m_rop = RopCopyPen;
    COLORREF m_textColour = 0;
    COLORREF m_backColour = 0;
    bool m_transparentText = false;
    bool m_clipped = false;
    bool m_monochrome = false;
    CRect m_clip;
    int m_fullWidth;
    int m_first = 0;
};
