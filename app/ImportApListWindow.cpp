#include "app/ImportApListWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ExportNcWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/convert/ApListImport.h"

CImportApListWindow::CImportApListWindow(CImportApListDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CImportApListDlg::kCaption);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Filename:"), 0, 0);
    m_file = new QLineEdit(QString::fromStdString(m_model.fileName));
    m_file->setMaxLength(260);
    grid->addWidget(m_file, 0, 1);
    auto* browse = new QPushButton("...");
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel("Format:"), 1, 0);
    m_format = new QComboBox;
    for (const std::string& text : m_model.formats)
        m_format->addItem(QString::fromStdString(text));
    m_format->setCurrentIndex(m_model.selected);
    grid->addWidget(m_format, 1, 1, 1, 2);
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { SelectionChanged(); });
    // The converter editor the two buttons open is not part of the program yet: they stay off.
    m_new = new QPushButton("&New Converter...");
    m_edit = new QPushButton("Edit Converter...");
    m_new->setEnabled(false);
    m_edit->setEnabled(false);
    grid->addWidget(m_new, 2, 0);
    grid->addWidget(m_edit, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

void CImportApListWindow::Take()
{
    m_model.fileName = m_file->text().toStdString();
    m_model.selected = m_format->currentIndex();
}

void CImportApListWindow::SelectionChanged()
{
    Take();
}

void CImportApListWindow::Browse()
{
    Take();
    const std::string& extensions = GetEnvironment().ExtensionSettings.Lists[kExtApertureList];
    const std::optional<std::string> path =
        RunFileDialog(CImportApListDlg::kCaption, m_model.BrowseFolder(),
                      BuildFileFilter("Aperture Lists", extensions), "", FirstListItem(extensions), kFileDialogOpen);
    if (!path)
        return;
    m_model.TakeBrowsed(*path);
    m_file->setText(QString::fromStdString(m_model.fileName));
}

void CImportApListWindow::Accept()
{
    Take();
    m_model.Accept();
    accept();
}

bool CQtWindowDialogs::ShowImportApList(CImportApListDlg& dialog)
{
    CImportApListWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
