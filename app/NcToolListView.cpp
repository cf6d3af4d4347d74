/*
 * Shows two kinds of table, tools and compensation indices, whose rows, sort order and edit state
 * live in a model. A click or heading command first commits the open edit, then changes the model,
 * and Fill rebuilds the cells from it. Editors are child widgets laid over the viewport: their
 * content is copied into the model on commit, and m_closing stops the hiding of an editor from
 * committing a second time. Column widths and order are kept as profile strings under "Settings",
 * read by LoadColumnLayout and written by SaveColumnLayout.
 */
#include "app/NcToolListView.h"

#include <QApplication>
#include <QFontMetrics>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <algorithm>

#include "appsvc/Color.h"
#include "appsvc/Options.h"
#include "io/nc/NcToolListModel.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Unpacks a colour whose red is in the low byte, green in the next and blue in the third:
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor ToolSwatch(int index)
{
    const std::uint32_t c = ColorFromIndex(index);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Widths go first, by logical column, then the order. A column with no stored width, or a width of
// zero or less, is fitted to its contents.
void ApplyLayout(QTableWidget& table, const char* entry, int columns)
{
    const std::vector<tagNCLISTCOLUMN> layout = ParseColumnLayout(ProfileGetString("Settings", entry), columns);
    QHeaderView* header = table.horizontalHeader();
    for (int i = 0; i < columns; ++i) {
        if (i < static_cast<int>(layout.size()) && layout[static_cast<size_t>(i)].width > 0)
            table.setColumnWidth(i, layout[static_cast<size_t>(i)].width);
        else
            table.resizeColumnToContents(i);
    }
    // Entry i belongs to logical column i. Its visual index is read afresh for each move because
    // earlier moves shift the other sections; a position outside 0..columns-1 is skipped.
    for (int i = 0; i < static_cast<int>(layout.size()); ++i) {
        const int to = layout[static_cast<size_t>(i)].position;
        if (to >= 0 && to < columns)
            header->moveSection(header->visualIndex(i), to);
    }
}

// Writes the columns in logical order, each as visual position and width, which is the order
// ApplyLayout reads them back in.
void StoreLayout(const QTableWidget& table, const char* entry)
{
    std::vector<tagNCLISTCOLUMN> layout;
    for (int i = 0; i < table.columnCount(); ++i)
        layout.push_back({table.horizontalHeader()->visualIndex(i), table.columnWidth(i)});
    ProfilePutString("Settings", entry, FormatColumnLayout(layout));
}

// Shared by both tables. Qt's own cell editing is switched off because the views lay their own
// editors over the cells, and the custom context menu policy is what makes the heading emit
// customContextMenuRequested.
void SetUpReport(QTableWidget& table)
{
    table.verticalHeader()->hide();
    table.setShowGrid(true);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.horizontalHeader()->setSectionsMovable(true);
    table.horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
}

}  // namespace

CNCToolListView::CNCToolListView(CNCToolListModel& model, QWidget* parent) : QTableWidget(parent), m_model(model)
{
    SetUpReport(*this);
    setColumnCount(model.ColumnCount());
    QStringList headings;
    for (int i = 0; i < model.ColumnCount(); ++i)
        headings << QString::fromLatin1(model.Heading(i));
    setHorizontalHeaderLabels(headings);
    // The editors are children of the viewport, so the cell rectangles from visualItemRect can be
    // used as their geometry unchanged.
    m_edit = new QLineEdit(viewport());
    m_edit->hide();
    m_list = new QListWidget(viewport());
    m_list->hide();
    // editingFinished comes on Enter and also on loss of focus, so clicking elsewhere stores the
    // text. Hiding the box in CommitEdit or CancelEdit takes its focus too, and without m_closing
    // that would commit again, even after Esc.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        if (!m_closing && m_edit->isVisible())
            CommitEdit();
    });
    // A single click both chooses and commits. The list row serves as the choice index because
    // ShowEditor adds the choices in model order.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_model.SetChoice(m_list->row(item));
        CommitEdit();
    });
    connect(this, &QTableWidget::cellClicked, this, &CNCToolListView::ClickCell);
    // The pending edit is stored before the rows are reordered, and Fill then shows the new order.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        CommitEdit();
        m_model.SortBy(column);
        Fill();
    });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &CNCToolListView::HeadingMenu);
}

