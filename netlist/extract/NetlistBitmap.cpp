/*
 * Turns a layer into a bitmap of connected copper and gives each separate piece a label, which
 * becomes the net of the items on it. Generate works upwards in horizontal bands, split into tiles
 * from left to right where the band is wide: each piece is drawn, matched to its finished
 * neighbours, seeded from drill hits and items, then swept for copper that no seed reached. Pixels
 * are 0 for background, kUnlabelled for fresh copper, or a label drawn from the caller's counter.
 * Where two labels prove to be the same copper, nothing is repainted; the pair goes to the join
 * table. Drill hits keep their label in hit.mark, which ties copper on different layers together.
 */
#include "netlist/extract/NetlistBitmap.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "netlist/extract/LabelRaster.h"
#include "netlist/extract/NetJoinTable.h"
#include "platform/Heap.h"
#include "platform/Settings.h"

namespace {

// Draws nothing, so a bitmap made through it would hold no copper. Generate and
// CApertureRasters::Get therefore test IsInstalled() before they draw.
class CNoNetlistBitmapDraw final : public INetlistBitmapDraw {
public:
    void DrawLayerItems(CLayer&, const tagNETBITMAPVIEW&) override {}
    void DrawOneItem(const CDbItem&, CLayer&, bool, const tagNETBITMAPVIEW&) override {}
};

constinit TPort<INetlistBitmapDraw, CNoNetlistBitmapDraw> bitmapDrawPort;

// One unit is 10 nanometres; at 1000 dpi a pixel is 2540 units wide.
constexpr double kUnitsPerInch = 2540000.0;
// Doubles as the key by which Generate tells running out of labels from other aborts, so the
// thrown and the compared text must stay the same object or wording.
const char* const kBitmapMaxNetsText = "Max number of nets reached during Netlist Generation.";

// The memory one band may take: the "Band Memory" setting, within three quarters of what the
// system reports available.
int64_t BandMemoryCap()
{
    int mb = AppSettings().GetInt("Netlist", "Band Memory", kNetlistBandMemoryMb);
    // The limits keep a zero or negative setting from giving no memory at all, and hold the
    // product below far inside 64 bits.
    mb = std::clamp(mb, 1, 1 << 20);
    int64_t cap = static_cast<int64_t>(mb) * 1024 * 1024;
    // A report of zero or less counts as unknown and leaves the setting as it is. Dividing before
    // multiplying cannot overflow.
    if (const int64_t avail = AvailableMemoryBytes(); avail > 0)
        cap = std::min(cap, avail / 4 * 3);
    return cap;
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
// because casting a double outside the range of int is undefined.
int RoundToInt(double v) { return static_cast<int>(std::clamp(std::round(v), -2147483648.0, 2147483647.0)); }

template <typename F>
void ForEachLiveItem(CLayer& layer, F f)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem())
            f(slot->item);
    }
}

// Edges count as part of both rectangles, so an item that just touches the line between two bands
// is looked at in both.
bool RectsMeet(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The size is a diameter and is halved in whole units, so 5 gives a reach of 2. A negative size
// shrinks to the point itself.
TRct<int> DrillRect(const tagDRILLREC& hit)
{
    const int r = std::max(0, hit.size / 2);
    return TRct<int>(hit.pt.x - r, hit.pt.y - r, hit.pt.x + r, hit.pt.y + r);
}

// The NC layer of a drill-data entry; null for the entry made from pads.
CLayer* EntryLayer(CLayer& layer, const tagDRILLDATAENTRY& entry)
{
    CLayerTable* table = layer.GetOwner();
    return table && table->IsValidLayer(entry.layer, false) ? table->GetLayer(entry.layer) : nullptr;
}

// A negative index marks a hit with no item behind it; the callers then treat it as a plain round
// hole.
CDbItem* HitItem(CLayer* nc, const tagDRILLREC& hit)
{
    return nc && hit.itemIndex >= 0 ? nc->GetItem(hit.itemIndex) : nullptr;
}

// Item extents with the aperture sizes for the life of a bitmap.
struct tagTRUESIZE {
    // The initializer runs before the constructor body, so this holds the setting from before it
    // was switched on. The destructor puts it back on an exception too.
    bool was = GetTrueSizeExtents();
    tagTRUESIZE() { SetTrueSizeExtents(true); }
    ~tagTRUESIZE() { SetTrueSizeExtents(was); }
    tagTRUESIZE(const tagTRUESIZE&) = delete;
    tagTRUESIZE& operator=(const tagTRUESIZE&) = delete;
};

// Thirty-two bytes of pixels tested at once, two compares of sixteen bytes against the unlabelled
// value (a scan of word tricks spent most of a large board's pass on the arithmetic).
template <typename T>
constexpr size_t kPixelsAStep = 32 / sizeof(T);

// Answers whether there is such a pixel among 16 (two bytes each) or 8 (four bytes each), not
// where. It reads a full 32 bytes from any alignment, so the caller must make sure that many
// remain.
template <typename T>
bool HasUnlabelled(const T* pixels)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels) + 1);
    if constexpr (sizeof(T) == 2) {
        // The compare is for equal bits, so the change to a signed type does not matter.
        const __m128i u = _mm_set1_epi16(static_cast<short>(CLabelRaster<T>::kUnlabelled));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, u), _mm_cmpeq_epi16(b, u))) != 0;
    } else {
        const __m128i u = _mm_set1_epi32(static_cast<int>(CLabelRaster<T>::kUnlabelled));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(a, u), _mm_cmpeq_epi32(b, u))) != 0;
    }
}

}  // namespace

INetlistBitmapDraw::~INetlistBitmapDraw() = default;

void SetNetlistBitmapDraw(INetlistBitmapDraw* draw) { bitmapDrawPort.Install(draw); }
INetlistBitmapDraw* GetNetlistBitmapDraw() { return bitmapDrawPort.IsInstalled() ? &bitmapDrawPort.Get() : nullptr; }

// An explicit request wins, then the "DPI" setting, and only when both are automatic does the
// layer's smallest item decide. Whatever the source, the result is clamped to the allowed range.
int NetlistBitmapResolution(const CLayer& layer, int requested)
{
    int dpi = requested;
    if (dpi == kNetlistAutoDpi) {
        dpi = AppSettings().GetInt("Netlist", "DPI", kNetlistAutoDpi);
        if (dpi == kNetlistAutoDpi) {
            // The limits are 0.0003 and 0.00075 inch. An item of 1000 units, for example, gets
            // 4000 dpi, where a pixel is 635 units. With larger items dpi keeps the automatic
            // value, which the final clamp turns into a usable one.
            const int smallest = layer.GetSmallestItemSize();
            if (smallest < 762)
                dpi = 8000;
            else if (smallest < 1905)
                dpi = 4000;
        }
    }
    return std::clamp(dpi, kNetlistMinDpi, kNetlistMaxDpi);
}

