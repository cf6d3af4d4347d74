// The footprint steps that end the open of an imported CAD job: footprints that a job carries once
// per component are merged into one per land pattern, and sources without usable outlines get
// their outlines and centroids from the pins.
#pragma once

class CFootPrintLibrary;
class CLayerTable;

// What the merge did: footprints taken out, parts re-pointed; skipped when the design has more
// parts than the library has footprints (then nothing but the rounding of the first parts'
// angles happens).
struct ConsolidationCounts {
    int merged = 0;
    int repointed = 0;
    bool skipped = false;
};

// Unassociated parts get their angle rounded to a tenth of a degree. Footprints that are the same
// up to rotation and share the name before their last underscore become one footprint of that
// name; every part of a footprint merged away takes the kept one, its first device and the turn
// between them, so that its pins stay where they were. Devices are renamed after their footprint
// ("<name>_Device", or "<name>_Device_<n>" for several). One log line says what happened.
ConsolidationCounts ConsolidateImportedFootprints(CFootPrintLibrary& library, CLayerTable& design);

// Every footprint, in library order, takes the default outline round its pins and the centre of
// the pins' extents as its centroid.
void SetOutlinesAndCentroids(CFootPrintLibrary& library);
