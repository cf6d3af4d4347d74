/*
 * Shows the model's three texts in line edits and writes them back on OK. The model alone judges
 * the values, and the window closes only when it agrees.
 */
#include "app/ToolingHoleWindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "app/ExportNcWindow.h"
#include "panel/ToolingHoleDialog.h"

CToolingHoleWindow::CToolingHoleWindow(CToolingHoleDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CToolingHoleDlg::kCaption));
    auto* form = new QFormLayout(this);
    m_size = new QLineEdit(QString::fromStdString(m_model.SizeText), this);
    m_mask = new QLineEdit(QString::fromStdString(m_model.MaskText), this);
    m_plane = new QLineEdit(QString::fromStdString(m_model.PlaneText), this);
    form->addRow(QStringLiteral("Size:"), m_size);
    form->addRow(QStringLiteral("Mask Clearance:"), m_mask);
    form->addRow(QStringLiteral("Plane Clearance:"), m_plane);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Goes to this class's accept, which may keep the window open; Cancel goes straight to reject
    // and copies nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CToolingHoleWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// The texts are stored before OnOK, which judges the model's own fields. A refused text therefore
// stays in the model, even if the user then cancels.
void CToolingHoleWindow::accept()
{
    m_model.SizeText = m_size->text().toStdString();
    m_model.MaskText = m_mask->text().toStdString();
    m_model.PlaneText = m_plane->text().toStdString();
    if (m_model.OnOK())
        QDialog::accept();
}

// True only when the model took the values; closing the window in any other way gives false.
bool CQtWindowDialogs::ShowToolingHole(CToolingHoleDlg& dialog)
{
    CToolingHoleWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
