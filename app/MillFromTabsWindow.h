// The "Create Mill Paths from Tabs" window: the source and destination layers (one-based), each
// with its pick button.
#pragma once

#include <QDialog>

class CLayerTable;
class QLineEdit;
struct CCreateMillPathsFromTabsDlg;

class CMillFromTabsWindow final : public QDialog {
public:
    CMillFromTabsWindow(CCreateMillPathsFromTabsDlg& model, const CLayerTable& design, QWidget* parent);
    void accept() override;

private:
    CCreateMillPathsFromTabsDlg& m_model;
    QLineEdit* m_source;
    QLineEdit* m_destination;
};
