// The symbols that show how the router moves along a drawn mill path: plunge and retract markers,
// direction arrows, the up path between strokes and tab markers. Only marked vertices (those of
// segments the view drew) are decorated.
#include <cmath>
#include <vector>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ViewCoords.h"
#include "core/Viewport.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillPathDetail.h"

using namespace millpath;

namespace {

// Paints the movement symbols of a mill path over its drawn cut. DrawDecorations is the entry: it
// takes the settings gathered by ReadMillDecorOptions, tells drawing from erasing, and runs
// markers, arrows, up path and tabs in that order, so later symbols lie over earlier ones. Path
// geometry is worked out in database units and turned into pixels for the drawing calls. The
// port's pen and brush are shared state: an arrow head is painted with whatever its caller set
// last.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

CPoint Screen(const tagVIEWCOORDS& view, const TPt<int>& p, bool mirrorX)
{
    int sx = 0, sy = 0;
    DbToScreen(view, p.x, p.y, sx, sy, true, mirrorX);
    return CPoint(sx, sy);
}

// The pen and brush stay set in the port until the next call. DrawArrowHead depends on that and
// sets none itself, so its callers have to come through here first.
void Use(CDrawPort& dc, COLORREF pen, COLORREF brush)
{
    dc.SetPen(DrawPen{pen, 1, false});
    dc.SetBrush(DrawBrush{brush, BrushSolid, HatchCross});
}

// The unit direction from a to b; false when they coincide.
bool Direction(const TPt<int>& a, const TPt<int>& b, double& ux, double& uy)
{
    // Subtracting in double keeps points at opposite ends of the int range from overflowing.
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0))
        return false;
    ux = dx / len;
    uy = dy / len;
    return true;
}

// A negative d steps backwards. The point is d away just when (ux, uy) has length one, as
// Direction delivers it; the result is rounded to whole units.
TPt<int> Along(const TPt<int>& p, double ux, double uy, double d)
{
    return RoundPoint(TPt<double>(p.x + ux * d, p.y + uy * d));
}

}  // namespace

// The mirrorX and blackFill options are not filled in here, so a caller that needs them has to set
// them on the result.
tagMILLDECOR ReadMillDecorOptions()
{
    tagMILLDECOR o;
    const tagDESIGNENV& env = GetDesignEnv();
    o.plungeRetract = Options().display.Int("Mill View Plunge Retract") != 0;
    o.size1X = Options().display.Int("Mill Plunge Retract Size 1X") != 0;
    o.plungeColor = ColorFromIndex(env.DisplayNC.PlungeColor);
    o.retractColor = ColorFromIndex(env.DisplayNC.RetractColor);
    o.arrows = env.DisplayNC.Arrows != 0;
    o.upPath = env.DisplayNC.UpPathView != 0;
    o.tabsExpanded = env.DisplayNC.Tabs != 0;
    return o;
}

void CMillPath::DrawDecorations(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, COLORREF colour,
                                COLORREF background, const tagMILLDECOR& options) const
{
    // A path drawn in the background colour is being erased. In that case the plunge and retract
    // markers are painted over and the other symbols are left alone.
    const bool erasing = colour == background;
    if (options.plungeRetract)
        DrawPlungeRetractMarkers(dc, view, toolSize, erasing, background, options);
    if (erasing)
        return;
    if (options.arrows)
        DrawDirectionArrows(dc, view, toolSize, colour, options);
    if (options.upPath)
        DrawUpPath(dc, view, toolSize, options);
    DrawTabMarkers(dc, view, toolSize, options);
}