// --- aperture rasters

const CApertureRasters::tagRASTER* CApertureRasters::Get(const CDbItem& flash, CLayer& layer, int resolution)
{
    // The picture of an aperture is drawn for the first flash that asks and then shared by later
    // flashes with the same aperture. Null tells SeedFlash that there is no picture to search.
    if (flash.GetType() != ITEM_FLASH)
        return nullptr;
    const auto& g = static_cast<const CDbGerber&>(flash);
    const CAperture* ap = g.IsDCodeDefined() ? g.GetItemAperture() : nullptr;
    if (!ap || !bitmapDrawPort.IsInstalled())
        return nullptr;
    // Pictures are measured in pixels, so they fit one resolution only. A change drops them all,
    // along with the pointers handed out earlier.
    if (resolution != m_resolution) {
        Free();
        m_resolution = resolution;
    }
    // The key is the aperture's address, so apertures must not be freed or changed while their
    // pictures are held here.
    if (auto it = m_rasters.find(ap); it != m_rasters.end())
        return it->second.get();
    const double scale = resolution / kUnitsPerInch;
    const TRct<int> e = flash.GetExtents();
    const TPt<int> at = flash.GetLocation();
    // Twice the larger distance from the flash's point to its extents, one pixel round it.
    const double rx = std::max(std::abs(static_cast<double>(e.x2) - at.x), std::abs(static_cast<double>(at.x) - e.x1));
    const double ry = std::max(std::abs(static_cast<double>(e.y2) - at.y), std::abs(static_cast<double>(at.y) - e.y1));
    // Taking the larger reach on both sides keeps the flash's point in the middle even when the
    // shape is lopsided. A reach of 12700 units at 1000 dpi gives 10 + 3 = 13 pixels: centre
    // column 6, copper from about 1 to 11, and a clear pixel at each end.
    const double w = 2 * rx * scale + 3, h = 2 * ry * scale + 3;
    if (!(w < 16384 && h < 16384))
        return nullptr;  // larger than any pad: seeded by its centre and the unreached-copper pass
    auto raster = std::make_unique<tagRASTER>();
    raster->width = std::max(1, static_cast<int>(w));
    raster->height = std::max(1, static_cast<int>(h));
    CLabelRaster<uint16_t> picture(raster->width, raster->height);
    tagNETBITMAPVIEW view;
    view.target = &picture;
    view.width = raster->width;
    view.height = raster->height;
    view.scale = scale;
    // The raster's centre pixel (half its width and height, rounded down) is the flash's point.
    const int cx = raster->width / 2, cy = raster->height / 2;
    // The window is placed so that the flash's point falls on pixel (cx, cy). Units count y
    // upwards and rows count downwards, hence height - cy for the lower edge: with 13 rows and cy
    // = 6 it lies 7 pixels below the point, and 13 - 7 is row 6 again.
    view.window.x1 = at.x - RoundToInt(cx / scale);
    view.window.y1 = at.y - RoundToInt((raster->height - cy) / scale);
    view.window.x2 = view.window.x1 + RoundToInt(raster->width / scale);
    view.window.y2 = view.window.y1 + RoundToInt(raster->height / scale);
    view.limits = view.window;
    bitmapDrawPort.Get().DrawOneItem(flash, layer, true, view);
    // Just one flag per pixel is kept, row by row as At(x, y) counts them, so the drawing surface
    // can go when the function returns.
    raster->bits.resize(static_cast<size_t>(raster->width) * raster->height);
    for (int y = 0; y < raster->height; ++y)
        for (int x = 0; x < raster->width; ++x)
            raster->bits[static_cast<size_t>(y) * raster->width + x] = picture.At(x, y) != 0;
    // The picture enters the map once it is complete; an exception during drawing leaves no
    // half-made entry behind.
    return m_rasters.emplace(ap, std::move(raster)).first->second.get();
}

void CApertureRasters::Free()
{
    // Pointers returned by Get are dead after this. Resolution 0 means that no pictures are held,
    // which is what the constructors of the bitmap test for.
    m_rasters.clear();
    m_resolution = 0;
}

// --- the bitmap

template <typename T>
TNetlistBitmap<T>::TNetlistBitmap(int& counter, CLayer& layer, CDrillData* drills, CNetJoinTable& joins, int resolution,
                                  CApertureRasters& rasters, bool (*skip)(const CDbItem&))
    : m_counter(counter), m_layer(layer), m_drills(drills && drills->GetCount() ? drills : nullptr), m_joins(joins),
      m_rasters(rasters), m_skip(skip), m_resolution(NetlistBitmapResolution(layer, resolution))
{
    // The pictures are shared between bitmaps and reused from layer to layer as long as the
    // resolution stays the same. An empty drill list has been turned into null above, so the
    // methods need test the pointer only.
    if (m_rasters.Resolution() != 0 && m_rasters.Resolution() != m_resolution)
        m_rasters.Free();
}

// This form takes the resolution from the setting alone: the smallest item is not consulted, an
// automatic setting is simply clamped, and no item is left out by a skip function.
template <typename T>
TNetlistBitmap<T>::TNetlistBitmap(int& counter, CLayer& layer, CDrillData* drills, CNetJoinTable& joins,
                                  CApertureRasters& rasters, tagSETTINGDPI)
    : m_counter(counter), m_layer(layer), m_drills(drills && drills->GetCount() ? drills : nullptr), m_joins(joins),
      m_rasters(rasters), m_skip(nullptr),
      m_resolution(std::clamp(AppSettings().GetInt("Netlist", "DPI", kNetlistAutoDpi), kNetlistMinDpi, kNetlistMaxDpi))
{
    if (m_rasters.Resolution() != 0 && m_rasters.Resolution() != m_resolution)
        m_rasters.Free();
}

template <typename T>
TNetlistBitmap<T>::~TNetlistBitmap() = default;

