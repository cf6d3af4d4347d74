/*
 * Shows a text model as a form, either modal for modifying or modeless for adding. Seven line
 * edits are reached by the model's field ids through one table. Leaving a field lets the model
 * adjust that value at once, and Store copies the whole form over. The modeless window can outlast
 * its model for a moment, so it is detached before it is hidden, and the handlers that touch the
 * model check for that first.
 */
#include "app/TextWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/ButtonGroups.h"
#include "app/ExportNcWindow.h"
#include "app/TextEditFile.h"
#include "appsvc/Env.h"
#include "commands/edit/TextDialogs.h"
#include "core/StringTable.h"
#include "shell/TextCommands.h"

namespace {

// The position in this table is also the index into the labels and m_fields, so the three must
// change together: id 240 is at index 1, labelled "Width:".
constexpr int kTextFieldIds[7] = {230, 240, 210, 220, 260, 270, 200};
constexpr const char* kTextFieldLabels[7] = {
    "Height:", "Width:", "Rotation:", "Slant:", "Line Spacing:", "Char Spacing:", "Text File:"};

// The constructor and Store dereference the result unchecked, so the model must know all seven ids
// of the table.
std::string* ModelField(CTextDlg& model, int id) { return model.FieldOf(id); }

// Gives the table position, such as 2 for id 210, or -1 for an unknown id.
int FieldIndex(int id)
{
    for (int k = 0; k < 7; ++k)
        if (kTextFieldIds[k] == id)
            return k;
    return -1;
}

}  // namespace

CTextWindow::CTextWindow(CTextDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(model.Modify() ? QStringLiteral("Modify Text") : QStringLiteral("Add Text"));
    auto* form = new QFormLayout(this);
    for (int k = 0; k < 7; ++k) {
        const int id = kTextFieldIds[k];
        m_fields[k] = new QLineEdit(QString::fromStdString(*ModelField(model, id)), this);
        // Fires on Enter or when the field loses focus. The id is captured by value because it
        // ends with the loop pass.
        connect(m_fields[k], &QLineEdit::editingFinished, this, [this, id] { Leave(id); });
        if (id == 200) {
            auto* row = new QHBoxLayout;
            row->addWidget(m_fields[k]);
            auto* load = new QPushButton(QStringLiteral("Load..."), this);
            auto* save = new QPushButton(QStringLiteral("Save..."), this);
            connect(load, &QPushButton::clicked, this, &CTextWindow::LoadText);
            connect(save, &QPushButton::clicked, this, &CTextWindow::SaveText);
            row->addWidget(load);
            row->addWidget(save);
            form->addRow(QString::fromLatin1(kTextFieldLabels[k]), row);
        } else {
            form->addRow(QString::fromLatin1(kTextFieldLabels[k]), m_fields[k]);
        }
    }
    m_font = new QComboBox(this);
    // The screen's outline fonts, then the loaded stroke fonts.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isScalable(family))
            m_font->addItem(family);
    for (STRID name : GetEnvironment().GetStrokeFontNames())
        m_font->addItem(QString::fromUtf8(StringPtr(name)));
    // A font that is not in the list is replaced by the standard stroke font, in the model too.
    // That name is added if it is also missing, so the index set below is valid.
    int at = m_font->findText(QString::fromStdString(model.Font));
    if (at < 0) {
        model.Font = kStrokeStandard;
        at = m_font->findText(QString::fromLatin1(kStrokeStandard));
        if (at < 0) {
            m_font->addItem(QString::fromLatin1(kStrokeStandard));
            at = m_font->count() - 1;
        }
    }
    m_font->setCurrentIndex(at);
    // Connected only after the list is filled and set, since filling it changes the current text
    // and would overwrite the model's font.
    connect(m_font, &QComboBox::currentTextChanged, this, &CTextWindow::FontChosen);
    form->addRow(QStringLiteral("Font:"), m_font);
    m_mirror = new QCheckBox(QStringLiteral("Mirror"), this);
    m_mirror->setChecked(model.Mirror);
    form->addRow(m_mirror);
    m_text = new QPlainTextEdit(TextForEdit(model.Text), this);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(m_text);
    const tagDIALOGBUTTONS buttons = ModifyOrApplyButtons(
        this, model.Modify(), [this] { Store(); }, [] { ApplyTextDialog(); }, [] { CloseTextDialog(); });
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_apply = buttons.apply;
    m_close = buttons.close;
    form->addRow(buttons.row);
    // The signal was not connected during setup, so the width field's enabled state is set here
    // once.
    FontChosen();
}

// Returns a reference, so an unknown id has to give some field: it gives index 0, the height.
QLineEdit& CTextWindow::Field(int id)
{
    const int k = FieldIndex(id);
    return *m_fields[k < 0 ? 0 : k];
}

// Makes a round trip: the typed text goes into the model, LeaveField may change it there, and the
// result is shown again.
void CTextWindow::Leave(int id)
{
    // Hiding the window takes the focus from a field, which can fire editingFinished after the
    // model is gone.
    if (m_detached)
        return;
    const int k = FieldIndex(id);
    std::string* field = ModelField(m_model, id);
    if (k < 0 || !field)
        return;
    *field = m_fields[k]->text().toStdString();
    m_model.LeaveField(id);
    m_fields[k]->setText(QString::fromStdString(*field));
}

void CTextWindow::FontChosen()
{
    if (m_detached)
        return;
    // The font must be stored before WidthEnabled is asked, as the answer is for the model's
    // current font.
    m_model.Font = m_font->currentText().toStdString();
    Field(240).setEnabled(m_model.WidthEnabled());
}

// Copies the fields as they stand, without calling LeaveField.
void CTextWindow::Store()
{
    if (m_detached)
        return;
    for (int k = 0; k < 7; ++k)
        *ModelField(m_model, kTextFieldIds[k]) = m_fields[k]->text().toStdString();
    m_model.Font = m_font->currentText().toStdString();
    m_model.Mirror = m_mirror->isChecked();
    m_model.Text = TextForModel(m_text->toPlainText());
}

void CTextWindow::accept()
{
    // Stores before closing, so the caller of exec finds the model filled.
    Store();
    QDialog::accept();
}

// The file's text reaches only the widgets; the model gets it with the next Store.
void CTextWindow::LoadText() { LoadTextFileIntoEdit(this, Field(200), *m_text); }

void CTextWindow::SaveText() { SaveEditToTextFile(this, Field(200), *m_text); }

bool CQtWindowDialogs::ShowText(CTextDlg& dialog)
{
    CTextWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::OpenTextDialog(CTextDlg& dialog)
{
    // Closes any earlier modeless window first, so that at most one is remembered.
    CloseTextDialogWindow();
    auto* window = new CTextWindow(dialog, m_parent);
    window->show();
    m_textDialog = window;
    return true;
}

// Detach comes first because hiding can fire field signals. deleteLater waits for the event loop,
// so a call from one of the window's own button handlers doesn't destroy it while that handler
// runs. With no window open the cast gives null and nothing happens.
void CQtWindowDialogs::CloseTextDialogWindow()
{
    if (auto* window = dynamic_cast<CTextWindow*>(m_textDialog)) {
        window->Detach();
        window->hide();
        window->deleteLater();
    }
    m_textDialog = nullptr;
}
