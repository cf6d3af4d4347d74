/*
 * Collects the settings for finding embedded passives over a borrowed model. The check boxes go to
 * the model at each click, and ShowChecks then copies back all the checks and enabled states,
 * since one step can affect another. The number fields go through the model when they are left,
 * and accept reads every text field again before the model decides whether the window may close.
 * The layer fields can be typed in or filled from a drop list.
 */
#include "app/FindPassivesWindow.h"

#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/passives/PassiveFindDialog.h"
#include "app/ExportNcWindow.h"

namespace {

QLineEdit* FindEdit(const std::string& text, QWidget* parent)
{
    return new QLineEdit(QString::fromStdString(text), parent);
}

std::string FindText(const QLineEdit* edit) { return edit->text().toStdString(); }

// The field with its drop button, as one row of the form.
QHBoxLayout* FindDropRow(QLineEdit* edit, QPushButton*& button, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    button = new QPushButton(QStringLiteral("\u25BE"), parent);
    button->setFixedWidth(28);
    row->addWidget(edit);
    row->addWidget(button);
    return row;
}

// A drop list of the layers under the button; the chosen number goes into the field.
void DropLayers(QPushButton* button, QLineEdit* field, const std::vector<std::pair<int, std::string>>& layers)
{
    QMenu menu(button);
    for (const auto& [number, label] : layers) {
        QAction* action = menu.addAction(QString::fromStdString(label));
        action->setData(number);
    }
    if (QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height()))))
        field->setText(QString::number(chosen->data().toInt()));
}

}  // namespace

