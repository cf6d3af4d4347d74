// The design file's "$ConstructionLines" section: its lines are read and written by the program's
// construction-line records. While none is installed the section is kept as it was read.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

class IConstructionLineSection {
public:
    virtual ~IConstructionLineSection();
    // The lines between the section's name and "$End", after the design's layers were read;
    // firstLine is the number of the body's first line in the file.
    virtual void Read(CLayerTable& table, std::string_view body, std::string_view file, int firstLine) = 0;
    // The lines between the section's name and "$End".
    virtual std::string Write(const CLayerTable& table) = 0;
};
void SetConstructionLineSection(IConstructionLineSection* section);
IConstructionLineSection* ConstructionLineSection();
