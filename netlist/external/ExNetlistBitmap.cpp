/*
 * Draws one layer's copper again band by band, floods each connected region with a colour that
 * stands for a net, and reads the colour under each external net point. The constructor gives the
 * named nets the colours from 1 up; regions without a named net get fresh colours above those.
 * Colours that turn out to belong to one region are united in the join table, so points first
 * remember a colour and get its name after the last band. A successful run releases the colour
 * table, so each run needs a new object.
 */
#include "netlist/external/ExNetlistBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/extract/LabelRaster.h"
#include "netshared/NetList.h"

namespace {

// One unit is therefore 10 nanometres.
constexpr double kExUnitsPerInch = 2540000.0;
// Room the colour table starts with beyond the design's nets; it grows past that when needed.
constexpr uint32_t kExFreshColourRoom = 32767;
const char* const kExMaxColoursText = "Max number of nets reached during Netlist Compare.";

using ExRaster = CLabelRaster<uint32_t>;

// Bounds are inclusive: rectangles that share just an edge or a corner meet, so an item touching
// the line between two bands is seeded in both.
bool ExRectsMeet(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The drill entry names the layer that holds the items of its hits. The number is checked before
// the table is asked for it, and null comes back when it is not valid or the layer has no owner.
CLayer* ExEntryLayer(CLayer& layer, const tagDRILLDATAENTRY& entry)
{
    CLayerTable* table = layer.GetOwner();
    return table && table->IsValidLayer(entry.layer, false) ? table->GetLayer(entry.layer) : nullptr;
}

CDbItem* ExHitItem(CLayer* nc, const tagDRILLREC& hit)
{
    return nc && hit.itemIndex >= 0 ? nc->GetItem(hit.itemIndex) : nullptr;
}

// The clamp comes before the cast because converting a double outside the int range is undefined;
// 3e9 becomes 2147483647.
int ExRound(double v) { return static_cast<int>(std::clamp(std::round(v), -2147483648.0, 2147483647.0)); }

template <typename F>
void ExForEachLiveItem(CLayer& layer, F f)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem())
            f(slot->item);
    }
}

// Every plated drill hit of the layer that has an item, with its item.
template <typename F>
void ExForEachDrill(CLayer& layer, CDrillData* drills, F f)
{
    if (!drills)
        return;
    // This walk does not look at nonPlated itself: AssignExternalNets drops such hits before
    // painting, while the constructor gives a colour to the net of whatever comes through.
    CDrillDataIterator it(*drills, layer.GetNumber());
    for (tagDRILLDATAENTRY* entry = it.Current(); entry; entry = it.Next()) {
        CLayer* nc = ExEntryLayer(layer, *entry);
        for (tagDRILLREC& hit : entry->points)
            if (CDbItem* item = ExHitItem(nc, hit))
                f(hit, *item);
    }
}

// Extents with the aperture sizes while the bitmap runs.
struct tagEXTRUESIZE {
    // The member initialiser runs before the constructor's body, so this holds the setting from
    // before it is switched on. The destructor puts it back also when an exception leaves the
    // scope.
    bool was = GetTrueSizeExtents();
    tagEXTRUESIZE() { SetTrueSizeExtents(true); }
    ~tagEXTRUESIZE() { SetTrueSizeExtents(was); }
    tagEXTRUESIZE(const tagEXTRUESIZE&) = delete;
    tagEXTRUESIZE& operator=(const tagEXTRUESIZE&) = delete;
};

}  // namespace

// Colours are given in order of first appearance, items first and then drills, before any pixel is
// drawn. With three distinct nets they take 1 to 3, m_firstFresh becomes 4 and counter 3, so
// NewLabel starts at 4. The parts struct must stay the first base, since the bitmap base is handed
// references into it.
CExNetlistBitmap::CExNetlistBitmap(CLayer& layer, CDrillData* drills)
    : TNetlistBitmap<uint32_t>(counter, layer, drills, joins, rasters, tagSETTINGDPI{})
{
    auto give = [&](uint64_t net) {
        if (net == 0 || m_colourOfNet.count(static_cast<STRID>(net)))
            return;
        m_colourOfNet.emplace(static_cast<STRID>(net), static_cast<uint32_t>(++m_netColours));
    };
    ExForEachLiveItem(m_layer, [&](CDbItem* item) { give(item->GetNet()); });
    ExForEachDrill(m_layer, m_drills, [&](tagDRILLREC&, CDbItem& item) { give(item.GetNet()); });
    m_firstFresh = static_cast<uint32_t>(m_netColours) + 1;
    counter = m_netColours;
    const CLayerTable* table = layer.GetOwner();
    const CNetList* list = table ? FindNets(*table) : nullptr;
    // The larger of the two counts is used, so the colours fit even without a net list. For 100
    // nets the table gets 32868 entries, and entry 0 stays 0 for no net.
    const size_t nets = static_cast<size_t>(std::max(list ? list->GetCount() : 0, m_netColours));
    m_table.assign(nets + kExFreshColourRoom + 1, 0);
    for (const auto& [net, colour] : m_colourOfNet)
        m_table[colour] = net;
}

