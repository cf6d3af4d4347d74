/*
 * Puts the dimension and redline dialogs on the screen over their models. The dimension text and
 * redline balloon windows share helpers for six numeric fields, a fixed font and a text box, and
 * can stay open beside the main window. While open they hold a reference to the caller's model, so
 * closing one detaches it from the model before it is hidden and deleted later. The options and
 * properties dialogs are built on the stack and run modally, copying their widgets into the model
 * on OK.
 */
#include "app/DimensionWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ButtonGroups.h"
#include "app/ExportNcWindow.h"
#include "app/TextEditFile.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/DimensionDialogs.h"
#include "netshared/RedlineProperties.h"
#include "shell/DimensionCommands.h"
#include "shell/RedlineCommands.h"
#include "shell/WindowDialogs.h"

namespace {

// Ids and labels are matched by position, as are the edits in a window's fields array: id 210
// stands at index 2, so it is labelled "Rotation:" and edited by fields[2]. A change to the order
// must be made in both arrays.
constexpr int kDimTextIds[6] = {230, 240, 210, 220, 260, 270};
constexpr const char* kDimTextLabels[6] = {"Height:", "Width:", "Rotation:", "Slant:", "Line Spacing:", "Char Spacing:"};

// Callers dereference the result at once, so the model must know all six ids of kDimTextIds.
std::string* DimTextField(CBaseTextDlg& model, int id) { return model.FieldOf(id); }

int DimTextIndex(int id)
{
    for (int k = 0; k < 6; ++k)
        if (kDimTextIds[k] == id)
            return k;
    // An id outside the table falls back to index 0, the Height edit, so Field() has an edit to
    // return for any id.
    return 0;
}

// The text fields, the one font (shown, not chosen) and the text edit of a text dialog.
void AddDimTextFields(QDialog* window, QFormLayout* form, CBaseTextDlg& model, QLineEdit* fields[6], QComboBox*& font,
                   QPlainTextEdit*& text, const char* fontName, const bool* detached)
{
    for (int k = 0; k < 6; ++k) {
        const int id = kDimTextIds[k];
        fields[k] = new QLineEdit(QString::fromStdString(*DimTextField(model, id)), window);
        QLineEdit* edit = fields[k];
        // The flag is captured as a pointer because it must be read when the signal comes, not
        // when the connection is made. The model is captured by reference, so it must live until
        // the window is detached.
        QObject::connect(edit, &QLineEdit::editingFinished, window, [&model, edit, id, detached] {
            // Hiding a window can take the focus from an edit and fire this signal after the model
            // has been let go.
            if (*detached)
                return;
            *DimTextField(model, id) = edit->text().toStdString();
            // LeaveField() works on the string in the model, so the typed text goes in first and
            // the edit then shows what the model holds.
            model.LeaveField(id);
            edit->setText(QString::fromStdString(*DimTextField(model, id)));
        });
        form->addRow(QString::fromLatin1(kDimTextLabels[k]), edit);
    }
    font = new QComboBox(window);
    font->addItem(QString::fromLatin1(fontName));
    font->setEnabled(false);
    form->addRow(QStringLiteral("Font:"), font);
    // Text enters the box through TextForEdit() and leaves it through TextForModel() in
    // StoreDimTextFields(); a change to one conversion must fit the other.
    text = new QPlainTextEdit(TextForEdit(model.Text), window);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(text);
}

void StoreDimTextFields(CBaseTextDlg& model, QLineEdit* const fields[6], QPlainTextEdit* text)
{
    // Copies the edits as they stand, without the LeaveField() step of the leave handler.
    for (int k = 0; k < 6; ++k)
        *DimTextField(model, kDimTextIds[k]) = fields[k]->text().toStdString();
    model.Text = TextForModel(text->toPlainText());
}

// Builds one exclusive row of radios with consecutive ids from first, so that id minus first is
// the model's index. For Orientation, first is 1330 and checked 1 selects id 1331, "Vertical". The
// callers subtract the same first id when they read the choice back.
QButtonGroup* DimRadios(QDialog* window, QFormLayout* form, const char* title, std::initializer_list<const char*> names,
                     int first, int checked)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), window);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(window);
    int id = first;
    for (const char* n : names) {
        auto* radio = new QRadioButton(QString::fromLatin1(n), box);
        group->addButton(radio, id++);
        row->addWidget(radio);
    }
    // An index outside the names finds no button, and the row starts with nothing checked.
    if (QAbstractButton* b = group->button(first + checked))
        b->setChecked(true);
    form->addRow(box);
    return group;
}

}  // namespace

