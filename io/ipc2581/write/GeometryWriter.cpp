/*
 * Writes transforms, locations and polygons as IPC-2581 elements. Polygons come in two forms,
 * corner lists (WritePolygon) and edge lists (WriteEnginePolygon through WritePolySteps), and both
 * end up as a PolyBegin followed by segment and curve steps. Nothing is kept between calls: all
 * output goes straight to the context, so the intended parent element has to be open when a
 * function is called. Angles are in thousandths of a degree, 90000 being a quarter turn.
 */
#include "io/ipc2581/write/Ipc2581Geometry.h"

#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Transform.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

void WritePoint(CIpc2581Context& cx, const char* element, const TPt<int>& p)
{
    cx.Empty(element, {cx.LengthAttr("x", p.x), cx.LengthAttr("y", p.y)});
}

}  // namespace

// Only values that differ from "no change" become attributes, and without any the element is left
// out. WriteRotationXform, by contrast, writes its element even for rotation 0 without mirror.
void WriteXform(CIpc2581Context& cx, const CTransform& transform, bool withOffsets)
{
    std::vector<CAttribute> a;
    const TPt<int> origin = transform.GetOrigin();
    if (withOffsets && origin.x != 0)
        a.push_back(cx.LengthAttr("xOffset", origin.x));
    if (withOffsets && origin.y != 0)
        a.push_back(cx.LengthAttr("yOffset", origin.y));
    if (transform.GetAngle() != 0)
        a.push_back(CIpc2581Context::Attr("rotation", CIpc2581Context::FormatAngle(transform.GetAngle())));
    if (transform.IsMirrored())
        a.push_back(CIpc2581Context::Attr("mirror", "true"));
    if (!a.empty())
        cx.Empty("Xform", a);
}

void WriteApertureXform(CIpc2581Context& cx, const CAperture& aperture)
{
    // Example: an oblong taller than wide and turned by 300000 gets 390000 % 360000 = 30000, so 30
    // degrees. One turned by 270000 comes to 0 and, unless mirrored, needs no Xform.
    int rotation = aperture.GetRotation();
    // A tall oblong is in the dictionary as the wide oval: the quarter turn goes on the pad.
    if (aperture.GetShapeType() == ApShapeOblong && aperture.GetWidth() < aperture.GetHeight())
        rotation = (rotation + 90000) % 360000;
    WriteXform(cx, CTransform(0, 0, rotation, aperture.IsMirrored()), false);
}

void WriteRotationXform(CIpc2581Context& cx, int rotation, bool mirror)
{
    char buffer[32];
    // %g drops trailing zeros: 90000 gives "90" and 45500 gives "45.5".
    std::snprintf(buffer, sizeof buffer, "%g", rotation / 1000.0);
    cx.Empty("Xform", {CIpc2581Context::Attr("rotation", buffer), CIpc2581Context::Attr("mirror", mirror ? "true" : "false")});
}

void WritePrimitiveXform(CIpc2581Context& cx, const CAperture& aperture)
{
    WriteRotationXform(cx, aperture.GetRotation(), aperture.IsMirrored());
}

// Returns true only when it wrote an Xform, so the caller can tell whether the pad still needs
// one.
bool WritePadApertureXform(CIpc2581Context& cx, const CTransform& padTransform, int dcode)
{
    if (cx.options.allowXformInStandardPrimitive || cx.options.sourceFormat != 4)
        return false;
    const CApertureList* list = cx.Apertures();
    const CAperture* ap = list ? list->GetAt(dcode) : nullptr;
    if (!ap)
        return false;
    const int angle = ap->GetRotation();
    const TPt<int> origin = padTransform.GetOrigin();
    // The aperture's turn is used only if the pad's transform changes nothing itself. An aperture
    // at 45000 on an untouched pad gives a rotation of 45; on a pad that is turned, moved or
    // mirrored nothing is written.
    if (angle == 0 || padTransform.GetAngle() != 0 || origin.x != 0 || origin.y != 0 || padTransform.IsMirrored())
        return false;
    WriteXform(cx, CTransform(0, 0, angle), false);
    return true;
}

void WriteLocation(CIpc2581Context& cx, const TPt<int>& point) { WritePoint(cx, "Location", point); }

// Each edge adds only its end point, so the edges have to be in order and joined end to start;
// neither this nor closure is checked, and no closing step is added. An arc edge must have a
// centre. A contour without a first edge writes nothing.
void WritePolySteps(CIpc2581Context& cx, const CZandroPEdgeList& contour)
{
    const CZandroPEdge* first = contour.GetFirstEdge();
    if (!first)
        return;
    cx.Empty("PolyBegin", {cx.LengthAttr("x", first->GetStart().x), cx.LengthAttr("y", first->GetStart().y)});
    for (auto* n = contour.GetStart(); n; n = contour.GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e)
            continue;
        if (e->IsArc()) {
            const CZandroPt* c = e->GetCenter();
            cx.Empty("PolyStepCurve", {cx.LengthAttr("x", e->GetEnd().x), cx.LengthAttr("y", e->GetEnd().y),
                                       cx.LengthAttr("centerX", c->x), cx.LengthAttr("centerY", c->y),
                                       CIpc2581Context::Attr("clockwise", e->IsCW() ? "true" : "false")});
        } else {
            cx.Empty("PolyStepSegment", {cx.LengthAttr("x", e->GetEnd().x), cx.LengthAttr("y", e->GetEnd().y)});
        }
    }
}