CExNetlistBitmap::~CExNetlistBitmap() = default;

// Net 0 is not entered by the constructor, so it gives 0 like an unknown net.
uint32_t CExNetlistBitmap::ColourOf(STRID net) const
{
    const auto it = m_colourOfNet.find(net);
    return it == m_colourOfNet.end() ? 0 : it->second;
}

// A through point fits both outer layers but no inner one. An inner point needs a layer id that is
// not 0, so an unset id does not match a layer by chance.
bool CExNetlistBitmap::PointFitsLayer(const CExternalNetPt& pt, const CLayer& layer)
{
    switch (pt.side) {
    case ExNetThrough:
        return layer.Type == LT_TOP || layer.Type == LT_BOTTOM;
    case ExNetTop:
        return layer.Type == LT_TOP;
    case ExNetBottom:
        return layer.Type == LT_BOTTOM;
    default:
        return pt.layerId != 0 && layer.ID == pt.layerId;
    }
}

void CExNetlistBitmap::GrowTable(uint32_t colour)
{
    // Many unnamed regions need more colours than the table started with: it doubles.
    if (colour < m_table.size())
        return;
    // Starting from at least 1 keeps the doubling from looping forever on an empty table. A table
    // of 32768 asked for colour 70000 grows to 131072.
    size_t size = std::max<size_t>(m_table.size(), 1);
    while (size <= colour)
        size *= 2;
    m_table.resize(size, 0);
}

uint32_t CExNetlistBitmap::NewLabel()
{
    // Tested before the counter moves, so a refused label leaves it unchanged.
    if (static_cast<uint32_t>(counter) + 1 > ExRaster::kMaxLabel)
        throw CCommandAbortException(kExMaxColoursText, "Note", MSGICON_INFORMATION);
    const uint32_t colour = static_cast<uint32_t>(++counter);
    GrowTable(colour);
    return colour;
}

// Empty pixels and regions that already have the colour are left alone, and uncoloured copper is
// just flooded. If the region had another colour, that one is joined and its table entry renamed
// too, because points taken in earlier bands may still hold it. Say fresh colour 9 is painted over
// with 2: a point that remembered 9 then gets the name of net 2.
void CExNetlistBitmap::Paint(uint32_t colour, int col, int row)
{
    const uint32_t pixel = m_raster->At(col, row);
    if (pixel == 0 || pixel == colour)
        return;
    m_raster->FloodLabel(colour, col, row);
    if (pixel == ExRaster::kUnlabelled)
        return;
    joins.Join(pixel, colour);
    m_table[pixel] = m_table[colour];
}

// True means that the pixel lies on copper, whether or not a colour was given now; false means
// that it is outside the band or empty.
bool CExNetlistBitmap::LabelAt(CDbItem& item, int col, int row)
{
    if (col < 0 || row < 0 || col >= m_width || row >= m_bandHeight)
        return false;
    const uint32_t pixel = m_raster->At(col, row);
    if (pixel == 0)
        return false;
    const uint32_t colour = ColourOf(static_cast<STRID>(item.GetNet()));
    if (colour == 0) {
        // An item without a named net: only copper not yet coloured takes a fresh colour.
        if (pixel == ExRaster::kUnlabelled)
            m_raster->FloodLabel(NewLabel(), col, row);
        return true;
    }
    Paint(colour, col, row);
    return true;
}

