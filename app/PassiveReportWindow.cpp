/*
 * Shows the passive report's rows in a list and sends sorting, layer choice, saving and printing
 * to the report model. The model holds the rows and their order: an action changes it first, and
 * Refill then rebuilds the whole list from it. The layer can arrive as typed text through Generate
 * or as a number through PickLayer, and both end in Refill, which also writes the model's layer
 * text back into the field.
 */
#include "app/PassiveReportWindow.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <string>

#include "analysis/passives/PassiveReport.h"
#include "app/ExportNcWindow.h"
#include "app/ReportList.h"
#include "app/ReportPrinter.h"
#include "appsvc/DialogServices.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "navigator/ui/DropList.h"
#include "shell/WindowDialogs.h"

namespace {

// Either bit lets a layer into the drop list, so substrate and additive passive layers are both
// offered.
constexpr uint64_t kPassiveLayerMask = LFM_PASSIVE_SUB | LFM_PASSIVE_ADD;
// Column widths in dialog base units: the designator 15, the others 10.
constexpr int kColumnUnits[CEPReportDialog::kColumns] = {15, 10, 10, 10, 10};

}  // namespace

CPassiveReportWindow::CPassiveReportWindow(CEPReportDialog& model, CLayerTable* design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    QStringList headings;
    for (const char* h : CEPReportDialog::kHeadings)
        headings << QString::fromUtf8(h);
    m_list = NewReportList(this, headings);
    // The model does the sorting, so the header shows no arrow of its own.
    m_list->header()->setSortIndicatorShown(false);
    const int unit = QFontMetrics(font()).averageCharWidth();
    // Each unit counts as two average characters: at 6 pixels a character the designator column
    // gets 6 * 15 * 2 = 180 pixels and the others 120.
    for (int c = 0; c < CEPReportDialog::kColumns; ++c)
        m_list->setColumnWidth(c, unit * kColumnUnits[c] * 2);
    ShowReportGridLines(*m_list);
    grid->addWidget(m_list, 0, 0, 1, 5);

    auto* label = new QLabel(QStringLiteral("Layer:"), this);
    m_layer = new QLineEdit(QString::fromStdString(m_model.layerText), this);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Enter in the Layer field lists that layer; it presses no button.
    for (QPushButton* b : {save, print, close})
        b->setAutoDefault(false);
    auto* layerRow = new QHBoxLayout;
    layerRow->addWidget(label);
    layerRow->addWidget(m_layer);
    layerRow->addWidget(m_drop);
    grid->addLayout(layerRow, 1, 0);
    grid->addWidget(save, 1, 2);
    grid->addWidget(print, 1, 3);
    grid->addWidget(close, 1, 4);
    grid->setColumnStretch(1, 1);

    connect(m_drop, &QToolButton::clicked, this, &CPassiveReportWindow::PickLayer);
    // editingFinished comes on Enter and also when the field loses the focus, so leaving the field
    // after typing lists the layer too.
    connect(m_layer, &QLineEdit::editingFinished, this, &CPassiveReportWindow::Generate);
    connect(save, &QPushButton::clicked, this, [this] { m_model.Save(); });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.SortBy(column);
        Refill();
    });

    // At least 60 units wide, a little more than the 55 units of the columns, and never smaller
    // than the layout asks for. The title test below uses this width, so the resize has to come
    // first.
    resize(QSize(unit * 2 * 60, 360).expandedTo(sizeHint()));
    // The path shortened when the whole title would take more than 80 percent of the width.
    const std::string title = m_model.Title();
    // At a width of 720 pixels the limit is 576. The cut below counts on Title() starting with
    // exactly this prefix, as only the rest is shortened as a path.
    const bool wide = QFontMetrics(font()).horizontalAdvance(QString::fromStdString(title)) > width() * 8 / 10;
    const std::string prefix = "Embedded Passive Report - ";
    setWindowTitle(QString::fromStdString(wide ? prefix + ShortenPath(title.substr(prefix.size())) : title));
    Refill();
    m_list->setFocus();
}

void CPassiveReportWindow::Refill()
{
    m_list->clear();
    for (const tagEPREPORTROW& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        // The texts must stand in the order of the headings, one for each of the kColumns columns,
        // because the loop indexes them by column.
        const std::string* texts[] = {&row.refDes, &row.layer, &row.x, &row.y, &row.resistance};
        for (int c = 0; c < CEPReportDialog::kColumns; ++c) {
            item->setText(c, QString::fromStdString(*texts[c]));
            // The label tip: the whole text of a cell too narrow for it.
            item->setToolTip(c, QString::fromStdString(*texts[c]));
            if (c >= 2)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The row's data value travels with the item in column 0, so it stays with its row
        // whatever the sort order.
        item->setData(0, Qt::UserRole, static_cast<qlonglong>(row.data));
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_layer->setText(QString::fromStdString(m_model.layerText));
}

void CPassiveReportWindow::Generate()
{
    // Only the first 16 characters are taken. Fill then lists from this text, so it must be stored
    // beforehand.
    m_model.layerText = m_layer->text().left(16).toStdString();
    m_model.Fill();
    Refill();
}

void CPassiveReportWindow::PickLayer()
{
    if (!m_design)
        return;
    bool picked = false;
    // The picked flag, not the returned number, tells a choice from a closed list, so a dismissed
    // list leaves the report as it was.
    const int number = PickLayerDropList(*m_design, m_drop, nullptr, m_model.LayerIndex(), kPassiveLayerMask, &picked);
    if (!picked)
        return;
    m_model.PickLayer(number);
    Refill();
}

bool CPassiveReportWindow::Print()
{
    // The printer reads the file from ReportPath(), so a failed write ends here instead of
    // printing an older report.
    if (!m_model.WriteReportFile())
        return false;
    return CReportPrinter::PrintTextReport(this, "Embedded Passive Report", CEPReportDialog::ReportPath());
}

void CQtWindowDialogs::ShowPassiveReport(CEPReportDialog& dialog)
{
    CPassiveReportWindow window(dialog, GetLayerTable(), m_parent);
    window.exec();
}
