/*
 * Shows the wizard's four pages in one dialog and passes each click to the sheet and its pages,
 * which hold the wizard's state. After such a call the controls are refilled from the sheet:
 * ShowPage sets the page and buttons, then FillFiles, FillMapControls or FillOrder lists the rows
 * of that page. Items stand for rows, tree places or records by index, so they have to be rebuilt
 * when the sheet's lists change. Page 3's tree and list are drag controls that ask the page
 * whether it would take a drop. The m_filling flag keeps signals raised by refilling from being
 * taken for clicks.
 */
#include "io/import/wizard/ui/ImportWizardView.h"

#include <QApplication>

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appsvc/HelpLinks.h"
#include "io/import/batch/ImportSniffing.h"
#include "navigator/ui/DragSupport.h"
#include "io/import/wizard/ImportWizard.h"

namespace {

QString WizardText(const std::string& s) { return QString::fromStdString(s); }

QLabel* PageLabel(int n, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Page %1 of 4").arg(n), parent);
    label->setAlignment(Qt::AlignRight);
    return label;
}

// The first two roles sit on page 3's tree items and give their place in the page's tree, with
// child -1 for a list itself. The third sits on the file list's items and holds the type text that
// the delegate draws.
constexpr int kRootRole = Qt::UserRole;
constexpr int kChildRole = Qt::UserRole + 1;
constexpr int kTypeRole = Qt::UserRole + 2;

// Page 3's file list in two columns: the name, and the file type where the header's second
// section stands.
class CWizardTwoColumnDelegate final : public QStyledItemDelegate {
public:
    CWizardTwoColumnDelegate(QHeaderView& header, QObject* parent) : QStyledItemDelegate(parent), m_header(header) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem name(option);
        // Section 1 starts where the name ends. With the header's second section at 210 and the
        // row starting at 0, the name gets 210 pixels and the type text begins at 214. When
        // section 1 stands first its position is 0, and the name takes the width of section 0
        // instead.
        const int split = m_header.sectionViewportPosition(1);
        const int nameWidth = split > 0 ? split - option.rect.left() : m_header.sectionSize(0);
        name.rect.setWidth(std::max(0, nameWidth));
        QStyledItemDelegate::paint(painter, name, index);
        QRect typeRect = option.rect;
        typeRect.setLeft(option.rect.left() + std::max(0, nameWidth) + 4);
        // The pen is changed for selected rows only; save and restore keep that colour from
        // reaching whatever is painted next.
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->setPen(option.palette.color(QPalette::HighlightedText));
        painter->drawText(typeRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(kTypeRole).toString());
        painter->restore();
    }

private:
    QHeaderView& m_header;
};

}  // namespace

// ---- Page 3's controls ---------------------------------------------------------------------------

CWizardMapTree::CWizardMapTree(CImportWizardView& view) : m_view(view)
{
    dropWithin = true;
    setHeaderLabel(QString::fromLatin1(CImportWizardPage3::kTreeHeader));
}

void CWizardMapTree::DropOnItself()
{
    // Both ends are turned into indices before the page is asked, and nothing moves when either
    // item is null. The page applies its own rules and returns false on refusal, in which case the
    // controls already show the right state.
    int fromRoot = -1, fromChild = -1, root = -1, child = -1;
    if (!m_view.PlaceOf(DropSource(), fromRoot, fromChild) || !m_view.PlaceOf(HighlightedTreeItem(), root, child))
        return;
    if (m_view.Sheet().page3.MoveFileInTree(fromRoot, fromChild, root, child))
        m_view.RebuildMapLater();
}

void CWizardMapTree::DropOnList(QListWidget& target)
{
    // The wizard has other list controls, such as the load order; only page 3's file list may take
    // a file back.
    if (&target != &m_view.Unassigned())
        return;
    int root = -1, child = -1;
    if (!m_view.PlaceOf(DropSource(), root, child))
        return;
    // A highlighted row of -1 means no row is under the cursor, and the page then adds the file at
    // the end.
    if (m_view.Sheet().page3.ReturnFileToList(root, child, HighlightedListRow()))
        m_view.RebuildMapLater();
}

