// The netlist bitmap: one layer's copper drawn into a raster of labels, every connected region a
// label grown by flood fill, every copper item and plated drill the label under it. A layer too
// large for the band memory is cut into horizontal bands, bottom to top, joined row against row.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/TRct.h"

class CAperture;
class CDbItem;
class CDrawPort;
class CDrillData;
class CLayer;
class CNetJoinTable;
struct tagDRILLREC;
template <typename T>
class CLabelRaster;

// Where and how one picture is drawn: the design rectangle the target covers, pixels per database
// unit, the rectangle beyond which items are culled, and whether the select group is left out.
struct tagNETBITMAPVIEW {
    CDrawPort* target = nullptr;
    TRct<int> window;
    int width = 0;
    int height = 0;
    double scale = 0;
    TRct<int> limits;
    bool skipSelectGroup = false;
    // Items left out of the picture altogether (null: none).
    bool (*leaveOut)(const CDbItem&) = nullptr;
    // The layer's slots to look at, ascending, holding every item that meets the limits (null:
    // every slot of the layer).
    const std::vector<int64_t>* listedSlots = nullptr;
};

// The view's item drawing as the bitmap needs it: items solid, undecorated, copper in white and
// clear items in black, with the rows counted from the window's top (y = window.y2 is row 0).
// The drawer keeps the view's own drawing state and puts it back before it returns.
// Declared here, installed by the composition root.
class INetlistBitmapDraw {
public:
    virtual ~INetlistBitmapDraw();
    virtual void DrawLayerItems(CLayer& layer, const tagNETBITMAPVIEW& view) = 0;
    // One item of the layer in white or black (mill items, aperture rasters).
    virtual void DrawOneItem(const CDbItem& item, CLayer& layer, bool white, const tagNETBITMAPVIEW& view) = 0;
};
void SetNetlistBitmapDraw(INetlistBitmapDraw* draw);
INetlistBitmapDraw* GetNetlistBitmapDraw();

// Settings of section "Netlist" that the bitmap reads.
inline constexpr int kNetlistAutoDpi = 2000;
inline constexpr int kNetlistMinDpi = 300;
inline constexpr int kNetlistMaxDpi = 10000;
// No bitmap is wider or taller than this many pixels.
inline constexpr int kNetlistMaxSide = 1 << 20;
// "Band Memory" in megabytes, never above three quarters of the memory the system has available.
inline constexpr int kNetlistBandMemoryMb = 256;
// A band wider than this many bytes of pixels is labelled in tiles of columns of at most this
// size (and at least kNetlistMinTileColumns wide): the passes over a tile (drawing, fills, the
// scan) stay in the caches, where a band of a large board is mostly a wait on memory.
inline constexpr int64_t kNetlistTileBytes = 4 << 20;
inline constexpr int kNetlistMinTileColumns = 512;

// The resolution of a generation bitmap: "DPI", and for 2000 (automatic) 8000 below 762 units of
// smallest aperture, 4000 below 1,905; limited to 300..10,000.
int NetlistBitmapResolution(const CLayer& layer, int requested);

// The one-bit pictures of the apertures that flashes are seeded from, drawn at one resolution and
// kept for the run; a change of resolution drops them.
class CApertureRasters {
public:
    struct tagRASTER {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bits;  // one byte a pixel, rows from the top
        bool At(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<size_t>(y) * width + x];
        }
    };
    // The raster of the flash's aperture at the resolution; null when the flash draws nothing.
    const tagRASTER* Get(const CDbItem& flash, CLayer& layer, int resolution);
    void Free();
    int Resolution() const { return m_resolution; }

private:
    int m_resolution = 0;
    std::unordered_map<const CAperture*, std::unique_ptr<tagRASTER>> m_rasters;
};

// One layer labelled for netlist generation, with 16- or 32-bit labels. The counter and the join
// table belong to the run.
template <typename T>
class TNetlistBitmap {
public:
    // Items for which skip answers true are drawn but take no label here.
    TNetlistBitmap(int& counter, CLayer& layer, CDrillData* drills, CNetJoinTable& joins, int resolution,
                   CApertureRasters& rasters, bool (*skip)(const CDbItem&) = nullptr);
    virtual ~TNetlistBitmap();
    TNetlistBitmap(const TNetlistBitmap&) = delete;
    TNetlistBitmap& operator=(const TNetlistBitmap&) = delete;

