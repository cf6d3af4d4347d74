/*
 * Keeps a view rectangle over the coupon design and the design's extents, and derives two scroll
 * bars from the pair. Fitting, zooming, scrolling and setting the view each change the rectangle
 * and end in Changed, which brings the bars up to date before telling the listener. Scrolling is
 * limited by the extents of the last ComputeExtents call, so they must be computed again after the
 * design's contents change. Design y runs up while pixels and the vertical bar run down, so
 * vertical positions are mirrored on the way in and out.
 */
#include "panel/coupons/CouponPreview.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

constexpr int kPreviewEmptySide = 2540000;

// Line and page steps of a scroll over a view side of s.
int PreviewLineStep(int s) { return s < 20 ? s : std::max(1, s / 20); }
// A page keeps one line step of the old view in sight: for a side of 1000 a line is 50 and a page
// 950. Below 20 both steps are the whole side.
int PreviewPageStep(int s) { return s < 20 ? s : s - std::max(1, s / 20); }

}  // namespace

void CCouponPreview::Changed()
{
    // The bars come first so that the listener finds them matching the new view.
    UpdateScrollBars();
    if (onChanged)
        onChanged(onChangedContext);
}

void CCouponPreview::ComputeExtents()
{
    TRct<int> e = TRct<int>::Empty();
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!layer || layer == m_design.GetWorkLayer())
            continue;
        TRct<int> r = layer->GetExtents(true);
        if (!r.IsEmpty())
            e.Union(r);
    }
    if (e.IsEmpty()) {
        e.Set(0, 0, kPreviewEmptySide, kPreviewEmptySide);
    } else {
        // Subtracted in 64 bits because the difference of two int coordinates can overflow int.
        // The margin comes from the smaller side and is the same all round: extents of 1000 x 400
        // get 20 on each side and become 1040 x 440.
        const long long smaller = std::min<long long>(static_cast<long long>(e.x2) - e.x1, static_cast<long long>(e.y2) - e.y1);
        const int m = static_cast<int>(std::llround(static_cast<double>(smaller) * 0.05));
        e.Set(e.x1 - m, e.y1 - m, e.x2 + m, e.y2 + m);
    }
    if (e.Width() < minWindowSize) {
        const int half = (minWindowSize - e.Width()) / 2;
        e.x1 -= half;
        e.x2 += half;
    }
    if (e.Height() < minWindowSize) {
        const int half = (minWindowSize - e.Height()) / 2;
        e.y1 -= half;
        e.y2 += half;
    }
    m_extents = e;
    UpdateScrollBars();
}

void CCouponPreview::FitAll()
{
    ComputeExtents();
    m_view = m_extents;
    Changed();
}

void CCouponPreview::SetView(const TRct<int>& view)
{
    m_view = view;
    Changed();
}

void CCouponPreview::UpdateScrollBars()
{
    const int cx = m_view.x1 + (m_view.x2 - m_view.x1) / 2;
    const int cy = m_view.y1 + (m_view.y2 - m_view.y1) / 2;
    m_hbar = {m_extents.x1, m_extents.x2, m_view.Width(), cx - m_view.Width() / 2};
    // Mirrored so that the position grows downwards: with extents 0 to 1000 and a view from 600 to
    // 800 it is 1000 - 100 - 700 = 200, the gap between the two top edges.
    m_vbar = {m_extents.y1, m_extents.y2, m_view.Height(), m_extents.y2 + m_extents.y1 - m_view.Height() / 2 - cy};
    // A view at least as large as the extents leaves nothing to scroll, so the bar is hidden.
    if (m_hbar.page >= m_extents.Width())
        m_hbar.min = m_hbar.max = 0;
    if (m_vbar.page >= m_extents.Height())
        m_vbar.min = m_vbar.max = 0;
}

void CCouponPreview::KeepInside(bool left, bool right, bool bottom, bool top)
{
    // The size is taken before any edge moves, because the view is shifted here and must not be
    // resized. If the view is larger than the extents and both sides of an axis are asked for, the
    // later test wins: right over left, top over bottom.
    const int w = m_view.Width();
    const int h = m_view.Height();
    if (left && m_view.x1 < m_extents.x1) {
        m_view.x1 = m_extents.x1;
        m_view.x2 = m_view.x1 + w;
    }
    if (right && m_view.x2 > m_extents.x2) {
        m_view.x2 = m_extents.x2;
        m_view.x1 = m_view.x2 - w;
    }
    if (bottom && m_view.y1 < m_extents.y1) {
        m_view.y1 = m_extents.y1;
        m_view.y2 = m_view.y1 + h;
    }
    if (top && m_view.y2 > m_extents.y2) {
        m_view.y2 = m_extents.y2;
        m_view.y1 = m_view.y2 - h;
    }
}

