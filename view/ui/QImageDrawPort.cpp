#include "view/ui/QImageDrawPort.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "core/LinePixels.h"
#include "core/PolygonPixels.h"
#include "core/StrokePixels.h"
#include "platform/Process.h"

namespace {

constexpr int kMaxSide = 32768;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr QRgb kOpaque = 0xFF000000u, kRgbBits = 0x00FFFFFFu;
enum : std::uint8_t { kNone = 0, kPen = 1, kBrush = 2 };

int Side(int n) { return std::clamp(n, 1, kMaxSide); }

// A large picture's memory comes in huge pages where the system gives them, so a picture of tens
// of megapixels is not tens of thousands of page faults; the fill that follows touches them from
// several threads. Small ones, and any failure here, take Qt's own allocation.
QImage NewImage(int width, int height)
{
#ifdef __linux__
    constexpr size_t kHuge = size_t{2} << 20;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes >= 4 * kHuge) {
        const size_t rounded = (bytes + kHuge - 1) & ~(kHuge - 1);
        if (void* data = std::aligned_alloc(kHuge, rounded)) {
#ifdef MADV_HUGEPAGE
            madvise(data, rounded, MADV_HUGEPAGE);
#endif
            QImage image(
                static_cast<uchar*>(data), width, height, static_cast<qsizetype>(width) * 4, QImage::Format_RGB32,
                [](void* p) { std::free(p); }, data);
            if (!image.isNull())
                return image;
            std::free(data);
        }
    }
#endif
    return QImage(width, height, QImage::Format_RGB32);
}

// Pictures at least this large are filled by several threads: the first touch of fresh memory
// is the kernel clearing its pages, which runs on as many cores as touch it.
constexpr size_t kParallelFillBytes = size_t{8} << 20;
constexpr size_t kFillBandBytes = size_t{2} << 20;
constexpr unsigned kMaxFillThreads = 8;

void FillPixels(QRgb* pixels, size_t count, QRgb value)
{
    const size_t bytes = count * sizeof(QRgb);
    const unsigned threads = bytes < kParallelFillBytes
        ? 1u
        : static_cast<unsigned>(std::min<size_t>({UsableProcessors(), kMaxFillThreads, bytes / kFillBandBytes}));
    if (threads <= 1) {
        std::fill(pixels, pixels + count, value);
        return;
    }
    // Bands of whole huge pages, one per thread; this thread takes the last.
    const size_t perBand = (count / threads + kFillBandBytes / sizeof(QRgb) - 1) & ~(kFillBandBytes / sizeof(QRgb) - 1);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    size_t from = 0;
    for (unsigned i = 0; i + 1 < threads && from + perBand < count; ++i, from += perBand) {
        try {
            workers.emplace_back([=] { std::fill(pixels + from, pixels + from + perBand, value); });
        } catch (const std::system_error&) {
            // No thread to be had: this one fills the rest.
            break;
        }
    }
    std::fill(pixels + from, pixels + count, value);
    for (std::thread& t : workers)
        t.join();
}

// The columns [from, to) of the row at height py whose pixel centres lie in the ellipse of half
// axes ax, ay around (cx, cy), cut to [lo, hi); false when none. The run is the one the test
// (u * u + v * v <= 1 at each centre) gives pixel by pixel: the estimate from the square root is
// moved until the test holds just inside and fails just outside.
bool EllipseRow(double cx, double cy, double ax, double ay, double py, long long lo, long long hi, long long& from,
                long long& to)
{
    if (ax <= 0 || ay <= 0 || lo >= hi)
        return false;
    const double v = (py - cy) / ay;
    auto inside = [&](long long x) {
        const double u = (static_cast<double>(x) + 0.5 - cx) / ax;
        return u * u + v * v <= 1.0;
    };
    // The column whose centre is nearest the middle: if it is out, the whole row is.
    const long long mid = std::clamp(static_cast<long long>(std::floor(cx)), lo, hi - 1);
    if (!inside(mid))
        return false;
    const double half = ax * std::sqrt(std::max(0.0, 1.0 - v * v));
    long long left = std::clamp(static_cast<long long>(std::ceil(cx - half - 0.5)), lo, mid);
    while (left < mid && !inside(left))
        ++left;
    while (left > lo && inside(left - 1))
        --left;
    long long right = std::clamp(static_cast<long long>(std::floor(cx + half - 0.5)), mid, hi - 1);
    while (right > mid && !inside(right))
        --right;
    while (right + 1 < hi && inside(right + 1))
        ++right;
    from = left;
    to = right + 1;
    return true;
}

CRect Normalised(const CRect& r)
{
    return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom));
}

