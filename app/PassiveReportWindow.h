// Documentation > Reports > Embedded Passives: the linked resistors as a list with grid lines over
// the report model (a click on a heading sorts), the Layer field with its drop list of the
// passive layers, "Save...", "Print" (the report file through the report printer) and "Close".
#pragma once

#include <QDialog>

class CEPReportDialog;
class CLayerTable;
class QLineEdit;
class QToolButton;
class QTreeWidget;

class CPassiveReportWindow final : public QDialog {
public:
    CPassiveReportWindow(CEPReportDialog& model, CLayerTable* design, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QLineEdit& LayerBox() { return *m_layer; }
    // The model's rows shown anew, the first selected and focused.
    void Refill();
    // The Layer field read again and the rows filled for it.
    void Generate();
    // Writes the report file and prints it; false when it could not be written or nothing printed.
    bool Print();

private:
    void PickLayer();

    CEPReportDialog& m_model;
    CLayerTable* m_design;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_layer = nullptr;
    QToolButton* m_drop = nullptr;
};
