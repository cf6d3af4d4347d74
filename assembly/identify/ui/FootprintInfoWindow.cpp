/*
 * Runs a modal dialog over a CFootPrintInfoDlg. The constructor copies the model's fields into
 * widgets, TryOk copies them back, and the model's OnOK decides whether the dialog may close.
 * ShowFootprintInfo wraps one such run and keeps the window position in a static that the next run
 * reads.
 */
#include "assembly/identify/ui/FootprintInfoWindow.h"

#include <optional>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

std::optional<QPoint>& FootprintInfoPlacement()
{
    // Empty until a dialog has been closed once. It is returned by reference so that
    // ShowFootprintInfo can both test it and assign to it.
    static std::optional<QPoint> at;
    return at;
}

}  // namespace

CFootprintInfoWindow::CFootprintInfoWindow(CFootPrintInfoDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Footprint Information"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(QString::fromStdString(model.name), this);
    form->addRow(QStringLiteral("Name:"), m_name);
    layout->addLayout(form);
    auto* type = new QGroupBox(QStringLiteral("Type:"), this);
    auto* typeLayout = new QHBoxLayout(type);
    // Both radio buttons have the group box as parent, which makes them exclude each other, so
    // TryOk needs to look at only one of them.
    m_surface = new QRadioButton(QStringLiteral("Surface Mount"), type);
    m_thru = new QRadioButton(QStringLiteral("Thru Hole"), type);
    typeLayout->addWidget(m_surface);
    typeLayout->addWidget(m_thru);
    (model.mount == FootprintMount::ThruHole ? m_thru : m_surface)->setChecked(true);
    layout->addWidget(type);
    m_keepOrder = new QCheckBox(QStringLiteral("Keep pins in selected order"), this);
    m_keepOrder->setChecked(model.keepOrder);
    m_keepOrder->setEnabled(model.KeepOrderEnabled());
    layout->addWidget(m_keepOrder);
    m_shiftOnly = new QCheckBox(QStringLiteral("Display this dialog only if shift key is pressed"), this);
    m_shiftOnly->setChecked(model.shiftOnly);
    layout->addWidget(m_shiftOnly);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // OK goes through TryOk, not straight to accept(), because the model may refuse the input.
    connect(m_ok, &QPushButton::clicked, this, [this] { TryOk(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CFootprintInfoWindow::TryOk()
{
    // The fields are written before OnOK because it judges the model, not the widgets. After a
    // refusal followed by Cancel, the model therefore still holds the values last tried.
    m_model.name = m_name->text().toStdString();
    m_model.mount = m_thru->isChecked() ? FootprintMount::ThruHole : FootprintMount::SurfaceMount;
    m_model.keepOrder = m_keepOrder->isChecked();
    m_model.shiftOnly = m_shiftOnly->isChecked();
    // A refused answer keeps the dialog open (the model showed why).
    if (m_model.OnOK())
        accept();
}

bool CQtFootprintInfoWindow::ShowFootprintInfo(CFootPrintInfoDlg& dialog)
{
    CFootprintInfoWindow window(dialog, m_parent);
    if (FootprintInfoPlacement())
        window.move(*FootprintInfoPlacement());
    else if (m_parent)
        window.move(m_parent->geometry().topLeft() + QPoint(10, 20));
    const bool ok = window.exec() == QDialog::Accepted;
    // Stored after OK and Cancel alike. exec() has only hidden the window, so its position can
    // still be read, and pos() and move() both count the window frame, so the window does not
    // creep from one run to the next.
    FootprintInfoPlacement() = window.pos();
    return ok;
}
