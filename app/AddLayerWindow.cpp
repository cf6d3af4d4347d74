#include "app/AddLayerWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/ExportNcWindow.h"
#include "commands/add/AddLayerDialog.h"
#include "layers/StackupEditorData.h"
#include "view/ui/LayerTypeIcons.h"

CAddLayerWindow::CAddLayerWindow(CAddLayerDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CAddLayerDialog::kCaption));
    auto* form = new QFormLayout(this);
    m_name = new QLineEdit(QString::fromStdString(m_model.Name()), this);
    m_name->setMaxLength(static_cast<int>(CAddLayerDialog::kNameMax));
    m_types = new QComboBox(this);
    for (int i = 0; i < CAddLayerDialog::kTypeCount; ++i)
        m_types->addItem(LayerTypeIcon(LayerTypeIconIndex(i)), QString::fromLatin1(CAddLayerDialog::TypeText(i)), i);
    m_types->setCurrentIndex(m_model.Type());
    m_tables = new QComboBox(this);
    for (const std::string& name : m_model.ToolTableNames())
        m_tables->addItem(QString::fromStdString(name));
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Type:"), m_types);
    form->addRow(QStringLiteral("Tool Table:"), m_tables);
    connect(m_types, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.SelectType(index);
        m_tables->setEnabled(m_model.ToolTableEnabled());
    });
    connect(m_tables, &QComboBox::currentIndexChanged, this, [this](int index) { m_model.SelectToolTable(index); });
    m_tables->setEnabled(m_model.ToolTableEnabled());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddLayerWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void CAddLayerWindow::accept()
{
    m_model.SetName(m_name->text().toStdString());
    if (m_model.OnOK())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowAddLayer(CAddLayerDialog& dialog)
{
    CAddLayerWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