void CMillPath::DrawPlungeRetractMarkers(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, bool erase,
                                         COLORREF background, const tagMILLDECOR& options) const
{
    // The marker is as wide as the tool with size1X, otherwise one and a half times as wide: a
    // tool of 1000 gives a radius of 500 or 750.
    const int dbRadius = options.size1X ? toolSize / 2 : static_cast<int>(std::lround(0.75 * toolSize));
    const int r = DbToPixels(view, dbRadius);
    enum { Plunge, Retract, Both };
    auto marker = [&](const TPt<int>& at, int kind) {
        const CPoint c = Screen(view, at, options.mirrorX);
        const int x = c.x, y = c.y;
        COLORREF colour = kind == Retract ? options.retractColor : options.plungeColor;
        if (erase)
            colour = background;
        // With blackFill the disc is black inside and the outline alone carries the marker colour.
        // When erasing, the fill has to be the background too, or a black disc would remain.
        Use(dc, colour, (options.blackFill && !erase) ? kBlack : colour);
        dc.Ellipse(CRect(x - r, y - r, x + r, y + r));
        // The background disc has already covered the arrow inside, so there is nothing more to
        // erase.
        if (erase)
            return;
        Use(dc, kBlack, kBlack);
        if (kind == Both) {
            // An arrow with two heads, in pixels about the centre. For r = 20 the tips lie 16
            // above and below, the heads reach 10 to either side and the shaft 2. Below r = 10 the
            // integer division makes the shaft a bare line.
            const CPoint pts[10] = {{x, y + 8 * r / 10},     {x - r / 2, y + r / 5},  {x - r / 10, y + r / 5},
                                    {x - r / 10, y - r / 5}, {x - r / 2, y - r / 5},  {x, y - 8 * r / 10},
                                    {x + r / 2, y - r / 5},  {x + r / 10, y - r / 5}, {x + r / 10, y + r / 5},
                                    {x + r / 2, y + r / 5}};
            dc.Polygon(pts, 10);
            return;
        }
        // The sign flips one outline for both kinds: for r = 20 the plunge tip lies at y + 14 and
        // the retract tip at y - 14.
        const int s = kind == Plunge ? 1 : -1;
        const CPoint pts[7] = {{x, y + s * (7 * r / 10)},          {x + r / 2, y - s * (r / 5)},
                               {x + r / 10, y - s * (r / 5)},      {x + r / 10, y - s * (7 * r / 10)},
                               {x - r / 10, y - s * (7 * r / 10)}, {x - r / 10, y - s * (r / 5)},
                               {x - r / 2, y - s * (r / 5)}};
        dc.Polygon(pts, 7);
    };
    for (const auto& v : m_vtx) {
        if (!v->mark)
            continue;
        if (v->IsPlunge())
            marker(v->pt, Plunge);
        else if (v->IsEnd())
            marker(v->pt, Retract);
    }
    // When the path ends where it first plunged, the two markers fall on one spot. This runs after
    // the loop so that the combined symbol, in the plunge colour, covers both.
    const CMPVtx* first = GetFirstPlunge();
    const CMPVtx* last = GetLastVertex();
    if (first && first->mark && last && last->IsEnd() && last->pt == first->pt)
        marker(last->pt, Both);
}

// The head is size long and half as wide, with its point on tip; tail gives the direction alone.
// Nothing is drawn for a size of zero or less, or when both points coincide.
void CMillPath::DrawArrowHead(CDrawPort& dc, const tagVIEWCOORDS& view, const TPt<int>& tail, const TPt<int>& tip,
                              int size, bool doubled, bool mirrorX) const
{
    double ux = 0, uy = 0;
    if (size <= 0 || !Direction(tail, tip, ux, uy))
        return;
    for (int head = 0; head < (doubled ? 2 : 1); ++head) {
        // A second head starts where the first one ends. For size 100 the points lie at 0 and 100
        // behind the tip and the bases at 100 and 200.
        const TPt<int> p = Along(tip, ux, uy, -static_cast<double>(size) * head);
        const TPt<int> b = Along(p, ux, uy, -static_cast<double>(size));
        const double q = size / 4.0;
        const TPt<int> n1 = RoundPoint(TPt<double>(b.x - uy * q, b.y + ux * q));
        const TPt<int> n2 = RoundPoint(TPt<double>(b.x + uy * q, b.y - ux * q));
        const CPoint pts[3] = {Screen(view, p, mirrorX), Screen(view, n1, mirrorX), Screen(view, n2, mirrorX)};
        dc.Polygon(pts, 3);
    }
}

