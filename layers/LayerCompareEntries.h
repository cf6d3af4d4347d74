// The layer-compare list: pairs of layers, each with a tolerance and an error limit, kept between
// runs in the settings section "Layer Compare".
#pragma once

#include <cstdint>
#include <vector>

// Four signed 32-bit values in this order; -1 stands for a value the settings did not hold.
struct CLayerComparisonEntry {
    int32_t sourceLayer = -1;
    int32_t comparisonLayer = -1;
    int32_t tolerance = -1;
    int32_t maximumErrors = -1;
    bool operator==(const CLayerComparisonEntry&) const = default;
};
static_assert(sizeof(CLayerComparisonEntry) == 16);

using CLayerComparisonEntries = std::vector<CLayerComparisonEntry>;

// "Entries" above this (the layer limit) or below 0 loads nothing.
inline constexpr int kMaxLayerComparisonEntries = 999;

// Appends, or with `sorted` inserts before the first entry whose source layer is >= the new one's.
void AddLayerComparisonEntry(CLayerComparisonEntries& entries, const CLayerComparisonEntry& entry, bool sorted);
// An index outside the list is ignored.
void RemoveLayerComparisonEntry(CLayerComparisonEntries& entries, int index);
// Empties the list and reads it back from the settings, each entry added sorted.
void LoadLayerComparisonEntries(CLayerComparisonEntries& entries);
// False when a value could not be written.
bool SaveLayerComparisonEntries(const CLayerComparisonEntries& entries);
