// Filled polygons of one layer that lie inside other filled polygons of it become voids of them;
// polygons inside such a void (islands) stay polygons of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TRct.h"

class CDbPoly;
class CLayer;
class CLayerTable;
class CPolygon;

struct CDPFContour {
    CDbPoly* item = nullptr;
    TRct<int> extents;
    double area = 0;  // of the extents, square inches
};

class CDPFContourList {
public:
    CDPFContourList(CLayer* layer, std::uint8_t voidBoundary);
    ~CDPFContourList();
    // A contour for the item (its extents and their area).
    void Add(CDbPoly* item);

    std::vector<std::unique_ptr<CDPFContour>> contours;
    std::unique_ptr<CPolygon> assembling;  // the polygon being assembled by a reader, if any
    CLayer* layer = nullptr;
    std::uint8_t voidBoundary = 0;  // whether a point on a void's outline lies in the void
};

void NestContours(CDPFContourList& list);
// Every closed polygon of the layer filled (D-code 0) and nested; false only for no layer.
bool NestLayerPolygons(CLayer* layer);
// Polygons with voids (and, when asked, draws and flashes) split into void-less filled polygons,
// then all nested; false for no layer or when a polygon could not be added.
bool CutHolesInLayer(CLayer* layer, bool includeDrawsAndFlashes);
// The same for a layer number of the table (its validity test's result when it is not valid).
bool CutHolesInLayerByNumber(CLayerTable* table, int layerNumber, bool includeDrawsAndFlashes);
