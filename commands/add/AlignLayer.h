// Align Layer: a whole layer moved so that a point of one of its items lands on a point of a base
// item on another layer, in one undo frame "Align Layer".
#pragma once

#include "core/TPt.h"

class CDbItem;
class CLayer;

// The point of an item an alignment takes: for draws, mill paths and polygons the item's point
// nearest the pick, else the item's location.
TPt<int> AlignReferencePoint(const CDbItem& item, const TPt<int>& pick);

enum class AlignResult { Moved, Refused, CopyFailed, Failed };
// Moves every item of the layer by base reference - item reference. The parts on the layer's
// side are asked about first; a refusal changes nothing. Every item is copied before any moves,
// so a copy that cannot be made is reported and nothing moves. Parts that lost their association
// are reported; when parts were touched all undo information is dropped. An External Net layer of
// the current design takes the design's external nets along.
AlignResult AlignLayerToBase(const CDbItem& base, const TPt<int>& basePick, CLayer& layer, const CDbItem& item,
                             const TPt<int>& itemPick);
