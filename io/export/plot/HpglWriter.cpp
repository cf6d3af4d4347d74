/*
 * Turns shapes in plotter units into HP-GL text for a plot sink. Drawing methods format through
 * Command, HpglWriteCommand breaks the stream into short lines, and Put throws when the sink
 * refuses text, so drawing code checks no results. Round, rectangular, oblong, diamond and donut
 * flashes are drawn around the current pen position: the caller moves there first, and a pass ends
 * there so the next can follow. In fill mode the outline is repeated at shrinking sizes. The
 * plotter keeps its absolute or relative mode between commands, so call order matters.
 */
#include "io/export/plot/HpglWriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "apertures/Aperture.h"
#include "apertures/Graphic.h"
#include "core/Exceptions.h"

namespace {

constexpr double kHpglDegree = std::numbers::pi / 180.0;

int HpglRound(double v) { return RoundHalfAway(v); }

// Direction of a segment in radians; straight up or down when the x coordinates are equal.
double HpglDirection(int x1, int y1, int x2, int y2)
{
    // A segment of no length also lands here and points up, so it still has a definite direction
    // to lay its width across.
    if (x1 == x2)
        return (y2 >= y1 ? 90.0 : -90.0) * kHpglDegree;
    return std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1));
}

}  // namespace

// Chord angle in degrees for a circle of this diameter in plotter units: larger circles get finer
// chords. The division drops the remainder, so the angle falls in steps of two: 150 gives 23, 1000
// gives 25 - 2 * 6 = 13, and 1799 gives 3.
int ChordAngleForDiameter(int diameter)
{
    if (diameter >= 1800)
        return 1;
    if (diameter < 150)
        return 25;
    return 25 - 2 * (diameter / 150);
}

// Shrinks the extent v by the step s for the next fill pass with pen width p; false when no
// further pass is due. The caller starts with s equal to p and keeps v and s between calls, since
// s also records that the half step has begun.
bool NextFillPass(int& v, int& s, int p)
{
    // A zero pen would never shrink the extent, and a pen of one unit halves to a step of zero;
    // both end the fill here.
    if (s <= 0 || p <= 0)
        return false;
    v -= s;
    if (v < 0) {
        // The first overshoot is taken back to a half-pen step, the second sets the extent to that
        // half step, and the call after it reaches zero. With p = 10, an extent of 27 goes 17, 7,
        // then -3 + 5 = 2 with s = 5, then 5, then 0, which stops.
        if (s == p) {
            v += p - p / 2;
            s = p / 2;
        } else {
            v = s;
        }
    }
    return v > 0;
}

// Applies no plot scale, unlike HpglToPlotUnits, so it suits sizes that are fixed on the paper.
int InchesToPlotUnits(double inches) { return HpglRound(inches * kPlotterUnitsPerInch); }

CHpglWriter::CHpglWriter(IPlotSink& sink, std::string path) : m_sink(sink), m_path(std::move(path)) {}

void CHpglWriter::Put(std::string_view text)
{
    if (!m_sink.Put(text)) {
        char reason[EXCEPTION_REASON_SIZE];
        std::snprintf(reason, sizeof reason, "Can't write to %s\nDisk Full?", m_path.c_str());
        throw CCommandAbortException(reason, "Error", MSGICON_STOP, 3);
    }
}

// Returns the number of characters written, including the line end when one was added. After
// HpglEndLine a line takes seven commands before it is broken; following lines take six, because
// the command that closes a line leaves the counter at one.
int CHpglWriter::HpglWriteCommand(std::string_view text)
{
    // Declared outside the branch because text may become a view into it and must stay valid until
    // Put has run.
    std::string line;
    if (m_counter > 5) {
        line.reserve(text.size() + 2);
        line.append(text).append("\r\n");
        text = line;
        m_counter = 0;
    }
    Put(text);
    ++m_counter;
    return static_cast<int>(text.size());
}

void CHpglWriter::HpglEndLine()
{
    // HpglWriteCommand leaves a count of one when it has just ended the line itself; another line
    // end would then give a blank line.
    if (m_counter == 1) {
        m_counter = 0;
        return;
    }
    Put("\r\n");
    m_counter = 0;
}

// Leaves the command counter alone, so raw text does not shift where the next line break falls.
void CHpglWriter::WriteRaw(std::string_view text) { Put(text); }