// ---- Add Dimension ----------------------------------------------------------------------------------

CDimensionTextWindow::CDimensionTextWindow(CDimensionTextDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(model.Modify() ? QStringLiteral("Modify Dimension") : QStringLiteral("Add Dimension"));
    auto* form = new QFormLayout(this);
    // The order of the names fixes the stored values: "Linear" is 0 and "Baseline" is 3. The first
    // id 1339 is used again in the click handler and in Store(), so the three must change
    // together.
    m_type = DimRadios(this, form, "Type", {"Linear", "Ordinate", "Continued", "Baseline"}, 1339, model.Type);
    m_base = new QCheckBox(QString::fromStdString(model.SetOrdinateBaseLabel), this);
    form->addRow(m_base);
    m_orientation = DimRadios(this, form, "Orientation", {"Horizontal", "Vertical"}, 1330, model.Orientation);
    m_location = DimRadios(this, form, "Text Location", {"Left / Over", "Middle", "Right / Under"}, 1334, model.Location);
    m_spacing = new QLineEdit(QString::fromStdString(model.BaselineSpacing), this);
    form->addRow(QStringLiteral("Text Spacing:"), m_spacing);
    // Passes the address of m_detached, so the leave handlers see the flag change after
    // construction.
    AddDimTextFields(this, form, model, m_fields, m_font, m_text, kStrokeDimension, &m_detached);
    form->addRow(new QLabel(QString::fromLatin1(kDimensionHint), this));
    auto* tools = new QHBoxLayout;
    m_special = new QPushButton(QString(QChar(0x2300)), this);
    auto* options = new QPushButton(QStringLiteral("Options..."), this);
    tools->addWidget(m_special);
    tools->addWidget(options);
    form->addRow(tools);
    connect(m_special, &QPushButton::clicked, this, [this] {
        // Goes in at the cursor and replaces a selection; the model gets it with the next Store().
        m_text->insertPlainText(QString::fromStdString(SpecialCharacterEscape()));
    });
    connect(options, &QPushButton::clicked, this, [] {
        // The options come from the design's environment, not from m_model, so this handler needs
        // nothing from the window. Without a dialog port the click does nothing.
        CDimensionOptionsDialog dialog(GetDesignEnv().Dimension);
        if (IWindowDialogs* dialogs = WindowDialogs())
            dialogs->ShowDimensionOptions(dialog);
    });
    // idClicked comes from clicks and not from setChecked(), so selecting the first radio during
    // construction does not run this.
    connect(m_type, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_detached)
            return;
        // The new type must be in the model before PrepareOrdinateCheck(), which is told only
        // whether a base was found. The check box is then redrawn from the model.
        m_model.Type = id - 1339;
        m_model.PrepareOrdinateCheck(FindOrdinateBase() >= 0);
        ShowOrdinateCheck();
    });
    // The store step belongs to this window, while apply and close go to the dimension command,
    // which takes no arguments here and so has to find the values in the model.
    const tagDIALOGBUTTONS buttons = ModifyOrApplyButtons(
        this, model.Modify(), [this] { Store(); }, [] { ApplyDimensionDialog(); }, [] { CloseDimensionDialog(); });
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_apply = buttons.apply;
    m_close = buttons.close;
    form->addRow(buttons.row);
    // The box was created with its label alone; this sets its checked and enabled state from the
    // model.
    ShowOrdinateCheck();
}

QLineEdit& CDimensionTextWindow::Field(int id) { return *m_fields[DimTextIndex(id)]; }

void CDimensionTextWindow::ShowOrdinateCheck()
{
    m_base->setText(QString::fromStdString(m_model.SetOrdinateBaseLabel));
    m_base->setChecked(m_model.SetOrdinateBase);
    m_base->setEnabled(m_model.SetOrdinateBaseEnabled);
}

void CDimensionTextWindow::Store()
{
    // Once detached, the window may outlive its model for a moment, so nothing may be written
    // through the reference.
    if (m_detached)
        return;
    StoreDimTextFields(m_model, m_fields, m_text);
    // Undoes the id offset of DimRadios(): "Baseline" has id 1342 and is stored as 3.
    m_model.Type = m_type->checkedId() - 1339;
    m_model.Orientation = m_orientation->checkedId() - 1330;
    m_model.Location = m_location->checkedId() - 1334;
    m_model.BaselineSpacing = m_spacing->text().toStdString();
    m_model.SetOrdinateBase = m_base->isChecked();
}

