#pragma once
// Logical nets: which component pins a net joins.
#include <vector>

#include "libs/ipc2581/Features.h"

namespace Mivvet {

struct CLogicalNetPin {
    STRID componentRef = 0, pin = 0, title = 0;
};

class CLogicalNet : public CFeature {
public:
    const char* GetClassName() const override { return "CLogicalNet"; }
    STRID name = 0;
    STRID netClass = 0;
    std::vector<CLogicalNetPin> pins;  // in file order
};

}  // namespace Mivvet
