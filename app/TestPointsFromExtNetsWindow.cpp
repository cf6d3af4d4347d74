/*
 * Builds a modal window that edits its model as the user works. Typing in a layer field or
 * toggling the check box writes to the model at once, while a layer pick goes the other way: the
 * model changes first and the fields are refilled from it. OK lets the model finish and then
 * closes with Accepted; Cancel closes without calling the model's Ok, though edits made until then
 * are already in the model.
 */
#include "app/TestPointsFromExtNetsWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "netlist/testpoints/ExtNetTestPoints.h"

CTestPointsFromExtNetsWindow::CTestPointsFromExtNetsWindow(CTPFromExtNetsDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(CTPFromExtNetsDialog::kTitle);
    auto* grid = new QGridLayout;
    m_top = new QLineEdit(QString::fromStdString(model.topLayerText), this);
    m_bottom = new QLineEdit(QString::fromStdString(model.bottomLayerText), this);
    auto* topButton = new QPushButton("...", this);
    auto* bottomButton = new QPushButton("...", this);
    // Push buttons in a QDialog are auto-default, so without this Enter in a layer field could
    // open a pick instead of pressing OK.
    topButton->setAutoDefault(false);
    bottomButton->setAutoDefault(false);
    grid->addWidget(new QLabel("Layer for Top Points:", this), 0, 0);
    grid->addWidget(m_top, 0, 1);
    grid->addWidget(topButton, 0, 2);
    grid->addWidget(new QLabel("Layer for Bottom Points:", this), 1, 0);
    grid->addWidget(m_bottom, 1, 1);
    grid->addWidget(bottomButton, 1, 2);
    m_use099 = new QCheckBox("Create only from Test Point Location (099) Records", this);
    m_use099->setChecked(model.use099);
    m_use099->setEnabled(model.Use099Enabled());
    grid->addWidget(m_use099, 2, 0, 1, 3);
    // textEdited fires for typing only, not for setText, so the refill in Pick doesn't write back
    // into the model.
    connect(m_top, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.topLayerText = t.toStdString(); });
    connect(m_bottom, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.bottomLayerText = t.toStdString(); });
    connect(m_use099, &QCheckBox::toggled, this, [this](bool on) { m_model.use099 = on; });
    connect(topButton, &QPushButton::clicked, this, [this] { Pick(true); });
    connect(bottomButton, &QPushButton::clicked, this, [this] { Pick(false); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// Both fields are refilled whichever button was pressed, so the window follows any change the
// model made. A false result leaves them as they are.
void CTestPointsFromExtNetsWindow::Pick(bool top)
{
    if (!m_model.PickLayers(top))
        return;
    m_top->setText(QString::fromStdString(m_model.topLayerText));
    m_bottom->setText(QString::fromStdString(m_model.bottomLayerText));
}

void CTestPointsFromExtNetsWindow::Ok()
{
    // Must come before accept, so that the model has done its work when exec returns.
    m_model.Ok();
    accept();
}

bool CQtWindowDialogs::ShowTestPointsFromExtNets(CTPFromExtNetsDialog& dialog)
{
    CTestPointsFromExtNetsWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
