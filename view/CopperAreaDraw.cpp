#include "view/CopperAreaDraw.h"

#include <cstdint>

#include "layers/Layer.h"
#include "netlist/extract/LabelRaster.h"
#include "netlist/extract/NetlistBitmap.h"
#include "view/NetlistBitmapDraw.h"

namespace {

// The band is drawn as the netlist bitmap draws a layer (copper white, clear black, the view's
// state put back), then every lit pixel becomes a set bit.
class CViewCopperAreaDraw final : public ICopperAreaDraw {
public:
    void DrawLayer(CLayer& layer, tagCOPPERBAND& band) override
    {
        if (band.widthPx <= 0 || band.rows <= 0)
            return;
        CLabelRaster<uint16_t> picture(band.widthPx, band.rows);
        tagNETBITMAPVIEW view;
        view.target = &picture;
        view.window = band.window;
        view.width = band.widthPx;
        view.height = band.rows;
        view.scale = band.scale;
        view.limits = band.limits;
        ViewNetlistBitmapDraw().DrawLayerItems(layer, view);
        const size_t rowBytes = static_cast<size_t>(band.widthPx) / 8;
        for (int y = 0; y < band.rows; ++y) {
            uint8_t* row = band.bits.data() + static_cast<size_t>(y) * rowBytes;
            for (int x = 0; x < band.widthPx; ++x)
                if (picture.At(x, y) != 0)
                    row[x / 8] = static_cast<uint8_t>(row[x / 8] | (1u << (x % 8)));
        }
    }
    int BytesPerPixel() const override { return 2; }
};

}  // namespace

ICopperAreaDraw& ViewCopperAreaDraw()
{
    static CViewCopperAreaDraw draw;
    return draw;
}
