// The rows of the stepped stencil export dialog and what its OK makes of their ticks: each paste
// layer's paste file, its steps' step and cut files and its outline files.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "layers/StencilSteps.h"
#include "layers/StepExport.h"

class CLayerTable;

struct StepExportRow {
    bool top = true;
    int step = -1;  // index into the step list; -1 the paste file or an outline
    bool cut = false;
    int outline = -1;  // 0 weld, 1 inside, 2 outside
    bool ticked = true;
};

// The rows of the top then the bottom paste layer: the paste file; each step used on the layer
// (its cut file after it when cut apart); the three outlines when cut apart and the side has any.
std::vector<StepExportRow> BuildStepExportRows(const CLayerTable& table, const CStepExportSettings& settings,
                                               const std::vector<CST_Data>& steps);
// The file name a row shows.
std::string StepExportRowName(const StepExportRow& row, const CStepExportSettings& settings,
                              const std::vector<CST_Data>& steps);
// A row's label edited: the text, reduced to a safe bare name, becomes the row's file name (the
// side's paste file, the step's step or cut file, the outline file). False with the name kept when
// nothing usable remains.
bool SetStepExportRowName(const StepExportRow& row, std::string_view text, CStepExportSettings& settings,
                          std::vector<CST_Data>& steps);
// OK: the export marks of the paste layers and the selections of settings and steps from the ticks.
void ApplyStepExportRows(CLayerTable& table, CStepExportSettings& settings, std::vector<CST_Data>& steps,
                         const std::vector<StepExportRow>& rows);

// The row's "Layer Name" column: the paste layer's name with blanks trimmed, "Layer%d" (its
// number plus one) when that is empty.
std::string StepExportRowLayerText(const CLayerTable& table, const StepExportRow& row);
// The row's "Thickness" column: the stencil thickness for a paste file, the step's thickness for
// its step and cut files, "N/A" for an outline.
std::string StepExportRowThicknessText(const StepExportRow& row, const CStepExportSettings& settings,
                                       const std::vector<CST_Data>& steps);

// "ExportSteppedStencilFileListColumns" of "Stencil Step Export": the widths of "Filename",
// "Layer Name" and "Thickness", each written as "%d " (the text ends with a blank). Read as three
// blank-separated widths; false (the widths unchanged) unless all three are there and usable.
inline constexpr const char* kStepExportColumnsSection = "Stencil Step Export";
inline constexpr const char* kStepExportColumnsKey = "ExportSteppedStencilFileListColumns";
using StepExportColumnWidths = std::array<int, 3>;
// The defaults: 49, 25 and 20 per cent of the list's client width.
StepExportColumnWidths DefaultStepExportColumns(int clientWidth);
bool ParseStepExportColumns(const std::string& text, StepExportColumnWidths& widths);
std::string FormatStepExportColumns(const StepExportColumnWidths& widths);

// "Refresh Filenames": for each side with a paste layer its paste file and outline names made
// again, and each step's step file name of that side (its cut file name too when cut apart).
void RefreshStepExportFileNames(CStepExportSettings& settings, std::vector<CST_Data>& steps, const CLayerTable& table,
                                std::string_view designPath);
