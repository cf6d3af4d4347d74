/*
 * Shows a converter model's rows in a dialog and copies the chosen row and the check box back to
 * the model in Accept. The model is held by reference and must outlive the window. Its own Fill
 * prepares the rows before the window's Fill lists them, and the list is filled again after a new
 * converter is taken.
 */
#include "app/SelectConverterWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ConverterEditorWindow.h"
#include "app/ExportNcWindow.h"
#include "io/convert/SelectConverter.h"
#include "io/import/wizard/ui/ImportWizardView.h"

CSelectConverterWindow::CSelectConverterWindow(CSelectConverterBase& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CSelectConverterBase::kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Data Format")));
    m_list = new QListWidget;
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Accept(); });
    layout->addWidget(m_list);
    m_apply = new QCheckBox(QStringLiteral("Apply to All"));
    m_apply->setChecked(m_model.applyToAll);
    layout->addWidget(m_apply);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The action role neither accepts nor rejects, so the dialog stays open while a converter is
    // created.
    m_new = buttons->addButton(QStringLiteral("New Converter..."), QDialogButtonBox::ActionRole);
    connect(m_new, &QPushButton::clicked, this, [this] {
        int saved = -1;
        const std::string name = m_model.ForTools() ? RunToolConverterEditor(this, m_model.file, "", &saved)
                                                    : RunApConverterEditor(this, m_model.file, "", &saved);
        // An empty name leaves the model and the list as they were.
        if (!name.empty())
            TakeNewConverter(saved);
    });
    // Goes through Accept, since QDialog::accept alone would close the window without storing the
    // selection.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_model.Fill();
    Fill();
}

void CSelectConverterWindow::Fill()
{
    // Cleared first because Fill runs again after a new converter, and the rows would otherwise
    // appear twice.
    m_list->clear();
    for (const std::string& r : m_model.rows)
        m_list->addItem(QString::fromStdString(r));
    m_list->setCurrentRow(m_model.row);
}

void CSelectConverterWindow::TakeNewConverter(int savedIndex)
{
    m_model.TakeNewConverter(savedIndex);
    Fill();
}

void CSelectConverterWindow::Accept()
{
    // Both values are stored before Ok runs, so that it works on the current choice; the row is -1
    // when no item is current.
    m_model.row = m_list->currentRow();
    m_model.applyToAll = m_apply->isChecked();
    m_model.Ok();
    accept();
}

bool RunSelectConverter(CSelectConverterBase& model, QWidget* parent)
{
    CSelectConverterWindow window(model, parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowSelectConverter(CSelectConverterBase& dialog) { return RunSelectConverter(dialog, m_parent); }

bool CQtWindowDialogs::ShowImportWizard(CImportWizardSheet& sheet) { return RunImportWizardView(sheet, m_parent); }
