#pragma once
// The design's fiducials: the flashes of its top and bottom layers marked as board or part
// fiducials, board ones first, top before bottom, each group in natural order of names.
#include <vector>

class CDbFlash;
class CLayerTable;

struct tagFiducialEntry {
    CDbFlash* flash = nullptr;
    bool board = false;  // a board fiducial, else a part fiducial
    bool top = false;
};

std::vector<tagFiducialEntry> DesignFiducials(const CLayerTable& design);
