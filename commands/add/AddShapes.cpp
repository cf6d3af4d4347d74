/*
 * Turns the points, D-code and tool of the add commands into arcs, draws, polylines, mill paths
 * and circles on a layer. The checks near the top read the design environment and warn the user;
 * the geometry further down works in double and converts to integer coordinates last. Three-point
 * arcs, quarter arcs and circles on a layer that is not NC meet in AddArcToLayer, which opens the
 * undo frame and adds one arc or a chain of draws. The rectangle corner radius is session state
 * and applies until it is set again.
 */
#include "commands/add/AddShapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "nc/NcDrills.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kToolZero = "Active tool is 0!\nPlease change before adding drill/mill data.";
constexpr double kAddShapesPi = 3.14159265358979323846;

// Hands out a reference to one session value, so the setter, the getter and AddRectangleItems
// share it. It starts at 0, which gives square corners.
int& CornerRadius()
{
    static CSessionValue<int> radius(SessionTier::Commands, "commands.rectangleCornerRadius", 0);
    return *radius;
}

void WarnAdd(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// Adds p unless it repeats the last corner (a side of no length is left out).
void AddOutlineCorner(CPolygon& outline, const TPt<int>& p, bool arcCentre = false)
{
    // An arc centre goes in without the comparison, and a centre already in the outline is not
    // taken for a corner to compare with.
    if (!arcCentre && outline.GetCount() > 0) {
        const CPolyCrn* last = outline.GetLastCrn();
        if (!last->IsArc() && last->Loc() == p)
            return;
    }
    outline.AddCrn(p, arcCentre, false);
}

// The counter-clockwise outline of the rectangle with corner radius r.
CPolygon RectangleOutline(const TRct<int>& q, int r)
{
    CPolygon outline;
    if (r <= 0) {
        for (const TPt<int>& p :
             {TPt<int>(q.x1, q.y1), TPt<int>(q.x2, q.y1), TPt<int>(q.x2, q.y2), TPt<int>(q.x1, q.y2)})
            outline.AddCrn(p);
    } else {
        // An arc is three entries: tangent, centre, tangent. For (0,0)-(100,60) with r 10 the
        // first arc is (0,10), (10,10), (10,0).
        const TPt<int> tangents[8] = {{q.x1, q.y1 + r}, {q.x1 + r, q.y1}, {q.x2 - r, q.y1}, {q.x2, q.y1 + r},
                                      {q.x2, q.y2 - r}, {q.x2 - r, q.y2}, {q.x1 + r, q.y2}, {q.x1, q.y2 - r}};
        const TPt<int> centres[4] = {
            {q.x1 + r, q.y1 + r}, {q.x2 - r, q.y1 + r}, {q.x2 - r, q.y2 - r}, {q.x1 + r, q.y2 - r}};
        for (int k = 0; k < 4; ++k) {
            // Tangents meet when a side is exactly 2r long. For (0,0)-(100,60) with r 30, tangents
            // 3 and 4 are both (100,30), and the second is dropped here.
            AddOutlineCorner(outline, tangents[2 * k]);
            AddOutlineCorner(outline, centres[k], true);
            outline.AddCrn(tangents[2 * k + 1]);
        }
    }
    outline.Close(true);
    // A polyline: the outline is not filled.
    outline.SetFlagBits(POLY_POSITIVE, false);
    return outline;
}

// Walks the outline edge by edge, so the path keeps the outline's direction; a caller that wants
// the other one reverses the outline first. An outline without edges adds no item.
bool AddOutlineMillPath(CLayer& layer, const CPolygon& outline, int tool)
{
    CDbMillPath path(tool, 0, 0);
    int it = 0;
    tagPOLYEDGE e;
    bool any = false;
    for (bool ok = outline.GetFirstEdge(it, e); ok; ok = outline.GetNextEdge(it, e)) {
        if (e.arc)
            path.AddArc(e.start, e.centre, e.end, e.cw, false);
        else
            path.AddLine(e.start, e.end, false);
        any = true;
    }
    if (!any)
        return false;
    path.DiscardOffsetPath();
    return layer.AddItem(&path, SLOT_INDEXED, true, false);
}

// Radians from -pi to pi, counter-clockwise from the positive x axis. Converting to double before
// subtracting keeps distant coordinates from overflowing int.
double AngleOf(const TPt<int>& p, const TPt<int>& centre)
{
    return std::atan2(static_cast<double>(p.y) - centre.y, static_cast<double>(p.x) - centre.x);
}

}  // namespace

