#pragma once
// File > Import > PADS ASCII, GenCAD and ODB++(X) and their netlist commands, and the document's
// side of an import (the open of the temporary design and the design's free name).
class IImportedDesignHost;

// The host the composition root installs.
IImportedDesignHost& ProgramImportedDesignHost();
// Commands 1849, 1850, 1865, 1867 and 1869 with the dispatcher.
void RegisterCadImportCommands();