// The sixteen raster operations on whole colour values (the same truth tables as ApplyRop).
COLORREF Combine(int rop, COLORREF p, COLORREF d)
{
    COLORREF out;
    switch (rop) {
    case RopBlack:
        out = 0;
        break;
    case RopNotMergePen:
        out = ~(p | d);
        break;
    case RopAndNotPen:
        out = d & ~p;
        break;
    case RopNotCopyPen:
        out = ~p;
        break;
    case RopMaskPenNot:
        out = p & ~d;
        break;
    case RopNot:
        out = ~d;
        break;
    case RopXorPen:
        out = p ^ d;
        break;
    case RopNotMaskPen:
        out = ~(p & d);
        break;
    case RopAndPen:
        out = p & d;
        break;
    case RopNotXorPen:
        out = ~(p ^ d);
        break;
    case RopNop:
        out = d;
        break;
    case RopMergeNotPen:
        out = d | ~p;
        break;
    case RopMergePenNot:
        out = p | ~d;
        break;
    case RopOrPen:
        out = p | d;
        break;
    case RopWhite:
        out = kWhite;
        break;
    default:
        out = p;
        break;
    }
    return out & kWhite;
}

// Odd-even fill by pixel centres: a scan over the rows top..bottom-1 with the edges that cross
// each row, so that a polygon of a million corners costs its edges once plus its crossings. Each
// run of covered pixels goes to span(y, from, to), cut to left..right-1.
template <class Span>
void PolygonSpans(const CPoint* points, int count, long long top, long long bottom, long long left, long long right,
                  Span&& span)
{
    struct Edge {
        CPoint p, q;
        long long first, last;  // rows whose centre the edge crosses
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CPoint p = points[i], q = points[(i + 1) % count];
        if (p.y == q.y)
            continue;
        const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
        const long long first = std::max<long long>(top, static_cast<long long>(std::ceil(lo - 0.5)));
        const long long last = std::min<long long>(bottom - 1, static_cast<long long>(std::ceil(hi - 0.5)) - 1);
        if (first <= last)
            edges.push_back(Edge{p, q, first, last});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.first < b.first; });
    std::vector<const Edge*> active;
    std::vector<double> xs;
    size_t next = 0;
    for (long long y = top; y < bottom; ++y) {
        while (next < edges.size() && edges[next].first <= y)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->last < y; }),
                     active.end());
        if (active.empty()) {
            if (next >= edges.size())
                break;
            continue;
        }
        const double cy = static_cast<double>(y) + 0.5;
        xs.clear();
        for (const Edge* e : active)
            xs.push_back(e->p.x +
                         (cy - e->p.y) * (static_cast<double>(e->q.x) - e->p.x) /
                             (static_cast<double>(e->q.y) - e->p.y));
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const long long from = std::max<long long>(left, static_cast<long long>(std::ceil(xs[i] - 0.5)));
            const long long to = std::min<long long>(right, static_cast<long long>(std::ceil(xs[i + 1] - 0.5)));
            if (from < to)
                span(y, from, to);
        }
    }
}

// The pixels Polygon sets with a solid brush and a one-pixel pen on an unclipped surface of
// width x height, cut to the area [left, right) x [top, bottom): the fill's runs go to span(y, from,
// to), the edges' pixels to pixel(x, y) (some of them inside the runs too).
template <class Span, class Pixel>
void PolygonPixels(const std::vector<CPoint>& points, long long width, long long height, long long left, long long top,
                   long long right, long long bottom, Span&& span, Pixel&& pixel)
{
    const int count = static_cast<int>(points.size());
    if (count < 2)
        return;
    long long l = points[0].x, t = points[0].y, r = l, b = t;
    for (const CPoint& p : points) {
        l = std::min<long long>(l, p.x);
        t = std::min<long long>(t, p.y);
        r = std::max<long long>(r, p.x);
        b = std::max<long long>(b, p.y);
    }
    // The cover of a one-pixel pen around the corners, within the surface and the area.
    l = std::max({l - 1, 0LL, left});
    t = std::max({t - 1, 0LL, top});
    r = std::min({r + 2, width, right});
    b = std::min({b + 2, height, bottom});
    if (r <= l || b <= t)
        return;
    if (count >= 3)
        PolygonSpans(points.data(), count, t, b, l, r, span);
    for (int i = 0; i < count; ++i)
        ForEachLinePixel(points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % count)], width, height,
                         4096, [&](long long x, long long y) {
                             if (x >= l && y >= t && x < r && y < b)
                                 pixel(x, y);
                         });
}

}  // namespace

QRgb ToQRgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

COLORREF FromQRgb(QRgb q) { return MakeRGB(qRed(q), qGreen(q), qBlue(q)); }

void CQImageDrawPort::Cover::Mark(long long x, long long y, std::uint8_t what)
{
    if (x < left || y < top || x >= right || y >= bottom)
        return;
    std::uint8_t& m =
        marks[static_cast<size_t>(y - top) * static_cast<size_t>(right - left) + static_cast<size_t>(x - left)];
    // The outline wins over the fill: a pixel gets one of them, once.
    if (what == kPen || m == kNone)
        m = what;
}

CQImageDrawPort::CQImageDrawPort(int width, int height, COLORREF background, bool monochrome)
    : m_image(NewImage(Side(width), Side(height))), m_monochrome(monochrome), m_width(m_image.width()),
      m_height(m_image.height()), m_stride(m_image.bytesPerLine())
{
    Fill(background);
}

CQImageDrawPort::~CQImageDrawPort() = default;

