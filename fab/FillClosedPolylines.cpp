/*
 * Turns the closed polylines of chosen layers into filled polygons and, if asked, nested shapes
 * into voids. The dialog edits its own copy of the options and Accept stores them in a session
 * value, which RunFillClosedPolylines logs and FillClosedPolylines reads. For each layer the work
 * goes in a fixed order: consolidation, fill with optional growth, then nesting, each step using
 * what the one before left on the layer. Items are changed on clones that then replace the
 * originals, all inside one undo frame.
 */
#include "fab/FillClosedPolylines.h"

#include <algorithm>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "fab/BoxBuckets.h"
#include "fab/ItemPolys.h"
#include "fab/PolyListLayers.h"
#include "fab/VectorConsolidate.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"

namespace {

constexpr int kFillSizeDepth = 6;

// Opens the undo frame on construction and closes it in the destructor, so an early return or an
// exception cannot leave it open. It is not copyable, because the copy's destructor would close
// the frame a second time.
class CFillPolylinesFrame {
public:
    CFillPolylinesFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CFillPolylinesFrame() { UndoRecorder().EndUndoFrame("Fill Closed Polylines"); }
    CFillPolylinesFrame(const CFillPolylinesFrame&) = delete;
    CFillPolylinesFrame& operator=(const CFillPolylinesFrame&) = delete;
};

const char* FillYesNo(bool on) { return on ? "Yes" : "No"; }

// Returns a snapshot of the live items, dimension slots left out. FillClosedPolylines adds and
// replaces items while it goes through the list, so polygons that GrowFilledCopy puts on the layer
// are not visited in the same pass.
std::vector<CDbItem*> FillLiveItems(CLayer& layer)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && !(s->state & SLOT_DIMENSION))
            out.push_back(s->item);
    return out;
}

// Half the aperture width in whole units, so 25 gives 12. A layer without an aperture list or a
// D-code without an aperture gives 0, which the caller takes as nothing to grow.
int FillHalfWidth(const CLayer& layer, const CDbItem& item)
{
    CApertureList* list = layer.GetApertureList();
    const CAperture* ap = list ? list->GetAt(item.GetDCodeValue()) : nullptr;
    return ap ? ap->GetWidth() / 2 : 0;
}

// The filled copy grown by the amount: its outline and voids replaced by the sized shape's first
// polygon; further polygons of the result (none for a growth) go onto the layer as polygons.
void GrowFilledCopy(CDbPoly& copy, int amount, CLayer& layer)
{
    // The shape is read from the copy, so the caller closes it and sets it raster first. An empty
    // list or an empty result leaves the copy as it was, filled but not grown.
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&copy, true);
    if (!list || list->IsEmpty())
        return;
    // The polygon library's positive size shrinks.
    std::unique_ptr<CZandroPolyList> grown(list->Size(-amount, kFillSizeDepth));
    if (!grown || grown->IsEmpty())
        return;
    std::vector<std::unique_ptr<CDbItem>> items;
    PolyListToItemsIfAny(items, grown.get());
    bool first = true;
    for (std::unique_ptr<CDbItem>& item : items) {
        auto* poly = dynamic_cast<CDbPoly*>(item.get());
        if (!poly || !poly->GetOutline())
            continue;
        if (first) {
            copy.SetOutline(std::make_unique<CPolygon>(*poly->GetOutline()));
            // The old voids still have their size from before the growth, so they go before the
            // sized ones are added.
            copy.DeleteVoids();
            if (CBasePoly::VoidList* voids = poly->GetVoids())
                for (const auto& v : *voids)
                    copy.AddVoid(std::make_unique<CPolygon>(*v));
            first = false;
            continue;
        }
        poly->SetDCode(copy.GetDCodeValue());
        layer.AddItem(poly, SLOT_INDEXED, true, false);
    }
}

