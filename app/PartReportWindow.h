// Assembly > Parts > BOM Report: the part report as a list with its filters, over the report
// model; saves and prints the text report and exports the rows as a centroid file.
#pragma once

#include <QDialog>

#include "assembly/parts/CentroidExport.h"

class CPartReportModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QTreeWidget;

class CPartReportWindow final : public QDialog {
public:
    CPartReportWindow(CPartReportModel& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QComboBox& TypeBox() { return *m_type; }
    QComboBox& FootprintBox() { return *m_footprint; }
    QComboBox& DeviceBox() { return *m_device; }
    // The model's rows shown anew in the list's column order, the first selected.
    void Refill();
    // The filters read from the controls, the list filled again (a note when nothing is listed).
    void Filter();
    bool Print();
    void ExportCentroid();
    void done(int result) override;

private:
    void FillDeviceBox();
    void PickLayer();

    CPartReportModel& m_model;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_layer = nullptr;
    QToolButton* m_drop = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_footprint = nullptr;
    QComboBox* m_device = nullptr;
};

// "Export Centroid File" over the options and the column titles in display order.
class CExportCentroidWindow final : public QDialog {
public:
    CExportCentroidWindow(CentroidExportOptions& options, const std::vector<std::string>& titles, std::string& path,
                          QWidget* parent);
    void accept() override;
    QLineEdit& FileBox() { return *m_file; }

private:
    CentroidExportOptions& m_options;
    std::string& m_path;
    QLineEdit* m_file = nullptr;
    QRadioButton* m_comma = nullptr;
    QCheckBox* m_title = nullptr;
    QCheckBox* m_mirror = nullptr;
    QLineEdit* m_rotation = nullptr;
    std::vector<QCheckBox*> m_columns;
};
