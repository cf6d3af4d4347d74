// The step area commands of the Stencils menu: Generate Part Steps (3157) and the view item
// menu's Set Step Area (2252: the thickness pop-up of the polygon the menu was opened on).
#pragma once

#include <cstdint>

constexpr int kCmdGeneratePartSteps = 3157;
constexpr int kCmdSetStepArea = 2252;

// The item the next 2252 works on (layer and store index); the view's item menu sets it.
void SetStepAreaMenuItem(int layer, int64_t index);
void RegisterStencilStepCommands();
