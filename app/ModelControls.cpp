/*
 * Ties check boxes, radio buttons and edits to a dialog model through integer identifiers. The
 * factory methods record each control under its identifier, Connect then takes the model's
 * callbacks, and from there each user change goes to the model and is followed by a refresh of all
 * controls. The free functions at the end build common groups of rows from the same factories.
 */
#include "app/ModelControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QRadioButton>
#include <QString>
#include <utility>

QCheckBox* CModelControls::Check(int id, const char* text)
{
    auto* box = new QCheckBox(text);
    // Check boxes and radio buttons share one map, so an identifier must be unique across both; a
    // repeated one replaces the earlier entry. The control has no parent until it is put into a
    // layout.
    m_buttons[id] = box;
    return box;
}

QRadioButton* CModelControls::Radio(int id, const char* text)
{
    auto* button = new QRadioButton(text);
    m_buttons[id] = button;
    return button;
}

QLineEdit* CModelControls::NewEdit(int id)
{
    auto* line = new QLineEdit;
    line->setFixedWidth(96);
    m_edits[id] = line;
    return line;
}

void CModelControls::Exclusive(QObject* owner, int a, int b)
{
    // Radio buttons under one parent exclude each other by default; an own group limits that to
    // this pair. Both must have been created before, since at() throws for an unknown identifier.
    auto* group = new QButtonGroup(owner);
    group->addButton(m_buttons.at(a));
    group->addButton(m_buttons.at(b));
}

QAbstractButton* CModelControls::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLineEdit* CModelControls::Edit(int id) const
{
    const auto it = m_edits.find(id);
    return it == m_edits.end() ? nullptr : it->second;
}

void CModelControls::Connect(QObject* owner, Model model)
{
    m_model = std::move(model);
    // Filled before the signals are connected, so the first values do not come back as user
    // changes. Controls created after Connect get no handler.
    Refresh();
    for (const auto& [id, button] : m_buttons)
        QObject::connect(button, &QAbstractButton::toggled, owner, [this, id = id](bool on) {
            if (m_filling)
                return;
            // One change may alter the state of other controls, so the model is told first and
            // then everything is read again.
            m_model.setChecked(id, on);
            Refresh();
        });
    for (const auto& [id, line] : m_edits)
        QObject::connect(line, &QLineEdit::editingFinished, owner, [this, id = id] { EditDone(id); });
}

void CModelControls::EditDone(int id)
{
    if (m_filling)
        return;
    // After the refresh the box shows the model's text, which may differ from what was typed.
    m_model.editDone(id, Edit(id)->text().toStdString());
    Refresh();
}

void CModelControls::Refresh()
{
    // setChecked emits toggled when the state changes; the flag keeps the handlers from writing
    // these values back to the model.
    m_filling = true;
    for (const auto& [id, button] : m_buttons) {
        button->setChecked(m_model.checked(id));
        button->setEnabled(m_model.enabled(id));
        // Only the visible callback may be left empty; the others are called without a test.
        if (m_model.visible)
            button->setVisible(m_model.visible(id));
    }
    for (const auto& [id, line] : m_edits) {
        line->setText(QString::fromStdString(m_model.text(id)));
        line->setEnabled(m_model.enabled(id));
    }
    m_filling = false;
}

void AddLabelled(QGridLayout* grid, int row, const char* text, QWidget* field)
{
    grid->addWidget(new QLabel(text), row, 0);
    grid->addWidget(field, row, 1);
}

QGroupBox* MaskSidesGroup(CModelControls& controls, const char* title, int top, int bottom, int maxErrors,
                          QGridLayout*& grid)
{
    auto* group = new QGroupBox(title);
    // The grid is handed back so the caller can add rows; rows 0 and 1 are taken here, so the next
    // free one is 2.
    grid = new QGridLayout(group);
    grid->addWidget(controls.Check(top, "Top Mask"), 0, 0);
    grid->addWidget(controls.Check(bottom, "Bottom Mask"), 0, 1);
    AddLabelled(grid, 1, "Maximum Errors:", controls.NewEdit(maxErrors));
    return group;
}

QGroupBox* MaskAlignmentGroup(CModelControls& controls, int tolerance)
{
    auto* group = new QGroupBox("Location Alignment");
    auto* grid = new QGridLayout(group);
    AddLabelled(grid, 0, "Mask Opening to Electrical Pad Tolerance:", controls.NewEdit(tolerance));
    return group;
}

void AddFinePitchRows(CModelControls& controls, QGridLayout* grid, int columns, int detect, int edgeToEdge,
                      int centreToCentre, int spacing)
{
    // Takes rows 0 to 2 of the caller's grid; the check box and the radio pair span the given
    // number of columns, while the spacing row uses columns 0 and 1.
    grid->addWidget(controls.Check(detect, "Detect Fine Pitch Pads"), 0, 0, 1, columns);
    auto* radios = new QHBoxLayout;
    radios->addWidget(controls.Radio(edgeToEdge, "Edge to Edge"));
    radios->addWidget(controls.Radio(centreToCentre, "Center to Center"));
    grid->addLayout(radios, 1, 0, 1, columns);
    AddLabelled(grid, 2, "Spacing:", controls.NewEdit(spacing));
}
