/*
 * Turns pads painted from several items into flashes, guided by the openings of a mask or paste
 * layer. Each opening becomes a check area; the items lying inside it are gathered, a D-code is
 * sought for their joined outline, and the drawn-pad conversion then replaces that pattern on the
 * configured layers. An optional second round flashes what is left with custom apertures.
 * CAutoDrawToFlash holds the areas, counters and error list shared by the passes, so
 * MakeCheckAreas must run before RunPasses. AutoDrawToFlash wraps the run in one undo frame and
 * reports the outcome.
 */
#include "fab/drawn/AutoDrawToFlash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/IntrinsicMatcher.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "fab/DrawToFlash.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "fab/drawn/AutoDrawDcode.h"
#include "fab/drawn/AutoDrawToFlashDialog.h"
#include "fab/PolyListItems.h"
#include "analysis/AnalysisResults.h"
#include "core/StringTable.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "layers/NavigatorUpdates.h"
#include "model/Browse.h"
#include "platform/UiPort.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "platform/Settings.h"

namespace {

using PolyPtr = std::unique_ptr<CZandroPolyList>;
constexpr int kAdtfDepth = 6;

TRct<int> AdtfBox(const CZandroRect& r) { return TRct<int>(r.MinX(), r.MinY(), r.MaxX(), r.MaxY()); }

// The product is taken in double, since 100000 by 100000 units is already beyond int.
double AdtfArea(const TRct<int>& r) { return static_cast<double>(r.x2 - r.x1) * static_cast<double>(r.y2 - r.y1); }

// Extents as painted, pen or aperture included. The global mode is put back so that other code
// sees no change.
TRct<int> AdtfExtents(const CDbItem& item)
{
    const bool was = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    const TRct<int> r = const_cast<CDbItem&>(item).GetExtents();
    SetTrueSizeExtents(was);
    return r;
}

bool AdtfPadKind(const CDbItem& item)
{
    const int t = item.GetType();
    return t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY;
}

// Boxes that share only an edge or a corner count as overlapping.
bool AdtfOverlaps(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

bool AdtfInside(const TRct<int>& inner, const TRct<int>& outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// Voids no wider and no higher than the tolerance are dropped; false when a larger one remains.
bool AdtfDropSmallVoids(CZandroPoly& poly, int tolerance)
{
    // Every void is measured before any is deleted, so a false result leaves the polygon as it
    // was. One side over the tolerance is enough to refuse: with a tolerance of 50, a void of 60
    // by 5 stays.
    for (auto* n = poly.GetFirstVoid(); n; n = poly.GetNextVoid(n)) {
        const CZandroRect& r = poly.GetVoid(n)->BBox();
        if (r.MaxX() - r.MinX() > tolerance || r.MaxY() - r.MinY() > tolerance)
            return false;
    }
    poly.DeleteVoids();
    return true;
}

// One polygon, small voids removed, at least 0.3 of the area; null otherwise.
PolyPtr AdtfAcceptable(const std::vector<CDbItem*>& items, double area, int tolerance)
{
    if (items.empty())
        return nullptr;
    PolyPtr polys = ItemListToPolyList(items, false);
    if (!polys || polys->NumPolys() != 1)
        return nullptr;
    CZandroPoly* poly = polys->GetFirstPoly();
    if (!AdtfDropSmallVoids(*poly, tolerance))
        return nullptr;
    polys->RecomputeBBox();
    // Bounding boxes are compared, not painted copper: for a check area of 100 by 100 the
    // outline's box must cover at least 3000.
    if (AdtfArea(AdtfBox(polys->BBox())) < 0.3 * area)
        return nullptr;
    return polys;
}

void AdtfAddError(CAnalysisErrorList& errors, CAD2FError* error, const CLayer& control, const TRct<int>& r,
                  int tolerance)
{
    // The list keeps the pointer from here on. Whoever withdraws an error must remove it from the
    // list first and then delete it, as Pass does.
    error->Set(control, r, tolerance);
    errors.Append(error);
}

// The custom "ADPC" aperture of the polygon turned standard when one fits within the tolerance.
int AdtfStandardShape(CLayer& layer, const CZandroPolyList& polys, int tolerance)
{
    CLayerTable& design = *layer.GetOwner();
    CApertureList& list = *design.GetApertureList();
    // The scratch layer and the custom aperture built from it are working material, so they are
    // made with undo recording off. The earlier state comes back before the matching starts.
    const bool was = UndoRecorder().SetUndoRecording(false);
    CLayer temp(LF_TEMPORARY, &design, 0);
    int dcode = -1;
    if (temp.Init(false) && AddPolyToLayer(polys.GetFirstPoly(), temp)) {
        CLayerShapes shapes(temp);
        TPt<int> origin(0, 0);
        dcode = CreateCustomApFromLayer(shapes, list, "ADPC", -1, &origin, true);
    }
    UndoRecorder().SetUndoRecording(was);
    CAperture* ap = dcode >= 0 ? list.GetAt(dcode) : nullptr;
    if (!ap || !list.IsDefined(dcode))
        return -1;
    const auto* custom = dynamic_cast<const CApCustom*>(ap);
    const CCustomAp* def = custom ? custom->GetCustomAp() : nullptr;
    // A custom aperture in scratch mode is handed back as it is, without looking for a standard
    // shape.
    if (def && def->drawMode == AP_DRAW_SCRATCH)
        return dcode;
    const int smaller = std::min(ap->GetWidth(), ap->GetHeight());
    // The matcher takes its tolerance as a percentage, here of the smaller side: 50 units on a pad
    // of 1000 by 2000 give 5%. The floor of 0.1 also covers an aperture of size 0.
    const double percent = std::max(0.1, smaller > 0 ? tolerance * 100.0 / smaller : 0.1);
    const int steps = AppSettings().GetInt("Settings", "C2I_D2F_Steps", 10);
    // Read before the match, because afterwards the D-code may no longer hold the custom aperture.
    const int definition = custom ? custom->GetDefinitionIndex() : -1;
    CIntrinsicMatcher matcher;
    if (matcher.ReplaceDCode(list, dcode, percent, steps)) {
        std::vector<int> users;
        // The custom definition may serve other D-codes too, so it goes only when its last user
        // has gone.
        if (definition >= 0) {
            list.DCodesUsingCustomAp(users, definition);
            if (users.empty())
                list.DeleteCustomAp(definition);
        }
        return dcode;
    }
    // Without a match the trial D-code is removed again, and -1 tells MakeAutoDrawDcode to go on
    // with fewer items.
    list.DeleteDCode(dcode, true);
    return -1;
}

// The list must not be empty, as the first item starts the box.
TRct<int> AdtfItemsBox(const std::vector<CDbItem*>& items)
{
    TRct<int> box = AdtfExtents(*items.front());
    for (const CDbItem* item : items) {
        const TRct<int> r = AdtfExtents(*item);
        box = TRct<int>(std::min(box.x1, r.x1), std::min(box.y1, r.y1), std::max(box.x2, r.x2), std::max(box.y2, r.y2));
    }
    return box;
}

// Removes the item on the border whose removal shrinks the overall extents most.
bool AdtfRemoveWidestOutlier(std::vector<CDbItem*>& items)
{
    if (items.size() < 2)
        return false;
    const TRct<int> all = AdtfItemsBox(items);
    int best = -1, bestChange = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const TRct<int> r = AdtfExtents(*items[i]);
        // An item that reaches none of the four sides of the common box cannot shrink it when
        // removed, so the costlier test below is skipped.
        if (r.x1 != all.x1 && r.y1 != all.y1 && r.x2 != all.x2 && r.y2 != all.y2)
            continue;
        std::vector<CDbItem*> rest = items;
        rest.erase(rest.begin() + static_cast<long>(i));
        const TRct<int> b = AdtfItemsBox(rest);
        // The gain is the largest move of any one side: if the box runs from 0 to 100 in x and
        // ends at 70 without this item, the gain is at least 30.
        const int change = std::max({b.x1 - all.x1, b.y1 - all.y1, all.x2 - b.x2, all.y2 - b.y2});
        // Only a gain above 0 counts, and the first item wins a tie. When two items hold every
        // outer side together, removing either changes nothing and the function returns false,
        // which ends the caller's loop.
        if (change > bestChange) {
            bestChange = change;
            best = static_cast<int>(i);
        }
    }
    if (best < 0)
        return false;
    items.erase(items.begin() + best);
    return true;
}

}  // namespace

// Splits the control layer's outline within the window into single openings, and drops those that
// are larger than the set maximum or have a void above the tolerance. Null means that no outline
// could be made, an empty list that no opening qualified.
std::unique_ptr<CZandroPolyList> MakeAutoDrawCheckAreas(CLayer& control, const TRct<int>& window,
                                                        const tagAUTODPC& s)
{
    PolyPtr polys = MakeWindowPolyList(control, window, false, PolyListMode{});
    if (!polys)
        return nullptr;
    std::vector<CZandroPoly*> kept;
    while (CZandroPoly* poly = polys->GetFirstPoly()) {
        // A polygon taken out of the list belongs to this function, so it must end up either in
        // the kept ones or deleted.
        polys->Remove(poly);
        const CZandroRect& b = poly->BBox();
        if (AdtfDropSmallVoids(*poly, s.Tolerance) && b.MaxX() - b.MinX() <= s.MaxSizeX &&
            b.MaxY() - b.MinY() <= s.MaxSizeY)
            kept.push_back(poly);
        else
            delete poly;
    }
    // The largest boxes come first, and equal ones keep their order.
    std::stable_sort(kept.begin(), kept.end(), [](const CZandroPoly* a, const CZandroPoly* b) {
        return AdtfArea(AdtfBox(a->BBox())) > AdtfArea(AdtfBox(b->BBox()));
    });
    auto areas = std::make_unique<CZandroPolyList>();
    for (CZandroPoly* poly : kept)
        areas->Add(poly);
    areas->RecomputeBBox();
    return areas;
}

// An empty result has two meanings, told apart only by the error list: no usable items, which adds
// an error, or a pad that is already flashed, which adds none. The caller skips the area in both
// cases.
std::vector<CDbItem*> GatherAutoDrawItems(CLayer& layer, const CZandroPoly& area, const CLayer& control,
                                          int tolerance, CAnalysisErrorList& errors)
{
    const TRct<int> box = AdtfBox(area.BBox());
    const TRct<int> rect(box.x1 - tolerance, box.y1 - tolerance, box.x2 + tolerance, box.y2 + tolerance);
    std::vector<CDbItem*> found;
    layer.ResetBrowser(false);
    // A quick box test picks the candidates; the exact polygon test follows only for these.
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        if (AdtfPadKind(*item) && AdtfOverlaps(AdtfExtents(*item), rect))
            found.push_back(item);
    if (found.empty()) {
        AdtfAddError(errors, new CAD2FNoDataError(), control, rect, tolerance);
        return {};
    }
    if (found.size() == 1 && found.front()->GetType() == ITEM_FLASH)
        return {};
    const CZandroPolyList areaList(area);
    std::vector<CDbItem*> items;
    for (CDbItem* item : found) {
        PolyPtr polys = ItemListToPolyList({item}, false);
        if (!polys)
            continue;
        // An item wholly inside the opening leaves nothing once the opening is subtracted.
        // Whatever sticks out, such as a track leading away from the pad, is left out here.
        PolyPtr outside(polys->IsEmpty() ? nullptr : polys->Subtract(&areaList, kAdtfDepth));
        if (!outside || outside->IsEmpty())
            items.push_back(item);
    }
    if (items.empty()) {
        AdtfAddError(errors, new CAD2FNoDataError(), control, rect, tolerance);
        return {};
    }
    if (items.size() == 1 && items.front()->GetType() == ITEM_FLASH)
        return {};
    // the largest flash: as wide and as high as every flash before it
    const CApertureList& list = *layer.GetOwner()->GetApertureList();
    CDbItem* largest = nullptr;
    int w = 0, h = 0;
    for (CDbItem* item : items) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        const CAperture* ap = list.GetAt(item->GetDCodeValue());
        const int aw = ap ? ap->GetWidth() : 0, ah = ap ? ap->GetHeight() : 0;
        // The size kept is the maximum of each side so far. After flashes of 10 by 10 and 8 by 20
        // it is 10 by 20 with no largest flash, since neither covers the other; a later one of 12
        // by 20 takes the place again.
        if (aw >= w && ah >= h) {
            largest = item;
            w = aw;
            h = ah;
        } else if (aw > w || ah > h) {
            largest = nullptr;
            w = std::max(w, aw);
            h = std::max(h, ah);
        }
    }
    if (largest) {
        // A flash whose box fills 70% of the opening's counts as the pad itself: 7000 or more for
        // an opening of 100 by 100.
        if (AdtfArea(AdtfExtents(*largest)) >= 0.7 * AdtfArea(box))
            return {};
        std::vector<CDbItem*> others;
        for (CDbItem* item : items)
            if (item != largest)
                others.push_back(item);
        PolyPtr outline = ItemListToPolyList({largest}, false);
        PolyPtr rest = ItemListToPolyList(others, false);
        // Here the other items paint only within the flash, so they add nothing to the pad and
        // there is nothing to convert.
        if (outline && rest && outline->Contains(rest.get(), kAdtfDepth))
            return {};
    }
    return items;
}

