// Filled areas of a DXF export: a closed zero-width POLYLINE along the outline, a solid HATCH, or
// strokes of the fill size that paint the area.
#include <cmath>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "fab/ItemPolys.h"
#include "fab/PolyListItems.h"
#include "geom/Polygon.h"
#include "io/dxf/write/DxfExport.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

namespace {

constexpr double kDxfAreaPi = 3.14159265358979323846;

double DxfAreaDegrees(const TPt<int>& centre, const TPt<int>& p)
{
    // atan2 gives negative angles below the centre, which are moved up by a full turn: a point
    // straight below the centre gives 270, not -90.
    double a = std::atan2(static_cast<double>(p.y) - centre.y, static_cast<double>(p.x) - centre.x) * 180 / kDxfAreaPi;
    if (a < 0)
        a += 360;
    return a;
}

// The outline polygons of an item: the item's own when it has no voids, else its pieces with the
// voids opened into their outlines.
template <class Write>
void DxfEachOutline(const CDbPoly& poly, Write write)
{
    // The polygons passed to write belong to the item or to the local list, so write must not keep
    // a reference to them. If the voids cannot be opened, nothing is written for the item.
    if (poly.GetVoidCount() == 0) {
        if (const CPolygon* outline = poly.GetOutline(); outline && !outline->IsEmpty())
            write(*outline);
        return;
    }
    ItemList pieces;
    if (!ExposePolyVoids(poly, pieces, false, 0))
        return;
    for (const auto& piece : pieces)
        if (const auto* p = dynamic_cast<const CDbPoly*>(piece.get()))
            if (const CPolygon* outline = p->GetOutline(); outline && !outline->IsEmpty())
                write(*outline);
}

}  // namespace

std::unique_ptr<CPolygon> SweptDrawOutline(const TPt<int>& start, const TPt<int>& end, int width, int height)
{
    // Halving drops the odd unit: a width of 5 reaches 2 to each side. A horizontal draw from (0,
    // 0) to (10, 0) with width 4 and height 2 gives the rectangle from (-2, -1) to (12, 1). Equal
    // end points take the first branch and give a single rectangle.
    const int a = width / 2, b = height / 2;
    auto polygon = std::make_unique<CPolygon>();
    std::vector<TPt<int>> corners;
    if (start.x == end.x) {
        const int lo = std::min(start.y, end.y), hi = std::max(start.y, end.y);
        corners = {{start.x - a, lo - b}, {start.x + a, lo - b}, {start.x + a, hi + b}, {start.x - a, hi + b}};
    } else if (start.y == end.y) {
        const int lo = std::min(start.x, end.x), hi = std::max(start.x, end.x);
        corners = {{lo - a, start.y - b}, {hi + a, start.y - b}, {hi + a, start.y + b}, {lo - a, start.y + b}};
    } else {
        // The hull of the rectangles at both ends: walk the eight corners counter-clockwise,
        // keeping the six on the hull.
        const TPt<int> p = start.x < end.x ? start : end, q = start.x < end.x ? end : start;
        // With p as the left end only rising and falling draws remain. A rising one leaves out the
        // upper right corner at p and the lower left at q, a falling one the lower right at p and
        // the upper left at q.
        if (q.y > p.y)
            corners = {{p.x - a, p.y - b}, {p.x + a, p.y - b}, {q.x + a, q.y - b},
                       {q.x + a, q.y + b}, {q.x - a, q.y + b}, {p.x - a, p.y + b}};
        else
            corners = {{p.x - a, p.y - b}, {q.x - a, q.y - b}, {q.x + a, q.y - b},
                       {q.x + a, q.y + b}, {p.x + a, p.y + b}, {p.x - a, p.y + b}};
    }
    for (const TPt<int>& c : corners)
        polygon->AddCrn(c);
    // The first corner is repeated because the writers below make one edge per step from corner to
    // corner and add no closing edge themselves.
    polygon->AddCrn(corners.front());
    polygon->SetFlagBits(POLY_CLOSED, true);
    polygon->SetFlagBits(POLY_RASTER, true);
    return polygon;
}