// The outlines of an item's shape, as voids to add.
std::vector<std::unique_ptr<CPolygon>> FillItemOutlines(const CDbItem& item)
{
    // Stays empty when the item yields no shape; the caller then passes the item over and leaves
    // it on the layer.
    std::vector<std::unique_ptr<CPolygon>> out;
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&item, true);
    if (!list || list->IsEmpty())
        return out;
    std::vector<std::unique_ptr<CDbItem>> items;
    PolyListToItemsIfAny(items, list.get());
    for (std::unique_ptr<CDbItem>& i : items)
        if (auto* poly = dynamic_cast<CDbPoly*>(i.get()); poly && poly->GetOutline())
            out.push_back(std::make_unique<CPolygon>(*poly->GetOutline()));
    return out;
}

TRct<long long> FillBox(const CDbItem& item)
{
    const TRct<int> r = item.GetExtents();
    return TRct<long long>(r.x1, r.y1, r.x2, r.y2);
}

// Shared edges count as inside, so two equal boxes contain each other.
bool FillBoxInside(const TRct<long long>& inner, const TRct<long long>& outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

}  // namespace

// One value for the whole program, handed out by reference: what the dialog's Accept writes is
// what the next run reads.
tagFILLCLOSEDPOLYLINES& FillClosedPolylinesOptions()
{
    static CSessionValue<tagFILLCLOSEDPOLYLINES> options(SessionTier::Domain, "fab.fillClosedPolylines");
    return *options;
}

// Works on a snapshot and touches the layer only at the end: it counts how many polygons surround
// each one, then gives those at odd depth to their parent. With four squares inside each other the
// depths are 0, 1, 2 and 3: the second becomes a void of the first, the third stays as an island,
// and the fourth becomes a void of the third.
int NestedShapesToVoids(CLayer& layer, bool items)
{
    std::vector<CDbPoly*> polys;
    std::vector<CDbItem*> others;
    for (CDbItem* item : FillLiveItems(layer)) {
        // Clear items take no part, neither as containers nor as voids. Of the rest, raster
        // polygons alone can be containers.
        if (item->IsClear())
            continue;
        if (item->IsRasterPoly())
            polys.push_back(static_cast<CDbPoly*>(item));
        else if (items && (item->GetType() == ITEM_FLASH || item->GetType() == ITEM_DRAW))
            others.push_back(item);
    }
    if (polys.size() < 1)
        return 0;
    // Boxes and polygons share their index, since the buckets return positions in boxes that are
    // then used on polys.
    std::vector<TRct<long long>> boxes;
    boxes.reserve(polys.size());
    for (const CDbPoly* p : polys)
        boxes.push_back(FillBox(*p));
    const CBoxBuckets buckets(boxes);
    // The polygons round a shape: how many (its depth) and the deepest of them.
    struct Nest {
        int depth = 0;
        int parent = -1;
    };
    // The cheap box test runs before the exact polygon test. The self index keeps a polygon from
    // being its own container; shapes that are not in polys pass -1.
    const auto containers = [&](const TRct<long long>& box, const auto& inside, int self) {
        std::vector<int> out;
        for (int j : buckets.Meeting(box))
            if (j != self && FillBoxInside(box, boxes[static_cast<size_t>(j)]) && inside(*polys[static_cast<size_t>(j)]))
                out.push_back(j);
        return out;
    };
    std::vector<std::vector<int>> around(polys.size());
    std::vector<Nest> nest(polys.size());
    for (size_t i = 0; i < polys.size(); ++i) {
        around[i] = containers(
            boxes[i], [&](const CDbPoly& outer) { return polys[i]->IsInsidePolygon(outer, false); }, static_cast<int>(i));
        nest[i].depth = static_cast<int>(around[i].size());
    }
    // This needs a loop of its own, because the choice compares depths that must all be known
    // first. The deepest container is the innermost: of two containers with depths 0 and 1, the
    // one with depth 1 is the parent.
    for (size_t i = 0; i < polys.size(); ++i)
        for (int j : around[i])
            if (nest[i].parent < 0 || nest[static_cast<size_t>(j)].depth > nest[static_cast<size_t>(nest[i].parent)].depth)
                nest[i].parent = j;
    // Voids to add by polygon, and the items they came from.
    std::vector<std::vector<std::unique_ptr<CPolygon>>> voids(polys.size());
    std::vector<CDbItem*> consumed;
    for (size_t i = 0; i < polys.size(); ++i) {
        const int parent = nest[i].parent;
        // An odd depth means lying on a filled area, and the parent must have an even depth. Two
        // equal polygons that each count as inside the other, both at depth 1, are thus both kept.
        // The rule also ensures that a polygon receiving voids is never consumed itself, so
        // nothing is both updated and deleted below.
        if (nest[i].depth % 2 == 0 || parent < 0 || nest[static_cast<size_t>(parent)].depth % 2 != 0 ||
            !polys[i]->GetOutline())
            continue;
        voids[static_cast<size_t>(parent)].push_back(std::make_unique<CPolygon>(*polys[i]->GetOutline()));
        consumed.push_back(polys[i]);
    }
    for (CDbItem* item : others) {
        const TRct<long long> box = FillBox(*item);
        std::vector<std::unique_ptr<CPolygon>> outlines = FillItemOutlines(*item);
        if (outlines.empty())
            continue;
        // The first outline stands for the whole item in the inside test, while all its outlines
        // become voids.
        CDbPoly shape(*outlines.front());
        const std::vector<int> round =
            containers(box, [&](const CDbPoly& outer) { return shape.IsInsidePolygon(outer, false); }, -1);
        int parent = -1;
        for (int j : round)
            if (parent < 0 || nest[static_cast<size_t>(j)].depth > nest[static_cast<size_t>(parent)].depth)
                parent = j;
        // Inside a polygon that stays filled there (not in one of its holes).
        if (parent < 0 || round.size() % 2 == 0 || nest[static_cast<size_t>(parent)].depth % 2 != 0)
            continue;
        for (auto& o : outlines)
            voids[static_cast<size_t>(parent)].push_back(std::move(o));
        consumed.push_back(item);
    }
    // All voids of a parent go onto one clone, so the layer gets a single update for each changed
    // polygon.
    for (size_t i = 0; i < polys.size(); ++i) {
        if (voids[i].empty())
            continue;
        std::unique_ptr<CDbItem> copy(polys[i]->Clone());
        auto* poly = static_cast<CDbPoly*>(copy.get());
        for (auto& v : voids[i])
            poly->AddVoid(std::move(v));
        layer.UpdateItem(polys[i], copy.get(), true, false, false);
    }
    for (CDbItem* item : consumed)
        layer.DeleteItem(item, true, false, false);
    return static_cast<int>(consumed.size());
}

