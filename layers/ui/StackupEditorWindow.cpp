/*
 * Shows the stackup editor's dialog models in Qt windows: the tabbed editor, the value, impedance
 * assignment and note dialogs, and the notes manager. The models hold the data and make the
 * decisions; the windows hand them the user's input and then redraw from them. Because a redraw
 * overwrites what the controls show, selection, check marks, column layout and typed text have to
 * be taken into the model before a command runs. CStackupListView does this for the list pages
 * with SyncSelection and TakeColumns before a command and Refresh after it. The windows keep
 * references to their models, which must outlive them.
 */
#include "layers/ui/StackupEditorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Unpacks a colour whose red is in the lowest byte, the reverse of Qt's own 0xRRGGBB order. For
// example 0xFF8000 gives red 0, green 128 and blue 255.
QColor ColorOfRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The Drill Span cells: a grey mark per lane that covers the row, crossed by two dashed strokes.
class CDrillSpanDelegate final : public QStyledItemDelegate {
public:
    CDrillSpanDelegate(CStackupEditorStackupPropPage& page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CStackupPageListCtrl& list = m_page.ListCtrl();
        const CSUEStackupData* row = list.Row(index.row());
        // The list column is looked up at each paint, so the marks follow the Drill Span column
        // wherever the model places it. Other columns, and rows without stackup data, are painted
        // in the standard way.
        if (index.column() != list.ListColumn(CStackupPageListCtrl::kDrillSpanCol) || !row) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // One pixel at the right and at the bottom stays unpainted: a cell of 100 by 20 is filled
        // as 99 by 19.
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        painter->save();
        painter->fillRect(r, (option.state & QStyle::State_Selected) ? option.palette.highlight().color()
                                                                     : ColorOfRef(row->LineColor()));
        QPen dashed(QColor(232, 232, 230));
        dashed.setWidth(1);
        dashed.setStyle(Qt::DashLine);
        // CRect takes right and bottom as the first pixel outside, whereas QRect::right is the
        // last one inside. With left 10 and width 50, QRect::right gives 59 and the value needed
        // here is 60.
        const CRect cell(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        for (const CRect& m : m_page.DrillSpanMarks(*row, cell)) {
            const QRect mark(m.left, m.top, m.Width(), m.Height());
            painter->fillRect(mark, QColor(132, 132, 130));
            painter->setPen(dashed);
            // Both strokes fall from right to left, one in each half of the mark. For a mark with
            // top 10 and height 20, the first runs from y 10 to 20 and the second from 20 to 29.
            const int midY = mark.top() + mark.height() / 2;
            painter->drawLine(mark.right(), mark.top(), mark.left(), midY);
            painter->drawLine(mark.right(), midY, mark.left(), mark.bottom());
        }
        painter->restore();
    }

private:
    CStackupEditorStackupPropPage& m_page;
};

}  // namespace

// A table over a list model. Its first Refresh runs before the owner can set rowColors or
// rowChecked, so an owner that sets them has to call Refresh again.
CStackupListView::CStackupListView(CBaseListCtrl& model, QWidget* parent) : QTableWidget(parent), m_model(model)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    // When cellClicked arrives, the table has already changed its selection and check boxes, so
    // ClickCell reads the state after the click.
    connect(this, &QTableWidget::cellClicked, this,
            [this](int row, int column) { ClickCell(row, column, QApplication::keyboardModifiers()); });
    Refresh();
}

// Rebuilds headers, column layout, cells and selection from the model. What the user changed in
// the view and nobody has taken over is lost here, so the callers run SyncSelection or TakeColumns
// first where it matters.
void CStackupListView::Refresh()
{
    // ClickCell returns at once while this is set, so a click signal cannot act on a half-built
    // table.
    m_refreshing = true;
    const int columns = m_model.ColumnCount();
    setColumnCount(columns);
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << QString::fromStdString(m_model.Column(c).title);
    setHorizontalHeaderLabels(titles);
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, m_model.ColumnWidth(c));
    const std::vector<int>& order = m_model.ColumnOrder();
    // Places the columns from left to right. A move only shifts sections to the right of the slot
    // being filled, so finished slots stay put. With the order {2, 0, 1} and untouched sections,
    // the first pass moves column 2 to the front and the other two passes find their columns in
    // place.
    for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
        const int from = horizontalHeader()->visualIndex(order[static_cast<std::size_t>(visual)]);
        if (from != visual)
            horizontalHeader()->moveSection(from, visual);
    }
    setRowCount(m_model.RowCount());
    for (int r = 0; r < m_model.RowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            // setItem deletes the item that was in the cell before, so item pointers must not be
            // kept across a Refresh.
            auto* item = new QTableWidgetItem(QString::fromStdString(m_model.CellText(r, c)));
            if (m_model.Column(c).format == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (rowColors) {
                const auto [back, text] = rowColors(r);
                item->setBackground(ColorOfRef(back));
                item->setForeground(ColorOfRef(text));
            }
            // Only lists with a rowChecked callback get check boxes, and only in the first column.
            if (c == 0 && rowChecked) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(rowChecked(r) ? Qt::Checked : Qt::Unchecked);
            }
            setItem(r, c, item);
        }
        // Each cell of the row is selected, since isRowSelected, which SyncSelection asks, is true
        // only when the whole row is.
        for (int c = 0; c < columns; ++c)
            item(r, c)->setSelected(m_model.IsSelected(r));
    }
    m_refreshing = false;
}

