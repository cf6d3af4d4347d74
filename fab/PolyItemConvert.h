// Polygon items through the polygon library and back: the region of an item (outline minus
// voids, resolved through an edge graph), polygon-library polygons as polygon items, contours
// as design polygons; and the item-polygon port that the items and the readers call.
#pragma once

#include <memory>
#include <vector>

#include "apertures/ApPorts.h"
#include "core/TRct.h"
#include "model/ItemPolygons.h"

class CDbItem;
class CDbPoly;
class CPolygon;
class CZandroPEdgeList;
class CZandroPoly;
class CZandroPolyList;
template <class T>
class TZandroList;

// The corners of a design polygon as edges of the working graph of the list (points within the
// library's tolerance one node, inconsistent arcs repaired or made straight, arcs over 180 degrees
// split), then the graph's loops (outlines, or with asVoids voids) appended to loops.
void AddCornerEdges(CZandroPolyList& graph, const CPolygon& polygon, TZandroList<CZandroPEdgeList*>& loops,
                    bool asVoids);

// The item's extents grown to cover every void.
TRct<int> GetRegionBox(const CDbPoly& poly);
// A new list of the item's outline minus its voids (null without outline). A graph that could
// only be closed by turning an edge round is still converted and logged as malformed.
std::unique_ptr<CZandroPolyList> MakeRegionPolyList(const CDbPoly& poly);
// The same, logging nothing: a malformed graph sets malformed instead.
std::unique_ptr<CZandroPolyList> MakeRegionPolyList(const CDbPoly& poly, bool& malformed);

// The contour's corners: its first start, then per edge an arc-centre corner (arcs) and its end.
bool ContourToCorners(const CZandroPEdgeList* contour, CPolygon& polygon);
// A new design polygon of the contour, closed as the contour is; null for an empty contour.
std::unique_ptr<CPolygon> ContourToPolygon(const CZandroPEdgeList* contour);
// A filled, dark polygon item with D-code 0 and the polygon's voids; null when degenerate.
std::unique_ptr<CDbPoly> PolyToPolyItem(const CZandroPoly* polygon);
// One item per non-degenerate polygon of the list, appended in list order (nothing for null);
// a negative polygon gives a clear item.
void PolyListToItems(std::vector<std::unique_ptr<CDbItem>>& out, const CZandroPolyList* list);

// What the program installs for IItemPolygons: the round trip of polygon items, their fillet and
// unsegmenting, the distance and area of items' polygons and one outline of several items; the
// other questions answer as without the operations until they are built.
class CItemPolygonOps : public CNullItemPolygons {
public:
    bool PolyItemRoundTrip(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results) override;
    bool PolyItemRoundTripQuiet(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results,
                                bool& malformed) override;
    // A vector polygon's outline as it stands (open or closed); a filled one as its region, which
    // must be one library polygon, outline and voids. A radius below 1 rounds nothing.
    bool SmoothPolyItem(const CDbItem* poly, const double values[3], std::vector<PolyFilletFailure>& errors,
                        std::unique_ptr<CDbItem>& result) override;
    // The same shapes through the library's unsegment with run length a and tolerance b (rounded).
    bool UnsegmentPolyItem(const CDbItem* poly, double a, double b, std::unique_ptr<CDbItem>& result) override;
    // Edge to edge through the items' polygons; 0 when they touch, overlap or one lies inside the
    // other; between the locations when neither has polygons.
    int ItemDistance(const CDbItem* a, const CDbItem* b) override;
    // The largest polygon (by box) of the items merged; with removeVoids without voids and grown.
    std::unique_ptr<CPolygon> OutlineFromItems(const std::vector<CDbItem*>& items, bool removeVoids, int grow) override;
    double ItemArea(const CDbItem* item) override;
};

CItemPolygonOps& ProgramItemPolygons();

// What the program installs for IAperturePolygons: custom apertures made of polygons.
class CAperturePolygonOps : public IAperturePolygons {
public:
    // Polygon primitives about the origin: outlines dark, voids clear.
    CGraphic* PolyListToCustomGraphic(const CZandroPolyList& polys, CApertureList& list) override;
    // Dark polygon primitives only: the voids are first opened to the outside.
    CGraphic* PolyListToMacroGraphic(const CZandroPolyList& polys, CApertureList& list) override;
    CApCustom* PolyListToCustomAp(const CZandroPolyList& polys, CApertureList* list, const std::string& name,
                                  TPt<int> centre) override;
    // b matched onto a by a rotation within the tolerance.
    bool ComparePolyLists(const CZandroPolyList& a, const CZandroPolyList& b, int tolerance, int& rotation) override;
};

CAperturePolygonOps& ProgramAperturePolygons();