// A false result means the list is unchanged, either because no single outline came out or because
// all items lay within it.
bool TrimAutoDrawOutliers(std::vector<CDbItem*>& items, int tolerance)
{
    PolyPtr polys = items.empty() ? nullptr : ItemListToPolyList(items, false);
    if (!polys || polys->IsEmpty())
        return false;
    const TRct<int> b = AdtfBox(polys->BBox());
    // A quarter of the shorter side: a box of 400 by 200 gives 50.
    const int s = static_cast<int>(std::lround(std::min(b.x2 - b.x1, b.y2 - b.y1) / 4.0));
    // the library's positive size shrinks
    PolyPtr grown(polys->Size(-s, kAdtfDepth));
    if (!grown || grown->IsEmpty())
        return false;
    PolyPtr shrunk(grown->Size(s + tolerance / 2, kAdtfDepth));
    if (!shrunk || shrunk->NumPolys() != 1)
        return false;
    const TRct<int> core = AdtfBox(shrunk->BBox());
    const size_t before = items.size();
    std::erase_if(items, [&](CDbItem* item) { return !AdtfInside(AdtfExtents(*item), core); });
    return items.size() != before;
}

// The items come by value, because the trimming below is only for finding a shape. The caller's
// list stays whole, and ConvertPattern gets all of its items.
int MakeAutoDrawDcode(CLayer& layer, std::vector<CDbItem*> items, double area, int tolerance)
{
    CApertureList& list = *layer.GetOwner()->GetApertureList();
    if (items.size() == 1) {
        const CDbItem& item = *items.front();
        if (AdtfArea(AdtfExtents(item)) < 0.3 * area)
            return -1;
        if (item.GetType() == ITEM_DRAW) {
            const CAperture* pen = list.GetAt(item.GetDCodeValue());
            // For a round pen the oblong rule has the last word, even when it gives -1. A draw
            // with another pen that fails the rectangle rule still goes on to the polygon
            // matching.
            if (pen && pen->GetShapeType() == ApShapeRound)
                return AutoDrawOblongDcode(list, layer, item, tolerance);
            const int d = AutoDrawRectangleDcode(list, item);
            if (d >= 0)
                return d;
        }
    }
    PolyPtr polys = AdtfAcceptable(items, area, tolerance);
    if (!polys)
        return -1;
    int dcode = AdtfStandardShape(layer, *polys, tolerance);
    if (dcode >= 0)
        return dcode;
    // First all outliers go at once, then the loop below takes items away singly until a standard
    // shape fits.
    if (TrimAutoDrawOutliers(items, tolerance)) {
        polys = AdtfAcceptable(items, area, tolerance);
        if (!polys)
            return -1;
        dcode = AdtfStandardShape(layer, *polys, tolerance);
    }
    // It ends at the latest with one item left, since each round removes one. It also stops when
    // the rest no longer forms one polygon or has become too small for the area.
    while (dcode < 0 && AdtfRemoveWidestOutlier(items)) {
        polys = AdtfAcceptable(items, area, tolerance);
        if (!polys)
            return -1;
        dcode = AdtfStandardShape(layer, *polys, tolerance);
    }
    return dcode;
}

