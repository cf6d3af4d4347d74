/*
 * Shows a coupon list model as a tree widget without children and sends the user's actions back to
 * it. Clicks, header drags and typed text go to the model, which answers through onRowChanged and
 * onEditStateChanged; these lead to Reload or to placing the edit or choice box over a cell.
 * m_reloading keeps Reload's own column changes from returning to the model as user drags. The
 * model must outlive the view, because the destructor still clears the two callbacks in it.
 */
#include "app/CouponListView.h"

#include <QColor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <string>
#include <vector>

#include "panel/coupons/CouponPage.h"

namespace {

QString ListText(const std::string& s) { return QString::fromStdString(s); }

// Hands the cells a page draws itself to the view's paintCell.
class CCouponCellDelegate final : public QStyledItemDelegate {
public:
    // The view is also the parent, which deletes the delegate, since setItemDelegate takes no
    // ownership.
    explicit CCouponCellDelegate(CCouponListView& view) : QStyledItemDelegate(&view), m_view(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QColor background;
        // The background goes in before the base class draws the text, and paintCell runs after
        // it, on top. Selected cells skip the background so the selection colour stays visible.
        if (m_view.cellBackground && !(option.state & QStyle::State_Selected) &&
            m_view.cellBackground(index.row(), index.column(), m_view.hasFocus(), background))
            painter->fillRect(option.rect, background);
        QStyledItemDelegate::paint(painter, option, index);
        if (m_view.paintCell) {
            // Save and restore keep a pen, brush or clip set by the callback from leaking into the
            // next cell.
            painter->save();
            m_view.paintCell(*painter, option.rect, index.row(), index.column());
            painter->restore();
        }
    }

private:
    CCouponListView& m_view;
};

}  // namespace

CCouponListView::CCouponListView(CCouponList& list, QWidget* parent) : QTreeWidget(parent), m_list(list)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(true);
    // The page's stretch column takes width changes (resizeEvent), not Qt's last column.
    header()->setStretchLastSection(false);
    // Any row change reloads the whole list; the row number is ignored.
    m_list.onRowChanged = [this](int) { Reload(); };
    m_list.onEditStateChanged = [this] { EditStateChanged(); };
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_reloading)
            m_list.SetColumnWidth(column, width);
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (m_reloading)
            return;
        // Entry i is the logical column shown at position i, the same form that Reload reads back
        // from ColumnOrder.
        std::vector<int> order;
        for (int i = 0; i < header()->count(); ++i)
            order.push_back(header()->logicalIndex(i));
        m_list.SetColumnOrder(order);
    });
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ClickHead(header()->logicalIndexAt(at)); });
    setItemDelegate(new CCouponCellDelegate(*this));
    Reload();
}

CCouponListView::~CCouponListView()
{
    // Both callbacks hold this view, so the model must not keep them once it is gone.
    m_list.onRowChanged = nullptr;
    m_list.onEditStateChanged = nullptr;
}

void CCouponListView::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    const int width = viewport()->width();
    // The first resize only records the width, as there is no earlier one to compare with. Later
    // ones pass the difference: from 400 to 430 the model gets 30.
    if (m_lastWidth > 0 && width != m_lastWidth)
        m_list.StretchBy(width - m_lastWidth);
    m_lastWidth = width;
}

void CCouponListView::Reload()
{
    m_reloading = true;
    const auto& columns = m_list.Columns();
    setColumnCount(m_list.ColumnCount());
    QStringList titles;
    for (const SCouponColumn& c : columns)
        titles << ListText(c.title);
    setHeaderLabels(titles);
    for (int c = 0; c < m_list.ColumnCount(); ++c)
        setColumnWidth(c, columns[static_cast<size_t>(c)].width);
    const auto& order = m_list.ColumnOrder();
    // Positions are settled from left to right, and a later move never disturbs an earlier one.
    // With columns 0, 1, 2 and the order 2, 0, 1, the first step moves column 2 to the front and
    // the others are then already in place.
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        header()->moveSection(header()->visualIndex(order[static_cast<size_t>(i)]), i);
    // Surplus rows go from the end and missing ones are added, so the remaining items survive a
    // reload. takeTopLevelItem gives up ownership, hence the delete.
    while (topLevelItemCount() > m_list.RowCount())
        delete takeTopLevelItem(topLevelItemCount() - 1);
    while (topLevelItemCount() < m_list.RowCount())
        addTopLevelItem(new QTreeWidgetItem());
    for (int r = 0; r < m_list.RowCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        for (int c = 0; c < m_list.ColumnCount(); ++c) {
            item->setText(c, ListText(m_list.CellText(r, c)));
            const int align = columns[static_cast<size_t>(c)].align;
            item->setTextAlignment(c, align == kAlignRight ? Qt::AlignRight | Qt::AlignVCenter
                                      : align == kAlignCenter ? Qt::AlignCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
        }
        // Setting a state, even unchecked, is what makes a check box appear in the first column.
        item->setCheckState(0, m_list.RowChecked(r) ? Qt::Checked : Qt::Unchecked);
    }
    m_reloading = false;
}

QRect CCouponListView::CellRect(int row, int column) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    // A row that does not exist gives an empty rectangle.
    if (!item)
        return {};
    QRect r = visualItemRect(item);
    // setLeft keeps the right edge and so alters the width; setWidth has to follow it.
    r.setLeft(header()->sectionViewportPosition(column));
    r.setWidth(header()->sectionSize(column));
    return r;
}

