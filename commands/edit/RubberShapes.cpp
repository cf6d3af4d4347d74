// The drawers of tangent arcs, number boxes and polylines.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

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

// Drawn a second time with the same rectangle and number, the box vanishes. The number must
// therefore not change while a box is shown.
void NumberBox(CDrawPort& port, const CRect& r, int number)
{
    OutlineRect(port, r);
    port.Text(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), std::to_string(number), TextCenter);
}

// The arc of a polyline's corners: the circle around the centre through the previous point, from
// it to the next point, turning as the corner says.
void CornerArc(CDrawPort& port, CPoint from, CPoint centre, CPoint to, bool cw)
{
    // The radius comes from the previous point alone. The arc ends at the angle of the next point,
    // and meets that point only if it is equally far from the centre.
    const int r = static_cast<int>(std::lround(std::hypot(from.x - centre.x, from.y - centre.y)));
    if (r <= 0)
        return;
    const int s = ScreenAngle(centre.x, centre.y, from.x, from.y);
    const int e = ScreenAngle(centre.x, centre.y, to.x, to.y);
    int ccw = ((e - s) % 3600 + 3600) % 3600;
    // Equal angles mean a full circle, not an empty arc: 3600 counter-clockwise, and clockwise 0,
    // which the call below turns into -3600. Otherwise, from 0 to 900, the sweep is 900
    // counter-clockwise or -2700 clockwise.
    if (ccw == 0)
        ccw = 3600;
    // Clockwise in the design is clockwise on the screen too: screen y is mirrored in the angles.
    const int sweep = cw ? ccw - 3600 : ccw;
    DrawScreenArc(port, CPoint(centre.x - r, centre.y - r), r, s, sweep == 0 ? -3600 : sweep);
}

// Arc centres count like other corners, so this is not the outline's true bound. An empty list
// returns the inverted start values, which still compare equal to themselves.
CRect CornerExtents(const std::vector<CPolyCrn>& corners)
{
    CRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (const CPolyCrn& c : corners) {
        r.left = std::min(r.left, c.Loc().x);
        r.top = std::min(r.top, c.Loc().y);
        r.right = std::max(r.right, c.Loc().x);
        r.bottom = std::max(r.bottom, c.Loc().y);
    }
    return r;
}

}  // namespace