// Consolidation runs before the item list is taken, so that the polylines it leaves are filled
// too. Nesting runs last because it looks only at raster polygons, which the fill has to make
// first.
int FillClosedPolylines(CLayerTable& table, const std::vector<int>& layers)
{
    const tagFILLCLOSEDPOLYLINES& o = FillClosedPolylinesOptions();
    const tagCONSOLIDATEVECTORED& c = ConsolidateSettings();
    int filled = 0;
    CFillPolylinesFrame frame;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        // Going through the table and looking each number up in the list means that a layer listed
        // twice is handled once and a number outside the table has no effect.
        if (!layer || layer == table.GetWorkLayer() || layer->IsNCLayer() ||
            std::find(layers.begin(), layers.end(), n) == layers.end())
            continue;
        if (o.consolidate)
            ConsolidateLayerVectors(table, n, c.tolerance, c.combine);
        for (CDbItem* item : FillLiveItems(*layer)) {
            if (item->GetType() != ITEM_POLY)
                continue;
            // The changes go to a clone, so an outline that is still open after the close step
            // leaves the layer's item untouched.
            std::unique_ptr<CDbItem> copy(item->Clone());
            auto* poly = static_cast<CDbPoly*>(copy.get());
            CPolygon* outline = poly->GetOutline();
            if (!outline)
                continue;
            if (!outline->IsClosed() && o.close)
                outline->Close(true);
            if (!outline->IsClosed())
                continue;
            poly->SetRaster(true);
            // A line of width 10 reaches 5 beyond its centre line, hence the growth by half the
            // width.
            if (o.outset)
                if (const int half = FillHalfWidth(*layer, *item); half > 0)
                    GrowFilledCopy(*poly, half, *layer);
            if (layer->UpdateItem(item, copy.get(), true, false, false))
                ++filled;
        }
        if (o.nestedPolys)
            NestedShapesToVoids(*layer, o.nestedItems);
    }
    // Counts the replaced polygons; shapes turned into voids are not included.
    return filled;
}

