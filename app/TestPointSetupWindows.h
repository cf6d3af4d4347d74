// The test-point dialogs' windows: "Test Setup", "Test Point Generation", "Probe Setup",
// "Probe Properties" and "Add Test Points", each over its model.
#pragma once

#include <QDialog>

class CLayerTable;
class CProbeSetupDialog;
class CProbeTableDlg;
class CTestSetupDialog;
class CTPGenerateDlg;
class CTPAddDlg;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

// Works on a model and a layer table that belong to the caller: both are held by reference, so
// they must outlive the window. The accessors hand out the live widgets, so code that holds the
// window can read or drive them directly.
class CTestSetupWindow final : public QDialog {
public:
    // Both references are kept for the window's whole life, so neither may be a temporary. The
    // parent is the usual Qt one: a non-null parent deletes the window with itself.
    CTestSetupWindow(CTestSetupDialog& model, CLayerTable& design, QWidget* parent);

    // Like the accessors after it, this dereferences its pointer without a check, so it may be
    // called only once the widget exists.
    QRadioButton& FlyingProbe() { return *m_flying; }
    QRadioButton& BedOfNails() { return *m_bed; }
    QCheckBox& TopSide() { return *m_top; }
    QCheckBox& BottomSide() { return *m_bottom; }
    QLineEdit& TopLayer() { return *m_topLayer; }
    QLineEdit& BottomLayer() { return *m_bottomLayer; }
    QCheckBox& TopMask() { return *m_topMask; }
    QCheckBox& BottomMask() { return *m_bottomMask; }
    QLineEdit& Grid() { return *m_grid; }
    QPushButton& ProbeSetup() { return *m_probes; }
    QPushButton& OkButton() { return *m_ok; }

private:
    void Read();
    void Enable();
    // One handler serves both sides; the flag tells which layer field the pick is for.
    void Pick(bool top);
    void Ok();

    CTestSetupDialog& m_model;
    CLayerTable& m_design;
    // The widget pointers start null, so a use before their creation hits a null pointer and not a
    // stray address.
    QRadioButton *m_flying = nullptr, *m_bed = nullptr;
    QCheckBox *m_top = nullptr, *m_bottom = nullptr, *m_topMask = nullptr, *m_bottomMask = nullptr;
    QLineEdit *m_topLayer = nullptr, *m_bottomLayer = nullptr, *m_grid = nullptr;
    QToolButton *m_topPick = nullptr, *m_bottomPick = nullptr;
    QPushButton *m_probes = nullptr, *m_ok = nullptr;
};

// Needs the layer table besides its model, as the test setup window does; the same lifetime rule
// holds for both references.
class CTPGenerateWindow final : public QDialog {
public:
    CTPGenerateWindow(CTPGenerateDlg& model, CLayerTable& design, QWidget* parent);

    QRadioButton& All() { return *m_all; }
    QRadioButton& EndsOnly() { return *m_ends; }
    QCheckBox& DoubleSided() { return *m_double; }
    QCheckBox& ThroughBarrels() { return *m_barrels; }
    QCheckBox& IgnoreIsolated() { return *m_isolated; }
    QCheckBox& DrillOffset() { return *m_offset; }
    QPushButton& OkButton() { return *m_ok; }

private:
    void Show();
    void Enable();
    void Read();

    CTPGenerateDlg& m_model;
    CLayerTable& m_design;
    QRadioButton *m_all = nullptr, *m_ends = nullptr;
    QCheckBox *m_double = nullptr, *m_barrels = nullptr, *m_isolated = nullptr, *m_offset = nullptr;
    QPushButton* m_ok = nullptr;
};

// Works from its model alone, with no layer table. The list is a table widget whose cells are
// separate from the model.
class CProbeSetupWindow final : public QDialog {
public:
    CProbeSetupWindow(CProbeSetupDialog& model, QWidget* parent);
    QTableWidget& List() { return *m_list; }
    QPushButton& OkButton() { return *m_ok; }

private:
    void Ok();

    CProbeSetupDialog& m_model;
    QTableWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};

// Has the same shape as the probe setup window but a different model type, so the two can't be
// swapped.
class CProbeTableWindow final : public QDialog {
public:
    CProbeTableWindow(CProbeTableDlg& model, QWidget* parent);
    QTableWidget& List() { return *m_list; }
    QPushButton& OkButton() { return *m_ok; }

private:
    void Ok();

    CProbeTableDlg& m_model;
    QTableWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};

// The layer names are labels here, not line edits, so the user can't type into them. It declares
// no handlers of its own.
class CTPAddWindow final : public QDialog {
public:
    CTPAddWindow(CTPAddDlg& model, QWidget* parent);
    QRadioButton& ByFlash() { return *m_byFlash; }
    QRadioButton& ByNet() { return *m_byNet; }
    QRadioButton& Top() { return *m_top; }
    QRadioButton& Bottom() { return *m_bottom; }
    QLabel& TopLayer() { return *m_topLayer; }
    QLabel& BottomLayer() { return *m_bottomLayer; }
    QPushButton& OkButton() { return *m_ok; }

private:
    CTPAddDlg& m_model;
    QRadioButton *m_byFlash = nullptr, *m_byNet = nullptr, *m_top = nullptr, *m_bottom = nullptr;
    QLabel *m_topLayer = nullptr, *m_bottomLayer = nullptr;
    QPushButton* m_ok = nullptr;
};