void CCouponPreview::Scroll(bool horizontal, int action, int thumbPos)
{
    const int s = horizontal ? m_view.Width() : m_view.Height();
    int& lo = horizontal ? m_view.x1 : m_view.y1;
    int& hi = horizontal ? m_view.x2 : m_view.y2;
    const int elo = horizontal ? m_extents.x1 : m_extents.y1;
    const int ehi = horizontal ? m_extents.x2 : m_extents.y2;
    // Vertical bars run top down: "back" is up, towards larger y.
    auto move = [&](int by) {
        lo += by;
        hi += by;
    };
    switch (action) {
    case kScrollLineBack:
    case kScrollPageBack: {
        const int step = action == kScrollLineBack ? PreviewLineStep(s) : PreviewPageStep(s);
        move(horizontal ? -step : step);
        // Only the edge being moved towards is limited, so a view already hanging over the
        // opposite edge is not pulled back by this step.
        if (horizontal)
            KeepInside(true, false, false, false);
        else
            KeepInside(false, false, false, true);
        break;
    }
    case kScrollLineForward:
    case kScrollPageForward: {
        const int step = action == kScrollLineForward ? PreviewLineStep(s) : PreviewPageStep(s);
        move(horizontal ? step : -step);
        if (horizontal)
            KeepInside(false, true, false, false);
        else
            KeepInside(false, false, true, false);
        break;
    }
    case kScrollToStart:
        if (horizontal) {
            lo = elo;
            hi = elo + s;
        } else {
            hi = ehi;
            lo = ehi - s;
        }
        break;
    case kScrollToEnd:
        if (horizontal) {
            hi = ehi;
            lo = ehi - s;
        } else {
            lo = elo;
            hi = elo + s;
        }
        break;
    case kScrollThumb:
        if (horizontal) {
            lo = thumbPos;
            hi = thumbPos + s;
            KeepInside(true, true, false, false);
        } else {
            // Undoes the mirroring of the vertical bar: with a range of 0 to 1000 and a view 200
            // high, thumb position 200 puts the top at 800 and the bottom at 600.
            hi = m_vbar.min + m_vbar.max - thumbPos;
            lo = hi - s;
            KeepInside(false, false, true, true);
        }
        break;
    default:
        return;
    }
    Changed();
}

TPt<int> CCouponPreview::ClientToDesign(int px, int py, int cw, int ch) const
{
    // At least one pixel, so a client area of zero size does not divide by zero.
    const double w = std::max(1, cw);
    const double h = std::max(1, ch);
    // The larger ratio lets the whole view fit, with spare room on the other axis. A 1000 x 500
    // view in 200 x 200 pixels has scale 5, so pixel (200, 100) lies 500 right of the centre.
    const double scale = std::max(m_view.Width() / w, m_view.Height() / h);
    const double cx = m_view.x1 + m_view.Width() / 2.0;
    const double cy = m_view.y1 + m_view.Height() / 2.0;
    const double x = cx + (px - w / 2.0) * scale;
    const double y = cy + (h / 2.0 - py) * scale;
    auto clamp = [](double v) { return static_cast<int>(std::clamp(std::llround(v), -(long long)INT_MAX, (long long)INT_MAX)); };
    return TPt<int>(clamp(x), clamp(y));
}

void CCouponPreview::Centre(const TPt<int>& p)
{
    const int cx = m_view.x1 + m_view.Width() / 2;
    const int cy = m_view.y1 + m_view.Height() / 2;
    const int dx = p.x - cx;
    const int dy = p.y - cy;
    m_view.Set(m_view.x1 + dx, m_view.y1 + dy, m_view.x2 + dx, m_view.y2 + dy);
}

bool CCouponPreview::ZoomIn(int px, int py, int cw, int ch)
{
    // Each axis is tested by itself. With a 1000 x 200 view and a minimum of 100, f is 100: the
    // width shrinks to 800, while the height would drop to 0 and so stays 200.
    const int f = std::max(m_view.Width(), m_view.Height()) / 10;
    const bool shrinkX = m_view.Width() - 2 * f >= minWindowSize;
    const bool shrinkY = m_view.Height() - 2 * f >= minWindowSize;
    if (!shrinkX && !shrinkY)
        return false;
    if (shrinkX) {
        m_view.x1 += f;
        m_view.x2 -= f;
    }
    if (shrinkY) {
        m_view.y1 += f;
        m_view.y2 -= f;
    }
    // The pixel is mapped through the view as already shrunk, so the zoom has to come before this
    // call.
    Centre(ClientToDesign(px, py, cw, ch));
    Changed();
    return true;
}

void CCouponPreview::ZoomOut(int px, int py, int cw, int ch)
{
    const int b = std::max(m_view.Width(), m_view.Height()) / 10;
    m_view.Set(m_view.x1 - b, m_view.y1 - b, m_view.x2 + b, m_view.y2 + b);
    Centre(ClientToDesign(px, py, cw, ch));
    Changed();
}

std::vector<int> CCouponPreview::PaintOrder(const std::vector<int>& top) const
{
    std::vector<int> order;
    auto visible = [&](int n) {
        CLayer* layer = m_design.IsValidLayer(n, false) ? m_design.GetLayer(n) : nullptr;
        return layer && layer->Visibility != 0;
    };
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (visible(n) && std::find(top.begin(), top.end(), n) == top.end())
            order.push_back(n);
    // Searching the order built so far drops repeats: with layers 0 to 4 visible and a top of {3,
    // 1, 3} the result is 0, 2, 4, 3, 1.
    for (int n : top)
        if (visible(n) && std::find(order.begin(), order.end(), n) == order.end())
            order.push_back(n);
    return order;
}
