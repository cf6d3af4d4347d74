// Documentation > Reports > NC Tools: the tool usage report as a sortable list over the report
// model; edits tools, saves and prints (through the report printer, a PDF file without a display).
#pragma once

#include <QDialog>

class CNCToolReportDlg;
class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;

class CNcToolReportWindow final : public QDialog {
public:
    CNcToolReportWindow(CNCToolReportDlg& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    void Refill();
    // False when no page was printed.
    bool Print();
    void done(int result) override;

private:
    void PickLayer();
    void EditTools();

    CNCToolReportDlg& m_model;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_layer = nullptr;
    QToolButton* m_drop = nullptr;
    QComboBox* m_table = nullptr;
    QComboBox* m_type = nullptr;
};
