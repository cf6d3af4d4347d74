/*
 * Turns shapes into text lines that put numbers on the PostScript stack and call a prolog
 * procedure, so the order of the numbers in each format is fixed by that prolog. The lines go out
 * through PsWriteLine, which throws when the sink refuses them. Most drawing methods take plot
 * units that the caller has converted with Map or PsToPlotUnits; PsArcThrough converts for itself.
 * PsFlash draws simple aperture shapes directly and hands the rest to PsDrawGraphic. Circles,
 * donuts and lines start from current, and lastGrey suppresses repeated grey lines, so both must
 * match what was last written.
 */
#include "io/export/plot/PsWriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/Graphic.h"
#include "appsvc/Color.h"
#include "core/Exceptions.h"

namespace {

constexpr double kPsPi = std::numbers::pi;

// The segment's direction in radians; straight up or down when the x coordinates are equal.
double PsDirection(int x1, int y1, int x2, int y2)
{
    // Two equal points also come here and give -90 degrees, so a line without length still has a
    // direction.
    if (x1 == x2)
        return (y1 < y2 ? 90.0 : -90.0) * kPsPi / 180.0;
    return std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1));
}

// Halves round away from zero, 2.5 to 3 and -2.5 to -3, so shapes centred on the origin stay
// symmetrical.
int PsRound(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

CPsWriter::CPsWriter(IPlotSink& sink, std::string path) : m_sink(sink), m_path(std::move(path))
{
    m_line.reserve(10000);
}

// Design units (2540000 to the inch) to plot units without the plot's scale, for page sizes and
// offsets: 254000 gives 10000.
int CPsWriter::PsToUnits(int value) const { return PsRound(static_cast<double>(value) / 2540000.0 * 100000.0); }

// The same with the plot's scale, for everything drawn: at scale 2, 254000 gives 20000.
int CPsWriter::PsToPlotUnits(int value) const
{
    return PsRound(static_cast<double>(value) / 2540000.0 * 100000.0 * scale);
}

// The translation is added before scaling and the offset after it, so the page offset does not
// grow with the scale. With x plus translation at 508000, scale 2 and offset 500, the result is
// 40500.
TPt<int> CPsWriter::Map(const TPt<int>& p) const
{
    return TPt<int>(PsToPlotUnits(p.x + translation.x) + offset.x, PsToPlotUnits(p.y + translation.y) + offset.y);
}

void CPsWriter::PsWriteLine(std::string_view text)
{
    // A failed write of the text or of its line end aborts the plot; the path serves only for this
    // message.
    if (!m_sink.Put(text) || !m_sink.Put("\r")) {
        char reason[EXCEPTION_REASON_SIZE];
        std::snprintf(reason, sizeof reason, "Can't write to %s\nDisk Full?", m_path.c_str());
        throw CCommandAbortException(reason, "Error", MSGICON_STOP, 3);
    }
}

void CPsWriter::Line(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so it is capped at the 511
    // characters the buffer holds.
    if (n > 0)
        PsWriteLine(std::string_view(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1))));
}

void CPsWriter::PsMoveTo(int x, int y)
{
    current = TPt<int>(x, y);
    Line("%-d %-d mv", x, y);
}

void CPsWriter::PsCircle(int radius, int fillFlag)
{
    Line("%-d %-d %-d %-d ci", current.x, current.y, radius, fillFlag);
}

void CPsWriter::PsDonut(int outerRadius, int innerRadius)
{
    // The operands are inner before outer radius and y before x, unlike the other calls.
    Line("%-d %-d %-d %-d dn", innerRadius, outerRadius, current.y, current.x);
}

void CPsWriter::PsRect(int x1, int y1, int x2, int y2, int fillFlag)
{
    Line("%-d %-d %-d %-d %-d rt", x1, y1, x2, y2, fillFlag);
}

void CPsWriter::PsLine(int x2, int y2, int shape, int width)
{
    // 1 and 2 are PostScript's codes for round and projecting square line caps. The line starts at
    // current, which the caller must move on afterwards.
    const int cap = (shape == ApShapeSquare || shape == ApShapeRectangle) ? 2 : 1;
    Line("%-d %-d %-d %-d %-d %-d ltd", x2, y2, current.x, current.y, cap, width);
}

