/*
 * Turns drawing calls into records and into pixels on an in-memory surface. A shape call appends a
 * DrawCall, marks the pixels it covers in a mask as pen or brush, and Apply then runs the raster
 * operation on the marked pixels inside the clip. The mask holds one mark per pixel, so
 * overlapping pen stamps or segments within one call hit a pixel once, which matters for XOR.
 * SetPixel and Blit write pixels directly, without mask or raster operation, and Text only
 * records. Pixel values go through Store last, so a monochrome surface holds only black and white.
 */
#include "view/RecordingDrawPort.h"

#include <algorithm>
#include <cmath>

#include "core/LinePixels.h"
#include "core/PolygonPixels.h"
#include "core/StrokePixels.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

int Side(int n) { return (n >= 1 && n <= CRecordingDrawPort::kMaxSide) ? n : 1; }

// Accepts corners in either order; callers treat the right and bottom of the result as exclusive.
CRect Normalised(const CRect& r)
{
    return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom));
}

}  // namespace

CRecordingDrawPort::CRecordingDrawPort(int width, int height, COLORREF background, bool monochrome)
    : m_width(Side(width)), m_height(Side(height)), m_monochrome(monochrome)
{
    // The buffer gets its size here because Fill only overwrites pixels that already exist.
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
    Fill(background);
}

CRecordingDrawPort::~CRecordingDrawPort() = default;

int CRecordingDrawPort::SetRop(int rop)
{
    const int old = m_state.rop;
    m_state.rop = rop;
    return old;
}

void CRecordingDrawPort::SetClip(const CRect* clip)
{
    // Null lifts the clip, while an empty rectangle is still a clip and lets no pixel through.
    m_state.clipped = clip != nullptr;
    m_state.clip = clip ? Normalised(*clip) : CRect();
}

DrawCall CRecordingDrawPort::Record(DrawCallKind kind) const
{
    DrawCall c;
    c.kind = kind;
    // The state is copied, so a later change of pen or clip leaves earlier records as they were.
    c.state = m_state;
    return c;
}

bool CRecordingDrawPort::InClip(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    if (!m_state.clipped)
        return true;
    const CRect& c = m_state.clip;
    // Half-open on both axes: a clip from 2 to 5 lets columns 2, 3 and 4 through.
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

// Drops points off the surface but ignores the clip, which Apply tests later. The coordinates are
// long long so that a stamp around a far point does not overflow.
void CRecordingDrawPort::Mark(Mask& mask, long long x, long long y, std::uint8_t what) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t& m = mask[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    // The outline wins over the fill: a pixel gets one of them, once.
    if (what == kPen || m == kNone)
        m = what;
}

void CRecordingDrawPort::StampPen(Mask& mask, long long x, long long y) const
{
    const int w = std::max(1, m_state.pen.width);
    if (w == 1) {
        Mark(mask, x, y, kPen);
        return;
    }
    // An even width leans to the left and top: width 3 covers offsets -1 to 1, width 4 covers -2
    // to 1.
    const long long lo = -(w / 2);
    for (long long dy = lo; dy < lo + w; ++dy)
        for (long long dx = lo; dx < lo + w; ++dx) {
            if (m_state.pen.roundEnds) {
                // Measures from the middle of the stamp, which is a pixel centre for odd widths
                // and a pixel corner for even ones. At width 4 the corner offset (-2, -2) becomes
                // (-1.5, -1.5); 4.5 exceeds the squared radius 4, so it is left out. At width 3
                // the corner gives 2 against 2.25 and stays.
                const double ox = static_cast<double>(dx) + 0.5 - (w % 2 ? 0.5 : 0.0);
                const double oy = static_cast<double>(dy) + 0.5 - (w % 2 ? 0.5 : 0.0);
                if (ox * ox + oy * oy > (w / 2.0) * (w / 2.0))
                    continue;
            }
            Mark(mask, x + dx, y + dy, kPen);
        }
}

// Bresenham's line; the last point is left out, as a device context does.
void CRecordingDrawPort::MarkLine(Mask& mask, CPoint a, CPoint b) const
{
    ForEachLinePixel(a, b, m_width, m_height, kMaxSide, [&](long long x, long long y) { StampPen(mask, x, y); });
}

// Tells whether the brush paints this pixel. Gaps in a hatch are not marked and keep their old
// colour, as the background colour is not used here.
bool CRecordingDrawPort::BrushCovers(int x, int y) const
{
    const DrawBrush& b = m_state.brush;
    if (b.style == BrushHollow)
        return false;
    if (b.style != BrushHatched)
        return true;
    // Hatch lines repeat every 8 pixels from the surface's origin, not the shape's, so the hatches
    // of neighbouring shapes line up. Rows 0, 8 and 16 carry the horizontal lines.
    const bool h = (y & 7) == 0, v = (x & 7) == 0;
    const bool f = ((x - y) & 7) == 0, k = ((x + y) & 7) == 0;
    switch (b.hatch) {
    case HatchHorizontal:
        return h;
    case HatchVertical:
        return v;
    case HatchForwardDiagonal:
        return f;
    case HatchBackwardDiagonal:
        return k;
    case HatchCross:
        return h || v;
    case HatchDiagonalCross:
        return f || k;
    default:
        // An unknown hatch paints like a solid brush.
        return true;
    }
}

// Even-odd fill at pixel centres.
void CRecordingDrawPort::FillPolygon(Mask& mask, const std::vector<CPoint>& pts) const
{
    if (pts.size() < 3 || m_state.brush.style == BrushHollow)
        return;
    std::vector<double> xs;
    for (int y = 0; y < m_height; ++y) {
        // Corners lie on whole coordinates, so a row centre never passes exactly through one.
        const double cy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const CPoint& p = pts[i];
            const CPoint& q = pts[(i + 1) % pts.size()];
            // Only edges with ends on different sides of the row centre count. This also skips
            // horizontal edges, which would divide by zero below.
            if ((p.y <= cy) == (q.y <= cy))
                continue;
            xs.push_back(p.x + (cy - p.y) * (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y));
        }
        // Crossings arrive in edge order; once sorted, each pair bounds a stretch inside the
        // polygon, and areas covered twice stay empty.
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Takes pixels whose centre is at or right of the first crossing and left of the
            // second: crossings 2.0 and 5.0 fill 2, 3 and 4. Polygons sharing an edge therefore do
            // not both fill its pixels.
            const long long from = std::max(0LL, static_cast<long long>(std::ceil(xs[i] - 0.5)));
            const long long to = std::min<long long>(m_width, static_cast<long long>(std::ceil(xs[i + 1] - 0.5)));
            for (long long x = from; x < to; ++x)
                if (BrushCovers(static_cast<int>(x), y))
                    Mark(mask, x, y, kBrush);
        }
    }
}

