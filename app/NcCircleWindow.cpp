/*
 * Makes a button for each of the listed control numbers and keeps m_controls as the map between
 * the two. A click goes to the model, then Show copies the checked and enabled states back, so the
 * model decides what the buttons show. Clicks change the model at once and Cancel does not take
 * them back; the caller goes by the result of ShowNCCircle.
 */
#include "app/NcCircleWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "nc/NcDialogs.h"

CNcCircleWindow::CNcCircleWindow(CNCCircleDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CNCCircleDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    for (int control :
         {CNCCircleDlg::kDrilled, CNCCircleDlg::kMilled, CNCCircleDlg::kClockwise, CNCCircleDlg::kCounterClockwise,
          CNCCircleDlg::kInside, CNCCircleDlg::kOutside, CNCCircleDlg::kShiftOnly}) {
        const QString text = QString::fromLatin1(CNCCircleDlg::ControlText(control));
        QAbstractButton* button = nullptr;
        if (control == CNCCircleDlg::kShiftOnly)
            button = new QCheckBox(text, this);
        else
            button = new QRadioButton(text, this);
        // The model decides what is checked: the buttons do not group themselves.
        button->setAutoExclusive(false);
        button->setObjectName(QString::number(control));
        layout->addWidget(button);
        m_controls[control] = button;
        // Qt has already flipped the button when clicked arrives, so Show must put back what the
        // model says, for example after a click on a checked radio button. setChecked does not
        // emit clicked, so Show cannot lead back here.
        connect(button, &QAbstractButton::clicked, this, [this, control] {
            m_model.Click(control);
            Show();
        });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Show();
}

void CNcCircleWindow::Show()
{
    for (auto& [control, button] : m_controls) {
        button->setChecked(m_model.IsChecked(control));
        button->setEnabled(m_model.IsEnabled(control));
    }
}

bool CQtWindowDialogs::ShowNCCircle(CNCCircleDlg& dialog)
{
    CNcCircleWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
