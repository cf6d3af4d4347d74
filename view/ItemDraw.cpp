/*
 * Draws design items into a draw port: their points are placed by offset and transform, clipped in
 * world units, taken to pixels, then stroked or filled. DrawSingleItem picks the target and the
 * colour and fills a tagITEMDRAW; DrawItemKind switches on the item's type and hands it to the
 * segment, arc, polygon, flash, text or mill routines. Strokes end in StrokeToPixel. Pen pairs,
 * stroke sizes, stroke start, stick flag and batch target sit in one stroke record of the view
 * session, so a call depends on what was set before it. Code that leaves another pen or brush on
 * the port has to call ResetPenCache, or the next selection may be skipped.
 */
#include "view/ItemDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/ArcItem.h"
#include "model/Block.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemDrawing.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "view/BlockDraw.h"
#include "view/DisplaySettings.h"
#include "view/FlashDraw.h"
#include "view/NcDraw.h"
#include "view/PassiveMarkers.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"

namespace {

// The one stroke record, shared by the setters and drawing routines here; a nested draw changes it
// under its caller.
tagSTROKESTATE& Stroke() { return ViewSession().stroke; }

// Mirroring both axes is a half turn and keeps the sense of rotation. Only a mirror in a single
// axis makes a clockwise arc counter-clockwise, hence the inequality.
bool Mirrors(const CTransform* t) { return t && t->GetMirrorX() != t->GetMirrorY(); }

bool Sketch() { return GetDesignEnv().SketchMode != 0; }

// The client area moved to the origin, as pixel points are counted from its corner.
CRect ClientRect()
{
    const CRect& c = ViewStateRecord().client;
    return CRect(0, 0, c.right - c.left, c.bottom - c.top);
}

// Left and top are inclusive, right and bottom exclusive. In a client 100 wide, x = -5 with h = 5
// still meets it (0 >= 0), while x = 105 does not (100 < 100 fails).
bool SquareMeetsClient(int x, int y, int h)
{
    const CRect c = ClientRect();
    return x + h >= c.left && x - h < c.right && y + h >= c.top && y - h < c.bottom;
}

}  // namespace

// The offset is added before the transform, so the transform acts on the moved point; the other
// order would place items elsewhere. The sum is made in int and has to fit there.
TPt<int> PlacePoint(const TPt<int>& p, const TPt<int>& offset, const CTransform* t)
{
    TPt<int> q(p.x + offset.x, p.y + offset.y);
    if (t)
        t->Transform(q);
    return q;
}

// Makes the next SelectPenAndBrush write to the port again. The pairs keep their colours and
// styles; only the knowledge of what is selected goes. The cache knows a port by its address
// alone, so a port that others have used needs this too.
void ResetPenCache()
{
    tagSTROKESTATE& s = Stroke();
    s.flash.valid = s.draw.valid = false;
    s.selected = kPairNone;
    s.selectedOn = nullptr;
}

// The pen cache goes with the change, so the first item of the new polarity selects its pen and
// brush afresh.
void SetLayerPolarity(bool clear)
{
    Stroke().clearPolarity = clear;
    ResetPenCache();
}

bool LayerPolarityClear() { return Stroke().clearPolarity; }

// While on, strokes become bare lines whatever their aperture. DrawSingleItem sets the flag from
// the settings for the length of its item and then puts the caller's value back.
void SetStickStrokes(bool on) { Stroke().stick = on; }

bool StickStrokes() { return Stroke().stick; }

// Brings the flash or the draw pair to the wanted look and onto the port. A negative colour or
// brush style keeps the pair's last one, even after ResetPenCache; width and hatch are always
// taken from the arguments.
void SelectPenAndBrush(CDrawPort& dc, int pair, int colour, int brushStyle, int penWidth, int hatch)
{
    tagSTROKESTATE& s = Stroke();
    tagPENPAIR& p = pair == kPairFlash ? s.flash : s.draw;
    tagPENPAIR want = p;
    if (colour >= 0)
        want.pen.color = want.brush.color = ColorFromIndex(colour);
    if (brushStyle >= 0)
        want.brush.style = brushStyle;
    want.pen.width = penWidth;
    want.pen.roundEnds = false;
    want.brush.hatch = hatch;
    const bool changed = !p.valid || !(want.pen == p.pen) || !(want.brush == p.brush);
    if (changed) {  // called for every item: the pair is written only when it changes
        p = want;
        p.valid = true;
    }
    // An unchanged pair still has to be set when the other pair was selected last or when drawing
    // has moved to another port.
    if (changed || s.selected != pair || s.selectedOn != &dc) {
        dc.SetPen(p.pen);
        dc.SetBrush(p.brush);
        s.selected = pair;
        s.selectedOn = &dc;
    }
}

void SetRasterOp(CDrawPort& dc, int rop)
{
    if (dc.GetRop() != rop)
        dc.SetRop(rop);
}

// Sizes for strokes drawn without an aperture; a stroke with one overwrites them. The exact half
// sizes are in fractions of a pixel, and a negative exactHalfHeight means the same as the width.
void SetStrokeAperture(int halfWidth, int halfHeight, int shape, double exactHalfWidth, double exactHalfHeight)
{
    tagSTROKESTATE& s = Stroke();
    s.halfWidth = halfWidth;
    s.halfHeight = halfHeight;
    s.shape = shape;
    s.exactHalfWidth = exactHalfWidth;
    s.exactHalfHeight = exactHalfHeight < 0 ? exactHalfWidth : exactHalfHeight;
}

// StrokeToPixel moves the start on to its own end point, so one call here and a run of StrokeTo
// calls draw a connected line.
void SetStrokeStart(CPoint p) { Stroke().strokeStart = p; }