// Carries the selection from the view to the model, the opposite way to Refresh. It overwrites the
// flag of each model row, so it must run while the view still shows the same rows as the model.
void CStackupListView::SyncSelection()
{
    for (int r = 0; r < m_model.RowCount(); ++r)
        m_model.SetSelected(r, selectionModel()->isRowSelected(r, QModelIndex()));
}

bool CStackupListView::RowChecked(int row) const
{
    // A cell without a check box reports Unchecked, so a list without the rowChecked callback
    // gives false for all its rows.
    const QTableWidgetItem* it = item(row, 0);
    return it && it->checkState() == Qt::Checked;
}

// Saves the widths and the order the user has dragged into the model, the inverse of the column
// loops in Refresh. The header must have all the model's columns, because visualIndex gives -1 for
// one it does not know and that would index outside the vector.
void CStackupListView::TakeColumns()
{
    std::vector<int> order(static_cast<std::size_t>(m_model.ColumnCount()));
    for (int c = 0; c < m_model.ColumnCount(); ++c) {
        m_model.SetColumnWidth(c, columnWidth(c));
        // The slot is the place on screen and the value is the model's column: if column 2 is
        // shown first, order[0] becomes 2.
        order[static_cast<std::size_t>(horizontalHeader()->visualIndex(c))] = c;
    }
    m_model.SetColumnOrder(order);
}

// Runs a click in a fixed order: the view's state goes into the model, the model reacts, the table
// is rebuilt, and an editor is opened if the model now wants one.
void CStackupListView::ClickCell(int row, int column, Qt::KeyboardModifiers modifiers)
{
    if (m_refreshing)
        return;
    SyncSelection();
    // The check marks are stored before OnClick because the Refresh below draws the boxes from
    // rowChecked, and a box just ticked would otherwise jump back.
    if (rowChecked && setRowChecked)
        for (int r = 0; r < rowCount() && r < m_model.RowCount(); ++r)
            setRowChecked(r, RowChecked(r));
    m_model.OnClick(row, column, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
    Refresh();
    ShowEditors();
}

// Puts the editor the model asks for over the cell. The row is the view's current one and the
// column comes from the model; an open edit box takes precedence over a choice list.
void CStackupListView::ShowEditors()
{
    const int row = currentRow();
    const int column = m_model.EditedColumn();
    if (m_model.EditBoxOpen() && column >= 0) {
        if (!m_edit) {
            // Created on first use and reused afterwards. The viewport is the parent, so
            // visualRect's coordinates fit without conversion and the viewport deletes the edit.
            m_edit = new QLineEdit(viewport());
            connect(m_edit, &QLineEdit::editingFinished, this, [this] { EndEdit(); });
        }
        m_edit->setGeometry(visualRect(model()->index(row, column)));
        m_edit->setText(QString::fromStdString(m_model.EditBoxText()));
        m_edit->selectAll();
        m_edit->show();
        m_edit->setFocus();
    } else if (m_model.ChoiceListShown() && column >= 0) {
        if (!m_choice) {
            m_choice = new QListWidget(viewport());
            connect(m_choice, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
                // The list is filled in the order of ChoiceEntries, so the item's row is the index
                // of the entry.
                m_model.PickChoice(m_choice->row(item));
                m_choice->hide();
                Refresh();
            });
        }
        m_choice->clear();
        for (const std::string& e : m_model.ChoiceEntries())
            m_choice->addItem(QString::fromStdString(e));
        m_choice->setCurrentRow(m_model.ChoiceSelection());
        const QRect cell = visualRect(model()->index(row, column));
        // The cell's right and bottom get 1 added to turn Qt's inclusive edges into CRect's
        // exclusive ones. The fourth argument is the entry count cut at 16: 40 entries pass 16 and
        // 40, while 5 entries pass 5 and 5.
        const CRect place = CBaseListCtrl::ChoiceListPlacement(
            CRect(cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1),
            CRect(0, 0, viewport()->width(), viewport()->height()), m_choice->sizeHintForColumn(0) + 8,
            std::min(static_cast<int>(m_model.ChoiceEntries().size()), 16), static_cast<int>(m_model.ChoiceEntries().size()));
        m_choice->setGeometry(place.left, place.top, place.Width(), place.Height());
        m_choice->show();
        m_choice->raise();
        m_choice->setFocus();
    }
}

// Hands the typed text to the model and ends the cell edit. It does nothing when the model has no
// edit box open, which covers an editingFinished that comes after the edit was ended elsewhere.
void CStackupListView::EndEdit()
{
    if (!m_edit || !m_model.EditBoxOpen())
        return;
    m_model.SetEditBoxText(m_edit->text().toStdString());
    // The model ends the edit before the widget is hidden, because hiding takes the focus away and
    // can emit editingFinished once more. The check at the top then finds no open edit box and
    // returns.
    m_model.EndCellEdit();
    m_edit->hide();
    Refresh();
}