CFindPassivesWindow::CFindPassivesWindow(CEPFindDlgModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Find Embedded Passives"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_passive = FindEdit(model.passiveLayer, this);
    form->addRow(QStringLiteral("Embedded Passive Layer:"), FindDropRow(m_passive, m_passiveDrop, this));
    m_conductive = FindEdit(model.conductiveLayer, this);
    form->addRow(QStringLiteral("Conductive Layer:"), FindDropRow(m_conductive, m_conductiveDrop, this));
    auto* constantRow = new QHBoxLayout;
    m_constant = FindEdit(model.materialConstant, this);
    constantRow->addWidget(m_constant);
    constantRow->addWidget(new QLabel(QStringLiteral("Ohms Per Square"), this));
    form->addRow(QStringLiteral("Material Constant:"), constantRow);
    box->addLayout(form);

    auto* selectBy = new QGroupBox(QStringLiteral("Select Data By"), this);
    auto* selectRow = new QHBoxLayout(selectBy);
    m_byLayer = new QRadioButton(QStringLiteral("Layer"), selectBy);
    m_byWindow = new QRadioButton(QStringLiteral("Window"), selectBy);
    selectRow->addWidget(m_byLayer);
    selectRow->addWidget(m_byWindow);
    (model.byLayer ? m_byLayer : m_byWindow)->setChecked(true);
    box->addWidget(selectBy);

    auto* steps = new QVBoxLayout;
    m_convert = new QCheckBox(QStringLiteral("Convert drawn resistor shapes to flashes"), this);
    steps->addWidget(m_convert);
    auto* convertForm = new QFormLayout;
    // The left margin of 24 sets the tolerance in under its check box, to show that it belongs to
    // that step.
    convertForm->setContentsMargins(24, 0, 0, 0);
    m_convertTol = FindEdit(model.conversionTolerance, this);
    convertForm->addRow(QStringLiteral("Tolerance:"), m_convertTol);
    steps->addLayout(convertForm);
    m_identify = new QCheckBox(QStringLiteral("Identify resistor flashes"), this);
    steps->addWidget(m_identify);
    m_clear = new QCheckBox(QStringLiteral("Clear previously identified flashes"), this);
    auto* clearRow = new QHBoxLayout;
    clearRow->addSpacing(24);
    clearRow->addWidget(m_clear);
    steps->addLayout(clearRow);
    m_build = new QCheckBox(QStringLiteral("Build embedded passive resistor objects"), this);
    steps->addWidget(m_build);
    auto* buildForm = new QFormLayout;
    buildForm->setContentsMargins(24, 0, 0, 0);
    m_buildTol = FindEdit(model.buildTolerance, this);
    buildForm->addRow(QStringLiteral("Tolerance:"), m_buildTol);
    steps->addLayout(buildForm);
    box->addLayout(steps);
    // The boxes were made without any state, so this first call gives them the model's.
    ShowChecks();

    // clicked is sent for the user's action and not for setChecked, so ShowChecks can set the
    // boxes without coming back into these handlers.
    connect(m_convert, &QCheckBox::clicked, this, [this](bool on) {
        m_model.SetConvert(on);
        ShowChecks();
    });
    connect(m_identify, &QCheckBox::clicked, this, [this](bool on) {
        m_model.SetIdentify(on);
        ShowChecks();
    });
    connect(m_clear, &QCheckBox::clicked, this, [this](bool on) {
        m_model.SetClear(on);
        ShowChecks();
    });
    connect(m_build, &QCheckBox::clicked, this, [this](bool on) {
        m_model.SetBuild(on);
        ShowChecks();
    });
    // The number fields are read back when they are left.
    const std::pair<QLineEdit*, CEPFindDlgModel::Field> numbers[] = {
        {m_constant, CEPFindDlgModel::kMaterialConstant},
        {m_convertTol, CEPFindDlgModel::kConversionTolerance},
        {m_buildTol, CEPFindDlgModel::kBuildTolerance},
    };
    // The bindings are captured as copies under their own names, as each connection must keep its
    // own pair after the loop has moved on.
    for (const auto& [edit, field] : numbers)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, field = field] {
            // A reference to the model's own string: the typed text goes in, LeaveField works on
            // it, and whatever it leaves there is shown in the field again. Both steps must use
            // the same string.
            std::string& text = field == CEPFindDlgModel::kMaterialConstant      ? m_model.materialConstant
                                : field == CEPFindDlgModel::kConversionTolerance ? m_model.conversionTolerance
                                                                                  : m_model.buildTolerance;
            text = FindText(edit);
            m_model.LeaveField(field);
            edit->setText(QString::fromStdString(text));
        });
    // The choices are asked for at each click, so the list shows the layers as they are then.
    connect(m_passiveDrop, &QPushButton::clicked, this,
            [this] { DropLayers(m_passiveDrop, m_passive, m_model.PassiveLayerChoices()); });
    connect(m_conductiveDrop, &QPushButton::clicked, this,
            [this] { DropLayers(m_conductiveDrop, m_conductive, m_model.CopperLayerChoices()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so connecting the base's slot still runs this window's override.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
}

void CFindPassivesWindow::ShowChecks()
{
    // The model holds the rules on which steps allow which others; this only shows the result. A
    // new dependency belongs in the model's setters, not here.
    m_convert->setChecked(m_model.convert);
    m_identify->setChecked(m_model.identify);
    m_identify->setEnabled(m_model.identifyEnabled);
    m_clear->setChecked(m_model.clear);
    m_clear->setEnabled(m_model.clearEnabled);
    m_build->setChecked(m_model.build);
    m_convertTol->setEnabled(m_model.conversionToleranceEnabled);
    m_buildTol->setEnabled(m_model.buildToleranceEnabled);
}

void CFindPassivesWindow::accept()
{
    // The number fields are read here as well as on leaving, so the model has the text on screen
    // however OK was reached. The check boxes are not read, because each click has already put
    // them in the model.
    m_model.passiveLayer = FindText(m_passive);
    m_model.conductiveLayer = FindText(m_conductive);
    m_model.materialConstant = FindText(m_constant);
    m_model.conversionTolerance = FindText(m_convertTol);
    m_model.buildTolerance = FindText(m_buildTol);
    m_model.byLayer = m_byLayer->isChecked();
    // The base's accept closes the window, so it runs only when the model agrees. Until then the
    // user can correct the fields.
    if (m_model.Accept())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowFindEmbeddedPassives(CEPFindDlgModel& dialog)
{
    CFindPassivesWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
