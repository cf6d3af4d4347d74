// NC edit commands that pick items by item, window, select group (and, for the compensation
// side, selected layers): Change Mill Compensation (1381), Convert Mill to Drill (2295), Convert
// Drill to Mill (2297), Explode NC (1648), Combine Paths (1649, window and group only) and
// Reverse Mill (2490); and the dialog-led layer
// commands NC to Gerber (2270), Drill Mask (2532) and Drill Separate (2531).
#pragma once

#include <cstdint>

class CNCMillCompDlg;

constexpr int kCmdEditNcCompensation = 1381;
constexpr int kCmdEditNcExplode = 1648;
constexpr int kCmdEditNcCombine = 1649;

// The side the compensation command sets now (0 None, 1 Left, 2 Right).
int& CurrentMillCompensation();
// The macro keyword's DIRECTION: L/l Left, R/r Right, anything else (no text too) None.
void SetMillCompensationSide(const char* text);

int StartMillCompensationMode(std::intptr_t restart);
int StartConvertToDrillMode(std::intptr_t restart);
int StartConvertToMillMode(std::intptr_t restart);
int StartExplodeMode(std::intptr_t restart);
int StartReverseMillMode(std::intptr_t restart);
int StartCombineMode(std::intptr_t restart);

// The status-bar button of the convert, explode and combine commands: with it the items change
// without their confirmation and highlight, for the rest of the session.
bool& NcEditPromptsOff();

void RegisterNcEditCommands();
