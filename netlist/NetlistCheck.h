// The netlist check that commands run before they use the netlist, and the netlist generation it
// can start.
#pragma once

class CLayerTable;

// True when the design's netlist is present and every layer carries its stamp (copper layers,
// and the NC and insulator layers its drill data uses; other layers none). Else, with answer -1,
// asks (or, generation not allowed, tells) the user; answer 1 or Yes starts generation with the
// command's number when allowed. quietWhenMissing: no netlist answers false at once.
bool EnsureNetlist(CLayerTable& table, int command, bool allowGenerate, int answer, bool quietWhenMissing);
// The same on the current design; false without one.
bool EnsureNetlist(int command, bool allowGenerate, int answer, bool quietWhenMissing);

// Netlist generation (command 2540 and the commands that ask for it); the result of the run.
bool ToolsNetlistGenerate(int command);
bool ToolsNetlistGenerate(CLayerTable& table, int command);
