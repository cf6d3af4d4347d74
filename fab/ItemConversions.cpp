/*
 * Converts items of a layer into other kinds: connected draws and arcs into polylines and back,
 * flashes into polygons and recognisable polygons into flashes. The single conversions read what
 * they need from the old item, add the new ones and delete the old through the layer, inside an
 * undo frame. The commands for all layers run the same functions on each shown layer, add up the
 * counts and report them. Polygon shapes go through the polygon library, both for growing outlines
 * and for recognising apertures.
 */
#include "fab/ItemConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyMeasures.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "geom/Polygon.h"
#include "platform/UiPort.h"

namespace {

// One undo frame around a conversion, closed on every exit.
class CConversionFrame {
public:
    // The caption is kept as a pointer and read again in the destructor, so it must outlive the
    // frame; the callers here pass string literals.
    explicit CConversionFrame(const char* caption) : m_caption(caption) { UndoRecorder().BeginUndoFrame(); }
    ~CConversionFrame() { UndoRecorder().EndUndoFrame(m_caption); }
    CConversionFrame(const CConversionFrame&) = delete;
    CConversionFrame& operator=(const CConversionFrame&) = delete;

private:
    const char* m_caption;
};

// Gives the item's layer only when it has storage; the flash and polygon conversions do nothing on
// null.
CLayer* LayerOf(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    return layer && layer->HasStorage() ? layer : nullptr;
}

bool IsChainKind(const CDbItem* item) { return item->GetType() == ITEM_DRAW || item->GetType() == ITEM_ARC; }

// The live draws and arcs of the layer in slot order.
std::vector<CDbItem*> ChainItems(const CLayer& layer)
{
    // Slot order matters, since DrawsToPolylines joins an item only to the one just before it in
    // this list.
    std::vector<CDbItem*> out;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && IsChainKind(slot->item))
            out.push_back(slot->item);
    }
    return out;
}

// Appends the item's path after its start: for an arc its centre as an arc corner, then its end.
void AppendPath(CDbPoly& poly, const CDbItem& item)
{
    // An arc adds two corners, centre and end, and a draw adds one; PolylineToDraws reads the same
    // pairs back. The segment's start is not added, so the polygon must already end there.
    const TLine<int> seg = item.GetSegment();
    if (const CBaseArc* arc = GetBaseArc(&item))
        poly.AddCorner(arc->GetCentre(), true, arc->IsClockwise());
    poly.AddCorner(seg.p2, false, false);
}

}  // namespace

// Grows the outline by the amount, which the library's Size takes with the opposite sign. The item
// has room for one outline, so a result of no polygon or of several returns false and leaves the
// item unchanged.
bool SizePolygonItem(CDbPoly& item, int amount)
{
    try {
        std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&item, true);
        std::unique_ptr<CZandroPolyList> grown(list->IsEmpty() ? nullptr : list->Size(-amount, 4));
        if (!grown || grown->NumPolys() != 1)
            return false;
        const CZandroPoly* poly = grown->GetFirstPoly();
        if (!poly->HasVoids()) {
            std::unique_ptr<CPolygon> outline = ContourToPolygon(poly->GetOutline());
            if (!outline)
                return false;
            // The new outline replaces the old one, so it needs the raster bit set before it is
            // handed over.
            outline->SetFlagBits(POLY_RASTER, true);
            item.SetOutline(std::move(outline));
        }
        return true;
    } catch (const CMallocException&) {
        // Lack of memory and an aborted command go on to the caller, so that neither passes for a
        // mere failed sizing. Other exceptions are logged and become false.
        throw;
    } catch (const CCommandAbortException&) {
        throw;
    } catch (...) {
        LogMessage(LOG_ERROR, "Unknown exception failure during polygon sizing.");
        return false;
    }
}

void CloseAndFill(CDbPoly& item, bool fill)
{
    CPolygon* outline = item.GetOutline();
    if (!outline)
        return;
    // Closing and setting raster come before the sizing, which builds its polygon list from the
    // item as it stands by then.
    outline->Close(fill);
    item.SetRaster(fill);
    if (!fill)
        return;
    const CAperture* ap = item.GetAperture(item.GetDCode());
    // The larger side counts, so an aperture of 10 by 20 gives 10. Without an aperture the value
    // is 0 and the filled outline stays on the centre line of the draws, as it also does when the
    // sizing fails.
    const int half = ap ? std::max(ap->GetWidth(), ap->GetHeight()) / 2 : 0;
    if (half > 0)
        SizePolygonItem(item, half);
}

