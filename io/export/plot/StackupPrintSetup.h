// "Print Report Setup" of the fabrication report without the toolkit: the header (logo, title,
// two labelled lines), the blocks and the stack-up table's columns each with its print position,
// the table options, the layer pages and the font. The choices persist in the settings section
// "Stackup Report", the two line texts in the design's user properties; a site's site.ini may
// preset them (read once per run).
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "io/export/plot/ReportPrintSetup.h"
#include "io/export/plot/StackupReport.h"

class CLayerTable;

inline constexpr const char* kStackupReportSection = "Stackup Report";

// The site's "[Stackup Report]" section. Order values are 0-based (-1: not printed or absent).
struct tagSTACKUPSITESETTINGS {
    bool present = false;
    std::optional<std::string> title, label1, label2, fontName, embedFile;
    std::string excludeLayers;
    std::array<int, kStackupReportBlocks> blockOrder{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, kStackupTableColumns> columnOrder{-1, -1, -1, -1, -1, -1, -1, -1};
    std::optional<bool> fitToPage, dielectricOnly, blankIfZero, printInColor, printBackground, addBorder;
    std::optional<int> fontSize;
};
// Lines are trimmed; the section runs from its "[Stackup Report]" line to the next "[" line; keys
// match exactly, values lose their double quotes. Lines and values are bounded; nothing when the
// section is missing.
tagSTACKUPSITESETTINGS ReadStackupSiteSettings(std::istream& in);
// The site folder's site.ini, read on the first use in a run; none without a site folder.
const tagSTACKUPSITESETTINGS& StackupSiteSettings();

class CStackupPrintDlg {
public:
    static constexpr const char* kNoLayersQuestion = kNoReportLayersQuestion;
    static const std::vector<std::string>& PointChoices();

    // The blocks' availability; the design gives the layer pages and the header texts (none: no
    // layers to offer).
    CStackupPrintDlg(const std::array<bool, kStackupReportBlocks>& available, CLayerTable* design);

    // Loads the settings, the site's and the defaults; the font list is the screen's families.
    void OnInitDialog(std::vector<std::string> fontNames);

    // The header.
    bool embedLogo = true;
    std::string logoPath;
    std::string title, label1, text1, label2, text2;
    // Blocks and columns: checked, the print position (-1 none), enabled.
    std::array<bool, kStackupReportBlocks> blockChecked{};
    std::array<int, kStackupReportBlocks> blockOrder{};
    std::array<bool, kStackupReportBlocks> blockEnabled{};
    std::array<bool, kStackupTableColumns> columnChecked{};
    std::array<int, kStackupTableColumns> columnOrder{};
    std::array<bool, kStackupTableColumns> columnEnabled{};
    // Table options.
    bool fitToPage = true, dielectricOnly = true, blankIfZero = true;
    bool tableOptionsEnabled = true, dfDkOptionsEnabled = true;
    // Layer pages: the layers as range text, "Print in:" 0 Color, 1 Black && White, -1 none.
    std::string layersText;
    int printIn = 1;
    bool printBackground = true, addBorder = true;
    bool layerOptionsEnabled = true;
    // The font.
    std::vector<std::string> fontNames;
    std::string fontName = "Arial";
    std::string pointsText = "9";

    const std::array<bool, kStackupReportBlocks>& Available() const { return m_available; }
    bool LogoEnabled() const { return embedLogo; }
    // "Add border layer data to printed layer", "s" for more than one layer.
    std::string BorderCaption() const;
    // "1" up to the number of checked entries of the group.
    std::vector<std::string> BlockOrderChoices() const;
    std::vector<std::string> ColumnOrderChoices() const;

    // A check box clicked (the new state).
    void OnBlockClicked(int block, bool checked);
    void OnColumnClicked(int column, bool checked);
    // A position chosen in an order list.
    void OnBlockOrderChange(int block, int position);
    void OnColumnOrderChange(int column, int position);
    void OnEmbedLogoClicked(bool checked);
    // "...": the picked file, empty when cancelled.
    void OnLogoBrowse();
    // The layers edit left: the text as the layers it names.
    void OnLayersKillFocus();
    // The drop button: "Select Layers" over the non-empty layers.
    void OnLayersButton();
    // OK: false keeps the dialog open (the no-layers question cancelled). Stores the settings
    // and the line texts.
    bool OnOK();

    int FontPoints() const;
    // By position, the block printed there (-1 none).
    std::vector<int> BlockPositions() const;
    // The layers named by the layers text.
    std::vector<int> LayerList() const;

private:
    void DisableBlock(int block);
    void ColumnOptionsOn();
    void ColumnOptionsOff();
    void LayerOptionsOn();
    void LayerOptionsOff();
    std::string DefaultLayerList() const;
    std::string DefaultLineText(int line) const;
    void MakeBlockOrdersConsecutive();
    void StoreLineText(const char* property, const std::string& text);

    std::array<bool, kStackupReportBlocks> m_available;
    CLayerTable* m_design;
};

// The dialog as the program shows it; without a window it is accepted as it opened.
class IStackupPrintWindow {
public:
    virtual ~IStackupPrintWindow();
    virtual bool ShowStackupPrintSetup(CStackupPrintDlg& dialog) = 0;
};
void SetStackupPrintWindow(IStackupPrintWindow* window);
bool RunStackupPrintSetup(CStackupPrintDlg& dialog);
