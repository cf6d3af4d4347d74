#pragma once
// Padstack definitions, holes and slots, and the check of the drill layer sets that comes before
// any file is made.
#include <functional>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "io/ipc2581/write/Ipc2581Sections.h"

class CDbItem;

// WritePadStackDefs (Ipc2581Sections.h): one empty PadStackDef per padstack name the footprints'
// pins use, in order of first use.

void WriteHole(CIpc2581Context& context, const std::string& name, const TPt<int>& centre, int diameter, bool plated,
               bool via);
void WriteSlot(CIpc2581Context& context, const std::string& name, const TPt<int>& start, const TPt<int>& end, int width,
               bool plated);
// Non-plated holes named in sequence.
void WriteHoles(CIpc2581Context& context, const std::vector<TPt<int>>& points, int diameter);
// The Hole of a drill without a tool shape: the tool's finished size (when given) and tolerances.
void WriteDrillHole(CIpc2581Context& context, const CDbItem& drill);

// Throws COffspringExportException when two drill layer sets drill with one layer or a set has no
// member layer; logs a set whose members skip an exported layer. The test of an exported layer
// is IsLayerExported for CheckDrillLayerSets (cx); every layer when none is given.
void CheckDrillLayerSets(const CLayerTable& design, const std::function<bool(const CLayer&)>& isExported);
