/*
 * Decides whether a design looks like a single board, and rebuilds a panel's generated content
 * from the set-up's working copy. RegeneratePanel is the driver: it clears old output, settles
 * layer types and images, and then passes one rectangle to both the border and the patterns. The
 * order matters, since the border picks its layer by the types just committed.
 */
#include "panel/PanelGenerate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/tools/NCToolTable.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"

namespace {

bool HasPanelInstance(const CLayerTable& design)
{
    const CLayer* work = design.GetWorkLayer();
    if (!work)
        return false;
    for (int64_t i = 0, n = work->GetSlotCount(); i < n; ++i) {
        const CItemSlot* s = work->GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_INSTANCE)
            continue;
        if (static_cast<const CDbInstance*>(s->item)->IsPanelInstance())
            return true;
    }
    return false;
}

// The live items the layer counts (its hidden ones left out), in store order.
std::vector<int> CountedItemTypes(const CLayer& layer)
{
    std::vector<int> types;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem() && !(s->state & SLOT_DIMENSION))
            types.push_back(s->GetType());
    }
    return types;
}

// Only the first n types are examined, and n must not exceed the vector's size. Both kinds must
// exceed 50, so at least 51 flashes and 51 lines are needed: with n at 101 the test cannot pass,
// with 102 it just can.
bool LooksLikeBoardSide(const std::vector<int>& types, std::size_t n)
{
    int flashes = 0, lines = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (types[i] == ITEM_FLASH)
            ++flashes;
        else if (types[i] == ITEM_DRAW || types[i] == ITEM_ARC)
            ++lines;
    }
    return flashes > kOneUpMinOfKind && lines > kOneUpMinOfKind;
}

// An existing Border layer wins even if it holds items. Otherwise the first empty layer of
// undefined type is converted, which changes the design; -1 means neither was found.
int BorderLayerFor(CLayerTable& design)
{
    const int border = design.FindLayerNumberByType(LT_BORDER);
    if (border >= 0)
        return border;
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (layer && layer->Type == LT_UNDEFINED && layer->IsEmpty(true)) {
            layer->SetType(LT_BORDER, false);
            return i;
        }
    }
    return -1;
}

void RenumberToolOrders(CLayerTable& design)
{
    // Entries that are not a CNCToolTable are passed over.
    for (const std::unique_ptr<INcToolTable>& entry : design.ToolTables())
        if (auto* table = dynamic_cast<CNCToolTable*>(entry.get()))
            table->NormalizeExportOrder();
}

}  // namespace

bool IsOneUpDesign(const CLayerTable& design)
{
    if (HasPanelInstance(design))
        return false;
    const CLayer* top = design.FindLayerByType(LT_TOP);
    const CLayer* bottom = design.FindLayerByType(LT_BOTTOM);
    if (!top || !bottom)
        return false;
    const std::vector<int> topTypes = CountedItemTypes(*top);
    const std::vector<int> bottomTypes = CountedItemTypes(*bottom);
    if (topTypes.size() <= static_cast<std::size_t>(kOneUpMinItems) ||
        bottomTypes.size() <= static_cast<std::size_t>(kOneUpMinItems))
        return false;
    // Both sides are judged over the same length: with 300 items on top and 120 on the bottom, the
    // first 120 of each count.
    const std::size_t n = std::min(topTypes.size(), bottomTypes.size());
    return LooksLikeBoardSide(topTypes, n) && LooksLikeBoardSide(bottomTypes, n);
}

int CreatePanelBorder(const CPanelData& panel, CLayerTable& design, const TRct<int>& rect)
{
    if (!panel.createBorder)
        return -1;
    const int number = BorderLayerFor(design);
    CLayer* layer = number >= 0 ? design.GetLayer(number) : nullptr;
    CApertureList* apertures = design.GetApertureList();
    if (!layer || !apertures)
        return -1;
    // The rectangle may arrive with its corners swapped, so the bounds are sorted first.
    const int x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
    const int y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
    // The first corner is repeated to end the outline where it began. For (0, 0) to (100, 50) the
    // path is (0, 50), (0, 0), (100, 0), (100, 50), (0, 50).
    const TPt<int> corners[5] = {{x1, y2}, {x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    auto outline = std::make_unique<CPolygon>(corners, 5u);
    outline->Close(false);
    CDbPoly border(std::move(outline));
    border.SetRaster(false);
    const int dcode = apertures->FindOrAddRound(kPanelBorderWidth, true);
    if (dcode < 0)
        return -1;
    border.SetDCode(dcode);
    return layer->AddItem(&border, SLOT_INDEXED, true, false) ? number : -1;
}

bool GeneratePanelLayerSets(CPanelData& panel, CLayerTable& design, const TRct<int>& rect, const CPolygon* outline)
{
    if (!panel.layerSets)
        return false;
    return RunWithStandardCatch("Advanced Panelization", [&] { panel.layerSets->Generate(rect, outline, design); });
}

bool RegeneratePanel(CPanelData& working, CLayerTable& design)
{
    // Tested before anything is deleted, so an incomplete working copy leaves the design as it
    // was.
    if (!working.layerSets || !working.Images())
        return false;
    SetPrompt("Advanced Panelization", "Regenerating...");
    SetBusy(true, false);
    // Earlier output goes first; otherwise each regeneration would add another border and set of
    // patterns on top of the last.
    design.DeleteGeneratedItems();
    CPanelLyrTypeTable& types = PanelLyrTypeTable();
    // The type table is shared, so it is committed only when it was loaded for this design. That
    // has to precede CreatePanelBorder, which searches for a layer of Border type.
    if (types.GetDesign() == &design)
        types.Commit(&design);
    ApplyPanelImages(*working.Images(), &design);
    RenumberToolOrders(design);
    // Read after the images are applied but before CreatePanelBorder adds an outline of its own to
    // the design.
    const std::unique_ptr<CPolygon> outline = working.GetPanelOutline(&design);
    const TRct<int> rect = working.GetPanelRect();
    // A result of -1 does not stop the run; the patterns are still generated.
    CreatePanelBorder(working, design, rect);
    GeneratePanelLayerSets(working, design, rect, outline.get());
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return true;
}