void CCouponListView::EditStateChanged()
{
    // An open choice comes before a plain edit, and with neither open the edit is hidden. Both
    // boxes are created on first use and kept, so their signals are connected once.
    if (m_list.IsChoiceOpen()) {
        if (!m_choice) {
            m_choice = new QListWidget(viewport());
            m_choice->hide();
            connect(m_choice, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
                m_list.SetChoiceSelection(m_choice->row(item));
                m_list.ChoiceFinished();
            });
        }
        m_choice->clear();
        int widest = 0;
        for (const std::string& s : m_list.ChoiceItems()) {
            m_choice->addItem(ListText(s));
            widest = std::max(widest, fontMetrics().horizontalAdvance(ListText(s)));
        }
        const QRect cell = CellRect(m_list.EditRow(), m_list.EditColumn());
        const QRect client = viewport()->rect();
        // QRect's right and bottom are the last pixel inside, while this call is given the edge
        // after it: left 10 and width 50 give right() 59, passed as 60.
        const SListRect box = PlaceListChoice({cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1},
                                              {client.left(), client.top(), client.right() + 1, client.bottom() + 1},
                                              widest + 8, m_list.ChoiceRowsWanted(), std::max(1, cell.height()));
        m_choice->setGeometry(box.left, box.top, box.Width(), box.Height());
        m_choice->show();
        m_choice->raise();
        m_choice->setFocus();
        return;
    }
    if (m_choice)
        m_choice->hide();
    if (m_list.IsEditing()) {
        if (!m_edit) {
            m_edit = new QLineEdit(viewport());
            // textEdited reports typing only, so the setText below does not come back as an edit.
            connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) { m_list.SetEditText(t.toStdString()); });
            connect(m_edit, &QLineEdit::editingFinished, this, [this] {
                // editingFinished also comes when the edit loses the focus, for example to the
                // choice list or on being hidden. The test keeps that from ending an edit twice or
                // while a choice is open.
                if (m_list.IsEditing() && !m_list.IsChoiceOpen()) {
                    m_list.SetEditText(m_edit->text().toStdString());
                    m_list.CommitOrCancelEdit();
                }
            });
        }
        m_edit->setGeometry(CellRect(m_list.EditRow(), m_list.EditColumn()));
        m_edit->setText(ListText(m_list.EditText()));
        m_edit->selectAll();
        m_edit->show();
        m_edit->raise();
        m_edit->setFocus();
        return;
    }
    if (m_edit) {
        m_edit->hide();
        setFocus();
    }
}

void CCouponListView::keyPressEvent(QKeyEvent* event)
{
    // The model gets Escape first; the tree sees the key only if the model has no use for it.
    if (event->key() == Qt::Key_Escape && m_list.EscapePressed())
        return;
    QTreeWidget::keyPressEvent(event);
}

void CCouponListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    if (!item || event->button() != Qt::LeftButton)
        return QTreeWidget::mousePressEvent(event);
    // A left press on a row does not reach the base class, so Qt does not toggle the check box or
    // select by itself; the model decides what the click does. Other presses take Qt's normal
    // path.
    setCurrentItem(item);
    // The logical index stays the model's column number even after the columns have been dragged
    // into another order.
    ClickCell(indexOfTopLevelItem(item), header()->logicalIndexAt(at.x()));
}

void CCouponListView::ClickCell(int row, int column)
{
    m_list.Click(row, column);
    if (onClicked)
        onClicked();
    // A new selected row moves the marks of the rows that serve it.
    viewport()->update();
}

void CCouponListView::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // cellBackground is told whether the list has the focus, so each focus change needs a repaint.
    viewport()->update();
}

void CCouponListView::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

void CCouponListView::ClickHead(int column)
{
    // Each page says what a head's right click opens (through the UI port's menu).
    const int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2;
    // The menu point is the middle of the head, not the mouse position: a head at 100 that is 60
    // wide gives x 130, then mapped to the screen.
    const QPoint screen = header()->mapToGlobal(QPoint(x, header()->height() / 2));
    m_list.OnHeaderClick(column, CPoint{screen.x(), screen.y()});
}

