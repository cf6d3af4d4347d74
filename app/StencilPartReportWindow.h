// "Stencil Footprint/Device Report" on the screen over its model: the rows with their red cells,
// the shape set, the two limits, the thickness and "Show Unused" refilling, "Save...", "Print"
// (through the report printer in a fixed-width face) and "Close". Run modal or left open.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "stencil/report/StencilPartReport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CStencilPartReportWindow final : public QDialog {
public:
    CStencilPartReportWindow(CStencilPartReportDlg& model, QWidget* parent);

    QTableWidget& Table() { return *m_table; }
    QComboBox& ShapeSetBox() { return *m_sets; }
    QLineEdit& AreaLimitEdit() { return *m_area; }
    QCheckBox& ShowUnusedBox() { return *m_unused; }
    QPushButton& SaveButton() { return *m_save; }
    QPushButton& PrintButton() { return *m_print; }
    // The model's rows shown anew, its selection selected.
    void Refill();
    // "Close", Escape: the place, columns and settings kept.
    void reject() override;

    // What the buttons ask beyond the model; unset: the program's dialogs and printer.
    CStencilPartReportDlg::ChooseColumnsFn chooseColumns;
    CStencilPartReportDlg::ChooseFileFn chooseFile;
    CStencilPartReportDlg::PrintTextFn printText;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ReadControls();
    void TakeColumns();

    CStencilPartReportDlg& m_model;
    QTableWidget* m_table = nullptr;
    QComboBox* m_sets = nullptr;
    QLineEdit* m_area = nullptr;
    QLineEdit* m_aspect = nullptr;
    QLineEdit* m_thickness = nullptr;
    QCheckBox* m_unused = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    bool m_filling = false;
};

// The window as the program opens it.
class CQtStencilPartReportWindow final : public IStencilPartReportWindow {
public:
    explicit CQtStencilPartReportWindow(QWidget* parent) : m_parent(parent) {}
    ~CQtStencilPartReportWindow() override;
    bool ShowStencilPartReport(CStencilPartReportDlg& dialog, bool modal) override;
    void CloseStencilPartReport(CStencilPartReportDlg& dialog) override;

private:
    QWidget* m_parent;
    QPointer<CStencilPartReportWindow> m_open;
    CStencilPartReportDlg* m_openModel = nullptr;
};
