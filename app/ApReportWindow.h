// Documentation > Reports > Apertures: the aperture use report as a sortable list with its
// warnings, over the report model; saves, prints, and opens Setup > Apertures on a row.
#pragma once

#include <QDialog>

class CApReportModel;
class CLayerTable;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class CApReportWindow final : public QDialog {
public:
    CApReportWindow(CApReportModel& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QLineEdit& LayerBox() { return *m_layer; }
    // The model's rows shown anew, the first selected.
    void Refill();
    // "Generate", "Edit Selected...", "Print" (false when no page was printed).
    void Generate();
    void EditSelected();
    bool Print();
    void done(int result) override;

private:
    void PickLayer();

    CApReportModel& m_model;
    CLayerTable& m_design;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_layer = nullptr;
    QToolButton* m_drop = nullptr;
};