void CWizardMapTree::DropOnTree(QTreeWidget&) {}

bool CWizardMapTree::DropAllowed() const
{
    if (!IsDragging())
        return false;
    // Onto the file list a file always goes back.
    if (HighlightedListRow() >= 0 || DragSupport::ControlAt(QCursor::pos()) == &m_view.Unassigned())
        return true;
    // The target may be a list or one of its files; either way only its root index counts here,
    // because acceptance depends on the list the file would go under.
    int fromRoot = -1, fromChild = -1, root = -1, child = -1;
    if (!m_view.PlaceOf(DraggedItem(), fromRoot, fromChild) || !m_view.PlaceOf(HighlightedTreeItem(), root, child))
        return false;
    const CImportWizardPage3& page = m_view.Sheet().page3;
    if (fromRoot < 0 || fromRoot >= static_cast<int>(page.tree.size()))
        return false;
    const std::vector<int>& files = page.tree[static_cast<std::size_t>(fromRoot)].files;
    // A dragged list root carries child -1 and is refused here, so only files can be moved. The
    // range checks also protect the lookup if an item's indices no longer match the page's tree.
    return fromChild >= 0 && fromChild < static_cast<int>(files.size()) &&
        page.RootAccepts(root, files[static_cast<std::size_t>(fromChild)]);
}

