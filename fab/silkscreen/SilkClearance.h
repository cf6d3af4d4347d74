// Silkscreen against pads: each silkscreen line (draws, the pieces of arcs and of unfilled
// polylines) is compared with the pad records of a connectivity index, sweeping the pads in x
// order. Under an analysis check every line closer to a pad than the rule gives one
// pad-to-silkscreen error, which carries the cut-back pieces that replace a draw when fixed.
#pragma once

#include "appsvc/StatusServices.h"
#include "core/TRct.h"

class CAnalysisSetup;
class CDrcSilkCheck;
class CLayer;
class CSortedLayerItems;
struct tagAPINFO;

struct tagSILKCLEARANCE {
    // The aperture information table by D-code (shared by both layers of one design).
    const tagAPINFO* apertures = nullptr;
    // Moves as the silkscreen items are done; 0 for none.
    ProgressHandle progress = 0;
    // Pad checks leave vias to the via checks.
    bool excludeVias = false;
    // Only silkscreen items inside or crossing it; null for all.
    const TRct<int>* window = nullptr;
};

// The silkscreen items of `silk` against the pad records of `pads` under the check (types 57,
// 58, 71, 72: errors 48, 49, 72, 73, added to the setup's current pass): the limit is the rule
// less 10; the via checks look only at vias. False when it stopped at the setup's error cap.
bool CheckSilkscreenClearance(CLayer& silk, const CSortedLayerItems& pads, const tagSILKCLEARANCE& how,
                              const CDrcSilkCheck& check, CAnalysisSetup& setup);

// The repair: every silkscreen line (as above, clear items and filled polygons left alone) closer
// than `spacing` to a pad is cut back out of the pad's zone, inside one undo frame "Fix
// SilkScreen". A draw is replaced by its pieces; an arc or polyline that was cut is rebuilt from
// its uncut runs (as an arc or polyline of the source) and its cut pieces (as draws). A line
// whose conflict falls between two sample points keeps its place. The number of silkscreen items
// replaced.
int FixSilkscreenClearance(CLayer& silk, const CSortedLayerItems& pads, const tagSILKCLEARANCE& how, int spacing);
// The count: every silkscreen line touching a pad adds one per pad (nothing changes).
int CountSilkscreenConflicts(CLayer& silk, const CSortedLayerItems& pads, const tagSILKCLEARANCE& how);
