#include "appsvc/DxfLayerMap.h"

#include <algorithm>
#include <climits>

void tagDXFLAYERMAP::Allocate(int n)
{
    Free();
    const size_t count = static_cast<size_t>(std::max(n, 0));
    names.assign(count, {});
    colours.assign(count, 0);
    layers.assign(count, {});
}

void tagDXFLAYERMAP::Free()
{
    names.clear();
    colours.clear();
    layers.clear();
}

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
    if (layers.size() < names.size())
        layers.resize(names.size());
    std::vector<int>& list = layers[static_cast<size_t>(index)];
    if (std::find(list.begin(), list.end(), layer) == list.end())
        list.push_back(layer);
    return true;
}

int tagDXFLAYERMAP::AssignByName(const std::string& name, int layer)
{
    return Assign(Find(name), layer) ? 1 : 0;
}

bool tagDXFLAYERMAP::IsAssigned(int index, int layer) const
{
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return false;
    const std::vector<int>& list = layers[static_cast<size_t>(index)];
    return std::find(list.begin(), list.end(), layer) != list.end();
}

int tagDXFLAYERMAP::TargetCount(int index) const
{
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return 0;
    return static_cast<int>(layers[static_cast<size_t>(index)].size());
}

int tagDXFLAYERMAP::TotalTargets() const
{
    int total = 0;
    for (const auto& list : layers)
        total += static_cast<int>(list.size());
    return total;
}

void tagDXFLAYERMAP::MapAllToCurrent(int currentLayer)
{
    ClearAssignments();
    for (int i = 0; i < Count(); ++i)
        Assign(i, currentLayer + 1);
}

bool tagDXFLAYERMAP::MapSequentially(int first, bool includeLayer0, int layerCount)
{
    ClearAssignments();
    bool clamped = false;
    long long next = first;
    for (int i = 0; i < Count(); ++i) {
        if (!includeLayer0 && names[static_cast<size_t>(i)] == "0")
            continue;
        long long target = next++;
        if (target > layerCount) {
            target = layerCount;
            clamped = true;
        }
        Assign(i, static_cast<int>(target));
    }
    return clamped;
}

void tagDXFLAYERMAP::Renumber(int base)
{
    int smallest = INT_MAX;
    for (const auto& list : layers)
        for (int t : list)
            smallest = std::min(smallest, t);
    if (smallest == INT_MAX)
        return;
    const long long shift = static_cast<long long>(base) + 1 - smallest;
    for (auto& list : layers)
        for (int& t : list)
            t = static_cast<int>(std::clamp<long long>(t + shift, 1, INT_MAX));
}