namespace {

// The rectangle of half sides hw and hh swept from a to b: the hull of its corners at both ends.
std::vector<TPt<double>> SweptRectangle(TPt<double> a, TPt<double> b, double hw, double hh)
{
    std::vector<TPt<double>> c;
    c.reserve(8);
    for (const TPt<double>& e : {a, b})
        for (const double sx : {-hw, hw})
            for (const double sy : {-hh, hh})
                c.emplace_back(e.x + sx, e.y + sy);
    // Sorted by x, then y, the corners go through a monotone chain: one pass left to right for one
    // side of the hull, one back for the other. A sweep from (0,0) to (10,0) with half sides 2 and
    // 1 leaves (-2,-1), (12,-1), (12,1) and (-2,1).
    std::sort(c.begin(), c.end(),
              [](const TPt<double>& p, const TPt<double>& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    // Twice the signed area of the triangle o, p, q. Zero or less means p is no corner of the
    // hull, which also drops collinear points and the duplicates that arise when a equals b.
    auto turn = [](const TPt<double>& o, const TPt<double>& p, const TPt<double>& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    std::vector<TPt<double>> hull(2 * c.size());
    size_t k = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], c[i]) <= 0)
            --k;
        hull[k++] = c[i];
    }
    // The bound keeps the way back from removing points that the first pass settled. The start at
    // the last but one point avoids adding the rightmost corner twice.
    for (size_t i = c.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], c[i]) <= 0)
            --k;
        hull[k++] = c[i];
    }
    // The way back ends on the very first point, so the last entry is a repeat and is cut off.
    hull.resize(k > 0 ? k - 1 : 0);
    return hull;
}

// The stroke from the stroke start to the pixel point; with exact ends (the same points with their
// fractions of a pixel), a round stroke at least a pixel wide goes to a back end that draws it at
// those fractions, so that its edges lie where the stroke's edges lie and not up to a pixel out.
void StrokeToPixel(CDrawPort& dc, CPoint to, const TPt<double>* exactFrom, const TPt<double>* exactTo, CAperture* ap)
{
    tagSTROKESTATE& s = Stroke();
    // The aperture's sizes go into the shared record and stay there for later strokes that bring
    // none. Height counts for rectangles only; other shapes use the width both ways.
    if (ap) {
        s.halfWidth = DbLengthToPixels(ap->GetWidth()) / 2;
        s.shape = ap->GetShapeType();
        s.halfHeight = s.shape == ApShapeRectangle ? DbLengthToPixels(ap->GetHeight() / 2) : s.halfWidth;
        s.exactHalfWidth = ap->GetWidth() * ViewScale() / 2;
        s.exactHalfHeight = s.shape == ApShapeRectangle ? ap->GetHeight() * ViewScale() / 2 : s.exactHalfWidth;
    }
    // The start moves on before the first return, so the next stroke joins here whichever way this
    // one gets drawn.
    const CPoint from = s.strokeStart;
    s.strokeStart = to;
    const int hw = std::max(0, s.halfWidth);
    const int hh = std::max(0, s.halfHeight);
    const bool squared = s.shape == ApShapeSquare || s.shape == ApShapeRectangle;
    // Stick strokes need a bare line and sketches an outline, so neither goes to the exact fill.
    if (exactFrom && exactTo && !s.stick && !squared && !Sketch() && s.exactHalfWidth >= 0.5) {
        // Printed strokes always get their round ends, as the printer's round pen gives them.
        const bool caps =
            s.roundEnds && (PrintState().printing || hw >= (s.capLimit >= 0 ? s.capLimit : EndCapSetting()) / 2);
        // False means that the back end did not take the stroke; the whole-pixel forms below then
        // draw it.
        if (dc.FillStroke(*exactFrom, *exactTo, s.exactHalfWidth, caps))
            return;
    }
    // A square or rectangle aperture swept from end to end, each edge where it lies.
    if (exactFrom && exactTo && !s.stick && squared && !Sketch() && s.exactHalfWidth >= 0.5 &&
        s.exactHalfHeight >= 0.5 &&
        dc.FillPolygonExact(SweptRectangle(*exactFrom, *exactTo, s.exactHalfWidth, s.exactHalfHeight), {}))
        return;
    // Below one pixel of half width a bare line is enough. Equal ends get a single pixel in the
    // pen's colour, so a stroke of no length still leaves a mark. The return also skips the round
    // caps.
    if (s.stick || hw < 1) {
        if (from == to)
            dc.SetPixel(from, dc.GetPen().color);
        else
            dc.Line(from, to);
        return;
    }
    // Only square shapes reach past the end points by themselves; round strokes get that part from
    // the discs drawn at the end.
    const int ex = squared ? hw : 0, ey = squared ? hh : 0;
    const int vh = squared ? hh : hw;  // the stroke's half extent across a horizontal run
    const tagPRINTSTATE& print = PrintState();
    // The printer's round pen would cap the ends; a primitive with plain ends (a square flash's
    // bar) keeps the rectangle it gets on screen.
    if (print.printing && !Sketch() && !squared && s.roundEnds && hw < 50) {
        // The port's own pen is put back after the line, so the cached pair still matches the
        // port. A half width of 3 gives a pen of 7 pixels, the same as the rectangles below.
        DrawPen pen = dc.GetPen();
        const DrawPen old = pen;
        pen.width = 2 * hw + 1;
        pen.roundEnds = true;
        dc.SetPen(pen);
        dc.Line(from, to);
        dc.SetPen(old);
        return;
    }
    // Right and bottom are exclusive, hence the added one: x = 10 with hw = 2 gives 8 to 13, five
    // pixels wide. A stroke whose ends are equal also lands here and becomes one square, or the
    // body between its two caps.
    if (from.x == to.x) {
        const int lo = std::min(from.y, to.y), hi = std::max(from.y, to.y);
        dc.Rectangle(CRect(from.x - hw, lo - ey, from.x + hw + 1, hi + ey + 1));
    } else if (from.y == to.y) {
        const int lo = std::min(from.x, to.x), hi = std::max(from.x, to.x);
        dc.Rectangle(CRect(lo - ex, from.y - vh, hi + ex + 1, from.y + vh + 1));
    } else {
        // With a on the left, the sign of the slope alone decides between the two corner lists
        // below.
        CPoint a = from, b = to;
        if (a.x > b.x)
            std::swap(a, b);
        if (squared) {
            // The aperture's rectangle swept from one end to the other.
            CPoint pts[6];
            // The two end rectangles have eight corners, two of which lie inside the sweep. The
            // other six, listed in order around it, are the outline; the direction of the slope
            // decides which two drop out.
            if (b.y < a.y) {  // rising to the right (rows grow downwards)
                pts[0] = CPoint(a.x - hw, a.y + hh);
                pts[1] = CPoint(a.x - hw, a.y - hh);
                pts[2] = CPoint(b.x - hw, b.y - hh);
                pts[3] = CPoint(b.x + hw, b.y - hh);
                pts[4] = CPoint(b.x + hw, b.y + hh);
                pts[5] = CPoint(a.x + hw, a.y + hh);
            } else {
                pts[0] = CPoint(a.x - hw, a.y - hh);
                pts[1] = CPoint(a.x + hw, a.y - hh);
                pts[2] = CPoint(b.x + hw, b.y - hh);
                pts[3] = CPoint(b.x + hw, b.y + hh);
                pts[4] = CPoint(b.x - hw, b.y + hh);
                pts[5] = CPoint(a.x - hw, a.y + hh);
            }
            dc.Polygon(pts, 6);
        } else {
            const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
            int ox, oy;
            // Within a pixel of 45 degrees both parts of the offset are the same rounded number,
            // so the edges run as steadily as the stroke: a half width of 10 gives 7 across and 7
            // down.
            if (std::abs(std::abs(dx) - std::abs(dy)) <= 1) {
                // The corners at half the width across the stroke: taking the half width itself for
                // thin strokes drew them about 1.8 times too heavy.
                const int o = static_cast<int>(hw * 0.707106 + 0.5);
                // dx is positive here, so dy's sign is enough to find the perpendicular: after the
                // negation a rising stroke gets (o, o) and a falling one (-o, o).
                ox = dy < 0 ? -o : o;
                oy = o;
                ox = -ox;
            } else {
                const double len = std::hypot(dx, dy);
                // The unit normal (-dy, dx) / len stretched to the half width: dx = 30, dy = 40
                // and hw = 10 give ox = -8, oy = 6. The length cannot be zero, since equal x or y
                // was handled above.
                ox = static_cast<int>(std::lround(-dy / len * hw));
                oy = static_cast<int>(std::lround(dx / len * hw));
            }
            CPoint pts[4] = {CPoint(a.x + ox, a.y + oy), CPoint(b.x + ox, b.y + oy), CPoint(b.x - ox, b.y - oy),
                             CPoint(a.x - ox, a.y - oy)};
            dc.Polygon(pts, 4);
        }
    }
    // A capLimit of zero or more takes the place of the end cap setting. The limit is a full width
    // and is halved for the comparison: with 10, caps start at a half width of 5. An end whose
    // square misses the client gets no disc.
    if (!squared && s.roundEnds && hw >= (s.capLimit >= 0 ? s.capLimit : EndCapSetting()) / 2) {
        for (const CPoint& e : {from, to})
            if (SquareMeetsClient(e.x, e.y, hw))
                dc.Ellipse(CRect(e.x - hw, e.y - hw, e.x + hw + 1, e.y + hw + 1));
    }
}

}  // namespace