// Spreads arrows over a move by halving it until a piece is short enough for one arrow in its
// middle. The vertex from supplies the kind, centre and direction for all pieces, while a and b
// are the ends of the current piece. A line of 5000 with size 100 is split at the limit of 2000
// into 2500 and then 1250, which gives four arrows.
void CMillPath::DrawArrowsOn(CDrawPort& dc, const tagVIEWCOORDS& view, const CMPVtx& from, const TPt<int>& a,
                             const TPt<int>& b, int size, bool doubled, bool mirrorX) const
{
    if (size <= 0)
        return;
    if (from.IsArc()) {
        const TPt<int> c = from.GetCentre();
        const bool cw = from.IsClockwise();
        const TPt<int> m = ArcMidPoint(a, c, b, cw);
        // For arcs the limit is tested against half the piece, so an arc piece may be twice as
        // long as a straight one before it is split.
        const int half = ArcLength(a, c, m, cw);
        // Halving ends where a piece has no pixel left to halve.
        if (half < 20LL * size || DbToPixels(view, half) <= 1) {
            // The tail is put on the tangent at m, behind the travel. With the centre at (0,0), m
            // at (0,100) and a clockwise arc, v is (0,-100) and the tail (-100,100), so the arrow
            // points to +x.
            const TPt<int> v = c - m;
            const TPt<int> turned = cw ? TPt<int>(v.y, -v.x) : TPt<int>(-v.y, v.x);
            DrawArrowHead(dc, view, AddSat(m, turned), m, size, doubled, mirrorX);
            return;
        }
        DrawArrowsOn(dc, view, from, a, m, size, doubled, mirrorX);
        DrawArrowsOn(dc, view, from, m, b, size, doubled, mirrorX);
        return;
    }
    const int len = MpDistance(a, b);
    if (len < 20LL * size || DbToPixels(view, len) <= 1) {
        double ux = 0, uy = 0;
        if (!Direction(a, b, ux, uy))
            return;
        const TPt<int> m = MidPoint(a, b);
        // Moving the tip forward by half a size centres a single head on the middle of the piece.
        DrawArrowHead(dc, view, a, Along(m, ux, uy, size / 2.0), size, doubled, mirrorX);
        return;
    }
    const TPt<int> m = MidPoint(a, b);
    DrawArrowsOn(dc, view, from, a, m, size, doubled, mirrorX);
    DrawArrowsOn(dc, view, from, m, b, size, doubled, mirrorX);
}