// The log lines and the fill read the same session options, so the log shows what the run used.
// Tolerance and D-code combining are logged only with consolidation on, as they play no part
// otherwise.
int RunFillClosedPolylines(CLayerTable& table)
{
    const tagFILLCLOSEDPOLYLINES& o = FillClosedPolylinesOptions();
    const tagCONSOLIDATEVECTORED& c = ConsolidateSettings();
    const std::vector<int> layers = LayerListFromText(o.layers, table, true, 0);
    AddTimedLogLine("Begin Fill Closed Polylines", LOG_INFORMATION);
    AddLogLine("Layers: " + o.layers, LOG_INFORMATION);
    AddLogLine(std::string("Outset: ") + FillYesNo(o.outset), LOG_INFORMATION);
    AddLogLine(std::string("Close polylines: ") + FillYesNo(o.close), LOG_INFORMATION);
    std::string consolidate = std::string("Consolidate Vectored Items: ") + FillYesNo(o.consolidate);
    if (o.consolidate)
        consolidate += ", Tolerance: " + FormatCoord(c.tolerance) + ", Combine D-Codes: " + FillYesNo(c.combine);
    AddLogLine(consolidate, LOG_INFORMATION);
    AddLogLine(std::string("Convert Nested Polys To Voids: ") + FillYesNo(o.nestedPolys), LOG_INFORMATION);
    AddLogLine(std::string("Convert Nested Draws/Flashes To Voids: ") + FillYesNo(o.nestedItems), LOG_INFORMATION);
    const int filled = FillClosedPolylines(table, layers);
    AddTimedLogLine("End Fill Closed Polylines", LOG_INFORMATION);
    return filled;
}

CFillClosedPolylinesDialog::CFillClosedPolylinesDialog(CLayerTable& table) : m_table(table) {}

// Changes in the dialog stay in its own fields until Accept. A stored nestedItems without
// nestedPolys is shown as off.
void CFillClosedPolylinesDialog::Open()
{
    const tagFILLCLOSEDPOLYLINES& o = FillClosedPolylinesOptions();
    layers = o.layers;
    outset = o.outset;
    close = o.close;
    consolidate = o.consolidate;
    nestedPolys = o.nestedPolys;
    nestedItems = o.nestedPolys && o.nestedItems;
}

// Switching nested polygons off clears the dependent option, and switching them on again does not
// bring it back.
void CFillClosedPolylinesDialog::NestedPolysClicked(bool on)
{
    nestedPolys = on;
    if (!nestedPolys)
        nestedItems = false;
}

void CFillClosedPolylinesDialog::ConsolidateClicked(bool on)
{
    consolidate = on;
    if (!nestedPolys)
        nestedItems = false;
}

std::vector<int> CFillClosedPolylinesDialog::PickSelection() const
{
    return LayerListFromText(layers, m_table, true, 0);
}

// The picked indices become range text, which PickSelection reads back, so the text is the only
// record of the selection.
void CFillClosedPolylinesDialog::LayersPicked(const std::vector<int>& picked)
{
    layers = LayerIndexListToText(picked, m_table.GetCount());
}

// The dependent option is masked once more because the fields are public and can be set without
// the click methods. Of the layer text the first 260 characters are stored.
void CFillClosedPolylinesDialog::Accept()
{
    tagFILLCLOSEDPOLYLINES& o = FillClosedPolylinesOptions();
    o.layers = layers.substr(0, 260);
    o.outset = outset;
    o.close = close;
    o.consolidate = consolidate;
    o.nestedPolys = nestedPolys;
    o.nestedItems = nestedPolys && nestedItems;
}