void CWizardMapTree::FollowCursor()
{
    const bool refused = IsDragging() && !DropAllowed();
    // Override cursors form a stack in Qt, so each push needs exactly one pop. m_refused records
    // whether this control has pushed one, and acting only when the answer changes keeps the two
    // in balance however many mouse moves arrive.
    if (refused == m_refused)
        return;
    m_refused = refused;
    if (refused)
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CWizardMapTree::mouseMoveEvent(QMouseEvent* event)
{
    // The base class goes first so that the drag state and the highlighted target are current when
    // the cursor is chosen.
    CDragDropTreeCtrl::mouseMoveEvent(event);
    FollowCursor();
}

void CWizardMapTree::mouseReleaseEvent(QMouseEvent* event)
{
    // Once the base class has handled the release and IsDragging is false, FollowCursor takes back
    // a forbidden cursor that is still set. Without this call it would stay on for the whole
    // application.
    CDragDropTreeCtrl::mouseReleaseEvent(event);
    FollowCursor();
}

CWizardMapList::CWizardMapList(CImportWizardView& view) : m_view(view) {}

void CWizardMapList::DropOnTree(QTreeWidget& target)
{
    if (&target != &m_view.ListTree())
        return;
    int root = -1, child = -1;
    if (!m_view.PlaceOf(HighlightedTreeItem(), root, child))
        return;
    // The dragged row is used as an index into the page's unassigned list, which FillMapControls
    // shows in the same order.
    if (m_view.Sheet().page3.DropFileOnTree(DraggedRow(), root, child))
        m_view.RebuildMapLater();
}

void CWizardMapList::DropOnList(QListWidget&) {}

bool CWizardMapList::DropAllowed() const
{
    int root = -1, child = -1;
    const CImportWizardPage3& page = m_view.Sheet().page3;
    const int row = DraggedRow();
    // The row is checked against the page's list before it is used as an index, and a place
    // without a tree item under the cursor counts as refused.
    if (!IsDragging() || row < 0 || row >= static_cast<int>(page.unassigned.size()) ||
        !m_view.PlaceOf(HighlightedTreeItem(), root, child))
        return false;
    return page.RootAccepts(root, page.unassigned[static_cast<std::size_t>(row)]);
}

void CWizardMapList::FollowCursor()
{
    const bool refused = IsDragging() && !DropAllowed();
    if (refused == m_refused)
        return;
    m_refused = refused;
    if (refused)
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CWizardMapList::mouseMoveEvent(QMouseEvent* event)
{
    CDragDropListCtrl::mouseMoveEvent(event);
    FollowCursor();
}

void CWizardMapList::mouseReleaseEvent(QMouseEvent* event)
{
    CDragDropListCtrl::mouseReleaseEvent(event);
    FollowCursor();
}

// ---- The window ----------------------------------------------------------------------------------

CImportWizardView::CImportWizardView(CImportWizardSheet& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet)
{
    setWindowTitle(QString::fromLatin1(CImportWizardSheet::kTitle));
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages, 1);

    // Page 1
    auto* p1 = new QWidget;
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(PageLabel(1, p1));
    l1->addWidget(new QLabel(QStringLiteral("My data is in"), p1));
    auto* folderRow = new QHBoxLayout;
    m_folder = new QComboBox(p1);
    m_folder->setEditable(true);
    for (const std::string& f : sheet.page1.recent)
        m_folder->addItem(WizardText(f));
    // Set after the items are added, because the first item added to an empty combo box becomes
    // current and puts its own text in the edit field.
    m_folder->setEditText(WizardText(sheet.page1.folder));
    auto* browse = new QPushButton(QStringLiteral("..."), p1);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    l1->addLayout(folderRow);
    auto* ignored = new QPushButton(QStringLiteral("Configure file types to ignore..."), p1);
    m_converters = new QPushButton(QStringLiteral("Configure aperture list converters..."), p1);
    l1->addWidget(ignored);
    l1->addWidget(m_converters);
    l1->addStretch(1);
    m_pages->addWidget(p1);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The typed text is handed over first so that the browser starts at what the user sees,
        // and the result is shown afterwards whether or not it changed.
        m_sheet.page1.folder = m_folder->currentText().toStdString();
        m_sheet.page1.Browse();
        m_folder->setEditText(WizardText(m_sheet.page1.folder));
    });
    connect(ignored, &QPushButton::clicked, this, [this] { m_sheet.page1.ConfigureIgnoredTypes(); });
    connect(m_converters, &QPushButton::clicked, this, [this] { m_sheet.page1.ConfigureConverters(); });

    // Page 2
    auto* p2 = new QWidget;
    auto* l2 = new QVBoxLayout(p2);
    auto* top2 = new QHBoxLayout;
    m_folderText = new QLabel(p2);
    top2->addWidget(m_folderText, 1);
    top2->addWidget(PageLabel(2, p2));
    l2->addLayout(top2);
    m_files = new QTreeWidget(p2);
    m_files->setRootIsDecorated(false);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList titles;
    for (const char* t : CImportWizardPage2::ColumnTitles())
        titles << QString::fromLatin1(t);
    m_files->setHeaderLabels(titles);
    m_files->header()->setSectionsClickable(true);
    m_files->header()->setSectionsMovable(true);
    m_files->header()->setStretchLastSection(false);
    const int avg = m_files->fontMetrics().averageCharWidth();
    for (int c = 0; c < CImportWizardPage2::kColumnCount; ++c)
        m_files->setColumnWidth(c, CImportWizardPage2::ColumnCharacters()[static_cast<std::size_t>(c)] * avg);
    if (sheet.page2Columns.size() == CImportWizardPage2::kColumnCount) {
        for (int c = 0; c < CImportWizardPage2::kColumnCount; ++c)
            m_files->setColumnWidth(c, sheet.page2Columns[static_cast<std::size_t>(c)].width);
        // The saved order: each column moved to its place, the first places first.
        for (int place = 0; place < CImportWizardPage2::kColumnCount; ++place)
            for (int c = 0; c < CImportWizardPage2::kColumnCount; ++c)
                if (sheet.page2Columns[static_cast<std::size_t>(c)].order == place)
                    m_files->header()->moveSection(m_files->header()->visualIndex(c), place);
    }
    l2->addWidget(m_files, 1);
    auto* bottom2 = new QHBoxLayout;
    m_selectAll = new QPushButton(p2);
    m_unknown = new QCheckBox(QStringLiteral("Show unknown file types"), p2);
    bottom2->addWidget(m_selectAll);
    bottom2->addStretch(1);
    bottom2->addWidget(m_unknown);
    l2->addLayout(bottom2);
    m_pages->addWidget(p2);
    connect(m_files->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_sheet.page2.SortByColumn(column);
        FillFiles();
    });
    connect(m_unknown, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        // The ticks are put into the records before the list is built again with or without the
        // unknown types, because the rows that hold them are about to be replaced.
        m_sheet.page2.StoreCheckStates();
        m_sheet.page2.showUnknown = on;
        m_sheet.page2.FillFileList();
        FillFiles();
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        m_sheet.page2.SelectAllImportable();
        FillFiles();
        ShowPage();
    });
    connect(m_files, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Qt raises itemChanged for text, alignment and check changes alike. Outside a refill, a
        // change in column 0 is taken as a click on the check box.
        if (m_filling || column != 0)
            return;
        ClickCheck(m_files->indexOfTopLevelItem(item));
    });
    connect(m_files, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        FileClicked(item, column);
    });
    connect(m_files, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            m_sheet.page2.ViewFile(m_files->indexOfTopLevelItem(item));
    });
    connect(m_files, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { FilesMenu(at); });

    // Page 3
    auto* p3 = new QWidget;
    auto* l3 = new QVBoxLayout(p3);
    l3->addWidget(PageLabel(3, p3));
    auto* mapRow = new QHBoxLayout;
    // The tree and the list have no parent yet; they become children of the page when their row is
    // added to its layout below, and are deleted with it.
    m_tree = new CWizardMapTree(*this);
    m_list = new CWizardMapList(*this);
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(0);
    // A list widget has no header of its own, so a separate header view stands above it. Its model
    // has two columns and no rows and supplies just the titles.
    auto* headerModel = new QStandardItemModel(0, 2, this);
    headerModel->setHorizontalHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Type")});
    m_listHeader = new QHeaderView(Qt::Horizontal, p3);
    m_listHeader->setModel(headerModel);
    m_listHeader->setSectionsMovable(true);
    m_listHeader->setStretchLastSection(true);
    m_list->setItemDelegate(new CWizardTwoColumnDelegate(*m_listHeader, m_list));
    // The list knows nothing of this header, so it has to be repainted by hand when a section is
    // resized and the delegate's split moves.
    connect(m_listHeader, &QHeaderView::sectionResized, m_list->viewport(), [this] { m_list->viewport()->update(); });
    listColumn->addWidget(m_listHeader);
    listColumn->addWidget(m_list, 1);
    mapRow->addWidget(m_tree, 1);
    mapRow->addLayout(listColumn, 1);
    l3->addLayout(mapRow, 1);
    m_pages->addWidget(p3);

    // Page 4
    auto* p4 = new QWidget;
    auto* l4 = new QVBoxLayout(p4);
    l4->addWidget(PageLabel(4, p4));
    auto* sortButton = new QPushButton(QStringLiteral("Import Files"), p4);
    l4->addWidget(sortButton);
    m_order = new QListWidget(p4);
    m_order->setDragDropMode(QAbstractItemView::InternalMove);
    m_order->setDefaultDropAction(Qt::MoveAction);
    l4->addWidget(m_order, 1);
    m_suppress = new QCheckBox(QString::fromLatin1(CImportWizardPage4::kSuppressText), p4);
    l4->addWidget(m_suppress);
    m_pages->addWidget(p4);
    connect(sortButton, &QPushButton::clicked, this, [this] {
        // The order on screen is taken over first, so the page sorts the entries as they now stand
        // and the refill shows its result.
        TakeOrder();
        m_sheet.page4.SortNames();
        FillOrder();
    });
    connect(m_order->model(), &QAbstractItemModel::rowsMoved, this, [this] { TakeOrder(); });

    // Buttons
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    m_back = new QPushButton(QStringLiteral("< &Back"), this);
    m_next = new QPushButton(QStringLiteral("&Next >"), this);
    m_finish = new QPushButton(QStringLiteral("Finish"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    for (QPushButton* b : {m_back, m_next, m_finish, cancel, help})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { OpenManual(); });

    resize(640, 420);
    if (sheet.restorePosition) {
        const auto& r = *sheet.restorePosition;
        setGeometry(r[0], r[1], r[2], r[3]);
    }
    // The minimum comes after the restored rectangle and enlarges one that is too small: a saved
    // size of 300 by 200 opens at 520 by 360.
    setMinimumSize(520, 360);
    ShowPage();
}