// Whole-pixel form: without exact ends, the fills at fractions of a pixel are not tried.
void StrokeTo(CDrawPort& dc, int x, int y, CAperture* ap) { StrokeToPixel(dc, CPoint(x, y), nullptr, nullptr, ap); }

// Draws one segment given in world units; false means that it lies wholly outside the draw limits
// and that nothing, the stroke start included, was touched. A negative colour keeps the pen
// already selected, as callers with many segments want. Without an aperture the sizes last put in
// the stroke record apply.
bool DrawSegment(CDrawPort& dc, TPt<int> a, TPt<int> b, CAperture* ap, int colour, bool crossHairs)
{
    TPt<double> da(a.x, a.y), db(b.x, b.y);
    if (!ClipLineToDrawLimits(da, db))
        return false;
    const CPoint pa = WorldToPixel(da.x, da.y), pb = WorldToPixel(db.x, db.y);
    if (colour >= 0)
        SelectPenAndBrush(dc, kPairDraw, colour, Sketch() ? BrushHollow : BrushSolid, 1, HatchCross);
    // The ends are tested as they were before clipping, so a cut at the draw limits does not get a
    // cross hair as if the slot ended there.
    if (crossHairs) {
        if (IsPointInView(a.x, a.y))
            DrawDrillCrosshair(dc, pa.x, pa.y, false);
        if (IsPointInView(b.x, b.y))
            DrawDrillCrosshair(dc, pb.x, pb.y, false);
    }
    // The same clipped ends with their fractions kept. The start has to be set before the call,
    // because StrokeToPixel takes its whole-pixel start from the shared record.
    const TPt<double> ea = WorldToPixelExact(da.x, da.y), eb = WorldToPixelExact(db.x, db.y);
    SetStrokeStart(pa);
    StrokeToPixel(dc, pb, &ea, &eb, ap);
    return true;
}

// The width travels through the stroke record, which the null aperture leaves alone, and it stays
// there afterwards. The exact width goes along so that the edges can be drawn at fractions of a
// pixel.
bool DrawSlotSegment(CDrawPort& dc, TPt<int> a, TPt<int> b, int width, int colour, bool crossHairs)
{
    const int hw = std::max(0, DbLengthToPixels(width) / 2);
    SetStrokeAperture(hw, hw, ApShapeRound, width * ViewScale() / 2);
    return DrawSegment(dc, a, b, nullptr, colour, crossHairs);
}

// The angle of one chord in thousandths of a degree, finer as the arc grows against the view. A
// view 10000 wide and a radius of 1000 give 10 * 200 = 2000, two degrees, before ClampChordStep.
// The division is whole, so a radius larger than the view's width gives 0, as does a radius of
// zero or less. The width is taken in long long, as the difference may exceed int.
int ArcChordStep(int radius)
{
    const TRct<int> w = GetViewRect();
    const long long width = static_cast<long long>(w.x2) - w.x1;
    long long step = radius > 0 ? (width / radius) * 200 : 0;
    step = std::clamp<long long>(step, 0, INT_MAX);
    return ClampChordStep(static_cast<int>(step));
}

