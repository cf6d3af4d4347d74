// The stepped-stencil step thicknesses of a design: one record per foil thickness in use, to which
// step areas and step outlines (polygons of the paste layers) point by their identifier. The
// layer table holds the list; the design file keeps it in its "$StencilStepData" section, one
// record a line ("ThicknessData2"; the older "ThicknessData1" and "ThicknessData" are read too).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"

class CDbItem;

struct CST_Data {
    int Id = -1;
    int Thickness = 12700;  // database units
    bool UseOwnColours = true;
    int TopColour = 0, BottomColour = 0;  // indexes of the named colour table
    STRID ShapeSet = 0;  // the stencil shape set's name; 0 none
    bool ExportTopStep = true, ExportBottomStep = true, ExportTopCut = true, ExportBottomCut = true;
    std::string TopStepName, BottomStepName, TopCutName, BottomCutName;

    // The thickness in the stencil thickness units (ThicknessToText).
    std::string GetThicknessText() const;
    // The newest line form, without a line end.
    std::string FormatRecord() const;
};

// A record with a longer shape-set or file name is refused.
constexpr std::size_t kMaxStepText = 1023;

// A record from one line; nothing when its keyword, numbers or texts do not read.
std::optional<CST_Data> ParseStepThicknessRecord(std::string_view line);
// Takes the next braced text off the front of the line: empty without "{" or without its "}".
std::string TakeBracedText(std::string_view& line);
// Reads record lines up to "$End" (or the end of the file) onto the list's end; false when a line
// did not read (it is dropped, the others are kept).
template <class NextLine>
bool ReadStepThicknessSection(std::vector<CST_Data>& list, NextLine next);
// A tab, the record and a line break for each record.
std::string WriteStepThicknessSection(const std::vector<CST_Data>& list);

// The first record with the identifier; null when none.
const CST_Data* FindStepThickness(const std::vector<CST_Data>& list, int id);
// The record's thickness text; empty for none.
std::string GetStepThicknessName(const CST_Data* record);
// A length in the stencil thickness units with their decimals (the environment's stencil
// settings), trailing zeros and a last point removed when they ask for it.
std::string ThicknessToText(int thickness);
// "Weld", "Inside", "Outside"; "<Unknown>" for anything else.
const char* GetStepOutlineKindName(int kind);

// A polygon filled as a region that names a record of the list.
bool IsStepArea(const CDbItem& item, const std::vector<CST_Data>& list);
// A stroked polygon naming a thickness with an outline kind (0 weld, 1 inside, 2 outside).
bool IsStepOutline(const CDbItem& item);

namespace stencilsteps {
bool ReadStepLine(std::vector<CST_Data>& list, std::string_view line, bool& ok, bool& end);
}

template <class NextLine>
bool ReadStepThicknessSection(std::vector<CST_Data>& list, NextLine next)
{
    bool ok = true, end = false;
    std::string line;
    while (!end && next(line))
        stencilsteps::ReadStepLine(list, line, ok, end);
    return ok;
}
