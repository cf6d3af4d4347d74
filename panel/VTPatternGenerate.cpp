// How each pattern kind lays itself into a layer: the free area left after the clearances, the dot
// grid, the hatch lines, the spokes or the solid fill, the D-codes they use and the placing with
// the panel-generated flag (and the negative-pattern subtraction).

#include <algorithm>
#include <functional>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StandardCatch.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "geom/Polygon.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "fab/PolyListLayers.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "platform/UiPort.h"
#include "panel/PanelLayerSet.h"
#include "panel/PatternPadGrowth.h"
#include "panel/VTPattern.h"

namespace {

// Boolean operations of the patterns and the dot inset work at this depth, the hatch insets at 2.
constexpr int kPatternDepth = 6;
constexpr int kHatchInsetDepth = 2;

// Takes over a list returned as a raw pointer by a polygon operation, so that it is freed on every
// path.
std::unique_ptr<CZandroPolyList> PatternOwn(CZandroPolyList* list) { return std::unique_ptr<CZandroPolyList>(list); }

bool PatternEmpty(const CZandroPolyList* list) { return !list || list->IsEmpty(); }

// A refused pattern: an error box and the same line in the log.
void PatternRefuse(const std::string& text)
{
    AddLogLine(text.c_str(), LOG_ERROR);
    ShowMessage(MsgOk | MsgIconError, "Error", text);
}

// The area sized by d (positive shrinks); the area itself copied for 0.
std::unique_ptr<CZandroPolyList> PatternSized(const CZandroPolyList& area, int d, int depth)
{
    if (d == 0)
        return PatternOwn(area.Copy(CZandroPt(0, 0)));
    return PatternOwn(area.Size(d, depth));
}

// Adds in 64 bits and holds the result at the ends of the int range, so a huge clearance stays
// huge instead of turning negative.
int PatternClampAdd(int a, int b)
{
    const long long s = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(s, INT_MIN, INT_MAX));
}

// The free area intersected with what the layer leaves clear; an empty result ends the narrowing.
void PatternNarrow(std::unique_ptr<CZandroPolyList>& free, CLayer& layer, const CZandroPolyList* area, int clearance)
{
    if (PatternEmpty(free.get()))
        return;
    // The clear part is worked out from the full area and then intersected with what is left so
    // far, so calls may come in any order and the free area only shrinks. Board images are left
    // out, since GetFillArea has already taken them off in its first step.
    std::unique_ptr<CZandroPolyList> clear = ClearAreaOfData(layer, area, clearance, false);
    if (!clear) {
        free = std::make_unique<CZandroPolyList>();
        return;
    }
    free = PatternOwn(free->Intersection(clear.get(), kPatternDepth));
    // A null result becomes an empty list, so callers need only test for emptiness.
    if (!free)
        free = std::make_unique<CZandroPolyList>();
}

// The pattern's items placed on the layer: as they are for a positive pattern, else the free area
// less them; on a Plane Neg layer as clear data, and the view then shows composites.
void AddPatternItems(CLayer& layer, const CZandroPolyList* free, ItemList& items, bool positive)
{
    // On a Plane Neg layer both branches add their data with IF_CLEAR as well as the generated
    // flag. The generated flag is what lets ClearAreaOfData leave these items out on a later run.
    const bool clearLayer = layer.Type == LT_PLANE_NEG;
    const uint32_t flags = kPanelGeneratedFlag | (clearLayer ? uint32_t(IF_CLEAR) : 0u);
    bool clearAdded = false;
    if (positive) {
        size_t k = 0;
        for (auto& item : items) {
            item->SetFlags(item->GetFlags() | flags);
            if (layer.AddItem(item.get(), 2, true, false) && clearLayer)
                clearAdded = true;
            // Each item is freed as soon as it has been added, so the list shrinks while the layer
            // grows.
            item.reset();
            // The abort check is polled once every 4096 items: 10,000 flashes poll it twice.
            if (++k % 4096 == 0)
                CheckAbort(true);
        }
        items.clear();
    } else {
        // The raw pointers only borrow from the item list, so the list may be cleared only after
        // the conversion to polygons.
        std::vector<CDbItem*> raw;
        raw.reserve(items.size());
        for (auto& item : items)
            raw.push_back(item.get());
        std::unique_ptr<CZandroPolyList> pattern = raw.empty() ? nullptr : ItemListToPolyList(raw, false);
        items.clear();
        std::unique_ptr<CZandroPolyList> rest;
        // Without pattern items nothing is cut away, and the whole free area is placed.
        if (free)
            rest = pattern ? PatternOwn(free->Subtract(pattern.get(), kPatternDepth))
                           : PatternOwn(free->Copy(CZandroPt(0, 0)));
        if (AddPolyListToLayerIfAny(rest.get(), &layer, flags, true) > 0 && clearLayer)
            clearAdded = true;
    }
    // The view setting changes only when clear data really went in, not for an empty result.
    if (clearAdded)
        GetDesignEnv().ViewComposites = 1;
}


