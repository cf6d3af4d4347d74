#pragma once
// The record a PadStack element leaves in its step until the step is built.
#include <memory>
#include <vector>

#include "libs/ipc2581/Features.h"

namespace Mivvet {

class CPadStackFeature : public CFeature {
public:
    CPadStackFeature() = default;
    CPadStackFeature(const CPadStackFeature& o);
    CPadStackFeature& operator=(const CPadStackFeature&) = delete;
    const char* GetClassName() const override { return "CPadStackFeature"; }

    STRID netName = 0;
    CHoleFeature hole;  // no name: none
    STRID spanStart = 0, spanEnd = 0;
    std::vector<std::unique_ptr<CPadFeature>> pads;  // in file order
};

}  // namespace Mivvet
