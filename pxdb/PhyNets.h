#pragma once
// Physical nets of an IPC-2581 design: groups of nets, each a list of points where the net meets
// a pad, a via, a fiducial or a test point. The host information holds them until the design
// writer has written (or dropped) them.
#include <memory>
#include <vector>

#include "pxdb/DbBase.h"

namespace pxdb {

struct PXDB_API CPhyNetPoint {
    int x = 0, y = 0;
    STRID layerRef = 0;
    STRID secondaryLayerRef = 0;
    bool endNode = false;
    // 1 exposed, 2 covered primary, 3 covered secondary, 4 covered, 0 other.
    int exposure = 0;
    STRID layerIndexText = 0;
    STRID comment = 0;
    bool via = false, fiducial = false, test = false;
    int staggerX = 0, staggerY = 0, staggerRadius = 0;
    CDbBase* padShape = nullptr;  // the domain's, may be null
    int x2 = 0, y2 = 0;
};

struct PXDB_API CPhyNet {
    STRID name = 0;
    std::vector<CPhyNetPoint> points;
};

struct PXDB_API CPhyNetGroup {
    STRID name = 0;
    bool optimised = false;
    std::vector<CPhyNet> nets;
};

}  // namespace pxdb
