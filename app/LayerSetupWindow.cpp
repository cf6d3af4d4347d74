/*
 * Runs a modal table of layers in which cells are edited in place, with the model holding the data
 * and doing the changes. An event filter on the table's viewport takes most left clicks before the
 * table sees them: the visibility box toggles, and the name, type and colour cells open their
 * editors through CellClicked. An editor finished from the keyboard queues the next cell, so a
 * user can walk through name, type, flash and draw row by row. A custom delegate paints the row
 * number and the colour swatches straight from the model, while Refill supplies the text cells.
 * Column layout and window position are read from the profile on opening and written back on a
 * successful OK.
 */
#include "app/LayerSetupWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>

#include "app/ExportNcWindow.h"
#include "app/GoToWindows.h"
#include "appsvc/Color.h"
#include "appsvc/GoToDialogs.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "navigator/PickListRows.h"
#include "navigator/ui/DropList.h"
#include "shell/LayerSetup.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

// These are logical column numbers. They stay the same when the user drags a header section to
// another place.
constexpr int kSetupColumns = 5;
constexpr int kSetupNameColumn = 1;
constexpr int kSetupTypeColumn = 2;
constexpr int kSetupFlashColumn = 3;
constexpr int kSetupDrawColumn = 4;
constexpr int kSetupBoxSize = 13;  // the visibility box
constexpr int kSetupDotSize = 6;  // the polarity dot on a colour swatch

// The lowest byte is red and the third is blue: 0x00FF8000 gives red 0, green 128, blue 255.
QColor SetupColour(uint32_t index)
{
    const uint32_t c = ColorFromIndex(static_cast<int>(index));
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The active test comes first, so an active layer is red even when it is empty. A row without a
// layer gets black.
QColor SetupTextColour(const CLayer* layer)
{
    if (layer && layer->IsActiveLayer())
        return QColor(255, 0, 0);
    if (layer && layer->IsEmpty(true))
        return QColor(192, 192, 192);
    return QColor(0, 0, 0);
}

// Painting and hit testing both use this rectangle, so the clickable area matches the drawn box.
// With a cell centre at y 100 the box covers y 94 to 106.
QRect SetupBoxRect(const QRect& cell)
{
    return QRect(cell.left() + 3, cell.center().y() - kSetupBoxSize / 2, kSetupBoxSize, kSetupBoxSize);
}

// The row number with its visibility box on the highlight colours of a selected row, and the
// colour cells as swatches that stay visible on a selected row, with a dot for a layer that
// draws clear.
class CLayerSetupDelegate final : public QStyledItemDelegate {
public:
    CLayerSetupDelegate(CLayerSetupModel& model, QTableWidget& table)
        : QStyledItemDelegate(&table), m_model(model), m_table(table)
    {
    }

    // Dispatches on the logical column, so the number and swatch cells keep their special painting
    // wherever they are dragged.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int column = index.column();
        if (column == 0)
            PaintNumber(painter, option, index.row());
        else if (column == kSetupFlashColumn || column == kSetupDrawColumn)
            PaintSwatch(painter, option, index.row(), column == kSetupFlashColumn);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Makes room for the box when the column is sized to its contents. The 19 pixels added
        // equal the indent PaintNumber gives the number.
        if (index.column() == 0)
            size.rwidth() += kSetupBoxSize + 6;
        return size;
    }

private:
    void PaintNumber(QPainter* painter, const QStyleOptionViewItem& option, int row) const
    {
        const CLayer* layer = m_model.RowLayer(row);
        QColor text = SetupTextColour(layer);
        if (option.state & QStyle::State_Selected) {
            const bool focused = m_table.hasFocus();
            painter->fillRect(option.rect, focused ? option.palette.color(QPalette::Active, QPalette::Highlight)
                                                   : option.palette.color(QPalette::Inactive, QPalette::Mid));
            // Only black switches to the highlighted text colour; the red and grey that mark
            // active and empty layers stay readable as such on a selected row.
            if (focused && text == QColor(0, 0, 0))
                text = option.palette.color(QPalette::Active, QPalette::HighlightedText);
        }
        QStyleOptionButton box;
        box.rect = SetupBoxRect(option.rect);
        box.state = QStyle::State_Enabled | (m_model.IsVisible(row) ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        m_table.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, &m_table);
        painter->setPen(text);
        const QRect label = option.rect.adjusted(kSetupBoxSize + 6, 0, -2, 0);
        painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QString::number(row + 1));
    }

    void PaintSwatch(QPainter* painter, const QStyleOptionViewItem& option, int row, bool flash) const
    {
        const CLayer* layer = m_model.RowLayer(row);
        // The highlight goes down first and the swatch is drawn 2 pixels inside it, so selection
        // shows as a frame around an unchanged colour.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.color(m_table.hasFocus() ? QPalette::Active : QPalette::Inactive,
                                                                QPalette::Highlight));
        if (!layer)
            return;
        const uint32_t index = flash ? layer->FlashColor : layer->DrawColor;
        painter->fillRect(option.rect.adjusted(2, 2, -2, -2), SetupColour(index));
        // The dot needs a layer with storage, and then either a polarity other than 1 or clear
        // items in it. It is black on a light swatch and white on a dark one, so it shows on both.
        if (layer->HasStorage() && (layer->Polarity != 1 || layer->HasClearItems())) {
            const bool light = IsLightColor(ColorFromIndex(static_cast<int>(index)));
            // The antialiasing, pen and brush set for the dot must not carry over into the cells
            // painted next with the same painter.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(light ? QColor(0, 0, 0) : QColor(255, 255, 255));
            const QPoint c = option.rect.center();
            painter->drawEllipse(QRect(c.x() - kSetupDotSize / 2, c.y() - kSetupDotSize / 2, kSetupDotSize,
                                       kSetupDotSize));
            painter->restore();
        }
    }

    CLayerSetupModel& m_model;
    QTableWidget& m_table;
};

}  // namespace

