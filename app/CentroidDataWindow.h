// "Part Centroid Information": the modeless window beside the view while parts are identified
// from a centroid list, over the headless model; Skip and Cancel steer the run.
#pragma once

#include <QDialog>

#include "shell/PartsFromCentroidsCommand.h"

class CPartCentroidDataModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The widgets are created in the constructor, so the accessors are valid for the window's whole
// life.
class CCentroidDataWindow final : public QDialog {
public:
    CCentroidDataWindow(CPartCentroidDataModel& model, QWidget* parent);
    // The model's part and progress shown again.
    void Refresh();
    QLabel& Progress() { return *m_progress; }
    QLabel& RefDes() { return *m_refDes; }
    QComboBox& Side() { return *m_side; }
    QLineEdit& Tolerance() { return *m_tolerance; }
    QCheckBox& Detect() { return *m_detect; }
    QCheckBox& SwitchLayers() { return *m_switch; }
    QCheckBox& SilkOnTop() { return *m_silk; }
    QPushButton& SkipButton() { return *m_skip; }
    QPushButton& CancelButton() { return *m_cancel; }

private:
    void ToleranceEdited();
    // Asks the run to stop instead of closing the dialog; the run's owner object closes it.
    void reject() override;

    // Held by reference and written by the controls, so the model must outlive the open window.
    CPartCentroidDataModel& m_model;
    QLabel* m_progress = nullptr;
    QLabel* m_refDes = nullptr;
    QLabel* m_device = nullptr;
    QLabel* m_partNumber = nullptr;
    QLabel* m_location = nullptr;
    QLabel* m_rotation = nullptr;
    QComboBox* m_side = nullptr;
    QLineEdit* m_tolerance = nullptr;
    // Set once from the model in the constructor; Refresh does not touch it.
    QLabel* m_drill = nullptr;
    QCheckBox* m_detect = nullptr;
    QCheckBox* m_switch = nullptr;
    QCheckBox* m_silk = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Gives the run a window it can open, refresh and close without knowing Qt. Refresh and Close are
// harmless while nothing is open.
class CQtCentroidDataWindow final : public ICentroidDataWindow {
public:
    explicit CQtCentroidDataWindow(QWidget* parent) : m_parent(parent) {}
    ~CQtCentroidDataWindow() override;
    void Open(CPartCentroidDataModel& model) override;
    void Refresh() override;
    void Close() override;
    // Null before Open and again right after Close, even though the closed window may not be
    // deleted yet.
    CCentroidDataWindow* Window() const { return m_window; }

private:
    QWidget* m_parent;
    CCentroidDataWindow* m_window = nullptr;
};
