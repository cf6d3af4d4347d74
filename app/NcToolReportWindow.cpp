/*
 * Shows the tool usage report over a CNCToolReportDlg model and keeps no report data of its own.
 * User actions change the model first, and Refill then rewrites the list, the boxes and the layer
 * field from it, so the controls cannot drift from the model. Saving and printing leave the
 * controls alone. Window place and column widths are read in the constructor and stored in done.
 * CQtWindowDialogs opens the window modally.
 */
#include "app/NcToolReportWindow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>
#include <string>

#include "app/ExportNcWindow.h"
#include "app/ReportList.h"
#include "app/ReportPrinter.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "shell/NcToolReportDialog.h"
#include "shell/WindowDialogs.h"

CNcToolReportWindow::CNcToolReportWindow(CNCToolReportDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    QStringList headings;
    for (int c = 0; c < CNCToolReportDlg::kColumns; ++c)
        headings << QString::fromUtf8(NcToolReportColumn(c).heading);
    m_list = NewReportList(this, headings);
    grid->addWidget(m_list, 0, 0, 1, 8);

    auto* edit = new QPushButton(QStringLiteral("Edit Tools..."), this);
    m_layer = new QLineEdit(this);
    m_layer->setReadOnly(true);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    m_table = new QComboBox(this);
    m_type = new QComboBox(this);
    for (const std::string& t : CNCToolReportDlg::TypeItems())
        m_type->addItem(QString::fromStdString(t));
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(edit, 1, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Layer:"), this));
    row->addWidget(m_layer);
    row->addWidget(m_drop);
    row->addWidget(new QLabel(QStringLiteral("Table:"), this));
    row->addWidget(m_table);
    row->addWidget(new QLabel(QStringLiteral("Type:"), this));
    row->addWidget(m_type);
    grid->addLayout(row, 1, 1, 1, 6);
    grid->addWidget(save, 2, 0);
    grid->addWidget(print, 2, 1);
    grid->addWidget(close, 2, 7);
    grid->setColumnStretch(3, 1);

    connect(edit, &QPushButton::clicked, this, &CNcToolReportWindow::EditTools);
    // The clicked row is already the current one by now, so EditTools can read it from the list
    // and the signal's arguments are dropped.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { EditTools(); });
    connect(m_drop, &QToolButton::clicked, this, &CNcToolReportWindow::PickLayer);
    connect(save, &QPushButton::clicked, this, [this] { m_model.Save(); });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Sorting is done by the model, and Refill adds the rows in the model's order. The row index
    // that EditTools passes on therefore matches the model's list.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.SortBy(column);
        Refill();
    });

    // The default size, 100 average characters by 400 pixels or the size hint where that is
    // larger, also becomes the minimum. A stored rectangle can move or enlarge the window but not
    // shrink it: a stored width of 500 against a minimum of 700 gives 700.
    resize(QSize(QFontMetrics(font()).averageCharWidth() * 100, 400).expandedTo(sizeHint()));
    setMinimumSize(size());
    if (const auto r = CNCToolReportDlg::StoredRect())
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
    // Columns without a stored width get an equal share of the window less 2 pixels. With two
    // stored widths, columns 0 and 1 use them and the rest take the share.
    const std::vector<int> stored = CNCToolReportDlg::StoredColumnWidths();
    for (int c = 0; c < CNCToolReportDlg::kColumns; ++c)
        m_list->setColumnWidth(c, c < static_cast<int>(stored.size()) ? stored[static_cast<size_t>(c)]
                                                                      : width() / CNCToolReportDlg::kColumns - 2);
    // The title is measured in the dialog's font against 80 percent of the window width: at 1000
    // pixels, a title wider than 800 counts as wide. This has to follow the geometry above, which
    // settles width().
    const bool wide =
        QFontMetrics(font()).horizontalAdvance(QString::fromStdString(m_model.Title())) > width() * 8 / 10;
    setWindowTitle(QString::fromStdString(m_model.Title(wide)));
    Refill();
    // Only after the first fill: the boxes' signals refill from the model's choices.
    connect(m_table, &QComboBox::activated, this, [this](int index) {
        m_model.SelectTable(index);
        Refill();
    });
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_model.SelectType(index);
        Refill();
    });
    m_list->setFocus();
}

// Rebuilds all rows, so the earlier selection is lost and the first row becomes current. An empty
// report has no current row.
void CNcToolReportWindow::Refill()
{
    m_list->clear();
    for (const auto& texts : m_model.List().Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < CNCToolReportDlg::kColumns; ++c) {
            item->setText(c, QString::fromStdString(texts[static_cast<size_t>(c)]));
            item->setTextAlignment(c, (NcToolReportColumn(c).right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Clearing drops the current index, so the items must be back before the model's selection is
    // set. The type items are fixed in the constructor and need just the index.
    m_table->clear();
    for (const std::string& t : m_model.tableItems)
        m_table->addItem(QString::fromStdString(t));
    m_table->setCurrentIndex(m_model.tableSelection);
    m_table->setEnabled(m_model.tableEnabled);
    m_type->setCurrentIndex(m_model.reportType);
    m_layer->setText(QString::fromStdString(m_model.layerText));
    m_layer->setEnabled(m_model.layerEnabled);
    m_drop->setEnabled(m_model.layerEnabled);
}

void CNcToolReportWindow::EditTools()
{
    // An empty list has no current item; the model then gets -1 as the row.
    QTreeWidgetItem* item = m_list->currentItem();
    m_model.EditTools(item ? m_list->indexOfTopLevelItem(item) : -1);
    Refill();
}

void CNcToolReportWindow::PickLayer()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CLayer* any = nullptr;
    const std::vector<int> offered = m_model.OfferedLayers();
    if (!offered.empty())
        any = design->GetLayer(offered[0]);
    // With the table box enabled and its first entry chosen, no tool table is passed. Otherwise
    // the table comes from the first offered layer: for offered layers 5 and 8 it is that of layer
    // 5, and with none offered it is null.
    const CNCToolTable* table = m_model.tableEnabled && m_model.tableSelection == 0 ? nullptr
                                : any                                             ? any->GetNCToolTable()
                                                                                  : nullptr;
    const int number =
        PickNCLayerDropList(*design, m_drop, m_layer, GetDesignEnv().ApReport.Layer, 0, table);
    // Zero or less means that no layer was picked; the model and the list stay as they are.
    if (number <= 0)
        return;
    m_model.PickLayer(number);
    Refill();
}

bool CNcToolReportWindow::Print()
{
    // The printer reads the report from the file at ReportPath, so the file must be written first;
    // if that fails, nothing is printed.
    if (!m_model.WriteTempReport())
        return false;
    return CReportPrinter::PrintTextReport(this, "NC Tool Report", m_model.ReportPath());
}

// accept and reject both end in done, so the placement is stored whether the window is closed by
// its button, by Esc or by the title bar.
void CNcToolReportWindow::done(int result)
{
    const QRect g = geometry();
    std::vector<int> widths;
    for (int c = 0; c < CNCToolReportDlg::kColumns; ++c)
        widths.push_back(m_list->columnWidth(c));
    CNCToolReportDlg::StorePlacement({g.x(), g.y(), g.width(), g.height()}, widths);
    QDialog::done(result);
}

void CQtWindowDialogs::ShowToolReport(CNCToolReportDlg& dialog)
{
    // The window lives just for this call, while the caller's model keeps the choices made in it.
    // The dialog result is not used.
    CNcToolReportWindow window(dialog, m_parent);
    window.exec();
}