// Rebuilds every cell. The selection is remembered by tool number, not by row, since a sort or an
// edit may move the tool to another row.
void CNCToolListView::Fill()
{
    const int selected = SelectedToolNumber();
    const auto& rows = m_model.Rows();
    setRowCount(static_cast<int>(rows.size()));
    // Null when the model is the export list, which therefore gets no colour swatches.
    auto* design = dynamic_cast<CNCToolDesignListModel*>(&m_model);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CNCTool& tool = *rows[static_cast<size_t>(r)];
        for (int c = 0; c < m_model.ColumnCount(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(m_model.CellText(tool, c)));
            item->setTextAlignment(Qt::AlignVCenter | (m_model.RightAligned(c) ? Qt::AlignRight : Qt::AlignLeft));
            if (design && c == CNCToolDesignListModel::kColor)
                item->setBackground(ToolSwatch(tool.color));
            // The table takes ownership of the item and deletes the one it replaces, so item
            // pointers must not be kept across Fill.
            setItem(r, c, item);
        }
    }
    if (selected)
        SelectTool(selected);
}

void CNCToolListView::ClickCell(int row, int column)
{
    // The previous edit is committed first; this may refill the table, so the cell is looked up
    // again only in ShowEditor.
    CommitEdit();
    m_model.BeginEdit(row, column);
    auto* design = dynamic_cast<CNCToolDesignListModel*>(&m_model);
    auto* exportList = dynamic_cast<CNCToolExportListModel*>(&m_model);
    if ((design && design->Beeped()) || (exportList && exportList->Beeped()))
        QApplication::beep();
    ShowEditor();
}

// Places the editor the model has opened over its cell. The model must already be in an edit,
// begun by BeginEdit or BeginSetAll; when it reports no editor, nothing is shown.
void CNCToolListView::ShowEditor()
{
    const int column = m_model.EditColumn();
    const int row = m_model.RowOf(m_model.EditTool());
    QRect cell;
    if (row >= 0 && item(row, column))
        cell = visualItemRect(item(row, column));
    else  // "Set All Tools": the heading's cell of the top visible row, one row up
        cell = QRect(columnViewportPosition(column), -rowHeight(0), columnWidth(column), rowHeight(0));
    switch (m_model.OpenEditor()) {
    case CNCToolListModel::Editor::EditBox:
        m_edit->setGeometry(cell);
        m_edit->setText(QString::fromStdString(m_model.EditText()));
        m_edit->show();
        m_edit->setFocus();
        m_edit->selectAll();
        break;
    case CNCToolListModel::Editor::ListBox: {
        m_list->clear();
        for (const std::string& c : m_model.Choices())
            m_list->addItem(QString::fromStdString(c));
        m_list->setCurrentRow(m_model.Choice());
        // At most 5 rows show, or 12 in column 10. With 20 choices and a row hint of 16 pixels,
        // another column gets 5 * 17 + 4 = 89 pixels. An empty list still gets the height of one
        // row.
        const int rows = std::min(static_cast<int>(m_model.Choices().size()), column == 10 ? 12 : 5);
        const int h = std::max(1, rows) * (m_list->sizeHintForRow(0) + 1) + 4;
        int top = cell.top();
        // A list that would run past the bottom is moved up to end at the cell's bottom edge, but
        // never above the viewport. With a viewport of 300, a cell from 250 to 269 and a height of
        // 89, the top becomes 180.
        if (top + h > viewport()->height())
            top = std::max(0, cell.bottom() - h);
        m_list->setGeometry(cell.left(), top, cell.width(), h);
        m_list->show();
        m_list->setFocus();
        break;
    }
    // The colour needs no child widget: the pop-up gets the cell in global coordinates and the
    // result is applied here. A negative result cancels the edit, so the model is not left
    // editing.
    case CNCToolListModel::Editor::Color: {
        auto* design = dynamic_cast<CNCToolDesignListModel*>(&m_model);
        const QPoint tl = viewport()->mapToGlobal(cell.topLeft());
        const int chosen =
            PickPaletteColor(CRect(tl.x(), tl.y(), tl.x() + cell.width(), tl.y() + cell.height()), 0, m_model.Choice());
        if (design && chosen >= 0)
            design->ApplyColor(chosen);
        else
            m_model.CancelEdit();
        Fill();
        break;
    }
    default:
        break;
    }
}

