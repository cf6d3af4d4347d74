// The netlist steps after an import, as far as the netlist subsystem has them.
#include "netlist/NetFollowUps.h"

#include "netlist/external/ImportedNets.h"
#include "netlist/extract/NetlistGeneration.h"

bool ConvertNetsToExternal(CLayerTable* table, int flags)
{
    (void)flags;
    return ConvertInternalNetsToExternal(table);
}

bool GenerateNetlist(int commandNumber) { return RunNetlistGeneration(commandNumber); }
