// The step thickness file (".sti"): thickness tables exchanged between designs, and the default
// table every new or opened design without one receives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layers/StencilSteps.h"

class CLayerTable;

// Lines longer than this are read as several lines.
constexpr std::size_t kMaxStepFileLine = 1023;

enum class StepFileLoad {
    Silent,  // the default table: nothing asked, nothing shown
    Interactive,  // a list with records asks Merge, Overwrite or Cancel; failures warn
};

// The whole file: magic line, "# Created by" line, "$StencilStepData", the records, "$End", each
// line ending in CR LF.
std::string FormatStepThicknessFile(const std::vector<CST_Data>& list);
// Reads a file's text into the list. The first line must start with the magic (34 characters,
// without case) before anything is merged or overwritten; records merged in whose identifier the
// list holds take fresh ones. Silent: true once the file is recognised; interactive: true when
// the list's count changed.
bool ReadStepThicknessText(std::vector<CST_Data>& list, std::string_view text, StepFileLoad mode);
bool LoadStepThicknessFile(std::vector<CST_Data>& list, const std::string& path, StepFileLoad mode);
// Written whole or not at all ("Can't open %s" when it cannot be).
bool WriteStepThicknessFile(const std::vector<CST_Data>& list, const std::string& path);
// The file dialogs ("Load Step Thickness Information", "Save Step Thickness Information").
bool BrowseLoadStepThicknessFile(std::vector<CST_Data>& list);
bool SaveStepThicknessFile(const std::vector<CST_Data>& list);
// The application data folder's "Stencils/DefaultSteps.sti".
std::string DefaultStepThicknessPath();
// When the design has no thickness record, reads the default table silently into it.
bool LoadDefaultStepThickness(CLayerTable& table);