int CImportWizardView::Page() const { return m_sheet.page; }

void CImportWizardView::ShowPage()
{
    m_pages->setCurrentIndex(m_sheet.page);
    m_back->setEnabled((m_sheet.buttons & kWizardBack) != 0);
    m_next->setEnabled((m_sheet.buttons & kWizardNext) != 0);
    m_finish->setEnabled((m_sheet.buttons & kWizardFinish) != 0);
    // Next and Finish share one place in the button row: the Finish bit decides which of them is
    // visible, and the enabled state is set apart from that.
    m_next->setVisible((m_sheet.buttons & kWizardFinish) == 0);
    m_finish->setVisible((m_sheet.buttons & kWizardFinish) != 0);
    switch (m_sheet.page) {
    case 1:
        m_folderText->setText(WizardText(m_sheet.folder));
        // setChecked raises toggled when the value changes, and without the flag that handler
        // would store the ticks and list the files again in the middle of showing the page.
        m_filling = true;
        m_unknown->setChecked(m_sheet.page2.showUnknown);
        m_filling = false;
        m_selectAll->setText(WizardText(m_sheet.page2.buttonText));
        FillFiles();
        break;
    case 2:
        // "File Name" takes 70 % of the list, "Type" the rest, unless saved widths say otherwise.
        if (m_sheet.page3Columns.size() == 2) {
            for (int c = 0; c < 2; ++c)
                m_listHeader->resizeSection(c, m_sheet.page3Columns[static_cast<std::size_t>(c)].width);
            // This runs on each visit to page 3. The check on the visual index moves the name
            // column only while it is still first; a second move would swap the two back.
            if (m_sheet.page3Columns[0].order == 1 && m_listHeader->visualIndex(0) == 0)
                m_listHeader->moveSection(0, 1);
        } else {
            // Multiplying before dividing keeps the integer result: a list 400 pixels wide gives
            // 280 to the name, and the stretched last section takes the rest.
            m_listHeader->resizeSection(0, m_list->viewport()->width() * 7 / 10);
        }
        FillMapControls();
        break;
    case 3:
        m_filling = true;
        m_suppress->setChecked(m_sheet.page4.suppressWarnings);
        m_filling = false;
        FillOrder();
        break;
    default:
        break;
    }
}

