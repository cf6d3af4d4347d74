// The drawers of lines that project or carry a mark, of arcs and of moving polygons.
#include <algorithm>
#include <cmath>
#include <vector>

#include "appsvc/ViewCoords.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/RubberPen.h"
#include "core/Viewport.h"

namespace {

using rubber::kMaxArcRadius;
using rubber::kPi;
using rubber::OutlineRect;
using rubber::SameRect;
using rubber::ScreenAngle;
using rubber::ToScreen;

constexpr int kArcStep = 50;  // tenths of a degree per chord

bool Same(CPoint a, CPoint b) { return a.x == b.x && a.y == b.y; }

// Both lengths come from half the square's height, so the arrow scales with the mark. A square 20
// high gives h = 10, a = 7 and a half-width of 3; one 10 high gives a = 3, whose half is below 2,
// and no arrow is drawn.
void ArrowMark(CDrawPort& port, const CRect& square)
{
    const int h = (square.bottom - square.top) / 2;
    const int a = static_cast<int>(std::lround(h * 2.0 / 3.0));
    if (a / 2 < 2)
        return;
    const CPoint c((square.left + square.right) / 2, (square.top + square.bottom) / 2);
    const CPoint pts[5] = {c, CPoint(c.x + a / 2, c.y), CPoint(c.x, c.y - a), CPoint(c.x - a / 2, c.y), c};
    port.Polyline(pts, 5);
    port.Line(c, CPoint(c.x, c.y + a));
}

void MarkCircle(CDrawPort& port, const CRect& square)
{
    port.Ellipse(CRect(square.left, square.top, square.right + 1, square.bottom + 1));
    ArrowMark(port, square);
}

}  // namespace

// Angles are in tenths of a degree. Because the sine is subtracted from cy, a positive sweep runs
// counter-clockwise on the screen. The same arguments yield the same chords, which the drawers
// rely on to erase an arc by drawing it again.
void DrawScreenArc(CDrawPort& port, CPoint topLeft, int radius, int start, int sweep)
{
    const double cx = topLeft.x + radius, cy = topLeft.y + radius;
    auto at = [&](double tenths) {
        const double r = tenths * kPi / 1800.0;
        return CPoint(static_cast<int>(std::lround(cx + radius * std::cos(r))),
                      static_cast<int>(std::lround(cy - radius * std::sin(r))));
    };
    // An arc too short to leave its first pixel draws nothing. A full circle also ends where it
    // starts, so sweeps of 3600 or more are exempt from this test.
    const CPoint from = at(start), to = at(start + sweep);
    if (std::abs(sweep) < 3600 && Same(from, to))
        return;
    // A sweep of 900 gives 18 chords and a full circle 72; anything under 100 is a single chord.
    // Each point is computed from i / steps, so the last one lands on the end angle even when the
    // sweep is no multiple of the step.
    const int steps = std::max(1, std::abs(sweep) / kArcStep);
    std::vector<CPoint> pts;
    pts.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i)
        pts.push_back(at(start + static_cast<double>(sweep) * i / steps));
    port.Polyline(pts.data(), static_cast<int>(pts.size()));
}

// Finds the circle through three points from the equations of equal distance to its centre. It
// returns false, with the output arguments untouched, when the points lie on one line, when two of
// them coincide, or when the radius is too large.
bool ScreenArcThroughPoints(CPoint a, CPoint b, CPoint c, CPoint& topLeft, int& radius, int& start, int& sweep)
{
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::fabs(d) < 1e-9)
        return false;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    const double r = std::hypot(ax - ux, ay - uy);
    // The limit is tested before rounding. The centre is no further than r from the first point,
    // so the conversions to int below stay in range.
    if (r > kMaxArcRadius)
        return false;
    radius = static_cast<int>(std::lround(r));
    topLeft = CPoint(static_cast<int>(std::lround(ux)) - radius, static_cast<int>(std::lround(uy)) - radius);
    const int s = ScreenAngle(ux, uy, ax, ay), m = ScreenAngle(ux, uy, bx, by), e = ScreenAngle(ux, uy, cx, cy);
    const int ccw = ((e - s) % 3600 + 3600) % 3600;
    // The middle point decides which way round the arc goes. With s = 0 and e = 1800, a middle at
    // 900 gives a sweep of 1800, while a middle at 2700 lies past the end and gives 1800 - 3600 =
    // -1800.
    const int toMiddle = ((m - s) % 3600 + 3600) % 3600;
    start = s;
    sweep = toMiddle <= ccw ? ccw : ccw - 3600;
    return true;
}

