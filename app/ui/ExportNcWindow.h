// The windows of the commands' dialogs: each shows its engine model and hands every change to it.
#pragma once

#include <QDialog>

#include "app/shell/WindowDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// File > Export > NC: the NC layers with their file names (checked ones are written), the folder,
// the data and tool options, and the output format's summary.
class CExportNCWindow final : public QDialog {
public:
    CExportNCWindow(CExportNCDlg& model, QWidget* parent);

    QTableWidget& Files() { return *m_files; }
    QCheckBox& DrillData() { return *m_drill; }
    QCheckBox& MillData() { return *m_mill; }
    QLineEdit& Folder() { return *m_folder; }
    QPushButton& ToggleAll() { return *m_toggle; }

private:
    void FillFiles();
    void ShowOptions();

    CExportNCDlg& m_model;
    QTableWidget* m_files = nullptr;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_drill = nullptr;
    QCheckBox* m_mill = nullptr;
    QCheckBox* m_stepRepeat = nullptr;
    QCheckBox* m_segmentArcs = nullptr;
    QCheckBox* m_toolDiameter = nullptr;
    QCheckBox* m_park = nullptr;
    QCheckBox* m_renumber = nullptr;
    QSpinBox* m_start = nullptr;
    QCheckBox* m_unused = nullptr;
    QCheckBox* m_compensation = nullptr;
    QPushButton* m_toggle = nullptr;
    bool m_filling = false;
};

class CQtWindowDialogs final : public IWindowDialogs {
public:
    explicit CQtWindowDialogs(QWidget* parent) : m_parent(parent) {}
    bool ShowExportNC(CExportNCDlg& dialog) override;

private:
    QWidget* m_parent;
};
