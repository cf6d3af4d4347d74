#include "app/NcLayerTransferWindows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "nc/NcLayerTransfer.h"

namespace {

QLineEdit* AddLayerField(QWidget* owner, QFormLayout* form, const char* label, const std::string& text)
{
    auto* field = new QLineEdit(QString::fromStdString(text), owner);
    form->addRow(QString::fromLatin1(label), field);
    return field;
}

QDialogButtonBox* AddOkCancel(QDialog* owner, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, owner);
    QObject::connect(buttons, &QDialogButtonBox::rejected, owner, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

}  // namespace

CNcToGerberWindow::CNcToGerberWindow(CDrillToGerberDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CDrillToGerberDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = AddLayerField(this, form, "Source Layer:", m_model.source);
    m_target = AddLayerField(this, form, "Destination Layer:", m_model.target);
    layout->addLayout(form);
    auto* tip = new QLabel(QString::fromLatin1(CDrillToGerberDialog::kTip), this);
    tip->setWordWrap(true);
    layout->addWidget(tip);
    connect(AddOkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] { Ok(); });
}

void CNcToGerberWindow::Ok()
{
    m_model.source = m_source->text().toStdString();
    m_model.target = m_target->text().toStdString();
    if (m_model.OnOK())
        accept();
}

CDrillMaskWindow::CDrillMaskWindow(CDrillMaskDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CDrillMaskDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = AddLayerField(this, form, "Source Layer", m_model.source);
    m_destination = AddLayerField(this, form, "Destination Layer", m_model.destination);
    layout->addLayout(form);
    connect(AddOkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] { Ok(); });
}

void CDrillMaskWindow::Ok()
{
    m_model.source = m_source->text().toStdString();
    m_model.destination = m_destination->text().toStdString();
    if (m_model.OnOK())
        accept();
}

bool CQtWindowDialogs::ShowNcToGerber(CDrillToGerberDialog& dialog)
{
    CNcToGerberWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowDrillMask(CDrillMaskDialog& dialog)
{
    CDrillMaskWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
