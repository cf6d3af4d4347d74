/*
 * Turns filled shapes into pen moves for a plotter. Polygon items and aperture graphics are both
 * converted to a polygon list, and PlotFillPolyList does the rest: it shrinks the list by half a
 * pen, draws the horizontal strokes, then traces the shrunk outlines and voids. Every stroke and
 * contour edge goes through PlotFillEdge, which leaves the writer's current position at the edge's
 * end.
 */
#include "io/export/plot/PlotFill.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "apertures/Graphic.h"
#include "fab/ItemPolys.h"
#include "geom/Polygon.h"
#include "io/export/plot/HpglWriter.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/PolyItem.h"

namespace {

// One edge: an arc as a pen arc about its centre, a straight edge as a line.
void PlotFillEdge(CHpglWriter& writer, const CZandroPEdge& e)
{
    const TPt<int> s(e.GetStart().x, e.GetStart().y), t(e.GetEnd().x, e.GetEnd().y);
    if (!e.IsArc()) {
        writer.HpglEdgeLine(s, t);
        return;
    }
    const TPt<int> c(e.GetCenter()->x, e.GetCenter()->y);
    const double a = std::atan2(static_cast<double>(s.y - c.y), static_cast<double>(s.x - c.x));
    const double b = std::atan2(static_cast<double>(t.y - c.y), static_cast<double>(t.x - c.x));
    double sweep = (e.IsCW() ? a - b : b - a) * 180.0 / std::numbers::pi;
    // The two atan2 angles may lie on either side of the 180 degree jump, so a sweep that is not
    // positive gets a full turn added. Counter-clockwise from 170 to -170 degrees gives -340, then
    // 20. Equal start and end angles give 0, then 360, a full circle.
    if (sweep <= 0)
        sweep += 360.0;
    double start = a * 180.0 / std::numbers::pi;
    if (start < 0)
        start += 360.0;
    const int radius = writer.HpglToPlotUnits(RoundHalfAway(e.GetRadius()));
    writer.SetChordAngle(2 * radius);
    const TPt<int> centre = writer.ToPlot(c);
    writer.HpglPenUpAbs(centre.x, centre.y);
    const int sweepDegrees = RoundHalfAway(sweep);
    writer.HpglArc(centre.x, centre.y, radius, RoundHalfAway(start), e.IsCW() ? -sweepDegrees : sweepDegrees, 0,
                   kPlotSketch);
    // The position is set from the edge's true end rather than from the arc's rounded degrees, so
    // rounding does not carry over into the next edge.
    writer.current = writer.ToPlot(t);
    writer.HpglPenUpAbs(writer.current.x, writer.current.y);
}

void PlotFillContour(CHpglWriter& writer, const CZandroPEdgeList* contour)
{
    if (!contour)
        return;
    for (auto* n = contour->GetStart(); n; n = contour->GetNext(n))
        PlotFillEdge(writer, *n->Obj());
}

}  // namespace

bool PlotFillPolyList(CHpglWriter& writer, const CZandroPolyList& list, int penWidth)
{
    // The checks that return false all come before the first write, so a caller can still draw the
    // item another way.
    if (penWidth <= 0)
        return false;
    // A positive size shrinks.
    std::unique_ptr<CZandroPolyList> shrunk(list.Size(penWidth / 2, 3));
    if (!shrunk || shrunk->IsEmpty())
        return false;
    // The strokes are heap objects owned here: the list is drained with PopObj and each edge
    // deleted, in the empty case as well as after drawing.
    std::unique_ptr<TZandroList<CZandroPEdge*>> strokes(shrunk->FillHoriz(penWidth, penWidth, false));
    if (!strokes || strokes->GetCount() == 0) {
        if (strokes)
            while (CZandroPEdge* e = strokes->PopObj())
                delete e;
        return false;
    }
    while (CZandroPEdge* e = strokes->PopObj()) {
        PlotFillEdge(writer, *e);
        delete e;
    }
    for (auto* p = shrunk->GetList().GetStart(); p; p = shrunk->GetList().GetNext(p)) {
        const CZandroPoly* poly = p->Obj();
        PlotFillContour(writer, poly->GetOutline());
        for (auto* v = poly->GetVoids().GetStart(); v; v = poly->GetVoids().GetNext(v))
            PlotFillContour(writer, v->Obj());
    }
    writer.HpglEndLine();
    return true;
}

bool PlotFillPolygonItem(CHpglWriter& writer, const CDbPoly& item, int penWidth)
{
    // The outline and voids are only borrowed from the item; the vector holds pointers for the
    // conversion call.
    std::vector<const CPolygon*> polygons;
    if (item.GetOutline())
        polygons.push_back(item.GetOutline());
    if (auto* voids = item.GetVoids())
        for (const auto& v : *voids)
            polygons.push_back(v.get());
    if (polygons.empty())
        return false;
    std::unique_ptr<CZandroPolyList> list = PolygonsToPolyList(polygons.data(), static_cast<int>(polygons.size()));
    return list && PlotFillPolyList(writer, *list, penWidth);
}

bool HpglFillGraphic(CHpglWriter& writer, const CGraphic& graphic, const TPt<int>& at, int penWidth)
{
    std::unique_ptr<CZandroPolyList> list(graphic.MakePolyList(&at, true));
    return list && PlotFillPolyList(writer, *list, penWidth);
}