uchar* CQImageDrawPort::Bits()
{
    // A copy handed out shares the pixels until one side writes: then this side detaches once.
    if (!m_bits || !m_image.isDetached())
        m_bits = m_image.bits();
    return m_bits;
}

int CQImageDrawPort::SetRop(int rop)
{
    const int old = m_rop;
    m_rop = rop;
    return old;
}

void CQImageDrawPort::SetClip(const CRect* clip)
{
    m_clipped = clip != nullptr;
    m_clip = clip ? Normalised(*clip) : CRect();
}

bool CQImageDrawPort::InClip(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return !m_clipped || (x >= m_clip.left && x < m_clip.right && y >= m_clip.top && y < m_clip.bottom);
}

COLORREF CQImageDrawPort::Store(COLORREF color) const
{
    color &= kWhite;
    if (!m_monochrome)
        return color;
    const unsigned sum = (color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF);
    return sum >= 3 * 128 ? kWhite : 0;
}

CQImageDrawPort::Cover CQImageDrawPort::NewCover(long long left, long long top, long long right, long long bottom,
                                                 bool marks) const
{
    long long l = std::max(0LL, left), t = std::max(0LL, top);
    long long r = std::min<long long>(m_width, right), b = std::min<long long>(m_height, bottom);
    if (m_clipped) {
        l = std::max<long long>(l, m_clip.left);
        t = std::max<long long>(t, m_clip.top);
        r = std::min<long long>(r, m_clip.right);
        b = std::min<long long>(b, m_clip.bottom);
    }
    Cover c;
    if (r <= l || b <= t)
        return c;
    c.left = static_cast<int>(l);
    c.top = static_cast<int>(t);
    c.right = static_cast<int>(r);
    c.bottom = static_cast<int>(b);
    if (marks)
        c.marks.assign(static_cast<size_t>(r - l) * static_cast<size_t>(b - t), kNone);
    return c;
}

// Bresenham's line; the last point is left out, as a device context does.
void CQImageDrawPort::MarkLine(Cover& cover, CPoint a, CPoint b) const
{
    // The same pixels as the recording port's, up to the same distance outside the surface.
    ForEachLinePixel(a, b, m_width, m_height, 4096, [&](long long x, long long y) { cover.Mark(x, y, kPen); });
}

void CQImageDrawPort::CopyThinLine(const Cover& cover, CPoint a, CPoint b)
{
    m_uniform = false;
    const QRgb pen = ToQRgb(Store(m_pen.color));
    uchar* const bits = Bits();
    ForEachLinePixel(a, b, m_width, m_height, 4096, [&](long long x, long long y) {
        if (x >= cover.left && y >= cover.top && x < cover.right && y < cover.bottom)
            Row(bits, static_cast<int>(y))[x] = pen;
    });
}

// A pen wider than a pixel: QPainter strokes it (square or round ends) onto a mask of the cover.
void CQImageDrawPort::MarkWideLine(Cover& cover, CPoint a, CPoint b) const
{
    if (cover.Empty())
        return;
    QImage mask(cover.right - cover.left, cover.bottom - cover.top, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::black);
        pen.setWidth(m_pen.width);
        pen.setCapStyle(m_pen.roundEnds ? Qt::RoundCap : Qt::SquareCap);
        pen.setJoinStyle(m_pen.roundEnds ? Qt::RoundJoin : Qt::MiterJoin);
        p.setPen(pen);
        p.translate(-cover.left, -cover.top);
        // Far points are brought near in doubles first; the painter works in floats.
        const double lim = 4.0 * kMaxSide;
        auto clampd = [&](double v) { return std::clamp(v, -lim, lim); };
        if (a == b)
            p.drawPoint(QPointF(a.x, a.y));
        else
            p.drawLine(QPointF(clampd(a.x), clampd(a.y)), QPointF(clampd(b.x), clampd(b.y)));
    }
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            if (row[x])
                cover.Mark(cover.left + x, cover.top + y, kPen);
    }
}

bool CQImageDrawPort::BrushCovers(int x, int y) const
{
    if (m_brush.style == BrushHollow)
        return false;
    if (m_brush.style != BrushHatched)
        return true;
    const bool h = (y & 7) == 0, v = (x & 7) == 0;
    const bool f = ((x - y) & 7) == 0, k = ((x + y) & 7) == 0;
    switch (m_brush.hatch) {
    case HatchHorizontal:
        return h;
    case HatchVertical:
        return v;
    case HatchForwardDiagonal:
        return f;
    case HatchBackwardDiagonal:
        return k;
    case HatchDiagonalCross:
        return f || k;
    default:
        return h || v;
    }
}

