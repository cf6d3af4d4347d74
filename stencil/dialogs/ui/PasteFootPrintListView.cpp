/*
 * Draws a paste list model as a tree widget and turns clicks, keys, header moves, menus and
 * in-place renames into calls on that model. Refill() rebuilds columns and rows from the model and
 * then restores the current row; header sorts, menu commands and renames end in it. Left clicks
 * and arrow keys go to m_selection first, and ApplySelection() then hands the resulting current
 * row to the model and repaints. m_filling marks the time of a rebuild, so that the header's own
 * signals are not written back as user actions. Both paths end by calling changed, if it is set.
 */
#include "stencil/dialogs/ui/PasteFootPrintListView.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "assembly/footprints/FootPrintLibrary.h"
#include "platform/UiPort.h"

namespace {

QString ListText(const std::string& s) { return QString::fromStdString(s); }

bool IsRightAligned(int kind) { return kind == kPasteColPins || kind == kPasteColPitch; }

}  // namespace

CPasteFootPrintListView::CPasteFootPrintListView(CPasteFootPrintList& list, QWidget* parent)
    : QTreeWidget(parent), m_list(list)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // The list's own rules select; Qt's selection only shows them.
    setSelectionMode(QAbstractItemView::NoSelection);
    header()->setSectionsMovable(true);
    // The header answers single clicks only while its sections are clickable, and the sort below
    // hangs on that.
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_list.ClickHeader(KindOf(column));
        Refill();
    });
    connect(header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu* menu = BuildColumnMenu(this);
        if (QAction* chosen = menu->exec(header()->mapToGlobal(p)); chosen && chosen->data().isValid()) {
            m_list.RunColumnMenu(chosen->data().toInt());
            Refill();
        }
        delete menu;
    });
    // Refill() resizes sections itself; without the m_filling check those widths would be stored
    // again as if the user had dragged them.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_filling)
            m_list.SetColumnWidth(KindOf(column), width);
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (m_filling)
            return;
        // Visual positions are walked from left to right and turned into kinds, so the model's
        // order does not depend on logical column numbers. A hidden kind has no section and is
        // missing from the order sent.
        std::vector<int> order;
        for (int visual = 0; visual < header()->count(); ++visual)
            order.push_back(KindOf(header()->logicalIndex(visual)));
        m_list.SetDisplayOrder(order);
    });
    Refill();
}

// Hidden kinds take no column, so kinds and logical columns differ. With kinds 0, 2 and 3 visible,
// ColumnOf(2) is 1, KindOf(1) is 2 and ColumnOf(1) is -1.
int CPasteFootPrintListView::ColumnOf(int kind) const
{
    const auto at = std::find(m_kinds.begin(), m_kinds.end(), kind);
    return at == m_kinds.end() ? -1 : static_cast<int>(at - m_kinds.begin());
}

int CPasteFootPrintListView::KindOf(int column) const
{
    return column >= 0 && column < static_cast<int>(m_kinds.size()) ? m_kinds[static_cast<size_t>(column)] : -1;
}