// Escape is offered to the model first. If OnEscape returns true, the key is used up and both
// editors are hidden; otherwise it takes the table's normal path.
void CStackupListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_model.OnEscape()) {
        if (m_edit)
            m_edit->hide();
        if (m_choice)
            m_choice->hide();
        Refresh();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CStackupListView::contextMenuEvent(QContextMenuEvent* event)
{
    SyncSelection();
    const QModelIndex index = indexAt(event->pos());
    // Below the last row there is no valid index, so the row is -1, but the column is still worked
    // out from the x position. The menu position is passed in screen coordinates.
    m_model.OnRightClick(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : columnAt(event->pos().x()),
                         event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier,
                         event->globalPos().x(), event->globalPos().y());
    Refresh();
    ShowEditors();
}

CStackupEditorWindow::CStackupEditorWindow(CStackupEditorDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Stackup Setup"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_tabs = new QTabWidget(this);
    // The model is initialised before its tabs and pages are asked for, as the loop below and the
    // list views read what it has set up.
    m_model.OnInitDialog(760, 360);
    for (int kind : m_model.Tabs()) {
        CStackupEditorBasePropPage* page = m_model.GetPage(kind);
        auto* view = new CStackupListView(*page->List(), m_tabs);
        // Titles of several lines get a header as high as their lines.
        view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        // One view is stored per tab, in tab order, so that CurrentList can use the tab index
        // directly. A tab added without an entry here would shift all later ones.
        m_lists.push_back(view);
        QWidget* shown = view;
        if (kind == CStackupEditorBasePropPage::kStackupPage) {
            m_stackupList = view;
            CStackupPageListCtrl& list = m_model.StackupPage()->ListCtrl();
            // Background first, then text, in the byte order ColorOfRef expects. A row without
            // data is shown black on white.
            view->rowColors = [&list](int row) {
                const CSUEStackupData* r = list.Row(row);
                return r ? std::pair{r->LineColor(), r->TextColor()} : std::pair{0xFFFFFFu, 0u};
            };
            view->setItemDelegate(new CDrillSpanDelegate(*m_model.StackupPage(), view));
            // The constructor of the view filled the table before rowColors was set, so the rows
            // are drawn again with their colours.
            view->Refresh();
            view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(view->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
                // Dragged widths and positions are saved before the menu runs, since the Refresh
                // after it lays the columns out from the model.
                view->TakeColumns();
                const QPoint global = view->horizontalHeader()->mapToGlobal(at);
                m_model.StackupPage()->HeaderMenu(global.x(), global.y());
                view->Refresh();
            });
            // Lets the model ask where a cell is on the screen. The function keeps a plain pointer
            // to the view, which is why the destructor of the window clears it.
            list.cellScreenRect = [view](int row, int column) {
                const QRect r = view->visualRect(view->model()->index(row, column));
                const QPoint g = view->viewport()->mapToGlobal(r.topLeft());
                return CRect(g.x(), g.y(), g.x() + r.width(), g.y() + r.height());
            };
        } else if (kind == CStackupEditorBasePropPage::kImpedancePage) {
            shown = MakeImpedancePage(view);
        } else if (kind == CStackupEditorBasePropPage::kBoardInfoPage) {
            // This page shows a form instead of its list. The hidden view remains as the entry for
            // its tab in m_lists.
            view->hide();
            shown = MakeBoardInfoPage();
        } else {
            shown = MakeNotesPage(view, kind);
        }
        m_tabs->addTab(shown, QString::fromStdString(m_model.TabText(kind)));
    }
    // Connected after the tabs were added, so the signal QTabWidget sends for its first tab does
    // not reach SelectTab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        const std::vector<int> tabs = m_model.Tabs();
        // The tab index is a position, not a page kind, and is translated through Tabs. It is -1
        // when the widget has no current tab.
        if (index >= 0 && index < static_cast<int>(tabs.size()))
            m_model.SelectTab(tabs[static_cast<std::size_t>(index)]);
        // The other pages may have changed what this one shows (a renamed definition).
        if (CStackupListView* list = CurrentList())
            list->Refresh();
    });
    auto* print = new QPushButton(QStringLiteral("Print Report..."), this);
    print->setEnabled(m_model.StackupPage() != nullptr);
    connect(print, &QPushButton::clicked, this, [this] { m_model.OnPrintReport(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(print);
    bottom->addStretch();
    bottom->addWidget(buttons);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(bottom);
    resize(800, 460);
    // 800 by 460 is the lower limit as well as the first size, and a smaller saved size is raised
    // to it.
    setMinimumSize(size());
    int left = 0, top = 0, width = 0, height = 0;
    if (m_model.SavedPlacement(left, top, width, height)) {
        move(left, top);
        resize(width, height);
    }
}

// Builds the page around the given list view. Each handler first saves the columns, then calls the
// page and refreshes the view.
QWidget* CStackupEditorWindow::MakeImpedancePage(CStackupListView* view)
{
    m_impedanceList = view;
    CStackupEditorImpedancePropPage* page = m_model.ImpedancePage();
    auto* widget = new QWidget(m_tabs);
    view->setParent(widget);
    view->horizontalHeader()->setSectionsClickable(true);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [page, view](int column) {
        view->TakeColumns();
        page->HeaderClick(column);
        view->Refresh();
        // A negative ScrollRow means there is nothing to scroll to. The item is fetched after
        // Refresh, because the earlier items have been deleted by then.
        if (page->ScrollRow() >= 0)
            view->scrollToItem(view->item(page->ScrollRow(), 0));
    });
    view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->horizontalHeader(), &QWidget::customContextMenuRequested, this, [page, view](const QPoint& at) {
        view->TakeColumns();
        const QPoint global = view->horizontalHeader()->mapToGlobal(at);
        // logicalIndexAt gives the model's column even when the user has moved the sections, and
        // -1 beside the last one.
        page->HeaderRightClick(view->horizontalHeader()->logicalIndexAt(at), global.x(), global.y());
        view->Refresh();
    });
    const char* texts[4] = {"Add", "Delete", "Load...", "Save..."};
    // texts, actions and m_impedanceButtons share one index, so a new button needs its entry at
    // the same place in each.
    void (CStackupEditorImpedancePropPage::*actions[4])() = {
        &CStackupEditorImpedancePropPage::OnAdd, &CStackupEditorImpedancePropPage::OnDelete,
        &CStackupEditorImpedancePropPage::OnLoad, &CStackupEditorImpedancePropPage::OnSave};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_impedanceButtons[i] = new QPushButton(QString::fromLatin1(texts[i]), widget);
        const auto action = actions[i];
        // The method pointer is captured by value, because the actions array is gone when the
        // button is clicked.
        connect(m_impedanceButtons[i], &QPushButton::clicked, this, [this, page, view, action] {
            view->TakeColumns();
            for (int r = 0; r < view->rowCount(); ++r)
                page->List()->SetSelected(r, view->selectionModel()->isRowSelected(r, QModelIndex()));
            (page->*action)();
            view->Refresh();
            // The stackup rows are redrawn too, so that they show the definitions as they are
            // after the action. The pointer is read at click time and is null when there is no
            // stackup tab.
            if (m_stackupList)
                m_stackupList->Refresh();
        });
        row->addWidget(m_impedanceButtons[i]);
        if (i == 1)
            row->addStretch();
    }
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    layout->addLayout(row);
    return widget;
}

