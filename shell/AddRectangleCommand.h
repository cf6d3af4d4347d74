// Add > Rectangle (command 1330): two corners give a rectangle on the active layer, a closed
// polyline of the current D-code on a Gerber layer, a rectangular mill path of the current tool
// on an NC layer; with a corner radius set (by the rounded-rectangle macro keyword) its corners
// are rounded. The command stays for the next rectangle until cancelled.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAddRectangle = 1330;

// False when the layer's D-code or tool refuses it (the warning was shown) or there is no layer.
bool StartAddRectangle();
int AddRectangleViewInput(const tagVIEWEVENT& event);
void EndAddRectangle(std::intptr_t argument);

void RegisterAddRectangleCommand();
