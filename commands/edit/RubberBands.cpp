#include "commands/edit/RubberBands.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "appsvc/ViewCoords.h"
#include "core/Session.h"
#include "core/Viewport.h"

namespace {

std::vector<std::pair<RubberBandDrawer, void*>>& Stack()
{
    static CSessionValue<std::vector<std::pair<RubberBandDrawer, void*>>> stack(SessionTier::Commands,
                                                                               "edit.rubberBands");
    return *stack;
}

void XorRectangle(CDrawPort& port, const CRect& r)
{
    const int rop = port.SetRop(RopXorPen);
    const CPoint corners[5] = {CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom),
                               CPoint(r.left, r.bottom), CPoint(r.left, r.top)};
    port.Polyline(corners, 5);
    port.SetRop(rop);
}

}  // namespace

void PushRubberBand(RubberBandDrawer drawer, void* data)
{
    if (drawer)
        Stack().emplace_back(drawer, data);
}

void PopRubberBand()
{
    if (!Stack().empty())
        Stack().pop_back();
}

int RubberBandCount() { return static_cast<int>(Stack().size()); }

void DrawRubberBands(CDrawPort* port, int x, int y, int mode)
{
    // A copy: a drawer may end its command and pop itself.
    const auto drawers = Stack();
    for (const auto& [drawer, data] : drawers)
        drawer(port, x, y, mode, data);
}

void DrawRubberBox(CDrawPort* port, int x, int y, tagRUBBERBOX& box, int mode, const tagVIEWCOORDS* view)
{
    if (mode == kRubberToPixels) {
        if (box.extents.IsEmpty() || !view)
            return;
        int sx = 0, sy = 0;
        DbToScreen(*view, box.extents.x1, box.extents.y1, sx, sy, true, false);
        box.minPx = CPoint(sx, sy);
        DbToScreen(*view, box.extents.x2, box.extents.y2, sx, sy, true, false);
        box.maxPx = CPoint(sx, sy);
        DbToScreen(*view, box.anchor.x, box.anchor.y, sx, sy, true, false);
        box.anchorPx = CPoint(sx, sy);
        return;
    }
    if (mode == kRubberErase) {
        if (box.shown && port)
            XorRectangle(*port, box.screen);
        box.shown = false;
        return;
    }
    if (mode != kRubberFollow || box.extents.IsEmpty())
        return;
    const int dx = x - box.anchorPx.x, dy = y - box.anchorPx.y;
    CRect r;
    r.left = std::min(box.minPx.x, box.maxPx.x) + dx;
    r.right = std::max(box.minPx.x, box.maxPx.x) + dx;
    r.top = std::min(box.minPx.y, box.maxPx.y) + dy;
    r.bottom = std::max(box.minPx.y, box.maxPx.y) + dy;
    if (box.shown && r.left == box.screen.left && r.top == box.screen.top && r.right == box.screen.right &&
        r.bottom == box.screen.bottom)
        return;
    if (box.shown && port)
        XorRectangle(*port, box.screen);
    box.screen = r;
    box.shown = port != nullptr;
    if (port)
        XorRectangle(*port, r);
}

void XorPixelLine(CDrawPort& port, CPoint a, CPoint b)
{
    const int rop = port.SetRop(RopXorPen);
    port.Line(a, b);
    port.SetRop(rop);
}

void DrawRubberLine(CDrawPort* port, int x, int y, tagRUBBERLINE& line, int mode, const tagVIEWCOORDS* view)
{
    if (mode == kRubberToPixels) {
        line.shown = false;
        return;
    }
    if (mode == kRubberErase) {
        if (line.shown && port)
            XorPixelLine(*port, line.shownA, line.shownB);
        line.shown = false;
        return;
    }
    if (mode != kRubberFollow)
        return;
    if (line.shown && port)
        XorPixelLine(*port, line.shownA, line.shownB);
    line.shown = false;
    if (!port || !view)
        return;
    int sx = 0, sy = 0;
    DbToScreen(*view, line.base.x, line.base.y, sx, sy, true, false);
    line.shownA = CPoint(sx, sy);
    line.shownB = CPoint(x, y);
    XorPixelLine(*port, line.shownA, line.shownB);
    line.shown = true;
}