// The arc is written as a counter-clockwise run from a to b, so a clockwise sweep swaps its ends:
// start 900 with sweep -1200 becomes 330 to 90 degrees. One wrap is enough for a start within 0 to
// 3600 and a sweep of at most one turn.
void CPsWriter::PsArc(int x, int y, int radius, int start, int sweep, int width)
{
    int a, b;
    // A full turn would otherwise wrap back to its own start, leaving an arc without length.
    if (sweep == 3600 || sweep == -3600) {
        a = 0;
        b = 3600;
    } else if (sweep < 0) {
        b = start;
        a = start + sweep;
        if (a < 0)
            a += 3600;
    } else {
        a = start;
        b = start + sweep;
        if (b > 3600)
            b -= 3600;
    }
    Line("%-d %-d %-d %g %g %-d ac", x, y, radius, a / 10.0, b / 10.0, width);
}

void CPsWriter::PsPolygon(const std::vector<TPt<int>>& points, int fillFlag)
{
    if (points.empty())
        return;
    const int last = static_cast<int>(points.size()) - 1;
    m_line.assign("[");
    char number[32];
    // The points go into the array last to first. The line break after the middle one halves the
    // line: five points are split three and two.
    for (int i = last; i >= 0; --i) {
        std::snprintf(number, sizeof number, "%-d %-d ", points[static_cast<size_t>(i)].x,
                      points[static_cast<size_t>(i)].y);
        m_line += number;
        if (i == last / 2)
            m_line += "\r\n ";
    }
    std::snprintf(number, sizeof number, "] %-d pl", fillFlag);
    m_line += number;
    PsWriteLine(m_line);
}

void CPsWriter::PsRegion(const std::vector<TPt<int>>& points, int fillFlag)
{
    if (points.empty())
        return;
    Line("%-d %-d rps ", points[0].x, points[0].y);
    // The last point repeats the first and is left out, so the list must be closed. Each point has
    // its own line, which keeps lines short however long the contour is.
    for (size_t i = 1; i + 1 < points.size(); ++i)
        Line("%-d %-d lineto ", points[i].x, points[i].y);
    Line("%d rpe", fillFlag);
}

void CPsWriter::PsRoundLine(int x1, int y1, int x2, int y2, int width, int fillFlag)
{
    const double theta = PsDirection(x1, y1, x2, y2);
    const int a = PsRound(theta * 180.0 / kPsPi);
    // f and g are half the width measured across the line. A line from (0,0) to (100,0) of width
    // 20 gives 0 and 10, so its corners are (0,10), (100,10), (100,-10) and (0,-10).
    const int f = PsRound(std::sin(theta) * width / 2.0), g = PsRound(std::cos(theta) * width / 2.0);
    // r and t are the directions square to the line, kept within 0 to 359; a line pointing right
    // gives 270 and 90.
    int r = a - 90;
    if (r < 0)
        r += 360;
    int t = r + 180;
    if (t >= 360)
        t -= 360;
    char head[256];
    std::snprintf(head, sizeof head, "%-d %-d %-d %-d %-d %-d %-d %-d %-d %-d ", r, t, x1 - f, y1 + g, x2 - f, y2 + g,
                  x2 + f, y2 - g, x1 + f, y1 - g);
    char tail[160];
    std::snprintf(tail, sizeof tail, "%-d %-d %-d %-d %-d %-d ob", x2, y2, x1, y1, width, fillFlag);
    m_line.assign(head).append(tail);
    PsWriteLine(m_line);
}

