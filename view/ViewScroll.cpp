/*
 * Turns the view window into scroll bar states and scroll requests back into a view window. The
 * getters take the range from GetScrollLimits and place the window in it; HandleViewScroll works
 * from the bar state it is given, so range and page stay fixed during one drag. The getters and
 * the thumb requests must use the same mirroring: vertical positions count from the top while
 * design y grows upward, and backside view flips the horizontal bar. Sums are done in long long
 * and clamped to int at the end, because the difference of two int coordinates can overflow int.
 */
#include "view/ViewScroll.h"

#include <algorithm>
#include <climits>

#include "appsvc/Env.h"
#include "view/DisplaySettings.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

int ClampScroll(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

bool DesignOpen() { return GetDesignEnv().DesignLoaded != 0; }

// Where the window starts along one axis inside the limits [lo, hi]: its own start, pulled back
// inside when it lies beyond either end.
long long ScrollStart(long long a1, long long a2, long long lo, long long hi)
{
    // With limits 0 to 100, a window from 80 to 130 is 50 wide and starts at 50.
    const long long w = a2 - a1;
    long long c = a1;
    if (a1 < lo)
        c = lo;
    else if (a2 > hi)
        c = hi - w;
    // A window wider than the limits ends at hi and so starts below lo: -20 to 130 in limits 0 to
    // 100 gives min(0, -50), that is -50.
    return std::min(c, hi - w);
}

// The range of 9 is smaller than the page of 10, so such a state leaves nothing to scroll.
void ClosedBar(tagSCROLLBARSTATE& bar)
{
    bar.minimum = 1;
    bar.maximum = 10;
    bar.page = 10;
    bar.position = 0;
}

// An empty range stands for a window that already covers the limits; HandleViewScroll refuses such
// a bar.
void NothingToScroll(tagSCROLLBARSTATE& bar)
{
    if (static_cast<long long>(bar.maximum) - bar.minimum <= static_cast<long long>(bar.page))
        bar.minimum = bar.maximum = 0;
}

// The thumb-track preview draws as sticks with overlay; everything comes back afterwards.
class CQuickPreview {
public:
    explicit CQuickPreview(bool on) : m_on(on)
    {
        if (!m_on)
            return;
        tagDESIGNENV& d = GetDesignEnv();
        m_sketch = d.SketchMode;
        m_overlay = d.OverlayMode;
        m_endCap = EndCapSetting();
        d.SketchMode = 1;
        d.OverlayMode = 1;
        SetEndCapSetting(kStickEndCap);
    }
    ~CQuickPreview()
    {
        if (!m_on)
            return;
        tagDESIGNENV& d = GetDesignEnv();
        d.SketchMode = m_sketch;
        d.OverlayMode = m_overlay;
        SetEndCapSetting(m_endCap);
    }
    CQuickPreview(const CQuickPreview&) = delete;
    CQuickPreview& operator=(const CQuickPreview&) = delete;

private:
    bool m_on;
    int m_sketch = 0, m_overlay = 0, m_endCap = 0;
};

}  // namespace

TRct<int> GetScrollLimits()
{
    // CalcLimits leaves its result in the view window, so the window is copied first and put back
    // once the result is read.
    const TRct<int> kept = ViewWindow();
    CalcLimits();
    TRct<int> l = NormalizedRect(ViewWindow());
    SetViewWindowRect(kept);
    SetDrawLimits();
    // Each axis at least the zoom limit wide, about its centre.
    const long long limit = ZoomLimit();
    auto widen = [limit](int& lo, int& hi) {
        const long long size = static_cast<long long>(hi) - lo;
        if (size >= limit)
            return;
        // With a limit of 100, an axis from 40 to 60 has its centre at 50 and becomes 0 to 100.
        // Adding the whole limit to the new low end keeps the full width for an odd limit too.
        const long long c = (static_cast<long long>(lo) + hi) / 2;
        lo = ClampScroll(c - limit / 2);
        hi = ClampScroll(c - limit / 2 + limit);
    };
    widen(l.x1, l.x2);
    widen(l.y1, l.y2);
    return GrowByTwentieth(l);
}

bool GetHorzScrollInfo(tagSCROLLBARSTATE& bar)
{
    if (!DesignOpen()) {
        ClosedBar(bar);
        return false;
    }
    const TRct<int> l = GetScrollLimits();
    const TRct<int>& v = ViewWindow();
    const long long w = static_cast<long long>(v.x2) - v.x1;
    const long long c = ScrollStart(v.x1, v.x2, l.x1, l.x2);
    bar.minimum = l.x1;
    bar.maximum = l.x2;
    bar.page = static_cast<unsigned>(std::clamp<long long>(w, 0, UINT_MAX));
    // The mirror keeps the distance to the other end: in limits 0 to 1000 a window from 100 to 300
    // has position 100, or 0 + 1000 - 200 - 100 = 700 in backside view.
    bar.position = ClampScroll(GetEnvironment().BacksideView ? static_cast<long long>(l.x1) + l.x2 - w - c : c);
    NothingToScroll(bar);
    return true;
}

