// The tool sections of older design files ("$DrillToolData", "$MillToolData",
// "$TestPointToolData"): "T" lines up to a line starting with "$" (consumed).
#pragma once

#include <functional>
#include <string>

class CLayerTable;
class CNCToolTable;

bool ReadLegacyToolLines(const std::function<bool(std::string&)>& nextLine, CNCToolTable& table);
// Into "DrillTools" (NC layers with layer flag 128 take it), "MillTools" (flag 256), "TestTools".
bool ReadLegacyDrillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine);
bool ReadLegacyMillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine);
bool ReadLegacyTestTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine);
// While a design is merged.
bool ReadLegacyMergeDrillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine);
bool ReadLegacyMergeMillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine);
// Such lines from a file of their own; false when it cannot be opened.
bool ReadToolDataFile(const std::string& path, CNCToolTable& table);
