#include "app/ExportIpc2581Window.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "io/ipc2581/write/Export2581Dialog.h"

namespace {

QString Ipc2581Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CExportIpc2581Window::CExportIpc2581Window(CExport2581Dlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExport2581Dlg::kCaption));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Format version:"), this));
    m_version = new QComboBox(this);
    // The list shows the versions sorted.
    std::vector<std::string> versions(kIpc2581FormatVersions.begin(), kIpc2581FormatVersions.end());
    std::sort(versions.begin(), versions.end());
    for (const std::string& v : versions)
        m_version->addItem(Ipc2581Text(v));
    top->addWidget(m_version, 1);
    layout->addLayout(top);

    auto* units = new QGroupBox(QStringLiteral("Output Units in:"), this);
    auto* unitRow = new QHBoxLayout(units);
    m_inches = new QRadioButton(QStringLiteral("Inches"), units);
    m_mm = new QRadioButton(QStringLiteral("Millimeters"), units);
    unitRow->addWidget(m_inches);
    unitRow->addWidget(m_mm);
    layout->addWidget(units);

    auto* function = new QGroupBox(QStringLiteral("Function"), this);
    auto* grid = new QGridLayout(function);
    grid->addWidget(new QLabel(QStringLiteral("Mode/Level:"), function), 0, 0);
    m_mode = new QComboBox(function);
    grid->addWidget(m_mode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Comment"), function), 1, 0);
    m_comment = new QLineEdit(function);
    grid->addWidget(m_comment, 1, 1);
    layout->addWidget(function);

    layout->addWidget(new QLabel(QStringLiteral("Include Optional Sections"), this));
    m_sections = new QListWidget(this);
    layout->addWidget(m_sections, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_version, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_showing)
            return;
        Collect();
        m_model.ChangeFormatVersion(text.toStdString());
        Show();
    });
    connect(m_mode, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_showing)
            return;
        Collect();
        m_model.ChangeMode(text.toStdString());
        Show();
    });
    Show();
}

void CExportIpc2581Window::Collect()
{
    m_model.metric = m_mm->isChecked() ? 1 : 0;
    m_model.comment = m_comment->text().toStdString();
    for (int i = 0; i < m_sections->count() && i < static_cast<int>(m_model.sectionList.size()); ++i)
        m_model.sectionList[static_cast<std::size_t>(i)].checked = m_sections->item(i)->checkState() == Qt::Checked;
}

void CExportIpc2581Window::Show()
{
    m_showing = true;
    m_version->setCurrentText(Ipc2581Text(m_model.formatVersion));
    m_inches->setChecked(m_model.metric == 0);
    m_mm->setChecked(m_model.metric != 0);
    m_mode->clear();
    for (const std::string& item : m_model.modeList)
        m_mode->addItem(Ipc2581Text(item));
    m_mode->setCurrentIndex(m_mode->findText(Ipc2581Text(m_model.modeText)));
    m_comment->setText(Ipc2581Text(m_model.comment));
    m_sections->clear();
    for (const CExport2581Dlg::SectionRow& row : m_model.sectionList) {
        auto* item = new QListWidgetItem(Ipc2581Text(row.name), m_sections);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_showing = false;
}

void CExportIpc2581Window::Accept()
{
    Collect();
    if (m_model.OnOK())
        accept();
    else
        Show();
}

bool CQtWindowDialogs::ShowExportIpc2581(CExport2581Dlg& dialog)
{
    CExportIpc2581Window window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
