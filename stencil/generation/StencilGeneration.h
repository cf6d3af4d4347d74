// Automatic stencil generation: the paste layers of a design made from its parts, pin by pin,
// from the stencil shapes the footprint library assigns in a shape set. Each part with pins that
// could not be served gets one stencil generation error in the side's error list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "stencil/PasteGenerationOptions.h"

class CLayer;
class CLayerTable;

// The macro form: the set from the settings (the library's first when that names none of its
// sets), both sides, no pad copies, no update, no reference layers; IgnoreNoPopulate kept.
void InitMacroStencilGenerationOptions(CLayerTable& design, tagPASTEGENERATION& options);

// The layer that receives a side's openings: the first paste layer of the side, else the first
// free layer (the table grows by one when none is free) named "Generated <copper name>" or
// "GeneratedTopPaste" / "GeneratedBotPaste" and given the paste type. Null when none can be had.
CLayer* GetPasteDestinationLayer(CLayerTable& design, bool top);

// What the last run left: the parts with error conditions and the D-codes it flashed.
struct StencilGenerationRun {
    unsigned errorParts = 0;
    std::vector<int> usedDCodes;
};
const StencilGenerationRun& LastStencilGeneration();

// Runs the generation. False, with the message, when the options' shape set is not in the
// library; a side whose destination layer cannot be had is skipped with its message.
bool GenerateStencils(CLayerTable& design, const tagPASTEGENERATION& options);

// False with "Stencil generation completed successfully." when the last run had no error part;
// else true with the count's text and the hint to check the analysis.
bool GetStencilGenerationSummary(std::string& text, std::string& detail);
