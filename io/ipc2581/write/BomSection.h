#pragma once
// The Bom element of a step: from the design's bill of materials, else from its parts and
// footprints, else, for a panel, from its stepped boards.
#include <string>

#include "io/ipc2581/write/Ipc2581Context.h"

class CDevice;
class CFootPrint;
namespace pxdb {
class CBom;
}

// Characteristics are written in modes FULL, USERDEF and DESIGN, and ASSEMBLY or TEST at level 3.
bool Ipc2581WritesCharacteristics(const CIpc2581Context& context);

// The Bom of the selected step; nothing when BOM_AVL is off or the step has neither a bill of
// materials nor parts. (WriteBomSection selects each step in turn and calls it.)
void WriteStepBom(CIpc2581Context& context);

// The pieces, for the tests.
void WriteModelBom(CIpc2581Context& context, pxdb::CBom& bom);
void WriteDeviceBomItem(CIpc2581Context& context, const CFootPrint& footprint, const CDevice& device);
void WritePanelBomItems(CIpc2581Context& context);
// The function mode and level are those given.
bool IsModeLevel(const CIpc2581Context& context, int mode, int level);
// The text of a design property of that name (the design's own list, else for the current design
// the session's); false when there is none.
bool FindDesignPropertyText(const CLayerTable& design, const char* name, std::string& out);
// "Pradelix", or the design's "OriginalSoftware" cut before "_0123456789,.;:()/" and upper-cased.
std::string CharacteristicSource(const CLayerTable& design);
