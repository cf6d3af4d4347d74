// The Panelize/Vent parameter report: a section per panel that Panelize worked on.
#pragma once

#include <string>

class CLayerTable;

// The report's text: the standard panel's section when current is 0, else a section per virtual
// panel; lengths in the design's units.
std::string PanelParametersText(const CLayerTable& design, int current, const std::string& designPath,
                                const std::string& when);
// Writes the report to the file; false with "Can't open %s" when it cannot be written.
bool WritePanelParameters(const CLayerTable& design, int current, const std::string& designPath,
                          const std::string& path);
