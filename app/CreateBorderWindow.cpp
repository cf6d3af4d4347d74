/*
 * Edits a border request in a modal window whose values live in the caller's model. The
 * constructor fills the fields from the model and connects the two outline boxes; a click on
 * either goes to the model first, and ShowSwitches then redraws both boxes from it. The text
 * fields stay local until accept copies them over and asks the model's OnOK for a verdict.
 */
#include "app/CreateBorderWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRect>
#include <QSignalBlocker>
#include <array>

#include "app/ExportNcWindow.h"
#include "panel/tooling/CreateBorder.h"

CCreateBorderWindow::CCreateBorderWindow(CCreateBorderDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CCreateBorderDlg::kCaption));
    auto* form = new QFormLayout(this);
    m_source = new QLineEdit(QString::fromStdString(m_model.SourceText), this);
    m_destination = new QLineEdit(QString::fromStdString(m_model.DestinationText), this);
    m_dcode = new QLineEdit(QString::fromStdString(m_model.DcodeText), this);
    form->addRow(QStringLiteral("Source Layer:"), m_source);
    form->addRow(QStringLiteral("Destination Layer:"), m_destination);
    form->addRow(QStringLiteral("Border DCode:"), m_dcode);
    m_useSelected = new QCheckBox(QStringLiteral("Use Selected Outline"), this);
    m_selectExisting = new QCheckBox(QStringLiteral("Select Existing Outline"), this);
    form->addRow(m_useSelected);
    form->addRow(m_selectExisting);
    connect(m_useSelected, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetUseSelectedOutline(on);
        ShowSwitches();
    });
    connect(m_selectExisting, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetSelectExistingOutline(on);
        ShowSwitches();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCreateBorderWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    ShowSwitches();
    // A client rectangle without the frame, the same measure accept takes from geometry(); with
    // none stored, Qt chooses the place.
    if (const auto r = CCreateBorderDlg::StoredWindowRect())
        setGeometry((*r)[0], (*r)[1], (*r)[2], (*r)[3]);
}

void CCreateBorderWindow::ShowSwitches()
{
    // Without the blockers setChecked would emit toggled, and the handlers would call the model's
    // setters and this method again in the middle of the update.
    const QSignalBlocker a(m_useSelected), b(m_selectExisting);
    m_useSelected->setEnabled(m_model.CanUseSelectedOutline());
    m_useSelected->setChecked(m_model.UseSelectedOutline);
    m_selectExisting->setChecked(m_model.SelectExistingOutline);
}

void CCreateBorderWindow::accept()
{
    // Copied before OnOK, which gets no arguments and can judge only what the model holds. After a
    // refusal the model keeps the refused text, and the fields still show what was typed.
    m_model.SourceText = m_source->text().toStdString();
    m_model.DestinationText = m_destination->text().toStdString();
    m_model.DcodeText = m_dcode->text().toStdString();
    const QRect g = geometry();
    m_model.WindowRect = std::array<int, 4>{g.x(), g.y(), g.width(), g.height()};
    if (m_model.OnOK())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowCreateBorder(CCreateBorderDlg& dialog)
{
    CCreateBorderWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
