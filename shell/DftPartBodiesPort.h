// The test-point run's part bodies from the parts subsystem: each part of the side with its
// footprint's body placed by the part.
#pragma once

#include "analysis/drc/DftParts.h"

class CProgramDftPartBodies final : public IDftPartBodies {
public:
    std::vector<tagDFTPARTBODY> PartBodies(CLayerTable& design, int side) override;
};

CProgramDftPartBodies& ProgramDftPartBodies();
