// Add > Draw (1280), Add > Polyline (1285) and Add V-Cut: a chain of points, each step a draw (a
// V-cut draw on a V-Score layer) or one more edge of the polyline under construction. U takes the
// last polyline step back; Escape drops the chain, a second Escape ends the command.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAddDraw = 1280;
constexpr int kCmdAddPolyline = 1285;

enum ChainKind : int { kChainDraw = 0, kChainVCut = 4, kChainPolyline = 5 };

// False when the D-code cannot draw (the warning was shown) or the layer is NC (mill paths are
// not made by this chain).
bool StartAddDraw();
bool StartAddPolyline();
bool StartChain(int kind);
int AddChainViewInput(const tagVIEWEVENT& event);
void EndAddChain(std::intptr_t argument);
// The polyline under construction: its store index on the active layer, -1 none.
std::int64_t ChainPolylineIndex();

void RegisterAddChainCommands();
