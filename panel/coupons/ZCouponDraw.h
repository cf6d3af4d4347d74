// Drawing primitives of the impedance coupon: holes, pads, lines, filled rectangles and open
// traces with arcs, each added to a layer of the coupon design.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "pxdb/stackup/ReqSet.h"

class CLayer;

// One corner of a trace; an arc is its centre corner between its two end corners.
struct ZPathPoint {
    TPt<int> p;
    bool arcCentre = false;
    bool cw = false;
};

// A length property in database units: millimetres, microns and inches convert, other units 0.
int ZLengthToDb(const pxdb::CReqSetProperty& p);
// Inches to database units, rounded.
int ZInch(double inches);

// The D-code of a round aperture of the diameter in the layer's aperture list (found or added);
// -1 for a layer without one. A full list throws CCommandAbortException ("Unable to define
// aperture").
int ZRoundAperture(CLayer* layer, int diameter);
bool ZAddFlash(CLayer* layer, const TPt<int>& at, int diameter);
bool ZAddLine(CLayer* layer, const TPt<int>& a, const TPt<int>& b, int width);
bool ZAddFilledRect(CLayer* layer, const TRct<int>& r);
bool ZAddOutline(CLayer* layer, const TRct<int>& r, int width);
// A drill of the coupon's hole size on an NC layer, its tool found or added; false without a
// tool table.
bool ZAddHole(CLayer* layer, const TPt<int>& at);
// The loop of a trace in the band from the path's last point, ending at X e (0.05 further left
// when the loop wraps round the band's left end).
void ZAppendLoop(std::vector<ZPathPoint>& path, const TRct<int>& band, int e, bool wrap, bool radiusCorners);
// One open path with a round aperture of the width; mirrored about the X axis for the lower band.
bool ZAddPath(CLayer* layer, const std::vector<ZPathPoint>& path, bool mirror, int width);