void CDXFExport::WriteArea(CDbPoly& poly, const std::string& layer)
{
    // A mode other than hatch or vector fill gives the outline. Outline and hatch go through
    // DxfEachOutline, which opens voids first, while the vector fill turns the whole item into a
    // polygon list.
    switch (settings.PolygonMode) {
    case kDxfHatch:
        WritePolygonHatch(poly, layer);
        break;
    case kDxfVectorFill:
        WriteItemVectorFill(poly, layer);
        break;
    default:
        WritePolygonOutline(poly, layer);
        break;
    }
}

void CDXFExport::WriteSweptArea(const CPolygon& outline, const std::string& layer)
{
    switch (settings.PolygonMode) {
    case kDxfHatch:
        WriteHatch(outline, layer);
        break;
    case kDxfVectorFill:
        WritePolygonVectorFill(outline, layer);
        break;
    default:
        WriteOutlinePolyline(outline, layer);
        break;
    }
}

void CDXFExport::WritePolygonOutline(CDbPoly& poly, const std::string& layer)
{
    DxfEachOutline(poly, [&](const CPolygon& outline) { WriteOutlinePolyline(outline, layer); });
}

void CDXFExport::WritePolygonHatch(CDbPoly& poly, const std::string& layer)
{
    DxfEachOutline(poly, [&](const CPolygon& outline) { WriteHatch(outline, layer); });
}

void CDXFExport::WriteOutlinePolyline(const CPolygon& outline, const std::string& layer)
{
    tagDXFENTITY* polyline = NewPolyline(1);
    ++counts.polygons;
    if (!polyline)
        return;
    DxfSetString(polyline->fields, 8, layer.c_str());
    const CPolygon::Corners& corners = outline.GetCrns();
    // An outline without corners has no start point, so the new entity is released here and does
    // not reach WriteEntity.
    if (corners.empty()) {
        DxfFreeEntity(polyline);
        return;
    }
    TPt<int> previous = corners[0].Loc();
    bool first = true;
    for (size_t i = 1; i < corners.size(); ++i) {
        const CPolyCrn& c = corners[i];
        // An arc takes two corners, its centre and then its end point, hence the extra step of i.
        // The corners P0, centre, P1, P2 give an arc from P0 to P1 and a line from P1 to P2.
        if (c.IsArc() && i + 1 < corners.size()) {
            const TPt<int> end = corners[i + 1].Loc();
            tagDXFARC arc = ArcOf(previous, end, c.Loc(), c.IsCW());
            arc.polyline = polyline;
            arc.first = first;
            arc.layer = layer;
            AddArcVertices(arc);
            previous = end;
            ++i;
        } else {
            tagDXFLINE line;
            line.polyline = polyline;
            line.first = first;
            line.sx = X(previous.x), line.sy = Y(previous.y);
            line.ex = X(c.Loc().x), line.ey = Y(c.Loc().y);
            line.layer = layer;
            AddLineVertices(line);
            previous = c.Loc();
        }
        first = false;
    }
    WriteEntity(polyline);
}

