// Tools > Create Border (2596): the "Create Border" dialog through the window, then the border
// from the proposed outline, from the layer's data, or from an outline the user picks. The pick
// is an interactive command; a macro's GO point reaches it as a left click. Main thread only.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

class CLayerTable;

constexpr int kCmdToolsCreateBorder = 2596;
// Misses in a row before the pick shows its hint.
constexpr int kCreateBorderMissesBeforeHint = 3;

// The command: the dialog (Cancel without a window) and, after its OK, the path it chose.
void RunToolsCreateBorder(CLayerTable& design);
// The pick of an existing outline with the Create Border parameters; false (a macro error stop
// in a macro run) while the source layer or the D-code is not set.
bool StartSelectOutline();
int SelectOutlineViewInput(const tagVIEWEVENT& event);
void EndSelectOutline(std::intptr_t argument);

// Registers 2596.
void RegisterCreateBorderCommand();
