/*
 * Runs two small modal dialogs, one for a number and one for a point, and leaves the reading of
 * the typed text to functions outside the windows. A window fills its fields from a description
 * when it is built, its accept passes the text on when OK is pressed, and the caller takes the
 * result once exec has returned. The number window closes on OK only with an accepted number,
 * while the point window closes on every OK.
 */
#include "app/GoToWindows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Belongs before the dialog is shown, because Qt hides a visible widget when its window flags
// change.
void RemoveHelpButton(QDialog& dialog)
{
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

}  // namespace

// The description is kept by reference for accept, so it must outlive the window.
CGoToWindow::CGoToWindow(const tagGOTODIALOG& dialog, QWidget* parent) : QDialog(parent), m_dialog(dialog)
{
    RemoveHelpButton(*this);
    setWindowTitle(QString::fromLatin1(dialog.caption));
    auto* form = new QFormLayout(this);
    m_field = new QLineEdit(QString::number(dialog.start), this);
    form->addRow(QString::fromLatin1(dialog.label), m_field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The line dialog is recognised by the address of its description, so a copy of kGoToLine
    // would keep the standard OK text.
    if (&dialog == &kGoToLine)
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Go To"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void CGoToWindow::accept()
{
    m_value = AcceptGoToNumber(m_dialog, m_field->text().toStdString());
    if (!m_value) {
        // Refused as the standard check does: the field keeps the focus for a new number.
        m_field->setFocus();
        m_field->selectAll();
        return;
    }
    QDialog::accept();
}

std::optional<int> RunGoToDialog(const tagGOTODIALOG& dialog, QWidget* parent)
{
    CGoToWindow window(dialog, parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.Value();
}

CGetXYWindow::CGetXYWindow(std::string_view title, TPt<int> point, QWidget* parent)
    : QDialog(parent), m_dialog(OpenGetXYDialog(title, point)), m_point(point)
{
    RemoveHelpButton(*this);
    setWindowTitle(QString::fromStdString(m_dialog.title));
    auto* form = new QFormLayout(this);
    m_x = new QLineEdit(QString::fromStdString(m_dialog.x), this);
    m_y = new QLineEdit(QString::fromStdString(m_dialog.y), this);
    form->addRow(QStringLiteral("X:"), m_x);
    form->addRow(QStringLiteral("Y:"), m_y);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGetXYWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Without a stored place, Qt chooses the size and position.
    if (m_dialog.placed)
        setGeometry(m_dialog.left, m_dialog.top, m_dialog.width, m_dialog.height);
}

void CGetXYWindow::accept()
{
    m_dialog.x = m_x->text().toStdString();
    m_dialog.y = m_y->text().toStdString();
    // geometry() leaves out the window frame just as setGeometry does, so the place is handed back
    // in the same measure it was applied in.
    const QRect r = geometry();
    m_point = AcceptGetXYDialog(m_dialog, r.left(), r.top(), r.width(), r.height());
    QDialog::accept();
}

TPt<int> GetXY(std::string_view title, TPt<int> point, QWidget* parent)
{
    CGetXYWindow window(title, point, parent);
    return window.exec() == QDialog::Accepted ? window.Point() : point;
}
