// The part bodies TP/Component measures the test points against. The footprints belong to the
// parts subsystem, above this library: it answers through this port (installed by the
// composition root).
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"

class CLayerTable;

struct tagDFTPARTBODY {
    std::string name;  // the reference designator
    // The body's polygons placed on the board, in footprint order (arcs taken through their corners).
    std::vector<std::vector<TPt<int>>> outlines;
};

class IDftPartBodies {
public:
    virtual ~IDftPartBodies();
    // The design's parts on the side (1 top, 3 bottom) in the order of their instances on the
    // instance layer: each with its footprint's assembly outlines, else its outline. A part whose
    // footprint is not known is left out.
    virtual std::vector<tagDFTPARTBODY> PartBodies(CLayerTable& design, int side) = 0;
};
// Null uninstalls; without one TP/Component cannot run.
void SetDftPartBodies(IDftPartBodies* bodies);
// Null when none is installed.
IDftPartBodies* GetDftPartBodies();