// Builds a notes tab for two unrelated kinds of page model. Exactly one of notes and standard is
// used, and each button calls the same operation on that one.
QWidget* CStackupEditorWindow::MakeNotesPage(CStackupListView* view, int kind)
{
    CStackupEditorBasePropPage* page = m_model.GetPage(kind);
    auto* widget = new QWidget(m_tabs);
    view->setParent(widget);
    // The cast is unchecked: it relies on the constructor sending only the notes kinds here, and
    // on the standard notes kind being sorted out first.
    CStackupEditorNotesPropPage* notes = kind == CStackupEditorBasePropPage::kStandardNotesPage
        ? nullptr
        : static_cast<CStackupEditorNotesPropPage*>(page);
    CStackupEditorStandardNotesPropPage* standard = notes ? nullptr : m_model.StandardNotesPage();
    // Every button acts on the model with the view's selection, then shows the rows again.
    auto act = [view](std::function<void()> f) {
        // The returned function holds its own copies of the view pointer and of f, so it stays
        // usable after this method has returned.
        return [view, f] {
            view->SyncSelection();
            f();
            view->Refresh();
        };
    };
    auto* row = new QHBoxLayout;
    if (standard) {
        auto* add = new QToolButton(widget);
        add->setText(QStringLiteral("Add Note"));
        add->setPopupMode(QToolButton::InstantPopup);
        add->setArrowType(Qt::DownArrow);
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(add, &QToolButton::clicked, this, act([standard, add] {
                    const QPoint at = add->mapToGlobal(add->rect().bottomLeft());
                    standard->AddNoteMenu(at.x(), at.y());
                }));
        row->addWidget(add);
    } else {
        auto* add = new QPushButton(QStringLiteral("Add Note..."), widget);
        connect(add, &QPushButton::clicked, this, act([notes] { notes->AddNote(); }));
        row->addWidget(add);
    }
    auto* del = new QPushButton(QStringLiteral("Delete Note"), widget);
    // Both pointers are captured and the one that is not null decides; the same pattern serves the
    // manager and move buttons.
    connect(del, &QPushButton::clicked, this, act([notes, standard] { notes ? notes->DeleteNotes() : standard->DeleteNotes(); }));
    auto* manager = new QPushButton(QStringLiteral("Notes Manager..."), widget);
    connect(manager, &QPushButton::clicked, this,
            act([notes, standard] { notes ? notes->OpenNotesManager() : standard->OpenNotesManager(); }));
    row->addWidget(del);
    row->addWidget(manager);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Move Note:"), widget));
    auto* up = new QToolButton(widget);
    up->setArrowType(Qt::UpArrow);
    connect(up, &QToolButton::clicked, this, act([notes, standard] { notes ? notes->MoveNotesUp() : standard->MoveNotesUp(); }));
    auto* down = new QToolButton(widget);
    down->setArrowType(Qt::DownArrow);
    connect(down, &QToolButton::clicked, this,
            act([notes, standard] { notes ? notes->MoveNotesDown() : standard->MoveNotesDown(); }));
    row->addWidget(up);
    row->addWidget(down);
    row->addWidget(new QLabel(QStringLiteral("Requirement set:"), widget));
    auto* setName = new QLineEdit(QString::fromStdString(page->SpecNameText()), widget);
    // editingFinished comes on Enter and on loss of focus. The list is refreshed afterwards
    // because its rows may depend on the chosen requirement set.
    connect(setName, &QLineEdit::editingFinished, this, [page, view, setName] {
        page->OnKillFocusSpec(setName->text().toStdString());
        view->Refresh();
    });
    row->addWidget(setName);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    layout->addLayout(row);
    return widget;
}