// The outlines of the live panel image instances that count on the layer, added to the list.
void AddPanelImageOutlines(CLayer& layer, CZandroPolyList& data)
{
    // A layer without an owning table has no panel blocks to look through, and the list stays as
    // it is.
    if (const CLayerTable* table = layer.GetOwner())
        ForEachPanelImageOutline(
            *table, [&](const CPanelBlock& block) { return PanelImageCountsOn(block, layer.GetNumber()); },
            [&](CZandroPolyList& outline) { data.Concatenate(&outline); });
}

// Rows of a fill over the area's height that would exceed the element limit.
bool PatternTooManyRows(const CZandroPolyList& area, long long pitch)
{
    const CZandroRect& b = area.BBox();
    const long long h = static_cast<long long>(b.MaxY()) - b.MinY();
    // The pitch must be above zero, which the caller checks first. A height of 25,400,000 at a
    // pitch of 254,000 gives 100 + 1 = 101 rows.
    return h / pitch + 1 > kMaxPatternElements;
}

}  // namespace

// Whether a board image placed on the panel counts as data of the panel layer: its image maps one
// of its layers to that layer, or maps an NC layer (its holes go through every layer).
bool PanelImageCountsOn(const CPanelBlock& block, int panelLayer)
{
    if (block.MapsLayer(panelLayer))
        return true;
    for (const CImageLyr* l : block.GetImage().LayerMap.Mapped())
        if (l && l->type == LT_NC)
            return true;
    return false;
}

void ForEachPanelImageOutline(const CLayerTable& table, const std::function<bool(const CPanelBlock&)>& counts,
                              const std::function<void(CZandroPolyList&)>& visit)
{
    for (CBlock* block : table.GetBlocks()) {
        // The order of the tests matters: the cast to CPanelBlock is valid only once the kind has
        // been checked.
        if (!block || block->GetKind() != BLOCK_PANEL || !counts(static_cast<const CPanelBlock&>(*block)))
            continue;
        for (CDbInstance* instance : block->GetInstances()) {
            // An instance without a store slot counts as live; only a slot marked deleted rules
            // one out.
            const CItemSlot* slot = instance ? instance->GetStoreSlot() : nullptr;
            if (!instance || (slot && slot->IsDeleted()))
                continue;
            std::unique_ptr<CPolygon> outline = instance->GetInstanceOutline();
            std::unique_ptr<CZandroPolyList> poly = PolygonToPolyList(outline.get());
            // The visitor gets a list that lives only for the call, so it must copy what it wants
            // to keep.
            if (poly && !poly->IsEmpty())
                visit(*poly);
        }
    }
}

