// The one-point add commands: Add Flash (1310; a drill hit on an NC layer) and Add Drill (1290),
// Tools > Panelize > Add Fiducial (2592) and Add Tooling Hole... (2594). Each takes a point per
// item and stays for the next until cancelled.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdAddFlash = 1310;
constexpr int kCmdAddDrill = 1290;
constexpr int kCmdAddFiducial = 2592;
constexpr int kCmdAddToolingHole = 2594;

// False when tool 0 stops it on an NC layer (the warning was shown).
bool StartAddFlash();
int AddFlashViewInput(const tagVIEWEVENT& event);
void EndAddFlash(std::intptr_t argument);
// The next item ends the flash command (a macro's "INTERACTIVEONCE"); a drag from the navigator
// places its item on the button's release.
void SetAddFlashOneShot(bool on);
void SetAddFlashDrop(bool on);

bool StartAddFiducial();
int AddFiducialViewInput(const tagVIEWEVENT& event);
void EndAddFiducial(std::intptr_t argument);

// The dialog on an NC active layer (else, unless a macro runs, the note "Active layer is not
// \"NC\" type."), then the placement; false when nothing started.
bool ShowAddToolingHoleDialog();
bool StartAddToolingHoles();
int AddToolingHoleViewInput(const tagVIEWEVENT& event);
void EndAddToolingHole(std::intptr_t argument);

void RegisterAddPointCommands();