void CImportWizardView::FillFiles()
{
    m_filling = true;
    m_files->clear();
    // Items are added in the order of the page's rows and the tree does no sorting of its own, so
    // an item's top-level index is also its row number. The click handlers depend on this.
    for (const CImportWizardPage2::Row& row : m_sheet.page2.rows) {
        auto* item = new QTreeWidgetItem(m_files);
        for (int c = 0; c < CImportWizardPage2::kColumnCount; ++c)
            item->setText(c, WizardText(row.cells[static_cast<std::size_t>(c)]));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(4, Qt::AlignCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_selectAll->setText(WizardText(m_sheet.page2.buttonText));
    m_filling = false;
}

std::vector<int> CImportWizardView::SelectedFileRows() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_files->selectedItems())
        rows.push_back(m_files->indexOfTopLevelItem(item));
    return rows;
}

void CImportWizardView::ClickCheck(int row)
{
    // The selection is read before FillFiles clears it. The page may change several rows for one
    // click, so the whole list is filled again, and ShowPage then brings the buttons up to date.
    m_sheet.page2.ClickCheck(row, SelectedFileRows());
    FillFiles();
    ShowPage();
}

void CImportWizardView::FileClicked(QTreeWidgetItem* item, int column)
{
    const int row = m_files->indexOfTopLevelItem(item);
    if (column == 1)
        m_sheet.page2.ShowFileTypeMenu(row, SelectedFileRows(), CPoint(QCursor::pos().x(), QCursor::pos().y()));
    else if (column == 2)
        m_sheet.page2.EditDataFormat(row, SelectedFileRows());
    else
        return;
    FillFiles();
}