// The layer is not touched until a usable D-code is at hand, so the early false returns leave the
// items in place.
bool ReplaceItemsWithCustomFlash(CLayer& layer, const std::vector<CDbItem*>& items, int tolerance)
{
    PolyPtr polys = items.empty() ? nullptr : ItemListToPolyList(items, false);
    if (!polys || polys->NumPolys() != 1)
        return false;
    // Integer division: a tolerance below 10 merges with 0.
    polys->MergeColinearEdges(tolerance / 10);
    polys->RecomputeBBox();
    const TRct<int> box = AdtfBox(polys->BBox());
    // Adding half the extent to the lower side avoids the sum of two coordinates, which could
    // overflow.
    const TPt<int> centre(box.x1 + (box.x2 - box.x1) / 2, box.y1 + (box.y2 - box.y1) / 2);
    CLayerTable& design = *layer.GetOwner();
    CApertureList& list = *design.GetApertureList();
    int turned = 0;
    int dcode = -1;
    // A custom shape already in the list is used again, also when it fits only after turning; the
    // turn goes into the aperture made from it. Only without one is a new definition built from a
    // temporary layer.
    const int def = list.FindCustomByPolygons(polys.get(), turned, tolerance, false);
    if (def >= 0) {
        CApCustom custom(def, ApTypeSMT, &list, turned);
        dcode = list.FindOrAddAperture(custom, true);
    } else {
        CLayer temp(LF_TEMPORARY, &design, 0);
        if (temp.Init(false) && AddPolyToLayer(polys->GetFirstPoly(), temp))
            dcode = MakeTurnedCustomFromLayer(temp, list, "AD2F");
    }
    CAperture* ap = dcode >= 0 ? list.GetAt(dcode) : nullptr;
    if (!ap)
        return false;
    // The outline need not be centred on the aperture's origin, so the flash is shifted by the
    // difference. With a pad centre at x 500 and an outline from -10 to 30, whose middle is 10,
    // the flash goes to 490.
    const TRct<int> outline = ap->GetOutlineExtents();
    const TPt<int> at(centre.x - (outline.x1 + (outline.x2 - outline.x1) / 2),
                      centre.y - (outline.y1 + (outline.y2 - outline.y1) / 2));
    // The item pointers must not be used after this loop; the position and shape needed for the
    // flash were taken before it.
    for (CDbItem* item : items)
        layer.DeleteItem(item, true, false, false);
    return layer.AddFlash(at, dcode, 0, 0, 0, true);
}

