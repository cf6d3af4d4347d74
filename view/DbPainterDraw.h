// Draws the board database's shapes (imported CAD data) on the viewport's drawing port, in the
// pen colour in force: the view's side of the database's painter.
#pragma once

#include "pxdb/DbPainter.h"

class CViewDbPainter final : public pxdb::IDbPainter {
public:
    // Half the side of a location marker, in pixels.
    static constexpr int kMarkerHalf = 3;

    void Line(CViewport& viewport, const TPt<int>& from, const TPt<int>& to, int width) override;
    void Polygon(CViewport& viewport, const TPt<int>* points, int count, bool filled) override;
    void Circle(CViewport& viewport, const TPt<int>& center, int radius, bool filled) override;
    void Marker(CViewport& viewport, const TPt<int>& at) override;
};

// The one the program installs.
CViewDbPainter& ProgramDbPainter();
