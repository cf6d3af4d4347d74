// Assembly > Fiducials > Report...: the fiducial report as a list with its type and side filters,
// sorted by a click on a heading; saves and prints the text in the list's order.
#pragma once

#include <QDialog>

class CFiducialReportModel;
class QComboBox;
class QTreeWidget;

class CFiducialReportWindow final : public QDialog {
public:
    CFiducialReportWindow(CFiducialReportModel& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QComboBox& TypeBox() { return *m_type; }
    QComboBox& SideBox() { return *m_side; }
    // The model's rows shown anew, the first selected, the caption from the report.
    void Refill();
    // The filters read from the boxes, the report made again.
    void Filter();
    bool Print();
    void Save();

private:
    CFiducialReportModel& m_model;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_side = nullptr;
};
