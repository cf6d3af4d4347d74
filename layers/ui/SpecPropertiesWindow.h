// The "Spec Properties" window over its model: a labelled field per property field (the three
// unit and percent fields are combo boxes that take typed texts too), OK and Cancel centred at
// the bottom. It opens where the last OK left it; only the four long texts grow with its width.
#pragma once

#include <QDialog>
#include <array>

#include "layers/SpecEntryProperties.h"

class QComboBox;
class QLineEdit;

class CSpecPropertiesWindow : public QDialog {
public:
    explicit CSpecPropertiesWindow(CSpecEntryProperties& model, QWidget* parent = nullptr);

    // The control of a field: a line edit, or a combo box's edit field.
    QLineEdit* Edit(int field) const { return m_edits[static_cast<std::size_t>(field)]; }
    QComboBox* Combo(int field) const;

    void accept() override;

private:
    CSpecEntryProperties& m_model;
    std::array<QLineEdit*, CSpecEntryProperties::kFieldCount> m_edits{};
    std::array<QComboBox*, CSpecEntryProperties::kFieldCount> m_combos{};
};
