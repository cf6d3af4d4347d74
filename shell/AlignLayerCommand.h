// Edit > Align Layer (1385): pick a base item, then an item on the layer to move; the layer
// moves so that the item's point lands on the base's. Further layers may be aligned to the same
// base; the active layer and D-code come back when the command ends.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAlignLayer = 1385;

int StartAlignLayer(std::intptr_t restart);
int AlignLayerViewInput(const tagVIEWEVENT& event);
void EndAlignLayer(std::intptr_t argument);

void RegisterAlignLayerCommand();
