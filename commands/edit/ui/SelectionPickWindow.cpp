/*
 * Shows the pick's candidates as a three-column list and reports the highlighted row to the model
 * as an index. The constructor fills the list once from the model, applies a stored placement over
 * the default widths, then connects the selection and highlights the first row. OK and a double
 * click both end in accept, which the model can refuse; Cancel ends in reject. Both ways of
 * closing tell the model and store the window's place.
 */
#include "commands/edit/ui/SelectionPickWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/edit/SelectionPick.h"
#include "layers/StackupEditorData.h"
#include "view/ui/ItemIcons.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

// Aperture shape numbers are tested first, so the kPick constants only take effect while they lie
// outside 0 to kApertureShapeIconCount - 1. An unknown number gives an empty icon.
QIcon PickRowIcon(int icon)
{
    if (icon >= 0 && icon < kApertureShapeIconCount)
        return ApertureShapeIcon(icon);
    switch (icon) {
    case kPickToolIcon:
        return NcToolIcon(0);
    case kPickRasterIcon:
        return LayerTypeIcon(kRasterPointIcon);
    case kPickPartIcon:
        return PartInstanceIcon();
    case kPickPanelIcon:
        return PanelImageIcon();
    default:
        return QIcon();
    }
}

}  // namespace

CSelectionPickWindow::CSelectionPickWindow(CSelectionPickModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Choose Selection"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Properties"), QStringLiteral("Type"), QStringLiteral("Layer")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionsClickable(false);
    // Rows are appended in the model's order and the list isn't sorted, so a row's position is
    // also its index in the model; the selection handler depends on that.
    for (const tagPICKROW& r : model.Rows()) {
        auto* row = new QTreeWidgetItem(
            m_list,
            {QString::fromStdString(r.properties), QString::fromStdString(r.type), QString::fromStdString(r.layer)});
        row->setIcon(0, PickRowIcon(r.icon));
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    const int unit = fontMetrics().averageCharWidth();
    const int widths[3] = {16 * unit * 4, 9 * unit * 4, 5 * unit * 4};
    // The factor 4 cancels out: the defaults are 16, 9 and 5 average characters, so 112, 63 and 35
    // pixels for a character of 7.
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, widths[c] / 4);
    if (const auto p = StoredSelectionPickPlacement()) {
        move(p->rect[0], p->rect[1]);
        if (p->rect[2] > 0 && p->rect[3] > 0)
            resize(p->rect[2], p->rect[3]);
        for (size_t c = 0; c < p->columns.size() && c < 3; ++c)
            m_list->setColumnWidth(static_cast<int>(c), p->columns[c]);
    }

    // Connected before the first row is made current below, so that initial selection reaches the
    // model as index 0. An empty selection is passed on as -1.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto rows = m_list->selectionModel()->selectedRows();
        m_model.Select(rows.isEmpty() ? -1 : rows.front().row());
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->scrollToItem(m_list->topLevelItem(0));
    }
    m_list->setFocus();
}

void CSelectionPickWindow::SavePlacement() const
{
    std::vector<int> columns;
    for (int c = 0; c < 3; ++c)
        columns.push_back(m_list->columnWidth(c));
    // pos() pairs with move() and the width and height with resize() in the constructor, so the
    // frame is treated alike when storing and restoring.
    SaveSelectionPickPlacement({pos().x(), pos().y(), width(), height()}, columns);
}

void CSelectionPickWindow::accept()
{
    if (!m_model.Ok())
        return;
    m_model.Close();
    SavePlacement();
    QDialog::accept();
}

void CSelectionPickWindow::reject()
{
    m_model.Close();
    SavePlacement();
    QDialog::reject();
}