void CImportWizardView::FilesMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_files->itemAt(at);
    QMenu menu(this);
    QAction* view = menu.addAction(QStringLiteral("View File..."));
    view->setEnabled(item != nullptr);
    QAction* all = menu.addAction(QStringLiteral("Select All"));
    QAction* none = menu.addAction(QStringLiteral("Unselect All"));
    // A menu closed without a choice gives null, which matches none of the actions, so nothing
    // happens.
    QAction* chosen = menu.exec(m_files->viewport()->mapToGlobal(at));
    if (chosen == view && item)
        m_sheet.page2.ViewFile(m_files->indexOfTopLevelItem(item));
    else if (chosen == all || chosen == none) {
        m_sheet.page2.SelectAllFromMenu(chosen == all);
        FillFiles();
        ShowPage();
    }
}

bool CImportWizardView::PlaceOf(QTreeWidgetItem* item, int& root, int& child) const
{
    // For a null item root and child keep the values they had, so callers have to test the result
    // before using them.
    if (!item)
        return false;
    root = item->data(0, kRootRole).toInt();
    child = item->data(0, kChildRole).toInt();
    return true;
}

void CImportWizardView::FillMapControls()
{
    // The drag controls hand out pointers to their items, so they are told to let go before clear
    // deletes those items.
    m_tree->ForgetItems();
    m_list->ForgetItems();
    m_tree->clear();
    m_list->clear();
    if (!m_sheet.map)
        return;
    const std::vector<ImportFileRecord>& records = m_sheet.map->records;
    const QIcon listIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const CImportWizardPage3& page = m_sheet.page3;
    for (std::size_t r = 0; r < page.tree.size(); ++r) {
        const CImportWizardPage3::ListNode& node = page.tree[r];
        auto* root = new QTreeWidgetItem(m_tree, {WizardText(records[static_cast<std::size_t>(node.record)].name)});
        root->setIcon(0, listIcon);
        root->setData(0, kRootRole, static_cast<int>(r));
        root->setData(0, kChildRole, -1);
        for (std::size_t c = 0; c < node.files.size(); ++c) {
            auto* item = new QTreeWidgetItem(root, {WizardText(records[static_cast<std::size_t>(node.files[c])].name)});
            item->setIcon(0, fileIcon);
            // The stored pair is a position in page.tree, not a record number: the third file of
            // the second list carries 1 and 2. It holds only until the page changes its tree,
            // which is why each accepted drop asks for a rebuild.
            item->setData(0, kRootRole, static_cast<int>(r));
            item->setData(0, kChildRole, static_cast<int>(c));
            if (static_cast<int>(r) == page.selectedRoot && static_cast<int>(c) == page.selectedChild)
                m_tree->setCurrentItem(item);
        }
    }
    m_tree->expandAll();
    for (int record : page.unassigned) {
        const ImportFileRecord& rec = records[static_cast<std::size_t>(record)];
        auto* item = new QListWidgetItem(fileIcon, WizardText(rec.name), m_list);
        item->setData(kTypeRole, QString::fromLatin1(ImportFileTypeName(rec.format.kind)));
    }
    if (page.selectedRow >= 0 && page.selectedRow < m_list->count())
        m_list->setCurrentRow(page.selectedRow);
}

