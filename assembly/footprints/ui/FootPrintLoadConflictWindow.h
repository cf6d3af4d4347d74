// "Footprint Library Load Conflict Resolution": the thin window over the conflict choices
// (assembly/footprints/FootPrintLoadConflict.h), and the program window's side that shows it.
#pragma once

#include <array>

#include <QDialog>

#include "assembly/footprints/FootPrintLoadConflict.h"

class QPushButton;
class QRadioButton;

class CFootPrintLoadConflictWindow final : public QDialog {
public:
    CFootPrintLoadConflictWindow(CFootPrintLoadConflictModel& model, QWidget* parent);

    QRadioButton& DeleteButton() { return *m_delete; }
    QRadioButton& MergeButton() { return *m_merge; }
    QRadioButton& FootPrintButton(int answer) { return *m_footprint[static_cast<size_t>(answer)]; }
    QRadioButton& DeviceButton(int answer) { return *m_device[static_cast<size_t>(answer)]; }
    QPushButton& Ok() { return *m_ok; }
    QPushButton& Cancel() { return *m_cancel; }

    // OK: the model takes the checked buttons and the window closes.
    void OnOK();

private:
    // The conflict buttons follow the model: enabled only while merging with conflicts.
    void Follow();

    CFootPrintLoadConflictModel& m_model;
    QRadioButton* m_delete = nullptr;
    QRadioButton* m_merge = nullptr;
    std::array<QRadioButton*, 2> m_footprint{};
    std::array<QRadioButton*, 4> m_device{};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

class CQtFootPrintLoadConflictWindow final : public IFootPrintLoadConflictWindow {
public:
    explicit CQtFootPrintLoadConflictWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowLoadConflict(CFootPrintLoadConflictModel& model) override;

private:
    QWidget* m_parent;
};
