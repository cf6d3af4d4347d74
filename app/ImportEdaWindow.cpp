/*
 * Runs the two import option windows modally over models that the caller owns. Show copies a
 * model's values and enabled states onto the controls, and Collect copies the controls back. A
 * click that can change other options makes a round trip: Collect, a setter on the model, then
 * Show. While Show writes to the controls, m_showing is set so that the toggled handlers ignore
 * those changes. OK collects once more before it closes the window, and the two functions at the
 * end report whether the user accepted.
 */
#include "app/ImportEdaWindow.h"

#include <functional>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "io/import/cad/ImportOptions.h"

namespace {

QCheckBox* ImportOptionBox(const char* text, QWidget* parent)
{
    return new QCheckBox(QString::fromLatin1(text), parent);
}

// The collect callback is copied into the connection, so the temporary passed by a constructor may
// go away once this returns. It runs before accept(), which means the model is already filled when
// exec() returns to the caller.
QDialogButtonBox* ImportOptionButtons(QDialog* dialog, QVBoxLayout* layout, const std::function<void()>& collect)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, collect] {
        collect();
        dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CImportEdaWindow::CImportEdaWindow(CImportEdaDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(m_model.Title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_assign = ImportOptionBox(m_model.AssignText(), this);
    m_generate = ImportOptionBox(CImportEdaDialogModel::kGenerateText, this);
    m_compare = ImportOptionBox(CImportEdaDialogModel::kCompareText, this);
    m_shift = ImportOptionBox(CImportEdaDialogModel::kShiftText, this);
    layout->addWidget(m_assign);
    layout->addWidget(m_generate);
    layout->addWidget(m_compare);
    layout->addWidget(m_shift);
    ImportOptionButtons(this, layout, [this] { Collect(); });
    // The first Show runs before toggled is connected, so filling the boxes cannot start a Collect
    // from half-filled controls.
    Show();
    // This is the one box that refreshes the window at once. Ticks in the other three stay in the
    // controls until the next Collect, either here or on OK.
    connect(m_assign, &QCheckBox::toggled, this, [this](bool) {
        if (m_showing)
            return;
        Collect();
        Show();
    });
}

// Assign goes in last. Whatever SetAssign does to the other options then works on the values now
// on screen, and no later setter here overwrites it.
void CImportEdaWindow::Collect()
{
    m_model.SetGenerate(m_generate->isChecked());
    m_model.SetCompare(m_compare->isChecked());
    m_model.SetShiftOnly(m_shift->isChecked());
    m_model.SetAssign(m_assign->isChecked());
}

// setChecked emits toggled at once when the state changes. Without m_showing, the first setChecked
// would run Collect while the other boxes still hold their old ticks, and those would replace the
// model's values. The shift box has no enabled state in the model, so it is left as it is.
void CImportEdaWindow::Show()
{
    m_showing = true;
    m_assign->setChecked(m_model.Assign());
    m_generate->setChecked(m_model.Generate());
    m_compare->setChecked(m_model.Compare());
    m_shift->setChecked(m_model.ShiftOnly());
    m_assign->setEnabled(m_model.AssignEnabled());
    m_generate->setEnabled(m_model.GenerateEnabled());
    m_compare->setEnabled(m_model.CompareEnabled());
    m_showing = false;
}

CImportOdbxWindow::CImportOdbxWindow(CImportODBXDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(m_model.Title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QString::fromLatin1(CImportODBXDialogModel::kInputFileText), this));
    m_file = new QLineEdit(this);
    fileRow->addWidget(m_file, 1);
    m_browse = new QPushButton(QString::fromLatin1(CImportODBXDialogModel::kBrowseText), this);
    fileRow->addWidget(m_browse);
    layout->addLayout(fileRow);
    auto* group = new QGroupBox(QString::fromLatin1(CImportODBXDialogModel::kGroupText), this);
    auto* options = new QVBoxLayout(group);
    // Both radio buttons have the group box as parent, which makes Qt treat them as mutually
    // exclusive.
    m_yes = new QRadioButton(QString::fromLatin1(CImportODBXDialogModel::kYesText), group);
    m_graphics = new QRadioButton(QString::fromLatin1(CImportODBXDialogModel::kGraphicsOnlyText), group);
    options->addWidget(m_yes);
    options->addWidget(m_graphics);
    layout->addWidget(group);
    m_assign = ImportOptionBox(m_model.AssignText(), this);
    m_generate = ImportOptionBox(CImportEdaDialogModel::kGenerateText, this);
    m_compare = ImportOptionBox(CImportEdaDialogModel::kCompareText, this);
    layout->addWidget(m_assign);
    layout->addWidget(m_generate);
    layout->addWidget(m_compare);
    ImportOptionButtons(this, layout, [this] { Collect(); });
    // The path is written here and after a successful browse. Show leaves it alone, so a refresh
    // never disturbs what the user is typing.
    m_file->setText(QString::fromStdString(m_model.inputFile));
    Show();

    // One click emits toggled from both radio buttons, off for one and on for the other. Testing
    // "on" makes the choice reach the model once.
    connect(m_yes, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_showing)
            ChooseGraphicsOnly(false);
    });
    connect(m_graphics, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_showing)
            ChooseGraphicsOnly(true);
    });
    connect(m_assign, &QCheckBox::toggled, this, [this](bool) {
        if (m_showing)
            return;
        Collect();
        Show();
    });
    connect(m_browse, &QPushButton::clicked, this, &CImportOdbxWindow::OnBrowse);
}

// The radio choice is not read here because ChooseGraphicsOnly hands it to the model at the moment
// of the click.
void CImportOdbxWindow::Collect()
{
    m_model.inputFile = m_file->text().toStdString();
    m_model.SetGenerate(m_generate->isChecked());
    m_model.SetCompare(m_compare->isChecked());
    m_model.SetAssign(m_assign->isChecked());
}

// Collect comes first so that the typed path and the current ticks are in the model before Show
// writes the model's values back over the boxes.
void CImportOdbxWindow::ChooseGraphicsOnly(bool on)
{
    Collect();
    m_model.SetGraphicsOnly(on);
    Show();
}

// The typed path is stored first so that Browse finds it in the model. When Browse returns false
// the edit keeps its text.
void CImportOdbxWindow::OnBrowse()
{
    m_model.inputFile = m_file->text().toStdString();
    if (m_model.Browse())
        m_file->setText(QString::fromStdString(m_model.inputFile));
}

void CImportOdbxWindow::Show()
{
    m_showing = true;
    m_yes->setChecked(!m_model.GraphicsOnly());
    // Qt refuses to uncheck the checked button of an exclusive pair. When GraphicsOnly turns true,
    // the call on m_yes above does nothing, and checking m_graphics here is what clears m_yes.
    // Both calls are needed to cover both directions.
    m_graphics->setChecked(m_model.GraphicsOnly());
    m_assign->setChecked(m_model.Assign());
    m_generate->setChecked(m_model.Generate());
    m_compare->setChecked(m_model.Compare());
    m_assign->setEnabled(m_model.AssignEnabled());
    m_generate->setEnabled(m_model.GenerateEnabled());
    m_compare->setEnabled(m_model.CompareEnabled());
    m_showing = false;
}

// The window lives on the stack for the length of exec(), and results come back through the model
// reference. A false return does not mean the model is untouched, since toggling the assign box
// has already stored values.
bool CQtWindowDialogs::ShowImportEda(CImportEdaDialogModel& dialog)
{
    CImportEdaWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowImportODBX(CImportODBXDialogModel& dialog)
{
    CImportOdbxWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
