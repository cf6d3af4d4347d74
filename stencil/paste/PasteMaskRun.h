// The paste mask runs as the commands and the macro language start them: the thru-hole drill
// layer question, both sides in turn, each side's error list handed to the analysis results, all
// under the standard catch. The view is the caller's to redraw.
#pragma once

class CLayerTable;
struct CPasteMask;

// The warning's text when NC layers exist but no valid thru-hole drill layer is set.
inline constexpr const char* kNoThruHoleDrillLayerText =
    "No thru-hole drill layer has been specified, only flashes\nwhose aperture type is SMT will be processed!";

// Go on when the drill layer is a valid NC layer or the design has no NC layer; else the warning's
// answer (OK goes on). While a macro runs, or after the user ticked the box's check box earlier in
// the session (unless Shift is held), the remembered answer stands without asking.
bool CheckThruHoleDrillLayer(const CLayerTable& design, int drillLayer, bool generate);

// Generation: true when a side was asked for (the view then needs a redraw).
bool RunPasteMaskGeneration(CLayerTable& design, const CPasteMask& settings);
// Optimization: true when a side's list had a repaired error (the view then needs a redraw).
bool RunPasteMaskOptimization(CLayerTable& design, const CPasteMask& settings);

// Every setting of the dialog's copy into the settings the program keeps.
void CopyPasteMaskSettings(CPasteMask& settings, const CPasteMask& dialogCopy);