// The Cutouts follow the Polygon as siblings and are not nested in it, so the caller supplies the
// element that holds them together.
void WriteEnginePolygon(CIpc2581Context& cx, const CZandroPoly& polygon, int rotation, bool mirror)
{
    // When primitives may not carry transforms, rotation and mirror are ignored here. When they
    // may, each Cutout repeats the Xform, as it lies outside the Polygon that has the first one.
    const bool xform = cx.options.allowXformInStandardPrimitive && (rotation != 0 || mirror);
    cx.Begin("Polygon");
    if (xform)
        WriteRotationXform(cx, rotation, mirror);
    if (const CZandroPEdgeList* outline = polygon.GetOutline())
        WritePolySteps(cx, *outline);
    cx.End();
    for (auto* n = polygon.GetFirstVoid(); n; n = polygon.GetNextVoid(n)) {
        const CZandroPEdgeList* hole = polygon.GetVoid(n);
        if (!hole)
            continue;
        cx.Begin("Cutout");
        if (xform)
            WriteRotationXform(cx, rotation, mirror);
        WritePolySteps(cx, *hole);
        cx.End();
    }
}

// An arc takes two corners, its centre and then its end. Corners A, B, centre C, D give a begin at
// A, a segment to B and a curve to D around C, then a segment back to A if the shape is closed and
// D is not A already.
void WritePolygon(CIpc2581Context& cx, const CPolygon& polygon, bool stroked, bool filled, int lineWidth,
                  int lineEndCode, bool asCutout)
{
    const CPolygon::Corners& corners = polygon.GetCrns();
    if (corners.empty())
        return;
    // A shape that is not stroked counts as closed whatever the polygon says. Outline needs all
    // three of stroked, closed and filled; a closed but unfilled one stays a Polyline with a
    // closing step.
    const bool closed = !stroked || polygon.IsClosed();
    const bool outline = stroked && polygon.IsClosed() && filled;
    if (outline) {
        cx.Begin("Outline");
        cx.Begin("Polygon");
    } else {
        cx.Begin(stroked ? "Polyline" : (asCutout ? "Cutout" : "Polygon"));
    }
    WritePoint(cx, "PolyBegin", corners.front().Loc());
    TPt<int> last = corners.front().Loc();
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const CPolyCrn& c = corners[i];
        if (!c.IsArc()) {
            WritePoint(cx, "PolyStepSegment", c.Loc());
            last = c.Loc();
            continue;
        }
        if (i + 1 >= corners.size()) {
            // An arc centre with no end corner: the arc ends on the first corner.
            AddLogLine("IPC-2581 Export: a polygon ends on an arc centre; the arc closes on its first corner.",
                       LOG_WARNING);
            const TPt<int>& end = corners.front().Loc();
            cx.Empty("PolyStepCurve", {cx.LengthAttr("x", end.x), cx.LengthAttr("y", end.y),
                                       cx.LengthAttr("centerX", c.Loc().x), cx.LengthAttr("centerY", c.Loc().y),
                                       CIpc2581Context::Attr("clockwise", c.IsCW() ? "true" : "false")});
            // The arc has come back to the first corner, so setting this keeps the closing segment
            // below from being written as well.
            last = end;
            break;
        }
        const TPt<int>& end = corners[i + 1].Loc();
        cx.Empty("PolyStepCurve", {cx.LengthAttr("x", end.x), cx.LengthAttr("y", end.y),
                                   cx.LengthAttr("centerX", c.Loc().x), cx.LengthAttr("centerY", c.Loc().y),
                                   CIpc2581Context::Attr("clockwise", c.IsCW() ? "true" : "false")});
        last = end;
        // Steps over the end corner, which the curve has already used; otherwise it would be
        // written again as a segment of length zero.
        ++i;
    }
    if (closed && last != corners.front().Loc())
        WritePoint(cx, "PolyStepSegment", corners.front().Loc());
    if (stroked) {
        // Ends the inner Polygon so that the LineDesc becomes a child of the Outline. A Polyline
        // has no inner element and takes it directly.
        if (outline)
            cx.End();
        cx.Empty("LineDesc", {cx.LengthAttr("lineWidth", lineWidth), CIpc2581Context::Attr("lineEnd", DrillShapeName(lineEndCode))});
    }
    cx.End();
}

// A null polygon writes nothing, so callers can pass an outline or void pointer on without testing
// it.
void WritePolygonIfAny(CIpc2581Context& cx, const CPolygon* polygon, bool stroked, bool filled, int lineWidth,
                       int lineEndCode, bool asCutout)
{
    if (polygon)
        WritePolygon(cx, *polygon, stroked, filled, lineWidth, lineEndCode, asCutout);
}