void CQImageDrawPort::Apply(const Cover& cover)
{
    if (cover.Empty())
        return;
    m_uniform = false;
    const COLORREF pen = Store(m_pen.color), brush = Store(m_brush.color);
    const int w = cover.right - cover.left;
    // Copying needs no target pixel: the colours are made once.
    const bool copy = m_rop == RopCopyPen;
    const QRgb penCopy = ToQRgb(Store(Combine(RopCopyPen, pen, 0))),
               brushCopy = ToQRgb(Store(Combine(RopCopyPen, brush, 0)));
    uchar* const bits = Bits();
    for (int y = cover.top; y < cover.bottom; ++y) {
        const std::uint8_t* marks = cover.marks.data() + static_cast<size_t>(y - cover.top) * static_cast<size_t>(w);
        QRgb* row = Row(bits, y) + cover.left;
        if (copy) {
            for (int i = 0; i < w; ++i)
                if (marks[i] != kNone)
                    row[i] = marks[i] == kPen ? penCopy : brushCopy;
            continue;
        }
        for (int i = 0; i < w; ++i) {
            if (marks[i] == kNone)
                continue;
            QRgb& px = row[i];
            px = ToQRgb(Store(Combine(m_rop, marks[i] == kPen ? pen : brush, FromQRgb(px))));
        }
    }
}

void CQImageDrawPort::Line(CPoint from, CPoint to)
{
    const long long half = std::max(1, m_pen.width);
    // A thin line copied: its pixels go straight onto the picture (marks only keep a pixel from
    // being combined twice).
    const bool straight = m_pen.width <= 1 && m_rop == RopCopyPen;
    Cover c = NewCover(std::min(from.x, to.x) - half, std::min(from.y, to.y) - half,
                       static_cast<long long>(std::max(from.x, to.x)) + half + 1,
                       static_cast<long long>(std::max(from.y, to.y)) + half + 1, !straight);
    if (c.Empty())
        return;
    if (straight) {
        CopyThinLine(c, from, to);
        return;
    }
    if (m_pen.width > 1)
        MarkWideLine(c, from, to);
    else
        MarkLine(c, from, to);
    Apply(c);
}

void CQImageDrawPort::Polyline(const CPoint* points, int count)
{
    if (!points || count < 2)
        return;
    long long l = points[0].x, t = points[0].y, r = l, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min<long long>(l, points[i].x);
        t = std::min<long long>(t, points[i].y);
        r = std::max<long long>(r, points[i].x);
        b = std::max<long long>(b, points[i].y);
    }
    const long long half = std::max(1, m_pen.width);
    const bool straight = m_pen.width <= 1 && m_rop == RopCopyPen;
    Cover c = NewCover(l - half, t - half, r + half + 1, b + half + 1, !straight);
    if (c.Empty())
        return;
    if (straight) {
        for (int i = 1; i < count; ++i)
            CopyThinLine(c, points[i - 1], points[i]);
        return;
    }
    for (int i = 1; i < count; ++i) {
        if (m_pen.width > 1)
            MarkWideLine(c, points[i - 1], points[i]);
        else
            MarkLine(c, points[i - 1], points[i]);
    }
    Apply(c);
}

void CQImageDrawPort::FillPolygon(Cover& cover, const CPoint* points, int count) const
{
    const bool solid = m_brush.style != BrushHatched;
    const size_t w = static_cast<size_t>(cover.right - cover.left);
    PolygonSpans(points, count, cover.top, cover.bottom, cover.left, cover.right,
                 [&](long long y, long long from, long long to) {
                     std::uint8_t* marks = cover.marks.data() + static_cast<size_t>(y - cover.top) * w;
                     for (long long x = from; x < to; ++x)
                         if (marks[x - cover.left] == kNone &&
                             (solid || BrushCovers(static_cast<int>(x), static_cast<int>(y))))
                             marks[x - cover.left] = kBrush;
                 });
}

bool CQImageDrawPort::FillWithHoles(const CRect& box, const std::vector<CPoint>& outline,
                                    const std::vector<std::vector<CPoint>>& holes, COLORREF colour, bool orOnto)
{
    const long long w = box.Width(), h = box.Height();
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return false;
    if (m_monochrome)
        return CDrawPort::FillWithHoles(box, outline, holes, colour, orOnto);
    // The pixels the copy of the surface would reach, in the surface's own coordinates: the
    // shapes are worked out there, as on the surface, and the results moved onto the picture.
    long long l = std::max<long long>(box.left, 0), t = std::max<long long>(box.top, 0);
    long long r = std::min<long long>(box.right, Width()), b = std::min<long long>(box.bottom, Height());
    if (m_clipped) {
        l = std::max<long long>(l, m_clip.left);
        t = std::max<long long>(t, m_clip.top);
        r = std::min<long long>(r, m_clip.right);
        b = std::min<long long>(b, m_clip.bottom);
    }
    if (r <= l || b <= t)
        return true;
    m_uniform = false;
    l -= box.left;
    r -= box.left;
    t -= box.top;
    b -= box.top;
    const QRgb paint = ToQRgb(colour & kWhite);
    auto put = [&](QRgb* row, long long from, long long to) {
        if (orOnto)
            for (long long x = from; x < to; ++x)
                row[x] |= paint;
        else
            std::fill(row + from, row + to, paint);
    };
    uchar* const bits = Bits();
    auto rowAt = [&](long long y) { return Row(bits, static_cast<int>(y + box.top)) + box.left; };
    if (holes.empty()) {
        // Every pixel of the outline takes the colour, so the runs go straight onto the picture.
        PolygonPixels(
            outline, w, h, l, t, r, b, [&](long long y, long long from, long long to) { put(rowAt(y), from, to); },
            [&](long long x, long long y) { put(rowAt(y), x, x + 1); });
        return true;
    }
    // Holes take pixels back: the outline's pixels are marked first, each hole's unmarked.
    const size_t stride = static_cast<size_t>(r - l);
    std::vector<std::uint8_t> marks(stride * static_cast<size_t>(b - t), 0);
    auto marker = [&](std::uint8_t value) {
        return std::make_pair(
            [&marks, stride, l, t, value](long long y, long long from, long long to) {
                std::uint8_t* row = marks.data() + static_cast<size_t>(y - t) * stride;
                std::fill(row + (from - l), row + (to - l), value);
            },
            [&marks, stride, l, t, value](long long x, long long y) {
                marks[static_cast<size_t>(y - t) * stride + static_cast<size_t>(x - l)] = value;
            });
    };
    auto on = marker(1);
    PolygonPixels(outline, w, h, l, t, r, b, on.first, on.second);
    auto off = marker(0);
    for (const std::vector<CPoint>& hole : holes)
        PolygonPixels(hole, w, h, l, t, r, b, off.first, off.second);
    for (long long y = t; y < b; ++y) {
        const std::uint8_t* m = marks.data() + static_cast<size_t>(y - t) * stride;
        QRgb* row = rowAt(y);
        for (long long x = l; x < r;) {
            if (!m[x - l]) {
                ++x;
                continue;
            }
            long long end = x + 1;
            while (end < r && m[end - l])
                ++end;
            put(row, x, end);
            x = end;
        }
    }
    return true;
}

