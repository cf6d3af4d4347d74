// Tools > Solder Mask > Generate... (2601) and Optimize... (2602): the netlist check, the dialog
// over a copy of the solder mask settings, then each ticked side generated or checked, its
// findings handed to the navigator.
#pragma once

constexpr int kCmdSolderMaskGenerate = 2601;
constexpr int kCmdSolderMaskOptimize = 2602;

// Nonzero when the dialog was confirmed and the sides ran.
int SolderMaskGenerateCommand();
int SolderMaskOptimizeCommand();
void RegisterSolderMaskCommands();
