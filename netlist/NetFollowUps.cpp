// The netlist steps after an import, as far as the netlist subsystem has them.
#include "netlist/NetFollowUps.h"

#include "appsvc/LogList.h"
#include "netlist/external/ImportedNets.h"

bool ConvertNetsToExternal(CLayerTable* table, int flags)
{
    (void)flags;
    return ConvertInternalNetsToExternal(table);
}

bool GenerateNetlist(int commandNumber)
{
    (void)commandNumber;
    AddLogLine("Netlist generation from artwork is not available.", LOG_WARNING);
    return false;
}

bool RunNetlistCompare()
{
    AddLogLine("Netlist compare is not available.", LOG_WARNING);
    return false;
}
