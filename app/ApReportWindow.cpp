/*
 * Shows the aperture report held by a CApReportModel as a modal list window. Button and header
 * clicks go to the model, which changes its rows or layer text, and Refill then rebuilds the list
 * and the layer box from it. List items stand in the same order as the model's rows, so an item's
 * index serves as the row number passed back to the model. Column widths and the window rectangle
 * are read from the model's stored settings at the start and handed back in done().
 */
#include "app/ApReportWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <string>

#include "app/ExportNcWindow.h"
#include "app/ReportList.h"
#include "app/ReportPrinter.h"
#include "appsvc/Env.h"
#include "commands/edit/ApReport.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "shell/WindowDialogs.h"
#include "view/ui/ItemIcons.h"

namespace {

// The layers the aperture report offers.
constexpr uint64_t kApReportLayerMask = 0x2FFFFD0;

// Any icon number other than the question and warning ones gets the plain file icon, so a new
// number needs its own case here to look different.
QIcon ApReportRowIcon(int icon)
{
    QStyle* style = QApplication::style();
    switch (icon) {
        case kApReportQuestionIcon:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        case kApReportDrawWarningIcon:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        default:
            return style->standardIcon(QStyle::SP_FileIcon);
    }
}

}  // namespace

CApReportWindow::CApReportWindow(CApReportModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(model.Design())
{
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    QStringList headings;
    for (const char* h : CApReportModel::Headings())
        headings << QString::fromUtf8(h);
    m_list = NewReportList(this, headings);
    m_list->header()->setSortIndicatorShown(false);
    const int unit = QFontMetrics(font()).averageCharWidth();
    const std::vector<int> stored = CApReportModel::StoredColumnWidths();
    // A column without a stored width falls back on its own, so a short or empty stored list still
    // works. With an average character width of 7, column 1 gets 7 * 14 * 2 = 196 pixels and the
    // others 7 * 8 * 2 = 112.
    for (int c = 0; c < CApReportModel::kColumns; ++c) {
        const int width = c < static_cast<int>(stored.size()) ? stored[static_cast<std::size_t>(c)]
                                                              : unit * (c == 1 ? 14 : 8) * 2;
        m_list->setColumnWidth(c, width);
    }
    ShowReportGridLines(*m_list);
    grid->addWidget(m_list, 0, 0, 1, 7);

    auto* edit = new QPushButton(QStringLiteral("Edit Selected..."), this);
    auto* label = new QLabel(QStringLiteral("Layer:"), this);
    m_layer = new QLineEdit(QString::fromStdString(m_model.layerText), this);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    auto* generate = new QPushButton(QStringLiteral("Generate"), this);
    // As the default button, this is what Enter in the layer box triggers.
    generate->setDefault(true);
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(edit, 1, 0);
    grid->addWidget(save, 2, 0);
    grid->addWidget(print, 2, 1);
    auto* layerRow = new QHBoxLayout;
    layerRow->addWidget(label);
    layerRow->addWidget(m_layer);
    layerRow->addWidget(m_drop);
    grid->addLayout(layerRow, 1, 3);
    grid->addWidget(generate, 1, 6);
    grid->addWidget(close, 2, 6);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);

    connect(edit, &QPushButton::clicked, this, &CApReportWindow::EditSelected);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    connect(m_drop, &QToolButton::clicked, this, &CApReportWindow::PickLayer);
    connect(generate, &QPushButton::clicked, this, &CApReportWindow::Generate);
    connect(save, &QPushButton::clicked, this, [this] { m_model.Save(); });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The model does the sorting and the list is rebuilt from it. Sorting the tree items
    // themselves would break the match between item index and model row that EditSelected and Tip
    // rely on.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.SortBy(column);
        Refill();
    });

    resize(QSize(unit * 2 * 60, 400).expandedTo(sizeHint()));
    // The starting size becomes the minimum, so it must be set before the stored rectangle is
    // applied: a smaller stored width or height is raised to it.
    setMinimumSize(size());
    if (const auto r = CApReportModel::StoredRect())
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
    // Measured after the geometry is restored, since width() must be the final one. In a window
    // 1000 pixels wide, a caption over 800 pixels makes wide true and the model is asked for its
    // other form.
    const std::string caption = m_model.Caption();
    const bool wide = QFontMetrics(font()).horizontalAdvance(QString::fromStdString(caption)) > width() * 8 / 10;
    setWindowTitle(QString::fromStdString(m_model.Caption(wide)));
    Refill();
    m_list->setFocus();
}