void CPasteFootPrintListView::Refill()
{
    m_filling = true;
    clear();
    m_kinds.clear();
    for (int kind = 0; kind < kPasteColumnCount; ++kind)
        if (!m_list.IsColumnHidden(kind))
            m_kinds.push_back(kind);
    setColumnCount(static_cast<int>(m_kinds.size()));
    QStringList headers;
    for (int kind : m_kinds)
        headers << ListText(m_list.Header(kind));
    setHeaderLabels(headers);
    for (size_t c = 0; c < m_kinds.size(); ++c) {
        const int kind = m_kinds[c];
        header()->resizeSection(static_cast<int>(c), m_list.ColumnWidth(kind));
        if (QTreeWidgetItem* h = headerItem())
            h->setTextAlignment(static_cast<int>(c), IsRightAligned(kind) ? Qt::AlignRight : Qt::AlignLeft);
    }
    // Logical columns follow the kinds; the visual order is the model's.
    const std::vector<int>& order = m_list.DisplayOrder();
    for (size_t visual = 0; visual < order.size(); ++visual) {
        const int logical = ColumnOf(order[visual]);
        if (logical >= 0)
            header()->moveSection(header()->visualIndex(logical), static_cast<int>(visual));
    }
    const auto& rows = m_list.Rows();
    QList<QTreeWidgetItem*> items;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto* item = new QTreeWidgetItem;
        for (size_t c = 0; c < m_kinds.size(); ++c) {
            item->setText(static_cast<int>(c), ListText(m_list.Cell(r, m_kinds[c])));
            if (IsRightAligned(m_kinds[c]))
                item->setTextAlignment(static_cast<int>(c), Qt::AlignRight | Qt::AlignVCenter);
        }
        items << item;
    }
    addTopLevelItems(items);
    m_selection.Resize(rows.size());
    // A current device is looked up first; when there is none, or it has no row, the current
    // footprint's row is taken. If that is missing too, no row is clicked.
    int current = m_list.CurrentDevice() ? m_list.FindDeviceRow(m_list.CurrentDevice()) : -1;
    if (current < 0)
        current = m_list.FindFootPrintRow(m_list.CurrentFootPrint());
    // The result of the click is dropped, so restoring the row cannot open a rename edit.
    if (current >= 0)
        m_selection.Click(static_cast<size_t>(current), kPasteColPins, false, false, false);
    ShowSelection();
    m_filling = false;
    if (changed)
        changed();
}

// Qt's own selection is switched off, so the highlight is painted as brushes on each cell. A row
// for which the selection holds no entry is drawn as unselected.
void CPasteFootPrintListView::ShowSelection()
{
    const std::vector<bool>& selected = m_selection.Selected();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        const bool on = static_cast<size_t>(i) < selected.size() && selected[static_cast<size_t>(i)];
        for (int c = 0; c < columnCount(); ++c)
            item->setBackground(c, on ? palette().highlight() : palette().base());
        for (int c = 0; c < columnCount(); ++c)
            item->setForeground(c, on ? palette().highlightedText() : palette().text());
    }
}

// The last entry of SelectedRows() becomes the model's current row, and an empty selection clears
// both footprint and device. The items are repainted but not rebuilt, so they stay valid while a
// press or key is still being handled.
void CPasteFootPrintListView::ApplySelection()
{
    const std::vector<size_t> rows = m_selection.SelectedRows();
    if (!rows.empty()) {
        const PasteListRow& r = m_list.Rows()[rows.back()];
        m_list.SetCurrent(r.footprint, r.device);
    } else {
        m_list.SetCurrent(nullptr, nullptr);
    }
    ShowSelection();
    if (changed)
        changed();
}

// The left button is handled without the base class. A left press on empty space returns early and
// keeps the selection and the current row.
void CPasteFootPrintListView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const size_t row = static_cast<size_t>(index.row());
    const int kind = KindOf(index.column());
    const auto& rows = m_list.Rows();
    // A footprint row with exactly one device counts as having a device, with two or more it does
    // not. The bounds check must come first, as it guards both reads of the row.
    const bool hasDevice = row < rows.size() && (rows[row].IsDeviceRow() || rows[row].footprint->CountDevices() == 1);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const PasteClick click =
        m_selection.Click(row, kind, mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier), hasDevice);
    if (click == PasteClick::RenameFootPrint || click == PasteClick::RenameDevice) {
        StartRename(row, click == PasteClick::RenameDevice, index);
        return;
    }
    ApplySelection();
}

