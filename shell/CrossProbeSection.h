// The design's cross-probe layer map as its file's "$CrossProbe" section.
#pragma once

#include <string>
#include <string_view>

#include "appsvc/ServicePorts.h"
#include "io/native/CrossProbePort.h"

// The map lives with the design: a new design's data empties it.
class CCrossProbeSection : public ICrossProbeSection, public INewDesignListener {
public:
    void DesignDataReset() override;
    void Read(CLayerTable& table, std::string_view body) override;
    std::string Write(const CLayerTable& table) override;
};
