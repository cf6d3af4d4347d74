// Tools > Pad Removal (isolated 2570, stacked 2580), Analysis > Find Stacked Pads (2581) and
// Convert > Pad Undersize/Round Corners (1435): the dialog, then the run over the whole design
// or a window picked with two points.
#pragma once

#include "core/TRct.h"

constexpr int kCmdIsolatedPadRemoval = 2570;
constexpr int kCmdStackedPadRemoval = 2580;
constexpr int kCmdFindStackedPads = 2581;
constexpr int kCmdDcodeUndersize = 1435;

// False when no design is open or the dialog was cancelled.
bool IsolatedPadRemovalCommand();
bool StackedPadCommand(bool find);
bool PadUndersizeCommand();
void RegisterPadToolsCommands();