// Copies the visible editor's content into the model, then lets the model commit. The result tells
// whether the model had something to commit; keyPressEvent uses it to decide if Enter was
// consumed.
bool CNCToolListView::CommitEdit()
{
    // The text must reach the model before its CommitEdit. A list with no current row (-1) leaves
    // the model's choice as it was.
    if (m_model.OpenEditor() == CNCToolListModel::Editor::EditBox)
        m_model.SetEditText(m_edit->text().toStdString());
    else if (m_model.OpenEditor() == CNCToolListModel::Editor::ListBox && m_list->currentRow() >= 0)
        m_model.SetChoice(m_list->currentRow());
    m_closing = true;
    const bool was = m_model.CommitEdit();
    m_edit->hide();
    m_list->hide();
    m_closing = false;
    // Refilling only after a real commit keeps the frequent calls with no open edit cheap. The
    // focus returns to the table because the hidden editor held it.
    if (was) {
        Fill();
        setFocus();
    }
    return was;
}

// No refill is needed: the editor only covered the cell, whose item still holds the earlier text.
bool CNCToolListView::CancelEdit()
{
    m_closing = true;
    const bool was = m_model.CancelEdit();
    m_edit->hide();
    m_list->hide();
    m_closing = false;
    if (was)
        setFocus();
    return was;
}

// Returns 0 when nothing is selected. The current row alone is not enough, as Qt can keep a
// current cell after the selection is cleared.
int CNCToolListView::SelectedToolNumber() const
{
    const int row = currentRow();
    const auto& rows = m_model.Rows();
    return row >= 0 && row < static_cast<int>(rows.size()) && !selectedItems().isEmpty()
        ? rows[static_cast<size_t>(row)]->number
        : 0;
}

// Needs the table filled from the same rows, since model row r is used as table row r. An unknown
// number leaves nothing selected.
void CNCToolListView::SelectTool(int number)
{
    clearSelection();
    const auto& rows = m_model.Rows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        if (rows[static_cast<size_t>(r)]->number == number) {
            selectRow(r);
            scrollToItem(item(r, 0));
        }
}

// A stored layout that parses wins. Otherwise default widths are computed and the spare viewport
// width is shared out, so the view should have its final size before this is called.
void CNCToolListView::LoadColumnLayout()
{
    if (!ParseColumnLayout(ProfileGetString("Settings", m_model.LayoutEntry()), m_model.ColumnCount()).empty()) {
        ApplyLayout(*this, m_model.LayoutEntry(), m_model.ColumnCount());
        return;
    }
    // Each column fits its heading; a few are widened to what they show.
    const QFontMetrics metrics(horizontalHeader()->font());
    auto textWidth = [&](const char* text) { return metrics.horizontalAdvance(QString::fromLatin1(text)) + 16; };
    int sum = 0;
    for (int c = 0; c < m_model.ColumnCount(); ++c) {
        int w = textWidth(m_model.Heading(c));
        if (dynamic_cast<CNCToolDesignListModel*>(&m_model)) {
            if (c == CNCToolDesignListModel::kSize || c == CNCToolDesignListModel::kMaskSize)
                w = std::max(w, textWidth("0.000000"));
            if (c == CNCToolDesignListModel::kUsage)
                w = std::max(w, textWidth("Non Plated"));
        } else if (c == CNCToolExportListModel::kTType) {
            // Here the sample text replaces the heading's width instead of only widening it.
            w = textWidth("Max Hits");
        }
        setColumnWidth(c, w);
        sum += w;
    }
    // With a viewport of 700 and columns summing to 597, 103 pixels are spare. The design list
    // gives them all to the pattern column; the export list gives 20 to each of five columns and
    // integer division drops the last 3. Columns wider than the viewport give 0.
    const int spare = std::max(0, viewport()->width() - sum);
    if (dynamic_cast<CNCToolDesignListModel*>(&m_model)) {
        setColumnWidth(CNCToolDesignListModel::kPattern, columnWidth(CNCToolDesignListModel::kPattern) + spare);
    } else {
        using E = CNCToolExportListModel;
        for (int c : {E::kSize, E::kPlunge, E::kRetract, E::kFeed, E::kDepthOffset})
            setColumnWidth(c, columnWidth(c) + spare / 5);
    }
}

