// File > Import > BARCO DPF (1770) and the macro keywords IMPORTDPF / MERGEDPF. Main thread only.
#pragma once

#include <string>

class CLayerTable;

// One or more DPF files: the first onto the current layer when it is empty, every other onto a
// free layer; the whole read of each file is one undo step "Import DPF".
void ImportDpfFiles(CLayerTable& design);

// The file onto the 1-based layer (the active one for 0); without a file the command asks for
// files. False when nothing was read.
bool ImportDpfFromMacro(CLayerTable& design, const std::string& path, int layer);

// Registers 1770.
void RegisterDpfImportCommands();
