/*
 * Collects the bodies of the parts on one board side, walking the instances on the design's work
 * layer and moving each footprint's outlines to where its part is placed.
 */
#include "shell/DftPartBodiesPort.h"

#include "assembly/footprints/FootPrintLibrary.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "parts/PartShapes.h"

std::vector<tagDFTPARTBODY> CProgramDftPartBodies::PartBodies(CLayerTable& design, int side)
{
    std::vector<tagDFTPARTBODY> out;
    CLayer* instances = design.GetWorkLayer();
    // Side 1 selects parts whose Top is set and side 3 those without it; other values give an
    // empty list.
    if ((side != 1 && side != 3) || !instances || !instances->HasStorage())
        return out;
    for (int64_t k = 0, c = instances->GetSlotCount(); k < c; ++k) {
        CItemSlot* slot = instances->GetSlot(k);
        // Slots can be empty or hold dead items, so this check precedes any use of the item.
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_INSTANCE)
            continue;
        const auto* instance = static_cast<const CDbInstance*>(slot->item);
        if (!instance->IsPartInstance())
            continue;
        // The cast relies on the IsPartInstance test just before.
        const auto* part = static_cast<const CPartBlock*>(instance->GetInstanceBlock());
        if (part->Top != (side == 1))
            continue;
        const CFootPrint* footprint = PartFootprint(*part);
        if (!footprint)
            continue;
        tagDFTPARTBODY body;
        body.name = part->GetName();
        auto place = [&](const CPolygon& polygon) {
            std::vector<TPt<int>> placed;
            placed.reserve(static_cast<size_t>(polygon.GetCount()));
            for (const CPolyCrn& corner : polygon.GetCrns())
                placed.push_back(PlaceFootprintPoint(*part, corner.Loc()));
            body.outlines.push_back(std::move(placed));
        };
        // Assembly outlines win over the plain outline, and null entries are skipped. A footprint
        // with neither still yields a body, with its name and no outlines.
        if (!footprint->assembly.outlines.empty()) {
            for (const auto& polygon : footprint->assembly.outlines)
                if (polygon)
                    place(*polygon);
        } else if (!footprint->outline.IsEmpty()) {
            place(footprint->outline);
        }
        out.push_back(std::move(body));
    }
    return out;
}

CProgramDftPartBodies& ProgramDftPartBodies()
{
    static CProgramDftPartBodies bodies;
    return bodies;
}
