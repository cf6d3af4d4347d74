// The pins of an associated part checked against its placed footprint, and the through-hole
// slots of its pin records brought into line when the footprint's pins changed between surface
// and through-hole.
#pragma once

#include <vector>

class CAnalysisErrorList;
class CLayerTable;
class CPartBlock;

// The error list the command's update of changed pin kinds goes to.
inline constexpr const char* kAssociationMountList = "Part Association SMD/THD Change";

// Pin 1 without pad: one missing-pad error for it. Else every later pin whose pad lies farther
// than the tolerance from its placed footprint pin goes into one alignment error (pin 1 is where
// the part is placed from: never checked), a missing pad into one missing-pad error; through-hole
// pins have their opposite pad and drill checked the same way. The errors (missing first) are
// appended; the number added (0, 1 or 2). A part without footprint: 0.
int CheckPins(const CPartBlock& part, CAnalysisErrorList* errors, int tolerance);

// Each pin record takes its footprint pin's mount kind: a pin that became through-hole binds its
// drill and opposite pad near its pad (missing ones flagged in one missing-pad error), a pin that
// became surface lets go of the opposite side and the drill. The part's mount type and drill
// layer follow. True when some record changed; false without footprint.
bool RebindThroughHole(CPartBlock& part, CAnalysisErrorList* errors);

// Some pin record's mount kind differs from its footprint pin's.
bool PartMountKindsChanged(const CPartBlock& part);

// The parts given whose pin kinds differ from their footprints' re-bound (errors to the list);
// the number re-bound.
int UpdateChangedMountParts(const std::vector<CPartBlock*>& parts, CAnalysisErrorList* errors);
