/*
 * Shows the colour bar model as a four-column list and turns mouse and menu actions into calls on
 * the model. The list holds no state of its own beyond selection and column layout: an action
 * changes the model, then Refill() builds the items again from its rows. Rows in the list and in
 * the model correspond by position, so the list has to be refilled after a change before its row
 * numbers are used again. At idle, IdleRefresh() picks up changes made elsewhere.
 */
#include "app/ColorBarView.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "shell/ColorBar.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

constexpr int kColorBarListId = 2368;
// Column 0 of each item carries its layer number here, so a selection can be found again after
// rows have moved.
constexpr int kColorBarLayerRole = Qt::UserRole + 1;

// Red sits in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QIcon UnusedLayerIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // An outline drawn with a one-pixel pen covers one pixel more than the given size, so 15 by 15
    // reaches the last row and column of the 16 by 16 pixmap.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

// Columns 1 and 2: the cell shrunk by 2 pixels filled with the layer's colour, a 6 by 6 dot in
// its middle for a clear layer or one with clear items.
class CSwatchDelegate final : public QStyledItemDelegate {
public:
    CSwatchDelegate(CColorBarModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        // The other columns use the standard drawing. The row test also covers a repaint that
        // comes when the model has already become shorter than the list.
        if ((index.column() != 1 && index.column() != 2) || row < 0 || row >= static_cast<int>(m_model.Rows().size())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const tagCOLORBARROW& entry = m_model.Rows()[static_cast<size_t>(row)];
        const std::uint32_t rgb = ColorFromIndex(index.column() == 1 ? entry.flashColor : entry.drawColor);
        const QRect cell = option.rect.adjusted(2, 2, -2, -2);
        painter->fillRect(cell, FromColorRef(rgb));
        if (entry.dot) {
            // In a cell 16 pixels wide starting at 0, center() is 7, so the dot covers 5 to 10 and
            // leaves 5 pixels on each side.
            const QRect dot(cell.center().x() - 2, cell.center().y() - 2, 6, 6);
            painter->fillRect(dot, IsLightColor(rgb) ? Qt::black : Qt::white);
        }
    }

private:
    CColorBarModel& m_model;
};

}  // namespace

CColorBarView::CColorBarView(CColorBarModel& model, QWidget* parent) : QTreeWidget(parent), m_model(model)
{
    setObjectName(QString::number(kColorBarListId));
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("Lyr"), QStringLiteral("F"), QStringLiteral("D"), QStringLiteral("Name")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(true);
    // setItemDelegate() does not take ownership; the parent passed here does.
    setItemDelegate(new CSwatchDelegate(m_model, this));
    LoadColumns();
    Refill();
}

void CColorBarView::Refill()
{
    // The selection is remembered by layer, not by row, because showing or hiding layers shifts
    // the rows.
    std::vector<int> keep;
    for (int row : SelectedRows())
        if (row < topLevelItemCount())
            keep.push_back(topLevelItem(row)->data(0, kColorBarLayerRole).toInt());
    // Holds back the list's own signals while the items are thrown away and rebuilt, so listeners
    // do not see the half-filled states.
    const QSignalBlocker quiet(this);
    clear();
    for (const tagCOLORBARROW& entry : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(this);
        item->setData(0, kColorBarLayerRole, entry.layer);
        item->setText(0, QString::fromStdString(entry.number));
        item->setIcon(0, entry.icon == kColorBarUnusedIcon ? UnusedLayerIcon() : LayerTypeIcon(entry.icon));
        item->setForeground(0, FromColorRef(entry.textColor));
        // The check is drawn from the model; a click goes to the model, not to the item.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(0, entry.checked ? Qt::Checked : Qt::Unchecked);
        item->setText(3, QString::fromStdString(entry.label));
        if (std::find(keep.begin(), keep.end(), entry.layer) != keep.end())
            item->setSelected(true);
    }
}

void CColorBarView::IdleRefresh()
{
    m_model.Refresh();
    // A refill deletes all items, so it is done just when the model reports a change.
    if (m_model.TakeChanged())
        Refill();
}

std::vector<int> CColorBarView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows in no promised order; clicking row 5 and then row 2 still has
    // to give 2, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Uses the same 2-pixel inset as the delegate, so the two must change together. A row outside the
// list gives an empty rectangle.
QRect CColorBarView::SwatchRect(int row, int column) const
{
    if (row < 0 || row >= topLevelItemCount())
        return {};
    return visualRect(indexFromItem(topLevelItem(row), column)).adjusted(2, 2, -2, -2);
}

