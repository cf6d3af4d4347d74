// The DXF import's layer map: the DXF file's layer names and, for each, the design layers
// (numbers from 1) it is read onto.
#pragma once

#include <string>
#include <vector>

struct tagDXFLAYERMAP {
    std::vector<std::string> names;
    // Per name, its destination layers in the order assigned.
    std::vector<std::vector<int>> layers;

    // Every name keeps no destination.
    void ClearAssignments();
    // The index of the name (exact match), -1 when the map lacks it.
    int Find(const std::string& name) const;
    // Adds the layer to the name's destinations (once); false for an index the map lacks or a layer
    // number below 1.
    bool Assign(int index, int layer);
    bool IsAssigned(int index, int layer) const;
};