void CDimensionTextWindow::accept()
{
    // Apply() works from the model, so the widgets are stored first. The window then closes
    // without a condition, unlike the options dialog, which stays open on an error.
    Store();
    m_model.Apply();
    QDialog::accept();
}

// ---- the redline balloon ----------------------------------------------------------------------------

CRedlineBalloonWindow::CRedlineBalloonWindow(CRedlineBalloonTextDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromStdString(model.Caption()));
    auto* form = new QFormLayout(this);
    // Shares the field helper with the dimension window, but shows the standard stroke font and
    // has no type, orientation or location rows.
    AddDimTextFields(this, form, model, m_fields, m_font, m_text, kStrokeStandard, &m_detached);
    auto* buttons = new QHBoxLayout;
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // The command call carries no values, so the edits must reach the model before it runs.
        Store();
        ApplyRedlineBalloonDialog();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Close stores as well, so the last typed values are in the model before the command
        // closes the dialog.
        Store();
        CloseRedlineBalloonDialog();
    });
    form->addRow(buttons);
}

QLineEdit& CRedlineBalloonWindow::Field(int id) { return *m_fields[DimTextIndex(id)]; }

void CRedlineBalloonWindow::Store()
{
    if (!m_detached)
        StoreDimTextFields(m_model, m_fields, m_text);
}

// ---- the dialogs of the window side -------------------------------------------------------------------

bool CQtWindowDialogs::OpenDimensionDialog(CDimensionTextDlg& dialog)
{
    // Closing the previous window first keeps at most one open. The call returns at once, so the
    // caller must keep the dialog model alive until the window is closed.
    CloseDimensionDialogWindow();
    auto* window = new CDimensionTextWindow(dialog, m_parent);
    window->show();
    m_dimensionDialog = window;
    return true;
}

void CQtWindowDialogs::CloseDimensionDialogWindow()
{
    // A null pointer makes the cast give null, so closing twice does no harm.
    if (auto* window = dynamic_cast<CDimensionTextWindow*>(m_dimensionDialog)) {
        // The order matters: detaching first stops handlers that hiding may fire from reaching the
        // model. Deletion waits for the event loop because the call can come from a click handler
        // of this same window.
        window->Detach();
        window->hide();
        window->deleteLater();
    }
    m_dimensionDialog = nullptr;
}

