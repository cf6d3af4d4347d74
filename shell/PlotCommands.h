// The plot and machine-format commands of the shell that need no dialog window of their own:
// File > Export > IPC-D-350 (1730), its file chosen in the Save dialog.
#pragma once

void RegisterPlotCommands();
// The file name offered: the design's name with the first IPC-D-350 extension.
#include <string>
std::string ProposedIpcD350Name(const std::string& designPath, const std::string& extension);