CAutoDrawToFlash::CAutoDrawToFlash(CLayerTable& design, const tagAUTODPC& settings, CAnalysisErrorList& errors)
    : m_design(design), m_settings(settings), m_errors(errors)
{
    if (design.IsValidLayer(settings.ControlLayer, false))
        m_control = design.GetLayer(settings.ControlLayer);
}

CAutoDrawToFlash::~CAutoDrawToFlash() = default;

// Finds the outer copper layer on the same side as the mask or paste layer, the first in table
// order. A control layer of any other type gives null, and RunPasses then works on the control
// layer alone.
CLayer* CAutoDrawToFlash::CopperLayer() const
{
    if (!m_control)
        return nullptr;
    const int type = m_control->Type;
    const int want = type == LT_MASK_TOP || type == LT_PASTE_TOP   ? LT_TOP
                     : type == LT_MASK_BOT || type == LT_PASTE_BOT ? LT_BOTTOM
                                                                   : -1;
    if (want < 0)
        return nullptr;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* layer = m_design.GetLayer(n); layer && layer->Type == want)
            return layer;
    return nullptr;
}

int CAutoDrawToFlash::ConvertPattern(const std::vector<CDbItem*>& items, int dcode)
{
    // The conversion takes its settings from the shared environment, which also holds the user's
    // own choices. These and the select filter are therefore saved, overwritten for this pattern
    // and put back.
    tagDPC& dpc = GetDesignEnv().DrawToFlash;
    const tagDPC kept = dpc;
    const CSelectFilter keptFilter = CurrentSelectFilter();
    SetDrawToFlashExample(m_design, dpc, items);
    // the scan takes only the kinds the pattern has
    std::vector<int> kinds = CSelectFilter::MakeKindArray({ITEM_FLASH});
    // The array made above only supplies the right length; it is cleared and then marked with the
    // kinds present in the pattern.
    std::fill(kinds.begin(), kinds.end(), 0);
    for (const CDbItem* item : items)
        if (item->GetType() >= 0 && static_cast<size_t>(item->GetType()) < kinds.size())
            kinds[static_cast<size_t>(item->GetType())] = 1;
    CurrentSelectFilter().SetKindArray(kinds);
    dpc.ReplaceRotated = m_settings.ReplaceRotated ? 1 : 0;
    dpc.Tolerance = m_settings.Tolerance;
    dpc.UseNets = 0;
    dpc.IncludeIsolated = 1;
    dpc.SpecifiedDcode = dcode;
    dpc.Method = 2;
    if (const CAperture* ap = m_design.GetApertureList()->GetAt(dcode)) {
        dpc.ApertureShape = ap->GetShapeType();
        dpc.NewPadSizeX = ap->GetWidth();
        dpc.NewPadSizeY = ap->GetHeight();
    }
    int count = 0;
    // An exception can leave the conversion halfway, so the settings and the filter are restored
    // before it travels on to AutoDrawToFlash.
    try {
        for (int n : m_settings.Layers) {
            dpc.LayerToConvert = n;
            count += RunDrawnPadConversionQuiet(m_design);
        }
    } catch (...) {
        dpc = kept;
        CurrentSelectFilter() = keptFilter;
        throw;
    }
    dpc = kept;
    CurrentSelectFilter() = keptFilter;
    return count;
}

