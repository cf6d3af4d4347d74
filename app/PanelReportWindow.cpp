/*
 * Shows a panel report model as a list and sends clicks back to it. The model owns the order and
 * the folding of rows: a header click or a click in the first column changes the model, and Refill
 * then rebuilds the whole list from it. List positions therefore match the model's row numbers,
 * which RowClicked relies on. Column widths follow the window's width, and the Close button stores
 * them with the window's place for the next time.
 */
#include "app/PanelReportWindow.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <string>

#include "app/ExportNcWindow.h"
#include "app/ReportList.h"
#include "app/ReportPrinter.h"
#include "panel/PanelImageReport.h"

CPanelReportWindow::CPanelReportWindow(CPanelReportDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    // The info text is read once here and is not renewed by Refill.
    m_info = new QLabel(QString::fromStdString(m_model.InfoText()), this);
    m_info->setObjectName("info");
    grid->addWidget(m_info, 0, 0, 1, 4);
    QStringList headings;
    for (int c = 0; c < CPanelReportDlg::kColumns; ++c)
        headings << QString::fromUtf8(CPanelReportDlg::Column(c).title);
    m_list = NewReportList(this, headings);
    // Otherwise the last column would stretch to fill the list, and the widths set and stored here
    // would not be the ones shown.
    m_list->header()->setStretchLastSection(false);
    // Alternating rows in place of grid lines: an item style sheet would hide the selection.
    m_list->setAlternatingRowColors(true);
    grid->addWidget(m_list, 1, 0, 1, 4);
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(save, 2, 0);
    grid->addWidget(print, 2, 1);
    grid->addWidget(close, 2, 3);
    grid->setColumnStretch(2, 1);

    connect(save, &QPushButton::clicked, this, [this] { m_model.Save(); });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(close, &QPushButton::clicked, this, &CPanelReportWindow::Close);
    connect(m_list, &QTreeWidget::itemClicked, this, &CPanelReportWindow::RowClicked);
    // The model sorts, not the widget, so row positions stay the same on both sides.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.SortBy(column);
        Refill();
    });

    // Default widths in dialog base units (the average character width), or the kept ones.
    const int unit = QFontMetrics(font()).averageCharWidth();
    const std::vector<int> stored = CPanelReportDlg::StoredColumnWidths();
    int total = 0;
    for (int c = 0; c < CPanelReportDlg::kColumns; ++c) {
        // Stored widths are used as far as they reach. With three stored, columns 0 to 2 take them
        // and the rest get their default, rounded to the nearest pixel by adding 0.5.
        const int w = c < static_cast<int>(stored.size()) ? stored[static_cast<size_t>(c)]
                                                          : static_cast<int>(CPanelReportDlg::Column(c).baseUnits * unit + 0.5);
        m_list->setColumnWidth(c, w);
        total += w;
    }
    resize(QSize(total + 40, 360).expandedTo(sizeHint()));
    // The first size becomes the minimum, so it has to be set before the stored place is applied,
    // which is clamped to it.
    setMinimumSize(size());
    if (const auto r = CPanelReportDlg::StoredRect())
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
    // Taken after the final geometry, so the first resize event on showing finds no difference and
    // leaves the widths alone.
    m_clientWidth = width();
    // Tells the model whether its title takes more than about 80% of the window's width. For a
    // window 500 wide the limit is 400 pixels.
    const bool wide = QFontMetrics(font()).horizontalAdvance(QString::fromStdString(m_model.Title())) >
                      static_cast<int>(width() * 0.8 + 0.5);
    setWindowTitle(QString::fromStdString(m_model.Title(wide)));
    Refill();
    m_list->setFocus();
}

// Deletes every item, so no item pointer may be kept across a call. The selection returns to the
// first row.
void CPanelReportWindow::Refill()
{
    m_list->clear();
    const QIcon collapsed = style()->standardIcon(QStyle::SP_ArrowRight);
    const QIcon expanded = style()->standardIcon(QStyle::SP_ArrowDown);
    for (const CPanelReportDlg::tagROW& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < CPanelReportDlg::kColumns; ++c) {
            const QString text = QString::fromStdString(row.texts[static_cast<size_t>(c)]);
            item->setText(c, text);
            // A narrow column cuts its text short, and the tool tip still shows it whole.
            item->setToolTip(c, text);
            item->setTextAlignment(c, (CPanelReportDlg::Column(c).right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        if (row.state == CPanelReportDlg::kStateCollapsed)
            item->setIcon(0, collapsed);
        else if (row.state == CPanelReportDlg::kStateExpanded)
            item->setIcon(0, expanded);
        else
            item->setText(0, QStringLiteral("    ") + item->text(0));
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void CPanelReportWindow::RowClicked(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0)
        return;
    // The item's position is its row number in the model. Refill deletes the item, so it comes
    // last.
    m_model.ClickRow(m_list->indexOfTopLevelItem(item));
    Refill();
}

// The report file is written first because the printer reads it from that path. False comes from
// either step.
bool CPanelReportWindow::Print()
{
    if (!m_model.WritePanelReport())
        return false;
    return CReportPrinter::PrintTextReport(this, "Panel Report", CPanelReportDlg::ReportPath());
}

// The placement is stored only here. Escape or the title bar go through QDialog::reject and leave
// the stored one as it was.
void CPanelReportWindow::Close()
{
    // geometry() leaves out the window frame, which matches the setGeometry call in the
    // constructor.
    const QRect g = geometry();
    std::vector<int> widths;
    for (int c = 0; c < CPanelReportDlg::kColumns; ++c)
        widths.push_back(m_list->columnWidth(c));
    CPanelReportDlg::StorePlacement({g.x(), g.y(), g.width(), g.height()}, widths);
    accept();
}

void CPanelReportWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The change since the last handled width. From 500 to 560 the columns are scaled with dx = 60
    // and an old width of 500.
    const int dx = event->size().width() - m_clientWidth;
    // Changes in height only, and events before the constructor has set the width, leave the
    // columns alone.
    if (dx == 0 || m_clientWidth <= 0)
        return;
    std::vector<int> widths;
    for (int c = 0; c < CPanelReportDlg::kColumns; ++c)
        widths.push_back(m_list->columnWidth(c));
    widths = CPanelReportDlg::ScaleColumnWidths(widths, dx, m_clientWidth);
    for (int c = 0; c < CPanelReportDlg::kColumns; ++c)
        m_list->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    // Kept for the next event. Without it every later resize would count the same change again.
    m_clientWidth = event->size().width();
}

void CQtWindowDialogs::ShowPanelReport(CPanelReportDlg& dialog)
{
    // exec() returns only when the window closes, so a local window and a reference to the
    // caller's model suffice.
    CPanelReportWindow window(dialog, m_parent);
    window.exec();
}
