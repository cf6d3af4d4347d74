#include "layers/DesignDrillTools.h"

#include "layers/LayerTable.h"
#include "layers/NCToolTable.h"

std::optional<int> CDesignDrillTools::DrillToolSize(int tool)
{
    CLayerTable* table = m_table ? m_table : GetLayerTable();
    CNCToolTable* tools = table ? table->GetDrillTools() : nullptr;
    const CNCTool* t = tools ? tools->FindTool(tool) : nullptr;
    if (!t)
        return std::nullopt;
    return t->size;
}