bool CQtWindowDialogs::ShowDimensionText(CDimensionTextDlg& dialog)
{
    // The modal form of the same window: exec() waits, so the model needs to live only for this
    // call.
    CDimensionTextWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowDimensionOptions(CDimensionOptionsDialog& dialog)
{
    QDialog window(m_parent);
    window.setWindowTitle(QStringLiteral("Dimension Options"));
    auto* form = new QFormLayout(&window);
    QComboBox* arrows[2] = {new QComboBox(&window), new QComboBox(&window)};
    // Styles are added in number order, so a list index is the style number itself.
    for (QComboBox* c : arrows)
        for (int s = 0; s < kArrowStyleCount; ++s)
            c->addItem(QString::fromLatin1(ArrowStyleName(s)));
    arrows[0]->setCurrentIndex(dialog.Arrow1);
    arrows[1]->setCurrentIndex(dialog.Arrow2);
    form->addRow(QStringLiteral("Arrow1 Type:"), arrows[0]);
    form->addRow(QStringLiteral("Arrow2 Type:"), arrows[1]);
    auto* inside = new QCheckBox(QStringLiteral("Arrows Inside Extension Lines"), &window);
    inside->setChecked(dialog.ArrowsInside);
    form->addRow(inside);
    // These point into the dialog and pair by index with labels and edits, so one loop fills the
    // edits and another stores them.
    std::string* values[6] = {&dialog.ExtensionLineWidth, &dialog.ExtensionLineGap, &dialog.ExtensionLineEndLength,
                              &dialog.DimensionLineWidth, &dialog.TextLineWidth,    &dialog.BaselineOffset};
    const char* labels[6] = {"Extension Line Width:", "Extension Line Gap:", "Extension Line End Length:",
                             "Dimension Line Width:", "Text Line Width:",    "Baseline Dimension Offset:"};
    QLineEdit* edits[6] = {};
    for (int i = 0; i < 6; ++i) {
        edits[i] = new QLineEdit(QString::fromStdString(*values[i]), &window);
        form->addRow(QString::fromLatin1(labels[i]), edits[i]);
    }
    auto* boxed = new QCheckBox(QStringLiteral("Box Around Text"), &window);
    boxed->setChecked(dialog.BoxText);
    form->addRow(boxed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    // Capturing locals by reference works because exec() keeps this function on the stack until
    // the window closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, [&] {
        dialog.Arrow1 = arrows[0]->currentIndex();
        dialog.Arrow2 = arrows[1]->currentIndex();
        dialog.ArrowsInside = inside->isChecked();
        dialog.BoxText = boxed->isChecked();
        for (int i = 0; i < 6; ++i)
            *values[i] = edits[i]->text().toStdString();
        std::string error;
        // The model is already filled when Ok() checks it. On a refusal its error text is shown
        // and the window stays open with the entries in place.
        if (dialog.Ok(error))
            window.accept();
        else
            QMessageBox::warning(&window, QStringLiteral("Warning"), QString::fromStdString(error));
    });
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowDimensionProperties(CDimPropDialog& dialog)
{
    QDialog window(m_parent);
    window.setWindowTitle(QStringLiteral("Dimension Properties"));
    auto* form = new QFormLayout(&window);
    auto* digits = new QComboBox(&window);
    // Digit counts start at 0, so the list index equals the count: a Digits of 3 selects "3".
    for (int d = 0; d <= 6; ++d)
        digits->addItem(QString::number(d));
    digits->setCurrentIndex(dialog.Digits);
    form->addRow(QStringLiteral("Number Decimal Digits:"), digits);
    auto* imperial = new QLineEdit(QString::fromStdString(dialog.Imperial), &window);
    auto* metric = new QLineEdit(QString::fromStdString(dialog.Metric), &window);
    // The limit also cuts a longer text that came in from the dialog, and OK then stores the
    // shortened one.
    imperial->setMaxLength(79);
    metric->setMaxLength(79);
    form->addRow(QStringLiteral("If Units are Imperial:"), imperial);
    form->addRow(QStringLiteral("If Units are metric:"), metric);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, [&] {
        dialog.Digits = digits->currentIndex();
        dialog.Imperial = imperial->text().toStdString();
        dialog.Metric = metric->text().toStdString();
        window.accept();
    });
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::OpenRedlineBalloonDialog(CRedlineBalloonTextDlg& dialog)
{
    // Uses its own pointer, so a balloon window and a dimension window can be open together. The
    // model must outlive the window here too.
    CloseRedlineBalloonDialogWindow();
    auto* window = new CRedlineBalloonWindow(dialog, m_parent);
    window->show();
    m_balloonDialog = window;
    return true;
}

void CQtWindowDialogs::CloseRedlineBalloonDialogWindow()
{
    if (auto* window = dynamic_cast<CRedlineBalloonWindow*>(m_balloonDialog)) {
        // Detach, hide and delete follow the same order as in CloseDimensionDialogWindow(), for
        // the same reasons.
        window->Detach();
        window->hide();
        window->deleteLater();
    }
    m_balloonDialog = nullptr;
}

bool CQtWindowDialogs::ShowRedlineProperties(CRedlinePropertiesDialog& dialog)
{
    QDialog window(m_parent);
    window.setWindowTitle(QStringLiteral("Redline Properties"));
    auto* form = new QFormLayout(&window);
    auto* dcode = new QLineEdit(QString::fromStdString(dialog.DCode), &window);
    auto* size = new QLineEdit(QString::fromStdString(dialog.LineSize), &window);
    auto* layerColor = new QLineEdit(QString::number(dialog.LayerColor), &window);
    auto* defaultColor = new QLineEdit(QString::number(dialog.DefaultColor), &window);
    form->addRow(QStringLiteral("Active Layer D-Code:"), dcode);
    form->addRow(QStringLiteral("Active Layer Color:"), layerColor);
    form->addRow(QStringLiteral("Default Line Size:"), size);
    form->addRow(QStringLiteral("Default Color:"), defaultColor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, [&] {
        dialog.DCode = dcode->text().toStdString();
        dialog.LineSize = size->text().toStdString();
        // Colors are edited as plain numbers; a text that toInt() can't read is stored as 0.
        dialog.LayerColor = layerColor->text().toInt();
        dialog.DefaultColor = defaultColor->text().toInt();
        window.accept();
    });
    return window.exec() == QDialog::Accepted;
}