// Goes through the items once and gathers each run of connected neighbours into one polyline.
// Without a start item it covers the whole layer; with one it converts only the chain that item
// belongs to.
ConversionCounts DrawsToPolylines(CLayer& layer, CDbItem* start, bool fill)
{
    ConversionCounts counts;
    if (!layer.HasStorage())
        return counts;
    std::vector<CDbItem*> items = ChainItems(layer);
    size_t first = 0;
    if (start) {
        if (!IsChainKind(start))
            return counts;
        // Only the start item's D-code; back to the first item of its chain.
        const int dcode = start->GetDCodeValue();
        // Dropping the other D-codes lets the chain reach across them. With slots holding D10,
        // D11, D10, a start item on D10 can join both D10 draws, while a run over the whole layer
        // breaks at the D11 one.
        items.erase(
            std::remove_if(items.begin(), items.end(), [&](const CDbItem* i) { return i->GetDCodeValue() != dcode; }),
            items.end());
        auto at = std::find(items.begin(), items.end(), start);
        if (at == items.end())
            return counts;
        first = static_cast<size_t>(at - items.begin());
        // Steps back while the earlier item ends where this one starts, so picking the third draw
        // of a chain still begins at its first.
        while (first > 0 && items[first - 1]->GetSegment().p2 == items[first]->GetSegment().p1)
            --first;
    }

    // Opened only after the early returns, so a start item of the wrong kind or one not on the
    // layer leaves no undo frame.
    CConversionFrame frame("Draw to Polyline");
    std::unique_ptr<CDbPoly> chain;
    const CDbItem* previous = nullptr;
    // Only polylines the layer accepted count as made. The reset lets a later pair of items begin
    // a new chain.
    const auto finish = [&] {
        CloseAndFill(*chain, fill);
        if (layer.AddItem(chain.get(), SLOT_INDEXED, true, false))
            ++counts.made;
        chain.reset();
    };
    for (size_t i = first; i < items.size(); ++i) {
        CDbItem* item = items[i];
        // The ends must meet exactly and in drawing direction: two draws that share only their
        // start point do not join.
        const bool joins = previous && item->GetDCodeValue() == previous->GetDCodeValue() &&
            item->GetSegment().p1 == previous->GetSegment().p2;
        if (joins) {
            // The polyline is created only when a second item joins, so a lone draw stays a draw.
            // The first item is then added after the fact: three connected draws count as 3
            // converted and 1 made.
            if (!chain) {
                chain = std::make_unique<CDbPoly>();
                chain->SetOwner(layer.GetOwner());
                chain->SetDCode(item->GetDCodeValue());
                chain->SetPolarityFrom(item->GetFlags());
                chain->AddCorner(previous->GetSegment().p1, false, false);
                AppendPath(*chain, *previous);
                layer.DeleteItem(const_cast<CDbItem*>(previous), true, false, true);
                ++counts.converted;
            }
            AppendPath(*chain, *item);
            layer.DeleteItem(item, true, false, true);
            ++counts.converted;
        } else {
            if (chain) {
                finish();
                if (start)
                    break;
            } else if (start && previous) {
                break;  // the start item's chain never got a second item
            }
        }
        // After a break in the chain this item may become the first of the next one.
        previous = item;
    }
    // A chain that reaches the last item has no later item to end it, so it is finished here.
    if (chain)
        finish();
    SetPromptText("");
    return counts;
}

