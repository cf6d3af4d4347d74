// The step area commands of the Stencils menu: Generate Part Steps (3157) and Define Step Area
// (2252): opened from the view's item menu on a polygon it is that polygon's thickness pop-up,
// else the settings dialog and then windows that choose the data, End building the area.
#pragma once

#include <cstdint>

constexpr int kCmdGeneratePartSteps = 3157;
constexpr int kCmdSetStepArea = 2252;
// Writes the stepped stencil's Gerber files after the export dialog.
constexpr int kCmdStepStencilExport = 2254;
// The key (released) that ends the choice and builds the area.
constexpr int kKeyStepAreaComplete = 35;  // End

// The item the next 2252 works on (layer and store index); the view's item menu sets it.
void SetStepAreaMenuItem(int layer, int64_t index);
void RegisterStencilStepCommands();
