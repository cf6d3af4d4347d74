// Documentation > Redline: Add Arrow (1140), Add Balloon Text (1150), Add Line (1160), Delete
// (1180), Properties (1190), Sketch (1200) and View Redlining (500), on the shadow layer of the
// active layer while the redline mode is on. Add Text (1170) is the text command's.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TPt.h"
#include "shell/CommandState.h"

class CRedlineBalloonTextDlg;

constexpr int kCmdViewRedlining = 500;
constexpr int kCmdRedlineArrow = 1140;
constexpr int kCmdRedlineBalloon = 1150;
constexpr int kCmdRedlineLine = 1160;
constexpr int kCmdRedlineDelete = 1180;
constexpr int kCmdRedlineProperties = 1190;
constexpr int kCmdRedlineSketch = 1200;

// Shows or hides redlining; a new state (or force) redraws.
void SetRedlineDisplay(bool show, bool force);
bool RedlineDisplayed();

int AddRedlineArrowCommand();
int AddRedlineLineCommand();
int RedlineSketchCommand();
// The two-point handler of the arrow, the line and the balloon; the sketch's own.
int RedlineTwoPointHandler(const tagVIEWEVENT& event);
int RedlineSketchHandler(const tagVIEWEVENT& event);
void EndRedlineCommand(std::intptr_t argument);

// The balloon: from the menu (0) the dialog opens first; its Apply (1) starts again.
int AddRedlineBalloonCommand(std::intptr_t apply);
void EndRedlineBalloon(std::intptr_t keepDialog);
bool ApplyRedlineBalloonDialog();
void CloseRedlineBalloonDialog();
CRedlineBalloonTextDlg* RedlineBalloonDialog();

int DeleteRedliningCommand(std::intptr_t restart);

void RegisterRedlineCommands();
