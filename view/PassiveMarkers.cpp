/*
 * Draws two optional marks for a resistor flash on a passive layer, both built from single line
 * segments. DrawPassiveMarkers checks the layer and its switches, then calls DrawOhmsSymbol and
 * DrawPassiveOutline independently of each other. Both take the point where the flash is being
 * drawn, which may differ from its stored location, and both switch the port to copy mode and put
 * its raster operation back before returning true.
 */
#include "view/PassiveMarkers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "core/TRct.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "view/ItemDraw.h"
#include "view/ViewWindow.h"

namespace {

// The type test guards the downcast; any other item yields null, which callers treat as nothing to
// mark.
const CAperture* FlashAperture(const CDbItem& flash)
{
    return flash.GetType() == ITEM_FLASH ? static_cast<const CDbFlash&>(flash).GetItemAperture() : nullptr;
}

// The flash with its aperture round its location, whatever the extents switch says.
TRct<int> FlashBox(const CDbItem& item)
{
    TRct<int> r = item.GetExtents();
    int hw = 0, hh = 0;
    if (item.GetType() == ITEM_FLASH) {
        const TPt<int> at = item.GetLocation();
        // Starts as a point at the location and grows by the aperture's half sizes; when those
        // cannot be had, the point itself is the result.
        r = TRct<int>(at.x, at.y, at.x, at.y);
        if (static_cast<const CDbFlash&>(item).SizedHalves(hw, hh))
            r.Inflate(hw, hh);
    }
    return r;
}

}  // namespace

bool DrawOhmsSymbol(CDrawPort& dc, const CDbItem& flash, const TPt<int>& location)
{
    const CAperture* ap = FlashAperture(flash);
    if (!ap)
        return false;
    // An aperture of 200 by 120 gives r = 60 and a unit u of 6: the circle then has radius 24, the
    // sign spans 48 across, and the pen is 2 wide.
    const int r = std::min(ap->GetWidth(), ap->GetHeight()) / 2;
    if (DbLengthToPixels(r) < kOhmsSymbolMinPixels)
        return false;
    const int u = r / 10;
    const int cx = location.x, cy = location.y;
    // The legs meet the circle on its lower half.
    const int rise = static_cast<int>(std::lround(u * std::sqrt(15.0)));
    const TPt<int> a(cx - u, cy - rise), b(cx + u, cy - rise);
    const int pen = u / 3;
    const int colour = GetDesignEnv().BkColor;
    // The layer's own raster operation comes back for the items after this one.
    const int rop = dc.GetRop();
    SetRasterOp(dc, RopCopyPen);
    const TPt<int> strokes[][2] = {
        {{cx - 4 * u, cy - 4 * u}, {cx - 4 * u, cy - 5 * u}},
        {{cx - u, cy - 5 * u}, {cx - 4 * u, cy - 5 * u}},
        {{cx - u, cy - 5 * u}, a},
        {{cx + 4 * u, cy - 4 * u}, {cx + 4 * u, cy - 5 * u}},
        {{cx + u, cy - 5 * u}, {cx + 4 * u, cy - 5 * u}},
        {{cx + u, cy - 5 * u}, b},
    };
    for (const auto& s : strokes)
        DrawSlotSegment(dc, s[0], s[1], pen, colour, false);
    // Clockwise from the left leg over the top to the right one.
    const std::vector<TPt<int>> arc = SegmentArcPoints(a, location, b, true, ArcChordStep(4 * u));
    for (size_t i = 1; i < arc.size(); ++i)
        DrawSlotSegment(dc, arc[i - 1], arc[i], pen, colour, false);
    SetRasterOp(dc, rop);
    return true;
}

bool DrawPassiveOutline(CDrawPort& dc, const CDbItem& flash, const TPt<int>& location)
{
    // Resolving a bar may only rewrite the flash's stale index hint.
    CDbItem* resistor = const_cast<CDbItem*>(&flash);
    // The second bar is looked up only when the first was found, so one missing bar already means
    // no outline.
    const CDbItem* bar1 = GetBar(resistor, "EPTBar1UId", "EPTBar1Idx");
    const CDbItem* bar2 = bar1 ? GetBar(resistor, "EPTBar2UId", "EPTBar2Idx") : nullptr;
    if (!bar2)
        return false;
    const TRct<int> own = FlashBox(flash);
    TRct<int> box = own;
    box.Union(FlashBox(*bar1));
    box.Union(FlashBox(*bar2));
    const TPt<int> centre = own.GetCenter();
    // The box is computed at the stored positions and then shifted as a whole: a flash centred at
    // x = 100 but drawn at x = 600 moves the box by 500, bars included.
    const int dx = location.x - centre.x, dy = location.y - centre.y;
    box = TRct<int>(box.x1 + dx, box.y1 + dy, box.x2 + dx, box.y2 + dy);
    const int rop = dc.GetRop();
    SetRasterOp(dc, RopCopyPen);
    const TPt<int> corners[] = {{box.x1, box.y1}, {box.x2, box.y1}, {box.x2, box.y2}, {box.x1, box.y2}};
    // Bottom, right, top, left.
    for (int i = 0; i < 4; ++i)
        DrawSlotSegment(dc, corners[i], corners[(i + 1) % 4], 0, 0, false);
    SetRasterOp(dc, rop);
    return true;
}

void DrawPassiveMarkers(CDrawPort& dc, CLayer& layer, const CDbItem& flash, const TPt<int>& location)
{
    // HasPassiveInfo has to pass before the record is dereferenced below.
    if (!IsPassiveType(layer.Type) || !layer.HasPassiveInfo() || flash.GetType() != ITEM_FLASH)
        return;
    const tagPASSIVEINFO& info = *layer.GetPassiveInfo();
    if (info.EPShowMark && (flash.GetFlags() & IF_EMBEDDED_PASSIVE))
        DrawOhmsSymbol(dc, flash, location);
    if (info.EPShowOutline && PassiveLinksExist(const_cast<CDbItem*>(&flash)))
        DrawPassiveOutline(dc, flash, location);
}
