// The parts of a CAD job as its open leaves them: associated with their pads, the footprints
// fitted and, by the job's kind, outlines, centroids and devices made.
#pragma once

class CLayerTable;

// The kind of job the design was read from; each kind's library needs its own follow-up.
enum class ImportedJob { Other, GenCad, PadsAscii, Ipc2581, Odb };

// Orders the footprints' pins and associates every unassociated part (the pins of a job other than
// IPC-2581 take the pads their parts sit on, and keep the job's frames); then PADS ASCII validates
// the outlines, GenCAD sets outlines and centroids from the pins, ODB++ consolidates its footprints
// and turns part numbers into devices. The prompt line shows each step under "Building parts".
// Nothing of it is an undo step. True when the consolidation changed the design.
bool BuildImportedParts(CLayerTable& design, ImportedJob job);