// Builds the form of the board page. The three edits only display values; a click on one is caught
// in eventFilter, and the model handles the change.
QWidget* CStackupEditorWindow::MakeBoardInfoPage()
{
    CStackupEditorBoardInfoPropPage* page = m_model.BoardInfoPage();
    auto* widget = new QWidget(m_tabs);
    auto* form = new QFormLayout;
    const char* labels[3] = {"Board Thickness:", "Min Line Width:", "Min Line Spacing:"};
    for (int i = 0; i < 3; ++i) {
        m_boardEdits[i] = new QLineEdit(widget);
        m_boardEdits[i]->setReadOnly(true);
        // Only a click opens "Set Value", not the focus a tab change hands on.
        m_boardEdits[i]->setFocusPolicy(Qt::ClickFocus);
        m_boardEdits[i]->installEventFilter(this);
        form->addRow(QString::fromLatin1(labels[i]), m_boardEdits[i]);
    }
    m_finishBox = new QComboBox(widget);
    // activated is sent only for a choice by the user, so refilling the box in ShowBoardInfo does
    // not call back into this handler.
    connect(m_finishBox, &QComboBox::activated, this, [this, page](int index) {
        page->OnFinishSelChange(index);
        ShowBoardInfo();
    });
    form->addRow(QStringLiteral("Surface Finish:"), m_finishBox);
    auto* setName = new QLineEdit(QString::fromStdString(page->SpecNameText()), widget);
    connect(setName, &QLineEdit::editingFinished, this, [this, page, setName] {
        page->OnKillFocusSpec(setName->text().toStdString());
        ShowBoardInfo();
    });
    form->addRow(QStringLiteral("Requirement set:"), setName);
    auto* layout = new QVBoxLayout(widget);
    layout->addLayout(form);
    layout->addStretch();
    ShowBoardInfo();
    return widget;
}

// Shows the model's current values in the form. It returns early when there is no board page or
// the form has not been built yet.
void CStackupEditorWindow::ShowBoardInfo()
{
    CStackupEditorBoardInfoPropPage* page = m_model.BoardInfoPage();
    if (!page || !m_finishBox)
        return;
    m_boardEdits[0]->setText(QString::fromStdString(page->ThicknessText()));
    m_boardEdits[1]->setText(QString::fromStdString(page->LineWidthText()));
    m_boardEdits[2]->setText(QString::fromStdString(page->LineSpacingText()));
    // The entries are read anew each time, and the selection is set last because FinishSelection
    // is an index into the refilled box.
    m_finishBox->clear();
    for (const std::string& e : page->FinishEntries())
        m_finishBox->addItem(QString::fromStdString(e));
    m_finishBox->setCurrentIndex(page->FinishSelection());
}

// Turns focus on one of the three board edits into the model's value dialog, then shows the
// result. Other events and other objects go to the base class.
bool CStackupEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && m_model.BoardInfoPage())
        for (int i = 0; i < 3; ++i)
            if (watched == m_boardEdits[i]) {
                // The focus goes to OK first, so that closing "Set Value" does not open it again.
                if (m_okButton)
                    m_okButton->setFocus();
                // The edit ids have to be consecutive and in the order of m_boardEdits: index 0
                // gives kThicknessEdit itself, index 2 gives kThicknessEdit + 2.
                m_model.BoardInfoPage()->OnEditFocus(CStackupEditorBoardInfoPropPage::kThicknessEdit + i);
                ShowBoardInfo();
                // The event is consumed, so the edit itself does not handle this focus.
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

// The view of the visible tab, or null when no tab is current. It depends on m_lists having the
// order of the tabs.
CStackupListView* CStackupEditorWindow::CurrentList() const
{
    const std::vector<int> tabs = m_model.Tabs();
    const int index = m_tabs ? m_tabs->currentIndex() : -1;
    return index >= 0 && index < static_cast<int>(m_lists.size()) ? m_lists[static_cast<std::size_t>(index)] : nullptr;
}

// The list model of the page the model regards as current. It matches CurrentList because each tab
// change is reported through SelectTab.
CBaseListCtrl* CStackupEditorWindow::CurrentModel() const
{
    CStackupEditorBasePropPage* page = m_model.GetCurrentPage();
    return page ? page->List() : nullptr;
}

// The stackup list's callback points to a view that is deleted with this window, while the model
// lives on. Clearing it here comes before the child widgets are destroyed.
CStackupEditorWindow::~CStackupEditorWindow()
{
    if (m_model.StackupPage())
        m_model.StackupPage()->ListCtrl().cellScreenRect = nullptr;
}

// Handles Escape here rather than in QDialog so that reject can tell it from the Cancel button.
// The flag is reset after the call, since the model may refuse to close and a later Cancel must
// not count as Escape.
void CStackupEditorWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_escape = true;
        reject();
        m_escape = false;
        return;
    }
    QDialog::keyPressEvent(event);
}

// Collects everything still held only by the widgets, then lets the model decide whether the
// window may close.
void CStackupEditorWindow::accept()
{
    CStackupListView* current = CurrentList();
    if (current && CurrentModel()) {
        // Text in a cell editor that is still open is handed over first, so that OnOK sees what
        // was typed. The visibility check skips a hidden edit with an old text, as the widget is
        // reused.
        if (QLineEdit* edit = current->EditBox(); edit && edit->isVisible())
            CurrentModel()->SetEditBoxText(edit->text().toStdString());
    }
    // The column layout is taken from all tabs, not just the visible one, and before the Refresh
    // calls below would reset it.
    for (CStackupListView* list : m_lists)
        list->TakeColumns();
    const QRect frame = frameGeometry();
    // When OnOK returns false the dialog stays open, and the lists are redrawn to show the state
    // the model has left them in.
    const bool closes = m_model.OnOK(frame.left(), frame.top(), width(), height());
    for (CStackupListView* list : m_lists) {
        if (list->EditBox())
            list->EditBox()->hide();
        list->Refresh();
    }
    if (closes)
        QDialog::accept();
}

// Asks the model whether to close and tells it if Escape was the cause. On false the window stays
// open, but the cell editors are hidden and the lists redrawn either way.
void CStackupEditorWindow::reject()
{
    const bool closes = m_model.OnCancel(m_escape);
    for (CStackupListView* list : m_lists) {
        if (list->EditBox())
            list->EditBox()->hide();
        if (list->ChoiceList())
            list->ChoiceList()->hide();
        list->Refresh();
    }
    if (closes)
        QDialog::reject();
}

