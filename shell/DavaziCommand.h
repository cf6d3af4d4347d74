// Tools > Davazi... (2600): the "Davazi" dialog, then a run over the eligible layers or, in
// window mode, over the window the user picks; the run's status goes to the macro.
#pragma once

#include "core/TRct.h"

constexpr int kCmdDavazi = 2600;

// The dialog and what follows it; false when no design is open, the netlist is missing or the
// dialog was cancelled.
bool DavaziCommand();
// One run with the design's settings (window null: the whole layers).
void RunDavaziCommand(const TRct<int>* window);
// The window pick; 1 when it started.
int BeginDavaziWindowPick();
void RegisterDavaziCommand();