bool GetVertScrollInfo(tagSCROLLBARSTATE& bar)
{
    if (!DesignOpen()) {
        ClosedBar(bar);
        return false;
    }
    const TRct<int> l = GetScrollLimits();
    const TRct<int>& v = ViewWindow();
    const long long h = static_cast<long long>(v.y2) - v.y1;
    const long long c = ScrollStart(v.y1, v.y2, l.y1, l.y2);
    bar.minimum = l.y1;
    bar.maximum = l.y2;
    bar.page = static_cast<unsigned>(std::clamp<long long>(h, 0, UINT_MAX));
    bar.position = ClampScroll(static_cast<long long>(l.y1) + l.y2 - h - c);
    NothingToScroll(bar);
    return true;
}

void UpdateViewScrollBars()
{
    const ViewWindowId window = CurrentViewWindow();
    if (!window)
        return;
    tagSCROLLBARSTATE bar;
    if (GetHorzScrollInfo(bar))
        ViewHost().SetScrollBar(window, 0, bar);
    if (GetVertScrollInfo(bar))
        ViewHost().SetScrollBar(window, 1, bar);
}

bool HandleViewScroll(ViewWindowId window, const tagSCROLLBARSTATE& bar, int which, int request, int track)
{
    const long long m = bar.minimum, M = bar.maximum;
    const long long p = static_cast<int>(bar.page);
    if (!DesignOpen() || !(p < M - m))
        return false;
    // The view is made current before its window is read, and the previous view is saved before
    // the window moves.
    SetCurrentView(window, true);
    SavePreviousView();
    const bool horizontal = which == 0;
    if (horizontal && GetEnvironment().BacksideView && request >= kScrollLineUp && request <= kScrollPageDown)
        request ^= 1;
    // A line step is a tenth of the page but at least 100 units: a page of 5000 steps by 500.
    const long long s = bar.page < 1010u ? 100 : bar.page / 10;
    const TRct<int> w = ViewWindow();
    long long a1 = horizontal ? w.x1 : w.y1, a2 = horizontal ? w.x2 : w.y2;
    // Moving toward the low end (left, or down for the vertical bar) and the high end.
    auto toLow = [&](long long by) {
        // The window takes the bar's page as its width, and stops at the end of the range without
        // shrinking.
        a1 -= by;
        a2 = a1 + p;
        if (a1 < m) {
            a1 = m;
            a2 = m + p;
        }
    };
    auto toHigh = [&](long long by) {
        a1 += by;
        a2 = a1 + p;
        if (a2 > M) {
            a2 = M;
            a1 = M - p;
        }
    };
    switch (request) {
    case kScrollLineUp:
        horizontal ? toLow(s) : toHigh(s);
        break;
    case kScrollLineDown:
        horizontal ? toHigh(s) : toLow(s);
        break;
    case kScrollPageUp:
        horizontal ? toLow(p) : toHigh(p);
        break;
    case kScrollPageDown:
        horizontal ? toHigh(p) : toLow(p);
        break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
        if (horizontal) {
            a1 = GetEnvironment().BacksideView ? m + M - p - track : track;
            a2 = a1 + p;
        } else {
            // This undoes the position of GetVertScrollInfo: in a range of 0 to 1000 with a page
            // of 200, track 700 gives the window 100 to 300.
            a2 = m + M - track;
            a1 = a2 - p;
        }
        break;
    default:
        return false;
    }
    if (horizontal)
        SetViewWindowRect(TRct<int>(ClampScroll(a1), w.y1, ClampScroll(a2), w.y2));
    else
        SetViewWindowRect(TRct<int>(w.x1, ClampScroll(a1), w.x2, ClampScroll(a2)));
    SetDrawLimits();
    {
        // The preview object must outlive the redraw; its destructor puts sketch, overlay and end
        // cap back at the closing brace. A view already in sketch mode is drawn with its own
        // settings.
        CQuickPreview preview(request == kScrollThumbTrack && !GetDesignEnv().SketchMode);
        // The flag is 1 just for this redraw, so that its paint does not take the keyboard focus;
        // back at 0, later paints take it.
        SetPaintFocusFlag(1);
        RedrawView(true);
    }
    SetPaintFocusFlag(0);
    return true;
}

int PaintFocusFlag() { return ViewSession().input.paintFocus; }

void SetPaintFocusFlag(int value) { ViewSession().input.paintFocus = value; }
