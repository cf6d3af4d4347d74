// The clean-up commands: Tools > Convert > Consolidate Vectored Items (2265), Edit > Snap pads
// (1386) and Tools > Convert > Fill Closed Polylines (2266).
#pragma once

constexpr int kCmdConsolidateVectoredItems = 2265;
constexpr int kCmdSnapPads = 1386;
constexpr int kCmdFillClosedPolylines = 2266;

// Each false when no design is open or its dialog was cancelled.
bool ConsolidateVectoredItemsCommand();
bool SnapPadsCommand();
bool FillClosedPolylinesCommand();
void RegisterCleanupCommands();
