// Reading analysis text through the design header's tokeniser: the analysis settings of another
// file (a rule file, or the section of a design file), analysis data pasted from the clipboard,
// and the "Load..." of rule files.
#pragma once

#include <string>
#include <string_view>

class CAnalysisResults;
class CAnalysisSetup;
class CLayerTable;

// Reads the text's analysis keys into the setup and results (layers named against the table).
// Lines of other blocks are passed over; the text ends at the end of the header.
void ReadAnalysisText(std::string_view text, const CLayerTable& table, CAnalysisSetup& setup,
                      CAnalysisResults& results);
// The same into the design's setup and results.
void ReadAnalysisText(std::string_view text, const CLayerTable& table);

// Reads every "$Analysis" and "$DRC" block from the first such line of the file on into the
// design's setup and results; false when the file cannot be read or holds neither.
bool LoadAnalysisSettingsFile(CLayerTable& table, const std::string& path);

// Analysis data on the clipboard (text beginning with "$Analysis", carriage returns removed) joins
// the design's results; false for any other text or an empty clipboard.
bool PasteAnalysisFromClipboard(CLayerTable& table);

// "Load Analysis Rule File": the chosen rule file becomes the setup, whose first pass is then the
// current one. False when cancelled or the file holds no analysis settings.
bool LoadAnalysisRuleFile(CLayerTable& table);
