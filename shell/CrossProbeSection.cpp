#include "shell/CrossProbeSection.h"

#include "assembly/parts/CrossProbeLayerMap.h"

void CCrossProbeSection::DesignDataReset() { DesignCrossProbeMap().clear(); }

void CCrossProbeSection::Read(CLayerTable&, std::string_view body) { DesignCrossProbeMap() = ReadCrossProbeLayerMap(body); }

std::string CCrossProbeSection::Write(const CLayerTable& table)
{
    return WriteCrossProbeLayerMap(DesignCrossProbeMap(), table);
}
