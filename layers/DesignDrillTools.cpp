/*
 * Looks up a drill size in the design's tool table; an unknown tool gives no value instead of a
 * size.
 */
#include "layers/DesignDrillTools.h"

#include "layers/LayerTable.h"
#include "layers/NcTools.h"

std::optional<int> CDesignDrillTools::DrillToolSize(int tool)
{
    CLayerTable* table = m_table ? m_table : GetLayerTable();
    INcToolTable* tools = table ? table->GetToolTableEntry("DrillTools", 1) : nullptr;
    if (!tools || !tools->HasTool(tool))
        return std::nullopt;
    return tools->ToolSize(tool);
}
