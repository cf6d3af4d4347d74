// The netlist commands that exist so far, registered with the dispatcher.
#pragma once

void RegisterNetlistCommands();
