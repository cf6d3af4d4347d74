#include "app/CentroidImportWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "app/PartConverterEditorWindow.h"
#include "appsvc/Messages.h"

namespace {

QString CentroidQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CUseCentroidFileWindow::CUseCentroidFileWindow(CUseCentroidFileModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Use Centroid File"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Filename:"), this), 0, 0);
    m_list = new QLineEdit(CentroidQ(model.listFile), this);
    grid->addWidget(m_list, 0, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 1, 0);
    m_converter = new QComboBox(this);
    for (const std::string& c : model.converters)
        m_converter->addItem(CentroidQ(c));
    m_converter->setCurrentIndex(model.selected);
    grid->addWidget(m_converter, 1, 1, 1, 2);
    m_new = new QPushButton(QStringLiteral("&New Converter..."), this);
    m_edit = new QPushButton(QStringLiteral("&Edit Converter..."), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_new);
    buttons->addWidget(m_edit);
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    auto selectionChanged = [this] {
        m_model.selected = m_converter->currentIndex();
        m_edit->setEnabled(m_model.EditEnabled());
    };
    selectionChanged();
    connect(m_converter, &QComboBox::currentIndexChanged, this, selectionChanged);
    connect(m_new, &QPushButton::clicked, this, [this] {
        m_model.listFile = m_list->text().toStdString();
        const std::string refusal = m_model.NewRefusal();
        if (!refusal.empty())
            Refused(refusal);
        else
            OpenEditor({});
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_model.listFile = m_list->text().toStdString();
        m_model.selected = m_converter->currentIndex();
        const std::string refusal = m_model.EditRefusal();
        if (!refusal.empty())
            Refused(refusal);
        else
            OpenEditor(m_model.ConverterFile());
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        m_model.listFile = m_list->text().toStdString();
        if (auto chosen = RunFileDialog("Use Centroid File", m_model.BrowseStartFolder(),
                                        BuildFileFilter("Centroid Files", "asc"), m_model.listFile, "asc",
                                        kFileDialogOpen))
            m_list->setText(CentroidQ(*chosen));
    });
}

void CUseCentroidFileWindow::OpenEditor(const std::string& converterFile)
{
    const std::string saved = RunPartConverterEditor(PartConverterKind::Centroid, CentroidConverterFolder(),
                                                     converterFile, m_model.listFile, this, m_editorShown);
    if (saved.empty())
        return;
    RegisterSavedConverter(CentroidConverterList(), saved);
    m_model.Refill(saved);
    m_converter->clear();
    for (const std::string& c : m_model.converters)
        m_converter->addItem(CentroidQ(c));
    m_converter->setCurrentIndex(m_model.selected);
}

void CUseCentroidFileWindow::Refused(const std::string& text)
{
    if (!text.empty())
        ShowMessage(48, "Use Centroid File", text);
}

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
