// Documentation > Drawing > Dimensioning: Add Line (1010), Delete Line (1020) and Modify Line
// (1040) of the construction lines, each a flash of its dashes on a "Drawing" layer.
#pragma once

constexpr int kCmdAddConstructionLine = 1010;
constexpr int kCmdDeleteConstructionLine = 1020;
constexpr int kCmdModifyConstructionLine = 1040;

// Each 1 when the command started (points are then taken until it is cancelled).
int StartAddConstructionLine();
int StartDeleteConstructionLine();
int StartModifyConstructionLine();

void RegisterConstructionLineCommands();
