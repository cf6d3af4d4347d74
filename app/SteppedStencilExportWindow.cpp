#include "app/SteppedStencilExportWindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>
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
    m_rows = BuildStepExportRows(m_design, m_settings, m_steps);
    m_list = new QTableWidget(static_cast<int>(m_rows.size()), 3, this);
    m_list->setObjectName(QStringLiteral("1236"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Filename"), QStringLiteral("Layer Name"), QStringLiteral("Thickness")});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setShowGrid(true);
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const StepExportRow& row = m_rows[static_cast<std::size_t>(i)];
        auto* item = new QTableWidgetItem(QString::fromStdString(StepExportRowName(row, m_settings, m_steps)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(item->text());
        m_list->setItem(i, 0, item);
        const QString cells[2] = {QString::fromStdString(StepExportRowLayerText(m_design, row)),
                                  QString::fromStdString(StepExportRowThicknessText(row, m_settings, m_steps))};
        for (int c = 0; c < 2; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            m_list->setItem(i, c + 1, cell);
        }
    }
    layout->addWidget(m_list, 1);
    m_selectAll = new QPushButton(QStringLiteral("Unselect All"), this);
    m_selectAll->setObjectName(QStringLiteral("1909"));
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(m_selectAll);
    selectRow->addStretch(1);
    layout->addLayout(selectRow);
    connect(m_selectAll, &QPushButton::clicked, this, &CSteppedStencilExportWindow::ToggleAll);
    // A double click edits a row's file name; the edited text names that row's file.
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(m_list, &QTableWidget::itemChanged, this, &CSteppedStencilExportWindow::RowEdited);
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

void CSteppedStencilExportWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_columnsSet)
        return;
    // Once shown the list's width is known: the stored widths, else 49, 25 and 20 per cent of it.
    m_columnsSet = true;
    setMinimumSize(size());
    StepExportColumnWidths widths = DefaultStepExportColumns(m_list->viewport()->width());
    ParseStepExportColumns(AppSettings().GetString(kStepExportColumnsSection, kStepExportColumnsKey), widths);
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void CSteppedStencilExportWindow::ToggleAll()
{
    {
        const QSignalBlocker quiet(m_list);
        for (int i = 0; i < m_list->rowCount(); ++i)
            m_list->item(i, 0)->setCheckState(m_untickNext ? Qt::Unchecked : Qt::Checked);
    }
    m_untickNext = !m_untickNext;
    m_selectAll->setText(m_untickNext ? QStringLiteral("Unselect All") : QStringLiteral("Select All"));
}

void CSteppedStencilExportWindow::RowEdited(QTableWidgetItem* item)
{
    if (item->column() != 0)
        return;
    const int index = item->row();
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
    for (int i = 0; i < m_list->rowCount() && i < static_cast<int>(m_rows.size()); ++i)
        m_rows[static_cast<std::size_t>(i)].ticked = m_list->item(i, 0)->checkState() == Qt::Checked;
    ApplyStepExportRows(m_design, m_settings, m_steps, m_rows);
    m_folderOut = folder;
    const QRect place = geometry();
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", place.left(), place.top(), place.width(), place.height());
    AppSettings().PutString("Settings", kStepExportPlaceKey, text);
    const StepExportColumnWidths widths = {m_list->columnWidth(0), m_list->columnWidth(1), m_list->columnWidth(2)};
    AppSettings().PutString(kStepExportColumnsSection, kStepExportColumnsKey, FormatStepExportColumns(widths));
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