// Asks the style where it draws the check box, by rebuilding the option the view would use for the
// cell.
QRect CColorBarView::CheckRect(int row) const
{
    if (row < 0 || row >= topLevelItemCount())
        return {};
    QStyleOptionViewItem option;
    const QModelIndex index = indexFromItem(topLevelItem(row), 0);
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // Without this flag the style lays out the cell as if it had no check box.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

// Clicks on a check box or swatch are kept from the base class, which would otherwise reduce a
// multiple selection to the clicked row before the model could act on all selected rows.
void CColorBarView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const int row = index.row();
        // A press in column 0 beside the box goes on to the base class and selects as usual.
        if (index.column() == 0 && CheckRect(row).contains(at)) {
            m_model.ClickCheck(row, SelectedRows(), (event->modifiers() & Qt::ControlModifier) != 0);
            Refill();
            return;
        }
        if (index.column() == 1 || index.column() == 2) {
            const QRect cell = visualRect(index);
            const QPoint topLeft = viewport()->mapToGlobal(cell.topLeft());
            const QScreen* screen = QGuiApplication::screenAt(topLeft);
            // The last argument of PickColor() tells whether the swatch lies right of the screen's
            // middle. On a screen from 0 to 1919 the middle is 959, so a swatch at 1500 gives
            // true. With no screen found, 0 is used.
            const int middle = screen ? screen->geometry().center().x() : 0;
            const CRect anchor(topLeft.x(), topLeft.y(), topLeft.x() + cell.width(), topLeft.y() + cell.height());
            m_model.PickColor(row, SelectedRows(), index.column() == 2, anchor, topLeft.x() > middle);
            Refill();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void CColorBarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 0) {
        m_model.MakeActive(index.row());
        Refill();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

// The menu deletes itself when it closes, so a caller that shows it must not delete it or keep the
// pointer. Each action changes the model and then refills the list.
QMenu* CColorBarView::MakeMenu(int row)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Set Active needs a layer, so -1 or a row past the end gives a menu without it.
    if (row >= 0 && row < static_cast<int>(m_model.Rows().size()))
        menu->addAction(QStringLiteral("Set Active"), this, [this, row] {
            m_model.MakeActive(row);
            Refill();
        });
    menu->addAction(QStringLiteral("All On"), this, [this] {
        m_model.AllVisible(true);
        Refill();
    });
    menu->addAction(QStringLiteral("All Off"), this, [this] {
        m_model.AllVisible(false);
        Refill();
    });
    QAction* unused = menu->addAction(QStringLiteral("Show Unused"), this, [this] {
        m_model.ToggleShowUnused();
        Refill();
    });
    unused->setCheckable(true);
    unused->setChecked(m_model.ShowUnused());
    QAction* sets = menu->addAction(QStringLiteral("Control layer sets"), this, [this] {
        m_model.ToggleControlLayerSets();
        Refill();
    });
    sets->setCheckable(true);
    sets->setChecked(GetDesignEnv().ColorBarControlsLayerSets != 0);
    return menu;
}

void CColorBarView::contextMenuEvent(QContextMenuEvent* event)
{
    // The event's global position is mapped to the viewport, since indexAt() expects viewport
    // pixels.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    MakeMenu(index.isValid() ? index.row() : -1)->popup(event->globalPos());
}

void CColorBarView::SaveColumns() const
{
    ColorBarColumns columns;
    for (int i = 0; i < kColorBarColumnCount; ++i) {
        // Stored per column is its position on screen. With Name dragged to the front, the order
        // is 1, 2, 3, 0.
        columns.order[static_cast<size_t>(i)] = header()->visualIndex(i);
        columns.width[static_cast<size_t>(i)] = std::clamp(header()->sectionSize(i), 0, kMaxColorBarColumnWidth);
    }
    CColorBarModel::SaveColumns(columns);
}

void CColorBarView::LoadColumns()
{
    // For the order 1, 2, 3, 0, step p = 0 finds column 3 and moves it to the front; the others
    // are then in place already. Going upwards keeps the positions already filled from being
    // disturbed.
    if (const std::optional<ColorBarColumns> columns = CColorBarModel::LoadColumns()) {
        // Visual positions in turn: the column at position p moves there.
        for (int p = 0; p < kColorBarColumnCount; ++p)
            for (int i = 0; i < kColorBarColumnCount; ++i)
                if (columns->order[static_cast<size_t>(i)] == p)
                    header()->moveSection(header()->visualIndex(i), p);
        for (int i = 0; i < kColorBarColumnCount; ++i)
            header()->resizeSection(i, columns->width[static_cast<size_t>(i)]);
        return;
    }
    // "999" plus the room of the check box; the swatches half of that; the name the rest.
    const int first = fontMetrics().horizontalAdvance(QStringLiteral("999")) + 16 + 24;
    header()->resizeSection(0, first);
    header()->resizeSection(1, first / 2);
    header()->resizeSection(2, first / 2);
    // The first three columns take about twice the first width together. If that is 60, they get
    // 60, 30 and 30, and the name gets the viewport's width less 120, but at least 40.
    header()->resizeSection(3, std::max(viewport()->width() - 2 * first, 40));
}