// Shows the arc that starts at the first point in the direction from the third point to the first
// and ends at the cursor. The recorded square and angles are enough to erase it, whatever the
// points have become.
void DrawRubberTangentArc(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    auto draw = [&](const CRect& square, int start, int sweep) {
        if (port)
            DrawScreenArc(*port, CPoint(square.left, square.top), (square.right - square.left) / 2, start, sweep);
    };
    if ((mode & kRubberErase) && b.drawn) {
        draw(b.drawnRect, b.startAngle, b.sweep);
        b.drawn = 0;
    }
    if (mode & kRubberToPixels) {
        b.thirdPx = ToScreen(b.third);
        b.firstPx = ToScreen(b.first);
    }
    if (!(mode & kRubberFollow))
        return;
    // The centre lies on the normal of the direction at the first point, as far from the cursor.
    const double ax = b.firstPx.x, ay = b.firstPx.y;
    const double dx = ax - b.thirdPx.x, dy = ay - b.thirdPx.y;
    const double nx = -dy, ny = dx;
    const double cx = x - ax, cy = y - ay;
    // This is zero when the cursor lies on the tangent line itself, where no finite circle fits,
    // and the division below depends on it not being zero.
    const double along = nx * cx + ny * cy;
    if (std::fabs(along) < 1e-9 || (dx == 0 && dy == 0))
        return;  // the arc shown stays
    // Equal distance to the first point and the cursor fixes t. With third (0,0), first (10,0) and
    // the cursor at (20,10), the normal is (0,10), along is 100 and t is 200 / 200 = 1, so the
    // centre is (10,10) and the radius 10.
    const double t = (cx * cx + cy * cy) / (2 * along);
    const double ox = ax + t * nx, oy = ay + t * ny;
    const double r = std::hypot(ax - ox, ay - oy);
    if (r > kMaxArcRadius || r < 0.5)
        return;
    const int radius = static_cast<int>(std::lround(r));
    const int start = ScreenAngle(ox, oy, ax, ay), end = ScreenAngle(ox, oy, x, y);
    const int ccw = ((end - start) % 3600 + 3600) % 3600;
    // Counter-clockwise (angles growing) the arc leaves along (-sin, -cos) on the screen.
    const double a = start * kPi / 1800.0;
    // The sign tells whether the counter-clockwise tangent agrees with the incoming direction. In
    // the example above start is 900 and end 0, so ccw is 2700; the tangent points backwards, and
    // the sweep becomes -900, a clockwise quarter circle.
    const bool leavesCcw = (-std::sin(a)) * dx + (-std::cos(a)) * dy > 0;
    const int sweep = leavesCcw ? ccw : ccw - 3600;
    const int ox0 = static_cast<int>(std::lround(ox)), oy0 = static_cast<int>(std::lround(oy));
    const CRect square(ox0 - radius, oy0 - radius, ox0 + radius, oy0 + radius);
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

void DrawRubberNumberBox(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    if ((mode & kRubberErase) && b.drawn) {
        if (port)
            NumberBox(*port, b.drawnRect, b.second.x);
        b.drawn = 0;
    }
    if (!(mode & kRubberFollow))
        return;
    if (b.drawn && x == b.last.x && y == b.last.y)
        return;
    // A negative last coordinate means no cursor position has been taken yet, so the box first
    // appears where newRect puts it. After that it moves by the cursor's steps: from (100,50) to
    // (104,47) it shifts by 4 and -3.
    const int dx = b.last.x < 0 ? 0 : x - b.last.x, dy = b.last.y < 0 ? 0 : y - b.last.y;
    CRect next = b.newRect;
    next.left += dx;
    next.right += dx;
    next.top += dy;
    next.bottom += dy;
    if (b.drawn && port)
        NumberBox(*port, b.drawnRect, b.second.x);
    b.newRect = b.drawnRect = next;
    b.last = CPoint(x, y);
    b.drawn = port ? 1 : 0;
    if (port)
        NumberBox(*port, next, b.second.x);
}

// The cursor is ignored, and a redraw happens only when the corner list has changed. Corners are
// converted at each drawing, so an erase cancels the old lines only while the view is the one they
// were drawn with.
void DrawRubberPolyline(CDrawPort* port, int, int, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    auto draw = [&](const std::vector<CPolyCrn>& corners) {
        if (!port || corners.empty())
            return;
        CPoint previous = ToScreen(corners.front().Loc());
        for (size_t i = 1; i < corners.size(); ++i) {
            const CPolyCrn& c = corners[i];
            // An arc corner holds the centre, and the corner after it is the arc's end, so two
            // entries are used up. An arc corner at the end of the list has no end point and is
            // joined by a straight line.
            if (c.IsArc() && i + 1 < corners.size()) {
                const CPoint to = ToScreen(corners[i + 1].Loc());
                CornerArc(*port, previous, ToScreen(c.Loc()), to, c.IsCW());
                previous = to;
                ++i;
                continue;
            }
            const CPoint at = ToScreen(c.Loc());
            port->Line(previous, at);
            previous = at;
        }
    };
    if ((mode & kRubberErase) && b.drawn) {
        draw(b.drawnCorners);
        b.drawn = 0;
    }
    if (!(mode & kRubberFollow) || !b.corners)
        return;
    const CRect extents = CornerExtents(*b.corners);
    if (b.drawn && SameRect(extents, b.drawnRect) && b.drawnCorners == *b.corners)
        return;
    if (b.drawn)
        draw(b.drawnCorners);
    // A copy is kept because the caller's list can change between calls, and the erase needs the
    // corners that were really drawn.
    b.drawnCorners = *b.corners;
    b.drawnRect = extents;
    b.drawn = port ? 1 : 0;
    draw(*b.corners);
}
