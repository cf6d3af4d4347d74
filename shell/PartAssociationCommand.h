// Assembly > Associate Parts (command 3175) and the association that ends the open of an imported
// design.
#pragma once

#include <string>

class CLayerTable;

inline constexpr int kCmdAssociateParts = 3175;

// Shows the text in the "Associate Parts" box (not while a macro runs) and logs it.
void ReportAssociateParts(const std::string& text);
// The command on the design: report, and after any part was associated the design is modified,
// the navigator reloaded and the view redrawn.
void AssociatePartsCommand(CLayerTable& design);
// The open of a design read from an imported job (a CAD job's reader, or a design file whose
// header names an import) ends by associating its parts: the prompt line shows "Building parts"
// and "Associating parts", then by source: PADS ASCII validates the outlines, GenCAD sets outlines
// and centroids from the pins, ODB++ consolidates its footprints and turns part numbers into
// devices. The source is the design's own, else the reader's (a SourceFormat code). Nothing for any
// other design.
void AssociatePartsAfterImport(CLayerTable& design, bool cadJob, int readerSource = 0);
void RegisterPartAssociationCommands();
