// Analysis > Paste On Drill... (2257), Paste to Mask... (2256) and Paste to Paste... (2258): the
// check's dialog over its settings, then the run; the result goes to the log and an information
// box (none in a macro), an error list with errors to the navigator.
#pragma once

constexpr int kCmdPasteToMask = 2256;
constexpr int kCmdPasteOnDrill = 2257;
constexpr int kCmdPasteToPaste = 2258;

// Nonzero when the dialog was confirmed and the check ran.
int PasteOnDrillCommand();
int PasteToMaskCommand();
int PasteToPasteCommand();
void RegisterPasteCheckCommands();
