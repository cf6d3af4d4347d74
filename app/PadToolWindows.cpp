#include "app/PadToolWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

#include "app/ExportNcWindow.h"
#include "stencil/pads/IsolatedPads.h"
#include "stencil/pads/PadUndersize.h"
#include "stencil/pads/StackedPads.h"

namespace {

QString PadToolText(const std::string& s) { return QString::fromStdString(s); }

void PadToolButtons(QDialog* dialog, QVBoxLayout* box)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    box->addWidget(buttons);
}

}  // namespace

CIsolatedPadWindow::CIsolatedPadWindow(CIsolatedPadDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Isolated Pad Removal"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_layers = new QLineEdit(PadToolText(model.layers), this);
    form->addRow(QStringLiteral("Layer:"), m_layers);
    m_dcodes = new QLineEdit(PadToolText(model.dcodes), this);
    form->addRow(QStringLiteral("D-Code:"), m_dcodes);
    m_drill = new QLineEdit(PadToolText(model.drillLayer), this);
    form->addRow(QStringLiteral("Thru-hole Drill Layer:"), m_drill);
    m_window = new QCheckBox(QStringLiteral("Window"), this);
    m_window->setChecked(model.window);
    form->addRow(m_window);
    m_drilled = new QCheckBox(QStringLiteral("Remove Drilled Pads Only"), this);
    m_drilled->setChecked(model.drilledOnly);
    form->addRow(m_drilled);
    box->addLayout(form);
    PadToolButtons(this, box);
}

void CIsolatedPadWindow::accept()
{
    m_model.layers = m_layers->text().toStdString();
    m_model.dcodes = m_dcodes->text().toStdString();
    m_model.drillLayer = m_drill->text().toStdString();
    m_model.window = m_window->isChecked();
    m_model.drilledOnly = m_drilled->isChecked();
    if (m_model.Accept())
        QDialog::accept();
}

CStackedPadWindow::CStackedPadWindow(CStackedPadDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(PadToolText(model.Caption()));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_layers = new QLineEdit(PadToolText(model.layers), this);
    form->addRow(QStringLiteral("Layer:"), m_layers);
    m_tolerance = new QLineEdit(PadToolText(model.tolerance), this);
    form->addRow(QStringLiteral("Tolerance:"), m_tolerance);
    m_window = new QCheckBox(QStringLiteral("Window"), this);
    m_window->setChecked(model.window);
    form->addRow(m_window);
    box->addLayout(form);
    PadToolButtons(this, box);
}

void CStackedPadWindow::accept()
{
    m_model.layers = m_layers->text().toStdString();
    m_model.tolerance = m_tolerance->text().toStdString();
    m_model.window = m_window->isChecked();
    if (m_model.Accept())
        QDialog::accept();
}

CPadUndersizeWindow::CPadUndersizeWindow(CPasteUndersizeDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Pad Undersize/Round Corners"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_layer = new QLineEdit(PadToolText(model.layer), this);
    form->addRow(QStringLiteral("Layer:"), m_layer);
    m_amount = new QLineEdit(PadToolText(model.amount), this);
    form->addRow(QStringLiteral("Amount:"), m_amount);
    m_round = new QCheckBox(QStringLiteral("Round Corners"), this);
    m_round->setChecked(model.roundCorners);
    form->addRow(m_round);
    auto* modes = new QHBoxLayout;
    m_percent = new QRadioButton(QStringLiteral("Percent"), this);
    m_byAmount = new QRadioButton(QStringLiteral("Amount"), this);
    (model.sizeMode == CPasteUndersizeDialog::kPercent ? m_percent : m_byAmount)->setChecked(true);
    modes->addWidget(m_percent);
    modes->addWidget(m_byAmount);
    form->addRow(modes);
    m_size = new QLineEdit(PadToolText(model.size), this);
    form->addRow(QStringLiteral("Size:"), m_size);
    box->addLayout(form);
    PadToolButtons(this, box);
}

void CPadUndersizeWindow::accept()
{
    m_model.layer = m_layer->text().toStdString();
    m_model.amount = m_amount->text().toStdString();
    m_model.size = m_size->text().toStdString();
    m_model.roundCorners = m_round->isChecked();
    m_model.sizeMode = m_percent->isChecked() ? CPasteUndersizeDialog::kPercent : CPasteUndersizeDialog::kAmount;
    if (m_model.Accept())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowIsolatedPads(CIsolatedPadDialog& dialog)
{
    CIsolatedPadWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowStackedPads(CStackedPadDialog& dialog)
{
    CStackedPadWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowPadUndersize(CPasteUndersizeDialog& dialog)
{
    CPadUndersizeWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
