// What the report set-up dialogs share: the font and point-size choices, the logo file
// picked, the header line texts kept with the design as its user properties, the question when
// layer pages are asked for without layers, and the border check box's caption.
#pragma once

#include <optional>
#include <string>
#include <vector>

// "6" to "14", the point sizes a report offers.
const std::vector<std::string>& ReportPointChoices();
// The screen's families without the vertical-writing ones, sorted.
std::vector<std::string> ReportFontFamilies(std::vector<std::string> fonts);
// The name when the list offers it (or offers nothing), else the list's first.
std::string PickReportFont(const std::vector<std::string>& fonts, const std::string& name);
// The text when the list offers it, else the first choice.
std::string PickReportPoints(const std::string& text);
// The point size of a choice's text; 9 for none, at most 72.
int ReportPointsOf(const std::string& text);
// "Embed Logo": the file picked, empty when cancelled.
std::string BrowseReportLogo(const std::string& current);
// The design's text property of that name, when it has one.
std::optional<std::string> DesignLineText(const char* property);
// Changed only when it differs; made when missing. Either marks the design modified.
void StoreDesignLineText(const char* property, const std::string& text);
// The design file's name without folder and extension.
std::string DesignFileTitle();
// True to go on printing without layers.
bool ConfirmNoReportLayers();
inline constexpr const char* kNoReportLayersQuestion =
    "Layer printing is selected but no layers have been chosen, proceed?";
// "Add border layer data to printed layer", "s" for more than one layer.
std::string ReportBorderCaption(std::size_t layers);
