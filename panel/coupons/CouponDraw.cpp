/*
 * Turns sizes and points into the apertures, tools and items that coupons are drawn with. The
 * define functions come first: each finds or adds an aperture in the coupon design and gives back
 * the D-code that the add functions then take. A full aperture list ends the command with an
 * exception, while a null layer or a refused item only gives false. Outlines with several corners
 * are built as polygons and go to the layer through one shared helper; drill hits get their tool
 * from the tool table of the layer itself.
 */
#include "panel/coupons/CouponDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CouponDesign.h"
#include "platform/Paths.h"

namespace {

int FindOrAddOrAbort(CCouponDesign& design, const CAperture& ap)
{
    const int d = design.Apertures().FindOrAddAperture(ap, true);
    // A negative code must not reach the callers: AddRectOutline reads -1 as a fill without
    // aperture, so a failed define would turn an outline into a solid area.
    if (d < 0)
        throw CCommandAbortException("Unable to define aperture", "Warning");
    return d;
}

bool AddPolyItem(CLayer* layer, std::unique_ptr<CPolygon> outline, int dcode, bool filled)
{
    if (!layer || !outline)
        return false;
    CDbPoly item(std::move(outline));
    item.SetDCode(dcode);
    item.SetRaster(filled);
    return layer->AddItem(&item, 0, false, false);
}

// The first extension of a settings list, or the fallback.
std::string FirstExtension(int list, const char* fallback)
{
    const std::string& text = GetDesignEnv().Extensions.Lists[static_cast<size_t>(list)];
    const std::vector<std::string> all = SplitExtensionList(text);
    return all.empty() || all.front().empty() ? std::string(fallback) : all.front();
}

}  // namespace

void ClearLayer(CLayer* layer)
{
    if (layer && !layer->IsEmpty(true))
        layer->Clear(true);
}

void ClearDesignLayers(CLayerTable& design)
{
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* l = design.GetLayer(n); l && !l->IsEmpty(true))
            ClearLayer(l);
}

int DefineRoundAperture(CCouponDesign& design, int diameter) { return FindOrAddOrAbort(design, CApRound(diameter)); }

int DefineSquareAperture(CCouponDesign& design, int side) { return FindOrAddOrAbort(design, CApSquare(side)); }

int DefineRectAperture(CCouponDesign& design, int width, int height)
{
    return FindOrAddOrAbort(design, CApRectangle(width, height, AP_CORNER_PLAIN));
}

int DefineRectAperture(CCouponDesign& design, const TRct<int>& rect)
{
    return DefineRectAperture(design, rect.Width(), rect.Height());
}

int DefineRoundedSquareAperture(CCouponDesign& design, int side)
{
    // For sides of 0 and up the tenth is the smaller value: side 1000 gives min(500, 100) = 100,
    // and a side below 10 gives radius 0.
    const int radius = std::min(side / 2, side / 10);
    return FindOrAddOrAbort(design, CApRectangle(side, side, AP_CORNER_ROUNDED, 15, radius));
}

bool AddFlash(CLayer* layer, TPt<int> at, int dcode)
{
    return layer && layer->AddFlash(at, dcode, 0, 0, 0, false);
}

bool AddDraw(CLayer* layer, TPt<int> from, TPt<int> to, int dcode)
{
    return layer && layer->AddDraw(from, to, dcode, 0, 0, 0, false);
}

bool AddPolyline(CLayer* layer, const TPt<int>* points, int count, int dcode)
{
    if (!layer || !points || count < 2)
        return false;
    if (count == 2)
        return AddDraw(layer, points[0], points[1], dcode);
    auto outline = std::make_unique<CPolygon>();
    for (int i = 0; i < count; ++i)
        outline->AddCrn(points[i]);
    return AddPolyItem(layer, std::move(outline), dcode, false);
}

bool AddRectOutline(CLayer* layer, const TRct<int>& rect, int dcode)
{
    if (!layer)
        return false;
    auto outline = std::make_unique<CPolygon>();
    for (int k = 0; k < 4; ++k)
        outline->AddCrn(rect.GetCorner(k));
    // The first corner is repeated, so the fourth edge is present in the corner list as well as
    // implied by the closed flag.
    outline->AddCrn(rect.GetCorner(0));
    outline->SetFlagBits(POLY_CLOSED, true);
    return AddPolyItem(layer, std::move(outline), dcode, dcode == -1);
}

bool AddPolygon(CLayer* layer, const CPolygon& outline, int dcode)
{
    // The closed flag is set on the copy, so the caller's outline keeps its own flags.
    auto copy = std::make_unique<CPolygon>(outline);
    copy->SetFlagBits(POLY_CLOSED, true);
    return AddPolyItem(layer, std::move(copy), dcode, true);
}

