// "Export Stencil Gerber Files" on the screen: the files of the paste layers, their steps, cut
// files and outlines as a list of ticked rows over the rows model, the folder the files go to,
// OK and Cancel. OK hands the ticks over as the export's selection; a row's label edit renames
// its file; "Data Format..." edits the output format the files are written in.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "stencil/steps/StepExportRows.h"

class CGerberExportFormatModel;
class CLayerTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class CSteppedStencilExportWindow final : public QDialog {
public:
    CSteppedStencilExportWindow(CLayerTable& design, CStepExportSettings& settings, std::vector<CST_Data>& steps,
                                std::string& folder, QWidget* parent);

    // One row per file: "Filename" (ticked, editable), "Layer Name" and "Thickness".
    QTableWidget& Rows() { return *m_list; }
    QLineEdit& FolderBox() { return *m_folder; }
    void accept() override;
    // A row's label edited: its file renamed through the rows model.
    void RowEdited(QTableWidgetItem* item);
    // "Unselect All" / "Select All": every row unticked, then ticked, by turns.
    void ToggleAll();
    QPushButton& SelectAllButton() { return *m_selectAll; }
    // The file names are made from this design file ("untitled" when empty).
    std::string designPath;
    // The naming controls into the settings, and back.
    void TakeNaming();
    void ShowNaming();
    // The separate check box: the rows built again with or without cut files and outlines.
    QCheckBox& SeparateBox() { return *m_separate; }
    void RebuildRows();
    // "Refresh Filenames", "Reset To Defaults" (the rows keep the old names until a refresh) and
    // "Save As Defaults".
    void RefreshNames();
    void ResetToDefaults();
    void SaveAsDefaults();
    // Step naming: base, top, bottom, cut and step suffixes, cut and step extensions; outline
    // naming: base, top, bottom, weld, inside and outside suffixes, extension.
    QComboBox& StepBase() { return *m_stepBase; }
    QComboBox& OutlineBase() { return *m_outlineBase; }
    QLineEdit& NamingEdit(int n) { return *m_naming[n]; }
    // "Data Format...": the program's Gerber output format edited; the summary follows.
    void EditDataFormat();
    QLabel& FormatSummaryText() { return *m_summary; }
    // The format window; tests answer it.
    std::function<bool(CGerberExportFormatModel&)> showFormat;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_columnsSet = false;
    CLayerTable& m_design;
    CStepExportSettings& m_settings;
    std::vector<CST_Data>& m_steps;
    std::string& m_folderOut;
    std::vector<StepExportRow> m_rows;
    QTableWidget* m_list = nullptr;
    QPushButton* m_selectAll = nullptr;
    bool m_untickNext = true;
    bool m_outlines = false;
    QCheckBox* m_separate = nullptr;
    QComboBox* m_stepBase = nullptr;
    QComboBox* m_outlineBase = nullptr;
    QLineEdit* m_naming[12] = {};
    QLineEdit* m_folder = nullptr;
    QLabel* m_summary = nullptr;
};

// The export command's dialog on the current design; true on OK.
bool RunSteppedStencilExportWindow(CStepExportSettings& settings, std::vector<CST_Data>& steps, std::string& folder);
