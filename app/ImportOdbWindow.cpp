/*
 * Offers the three ways to import ODB++ data together with the assign, generate and compare
 * options. Choosing a way or toggling assign stores the boxes, lets the model react, and shows the
 * result, since the model decides which boxes are enabled. The m_showing flag keeps the refresh
 * from being taken for user input. OK stores the boxes a last time and closes.
 */
#include "app/ImportOdbWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "io/import/cad/ImportOptions.h"

CImportOdbWindow::CImportOdbWindow(CImportODBDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(m_model.Title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QString::fromLatin1(CImportODBDialogModel::kGroupText), this);
    auto* options = new QVBoxLayout(group);
    m_cadnet = new QRadioButton(QString::fromLatin1(CImportODBDialogModel::kCadnetText), group);
    m_eda = new QRadioButton(QString::fromLatin1(CImportODBDialogModel::kEdaDataText), group);
    m_graphics = new QRadioButton(QString::fromLatin1(CImportODBDialogModel::kGraphicsOnlyText), group);
    options->addWidget(m_cadnet);
    options->addWidget(m_eda);
    options->addWidget(m_graphics);
    layout->addWidget(group);
    m_assign = new QCheckBox(QString::fromLatin1(m_model.AssignText()), this);
    m_generate = new QCheckBox(QString::fromLatin1(CImportEdaDialogModel::kGenerateText), this);
    m_compare = new QCheckBox(QString::fromLatin1(CImportEdaDialogModel::kCompareText), this);
    layout->addWidget(m_assign);
    layout->addWidget(m_generate);
    layout->addWidget(m_compare);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The controls are filled before the toggled connections exist, so the starting state is not
    // reported back as a choice.
    Show();

    // Ties a radio button to its option value. The inner handler copies the value, so it outlives
    // this local helper. A change of choice makes two buttons emit toggled; the one switched off
    // is ignored.
    const auto option = [this](QRadioButton* button, int value) {
        connect(button, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on && !m_showing)
                ChooseOption(value);
        });
    };
    option(m_cadnet, CImportODBDialogModel::Cadnet);
    option(m_eda, CImportODBDialogModel::EdaData);
    option(m_graphics, CImportODBDialogModel::GraphicsOnly);
    connect(m_assign, &QCheckBox::toggled, this, [this](bool) {
        if (m_showing)
            return;
        Collect();
        Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Collect();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The radio choice is absent here because ChooseOption stores it at the click. Assign is set after
// the other two, so their setters cannot undo its effect on them.
void CImportOdbWindow::Collect()
{
    m_model.SetGenerate(m_generate->isChecked());
    m_model.SetCompare(m_compare->isChecked());
    m_model.SetAssign(m_assign->isChecked());
}

// The ticks are saved before the option changes. Otherwise Show would replace unsaved ticks in
// generate and compare with the model's older values.
void CImportOdbWindow::ChooseOption(int option)
{
    Collect();
    m_model.SetOption(option);
    Show();
}

void CImportOdbWindow::Show()
{
    m_showing = true;
    const int option = m_model.GetOption();
    // The group is exclusive, so unchecking the current button has no effect until another is
    // checked. Going from Cadnet to GraphicsOnly, the first call is ignored and the third one
    // switches both buttons, emitting toggled while m_showing is still set.
    m_cadnet->setChecked(option == CImportODBDialogModel::Cadnet);
    m_eda->setChecked(option == CImportODBDialogModel::EdaData);
    m_graphics->setChecked(option == CImportODBDialogModel::GraphicsOnly);
    m_assign->setChecked(m_model.Assign());
    m_generate->setChecked(m_model.Generate());
    m_compare->setChecked(m_model.Compare());
    m_assign->setEnabled(m_model.AssignEnabled());
    m_generate->setEnabled(m_model.GenerateEnabled());
    m_compare->setEnabled(m_model.CompareEnabled());
    m_showing = false;
}

// True means OK was pressed and the last Collect has run. Earlier choices are in the model even
// when this returns false.
bool CQtWindowDialogs::ShowImportODB(CImportODBDialogModel& dialog)
{
    CImportOdbWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