bool CQImageDrawPort::FillStroke(TPt<double> from, TPt<double> to, double halfWidth, bool roundEnds)
{
    if (m_brush.style == BrushHollow || !(halfWidth > 0) || !std::isfinite(halfWidth))
        return false;
    // The cover is the stroke's box cut to the surface; far points are brought near first.
    const double lim = 4.0 * kMaxSide;
    auto edge = [lim](double v) { return static_cast<long long>(std::clamp(v, -lim, lim)); };
    const bool solid = m_brush.style != BrushHatched;
    // Copied with a solid brush, a pixel reached twice takes the same colour: the runs go
    // straight onto the picture, with no marks to clear and walk.
    const bool straight = solid && m_rop == RopCopyPen;
    Cover c = NewCover(edge(std::floor(std::min(from.x, to.x) - halfWidth)),
                       edge(std::floor(std::min(from.y, to.y) - halfWidth)),
                       edge(std::ceil(std::max(from.x, to.x) + halfWidth)) + 1,
                       edge(std::ceil(std::max(from.y, to.y) + halfWidth)) + 1, !straight);
    if (c.Empty())
        return true;
    if (straight) {
        m_uniform = false;
        const QRgb copy = ToQRgb(Store(Combine(RopCopyPen, Store(m_brush.color), 0)));
        uchar* const bits = Bits();
        ForEachStrokeSpan(from, to, halfWidth, roundEnds, c.left, c.top, c.right, c.bottom,
                          [&](long long y, long long x0, long long x1) {
                              QRgb* row = Row(bits, static_cast<int>(y));
                              std::fill(row + x0, row + x1, copy);
                          });
        return true;
    }
    const size_t w = static_cast<size_t>(c.right - c.left);
    ForEachStrokeSpan(from, to, halfWidth, roundEnds, c.left, c.top, c.right, c.bottom,
                      [&](long long y, long long x0, long long x1) {
                          std::uint8_t* marks = c.marks.data() + static_cast<size_t>(y - c.top) * w;
                          for (long long x = x0; x < x1; ++x)
                              if (solid || BrushCovers(static_cast<int>(x), static_cast<int>(y)))
                                  marks[x - c.left] = kBrush;
                      });
    Apply(c);
    return true;
}

bool CQImageDrawPort::FillPolygonExact(const std::vector<TPt<double>>& outline,
                                       const std::vector<std::vector<TPt<double>>>& holes)
{
    if (m_brush.style == BrushHollow)
        return false;
    if (outline.size() < 3)
        return true;
    // The runs of one row never overlap: each pixel is combined once, straight onto the picture.
    const double lim = 4.0 * kMaxSide;
    auto edge = [lim](double v) { return static_cast<long long>(std::isfinite(v) ? std::clamp(v, -lim, lim) : 0); };
    double x1 = outline[0].x, y1 = outline[0].y, x2 = x1, y2 = y1;
    for (const TPt<double>& p : outline) {
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    const Cover c =
        NewCover(edge(std::floor(x1)), edge(std::floor(y1)), edge(std::ceil(x2)) + 1, edge(std::ceil(y2)) + 1, false);
    if (c.Empty())
        return true;
    m_uniform = false;
    const bool solid = m_brush.style != BrushHatched;
    const COLORREF brush = Store(m_brush.color);
    const QRgb copy = ToQRgb(Store(Combine(RopCopyPen, brush, 0)));
    uchar* const bits = Bits();
    ForEachPolygonSpan(outline, holes, c.left, c.top, c.right, c.bottom, [&](long long y, long long x0, long long x1) {
        QRgb* row = Row(bits, static_cast<int>(y));
        for (long long x = x0; x < x1; ++x) {
            if (!solid && !BrushCovers(static_cast<int>(x), static_cast<int>(y)))
                continue;
            row[x] = m_rop == RopCopyPen ? copy : ToQRgb(Store(Combine(m_rop, brush, FromQRgb(row[x]))));
        }
    });
    return true;
}

void CQImageDrawPort::Polygon(const CPoint* points, int count)
{
    if (!points || count < 2)
        return;
    long long l = points[0].x, t = points[0].y, r = l, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min<long long>(l, points[i].x);
        t = std::min<long long>(t, points[i].y);
        r = std::max<long long>(r, points[i].x);
        b = std::max<long long>(b, points[i].y);
    }
    const long long half = std::max(1, m_pen.width);
    Cover c = NewCover(l - half, t - half, r + half + 1, b + half + 1);
    if (c.Empty())
        return;
    if (count >= 3 && m_brush.style != BrushHollow)
        FillPolygon(c, points, count);
    for (int i = 0; i < count; ++i) {
        const CPoint a = points[i], b2 = points[(i + 1) % count];
        if (m_pen.width > 1)
            MarkWideLine(c, a, b2);
        else
            MarkLine(c, a, b2);
    }
    Apply(c);
}

