// "Part Identification": the thin window over the part identification model (sides, layer slots,
// two-pin checks, tolerance, switches), its OK refused with the model's reason until it passes, and
// "Select Packages" over the package selection model in the package mode.
#pragma once

#include <array>

#include <QDialog>

#include "assembly/identify/PartIdDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CPartIdWindow final : public QDialog {
public:
    CPartIdWindow(CPartIdDialogModel& model, QWidget* parent);

    QCheckBox& Top() { return *m_top; }
    QCheckBox& Bottom() { return *m_bottom; }
    QCheckBox& TwoPin() { return *m_twoPin; }
    QCheckBox& Silk() { return *m_silk; }
    QCheckBox& ReportPads() { return *m_report; }
    QCheckBox& NoPrompts() { return *m_noPrompts; }
    QCheckBox& GeneratePaste() { return *m_paste; }
    QPushButton& PasteOptions() { return *m_pasteOptions; }
    QPushButton& LoadLibrary() { return *m_loadLibrary; }
    QPushButton& SelectFootprints() { return *m_selectFootprints; }
    QCheckBox& AdditionalTop() { return *m_additionalTop; }
    QCheckBox& AdditionalBottom() { return *m_additionalBottom; }
    QLineEdit& Tolerance() { return *m_tolerance; }
    QLineEdit& SlotEdit(int slot) { return *m_edits[static_cast<size_t>(slot)]; }
    QToolButton& SlotButton(int slot) { return *m_picks[static_cast<size_t>(slot)]; }
    QPushButton& SelectPackages() { return *m_selectPackages; }
    QPushButton& Ok() { return *m_ok; }

    // OK: the widgets into the model; a refusal is shown as the "Warning" box and the window stays.
    void OnOK();
    // A typed slot, checked as its edit loses the focus.
    void OnSlotEdited(int slot);

private:
    void Read();
    void Follow();

    CPartIdDialogModel& m_model;
    QCheckBox* m_top = nullptr;
    QCheckBox* m_bottom = nullptr;
    QCheckBox* m_twoPin = nullptr;
    QCheckBox* m_silk = nullptr;
    QCheckBox* m_report = nullptr;
    QCheckBox* m_noPrompts = nullptr;
    QCheckBox* m_paste = nullptr;
    QPushButton* m_pasteOptions = nullptr;
    QLabel* m_additional = nullptr;
    QCheckBox* m_additionalTop = nullptr;
    QCheckBox* m_additionalBottom = nullptr;
    QPushButton* m_loadLibrary = nullptr;
    QPushButton* m_selectFootprints = nullptr;
    QLineEdit* m_tolerance = nullptr;
    std::array<QLineEdit*, kPartIdSlotCount> m_edits{};
    std::array<QToolButton*, kPartIdSlotCount> m_picks{};
    QPushButton* m_selectPackages = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_following = false;
};