// Adds one item after another along the outline and the voids, and deletes the polyline only once
// all of them are on the layer. A null layer means the item's own. It returns 0 for a filled item,
// for a layer that cannot be set up and for a failed add. It opens no undo frame itself;
// PolylinesToDraws does that.
int PolylineToDraws(CDbPoly& item, CLayer* layer, int tool, bool deleteItem)
{
    if (IsFilledItem(item))
        return 0;
    if (!layer)
        layer = item.GetLayer();
    if (!layer)
        return 0;
    if (!layer->HasStorage() && !layer->Init(false))
        return 0;
    const bool nc = layer->IsNCLayer();
    const int dcode = item.GetDCode();
    // Net, flags, user data and D-code are read once and given to the new items, so these keep the
    // polyline's connection and polarity.
    const uint32_t flags = item.GetFlags();
    const uint64_t net = item.GetNet();
    const STRID user = item.GetUserData();
    std::vector<CDbItem*> added;
    int steps = 0;
    bool failed = false;

    // Corner 0 is the starting point and adds nothing, so n line corners give n - 1 segments: a
    // square stored as 5 corners, the last equal to the first, gives 4. No segment is added from
    // the last corner back to the first.
    const auto walk = [&](const CPolygon& polygon) {
        const int n = polygon.GetCount();
        if (n == 0)
            return;
        TPt<int> at = polygon.GetCrn(0).Loc();
        for (int i = 1; i < n && !failed; ++i) {
            const CPolyCrn& c = polygon.GetCrn(i);
            bool ok = true;
            if (c.IsArc()) {
                // An arc corner holds the centre and needs the next corner as its end. A centre in
                // last place is logged and ends the walk of this polygon.
                if (i + 1 >= n) {
                    LogAssume("pfill.cpp", 271);
                    break;
                }
                const TPt<int> end = polygon.GetCrn(i + 1).Loc();
                if (!nc) {
                    ok = layer->AddArc(at, c.Loc(), end, c.IsCW(), dcode, flags, net, user, true);
                    if (ok)
                        added.push_back(layer->GetLastItem());
                }
                // Both corners of the arc are used up, hence the extra step of the index; the
                // arc's end is where the next segment starts.
                at = end;
                ++i;
            } else {
                ok = nc ? layer->AddSlot(at, c.Loc(), tool, -1, flags, net, user, true)
                        : layer->AddDraw(at, c.Loc(), dcode, flags, net, user, true);
                // The new item is fetched right after its add, while it is still the layer's last;
                // the list is what a failure further on takes back.
                if (ok)
                    added.push_back(layer->GetLastItem());
                at = c.Loc();
            }
            if (!ok)
                failed = true;
            else
                ++steps;
        }
    };

    if (const CPolygon* outline = item.GetOutline())
        walk(*outline);
    if (const auto* voids = item.GetVoids()) {
        for (const auto& v : *voids) {
            if (failed)
                break;
            walk(*v);
        }
    }
    if (failed) {
        // A conversion that stopped part-way takes back what it added: the polyline stays whole.
        for (CDbItem* a : added)
            layer->DeleteItem(a, true, false, true);
        return 0;
    }
    if (deleteItem)
        layer->DeleteItem(&item, true, false, true);
    return steps;
}

// Converts the given polyline, or all unfilled ones of the layer when it is null. A polyline
// counts as converted only if it gave at least one segment.
ConversionCounts PolylinesToDraws(CLayer& layer, CDbItem* polyline)
{
    ConversionCounts counts;
    if (polyline) {
        if (polyline->GetType() != ITEM_POLY || IsFilledItem(static_cast<CDbPoly&>(*polyline)))
            return counts;
        CConversionFrame frame("Polyline to Draw");
        const int made = PolylineToDraws(static_cast<CDbPoly&>(*polyline), &layer, 0, true);
        if (made > 0) {
            ++counts.converted;
            counts.made += made;
        }
        return counts;
    }
    if (!layer.HasStorage())
        return counts;
    // Collected before the first conversion, because converting adds and deletes items in the
    // slots this loop walks.
    std::vector<CDbPoly*> polylines;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_POLY &&
            !IsFilledItem(static_cast<CDbPoly&>(*slot->item)))
            polylines.push_back(static_cast<CDbPoly*>(slot->item));
    }
    if (polylines.empty())
        return counts;
    // Opened only when there is something to convert, so a layer without unfilled polylines gets
    // no undo frame.
    CConversionFrame frame("Polyline to Draw");
    for (CDbPoly* p : polylines) {
        const int made = PolylineToDraws(*p, &layer, 0, true);
        if (made > 0) {
            ++counts.converted;
            counts.made += made;
        }
    }
    return counts;
}

namespace {

// Passes over hidden, empty and NC layers and those without storage. No undo frame is opened here:
// each layer's conversion opens its own.
template <class Convert>
ConversionCounts ConvertEveryShownLayer(CLayerTable& design, Convert&& convert)
{
    ConversionCounts total;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || !layer->HasStorage() || layer->IsEmpty(true) || layer->Visibility == 0 || layer->IsNCLayer())
            continue;
        const ConversionCounts c = convert(*layer);
        total.converted += c.converted;
        total.made += c.made;
    }
    return total;
}

// The format must hold exactly two %d, first for the converted items and then for the made ones.
// In a macro no message is shown, so the run does not stop for an answer.
void ReportCounts(const char* format, const ConversionCounts& c)
{
    if (GetDesignEnv().MacroRunning)
        return;
    char text[128];
    std::snprintf(text, sizeof text, format, c.converted, c.made);
    ShowMessage(MsgOk | MsgIconInformation, "Note", text);
}

}  // namespace

ConversionCounts ConvertAllDrawsToPolylines(CLayerTable& design, bool fill)
{
    const ConversionCounts c =
        ConvertEveryShownLayer(design, [&](CLayer& layer) { return DrawsToPolylines(layer, nullptr, fill); });
    ReportCounts("%d draws converted into %d polylines.", c);
    return c;
}