// The buttons are created before the first Refill because Refill updates the paste buttons. The
// saved geometry is applied after the minimum size is set, since it is clamped to that minimum.
CLayerSetupWindow::CLayerSetupWindow(CLayerSetupModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Layer Setup"));
    auto* grid = new QGridLayout(this);
    m_table = new QTableWidget(0, kSetupColumns, this);
    m_table->setHorizontalHeaderLabels({"Layer", "Name", "Type", "Flash", "Draw"});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->setItemDelegate(new CLayerSetupDelegate(m_model, *m_table));
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->verticalHeader()->hide();
    // Mouse events of a table arrive at its viewport, so a filter on the table itself would not
    // see the cell clicks.
    m_table->viewport()->installEventFilter(this);
    // The list grows with the window; the upper buttons keep to its right edge, OK and Cancel to
    // its right and bottom edges.
    grid->addWidget(m_table, 0, 0, 8, 1);
    grid->setColumnStretch(0, 1);
    auto button = [&](const char* text, int row) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        // Stops a focused button from becoming the default, which leaves Enter to OK.
        b->setAutoDefault(false);
        grid->addWidget(b, row, 1);
        return b;
    };
    QPushButton* goTo = button("Go To...", 0);
    m_cut = button("Cut", 1);
    m_pasteAbove = button("Paste Above", 2);
    m_pasteBelow = button("Paste Below", 3);
    QPushButton* comments = button("Comments...", 4);
    grid->setRowStretch(5, 1);
    m_ok = button("OK", 6);
    m_ok->setDefault(true);
    m_cancelButton = button("Cancel", 7);
    connect(goTo, &QPushButton::clicked, this, [this] { GoTo(); });
    connect(m_cut, &QPushButton::clicked, this, [this] {
        if (m_model.Cut(SelectedRows())) {
            // The table is rebuilt before the selection is set, because SelectRow checks the row
            // against the table's current row count.
            Refill();
            SelectRow(m_model.FocusRow());
        }
    });
    connect(m_pasteAbove, &QPushButton::clicked, this, [this] { Paste(false); });
    connect(m_pasteBelow, &QPushButton::clicked, this, [this] { Paste(true); });
    connect(comments, &QPushButton::clicked, this, [this] { EditComments(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { UpdatePasteButtons(); });
    Refill();
    resize(560, 480);
    setMinimumSize(size());
    const std::string columns = ProfileGetString("Settings", "LayerTable Columns");
    if (const auto numbers = ParseColumnWidths(columns, 2 * kSetupColumns);
        numbers && numbers->size() == 2 * kSetupColumns) {
        // The saved list holds five pairs whose halves are unrelated: the second number of pair i
        // is the width of logical column i, the first is the column shown at position i. A list
        // starting "0 40 2 120" makes column 0 40 wide and column 1 120 wide, and puts column 2 in
        // second place.
        for (int i = 0; i < kSetupColumns; ++i)
            m_table->setColumnWidth(i, (*numbers)[static_cast<size_t>(2 * i + 1)]);
        // Positions are filled from left to right, so placing a column does not disturb those
        // already placed to its left, as long as no column is listed twice.
        for (int pos = 0; pos < kSetupColumns; ++pos) {
            const int column = (*numbers)[static_cast<size_t>(2 * pos)];
            if (column >= 0 && column < kSetupColumns)
                m_table->horizontalHeader()->moveSection(m_table->horizontalHeader()->visualIndex(column), pos);
        }
    } else {
        for (int c = 0; c < kSetupDrawColumn; ++c)
            m_table->resizeColumnToContents(c);
        m_table->setColumnWidth(kSetupDrawColumn, m_table->columnWidth(kSetupFlashColumn));
        // The viewport's final width is not known before the window is shown, so widening the Name
        // column is left to showEvent.
        m_fillName = true;
    }
    if (const auto r = ParseDialogRect(ProfileGetString("Settings", "LayerSetupDialogPos")))
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
    SelectRow(0);
}

// Hands the leftover width to the Name column, once, and only when no saved columns were applied.
// With a viewport of 420 pixels and columns totalling 300, Name grows by 120. The layout is
// activated first so that the viewport width is the real one.
void CLayerSetupWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_fillName)
        return;
    m_fillName = false;
    if (QLayout* l = layout())
        l->activate();
    int used = 0;
    for (int c = 0; c < kSetupColumns; ++c)
        used += m_table->columnWidth(c);
    const int spare = m_table->viewport()->width() - used;
    if (spare > 0)
        m_table->setColumnWidth(kSetupNameColumn, m_table->columnWidth(kSetupNameColumn) + spare);
}

