/*
 * Turns filled polygons lying inside larger ones on a layer into voids of those larger ones. The
 * two layer entry points first gather the items, make each a void-less filled polygon and enter it
 * in a CDPFContourList, and NestContours then pairs the entries by size and containment. The list
 * refers to items owned by the layer, so nothing else may delete them between Add and
 * NestContours.
 */
#include "fab/PolygonNesting.h"

#include <algorithm>

#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"

namespace {

constexpr double kUnitsPerInch = 2540000.0;

// Undo recording off for the nesting, back to what it was after.
class UndoPause {
public:
    UndoPause() : m_was(UndoRecorder().SetUndoRecording(false)) {}
    ~UndoPause() { UndoRecorder().SetUndoRecording(m_was); }
    UndoPause(const UndoPause&) = delete;
    UndoPause& operator=(const UndoPause&) = delete;

private:
    bool m_was;
};

// The items are gathered before any work starts because CutHolesInLayer adds and deletes items of
// the same layer while it walks the result.
std::vector<CDbItem*> LayerItemsOfKinds(CLayer& layer, bool drawsAndFlashes)
{
    std::vector<CDbItem*> items;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        const int type = item->GetType();
        if (type == ITEM_POLY || (drawsAndFlashes && (type == ITEM_DRAW || type == ITEM_FLASH || type == ITEM_ARC)))
            items.push_back(item);
    }
    return items;
}

}  // namespace

CDPFContourList::CDPFContourList(CLayer* l, std::uint8_t boundary) : layer(l), voidBoundary(boundary) {}

CDPFContourList::~CDPFContourList() = default;

void CDPFContourList::Add(CDbPoly* item)
{
    if (!item)
        return;
    auto c = std::make_unique<CDPFContour>();
    c->item = item;
    // The area serves only to order the contours in NestContours, so the rectangle around the item
    // is enough. The differences are taken in double, where wide coordinates cannot overflow an
    // int. Extents of 5080000 by 2540000 give 2.0 * 1.0 = 2.0.
    c->extents = item->GetPolyExtents();
    if (!c->extents.IsEmpty())
        c->area = (static_cast<double>(c->extents.x2) - c->extents.x1) / kUnitsPerInch *
                  ((static_cast<double>(c->extents.y2) - c->extents.y1) / kUnitsPerInch);
    contours.push_back(std::move(c));
}

void NestContours(CDPFContourList& list)
{
    if (list.contours.size() < 2)
        return;
    UndoPause pause;
    std::vector<CDPFContour*> order;
    for (const auto& c : list.contours)
        order.push_back(c.get());
    // Largest first, so that a container comes before what it can contain and each pair needs
    // testing one way only. Equal areas keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(),
                     [](const CDPFContour* a, const CDPFContour* b) { return a->area > b->area; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!order[i])
            continue;
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            // The cheap test of the rectangles spares most pairs the full containment test.
            if (!order[j] || !order[i]->extents.Intersect(order[j]->extents))
                continue;
            CDbPoly& outer = *order[i]->item;
            CDbPoly& inner = *order[j]->item;
            if (!inner.GetOutline() || !inner.IsInsidePolygon(outer, list.voidBoundary != 0))
                continue;
            // The outline is copied before the inner item is deleted, as the outer polygon has to
            // own its void. Later, smaller candidates are then tested against an outer polygon
            // that already has this void.
            auto hole = std::make_unique<CPolygon>(*inner.GetOutline());
            hole->SetFlagBits(POLY_VOID, true);
            outer.AddVoid(std::move(hole));
            if (list.layer)
                list.layer->DeleteItem(&inner, false, true, true);
            // The item is gone from the layer; the null entry keeps both loops from using it as an
            // inner or outer polygon again.
            order[j] = nullptr;
        }
    }
}

bool NestLayerPolygons(CLayer* layer)
{
    if (!layer)
        return false;
    CDPFContourList list(layer, 0);
    for (CDbItem* item : LayerItemsOfKinds(*layer, false)) {
        auto* poly = static_cast<CDbPoly*>(item);
        if (!poly->GetOutline() || !poly->GetOutline()->IsClosed())
            continue;
        poly->SetRaster(true);
        poly->SetDCode(0);
        list.Add(poly);
    }
    NestContours(list);
    return true;
}

bool CutHolesInLayer(CLayer* layer, bool includeDrawsAndFlashes)
{
    if (!layer)
        return false;
    CDPFContourList list(layer, 0);
    for (CDbItem* item : LayerItemsOfKinds(*layer, includeDrawsAndFlashes)) {
        const bool isPoly = item->GetType() == ITEM_POLY;
        if (isPoly && static_cast<CDbPoly*>(item)->GetVoidCount() == 0) {
            list.Add(static_cast<CDbPoly*>(item));
            continue;
        }
        std::unique_ptr<CZandroPolyList> polys = ItemListToPolyList({item}, false);
        ItemList pieces;
        PolyListToSimplePolys(pieces, 0, polys.get());
        for (auto& piece : pieces) {
            auto* poly = static_cast<CDbPoly*>(piece.get());
            poly->SetRaster(true);
            if (poly->GetOutline())
                poly->GetOutline()->SetFlagBits(POLY_VOID, false);
            // The layer stores a copy.
            if (!layer->AddItem(poly, SLOT_INDEXED, false, false))
                return false;
            // The list needs the layer's own copy, since the piece is freed at the end of this
            // pass. The last item is that copy only as long as nothing else is added in between.
            list.Add(static_cast<CDbPoly*>(layer->GetLastItem()));
        }
        layer->DeleteItem(item, false, true, true);
    }
    NestContours(list);
    return true;
}

bool CutHolesInLayerByNumber(CLayerTable* table, int layerNumber, bool includeDrawsAndFlashes)
{
    if (!table || !table->IsValidLayer(layerNumber, false))
        return false;
    return CutHolesInLayer(table->GetLayer(layerNumber), includeDrawsAndFlashes);
}
