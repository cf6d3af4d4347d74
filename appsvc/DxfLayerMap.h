// The DXF import's layer map: the DXF file's layer names and colours and, for each, the design
// layers (numbers from 1) it is read onto.
#pragma once

#include <string>
#include <vector>

struct tagDXFLAYERMAP {
    std::vector<std::string> names;
    // Per name, the absolute value of the layer's colour number.
    std::vector<int> colours;
    // Per name, its destination layers in the order assigned.
    std::vector<std::vector<int>> layers;

    // n unnamed layers of colour 0 and no destination.
    void Allocate(int n);
    // Drops every layer.
    void Free();
    int Count() const { return static_cast<int>(names.size()); }
    // Every name keeps no destination.
    void ClearAssignments();
    // The index of the name (exact match), -1 when the map lacks it.
    int Find(const std::string& name) const;
    // Adds the layer to the name's destinations (once); false for an index the map lacks or a layer
    // number below 1.
    bool Assign(int index, int layer);
    // 1 when the name is in the map and the layer was added, else 0.
    int AssignByName(const std::string& name, int layer);
    bool IsAssigned(int index, int layer) const;
    int TargetCount(int index) const;
    int TotalTargets() const;
    // Every layer gets the single destination currentLayer + 1 (currentLayer counts from 0).
    void MapAllToCurrent(int currentLayer);
    // Every layer in order, "0" only when included, gets the single destination first + n; a
    // destination beyond layerCount becomes layerCount. True when any was clamped.
    bool MapSequentially(int first, bool includeLayer0, int layerCount);
    // Shifts every destination so that the smallest becomes base + 1.
    void Renumber(int base);
};