// Works through the check areas on one layer and returns the number of conversions. A shrink other
// than 0 first resizes each outline, inward when positive. At the end it clears the errors that
// the new flashes have settled.
int CAutoDrawToFlash::Pass(CLayer& layer, int shrink)
{
    // The highest store index before any change. Items with a higher one were added during this
    // pass, which is how the last step recognises new flashes.
    int lastIndex = -1;
    layer.ResetBrowser(true);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        lastIndex = std::max(lastIndex, static_cast<int>(item->GetStoreIndex()));
    int converted = 0;
    const int tolerance = m_settings.Tolerance;
    char text[96];
    auto& polys = m_areas->GetList();
    for (auto* node = polys.GetStart(); node; node = polys.GetNext(node)) {
        std::snprintf(text, sizeof text, "Processing %d of %d check areas...", ++m_counter, m_total);
        PromptMessage(text);
        if (shrink != 0) {
            const CZandroPolyList one(*node->Obj());
            PolyPtr shrunk(one.Size(shrink, kAdtfDepth));
            if (!shrunk || shrunk->NumPolys() != 1)
                continue;
            // The resized outline takes the old one's place in m_areas, so the custom test below
            // and any later pass see it too. It is removed from the temporary list first, or both
            // lists would own it.
            CZandroPoly* replaced = shrunk->GetFirstPoly();
            shrunk->Remove(replaced);
            delete node->Obj();
            node->SetObj(replaced);
        }
        const CZandroPoly& area = *node->Obj();
        std::vector<CDbItem*> items = GatherAutoDrawItems(layer, area, *m_control, tolerance, m_errors);
        if (items.empty())
            continue;
        const TRct<int> box = AdtfBox(area.BBox());
        // The box passed on to the error is the opening's own, without the tolerance, so that the
        // custom test can find the error again by comparing boxes.
        const int dcode = MakeAutoDrawDcode(layer, items, AdtfArea(box), tolerance);
        if (dcode < 0)
            AdtfAddError(m_errors, new CAD2FNoApError(), *m_control, box, tolerance);
        else
            converted += ConvertPattern(items, dcode);
        CheckAbort(true);
    }
    // A second round for patterns still drawn after the first, whose items are gathered afresh
    // because the conversions changed the layer.
    if (m_settings.UseCustom) {
        int counter = 0;
        const int count = polys.GetCount();
        // Gathering again would report the same empty areas a second time, so these errors go to a
        // throwaway list that is emptied after each area.
        CAnalysisErrorList scratch;
        for (auto* node = polys.GetStart(); node; node = polys.GetNext(node)) {
            std::snprintf(text, sizeof text, "Custom replacement test %d of %d...", ++counter, count);
            PromptMessage(text);
            const CZandroPoly& area = *node->Obj();
            std::vector<CDbItem*> items = GatherAutoDrawItems(layer, area, *m_control, tolerance, scratch);
            scratch.DeleteErrors();
            if (items.empty() || !ReplaceItemsWithCustomFlash(layer, items, tolerance))
                continue;
            const TRct<int> box = AdtfBox(area.BBox());
            // The loop runs over a copy, since RemoveError changes the list itself. At most one
            // error is withdrawn for each replaced pad.
            for (CAnalysisError* e : std::vector<CAnalysisError*>(m_errors.Errors()))
                if (e->GetType() == 175 && e->StoredExtents() == box) {
                    m_errors.RemoveError(e, false);
                    delete e;
                    break;
                }
            ++converted;
        }
    }
    // new flashes in a rectangle drop its "D2F No Aperture" error; "D2F No Data" errors stay
    std::vector<CAnalysisError*> all(m_errors.Errors());
    std::vector<CAnalysisError*> noData, noAp;
    // All errors leave the list and the remaining ones are appended again, those for missing
    // apertures ahead of those for missing data.
    for (CAnalysisError* e : all) {
        m_errors.RemoveError(e, false);
        if (e->GetType() == 174) {
            noData.push_back(e);
            continue;
        }
        bool fresh = false;
        const TRct<int> r = e->StoredExtents();
        layer.ResetBrowser(false);
        // The search stops at the first new item lying wholly within the error's rectangle; one
        // such item is enough to settle the error.
        for (CDbItem* item = layer.BrowseNext(); item && !fresh; item = layer.BrowseNext())
            fresh = item->GetStoreIndex() > lastIndex && AdtfInside(AdtfExtents(*item), r);
        if (fresh)
            delete e;
        else
            noAp.push_back(e);
    }
    for (CAnalysisError* e : noAp)
        m_errors.Append(e);
    for (CAnalysisError* e : noData)
        m_errors.Append(e);
    // The total grows over both passes, while the return value covers this one.
    m_converted += converted;
    return converted;
}

