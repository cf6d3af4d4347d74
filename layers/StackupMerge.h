// Taking parts of a stack-up read from a file (a load model) over into the design's: the
// impedance definitions when both stack-ups have one structure, and the entries of a named
// requirement set (notes, board information, compliance).
#pragma once

#include "core/StringTable.h"
#include "core/TList.h"
#include "pxdb/stackup/StackupModel.h"

// The same groups in the same order with equal names, and in each group the same layers in the
// same order with equal names and sequences. False when either is missing.
bool StackupStructureMatches(const pxdb::CStackup* loaded, const pxdb::CStackup* design);

// Copies every impedance entry of the loaded requirement sets into the design's set of the same
// name (made when missing), then gives each design stack-up layer the references its loaded
// counterpart has and it lacks. The loaded model keeps what it owns.
void MergeImpedanceSpecs(pxdb::CStackup* loaded, TList<pxdb::CReqSet*>& loadedSets);

// Entry sorts of ReplaceSpecEntries: compliance entries, everything else.
inline constexpr int kSpecEntriesNotes = 0;
inline constexpr int kSpecEntriesCompliance = 1;
// The entries of the sort in the design's set of that name give way to those of the loaded one,
// which move over. A design set left empty is dropped; a loaded one the design lacks comes in at
// the head of the list and is attached to the stack-up.
void ReplaceSpecEntries(STRID name, int sort, TList<pxdb::CReqSet*>& loadedSets);

// The board information the stack-up itself holds (its texts, name and tolerances, and those of
// its first group) from the loaded stack-up.
void CopyBoardInformation(const pxdb::CStackup* loaded);