// Edits a value with its unit and tolerances. Each handler copies its one control into the model,
// calls the matching model method and then runs Show, so changes the model makes to other fields
// appear at once.
CSetValueWindow::CSetValueWindow(CStackupEditorSetValueDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Title()));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_value = new QLineEdit(this);
    m_unit = new QComboBox(this);
    for (const auto& [type, name] : model.Units())
        m_unit->addItem(QString::fromStdString(name), type);
    m_use = new QCheckBox(QStringLiteral("Use Tolerance"), this);
    m_percent = new QCheckBox(QStringLiteral("Percent Tolerance:"), this);
    m_percent->setLayoutDirection(Qt::RightToLeft);
    m_plus = new QLineEdit(this);
    m_minus = new QLineEdit(this);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(m_value);
    valueRow->addWidget(m_unit);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Value:"), valueRow);
    form->addRow(m_use);
    form->addRow(m_percent);
    form->addRow(QStringLiteral("Plus Tolerance:"), m_plus);
    form->addRow(QStringLiteral("Minus Tolerance:"), m_minus);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The lock covers the value and its unit only; the tolerance controls are governed separately
    // in Show.
    m_value->setEnabled(!model.ValueLocked());
    m_unit->setEnabled(!model.ValueLocked());
    connect(m_value, &QLineEdit::editingFinished, this, [this] {
        m_model.valueText = m_value->text().toStdString();
        m_model.OnValueKillFocus();
        Show();
    });
    connect(m_plus, &QLineEdit::editingFinished, this, [this] {
        m_model.plusText = m_plus->text().toStdString();
        m_model.OnPlusKillFocus();
        Show();
    });
    connect(m_minus, &QLineEdit::editingFinished, this, [this] {
        m_model.minusText = m_minus->text().toStdString();
        m_model.OnMinusKillFocus();
        Show();
    });
    // clicked is sent only for user action, unlike toggled, so the setChecked calls in Show do not
    // run this handler again.
    connect(m_use, &QCheckBox::clicked, this, [this](bool on) {
        m_model.useTolerance = on;
        m_model.OnUseTolerance();
        Show();
    });
    connect(m_percent, &QCheckBox::clicked, this, [this](bool on) {
        m_model.percentTolerance = on;
        m_model.OnPercent();
        Show();
    });
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        m_model.OnUnitChange(m_unit->itemData(index).toInt());
        Show();
    });
    Show();
}

// Writes the model's state into all the controls. setText does not emit editingFinished, so this
// does not set off the handlers that call it.
void CSetValueWindow::Show()
{
    m_value->setText(QString::fromStdString(m_model.valueText));
    m_plus->setText(QString::fromStdString(m_model.plusText));
    m_minus->setText(QString::fromStdString(m_model.minusText));
    m_use->setChecked(m_model.useTolerance);
    m_percent->setChecked(m_model.percentTolerance);
    // m_use is left out on purpose of this loop's effect: if it were disabled with the others, the
    // tolerance could not be switched on again.
    for (QWidget* w : {static_cast<QWidget*>(m_percent), static_cast<QWidget*>(m_plus), static_cast<QWidget*>(m_minus)})
        w->setEnabled(m_model.ToleranceEnabled());
    // A unit that is not in the box gives -1, and the box then keeps its present choice.
    const int index = m_unit->findData(m_model.SelectedUnit());
    if (index >= 0)
        m_unit->setCurrentIndex(index);
}

void CSetValueWindow::accept()
{
    // The three texts are read again here, so OnOK gets what stands in the edits even if no
    // editingFinished came before. The check boxes and the unit are already in the model through
    // their handlers.
    m_model.valueText = m_value->text().toStdString();
    m_model.plusText = m_plus->text().toStdString();
    m_model.minusText = m_minus->text().toStdString();
    m_model.OnOK();
    QDialog::accept();
}

// A table whose row r stands for Rows()[r] of the model. Each handler that can reorder or change
// the rows must therefore take the checks and the selection first and call Fill afterwards.
CImpedanceAssignmentWindow::CImpedanceAssignmentWindow(CImpedanceAssignment& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Caption()));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_table = new QTableWidget(static_cast<int>(model.Rows().size()), CImpedanceAssignment::kColumns, this);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    QStringList titles;
    for (int c = 0; c < CImpedanceAssignment::kColumns; ++c) {
        titles << QString::fromLatin1(CImpedanceAssignment::Column(c).title);
        m_table->setColumnWidth(c, CImpedanceAssignment::SavedColumnWidth(c, 140));
    }
    m_table->setHorizontalHeaderLabels(titles);
    // The stored sort is loaded and applied before the first Fill, so that the table starts in the
    // same order as the model's rows.
    m_model.LoadSort();
    m_model.Sort();
    Fill();
    m_table->horizontalHeader()->setSectionsClickable(true);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Marks and selection are stored in the rows themselves, so they travel with their rows
        // when the header click reorders them.
        TakeChecks();
        TakeSelection();
        m_model.HeaderClick(column);
        Fill();
    });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) { ClickCell(row, column); });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        TakeChecks();
        TakeSelection();
        const QModelIndex index = m_table->indexAt(at);
        const QPoint global = m_table->viewport()->mapToGlobal(at);
        // A click below the rows gives row -1 while the column still comes from the x position.
        m_model.OnCellRightClick(index.isValid() ? index.row() : -1, m_table->columnAt(at.x()), global.x(), global.y());
        Fill();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(600, 300);
    int left = 0, top = 0, width = 0, height = 0;
    if (CImpedanceAssignment::SavedPlacement(left, top, width, height)) {
        move(left, top);
        resize(width, height);
    }
}

