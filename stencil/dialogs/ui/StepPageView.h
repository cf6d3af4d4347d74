// The footprint window's Step page controls over their model (stencil/dialogs/StepPage.h): the
// shape-set and thickness boxes, the four clearance options with their values, "Conform to
// Outline", "Selected Pin Steps" and the page's buttons, "Import Step" among them. Every action goes to the model and the
// widgets show the model again.
#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "stencil/dialogs/StepPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CStepPageView final : public QWidget {
public:
    CStepPageView(CStepPage& page, QWidget* parent);

    void Refresh();
    // After the model changed (the window's preview and info box follow).
    std::function<void()> changed;

    QComboBox& ShapeSetBox() { return *m_set; }
    QComboBox& ThicknessBox() { return *m_thickness; }
    QCheckBox& Option(int option) { return *m_options[static_cast<size_t>(option)]; }
    QLineEdit& Value(int option) { return *m_values[static_cast<size_t>(option)]; }
    QCheckBox& Conform() { return *m_conform; }
    QCheckBox& PinSteps() { return *m_pinSteps; }
    QPushButton& ApplyButton() { return *m_apply; }
    QPushButton& DeleteButton() { return *m_delete; }
    QPushButton& DefaultButton() { return *m_default; }
    QPushButton& TableButton() { return *m_table; }
    QPushButton& ImportButton() { return *m_import; }

private:
    void Changed();

    CStepPage& m_page;
    bool m_filling = false;
    QComboBox* m_set = nullptr;
    QComboBox* m_thickness = nullptr;
    std::array<QCheckBox*, kStepOptionCount> m_options{};
    std::array<QLineEdit*, kStepOptionCount> m_values{};
    QCheckBox* m_conform = nullptr;
    QCheckBox* m_pinSteps = nullptr;
    QPushButton* m_table = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_import = nullptr;
};
