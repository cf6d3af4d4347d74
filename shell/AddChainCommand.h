// The point chain: Add Draw (1280), Add Polyline (1285), Add Mill Path (1311), Add Rout (1340),
// Add Slot (1350) and Add V-Cut. Each step is a draw, a slot, a rout, a V-cut (on a V-Score
// layer), or one more element of the polyline or mill path under construction; A turns steps into
// arcs (three points, or 9 for a quarter circle), T makes them tangent to the chain's end. U takes
// the last polyline or mill path step back; Escape drops the chain, a second Escape ends the
// command.
#pragma once

#include <cstdint>

#include "commands/add/ChainSteps.h"
#include "shell/CommandState.h"

constexpr int kCmdAddDraw = 1280;
constexpr int kCmdAddPolyline = 1285;
constexpr int kCmdAddMillPath = 1311;
constexpr int kCmdAddRout = 1340;
constexpr int kCmdAddSlot = 1350;

// Add Draw: on an NC layer the mill path chain, on a V-Score layer V-cuts. False when the D-code
// cannot draw (the warning was shown).
bool StartAddDraw();
// Add Polyline: on an NC layer the mill path chain.
bool StartAddPolyline();
// The NC kinds: on a layer that is not NC a note and the chain of draws.
bool StartAddMillPath();
bool StartAddRout();
bool StartAddSlot();
// V-cuts on a V-Score layer; elsewhere a note and the chain of draws.
bool StartAddVCut();
// The mill path chain on an NC layer, with a note unless a macro runs.
bool SwitchToMillPath();
// Add Arc on an NC layer: the mill path chain in arc mode.
bool StartAddArcChain();
// The chain of that kind on the active layer; false when the layer does not take the kind.
bool StartChain(int kind);
int AddChainViewInput(const tagVIEWEVENT& event);
void EndAddChain(std::intptr_t argument);
// The polyline and mill path under construction: store indexes on the active layer, -1 none.
std::int64_t ChainPolylineIndex();
std::int64_t ChainMillPathIndex();
// The kind of the running chain, -1 when no chain runs.
int ChainKindOf();

void RegisterAddChainCommands();