// Fixes the size, scale and bands of the bitmap, lists the drill hits by band and measures the
// widest line. False means that there is nothing to label, because the extents are empty or less
// than a pixel in some direction; Generate counts that as success.
template <typename T>
bool TNetlistBitmap<T>::PrepareBands()
{
    m_extents = m_layer.GetExtents(true);
    // Holes may lie outside the layer's own items and must still fall inside the bitmap, so they
    // widen the extents.
    if (m_drills) {
        CDrillDataIterator it(*m_drills, m_layer.GetNumber());
        for (tagDRILLDATAENTRY* entry = it.Current(); entry; entry = it.Next())
            for (const tagDRILLREC& hit : entry->points) {
                const TRct<int> r = DrillRect(hit);
                // With no items the first hole supplies the rectangle, since growing an empty one
                // by minimum and maximum would mix in coordinates that mean nothing.
                if (m_extents.IsEmpty()) {
                    m_extents = r;
                    continue;
                }
                m_extents.x1 = std::min(m_extents.x1, r.x1);
                m_extents.y1 = std::min(m_extents.y1, r.y1);
                m_extents.x2 = std::max(m_extents.x2, r.x2);
                m_extents.y2 = std::max(m_extents.y2, r.y2);
            }
    }
    if (m_extents.IsEmpty() || m_extents.x2 < m_extents.x1 || m_extents.y2 < m_extents.y1)
        return false;
    m_scale = m_resolution / kUnitsPerInch;
    // The subtraction is done in double because the distance between two int coordinates may not
    // fit an int.
    const double w = std::round((static_cast<double>(m_extents.x2) - m_extents.x1) / kUnitsPerInch * m_resolution);
    const double h = std::round((static_cast<double>(m_extents.y2) - m_extents.y1) / kUnitsPerInch * m_resolution);
    if (w < 1 || h < 1)
        return false;
    // Generate calls this function ahead of its try block, so this exception reaches the caller
    // with its text and type unchanged. The layer number is shown counting from one.
    if (w > kNetlistMaxSide || h > kNetlistMaxSide) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Layer %d is too large for a netlist bitmap at %d dpi (%.0f x %.0f pixels, at most %d).",
                      m_layer.GetNumber() + 1, m_resolution, w, h, kNetlistMaxSide);
        throw CCommandAbortException(text, "Warning");
    }
    m_width = static_cast<int>(w);
    m_height = static_cast<int>(h);
    if (m_width % 2)
        ++m_width;
    const int64_t cap = BandMemoryCap();
    const int64_t rowBytes = static_cast<int64_t>(m_width) * static_cast<int64_t>(sizeof(T));
    // A band holds at least one whole row, so a row that exceeds the limit cannot be helped by
    // more bands.
    if (cap <= 0 || rowBytes > cap)
        throw CMallocException();
    const int64_t total = rowBytes * m_height;
    // Both divisions round up, and the larger count wins. 10000 x 8000 pixels of two bytes are
    // 160,000,000 bytes, which needs 3 bands under a limit of 64 MB; at 1000 dpi the half-inch
    // rule asks for 8000 / 500 = 16, so there are 16 bands of 500 rows.
    int64_t bands = (total + cap - 1) / cap;
    const int64_t halfInch = std::max(1, m_resolution / 2);
    bands = std::max<int64_t>(bands, (m_height + halfInch - 1) / halfInch);
    const int forced = AppSettings().GetInt("Netlist", "Bands", 0);
    // The setting can raise the number of bands but not lower it, and stops at one row a band.
    if (forced > bands)
        bands = std::min<int64_t>(forced, m_height);
    m_bandHeight = static_cast<int>((m_height + bands - 1) / bands);
    // Counted again from the rounded height, since fewer bands may now do: 10 rows in 6 bands give
    // a height of 2, and that fills only 5. The top band may reach past the extents.
    m_bands = static_cast<int>((m_height + m_bandHeight - 1) / m_bandHeight);
    // Each hit is listed with the bands its hole (or the rout it belongs to) may meet, with a band
    // to spare each side, so that a band does not look at every hit of the board.
    m_bandHits.assign(static_cast<size_t>(m_bands), {});
    if (m_drills) {
        const int64_t step = std::max(1, RoundToInt(static_cast<double>(m_bandHeight) / m_resolution * kUnitsPerInch));
        CDrillDataIterator it(*m_drills, m_layer.GetNumber());
        for (tagDRILLDATAENTRY* entry = it.Current(); entry; entry = it.Next()) {
            CLayer* nc = EntryLayer(m_layer, *entry);
            for (tagDRILLREC& hit : entry->points) {
                CDbItem* item = HitItem(nc, hit);
                int64_t y1 = DrillRect(hit).y1, y2 = DrillRect(hit).y2;
                // A hit on a rout stands for the whole path, so the path's extents widen the range
                // of bands. The hit's own place stays in it because DrillPass looks there.
                if (item && item->GetType() != ITEM_DRILL) {
                    const TRct<int> e = item->GetExtents();
                    y1 = std::min<int64_t>(y1, e.y1);
                    y2 = std::max<int64_t>(y2, e.y2);
                }
                // The division cuts towards zero and the step is rounded, either of which can be
                // one band off; the spare band on each side covers that.
                const int64_t lo = std::max<int64_t>((y1 - m_extents.y1) / step - 1, 0);
                const int64_t hi = std::min<int64_t>((y2 - m_extents.y1) / step + 1, m_bands - 1);
                // The lists point straight at the records in the drill data, so its points must
                // not be added to or removed until Generate is done.
                for (int64_t b = lo; b <= hi; ++b)
                    m_bandHits[static_cast<size_t>(b)].push_back({nc, &hit, item});
            }
        }
    }
    // Zeros stand for background below the first band, so JoinBandEdge finds nothing to join
    // there.
    m_previousRow.assign(static_cast<size_t>(m_width), T(0));
    m_widest = 0;
    m_rasterPolygons = false;
    ForEachLiveItem(m_layer, [&](CDbItem* item) {
        const int type = item->GetType();
        if (type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY)
            return;
        // Filled polygons are only noted, for ChooseTiles; their aperture does not count towards
        // the widest line.
        if (item->IsRasterPoly()) {
            m_rasterPolygons = true;
            return;
        }
        const auto* g = static_cast<const CDbGerber*>(item);
        if (const CAperture* ap = g->IsDCodeDefined() ? g->GetItemAperture() : nullptr)
            m_widest = std::max({m_widest, ap->GetWidth(), ap->GetHeight()});
    });
    return true;
}

// Columns count from the band's left edge and rows downwards from its top. At 1000 dpi with 500
// rows, a point 5080 units right of and 2540 above the lower left corner is column 2, row 499.
// Both outputs are set even when the result is false, and several callers rely on that, since
// LabelAt or the drawing deals with places outside.
template <typename T>
bool TNetlistBitmap<T>::PixelOf(const TPt<int>& p, int& col, int& row) const
{
    col = RoundToInt((static_cast<double>(p.x) - m_band.x1) * m_scale);
    row = m_bandHeight - RoundToInt((static_cast<double>(p.y) - m_band.y1) * m_scale);
    if (m_raster)
        return m_raster->Inside(col, row);  // the current tile's columns
    return col >= 0 && col < m_width && row >= 0 && row < m_bandHeight;
}

template <typename T>
TRct<int> TNetlistBitmap<T>::BandRect(int number) const
{
    // The step is rounded once and then multiplied, so the top of one band is exactly the bottom
    // of the next. 500 rows at 1000 dpi are 1,270,000 units. The sum is 64 bits wide and cut off
    // at the largest int near the end of the range.
    const int64_t step = RoundToInt(static_cast<double>(m_bandHeight) / m_resolution * kUnitsPerInch);
    const int64_t y1 = static_cast<int64_t>(m_extents.y1) + static_cast<int64_t>(number) * step;
    return TRct<int>(m_extents.x1, static_cast<int>(std::min<int64_t>(y1, INT32_MAX)), m_extents.x2,
                     static_cast<int>(std::min<int64_t>(y1 + step, INT32_MAX)));
}

