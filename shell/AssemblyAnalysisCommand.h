// Assembly > Analysis > Device Spacing...: the set-up dialog, then the run into the error list
// "Assembly Analysis".
#pragma once

// True when the dialog ended with Run and the analysis ran.
bool AssemblyAnalysisCommand();
void RegisterAssemblyAnalysisCommand();
