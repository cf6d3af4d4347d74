/*
 * Draws layer items, polygons and drill holes into the one-bit rows of a copper band. Each drawing
 * call paints on a fresh label raster through the netlist bitmap drawer, and that raster is then
 * merged into the band's bits, so calls on the same band add up. Order matters: holes have to be
 * cut after the copper they pierce, because copper drawn later would set the cleared bits again.
 * The holes to cut can be taken from the drill data object, which is built once and then asked
 * layer by layer.
 */
#include "view/CopperAreaDraw.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "appsvc/Env.h"
#include "netlist/extract/LabelRaster.h"
#include "netlist/extract/NetlistBitmap.h"
#include "view/NetlistBitmapDraw.h"

namespace {

// The view points at the picture without owning it, so the picture must outlive every draw made
// through the view.
tagNETBITMAPVIEW CopperBandView(CLabelRaster<uint16_t>& picture, const tagCOPPERBAND& band)
{
    tagNETBITMAPVIEW view;
    view.target = &picture;
    view.window = band.window;
    view.width = band.widthPx;
    view.height = band.rows;
    view.scale = band.scale;
    view.limits = band.limits;
    return view;
}

// Every lit pixel of the picture sets (or, cutting, clears) its bit.
void CopperMergePicture(const CLabelRaster<uint16_t>& picture, tagCOPPERBAND& band, bool cut)
{
    // Rows are packed without padding, so the width has to be a multiple of 8. At 20 pixels
    // rowBytes would be 2, and pixel 16 would land in the first byte of the next row.
    const size_t rowBytes = static_cast<size_t>(band.widthPx) / 8;
    for (int y = 0; y < band.rows; ++y) {
        uint8_t* row = band.bits.data() + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < band.widthPx; ++x)
            if (picture.At(x, y) != 0) {
                // The leftmost pixel is the lowest bit: x = 10 goes to byte 1 as mask 0x04.
                const auto bit = static_cast<uint8_t>(1u << (x % 8));
                // Unlit pixels leave their bits alone, which lets several pictures build up in one
                // band.
                row[x / 8] = static_cast<uint8_t>(cut ? row[x / 8] & ~bit : row[x / 8] | bit);
            }
    }
}

// A filled item of no aperture: the polygon's own area.
std::unique_ptr<CDbPoly> CopperFilledPoly(const CPolygon& outline)
{
    auto poly = std::make_unique<CDbPoly>(outline);
    poly->SetDCode(0);
    poly->SetRaster(true);
    return poly;
}

// A closed circle of two half turns round the centre.
CPolygon CopperHoleCircle(const tagCOPPERHOLE& h)
{
    // The halving rounds down, so a size of 25 gives radius 12. Sizes of 0 and 1 still get radius
    // 1, which keeps the circle from collapsing to a point.
    const int r = std::max(1, h.size / 2);
    CPolygon c;
    // The centre stands between the two ends of each half turn: right point, centre, left point,
    // centre, right point.
    c.AddCrn(TPt<int>(h.pt.x + r, h.pt.y));
    c.AddCrn(h.pt, true, false);
    c.AddCrn(TPt<int>(h.pt.x - r, h.pt.y));
    c.AddCrn(h.pt, true, false);
    c.AddCrn(TPt<int>(h.pt.x + r, h.pt.y));
    c.Close(true);
    return c;
}

class CViewCopperDrills final : public CCopperDrills {
public:
    CViewCopperDrills(CLayerTable& table, int throughLayer) : m_data(&table)
    {
        // A copy of the first netlist's settings, so that putting in the through layer does not
        // change the design's own.
        tagNETLIST_SETTINGS settings = GetDesignEnv().Netlists[0];
        settings.DrillLayer = throughLayer;
        m_data.keepExtra = true;  // the hits are wanted
        m_data.Build(&settings);
    }
    std::vector<tagCOPPERHOLE> HolesSpanning(int layer) override
    {
        // Flattens the hits of the layer's entries into one list. Hits at the same place are not
        // merged, and a layer without entries gives an empty list.
        std::vector<tagCOPPERHOLE> out;
        CDrillDataIterator it(m_data, layer);
        for (tagDRILLDATAENTRY* entry = it.Current(); entry; entry = it.Next())
            for (const tagDRILLREC& hit : entry->points) {
                tagCOPPERHOLE h;
                h.pt = hit.pt;
                h.size = hit.size;
                h.tool = hit.tool;
                h.nonPlated = hit.nonPlated != 0;
                out.push_back(h);
            }
        return out;
    }

private:
    CDrillData m_data;
};

// The band is drawn as the netlist bitmap draws a layer (copper white, clear black, the view's
// state put back), then every lit pixel becomes a set bit.
class CViewCopperAreaDraw final : public ICopperAreaDraw {
public:
    void DrawLayer(CLayer& layer, tagCOPPERBAND& band) override
    {
        // An empty band returns before a raster of no size is made, and its bits stay as they
        // were.
        if (band.widthPx <= 0 || band.rows <= 0)
            return;
        CLabelRaster<uint16_t> picture(band.widthPx, band.rows);
        ViewNetlistBitmapDraw().DrawLayerItems(layer, CopperBandView(picture, band));
        CopperMergePicture(picture, band, false);
    }
    void FillPolygon(CLayer& layer, const CPolygon& polygon, tagCOPPERBAND& band) override
    {
        if (band.widthPx <= 0 || band.rows <= 0)
            return;
        CLabelRaster<uint16_t> picture(band.widthPx, band.rows);
        const std::unique_ptr<CDbPoly> item = CopperFilledPoly(polygon);
        ViewNetlistBitmapDraw().DrawOneItem(*item, layer, true, CopperBandView(picture, band));
        CopperMergePicture(picture, band, false);
    }
    void CutHoles(CLayer& layer, const std::vector<tagCOPPERHOLE>& holes, tagCOPPERBAND& band) override
    {
        if (band.widthPx <= 0 || band.rows <= 0 || holes.empty())
            return;
        // The holes drawn lit on their own picture, then taken out of the copper.
        CLabelRaster<uint16_t> picture(band.widthPx, band.rows);
        const tagNETBITMAPVIEW view = CopperBandView(picture, band);
        // The holes share one picture, so overlapping ones light the same pixels and the band is
        // walked once, not once per hole.
        for (const tagCOPPERHOLE& h : holes) {
            const std::unique_ptr<CDbPoly> item = CopperFilledPoly(CopperHoleCircle(h));
            ViewNetlistBitmapDraw().DrawOneItem(*item, layer, true, view);
        }
        CopperMergePicture(picture, band, true);
    }
    std::unique_ptr<CCopperDrills> BuildDrills(CLayerTable& table, int throughLayer) override
    {
        return std::make_unique<CViewCopperDrills>(table, throughLayer);
    }
    // The size of the uint16_t pixels of the label rasters above; the two must change together.
    int BytesPerPixel() const override { return 2; }
};

}  // namespace

ICopperAreaDraw& ViewCopperAreaDraw()
{
    static CViewCopperAreaDraw draw;
    return draw;
}
