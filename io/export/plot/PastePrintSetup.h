// "Print Paste Layer Report Setup" without the toolkit: the header (logo, title, two labelled
// lines, optional texts), the two blocks (the report's table, the layer pages) and the table's 15
// columns each with its print position, the layer pages' options, the font and the paste-to-paste
// error list to append. The choices persist in the settings section "Paste Layer Report", the two
// line texts in the design's user properties.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

class CLayerTable;

inline constexpr const char* kPastePrintSection = "Paste Layer Report";
inline constexpr int kPastePrintBlocks = 2;  // 0 the table, 1 the layers
inline constexpr int kPastePrintColumnCount = 15;

// A paste-to-paste error list of the design, offered by the time it was made.
struct tagPASTEPRINTERRORLIST {
    std::time_t made = 0;
    int list = -1;  // the caller's number for it
};
// "%02d:%02d:%02d %d/%d/%d": hour, minute, second, month, day, year, in local time.
std::string PasteErrorListLabel(std::time_t made);

class CPasteLayerReportPrintDlg {
public:
    static constexpr int kTemplate = 5576;

    // The layers the layer pages start from; the design gives the header's defaults and the
    // layer choice (none: no layers to offer).
    CPasteLayerReportPrintDlg(const std::vector<int>& layers, CLayerTable* design);

    // Loads the settings; the font list is the screen's families, the error lists the design's
    // "Paste To Paste" lists in the order they were made.
    void OnInitDialog(std::vector<std::string> fontNames, std::vector<tagPASTEPRINTERRORLIST> errorLists = {});

    bool embedLogo = true;
    std::string logoPath;
    std::string title, label1, text1, label2, text2, optionalLeft, optionalRight;
    std::array<bool, kPastePrintBlocks> blockChecked{};
    std::array<int, kPastePrintBlocks> blockOrder{};
    std::array<bool, kPastePrintColumnCount> columnChecked{};
    std::array<int, kPastePrintColumnCount> columnOrder{};
    bool columnsEnabled = true;
    // Layer pages: the layers as range text, "Color" 0, "Black && White" 1, -1 none chosen.
    std::string layersText;
    int printIn = 0;
    bool printBackground = true, addBorder = true;
    bool layerOptionsEnabled = true;
    std::vector<std::string> fontNames;
    std::string fontName = "Arial";
    std::string pointsText = "9";
    // "Paste to Paste Error Report": the lists offered, the one selected (-1 none).
    bool append = false;
    bool appendEnabled = false;
    std::vector<tagPASTEPRINTERRORLIST> errorLists;
    int errorListPick = -1;

    std::string BorderCaption() const;
    std::vector<std::string> BlockOrderChoices() const;
    std::vector<std::string> ColumnOrderChoices() const;
    void OnEmbedLogoClicked(bool checked) { embedLogo = checked; }
    void OnLogoBrowse();
    void OnBlockClicked(int block, bool checked);
    void OnColumnClicked(int column, bool checked);
    void OnBlockOrderChange(int block, int position);
    void OnColumnOrderChange(int column, int position);
    void OnLayersKillFocus();
    void OnLayersButton();
    // False keeps the dialog open (the no-layers question cancelled). Stores the settings and the
    // line texts.
    bool OnOK();

    int FontPoints() const;
    // By position, the block printed there (-1 none).
    std::vector<int> BlockPositions() const;
    std::vector<int> LayerList() const;
    // The caller's number of the list to append; -1 for none.
    int ChosenErrorList() const { return m_chosen; }

private:
    void ColumnsOn();
    void ColumnsOff();
    void LayerOptionsOn();
    void LayerOptionsOff();

    std::vector<int> m_layers;
    CLayerTable* m_design;
    int m_chosen = -1;
};

// The dialog as the program shows it; without a window it is accepted as it opened.
class IPastePrintWindow {
public:
    virtual ~IPastePrintWindow();
    virtual bool ShowPastePrintSetup(CPasteLayerReportPrintDlg& dialog) = 0;
};
void SetPastePrintWindow(IPastePrintWindow* window);
bool RunPastePrintSetup(CPasteLayerReportPrintDlg& dialog);