void CImportWizardView::RebuildMapLater()
{
    // The drop handlers run during mouse handling, where deleting the items at once could pull
    // them away from code still using them. A zero timer waits for the event loop, and with this
    // view as its context it does not fire after the view is gone.
    QTimer::singleShot(0, this, [this] { FillMapControls(); });
}

void CImportWizardView::FillOrder()
{
    m_order->clear();
    if (!m_sheet.map)
        return;
    for (int record : m_sheet.page4.order) {
        auto* item = new QListWidgetItem(WizardText(m_sheet.map->records[static_cast<std::size_t>(record)].name), m_order);
        // The record number travels with the item when it is dragged, so TakeOrder can read the
        // new order without relying on names, which need not be unique.
        item->setData(Qt::UserRole, record);
    }
    if (m_sheet.page4.selected >= 0 && m_sheet.page4.selected < m_order->count())
        m_order->setCurrentRow(m_sheet.page4.selected);
    m_order->setFocus();
}

void CImportWizardView::TakeOrder()
{
    std::vector<int> order;
    for (int i = 0; i < m_order->count(); ++i)
        order.push_back(m_order->item(i)->data(Qt::UserRole).toInt());
    // A list that is a row short or over, as may happen while a move is under way, is ignored, and
    // the page keeps its last complete order.
    if (order.size() == m_sheet.page4.order.size())
        m_sheet.page4.order = order;
}

void CImportWizardView::TakeLayout()
{
    // geometry leaves out the window frame, and the constructor restores with setGeometry, which
    // does the same, so the window does not creep from one run to the next.
    const QRect r = geometry();
    m_sheet.position = {r.x(), r.y(), r.width(), r.height()};
    m_sheet.page2Columns.clear();
    // Columns are stored by their fixed number together with their present place, the form the
    // constructor reads back.
    for (int c = 0; c < CImportWizardPage2::kColumnCount; ++c)
        m_sheet.page2Columns.push_back({m_files->header()->visualIndex(c), m_files->columnWidth(c)});
    m_sheet.page3Columns.clear();
    for (int c = 0; c < 2; ++c)
        m_sheet.page3Columns.push_back({m_listHeader->visualIndex(c), m_listHeader->sectionSize(c)});
}

void CImportWizardView::Next()
{
    if (m_sheet.page == 0)
        m_sheet.page1.folder = m_folder->currentText().toStdString();
    // Next stays disabled while the sheet works, which on page 1 includes scanning the folder.
    // ShowPage sets it again from the sheet's buttons, also when the sheet stays on the page.
    m_next->setEnabled(false);
    const bool moved = m_sheet.Next();
    // Arriving at page index 1 means the folder was accepted, so the remembered folders are listed
    // again for a later return to page 1.
    if (moved && m_sheet.page == 1) {
        m_folder->clear();
        for (const std::string& f : m_sheet.page1.recent)
            m_folder->addItem(WizardText(f));
        m_folder->setEditText(WizardText(m_sheet.page1.folder));
    }
    ShowPage();
}

void CImportWizardView::Back()
{
    if (m_sheet.Back())
        ShowPage();
}

void CImportWizardView::Finish()
{
    // The layout has to be in the sheet before its Finish runs, because that is where it is saved.
    TakeLayout();
    if (m_sheet.page == 3) {
        TakeOrder();
        // The check box has no handler of its own, so its state reaches the page only here.
        m_sheet.page4.suppressWarnings = m_suppress->isChecked();
    }
    // When the sheet refuses, the dialog stays open for the user to correct the choice.
    if (m_sheet.Finish())
        accept();
}

bool RunImportWizardView(CImportWizardSheet& sheet, QWidget* parent)
{
    CImportWizardView view(sheet, parent);
    // The view only refers to the sheet, which must outlive it; the caller then reads the outcome
    // from the sheet after the window is gone.
    return view.exec() == QDialog::Accepted && sheet.finished;
}