template <typename T>
TRct<int> TNetlistBitmap<T>::DrawLimits(const TRct<int>& band) const
{
    // ListBandItems and DrawBand both take their limits from here; if the two differed, a band's
    // list could lack an item that the band should show.
    const int grow = std::max(m_widest, 1);
    return TRct<int>(band.x1 - grow, band.y1 - grow, band.x2 + grow, band.y2 + grow);
}

// Each live item is listed with the bands whose drawing limits its extents meet (an item without
// extents with every band, as the drawing does not cull it), so that a band's drawing walks its own
// items and not the whole layer: the layer's items times its bands grew faster than the board.
template <typename T>
void TNetlistBitmap<T>::ListBandItems()
{
    m_bandSlots.clear();
    m_bandSlotExtents.clear();
    if (m_bands < 2 && m_tiles < 2)
        return;  // one band's drawing culls nothing it would not draw
    // The two lists run in step, entry k of one belonging to entry k of the other. Slots are added
    // in rising order, so a band draws its items in the layer's order.
    m_bandSlots.assign(static_cast<size_t>(m_bands), {});
    m_bandSlotExtents.assign(static_cast<size_t>(m_bands), {});
    std::vector<TRct<int>> limits(static_cast<size_t>(m_bands));
    for (int b = 0; b < m_bands; ++b)
        limits[static_cast<size_t>(b)] = DrawLimits(BandRect(b));
    const int64_t step = std::max(1, RoundToInt(static_cast<double>(m_bandHeight) / m_resolution * kUnitsPerInch));
    const int64_t grow = std::max(m_widest, 1);
    for (int64_t i = 0, n = m_layer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = m_layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        // The extents are worked out once here and reused by ListTileItems for every band the item
        // meets.
        const TRct<int> e = slot->item->GetExtents();
        int64_t lo = 0, hi = m_bands - 1;
        if (!e.IsEmpty()) {
            // The bands round the extents, a band to spare each side; each is then tested as the
            // drawing tests it.
            lo = std::max<int64_t>((static_cast<int64_t>(e.y1) - grow - m_extents.y1) / step - 2, 0);
            hi = std::min<int64_t>((static_cast<int64_t>(e.y2) + grow - m_extents.y1) / step + 2, m_bands - 1);
        }
        for (int64_t b = lo; b <= hi; ++b) {
            const TRct<int>& l = limits[static_cast<size_t>(b)];
            if (e.IsEmpty() || !(e.x2 < l.x1 || e.x1 > l.x2 || e.y2 < l.y1 || e.y1 > l.y2)) {
                m_bandSlots[static_cast<size_t>(b)].push_back(i);
                m_bandSlotExtents[static_cast<size_t>(b)].push_back(e);
            }
        }
    }
}

// Splits the band into tiles of about kNetlistTileBytes, though never narrower than
// kNetlistMinTileColumns. It must follow PrepareBands, which sets the band height and
// m_rasterPolygons.
template <typename T>
void TNetlistBitmap<T>::ChooseTiles()
{
    m_tileWidth = m_width;
    m_tiles = 1;
    m_tile = 0;
    // A filled polygon's label is the one most of its outline carries, which a tile sees only in
    // part: such layers are labelled band by band.
    if (m_rasterPolygons)
        return;
    const int64_t rowBytes = static_cast<int64_t>(m_bandHeight) * static_cast<int64_t>(sizeof(T));
    const int64_t columns =
        std::max<int64_t>(kNetlistTileBytes / std::max<int64_t>(rowBytes, 1), kNetlistMinTileColumns);
    if (columns >= m_width)
        return;
    m_tileWidth = static_cast<int>(columns);
    // Rounded up, with the remainder in the last tile: 10000 columns at 3000 a tile make four
    // tiles, the last 1000 wide.
    m_tiles = static_cast<int>((m_width + columns - 1) / columns);
}

// The current band's lists sorted into its tiles: a slot or hit goes with every tile its extents
// (grown by the widest line, and a pixel and more for rounding) may reach. The items to seed are
// those of the slots: the band's own list has every item they would seed and more that meet no
// pixel of the band, in the same order.
template <typename T>
void TNetlistBitmap<T>::ListTileItems(int band)
{
    // The lists hold the current band only and are rebuilt for each band after m_band has been
    // set, because the columns are measured from it.
    m_tileItems.assign(static_cast<size_t>(m_tiles), {});
    m_tileSlots.assign(static_cast<size_t>(m_tiles), {});
    m_tileHits.assign(static_cast<size_t>(m_tiles), {});
    const double grow = std::max(m_widest, 1);
    auto tilesOf = [&](const TRct<int>& e, double margin, auto&& f) {
        int lo = 0, hi = m_tiles - 1;
        if (!e.IsEmpty()) {
            // Kept in double until clamped, since an item may start far left of the band. With
            // tiles 3000 wide, an item from column 2990 to 3010 goes into tiles 0 and 1; one
            // without extents goes into all of them.
            const double c1 = std::floor((static_cast<double>(e.x1) - margin - m_band.x1) * m_scale) - 2;
            const double c2 = std::ceil((static_cast<double>(e.x2) + margin - m_band.x1) * m_scale) + 2;
            lo = static_cast<int>(std::clamp(c1 / m_tileWidth, 0.0, m_tiles - 1.0));
            hi = static_cast<int>(std::clamp(c2 / m_tileWidth, 0.0, m_tiles - 1.0));
        }
        for (int t = lo; t <= hi; ++t)
            f(static_cast<size_t>(t));
    };
    const std::vector<int64_t>& slots = m_bandSlots[static_cast<size_t>(band)];
    const std::vector<TRct<int>>& extents = m_bandSlotExtents[static_cast<size_t>(band)];
    for (size_t k = 0; k < slots.size(); ++k) {
        CDbItem* item = m_layer.GetSlot(slots[k])->item;
        // Settled at the start of the band. An item may gain its net in an early tile, so Skipped
        // asks again before each seeding.
        const bool seeds = item->IsGerber() && item->GetNet() == 0;
        tilesOf(extents[k], grow, [&](size_t t) {
            m_tileSlots[t].push_back(slots[k]);
            if (seeds)
                m_tileItems[t].push_back({item, extents[k]});
        });
    }
    for (const tagBANDHIT& h : m_bandHits[static_cast<size_t>(band)]) {
        TRct<int> e = DrillRect(*h.hit);
        if (h.item && h.item->GetType() != ITEM_DRILL) {
            const TRct<int> m = h.item->GetExtents();
            e = TRct<int>(std::min(e.x1, m.x1), std::min(e.y1, m.y1), std::max(e.x2, m.x2), std::max(e.y2, m.y2));
        }
        tilesOf(e, grow, [&](size_t t) { m_tileHits[t].push_back(h); });
    }
}