double CPsWriter::GreyOf(int colorIndex)
{
    const std::uint32_t rgb = ColorFromIndex(colorIndex);
    const int r = static_cast<int>(rgb & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>((rgb >> 16) & 0xFF);
    // The weights 2, 5 and 1 add up to 8, and 8 * 255 = 2040, so white gives 1 and black 0. Pure
    // green gives 0.625, pure red 0.25. Red sits in the lowest byte.
    return (2.0 * r + 5.0 * g + b) / 2040.0;
}

void CPsWriter::PsWriteGrey(double grey)
{
    // lastGrey starts at -1, which no grey equals, so the first call always writes.
    if (grey == lastGrey)
        return;
    lastGrey = grey;
    Line("%1.2f setgray", grey);
}

void CPsWriter::PsSetGrey(int colorIndex) { PsWriteGrey(GreyOf(colorIndex)); }

void CPsWriter::PsFlash(int x, int y, int hw, int hh, CAperture* aperture)
{
    // PsCircle and PsDonut draw at current, so the move has to come first.
    PsMoveTo(x, y);
    const int m = FillFlag();
    // A null aperture counts as round, so the cases below that use the aperture always have one.
    const int shape = aperture ? aperture->GetShapeType() : ApShapeRound;
    const int X = current.x, Y = current.y;
    auto graphic = [&] {
        if (CGraphic* g = aperture ? aperture->GetGraphic(true, true) : nullptr)
            PsDrawGraphic(g->Head(), X, Y);
    };
    switch (shape) {
    case ApShapeRound:
        PsCircle(hw, m);
        break;
    case ApShapeSquare:
        PsRect(X - hw, Y - hh, X + hw, Y + hh, m);
        break;
    case ApShapeRectangle:
        if (IsPlainRectangle(*aperture))
            PsRect(X - hw, Y - hh, X + hw, Y + hh, m);
        else
            graphic();
        break;
    case ApShapeOblong:
        // Drawn as a thick line along the longer axis whose round ends supply the rest: hw 50 and
        // hh 20 give a line from -30 to 30 of width 40, reaching from -50 to 50.
        if (hh < hw) {
            current = TPt<int>(X - (hw - hh), Y);
            PsLine(X + (hw - hh), Y, ApShapeRound, 2 * hh);
        } else {
            current = TPt<int>(X, Y - (hh - hw));
            PsLine(X, Y + (hh - hw), ApShapeRound, 2 * hw);
        }
        // The start was set without writing a move, so the flash centre is put back as the current
        // point.
        current = TPt<int>(X, Y);
        break;
    case ApShapeDonut: {
        auto* donut = dynamic_cast<CApDonut*>(aperture);
        if (donut && donut->GetInnerShape() == ApShapeRound) {
            // An unfilled donut is drawn as its outer circle alone.
            if (!fill)
                PsCircle(hw, 0);
            else
                PsDonut(hw, PsToPlotUnits(donut->GetInnerSize()) / 2);
        } else {
            graphic();
        }
        break;
    }
    case ApShapeDiamond:
        PsPolygon({{X - hw, Y}, {X, Y + hh}, {X + hw, Y}, {X, Y - hh}, {X - hw, Y}}, m);
        break;
    default:
        graphic();
        break;
    }
}

// Draws the primitives in list order, where a later one covers an earlier one, as a clear
// primitive needs in order to open a hole.
void CPsWriter::PsDrawGraphic(const tagADPRIM* primitives, int x, int y)
{
    const int m = FillFlag();
    const double before = lastGrey;
    double greyOfLast = before;
    for (const tagADPRIM* prim = primitives; prim; prim = prim->next) {
        // A primitive without an exposure counts as dark. Exposures 0 and 2 are light on a
        // positive layer, and a negative layer swaps dark and light.
        const int polarity = prim->HasExposure() ? static_cast<const tagADPOLARITY*>(prim)->exposure : 1;
        const bool darkOnPositive = polarity != 0 && polarity != 2;
        const bool dark = layerPositive ? darkOnPositive : !darkOnPositive;
        double grey;
        if (dark)
            grey = greyScale ? GreyOf(layerColor) : 0.0;
        else
            grey = greyScale ? GreyOf(backgroundColor) : 1.0;
        switch (prim->type) {
        case ADP_CIRCLE: {
            const auto* c = static_cast<const tagADCIRCLE*>(prim);
            PsWriteGrey(grey);
            PsMoveTo(x + PsToPlotUnits(c->x), y + PsToPlotUnits(c->y));
            PsCircle(PsToPlotUnits(c->diameter / 2), m);
            break;
        }
        case ADP_LINE: {
            const auto* l = static_cast<const tagADLINE*>(prim);
            PsWriteGrey(grey);
            const int x1 = x + PsToPlotUnits(l->x1), y1 = y + PsToPlotUnits(l->y1);
            const int x2 = x + PsToPlotUnits(l->x2), y2 = y + PsToPlotUnits(l->y2);
            if (l->Code() == ADM_ROUND_ENDS) {
                PsRoundLine(x1, y1, x2, y2, PsToPlotUnits(l->width), m);
            } else {
                const double h = PsToPlotUnits(l->width / 2);
                const double theta = PsDirection(x1, y1, x2, y2);
                // Offsets across the line to its long sides, giving a rectangle with square ends
                // that stop at the end points.
                const int dx = PsRound(std::sin(theta) * h), dy = PsRound(std::cos(theta) * h);
                PsPolygon({{x1 + dx, y1 - dy},
                           {x2 + dx, y2 - dy},
                           {x2 - dx, y2 + dy},
                           {x1 - dx, y1 + dy},
                           {x1 + dx, y1 - dy}},
                          m);
            }
            break;
        }
        case ADP_POLYGON: {
            const auto* poly = static_cast<const tagADPOLYGON*>(prim);
            PsWriteGrey(grey);
            std::vector<TPt<int>> points;
            points.reserve(poly->pts.size());
            for (const ADPoint& p : poly->pts)
                points.emplace_back(x + PsToPlotUnits(p.x), y + PsToPlotUnits(p.y));
            PsPolygon(points, m);
            break;
        }
        case ADP_ARC: {
            const auto* arc = static_cast<const tagADARC*>(prim);
            PsWriteGrey(grey);
            PsArc(x + PsToPlotUnits(arc->cx), y + PsToPlotUnits(arc->cy), PsToPlotUnits(arc->radius), arc->startAngle,
                  arc->sweep, PsToPlotUnits(arc->width));
            break;
        }
        default:
            // Skips the update of greyOfLast too, since an unknown primitive has written no grey.
            continue;
        }
        greyOfLast = grey;
    }
    // A clear last primitive: the item's own grey back in force.
    if (greyOfLast != before && before >= 0) {
        // -2 equals no grey, so the line is sure to be written. A before of -1 means no grey was
        // set yet and nothing needs restoring.
        lastGrey = -2;
        PsWriteGrey(before);
    }
}

// Angles are measured in thousandths of a degree and rounded to the tenths PsArc takes. The radius
// comes from the start point; the end point gives only the direction.
void CPsWriter::PsArcThrough(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool clockwise,
                             int width)
{
    const double dx = static_cast<double>(start.x) - centre.x, dy = static_cast<double>(start.y) - centre.y;
    double a = std::atan2(dy, dx) * 180000.0 / kPsPi;
    if (a < 0)
        a += 360000.0;
    const double ex = static_cast<double>(end.x) - centre.x, ey = static_cast<double>(end.y) - centre.y;
    double b = std::atan2(ey, ex) * 180000.0 / kPsPi;
    if (b < 0)
        b += 360000.0;
    double sweep;
    // Equal end points mean a full circle, not an empty arc.
    if (start == end) {
        sweep = 360000.0;
    } else {
        // From 90 to 0 degrees, clockwise gives a sweep of 90; counter-clockwise gives -90, which
        // becomes 270.
        sweep = clockwise ? a - b : b - a;
        if (sweep <= 0)
            sweep += 360000.0;
    }
    const int startTenths = PsRound(a / 100.0);
    int sweepTenths = PsRound(sweep / 100.0);
    if (clockwise)
        sweepTenths = -sweepTenths;
    const TPt<int> c = Map(centre);
    PsArc(c.x, c.y, PsToPlotUnits(PsRound(std::sqrt(dx * dx + dy * dy))), startTenths, sweepTenths, width);
    const TPt<int> e = Map(end);
    // Leaves the current point on the arc's end, so a stroke going on from there needs no move.
    PsMoveTo(e.x, e.y);
}

std::string PsEscapeString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '(' || c == ')')
            out += '\\';
        // A line break becomes a space, so the string stays on one line.
        if (c == '\r' || c == '\n')
            c = ' ';
        out += c;
    }
    return out;
}