void CNCToolListView::SaveColumnLayout() const { StoreLayout(*this, m_model.LayoutEntry()); }

void CNCToolListView::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter are consumed only when an edit was really closed; otherwise they go on to the
    // table's normal handling.
    if (event->key() == Qt::Key_Escape && CancelEdit())
        return;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && CommitEdit())
        return;
    QTableWidget::keyPressEvent(event);
}

void CNCToolListView::HeadingMenu(const QPoint& pos)
{
    // The user can move sections, so the position is turned into a logical column, the numbering
    // the model uses.
    const int column = horizontalHeader()->logicalIndexAt(pos);
    CommitEdit();
    QMenu menu(this);
    QAction* setAll = nullptr;
    QAction* restore = nullptr;
    // The array index is the order code passed to OrderBy: 0 and 1 are size ascending and
    // descending, 2 and 3 the same for number. Choosing Tool Number, Descending thus calls
    // OrderBy(3).
    QAction* orders[4] = {};
    if (auto* design = dynamic_cast<CNCToolDesignListModel*>(&m_model)) {
        using M = CNCToolDesignListModel::HeadingMenu;
        const M kind = design->MenuFor(column);
        if (kind == M::Beep) {
            QApplication::beep();
            return;
        }
        if (kind == M::OrderByAndRestore) {
            QMenu* by = menu.addMenu("Order By");
            QMenu* number = by->addMenu("Tool Number");
            QMenu* size = by->addMenu("Tool Size");
            orders[2] = number->addAction("Ascending");
            orders[3] = number->addAction("Descending");
            orders[0] = size->addAction("Ascending");
            orders[1] = size->addAction("Descending");
        }
        if (kind == M::SetAllAndRestore)
            setAll = menu.addAction("Set All Tools");
        restore = menu.addAction("Restore Original Values");
        QAction* chosen = menu.exec(horizontalHeader()->mapToGlobal(pos));
        for (int k = 0; k < 4; ++k)
            if (chosen && chosen == orders[k])
                design->OrderBy(k);
        if (chosen && chosen == restore)
            design->Restore(column);
        // setAll stays null when the entry was not offered, and exec returns null when the menu is
        // dismissed, so testing chosen first keeps the two nulls from matching.
        if (chosen && chosen == setAll) {
            design->BeginSetAll(column);
            ShowEditor();
            // Returns before the Fill below, as the edit has only just opened; CommitEdit refills
            // when it ends.
            return;
        }
    } else if (auto* exportList = dynamic_cast<CNCToolExportListModel*>(&m_model)) {
        using M = CNCToolExportListModel::HeadingMenu;
        const M kind = exportList->MenuFor(column);
        if (kind == M::None)
            return;
        if (kind == M::Beep) {
            QApplication::beep();
            return;
        }
        if (kind == M::SetAllAndRestore)
            setAll = menu.addAction("Set All Tools");
        restore = menu.addAction("Restore Original Values");
        QAction* chosen = menu.exec(horizontalHeader()->mapToGlobal(pos));
        if (chosen && chosen == restore)
            exportList->Restore(column);
        if (chosen && chosen == setAll) {
            exportList->BeginSetAll(column);
            ShowEditor();
            return;
        }
    }
    Fill();
}

// --- Compensation Index Table

