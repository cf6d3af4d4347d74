// Analysis > Copper Area... (2110): the "Copper Area" dialog, then a run over the listed layers
// or, in window mode, over each window the user picks, its report shown in the report window.
#pragma once

#include "core/TRct.h"

constexpr int kCmdCopperArea = 2110;

// The dialog and what follows it; false when no design is open or the dialog was cancelled.
bool CopperAreaCommand();
// One run, its failure boxed and its report shown (window null: each layer's extents).
void RunCopperAreaCommand(int layer, const TRct<int>* window);
// The window pick; 1 when it started.
int BeginCopperAreaWindowPick();
void RegisterCopperAreaCommand();
