/*
 * Finds the image layers that land on a panel NC layer and sees that the block holds a tool map
 * for them. The check and the update walk the same layer pairs and differ in what they do with a
 * map that is already there: the check leaves it alone, the update offers to build it again. Maps
 * are looked up in the block by the image layer's number, so an image without a block is passed
 * over.
 */
#include "panel/ImageNcToolMaps.h"

#include <string>

#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCLayerToolMap.h"

namespace {

// The image layers of the block's design mapped onto a panel NC layer, with both layers.
template <typename Visit>
void ForEachMappedNcLayer(CPanelBlock& block, const CPanelImage& image, Visit visit)
{
    CLayerTable* design = block.GetImageDesign();
    CLayerTable* panel = block.GetOwner();
    if (!design || !panel)
        return;
    for (const CImageLyr* l : image.LayerMap.Mapped()) {
        const int panelNumber = GetPanelLayerNumber(image.LayerMap, panel, l->number);
        if (panelNumber < 0 || !design->IsValidLayer(l->number, false))
            continue;
        CLayer* panelLayer = panel->GetLayer(panelNumber);
        CLayer* imageLayer = design->GetLayer(l->number);
        // The panel layer's type alone decides here; the image layer's own type is not looked at.
        if (panelLayer && imageLayer && panelLayer->Type == LT_NC)
            visit(*imageLayer, *panelLayer);
    }
}

}  // namespace

void CheckNCToolMaps(CPanelImage& image)
{
    CPanelBlock* block = image.Block;
    if (!block)
        return;
    ForEachMappedNcLayer(*block, image, [&](CLayer& imageLayer, CLayer& panelLayer) {
        if (block->GetNCToolMap(imageLayer.GetNumber()))
            return;
        // Layer numbers count from zero inside and from one in messages, so layer 4 is named as 5.
        const std::string note = "NC Tool Mapping must be specified for layer " +
                                 std::to_string(imageLayer.GetNumber() + 1) + " of image file \"" +
                                 GetImageFileTitle(image) + "\".";
        block->SetNCToolMap(CNCLayerToolMap(imageLayer, panelLayer, note));
    });
}

void UpdateNCToolMaps(CPanelImage& image)
{
    CPanelBlock* block = image.Block;
    if (!block)
        return;
    ForEachMappedNcLayer(*block, image, [&](CLayer& imageLayer, CLayer& panelLayer) {
        const int n = imageLayer.GetNumber();
        if (!block->GetNCToolMap(n)) {
            block->SetNCToolMap(CNCLayerToolMap(imageLayer, panelLayer, false));
            return;
        }
        // An answer other than 6 keeps the existing map as it is.
        if (ShowMessage(36, "Confirm",
                        "Do you want to check or update the NC Tool Mapping for image layer " + std::to_string(n + 1) +
                            "?") != 6)
            return;
        block->RemoveNCToolMap(n);
        block->SetNCToolMap(CNCLayerToolMap(imageLayer, panelLayer, true));
    });
}

void CheckBlockNCToolMaps(CPanelBlock& block, CPanelImage& image)
{
    // The check reaches its block through image.Block, so the given block stands there for the
    // call and the earlier pointer is put back.
    CPanelBlock* kept = image.Block;
    image.Block = &block;
    CheckNCToolMaps(image);
    image.Block = kept;
}
