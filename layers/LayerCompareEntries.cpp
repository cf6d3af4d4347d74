/*
 * Keeps the layer-compare list in step with the settings. Saving writes a count and then four
 * numbered values for each entry, in list order. Loading checks that count first, then rebuilds
 * the list through the sorted insert, so the order in memory follows the source layers and not the
 * numbering of the keys.
 */
#include "layers/LayerCompareEntries.h"

#include <algorithm>
#include <string>

#include "appsvc/Options.h"

namespace {

constexpr const char* kCompareSection = "Layer Compare";

std::string CompareKey(const char* name, int i)
{
    // Keys are numbered from 1, so the first entry's source is stored under "Source Layer1".
    return std::string(name) + std::to_string(i);
}

}  // namespace

void AddLayerComparisonEntry(CLayerComparisonEntries& entries, const CLayerComparisonEntry& entry, bool sorted)
{
    if (!sorted) {
        entries.push_back(entry);
        return;
    }
    auto at = std::find_if(entries.begin(), entries.end(), [&](const CLayerComparisonEntry& e) {
        // With >=, a new entry goes in front of those with an equal source layer: adding source 3
        // to 1, 3, 5 puts it at index 1.
        return e.sourceLayer >= entry.sourceLayer;
    });
    entries.insert(at, entry);
}

void RemoveLayerComparisonEntry(CLayerComparisonEntries& entries, int index)
{
    if (index >= 0 && index < static_cast<int>(entries.size()))
        entries.erase(entries.begin() + index);
}

void LoadLayerComparisonEntries(CLayerComparisonEntries& entries)
{
    entries.clear();
    // A missing count reads as -1, which leaves the list empty.
    const int count = ProfileGetInt(kCompareSection, "Entries", -1);
    if (count < 0 || count > kMaxLayerComparisonEntries)
        return;
    for (int i = 1; i <= count; ++i) {
        CLayerComparisonEntry e;
        e.sourceLayer = ProfileGetInt(kCompareSection, CompareKey("Source Layer", i), -1);
        e.comparisonLayer = ProfileGetInt(kCompareSection, CompareKey("Comparison Layer", i), -1);
        e.tolerance = ProfileGetInt(kCompareSection, CompareKey("Tolerance", i), -1);
        e.maximumErrors = ProfileGetInt(kCompareSection, CompareKey("Maximum Errors", i), -1);
        AddLayerComparisonEntry(entries, e, true);
    }
}

bool SaveLayerComparisonEntries(const CLayerComparisonEntries& entries)
{
    bool ok = ProfilePutInt(kCompareSection, "Entries", static_cast<int>(entries.size()));
    int i = 1;
    for (const CLayerComparisonEntry& e : entries) {
        // The write stands before "&& ok", so the remaining values are still written after one has
        // failed.
        ok = ProfilePutInt(kCompareSection, CompareKey("Source Layer", i), e.sourceLayer) && ok;
        ok = ProfilePutInt(kCompareSection, CompareKey("Comparison Layer", i), e.comparisonLayer) && ok;
        ok = ProfilePutInt(kCompareSection, CompareKey("Tolerance", i), e.tolerance) && ok;
        ok = ProfilePutInt(kCompareSection, CompareKey("Maximum Errors", i), e.maximumErrors) && ok;
        ++i;
    }
    return ok;
}
