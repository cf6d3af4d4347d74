// The windows of the Gerber commands' dialogs: Export Gerber with its data format, Convert to
// Custom's name and Gerber to NC. Each shows its engine model and hands every change to it.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class CExportGerberModel;
class CExportDpfDialog;
class CGerberExportFormatModel;
class CGerberImportFormatModel;
struct tagFORMATROW;
class CGerberToCustomModel;
class CGerberToDrillModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
class QListWidget;
class QSpinBox;
class QTableWidget;

// File > Export > Gerber: a row a layer or composite (checked rows are written, the file name
// editable), the destination folder, the format summary; its place and column widths are kept.
class CExportGerberWindow final : public QDialog {
public:
    CExportGerberWindow(CExportGerberModel& model, QWidget* parent);

    QTableWidget& Files() { return *m_files; }
    QLineEdit& Folder() { return *m_folder; }
    QPushButton& ToggleAll() { return *m_toggle; }
    QPushButton& DataFormat() { return *m_dataFormat; }
    QLabel& Summary() { return *m_summary; }
    // "Data Format...": the format window over the model's format, by default shown modally.
    std::function<bool(CGerberExportFormatModel&)> showFormat;
    // "...": a folder, by default from the folder dialog ("" none).
    std::function<QString(const QString& start)> chooseFolder;

    void done(int result) override;

private:
    void FillFiles();

    CExportGerberModel& m_model;
    QTableWidget* m_files = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_dataFormat = nullptr;
    QLabel* m_summary = nullptr;
    bool m_filling = false;
};

// "Export BARCO": the Gerber export window's layout over the DPF export's model; "Data Format..."
// stays disabled and the format line reads "BARCO Dpf".
class CExportDpfWindow final : public QDialog {
public:
    CExportDpfWindow(CExportDpfDialog& model, QWidget* parent);

    QTableWidget& Files() { return *m_files; }
    QLineEdit& Folder() { return *m_folder; }
    QPushButton& ToggleAll() { return *m_toggle; }
    QPushButton& DataFormat() { return *m_dataFormat; }
    QLabel& Summary() { return *m_summary; }
    // "...": a folder, by default from the folder dialog ("" none).
    std::function<QString(const QString& start)> chooseFolder;

    void done(int result) override;

private:
    void FillFiles();

    CExportDpfDialog& m_model;
    QTableWidget* m_files = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_dataFormat = nullptr;
    QLabel* m_summary = nullptr;
    bool m_filling = false;
};

// "Gerber Export Data Format": dialect, m.n, terminator, mode, zero suppression, G commands,
// character set and the switches; OK stays open while the model refuses. Under m.n a line says
// the step of the digits and units shown, and whether boards of today need finer.
class CGerberExportFormatWindow final : public QDialog {
public:
    CGerberExportFormatWindow(CGerberExportFormatModel& model, QWidget* parent);

    QComboBox& Dialect() { return *m_dialect; }
    QComboBox& Digits() { return *m_digits; }
    QComboBox& Terminator() { return *m_terminator; }
    QButtonGroup& Zeros() { return *m_zeros; }
    QCheckBox& Metric() { return *m_metric; }
    QLabel& DigitsNote() { return *m_digitsNote; }
    QPushButton& SetAsDefault() { return *m_default; }
    // The controls into the model (what OK hands over).
    void Take();

private:
    void Show();
    void ShowDigitsNote();

    CGerberExportFormatModel& m_model;
    QLabel* m_digitsNote = nullptr;
    QComboBox* m_dialect = nullptr;
    QComboBox* m_digits = nullptr;
    QComboBox* m_terminator = nullptr;
    QButtonGroup* m_mode = nullptr;
    QButtonGroup* m_zeros = nullptr;
    QButtonGroup* m_gCommands = nullptr;
    QButtonGroup* m_charset = nullptr;
    QCheckBox* m_metric = nullptr;
    QCheckBox* m_modal = nullptr;
    QCheckBox* m_comments = nullptr;
    QCheckBox* m_userData = nullptr;
    QCheckBox* m_flatten = nullptr;
    QCheckBox* m_polarity = nullptr;
    QCheckBox* m_shortNames = nullptr;
    QCheckBox* m_unused = nullptr;
    QPushButton* m_default = nullptr;
};