void CMillPath::DrawDirectionArrows(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, COLORREF colour,
                                    const tagMILLDECOR& options) const
{
    // At two pixels of tool width or less the arrows would be unreadable, so the centre lines
    // drawn below are dropped with them.
    if (DbToPixels(view, toolSize) <= 2)
        return;
    struct Seg {
        const CMPVtx* from;
        const CMPVtx* to;
    };
    std::vector<Seg> segs;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t))
        segs.push_back({f, t});
    // Counts pairs of segments with the same kind, start and end, as a path cut in two passes has.
    // All segments are compared, including the unmarked ones that are not drawn below.
    long long d = 0;
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t j = i + 1; j < segs.size(); ++j)
            if (segs[i].from->IsArc() == segs[j].from->IsArc() && segs[i].from->pt == segs[j].from->pt &&
                segs[i].to->pt == segs[j].to->pt)
                ++d;
    const long long c = static_cast<long long>(segs.size()) - d;
    // Four segments cut twice give 8 segments, d = 4 and c = 4; the ratio 1.0 reaches 0.4 and the
    // arrows get two heads.
    const bool doubled = c != 0 && static_cast<double>(d) / static_cast<double>(c) >= 0.4;
    const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    // Pure yellow averages 170 and would miss the brightness limit, so it is named separately;
    // white ink on it would hardly show.
    const bool light = (red + green + blue) / 3.0 > 199.0 || colour == 0x00FFFF;
    const COLORREF ink = light ? kBlack : kWhite;
    Use(dc, ink, ink);
    const long long tool = toolSize;
    for (const Seg& s : segs) {
        if (!s.from->mark)
            continue;
        int size = 0;
        if (s.from->IsArc()) {
            const TPt<int> centre = s.from->GetCentre();
            const bool cw = s.from->IsClockwise();
            // The arc again, as a polyline turning counter-clockwise in steps of 5 degrees.
            const TPt<int> start = cw ? s.to->pt : s.from->pt;
            const TPt<int> end = cw ? s.from->pt : s.to->pt;
            const int sweep = ArcSweepAngle(start, centre, end, false);
            std::vector<CPoint> pts{Screen(view, start, options.mirrorX)};
            // Angles are in thousandths of a degree. A sweep of 12000 gives the start, 5 and 10
            // degrees, and then the exact end, which is added after the loop.
            for (int a = 5000; a < sweep; a += 5000)
                pts.push_back(Screen(view, RotatePointAbout(start, centre, a), options.mirrorX));
            pts.push_back(Screen(view, end, options.mirrorX));
            dc.Polyline(pts.data(), static_cast<int>(pts.size()));
            const long long len = s.from->GetSegmentLength(s.to->pt);
            // Short arcs get smaller arrows. For a tool of 1000, lengths of 3500, 2500, 1500 and
            // 600 give sizes 1000, 750, 330 and 170; at 500 or less the size stays 0 and no arrow
            // is drawn.
            if (3 * tool < len)
                size = toolSize;
            else if (2 * tool < len)
                size = static_cast<int>(std::lround(0.75 * toolSize));
            else if (tool < len)
                size = static_cast<int>(std::lround(0.33 * toolSize));
            else if (tool < 2 * len)
                size = static_cast<int>(std::lround(0.17 * toolSize));
        } else {
            dc.Line(Screen(view, s.from->pt, options.mirrorX), Screen(view, s.to->pt, options.mirrorX));
            const long long len = s.from->GetSegmentLength(s.to->pt);
            // For a tool of 1000 a line of 2000 gets size 1000, one of 1500 gets 500, and one of
            // 500 gets none because the arrow must be shorter than the line.
            long long arrow = tool;
            if (std::llround(1.5 * toolSize) >= len)
                arrow /= 2;
            size = arrow < len ? static_cast<int>(arrow) : 0;
        }
        DrawArrowsOn(dc, view, *s.from, s.from->pt, s.to->pt, size, doubled, options.mirrorX);
    }
}

void CMillPath::DrawUpPath(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, const tagMILLDECOR& options) const
{
    Use(dc, kWhite, kWhite);
    const CMPVtx* previousEnd = nullptr;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        // Inside a stroke the previous segment does not finish in an end vertex, so a line appears
        // just at the gap from one stroke's retract to the start of the next.
        if (previousEnd && previousEnd->IsEnd() && previousEnd->mark && f->mark) {
            dc.Line(Screen(view, previousEnd->pt, options.mirrorX), Screen(view, f->pt, options.mirrorX));
            DrawArrowHead(dc, view, previousEnd->pt, f->pt, toolSize, false, options.mirrorX);
        }
        previousEnd = t;
    }
}

void CMillPath::DrawTabMarkers(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize,
                               const tagMILLDECOR& options) const
{
    // Expanded tabs need no symbol. The vertex mark is not consulted below, so tabs on unmarked
    // parts get their symbol as well.
    if (options.tabsExpanded)
        return;
    const int r = DbToPixels(view, toolSize / 2);
    for (const auto& v : m_vtx) {
        if (!v->IsTab())
            continue;
        const CPoint c = Screen(view, v->pt, options.mirrorX);
        Use(dc, kWhite, kBlack);
        dc.Ellipse(CRect(c.x - r, c.y - r, c.x + r, c.y + r));
        // The two lines form a T inside the circle, its bar at y - r / 2.
        dc.Line(CPoint(c.x, c.y + r / 2), CPoint(c.x, c.y - r / 2));
        dc.Line(CPoint(c.x - r / 2, c.y - r / 2), CPoint(c.x + r / 2, c.y - r / 2));
    }
}
