// Add > Circle (1270) and NC Circle's drilled and milled commands (1291, 1312-1315): a centre and
// a point on the circle give a circle on the active layer. On an NC layer the NC Circle dialog
// chooses drilled or milled unless a starter fixed the choice (Shift shows it anyway); while a
// macro runs the circle is drilled.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAddCircle = 1270;
constexpr int kCmdAddDrillCircle = 1291;
constexpr int kCmdAddMillCircleCCWInside = 1312;
constexpr int kCmdAddMillCircleCCWOutside = 1313;
constexpr int kCmdAddMillCircleCWInside = 1314;
constexpr int kCmdAddMillCircleCWOutside = 1315;

// The starters; false when the D-code or tool refuses (the warning was shown).
bool StartAddCircle();
bool StartAddDrillCircle();
bool StartAddMillCircleCCWInside();
bool StartAddMillCircleCCWOutside();
bool StartAddMillCircleCWInside();
bool StartAddMillCircleCWOutside();
int AddCircleViewInput(const tagVIEWEVENT& event);
void EndAddCircle(std::intptr_t argument);
// Whether a starter fixed the NC circle options (until the command ends).
bool NCCircleOptionsFixed();

void RegisterAddCircleCommands();