int GetPatternDCode(CLayer* layer, bool preview, const std::string& shapeName, int shape, int size)
{
    if (!layer)
        return -1;
    CApertureList* aps = layer->GetApertureList();
    // A layer without an aperture list of its own uses the design's list.
    if (!aps)
        aps = GetDesignApertureList();
    if (!aps)
        return -1;
    // Only the custom shape needs a definition; the others pass -1.
    const int definition = shape == 14 ? aps->FindCustomAp(shapeName) : -1;
    if (preview) {
        // The last argument is false, so this first try only looks for a user D-code. If that
        // gives no defined code, a hidden one is used and the user's list gains no entry from a
        // preview.
        const int d = aps->FindOrAddShape(shape, size, size, 0, definition, false);
        if (aps->IsDefined(d, true))
            return d;
        return aps->FindOrAddHiddenShape(shape, size, size, 0, definition, true, false);
    }
    return aps->FindOrAddShape(shape, size, size, 0, definition, true);
}

std::unique_ptr<CZandroPolyList> ClearAreaOfData(CLayer& layer, const CZandroPolyList* area, int clearance,
                                                 bool withPanelImages)
{
    if (PatternEmpty(area))
        return nullptr;
    PolyListMode mode;
    // Leaves out items from earlier patterns; otherwise a pattern already on the layer would block
    // the space for the next one.
    mode.exclusion = kPanelGeneratedFlag;
    std::unique_ptr<CZandroPolyList> data =
        layer.HasStorage() ? MakePolyList(layer, mode, layer.GetSlotCount() >= kWindowBatchItems, 0) : nullptr;
    if (withPanelImages) {
        auto images = std::make_unique<CZandroPolyList>();
        AddPanelImageOutlines(layer, *images);
        // The layer data is joined to the images, not the other way round, because the data may be
        // null on a layer without storage.
        if (!images->IsEmpty()) {
            if (data)
                images->Concatenate(data.get());
            images->FlattenBXData();
            data = std::move(images);
        }
    }
    // A negative size grows the polygons: a clearance of 50,000 calls Size with -50,000. A
    // clearance of 0 leaves the data as it is.
    if (!PatternEmpty(data.get()) && clearance != 0)
        data = PatternOwn(data->Size(-clearance, 4));
    if (PatternEmpty(data.get()))
        return PatternOwn(area->Copy(CZandroPt(0, 0)));
    std::unique_ptr<CZandroPolyList> out = PatternOwn(area->Subtract(data.get(), kPatternDepth));
    // An area fully covered by data gives an empty list, so null is left to mean that there was no
    // area to begin with.
    return out ? std::move(out) : std::make_unique<CZandroPolyList>();
}

std::unique_ptr<CZandroPolyList> GetFillArea(const CPanelLyrSet* layerSet, CLayer& target,
                                             const CZandroPolyList* area, const tagPATTERNCLEARANCES& clearances,
                                             int padGrowth)
{
    // Starts from the area less the target's own data, then narrows it step by step. Board images
    // count only when there is a layer set.
    std::unique_ptr<CZandroPolyList> free = ClearAreaOfData(target, area, clearances.data, layerSet != nullptr);
    if (!layerSet || PatternEmpty(free.get()))
        return free;
    // The growth is already part of the pads, so no clearance is added on top.
    if (std::unique_ptr<CLayer> pads = GrownToolingPads(target, padGrowth))
        PatternNarrow(free, *pads, area, 0);
    CLayerTable* table = target.GetOwner();
    for (int n : layerSet->Layers()) {
        // The set may hold numbers that are no valid layer in this table; they are skipped.
        CLayer* l = table && table->IsValidLayer(n, true) ? table->GetLayer(n) : nullptr;
        if (l && IsKeepOutLayer(l))
            PatternNarrow(free, *l, area, clearances.data);
    }
    // Goes through the whole table rather than just the layer set, so NC and V-score layers count
    // even when the set does not name them. It stops once nothing is left to fill.
    for (int i = 0; table && i < table->GetCount() && !PatternEmpty(free.get()); ++i) {
        CLayer* l = table->GetLayer(i);
        if (!l)
            continue;
        if (l->Type == LT_NC)
            PatternNarrow(free, *l, area, clearances.nc);
        else if (l->Type == LT_VSCORE)
            PatternNarrow(free, *l, area, clearances.vscore);
    }
    return free;
}