void CQImageDrawPort::Rectangle(const CRect& r)
{
    const CRect n = Normalised(r);
    const bool solid = m_brush.style != BrushHollow && m_brush.style != BrushHatched;
    const bool straight = m_rop == RopCopyPen && solid;
    Cover c = NewCover(n.left, n.top, n.right, n.bottom, !straight);
    if (c.Empty())
        return;
    const long long w = std::max(1, m_pen.width);
    // Each pixel is the pen's (the band of the pen's width along the edges) or the brush's, once.
    auto pixel = [&](long long x, long long y) -> std::uint8_t {
        const bool edge = x < n.left + w || x >= n.right - w || y < n.top + w || y >= n.bottom - w;
        if (edge)
            return kPen;
        return BrushCovers(static_cast<int>(x), static_cast<int>(y)) ? kBrush : kNone;
    };
    if (straight) {
        // Copying with a solid brush: the rows are written straight into the image.
        const QRgb pen = ToQRgb(Store(m_pen.color)), brush = ToQRgb(Store(m_brush.color));
        const bool whole = c.left == 0 && c.top == 0 && c.right == Width() && c.bottom == Height();
        if (m_uniform && pen == m_uniformColour && brush == m_uniformColour)
            return;  // the picture holds that colour already
        m_uniform = whole && pen == brush;
        m_uniformColour = pen;
        const long long innerLeft = std::clamp<long long>(n.left + w, c.left, c.right);
        const long long innerRight = std::clamp<long long>(n.right - w, innerLeft, c.right);
        uchar* const bits = Bits();
        for (long long y = c.top; y < c.bottom; ++y) {
            QRgb* row = Row(bits, static_cast<int>(y));
            if (y < n.top + w || y >= n.bottom - w) {
                std::fill(row + c.left, row + c.right, pen);
                continue;
            }
            std::fill(row + c.left, row + innerLeft, pen);
            std::fill(row + innerLeft, row + innerRight, brush);
            std::fill(row + innerRight, row + c.right, pen);
        }
        return;
    }
    const long long cw = c.right - c.left;
    for (long long y = c.top; y < c.bottom; ++y) {
        std::uint8_t* marks = c.marks.data() + static_cast<size_t>(y - c.top) * static_cast<size_t>(cw);
        for (long long x = c.left; x < c.right; ++x)
            marks[x - c.left] = pixel(x, y);
    }
    Apply(c);
}

void CQImageDrawPort::Ellipse(const CRect& r)
{
    const CRect n = Normalised(r);
    const double cx = (static_cast<double>(n.left) + n.right) / 2, cy = (static_cast<double>(n.top) + n.bottom) / 2;
    const double rx = (static_cast<double>(n.right) - n.left) / 2, ry = (static_cast<double>(n.bottom) - n.top) / 2;
    if (rx <= 0 || ry <= 0)
        return;
    const bool hollow = m_brush.style == BrushHollow;
    const bool straight = m_rop == RopCopyPen && !hollow && m_brush.style != BrushHatched;
    Cover c = NewCover(n.left, n.top, n.right, n.bottom, !straight);
    if (c.Empty())
        return;
    const double w = std::max(1, m_pen.width);
    const QRgb pen = ToQRgb(Store(m_pen.color)), brush = ToQRgb(Store(m_brush.color));
    uchar* const bits = straight ? Bits() : nullptr;
    if (straight)
        m_uniform = false;
    const size_t cw = static_cast<size_t>(c.right - c.left);
    for (long long y = c.top; y < c.bottom; ++y) {
        const double py = static_cast<double>(y) + 0.5;
        long long from = 0, to = 0, innerFrom = 0, innerTo = 0;
        if (!EllipseRow(cx, cy, rx, ry, py, c.left, c.right, from, to))
            continue;
        // The inner ellipse's pixels take the brush; the band between the two the pen.
        if (!EllipseRow(cx, cy, rx - w, ry - w, py, from, to, innerFrom, innerTo))
            innerFrom = innerTo = to;
        if (straight) {
            QRgb* row = Row(bits, static_cast<int>(y));
            std::fill(row + from, row + innerFrom, pen);
            std::fill(row + innerFrom, row + innerTo, brush);
            std::fill(row + innerTo, row + to, pen);
            continue;
        }
        std::uint8_t* marks = c.marks.data() + static_cast<size_t>(y - c.top) * cw;
        const long long l = c.left;
        std::fill(marks + (from - l), marks + (innerFrom - l), kPen);
        if (!hollow)
            for (long long x = innerFrom; x < innerTo; ++x)
                if (BrushCovers(static_cast<int>(x), static_cast<int>(y)))
                    marks[x - l] = kBrush;
        std::fill(marks + (innerTo - l), marks + (to - l), kPen);
    }
    if (!straight)
        Apply(c);
}