// Bands run upwards, so the last row of this band lies beside the top row kept from the band
// before. Copper found in both at one column is one region, whatever colours it has.
void CExNetlistBitmap::JoinBandEdge()
{
    const int bottom = m_bandHeight - 1;
    const uint32_t fresh = m_firstFresh;
    for (int col = 0; col < m_width; ++col) {
        const uint32_t b = m_previousRow[static_cast<size_t>(col)];
        if (b == 0 || b == ExRaster::kUnlabelled)
            continue;
        const uint32_t c = m_raster->At(col, bottom);
        if (c == 0 || c == b)
            continue;
        if (c == ExRaster::kUnlabelled) {
            m_raster->FloodLabel(b, col, bottom);
        } else if (b < fresh && c >= fresh) {
            // A region below that has a named net wins over a fresh colour. With m_firstFresh 4, a
            // region touching colours 7 and then 2 is first flooded with 7; at the second column 7
            // is joined to 2, takes its name and is painted over.
            joins.Join(c, b);
            m_table[c] = m_table[b];
            m_raster->FloodLabel(b, col, bottom);
        } else {
            // Two named colours, two fresh ones, or a fresh one below a named one are only joined,
            // without repainting. The colour from below takes the name if this band's colour is a
            // named one.
            joins.Join(b, c);
            if (c < fresh)
                m_table[b] = m_table[c];
        }
    }
}

void CExNetlistBitmap::SeedNamedItems(int band)
{
    int64_t visited = 0;
    for (CDbItem* item : m_bandItems[static_cast<size_t>(band)]) {
        // Polls for an abort once every 4096 items.
        if ((++visited & 4095) == 0)
            CheckAbort();
        // The lists reach one band beyond each item's own range, so an item may be here without
        // touching the band.
        if (!ExRectsMeet(item->GetExtents(), m_band))
            continue;
        const auto& g = static_cast<const CDbGerber&>(*item);
        const CAperture* ap = g.IsDCodeDefined() ? g.GetItemAperture() : nullptr;
        // The warning does not end the item's turn; it still goes through the tests below. Raster
        // polygons are exempt, as they need no aperture size.
        if (!(item->GetType() == ITEM_POLY && item->IsRasterPoly()) &&
            (!ap || ap->GetWidth() == 0 || ap->GetHeight() == 0) &&
            m_warned.insert(item).second) {
            // Logged once for the item, however many bands it meets.
            char text[96];
            std::snprintf(text, sizeof text, "Invalid D-Code %d on layer %d.", g.GetDCode(), m_layer.GetNumber() + 1);
            AddLogLine(text, LOG_WARNING);
        }
        if (m_ignoreGroup && item->IsSelected())
            continue;
        // On a negative plane the drawn items are openings in the copper, and thermals are what
        // ties a net to the plane, so just those may name it.
        if (m_negative) {
            if (!ap || (ap->GetShapeType() != ApShapeThermal && ap->GetType() != ApTypeThermal))
                continue;
        } else if (item->IsClear()) {
            // A clear item takes copper away, so its net says nothing about the copper around it.
            continue;
        }
        SeedItem(*item);
    }
}

void CExNetlistBitmap::TakePoints(CExternalNets& nets)
{
    for (const auto& net : nets.Nets())
        for (const auto& pt : net->points) {
            if (!PointFitsLayer(*pt, m_layer))
                continue;
            const TPt<int> at = pt->location;
            // Both edges count as inside, so a point on the line between two bands passes in each
            // of them; the set below lets only the first band take it.
            if (at.y < m_band.y1 || at.y > m_band.y2 || at.x < m_band.x1 || at.x > m_band.x2)
                continue;
            if (!m_takenPoints.insert(pt.get()).second)
                continue;
            // The band's edges are its own: the top edge is row 0, the bottom one the last row.
            const int col = std::clamp(ExRound((static_cast<double>(at.x) - m_band.x1) * m_scale), 0, m_width - 1);
            // Rows count downwards while y grows upwards. With 100 rows, a point 30 pixels above
            // the lower edge lies in row 70, and one on that edge gives 100, clamped to 99.
            const int row = std::clamp(m_bandHeight - ExRound((static_cast<double>(at.y) - m_band.y1) * m_scale), 0,
                                       m_bandHeight - 1);
            uint32_t colour = m_raster->At(col, row);
            if (colour == ExRaster::kUnlabelled)
                colour = 0;
            // Only the colour is kept, since a later band may still join it to a named net.
            m_taken.push_back({pt.get(), net.get(), colour});
        }
}

STRID CExNetlistBitmap::NameOfColour(uint32_t colour)
{
    if (colour == 0 || colour >= m_table.size())
        return 0;
    // Fresh colours ask the root of their joined set first and fall back on their own entry when
    // the root has no name. Named colours read their own entry directly.
    if (colour >= m_firstFresh) {
        const uint64_t root = joins.Find(colour);
        if (root < m_table.size() && m_table[root])
            return m_table[root];
    }
    return m_table[colour];
}

