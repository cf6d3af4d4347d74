// The design file's "$AssemblyAnalysis" section: the device-spacing set-up reads and writes it.
// While none is installed the section is kept as it was read.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

class IAssemblyAnalysisSection {
public:
    virtual ~IAssemblyAnalysisSection();
    // The lines after the section's name, through its end line, once the design's parts are read.
    virtual void Read(CLayerTable& table, std::string_view body) = 0;
    // The whole section with its name and end line; empty to write none.
    virtual std::string Write(const CLayerTable& table) = 0;
};
void SetAssemblyAnalysisSection(IAssemblyAnalysisSection* section);
IAssemblyAnalysisSection* AssemblyAnalysisSection();
