/*
 * Two line edits show the model's X and Y texts in a modal dialog. When a field loses focus, the
 * event filter sends its text to the model, has it normalized there and writes the model's version
 * back. OK sends both texts, then the window position; Cancel sends the position alone.
 * ShowCoordEntry runs the window and returns true only for OK.
 */
#include "app/CoordEntryWindow.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/ExportNcWindow.h"
#include "commands/add/CoordEntryDialog.h"

namespace {

QString CoordText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CCoordEntryWindow::CCoordEntryWindow(CCoordEntryDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(CoordText(m_model.Caption()));
    auto* form = new QFormLayout(this);
    m_x = new QLineEdit(CoordText(m_model.XText()), this);
    m_y = new QLineEdit(CoordText(m_model.YText()), this);
    m_x->setObjectName(QString::number(kCoordEntryFieldX));
    m_y->setObjectName(QString::number(kCoordEntryFieldY));
    m_x->installEventFilter(this);
    m_y->installEventFilter(this);
    form->addRow(QStringLiteral("X:"), m_x);
    form->addRow(QStringLiteral("Y:"), m_y);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCoordEntryWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCoordEntryWindow::reject);
    form->addRow(buttons);
    if (const auto place = m_model.Place())
        move(place->x, place->y);
}

bool CCoordEntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The watched check comes with the type check because the filter sees the other events of both
    // edits too, and these must pass unchanged.
    if (event->type() == QEvent::FocusOut && (watched == m_x || watched == m_y)) {
        const bool isY = watched == m_y;
        QLineEdit* field = isY ? m_y : m_x;
        if (isY)
            m_model.SetYText(field->text().toStdString());
        else
            m_model.SetXText(field->text().toStdString());
        m_model.NormalizeField(isY ? kCoordEntryFieldY : kCoordEntryFieldX);
        field->setText(CoordText(isY ? m_model.YText() : m_model.XText()));
    }
    // The base result is returned, so the edit still gets its own focus-out handling.
    return QDialog::eventFilter(watched, event);
}

void CCoordEntryWindow::accept()
{
    // Enter can press the default OK button while a field keeps the focus, so no FocusOut has
    // stored its text yet; both are read again here.
    m_model.SetXText(m_x->text().toStdString());
    m_model.SetYText(m_y->text().toStdString());
    const QRect frame = frameGeometry();
    m_model.OnOK(frame.left(), frame.top());
    QDialog::accept();
}

void CCoordEntryWindow::reject()
{
    const QRect frame = frameGeometry();
    m_model.OnCancel(frame.left(), frame.top());
    QDialog::reject();
}

bool CQtWindowDialogs::ShowCoordEntry(CCoordEntryDlg& dialog)
{
    CCoordEntryWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
