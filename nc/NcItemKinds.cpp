#include "nc/NcItemKinds.h"

#include "layers/Layer.h"
#include "model/MillItems.h"
#include "nc/NcDrills.h"
#include "nc/tools/NCToolTable.h"

namespace {

CDbNC* AsNC(CDbItem* item) { return (item && item->IsNC()) ? static_cast<CDbNC*>(item) : nullptr; }

CDbMillPath* AsMillPath(CDbItem* item)
{
    return (item && item->GetType() == ITEM_MILL_PATH) ? static_cast<CDbMillPath*>(item) : nullptr;
}

}  // namespace

bool CNcItemKinds::ConvertToNC(CDbItem* item, CLayer* layer, const TPt<int>& offset)
{
    return ConvertArtworkToNC(item, layer, offset);
}

void CNcItemKinds::SetItemTool(CDbItem* item, int tool)
{
    if (CDbNC* nc = AsNC(item)) {
        nc->SetTool(tool);
        if (CDbMillPath* mp = AsMillPath(item))
            mp->DiscardOffsetPath();
    }
}

int CNcItemKinds::GetItemPlating(CDbItem* item)
{
    const CDbNC* nc = AsNC(item);
    return nc ? nc->GetPlating() : 0;
}

void CNcItemKinds::SetItemPlating(CDbItem* item, int plating)
{
    if (CDbNC* nc = AsNC(item))
        nc->SetPlating(plating);
}

void CNcItemKinds::SetCompensationIndex(CDbItem* millPath, int index)
{
    if (CDbMillPath* mp = AsMillPath(millPath))
        mp->SetCompensationIndex(index);
}

void CNcItemKinds::MakeAutoDrills(CLayer* layer, CDbItem* item) { AddPilotHolesFor(layer, item); }

void CNcItemKinds::RemoveAutoDrills(CLayer* layer, CDbItem* item) { RemovePilotHolesFor(layer, item); }

bool CNcItemKinds::ConvertFromNC(CDbItem* item, CLayer* layer, const TPt<int>& offset)
{
    if (item && item->IsMill())
        return ConvertMillItemToGerber(item, layer, offset);
    return ConvertDrillItemToGerber(item, layer, offset);
}

double CNcItemKinds::ToolArea(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    CNCTool* tool = layer ? layer->GetNCTool(item.GetTool()) : nullptr;
    return tool ? tool->GetArea() : INcItems::ToolArea(item);
}

void CNcItemKinds::DropCompensatedPath(CDbItem* millPath)
{
    if (CDbMillPath* mp = AsMillPath(millPath))
        mp->DiscardOffsetPath();
}

void CNcItemKinds::RebuildCompensatedPath(CDbItem* millPath)
{
    if (CDbMillPath* mp = AsMillPath(millPath))
        mp->GetOffsetPath();
}

void CNcItemKinds::AttachMillPath(CDbItem* millPath, CLayerTable* table)
{
    if (CDbMillPath* mp = AsMillPath(millPath))
        mp->SetPathOwner(table);
}

bool CNcItemKinds::MillPathUsesTab(const CDbItem* millPath, STRID tabId)
{
    const CDbMillPath* mp = AsMillPath(const_cast<CDbItem*>(millPath));
    return mp && tabId != 0 && mp->HasTab(tabId);
}

void CNcItemKinds::RelinkTabItems(CLayer*, const std::vector<CDbItem*>&, const std::vector<CDbItem*>&) {}

CNcItemKinds& ProgramNcItemKinds()
{
    // Wiring lives until the process ends.
    static CNcItemKinds* kinds = new CNcItemKinds();
    return *kinds;
}
