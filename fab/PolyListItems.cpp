/*
 * Converts polygon-library contours into outline items, custom apertures, parallel fill draws and
 * grid flashes, and opens the voids of a polygon item to the outside. Contours become items by way
 * of ContourToPolygon, or aperture primitives by way of ContourToChordPoints, which breaks arcs
 * into chords. The item builders append to the caller's list and leave what it already holds. The
 * fill turns the polygon list itself, so consecutive fills of one list depend on the angle handed
 * from call to call.
 */
#include "fab/PolyListItems.h"

#include <cmath>
#include <new>
#include <numbers>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// Custom apertures keep their arcs as chords within this distance.
constexpr int kCustomChordError = 200;

// Brings an angle into 0 up to 360. fmod keeps the sign of its input, so -30 stays -30 and needs
// the added turn to become 330, while 750 gives 30 directly.
double NormalizeDegrees(double a)
{
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}

// The raster flag is cleared because the item stands for the contour's line, not its area. An
// empty contour gives null, which the callers skip.
std::unique_ptr<CDbPoly> OutlineItem(const CZandroPEdgeList* contour, int dcode)
{
    std::unique_ptr<CPolygon> polygon = ContourToPolygon(contour);
    if (!polygon)
        return nullptr;
    polygon->SetFlagBits(POLY_RASTER, false);
    auto item = std::make_unique<CDbPoly>(std::move(polygon));
    item->SetDCode(dcode);
    return item;
}

}  // namespace

int ReportZandroException(const CZandroException& e)
{
    const std::string text = e.HasReason() ? e.GetReason() : "Unknown Zandro Exception";
    AddLogLine(text, e.GetLogType());
    // The mask lets only the icon bits through, so the exception cannot change which buttons the
    // box has.
    return ShowMessage(MsgOk | (e.GetMsgIcon() & MsgIconMask), e.GetTitle(), text);
}

void PolyToSimplePolys(ItemList& out, int dcode, const CZandroPoly* polygon)
{
    if (!polygon)
        return;
    if (auto item = OutlineItem(polygon->GetOutline(), dcode))
        out.push_back(std::move(item));
    for (auto* n = polygon->GetFirstVoid(); n; n = polygon->GetNextVoid(n))
        if (auto item = OutlineItem(polygon->GetVoid(n), dcode))
            out.push_back(std::move(item));
}

void PolyListToSimplePolys(ItemList& out, int dcode, const CZandroPolyList* list)
{
    if (!list)
        return;
    for (auto* n = list->GetFirst(); n; n = list->GetNext(n))
        PolyToSimplePolys(out, dcode, n->Obj());
}

void AddRegionItems(ItemList& out, const CDbPoly& item)
{
    // The region is null for an item without outline; PolyListToItems then appends nothing.
    std::unique_ptr<CZandroPolyList> region = MakeRegionPolyList(item);
    PolyListToItems(out, region.get());
}

void EdgeListToDraws(TZandroList<CZandroPEdge*>& edges, int dcode, ItemList& out)
{
    // Popping takes the edge off the list, so it must be deleted here, and the list ends up empty.
    // Only the two end points are carried over.
    while (CZandroPEdge* e = edges.PopObj()) {
        out.push_back(std::make_unique<CDbDraw>(TPt<int>(e->GetStart().x, e->GetStart().y),
                                                TPt<int>(e->GetEnd().x, e->GetEnd().y), dcode));
        delete e;
    }
}

