/*
 * Answers questions about the current design and makes a few changes to it. No table is held: each
 * call fetches the current one again, so answers follow a change of design. Without a design the
 * queries return false, zero or an empty list, and the layer methods reach their layer through
 * FixedLayer, which turns a bad number into null.
 */
#include "layers/AppDesignTables.h"

#include <algorithm>

#include "apertures/ApertureList.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "layers/Stackup.h"

namespace {

// A fixed layer of the current design; null for any other number.
CLayer* FixedLayer(int layer)
{
    CLayerTable* table = GetLayerTable();
    // The number is checked before GetLayer sees it, so callers need to test for null only.
    return table && table->IsValidLayer(layer, false) ? table->GetLayer(layer) : nullptr;
}

}  // namespace

bool CAppDesignTables::IsValidLayer(int layer) const { return FixedLayer(layer) != nullptr; }

bool CAppDesignTables::IsNcLayer(int layer) const
{
    const CLayer* l = FixedLayer(layer);
    return l && l->IsNCLayer();
}

void CAppDesignTables::ShowActiveLayer(int layer)
{
    CLayer* l = FixedLayer(layer);
    if (!l)
        return;
    // Cleared even when the layer is already visible; the visibility itself changes only for a
    // hidden layer.
    l->viewNegative = 0;
    if (l->Visibility == 0)
        l->SetVisible(1, false);
}

std::vector<int> CAppDesignTables::LayerTools(int layer) const
{
    std::vector<int> tools;
    CLayer* l = FixedLayer(layer);
    // A design without any tool table has no tools; asking must not make one.
    if (!l || !l->IsNCLayer() || GetLayerTable()->ToolTables().empty())
        return tools;
    INcToolTable* table = l->GetToolTableEntry();
    if (!table)
        return tools;
    tools = table->ToolNumbers();
    std::sort(tools.begin(), tools.end());
    // unique drops only neighbouring duplicates, hence the sort before it: 3, 1, 3 becomes 1, 3, 3
    // and then 1, 3.
    tools.erase(std::unique(tools.begin(), tools.end()), tools.end());
    return tools;
}

bool CAppDesignTables::IsDefinedDcode(int dcode) const
{
    CLayerTable* table = GetLayerTable();
    const CApertureList* list = table ? table->GetApertureList() : nullptr;
    return list && list->IsDefined(dcode);
}

bool CAppDesignTables::MillTabExists(std::int64_t id) const
{
    CLayerTable* table = GetLayerTable();
    // Zero and negative ids are refused before the cast to STRID, so they never reach the lookup.
    return table && id > 0 && table->FindMillTab(static_cast<STRID>(id)) != nullptr;
}

bool CAppDesignTables::StencilStepExists(int id) const
{
    const CLayerTable* table = GetLayerTable();
    return table && FindStepThickness(table->stepThicknesses, id) != nullptr;
}

int CAppDesignTables::LayerCount() const
{
    CLayerTable* table = GetLayerTable();
    return table ? table->GetCount() : 0;
}

bool CAppDesignTables::HasNcLayer() const
{
    CLayerTable* table = GetLayerTable();
    return table && table->FindLayerByType(LT_NC) != nullptr;
}

bool CAppDesignTables::HasMillTabs() const
{
    CLayerTable* table = GetLayerTable();
    return table && !table->MillTabs().empty();
}

bool CAppDesignTables::HasUnsavedChanges() const
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    const CApertureList* list = table->GetApertureList();
    // The aperture list has a modified state of its own; a change there counts even when the table
    // reports none.
    return table->IsModified(-1) || (list && list->IsModified());
}

void CAppDesignTables::DesignDataReset()
{
    // The previous design's stack-up and requirement sets do not belong to the new one.
    ResetDesignStackup();
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    // The stack-up reset above runs even without a table; from here on the current table is
    // needed.
    table->netId = 0;
    table->netlistFlag = 0;
    CLayerSetList* sets = table->GetLayerSets();
    // With no sets to remove, the function leaves before the changed flag is raised.
    if (!sets || sets->GetCount() == 0)
        return;
    // The first set is taken each time, as removal shrinks the list; a rising index would skip
    // every second one.
    while (sets->GetCount() > 0)
        sets->Remove(sets->GetAt(0));
    SetLayerSetsChanged(true);
}
