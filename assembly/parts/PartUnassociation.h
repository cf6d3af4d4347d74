// Parts released by edits: an edit that deletes, moves, turns or replaces the pads of a part first
// unassociates it (its bindings parked, its pads unmarked) and lists it; after a move or a turn
// the listed parts follow the transformation and get their parked pads back, or find pads at their
// new pin positions. A part that cannot be associated again stays listed at its old place.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;
class CPartBlock;

// The Ids of the parts unassociated by edits, in the order they were released. Ids, never
// pointers: a part deleted meanwhile is simply not found again.
std::vector<int32_t>& PartsReleasedByEdits();
// The listed parts that still exist in the design and are still unassociated, each once.
std::vector<CPartBlock*> ReleasedPartsOf(const CLayerTable& design);
int CountReleasedParts(const CLayerTable& design);
void ForgetReleasedPart(int32_t id);

// Parks every pin's bound items (their marks become -1), clears the part's fiducial marks, frees
// the pin records unless keepPins, marks the part unassociated and lists it. Nothing for a part
// that is unassociated already; a part without footprint, or without pin records while its
// footprint has pins, is only marked.
void UnassociatePart(CPartBlock& part, bool keepPins);
// The same for several parts of one design (the fiducials looked for in one walk per side);
// answers how many were parked and listed.
int UnassociateParts(const std::vector<CPartBlock*>& parts, bool keepPins);
// A part that goes: its pads', drills' and fiducials' marks are released.
void ReleasePartMarks(CPartBlock& part);

// The item leaves the slot that holds it; true when that pin then has no copper or paste pad.
bool UnbindItemFromPins(CPartBlock& part, CDbItem& item);
// Every pin releases the item of the layer type's slot on that layer and clears the slot.
void ClearSlotOfLayerType(CPartBlock& part, int layerType, CLayer* layer);

// The part whose pin the flash is (part mark 0 or more); null for any other item.
CPartBlock* PartOfFlash(const CLayerTable& design, const CDbItem& flash);
// Editing the flash releases its part: it lies on a copper layer, or the part is a surface part
// without own-side copper pad at pin 1 (its pads are paste pads only).
bool FlashAffectsPart(CLayerTable& design, const CDbItem& flash);
// The parts that editing the items releases, each once, in the order of their first pad.
std::vector<CPartBlock*> PartsAffectedByItems(CLayerTable& design, const std::vector<CDbItem*>& items);
// Replacing every item of the layer releases the part: "Top" and "Bottom" for through-hole parts,
// the own side's copper layer for the others, any of the four pad layers for a part without
// own-side copper pad at pin 1.
bool LayerAffectsPart(const CPartBlock& part, const CLayer& layer);

// The parked ids looked up again; true when every one was found (or the footprint has no pins).
bool RestorePins(CPartBlock& part);

// The listed parts of the design move by the offset (turn about the centre by the angle), get their
// pads back or find new ones at their pins; the ones that fail go back where they were and stay
// listed. Answers how many stay listed.
int ReassociateAfterMove(CLayerTable& design, const TPt<int>& offset);
int ReassociateAfterRotate(CLayerTable& design, const TPt<int>& centre, int angle);
// The part's location turns about the centre by the angle and its angle with it (the other way for
// a part mirrored in x).
void TurnPart(CPartBlock& part, const TPt<int>& centre, int angle);