double FillPolyListWithDraws(CZandroPolyList* list, int dcode, int spacing, double angle, double current,
                             bool perpendicular, ItemList& out, const CApertureList* apertures)
{
    if (!list || dcode == -1 || spacing <= 0)
        return current;
    // Parallel lines have no direction, so the angle is folded into 0 up to 180: 210 becomes 30.
    double a = NormalizeDegrees(angle);
    if (a >= 180.0)
        a -= 180.0;
    if (!perpendicular) {
        const double r = a * std::numbers::pi / 180.0;
        // The given spacing runs along an axis and is reduced to the distance at right angles to
        // the lines. A spacing of 100 at 30 degrees gives 100 * cos 30, rounded to 87; at 60
        // degrees the sine gives 87 too. A result rounded to 0 ends the call before the list is
        // turned, so the old angle is still the right answer.
        const double f = (a < 45.0 || a > 135.0) ? std::fabs(std::cos(r)) : std::sin(r);
        spacing = RoundHalfAway(spacing * f);
        if (spacing <= 0)
            return current;
    }
    const CApertureList* aps = apertures ? apertures : GetDesignApertureList();
    const CAperture* ap = aps ? aps->GetAt(dcode) : nullptr;
    const int width = ap ? ap->GetWidth() : 0;
    // Only the difference from the present turn is applied: a list at 30 that is now wanted at 120
    // turns by 90. A wrong current angle would therefore skew this fill and every later one.
    if (std::fabs(a - current) > 1e-12) {
        if (current >= a)
            list->Rotate(current - a, true);
        else
            list->Rotate(a - current, false);
    }
    std::unique_ptr<TZandroList<CZandroPEdge*>> edges(list->FillHoriz(spacing, width, true));
    if (edges) {
        // The lines come back into the design's frame whether or not the list was turned now.
        if (a != 0.0)
            for (auto* n = edges->GetStart(); n; n = edges->GetNext(n))
                n->Obj()->Rotate(-a);
        EdgeListToDraws(*edges, dcode, out);
    }
    // The list stays turned even when the fill gave no edges, so the new angle is returned in that
    // case too.
    return a;
}

void AddGridPointsOnLine(const TPt<int>& start, int endX, int origin, int pitch, std::vector<TPt<int>>& out)
{
    if (pitch <= 0)
        return;
    const long long d = static_cast<long long>(start.x) - origin;
    // Division truncates towards zero, which already rounds up for a start left of the origin;
    // only a positive remainder needs the extra step. With origin 0 and pitch 10, a start of 23
    // gives 30 and a start of -23 gives -20. The 64-bit values keep the difference and the last
    // step past endX from overflowing.
    long long steps = d / pitch;
    if (d % pitch != 0 && d > 0)
        ++steps;
    for (long long x = origin + steps * pitch; x <= endX; x += pitch)
        out.emplace_back(static_cast<int>(x), start.y);
}

void AddStaggeredGridPoints(const TPt<int>& start, int endX, int yOrigin, int yPitch, int xOriginEven, int xOriginOdd,
                            int xPitch, std::vector<TPt<int>>& out)
{
    if (yPitch <= 0 || xPitch <= 0)
        return;
    const long long row = (static_cast<long long>(start.y) - yOrigin) / yPitch;
    // The test is against 0, not 1, because the remainder is negative below the origin: row -1
    // gives -1 and still counts as odd.
    AddGridPointsOnLine(start, endX, row % 2 != 0 ? xOriginOdd : xOriginEven, xPitch, out);
}

void AddDotFlashesToList(const TPt<int>& start, int endX, int dcode, int yOrigin, int yPitch, int xOriginEven,
                         int xOriginOdd, int xPitch, ItemList& out)
{
    std::vector<TPt<int>> points;
    AddStaggeredGridPoints(start, endX, yOrigin, yPitch, xOriginEven, xOriginOdd, xPitch, points);
    for (const TPt<int>& p : points)
        out.push_back(std::make_unique<CDbFlash>(p, dcode));
}

std::vector<TPt<int>> ContourToChordPoints(const CZandroPEdgeList& contour, const TPt<int>& offset, int chordError)
{
    std::vector<TPt<int>> pts;
    if (contour.IsEmpty())
        return pts;
    // Rounding can bring neighbouring points together, so a point equal to the one before it is
    // dropped.
    auto add = [&](double x, double y) {
        const TPt<int> p(static_cast<int>(std::lround(x + offset.x)), static_cast<int>(std::lround(y + offset.y)));
        if (pts.empty() || pts.back() != p)
            pts.push_back(p);
    };
    for (auto* n = contour.GetStart(); n; n = contour.GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        const CZandroPt s = e->GetStart();
        add(s.x, s.y);
        if (!e->IsArc())
            continue;
        const CZandroPt c = *e->GetCenter();
        const CZandroPt end = e->GetEnd();
        const double r = std::hypot(double(s.x) - c.x, double(s.y) - c.y);
        const double a0 = std::atan2(double(s.y) - c.y, double(s.x) - c.x);
        const double a1 = std::atan2(double(end.y) - c.y, double(end.x) - c.x);
        // The sweep is measured in the arc's own direction and made positive. Equal start and end
        // angles give 0, which the loop turns into a full circle.
        double sweep = e->IsCW() ? a0 - a1 : a1 - a0;
        while (sweep <= 0)
            sweep += 2 * std::numbers::pi;
        // The chord step that keeps each chord within the error; an arc smaller than the error
        // takes quarter steps, which stay within its own radius.
        double step = std::numbers::pi / 2;
        // A chord over the angle s lies r * (1 - cos(s / 2)) inside its arc; solved for s, this
        // gives the step. With r 10000 and an error of 200 the step is about 0.4 radians, so a
        // quarter circle takes 4 pieces. Only the 3 inner points are added below, as the end comes
        // in as the next edge's start.
        if (r > chordError)
            step = std::min(step, 2 * std::acos(1.0 - chordError / r));
        const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / step)));
        for (int k = 1; k < pieces; ++k) {
            const double t = a0 + (e->IsCW() ? -1 : 1) * sweep * k / pieces;
            add(c.x + r * std::cos(t), c.y + r * std::sin(t));
        }
    }
    if (!pts.empty() && pts.front() != pts.back())
        pts.push_back(pts.front());
    return pts;
}

