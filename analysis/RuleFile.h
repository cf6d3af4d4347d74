// Analysis rule files: the setup's passes, layers and check values apart from any design, so that
// one set of rules can be loaded into other designs. A dynamic rule file names layer types instead
// of layer numbers. Loading reads through the design file's tokeniser (io/native/AnalysisFiles.h).
#pragma once

#include <functional>
#include <string>

class CAnalysisSetup;
class CLayerTable;

// The file dialog's filter: "Analysis Rule Files" ("*.rul").
std::string RuleFileFilter();

// Writes the setup as a rule file (replaced whole or not at all); false with the warning
// "Could not create rule file '<path>'" when it cannot be written.
bool WriteRuleFile(const CAnalysisSetup& setup, const CLayerTable* table, const std::string& path, bool dynamicLayers);

// "Save...": asks whether the file is to be dynamic, then for the file ("Save Analysis Rule File",
// in the folder of "Analysis" / "Rule Path", which is stored back), runs beforeWrite (the dialog
// stores its fields into the setup) and writes it. False when cancelled or the file could not be
// written.
bool SaveAnalysisRuleFile(const CAnalysisSetup& setup, const CLayerTable* table,
                          const std::function<void()>& beforeWrite = {});