// "Gerber to Custom": the new aperture's name and "Replace Original Selection".
class CGerberToCustomWindow final : public QDialog {
public:
    CGerberToCustomWindow(CGerberToCustomModel& model, QWidget* parent);
    QLineEdit& Name() { return *m_name; }
    QCheckBox& Replace() { return *m_replace; }

private:
    CGerberToCustomModel& m_model;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_replace = nullptr;
};

// "Gerber To NC": source and target layers (1-based) and the NC tool table.
class CGerberToDrillWindow final : public QDialog {
public:
    CGerberToDrillWindow(CGerberToDrillModel& model, QWidget* parent);
    QSpinBox& Source() { return *m_source; }
    QSpinBox& Target() { return *m_target; }
    QComboBox& Table() { return *m_table; }

private:
    void FillTables();

    CGerberToDrillModel& m_model;
    QSpinBox* m_source = nullptr;
    QSpinBox* m_target = nullptr;
    QComboBox* m_table = nullptr;
    bool m_filling = false;
};

// "Gerber Import Data Format": the controls over the import descriptor, the sample of the file as
// read with them, its first lines and its size.
class CGerberImportFormatWindow final : public QDialog {
public:
    CGerberImportFormatWindow(CGerberImportFormatModel& model, QWidget* parent);

    QComboBox& Dialect() { return *m_dialect; }
    QComboBox& Digits() { return *m_digits; }
    QButtonGroup& StepRepeat() { return *m_stepRepeat; }
    QCheckBox& ToCustoms() { return *m_toCustoms; }
    QButtonGroup& CharacterSet() { return *m_charset; }
    QListWidget& Lines() { return *m_lines; }
    QLabel& Size() { return *m_size; }
    QLabel& Picture() { return *m_picture; }
    QPushButton& Apply() { return *m_apply; }
    QPushButton& BoardSize() { return *m_boardSize; }
    // The controls into the model's fields.
    void Take();

private:
    void Show();
    void ShowSample();
    void ShowLines();
    void Changed();

    CGerberImportFormatModel& m_model;
    QComboBox* m_dialect = nullptr;
    QComboBox* m_digits = nullptr;
    QComboBox* m_terminator = nullptr;
    QButtonGroup* m_mode = nullptr;
    QButtonGroup* m_zeros = nullptr;
    QButtonGroup* m_charset = nullptr;
    QButtonGroup* m_stepRepeat = nullptr;
    QButtonGroup* m_polarity = nullptr;
    QButtonGroup* m_arcs = nullptr;
    QGroupBox* m_srBox = nullptr;
    QCheckBox* m_metric = nullptr;
    QCheckBox* m_merge = nullptr;
    QCheckBox* m_crlf = nullptr;
    QCheckBox* m_toCustoms = nullptr;
    QCheckBox* m_smallArcs = nullptr;
    QCheckBox* m_applyAll = nullptr;
    QLineEdit* m_minAngle = nullptr;
    QLineEdit* m_minDelta = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_size = nullptr;
    QListWidget* m_lines = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_boardSize = nullptr;
    bool m_filling = false;
};

// "Gerber Formats Differ": a row per sniffed file; Continue takes the selected row.
class CFormatsDifferWindow final : public QDialog {
public:
    CFormatsDifferWindow(const std::vector<tagFORMATROW>& rows, int selected, QWidget* parent);
    QTableWidget& Rows() { return *m_rows; }
    int Selected() const;

private:
    QTableWidget* m_rows = nullptr;
};
