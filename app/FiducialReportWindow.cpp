/*
 * Lists the fiducial report and lets the user filter, sort, save and print it. The rows, their
 * order and the filters live in the model; the window changes the model first and then calls
 * Refill to copy its rows into the list. Since the list never sorts itself, saving and printing
 * through the model follow the order on screen. The path last saved to is kept in the design
 * environment, not in the window.
 */
#include "app/FiducialReportWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <optional>
#include <string>

#include "app/ExportNcWindow.h"
#include "app/ReportList.h"
#include "app/ReportPrinter.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "assembly/parts/FiducialReport.h"

CFiducialReportWindow::CFiducialReportWindow(CFiducialReportModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    QStringList headings;
    for (const FiducialReportColumn& c : kFiducialReportColumns)
        headings << QString::fromUtf8(c.heading);
    m_list = NewReportList(this, headings);
    m_list->header()->setSortIndicatorShown(false);
    ShowReportGridLines(*m_list);
    grid->addWidget(m_list, 0, 0, 1, 6);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Type:"), this));
    m_type = new QComboBox(this);
    // The entries' positions are the numbers stored in the model's type, 0 for All to 2 for Part;
    // the side box below works the same way. Reordering the entries would change what a filter
    // selects.
    m_type->addItems({QStringLiteral("All"), QStringLiteral("Board"), QStringLiteral("Part")});
    m_type->setCurrentIndex(m_model.type);
    filters->addWidget(m_type);
    filters->addWidget(new QLabel(QStringLiteral("Location:"), this));
    m_side = new QComboBox(this);
    m_side->addItems({QStringLiteral("Any"), QStringLiteral("Top"), QStringLiteral("Bottom")});
    m_side->setCurrentIndex(m_model.side);
    filters->addWidget(m_side);
    filters->addStretch(1);
    grid->addLayout(filters, 1, 0, 1, 6);

    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(save, 2, 0);
    grid->addWidget(print, 2, 1);
    grid->addWidget(close, 2, 5);
    grid->setColumnStretch(3, 1);

    // activated comes from a user's choice and not from setCurrentIndex, so setting up the boxes
    // does not make the report again.
    connect(m_type, &QComboBox::activated, this, [this] { Filter(); });
    connect(m_side, &QComboBox::activated, this, [this] { Filter(); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.SortBy(column);
        Refill();
    });
    connect(save, &QPushButton::clicked, this, &CFiducialReportWindow::Save);
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    resize(QSize(620, 360).expandedTo(sizeHint()));
    // The columns share the list's width as the report's table says.
    const int width = m_list->viewport()->width() > 0 ? m_list->viewport()->width() : 600;
    // Each width is the column's fraction of the list, cut to whole pixels: a fraction of 0.25 at
    // the fallback width of 600 gives 150. The fallback serves a viewport that has no width yet.
    for (int c = 0; c < kFiducialReportColumnCount; ++c)
        m_list->setColumnWidth(c, static_cast<int>(width * kFiducialReportColumns[static_cast<std::size_t>(c)].fraction));
    Refill();
    m_list->setFocus();
}

void CFiducialReportWindow::Refill()
{
    m_list->clear();
    for (const FiducialReportCells& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < kFiducialReportColumnCount; ++c)
            item->setText(c, QString::fromStdString(row[static_cast<std::size_t>(c)]));
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    setWindowTitle(QString::fromStdString(m_model.Caption()));
}

void CFiducialReportWindow::Filter()
{
    m_model.type = m_type->currentIndex();
    m_model.side = m_side->currentIndex();
    // The model must have both filters before it makes the report again, and Refill must come
    // after, as it only copies finished rows.
    m_model.Refresh();
    Refill();
}

bool CFiducialReportWindow::Print()
{
    const std::string path = m_model.WritePrintFile();
    // An empty path means that no print file was made, so nothing goes to the printer.
    if (path.empty())
        return false;
    return CReportPrinter::PrintTextReport(this, "Fiducial Report", path);
}

void CFiducialReportWindow::Save()
{
    // A reference into the environment: it offers the last path to the file dialog and takes the
    // new one. Cancelling the dialog leaves it unchanged.
    std::string& last = GetDesignEnv().ApReport.SavedPath;
    if (auto path = RunFileDialog("Save Fiducial Report", "", BuildFileFilter("Report Files", "rep"), last, "rep")) {
        last = *path;
        m_model.SaveReport(*path);
    }
}

void CQtWindowDialogs::ShowFiducialReport(CFiducialReportModel& dialog)
{
    CFiducialReportWindow window(dialog, m_parent);
    window.exec();
}