// Start and end are returned exactly as given; the points between lie on the circle through the
// start, so the end's own distance from the centre plays no part. Equal start and end mean a full
// circle. From (100,0) to (0,100) about the origin, counter-clockwise in steps of 30000, the
// result is (100,0), (87,50), (50,87), (0,100).
std::vector<TPt<int>> SegmentArcPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                       int step)
{
    std::vector<TPt<int>> pts;
    pts.push_back(start);
    const double sx = static_cast<double>(start.x) - centre.x, sy = static_cast<double>(start.y) - centre.y;
    const double r = std::hypot(sx, sy);
    const double a0 = std::atan2(sy, sx);
    const double a1 = std::atan2(static_cast<double>(end.y) - centre.y, static_cast<double>(end.x) - centre.x);
    double sweep;
    if (start == end) {
        sweep = 2 * std::numbers::pi;
    } else {
        sweep = cw ? a0 - a1 : a1 - a0;
        // atan2 jumps at half a turn, so the difference may come out negative: counter-clockwise
        // from 170 to -170 degrees it is -340, which becomes 20. The sweep ends above zero and at
        // most a full turn; different points in the same direction from the centre give a full
        // turn.
        while (sweep <= 0)
            sweep += 2 * std::numbers::pi;
        while (sweep > 2 * std::numbers::pi)
            sweep -= 2 * std::numbers::pi;
    }
    // A step of zero is raised to one thousandth of a degree, which keeps the division below from
    // dividing by zero.
    const double stepRad = std::max(step, 1) / 1000.0 * std::numbers::pi / 180.0;
    // The small subtraction stops rounding noise from adding a sliver of a chord when the step
    // divides the sweep evenly. The upper bound limits the memory and time one arc can take.
    const int n = std::clamp(static_cast<int>(std::ceil(sweep / stepRad - 1e-9)), 1, 100000);
    const double dir = cw ? -1.0 : 1.0;
    for (int i = 1; i < n; ++i) {
        const double a = a0 + dir * stepRad * i;
        const double x = centre.x + r * std::cos(a), y = centre.y + r * std::sin(a);
        // Clamped before the cast, because turning a double outside the range of int into an int
        // is undefined.
        pts.emplace_back(static_cast<int>(std::clamp(std::round(x), -2147483648.0, 2147483647.0)),
                         static_cast<int>(std::clamp(std::round(y), -2147483648.0, 2147483647.0)));
    }
    pts.push_back(end);
    return pts;
}

// Draws the arc as chords and answers whether one of them met the draw limits. With a lineList
// nothing is drawn and the answer is false: each chord is appended as a pair of world points, so
// three chords add six points and the inner ones appear twice.
bool DrawArcPoints(CDrawPort& dc, int colour, CAperture* ap, const TPt<int>& start, const TPt<int>& centre,
                   const TPt<int>& end, int radius, bool cw, std::vector<TPt<int>>* lineList)
{
    const std::vector<TPt<int>> pts = SegmentArcPoints(start, centre, end, cw, ArcChordStep(radius));
    bool visible = false;
    if (colour >= 0 && !lineList)
        SelectPenAndBrush(dc, kPairDraw, colour, Sketch() ? BrushHollow : BrushSolid, 1, HatchCross);
    for (size_t i = 1; i < pts.size(); ++i) {
        if (lineList) {
            lineList->push_back(pts[i - 1]);
            lineList->push_back(pts[i]);
            continue;
        }
        // The call stands before the || so that it runs for each chord; the other way round,
        // drawing would stop after the first visible one.
        visible = DrawSegment(dc, pts[i - 1], pts[i], ap, -1, false) || visible;
    }
    return visible;
}

// Placing with a single mirror reverses the arc's direction, so cw is flipped in that case. The
// radius is measured on the placed points and therefore includes what the transform does to sizes;
// it only sets the chord step.
bool DrawArcItem(CDrawPort& dc, int colour, CAperture* ap, const TPt<int>& start, const TPt<int>& centre,
                 const TPt<int>& end, bool cw, const TPt<int>& offset, const CTransform* t)
{
    const TPt<int> s = PlacePoint(start, offset, t), c = PlacePoint(centre, offset, t), e = PlacePoint(end, offset, t);
    const int radius = static_cast<int>(
        std::min(2147483647.0, std::hypot(static_cast<double>(s.x) - c.x, static_cast<double>(s.y) - c.y)));
    return DrawArcPoints(dc, colour, ap, s, c, e, radius, cw != Mirrors(t));
}

// Strokes the edges one after another. The stick argument can switch stick strokes on but not off,
// and the old flag is put back so that it does not reach the next item. A negative colour keeps
// the pen that the caller selected.
void DrawPolygonOutline(CDrawPort& dc, const CPolygon& poly, CAperture* ap, int colour, const TPt<int>& offset,
                        const CTransform* t, bool stick)
{
    tagSTROKESTATE& s = Stroke();
    const bool oldStick = s.stick;
    if (stick)
        s.stick = true;
    if (colour >= 0)
        SelectPenAndBrush(dc, kPairDraw, colour, Sketch() ? BrushHollow : BrushSolid, 1, HatchCross);
    for (const tagPOLYEDGE& e : poly.GetEdges()) {
        if (e.arc)
            DrawArcItem(dc, -1, ap, e.start, e.centre, e.end, e.cw, offset, t);
        else
            DrawSegment(dc, PlacePoint(e.start, offset, t), PlacePoint(e.end, offset, t), ap, -1, false);
    }
    s.stick = oldStick;
}

// Each edge adds its end only and the first one its start as well, so the edges are taken to join
// end to end. A closed triangle gives four points, the last equal to the first; a polygon without
// edges gives none.
std::vector<TPt<double>> PolygonPoints(const CPolygon& poly, const TPt<int>& offset, const CTransform* t)
{
    std::vector<TPt<double>> pts;
    pts.reserve(static_cast<size_t>(poly.GetCount()) + 1);
    bool first = true;
    for (const tagPOLYEDGE& e : poly.GetEdges()) {
        const TPt<int> s = PlacePoint(e.start, offset, t), en = PlacePoint(e.end, offset, t);
        if (first) {
            pts.emplace_back(s.x, s.y);
            first = false;
        }
        if (e.arc) {
            const TPt<int> c = PlacePoint(e.centre, offset, t);
            // The sum of both distances serves as the radius, as it only sets the chord step: an
            // offset of (3, 4) gives 7 instead of 5. It is never smaller than the true radius, so
            // the step before its clamp gets no coarser.
            const long long manhattan =
                std::llabs(static_cast<long long>(s.x) - c.x) + std::llabs(static_cast<long long>(s.y) - c.y);
            const int radius = static_cast<int>(std::min<long long>(manhattan, INT_MAX));
            const std::vector<TPt<int>> arc = SegmentArcPoints(s, c, en, e.cw != Mirrors(t), ArcChordStep(radius));
            for (size_t i = 1; i < arc.size(); ++i)
                pts.emplace_back(arc[i].x, arc[i].y);
        } else {
            pts.emplace_back(en.x, en.y);
        }
    }
    return pts;
}

