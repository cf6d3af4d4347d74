// The netlist commands that exist so far, registered with the dispatcher.
#pragma once

#include <string>

class CLayerTable;

void RegisterNetlistCommands();

// Records the NETLIST block with the netlist settings and GO with the run: 0 generation, 1 save.
void RecordNetlistKeyword(int run);

// IMPORTIPCD356 and MERGEIPCD356: the file read as the design's external nets without the closing
// messages (no file: the command's dialog); false when no design could be had.
bool ImportIpc356FromMacro(CLayerTable& design, const std::string& path, bool merge = false);

// Whether a macro's netlist import in this run imported nothing (no file, the file unreadable,
// the layer question answered No, or no net in it; the log says which); a batch run then ends
// with kExitImportFailed.
bool AnyNetlistImportFailed();
