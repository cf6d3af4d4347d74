#pragma once
// The netlist steps an import may run after it opened its design: the imported nets as external
// nets, a netlist generated from the artwork, and the netlist compare.
class CLayerTable;

// The nets of the design (or of a side design read for its nets) as external nets of the current
// design; true when done.
bool ConvertNetsToExternal(CLayerTable* table, int flags);
// The netlist generation from artwork, for the command of that number; true when done.
bool GenerateNetlist(int commandNumber);
// What a compare's follow-ups did: each assignment the settings ask for is only applied when the
// user lets it (it cannot be undone).
struct tagNLCAPPLIED {
    bool netNames = false;
    bool userData = false;
};
// The netlist compare with the settings as they stand; true when it ran. The assignments made are
// told when asked for.
bool RunNetlistCompare(tagNLCAPPLIED* applied = nullptr);
