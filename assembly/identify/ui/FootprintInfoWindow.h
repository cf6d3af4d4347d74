// "Footprint Information", thin over its model (assembly/identify/FootprintInfoDialog.h): the name,
// the mount type, the keep-order and shift-only boxes, and OK that the model may refuse; and the
// program window's side that shows it.
#pragma once

#include <QDialog>

#include "assembly/identify/FootprintInfoDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFootprintInfoWindow final : public QDialog {
public:
    CFootprintInfoWindow(CFootPrintInfoDlg& model, QWidget* parent);
    QLineEdit& Name() { return *m_name; }
    QRadioButton& SurfaceMount() { return *m_surface; }
    QRadioButton& ThruHole() { return *m_thru; }
    QCheckBox& KeepOrder() { return *m_keepOrder; }
    QCheckBox& ShiftOnly() { return *m_shiftOnly; }
    QPushButton& Ok() { return *m_ok; }
    QPushButton& Cancel() { return *m_cancel; }

private:
    void TryOk();

    CFootPrintInfoDlg& m_model;
    QLineEdit* m_name = nullptr;
    QRadioButton* m_surface = nullptr;
    QRadioButton* m_thru = nullptr;
    QCheckBox* m_keepOrder = nullptr;
    QCheckBox* m_shiftOnly = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Opens where it was last closed; the first time 10 pixels right of and 20 below the parent's
// top-left corner.
class CQtFootprintInfoWindow final : public IFootprintInfoWindow {
public:
    explicit CQtFootprintInfoWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowFootprintInfo(CFootPrintInfoDlg& dialog) override;

private:
    QWidget* m_parent;
};
