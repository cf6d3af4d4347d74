// A panel block's NC content: its image layer's drills and mills placed by an instance for the NC
// writers, and the hits they add to the image's tools.
#include <memory>

#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/NcToolMap.h"
#include "model/PanelBlock.h"

namespace {

// The image design's layer under a panel layer; null without one.
CLayer* MappedImageLayer(const CPanelBlock& block, int panelLayer)
{
    CLayerTable* design = block.GetImageDesign();
    // Without an image design the number is -1, and the range test below then skips the layer
    // lookup.
    const int image = design ? block.ImageLayerOf(panelLayer) : -1;
    IDesignLayers& layers = DesignLayers();
    if (image < 0 || !layers.IsValidLayer(design, image, false))
        return nullptr;
    return layers.GetLayer(design, image, false);
}

}  // namespace

// Each matching item is cloned, placed and added to the target, leaving the image's own item
// untouched. A tool of -1 translates each item's tool through the image layer's map; another value
// is set on the copies as it stands.
void CPanelBlock::CopyNCItems(int panelLayer, CLayer* target, int kind, int tool, const CDbInstance& instance) const
{
    CLayer* image = MappedImageLayer(*this, panelLayer);
    const CNCToolMap* map = image ? GetNCToolMap(ImageLayerOf(panelLayer)) : nullptr;
    IDesignLayers& layers = DesignLayers();
    if (!map || !target)
        return;
    const CItemStore* store = layers.GetStore(image);
    if (!store)
        return;
    for (int64_t i = 0; i < store->GetCount(); ++i) {
        const CItemSlot* slot = store->SlotAt(i);
        if (!slot || !slot->HasLiveItem() || !slot->item->IsNC())
            continue;
        const auto* nc = static_cast<const CDbNC*>(slot->item);
        if (!nc->MatchesNCFilter(kind, -1, tool))
            continue;
        std::unique_ptr<CDbItem> copy(nc->Clone());
        // The anchor offset is in the image's own coordinates, so it comes before the instance's
        // transform; in the other order it would not turn or mirror with the instance.
        copy->Offset(m_anchorOffset);
        copy->Transform(instance.GetTransform());
        static_cast<CDbNC*>(copy.get())->SetTool(tool == -1 ? map->SecondOf(nc->GetTool()) : tool);
        // The clone is still owned here and dies at the end of the pass. A refused add ends the
        // copying, but items added earlier stay in the target.
        if (!layers.AddItemToLayer(target, *copy))
            return;
    }
}

// Nothing is copied here: the image layer's hits are added once per live instance, so three live
// instances give three calls.
void CPanelBlock::CountToolHits(int panelLayer, int mode)
{
    CLayer* image = MappedImageLayer(*this, panelLayer);
    IDesignLayers& layers = DesignLayers();
    CLayer* panel = layers.GetLayer(m_owner, panelLayer, false);
    if (!image || !panel || !layers.HasNCToolTable(image) || !layers.HasNCToolTable(panel) ||
        !GetNCToolMap(ImageLayerOf(panelLayer)))
        return;
    for (const CDbInstance* instance : m_instances) {
        const CItemSlot* slot = instance ? instance->GetStoreSlot() : nullptr;
        // An instance counts only while its store slot still points back at it and is not marked
        // deleted.
        if (slot && slot->item == instance && !slot->IsDeleted())
            layers.AddLayerToolHits(image, mode);
    }
}
