// The design's device-spacing set-up as its file's "$AssemblyAnalysis" section.
#pragma once

#include <string>
#include <string_view>

#include "appsvc/ServicePorts.h"
#include "io/native/AssemblyAnalysisPort.h"

// The set-up lives with the design: a new design's data empties it.
class CAssemblyAnalysisSection : public IAssemblyAnalysisSection, public INewDesignListener {
public:
    void DesignDataReset() override;
    void Read(CLayerTable& table, std::string_view body) override;
    std::string Write(const CLayerTable& table) override;
};
