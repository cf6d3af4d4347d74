// The NC export command: the options kept in the settings, the export dialog's model (the NC
// layers to write with their file names, the folder, the options and the format summary) and the
// command that shows it and writes the chosen layers. The dialog's window only shows the model.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nc/formats/NcExport.h"

class CLayerTable;
struct tagFILEFORMAT;

// The ten options of section "NC Export" (missing keys take their defaults).
tagNCEXPORTOPTIONS LoadNCExportOptions();
void SaveNCExportOptions(const tagNCEXPORTOPTIONS& options);

// "Excellon,2.4,Abs,Inch,Leading": dialect, M.N, mode, units and zero suppression; "???" without
// a format.
std::string NcFormatSummary(const tagFILEFORMAT* format);

// One row of the file list.
struct tagNCEXPORTROW {
    std::string file;
    std::string layerName;
    int layer = 0;  // 0-based
    bool checked = true;
};

class CExportNCDlg {
public:
    static constexpr const char* kCaption = "Export NC";

    CExportNCDlg(CLayerTable& design, const tagNCEXPORTOPTIONS& options, const tagFILEFORMAT& format);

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

    // What the dialog offers: the start number only while renumbering, segment arcs only with
    // mill data, the tool diameter page and the compensation table not for Sieb & Meyer.
    bool StartNumberEnabled() const { return m_options.renumberTools; }
    bool SegmentArcsEnabled() const { return m_options.millData; }
    bool ExcellonOptionsEnabled() const;

    // OK: only the checked rows' layers are marked for export, each with its row's file name and
    // without a format of its own.
    void OnOK();

private:
    CLayerTable& m_design;
    tagNCEXPORTOPTIONS m_options;
    const tagFILEFORMAT& m_format;
    std::vector<tagNCEXPORTROW> m_rows;
    bool m_allChecked = true;
};

// The folder the last NC export of the run chose (a session value).
std::string& NcExportFolder();

// File > Export > NC: the options from the settings, the dialog (show returns false for Cancel),
// then the options back into the settings and every checked layer written in the environment's
// NC export format. False when cancelled or a layer was not written.
bool FileExportNC(CLayerTable& design, const std::function<bool(CExportNCDlg&)>& show);