ConversionCounts ConvertAllPolylinesToDraws(CLayerTable& design)
{
    const ConversionCounts c =
        ConvertEveryShownLayer(design, [&](CLayer& layer) { return PolylinesToDraws(layer, nullptr); });
    ReportCounts("%d polylines converted into %d draws.", c);
    return c;
}

// The new polygons are built before the flash is deleted, so a flash that yields no shape stays on
// the layer. If the delete fails nothing is added, and the flash never lies under its own
// polygons.
bool FlashToPolygon(CDbItem& flash)
{
    if (flash.GetType() != ITEM_FLASH)
        return false;
    CLayer* layer = LayerOf(flash);
    if (!layer)
        return false;
    // The aperture's shape as dark polygons; the flash's polarity goes to the new items.
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&flash, true);
    if (flash.IsClear())
        list->SetNeg(false);
    std::vector<std::unique_ptr<CDbItem>> items;
    PolyListToItems(items, list.get());
    if (items.empty())
        return false;
    CConversionFrame frame("Convert Flash to Polygon");
    // Read before the delete, after which the flash is no longer used.
    const uint32_t polarity = flash.GetFlags();
    if (!layer->DeleteItem(&flash, true, false, true))
        return false;
    for (auto& item : items) {
        item->SetPolarityFrom(polarity);
        layer->AddItem(item.get(), SLOT_INDEXED, true, false);
    }
    return true;
}

// Knows three shapes, tried in the order round, square, rectangle, and returns null for others,
// for several polygons and for one with voids. The position it finds is not passed on, so the
// caller has to keep it.
std::unique_ptr<CAperture> RecogniseAperture(const CZandroPolyList& list, double tolerancePercent)
{
    if (list.NumPolys() != 1)
        return nullptr;
    const CZandroPoly& poly = *list.GetFirstPoly();
    if (poly.HasVoids())
        return nullptr;
    const CZandroRect& box = list.BBox();
    // The tolerance is a share of the shorter side but at least 1: at 1 percent a box of 2000 by
    // 1000 allows 10, and one of 50 by 50 allows 1 because 0.5 is cut to 0.
    const int tolerance = std::max(1, static_cast<int>(std::min(box.Width(), box.Height()) * tolerancePercent / 100.0));
    TPt<int> centre;
    int diameter = 0;
    if (IsRoundPoly(poly, tolerance, centre, diameter) && diameter > 0)
        return std::make_unique<CApRound>(diameter);
    int width = 0, height = 0, rotation = 0;
    if (!IsRectangleShape(poly, tolerance, centre, width, height, rotation))
        return nullptr;
    // The smallest of the edge directions: a quarter turn or more swaps the sides.
    rotation %= 90000;
    if (rotation < 0)
        rotation += 90000;
    std::unique_ptr<CAperture> ap;
    // Sides that differ by no more than the tolerance make a square of the larger one: 1000 by
    // 1005 with a tolerance of 10 becomes a square of 1005.
    if (std::abs(width - height) <= tolerance)
        ap = std::make_unique<CApSquare>(std::max(width, height));
    else
        ap = std::make_unique<CApRectangle>(width, height);
    if (rotation != 0)
        ap->SetRotation(rotation);
    return ap;
}

// The polygon is deleted only after its shape is recognised and the aperture has a defined D-code;
// until then each failure leaves it on the layer.
bool PolygonToFlash(CDbItem& polygon)
{
    if (polygon.GetType() != ITEM_POLY)
        return false;
    CLayer* layer = LayerOf(polygon);
    CApertureList* apertures = polygon.GetApertureList();
    if (!layer || !apertures)
        return false;
    CConversionFrame frame("Convert Polygon to Flash");
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&polygon, true);
    if (list->IsEmpty())
        return false;
    // The shape is moved to the origin for the recognition, and its old box centre becomes the
    // flash position. A box from 100,100 to 300,200 is thus flashed at 200,150.
    const CZandroPt c = list->BBox().Center();
    list->Move(CZandroPt(-c.x, -c.y));
    std::unique_ptr<CAperture> shape = RecogniseAperture(*list, 1.0);
    if (!shape)
        return false;
    const int dcode = apertures->FindOrAddAperture(*shape, true);
    if (!apertures->IsDefined(dcode, false))
        return false;
    // Net and user data are saved before the delete, so the flash can take them over.
    const uint64_t net = polygon.GetNet();
    const STRID user = polygon.GetUserData();
    if (!layer->DeleteItem(&polygon, true, false, true))
        return false;
    return layer->AddFlash(TPt<int>(c.x, c.y), dcode, 0, net, user, true);
}
