// Small geometric judgements on the program's own data: shapes equal within a tolerance or after
// a rotation, circles and rectangles recognised among polygons, the polygon at a pad, graph nodes
// on a flash, coverage of a polygon by a layer's items, nearest edges and points, fillet rounding
// of polygon corners (corners that cannot be rounded become analysis errors) and the bridges that
// join the pieces of an aperture.
#pragma once

#include <memory>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CAnalysisError;
class CAperture;
class CDbItem;
class CLayer;
class CPolygon;
class CZandroNode;
class CZandroNodeBase;
class CZandroPEdge;
class CZandroPEdgeList;
class CZandroPoly;
class CZandroPolyList;
class CZandroPt;

using FilletErrorList = std::vector<std::unique_ptr<CAnalysisError>>;

// Both lists non-empty and their difference, shrunk by the tolerance, empty.
bool IsEquivalentWithin(const CZandroPolyList* a, const CZandroPolyList* b, int tolerance);
// Boxes of the overlap pieces of a and b that break an intersection of either; true when any.
bool CollectBreakingOverlaps(const CZandroPolyList& a, const CZandroPolyList* b, std::vector<TRct<int>>& out,
                             int depth);
// The polygon holding the pad's location, else one touching a disc of a quarter of the pad size.
CZandroPoly* FindPolyAtPad(const CZandroPolyList& list, const TPt<int>& location, int size);
bool IsItemInsidePoly(const CZandroPoly& polygon, const CDbItem& item);
bool FindTouchingPoly(const CZandroPolyList* list, const CDbItem& item, CZandroPoly*& out);
// How many of the list's polygons the layer's items cover by more than the fraction of their area.
int CountCoveredPolys(const CZandroPolyList& list, CLayer& layer, const CDbItem* excluded, double fraction,
                      bool skipSelectGroup);
bool ItemBoxTouches(const TRct<int>& r, const CDbItem* excluded, const CDbItem& item, bool skipSelectGroup);

bool IsRoundContour(const CZandroPEdgeList& contour, int tolerance, TPt<int>& centre, int& diameter);
bool IsRoundPoly(const CZandroPoly& polygon, int tolerance, TPt<int>& centre, int& diameter);
// Rotation in thousandths of a degree.
bool IsRectangleShape(const CZandroPoly& polygon, int tolerance, TPt<int>& centre, int& width, int& height,
                      int& rotation);
// The rotation (thousandths of a degree) that turns b onto a.
bool FindRotationMatch(const CZandroPolyList& a, const CZandroPolyList& b, int& rotation, int tolerance);
bool RotationMatches(const CZandroPolyList& a, const CZandroPolyList& b, double angle, int tolerance);
bool IsPointSymmetric(const CZandroPolyList& list);
double RoundAngleToTenth(double angle);

CZandroPEdge* LongestOutlineEdge(const CZandroPolyList* list);
double EdgePairDistance(const CZandroPEdge& e, const CZandroPEdge& f);
double ClosestEdgeTo(const CZandroPEdgeList& contour, const CZandroPEdge& edge, CZandroPEdge*& out);
bool ClosestEdgePair(const CZandroPoly& a, const CZandroPoly& b, CZandroPEdge*& onA, CZandroPEdge*& onB);
// The edge's start, end or midpoint, whichever is nearest; returns its squared distance.
double ClosestEdgeEndOrMid(const CZandroPEdge& edge, const CZandroPt& p, CZandroPt& out);
CZandroPt ClosestBoundaryPoint(const CZandroPoly& polygon, const CZandroPt& p, const CZandroPEdge* edge = nullptr);
CZandroPt ClosestBoundaryPointOfList(const CZandroPolyList& list, const CZandroPt& p);
int GetPolyNet(const CZandroPoly* polygon);
TPt<int> GetPointInFirstPoly(const CZandroPolyList* list);

// The first graph node on the flash, searching the node tree depth first (NE, NW, SE, SW).
CZandroNode* FindNodeInFlash(CZandroNodeBase* tree, const CDbItem& flash);
bool FlashContainsNode(const CZandroNode& node, const CDbItem& flash);
bool FlashContainsPoint(double x, double y, const CDbItem& flash);

// Rounds every corner whose angle lies in minimum .. maximum with an arc of the radius. A corner
// that cannot be rounded adds an error for the item when both are given.
bool FilletPolyList(CZandroPolyList& list, double minimum, double maximum, int radius, FilletErrorList* errors,
                    CDbItem* item);
bool FilletPoly(CZandroPoly& polygon, double minimum, double maximum, int radius, FilletErrorList* errors,
                CDbItem* item);
bool FilletContour(CZandroPEdgeList& contour, double minimum, double maximum, int radius, FilletErrorList* errors,
                   CDbItem* item);

// Bridge rectangles joining the pieces of the aperture's outline; null for fewer than 2 pieces or
// when a bridge cannot be made.
std::unique_ptr<CZandroPolyList> MakeBridgeList(CAperture& aperture, double fraction);
CZandroPoly* MakeBridgeRect(const CZandroPt& a, const CZandroPt& b, double fraction);

// The same shape within the tolerance, wherever the two lie.
bool IsSimilar(const CPolygon& a, const CPolygon& b, int tolerance);
