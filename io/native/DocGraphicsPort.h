// The design file's "$HoleCharts" and "$NoteBalloons" sections: their records belong to the
// documentation graphics above this library. While none is installed, or while a half says it
// does not read its section, that section is kept as it was read and written back unchanged.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

class IDocGraphicsSections {
public:
    virtual ~IDocGraphicsSections();

    // Hole charts. The body is the lines between the section's name and its closing "$End"
    // (either form; empty when the file has none), handed over once per design read after every
    // section was read; its charts replace those held. firstLine is the number of the body's
    // first line in the file.
    virtual bool ReadsHoleCharts() const = 0;
    virtual void ReadHoleCharts(CLayerTable& table, std::string_view body, std::string_view file, int firstLine) = 0;
    // Once per design read, after ReadHoleCharts (also when the file had no such section): drops
    // the charts whose picture, drill layer or rows are missing and remakes the others.
    virtual void ValidateHoleCharts(CLayerTable& table) = 0;
    // The lines between "$HoleCharts" and its "$End".
    virtual std::string WriteHoleCharts(const CLayerTable& table) = 0;

    // Note balloons, as the hole charts.
    virtual bool ReadsNoteBalloons() const = 0;
    virtual void ReadNoteBalloons(CLayerTable& table, std::string_view body, std::string_view file, int firstLine) = 0;
    virtual std::string WriteNoteBalloons(const CLayerTable& table) = 0;
};

// Installed by the composition root; null uninstalls.
void SetDocGraphicsSections(IDocGraphicsSections* sections);
IDocGraphicsSections* DocGraphicsSections();
