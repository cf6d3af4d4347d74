/*
 * Keeps the destinations of each DXF layer name in a list that runs parallel to the names, so the
 * index Find returns is the one Assign and IsAssigned take.
 */
#include "io/import/dxf/DxfLayerMap.h"

#include <algorithm>

void tagDXFLAYERMAP::ClearAssignments()
{
    layers.assign(names.size(), {});
}

int tagDXFLAYERMAP::Find(const std::string& name) const
{
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

bool tagDXFLAYERMAP::Assign(int index, int layer)
{
    if (index < 0 || index >= static_cast<int>(names.size()) || layer < 1)
        return false;
    // Names may have been added since the lists were last sized, so the lists catch up before
    // indexing.
    if (layers.size() < names.size())
        layers.resize(names.size());
    std::vector<int>& list = layers[static_cast<size_t>(index)];
    if (std::find(list.begin(), list.end(), layer) == list.end())
        list.push_back(layer);
    return true;
}

bool tagDXFLAYERMAP::IsAssigned(int index, int layer) const
{
    // Checked against the lists, not the names: a name without a list yet is simply unassigned.
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return false;
    const std::vector<int>& list = layers[static_cast<size_t>(index)];
    return std::find(list.begin(), list.end(), layer) != list.end();
}