CLayer* ActiveAddLayer()
{
    CLayerTable* table = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    return table && table->IsValidLayer(active, false) ? table->GetLayer(active) : nullptr;
}

std::uint64_t MinPointInterval() { return GetDesignEnv().MacroRunning ? 0 : kMinPointIntervalMs; }

bool IsNextPointTaken(std::uint64_t lastMs, std::uint64_t nowMs, const TPt<int>& last, const TPt<int>& point)
{
    // The first test guards the unsigned subtraction, which would wrap to a huge interval if the
    // clock reading were below lastMs. With the last point at 1000 ms, 1400 is refused and 1500
    // passes. In a macro the interval is 0, yet a repeated point is still refused.
    return nowMs >= lastMs && nowMs - lastMs >= MinPointInterval() && point != last;
}

bool CheckDrawDcode(int dcode)
{
    if (GetDesignEnv().MacroRunning)
        return true;
    CLayerTable* table = GetLayerTable();
    const CApertureList* list = table ? table->GetApertureList() : nullptr;
    // The entry is dereferenced without a null test, so IsDefined has to come first.
    if (list && list->IsDefined(dcode)) {
        const ApShapeType shape = list->GetAt(dcode)->GetShapeType();
        if (shape == ApShapeRound || shape == ApShapeSquare || shape == ApShapeRectangle)
            return true;
    }
    char text[96];
    std::snprintf(text, sizeof text, "D%d is not a valid D-Code for draws.\nUse only Round/Square/Rect.", dcode);
    WarnAdd(text);
    return false;
}

// Warns in a macro too, unlike CheckActiveTool. False does not prove that a tool is set: it is
// also the answer without a valid active layer or on one that is not NC.
bool IsActiveToolZero()
{
    const CLayer* layer = ActiveAddLayer();
    if (!layer || !layer->IsNCLayer() || GetDesignEnv().CurrentTool != 0)
        return false;
    WarnAdd(kToolZero);
    return true;
}

// Tool 0 is refused before the layer is looked up, whatever its kind. Without a valid active layer
// the result is false with no message from here.
bool CheckActiveTool(int use)
{
    const tagDESIGNENV& env = GetDesignEnv();
    if (env.CurrentTool == 0) {
        if (!env.MacroRunning)
            WarnAdd(kToolZero);
        return false;
    }
    CLayer* layer = ActiveAddLayer();
    return layer && CheckToolKind(*layer, env.CurrentTool, use);
}

void SetRectangleCornerRadius(int radius) { CornerRadius() = std::max(0, radius); }

int GetRectangleCornerRadius() { return CornerRadius(); }

