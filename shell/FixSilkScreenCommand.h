// Tools > Fix SilkScreen (2380): the "Fixup SilkScreen" dialog, then the repair over the whole
// layers or a window picked with two points ("Fix SS").
#pragma once

#include "core/TRct.h"

constexpr int kCmdFixSilkScreen = 2380;

// False when no design is open or the dialog was cancelled.
bool FixSilkScreenCommand();
// The repair with the design's settings, then a redraw; true when it ran.
bool RunFixSilkScreen(const TRct<int>* window);
void RegisterFixSilkScreenCommand();
