// File > Export > IPC-2581 (command 1677): the file, the options dialog, then the export.
#pragma once

#include <string>

void RegisterIpc2581ExportCommand();
// False when a dialog was cancelled or the file was not written.
bool FileExportIpc2581();
// The file name the save dialog proposes: the design's "Export_Filename" property, else "".
std::string ProposedIpc2581Name();