// Clearing the list deletes its items, so no item pointer may be kept across a call. The layer box
// is overwritten too, which is why Generate copies the typed text into the model first.
void CApReportWindow::Refill()
{
    m_list->clear();
    const auto& rows = m_model.Rows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const tagAPREPORTROW& row = rows[static_cast<std::size_t>(r)];
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < CApReportModel::kColumns; ++c) {
            item->setText(c, QString::fromStdString(row.texts[static_cast<std::size_t>(c)]));
            item->setTextAlignment(c, (c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // Column 0 keeps the list's default colour; the others are set to red or black cell by
            // cell.
            if (c > 0)
                item->setForeground(c, m_model.CellRed(r, c) ? Qt::red : Qt::black);
        }
        // Totals rows carry no icons, and a shape icon of 0 or less leaves column 1 without one.
        if (!row.Totals()) {
            item->setIcon(0, ApReportRowIcon(row.icon));
            if (row.shapeIcon > 0)
                item->setIcon(1, ApertureShapeIcon(row.shapeIcon));
        }
        item->setToolTip(0, QString::fromStdString(m_model.Tip(r)));
        item->setData(0, Qt::UserRole, row.data);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_layer->setText(QString::fromStdString(m_model.layerText));
}

// At most 80 characters of the typed layer text reach the model. Refill then shows whatever text
// the model holds after generating.
void CApReportWindow::Generate()
{
    m_model.layerText = m_layer->text().left(80).toStdString();
    m_model.Generate();
    Refill();
}

void CApReportWindow::PickLayer()
{
    bool picked = false;
    const int current = GetDesignEnv().ApReport.Layer;
    // Whether a layer was chosen comes back through picked, not through the number, so a cancelled
    // list leaves the model and the rows as they are.
    const int number = PickLayerDropList(m_design, m_drop, nullptr, current, kApReportLayerMask, &picked);
    if (!picked)
        return;
    m_model.PickLayer(number);
    Refill();
}

void CApReportWindow::EditSelected()
{
    QTreeWidgetItem* item = m_list->currentItem();
    // With no current item the model is given -1 as the row. A result of 0 means there is no
    // D-code to open and ends the command.
    const int d = m_model.EditDCode(item ? m_list->indexOfTopLevelItem(item) : -1);
    if (d == 0)
        return;
    // The apertures may have changed once the setup returns true, so the report is generated
    // again, with the layer text then in the box.
    if (RunApertureSetup(d))
        Generate();
}

// The printer reads the report from the file, so the file has to be written first; if that fails,
// nothing is printed.
bool CApReportWindow::Print()
{
    if (!m_model.WriteReportFile())
        return false;
    return CReportPrinter::PrintTextReport(this, "Aperture Report", m_model.ReportPath());
}

// QDialog brings accept, reject and closing by the title bar through here, so the placement is
// stored however the window ends. geometry() leaves out the window frame, matching the setGeometry
// call in the constructor.
void CApReportWindow::done(int result)
{
    const QRect g = geometry();
    std::vector<int> widths;
    for (int c = 0; c < CApReportModel::kColumns; ++c)
        widths.push_back(m_list->columnWidth(c));
    CApReportModel::StorePlacement({g.x(), g.y(), g.width(), g.height()}, widths);
    QDialog::done(result);
}

void CQtWindowDialogs::ShowApertureReport(CApReportModel& dialog)
{
    CApReportWindow window(dialog, m_parent);
    window.exec();
}