namespace {

void AddContourPrimitive(CGraphic& graphic, const CZandroPEdgeList* contour, const TPt<int>& offset, bool clear)
{
    if (!contour)
        return;
    const std::vector<TPt<int>> pts = ContourToChordPoints(*contour, offset, kCustomChordError);
    // A closed triangle has 4 points, the first being repeated; fewer enclose no area. The count n
    // leaves the repeated point out, though it is stored.
    if (pts.size() < 4)
        return;
    auto* prim = new tagADPOLYGON();
    prim->exposure = clear ? 0 : 1;
    prim->n = static_cast<int>(pts.size()) - 1;
    for (const TPt<int>& p : pts)
        prim->pts.push_back(ADPoint{p.x, p.y});
    graphic.Append(prim);
}

}  // namespace

std::unique_ptr<CGraphic> PolyListToGraphic(const CZandroPolyList* list, const TPt<int>& offset)
{
    if (!list || list->IsEmpty())
        return nullptr;
    auto graphic = std::make_unique<CGraphic>();
    for (auto* n = list->GetFirst(); n; n = list->GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        if (!p)
            continue;
        // The dark outline goes in before the clear voids that cut into it; keep this order.
        AddContourPrimitive(*graphic, p->GetOutline(), offset, false);
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            AddContourPrimitive(*graphic, p->GetVoid(v), offset, true);
    }
    if (!graphic->Head())
        return nullptr;
    graphic->UpdateSize();
    return graphic;
}

CApCustom* PolyListToCustomAp(const CZandroPolyList* list, CApertureList* apertures, const std::string& name,
                              const TPt<int>& origin)
{
    // The offset is the negated origin, which brings that point to 0,0: with origin (500, 200), a
    // corner at (600, 200) lands at (100, 0).
    std::unique_ptr<CGraphic> graphic = PolyListToGraphic(list, TPt<int>(-origin.x, -origin.y));
    if (!graphic)
        return nullptr;
    return new CApCustom(graphic.get(), name.c_str(), 0, apertures ? apertures : GetDesignApertureList());
}

void ReportExposeVoidsFailure()
{
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type. With
        // no exception in flight, this statement would end the program.
        throw;
    } catch (const CMallocException&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CCommandAbortException& e) {
        const bool text = *e.GetReason() != '\0';
        if (!e.IsUserAbort() && text)
            ShowMessage(MsgOk | (e.GetMsgIcon() & MsgIconMask), e.GetTitle(), e.GetReason());
        if (text)
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (...) {
        const char* text = "Unknown exception failure while exposing polygon voids.";
        AddLogLine(text, LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", text);
    }
}

bool ExposePolyVoids(const CDbPoly& item, ItemList& out, bool metric, int decimals)
{
    try {
        CZandroPolyList list;
        if (decimals < 1) {
            AddItemPolys(list, &item, false);
        } else {
            AddFormatPolys(list, item, metric, decimals);
        }
        if (!list.ExposeVoids())
            return false;
        // The caller's list may already hold items, so success is judged by growth, not by the
        // list being non-empty.
        const size_t before = out.size();
        PolyListToItems(out, &list);
        return out.size() > before;
    } catch (...) {
        ReportExposeVoidsFailure();
    }
    return false;
}
