#include "app/SteppedStencilExportWindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/GerberWindows.h"
#include "appsvc/Messages.h"
#include "io/export/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "layers/LayerTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kStepExportPlaceKey = "ExportSteppedStencilDialogPos";

}  // namespace

CSteppedStencilExportWindow::CSteppedStencilExportWindow(CLayerTable& design, CStepExportSettings& settings,
                                                         std::vector<CST_Data>& steps, std::string& folder,
                                                         QWidget* parent)
    : QDialog(parent), m_design(design), m_settings(settings), m_steps(steps), m_folderOut(folder)
{
    setWindowTitle(QStringLiteral("Export Stencil Gerber Files"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_rows = BuildStepExportRows(m_design, m_settings, m_steps);
    for (const StepExportRow& row : m_rows) {
        auto* item = new QListWidgetItem(QString::fromStdString(StepExportRowName(row, m_settings, m_steps)), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_list, 1);
    // A double click edits a row's file name; the edited text names that row's file.
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(m_list, &QListWidget::itemChanged, this, &CSteppedStencilExportWindow::RowEdited);
    // The output format every file is written in, with its editor.
    auto* formatRow = new QHBoxLayout;
    m_summary = new QLabel(QString::fromStdString(FormatSummary(EnvFormats().Output(kFormatKindGerber))), this);
    auto* dataFormat = new QPushButton(QStringLiteral("Data Format..."), this);
    formatRow->addWidget(m_summary, 1);
    formatRow->addWidget(dataFormat);
    layout->addLayout(formatRow);
    showFormat = [this](CGerberExportFormatModel& format) {
        CGerberExportFormatWindow window(format, this);
        if (window.exec() != QDialog::Accepted)
            return false;
        window.Take();
        return true;
    };
    connect(dataFormat, &QPushButton::clicked, this, &CSteppedStencilExportWindow::EditDataFormat);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Folder:"), this));
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    m_folder = new QLineEdit(QString::fromStdString(folder.empty() && !ec ? here.string() : folder), this);
    folderRow->addWidget(m_folder, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    folderRow->addWidget(browse);
    layout->addLayout(folderRow);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The place and size it was last accepted with; an empty or malformed setting keeps the default.
    const std::string place = AppSettings().GetString("Settings", kStepExportPlaceKey);
    int left = 0, top = 0, width = 0, height = 0;
    if (std::sscanf(place.c_str(), "%d %d %d %d", &left, &top, &width, &height) == 4 && width > 0 && height > 0)
        setGeometry(left, top, width, height);
    connect(ok, &QPushButton::clicked, this, &CSteppedStencilExportWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Export Stencil Gerber Files"),
                                                                 m_folder->text());
        if (!chosen.isEmpty())
            m_folder->setText(chosen);
    });
}

void CSteppedStencilExportWindow::RowEdited(QListWidgetItem* item)
{
    const int index = m_list->row(item);
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    const StepExportRow& row = m_rows[static_cast<std::size_t>(index)];
    const std::string typed = item->text().toStdString();
    if (typed == StepExportRowName(row, m_settings, m_steps))
        return;  // a tick, not a rename
    SetStepExportRowName(row, typed, m_settings, m_steps);
    // The row shows the name kept: the bare name, or the old one when nothing usable was typed.
    const QSignalBlocker quiet(m_list);
    item->setText(QString::fromStdString(StepExportRowName(row, m_settings, m_steps)));
}

void CSteppedStencilExportWindow::EditDataFormat()
{
    CGerberExportFormatModel format(EnvFormats().Output(kFormatKindGerber), "All Selected");
    // The model refuses what it cannot take with its own message and keeps the format as it was.
    if (!showFormat || !showFormat(format) || !format.Ok())
        return;
    m_summary->setText(QString::fromStdString(FormatSummary(EnvFormats().Output(kFormatKindGerber))));
}

void CSteppedStencilExportWindow::accept()
{
    const std::string folder = m_folder->text().trimmed().toStdString();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The folder for the stencil files does not exist.");
        return;
    }
    for (int i = 0; i < m_list->count() && i < static_cast<int>(m_rows.size()); ++i)
        m_rows[static_cast<std::size_t>(i)].ticked = m_list->item(i)->checkState() == Qt::Checked;
    ApplyStepExportRows(m_design, m_settings, m_steps, m_rows);
    m_folderOut = folder;
    const QRect place = geometry();
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", place.left(), place.top(), place.width(), place.height());
    AppSettings().PutString("Settings", kStepExportPlaceKey, text);
    QDialog::accept();
}

bool RunSteppedStencilExportWindow(CStepExportSettings& settings, std::vector<CST_Data>& steps, std::string& folder)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CSteppedStencilExportWindow window(*design, settings, steps, folder, nullptr);
    return window.exec() == QDialog::Accepted;
}
