/*
 * Draws another design's layers as if they lay on the panel's layers. DrawPanelBlock adds up the
 * placement offset, maps panel layer numbers to image layers through the block, and hands each
 * image layer to DrawLayer by way of DrawImageLayer. DrawPanelBlockOutline works apart from that,
 * on an outline polygon it owns and may change freely.
 */
#include "view/PanelBlockDraw.h"

#include <algorithm>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PanelBlock.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"

namespace {

// Saturating: an offset near the coordinate limits stays a coordinate.
int AddClamped(int a, int b)
{
    // The sum is formed in 64 bits, so it cannot overflow before it is cut: 2147483000 + 1000
    // gives 2147483647 instead of wrapping.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT32_MIN, INT32_MAX));
}

void DrawImageLayer(CLayer* image, CDrawPort& dc, const TPt<int>& offset, const CTransform& t, int colour)
{
    tagDRAWLAYERARGS args;
    args.transform = &t;
    args.offset = &offset;
    args.colour = colour;
    DrawLayer(image, dc, args);
}

}  // namespace

void DrawPanelBlock(const CPanelBlock& block, CDrawPort& dc, int panelLayer, const TPt<int>* extra,
                    const CTransform& t, int colour)
{
    CLayerTable* design = block.GetImageDesign();
    CLayerTable* panel = block.GetOwner();
    if (!design || !panel)
        return;
    const TPt<int> anchor = block.GetOutlineOffset();
    const TPt<int> offset = extra ? TPt<int>(AddClamped(anchor.x, extra->x), AddClamped(anchor.y, extra->y)) : anchor;
    // The image's D-codes are its own list's: sizes cached for the panel's list do not hold.
    CApertureList* apertures = design->GetApertureList();
    auto imageLayer = [&](int number) -> CLayer* {
        // A negative number from the layer map means that no image layer lies under this panel
        // layer; a number the image design does not accept is treated the same way.
        const int image = block.ImageLayerOf(number);
        return image >= 0 && design->IsValidLayer(image, false) ? design->GetLayer(image) : nullptr;
    };
    if (panelLayer == -1) {
        if (apertures)
            apertures->ResetDrawCache();
        // Here the panel layer's display flag alone picks what is passed on, and no colours are
        // copied to the image layers.
        for (int n = 0; n < panel->GetCount(); ++n) {
            CLayer* shown = panel->GetLayer(n);
            if (!shown || !shown->Visibility)
                continue;
            if (CLayer* image = imageLayer(n))
                DrawImageLayer(image, dc, offset, t, colour);
        }
        return;
    }
    CLayer* image = imageLayer(panelLayer);
    if (!image)
        return;
    if (apertures)
        apertures->ResetDrawCache();
    // The copied values stay on the image layer after the drawing, so the next single-layer call
    // with colour -1 overwrites them again.
    if (colour == -1) {
        if (const CLayer* own = panel->GetLayer(panelLayer)) {
            image->FlashColor = own->FlashColor;
            image->DrawColor = own->DrawColor;
            image->Visibility = own->Visibility;
        }
    }
    DrawImageLayer(image, dc, offset, t, colour);
}

void DrawPanelBlockOutline(const CPanelBlock& block, CDrawPort& dc, const TPt<int>* offset, const CTransform& t,
                           int colour)
{
    std::unique_ptr<CPolygon> outline = block.GetOutline();
    if (!outline)
        return;
    // An outline is a closed shape, however its corners were listed.
    outline->Close(true);
    outline->Transform(t);
    // The offset comes after the transform, so it is not rotated or scaled with the corners. The
    // polygon then holds its final position, which is why the drawing call gets a zero offset.
    if (offset)
        outline->Offset(*offset);
    // The hidden zero-size aperture: a hairline.
    SetStrokeAperture(0, 0, ApShapeRound, 0);
    DrawPolygonOutline(dc, *outline, nullptr, colour, TPt<int>(0, 0), nullptr, true);
}