bool CVTPattern::Generate(const CPanelLyrSet* layerSet, CLayer* layer, const CZandroPolyList* area,
                          const tagPATTERNCLEARANCES& clearances, bool preview, bool negPlaneClearance)
{
    // The negative-plane switch is the layer set's; the items of a pattern do not depend on it.
    (void)negPlaneClearance;
    if (!layer)
        return false;
    // With nothing to fill, the dot pattern reports failure and the other kinds success; their Lay
    // methods treat an empty free area in the same way.
    if (PatternEmpty(area))
        return GetType() != kPatternDot;
    bool done = false;
    // Must be matched by EndAbortCheck on every way out, which is why there are two calls below.
    BeginAbortCheck(true);
    try {
        done = Lay(layerSet, *layer, *area, clearances, preview);
    } catch (...) {
        // An exception in Lay ends here and becomes a false result. Items already added to the
        // layer are not taken back.
        done = false;
        try {
            ReportOperationException("dot pattern generation");
        } catch (...) {
            // Reporting may throw too; the abort check is closed before that exception goes on to
            // the caller.
            EndAbortCheck();
            throw;
        }
    }
    EndAbortCheck();
    return done;
}

void CVTPattern::DrawSample(CLayer*, bool) {}

// Lays rows of flashes over the free area on a grid common to all its parts. FillHoriz cuts the
// area into horizontal edges one row pitch apart, each edge is filled with flashes at the column
// pitch, and AddPatternItems then places the flashes or subtracts them.
bool CVTPatternDot::Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
                        const tagPATTERNCLEARANCES& clearances, bool preview)
{
    // Adds in 64 bits because spacing plus size can exceed an int; the check below then refuses
    // such a pitch before it is cast back.
    const long long rowPitch = static_cast<long long>(rowSpacing) + (measureToEdge ? size : 0);
    const long long columnPitch = static_cast<long long>(columnSpacing) + (measureToEdge ? size : 0);
    // A pitch of 0 or less never leaves its row; a record may carry one.
    if (size <= 0 || rowPitch <= 0 || columnPitch <= 0 || rowPitch > INT_MAX || columnPitch > INT_MAX) {
        PatternRefuse("Dot pattern not valid.\nThe dot size and both pitches must be greater than zero.");
        return false;
    }
    const int h = size / 2;
    std::unique_ptr<CZandroPolyList> inset;
    tagPATTERNCLEARANCES c = clearances;
    const CZandroPolyList* fillArea = &area;
    // Flashes are placed by their centres, so positive dots need the area shrunk and the
    // clearances widened by half the size: a 127,000 dot has h = 63,500, and a clearance of
    // 100,000 becomes 163,500. Negative dots are cut out of the free area and may run over its
    // edge, so they need neither.
    if (positive) {
        inset = PatternSized(area, h, kPatternDepth);
        fillArea = inset.get();
        c.data = PatternClampAdd(c.data, h);
        c.nc = PatternClampAdd(c.nc, h);
        c.vscore = PatternClampAdd(c.vscore, h);
    }
    // The tooling pads grow by the dot size, except for negative dots on inner and positive plane
    // layers, where they do not grow.
    const int growth = (!positive && (layer.Type == LT_INNER || layer.Type == LT_PLANE_POS)) ? 0 : size;
    std::unique_ptr<CZandroPolyList> free = GetFillArea(layerSet, layer, fillArea, c, growth);
    // For a positive pattern fillArea points into this list, so it must not be used after this
    // line.
    inset.reset();
    if (PatternEmpty(free.get()))
        return false;
    const CZandroRect& box = free->BBox();
    // Estimates the flashes as box area over cell area before any memory goes to them, in doubles
    // because the products can exceed 64 bits.
    const double cells = (static_cast<double>(box.MaxX()) - box.MinX() + 1) * (static_cast<double>(box.MaxY()) - box.MinY() + 1) /
        (static_cast<double>(rowPitch) * static_cast<double>(columnPitch));
    if (PatternTooManyRows(*free, rowPitch) || cells > static_cast<double>(kMaxPatternElements)) {
        PatternRefuse("The dot pattern would place more than " + std::to_string(kMaxPatternElements) +
                      " flashes. Dot spacing not valid.");
        return false;
    }
    std::unique_ptr<TZandroList<CZandroPEdge*>> rows(free->FillHoriz(static_cast<int>(rowPitch), size, true));
    if (!rows || rows->IsEmpty())
        return false;
    // The lowest x and y of all edges anchor the grid, so dots in separate islands of the free
    // area still line up.
    long long x0 = LLONG_MAX, y0 = LLONG_MAX;
    for (auto* n = rows->GetStart(); n; n = rows->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        x0 = std::min<long long>({x0, e->GetStart().x, e->GetEnd().x});
        y0 = std::min<long long>({y0, e->GetStart().y, e->GetEnd().y});
    }
    const int dcode = GetPatternDCode(&layer, preview, shapeName, shape, size);
    if (dcode < 0) {
        // The popped edges belong to this method: an early return deletes those left, and the main
        // loop wraps each one as it is popped.
        while (CZandroPEdge* e = rows->PopObj())
            delete e;
        return false;
    }
    // An offset and its remainder by the pitch give the same columns; the remainder keeps the
    // origin inside the coordinate range.
    auto originFor = [&](int offset) {
        // With a pitch of 254,000 an offset of 300,000 leaves 46,000, so the origin lies 46,000
        // left of x0.
        long long r = static_cast<long long>(offset) % columnPitch;
        // The remainder of a negative offset is negative in C++. Adding one pitch brings it into
        // range: -10,000 becomes 244,000, which names the same columns.
        if (r < 0)
            r += columnPitch;
        return static_cast<int>(x0 - r);
    };
    // The default second offset equals the default column pitch, so its remainder is 0 and both
    // kinds of row line up; half a pitch would stagger them.
    const int evenOrigin = originFor(row1Offset), oddOrigin = originFor(row2Offset);
    ItemList items;
    while (CZandroPEdge* e = rows->PopObj()) {
        std::unique_ptr<CZandroPEdge> row(e);
        // An edge may run either way, so its ends are put in order first.
        const int sx = std::min(e->GetStart().x, e->GetEnd().x), ex = std::max(e->GetStart().x, e->GetEnd().x);
        AddDotFlashesToList(TPt<int>(sx, e->GetStart().y), ex, dcode, static_cast<int>(y0), static_cast<int>(rowPitch),
                            evenOrigin, oddOrigin, static_cast<int>(columnPitch), items);
        // The estimate above works from the bounding box, so the flashes really made are counted
        // against the limit as well.
        if (static_cast<long long>(items.size()) > kMaxPatternElements) {
            PatternRefuse("The dot pattern would place more than " + std::to_string(kMaxPatternElements) +
                          " flashes. Dot spacing not valid.");
            while (CZandroPEdge* rest = rows->PopObj())
                delete rest;
            return false;
        }
    }
    AddPatternItems(layer, free.get(), items, positive);
    return true;
}

