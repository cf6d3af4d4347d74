// The groups of composite layers as the composite dialogs edit them: each group lists its member
// layers (dark or clear) in the order they are applied, and applying the groups rewrites the
// layer table so that every group's members follow each other in that order.
#pragma once

#include <cstdint>
#include <vector>

class CLayerTable;

struct CCompoLyrInfo {
    int32_t layer = 0;  // 0-based index
    int32_t dark = 1;  // 1 dark, 0 clear
};

struct CCompoData {
    int32_t group = 0;
    std::vector<CCompoLyrInfo> members;  // in application order
    // No members, or the members fill a run of adjacent layers.
    bool IsContiguous() const;
};

class CCompositeGroups {
public:
    void Clear() { m_groups.clear(); }
    // The group of that number, appended empty when there is none.
    CCompoData& FindOrAddGroup(int32_t group);
    bool IsMember(int32_t layer) const;
    // Appends the layer to the last group; false (nothing changed) when it is already a member of
    // some group or there is no group.
    bool AddMember(int32_t layer, bool dark);
    // From the table's usable composite layer sets; the number of groups.
    int BuildFromLayerSets(const CLayerTable& table);
    // Every group contiguous.
    bool IsContiguous() const;
    // Rewrites the table: members take composite type, polarity and group number, in group order
    // (at the place of their group when the list is contiguous, else all groups first); a
    // composite layer in no group becomes an undefined dark layer without group. The composite
    // layer sets are made again from the groups; the design is marked modified.
    void ApplyToLayerTable(CLayerTable& table) const;
    // The order of the layer records after applying: slot i takes record Order()[i].
    std::vector<int> Order(int layerCount) const;

    const std::vector<CCompoData>& Groups() const { return m_groups; }
    std::vector<CCompoData>& Groups() { return m_groups; }

private:
    const CCompoData* GroupOf(int32_t layer, const CCompoLyrInfo** member) const;
    std::vector<CCompoData> m_groups;
};