namespace {

// The filled shape in the colour, replacing what lies beneath or, in the flash cache's overlay,
// OR-ed onto it; printed, the voids are painted in the background as the printer has them. False
// (nothing drawn) when the back end draws at whole pixels only.
bool DrawExactPolygon(CDrawPort& dc, const std::vector<TPt<double>>& boundary,
                      const std::vector<std::vector<TPt<double>>>& voids, int colour, int background)
{
    const DrawBrush oldBrush = dc.GetBrush();
    const int oldRop = dc.GetRop();
    const bool printing = PrintState().printing;
    dc.SetBrush(DrawBrush{ColorFromIndex(colour), BrushSolid, HatchCross});
    dc.SetRop(!printing && ViewSession().flashCache.overlay ? RopOrPen : RopCopyPen);
    std::vector<std::vector<TPt<double>>> holes;
    holes.reserve(voids.size());
    for (const auto& v : voids)
        holes.push_back(WorldToPixelsExact(v));
    bool drawn;
    // The first fill decides: if the back end refuses the boundary, the voids are left out too and
    // the caller draws the whole shape another way.
    if (printing) {
        drawn = dc.FillPolygonExact(WorldToPixelsExact(boundary), {});
        if (drawn) {
            dc.SetBrush(DrawBrush{ColorFromIndex(background), BrushSolid, HatchCross});
            for (const auto& h : holes)
                dc.FillPolygonExact(h, {});
        }
    } else {
        drawn = dc.FillPolygonExact(WorldToPixelsExact(boundary), holes);
    }
    dc.SetRop(oldRop);
    dc.SetBrush(oldBrush);
    ResetPenCache();
    return drawn;
}

}  // namespace

