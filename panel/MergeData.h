// Merge data: items of a repeated layer that the view and the writers put out once, in the first
// image only (the flag 0x100 of an item). The modes add, remove or invert it.
#pragma once

#include <cstdint>
#include <vector>

class CDbItem;

constexpr std::uint32_t kMergeDataItemFlag = 0x100;

// The mode of the merge-data command's run: 1 add, 2 remove (also 0), 3 invert; any other number
// changes no item.
int& MergeDataMode();
// The mode that a text reads as: its leading number, 0 when it has none.
int ParseMergeDataMode(const char* text);

// The mode applied to each item (a copy with the new flags replaces it) as one undo frame under
// the label, recorded also when no flag changes.
void ApplyMergeData(const std::vector<CDbItem*>& items, int mode, const char* label);
