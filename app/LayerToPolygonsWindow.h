// The "Layer to Polygons" window over its model.
#pragma once

#include <QDialog>

class CCompo2LyrDlg;
class QLineEdit;

class CLayerToPolygonsWindow final : public QDialog {
public:
    CLayerToPolygonsWindow(CCompo2LyrDlg& model, QWidget* parent);
    QLineEdit& SourceField() { return *m_source; }
    QLineEdit& DestinationField() { return *m_destination; }
    // The dialog stays open while the model refuses the layers.
    void accept() override;

private:
    CCompo2LyrDlg& m_model;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
};
