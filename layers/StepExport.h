// The names of the files a stepped stencil is exported to: the design's settings (kept in its
// "$StepExport" section), the user's defaults ("Stencil Step Export") and the rules that make a
// file name from them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct CST_Data;
class CLayerTable;

struct CStepExportSettings {
    std::string BaseName, TopText, BottomText;
    std::string CutSuffix, StepSuffix, CutExtension, StepExtension;
    std::string TopCutFileName, BottomCutFileName;
    std::array<std::string, 3> TopOutlineNames, BottomOutlineNames;  // weld, inside, outside
    std::array<bool, 3> TopOutlineSelected{}, BottomOutlineSelected{};
    int BaseThickness = -1;
    std::string OutlineBaseName, OutlineTopText, OutlineBottomText;
    std::string WeldSuffix, InsideSuffix, OutsideSuffix, OutlineExtension;
    int SeparateCut = 0;
    bool ReadFromDesign = false;
};

// Keys and values of "$StepExport" longer than this are refused.
constexpr std::size_t kMaxStepExportText = 255;

inline constexpr const char* kDesignNamePlaceholder = "<Design Name>";
inline constexpr const char* kLayerNamePlaceholder = "<Layer Name>";

// Every field with a settings key from the user's defaults (missing or empty: the built-in ones);
// clears ReadFromDesign; outline names and selections stay.
void LoadStepExportDefaults(CStepExportSettings& settings);
// Writes the keys back; a literal base name never becomes a default.
bool SaveStepExportDefaults(const CStepExportSettings& settings);
// The naming fields, base thickness and separate-cut flag; names, selections and the flag stay.
void CopyStepExportNaming(CStepExportSettings& target, const CStepExportSettings& source);
bool IsDesignNamePlaceholder(const CStepExportSettings& settings, bool outline);
bool IsLayerNamePlaceholder(const CStepExportSettings& settings, bool outline);

// A cut (cut set) or step file's name of one side for one thickness. The design path is the
// current design's file ("untitled" when empty). Every part taken from a design, a layer or a
// file is reduced to a safe bare name.
std::string MakeStepFileName(const CStepExportSettings& settings, const CLayerTable& table, std::string_view designPath,
                             bool top, bool cut, int thickness);
// An outline file's name: kind 0 weld, 1 inside, 2 outside.
std::string MakeOutlineFileName(const CStepExportSettings& settings, const CLayerTable& table,
                                std::string_view designPath, bool top, int kind);
// Remakes the side's cut file name (from the base thickness) and its three outline names.
void RefreshStepExportNames(CStepExportSettings& settings, const CLayerTable& table, std::string_view designPath,
                            bool top);
// Makes each empty name of the record: top step, bottom step, top cut, bottom cut.
void FillThicknessFileNames(CST_Data& record, const CStepExportSettings& settings, const CLayerTable& table,
                            std::string_view designPath);
void FillThicknessListFileNames(std::vector<CST_Data>& list, const CStepExportSettings& settings,
                                const CLayerTable& table, std::string_view designPath);
// The empty names of the settings (side cut files from the report thickness) and of the table's list.
void FillStepExportNames(CStepExportSettings& settings, CLayerTable& table, std::string_view designPath);

// Reads key and value lines up to "$End" (which sets ReadFromDesign and gives true); the end of
// the text first gives false with what was read kept. NextLine(std::string&) -> bool.
template <class NextLine>
bool ReadStepExportSection(CStepExportSettings& settings, NextLine next);
// The whole section, "$StepExport" to "$End", each line ending in a line feed.
std::string WriteStepExportSection(const CStepExportSettings& settings);

namespace stepexport {
// One line of the section; true when it was "$End".
bool ReadStepExportLine(CStepExportSettings& settings, std::string_view line);
}

template <class NextLine>
bool ReadStepExportSection(CStepExportSettings& settings, NextLine next)
{
    std::string line;
    while (next(line))
        if (stepexport::ReadStepExportLine(settings, line))
            return true;
    return false;
}
