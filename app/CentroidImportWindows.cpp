/*
 * Lets the user name a centroid list and pick, create or edit the converter that reads it. The
 * fields are copied into the model before it is asked anything, because it answers from its own
 * state. The model may refuse to open the editor with a text that is shown instead; a converter
 * saved there is registered, and the box is filled again from the model.
 */
#include "app/CentroidImportWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "app/ConverterListForm.h"
#include "app/PartConverterEditorWindow.h"
#include "appsvc/Messages.h"

namespace {

QString CentroidQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CUseCentroidFileWindow::CUseCentroidFileWindow(CUseCentroidFileModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Use Centroid File"));
    const ConverterListForm form = BuildConverterListForm(*this, QStringLiteral("Filename:"), model.listFile,
                                                          model.converters, model.selected);
    m_list = form.list;
    m_converter = form.converter;
    m_new = form.newConverter;
    m_edit = form.editConverter;
    QPushButton* browse = form.browse;

    // Run once before the connection is made, so Edit starts in the right state.
    auto selectionChanged = [this] {
        m_model.selected = m_converter->currentIndex();
        m_edit->setEnabled(m_model.EditEnabled());
    };
    selectionChanged();
    connect(m_converter, &QComboBox::currentIndexChanged, this, selectionChanged);
    connect(m_new, &QPushButton::clicked, this, [this] {
        m_model.listFile = m_list->text().toStdString();
        // An empty refusal means the editor may open.
        const std::string refusal = m_model.NewRefusal();
        if (!refusal.empty())
            Refused(refusal);
        else
            OpenEditor({});
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_model.listFile = m_list->text().toStdString();
        // The selection is stored too, since both EditRefusal and ConverterFile are asked about
        // the model's converter.
        m_model.selected = m_converter->currentIndex();
        const std::string refusal = m_model.EditRefusal();
        if (!refusal.empty())
            Refused(refusal);
        else
            OpenEditor(m_model.ConverterFile());
    });
    // The typed name is passed on as the dialog's initial file. Cancelling leaves the field
    // unchanged.
    connect(browse, &QPushButton::clicked, this, [this] {
        m_model.listFile = m_list->text().toStdString();
        if (auto chosen = RunFileDialog("Use Centroid File", m_model.BrowseStartFolder(),
                                        BuildFileFilter("Centroid Files", "asc"), m_model.listFile, "asc",
                                        kFileDialogOpen))
            m_list->setText(CentroidQ(*chosen));
    });
}

// Both callers have already stored the list file in the model, which is what the editor is given
// here.
void CUseCentroidFileWindow::OpenEditor(const std::string& converterFile)
{
    const std::string saved = RunPartConverterEditor(PartConverterKind::Centroid, CentroidConverterFolder(),
                                                     converterFile, m_model.listFile, this, m_editorShown);
    if (saved.empty())
        return;
    // The saved converter is registered before Refill is given its name; the box comes last
    // because it copies the names and the selection from the model.
    RegisterSavedConverter(CentroidConverterList(), saved);
    m_model.Refill(saved);
    FillConverterBox(*m_converter, m_model.converters, m_model.selected);
}

void CUseCentroidFileWindow::Refused(const std::string& text)
{
    if (!text.empty())
        ShowMessage(48, "Use Centroid File", text);
}

// Closes as accepted in every case: Ok is called for its effect on the model and cannot keep the
// dialog open.
void CUseCentroidFileWindow::accept()
{
    m_model.listFile = m_list->text().toStdString();
    m_model.selected = m_converter->currentIndex();
    m_model.Ok();
    QDialog::accept();
}

bool CQtCentroidImportDialogs::ShowUseCentroidFile(CUseCentroidFileModel& model)
{
    CUseCentroidFileWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}
