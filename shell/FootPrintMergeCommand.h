// Stencils > Merge Footprint Library... (command 3107): the merge window on working copies of the
// design's footprint library; on OK the library is replaced and the parts are set up again.
#pragma once

#include <string>

class CFootPrintMergeSession;
class CLayerTable;

// Runs the merge window on the session: true on OK. Installed by the composition root; without
// one the merge ends as if cancelled (logged).
using FootPrintMergeDialog = bool (*)(CFootPrintMergeSession& session);
void SetFootPrintMergeDialog(FootPrintMergeDialog dialog);

// The merge on the design: false when there is none or the window was cancelled (the library and
// the parts then untouched). On OK the parts are checked against the merged library; their errors
// go to an analysis list "Footprint Library Merge" and a warning.
bool RunFootprintLibraryMerge(CLayerTable& design);

// Registers command 3107.
void RegisterFootPrintMergeCommand();
