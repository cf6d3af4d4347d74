// Documentation > Drawing > Dimensioning: Add Dimension (1015), Delete Dimension (1030), Modify
// Dimension (1050) and Properties (1060), and the dimension model's ports.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAddDimension = 1015;
constexpr int kCmdDeleteDimension = 1030;
constexpr int kCmdModifyDimension = 1050;
constexpr int kCmdDimensionProperties = 1060;

// The dimension model as items, layers and the design file see it, its undo kinds, and the
// commands.
void InstallDimensionPorts();
