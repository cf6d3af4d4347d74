// How far apart two design items are, edge to edge: closed formulas for round, square, rectangle
// and oblong flashes and strokes, the polygon library's distances for everything else; and the
// text that point-to-point measuring shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CZandroPolyList;

// Nothing measured yet: 60 inches in database units.
constexpr double kGapStartDistance = 152400000.0;

// The result and the parameters of one measure.
struct CItemGap {
    double dx = 0;
    double dy = 0;
    // 0 when the items touch or overlap; negative when one lies wholly inside the other's material.
    double distance = kGapStartDistance;
    int roundedDistance = 0;
    const CDbItem* first = nullptr;
    const CDbItem* second = nullptr;
    // An item drawn with a thermal aperture is measured by the inverse of its polygons.
    bool invertThermals = false;
    // Arcs are cut into straight pieces this far apart (thousandths of a degree).
    int arcStep = 1000;

    // Measures the two items; the rounded distance. A missing item is reported and measured as
    // nothing (the starting distance).
    int Measure();
    // The rounded distance in inches.
    double GetDistance() const;
    // Keeps the other's result when it is nearer.
    void KeepNearer(const CItemGap& other);
};

// One simple shape: a flash at p1 or a stroke from p1 to p2, sized by its aperture (or by the
// width and shape given when it has none).
struct CGapShape {
    TPt<int> p1;
    uint8_t kind = 1;  // bit 0: flash; a stroke carries 6
    int dcode = -1;
    TPt<int> p2;
    const CDbItem* item = nullptr;
    // Without an aperture: its shape code and sizes (round of width, a zero-width edge...).
    int shape = 0;
    int width = 0;
    int height = 0;
    bool rotated = false;
    bool plain = true;

    bool IsFlash() const { return (kind & 1) != 0; }
    // The stroke turned about the point until it lies level; the angle (degrees) turned by.
    double TurnLevel(const TPt<int>& about);
    // True when the centre lines of the two strokes cross or touch.
    bool Crosses(const CGapShape& other) const;
};

// A flash or a stroke of the item: a draw or slot with distinct ends is a stroke (ends ordered by
// x, then y), every other item a flash at its location.
CGapShape GapShapeOf(const CDbItem* item);
// A round stroke without aperture from the oblong's centre and sizes.
CGapShape OblongToStroke(const TPt<int>& centre, int width, int height);

int MeasureItemGap(CItemGap& gap, const CDbItem* first, const CDbItem* second);
// The record set up afresh (arcs cut every 5 degrees, thermals as drawn) and the gap of the two
// items measured into it.
CItemGap& InitItemGap(CItemGap& gap, const CDbItem* first, const CDbItem* second);
int MeasureShapeGap(CItemGap& gap, CGapShape& a, CGapShape& b);

// The formulas (each sets dx, dy, distance and roundedDistance of the record).
void RoundRoundGap(CItemGap& gap, const TPt<int>& c1, int d1, const TPt<int>& c2, int d2);
void RoundRectGap(CItemGap& gap, const TPt<int>& rectCentre, int w, int h, const TPt<int>& circle, int d);
void RoundStrokeGap(CItemGap& gap, const TPt<int>& circle, int d, const TPt<int>& a, const TPt<int>& b, int w);
void FlashFlashGap(CItemGap& gap, CGapShape& a, CGapShape& b);
void FlashStrokeGap(CItemGap& gap, CGapShape& flash, CGapShape& stroke);
void StrokeStrokeGap(CItemGap& gap, CGapShape& a, CGapShape& b, int wA, int wB);

// The quick distances of the drill-touch test (may be negative for the square).
int RoundRoundDistance(const TPt<int>& a, int da, const TPt<int>& b, int db);
int SquareRoundDistance(const TPt<int>& square, int side, const TPt<int>& circle, int d);

// Whether the point lies inside the closed outline of the vertices (a ray to the right).
bool PointInOutline(const TPt<int>& p, const std::vector<TPt<int>>& outline);

// One flattened list of all the items' polygons (clear items cut, in their order); owned by the caller.
std::unique_ptr<CZandroPolyList> MakeCachedPolyList(const std::vector<const CDbItem*>& items);

// The prompt text of a point-to-point measure: base minus end, the distance and the angle of the
// end seen from the base.
std::string PointDistanceText(const TPt<int>& base, const TPt<int>& end);
// The prompt text of the item measures: " DX:%s  DY:%s  Distance:%s" in display units.
std::string MeasureResultText(int dx, int dy, int distance);
// Center to center: the two reference points' differences (not negative) and their distance.
std::string CenterDistanceText(const TPt<int>& r1, const TPt<int>& r2);
// Edge to edge: the measured gap's components and its distance (through inches, as the record
// reports it).
std::string EdgeDistanceText(const CItemGap& gap);
