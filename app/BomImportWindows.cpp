/*
 * Runs the two dialogs of a BOM import over models the caller owns. The first collects a list file
 * and a converter and can open the converter editor in between; what is typed reaches its model
 * when the editor opens or OK is pressed. The second shows the result text and hands back two
 * check boxes. The dialog provider at the end runs each window modally on the stack, so the
 * answers are in the model when the call returns.
 */
#include "app/BomImportWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <string>

#include "app/ConverterListForm.h"
#include "app/PartConverterEditorWindow.h"
#include "appsvc/Messages.h"
#include "io/bom/CentroidImport.h"

namespace {

QString BomQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CImportBomFileWindow::CImportBomFileWindow(CImportBomFileModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Import BOM File"));
    const ConverterListForm form = BuildConverterListForm(*this, QStringLiteral("BOM File:"), model.listFile,
                                                          model.converters, model.selected);
    m_list = form.list;
    m_converter = form.converter;
    m_new = form.newConverter;
    m_edit = form.editConverter;
    QPushButton* browse = form.browse;
    // Called once by hand before it is connected, so the Edit button already fits the first
    // selection. The index is stored first because ConverterFile answers for the model's
    // selection, not for the box.
    auto selectionChanged = [this] {
        m_model.selected = m_converter->currentIndex();
        m_edit->setEnabled(IsBomConverterEditable(m_model.ConverterFile()));
    };
    selectionChanged();
    connect(m_converter, &QComboBox::currentIndexChanged, this, selectionChanged);
    // An empty name opens the editor without an existing converter; Edit passes the selected one.
    connect(m_new, &QPushButton::clicked, this, [this] { OpenEditor({}); });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_model.selected = m_converter->currentIndex();
        OpenEditor(m_model.ConverterFile());
    });
    // A chosen file changes just the field here. The model takes it over in OpenEditor or accept.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (auto chosen = RunFileDialog("Use BOM File", "", BuildFileFilter("BOM Files", "bom"),
                                        m_list->text().toStdString(), "bom", kFileDialogOpen))
            m_list->setText(BomQ(*chosen));
    });
}

// Runs the editor on the list now typed, then brings a saved converter into the box and selects
// it.
void CImportBomFileWindow::OpenEditor(const std::string& converterFile)
{
    m_model.listFile = m_list->text().toStdString();
    const std::string saved = RunPartConverterEditor(PartConverterKind::Bom, BomConverterFolder(), converterFile,
                                                     m_model.listFile, this, m_editorShown);
    // Nothing was saved, so the converters and the selection stay as they were.
    if (saved.empty())
        return;
    const int index = RegisterSavedConverter(BomConverterList(), saved);
    // The names are rebuilt in the order of BomConverterList, so the index returned by
    // RegisterSavedConverter also fits the model's list and the box.
    m_model.converters.clear();
    for (const BomConverterEntry& e : BomConverterList())
        m_model.converters.push_back(e.display);
    m_model.selected = index;
    FillConverterBox(*m_converter, m_model.converters, index);
}

// The model decides: when Ok returns false the dialog stays open with its input intact.
void CImportBomFileWindow::accept()
{
    m_model.listFile = m_list->text().toStdString();
    m_model.selected = m_converter->currentIndex();
    if (m_model.Ok())
        QDialog::accept();
}

CImportBomResultsWindow::CImportBomResultsWindow(CImportBomResultsModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Import BOM Results"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    QString text = BomQ(model.Text());
    // The text edit breaks lines at a single newline, so each CR LF pair becomes one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(text);
    // Starts at the end of the text, where the last lines are.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    layout->addWidget(m_text);
    m_report = new QCheckBox(QStringLiteral("Generate Report"), this);
    m_report->setChecked(model.report);
    m_report->setEnabled(model.reportEnabled);
    layout->addWidget(m_report);
    m_mark = new QCheckBox(BomQ(model.markCaption), this);
    m_mark->setChecked(model.mark);
    m_mark->setEnabled(model.markEnabled);
    layout->addWidget(m_mark);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// QDialog's accept and reject both end here, as does closing the window by its frame. The checks
// are stored and the model's Ok runs before the base class ends the modal loop, whatever the
// result is.
void CImportBomResultsWindow::done(int result)
{
    m_model.report = m_report->isChecked();
    m_model.mark = m_mark->isChecked();
    m_model.Ok();
    QDialog::done(result);
}

// True just for an accepted dialog; the model may have been changed by the editor even when the
// answer is false.
bool CQtBomImportDialogs::ShowImportFile(CImportBomFileModel& model)
{
    CImportBomFileWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}

void CQtBomImportDialogs::ShowResults(CImportBomResultsModel& model)
{
    CImportBomResultsWindow window(model, m_parent);
    window.exec();
}
