#include "app/NoteBalloonWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/ExportNcWindow.h"
#include "app/TextEditFile.h"
#include "docgraphics/NoteBalloonDialog.h"
#include "shell/NoteBalloonCommands.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kBalloonFieldIds[7] = {230, 240, 210, 220, 260, 270, 200};
constexpr const char* kBalloonFieldLabels[7] = {"Height:",       "Width:",        "Rotation:", "Slant:",
                                                "Line Spacing:", "Char Spacing:", "Text File:"};
constexpr int kFirstShapeRadio = 1353;

int BalloonFieldIndex(int id)
{
    for (int k = 0; k < 7; ++k)
        if (kBalloonFieldIds[k] == id)
            return k;
    return 0;
}

}  // namespace

CNoteBalloonWindow::CNoteBalloonWindow(CNoteBalloonTextDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromStdString(model.Caption()));
    auto* form = new QFormLayout(this);

    auto* shapes = new QGroupBox(QStringLiteral("Symbol Shape"), this);
    auto* shapeRow = new QHBoxLayout(shapes);
    m_shape = new QButtonGroup(this);
    int id = kFirstShapeRadio;
    for (const char* name : {"Triangle", "Square", "Circle"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(name), shapes);
        m_shape->addButton(radio, id++);
        shapeRow->addWidget(radio);
    }
    if (QAbstractButton* b = m_shape->button(kFirstShapeRadio + model.Shape))
        b->setChecked(true);
    form->addRow(shapes);

    for (int k = 0; k < 7; ++k) {
        const int field = kBalloonFieldIds[k];
        m_fields[k] = new QLineEdit(QString::fromStdString(*model.FieldOf(field)), this);
        QLineEdit* edit = m_fields[k];
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
            if (m_detached)
                return;
            *m_model.FieldOf(field) = edit->text().toStdString();
            m_model.LeaveField(field);
            edit->setText(QString::fromStdString(*m_model.FieldOf(field)));
        });
        if (field == 200) {
            auto* row = new QHBoxLayout;
            row->addWidget(edit);
            auto* load = new QPushButton(QStringLiteral("Load..."), this);
            auto* save = new QPushButton(QStringLiteral("Save..."), this);
            connect(load, &QPushButton::clicked, this, &CNoteBalloonWindow::LoadText);
            connect(save, &QPushButton::clicked, this, &CNoteBalloonWindow::SaveText);
            row->addWidget(load);
            row->addWidget(save);
            form->addRow(QString::fromLatin1(kBalloonFieldLabels[k]), row);
        } else {
            form->addRow(QString::fromLatin1(kBalloonFieldLabels[k]), edit);
        }
    }
    m_font = new QComboBox(this);
    m_font->addItem(QString::fromStdString(model.FontChoice));
    m_font->setEnabled(false);
    form->addRow(QStringLiteral("Font:"), m_font);
    m_text = new QPlainTextEdit(TextForEdit(model.Text), this);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(m_text);

    // OK and Apply share a place, as Cancel and Close do: the form shows one of each pair.
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {m_ok, m_apply, m_cancel, m_close})
        buttons->addWidget(b);
    const bool modal = model.Modify();
    m_ok->setVisible(modal);
    m_cancel->setVisible(modal);
    m_apply->setVisible(!modal);
    m_close->setVisible(!modal);
    m_ok->setDefault(modal);
    connect(m_ok, &QPushButton::clicked, this, &CNoteBalloonWindow::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        Store();
        ApplyNoteBalloonDialog();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        Store();
        CloseNoteBalloonDialog();
    });
    form->addRow(buttons);
}

QLineEdit& CNoteBalloonWindow::Field(int id) { return *m_fields[BalloonFieldIndex(id)]; }

void CNoteBalloonWindow::Store()
{
    if (m_detached)
        return;
    for (int k = 0; k < 7; ++k)
        *m_model.FieldOf(kBalloonFieldIds[k]) = m_fields[k]->text().toStdString();
    m_model.Text = TextForModel(m_text->toPlainText());
    const int checked = m_shape->checkedId();
    m_model.Shape = checked >= kFirstShapeRadio ? checked - kFirstShapeRadio : 0;
}

void CNoteBalloonWindow::accept()
{
    Store();
    m_model.Apply();
    QDialog::accept();
}

void CNoteBalloonWindow::LoadText() { LoadTextFileIntoEdit(this, Field(200), *m_text); }

void CNoteBalloonWindow::SaveText() { SaveEditToTextFile(this, Field(200), *m_text); }

// ---- the dialogs of the window side ---------------------------------------------------------------

bool CQtWindowDialogs::OpenNoteBalloonDialog(CNoteBalloonTextDlg& dialog)
{
    CloseNoteBalloonDialogWindow();
    auto* window = new CNoteBalloonWindow(dialog, m_parent);
    window->show();
    m_noteBalloonDialog = window;
    return true;
}

void CQtWindowDialogs::CloseNoteBalloonDialogWindow()
{
    if (auto* window = dynamic_cast<CNoteBalloonWindow*>(m_noteBalloonDialog)) {
        window->Detach();
        window->hide();
        window->deleteLater();
    }
    m_noteBalloonDialog = nullptr;
}

bool CQtWindowDialogs::ShowNoteBalloon(CNoteBalloonTextDlg& dialog)
{
    CNoteBalloonWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