// Shows a line that prolongs the segment from the third point to the first, its far end following
// the cursor. The mode bits are handled in a fixed order: the erase needs the old firstPx, which
// the conversion then replaces.
void DrawRubberExtension(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    if (mode & kRubberErase)
        EraseRubberLine(port, b);
    if (mode & kRubberToPixels)
        b.firstPx = ToScreen(b.first);
    const tagVIEWCOORDS* view = RubberBandView();
    if (!(mode & kRubberFollow) || !view)
        return;
    const CPoint snapped = SnapRubberCursor(CPoint(x, y), b.first, false);
    int dx = 0, dy = 0;
    ScreenToDb(*view, snapped.x, snapped.y, dx, dy, false, false);
    // The cursor projected on the line from the third point through the first.
    double px = dx, py = dy;
    const double ux = b.first.x - b.third.x, uy = b.first.y - b.third.y;
    const double len2 = ux * ux + uy * uy;
    // Here t is 0 at the third point and 1 at the first. With third (0,0), first (10,0) and the
    // cursor at (15,4), t = 150 / 100 = 1.5 and the end is (15,0). When both points coincide there
    // is no direction, and the line runs to the cursor itself.
    if (len2 > 0) {
        const double t = ((dx - b.third.x) * ux + (dy - b.third.y) * uy) / len2;
        px = b.third.x + t * ux;
        py = b.third.y + t * uy;
    }
    // Only beyond the first point: the first lies on the segment from the third to the result.
    const double along = (px - b.third.x) * ux + (py - b.third.y) * uy;
    // In the same example a cursor at (6,4) gives along = 60, short of len2 = 100, so it is not
    // beyond. The 0.1 absorbs floating-point error, and the distance test drops a line of no
    // length.
    const bool beyond = std::hypot(px - b.first.x, py - b.first.y) > 0.1 && (len2 == 0 || along >= len2 - 0.1);
    const CPoint to = ToScreen(TPt<int>(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))));
    if (b.drawn && beyond && Same(to, b.last))
        return;
    if (b.drawn && port)
        port->Line(b.firstPx, b.last);
    // Cleared before the early return, so that a cursor moved back over the segment leaves no line
    // on the screen and none counted as drawn.
    b.drawn = 0;
    if (!beyond)
        return;
    b.last = to;
    b.drawn = port ? 1 : 0;
    if (port)
        port->Line(b.firstPx, to);
}

void DrawRubberLineMark(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    const bool marked = b.radius != 0;
    if ((mode & kRubberErase) && b.drawn) {
        if (port) {
            port->Line(b.firstPx, b.last);
            if (marked)
                MarkCircle(*port, b.drawnRect);
        }
        b.drawn = 0;
        b.last = CPoint(-1, -1);
    }
    if (mode & kRubberToPixels)
        b.firstPx = ToScreen(b.first);
    if (!(mode & kRubberFollow))
        return;
    const CPoint to(x, y);
    CRect mark;
    if (marked) {
        const tagVIEWCOORDS* view = RubberBandView();
        // The circle has three quarters of the band's radius: 100 design units give 75, which are
        // then turned into pixels. Without a view it shrinks to a point.
        const int r = view ? DbToPixels(*view, static_cast<int>(std::lround(b.radius * 0.75))) : 0;
        mark = CRect(b.firstPx.x - r, b.firstPx.y - r, b.firstPx.x + r, b.firstPx.y + r);
    }
    // The mark is compared as well, because a new view can change its size or place while the
    // cursor stays on the same pixel.
    if (b.drawn && Same(to, b.last) && (!marked || SameRect(mark, b.drawnRect)))
        return;
    if (b.drawn && port) {
        port->Line(b.firstPx, b.last);
        if (marked)
            MarkCircle(*port, b.drawnRect);
    }
    b.last = to;
    b.drawnRect = mark;
    b.drawn = port ? 1 : 0;
    if (port) {
        port->Line(b.firstPx, to);
        if (marked)
            MarkCircle(*port, mark);
    }
}