void CPasteFootPrintListView::StartRename(size_t row, bool device, const QModelIndex& index)
{
    // The row is copied because the lambda below runs after this call has returned. On a footprint
    // row a device rename takes the first device, so that footprint must have at least one.
    const PasteListRow r = m_list.Rows()[row];
    CDevice* target = r.device ? r.device : (device ? r.footprint->devices.front().get() : nullptr);
    auto* edit = new QLineEdit(viewport());
    m_rename = edit;
    m_renameCancelled = false;
    edit->installEventFilter(this);
    if (renaming)
        renaming(true);
    edit->setGeometry(visualRect(index));
    edit->setText(ListText(device ? target->name : r.footprint->name));
    edit->selectAll();
    edit->show();
    edit->setFocus();
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, r, device, target] {
        // Enter and the loss of focus can both end the edit. The first signal clears m_rename, so
        // a later one, for instance when the message box takes the focus, stops here and the name
        // is not applied twice.
        if (m_rename != edit)
            return;
        m_rename = nullptr;
        if (renaming)
            renaming(false);
        std::string conflict;
        const std::string text = edit->text().toStdString();
        // Deleted later, since this code runs inside the edit's own signal. The text was read
        // before.
        edit->deleteLater();
        if (text.empty() || m_renameCancelled)
            ;  // an emptied name keeps the old one
        else if (device)
            m_list.RenameDevice(*target, text, conflict);
        else
            m_list.RenameFootPrint(*r.footprint, text, conflict);
        if (!conflict.empty()) {
            MessageRequest box;
            box.caption = device ? "Device Name Conflict" : "Footprint Name Conflict";
            box.text = conflict;
            box.buttons = MsgButtons::Ok;
            box.icon = MsgIcon::Warning;
            UiPort().MessageBox(box);
        }
        // The list is rebuilt after a cancelled or conflicting name as well.
        Refill();
    });
}

bool CPasteFootPrintListView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_rename && watched == m_rename && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // Must be set before setFocus(): the focus change runs the editingFinished handler at
            // once, and that handler reads the flag.
            m_renameCancelled = key == Qt::Key_Escape;
            // The focus moves to the list, which ends the rename.
            setFocus();
            // Still set when the focus change did not end the rename, for instance because the
            // edit did not have the focus; the signal is then sent by hand.
            if (m_rename)
                emit m_rename->editingFinished();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CPasteFootPrintListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        m_selection.Key(event->key() == Qt::Key_Down, event->modifiers().testFlag(Qt::ControlModifier));
        ApplySelection();
        const std::vector<size_t> rows = m_selection.SelectedRows();
        if (!rows.empty())
            scrollToItem(topLevelItem(static_cast<int>(rows.back())));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QMenu* CPasteFootPrintListView::BuildListMenu(int row, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QMenu* sub = nullptr;
    // The id decides the kind of entry: 0 is a separator and closes the open submenu, a negative
    // id opens a checkable submenu, a positive id is a command kept as the action's data. The ids
    // -1, then 5 at depth 1, then 0 give a submenu holding command 5, followed by a line in the
    // main menu.
    for (const auto& e : m_list.ContextMenu(row, m_selection.SelectedRows())) {
        if (e.id == 0) {
            menu->addSeparator();
            sub = nullptr;
            continue;
        }
        if (e.id < 0) {
            sub = menu->addMenu(ListText(e.text));
            sub->menuAction()->setCheckable(true);
            sub->menuAction()->setChecked(e.checked);
            continue;
        }
        QAction* a = (e.depth == 1 && sub ? sub : menu)->addAction(ListText(e.text));
        a->setData(e.id);
        a->setCheckable(e.checked);
        a->setChecked(e.checked);
    }
    return menu;
}

QMenu* CPasteFootPrintListView::BuildColumnMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const auto& e : m_list.ColumnMenu()) {
        QAction* a = menu->addAction(ListText(e.text));
        a->setData(e.id);
        a->setCheckable(true);
        a->setChecked(e.checked);
    }
    return menu;
}

void CPasteFootPrintListView::RunCommand(int id, int row, bool shiftHeld)
{
    m_list.RunMenuCommand(id, row, m_selection.SelectedRows(), shiftHeld);
    Refill();
}

void CPasteFootPrintListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    // A click on no row passes -1 to the model, for the menu's contents as well as for the
    // command.
    const int row = index.isValid() ? index.row() : -1;
    QMenu* menu = BuildListMenu(row, this);
    QAction* chosen = menu->exec(event->globalPos());
    // Read after exec() has returned, so Shift counts when the command is picked, not when the
    // menu opens.
    const bool shift = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    if (chosen && chosen->data().isValid())
        RunCommand(chosen->data().toInt(), row, shift);
    // The chosen action belongs to the menu, so the menu is deleted after the action's data was
    // read.
    delete menu;
}