// Gives -1 when no areas could be made, for instance without a control layer, and 0 when none
// qualified. AutoDrawToFlash words its warning by this difference.
int CAutoDrawToFlash::MakeCheckAreas(const TRct<int>& window)
{
    m_areas = m_control ? MakeAutoDrawCheckAreas(*m_control, window, m_settings) : nullptr;
    if (!m_areas)
        return -1;
    return m_areas->IsEmpty() ? 0 : m_areas->NumPolys();
}

int CAutoDrawToFlash::RunPasses()
{
    if (!m_areas || m_areas->IsEmpty())
        return 0;
    CLayer* copper = CopperLayer();
    const int count = m_areas->NumPolys();
    // The progress count runs on across both passes: 5 areas with a copper layer show as 1 to 10
    // of 10.
    m_total = copper ? 2 * count : count;
    m_counter = 0;
    // Copper goes first because Pass replaces the stored outlines when it resizes them. In the
    // other order copper would be tested against outlines already shrunk by 100.
    if (copper) {
        const int type = m_control->Type;
        Pass(*copper, type == LT_PASTE_TOP || type == LT_PASTE_BOT ? m_settings.PasteExpansion : 0);
    }
    Pass(*m_control, 100);
    return m_converted;
}

int CAutoDrawToFlash::Run(const TRct<int>& window)
{
    if (MakeCheckAreas(window) <= 0)
        return 0;
    return RunPasses();
}