void DrawRubberArc3(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    // The radius is recovered as half the square's width. That is exact, since the square is built
    // below with sides of twice the radius.
    auto draw = [&](const CRect& square, int start, int sweep) {
        if (port)
            DrawScreenArc(*port, CPoint(square.left, square.top), (square.right - square.left) / 2, start, sweep);
    };
    // The erase reads only the recorded square and angles, not the points, so the points can be
    // converted again without affecting it.
    if ((mode & kRubberErase) && b.drawn) {
        draw(b.drawnRect, b.startAngle, b.sweep);
        b.drawn = 0;
    }
    if (mode & kRubberToPixels) {
        b.firstPx = ToScreen(b.first);
        b.secondPx = ToScreen(b.second);
    }
    if (!(mode & kRubberFollow))
        return;
    CPoint topLeft;
    int radius = 0, start = 0, sweep = 0;
    if (!ScreenArcThroughPoints(b.firstPx, b.secondPx, CPoint(x, y), topLeft, radius, start, sweep))
        return;  // the arc shown stays
    const CRect square(topLeft.x, topLeft.y, topLeft.x + 2 * radius, topLeft.y + 2 * radius);
    // The same circle with another sweep is another arc: both are compared.
    if (b.drawn && SameRect(square, b.drawnRect) && start == b.startAngle && sweep == b.sweep)
        return;
    if (b.drawn)
        draw(b.drawnRect, b.startAngle, b.sweep);
    b.newRect = b.drawnRect = square;
    b.startAngle = start;
    b.sweep = sweep;
    b.drawn = port ? 1 : 0;
    draw(square, start, sweep);
}

// The circle and the start angle stay fixed while the cursor changes only the sweep. The draw
// lambda reads newRect at the moment it is called, so the erase has to run before the conversion
// step replaces that square.
void DrawRubberSweepArc(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    auto draw = [&](int sweep) {
        if (port)
            DrawScreenArc(*port, CPoint(b.newRect.left, b.newRect.top), (b.newRect.right - b.newRect.left) / 2,
                          b.startAngle, sweep);
    };
    if ((mode & kRubberErase) && b.drawn) {
        draw(b.sweep);
        b.drawn = 0;
    }
    if (mode & kRubberToPixels) {
        const tagVIEWCOORDS* view = RubberBandView();
        b.firstPx = ToScreen(b.first);
        const int r = view ? DbToPixels(*view, b.radius) : 0;
        b.newRect = CRect(b.firstPx.x - r, b.firstPx.y - r, b.firstPx.x + r, b.firstPx.y + r);
    }
    if (!(mode & kRubberFollow))
        return;
    int sweep = 3600 - ScreenAngle(b.firstPx.x, b.firstPx.y, x, y) - b.startAngle;
    // With a start angle of 0 to 3599 the difference lies between -3598 and 3600, so adding one
    // turn is enough.
    if (sweep < 0)
        sweep += 3600;
    if (b.drawn && sweep == b.sweep)
        return;
    if (b.drawn)
        draw(b.sweep);
    b.sweep = sweep;
    b.drawn = port ? 1 : 0;
    draw(sweep);
}

// The polygon's points are moved in place, and b.last is the cursor position they currently stand
// for. The two must change together, or the next step would shift the polygon by the wrong
// distance.
void DrawRubberMovingPolygon(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    const int n = static_cast<int>(b.pointCount);
    auto draw = [&] {
        if (port && b.points && n > 1)
            port->Polygon(b.points, n);
    };
    if ((mode & kRubberErase) && b.drawn) {
        draw();
        // Unlike the line drawers, this erase keeps b.last, since the points have not moved and
        // the next shift is still measured from there.
        b.drawn = 0;
    }
    if ((mode & kRubberToPixels) && b.reanchor)
        b.reanchor(b);
    if (!(mode & kRubberFollow) || !b.points)
        return;
    if (b.drawn && x == b.last.x && y == b.last.y)
        return;
    if (b.drawn)
        draw();
    // From a last position of (100,50) to a cursor at (103,48), every point moves by (3,-2). The
    // old outline has to be drawn out before this loop, because no copy of the former points is
    // kept.
    const int dx = x - b.last.x, dy = y - b.last.y;
    for (int i = 0; i < n; ++i) {
        b.points[i].x += dx;
        b.points[i].y += dy;
    }
    b.last = CPoint(x, y);
    b.drawn = port ? 1 : 0;
    draw();
}
