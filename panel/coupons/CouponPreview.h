// The preview of the Coupon Setup window: a viewport of its own over the coupon design, zoomed and
// scrolled without touching the board view. The view rectangle is in database units, y up.
#pragma once

#include <vector>

#include "core/TRct.h"

class CLayerTable;

// One scroll bar as the view shows it; min == max == 0 hides it.
struct SPreviewScrollBar {
    int min = 0, max = 0, page = 0, pos = 0;
    bool Hidden() const { return min == 0 && max == 0; }
};

enum PreviewScroll : int { kScrollLineBack, kScrollLineForward, kScrollPageBack, kScrollPageForward, kScrollToStart,
                           kScrollToEnd, kScrollThumb };

class CCouponPreview {
public:
    explicit CCouponPreview(CLayerTable& design) : m_design(design) {}

    // The design's extents (every layer but the work layer) with a 5 % margin; an empty design
    // gives one inch square from the origin; never smaller than the minimum window size.
    void ComputeExtents();
    // ComputeExtents, then the view shows all of it.
    void FitAll();
    // Zoom in: both side pairs shrink by 10 % of the larger side unless that leaves a side below
    // the minimum window size; false when neither could. Then the design point at (px, py) in a
    // client area of cw x ch pixels becomes the centre.
    bool ZoomIn(int px, int py, int cw, int ch);
    // Zoom out by 10 % of the larger side on every side (no limit), then the same centring.
    void ZoomOut(int px, int py, int cw, int ch);
    // Horizontal (vertical false) scrolling; thumbPos for kScrollThumb (the bar's position).
    void Scroll(bool horizontal, int action, int thumbPos = 0);

    // The design point at a client pixel for a client area of cw x ch, with the view fitted in
    // it keeping the aspect (the same mapping the paint uses).
    TPt<int> ClientToDesign(int px, int py, int cw, int ch) const;

    const TRct<int>& View() const { return m_view; }
    void SetView(const TRct<int>& view);
    const TRct<int>& Extents() const { return m_extents; }
    SPreviewScrollBar HorizontalBar() const { return m_hbar; }
    SPreviewScrollBar VerticalBar() const { return m_vbar; }
    CLayerTable& Design() const { return m_design; }

    // The view's smallest window side in database units (the view's zoom limit; the Qt preview
    // sets it from the display settings).
    int minWindowSize = 100;

    // Every visible layer of the design in ascending order except `top`, then the visible layers
    // of `top` in its order (each once).
    std::vector<int> PaintOrder(const std::vector<int>& top) const;

    // Called after every change of the view (the Qt preview repaints).
    void (*onChanged)(void* context) = nullptr;
    void* onChangedContext = nullptr;

private:
    void UpdateScrollBars();
    void KeepInside(bool left, bool right, bool bottom, bool top);
    void Centre(const TPt<int>& p);
    void Changed();

    CLayerTable& m_design;
    TRct<int> m_view{0, 0, 0, 0};
    TRct<int> m_extents{0, 0, 0, 0};
    SPreviewScrollBar m_hbar, m_vbar;
};