// Fills an area and its voids by the first way that works: at fractions of a pixel, when printing
// as polygons painted over one another, otherwise through a pixel mask, and last as a plain
// polygon. For a clear item the two colours change places, so its shape is painted in the
// background.
void DrawFilledPolygon(const CDbPoly& item, CDrawPort& dc, int colour, int background, bool clear,
                       const TRct<int>& cull, const TPt<int>& offset, const CTransform* t)
{
    // Two edges are enough, since two arcs can enclose an area. The check also makes sure that
    // boundary[0] exists below.
    const CPolygon* outline = item.GetOutline();
    if (!outline || outline->GetCount() < 2)
        return;
    if (clear)
        std::swap(colour, background);
    const std::vector<TPt<double>> boundary = PolygonPoints(*outline, offset, t);
    double x1 = boundary[0].x, y1 = boundary[0].y, x2 = x1, y2 = y1;
    for (const TPt<double>& p : boundary) {
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    // The shape's box cut down to the cull rectangle. If nothing remains, or only a line, there is
    // nothing to draw; otherwise this smaller box sets the size of the mask.
    x1 = std::max(x1, static_cast<double>(cull.x1));
    y1 = std::max(y1, static_cast<double>(cull.y1));
    x2 = std::min(x2, static_cast<double>(cull.x2));
    y2 = std::min(y2, static_cast<double>(cull.y2));
    if (x1 >= x2 || y1 >= y2)
        return;
    std::vector<std::vector<TPt<double>>> voids;
    if (const auto* vl = item.GetVoids())
        for (const auto& v : *vl)
            if (v)
                voids.push_back(PolygonPoints(*v, offset, t));
    const DrawBrush solid{ColorFromIndex(colour), BrushSolid, HatchCross};
    // Back ends that draw at fractions of a pixel take the corners where they lie; the netlist's
    // label raster keeps its whole-pixel outlines.
    if (!ViewStateRecord().bitmapNetlist && DrawExactPolygon(dc, boundary, voids, colour, background))
        return;
    if (PrintState().printing) {
        DrawPen pen{solid.color, 1, false};
        dc.SetPen(pen);
        dc.SetBrush(solid);
        DrawWorldPolygon(dc, boundary);
        const DrawBrush back{ColorFromIndex(background), BrushSolid, HatchCross};
        dc.SetPen(DrawPen{back.color, 1, false});
        dc.SetBrush(back);
        for (const auto& v : voids)
            DrawWorldPolygon(dc, v);
        // Pens and brushes were set on the port directly, so the cached pairs no longer describe
        // it.
        ResetPenCache();
        return;
    }
    // A mask of the visible box: the boundary sets it, the voids clear it again; then the
    // shape is cut out of the target and painted in the colour (voids show what lies beneath).
    const CPoint c1 = WorldToPixel(x1, y2), c2 = WorldToPixel(x2, y1);
    // The corners may come out in either order, so the smaller one is taken as left and top. The
    // added one counts both border pixels: 10 to 14 is five wide.
    const int left = std::min(c1.x, c2.x), top = std::min(c1.y, c2.y);
    const int w = std::abs(c2.x - c1.x) + 1, h = std::abs(c2.y - c1.y) + 1;
    // Each point list is clipped to the view and taken to pixels relative to the box.
    // A netlist bitmap clips for itself: a concave outline clipped here would gain edges along the
    // window's border that join its separate parts.
    const bool unclipped = ViewStateRecord().bitmapNetlist;
    auto pixels = [&](const std::vector<TPt<double>>& pts) {
        const std::vector<TPt<double>> clipped = unclipped ? pts : ClipPolygonToView(pts);
        std::vector<CPoint> px;
        px.reserve(clipped.size());
        for (const TPt<double>& p : clipped) {
            const CPoint q = WorldToPixel(std::round(p.x), std::round(p.y));
            px.emplace_back(q.x - left, q.y - top);
        }
        return px;
    };
    bool drawn = false;
    // A larger mask is not tried except for a netlist bitmap; drawn then stays false and the plain
    // polygon below takes over.
    if ((w <= 16384 && h <= 16384) || unclipped) {
        const std::vector<CPoint> outlinePixels = pixels(boundary);
        std::vector<std::vector<CPoint>> holes;
        holes.reserve(voids.size());
        for (const auto& v : voids)
            holes.push_back(pixels(v));
        drawn = dc.FillWithHoles(CRect(left, top, left + w, top + h), outlinePixels, holes, solid.color,
                                 ViewSession().flashCache.overlay);
    }
    if (!drawn) {
        dc.SetPen(DrawPen{solid.color, 1, false});
        dc.SetBrush(solid);
        DrawWorldPolygon(dc, boundary);
        ResetPenCache();
    }
}

// Draws the text centred in the rectangle, in white on a transparent ground, or nothing at all
// (false) if the whole block does not fit. The port's text settings are put back afterwards.
bool DrawStepAreaLabel(CDrawPort& dc, const std::string& text, const CRect& onScreen)
{
    std::vector<std::string> lines;
    // The position may equal the length, so empty text gives one empty line and a line break at
    // the end gives an empty last line.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    int width = 0, lineHeight = 0;
    for (const std::string& line : lines) {
        const CPoint size = dc.TextSize(line);
        width = std::max(width, size.x);
        lineHeight = std::max(lineHeight, size.y);
    }
    // The tallest line sets the height of all of them, which keeps the spacing even.
    const int height = lineHeight * static_cast<int>(lines.size());
    if (!StepAreaLabelFits(width, height, onScreen.right - onScreen.left, onScreen.bottom - onScreen.top))
        return false;
    const COLORREF oldColour = dc.GetTextColor();
    const bool oldTransparent = dc.GetTransparentText();
    dc.SetTextColor(0xFFFFFF);
    dc.SetTransparentText(true);
    const int cx = (onScreen.left + onScreen.right) / 2;
    // Half the block goes above the middle: in a box from 0 to 100, two lines of 12 start at 50 -
    // 12 = 38 and at 50.
    int y = (onScreen.top + onScreen.bottom) / 2 - height / 2;
    for (const std::string& line : lines) {
        dc.Text(CPoint(cx, y), line, TextCenter);
        y += lineHeight;
    }
    dc.SetTextColor(oldColour);
    dc.SetTransparentText(oldTransparent);
    return true;
}

// Labels an item only if steps are shown and annotated, its layer has an owner, its step index has
// a record there and it counts as a step area.
void DrawStepAreaLabelOf(CDrawPort& dc, const CDbItem& item, const CLayer& layer)
{
    const tagDESIGNENV& env = GetDesignEnv();
    if (!env.ViewSteps || !env.AnnotateStepAreas || !layer.GetOwner())
        return;
    const CST_Data* record = FindStepThickness(layer.GetOwner()->stepThicknesses, item.GetStepIndex());
    if (!record || !IsStepArea(item, layer.GetOwner()->stepThicknesses))
        return;
    const TRct<int> box = item.GetExtents();
    const CPoint a = WorldToPixel(TPt<int>(box.x1, box.y1)), b = WorldToPixel(TPt<int>(box.x2, box.y2));
    // Pixel rows run against world y, so the converted corners are sorted before the label's width
    // and height are taken from them.
    const CRect onScreen(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    DrawStepAreaLabel(dc, StepAreaLabelText(record), onScreen);
}

// Collects what stays the same for a whole layer, so that ItemColour can run for each item without
// looking it up again. A null layer gives colour 0 for flashes and draws and is not negative. A
// session background override of zero or more goes before the design's background.
tagLAYERCOLOURS LayerColours(CLayer* layer, int colourOverride, bool useBitmaps, int defaultRop)
{
    const tagDESIGNENV& env = GetDesignEnv();
    tagLAYERCOLOURS c;
    c.layer = layer;
    c.colourOverride = colourOverride;
    c.useBitmaps = useBitmaps;
    c.defaultRop = defaultRop;
    c.composites = env.ViewComposites != 0;
    c.negative = layer && layer->Polarity == 0;
    const int backgroundOverride = ViewSession().layerDraw.backgroundOverride;
    c.background = backgroundOverride >= 0 ? backgroundOverride : env.BkColor;
    c.flash = static_cast<int>(layer ? layer->FlashColor : 0);
    c.draw = static_cast<int>(layer ? layer->DrawColor : 0);
    return c;
}

// Answers the item's colour index and sets clear and rop for the caller. An override goes before
// the layer's, the tool's and the step's colours.
int ItemColour(const CDbItem& item, const tagLAYERCOLOURS& c, bool& clear, int& rop)
{
    const int type = item.GetType();
    clear = false;
    // On a negative layer the item's own polarity is turned round: a clear item there draws dark
    // and a dark one clear. Without composites nothing counts as clear.
    if (c.composites) {
        clear = item.IsClear();
        if (c.negative)
            clear = !clear;
    }
    // A clear item has to replace what lies beneath, so it uses the copy pen whatever the layer's
    // default; merging the background colour in would not erase.
    rop = clear ? RopCopyPen : c.defaultRop;
    int colour;
    if (c.colourOverride >= 0) {
        // A flash keeps the override even when clear; the clear flag tells the caller about its
        // polarity instead.
        colour = (clear && type != ITEM_FLASH) ? c.background : c.colourOverride;
    } else if (clear && !(c.useBitmaps && (type == ITEM_FLASH || (type == ITEM_POLY && item.IsRasterPoly())))) {
        colour = c.background;
    } else {
        colour = type == ITEM_FLASH ? c.flash : c.draw;
    }
    // This comes after the choice above on purpose: without an override, a drill or mill item
    // takes its tool's colour even where the background had been chosen.
    if (c.colourOverride < 0 && item.IsNC())
        colour = ToolColour(&item, c.layer);
    // A step area of a record with its own colours draws in them.
    if (c.colourOverride < 0 && !clear && type == ITEM_POLY && item.GetStepIndex() >= 0 && c.layer &&
        c.layer->GetOwner() && item.IsRasterPoly())
        if (const CST_Data* r = FindStepThickness(c.layer->GetOwner()->stepThicknesses, item.GetStepIndex()))
            colour = GetStepDrawColour(*r, *c.layer, colour);
    return colour;
}

// For a single item; a loop over a layer does better to call LayerColours once and ItemColour for
// each item.
int ItemColourOnLayer(const CDbItem& item, CLayer* layer, int colourOverride, bool useBitmaps, bool& clear, int& rop,
                      int defaultRop)
{
    return ItemColour(item, LayerColours(layer, colourOverride, useBitmaps, defaultRop), clear, rop);
}

namespace {

// A zero-size aperture gives no image: its flashes and strokes draw nothing.
bool ZeroSize(const CAperture* ap) { return ap && ap->GetWidth() == 0 && ap->GetHeight() == 0; }

}  // namespace

// Expects colour, clear flag and raster op already settled in d. The casts rest on GetType alone,
// so a type's value and its class have to stay paired. Types without a case draw nothing.
void DrawItemKind(const CDbItem& item, const tagITEMDRAW& d)
{
    CDrawPort& dc = *d.dc;
    const tagDESIGNENV& env = GetDesignEnv();
    const int hollow = Sketch() ? BrushHollow : BrushSolid;
    switch (item.GetType()) {
    case ITEM_POLY: {
        const auto& poly = static_cast<const CDbPoly&>(item);
        if (poly.IsRaster() && !Sketch()) {
            int background = env.BkColor;
            int colour = d.colour;
            bool clear = d.clear;
            // Compared as colours, since two indexes may hold the same one. Such a polygon is
            // passed on as clear with colour 0; DrawFilledPolygon swaps the pair, so the shape
            // gets the background and voids that are painted get colour 0.
            if (ColorFromIndex(colour) == ColorFromIndex(background) && !clear) {
                colour = 0;
                clear = true;
            }
            DrawFilledPolygon(poly, dc, colour, background, clear, d.cull, d.offset, d.transform);
        } else {
            SelectPenAndBrush(dc, kPairDraw, d.colour, hollow, 1, HatchCross);
            CAperture* ap = poly.GetItemAperture();
            // A raster polygon goes on even with a zero-size aperture, because its outline is
            // drawn with stick strokes that need no width.
            if (ZeroSize(ap) && !poly.IsRaster())
                break;
            if (const CPolygon* o = poly.GetOutline())
                DrawPolygonOutline(dc, *o, ap, -1, d.offset, d.transform, poly.IsRaster());
            if (const auto* vl = poly.GetVoids())
                for (const auto& v : *vl)
                    if (v)
                        DrawPolygonOutline(dc, *v, ap, -1, d.offset, d.transform, poly.IsRaster());
        }
        break;
    }
    case ITEM_FLASH:
    case ITEM_DRILL: {
        CAperture* ap = item.GetType() == ITEM_FLASH ? static_cast<const CDbFlash&>(item).GetItemAperture()
                                                     : ToolDrawingAperture(static_cast<const CDbNC&>(item), d.layer);
        if (!ap || ZeroSize(ap))
            break;
        const TPt<int> at = PlacePoint(item.GetLocation(), d.offset, d.transform);
        // The larger side covers a flash turned by a quarter. The extra unit makes up for the
        // whole division (a side of 5 gives 3), and long long keeps the sums below from
        // overflowing near the ends of the int range.
        const long long half = std::max(ap->GetWidth(), ap->GetHeight()) / 2 + 1;
        if (at.x + half < d.cull.x1 || at.x - half > d.cull.x2 || at.y + half < d.cull.y1 || at.y - half > d.cull.y2)
            break;
        SelectPenAndBrush(dc, kPairFlash, d.colour, hollow, 1, HatchCross);
        Stroke().worldPoint = at;
        const CPoint px = WorldToPixel(at);
        FlashAt(dc, px, at, ap, d.layer, d.clear, d.sketch, d.colour, d.rop, d.useBitmaps ? d.mode : 2, d.transform,
                (item.GetFlags() & 0x100000u) != 0);
        // Resistor marks only over a flash shown in its own colour, never in sketches.
        if (d.layer && IsPassiveType(d.layer->Type) && d.layer->HasPassiveInfo() && !Sketch() &&
            d.colour == static_cast<int>(d.layer->FlashColor) && item.GetType() == ITEM_FLASH)
            DrawPassiveMarkers(dc, *d.layer, item, at);
        break;
    }
    case ITEM_DRAW: {
        const auto& draw = static_cast<const CDbDraw&>(item);
        CAperture* ap = draw.GetItemAperture();
        if (ZeroSize(ap))
            break;
        SelectPenAndBrush(dc, kPairDraw, d.colour, hollow, 1, HatchCross);
        DrawSegment(dc, PlacePoint(draw.GetStart(), d.offset, d.transform),
                    PlacePoint(draw.GetEnd(), d.offset, d.transform), ap, -1, false);
        break;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        CAperture* ap = arc.GetItemAperture();
        if (ZeroSize(ap))
            break;
        SelectPenAndBrush(dc, kPairDraw, d.colour, hollow, 1, HatchCross);
        DrawArcItem(dc, -1, ap, arc.GetStart(), arc.GetCentre(), arc.GetEnd(), arc.IsClockwise(), d.offset,
                    d.transform);
        break;
    }
    case ITEM_TEXT: {
        const auto& text = static_cast<const CDbText&>(item);
        // The text's graphic is made ready when it is first needed; a text that ends up without
        // one draws nothing.
        if (!text.EnsureItemGraphic() || !text.GetGraphic())
            break;
        SelectPenAndBrush(dc, kPairDraw, d.colour, hollow, 1, HatchCross);
        const TPt<int> at = PlacePoint(text.GetLocation(), d.offset, d.transform);
        DrawGraphicDirect(dc, *text.GetGraphic(), at, d.colour, d.clear, d.transform, d.sketch);
        break;
    }
    case ITEM_SLOT: {
        const auto& slot = static_cast<const CDbSlot&>(item);
        // Cross hairs mark only slots narrower on screen than the cross hair itself. Under XOR
        // they are left out, as overlapping marks would cancel pixels of the slot.
        DrawSlotSegment(dc, PlacePoint(slot.GetStart(), d.offset, d.transform),
                        PlacePoint(slot.GetEnd(), d.offset, d.transform), slot.GetToolSize(), d.colour,
                        dc.GetRop() != RopXorPen && DbLengthToPixels(slot.GetToolSize()) < CrossHairWidth());
        break;
    }
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT: {
        const auto& nc = static_cast<const CDbNC&>(item);
        CAperture* ap = ToolDrawingAperture(nc.GetToolSize());
        if (!ap)
            break;
        // The two kinds differ only in where their hits come from; from here on both are drawn as
        // a set of drill hits with one tool.
        std::vector<TPt<int>> hits = item.GetType() == ITEM_DRILLED_CIRCLE
            ? static_cast<const CDbDrilledCircle&>(item).GetHits()
            : static_cast<const CDbDrilledText&>(item).GetHits();
        DrawDrillHits(dc, d.layer, d.cull, d.colour, ap, hits, d.sketch, d.offset, d.transform,
                      (item.GetFlags() & 0x100000u) != 0);
        break;
    }
    case ITEM_MILL_PATH:
        DrawMillPath(dc, static_cast<const CDbMillPath&>(item), d.offset, d.transform, d.colour, true);
        break;
    case ITEM_MILL_CIRCLE:
        DrawMillCircle(dc, static_cast<const CDbMillCirc&>(item), d.offset, d.transform, d.colour);
        break;
    case ITEM_INSTANCE:
        BlockDrawing().DrawBlockLayer(static_cast<const CDbInstance&>(item), dc, -1, d.offset, d.colour, d.transform);
        if (env.DisplayNC.OrderNumbers)
            DrawOrderNumber(dc, item, d.layer, d.colour, d.offset, d.transform);
        break;
    default:
        break;
    }
}

// While a batch is on, DrawSingleItem draws into this port and keeps the pen cache between items
// of one layer, so the port has to outlive the batch. Switching on with a null port leaves the
// batch off. The cleared layer makes the first item that has a layer start with a fresh cache.
void SetBatchTarget(bool on, CDrawPort* dc)
{
    tagSTROKESTATE& s = Stroke();
    s.batch = on && dc;
    s.batchTarget = on ? dc : nullptr;
    s.batchLayer = nullptr;
}

bool ImmediateHighlightDrawing() { return Stroke().immediate; }

// Concerns only drawing straight into the current window; a given target, a batch or a print
// target is used without it.
void SetImmediateHighlightDrawing(bool on) { Stroke().immediate = on; }

// Added to the points of items drawn through DrawSingleItem, and kept until it is set again.
void SetDrawOffset(const TPt<int>& offset) { Stroke().drawOffset = offset; }

TPt<int> GetDrawOffset() { return Stroke().drawOffset; }

// Draws one item outside the layer redraw's own loop. The target is the first of these that
// exists: the caller's port, the batch's, the print or offscreen one, and the current window if
// immediate drawing is on. With none of them the call does nothing. A negative colour means the
// item's own.
void DrawSingleItem(const CDbItem& item, CLayer* layer, int colour, int rop, CDrawPort* target)
{
    tagSTROKESTATE& s = Stroke();
    const tagDESIGNENV& env = GetDesignEnv();
    CDrawPort* dc = target;
    if (!dc && s.batch) {
        dc = s.batchTarget;
        // Inside a batch the cache is forgotten only when the layer changes; resetting it for each
        // item would lose what the batch saves.
        if (s.batchLayer != layer) {
            ResetPenCache();
            s.batchLayer = layer;
        }
    }
    if (!dc && (PrintState().printing || PrintState().offscreen))
        dc = PrintState().target;
    if (!dc && CurrentViewWindow() && s.immediate)
        dc = ViewHost().WindowPort(CurrentViewWindow());
    if (!dc)
        return;
    const bool oldStick = s.stick;
    s.stick = env.SketchMode && env.SketchStick;
    // Outside a batch others may have used the port since the last item, so the cached pair cannot
    // be relied on.
    if (!s.batch)
        ResetPenCache();
    SetRasterOp(*dc, rop);
    tagITEMDRAW d;
    d.dc = dc;
    d.layer = layer;
    d.rop = rop;
    d.offset = s.drawOffset;
    d.sketch = Sketch() && EndCapSetting() != kStickEndCap;
    d.mode = 2;
    // A layer redraw in progress may cover just a part of the view, so its own cull rectangle is
    // used; otherwise the whole view counts.
    d.cull = ViewSession().layerDraw.inProgress ? ViewSession().layerDraw.cull : GetViewRect();
    // The first match wins: a redline layer with draw colour 0 takes its colour from the options,
    // a clear item in composite view the background, a drill or mill item its tool's colour, and
    // the rest the layer's flash or draw colour, or 0 without a layer.
    if (colour < 0) {
        const int type = item.GetType();
        if (layer && layer->IsRedline() && layer->DrawColor == 0)
            colour = ColorIndexFromName(Options().display.Text("Redline Color"));
        else if (item.IsClear() && env.ViewComposites)
            colour = env.BkColor;
        else if (item.IsNC())
            colour = ToolColour(&item, layer);
        else if (type == ITEM_FLASH)
            colour = layer ? static_cast<int>(layer->FlashColor) : 0;
        else
            colour = layer ? static_cast<int>(layer->DrawColor) : 0;
    }
    d.colour = colour;
    // A flash in the background's colour is drawn as clear. The colours are compared, not the
    // indexes, as two indexes may stand for the same colour.
    d.clear = ColorFromIndex(colour) == ColorFromIndex(env.BkColor) && item.GetType() == ITEM_FLASH;
    DrawItemKind(item, d);
    s.stick = oldStick;
}

namespace {

// Lets code that knows only the IItemDrawing port reach DrawSingleItem; it holds no state of its
// own.
class CViewItemDrawing : public IItemDrawing {
public:
    void DrawItem(const CDbItem& item, CLayer* layer, int colour, int rop, CViewport* vp) override
    {
        // A raster op of zero or less becomes the copy pen. Without a viewport the target is null,
        // and DrawSingleItem looks for one itself.
        DrawSingleItem(item, layer, colour, rop > 0 ? rop : RopCopyPen, vp ? vp->GetViewportDC() : nullptr);
    }
};

}  // namespace

// Built on the first call and alive until the program ends, so callers may keep the reference and
// must not delete it.
IItemDrawing& ViewItemDrawing()
{
    static CViewItemDrawing drawing;
    return drawing;
}
