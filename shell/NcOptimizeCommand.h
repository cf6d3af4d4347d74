// Tools > NC > Optimize... (2340): the "Optimize NC Layer" dialog, then the optimisation of the
// chosen layer or of every shown NC layer between two timed log lines.
#pragma once

// False when the dialog was cancelled (or no window shows it).
bool OptimizeNCCommand();
void RegisterOptimizeNCCommand();
