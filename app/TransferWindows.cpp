#include "app/TransferWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "commands/add/Mirror.h"

namespace {

void TransferOkCancel(QDialog* dialog, QVBoxLayout* box)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    box->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

// A group box of two radio buttons side by side; the first or second checked.
QGroupBox* RadioPair(QWidget* parent, const char* title, const char* a, const char* b, bool second, QRadioButton*& ra,
                     QRadioButton*& rb)
{
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    auto* row = new QHBoxLayout(group);
    ra = new QRadioButton(QString::fromLatin1(a), group);
    rb = new QRadioButton(QString::fromLatin1(b), group);
    row->addWidget(ra);
    row->addWidget(rb);
    (second ? rb : ra)->setChecked(true);
    return group;
}

}  // namespace

CMirrorWindow::CMirrorWindow(CMirrorDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Mirror"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(RadioPair(this, "Pivot Point", "Center", "Interactive", model.pivot == 1, m_center, m_interactive));
    box->addWidget(
        RadioPair(this, "Direction", "Horizontal", "Vertical", model.direction == 2, m_horizontal, m_vertical));
    m_dcodes = new QCheckBox(QStringLiteral("Mirror D-Codes"), this);
    m_dcodes->setChecked(model.mirrorDcodes);
    box->addWidget(m_dcodes);
    TransferOkCancel(this, box);
}

void CMirrorWindow::accept()
{
    m_model.mirrorDcodes = m_dcodes->isChecked();
    m_model.pivot = m_interactive->isChecked() ? 1 : 0;
    m_model.direction = m_vertical->isChecked() ? 2 : 1;
    m_model.Accept();
    QDialog::accept();
}

bool CQtWindowDialogs::ShowMirror(CMirrorDialog& d)
{
    CMirrorWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
