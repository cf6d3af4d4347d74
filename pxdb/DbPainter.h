#pragma once
// The painter the database's Draw operations go through. The view installs one when it draws a
// domain; with none installed nothing is drawn. Coordinates are world coordinates with the
// viewport's current transform already applied.
#include "core/TPt.h"
#include "pxdb/PxdbExport.h"

class CViewport;

namespace pxdb {

class PXDB_API IDbPainter {
public:
    virtual ~IDbPainter();
    virtual void Line(CViewport& viewport, const TPt<int>& from, const TPt<int>& to, int width) = 0;
    // A closed outline of `count` points.
    virtual void Polygon(CViewport& viewport, const TPt<int>* points, int count, bool filled) = 0;
    virtual void Circle(CViewport& viewport, const TPt<int>& center, int radius, bool filled) = 0;
    // A small cross marking a location without a size of its own.
    virtual void Marker(CViewport& viewport, const TPt<int>& at) = 0;
};

// Null uninstalls.
PXDB_API void SetDbPainter(IDbPainter* painter);
PXDB_API IDbPainter& GetDbPainter();

}  // namespace pxdb