// Rebuilds the cells, check marks and selection from the model's rows, and scrolls to the first
// selected one. Clicks are ignored while m_filling is set.
void CImpedanceAssignmentWindow::Fill()
{
    m_filling = true;
    const int rows = static_cast<int>(m_model.Rows().size());
    m_table->setRowCount(rows);
    // Setting new items does not drop the old selection, so it is cleared here; otherwise rows the
    // model holds as unselected could stay marked.
    m_table->clearSelection();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < CImpedanceAssignment::kColumns; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(m_model.CellText(r, c)));
            item->setToolTip(QString::fromStdString(m_model.TipText(r)));
            if (CImpedanceAssignment::Column(c).rightAligned)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 0) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(m_model.Rows()[static_cast<std::size_t>(r)].assigned ? Qt::Checked : Qt::Unchecked);
            }
            m_table->setItem(r, c, item);
        }
    }
    // The record ClickCell compares against is rebuilt with one entry per row, so its length
    // always matches the rows last shown.
    m_selectedBefore.assign(static_cast<std::size_t>(rows), false);
    int first = -1;
    for (int r = 0; r < rows; ++r)
        if (m_model.Rows()[static_cast<std::size_t>(r)].selected) {
            for (int c = 0; c < CImpedanceAssignment::kColumns; ++c)
                m_table->item(r, c)->setSelected(true);
            m_selectedBefore[static_cast<std::size_t>(r)] = true;
            if (first < 0)
                first = r;
        }
    if (first >= 0)
        m_table->scrollToItem(m_table->item(first, 0));
    m_filling = false;
}

// Reads the boxes of the first column into the rows. The loop stops at the shorter of the model
// and the table, and a missing item leaves its row as it was.
void CImpedanceAssignmentWindow::TakeChecks()
{
    for (int r = 0; r < static_cast<int>(m_model.Rows().size()) && r < m_table->rowCount(); ++r)
        if (QTableWidgetItem* item = m_table->item(r, 0))
            m_model.Rows()[static_cast<std::size_t>(r)].assigned = item->checkState() == Qt::Checked;
}

// Stores which rows are fully selected, so that the next Fill can select them again.
void CImpedanceAssignmentWindow::TakeSelection()
{
    for (int r = 0; r < static_cast<int>(m_model.Rows().size()) && r < m_table->rowCount(); ++r)
        m_model.Rows()[static_cast<std::size_t>(r)].selected = m_table->selectionModel()->isRowSelected(r, QModelIndex());
}

// Separates the click that selects a row from a click on a row already selected. With row 4
// unselected, a first click on its column 1 only selects it; a second click there calls
// OnCellClick.
void CImpedanceAssignmentWindow::ClickCell(int row, int column)
{
    if (m_filling)
        return;
    TakeChecks();
    // The state before the click has to come from this record, since the table has already applied
    // the new selection when the signal arrives.
    const bool wasSelected = row >= 0 && row < static_cast<int>(m_selectedBefore.size()) &&
        m_selectedBefore[static_cast<std::size_t>(row)];
    TakeSelection();
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    // A Ctrl click is left to change the selection and never opens the cell's action.
    if (wasSelected && !ctrl) {
        const QRect cell = m_table->visualRect(m_table->model()->index(row, column));
        const QPoint at = m_table->viewport()->mapToGlobal(cell.topLeft());
        if (column == 1 || column == 2) {
            m_model.OnCellClick(row, column, at.x(), at.y());
            Fill();
            // Returns without the update below because Fill has just rebuilt m_selectedBefore.
            return;
        }
    }
    // Remembers the selection for the next click. The rows must be the same ones Fill last showed,
    // as the index runs over the record and is used on the model.
    for (std::size_t r = 0; r < m_selectedBefore.size(); ++r)
        m_selectedBefore[r] = m_model.Rows()[r].selected;
}

void CImpedanceAssignmentWindow::accept()
{
    // The widths are gathered by column index, the same index the constructor uses for
    // SavedColumnWidth.
    std::vector<int> widths;
    for (int c = 0; c < CImpedanceAssignment::kColumns; ++c)
        widths.push_back(m_table->columnWidth(c));
    TakeChecks();
    const QRect frame = frameGeometry();
    m_model.Ok(frame.left(), frame.top(), width(), height(), widths);
    QDialog::accept();
}

// Edits the text of a note and, outside the list look, its type. The model is written only in
// accept.
CNoteWindow::CNoteWindow(CStackupEditorNoteDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Caption()));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_type = new QComboBox(this);
    for (const std::string& t : model.TypeEntries())
        m_type->addItem(QString::fromStdString(t));
    m_type->setCurrentIndex(model.typeSelection);
    m_type->setEnabled(model.TypeEnabled());
    m_text = new QPlainTextEdit(QString::fromStdString(model.text), this);
    if (!model.ListLook()) {
        layout->addWidget(new QLabel(QStringLiteral("Type:"), this));
        layout->addWidget(m_type);
        layout->addWidget(new QLabel(QString::fromStdString(model.NoteLabel()), this));
    } else {
        // In the list look the type box is hidden and left out of the layout, but it still exists
        // because accept reads its index.
        m_type->hide();
    }
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 260);
}