// The selection model promises no row order, so the rows are sorted to give the model an ascending
// list.
std::vector<int> CLayerSetupWindow::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_table->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A row outside the table, such as -1, clears the selection and does nothing more.
void CLayerSetupWindow::SelectRow(int row)
{
    m_table->clearSelection();
    if (row < 0 || row >= m_table->rowCount())
        return;
    m_table->selectRow(row);
    m_table->scrollToItem(m_table->item(row, 0));
    m_table->setFocus();
}

// Rebuilds the rows from the model. setItem deletes the item it replaces, so pointers to table
// items must not be kept across this call. Signals are blocked meanwhile, which is why the paste
// buttons are updated explicitly at the end.
void CLayerSetupWindow::Refill()
{
    const bool blocked = m_table->blockSignals(true);
    m_table->setRowCount(m_model.RowCount());
    for (int r = 0; r < m_model.RowCount(); ++r) {
        const CLayer* layer = m_model.RowLayer(r);
        const QColor text = SetupTextColour(layer);
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        auto* name = new QTableWidgetItem(QString::fromStdString(m_model.NameText(r)));
        // Type icon 21 bypasses the lookup and passes -1; other numbers are lowered by one first,
        // so 5 looks up 4.
        const int icon = m_model.TypeIcon(r) == 21 ? -1 : LayerTypeIconIndex(m_model.TypeIcon(r) - 1);
        auto* type = new QTableWidgetItem(LayerTypeIcon(icon), QString::fromStdString(m_model.TypeText(r)));
        for (QTableWidgetItem* i : {number, name, type})
            i->setForeground(text);
        m_table->setItem(r, 0, number);
        m_table->setItem(r, kSetupNameColumn, name);
        m_table->setItem(r, kSetupTypeColumn, type);
        // The colour cells carry no text, but they need items: the pickers ask for an item's
        // rectangle, and EditNextCell stops at a cell without one.
        m_table->setItem(r, kSetupFlashColumn, new QTableWidgetItem);
        m_table->setItem(r, kSetupDrawColumn, new QTableWidgetItem);
    }
    m_table->blockSignals(blocked);
    m_table->viewport()->update();
    UpdatePasteButtons();
}

