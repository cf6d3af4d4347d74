// Placeholders of the sections written elsewhere: each writes nothing yet.
#include "io/export/ipc2581/Ipc2581Sections.h"

void CheckDrillLayerSets(CIpc2581Context&) {}
void WriteBomSection(CIpc2581Context&) {}
void WritePadStackDefs(CIpc2581Context&) {}
void WriteAssembly(CIpc2581Context&) {}
void WritePhyNetGroup(CIpc2581Context&) {}
void WriteLayerFeatures(CIpc2581Context&, CLayer*) {}