bool AddDrillHit(CLayer* ncLayer, TPt<int> at, int diameter)
{
    if (!ncLayer || diameter <= 0)
        return false;
    CNCToolTable* tools = ncLayer->GetNCToolTable();
    if (!tools)
        return false;
    // The lookup comes before the add so that hits of one diameter share a tool number.
    CNCTool* tool = tools->FindDrillToolOfSize(diameter, NC_USAGE_PLATED, false);
    if (!tool) {
        const int number = tools->GetFreeToolNumber(false);
        if (number <= 0)
            return false;
        tool = tools->AddSimpleTool(number, NC_TOOL_DRILL, diameter, NC_USAGE_PLATED, 0);
    }
    return tool && ncLayer->AddDrill(at, tool->number, 1, 0, 0, 0, false);
}

CPolygon* MakeCirclePolygon(TPt<int> center, int diameter)
{
    auto* p = new CPolygon();
    const int r = diameter / 2;
    // The halves are cut to whole units: diameter 101 gives r = 50 and a circle 100 wide. The
    // outline is two half circles, left to right and back, with the centre as the arc corner
    // between the end points.
    const TPt<int> left(center.x - r, center.y), right(center.x + r, center.y);
    p->AddCrn(left);
    p->AddCrn(center, true, true);
    p->AddCrn(right);
    p->AddCrn(center, true, true);
    p->AddCrn(left);
    p->SetFlagBits(POLY_CLOSED | POLY_CIRCLE, true);
    return p;
}

CPolygon* MakeSquarePolygon(TPt<int> center, int side)
{
    auto* p = new CPolygon();
    const int h = side / 2;
    // The far edges are measured from the near ones, not from the centre, so an odd side keeps its
    // full length: side 5 at 0 runs from -2 to 3.
    const int x1 = center.x - h, y1 = center.y - h, x2 = x1 + side, y2 = y1 + side;
    p->AddCrn(TPt<int>(x1, y1));
    p->AddCrn(TPt<int>(x1, y2));
    p->AddCrn(TPt<int>(x2, y2));
    p->AddCrn(TPt<int>(x2, y1));
    p->AddCrn(TPt<int>(x1, y1));
    p->SetFlagBits(POLY_CLOSED, true);
    return p;
}

// Works from the angle theta at b. With a = (100,0), b = (0,0), c = (0,100) and radius 10, theta
// is 90 degrees, the tangent points are (10,0) and (0,10), the centre is (10,10) and the arc is
// clockwise. When it returns false, the output arguments are left untouched.
bool FilletCorner(TPt<int> a, TPt<int> b, TPt<int> c, int radius, TPt<int>& start, TPt<int>& end, TPt<int>& centre,
                  bool& clockwise)
{
    const double ax = a.x - b.x, ay = a.y - b.y, cx = c.x - b.x, cy = c.y - b.y;
    const double la = std::hypot(ax, ay), lc = std::hypot(cx, cy);
    if (radius <= 0 || la == 0 || lc == 0)
        return false;
    const double r = std::min<double>(radius, std::trunc(std::min(la, lc)));
    const double ux = ax / la, uy = ay / la, vx = cx / lc, vy = cy / lc;
    // Rounding can push the product of two unit vectors just past 1, where acos would give NaN.
    const double cosTheta = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    // Straight on or folded back: no tangent circle touches both segments.
    if (theta < 1e-9 || theta > M_PI - 1e-9)
        return false;
    // Distance from b to both tangent points. It exceeds the radius at sharp corners: at 60
    // degrees radius 10 needs 17.3, so a segment of 15 is refused although it is longer than the
    // radius.
    const double t = r / std::tan(theta / 2);
    // A tangent point a rounding error past the end still lies on the segment.
    if (t > la + 1e-6 || t > lc + 1e-6)
        return false;
    double bx = ux + vx, by = uy + vy;
    const double lb = std::hypot(bx, by);
    bx /= lb;
    by /= lb;
    const double d = r / std::sin(theta / 2);
    start = TPt<int>(static_cast<int>(std::lround(b.x + ux * t)), static_cast<int>(std::lround(b.y + uy * t)));
    end = TPt<int>(static_cast<int>(std::lround(b.x + vx * t)), static_cast<int>(std::lround(b.y + vy * t)));
    centre = TPt<int>(static_cast<int>(std::lround(b.x + bx * d)), static_cast<int>(std::lround(b.y + by * d)));
    // A right turn from a-b into b-c is a clockwise arc.
    const double cross = (b.x - a.x) * static_cast<double>(c.y - b.y) - (b.y - a.y) * static_cast<double>(c.x - b.x);
    clockwise = cross < 0;
    return true;
}

void SetDefaultFileName(CLayer& layer, int number)
{
    std::string name = SafeBareName(layer.LyrName);
    // A dot in first place is kept, since cutting there would leave no name.
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (name.empty())
        name = "L" + std::to_string(number + 1);
    const std::string ext = layer.IsNCLayer() ? FirstExtension(kExtDrill, "drl") : FirstExtension(kExtGerber, "gbr");
    layer.File = name + "." + ext;
}