CNCCompIdxListView::CNCCompIdxListView(CNCCompIdxListModel& model, QWidget* parent)
    : QTableWidget(parent), m_model(model)
{
    SetUpReport(*this);
    setColumnCount(CNCCompIdxListModel::kColumns);
    setHorizontalHeaderLabels({CNCCompIdxListModel::Heading(0), CNCCompIdxListModel::Heading(1)});
    m_edit = new QLineEdit(viewport());
    m_edit->hide();
    // Loss of focus commits here as well, with the same guard against the box being hidden by the
    // view itself.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        if (!m_closing && m_edit->isVisible())
            CommitEdit();
    });
    connect(this, &QTableWidget::cellClicked, this, &CNCCompIdxListView::ClickCell);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        CommitEdit();
        m_model.SortBy(column);
        Fill();
    });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &CNCCompIdxListView::HeadingMenu);
}

void CNCCompIdxListView::Fill()
{
    const auto& rows = m_model.Rows();
    setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < CNCCompIdxListModel::kColumns; ++c)
            setItem(r, c,
                    new QTableWidgetItem(QString::fromStdString(m_model.CellText(rows[static_cast<size_t>(r)], c))));
}

// The old edit is closed before the new one begins, and the item is fetched after that because the
// commit may have replaced all items.
void CNCCompIdxListView::ClickCell(int row, int column)
{
    CommitEdit();
    if (!m_model.BeginEdit(row, column))
        return;
    m_edit->setGeometry(visualItemRect(item(row, column)));
    m_edit->setText(QString::fromStdString(m_model.EditText()));
    m_edit->show();
    m_edit->setFocus();
    m_edit->selectAll();
}

bool CNCCompIdxListView::CommitEdit()
{
    if (m_model.Editing())
        m_model.SetEditText(m_edit->text().toStdString());
    // The flag covers both the model's commit and the hide, so an editingFinished raised in
    // between is ignored.
    m_closing = true;
    const bool was = m_model.CommitEdit();
    m_edit->hide();
    m_closing = false;
    if (was) {
        Fill();
        setFocus();
    }
    return was;
}

bool CNCCompIdxListView::CancelEdit()
{
    m_closing = true;
    const bool was = m_model.CancelEdit();
    m_edit->hide();
    m_closing = false;
    return was;
}

// Without a stored layout, the first column fits its contents and the second takes the rest less
// 20 pixels: a viewport of 200 and a first column of 80 give 100. It never gets less than 40.
void CNCCompIdxListView::LoadColumnLayout()
{
    const std::string stored = ProfileGetString("Settings", CNCCompIdxListModel::LayoutEntry());
    if (ParseColumnLayout(stored, 2).empty()) {
        resizeColumnToContents(0);
        setColumnWidth(1, std::max(40, viewport()->width() - columnWidth(0) - 20));
        return;
    }
    ApplyLayout(*this, CNCCompIdxListModel::LayoutEntry(), 2);
}

void CNCCompIdxListView::SaveColumnLayout() const { StoreLayout(*this, CNCCompIdxListModel::LayoutEntry()); }

void CNCCompIdxListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && CancelEdit())
        return;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && CommitEdit())
        return;
    QTableWidget::keyPressEvent(event);
}

void CNCCompIdxListView::HeadingMenu(const QPoint& pos)
{
    const int column = horizontalHeader()->logicalIndexAt(pos);
    // Committed before the menu opens, so that Set Defaults, Clear Table or Restore acts on a
    // model with no edit pending.
    CommitEdit();
    if (!m_model.MenuFor(column)) {
        QApplication::beep();
        return;
    }
    QMenu menu(this);
    QAction* defaults = menu.addAction("Set Defaults");
    QAction* clear = menu.addAction("Clear Table");
    QAction* restore = menu.addAction("Restore Original Values");
    QAction* chosen = menu.exec(horizontalHeader()->mapToGlobal(pos));
    // All three actions exist, so a dismissed menu (null) matches none of them and the table is
    // merely refilled.
    if (chosen == defaults)
        m_model.SetDefaults();
    else if (chosen == clear)
        m_model.ClearTable();
    else if (chosen == restore)
        m_model.Restore();
    Fill();
}
