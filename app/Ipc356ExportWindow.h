// The window of the IPC-D-356 export options (dialog 415): a thin view over CExport356ADialog.
#pragma once

#include <QDialog>

#include "netlist/ipc356/IpcExportOptions.h"

// Declares an options dialog that works on an export model held by reference, together with an
// adapter that lets the export code ask for that dialog through an interface. The dialog hands out
// part of its input widgets by reference, and Apply tells its caller whether the window may close.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

class CExport356AWindow final : public QDialog {
public:
    CExport356AWindow(CExport356ADialog& model, QWidget* parent);
    // These accessors dereference their pointers without a null check, so the widget has to exist
    // before the call.
    QLineEdit& FileName() { return *m_path; }
    QLineEdit& DrillLayer() { return *m_drill; }
    QComboBox& Format() { return *m_format; }
    QCheckBox& SolderMask() { return *m_mask; }
    QCheckBox& InnerLayers() { return *m_inner; }
    QCheckBox& Conductors() { return *m_conductors; }
    QCheckBox& Fill() { return *m_fill; }
    QLineEdit& FillSize() { return *m_fillSize; }
    QCheckBox& Adjacency() { return *m_adjacency; }
    QCheckBox& ProbePoints() { return *m_probes; }
    QCheckBox& ComponentInfo() { return *m_component; }
    // Takes the fields into the model and runs its OK; true when the window may close.
    bool Apply();

private:
    void Take();
    void Show();
    // A reference, not a copy: the model must outlive the window.
    CExport356ADialog& m_model;
    QLineEdit* m_path;
    QLineEdit* m_drill;
    QToolButton* m_drillButton;
    QCheckBox* m_metric;
    QCheckBox* m_radians;
    QCheckBox* m_unconnected;
    QCheckBox* m_midPoints;
    QCheckBox* m_mask;
    QCheckBox* m_inner;
    QGroupBox* m_probeGroup;
    QCheckBox* m_probes;
    QCheckBox* m_probeTop;
    QCheckBox* m_probeBottom;
    QCheckBox* m_probesOnly;
    QCheckBox* m_conductors;
    QCheckBox* m_fill;
    QLineEdit* m_fillSize;
    QCheckBox* m_adjacency;
    QLineEdit* m_adjacencyDistance;
    QCheckBox* m_component;
    QLineEdit* m_tolerance;
    QComboBox* m_format;
};

class CQtIpcExportDialogs final : public IIpcExportDialogs {
public:
    explicit CQtIpcExportDialogs(QWidget* parent) : m_parent(parent) {}
    bool ShowExportOptions(CExport356ADialog& dialog) override;

private:
    // A plain pointer that is not cleared if the widget is deleted.
    QWidget* m_parent;
};
