#include "shell/CrossProbeSection.h"

#include "assembly/parts/CrossProbeLayerMap.h"
#include "assembly/parts/CrossProbeLink.h"

void CCrossProbeSection::DesignDataReset()
{
    DesignCrossProbeMap().clear();
    // The environment reset also stops the link's poll; a stale probe of the CAD side goes.
    CrossProbeEnvironmentReset();
    CrossProbeDeleteReply();
}

void CCrossProbeSection::Read(CLayerTable&, std::string_view body)
{
    DesignCrossProbeMap() = ReadCrossProbeLayerMap(body);
}

std::string CCrossProbeSection::Write(const CLayerTable& table)
{
    return WriteCrossProbeLayerMap(DesignCrossProbeMap(), table);
}
