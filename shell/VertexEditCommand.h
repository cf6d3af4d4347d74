// Edit > Polyline > Vertices (1656): items chosen by a pick or a window, then vertices selected
// by clicks and windows (Shift adds ranges, Ctrl toggles) and changed with C, D, M, F and H.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

int StartVertexEdit(std::intptr_t restarted);
int VertexEditViewInput(const tagVIEWEVENT& event);
void EndVertexEdit(std::intptr_t argument);
void VertexEditCommand();

void RegisterVertexEditCommand();