// Carries labels across the line between two tiles, comparing pixels of the same row. Fresh copper
// takes the neighbour's label by a fill; copper that already has another label gives a join. If
// label 7 on the left fills a region and label 9 meets the same region further down, 9 and 7 are
// joined.
template <typename T>
void TNetlistBitmap<T>::JoinLeftEdge()
{
    const int first = m_raster->FirstColumn();
    if (m_tiles < 2 || first == 0)
        return;
    for (int row = 0; row < m_bandHeight; ++row) {
        const T b = m_leftColumn[static_cast<size_t>(row)];
        if (b == 0 || b == CLabelRaster<T>::kUnlabelled)
            continue;
        const T c = m_raster->At(first, row);
        if (c == CLabelRaster<T>::kUnlabelled)
            m_raster->FloodLabel(b, first, row);
        else if (c != 0 && c != b)
            m_joins.Join(b, c);
    }
}

// With tiles the list depends on m_tile and the band number is not used, so m_tile must be right
// before DrawBand or DrillPass runs.
template <typename T>
const std::vector<typename TNetlistBitmap<T>::tagBANDHIT>& TNetlistBitmap<T>::HitList(int band) const
{
    return m_tiles > 1 ? m_tileHits[static_cast<size_t>(m_tile)] : m_bandHits[static_cast<size_t>(band)];
}

template <typename T>
void TNetlistBitmap<T>::DrawBand(const TRct<int>& band, int number)
{
    m_raster->Clear();
    tagNETBITMAPVIEW view;
    view.target = m_raster.get();
    // The view describes the whole band, not the tile; which columns are held is known to the
    // raster through SetColumns.
    view.window = band;
    view.width = m_width;
    view.height = m_bandHeight;
    view.scale = m_scale;
    view.limits = DrawLimits(band);
    view.skipSelectGroup = m_ignoreGroup;
    // A band's list was culled for exactly the rectangle of BandRect, so it is used only when the
    // band being drawn is that same rectangle.
    if (m_tiles > 1)
        view.listedSlots = &m_tileSlots[static_cast<size_t>(m_tile)];
    else if (const TRct<int> listed = BandRect(number); !m_bandSlots.empty() && band.x1 == listed.x1 &&
             band.y1 == listed.y1 && band.x2 == listed.x2 && band.y2 == listed.y2)
        view.listedSlots = &m_bandSlots[static_cast<size_t>(number)];
    // Items that take their nets afterwards are no copper here, so that they join nothing.
    view.leaveOut = m_skip;
    bitmapDrawPort.Get().DrawLayerItems(m_layer, view);
    // The inversion comes before the drilling. Holes are drawn in their final sense, plated as
    // copper and non-plated as background, and would come out reversed if they were drawn first.
    if (m_negative)
        m_raster->Invert();
    if (!m_drills)
        return;
    struct tagMILL {
        CDbItem* item;
        CLayer* nc;
        bool plated;
    };
    // Several hits may belong to one rout. It is collected once, with the plating of the first hit
    // that names it, and drawn after the round holes.
    std::vector<tagMILL> mills;
    for (const tagBANDHIT& h : HitList(number)) {
        if (!h.nc)
            continue;  // hits made from pads carry nets only
        const tagDRILLREC& hit = *h.hit;
        CDbItem* item = h.item;
        CLayer* nc = h.nc;
        if (item && m_ignoreGroup && item->IsSelected())
            continue;
        if (item && item->GetType() != ITEM_DRILL) {
            if (RectsMeet(item->GetExtents(), band) &&
                std::none_of(mills.begin(), mills.end(), [&](const tagMILL& m) { return m.item == item; }))
                mills.push_back({item, nc, !hit.nonPlated});
            continue;
        }
        if (!RectsMeet(DrillRect(hit), band) || hit.size <= 0)
            continue;
        // The result is ignored on purpose: a hole centred outside the band or tile may still
        // reach into it.
        int col = 0, row = 0;
        PixelOf(hit.pt, col, row);
        // A hole of 25400 units at 1000 dpi has a radius of 5 pixels, and the box below is 2 x 5 +
        // 1 = 11 wide with the centre pixel in its middle. A tiny hole still covers one pixel.
        const int r = std::max(0, RoundToInt(hit.size * m_scale / 2));
        const COLORREF colour = hit.nonPlated ? 0 : 0xFFFFFF;
        m_raster->SetRop(RopCopyPen);
        m_raster->SetPen(DrawPen{colour, 1, false});
        m_raster->SetBrush(DrawBrush{colour, BrushSolid, HatchCross});
        m_raster->Ellipse(CRect(col - r, row - r, col + r + 1, row + r + 1));
    }
    for (const tagMILL& m : mills)
        bitmapDrawPort.Get().DrawOneItem(*m.item, *m.nc, m.plated, view);
}

// The test comes before the increment, so the counter never passes the largest label that a pixel
// of type T can carry. m_failed lets Generate know that the abort came from here.
template <typename T>
uint32_t TNetlistBitmap<T>::NewLabel()
{
    if (static_cast<uint32_t>(m_counter) + 1 > CLabelRaster<T>::kMaxLabel) {
        m_failed = true;
        throw CCommandAbortException(kBitmapMaxNetsText, "Note", MSGICON_INFORMATION);
    }
    return static_cast<uint32_t>(++m_counter);
}

// Compares the bottom row with the top row saved from the band below. It runs before any seeding
// so that copper continuing upwards keeps its label instead of using up a new one; later calls
// would mostly find joins to record. Only the columns of the current tile are looked at.
template <typename T>
void TNetlistBitmap<T>::JoinBandEdge()
{
    const int bottom = m_bandHeight - 1;
    const int first = m_raster->FirstColumn(), end = first + m_raster->HeldColumns();
    for (int col = first; col < end; ++col) {
        const T b = m_previousRow[static_cast<size_t>(col)];
        if (b == 0 || b == CLabelRaster<T>::kUnlabelled)
            continue;
        const T c = m_raster->At(col, bottom);
        if (c == CLabelRaster<T>::kUnlabelled)
            m_raster->FloodLabel(b, col, bottom);
        else if (c != 0 && c != b)
            m_joins.Join(b, c);
    }
}