void CQImageDrawPort::SetPixel(CPoint p, COLORREF color)
{
    if (!InClip(p.x, p.y))
        return;
    m_uniform = false;
    Row(Bits(), p.y)[p.x] = ToQRgb(Store(color));
}

CPoint CQImageDrawPort::TextSize(std::string_view text) const
{
    if (text.empty())
        return CPoint(0, 0);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<size_t>(text.size(), 4096)));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(m_textPixels);
    const QFontMetrics metrics(font);
    return CPoint(metrics.boundingRect(s).width(), metrics.height());
}

void CQImageDrawPort::Text(CPoint at, std::string_view text, unsigned align)
{
    if (text.empty())
        return;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<size_t>(text.size(), 4096)));
    m_uniform = false;
    m_bits = nullptr;  // the painter may detach the picture
    QPainter p(&m_image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    if (m_clipped && !(align & TextNoClip))
        p.setClipRect(QRect(m_clip.left, m_clip.top, m_clip.Width(), m_clip.Height()));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(m_textPixels);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(QColor::fromRgb(ToQRgb(Store(m_text))));
    const QRect bounds = p.fontMetrics().boundingRect(s);
    QPoint origin(at.x, at.y);
    if (align & TextCenter)
        origin -= QPoint(bounds.width() / 2, bounds.height() / 2);
    const QRect box(origin, QSize(bounds.width(), p.fontMetrics().height()));
    if (!m_transparentText)
        p.fillRect(box, QColor::fromRgb(ToQRgb(Store(m_back))));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
}

bool CQImageDrawPort::IsPlain(COLORREF colour) const
{
    return m_uniform && !m_clipped && !m_monochrome &&
        (m_uniformColour & kRgbBits) == (ToQRgb(Store(colour)) & kRgbBits);
}

bool CQImageDrawPort::UniformPixel(QRgb& pixel) const
{
    if (!m_uniform)
        return false;
    pixel = m_uniformColour;
    return true;
}

uchar* CQImageDrawPort::HandOutToRefill(QRgb pixel)
{
    uchar* const bits = Bits();
    m_uniform = true;
    m_uniformColour = pixel;
    return bits;
}

COLORREF CQImageDrawPort::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return FromQRgb(reinterpret_cast<const QRgb*>(m_image.constBits() + static_cast<qsizetype>(y) * m_stride)[x]);
}

void CQImageDrawPort::Fill(COLORREF color)
{
    m_uniformColour = ToQRgb(Store(color));
    FillPixels(reinterpret_cast<QRgb*>(Bits()), static_cast<size_t>(m_stride / 4) * static_cast<size_t>(Height()),
               m_uniformColour);
    m_uniform = true;
}

std::unique_ptr<CDrawPort> CQImageDrawPort::CreateSurface(int width, int height, bool monochrome)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    auto s = std::make_unique<CQImageDrawPort>(width, height, monochrome ? kWhite : 0, monochrome);
    if (s->m_image.isNull())
        return nullptr;
    return s;
}

