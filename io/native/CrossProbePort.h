// The design file's "$CrossProbe" section: the cross-probe layer map reads and writes it. While
// none is installed the section is kept as it was read.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

class ICrossProbeSection {
public:
    virtual ~ICrossProbeSection();
    // The lines after the section's name, through its end line, once the layers are read.
    virtual void Read(CLayerTable& table, std::string_view body) = 0;
    // The lines between the section's name and "$End".
    virtual std::string Write(const CLayerTable& table) = 0;
};
void SetCrossProbeSection(ICrossProbeSection* section);
ICrossProbeSection* CrossProbeSection();
