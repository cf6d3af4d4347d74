// Tools > NC > Create Mill Path From (2400): the settings dialog, then the picks in the drawing
// window (the outline, optionally the side to offset, the start point) and one mill path built
// from them on the destination NC layer per round.
#pragma once

#include <cstdint>

#include "core/TPt.h"

struct tagVIEWEVENT;

constexpr int kCmdCreateMillPathFrom = 2400;
constexpr int kMacroKeywordCreateMillPath = 0xB07A;
constexpr int kKeyEnd = 35;

// The command: the dialog (the stored settings without a window or in a macro), then the picks.
void CreateMillPathFrom();
void StartCreateMillPath();
// The drawing window's handler while picking, and its point step.
int CreateMillPickInput(const tagVIEWEVENT& event);
void CreateMillPickPoint(const TPt<int>& p);
void EndCreateMillPath(std::intptr_t argument);
// 0 waiting for an item, 1 for the side point, 2 for the start point.
int CreateMillPickStep();
// The items picked in this round.
int CreateMillPickedCount();

void RegisterCreateMillPathCommand();
