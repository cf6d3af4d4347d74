// Tools > NC > Create Mill Paths from Tabs (2366): the layer dialog, the cuts over every tab gap
// of the source layer's mill paths onto the destination, and the count reported.
#pragma once

constexpr int kCmdMillPathsFromTabs = 2366;

// The number of cuts made, -1 when cancelled or the layers were refused.
int MillPathsFromTabsCommand();
void RegisterMillPathsFromTabsCommand();
