/*
 * Borrows the view's global drawing state to paint layers into a picture of its own. Both public
 * window functions and the preview end up in DrawInWindow, which saves the state, points it at the
 * picture, draws, and puts it back. The state is shared, so nothing else may draw through it in
 * between.
 */
#include "view/PreviewDraw.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/Viewport.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewWindow.h"

namespace {

bool DrawInWindow(const std::vector<CLayer*>& layers, CDrawPort& dc, const TRct<int>& window, COLORREF background,
                  bool frame, COLORREF frameColour)
{
    tagPRINTSTATE& p = PrintState();
    // A copy by value, taken before the first change, so that one assignment at the end restores
    // the whole record.
    const tagVIEWSTATE saved = ViewStateRecord();
    CDrawPort* const oldTarget = p.target;
    const bool wasOffscreen = p.offscreen;
    tagVIEWSTATE& v = ViewStateRecord();
    v.current = 0;  // no view tab takes the preview's window
    p.target = &dc;
    p.offscreen = true;
    SetClientRect(CRect(0, 0, dc.Width(), dc.Height()));
    SetViewWindowRect(window);
    // The scale is recomputed only for a window with a width; a zero or reversed width keeps the
    // scale already in the record.
    if (window.x2 > window.x1)
        NewScale();
    SetDrawLimits();
    ResetPenCache();
    dc.SetPen(DrawPen{});
    DrawBrush fill;
    fill.color = background;
    dc.SetBrush(fill);
    dc.Rectangle(CRect(0, 0, dc.Width(), dc.Height()));
    bool drawn = false;
    // Null entries are skipped. The background is filled even when all of them are null, and only
    // the result then tells that no layer was drawn.
    for (CLayer* layer : layers)
        if (layer) {
            tagDRAWLAYERARGS args;
            args.abortable = false;
            args.useBitmaps = false;
            DrawLayer(layer, dc, args);
            drawn = true;
        }
    // Drawn last so that the layers cannot cover it, and hollow so that it does not cover them.
    if (frame) {
        DrawPen pen;
        pen.color = frameColour;
        dc.SetPen(pen);
        DrawBrush hollow;
        hollow.style = BrushHollow;
        dc.SetBrush(hollow);
        dc.Rectangle(CRect(0, 0, dc.Width(), dc.Height()));
    }
    ResetPenCache();
    ViewStateRecord() = saved;
    p.target = oldTarget;
    p.offscreen = wasOffscreen;
    return drawn;
}

}  // namespace

bool DrawLayerInWindow(CLayer* layer, CDrawPort& dc, const TRct<int>& window, COLORREF background, bool frame,
                       COLORREF frameColour)
{
    return DrawInWindow({layer}, dc, window, background, frame, frameColour);
}

bool DrawLayersInWindow(const std::vector<CLayer*>& layers, CDrawPort& dc, const TRct<int>& window,
                        COLORREF background)
{
    return DrawInWindow(layers, dc, window, background, false, 0);
}

bool DrawLayerPreview(CLayer* layer, CDrawPort& dc, const TRct<int>& extents)
{
    // Widths are taken in 64 bits because the distance between two int coordinates can exceed int.
    // Extents from 0 to 1000 grow by 50 on each side to -50 and 1050; below a width of 20 the
    // integer division adds nothing.
    const long long w = std::max<long long>(1, static_cast<long long>(extents.x2) - extents.x1);
    const long long h = std::max<long long>(1, static_cast<long long>(extents.y2) - extents.y1);
    const auto clamp = [](long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); };
    return DrawLayerInWindow(layer, dc,
                             TRct<int>(clamp(extents.x1 - w / 20), clamp(extents.y1 - h / 20),
                                       clamp(extents.x2 + w / 20), clamp(extents.y2 + h / 20)),
                             0, false, 0);
}
