// Assembly > Export FATF (command 3180): the checks of the design, the options dialog, the
// questions, then the export to a temporary file renamed over the target.
#pragma once

#include <optional>

struct tagFATFOPTIONS;

void RegisterFatfExportCommand();
// The whole command; false when it ended without a file. With options given the dialog is not
// shown (a scripted run), every question is still asked before anything is written.
bool AssemblyExportFatf(const tagFATFOPTIONS* options = nullptr);