COLORREF CRecordingDrawPort::Store(COLORREF color) const
{
    color &= 0xFFFFFF;
    if (!m_monochrome)
        return color;
    // A monochrome surface keeps black or white, whichever is nearer.
    const unsigned sum = (color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF);
    // Compares the average of the three channels with 128: 0x808080 sums to 384 and turns white,
    // 0x7F7F7F sums to 381 and turns black, and so does pure red with 255.
    return sum >= 3 * 128 ? kWhite : 0;
}

void CRecordingDrawPort::Apply(const Mask& mask)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x);
            if (mask[i] == kNone || !InClip(x, y))
                continue;
            const COLORREF pen = Store(mask[i] == kPen ? m_state.pen.color : m_state.brush.color);
            // The colour is reduced before the raster operation and the result again after it, so
            // a monochrome surface combines black and white only and no bits above the 24 colour
            // bits are kept.
            m_pixels[i] = Store(ApplyRop(m_state.rop, pen, m_pixels[i]));
        }
}

void CRecordingDrawPort::Line(CPoint from, CPoint to)
{
    DrawCall c = Record(DrawCallKind::Line);
    c.points = {from, to};
    m_calls.push_back(std::move(c));
    Mask mask = NewMask();
    MarkLine(mask, from, to);
    Apply(mask);
}

void CRecordingDrawPort::Polyline(const CPoint* points, int count)
{
    DrawCall c = Record(DrawCallKind::Polyline);
    // A null pointer or a count below 1 leaves the record without points; the call is still
    // recorded but changes no pixel.
    if (points && count > 0)
        c.points.assign(points, points + count);
    Mask mask = NewMask();
    for (size_t i = 1; i < c.points.size(); ++i)
        MarkLine(mask, c.points[i - 1], c.points[i]);
    // Moved only after the loop, which reads the points from the record.
    m_calls.push_back(std::move(c));
    Apply(mask);
}

void CRecordingDrawPort::Polygon(const CPoint* points, int count)
{
    DrawCall c = Record(DrawCallKind::Polygon);
    if (points && count > 0)
        c.points.assign(points, points + count);
    Mask mask = NewMask();
    FillPolygon(mask, c.points);
    // The modulo closes the outline from the last corner to the first. Each edge leaves out its
    // end point, which the next edge supplies as its start. A single point has no edge and draws
    // nothing.
    for (size_t i = 0; i < c.points.size() && c.points.size() > 1; ++i)
        MarkLine(mask, c.points[i], c.points[(i + 1) % c.points.size()]);
    m_calls.push_back(std::move(c));
    Apply(mask);
}

