// The NC export command: the options kept in the settings, the export dialog's model (the NC
// layers to write with their file names, the folder, the options and the format summary) and the
// command that shows it and writes the chosen layers. The dialog's window only shows the model.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/nc/NcExport.h"

class CLayerTable;
struct tagFILEFORMAT;

// The ten options of section "NC Export" (missing keys take their defaults).
tagNCEXPORTOPTIONS LoadNCExportOptions();
void SaveNCExportOptions(const tagNCEXPORTOPTIONS& options);

// "Excellon,2.4,Abs,Inch,Leading": dialect, M.N, mode, units and zero suppression; "???" without
// a format.
std::string NcFormatSummary(const tagFILEFORMAT* format);

// The NC export format dialog: the dialect, the digits, the mode, zero suppression, modal,
// metric and the character set of a format. The Sieb & Meyer dialects fix their digits (3.2 for
// 1000, 3.3 for 3000/5000), no zero suppression and metric. OK (or "Set As Default") copies the
// values into the format; Cancel leaves it as it was.
class CExportDrillFormatDialog {
public:
    static constexpr const char* kCaption = "NC Export Format";

    explicit CExportDrillFormatDialog(tagFILEFORMAT& format);

    // Controls.
    int dialectIndex = 0;  // 0 Excellon, 1 Excellon 2, 2 Sieb & Meyer 1000, 3 3000/5000, 4 Takeuchi
    int integerDigits = 2, decimalDigits = 4;
    int modeIndex = 0;  // 0 Absolute, 1 Incremental
    int zeroSuppression = 0;  // 0 None, 1 Leading, 2 Trailing
    bool modal = false, metric = false;
    int characterSet = 0;  // 0 ASCII, 1 EBCDIC, 2 EIA

    static const std::vector<std::string>& DialectChoices();
    // "2.3" to "3.4", and the current digits when they are none of those.
    std::vector<std::string> DigitChoices() const;
    std::string Digits() const;
    // Typed "M.N": taken when M is 0-4 and N 0-5, not both 0; otherwise the digits stay (false).
    bool EnterDigits(std::string_view text);
    // A Sieb & Meyer dialect sets its digits, no zero suppression and metric.
    void ChooseDialect(int index);
    // The digits, zero suppression and metric are fixed for the Sieb & Meyer dialects.
    bool FormatFieldsEnabled() const;

    void Ok();
    // As OK, then the format is stored as the default NC export format; false when it could not
    // be stored (logged).
    bool SetAsDefault();

private:
    tagFILEFORMAT& m_format;
};

// The format dialog over the format (show returns false for Cancel): 1 for OK, 2 otherwise.
int EditNCExportFormat(tagFILEFORMAT& format, const std::function<bool(CExportDrillFormatDialog&)>& show);

// One row of the file list.
struct tagNCEXPORTROW {
    std::string file;
    std::string layerName;
    int layer = 0;  // 0-based
    int layerType = 0;  // for the row's icon
    bool checked = true;
};

// The file list's columns and the window's place, kept in "Settings": "ExportNCFileList
// Columns" (three widths separated by blanks or commas) and "ExportNCDialogPos" ("%d %d %d %d":
// left, top, width, height).
struct tagNCEXPORTLAYOUT {
    static constexpr int kColumns = 3;
    int widths[kColumns] = {0, 0, 0};
    bool hasPlace = false;
    int left = 0, top = 0, width = 0, height = 0;

    static const char* ColumnTitle(int column);
    // The widths text: up to three numbers separated by blanks or commas; the widths read (a
    // width not above 0 stays as it was), -1 when the text holds anything else.
    static int ParseWidths(std::string_view text, int (&widths)[kColumns]);
    static std::string FormatWidths(const int (&widths)[kColumns]);
    // The saved widths replace 16, 16 and 6 times the dialog's base width where they read; the
    // saved place when it reads.
    void Load(int baseWidth);
    // "%d " per column, and the place.
    void Save() const;
};

class CExportNCDlg {
public:
    static constexpr const char* kCaption = "Export NC";

    CExportNCDlg(CLayerTable& design, const tagNCEXPORTOPTIONS& options, tagFILEFORMAT& format);

    // The folder (remembered for the run, or the current folder when "Track Design" is on or
    // none was chosen yet), the rows and the options.
    void Open();
    // The rows again after the drill/mill choice changed; each layer that stays keeps its check.
    void FillList();
    const std::vector<tagNCEXPORTROW>& Rows() const { return m_rows; }
    void SetChecked(std::size_t row, bool checked);
    void SetFileName(std::size_t row, const std::string& name);
    // Checks or unchecks every row in turn; the caption the button shows next.
    std::string ToggleAll();
    // At least one of drill and mill data stays on: turning off the last one turns the other on.
    void SetDrillData(bool on);
    void SetMillData(bool on);
    void SetFolder(const std::string& folder);
    const std::string& Folder() const { return m_options.folder; }
    tagNCEXPORTOPTIONS& Options() { return m_options; }
    std::string Summary() const { return NcFormatSummary(&m_format); }
    // "Data Format...": the format dialog over the dialog's format; true for OK (the summary and
    // the options that depend on the dialect then read the new format).
    bool EditFormat(const std::function<bool(CExportDrillFormatDialog&)>& show);

    // What the dialog offers: the start number only while renumbering, segment arcs only with
    // mill data, the tool diameter page and the compensation table not for Sieb & Meyer.
    bool StartNumberEnabled() const { return m_options.renumberTools; }
    bool SegmentArcsEnabled() const { return m_options.millData; }
    bool ExcellonOptionsEnabled() const;

    // OK: only the checked rows' layers are marked for export, each with its row's file name and
    // without a format of its own.
    void OnOK();

    // Loaded by Open with the base width the view set before; saved by OnOK.
    int baseWidth = 8;
    tagNCEXPORTLAYOUT layout;

private:
    CLayerTable& m_design;
    tagNCEXPORTOPTIONS m_options;
    tagFILEFORMAT& m_format;
    std::vector<tagNCEXPORTROW> m_rows;
    bool m_allChecked = true;
};

// The folder the last NC export of the run chose (a session value).
std::string& NcExportFolder();

// File > Export > NC: the options from the settings, the dialog (show returns false for Cancel),
// then the options back into the settings and every checked layer written in the environment's
// NC export format. False when cancelled or a layer was not written.
bool FileExportNC(CLayerTable& design, const std::function<bool(CExportNCDlg&)>& show);
// The same with the write given the request the window made and the checked layers.
bool FileExportNC(CLayerTable& design, const std::function<bool(CExportNCDlg&)>& show,
                  const std::function<bool(const CNcExportRequest&, const std::vector<int>& layers)>& write);
