#pragma once
// File > Export > GenCAD (command 1678): the netlist check, the file dialog in the "Export
// GenCAD" folder and one export of the current design.

// The command; true when a file was written.
bool OnExportGenCAD();

void RegisterGenCADExportCommands();
