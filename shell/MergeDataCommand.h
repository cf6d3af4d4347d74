// Tools > Panelize > Merge Data (2597): the mode asked for (a macro gives it), then the items of the
// select filter's pick, window, layers or group get the merge-data flag added, removed or
// inverted, each step one undo frame. The command stays until it is ended.
#pragma once

#include <cstdint>

constexpr int kCmdToolsPanelizeMergeData = 2597;

// The menu's entry and the macro's: the mode, the select filter, then the first selection step.
void StartPanelizeMergeData();
// The restart of every step: the step of the filter's selection mode.
int MergeDataRestart(std::intptr_t restart);

void RegisterMergeDataCommand();
