/*
 * Lets the user pick an aperture list file and the converter that reads it, and add or edit
 * converters on the way. The widgets hold the user's input until Take copies it to the model, so
 * each handler calls Take before it asks the model anything. Results come back the other way: the
 * model changes its file name or format list, and the handler then refreshes the widgets from it.
 */
#include "app/ImportApListWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ConverterEditorWindow.h"
#include "app/ExportNcWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/convert/AcrConverterList.h"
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
    // Connected only after the index is set above: SelectionChanged uses m_edit, which does not
    // exist until a few lines below.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { SelectionChanged(); });
    m_new = new QPushButton("&New Converter...");
    m_edit = new QPushButton("Edit Converter...");
    m_edit->setEnabled(m_model.EditConverterEnabled());
    connect(m_new, &QPushButton::clicked, this, [this] { OpenEditor(false); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OpenEditor(true); });
    grid->addWidget(m_new, 2, 0);
    grid->addWidget(m_edit, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

// With no formats in the box, currentIndex is -1 and that is what the model gets.
void CImportApListWindow::Take()
{
    m_model.fileName = m_file->text().toStdString();
    m_model.selected = m_format->currentIndex();
}

void CImportApListWindow::SelectionChanged()
{
    Take();
    m_edit->setEnabled(m_model.EditConverterEnabled());
}

void CImportApListWindow::OpenEditor(bool edit)
{
    Take();
    std::string listPath, converterFile;
    // Only EditConverter fills converterFile. For a new converter it stays empty, so the path step
    // below is skipped and the editor gets an empty name.
    if (edit ? !m_model.EditConverter(listPath, converterFile) : !m_model.NewConverter(listPath))
        return;
    if (!converterFile.empty())
        converterFile = ApConverterPath({"", converterFile, 0});
    const std::string saved = RunApConverterEditor(this, listPath, converterFile);
    if (saved.empty())
        return;
    // The saved converter is listed by its file name: it becomes the choice.
    m_model.FillFormats(saved);
    // clear() and the first addItem both move the current index. Unblocked, SelectionChanged would
    // run Take each time: with selected at 3 after FillFormats, it would become -1, then 0, and
    // the box would end on the first format.
    m_format->blockSignals(true);
    m_format->clear();
    for (const std::string& text : m_model.formats)
        m_format->addItem(QString::fromStdString(text));
    m_format->setCurrentIndex(m_model.selected);
    m_format->blockSignals(false);
    // With the signals blocked SelectionChanged did not run, so the button is updated by hand.
    m_edit->setEnabled(m_model.EditConverterEnabled());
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
    // The field shows the name as the model took it, not the raw path from the file dialog.
    m_file->setText(QString::fromStdString(m_model.fileName));
}

void CImportApListWindow::Accept()
{
    Take();
    m_model.Accept();
    accept();
}

// The window lives only for this call; the user's choices stay in dialog.
bool CQtWindowDialogs::ShowImportApList(CImportApListDlg& dialog)
{
    CImportApListWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
