// What items and layers ask of the polygon operations on the design (items converted to the
// polygon library and back): distances, outline points, cutting, the round trip, smoothing and
// unsegmenting of polygon items, and one outline of several items. Without them each caller keeps
// what it has (a distance falls back to the gap between the extents).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CPolygon;
class CZandroPolyList;

// A corner a fillet could not round: the item, the corner, the radius tried, the range of tangent
// differences asked for and the corner's own.
struct PolyFilletFailure {
    const CDbItem* item = nullptr;
    TPt<int> corner;
    int radius = 0;
    double minimum = 0, maximum = 0, cornerAngle = 0;
};

// Results of cutting an item by a polygon.
enum ItemCutResult { CUT_UNTOUCHED = 0, CUT_REMOVED = 1, CUT_REPLACED = 2 };

class IItemPolygons {
public:
    virtual ~IItemPolygons();
    // Edge-to-edge distance of two items in database units; -1 when it cannot be measured.
    virtual int ItemDistance(const CDbItem* a, const CDbItem* b) = 0;
    // The nearest point of the item's outline; false when there is none.
    virtual bool NearestOutlinePoint(const CDbItem* item, const TPt<int>& p, TPt<int>& out) = 0;
    // A point inside the item with the later clear items of its layer cut away; false keeps the seed.
    virtual bool InteriorPointWithClears(const CDbItem* item, const TPt<int>& seed, const int* clearIndexes,
                                         TPt<int>& out) = 0;
    // Cuts an item by a polygon; the pieces of CUT_REPLACED are appended (the caller owns them).
    virtual int CutItemByPolygon(CDbItem* item, const CZandroPolyList* polygon, std::vector<CDbItem*>& replacement) = 0;
    // A polygon item through the polygon library and back (self-intersections resolved): polygon
    // items with outline and voids; false when nothing came back.
    virtual bool PolyItemRoundTrip(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results) = 0;
    // The same on any thread, logging nothing: a polygon PolyItemRoundTrip would log as malformed
    // sets malformed. False where not built (the caller takes PolyItemRoundTrip on its thread).
    virtual bool PolyItemRoundTripQuiet(const CDbItem*, std::vector<std::unique_ptr<CDbItem>>&, bool& malformed)
    {
        malformed = false;
        return false;
    }
    // Fillet (minimum and maximum tangent difference in degrees, radius) or unsegment (run length,
    // deviation) of a polygon item's outline and, for filled polygons, voids: a changed copy, false
    // when nothing changed; corners that could not be rounded are appended to errors.
    virtual bool SmoothPolyItem(const CDbItem* poly, const double values[3], std::vector<PolyFilletFailure>& errors,
                                std::unique_ptr<CDbItem>& result) = 0;
    virtual bool UnsegmentPolyItem(const CDbItem* poly, double a, double b, std::unique_ptr<CDbItem>& result) = 0;
    // The items as one polygon (the largest by box); with removeVoids its voids go and it is sized
    // out by grow. Null when none can be made.
    virtual std::unique_ptr<CPolygon> OutlineFromItems(const std::vector<CDbItem*>& items, bool removeVoids,
                                                       int grow) = 0;
    // The area of the item's polygon-library list; 0 when it has none.
    virtual double ItemArea(const CDbItem* item) = 0;
    // Whether the two items' polygons overlap (the library's overlap test, mode 3); the overlap
    // regions are added to regions when it is given.
    virtual bool ItemsOverlap(const CDbItem* a, const CDbItem* b, CZandroPolyList* regions) = 0;
};

class CNullItemPolygons : public IItemPolygons {
public:
    // The gap between the two extents (0 when they meet).
    int ItemDistance(const CDbItem* a, const CDbItem* b) override;
    bool NearestOutlinePoint(const CDbItem*, const TPt<int>&, TPt<int>&) override { return false; }
    bool InteriorPointWithClears(const CDbItem*, const TPt<int>&, const int*, TPt<int>&) override { return false; }
    int CutItemByPolygon(CDbItem*, const CZandroPolyList*, std::vector<CDbItem*>&) override { return CUT_UNTOUCHED; }
    bool PolyItemRoundTrip(const CDbItem*, std::vector<std::unique_ptr<CDbItem>>&) override { return false; }
    bool SmoothPolyItem(const CDbItem*, const double[3], std::vector<PolyFilletFailure>&,
                        std::unique_ptr<CDbItem>&) override
    {
        return false;
    }
    bool UnsegmentPolyItem(const CDbItem*, double, double, std::unique_ptr<CDbItem>&) override { return false; }
    std::unique_ptr<CPolygon> OutlineFromItems(const std::vector<CDbItem*>&, bool, int) override;
    double ItemArea(const CDbItem*) override { return 0.0; }
    bool ItemsOverlap(const CDbItem*, const CDbItem*, CZandroPolyList*) override { return false; }
};

// The installed operations (never null).
IItemPolygons& ItemPolygons();
// Installs them; null uninstalls. The caller keeps ownership.
void SetItemPolygons(IItemPolygons* polygons);
