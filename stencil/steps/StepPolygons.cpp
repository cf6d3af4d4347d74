/*
 * Checks, sharpens and rounds the corners of step area polygons, and builds the outline of a
 * rounded step rectangle. An arc is held as three consecutive corners, its start, its centre (the
 * one that answers IsArc) and its end, which is why the loops read the corners on either side.
 * ModifyStepAreaCornerRadius ties the steps together: it measures the radii, sharpens a copy,
 * takes the radius limit from the copy's shortest edge, asks for a radius and replaces the item.
 * The item itself is left alone until that last step, so a refusal or a cancelled prompt changes
 * nothing.
 */
#include "stencil/steps/StepPolygons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <cstdio>
#include <memory>
#include <vector>

#include "appsvc/Units.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepDialogs.h"

namespace {

void WarnStepArc(std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// The arc's exact sweep in degrees (0 to 360, a full turn when both ends lie in one direction):
// the library's sweeps are whole thousandths of each end's angle and miss the limit by one.
double SweepDegrees(const TPt<int>& from, const TPt<int>& centre, const TPt<int>& to, bool cw)
{
    const double a0 = std::atan2(static_cast<double>(from.y) - centre.y, static_cast<double>(from.x) - centre.x);
    const double a1 = std::atan2(static_cast<double>(to.y) - centre.y, static_cast<double>(to.x) - centre.x);
    // From direction 0 to direction 90 an anticlockwise arc gives 90 at once, while a clockwise
    // one gives -90 and becomes 270 when a turn is added below. A difference of exactly 0 gains a
    // turn too, and so reads as 360.
    double d = cw ? a0 - a1 : a1 - a0;
    while (d <= 0)
        d += 2 * M_PI;
    while (d > 2 * M_PI)
        d -= 2 * M_PI;
    return d * 180.0 / M_PI;
}

}  // namespace

// Widens the range it is given without resetting it, so one pair of variables can collect the
// radii of several contours; the caller sets the starting values. After a refusal the range may
// already include arcs met before the wide one.
bool CheckStepArcSweep(const CPolygon* polygon, int& smallest, int& largest)
{
    if (!polygon)
        return true;
    const int n = polygon->GetCount();
    for (int i = 1; i + 1 < n; ++i) {
        const CPolyCrn& centre = polygon->GetCrn(i);
        if (!centre.IsArc())
            continue;
        const TPt<int>& from = polygon->GetCrn(i - 1).Loc();
        const TPt<int>& to = polygon->GetCrn(i + 1).Loc();
        // Rounding to whole thousandths keeps floating-point noise from refusing an arc at the
        // limit: 91.0003 degrees becomes 91000 and passes, 91.001 becomes 91001 and fails.
        if (std::llround(SweepDegrees(from, centre.Loc(), to, centre.IsCW()) * 1000.0) > kMaxStepArcSweep) {
            WarnStepArc("Polygon contains arcs whose sweep is greater than 90 degrees, polygon has not been modified");
            return false;
        }
        const double dx = static_cast<double>(from.x) - centre.Loc().x;
        const double dy = static_cast<double>(from.y) - centre.Loc().y;
        // Measured from the arc's start point only, and truncated to a whole unit.
        const int radius = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        smallest = std::min(smallest, radius);
        largest = std::max(largest, radius);
    }
    return true;
}

bool CheckStepArcRadii(const CDbPoly& area, int& smallest, int& largest)
{
    smallest = std::numeric_limits<std::int32_t>::max();
    largest = 0;
    if (!CheckStepArcSweep(area.GetOutline(), smallest, largest))
        return false;
    if (const auto* voids = area.GetVoids())
        for (const auto& v : *voids)
            if (!CheckStepArcSweep(v.get(), smallest, largest))
                return false;
    // Without arcs smallest stays above largest: that spread is too wide as well.
    if (std::llabs(static_cast<std::int64_t>(largest) - smallest) > kMaxStepRadiusSpread) {
        WarnStepArc("Polygon contains arcs whose radii differ by too much, polygon has not been modified");
        return false;
    }
    return true;
}

// Does not ask whether a corner is an arc centre, so the result is a real side length only for a
// contour without arcs, as SharpenStepContour leaves it. The closing side counts only if the first
// corner is repeated at the end.
std::int32_t ShortestEdge(const CPolygon& polygon)
{
    const int n = polygon.GetCount();
    if (n == 0)
        return 0;
    double best = std::numeric_limits<std::int32_t>::max();
    for (int i = 1; i < n; ++i) {
        const TPt<int>& a = polygon.GetCrn(i - 1).Loc();
        const TPt<int>& b = polygon.GetCrn(i).Loc();
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return static_cast<std::int32_t>(best);
}

std::int32_t ShortestStepEdge(const CDbPoly& area)
{
    // A missing outline gives 0, and no void can raise that again; a void without corners also
    // brings the result down to 0.
    std::int32_t best = area.GetOutline() ? ShortestEdge(*area.GetOutline()) : 0;
    if (const auto* voids = area.GetVoids())
        for (const auto& v : *voids)
            if (v)
                best = std::min(best, ShortestEdge(*v));
    return best;
}

int MaxStepRectangleRadius(const TRct<int>& box)
{
    // Widened before subtracting, because the difference of two ints can overflow. A box of 1000
    // by 601, its corners in either order, gives 300.
    const std::int64_t w = std::abs(static_cast<std::int64_t>(box.x2) - box.x1);
    const std::int64_t h = std::abs(static_cast<std::int64_t>(box.y2) - box.y1);
    return static_cast<int>(std::min(w, h) / 2);
}

// Does not limit r: above MaxStepRectangleRadius the straight runs would double back. The first
// corner is repeated at the end in both forms, which makes 5 corners for a sharp box and 13 for a
// rounded one.
CPolygon StepRectangleOutline(const TRct<int>& box, int r)
{
    const int l = std::min(box.x1, box.x2), b = std::min(box.y1, box.y2);
    const int rt = std::max(box.x1, box.x2), t = std::max(box.y1, box.y2);
    CPolygon p;
    if (r <= 0) {
        for (const TPt<int>& k : {TPt<int>(l, b), TPt<int>(rt, b), TPt<int>(rt, t), TPt<int>(l, t), TPt<int>(l, b)})
            p.AddCrn(k);
    } else {
        // Each corner: the point r before it, the centre r inside, the point r after it.
        p.AddCrn(TPt<int>(l, b + r));
        // With l = b = 0 and r = 100 the first arc runs from (0,100) about (100,100) to (100,0), a
        // quarter turn.
        p.AddCrn(TPt<int>(l + r, b + r), true, false);
        p.AddCrn(TPt<int>(l + r, b));
        p.AddCrn(TPt<int>(rt - r, b));
        p.AddCrn(TPt<int>(rt - r, b + r), true, false);
        p.AddCrn(TPt<int>(rt, b + r));
        p.AddCrn(TPt<int>(rt, t - r));
        p.AddCrn(TPt<int>(rt - r, t - r), true, false);
        p.AddCrn(TPt<int>(rt - r, t));
        p.AddCrn(TPt<int>(l + r, t));
        p.AddCrn(TPt<int>(l + r, t - r), true, false);
        p.AddCrn(TPt<int>(l, t - r));
        p.AddCrn(TPt<int>(l, b + r));
    }
    p.SetFlagBits(POLY_CLOSED, true);
    return p;
}

bool SharpenStepContour(CPolygon& contour)
{
    const CPolygon::Corners& in = contour.GetCrns();
    std::vector<TPt<int>> points;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (!in[i].IsArc()) {
            points.push_back(in[i].Loc());
            continue;
        }
        // An arc centre at either end of the list lacks a start or an end point, so no tangents
        // can be drawn.
        if (i == 0 || i + 1 >= in.size())
            return false;
        const TPt<int>& from = in[i - 1].Loc();
        const TPt<int>& to = in[i + 1].Loc();
        const TPt<int>& c = in[i].Loc();
        if (std::llround(SweepDegrees(from, c, to, in[i].IsCW()) * 1000.0) > kMaxStepArcSweep)
            return false;
        // Tangents: through each end, perpendicular to its radius.
        const TPt<int> fromDir(from.x - (c.y - from.y), from.y + (c.x - from.x));
        // For the arc from (0,100) about (100,100) to (100,0) the second points are (0,200) and
        // (0,0). The tangents are then x = 0 and y = 0, and they meet in the sharp corner (0,0).
        const TPt<int> toDir(to.x - (c.y - to.y), to.y + (c.x - to.x));
        TPt<int> meet;
        if (!LineIntersection(from, fromDir, to, toDir, meet))
            return false;
        // The centre corner takes the meeting point; ends on a straight run go in the next pass.
        points.push_back(meet);
    }
    // The closing duplicate has to go before neighbours are taken around the ring, or the first
    // point would have its own copy as a neighbour.
    if (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    // Points on the line through their neighbours, the closing triples included.
    bool removed = true;
    // Starts over after each removal because the neighbours have changed, and stops at three
    // points, the fewest that enclose an area. This is where the old arc ends go: (0,100) lies on
    // the line from (0,0) up to the next corner.
    while (removed && points.size() > 3) {
        removed = false;
        for (std::size_t i = 0; i < points.size() && points.size() > 3; ++i) {
            const TPt<int>& a = points[(i + points.size() - 1) % points.size()];
            const TPt<int>& b = points[(i + 1) % points.size()];
            if (PointToLineDistance(points[i], a, b) <= 100) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
    }
    if (points.size() < 3)
        return false;
    const std::uint8_t flags = contour.GetFlags();
    CPolygon sharp;
    for (const TPt<int>& p : points)
        sharp.AddCrn(p);
    sharp.AddCrn(points.front());
    sharp.SetFlags(flags);
    // The corners read above are references into this contour, so it is replaced only when nothing
    // more is needed from them.
    contour = sharp;
    return true;
}

// Works in place: when a void fails, the outline and the earlier voids are already sharpened, so a
// caller that must keep the area passes a copy. A missing outline fails, a missing void is
// skipped.
bool SharpenStepArcs(CDbPoly& area)
{
    if (!area.GetOutline() || !SharpenStepContour(*area.GetOutline()))
        return false;
    if (auto* voids = area.GetVoids())
        for (auto& v : *voids)
            if (v && !SharpenStepContour(*v))
                return false;
    return true;
}

bool ModifyStepAreaCornerRadius(CLayer& layer, CDbItem& item)
{
    if (item.GetType() != ITEM_POLY)
        return false;
    const CDbPoly& area = static_cast<const CDbPoly&>(item);
    // Only the radii here: a sweep too wide is the sharpening's refusal, with its own words.
    int smallest = std::numeric_limits<std::int32_t>::max(), largest = 0;
    auto radii = [&](const CPolygon* contour) {
        if (!contour)
            return;
        for (int i = 1; i < contour->GetCount(); ++i)
            if (contour->GetCrn(i).IsArc()) {
                const TPt<int>& from = contour->GetCrn(i - 1).Loc();
                const TPt<int>& c = contour->GetCrn(i).Loc();
                const double dx = static_cast<double>(from.x) - c.x, dy = static_cast<double>(from.y) - c.y;
                const int r = static_cast<int>(std::sqrt(dx * dx + dy * dy));
                smallest = std::min(smallest, r);
                largest = std::max(largest, r);
            }
    };
    radii(area.GetOutline());
    if (const auto* voids = area.GetVoids())
        for (const auto& v : *voids)
            radii(v.get());
    // Without arcs the range is still int32 maximum to 0, so an area with only sharp corners is
    // refused here as well.
    if (std::llabs(static_cast<std::int64_t>(largest) - smallest) > kMaxStepRadiusSpread) {
        WarnStepArc("Polygon contains arcs whose radii differ by too much, polygon has not been modified");
        return false;
    }
    // The middle of the range stands for all corners: radii of 1000 and 1060 are shown as 1030.
    const int current = static_cast<int>((static_cast<std::int64_t>(smallest) + largest) / 2);
    CDbPoly copy(area);
    if (!SharpenStepArcs(copy)) {
        WarnStepArc("Unable to remove arcs for replacement, polygon has not been modified");
        return false;
    }
    // A side is rounded at both its ends, so the radius is held to half the shortest one; 5001
    // allows 2500. It is measured on the copy because the arcs are gone there.
    const int maximum = ShortestStepEdge(copy) / 2;
    char text[400];
    std::snprintf(text, sizeof text,
                  "The current corner radius is %s, the maximum corner radius that may be used is %s. Enter corner "
                  "radius to use:",
                  FormatCoord(current).c_str(), FormatCoord(maximum).c_str());
    CStepCornerRadiusDialog dialog(maximum, current, text);
    if (!RunStepCornerRadiusPrompt(dialog))
        return false;
    std::unique_ptr<CDbItem> rounded;
    // Radius 0 asks for sharp corners: rounded stays null and the sharpened copy itself replaces
    // the area.
    if (dialog.Radius() != 0) {
        const double values[3] = {1.0, 179.0, static_cast<double>(dialog.Radius())};
        std::vector<PolyFilletFailure> errors;
        if (!ItemPolygons().SmoothPolyItem(&copy, values, errors, rounded) || !rounded)
            return false;
        rounded->SetStepIndex(area.GetStepIndex());
    }
    // Opened after the prompt and the smoothing, so that cancelling or failing there leaves no
    // undo step behind.
    UndoRecorder().BeginUndoFrame();
    const bool done = layer.UpdateItem(&item, rounded ? rounded.get() : &copy, true, false, false);
    UndoRecorder().EndUndoFrame("Modify Step Area Polygon Radii");
    return done;
}