// Paste Below depends on the selected rows, so this runs on each selection change as well as after
// a refill.
void CLayerSetupWindow::UpdatePasteButtons()
{
    m_pasteAbove->setEnabled(m_model.PasteAboveEnabled());
    m_pasteBelow->setEnabled(m_model.PasteBelowEnabled(SelectedRows()));
}

// Gives an empty rectangle for a row that is not in the table; no click falls inside that.
QRect CLayerSetupWindow::VisibilityBoxRect(int row) const
{
    QTableWidgetItem* item = m_table->item(row, 0);
    return item ? SetupBoxRect(m_table->visualItemRect(item)) : QRect();
}

// Returning true keeps an event from its widget. Clicks handled here are swallowed so that the
// table neither changes its selection nor starts one of its own mouse actions.
bool CLayerSetupWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport()) {
        const QEvent::Type type = event->type();
        // A press that was swallowed must have its release swallowed too, or the table would see a
        // release without a press.
        if (type == QEvent::MouseButtonRelease && m_ateRelease) {
            m_ateRelease = false;
            return true;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return QDialog::eventFilter(watched, event);
        // A release may have gone to another window, such as a popup, so each new press starts
        // with the flag cleared.
        m_ateRelease = false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = m_table->indexAt(at);
        if (mouse->button() != Qt::LeftButton || !index.isValid())
            return QDialog::eventFilter(watched, event);
        if (index.column() == 0) {
            // The box toggles visibility; the rest of the cell selects as a list does.
            if (!VisibilityBoxRect(index.row()).contains(at))
                return QDialog::eventFilter(watched, event);
            // The second press of a double click arrives as MouseButtonDblClick. It is swallowed
            // without toggling, so a double click changes visibility once.
            if (type == QEvent::MouseButtonPress) {
                m_model.ToggleVisibility(SelectedRows(), index.row());
                m_table->viewport()->update();
            }
            m_ateRelease = true;
            return true;
        }
        // Other cells open their editor and leave the selection as it is.
        m_ateRelease = true;
        if (type == QEvent::MouseButtonPress)
            CellClicked(index.row(), index.column(), at);
        return true;
    }
    if (watched == m_nameEditor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                (key == Qt::Key_Escape ? m_cancelEdit : m_advanceAfterEdit) = true;
                m_table->setFocus();
                FinishNameEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            FinishNameEdit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shared by mouse clicks and EditNextCell. The layer check here is what lets PickType and
// PickColour use the row's layer without testing it.
void CLayerSetupWindow::CellClicked(int row, int column, const QPoint& pointer)
{
    if (!m_model.RowLayer(row))
        return;
    switch (column) {
    case kSetupNameColumn:
        StartNameEdit(row);
        break;
    case kSetupTypeColumn:
        PickType(row, pointer);
        break;
    case kSetupFlashColumn:
    case kSetupDrawColumn:
        PickColour(row, column);
        break;
    default:
        break;
    }
}

void CLayerSetupWindow::StartNameEdit(int row)
{
    // Stores any edit still open before the row number and flags are reused for the new one.
    FinishNameEdit();
    QTableWidgetItem* item = m_table->item(row, kSetupNameColumn);
    if (!item)
        return;
    m_editRow = row;
    m_cancelEdit = false;
    m_advanceAfterEdit = false;
    // The editor is a child of the viewport, so the cell's rectangle can be used as its geometry
    // without conversion.
    m_nameEditor = new QLineEdit(m_table->viewport());
    m_nameEditor->setFrame(false);
    m_nameEditor->setMaxLength(258);
    m_nameEditor->setGeometry(m_table->visualItemRect(item));
    m_nameEditor->setText(QString::fromStdString(m_model.NameForEditing(row)));
    m_nameEditor->selectAll();
    m_nameEditor->installEventFilter(this);
    m_nameEditor->show();
    m_nameEditor->setFocus();
}

// Ends the edit in every case: the name is stored unless the edit was cancelled, and the next cell
// is queued if Enter asked for it. Calling it with no editor open does nothing.
void CLayerSetupWindow::FinishNameEdit()
{
    QLineEdit* editor = m_nameEditor;
    if (!editor)
        return;
    // Cleared before anything else, along with the filter, because hiding the editor can send it
    // another FocusOut and that must not finish the same edit twice.
    m_nameEditor = nullptr;
    editor->removeEventFilter(this);
    const int row = m_editRow;
    if (!m_cancelEdit) {
        m_model.SetName(row, editor->text().toStdString());
        // The cell shows the model's own text for the name, which need not equal what was typed.
        if (QTableWidgetItem* item = m_table->item(row, kSetupNameColumn))
            item->setText(QString::fromStdString(m_model.NameText(row)));
    }
    editor->hide();
    // This can run inside one of the editor's own events, so deletion waits until control is back
    // in the event loop.
    editor->deleteLater();
    if (m_advanceAfterEdit)
        QueueNextCell(row, kSetupNameColumn);
    m_cancelEdit = false;
    m_advanceAfterEdit = false;
}

void CLayerSetupWindow::PickType(int row, const QPoint& pointer)
{
    const CLayer* layer = m_model.RowLayer(row);
    const QRect cell = m_table->visualItemRect(m_table->item(row, kSetupTypeColumn));
    // The list opens at the pointer's x, just under the cell.
    const QPoint at = m_table->viewport()->mapToGlobal(QPoint(pointer.x(), cell.bottom() + 1));
    CDropList list(kPickLayerTypes, BuildLayerTypePickRows(layer->Type), at, true, this);
    const bool chosen = list.exec() == QDialog::Accepted;
    const bool byMouse = list.RowClicked();
    if (chosen) {
        // The selected rows and the clicked row are both passed, since a click on a type cell does
        // not select its row. The layer pointer is not used after this change.
        m_model.ChangeType(SelectedRows(), row, list.Choice().number);
        Refill();
    }
    m_table->setFocus();
    // Choosing with the mouse ends the walk through the cells; choosing with the keyboard moves on
    // to the flash colour.
    if (chosen && !byMouse)
        QueueNextCell(row, kSetupTypeColumn);
}

void CLayerSetupWindow::PickColour(int row, int column)
{
    const CLayer* layer = m_model.RowLayer(row);
    const QRect cell = m_table->visualItemRect(m_table->item(row, column));
    const QPoint tl = m_table->viewport()->mapToGlobal(cell.topLeft());
    const CRect anchor(tl.x(), tl.y(), tl.x() + cell.width(), tl.y() + cell.height());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    // Below the cell, by its right edge in the right half of the screen.
    const bool rightHalf = desktop.isValid() && tl.x() > desktop.center().x();
    const bool flash = column == kSetupFlashColumn;
    bool byKeyboard = false;
    const int index = PickPaletteColor(anchor, rightHalf ? 4 : 0,
                                       static_cast<int>(flash ? layer->FlashColor : layer->DrawColor), &byKeyboard);
    // A negative index means that no colour was picked, and the layers keep theirs. A repaint is
    // enough after a change because the delegate reads colours from the model.
    if (index >= 0) {
        m_model.SetColour(SelectedRows(), row, flash, static_cast<uint32_t>(index));
        m_table->viewport()->update();
    }
    m_table->setFocus();
    if (index >= 0 && byKeyboard)
        QueueNextCell(row, column);
}

void CLayerSetupWindow::QueueNextCell(int row, int column)
{
    // After the closing editor has unwound, so a chain of Enter presses does not nest.
    QTimer::singleShot(0, this, [this, row, column] {
        // The window may have been closed before the timer fires. If it has been destroyed, the
        // timer does not fire at all, since the window is its context object.
        if (isVisible())
            EditNextCell(row, column);
    });
}

// Steps through the logical columns and never lands on the number column. After Draw it goes to
// Name in the next row, and from the last row back to row 0: with 10 rows, row 9 leads to row 0.
// The chain ends at a row without a layer, because CellClicked then opens nothing.
void CLayerSetupWindow::EditNextCell(int row, int column)
{
    const int rows = m_table->rowCount();
    if (rows == 0)
        return;
    int next = column + 1;
    if (next > kSetupDrawColumn) {
        next = kSetupNameColumn;
        row = row + 1 < rows ? row + 1 : 0;
    }
    QTableWidgetItem* item = m_table->item(row, next);
    if (!item)
        return;
    // Scrolling comes first, since the cell's rectangle depends on the scroll position. The mouse
    // pointer is then moved onto the cell, as if the user had clicked its centre.
    m_table->scrollToItem(item);
    const QPoint centre = m_table->visualItemRect(item).center();
    QCursor::setPos(m_table->viewport()->mapToGlobal(centre));
    CellClicked(row, next, centre);
}

// The model names the row to select afterwards; a paste it refuses leaves table and selection
// alone.
void CLayerSetupWindow::Paste(bool below)
{
    if (m_model.Paste(SelectedRows(), below)) {
        Refill();
        SelectRow(m_model.FocusRow());
    }
}

void CLayerSetupWindow::EditComments() { m_model.EditComments(SelectedRows()); }

void CLayerSetupWindow::GoTo()
{
    const std::optional<int> n = RunGoToDialog(kGoToLayer, this);
    // The dialog's number counts from 1, as the Layer column does, so 3 selects row index 2. A
    // cancelled dialog or a number outside the table leaves the selection as it was.
    if (n && *n >= 1 && *n <= m_model.RowCount())
        SelectRow(*n - 1);
}

// Writes the pairs in the form the constructor reads: the column shown at each position, then the
// width of the logical column with that number. Reader and writer must be changed together. Called
// from accept alone, so Cancel leaves the saved layout as it was.
void CLayerSetupWindow::SaveLayout() const
{
    const QRect g = geometry();
    ProfilePutString("Settings", "LayerSetupDialogPos", FormatDialogRect({g.x(), g.y(), g.width(), g.height()}));
    std::string columns;
    for (int pos = 0; pos < kSetupColumns; ++pos) {
        columns += std::to_string(m_table->horizontalHeader()->logicalIndex(pos)) + " ";
        columns += std::to_string(m_table->columnWidth(pos)) + " ";
    }
    ProfilePutString("Settings", "LayerTable Columns", columns);
}

void CLayerSetupWindow::accept()
{
    if (m_nameEditor) {
        // The name is stored and the Type cell opens; the dialog stays open.
        m_advanceAfterEdit = true;
        m_table->setFocus();
        FinishNameEdit();
        return;
    }
    // The model can refuse, and the dialog then stays open with its layout unsaved.
    if (!m_model.Ok())
        return;
    SaveLayout();
    QDialog::accept();
}

// With a name being edited, the first cancel drops just that edit and keeps the dialog open; the
// next one cancels the model and closes. Closing the window by its frame also comes through here.
void CLayerSetupWindow::reject()
{
    if (m_nameEditor) {
        m_cancelEdit = true;
        m_table->setFocus();
        FinishNameEdit();
        return;
    }
    m_model.Cancel();
    QDialog::reject();
}

// Returns true only after an OK that the model accepted.
bool CQtWindowDialogs::ShowLayerSetup(CLayerSetupModel& dialog)
{
    CLayerSetupWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
