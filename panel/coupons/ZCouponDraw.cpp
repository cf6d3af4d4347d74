/*
 * Builds the shapes of the impedance coupon and adds them to a layer. A shape with a width first
 * gets a D-code from ZRoundAperture and is dropped with false when that is not positive, which
 * also covers a null layer. Traces are built in two stages: ZAppendLoop extends a list of corners,
 * then ZAddPath turns the list into one polygon item. Lengths are integers at 2540000 units to the
 * inch, so 100000 to the millimetre.
 */
#include "panel/coupons/ZCouponDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/ImpedanceCoupon.h"

int ZInch(double inches) { return static_cast<int>(std::lround(inches * 2540000.0)); }

// An unset or non-finite value gives 0, the same result as an unknown unit; 0.1 mm gives 10000 and
// 100 microns give the same.
int ZLengthToDb(const pxdb::CReqSetProperty& p)
{
    if (!pxdb::IsReqSetSet(p.value) || !std::isfinite(p.value))
        return 0;
    double db = 0;
    switch (p.unit) {
    case pxdb::kReqSetUnitMM:
        db = p.value * 100000.0;
        break;
    case pxdb::kReqSetUnitMicron:
        db = p.value * 100.0;
        break;
    case pxdb::kReqSetUnitInch:
        db = p.value * 2540000.0;
        break;
    default:
        return 0;
    }
    // Lengths beyond a metre are no coupon's; they are bounded rather than wrapped.
    constexpr double kLimit = 100000000.0;
    // Clamping before the rounding keeps the result within int: 50000 mm would be 5000000000 and
    // becomes 100000000.
    return static_cast<int>(std::lround(std::clamp(db, -kLimit, kLimit)));
}

int ZRoundAperture(CLayer* layer, int diameter)
{
    CApertureList* list = layer ? layer->GetApertureList() : nullptr;
    if (!list)
        return -1;
    const int d = list->FindOrAddRound(diameter, true);
    if (d < 0)
        throw CCommandAbortException("Unable to define aperture", "Warning");
    return d;
}

bool ZAddFlash(CLayer* layer, const TPt<int>& at, int diameter)
{
    const int d = ZRoundAperture(layer, diameter);
    // The test of d comes first: a null layer has given -1, so layer is not dereferenced.
    return d > 0 && layer->AddFlash(at, d, 0, 0, 0, false);
}

bool ZAddLine(CLayer* layer, const TPt<int>& a, const TPt<int>& b, int width)
{
    const int d = ZRoundAperture(layer, width);
    return d > 0 && layer->AddDraw(a, b, d, 0, 0, 0, false);
}

namespace {

bool AddPoly(CLayer* layer, CPolygon& poly, int dcode, bool filled)
{
    auto item = std::make_unique<CDbPoly>(poly);
    item->SetRaster(filled);
    item->SetDCode(dcode);
    return layer->AddItem(item.get(), SLOT_INDEXED, false, true);
}

}  // namespace

bool ZAddFilledRect(CLayer* layer, const TRct<int>& r)
{
    if (!layer)
        return false;
    CPolygon poly;
    poly.AddCrn(TPt<int>(r.x1, r.y1));
    poly.AddCrn(TPt<int>(r.x1, r.y2));
    poly.AddCrn(TPt<int>(r.x2, r.y2));
    poly.AddCrn(TPt<int>(r.x2, r.y1));
    poly.AddCrn(TPt<int>(r.x1, r.y1));
    poly.Close(true);
    return AddPoly(layer, poly, 0, true);
}

bool ZAddOutline(CLayer* layer, const TRct<int>& r, int width)
{
    const int d = ZRoundAperture(layer, width);
    if (d <= 0)
        return false;
    CPolygon poly;
    poly.AddCrn(TPt<int>(r.x1, r.y1));
    poly.AddCrn(TPt<int>(r.x1, r.y2));
    poly.AddCrn(TPt<int>(r.x2, r.y2));
    poly.AddCrn(TPt<int>(r.x2, r.y1));
    poly.AddCrn(TPt<int>(r.x1, r.y1));
    return AddPoly(layer, poly, d, false);
}

bool ZAddHole(CLayer* layer, const TPt<int>& at)
{
    CNCToolTable* table = layer ? layer->GetNCToolTable() : nullptr;
    if (!table)
        return false;
    const int tool = table->FindOrAddToolOfSize(ZCouponGeometry().holeSize, NC_TOOL_DRILL);
    return tool > 0 && layer->AddDrill(at, tool, 1, 0, 0, 0, false);
}

void ZAppendLoop(std::vector<ZPathPoint>& path, const TRct<int>& band, int e, bool wrap, bool radiusCorners)
{
    const TPt<int> P = path.back().p;
    const int h = band.y2 - band.y1;
    const int midY = band.y1 + h / 2;
    // Leaves the last point at 45 degrees: from (0, 0) with band.y1 at 100 the first corner is
    // (100, 100), and with radiusCorners an arc of radius 100 about (100, 0) replaces the
    // diagonal. The path must not be empty, as it starts from back().
    const TPt<int> first(P.x + (band.y1 - P.y), band.y1);
    if (radiusCorners)
        path.push_back({TPt<int>(first.x, P.y), true, true});
    path.push_back({first});
    const int rightX = band.x2 - h / 2;
    path.push_back({TPt<int>(rightX, band.y1)});
    path.push_back({TPt<int>(rightX, midY), true, false});
    path.push_back({TPt<int>(rightX, band.y2)});
    if (wrap) {
        const int leftX = band.x1 + h / 2;
        path.push_back({TPt<int>(leftX, band.y2)});
        path.push_back({TPt<int>(leftX, midY), true, false});
        path.push_back({TPt<int>(leftX, band.y1)});
        e -= ZCouponGeometry().padRowY;
    }
    // The last run keeps the Y reached so far: band.y2 after one turn, band.y1 after a full wrap.
    path.push_back({TPt<int>(e, path.back().p.y)});
}

bool ZAddPath(CLayer* layer, const std::vector<ZPathPoint>& path, bool mirror, int width)
{
    const int d = ZRoundAperture(layer, width);
    if (d <= 0 || path.size() < 2)
        return false;
    CPolygon poly;
    for (const ZPathPoint& c : path) {
        const TPt<int> p(c.p.x, mirror ? -c.p.y : c.p.y);
        // Mirroring turns the sense of rotation round, so cw is flipped together with the sign of
        // Y; plain corners pass false.
        poly.AddCrn(p, c.arcCentre, c.arcCentre && (mirror ? !c.cw : c.cw));
    }
    return AddPoly(layer, poly, d, false);
}
