/*
 * Keeps a set of line segments following the cursor by recording the pairs of screen points last
 * drawn and drawing those again with the XOR pen before asking the callback for new ones.
 */
#include "commands/edit/RubberSegments.h"

#include <cstddef>

#include "commands/edit/RubberBands.h"
#include "commands/edit/RubberPen.h"
#include "core/Viewport.h"

namespace {

void XorSegments(CDrawPort* port, const std::vector<CPoint>& s)
{
    if (!port)
        return;
    // Points are taken two at a time, and an odd one left at the end is ignored.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        port->Line(s[i], s[i + 1]);
}

}  // namespace

void DrawRubberSegments(CDrawPort* port, int x, int y, int mode, tagRUBBERSEGMENTS& band,
                        const RubberSegmentsAt& segmentsAt)
{
    CRubberPen pen(port);
    if ((mode & kRubberErase) && !band.drawn.empty()) {
        XorSegments(port, band.drawn);
        band.drawn.clear();
        band.last = CPoint(-1, -1);
    }
    if (mode & kRubberToPixels)
        if (const tagVIEWCOORDS* view = RubberBandView()) {
            band.view = *view;
            band.haveView = true;
        }
    if (!(mode & kRubberFollow) || !band.haveView)
        return;
    if (!band.drawn.empty() && band.last.x == x && band.last.y == y)
        return;
    // The old segments must go before the callback's result replaces the list, which is the only
    // record of them.
    XorSegments(port, band.drawn);
    int dx = 0, dy = 0;
    ScreenToDb(band.view, x, y, dx, dy, true, false);
    band.drawn = segmentsAt(band.view, TPt<int>(dx, dy));
    band.last = CPoint(x, y);
    XorSegments(port, band.drawn);
    if (!port)
        band.drawn.clear();
}
