#pragma once
// File > Import > PADS ASCII, GenCAD and ODB++(X) and their netlist commands, and the document's
// side of an import (the open of the temporary design and the design's free name).
#include <string_view>

class CLayerTable;
class IImportedDesignHost;
class IImportView;
struct FileProbe;

// The host the composition root installs.
IImportedDesignHost& ProgramImportedDesignHost();
// The drawing view's side of an IPC-2581 import: the zoom to the chosen layers and the layer bar.
IImportView& ProgramImportView();
// Commands 1847, 1848, 1849, 1850, 1856, 1863-1867 and 1869 with the dispatcher.
void RegisterCadImportCommands();
