// Documentation > Reports > Panel Details: the panel report's images and placements as a sortable
// list over the report model; saves and prints (through the report printer, a PDF file without a
// display).
#pragma once

#include <QDialog>

#include <vector>

class CPanelReportDlg;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CPanelReportWindow final : public QDialog {
public:
    CPanelReportWindow(CPanelReportDlg& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QLabel& Info() { return *m_info; }
    void Refill();
    // False when nothing was printed.
    bool Print();
    // "Close": the window's place and the column widths are kept, then it closes.
    void Close();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RowClicked(QTreeWidgetItem* item, int column);

    CPanelReportDlg& m_model;
    QTreeWidget* m_list = nullptr;
    QLabel* m_info = nullptr;
    int m_clientWidth = 0;
};
