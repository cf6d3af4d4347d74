// Add > Arc 3 Pt (1240) and Add > Arc Ctr (1250) on a Gerber layer: a start, an end and a third
// point on the arc (key 9 at the third point gives a quarter circle bulging towards the cursor),
// or a centre, a start and a direction for the end. Each arc goes in with the current D-code and
// the command waits for the next.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAddArc3Pt = 1240;
constexpr int kCmdAddArcCtr = 1250;

// On an NC layer the mill path chain in arc mode. False when the D-code cannot draw (the warning
// was shown).
bool StartAddArc(int command);
int AddArc3PtViewInput(const tagVIEWEVENT& event);
int AddArcCtrViewInput(const tagVIEWEVENT& event);
void EndAddArc(std::intptr_t argument);

void RegisterAddArcCommands();
