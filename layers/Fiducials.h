// Board fiducials: a ring and a dot on every copper side and a round pad on every solder-mask
// layer at one point. Panel tooling and imports call these too.
#pragma once

#include "core/TPt.h"

class CLayerTable;

constexpr int kFiducialSize = 300000;  // 3 mm
constexpr int kFiducialMaskSize = 120000;  // 1.2 mm

struct tagFIDUCIALDCODES {
    int ring = -1;  // Donut: outer s, inner (s / 3) x 2
    int dot = -1;  // Round: s / 3
};

// Finds the two apertures of a fiducial of size s among the user D-codes, adding them at the
// first free ones when missing.
tagFIDUCIALDCODES MakeFiducialApertures(CLayerTable& design, int size);
// Flashes at the point in table order: ring and dot on Top and Bottom layers, a round pad of the
// mask size on Mask Top and Mask Bot; nothing on other layers. False (nothing more added) when a
// fiducial D-code is not defined or a flash cannot be added.
bool AddFiducialFlashes(CLayerTable& design, const tagFIDUCIALDCODES& dcodes, const TPt<int>& point, int maskSize);
bool AddFiducial(CLayerTable& design, const TPt<int>& point, int size, int maskSize);
// The layer a fiducial command works on: the first Top, else Bottom, Plane Neg, Plane Pos, Mask
// Top, Mask Bot, else a free layer (the table grown when needed); -1 when there is none.
int FiducialLayer(CLayerTable& design);