// The first pass runs before the items are seeded and lets a hole hand the label it got elsewhere
// to the fresh copper under it. The second runs when the copper is fully labelled and records a
// join wherever the hole's label and the copper's differ.
template <typename T>
void TNetlistBitmap<T>::DrillPass(bool first, int band)
{
    if (!m_drills)
        return;
    for (const tagBANDHIT& h : HitList(band)) {
        tagDRILLREC& hit = *h.hit;
        CDbItem* item = h.item;
        // A non-plated hole connects nothing, so it neither takes nor gives a label.
        if (hit.nonPlated)
            continue;
        if (item && m_ignoreGroup && item->IsSelected())
            continue;
        if (!RectsMeet(DrillRect(hit), m_band))
            continue;
        int col = 0, row = 0;
        // Only the pixel at the hole's centre counts, so a tile that merely holds part of the hole
        // leaves it alone.
        if (!PixelOf(hit.pt, col, row))
            continue;
        T pixel = m_raster->At(col, row);
        if (first) {
            if (pixel == CLabelRaster<T>::kUnlabelled) {
                // A label from earlier work is used again; a new one is made only for a hole that
                // has none.
                const uint32_t label = hit.mark > 0 ? static_cast<uint32_t>(hit.mark) : NewLabel();
                m_raster->FloodLabel(static_cast<T>(label), col, row);
                pixel = m_raster->At(col, row);
            }
            // A hole without a mark adopts what it finds, and 0 over background leaves it unmarked
            // for a later band or layer. A mark that differs from the copper is left for the
            // second pass.
            if (hit.mark == 0) {
                hit.mark = pixel == CLabelRaster<T>::kUnlabelled ? 0 : static_cast<int>(pixel);
                if (item)
                    item->SetNet(static_cast<uint64_t>(hit.mark));
            }
            continue;
        }
        if (pixel == 0 || pixel == CLabelRaster<T>::kUnlabelled || static_cast<int>(pixel) == hit.mark)
            continue;
        // With mark 5 over copper 8, the pair 5 and 8 is joined and the hole goes on as 8. Either
        // label serves from then on, but the join must be recorded before the old mark is
        // overwritten.
        if (hit.mark > 0)
            m_joins.Join(static_cast<uint64_t>(hit.mark), pixel);
        hit.mark = static_cast<int>(pixel);
        if (item)
            item->SetNet(pixel);
    }
}

// The one step by which an item takes its net from a pixel, filling the region with a new label
// first if it is fresh. False, for background or a place outside the raster, tells the caller to
// try the next pixel, so callers may pass any coordinates.
template <typename T>
bool TNetlistBitmap<T>::LabelAt(CDbItem& item, int col, int row)
{
    if (!m_raster->Inside(col, row))
        return false;
    T pixel = m_raster->At(col, row);
    if (pixel == CLabelRaster<T>::kUnlabelled) {
        m_raster->FloodLabel(static_cast<T>(NewLabel()), col, row);
        pixel = m_raster->At(col, row);
    }
    if (pixel == 0)
        return false;
    item.SetNet(pixel);
    return true;
}

template <typename T>
bool TNetlistBitmap<T>::SeedCentre(CDbItem& item)
{
    if (!item.IsGerber())
        return false;
    const auto& g = static_cast<const CDbGerber&>(item);
    // An aperture that is not solid may have another net's copper, or none, at its centre, so such
    // items are left to the searches by shape.
    if (g.IsDCodeDefined())
        if (const CAperture* ap = g.GetItemAperture(); ap && !ap->IsSolid())
            return false;
    int col = 0, row = 0;
    PixelOf(item.GetLocation(), col, row);
    return LabelAt(item, col, row);
}

// Searches outwards from the centre of the aperture's picture and tries the bitmap only where the
// picture has copper. This finds the ring of a hollow pad without taking the label of something
// that lies in its hole.
template <typename T>
bool TNetlistBitmap<T>::SeedFlash(CDbItem& item)
{
    const auto& g = static_cast<const CDbGerber&>(item);
    if (!g.IsDCodeDefined())
        return false;
    const CApertureRasters::tagRASTER* raster = m_rasters.Get(item, m_layer, m_resolution);
    if (!raster)
        return false;
    int col = 0, row = 0;
    PixelOf(item.GetLocation(), col, row);
    // The centre of the picture is the flash's point, so the same offset leads to matching pixels
    // in the picture and the bitmap.
    const int cx = raster->width / 2, cy = raster->height / 2;
    // Eight rays: up and down, left and right, and the diagonals, each followed to the picture's
    // edge. For a ring whose hole is 2 pixels in radius, the upward ray passes over offsets 0 to
    // -2 and first asks for a label at row - 3.
    static constexpr int kDirections[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {1, 0}, {-1, 0}};
    for (const auto& d : kDirections)
        for (int dx = 0, dy = 0; cx + dx >= 0 && cx + dx < raster->width && cy + dy >= 0 && cy + dy < raster->height;
             dx += d[0], dy += d[1]) {
            // On a negative plane the aperture's copper is where its picture is clear.
            if (raster->At(cx + dx, cy + dy) != m_negative && LabelAt(item, col + dx, row + dy))
                return true;
        }
    return false;
}

// Tries the ends of the line and then pixels between them, stopping at the first copper. tryStart
// says whether the first end is tested as well.
template <typename T>
bool TNetlistBitmap<T>::SeedDraw(CDbItem& item, const TPt<int>& a, const TPt<int>& b, bool tryStart)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    PixelOf(a, c1, r1);
    PixelOf(b, c2, r2);
    if (tryStart && LabelAt(item, c1, r1))
        return true;
    if (LabelAt(item, c2, r2))
        return true;
    // A vertical line has no columns between its ends, and the slope below would divide by zero,
    // so it is walked by rows.
    if (c1 == c2) {
        for (int r = std::min(r1, r2) + 1; r < std::max(r1, r2); ++r)
            if (LabelAt(item, c1, r))
                return true;
        return false;
    }
    const int lo = std::min(c1, c2), hi = std::max(c1, c2);
    // Only the columns inside the bitmap can give a label.
    for (int c = std::max(lo + 1, 0); c < hi && c < m_width; ++c) {
        // One row is worked out per column. From (10, 100) to (14, 108) the pixels tried are (11,
        // 102), (12, 104) and (13, 106).
        const int r = r1 == r2 ? r1 : RoundToInt(r1 + (static_cast<double>(r2) - r1) * (c - c1) / (c2 - c1));
        if (LabelAt(item, c, r))
            return true;
    }
    return false;
}

// Follows the arc as short chords of at most one degree and hands each to SeedDraw, so the search
// stays on the drawn line.
template <typename T>
bool TNetlistBitmap<T>::SeedArc(CDbItem& item)
{
    const auto& arc = static_cast<const CDbArc&>(item);
    const TPt<int> start = arc.GetStart(), end = arc.GetEnd(), centre = arc.GetCentre();
    const double sweep = ArcSweepRadians(start, centre, end, arc.IsClockwise());
    const double r = std::hypot(static_cast<double>(start.x) - centre.x, static_cast<double>(start.y) - centre.y);
    const double a0 = std::atan2(static_cast<double>(start.y) - centre.y, static_cast<double>(start.x) - centre.x);
    const double step = 3.14159265358979323846 / 180.0;
    // A sweep of 45.5 degrees gives 46 chords. The lower limit of 1 keeps a zero sweep from
    // testing nothing.
    const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, 360);
    const double dir = arc.IsClockwise() ? -1.0 : 1.0;
    TPt<int> previous = start;
    for (int i = 1; i <= n; ++i) {
        const double a = a0 + dir * std::min(std::abs(sweep), step * i);
        // The last point is the stored end itself, so rounding of the sine and cosine cannot move
        // it.
        const TPt<int> p =
            i == n ? end : TPt<int>(RoundToInt(centre.x + r * std::cos(a)), RoundToInt(centre.y + r * std::sin(a)));
        if (SeedDraw(item, previous, p, true))
            return true;
        previous = p;
    }
    return false;
}