bool CExNetlistBitmap::AssignExternalNets(CExternalNets& nets)
{
    // Checked before anything is changed, so this abort leaves all points as they were.
    if (!GetNetlistBitmapDraw())
        throw CCommandAbortException("Unknown exception failure during Netlist Compare.", "Warning");
    // Holds until the function is left, also by an exception, so that the band lists and the later
    // tests against the band use the same kind of extents.
    const tagEXTRUESIZE trueSize;
    m_negative = m_layer.Type == LT_PLANE_NEG;
    m_ignoreGroup = (GetDesignEnv().Netlists[0].Flags & 0x4) != 0;
    m_taken.clear();
    m_takenPoints.clear();
    if (!PrepareBands())
        return false;
    try {
        try {
            m_raster = std::make_unique<ExRaster>(m_width, m_bandHeight);
        } catch (const std::bad_alloc&) {
            throw CMallocException();
        }
        // The height of a band in design units: 1000 rows at 500 dots per inch are 2 inches, or
        // 5080000 units. At least 1, because the band numbers below are divided by it.
        const int step = std::max(1, ExRound(static_cast<double>(m_bandHeight) / m_resolution * kExUnitsPerInch));
        m_bandItems.assign(static_cast<size_t>(m_bands), {});
        ExForEachLiveItem(m_layer, [&](CDbItem* item) {
            if (!item->IsGerber() || item->GetNet() == 0)
                return;
            const TRct<int> e = item->GetExtents();
            // The range is widened by one band each way to allow for rounding at the edges. With
            // step 100 and extents from 0, an item from 250 to 320 has lo 2 and hi 3 and is listed
            // in bands 1 to 4.
            const int64_t lo = (static_cast<int64_t>(e.y1) - m_extents.y1) / step;
            const int64_t hi = (static_cast<int64_t>(e.y2) - m_extents.y1) / step;
            for (int64_t b = std::max<int64_t>(lo - 1, 0); b <= std::min<int64_t>(hi + 1, m_bands - 1); ++b)
                m_bandItems[static_cast<size_t>(b)].push_back(item);
        });
        ListBandItems();
        for (int i = 0; i < m_bands; ++i) {
            CheckAbort();
            // Computed in 64 bits and then capped, as the last band may reach past the int range.
            const int64_t y1 = static_cast<int64_t>(m_extents.y1) + static_cast<int64_t>(i) * step;
            m_band = TRct<int>(m_extents.x1, static_cast<int>(std::min<int64_t>(y1, INT32_MAX)), m_extents.x2,
                               static_cast<int>(std::min<int64_t>(y1 + step, INT32_MAX)));
            DrawBand(m_band, i);
            if (!m_bandSlots.empty())
                m_bandSlots[static_cast<size_t>(i)] = {};
            // The order matters. Colours from the band before come first, named drills and items
            // then paint over them, LabelUnreached follows, and only then are points sampled. The
            // top row is copied last, when its colours are final for this band.
            JoinBandEdge();
            ExForEachDrill(m_layer, m_drills, [&](tagDRILLREC& hit, CDbItem& item) {
                const uint32_t colour = ColourOf(static_cast<STRID>(item.GetNet()));
                if (colour == 0 || hit.nonPlated || !ExRectsMeet(item.GetExtents(), m_band))
                    return;
                if (m_ignoreGroup && item.IsSelected())
                    return;
                int col = 0, row = 0;
                if (PixelOf(hit.pt, col, row))
                    Paint(colour, col, row);
            });
            SeedNamedItems(i);
            m_bandItems[static_cast<size_t>(i)] = {};
            LabelUnreached();
            TakePoints(nets);
            for (int col = 0; col < m_width; ++col)
                m_previousRow[static_cast<size_t>(col)] = m_raster->At(col, 0);
        }
    } catch (...) {
        // A failure or abort in mid-run frees the large buffers and passes on. No point has been
        // given a net yet, because that happens only after the loop.
        m_raster.reset();
        m_bandItems.clear();
        m_bandSlots.clear();
        throw;
    }
    m_raster.reset();
    m_bandItems.clear();
    // All joins are known now, so each remembered colour can be named. A net with several taken
    // points ends with the name found for the last of them.
    for (const tagTAKEN& t : m_taken) {
        const STRID name = NameOfColour(t.colour);
        t.pt->internalNet = name;
        t.net->internalNet = name;
    }
    m_taken.clear();
    m_takenPoints.clear();
    m_table.clear();
    m_table.shrink_to_fit();
    return true;
}