void CNoteWindow::accept()
{
    // Both controls are copied before OnOK so that the model works with the final text and type.
    m_model.text = m_text->toPlainText().toStdString();
    m_model.typeSelection = m_type->currentIndex();
    m_model.OnOK();
    QDialog::accept();
}

CNotesManagerWindow::CNotesManagerWindow(CStackupEditorNotesManagerDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Caption()));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Has to come before the list view is made, since the view's constructor already reads columns
    // and rows from the model.
    m_model.OnInitDialog(560);
    m_list = new CStackupListView(model.ListCtrl(), this);
    // These two callbacks tie the check boxes to the flag of each note. A row without a note is
    // shown unchecked, and a change to it is dropped.
    m_list->rowChecked = [this](int row) {
        const CSUENote* n = m_model.ListCtrl().NoteOf(row);
        return n && n->flag;
    };
    m_list->setRowChecked = [this](int row, bool checked) {
        if (CSUENote* n = m_model.ListCtrl().NoteOf(row))
            n->flag = checked;
    };
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    connect(choose, &QPushButton::clicked, this, [this] {
        m_model.ChooseFile();
        Refresh();
    });
    pathRow->addWidget(m_path);
    pathRow->addWidget(choose);
    // The include boxes are read into the notes before anything makes the rows anew.
    auto keepChecks = [this] {
        const std::vector<bool> checks = Checks();
        for (int r = 0; r < static_cast<int>(checks.size()); ++r)
            if (CSUENote* n = m_model.ListCtrl().NoteOf(r))
                n->flag = checks[static_cast<std::size_t>(r)];
        // The selection is taken as well, because deleting and moving act on the selected notes.
        // The lambda captures only this, so the copies in the handlers stay valid after the
        // constructor.
        m_list->SyncSelection();
    };
    auto* row = new QHBoxLayout;
    if (model.AddMenuButton()) {
        auto* add = new QToolButton(this);
        add->setText(QStringLiteral("Add Note"));
        add->setArrowType(Qt::DownArrow);
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(add, &QToolButton::clicked, this, [this, add, keepChecks] {
            keepChecks();
            const QPoint at = add->mapToGlobal(add->rect().bottomLeft());
            m_model.AddNoteMenu(at.x(), at.y());
            Refresh();
        });
        row->addWidget(add);
    } else {
        auto* add = new QPushButton(QStringLiteral("Add Note..."), this);
        connect(add, &QPushButton::clicked, this, [this, keepChecks] {
            keepChecks();
            m_model.AddManagedNote(3);
            Refresh();
        });
        row->addWidget(add);
    }
    auto* del = new QPushButton(QStringLiteral("Delete Note"), this);
    connect(del, &QPushButton::clicked, this, [this, keepChecks] {
        keepChecks();
        m_model.DeleteNotes();
        Refresh();
    });
    row->addWidget(del);
    row->addStretch();
    m_save = new QPushButton(QStringLiteral("Save"), this);
    connect(m_save, &QPushButton::clicked, this, [this, keepChecks] {
        keepChecks();
        m_model.Save();
        Refresh();
    });
    row->addWidget(m_save);
    row->addWidget(new QLabel(QStringLiteral("Move Note:"), this));
    // Makes the up and the down button in one loop; upwards is captured by value, so each button
    // keeps its own direction.
    for (bool upwards : {true, false}) {
        auto* move = new QToolButton(this);
        move->setArrowType(upwards ? Qt::UpArrow : Qt::DownArrow);
        connect(move, &QToolButton::clicked, this, [this, upwards, keepChecks] {
            keepChecks();
            upwards ? m_model.MoveNotesUp() : m_model.MoveNotesDown();
            m_list->Refresh();
        });
        row->addWidget(move);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addWidget(m_list);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(600, 360);
    setMinimumSize(size());
    int left = 0, top = 0, width = 0, height = 0;
    if (CStackupEditorNotesManagerDlg::SavedPlacement(left, top, width, height)) {
        move(left, top);
        resize(width, height);
    }
    // Needed even though the list has filled itself, as the check box callbacks were set only
    // after that.
    Refresh();
}

// Brings the path, the Save button and the list up to date with the model. All three widgets must
// exist, so the constructor calls it last.
void CNotesManagerWindow::Refresh()
{
    m_path->setText(QString::fromStdString(m_model.Path()));
    m_save->setEnabled(m_model.SaveEnabled());
    m_list->Refresh();
}

// The state of each box in row order; entry r belongs to the note that NoteOf(r) returns, as long
// as the rows have not been rebuilt in between.
std::vector<bool> CNotesManagerWindow::Checks() const
{
    std::vector<bool> checks;
    for (int r = 0; r < m_list->rowCount(); ++r)
        checks.push_back(m_list->RowChecked(r));
    return checks;
}

// Takes the open cell edit and the columns into the model, then passes the check marks to OnOK
// together with the placement.
void CNotesManagerWindow::accept()
{
    if (QLineEdit* edit = m_list->EditBox(); edit && edit->isVisible())
        m_model.ListCtrl().SetEditBoxText(edit->text().toStdString());
    m_list->TakeColumns();
    const QRect frame = frameGeometry();
    // Checks reads the boxes before OnOK runs, and so before the Refresh below replaces them. If
    // OnOK returns false, the window stays open with the redrawn list.
    const bool closes = m_model.OnOK(Checks(), frame.left(), frame.top(), width(), height());
    if (m_list->EditBox())
        m_list->EditBox()->hide();
    m_list->Refresh();
    if (closes)
        QDialog::accept();
}