void CRecordingDrawPort::Rectangle(const CRect& r)
{
    DrawCall c = Record(DrawCallKind::Rectangle);
    // The record keeps the rectangle as passed, even with swapped corners; only the drawing uses
    // the normalised one.
    c.rect = r;
    m_calls.push_back(c);
    const CRect n = Normalised(r);
    const int w = std::max(1, m_state.pen.width);
    Mask mask = NewMask();
    const long long left = std::max(0, n.left), top = std::max(0, n.top);
    const long long right = std::min(m_width, n.right), bottom = std::min(m_height, n.bottom);
    for (long long y = top; y < bottom; ++y)
        for (long long x = left; x < right; ++x) {
            // The border lies wholly inside the rectangle: from 0 to 10 with a pen of 2 it takes
            // columns 0, 1, 8 and 9. It is measured from the unclamped sides, so a rectangle
            // reaching past the surface gets no false border where it is cut off.
            const bool edge = x < n.left + w || x >= n.right - w || y < n.top + w || y >= n.bottom - w;
            if (edge)
                Mark(mask, x, y, kPen);
            else if (BrushCovers(static_cast<int>(x), static_cast<int>(y)))
                Mark(mask, x, y, kBrush);
        }
    Apply(mask);
}

void CRecordingDrawPort::Ellipse(const CRect& r)
{
    DrawCall c = Record(DrawCallKind::Ellipse);
    c.rect = r;
    m_calls.push_back(c);
    const CRect n = Normalised(r);
    const double cx = (static_cast<double>(n.left) + n.right) / 2, cy = (static_cast<double>(n.top) + n.bottom) / 2;
    const double rx = (static_cast<double>(n.right) - n.left) / 2, ry = (static_cast<double>(n.bottom) - n.top) / 2;
    // A box without width or height is recorded but draws nothing.
    if (rx <= 0 || ry <= 0)
        return;
    const double w = std::max(1, m_state.pen.width);
    auto inside = [&](double px, double py, double ax, double ay) {
        // A pen as wide as the radius or wider leaves no interior: radius 3 less pen 4 gives -1,
        // so the whole ellipse is painted with the pen.
        if (ax <= 0 || ay <= 0)
            return false;
        const double u = (px - cx) / ax, v = (py - cy) / ay;
        return u * u + v * v <= 1.0;
    };
    Mask mask = NewMask();
    const long long left = std::max(0, n.left), top = std::max(0, n.top);
    const long long right = std::min(m_width, n.right), bottom = std::min(m_height, n.bottom);
    for (long long y = top; y < bottom; ++y)
        for (long long x = left; x < right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!inside(px, py, rx, ry))
                continue;
            if (!inside(px, py, rx - w, ry - w))
                Mark(mask, x, y, kPen);
            else if (BrushCovers(static_cast<int>(x), static_cast<int>(y)))
                Mark(mask, x, y, kBrush);
        }
    Apply(mask);
}

bool CRecordingDrawPort::FillStroke(TPt<double> from, TPt<double> to, double halfWidth, bool roundEnds)
{
    // A refused stroke returns false and leaves no record. Writing the test as a negated
    // comparison also catches NaN.
    if (m_state.brush.style == BrushHollow || !(halfWidth > 0) || !std::isfinite(halfWidth))
        return false;
    DrawCall c = Record(DrawCallKind::Stroke);
    c.from = from;
    c.to = to;
    c.halfWidth = halfWidth;
    c.roundEnds = roundEnds;
    m_calls.push_back(std::move(c));
    Mask mask = NewMask();
    ForEachStrokeSpan(from, to, halfWidth, roundEnds, 0, 0, m_width, m_height,
                      [&](long long y, long long x0, long long x1) {
                          for (long long x = x0; x < x1; ++x)
                              if (BrushCovers(static_cast<int>(x), static_cast<int>(y)))
                                  Mark(mask, x, y, kBrush);
                      });
    Apply(mask);
    return true;
}

// Fills with the brush alone and draws no outline. A hollow brush returns false before anything is
// recorded.
bool CRecordingDrawPort::FillPolygonExact(const std::vector<TPt<double>>& outline,
                                          const std::vector<std::vector<TPt<double>>>& holes)
{
    if (m_state.brush.style == BrushHollow)
        return false;
    DrawCall c = Record(DrawCallKind::ExactPolygon);
    c.outline = outline;
    c.holes = holes;
    m_calls.push_back(std::move(c));
    Mask mask = NewMask();
    ForEachPolygonSpan(outline, holes, 0, 0, m_width, m_height, [&](long long y, long long x0, long long x1) {
        for (long long x = x0; x < x1; ++x)
            if (BrushCovers(static_cast<int>(x), static_cast<int>(y)))
                Mark(mask, x, y, kBrush);
    });
    Apply(mask);
    return true;
}

