/*
 * Maps between world units and window pixels, keeps the current transform with its saved copies,
 * and supplies the drawing port's shared fallbacks. The mapping scales by units per pixel from the
 * visible rectangle's minimum corner and flips y using the window height, so these must be set
 * before coordinates are converted. It does not apply the current transform, which is kept
 * separately.
 */
#include "core/Viewport.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace {

// Truncation toward zero, saturating at the int range.
int Trunc(double v)
{
    // NaN is the one value unequal to itself. It and out-of-range values are handled before the
    // cast, which is undefined for them.
    if (!(v == v))
        return 0;
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

CDrawPort::~CDrawPort() = default;

CPoint CDrawPort::TextSize(std::string_view text) const
{
    constexpr int kCharWidth = 8, kLineHeight = 15;
    // The cap keeps the width at 32768 or less, so the multiplication cannot overflow however long
    // the text is.
    const size_t n = std::min<size_t>(text.size(), 4096);
    return CPoint(static_cast<int>(n) * kCharWidth, kLineHeight);
}

bool CDrawPort::FillWithHoles(const CRect& box, const std::vector<CPoint>& outline,
                              const std::vector<std::vector<CPoint>>& holes, COLORREF colour, bool orOnto)
{
    std::unique_ptr<CDrawPort> mask = CreateSurface(box.Width(), box.Height(), true);
    if (!mask)
        return false;
    auto drawInto = [&](const std::vector<CPoint>& points, COLORREF c) {
        if (points.empty())
            return;
        mask->SetPen(DrawPen{c, 1, false});
        mask->SetBrush(DrawBrush{c, BrushSolid, HatchCross});
        mask->Polygon(points.data(), static_cast<int>(points.size()));
    };
    mask->SetRop(RopCopyPen);
    // Outline first, holes after: with copy drawing, each hole replaces the black beneath it with
    // white.
    drawInto(outline, 0);
    for (const std::vector<CPoint>& hole : holes)
        drawInto(hole, 0xFFFFFF);
    // Cut the shape out, then paint it: black takes the text colour, white the back colour.
    const COLORREF oldText = GetTextColor(), oldBack = GetBackColor();
    // The And step clears the target under the black shape and keeps it under white; the Or step
    // then adds the colour there. Without the And, colour 0x00FF00 over 0x0000FF gives 0x00FFFF.
    if (!orOnto) {
        SetTextColor(0);
        SetBackColor(0xFFFFFF);
        Blit(box, *mask, CPoint(0, 0), BlitMode::And);
    }
    SetTextColor(colour);
    SetBackColor(0);
    Blit(box, *mask, CPoint(0, 0), BlitMode::Or);
    SetTextColor(oldText);
    SetBackColor(oldBack);
    return true;
}

COLORREF ApplyRop(int rop, COLORREF pen, COLORREF dest)
{
    if (rop < RopBlack || rop > RopWhite)
        rop = RopCopyPen;
    // rop - 1 is a truth table over (pen bit, destination bit), applied to every bit.
    const unsigned table = static_cast<unsigned>(rop - 1);
    COLORREF out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const unsigned p = (pen >> bit) & 1u;
        const unsigned d = (dest >> bit) & 1u;
        // The pen bit selects the upper or lower pair of table entries and the destination bit
        // picks within it. RopXorPen is 7, so the table is binary 0110 and the result is 1 just
        // where the two bits differ.
        out |= static_cast<COLORREF>((table >> (p * 2 + d)) & 1u) << bit;
    }
    return out;
}

CViewport::CViewport() = default;

CViewport::~CViewport() = default;

const char* CViewport::GetClassName() const { return "CViewport"; }

std::size_t CViewport::SizeOf() const { return sizeof(CViewport); }

bool CViewport::SetUnitsPerPixel(double upp)
{
    // The negated test also catches NaN. The mapping divides by this value, so a refused one
    // leaves the previous scale in force.
    if (!(upp > 0) || !std::isfinite(upp)) {
        TRELIS_LOG_ERROR();
        return false;
    }
    m_unitsPerPixel = upp;
    return true;
}

bool CViewport::SetIndexedColor(int i, COLORREF c)
{
    if (i < 0) {
        TRELIS_LOG_ERROR();
        return false;
    }
    m_colors[i % INDEXED_COLORS] = c;
    return true;
}

COLORREF CViewport::GetIndexedColor(int i) const
{
    if (i < 0) {
        TRELIS_LOG_ERROR();
        return m_colors[0];
    }
    return m_colors[i % INDEXED_COLORS];
}

int CViewport::ScreenX(int x) const { return Trunc(((double)x - m_visible.x1) / m_unitsPerPixel); }

// Truncation follows the flip: with height 600, 10 units per pixel and a visible minimum of 0, y =
// 105 gives 589.5 and so 589.
int CViewport::ScreenY(int y) const { return Trunc(m_height - ((double)y - m_visible.y1) / m_unitsPerPixel); }

int CViewport::Screen(int length) const { return Trunc(length / m_unitsPerPixel); }

CRect CViewport::Screen(const TPt<int>& a, const TPt<int>& b) const
{
    return CRect(ScreenX(a.x), ScreenY(a.y), ScreenX(b.x), ScreenY(b.y));
}

CRect CViewport::Screen(int x1, int y1, int x2, int y2) const
{
    return CRect(ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2));
}

CRect CViewport::Screen(const TRct<int>& r) const
{
    // The larger world y becomes the top, since screen y runs the other way.
    return CRect(ScreenX(r.x1), ScreenY(r.y2), ScreenX(r.x2), ScreenY(r.y1));
}

CRect CViewport::Screen(const TLine<int>& l) const
{
    return CRect(ScreenX(l.p2.x), ScreenY(l.p2.y), ScreenX(l.p1.x), ScreenY(l.p1.y));
}

int CViewport::WorldX(int px) const { return Trunc(px * m_unitsPerPixel + m_visible.x1); }

int CViewport::WorldY(int py) const { return Trunc(((double)m_height - py) * m_unitsPerPixel + m_visible.y1); }

int CViewport::World(int length) const { return Trunc(length * m_unitsPerPixel); }

TRct<int> CViewport::World(const CRect& r) const
{
    TRct<int> w(WorldX(r.left), WorldY(r.bottom), WorldX(r.right), WorldY(r.top));
    w.Normalize();
    return w;
}

bool CViewport::PushTransform()
{
    if (m_stackDepth < 0 || m_stackDepth >= TRANSFORM_STACK) {
        TRELIS_LOG_ERROR();
        return false;
    }
    // The current transform stays in force after saving, so later additions build on it.
    m_stack[m_stackDepth++] = m_transform;
    return true;
}

bool CViewport::PopTransform()
{
    if (m_stackDepth <= 0 || m_stackDepth > TRANSFORM_STACK) {
        TRELIS_LOG_ERROR();
        return false;
    }
    m_transform = m_stack[--m_stackDepth];
    return true;
}

void CViewport::AddTransform(const CTransform& t)
{
    // Transform rewrites its argument, so a copy is composed and t stays untouched. A current move
    // of (100, 0) and a t with origin (10, 0) give origin (110, 0).
    CTransform c(t);
    m_transform.Transform(c);
    m_transform = c;
    // Counts additions over the object's life; PopTransform does not lower it.
    ++m_addedTransforms;
}
