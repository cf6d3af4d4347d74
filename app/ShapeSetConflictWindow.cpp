/*
 * Offers three ways out of a shape set name clash and keeps a model in step with the controls. The
 * constructor fills the controls from the model. A click on an action runs Take, which copies the
 * controls into the model, and then Enable, which asks the model what may be edited. OK passes
 * through done, where the model can refuse and keep the window open.
 */
#include "app/ShapeSetConflictWindow.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "stencil/ShapeSetDialogs.h"

CShapeSetConflictWindow::CShapeSetConflictWindow(CShapeSetConflictDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(m_model.caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* names = new QGridLayout;
    names->addWidget(new QLabel(QStringLiteral("Rule Set Name:"), this), 0, 0);
    // The dialog leaves this label empty.
    names->addWidget(new QLabel(this), 0, 1);
    layout->addLayout(names);

    auto* grid = new QGridLayout;
    auto* actions = new QButtonGroup(this);
    const QString actionTexts[3] = {QStringLiteral("Replace existing shape set"),
                                    QStringLiteral("Rename this shape set to:"),
                                    QStringLiteral("Merge the rule sets, on rule name conflicts:")};
    // These numbers become object names, so a control can be found by its number. The button group
    // works with the plain index 0 to 2, which is also the value of the model's action.
    const int actionIds[3] = {3210, 3211, 3212};
    for (int i = 0; i < 3; ++i) {
        m_actions[i] = new QRadioButton(actionTexts[i], this);
        m_actions[i]->setObjectName(QString::number(actionIds[i]));
        actions->addButton(m_actions[i], i);
    }
    m_newName = new QLineEdit(QString::fromStdString(m_model.newName), this);
    m_newName->setObjectName(QStringLiteral("3213"));
    grid->addWidget(m_actions[0], 0, 0, 1, 2);
    grid->addWidget(m_actions[1], 1, 0);
    grid->addWidget(m_newName, 1, 1);
    grid->addWidget(m_actions[2], 2, 0, 1, 2);
    auto* modes = new QButtonGroup(this);
    const QString modeTexts[3] = {QStringLiteral("Overwrite existing rule"), QStringLiteral("Ignore new rule"),
                                  QStringLiteral("Add numeric suffix to the rule name")};
    // Mode 2, for example, is named 3216 and sits in grid row 5, below the Merge button in row 2.
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(modeTexts[i], this);
        m_modes[i]->setObjectName(QString::number(3214 + i));
        modes->addButton(m_modes[i], i);
        grid->addWidget(m_modes[i], 3 + i, 1);
    }
    layout->addLayout(grid);
    // The values index three-element arrays, so one outside 0 to 2 goes to the nearest choice: 7
    // checks the last button.
    m_actions[std::clamp(m_model.action, 0, 2)]->setChecked(true);
    m_modes[std::clamp(m_model.mergeMode, 0, 2)]->setChecked(true);
    // Only user clicks raise idClicked, so the setChecked calls above do not come here. Take must
    // run before Enable, because Enable asks the model and not the buttons.
    connect(actions, &QButtonGroup::idClicked, this, [this](int) {
        Take();
        Enable();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Enable();
}

void CShapeSetConflictWindow::Take()
{
    for (int i = 0; i < 3; ++i) {
        if (m_actions[i]->isChecked())
            m_model.action = i;
        if (m_modes[i]->isChecked())
            m_model.mergeMode = i;
    }
    m_model.newName = m_newName->text().toStdString();
}

void CShapeSetConflictWindow::Enable()
{
    m_newName->setEnabled(m_model.NewNameEnabled());
    for (QRadioButton* mode : m_modes)
        mode->setEnabled(m_model.MergeModesEnabled());
}

// Both accept and reject end here. Returning without the base call leaves exec running, and a
// cancelled window skips Take.
void CShapeSetConflictWindow::done(int result)
{
    if (result == QDialog::Accepted) {
        Take();
        if (!m_model.Ok())
            return;  // the model warned; the dialog stays
    }
    QDialog::done(result);
}

bool RunShapeSetConflictWindow(CShapeSetConflictDialog& model)
{
    CShapeSetConflictWindow window(model, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}