template <typename T>
bool TNetlistBitmap<T>::SeedPolygon(CDbItem& item)
{
    const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
    if (!outline)
        return false;
    const auto& corners = outline->GetCrns();
    const size_t n = corners.size();
    // The remainder closes the outline from the last corner back to the first. An outline without
    // corners runs no step and gives false.
    for (size_t i = 0; i < n; ++i)
        if (SeedDraw(item, corners[i].Loc(), corners[(i + 1) % n].Loc(), true))
            return true;
    return false;
}

// A filled polygon takes the label that most pixels along its outline carry: a single corner may
// lie on one of the slivers that a neighbouring cut-out leaves along its edge, which are regions
// of their own, and a point inside may lie on a pad within one of its clearances.
template <typename T>
bool TNetlistBitmap<T>::SeedInside(CDbItem& item)
{
    const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
    if (!outline || outline->GetCrns().size() < 2)
        return false;
    std::unordered_map<T, int64_t> votes;
    T best = 0;
    int bestCol = 0, bestRow = 0;
    // Fresh regions are labelled as they are met, since a region needs a label to be voted for.
    // Background and pixels outside cast no vote.
    auto visit = [&](int col, int row) {
        if (!m_raster->Inside(col, row))
            return;
        T pixel = m_raster->At(col, row);
        if (pixel == CLabelRaster<T>::kUnlabelled) {
            m_raster->FloodLabel(static_cast<T>(NewLabel()), col, row);
            pixel = m_raster->At(col, row);
        }
        if (pixel == 0)
            return;
        const int64_t n = ++votes[pixel];
        // The lead changes only on a strictly larger count, so a tie stays with the label that got
        // there first. For votes 7, 7, 9, 9, 9 the last one puts 9 ahead, and its pixel is the one
        // remembered.
        if (best == 0 || n > votes[best]) {
            best = pixel;
            bestCol = col;
            bestRow = row;
        }
    };
    const auto& corners = outline->GetCrns();
    for (size_t i = 0; i < corners.size(); ++i) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        PixelOf(corners[i].Loc(), c1, r1);
        PixelOf(corners[(i + 1) % corners.size()].Loc(), c2, r2);
        visit(c1, r1);
        if (c1 == c2) {
            // The rows are cut to the bitmap beforehand, as the columns are below, so a long edge
            // mostly outside the band costs little.
            for (int r = std::max(std::min(r1, r2) + 1, 0); r < std::max(r1, r2) && r < m_bandHeight; ++r)
                visit(c1, r);
            continue;
        }
        const int lo = std::min(c1, c2), hi = std::max(c1, c2);
        for (int c = std::max(lo + 1, 0); c < hi && c < m_width; ++c)
            visit(c, r1 == r2 ? r1 : RoundToInt(r1 + (static_cast<double>(r2) - r1) * (c - c1) / (c2 - c1)));
    }
    // The item takes the winning region through LabelAt, which knows what taking a label means.
    return best != 0 && LabelAt(item, bestCol, bestRow);
}

template <typename T>
bool TNetlistBitmap<T>::Skipped(const CDbItem& item) const
{
    // An item in several bands is named in the first one that finds its copper and is passed over
    // afterwards; the joins between bands keep its label tied to the rest of the region. Nets that
    // were set beforehand are left as they are.
    if (!item.IsGerber() || item.GetNet() != 0)
        return true;
    if (m_ignoreGroup && item.IsSelected())
        return true;
    // On a negative plane items are drawn as openings, so only thermals are taken to have copper
    // that can carry a net.
    if (m_negative) {
        const auto& g = static_cast<const CDbGerber&>(item);
        const CAperture* ap = g.IsDCodeDefined() ? g.GetItemAperture() : nullptr;
        if (!ap || (ap->GetShapeType() != ApShapeThermal && ap->GetType() != ApTypeThermal))
            return true;
    } else if (item.IsClear()) {
        return true;
    }
    // The caller's own test comes last and is optional.
    return m_skip && m_skip(item);
}

template <typename T>
void TNetlistBitmap<T>::SeedItems(int band)
{
    int64_t visited = 0;
    if (m_tiles > 1) {
        for (const tagTILEITEM& t : m_tileItems[static_cast<size_t>(m_tile)]) {
            // The mask is true at every 4096th item, which keeps the check for an abort out of the
            // cost of each one.
            if ((++visited & 4095) == 0)
                CheckAbort();
            if (Skipped(*t.item) || !RectsMeet(t.extents, m_band))
                continue;
            SeedItem(*t.item);
        }
        return;
    }
    for (CDbItem* item : m_bandItems[static_cast<size_t>(band)]) {
        if ((++visited & 4095) == 0)
            CheckAbort();
        if (Skipped(*item) || !RectsMeet(item->GetExtents(), m_band))
            continue;
        SeedItem(*item);
    }
}

// Goes from the most telling test to the most laborious. Filled polygons vote first and fall
// through to the rest if that finds nothing; then the centre is tried, then a search that suits
// the shape. An item that finds no copper here stays without a net and is tried again in its next
// tile or band.
template <typename T>
void TNetlistBitmap<T>::SeedItem(CDbItem& item)
{
    if (item.GetType() == ITEM_POLY && item.IsRasterPoly() && SeedInside(item))
        return;
    if (SeedCentre(item))
        return;
    switch (item.GetType()) {
    case ITEM_FLASH:
        SeedFlash(item);
        break;
    case ITEM_DRAW:
        SeedDraw(item, static_cast<const CDbDraw&>(item).GetStart(), static_cast<const CDbDraw&>(item).GetEnd(), false);
        break;
    case ITEM_ARC:
        SeedArc(item);
        break;
    case ITEM_POLY:
        SeedPolygon(item);
        break;
    default:
        break;
    }
}