int CHpglWriter::HpglToPlotUnits(int value) const
{
    // 2540000 database units make one inch. The conversion to double comes first, so large
    // coordinates can't overflow, and rounding happens once, at the end.
    return HpglRound(static_cast<double>(value) / 2540000.0 * scale * kPlotterUnitsPerInch);
}

TPt<int> CHpglWriter::ToPlot(const TPt<int>& point) const
{
    // The origin offset is in database units and is scaled with the point; the plot offset is in
    // plotter units and is added unscaled.
    return TPt<int>(HpglToPlotUnits(point.x + originOffset.x) + plotOffset.x,
                    HpglToPlotUnits(point.y + originOffset.y) + plotOffset.y);
}

void CHpglWriter::Command(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(m_buffer, sizeof m_buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so the length is capped at what
    // the buffer holds; a formatting error or empty text writes nothing.
    if (n > 0)
        HpglWriteCommand(std::string_view(m_buffer, static_cast<size_t>(std::min<int>(n, sizeof m_buffer - 1))));
}

void CHpglWriter::HpglPenUpAbs(int x, int y) { Command("PA;PU%-d,%-d;", x, y); }
void CHpglWriter::HpglPenDownAbs(int x, int y) { Command("PA;PD%-d,%-d;", x, y); }
// The relative moves don't select relative mode themselves: a PR must be in force, or the plotter
// reads the offsets as absolute coordinates.
void CHpglWriter::HpglPenUpRel(int dx, int dy) { Command("PU%-d,%-d;", dx, dy); }
void CHpglWriter::HpglPenDownRel(int dx, int dy) { Command("PD%-d,%-d;", dx, dy); }
void CHpglWriter::HpglRelativeMode() { Command("PR;"); }

void CHpglWriter::HpglMoveTo(int x, int y)
{
    HpglPenUpAbs(x, y);
    HpglEndLine();
}

// The arc starts at the current pen position and turns about the given centre, counter-clockwise
// for a positive sweep in degrees. HpglArcRel takes the centre as an offset from the pen instead.
void CHpglWriter::HpglArcAbs(int cx, int cy, int sweep, int chord)
{
    Command("PD;AA%-d,%-d,%-d,%-d;", cx, cy, sweep, chord);
}
void CHpglWriter::HpglArcRel(int dx, int dy, int sweep, int chord)
{
    Command("PD;AR%-d,%-d,%-d,%-d;", dx, dy, sweep, chord);
}
void CHpglWriter::HpglCircle(int radius) { Command("CI%-d,%-d;", radius, chordAngle); }

// Draws a rectangle around the pen position. ER returns to its starting corner, so the last move
// brings the pen back to the centre; the plotter stays in relative mode.
void CHpglWriter::HpglEdgeRect(int halfX, int halfY)
{
    // A side with nothing left after the pen inset still gets half a pen, so a thin rectangle
    // leaves a mark.
    if (halfX <= 0)
        halfX = penWidth / 2;
    if (halfY <= 0)
        halfY = penWidth / 2;
    Command("PU;");
    Command("PR%-d,%-d;", -halfX, -halfY);
    Command("ER%-d,%-d;", 2 * halfX, 2 * halfY);
    Command("PU%-d,%-d;", halfX, halfY);
}

// The array must hold count + 1 points: the first is reached with the pen up, and the extra one is
// where the lifted pen goes afterwards. The outline is not closed unless the points repeat the
// first.
void CHpglWriter::HpglPolyAbs(int count, const TPt<int>* points)
{
    if (count <= 0)
        return;
    Command("PU;");
    Command("PA%-d,%-d;", points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        Command("PA;PD%-d,%-d;", points[i].x, points[i].y);
    Command("PA;PU%-d,%-d;", points[count].x, points[count].y);
}

// Same layout as HpglPolyAbs, count + 1 entries, but each is an offset from the one before. The
// leading PR puts the plotter in relative mode for the moves that follow.
void CHpglWriter::HpglPolyRel(int count, const TPt<int>* offsets)
{
    if (count <= 0)
        return;
    Command("PU;");
    Command("PR%-d,%-d;", offsets[0].x, offsets[0].y);
    for (int i = 1; i < count; ++i)
        Command("PD%-d,%-d;", offsets[i].x, offsets[i].y);
    Command("PU%-d,%-d;", offsets[count].x, offsets[count].y);
}

void CHpglWriter::HpglContour(const std::vector<TPt<int>>& points)
{
    if (points.empty())
        return;
    std::vector<TPt<int>> withReturn(points);
    // Supplies the extra entry HpglPolyAbs reads past the count, so the pen lifts where the
    // contour ends.
    withReturn.push_back(points.back());
    HpglPolyAbs(static_cast<int>(points.size()), withReturn.data());
}

void CHpglWriter::HpglRoundFlash(int halfSize, int mode)
{
    // The pen runs half its width inside the edge, so the drawn line's outer side meets the wanted
    // size.
    int r = halfSize - penWidth / 2;
    HpglCircle(r);
    if (mode == kPlotFill) {
        int s = penWidth;
        while (r > 0 && NextFillPass(r, s, penWidth))
            HpglCircle(r);
    }
    HpglEndLine();
}

void CHpglWriter::HpglRectFlash(int halfX, int halfY, int mode)
{
    int a = halfX - penWidth / 2, b = halfY - penWidth / 2;
    if (mode == kPlotSketch || mode == kPlotOutline) {
        HpglEdgeRect(a, b);
    } else if (mode == kPlotFill) {
        // Decided before the loop, since both sides shrink in it. The smaller side governs the
        // end: once it is used up, the middle is covered.
        const bool xSmaller = a <= b;
        int sa = penWidth, sb = penWidth;
        HpglEdgeRect(a, b);
        for (;;) {
            // Both calls must run in every round because they advance a and b; joining them in one
            // condition could skip the second.
            const bool goA = NextFillPass(a, sa, penWidth);
            const bool goB = NextFillPass(b, sb, penWidth);
            if (!(xSmaller ? goA : goB))
                break;
            HpglEdgeRect(a, b);
        }
        // The closing pass covers the middle. With pen 10 and half sizes 20 and 30, the passes are
        // 15 by 25, 5 by 15, and then 0 by 5, drawn as 5 by 5.
        int& smaller = xSmaller ? a : b;
        if (smaller == 0)
            smaller = penWidth / 2;
        HpglEdgeRect(a, b);
    }
    HpglEndLine();
}

void CHpglWriter::OblongPass(int a, int b)
{
    Command("PU;");
    // The straight sides run along the longer axis and half circles join them. Equal sides take
    // the other branch, where the straight parts shrink to nothing and the two arcs make a circle.
    if (a > b) {
        Command("PR%-d,%-d;", b - a, b);
        HpglPenDownRel(2 * (a - b), 0);
        HpglArcRel(0, -b, -180, chordAngle);
        HpglPenDownRel(2 * (b - a), 0);
        HpglArcRel(0, b, -180, chordAngle);
        HpglPenUpRel(a - b, -b);
    } else {
        Command("PR%-d,%-d;", a, a - b);
        HpglPenDownRel(0, 2 * (b - a));
        HpglArcRel(-a, 0, 180, chordAngle);
        HpglPenDownRel(0, 2 * (a - b));
        HpglArcRel(a, 0, 180, chordAngle);
        HpglPenUpRel(-a, b - a);
    }
}

void CHpglWriter::DiamondPass(int a, int b)
{
    // Left, top, right, bottom and left again, then back to the centre; the offsets sum to zero,
    // so passes can be repeated without a new move.
    const TPt<int> offsets[6] = {{-a, 0}, {a, b}, {a, -b}, {-a, -b}, {-a, b}, {a, 0}};
    HpglPolyRel(5, offsets);
}

void CHpglWriter::HpglOblongFlash(int halfX, int halfY, int mode)
{
    int a = halfX - penWidth / 2, b = halfY - penWidth / 2;
    if (mode == kPlotSketch || mode == kPlotOutline) {
        OblongPass(a, b);
    } else if (mode == kPlotFill) {
        const bool xSmaller = a <= b;
        int sa = penWidth, sb = penWidth;
        OblongPass(a, b);
        for (;;) {
            const bool goA = NextFillPass(a, sa, penWidth);
            const bool goB = NextFillPass(b, sb, penWidth);
            if (!(xSmaller ? goA : goB))
                break;
            OblongPass(a, b);
        }
        int& smaller = xSmaller ? a : b;
        if (smaller == 0)
            smaller = penWidth / 2;
        OblongPass(a, b);
    }
    HpglEndLine();
}

void CHpglWriter::HpglDiamondFlash(int halfX, int halfY, int mode)
{
    int a = halfX - penWidth / 2, b = halfY - penWidth / 2;
    if (mode == kPlotSketch || mode == kPlotOutline) {
        DiamondPass(a, b);
    } else if (mode == kPlotFill) {
        const bool xSmaller = a <= b;
        int sa = penWidth, sb = penWidth;
        DiamondPass(a, b);
        for (;;) {
            const bool goA = NextFillPass(a, sa, penWidth);
            const bool goB = NextFillPass(b, sb, penWidth);
            if (!(xSmaller ? goA : goB))
                break;
            DiamondPass(a, b);
        }
        int& smaller = xSmaller ? a : b;
        if (smaller == 0)
            smaller = penWidth / 2;
        DiamondPass(a, b);
    }
    HpglEndLine();
}

void CHpglWriter::HpglDonutFlash(int outerRadius, int innerRadius, int mode)
{
    const int ro = outerRadius - penWidth / 2, ri = innerRadius + penWidth / 2;
    HpglCircle(ro);
    if (mode == kPlotOutline) {
        HpglCircle(ri);
    } else if (mode == kPlotFill) {
        // A first step past the inner circle is cut to half a pen. With outer radius 48, inner 20
        // and pen 10, circles are drawn at 43, 33, 28 and finally 25, the inner edge plus half a
        // pen.
        int r = ro - penWidth, s = penWidth;
        if (r < ri && s > 0) {
            r += penWidth - penWidth / 2;
            s = penWidth / 2;
        }
        // s reaches 0 only for a pen of one unit or less: then the inner circle closes the fill.
        while (r > ri && s > 0) {
            HpglCircle(r);
            r -= s;
            if (r < ri && s == penWidth) {
                r += penWidth - penWidth / 2;
                s = penWidth / 2;
            }
        }
        HpglCircle(ri);
    }
    HpglEndLine();
}

void CHpglWriter::HpglGraphicFlash(const tagADPRIM* primitives, int mode)
{
    // Primitive coordinates are relative to this point, so current must hold the flash position in
    // plotter units before the call. Only arcs take the mode; circles, lines and polygons are
    // drawn as outlines in any mode.
    const TPt<int> centre = current;
    const int half = penWidth / 2;
    std::vector<TPt<int>> points;
    for (const tagADPRIM* prim = primitives; prim; prim = prim->next) {
        switch (prim->type) {
        case ADP_CIRCLE: {
            const auto* c = static_cast<const tagADCIRCLE*>(prim);
            HpglMoveTo(centre.x + HpglToPlotUnits(c->x), centre.y + HpglToPlotUnits(c->y));
            HpglCircle(HpglToPlotUnits(c->diameter) / 2 - half);
            HpglMoveTo(centre.x, centre.y);
            break;
        }
        case ADP_LINE: {
            const auto* l = static_cast<const tagADLINE*>(prim);
            const int x1 = centre.x + HpglToPlotUnits(l->x1), y1 = centre.y + HpglToPlotUnits(l->y1);
            const int x2 = centre.x + HpglToPlotUnits(l->x2), y2 = centre.y + HpglToPlotUnits(l->y2);
            const double angle = HpglDirection(x1, y1, x2, y2);
            const double side = HpglToPlotUnits(l->width) / 2 - half;
            const double ux = std::cos(angle) * half, uy = std::sin(angle) * half;
            const double nx = -std::sin(angle) * side, ny = std::cos(angle) * side;
            // The four corners, the first again to close the outline, and the flash centre as the
            // pen-up target.
            const TPt<int> corners[6] = {
                {HpglRound(x1 - ux + nx), HpglRound(y1 - uy + ny)}, {HpglRound(x2 + ux + nx), HpglRound(y2 + uy + ny)},
                {HpglRound(x2 + ux - nx), HpglRound(y2 + uy - ny)}, {HpglRound(x1 - ux - nx), HpglRound(y1 - uy - ny)},
                {HpglRound(x1 - ux + nx), HpglRound(y1 - uy + ny)}, centre};
            HpglPolyAbs(5, corners);
            break;
        }
        case ADP_POLYGON: {
            const auto* poly = static_cast<const tagADPOLYGON*>(prim);
            // Points 0 to n are used, so the list needs n + 1 entries; a shorter one is skipped
            // rather than read past its end.
            if (poly->n < 0 || poly->pts.size() < static_cast<size_t>(poly->n) + 1)
                break;
            points.clear();
            for (int i = 0; i <= poly->n; ++i) {
                int x = HpglToPlotUnits(poly->pts[static_cast<size_t>(i)].x);
                int y = HpglToPlotUnits(poly->pts[static_cast<size_t>(i)].y);
                // The inset goes towards the flash centre on each axis separately: with half a pen
                // at 5, (100, -40) becomes (95, -35).
                x += x < 0 ? half : -half;
                y += y < 0 ? half : -half;
                points.emplace_back(centre.x + x, centre.y + y);
            }
            points.push_back(centre);
            HpglPolyAbs(poly->n + 1, points.data());
            break;
        }
        case ADP_ARC: {
            const auto* arc = static_cast<const tagADARC*>(prim);
            const int radius = HpglToPlotUnits(arc->radius);
            SetChordAngle(2 * radius);
            const int ax = centre.x + HpglToPlotUnits(arc->cx), ay = centre.y + HpglToPlotUnits(arc->cy);
            HpglMoveTo(ax, ay);
            // Angles are stored in tenths of a degree and passed on as whole degrees, so 455
            // becomes 45.
            HpglArc(ax, ay, radius, arc->startAngle / 10, arc->sweep / 10, HpglToPlotUnits(arc->width), mode);
            HpglMoveTo(centre.x, centre.y);
            break;
        }
        default:
            break;
        }
    }
}

// The pen must be at the arc's centre and returns there. A band is traced as the outer arc, a
// round cap at the end angle, the inner arc backwards and a cap at the start; without a band there
// is just the one arc at radius r.
void CHpglWriter::ArcBand(int r, int s, int sweep, int w, int mode)
{
    const int g = w / 2 > 0 ? w / 2 : 0;
    const int m = s + sweep;
    const double cs = std::cos(s * kHpglDegree), ss = std::sin(s * kHpglDegree);
    const double cm = std::cos(m * kHpglDegree), sm = std::sin(m * kHpglDegree);
    HpglRelativeMode();
    HpglPenUpRel(HpglRound((r + g) * cs), HpglRound((r + g) * ss));
    HpglArcRel(HpglRound(-(r + g) * cs), HpglRound(-(r + g) * ss), sweep, chordAngle);
    if (g == 0 || mode == kPlotSketch) {
        HpglPenUpRel(HpglRound(-(r - g) * cm), HpglRound(-(r - g) * sm));
        return;
    }
    // The caps turn the same way as the sweep, so they bulge beyond the arc's ends instead of
    // cutting into it.
    const int cap = sweep < 0 ? -180 : 180;
    HpglArcRel(HpglRound(-g * cm), HpglRound(-g * sm), cap, chordAngle);
    HpglArcRel(HpglRound(-(r - g) * cm), HpglRound(-(r - g) * sm), -sweep, chordAngle);
    HpglArcRel(HpglRound(g * cs), HpglRound(g * ss), cap, chordAngle);
    HpglPenUpRel(HpglRound(-(r + g) * cs), HpglRound(-(r + g) * ss));
}

void CHpglWriter::HpglArc(int cx, int cy, int radius, int start, int sweep, int width, int mode)
{
    int w = (mode != kPlotSketch && width > penWidth) ? width : 0;
    // The band lies between pen centres, hence one pen less than the width; a negative value means
    // a single stroke. Width 30 with pen 10 gives 20, arcs at the radius plus and minus 10.
    w -= penWidth;
    if (sweep == 360 || sweep == -360) {
        start = 0;
        sweep = 360;
    }
    ArcBand(radius, start, sweep, w, mode);
    if (mode == kPlotFill) {
        int s = penWidth;
        while (w > 0 && NextFillPass(w, s, penWidth))
            ArcBand(radius, start, sweep, w, mode);
    }
    int end = (start + sweep) % 360;
    // The remainder keeps the sign of a negative sum: start 30 with sweep -90 gives -60, brought
    // to 300.
    if (end < 0)
        end += 360;
    // Ends in absolute mode on the arc's end point, undoing the relative mode ArcBand selected.
    HpglPenUpAbs(cx + HpglRound(radius * std::cos(end * kHpglDegree)),
                 cy + HpglRound(radius * std::sin(end * kHpglDegree)));
    HpglEndLine();
}

void CHpglWriter::TraceOutline(const TPt<int>& a, const TPt<int>& b, double angle, int band, bool squareEnds)
{
    const double h = band / 2.0;
    const double dx = std::cos(angle) * h, dy = std::sin(angle) * h;
    const double rx = std::sin(angle) * h, ry = -std::cos(angle) * h;
    if (squareEnds) {
        const TPt<int> corners[6] = {
            {HpglRound(a.x - dx + rx), HpglRound(a.y - dy + ry)}, {HpglRound(b.x + dx + rx), HpglRound(b.y + dy + ry)},
            {HpglRound(b.x + dx - rx), HpglRound(b.y + dy - ry)}, {HpglRound(a.x - dx - rx), HpglRound(a.y - dy - ry)},
            {HpglRound(a.x - dx + rx), HpglRound(a.y - dy + ry)}, {HpglRound(a.x - dx + rx), HpglRound(a.y - dy + ry)}};
        HpglPolyAbs(5, corners);
        return;
    }
    // Starts on the right of the direction of travel, so both counter-clockwise half turns go
    // around the outside of the ends.
    HpglPenUpAbs(HpglRound(a.x + rx), HpglRound(a.y + ry));
    HpglPenDownAbs(HpglRound(b.x + rx), HpglRound(b.y + ry));
    HpglArcAbs(b.x, b.y, 180, chordAngle);
    HpglPenDownAbs(HpglRound(a.x - rx), HpglRound(a.y - ry));
    HpglArcAbs(a.x, a.y, 180, chordAngle);
}

void CHpglWriter::HpglTrace(int x1, int y1, int x2, int y2, int shape, int width, int mode)
{
    const int p = penWidth;
    const double angle = HpglDirection(x1, y1, x2, y2);
    if (mode == kPlotSketch || width <= p) {
        HpglPenUpAbs(x1, y1);
        HpglPenDownAbs(x2, y2);
        return;
    }
    // Up to two pens wide, two parallel strokes cover the width without a gap: pen 10 and width 16
    // put them 3 either side of the centre line, reaching 8.
    if (width <= 2 * p) {
        const double h = (width - p) / 2.0;
        const int nx = HpglRound(std::sin(angle) * h), ny = HpglRound(-std::cos(angle) * h);
        HpglPenUpAbs(x1 - nx, y1 - ny);
        HpglPenDownAbs(x2 - nx, y2 - ny);
        HpglPenUpAbs(x1 + nx, y1 + ny);
        HpglPenDownAbs(x2 + nx, y2 + ny);
        return;
    }
    const int sx = HpglRound(std::cos(angle) * (p / 2)), sy = HpglRound(std::sin(angle) * (p / 2));
    const TPt<int> a(x1 + sx, y1 + sy), b(x2 - sx, y2 - sy);
    const bool squareEnds = shape == ApShapeSquare;
    int band = width - p;
    TraceOutline(a, b, angle, band, squareEnds);
    if (mode == kPlotFill) {
        int s = p;
        while (band > 0 && NextFillPass(band, s, p))
            TraceOutline(a, b, angle, band, squareEnds);
    }
    HpglPenUpAbs(b.x, b.y);
    HpglEndLine();
}

// Takes database units and converts them itself, unlike HpglTrace, which expects plotter units.
void CHpglWriter::HpglEdgeLine(const TPt<int>& start, const TPt<int>& end)
{
    const TPt<int> a = ToPlot(start), b = ToPlot(end);
    Command("PU;");
    Command("PA%-d,%-d;", a.x, a.y);
    HpglPenDownAbs(b.x, b.y);
    HpglPenUpAbs(b.x, b.y);
}

bool IsPlainRectangle(const CAperture& aperture)
{
    int kind = 0, size = 0;
    uint32_t mask = 0;
    // An aperture without corner data is plain, and so is one whose corner data yields no corners.
    if (!aperture.GetCorners(kind, mask, size))
        return true;
    return CRectCorners(kind, mask, size).CornerCount() == 0;
}
