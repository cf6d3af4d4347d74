#pragma once
// The Bom element of a step: from the design's bill of materials, else from its parts and
// footprints, else, for a panel, from its stepped boards.
#include "io/export/ipc2581/SectionContext.h"

class CDevice;
class CFootPrint;

// Characteristics are written in modes FULL, USERDEF and DESIGN, and ASSEMBLY or TEST at level 3.
bool Ipc2581WritesCharacteristics(const CIpc2581Context& context);

// The Bom of the context's step; nothing when BOM_AVL is off or the step has neither a bill of
// materials nor parts.
void WriteStepBom(CIpc2581Context& context);

// The pieces, for the tests.
void WriteModelBom(CIpc2581Context& context, pxdb::CBom& bom);
void WriteDeviceBomItem(CIpc2581Context& context, const CFootPrint& footprint, const CDevice& device);
void WritePanelBomItems(CIpc2581Context& context);
// "Pradelix", or the design's "OriginalSoftware" cut before "_0123456789,.;:()/" and upper-cased.
std::string CharacteristicSource(const CLayerTable& design);