void CRecordingDrawPort::SetPixel(CPoint p, COLORREF color)
{
    DrawCall c = Record(DrawCallKind::Pixel);
    c.points = {p};
    // The record keeps the full colour even where a monochrome surface stores black or white.
    c.color = color & 0xFFFFFF;
    m_calls.push_back(c);
    if (InClip(p.x, p.y))
        m_pixels[static_cast<size_t>(p.y) * static_cast<size_t>(m_width) + static_cast<size_t>(p.x)] = Store(color);
}

void CRecordingDrawPort::Text(CPoint at, std::string_view text, unsigned align)
{
    // Letters are the toolkit's; the record says what was written where.
    DrawCall c = Record(DrawCallKind::Text);
    c.points = {at};
    c.text = std::string(text);
    c.align = align;
    m_calls.push_back(std::move(c));
}

std::unique_ptr<CDrawPort> CRecordingDrawPort::CreateSurface(int width, int height, bool monochrome)
{
    // Unlike the constructor, which falls back to a side of 1, a size out of range gives null
    // here.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    auto surface = std::make_unique<CRecordingDrawPort>(width, height, monochrome ? kWhite : 0, monochrome);
    // The whole family of surfaces shares one counter, so ids stay distinct: if port 0 makes
    // surface 1 and that makes another, it is 2, and the port's next is 3. Shared ownership keeps
    // the counter alive when the parent goes first.
    surface->m_lastId = m_lastId;
    surface->m_id = ++*m_lastId;
    return surface;
}

bool CRecordingDrawPort::Blit(const CRect& target, CDrawPort& source, CPoint sourceOrigin, BlitMode mode,
                              COLORREF transparent)
{
    // A source of another class has no pixels to read here, so the call fails unrecorded.
    auto* src = dynamic_cast<CRecordingDrawPort*>(&source);
    if (!src)
        return false;
    DrawCall c = Record(DrawCallKind::Blit);
    c.rect = target;
    c.blit = mode;
    c.transparent = transparent & 0xFFFFFF;
    c.sourceOrigin = sourceOrigin;
    c.sourceId = src->m_id;
    m_calls.push_back(c);
    const CRect t = Normalised(target);
    for (long long y = std::max(0, t.top); y < std::min(m_height, t.bottom); ++y)
        for (long long x = std::max(0, t.left); x < std::min(m_width, t.right); ++x) {
            if (!InClip(static_cast<int>(x), static_cast<int>(y)))
                continue;
            // Copies one to one without scaling. With target left 10 and source origin 2, column
            // 12 reads source column 4. Counting from the unclamped target keeps this offset when
            // the target starts off the surface; places outside the source stay unchanged.
            const long long sx = sourceOrigin.x + (x - t.left), sy = sourceOrigin.y + (y - t.top);
            if (sx < 0 || sy < 0 || sx >= src->m_width || sy >= src->m_height)
                continue;
            const COLORREF raw =
                src->m_pixels[static_cast<size_t>(sy) * static_cast<size_t>(src->m_width) + static_cast<size_t>(sx)];
            COLORREF s = raw;
            // From monochrome to colour, white becomes this port's background colour and black its
            // text colour. The other way, pixels equal to the source port's own background colour
            // become white and all others black, which yields a mask.
            if (src->m_monochrome && !m_monochrome)
                s = raw == kWhite ? m_state.backColor : m_state.textColor;
            else if (!src->m_monochrome && m_monochrome)
                s = raw == src->m_state.backColor ? kWhite : 0;
            COLORREF& d = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
            switch (mode) {
            case BlitMode::Copy:
                d = s;
                break;
            case BlitMode::And:
                d &= s;
                break;
            case BlitMode::Or:
                d |= s;
                break;
            case BlitMode::AndNot:
                d &= ~s & 0xFFFFFF;
                break;
            case BlitMode::Transparent:
                // Compares the source pixel before conversion, so for a monochrome source the
                // transparent colour has to be black or white to match.
                if (raw != c.transparent)
                    d = s;
                break;
            }
            d = Store(d);
        }
    return true;
}

COLORREF CRecordingDrawPort::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

// Paints the whole surface regardless of clip and raster operation, and leaves no record.
void CRecordingDrawPort::Fill(COLORREF color) { std::fill(m_pixels.begin(), m_pixels.end(), Store(color)); }

int CRecordingDrawPort::CountPixels(COLORREF color) const
{
    // The colour sought is not reduced by Store, so a grey finds nothing on a monochrome surface.
    return static_cast<int>(std::count(m_pixels.begin(), m_pixels.end(), color & 0xFFFFFF));
}

int CRecordingDrawPort::CountOtherPixels(COLORREF color) const
{
    return static_cast<int>(m_pixels.size()) - CountPixels(color);
}
