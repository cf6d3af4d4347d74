// Duplicate items: an item that lies exactly on top of an equal item of the same layer (item
// flags play no part) is a duplicate. Of n equal items the first in sort order stays and the other
// n - 1 are listed, each as a fixable "Duplicate Items" error whose fix deletes it.
#pragma once

#include <memory>
#include <vector>

class CAnalysisErrorList;
class CLayerTable;

constexpr int kDuplicatesNavigatorLimit = 10000;

// The error list "Duplicate Items" of the listed layers (in list order), stamped with its start
// time; an invalid layer number is an internal error and is passed over.
std::unique_ptr<CAnalysisErrorList> CollectDuplicateItems(CLayerTable& table, const std::vector<int>& layers);
// Deletes every listed error's item in one undo frame "Remove Duplicates", with the prompt
// "Removing %d duplicate items..." while it runs. A missing item is an internal error.
void RemoveDuplicates(CAnalysisErrorList& list);
// The command after its dialog: logs, searches, and either hands the list to the analysis
// results and the navigator (below 10,000 errors) or offers to remove them at once (at once in a
// macro). Returns the number of duplicates found.
int FindDuplicates(CLayerTable& table, const std::vector<int>& layers);
