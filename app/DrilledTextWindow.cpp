/*
 * Builds the drilled-text dialog over a model that holds the orientation, file name and text, so
 * the widgets keep no data of their own. User edits flow to the model through signal handlers, and
 * Show carries the model's state back into the widgets. The m_filling flag separates the two
 * directions, so that a refresh is not taken for an edit. ShowDrilledText runs the window modally
 * on a model owned by the caller.
 */
#include "app/DrilledTextWindow.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "commands/add/DrilledTextDialog.h"

namespace {

QString QDrillText(const std::string& text) { return QString::fromStdString(text); }
QString Label(int control) { return QString::fromLatin1(CNCDrilledTextDlg::ControlText(control)); }

}  // namespace

CDrilledTextWindow::CDrilledTextWindow(CNCDrilledTextDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QDrillText(model.Caption()));
    auto* layout = new QVBoxLayout(this);

    auto* orientation = new QGroupBox(this);
    auto* orientationRow = new QHBoxLayout(orientation);
    m_horizontal = new QRadioButton(Label(CNCDrilledTextDlg::kHorizontal), orientation);
    m_vertical = new QRadioButton(Label(CNCDrilledTextDlg::kVertical), orientation);
    orientationRow->addWidget(m_horizontal);
    orientationRow->addWidget(m_vertical);
    layout->addWidget(orientation);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(Label(CNCDrilledTextDlg::kFileEdit), this));
    m_file = new QLineEdit(this);
    fileRow->addWidget(m_file, 1);
    m_load = new QPushButton(Label(CNCDrilledTextDlg::kLoad), this);
    m_save = new QPushButton(Label(CNCDrilledTextDlg::kSave), this);
    fileRow->addWidget(m_load);
    fileRow->addWidget(m_save);
    layout->addLayout(fileRow);

    m_text = new QPlainTextEdit(this);
    layout->addWidget(m_text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The two radio buttons share a parent and so exclude each other: a change to either toggles
    // Vertical, and one handler covers both.
    connect(m_vertical, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_filling)
            m_model.SetVertical(on);
    });
    // textEdited fires for typing but not for setText, so this handler needs no m_filling test.
    connect(m_file, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.SetFile(t.toStdString()); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_model.SetText(DrilledTextFromLines(m_text->toPlainText().toStdString()));
    });
    // When OnLoad returns false the widgets are left as they are.
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (m_model.OnLoad())
            Show();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_model.OnSave())
            Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Show();
}

void CDrilledTextWindow::Show()
{
    // setChecked and setPlainText emit the signals connected in the constructor. Without the flag,
    // showing the text would write it straight back into the model while it is being read.
    m_filling = true;
    const tagDRILLEDTEXTDLG& shown = m_model.Shown();
    (shown.vertical ? m_vertical : m_horizontal)->setChecked(true);
    m_file->setText(QDrillText(shown.file));
    m_text->setPlainText(QDrillText(DrilledTextToLines(shown.text)));
    m_filling = false;
}

bool CQtWindowDialogs::ShowDrilledText(CNCDrilledTextDlg& dialog)
{
    CDrilledTextWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