void CVTPatternDot::DrawSample(CLayer* layer, bool negPlaneClearance)
{
    // The sample square holds about four cells beyond the larger offset. The defaults give 254,000
    // + 4 * 381,000 = 1,778,000.
    const long long side = static_cast<long long>(std::max(row1Offset, row2Offset)) +
        4LL * std::max(static_cast<long long>(columnSpacing) + size, static_cast<long long>(rowSpacing) + size);
    if (side <= 0 || side > INT_MAX)
        return;
    CZandroPolyList square(CZandroRect(0, 0, static_cast<int>(side), static_cast<int>(side)));
    // Without a layer set and with zero clearances, only data on the sample layer itself can take
    // space from the sample.
    Generate(nullptr, layer, &square, tagPATTERNCLEARANCES{}, true, negPlaneClearance);
}

bool CVTPatternHatched::Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
                            const tagPATTERNCLEARANCES& clearances, bool preview)
{
    // Only enabled lines are checked; an unused slot may hold any spacing.
    for (const tagVTHATCHLINE& l : lines)
        if (l.enabled && l.spacing <= 0) {
            // A spacing of 0 or less lays lines without end.
            PatternRefuse("Hatch pattern not valid.\nThe spacing of every hatch line used must be greater than zero.");
            return false;
        }
    std::unique_ptr<CZandroPolyList> free = GetFillArea(layerSet, layer, &area, clearances, 0);
    if (!free)
        return true;
    {
        const CZandroRect& b = free->BBox();
        // The diagonal is the longest extent of the box in any direction, so one division limits
        // the line count at every angle. A box of 3,000,000 by 4,000,000 has a diagonal of
        // 5,000,000, which at a spacing of 500,000 makes 10 lines.
        const double span = std::hypot(static_cast<double>(b.MaxX()) - b.MinX(), static_cast<double>(b.MaxY()) - b.MinY());
        for (const tagVTHATCHLINE& l : lines)
            if (l.enabled && span / l.spacing > static_cast<double>(kMaxPatternElements)) {
                PatternRefuse("The hatch pattern would lay more than " + std::to_string(kMaxPatternElements) +
                              " lines. Hatch spacing not valid.");
                return false;
            }
    }
    ItemList items;
    const CApertureList* aps = layer.GetApertureList();
    if (positive) {
        std::unique_ptr<CZandroPolyList> work;
        int dcode = -1;
        double angle = 0;
        // Starting from the border width lets a first hatch line of the same width reuse the
        // border's D-code and inset area.
        int width = border;
        if (border != 0) {
            const int borderCode = GetPatternDCode(&layer, preview, std::string(), 0, border);
            // Shrinking by half the border width keeps the outer edge of the drawn outline on the
            // edge of the free area.
            work = PatternSized(*free, border / 2, kHatchInsetDepth);
            if (borderCode >= 0)
                PolyListToSimplePolys(items, borderCode, work.get());
            dcode = borderCode;
        }
        for (const tagVTHATCHLINE& l : lines) {
            if (!l.enabled)
                continue;
            // The inset depends on the line width, so it is rebuilt only when the width changes.
            // With the defaults and no border, the first line insets by 25,400 and the other two
            // reuse that list.
            if (!work || l.width != width) {
                dcode = GetPatternDCode(&layer, preview, std::string(), 0, l.width);
                work = PatternSized(*free, l.width / 2, kHatchInsetDepth);
                // The angle goes with the work list: each fill returns the value to pass to the
                // next one on the same list, and a fresh list starts at 0 again.
                angle = 0;
            }
            if (dcode >= 0 && work)
                angle = FillPolyListWithDraws(work.get(), dcode, l.spacing, l.angle, angle, false, items, aps);
            width = l.width;
            CheckAbort(true);
        }
    } else {
        // Lines of a negative pattern are subtracted from the free area later, so they may run
        // past its edge. No inset is needed, and one copy serves every width.
        std::unique_ptr<CZandroPolyList> work = PatternOwn(free->Copy(CZandroPt(0, 0)));
        int dcode = -1;
        int lookedUp = 0;
        bool any = false;
        double angle = 0;
        for (const tagVTHATCHLINE& l : lines) {
            if (!l.enabled)
                continue;
            // The flag forces a lookup for the first enabled line, even if its width equals the
            // starting value of lookedUp.
            if (!any || l.width != lookedUp) {
                dcode = GetPatternDCode(&layer, preview, std::string(), 0, l.width);
                lookedUp = l.width;
                any = true;
            }
            // Lines without a D-code are skipped while the rest are still laid.
            if (dcode >= 0)
                angle = FillPolyListWithDraws(work.get(), dcode, l.spacing, l.angle, angle, false, items, aps);
            CheckAbort(true);
        }
    }
    AddPatternItems(layer, free.get(), items, positive);
    return true;
}

