/*
 * Answers the layer and item code's requests about NC items by passing them to the conversion and
 * pilot-hole functions, the mill path's own methods or the layer's tool table. Most calls take a
 * plain CDbItem and go through a checked cast first, so an item of another kind, or null, is left
 * alone or gets a neutral answer. The class keeps no state of its own, and one shared instance
 * serves the program.
 */
#include "nc/NcItemKinds.h"

#include <algorithm>
#include <climits>

#include "apertures/CustomAp.h"
#include "layers/Layer.h"
#include "model/MillItems.h"
#include "model/UserProp.h"
#include "nc/NcDrills.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

namespace {

// The kind is tested before the static_cast, so callers can pass null or an artwork item and need
// only check the result.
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
        // The cached offset path was worked out for the old tool, so it has to go when the tool
        // changes.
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
    // Without a layer or a matching tool the base class's answer is used.
    return tool ? tool->GetArea() : INcItems::ToolArea(item);
}

const CGraphic* CNcItemKinds::ToolPattern(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    CNCTool* tool = layer ? layer->GetNCTool(item.GetTool()) : nullptr;
    return tool && tool->pattern ? tool->pattern->graphic : nullptr;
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
    // The const_cast merely lets the shared helper take the pointer; the result is held as const
    // again.
    const CDbMillPath* mp = AsMillPath(const_cast<CDbItem*>(millPath));
    return mp && tabId != 0 && mp->HasTab(tabId);
}

void CNcItemKinds::RelinkTabItems(CLayer*, const std::vector<CDbItem*>& tabs, const std::vector<CDbItem*>& paths)
{
    if (tabs.empty())
        return;
    // Holes saved with their tab use numbers renumber the cut paths to match; holes without them
    // are tied to the tab use they lie in. Either way a hole goes to one path only.
    const CPropertyList* first = tabs.front()->GetPropertyList();
    // The first hole decides for the whole list, so numbered and unnumbered holes are not told
    // apart within one call.
    const bool numbered = first && first->Find(StringId("$$TAB_ID"));
    // A working copy, so that claimed holes can be removed while the caller's list stays whole.
    // Earlier paths get the first claim.
    std::vector<CDbItem*> holes = tabs;
    for (CDbItem* item : paths) {
        CDbMillPath* mp = AsMillPath(item);
        CMillRout* cut = mp ? dynamic_cast<CMillRout*>(mp->GetOffsetPath()) : nullptr;
        if (!cut)
            continue;
        if (numbered) {
            cut->Path().RenumberTabUses(holes, mp->GetToolSize());
            continue;
        }
        const long long amount = mp->CompensationAmount();
        // The magnitude is taken in 64 bits and then limited to int: -300 gives 300, and
        // -2147483648 gives 2147483647 instead of overflowing.
        const int margin = static_cast<int>(std::min<long long>(amount < 0 ? -amount : amount, INT_MAX));
        std::erase_if(holes, [&](CDbItem* hole) {
            return cut->Path().AssignPerforationHole(*hole, margin, mp->GetCompensation());
        });
    }
}

// Created on the first call and never deleted, so objects destroyed at program exit can still
// reach it.
CNcItemKinds& ProgramNcItemKinds()
{
    // Wiring lives until the process ends.
    static CNcItemKinds* kinds = new CNcItemKinds();
    return *kinds;
}

int CNcItemKinds::EquivalentTool(CLayer& source, int tool, CLayer& destination)
{
    CNCToolTable* from = source.GetNCToolTable();
    CNCToolTable* to = destination.GetNCToolTable();
    const CNCTool* t = from ? from->FindTool(tool) : nullptr;
    if (!t || !to)
        return -1;
    // This can add a tool to the destination's table, so the call is more than a lookup. The
    // number returned belongs to that table and may differ from `tool`; -1 means no tool or no
    // table.
    const CNCTool* match = to->FindOrAddMatchingTool(*t);
    return match ? match->number : -1;
}
