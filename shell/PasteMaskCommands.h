// Tools > Paste Mask > Generate... (2598) and Optimize... (2599): the paste mask dialog, then the
// run on the current design.
#pragma once

constexpr int kCmdPasteMaskGenerate = 2598;
constexpr int kCmdPasteMaskOptimize = 2599;

// 1 after a run (an exception in it is reported by the run), 0 when the dialog was cancelled or
// no design is open.
int PasteMaskGenerateCommand();
int PasteMaskOptimizeCommand();
void RegisterPasteMaskCommands();