void CVTPatternHatched::DrawSample(CLayer* layer, bool negPlaneClearance)
{
    int width = 0, spacing = 0;
    for (const tagVTHATCHLINE& l : lines)
        if (l.enabled) {
            // The largest width and spacing may come from different lines; together they set a
            // square in which every enabled line has room to repeat.
            width = std::max(width, l.width);
            spacing = std::max(spacing, l.spacing);
        }
    // Both stay 0 when no line is enabled, and then there is nothing to show.
    if (width == 0 || spacing == 0)
        return;
    // The defaults give 4 * (50,800 + 508,000) = 2,235,200.
    const long long side = 4LL * (static_cast<long long>(width) + spacing);
    if (side > INT_MAX)
        return;
    CZandroPolyList square(CZandroRect(0, 0, static_cast<int>(side), static_cast<int>(side)));
    Generate(nullptr, layer, &square, tagPATTERNCLEARANCES{}, true, negPlaneClearance);
}

bool CVTPatternStarBurst::Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
                              const tagPATTERNCLEARANCES& clearances, bool)
{
    // Spokes are 360 / number apart: no spokes divide by zero, a great many only take memory.
    if (number <= 0 || number > kMaxStarBurstSpokes) {
        PatternRefuse("Star burst pattern not valid.\nThe number of spokes must be from 1 to " +
                      std::to_string(kMaxStarBurstSpokes) + ".");
        return false;
    }
    std::unique_ptr<CZandroPolyList> free = GetFillArea(layerSet, layer, &area, clearances, 0);
    if (PatternEmpty(free.get()))
        return true;
    const CZandroRect& b = free->BBox();
    // The box is widened by 20 units on each side, held within the int range, so the rays are
    // built for a box slightly larger than the free area. The intersection below then trims them
    // to its true edge.
    const CZandroRect r(PatternClampAdd(b.MinX(), -20), PatternClampAdd(b.MinY(), -20), PatternClampAdd(b.MaxX(), 20),
                        PatternClampAdd(b.MaxY(), 20));
    // The spokes meet in the middle of the free area's box, which need not lie inside the free
    // area. The sums use 64 bits because two large coordinates can exceed an int.
    const CZandroPt centre(static_cast<int>((static_cast<long long>(r.MinX()) + r.MaxX()) / 2),
                           static_cast<int>((static_cast<long long>(r.MinY()) + r.MaxY()) / 2));
    CZandroPolyList spokes;
    // Spokes are spread evenly over the full turn from the pattern's angle: 24 of them stand 15
    // degrees apart, so spoke 2 lies at angle + 30. A width of 0 or less makes none, and a
    // negative pattern then fills the whole free area.
    if (width > 0)
        for (int i = 0; i < number; ++i)
            spokes.AddStarBurstRay(centre, r, angle + i * (360.0 / number), width);
    ItemList items;
    if (!spokes.IsEmpty()) {
        // Cuts the spokes to the free area, which is what keeps them clear of data, since the rays
        // themselves ignore it.
        std::unique_ptr<CZandroPolyList> cut = PatternOwn(spokes.Intersection(free.get(), kPatternDepth));
        PolyListToItemsIfAny(items, cut.get());
    }
    AddPatternItems(layer, free.get(), items, positive);
    return true;
}

bool CVTPatternSolid::Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
                          const tagPATTERNCLEARANCES& clearances, bool)
{
    std::unique_ptr<CZandroPolyList> free = GetFillArea(layerSet, layer, &area, clearances, 0);
    // The free area is itself the fill, so it goes to the layer directly, with no D-code, item
    // list or polarity step. An empty area adds nothing and still counts as success.
    AddPolyListToLayerIfAny(free.get(), &layer, kPanelGeneratedFlag, true);
    return true;
}