// Labels the copper that no hole, item or neighbour reached. No fresh copper is left afterwards,
// which the rows and columns saved for the next pieces and the second drill pass depend on.
template <typename T>
void TNetlistBitmap<T>::LabelUnreached()
{
    const T* p = m_raster->Data();
    const int held = m_raster->HeldColumns(), first = m_raster->FirstColumn();
    // Memory order (the bottom row first), within each row the columns that were drawn.
    for (int r = 0; r < m_bandHeight; ++r) {
        const auto [from, to] = m_raster->WrittenColumns(r);
        const size_t base = static_cast<size_t>(r) * static_cast<size_t>(held);
        for (size_t i = base + static_cast<size_t>(std::max(from, 0)), end = base + static_cast<size_t>(std::max(to, 0));
             i < end;) {
            // Thirty-two bytes a step past labelled copper and background; pixels before i hold
            // no unlabelled copper, whatever a fill from i labels.
            if (i + kPixelsAStep<T> <= end && !HasUnlabelled(p + i)) {
                i += kPixelsAStep<T>;
                continue;
            }
            // Memory row r counts from the bottom while FloodLabel counts from the top: with 500
            // rows, r = 0 is row 499. The column is the offset within the row plus the tile's
            // first column.
            if (p[i] == CLabelRaster<T>::kUnlabelled)
                m_raster->FloodLabel(static_cast<T>(NewLabel()), first + static_cast<int>(i - base),
                                     m_bandHeight - 1 - r);
            ++i;
        }
    }
}

// True means that the layer was labelled or had nothing to label. False is kept for running out of
// labels, which is logged; other failures leave as exceptions.
template <typename T>
bool TNetlistBitmap<T>::Generate()
{
    if (!bitmapDrawPort.IsInstalled())
        throw CCommandAbortException("Unknown exception failure during Netlist Generation.", "Warning");
    // It must come before PrepareBands and last to the end, so that bands, lists and drawing work
    // with the same extents.
    const tagTRUESIZE trueSize;
    m_negative = m_layer.Type == LT_PLANE_NEG;
    m_ignoreGroup = (GetDesignEnv().Netlists[0].Flags & 0x4) != 0;
    if (!PrepareBands())
        return true;
    try {
        ChooseTiles();
        try {
            m_raster = std::make_unique<CLabelRaster<T>>(m_tileWidth, m_bandHeight);
            // The last tile gets a raster of its own when it is narrower: with 10000 columns and
            // tiles of 3000, it holds 10000 - 3 x 3000 = 1000.
            if (const int last = m_width - (m_tiles - 1) * m_tileWidth; last != m_tileWidth)
                m_narrowRaster = std::make_unique<CLabelRaster<T>>(last, m_bandHeight);
            if (m_tiles > 1)
                m_leftColumn.assign(static_cast<size_t>(m_bandHeight), T(0));
        } catch (const std::bad_alloc&) {
            throw CMallocException();
        }
        const int step = RoundToInt(static_cast<double>(m_bandHeight) / m_resolution * kUnitsPerInch);
        // Each item is listed with the bands its extents meet, so that a band looks at its own
        // (tiles seed from the lists of their slots).
        m_bandItems.assign(static_cast<size_t>(m_bands), {});
        ForEachLiveItem(m_layer, [&](CDbItem* item) {
            if (m_tiles > 1 || !item->IsGerber() || item->GetNet() != 0)
                return;
            const TRct<int> e = item->GetExtents();
            // The range has a spare band on each side for rounding; SeedItems then tests the
            // extents against the band exactly.
            const int64_t lo = (static_cast<int64_t>(e.y1) - m_extents.y1) / std::max(step, 1);
            const int64_t hi = (static_cast<int64_t>(e.y2) - m_extents.y1) / std::max(step, 1);
            for (int64_t b = std::max<int64_t>(lo - 1, 0); b <= std::min<int64_t>(hi + 1, m_bands - 1); ++b)
                m_bandItems[static_cast<size_t>(b)].push_back(item);
        });
        ListBandItems();
        // Band 0 lies at the lowest y, so the band below is always finished when its top row is
        // needed.
        for (int i = 0; i < m_bands; ++i) {
            CheckAbort();
            m_band = BandRect(i);
            if (m_tiles > 1)
                ListTileItems(i);
            // Tile by tile from the left; each is labelled whole before the next, which joins its
            // first column to the last of this one as a band joins its bottom row to the band below.
            for (m_tile = 0; m_tile < m_tiles; ++m_tile) {
                const bool narrow = m_narrowRaster && m_tile == m_tiles - 1;
                // The methods work on m_raster, so the narrow raster takes its place for this tile
                // and is swapped back for the next band.
                if (narrow)
                    std::swap(m_raster, m_narrowRaster);
                // This must come before drawing, because PixelOf and the edge joins ask the raster
                // which columns it holds.
                if (m_tiles > 1)
                    m_raster->SetColumns(m_tile * m_tileWidth, m_width);
                // The order matters: edges before seeds, so that known labels spread first; holes
                // before items; the sweep after both, so that it uses up labels only for what is
                // left; and the second drill pass when no fresh copper remains.
                DrawBand(m_band, i);
                JoinBandEdge();
                JoinLeftEdge();
                DrillPass(true, i);
                SeedItems(i);
                LabelUnreached();
                DrillPass(false, i);
                const int first = m_raster->FirstColumn(), end = first + m_raster->HeldColumns();
                // Row 0 is the top row, which the band above will meet. These columns still held
                // the row from the band below until JoinBandEdge had read them, so they are
                // overwritten only now.
                for (int col = first; col < end; ++col)
                    m_previousRow[static_cast<size_t>(col)] = m_raster->At(col, 0);
                if (m_tiles > 1)
                    for (int row = 0; row < m_bandHeight; ++row)
                        m_leftColumn[static_cast<size_t>(row)] = m_raster->At(end - 1, row);
                if (narrow)
                    std::swap(m_raster, m_narrowRaster);
            }
            // The loop leaves m_tile one past the last tile, which is no valid index for the tile
            // lists.
            m_tile = 0;
            // The lists of a finished band are not read again, so their memory is released as the
            // work moves up.
            if (!m_bandSlots.empty())
                m_bandSlots[static_cast<size_t>(i)] = {};
            m_bandItems[static_cast<size_t>(i)] = {};
            m_bandHits[static_cast<size_t>(i)] = {};
        }
    } catch (const CCommandAbortException& e) {
        // An abort may come while the two rasters are swapped; freeing both makes that harmless.
        m_raster.reset();
        m_narrowRaster.reset();
        if (m_failed && std::string(e.GetReason()) == kBitmapMaxNetsText) {
            AddLogLine(e.GetReason(), e.GetLogType());
            return false;
        }
        // A user's abort goes on unchanged so that callers can still recognise it; other aborts
        // are thrown again as warnings with the same reason.
        if (e.IsUserAbort())
            throw;
        throw CCommandAbortException(e.GetReason(), "Warning", MSGICON_EXCLAMATION, 1);
    }
    m_raster.reset();
    m_narrowRaster.reset();
    return true;
}

// The template bodies live in this source file, so the two pixel types are instantiated here for
// use elsewhere. Two-byte pixels halve the memory, but reach the label limit sooner.
template class TNetlistBitmap<uint16_t>;
template class TNetlistBitmap<uint32_t>;