void CDXFExport::WriteHatch(const CPolygon& outline, const std::string& layer)
{
    const CPolygon::Corners& corners = outline.GetCrns();
    // The number of edges is written ahead of the edges, so it is counted first. This loop has to
    // skip arc end points just as the writing loop does: P0, centre, P1, P2, P0 makes 3 edges.
    int edges = 0;
    for (size_t i = 1; i < corners.size(); ++i, ++edges)
        if (corners[i].IsArc() && i + 1 < corners.size())
            ++i;
    WriteString(0, "HATCH");
    WriteString(5, NextHandle());
    WriteString(330, modelSpaceOwner);
    WriteString(100, "AcDbEntity");
    WriteString(100, "AcDbHatch");
    WriteString(8, layer);
    WritePoint(10, 0, 20, 0, 30, 0);
    WritePoint(210, 0, 220, 0, 230, 1);
    WriteString(2, "SOLID");
    WriteInt(70, 1);
    WriteInt(71, 0);
    WriteInt(91, 1);
    WriteInt(92, 1);
    WriteInt(93, edges);
    TPt<int> previous = corners.empty() ? TPt<int>() : corners[0].Loc();
    for (size_t i = 1; i < corners.size(); ++i) {
        const CPolyCrn& c = corners[i];
        if (c.IsArc() && i + 1 < corners.size()) {
            const TPt<int> end = corners[i + 1].Loc(), centre = c.Loc();
            double startDeg = DxfAreaDegrees(centre, previous), endDeg = DxfAreaDegrees(centre, end);
            // Angles of a clockwise arc go out mirrored, with group 73 set to 0: a clockwise
            // quarter from 90 to 0 degrees is written as 270 to 360.
            if (c.IsCW()) {
                startDeg = 360 - startDeg;
                endDeg = 360 - endDeg;
            }
            WriteInt(72, 2);
            WriteReal(10, X(centre.x));
            WriteReal(20, Y(centre.y));
            WriteReal(40, ToDxfUnits(std::hypot(static_cast<double>(previous.x) - centre.x,
                                                static_cast<double>(previous.y) - centre.y)));
            WriteReal(50, startDeg);
            WriteReal(51, endDeg);
            WriteInt(73, c.IsCW() ? 0 : 1);
            previous = end;
            ++i;
        } else {
            WriteInt(72, 1);
            WriteReal(10, X(previous.x));
            WriteReal(20, Y(previous.y));
            WriteReal(11, X(c.Loc().x));
            WriteReal(21, Y(c.Loc().y));
            previous = c.Loc();
        }
    }
    // These groups close the boundary and the hatch, so they must follow the last edge. Group 98
    // announces one seed point, given by the 10 and 20 after it.
    WriteInt(97, 0);
    WriteInt(75, 0);
    WriteInt(76, 1);
    WriteInt(98, 1);
    WriteReal(10, 0);
    WriteReal(20, 0);
    ++counts.polygons;
}

void CDXFExport::WriteItemVectorFill(CDbPoly& poly, const std::string& layer)
{
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&poly);
    if (list)
        WriteVectorFill(*list, layer);
}

void CDXFExport::WritePolygonVectorFill(const CPolygon& outline, const std::string& layer)
{
    std::unique_ptr<CZandroPolyList> list = PolygonToPolyList(&outline);
    if (list)
        WriteVectorFill(*list, layer);
}

void CDXFExport::WriteVectorFill(CZandroPolyList& list, const std::string& layer)
{
    if (list.IsEmpty())
        return;
    CApertureList* apertures = design.GetApertureList();
    // A fill size that rounds to 0 database units, or is negative, writes nothing, since the
    // strokes would have neither width nor spacing.
    const int w = static_cast<int>(std::lround(settings.FillSize * kDbUnitsPerInch));
    if (!apertures || w <= 0)
        return;
    // The outlines made below need a D-code, so a round aperture with the stroke width as its
    // diameter is added for the length of this call.
    const int dcode = apertures->AddHiddenShape(ApShapeRound, w, w, ApTypeThruHole, -1, false);
    if (dcode < 0)
        return;
    // The hidden aperture goes again however the fill ends (a polygon-library failure included).
    struct HiddenAperture {
        CApertureList* list;
        int dcode;
        // hidden is declared before the polygon lists and items below, so it is destroyed after
        // them and the D-code outlives the outlines made with it.
        ~HiddenAperture() { list->DeleteHidden(dcode); }
    } hidden{apertures, dcode};
    const double width = ToDxfUnits(w);
    // The strokes are centred on their path and reach half their width to each side: with w = 10,
    // a path 5 inside the edge paints up to the edge.
    std::unique_ptr<CZandroPolyList> inset(list.Size(w / 2, 4));
    if (inset && !inset->IsEmpty()) {
        ItemList outlines;
        PolyListToSimplePolys(outlines, dcode, inset.get());
        for (const auto& item : outlines)
            if (const auto* p = dynamic_cast<const CDbPoly*>(item.get()))
                WriteDrawnOutline(*p, layer);
        outlines.clear();
        // The horizontal strokes get w both as width and as spacing, so that neighbours meet
        // without a gap. They fill the inside of the outlines drawn above.
        std::unique_ptr<TZandroList<CZandroPEdge*>> strokes(inset->FillHoriz(w, w, false));
        if (strokes)
            while (CZandroPEdge* e = strokes->PopObj()) {
                // A popped edge belongs to this loop, which has to delete it after writing; a null
                // ends the loop.
                WriteWideLine(TPt<int>(e->GetStart().x, e->GetStart().y), TPt<int>(e->GetEnd().x, e->GetEnd().y),
                              width, layer);
                delete e;
            }
    }
}
