// The test points of the external nets as the test-point errors see them: found by id at each
// use, answered by the netlist library (installed by the composition root).
#pragma once

#include <string>

#include "core/TRct.h"
#include "core/TPt.h"

struct CDftTestPointInfo {
    TPt<int> location{0, 0};
    int side = 0;      // 0 both, 1 top, 2 inner, 3 bottom
    int exposure = 0;  // 1 exposed, 2 covered primary, 3 covered secondary, 4 covered
    std::string shapeName;
    bool sizeXOnly = false;  // round and square pads show one size
    int sizeX = 0, sizeY = 0;
    std::string netName;
    bool midPoint = false, via = false;
    std::string comment;
    TRct<int> extents;  // the pad rectangle
};

struct CDftNetInfo {
    std::string name;
    TRct<int> extents;
};

class IDftTestPoints {
public:
    virtual ~IDftTestPoints();
    // False when no point of the external nets has the id.
    virtual bool FindTestPoint(int id, CDftTestPointInfo& out) = 0;
    // False when no external net has the id.
    virtual bool FindNet(int id, CDftNetInfo& out) = 0;
};
// Null uninstalls; without one no test point is found.
void SetDftTestPoints(IDftTestPoints* source);
IDftTestPoints* GetDftTestPoints();