namespace {

constexpr const char* kAdtfTitle = "Automatic Draw Conversion";

// The text is logged in every case, but a message box would hold up a running macro and is left
// out there.
void AdtfTell(const char* text, LOGENTRYTYPE type, unsigned icon, const char* caption)
{
    AddLogLine(text, type);
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | icon, caption, text);
}

// Call this only from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and without one it would end the program.
void AdtfReportException()
{
    try {
        throw;
    } catch (const CMallocException&) {
        AdtfTell("Memory allocation failure.", LOG_ERROR, MsgIconError, "Error");
    } catch (const std::bad_alloc&) {
        AdtfTell("Memory allocation failure.", LOG_ERROR, MsgIconError, "Error");
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CCommandAbortException& e) {
        // An abort without a reason passes silently. One by the user is logged but shows no box,
        // as the user already knows.
        const bool text = *e.GetReason() != '\0';
        if (!e.IsUserAbort() && text && !GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | (e.GetMsgIcon() & MsgIconMask), e.GetTitle(), e.GetReason());
        if (text)
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (...) {
        AdtfTell("Unknown exception failure during auto draw to flash.", LOG_WARNING, MsgIconWarning, "Warning");
    }
}

// Begun and ended together on every way out of the run.
class CAdtfRunScope {
public:
    CAdtfRunScope()
    {
        BeginAbortCheck(true);
        SetPrompt(kAdtfTitle, "Getting check areas...");
        SetBusy(true, false);
        UndoRecorder().BeginUndoFrame();
    }
    ~CAdtfRunScope()
    {
        EndAbortCheck();
        // A second guard for the filter that ConvertPattern changes, for the whole run.
        CurrentSelectFilter() = m_filter;
        UndoRecorder().EndUndoFrame("Automatic Drawn Pad Conversion");
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    CAdtfRunScope(const CAdtfRunScope&) = delete;
    CAdtfRunScope& operator=(const CAdtfRunScope&) = delete;

private:
    // Member initialisers run before the constructor's body, so this copy is taken before the run
    // starts.
    CSelectFilter m_filter = CurrentSelectFilter();
};

}  // namespace

int AutoDrawToFlash(CLayerTable& design, const TRct<int>& window)
{
    const tagAUTODPC& settings = GetDesignEnv().AutoDrawToFlash;
    if (!IsAutoDrawControlLayer(design, settings.ControlLayer) || settings.Layers.empty())
        return 0;
    auto errors = std::make_unique<CAnalysisErrorList>();
    errors->name = StringId("Auto Draw Conversion Errors");
    errors->startTime = std::time(nullptr);
    int converted = 0;
    {
        // Declared before the run object, so it is destroyed after it. The block ends ahead of the
        // questions and messages below, which therefore appear with the undo frame closed and the
        // busy state off.
        CAdtfRunScope scope;
        CAutoDrawToFlash run(design, settings, *errors);
        const int areas = run.MakeCheckAreas(window);
        if (areas <= 0) {
            AdtfTell(areas < 0 ? "Unable to create check areas from mask layer, command aborting."
                               : "No valid check areas found on specified mask layer.",
                     LOG_WARNING, MsgIconWarning, "Warning");
            return 0;
        }
        // A failure or an abort is reported here and goes no further. The navigator is still
        // updated and the summary still shown, since apertures and flashes may have changed by
        // then.
        try {
            run.RunPasses();
        } catch (...) {
            AdtfReportException();
        }
        converted = run.Converted();
        UpdateNavigatorCustomApertures();
        UpdateNavigatorApertures();
    }
    if (!errors->IsEmpty()) {
        // A macro run adds the errors without asking.
        const bool add = GetDesignEnv().MacroRunning ||
                         ShowMessage(MsgYesNo | MsgIconQuestion, kAdtfTitle,
                                     "Errors were found during processing of mask check areas, add them to the "
                                     "analysis manager?") == IdYes;
        if (add) {
            errors->stopTime = std::time(nullptr);
            // The release hands the list over to the analysis results. If the user declines, the
            // unique_ptr deletes it together with this function's other locals.
            AddAnalysisErrorList(AnalysisResults(), errors.release());
        }
    }
    char text[64];
    if (converted > 0)
        std::snprintf(text, sizeof text, "Converted %d drawn pads.", converted);
    else
        std::snprintf(text, sizeof text, "No drawn pads converted!");
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconInformation, kAdtfTitle, text);
    AddLogLine(std::string(kAdtfTitle) + ": " + text, LOG_INFORMATION);
    return converted;
}
