// The construction-line records of the current design as its file's "$ConstructionLines" section.
#pragma once

#include "appsvc/ServicePorts.h"
#include "io/native/ConstructionLinePort.h"

// The list lives with the design: a new design's data empties it.
class CConstructionLineSection : public IConstructionLineSection, public INewDesignListener {
public:
    void DesignDataReset() override;
    void Read(CLayerTable& table, std::string_view body, std::string_view file, int firstLine) override;
    std::string Write(const CLayerTable& table) override;
};
