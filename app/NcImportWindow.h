// The windows of File > Import > NC ("NC Import Data Format", with its preview drawn by the view)
// and File > Import > NC Tool List ("Import NC Tools"); each shows its model and hands it what the
// user does.
#pragma once

#include <QDialog>

class CLayerTable;
class CNCImportDlg;
class CNCImportToolsDlg;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class CNCImportWindow final : public QDialog {
public:
    CNCImportWindow(CNCImportDlg& model, CLayerTable& design, QWidget* parent);

    QLineEdit& Destination() { return *m_destination; }
    QToolButton& PickLayer() { return *m_pick; }
    QComboBox& ToolTable() { return *m_table; }
    QComboBox& Dialect() { return *m_dialect; }
    QComboBox& Digits() { return *m_digits; }
    QLabel& DigitsLabel() { return *m_digitsLabel; }
    QButtonGroup& Units() { return *m_units; }
    QButtonGroup& Plating() { return *m_plating; }
    QButtonGroup& Mode() { return *m_mode; }
    QCheckBox& RnM02() { return *m_rnm02; }
    QPushButton& Apply() { return *m_apply; }
    QPushButton& BoardSize() { return *m_boardSize; }
    QLabel& Size() { return *m_size; }
    QLabel& Picture() { return *m_picture; }
    QListWidget& Sample() { return *m_sample; }

private:
    void Show();
    void Take();
    void Changed();
    void ShowPreview();

    CNCImportDlg& m_model;
    CLayerTable& m_design;
    QLineEdit* m_destination = nullptr;
    QToolButton* m_pick = nullptr;
    QComboBox* m_table = nullptr;
    QComboBox* m_dialect = nullptr;
    QLabel* m_digitsLabel = nullptr;
    QComboBox* m_digits = nullptr;
    QButtonGroup* m_mode = nullptr;
    QButtonGroup* m_zeros = nullptr;
    QButtonGroup* m_units = nullptr;
    QButtonGroup* m_charset = nullptr;
    QButtonGroup* m_plating = nullptr;
    QCheckBox* m_rnm02 = nullptr;
    QCheckBox* m_applyToAll = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_boardSize = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_picture = nullptr;
    QListWidget* m_sample = nullptr;
    bool m_filling = false;
};

// "&New Converter..." and "&Edit Converter..." stay disabled: the tool converter editor has no
// window yet.
class CNCImportToolsWindow final : public QDialog {
public:
    CNCImportToolsWindow(CNCImportToolsDlg& model, QWidget* parent);

    QLineEdit& FileName() { return *m_file; }
    QComboBox& Format() { return *m_format; }
    QComboBox& Destination() { return *m_destination; }
    QPushButton& NewConverter() { return *m_new; }
    QPushButton& EditConverter() { return *m_edit; }

private:
    void Take();
    // "&Edit Converter..." only for a converter the editor can read.
    void UpdateEditConverter();
    void OpenEditor(bool edit);

    CNCImportToolsDlg& m_model;
    QLineEdit* m_file = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_destination = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
};
