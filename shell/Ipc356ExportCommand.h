// File > Export > IPC-D-356 (commands 1740, 1745) and Tools > Test Points > Flying Probe >
// IPC-D-356A (2665): the netlist check, the options dialog and the export's steps around the
// exporter (name checks, recording, mid points, messages).
#pragma once

struct tagNETLIST_SETTINGS;

// Runs an export with a settings record; command 2665 records under EXPORTIPCD356TESTPOINTS,
// any other under EXPORTIPCD356A. True when the file was written.
bool ExportIPC356(tagNETLIST_SETTINGS& settings, int command);
// The command entry of both menus; true when a file was written.
bool OnExportIPC356(int command);

void RegisterIpc356ExportCommands();