    // Labels the layer; true also for an empty bitmap, false when the labels ran out (Failed()).
    // Other failures (memory, a bitmap too large, an abort) are thrown.
    bool Generate();
    bool Failed() const { return m_failed; }
    int Resolution() const { return m_resolution; }
    int Bands() const { return m_bands; }
    int Width() const { return m_width; }
    int BandHeight() const { return m_bandHeight; }
    int Tiles() const { return m_tiles; }

protected:
    // The resolution of the setting "DPI" alone, without the automatic rule.
    struct tagSETTINGDPI {};
    TNetlistBitmap(int& counter, CLayer& layer, CDrillData* drills, CNetJoinTable& joins, CApertureRasters& rasters,
                   tagSETTINGDPI);

    bool PrepareBands();
    // The band's picture: its items, then its holes and routs; number counts the bands from 0.
    void DrawBand(const TRct<int>& band, int number);
    // Band number's rectangle, and the rectangle beyond which its drawing culls.
    TRct<int> BandRect(int number) const;
    TRct<int> DrawLimits(const TRct<int>& band) const;
    void ListBandItems();
    // Whether the band is cut into tiles of columns that fit the caches, and how wide they are.
    void ChooseTiles();
    // The current band's items, slots and hits listed with the tiles they may meet.
    void ListTileItems(int band);
    // Joins the tile's first column to the last of the tile on its left.
    void JoinLeftEdge();
    // The hits the current band and tile work from.
    virtual void JoinBandEdge();
    void DrillPass(bool first, int band);
    void SeedItems(int band);
    // One item's seed: inside a raster polygon, at its centre, else along its shape.
    void SeedItem(CDbItem& item);
    void LabelUnreached();
    virtual uint32_t NewLabel();
    bool PixelOf(const TPt<int>& p, int& col, int& row) const;
    virtual bool LabelAt(CDbItem& item, int col, int row);
    bool SeedCentre(CDbItem& item);
    bool SeedFlash(CDbItem& item);
    bool SeedDraw(CDbItem& item, const TPt<int>& a, const TPt<int>& b, bool tryStart);
    bool SeedArc(CDbItem& item);
    bool SeedPolygon(CDbItem& item);
    bool SeedInside(CDbItem& item);
    bool Skipped(const CDbItem& item) const;

    int& m_counter;
    CLayer& m_layer;
    CDrillData* m_drills;
    CNetJoinTable& m_joins;
    CApertureRasters& m_rasters;
    bool (*m_skip)(const CDbItem&);
    int m_resolution;
    double m_scale = 0;
    int m_width = 0;
    int m_height = 0;
    int m_bandHeight = 0;
    int m_bands = 0;
    TRct<int> m_extents;
    TRct<int> m_band;
    int m_widest = 0;
    bool m_failed = false;
    bool m_negative = false;
    bool m_ignoreGroup = false;
    std::vector<T> m_previousRow;
    std::vector<std::vector<CDbItem*>> m_bandItems;  // the items meeting each band, in store order
    // The slots of the items that meet each band's drawing limits, ascending (for several bands).
    std::vector<std::vector<int64_t>> m_bandSlots;
    std::vector<std::vector<TRct<int>>> m_bandSlotExtents;  // each listed slot's item's extents
    struct tagBANDHIT {
        CLayer* nc;  // null for the hits made from pads
        tagDRILLREC* hit;
        CDbItem* item;
    };
    // The drill hits that may meet each band, in the drill data's order (made by PrepareBands).
    std::vector<std::vector<tagBANDHIT>> m_bandHits;
    const std::vector<tagBANDHIT>& HitList(int band) const;
    std::unique_ptr<CLabelRaster<T>> m_raster;
    bool m_rasterPolygons = false;  // the layer holds raster polygons
    // Tiles: columns a tile (m_width when the band is one tile), tiles a band, the current one.
    int m_tileWidth = 0;
    int m_tiles = 1;
    int m_tile = 0;
    std::unique_ptr<CLabelRaster<T>> m_narrowRaster;  // the last tile's, when it is narrower
    std::vector<T> m_leftColumn;  // the last column of the tile on the left, from the top row
    struct tagTILEITEM {
        CDbItem* item;
        TRct<int> extents;
    };
    std::vector<std::vector<tagTILEITEM>> m_tileItems;  // the items of each tile of the band, to seed
    std::vector<std::vector<int64_t>> m_tileSlots;
    std::vector<std::vector<tagBANDHIT>> m_tileHits;
};

extern template class TNetlistBitmap<uint16_t>;
extern template class TNetlistBitmap<uint32_t>;