bool CQImageDrawPort::Blit(const CRect& target, CDrawPort& source, CPoint sourceOrigin, BlitMode mode,
                           COLORREF transparent)
{
    auto* src = dynamic_cast<CQImageDrawPort*>(&source);
    if (!src)
        return false;
    const CRect t = Normalised(target);
    const COLORREF key = transparent & kWhite;
    const long long width = Width(), height = Height(), srcWidth = src->Width(), srcHeight = src->Height();
    // The columns every row may change: the target on this surface, within the clip, with a
    // source pixel behind it.
    long long x0 = std::max<long long>(0, t.left), x1 = std::min<long long>(t.right, width);
    long long y0 = std::max<long long>(0, t.top), y1 = std::min<long long>(t.bottom, height);
    if (m_clipped) {
        x0 = std::max<long long>(x0, m_clip.left);
        x1 = std::min<long long>(x1, m_clip.right);
        y0 = std::max<long long>(y0, m_clip.top);
        y1 = std::min<long long>(y1, m_clip.bottom);
    }
    const long long dx = static_cast<long long>(sourceOrigin.x) - t.left;
    x0 = std::max(x0, -dx);
    x1 = std::min(x1, srcWidth - dx);
    const bool converts = src->m_monochrome != m_monochrome;
    // A whole picture onto a plain one that it covers: where the mode keeps the target's colour,
    // that colour is what the source holds there too, so the result is the source itself.
    const bool wholeSource = src != this && src->Width() == width && src->Height() == height && t.left == 0 &&
        t.top == 0 && t.right >= width && t.bottom >= height && sourceOrigin.x == 0 && sourceOrigin.y == 0 && x0 == 0 &&
        y0 == 0 && x1 == width && y1 == height;
    if (wholeSource && m_uniform && !converts && !m_monochrome) {
        const QRgb plain = m_uniformColour & kRgbBits;
        const bool same = mode == BlitMode::Copy ||
            (mode == BlitMode::Transparent && (ToQRgb(key) & kRgbBits) == plain) ||
            (mode == BlitMode::Or && plain == 0);
        if (same) {
            m_image = src->m_image;
            m_bits = nullptr;
            m_uniform = src->m_uniform;
            m_uniformColour = src->m_uniformColour;
            return true;
        }
    }
    if (x0 >= x1 || y0 >= y1)
        return true;
    // The source rows that lie behind the target's.
    y0 = std::max(y0, t.top - static_cast<long long>(sourceOrigin.y));
    y1 = std::min(y1, srcHeight + t.top - sourceOrigin.y);
    if (y0 >= y1)
        return true;
    m_uniform = false;
    // Both pictures' rows are found from their first pixel: this one detached once (first, as the
    // source may be this picture), not at every row.
    uchar* const bits = Bits();
    const uchar* const srcBits = src->m_image.constBits();
    const qsizetype srcStride = src->m_stride;
    auto sourceRow = [&](long long ty) {
        return reinterpret_cast<const QRgb*>(srcBits + (sourceOrigin.y + (ty - t.top)) * srcStride) + dx;
    };
    // Each pixel of a row goes through put(from, to); the modes' loops are made apart.
    auto rows = [&](auto&& put) {
        for (long long ty = y0; ty < y1; ++ty) {
            const QRgb* from = sourceRow(ty);
            QRgb* to = Row(bits, static_cast<int>(ty));
            for (long long tx = x0; tx < x1; ++tx)
                put(from[tx], to[tx]);
        }
    };
    if (!converts && !m_monochrome) {
        const QRgb keyRgb = ToQRgb(key) & kRgbBits;
        switch (mode) {
        case BlitMode::Copy:
            // The stored pixels are the colours already (opaque): a plain copy.
            rows([](QRgb from, QRgb& to) { to = from | kOpaque; });
            return true;
        case BlitMode::Transparent:
            rows([keyRgb](QRgb from, QRgb& to) {
                if ((from & kRgbBits) != keyRgb)
                    to = from | kOpaque;
            });
            return true;
        case BlitMode::Or:
            rows([](QRgb from, QRgb& to) { to = (from | to) | kOpaque; });
            return true;
        default:
            break;
        }
    }
    if (src->m_monochrome && !m_monochrome && mode != BlitMode::AndNot) {
        // A mask onto colours (a cached flash): white takes the back colour, black the text's.
        const QRgb white = ToQRgb(m_back) | kOpaque, black = ToQRgb(m_text) | kOpaque;
        const QRgb keyRgb = ToQRgb(key) & kRgbBits;
        auto colour = [white, black](QRgb from) { return (from & kRgbBits) == kRgbBits ? white : black; };
        switch (mode) {
        case BlitMode::And:
            rows([&](QRgb from, QRgb& to) { to = (colour(from) & to) | kOpaque; });
            break;
        case BlitMode::Or:
            rows([&](QRgb from, QRgb& to) { to = colour(from) | to; });
            break;
        case BlitMode::Transparent:
            rows([&](QRgb from, QRgb& to) {
                if ((from & kRgbBits) != keyRgb)
                    to = colour(from);
            });
            break;
        default:
            rows([&](QRgb from, QRgb& to) { to = colour(from); });
            break;
        }
        return true;
    }
    for (long long ty = y0; ty < y1; ++ty) {
        const QRgb* from = sourceRow(ty);
        QRgb* to = Row(bits, static_cast<int>(ty));
        for (long long tx = x0; tx < x1; ++tx) {
            const COLORREF raw = FromQRgb(from[tx]);
            COLORREF s = raw;
            if (src->m_monochrome && !m_monochrome)
                s = raw == kWhite ? m_back : m_text;
            else if (!src->m_monochrome && m_monochrome)
                s = raw == src->m_back ? kWhite : 0;
            const COLORREF d = FromQRgb(to[tx]);
            COLORREF out = s;
            switch (mode) {
            case BlitMode::And:
                out = s & d;
                break;
            case BlitMode::Or:
                out = s | d;
                break;
            case BlitMode::AndNot:
                out = d & ~s & kWhite;
                break;
            case BlitMode::Transparent:
                if (raw == key)
                    continue;
                break;
            case BlitMode::Copy:
                break;
            }
            to[tx] = ToQRgb(Store(out));
        }
    }
    return true;
}
