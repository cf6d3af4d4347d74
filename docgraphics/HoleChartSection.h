// The design file's "$HoleCharts" section: the charts of the list (front first) with their
// text settings, symbol dimensions, columns and cells; the older one-line form of earlier files;
// and the check after a design was read, which drops charts whose picture, drill layer or rows
// are missing and remakes the others.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

// The lines between "$HoleCharts" and its "$End".
std::string WriteHoleChartSection();

// Charts read from the section's body (either form) are linked at the front of the list; a
// line that cannot be used is logged with its number and skipped. Returns the charts read.
int ReadHoleChartSection(CLayerTable& table, std::string_view body, std::string_view file, int firstLine);

void ValidateHoleCharts(CLayerTable& table);