TRct<int> NormalizedRectangle(const TPt<int>& a, const TPt<int>& b)
{
    return TRct<int>(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

std::array<TPt<int>, 5> RecordedRectangleCorners(const TRct<int>& r)
{
    return {TPt<int>(r.x1, r.y1), TPt<int>(r.x1, r.y2), TPt<int>(r.x2, r.y2), TPt<int>(r.x2, r.y1),
            TPt<int>(r.x1, r.y1)};
}

bool AddRectangleItems(CLayer& layer, const TRct<int>& r, int dcode, int tool)
{
    const int radius = GetRectangleCornerRadius();
    // The span between two ints can exceed int, hence long long. A side of exactly twice the
    // radius passes: 100 by 60 accepts 30 and refuses 31.
    const long long width = static_cast<long long>(r.x2) - r.x1, height = static_cast<long long>(r.y2) - r.y1;
    if (radius > 0 && std::min(width, height) < 2LL * radius) {
        AddLogLine(kRadiusTooLarge, LOG_WARNING);
        return false;
    }
    CPolygon outline = RectangleOutline(r, radius);
    CUndoFrameScope frame(radius > 0 ? "Add Rounded Rectangle" : "Add Rectangle");
    if (layer.IsNCLayer()) {
        // Mill paths of square rectangles run clockwise.
        if (radius == 0)
            outline.Reverse();
        return AddOutlineMillPath(layer, outline, tool);
    }
    CDbPoly poly(outline);
    poly.SetDCode(dcode);
    poly.SetRaster(false);
    return layer.AddItem(&poly, SLOT_INDEXED, true, false);
}

std::vector<TPt<int>> ArcSegmentPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                       int stepThousandths)
{
    std::vector<TPt<int>> out;
    if (stepThousandths <= 0)
        return out;
    const double a0 = AngleOf(start, centre);
    double sweep = AngleOf(end, centre) - a0;
    if (cw)
        sweep = -sweep;
    // Brings the sweep to a positive angle in the direction of travel. Counter-clockwise from 90
    // degrees to 0, the difference of -90 becomes 270.
    while (sweep <= 1e-12)
        sweep += 2 * kAddShapesPi;
    if (start == end)
        sweep = 2 * kAddShapesPi;
    // Thousandths of a degree, as the step is given.
    const long long sweepThousandths = std::llround(sweep * 180000.0 / kAddShapesPi);
    const double radius = std::hypot(static_cast<double>(start.x) - centre.x, static_cast<double>(start.y) - centre.y);
    // The end is left out, as the caller draws to it. From (100,0) to (0,100) about (0,0),
    // counter-clockwise with step 30000, the sweep is 90000 and the points are (87,50) and
    // (50,87). Each angle is taken from a0, so coordinate rounding does not build up.
    for (long long at = stepThousandths; at < sweepThousandths; at += stepThousandths) {
        const double a = a0 + (cw ? -1.0 : 1.0) * (static_cast<double>(at) * kAddShapesPi / 180000.0);
        out.emplace_back(static_cast<int>(std::lround(centre.x + radius * std::cos(a))),
                         static_cast<int>(std::lround(centre.y + radius * std::sin(a))));
    }
    return out;
}

bool AddArcToLayer(CLayer& layer, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                   int dcode, const std::string& caption)
{
    const tagDESIGNENV& env = GetDesignEnv();
    CUndoFrameScope frame(caption);
    if (env.InterpolatedArcs)
        return layer.AddArc(start, centre, end, cw, dcode, 0, 0, 0, true);
    // Whole degrees, at least one: a step of nothing would never end.
    const int degrees = std::max(1, static_cast<int>(env.SegmentArcs.ChordAngle));
    // Each draw starts at the rounded point where the last one ended, so the chain has no gaps. If
    // the step covers the whole sweep, one draw from start to end remains.
    TPt<int> from = start;
    for (const TPt<int>& p : ArcSegmentPoints(start, centre, end, cw, degrees * 1000)) {
        if (!layer.AddDraw(from, p, dcode, 0, 0, 0, true))
            return false;
        from = p;
    }
    return layer.AddDraw(from, end, dcode, 0, 0, 0, true);
}

bool AddCircleItems(CLayer& layer, const TPt<int>& centre, const TPt<int>& point, int dcode, int tool,
                    const tagNCCIRCLEKIND& kind)
{
    // Distinct integer points lie at least 1 apart, so the truncated radius below cannot be 0.
    if (centre == point)
        return false;
    if (layer.IsNCLayer()) {
        if (!CheckActiveTool(kind.drilled ? kToolUseDrill : kToolUseMill))
            return false;
        const int radius = static_cast<int>(
            std::hypot(static_cast<double>(point.x) - centre.x, static_cast<double>(point.y) - centre.y));
        CUndoFrameScope frame("Add Circle");
        if (kind.drilled)
            return layer.AddDrilledCircle(centre, radius, tool, -1, 0, 0, 0, true);
        return layer.AddMilledCircle(centre, radius, kind.clockwise, kind.inside, tool, -1, 0, 0, 0, true);
    }
    // Start and end are the same point, which ArcSegmentPoints reads as a full turn.
    return AddArcToLayer(layer, point, centre, point, false, dcode, "Add Circle");
}

// On false, centre and cw keep the values the caller gave them.
bool ArcThroughThreePoints(const TPt<int>& start, const TPt<int>& end, const TPt<int>& third, double maxRadius,
                           TPt<int>& centre, bool& cw)
{
    if (start == end || start == third || end == third)
        return false;
    const double ax = start.x, ay = start.y, bx = third.x, by = third.y, cx = end.x, cy = end.y;
    const double d1x = bx - ax, d1y = by - ay, d2x = cx - bx, d2y = cy - by;
    // Positive when the path start-third-end turns left. For (0,0), (50,50), (100,0) it is -5000:
    // a clockwise arc about (50,0).
    const double cross = d1x * d2y - d1y * d2x;
    // The limit grows with the chords, so flatness counts and not size. Through (1000,1) to
    // (2000,0) from the origin, 2000 exceeds 1002 and gives an arc; through (10000,1) to
    // (20000,0), 20000 is below 100020 and counts as a line.
    if (std::fabs(cross) <= 0.001 * (std::fabs(d1x) + std::fabs(d1y)) * (std::fabs(d2x) + std::fabs(d2y)))
        return false;
    // Circumcentre.
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    // Exactly on the perpendicular bisector of start-end, so both ends lie at one radius.
    const double mx = (ax + cx) / 2, my = (ay + cy) / 2, nx = -(cy - ay), ny = cx - ax;
    const double nn = nx * nx + ny * ny;
    // Projects the circumcentre onto the bisector, dropping any error along the chord. nn cannot
    // be 0, since start and end differ.
    const double t = ((ux - mx) * nx + (uy - my) * ny) / nn;
    ux = mx + t * nx;
    uy = my + t * ny;
    const double radius = std::hypot(ux - ax, uy - ay);
    // The coordinate limits keep the casts below within int.
    if ((maxRadius > 0 && radius > maxRadius) || std::fabs(ux) > INT_MAX || std::fabs(uy) > INT_MAX)
        return false;
    centre = TPt<int>(static_cast<int>(std::lround(ux)), static_cast<int>(std::lround(uy)));
    cw = cross < 0;
    return true;
}

bool FinishArc3Pt(CLayer& layer, const TPt<int>& start, const TPt<int>& end, const TPt<int>& third, int dcode,
                  double maxRadius)
{
    TPt<int> centre;
    bool cw = false;
    // AddArcToLayer opens its own undo frame, so the frame below serves the straight draw alone.
    if (ArcThroughThreePoints(start, end, third, maxRadius, centre, cw))
        return AddArcToLayer(layer, start, centre, end, cw, dcode, "Add 3pt Arc");
    CUndoFrameScope frame("Add 3pt Arc");
    return layer.AddDraw(start, end, dcode, 0, 0, 0, true);
}

// Two centres fit a quarter circle over a-b, one on each side of the line. The arc bulges away
// from its centre, so the one opposite p is taken. For a (0,0), b (100,0), p (50,80), r is 71 and
// the first candidate rounds to (50,-50); p lies on the other side, so it stays and the arc runs
// clockwise.
tagQUARTERARC QuarterArc(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p)
{
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double r = std::round(std::sqrt((dx * dx + dy * dy) / 2));
    const double along = std::atan2(dy, dx);
    const auto side = [&](double x, double y) { return dx * (y - a.y) - dy * (x - a.x); };
    const auto candidate = [&](double turn) {
        return TPt<double>(a.x + r * std::cos(along + turn), a.y + r * std::sin(along + turn));
    };
    TPt<double> c = candidate(-kAddShapesPi / 4);
    const double pSide = side(p.x, p.y);
    // A p exactly on the line keeps the first candidate, right of a-b, which matches the clockwise
    // direction set for pSide 0.
    if ((side(c.x, c.y) > 0) == (pSide > 0) && pSide != 0)
        c = candidate(kAddShapesPi / 4);
    tagQUARTERARC q;
    q.centre = TPt<int>(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    q.cw = pSide >= 0;
    return q;
}

bool Add90DegreeArc(CLayer& layer, const TPt<int>& a, const TPt<int>& b, const TPt<int>& p, int dcode)
{
    const tagQUARTERARC q = QuarterArc(a, b, p);
    return AddArcToLayer(layer, a, q.centre, b, q.cw, dcode, "Add 90 Degree Arc");
}

// The given point supplies a direction; its distance is ignored. With centre (0,0), start (10,5)
// and given (0,50), the radius 11.18 becomes 11 and the end is (0,11).
TPt<int> CentreArcEnd(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& given)
{
    const double radius =
        std::trunc(std::hypot(static_cast<double>(start.x) - centre.x, static_cast<double>(start.y) - centre.y));
    // The angle in whole thousandths of a degree, as the arcs keep angles.
    const double thousandths = std::round(AngleOf(given, centre) * 180000.0 / kAddShapesPi);
    const double a = thousandths * kAddShapesPi / 180000.0;
    return TPt<int>(static_cast<int>(std::lround(centre.x + radius * std::cos(a))),
                    static_cast<int>(std::lround(centre.y + radius * std::sin(a))));
}

std::string FormatVCutProperty(const tagVCUT_PROPERTIES& v) { return VCutPropertyText(v); }

bool AddVCut(CLayer& layer, const TPt<int>& a, const TPt<int>& b, int dcode)
{
    CUndoFrameScope frame("Add V-Cut");
    if (!layer.AddDraw(a, b, dcode, 0, 0, 0, true))
        return false;
    // Relies on the last item being the draw just added, so nothing may be added to the layer in
    // between.
    CDbItem* draw = layer.GetLastItem();
    if (!draw)
        return false;
    draw->SetFlags(draw->GetFlags() | IF_VSCORE);
    draw->EnsurePropertyList()->SetText(StringId("^VCUT"), FormatVCutProperty(GetDesignEnv().VCut).c_str());
    return true;
}
