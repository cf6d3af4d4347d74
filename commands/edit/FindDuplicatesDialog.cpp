#include "commands/edit/FindDuplicatesDialog.h"

#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"

std::vector<int> CFDupDlg::Layers(const CLayerTable& table) const
{
    return LayerListFromText(LayerText, table, true, 0);
}

bool CFDupDlg::ChooseLayers(const CLayerTable& table, const std::function<bool(std::vector<int>&)>& choose)
{
    std::vector<int> layers = Layers(table);
    if (!choose || !choose(layers))
        return false;
    LayerText = LayerIndexListToText(layers, table.GetCount());
    return true;
}
