/*
 * Draws a list of items on one label raster and packs its lit pixels into the image's one-bit
 * rows. The caller sets the size, window and scale beforehand; the bits are replaced on each call,
 * not added to.
 */
#include "view/DrawnPadImageDraw.h"

#include <cstdint>

#include "layers/Layer.h"
#include "model/DbItem.h"
#include "netlist/extract/LabelRaster.h"
#include "netlist/extract/NetlistBitmap.h"
#include "view/NetlistBitmapDraw.h"

namespace {

// Drawn as the copper area draws a band: white items over a label raster that keeps the view's
// state, then every lit pixel one bit.
class CViewDrawnPadImage final : public IDrawnPadImage {
public:
    void DrawItems(CLayer& layer, const std::vector<const CDbItem*>& items, tagDRAWNPADIMAGE& image) override
    {
        const size_t rowBytes = static_cast<size_t>(image.widthPx) / 8;
        // Cleared before the size check, so an image that cannot be drawn, such as one with a
        // scale of 0, comes back blank and not with old bits.
        image.bits.assign(rowBytes * static_cast<size_t>(image.heightPx > 0 ? image.heightPx : 0), 0);
        if (image.widthPx <= 0 || image.heightPx <= 0 || image.scale <= 0)
            return;
        CLabelRaster<uint16_t> picture(image.widthPx, image.heightPx);
        tagNETBITMAPVIEW view;
        view.target = &picture;
        view.window = image.window;
        view.width = image.widthPx;
        view.height = image.heightPx;
        view.scale = image.scale;
        // The image has no limits of its own, so the window serves for both.
        view.limits = image.window;
        for (const CDbItem* item : items)
            ViewNetlistBitmapDraw().DrawOneItem(*item, layer, true, view);
        for (int y = 0; y < image.heightPx; ++y) {
            uint8_t* row = image.bits.data() + static_cast<size_t>(y) * rowBytes;
            // The lowest bit is the leftmost pixel: x = 13 sets mask 0x20 in byte 1.
            for (int x = 0; x < image.widthPx; ++x)
                if (picture.At(x, y) != 0)
                    row[x / 8] = static_cast<uint8_t>(row[x / 8] | (1u << (x % 8)));
        }
    }
    int BytesPerPixel() const override { return 2; }
};

}  // namespace

IDrawnPadImage& ViewDrawnPadImage()
{
    static CViewDrawnPadImage draw;
    return draw;
}
