/*
 * Shows the navigator as a tab widget and draws the analysis tree as Qt rows. CNavAnalysisTree
 * holds the real state; the rows are a copy tied to it by node number, and m_shown records the
 * revision they were built from. User events go to the tree first, and the rows are rebuilt when
 * its revision has moved on, mostly through queued calls so that no row dies inside its own
 * signal. While m_building is set, the signal handlers ignore what the view does to its own rows.
 * A repeating timer runs the navigator's idle work and then syncs the views, which catches changes
 * made outside these handlers.
 */
#include "navigator/ui/NavigatorView.h"

#include "navigator/ui/CommandsTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>

namespace {
// The item data role that carries a row's AnaNode. Placeholder rows never set it, so they read
// back as 0, which counts as no node.
constexpr int kNodeRole = Qt::UserRole + 1;
// How often the view looks for changes the program made through the navigator's updates.
constexpr int kNavSyncMs = 200;

// The images the tree's indexes stand for, from the style (the program ships no bitmaps of its own
// for them yet).
QIcon AnalysisImage(const QStyle* style, int image, int stateImage)
{
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    switch (image) {
    case kAnaImageRoot:
        pixmap = QStyle::SP_DirClosedIcon;
        break;
    case kAnaImageRootOpen:
        pixmap = QStyle::SP_DirOpenIcon;
        break;
    case kAnaImageFixed:
        pixmap = QStyle::SP_DialogApplyButton;
        break;
    case kAnaImageValid:
        pixmap = stateImage == 2 ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning;
        break;
    case kAnaImageStale:
        pixmap = QStyle::SP_DialogCancelButton;
        break;
    case kAnaImageInfo:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case kAnaImageType:
        pixmap = QStyle::SP_FileDialogListView;
        break;
    case kAnaImageNonSpecific:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        // Indexes from kAnaImageLayerBase up to, but not including, kAnaImageRoot share one icon;
        // anything else unknown gets the plain file icon.
        pixmap = image >= kAnaImageLayerBase && image < kAnaImageRoot ? QStyle::SP_DriveHDIcon : QStyle::SP_FileIcon;
        break;
    }
    return style->standardIcon(pixmap);
}

// Names in the text colour, their counts and polarity in grey.
class CAnalysisLabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString label = opt.text;
        const QString name = QString::fromStdString(CNavAnalysisTree::NamePart(label.toStdString()));
        const bool selected = opt.state & QStyle::State_Selected;
        // The default painting serves selected rows, which need the highlight's text colour,
        // labels with nothing after the name, and placeholders, whose node is 0.
        if (selected || name == label || index.data(kNodeRole).toInt() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // With the text emptied, the style draws only the background, icon and focus; otherwise
        // the label would appear underneath the two coloured parts.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawText(text, flags, name);
        painter->setPen(QColor(150, 150, 150));
        // The rest starts where the name ends: if the name measures 40 pixels, the left edge moves
        // right by 40. This relies on NamePart returning the beginning of the label, since mid()
        // skips just as many characters.
        painter->drawText(text.adjusted(opt.fontMetrics.horizontalAdvance(name), 0, 0, 0), flags,
                          label.mid(name.size()));
        painter->restore();
    }
};
}  // namespace

CAnalysisTreeView::CAnalysisTreeView(CNavAnalysisTree& tree, QWidget* parent) : QTreeWidget(parent), m_tree(tree)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view doesn't take ownership of a delegate, so the parent is what deletes it.
    setItemDelegate(new CAnalysisLabelDelegate(this));
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpanded(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnCollapsed(item); });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (m_tree.OnClick(NodeOf(item)))
            AfterCommand();
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
    Rebuild();
}

AnaNode CAnalysisTreeView::NodeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kNodeRole).toInt() : 0;
}

// Walks all rows, so the cost grows with the tree. Callers check for node 0 first, because 0 would
// match a placeholder row.
QTreeWidgetItem* CAnalysisTreeView::ItemOf(AnaNode node) const
{
    QTreeWidgetItemIterator it(const_cast<CAnalysisTreeView*>(this));
    for (; *it; ++it)
        if (NodeOf(*it) == node)
            return *it;
    return nullptr;
}

// Builds the row for a node and, recursively, its loaded descendants. The row joins the widget
// before it is expanded or selected, as setExpanded has no effect on an item outside a tree. Call
// it with m_building set, since these steps emit signals.
void CAnalysisTreeView::AddItems(QTreeWidgetItem* parent, AnaNode node)
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(m_tree.TextOf(node)));
    item->setData(0, kNodeRole, node);
    item->setIcon(0, AnalysisImage(style(), m_tree.ImageOf(node), m_tree.StateImageOf(node)));
    const std::string tip = m_tree.InfoTip(node);
    if (!tip.empty())
        item->setToolTip(0, QString::fromStdString(tip));
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    if (m_tree.IsUnloaded(node)) {
        // An expander until the branch is opened.
        auto* placeholder = new QTreeWidgetItem(item);
        placeholder->setText(0, QString::fromLatin1(kPlaceholderText));
        return;
    }
    for (AnaNode c : m_tree.ChildrenOf(node))
        AddItems(item, c);
    if (m_tree.IsExpanded(node))
        item->setExpanded(true);
    if (const tagANALYSISNODE* n = m_tree.Node(node); n && n->selected)
        item->setSelected(true);
}

// Throws away every row and copies the tree again, so any QTreeWidgetItem pointer held across this
// call dangles. Expansion and selection come back from the tree's own state; only the current row
// has to be remembered here, by node, before clear().
void CAnalysisTreeView::Rebuild()
{
    m_building = true;
    // The keys go on from the row they were on.
    const AnaNode current = NodeOf(currentItem());
    clear();
    for (AnaNode r : m_tree.Roots())
        AddItems(nullptr, r);
    // NoUpdate moves the current row without touching the selection AddItems has just restored.
    if (QTreeWidgetItem* row = current ? ItemOf(current) : nullptr)
        setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    if (QTreeWidgetItem* caret = m_tree.Caret() ? ItemOf(m_tree.Caret()) : nullptr)
        scrollToItem(caret);
    m_shown = m_tree.Revision();
    m_building = false;
}

void CAnalysisTreeView::Sync()
{
    if (m_tree.Revision() != m_shown)
        Rebuild();
}

// Opening a row asks the tree to expand the node, which may load its children; the queued Sync
// then replaces the placeholder with them.
void CAnalysisTreeView::OnExpanded(QTreeWidgetItem* item)
{
    if (m_building)
        return;
    const AnaNode node = NodeOf(item);
    const bool opened = m_tree.Expand(node);
    // Rebuilt after the signal: the item the signal names stays alive meanwhile.
    QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
    if (!opened) {
        // The tree refused, so the row closes again. The flag keeps OnCollapsed from passing this
        // on as a collapse by the user.
        m_building = true;
        item->setExpanded(false);
        m_building = false;
    }
}

void CAnalysisTreeView::OnCollapsed(QTreeWidgetItem* item)
{
    if (m_building)
        return;
    m_tree.Collapse(NodeOf(item));
    // The row is already closed on screen, so the new revision is taken as shown and no rebuild
    // follows.
    m_shown = m_tree.Revision();
}

// Classifies a point by its x position within the row. With the row starting at 20, a 16 pixel
// icon and a 50 pixel label, x below 20 is the indent, 20 to 98 the label, and 99 onwards the
// space to the right.
unsigned CAnalysisTreeView::HitFlags(const QPoint& at) const
{
    QTreeWidgetItem* item = itemAt(at);
    if (!item)
        return kTreeHitNowhere;
    const QRect row = visualItemRect(item);
    const int textWidth = fontMetrics().horizontalAdvance(item->text(0));
    if (at.x() < row.left())
        return kTreeHitOnIndent;
    // The icon comes before the label.
    const int icon = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize);
    if (at.x() > row.left() + icon + textWidth + 12)
        return kTreeHitOnRight;
    return kTreeHitOnLabel;
}

void CAnalysisTreeView::AfterCommand()
{
    // Menus and clicks change the nodes; the rows follow once the event is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Sync comes first, because a rebuild would destroy the row about to be edited and
            // ItemOf must search the new rows.
            Sync();
            if (const AnaNode edit = m_tree.TakeLabelEditRequest())
                if (QTreeWidgetItem* item = ItemOf(edit)) {
                    // Changing the flags emits itemChanged, which OnItemChanged would otherwise
                    // take for a finished label edit.
                    m_building = true;
                    item->setFlags(item->flags() | Qt::ItemIsEditable);
                    m_building = false;
                    editItem(item);
                }
        },
        Qt::QueuedConnection);
}

void CAnalysisTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    TreeHit hit;
    hit.x = event->pos().x();
    hit.y = event->pos().y();
    hit.flags = HitFlags(event->pos());
    if (item)
        m_tree.OnContextMenu(hit, NodeOf(item));
    else
        m_tree.OnRClickNowhere(hit, 0);
    AfterCommand();
}

void CAnalysisTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // Non-zero: the error's highlight toggled, the branch neither opens nor closes.
    if (item && m_tree.OnDblClick(NodeOf(item), HitFlags(event->position().toPoint()))) {
        AfterCommand();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

// Copies the whole selection of the rows into the tree, clearing it first, and then reports the
// current row if it is among the selected ones.
void CAnalysisTreeView::OnSelectionChanged()
{
    if (m_building)
        return;
    const uint64_t before = m_tree.Revision();
    m_tree.ClearTreeSelection();
    for (QTreeWidgetItem* item : selectedItems())
        m_tree.Select(NodeOf(item), true);
    // The rows show this selection already.
    if (m_shown == before)
        m_shown = m_tree.Revision();
    if (currentItem() && currentItem()->isSelected()) {
        const uint64_t selected = m_tree.Revision();
        m_tree.OnSelChanged(NodeOf(currentItem()), m_mouseSelecting);
        if (m_tree.Revision() != selected)
            AfterCommand();
    }
}

void CAnalysisTreeView::mousePressEvent(QMouseEvent* event)
{
    // The base class emits the selection signal during this call, so OnSelectionChanged sees the
    // flag and can tell the mouse from the keyboard.
    m_mouseSelecting = true;
    QTreeWidget::mousePressEvent(event);
    m_mouseSelecting = false;
}

// A drag and a release select too: still the mouse's doing.
void CAnalysisTreeView::mouseMoveEvent(QMouseEvent* event)
{
    m_mouseSelecting = true;
    QTreeWidget::mouseMoveEvent(event);
    m_mouseSelecting = false;
}

void CAnalysisTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouseSelecting = true;
    QTreeWidget::mouseReleaseEvent(event);
    m_mouseSelecting = false;
}

// Arrives when an edited label is committed to the row. The text reaches the tree only if
// OnBeginLabelEdit accepts the node.
void CAnalysisTreeView::OnItemChanged(QTreeWidgetItem* item)
{
    if (m_building)
        return;
    const AnaNode node = NodeOf(item);
    if (m_tree.OnBeginLabelEdit(node))
        m_tree.OnEndLabelEdit(node, item->text(0).toStdString());
    AfterCommand();
}

CNavigatorView::CNavigatorView(CNavigatorWnd& navigator, QWidget* parent) : QTabWidget(parent), m_navigator(navigator)
{
    static const QStyle::StandardPixmap kIcons[] = {QStyle::SP_DirIcon, QStyle::SP_MessageBoxWarning,
                                                    QStyle::SP_CommandLink, QStyle::SP_FileDialogDetailedView};
    // Creates one page per tab, in tab order, so a tab's index here equals its index in the
    // navigator. SyncAnalysis uses the analysis, data, stackup and BOM pages without null checks
    // and so depends on this loop having made them.
    for (int i = 0; i < CNavigatorWnd::kTabCount; ++i) {
        const tagNAVTAB& tab = CNavigatorWnd::Tab(i);
        QWidget* page = nullptr;
        if (i == CNavigatorWnd::kTabAnalysis)
            page = m_analysis = new CAnalysisTreeView(navigator.AnalysisTree(), this);
        else if (i == CNavigatorWnd::kTabData)
            page = m_dataView = new CDataTreeView(navigator.DataTree(), navigator.DataItems(), this);
        else if (i == CNavigatorWnd::kTabStackup)
            page = m_stackupView = new CStackupTreeView(navigator.StackupTree(), this);
        else if (i == CNavigatorWnd::kTabCommands)
            page = m_commandsView = new CCommandsTreeView(navigator.CommandsTree(), this);
        else if (i == CNavigatorWnd::kTabBom)
            page = m_bomView = new CBomTreeView(navigator, this);
        else
            page = new QTreeWidget(this);
        page->setObjectName(QString::number(tab.controlId));
        // A tab with an image shows only the icon, and the image must be a valid index into
        // kIcons; a negative one selects the text instead.
        if (tab.image >= 0)
            addTab(page, style()->standardIcon(kIcons[tab.image]), QString());
        else
            addTab(page, QString::fromLatin1(tab.text));
        setTabToolTip(i, QString::fromLatin1(CNavigatorWnd::TabTip(i).value_or("").c_str()));
    }
    setCurrentIndex(navigator.CurrentTab());
    // Connected after the tabs are added and the current one is set, so neither step calls
    // SelectTab.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { m_navigator.SelectTab(index); });
    tabBar()->installEventFilter(this);
    connect(&m_sync, &QTimer::timeout, this, [this] { SyncAnalysis(); });
    m_sync.start(kNavSyncMs);
}

CNavigatorView::~CNavigatorView()
{
    // Runs before the base class destroys the pages, as the sheet view was handed m_analysis.
    // Without a sheet the pointer is null and delete does nothing.
    delete m_sheet.data();
}

void CNavigatorView::SyncAnalysis()
{
    // Idle work goes first, so that whatever it changes is picked up by the syncs below in the
    // same tick.
    m_navigator.OnIdle();
    m_dataView->Sync();
    m_analysis->Sync();
    m_stackupView->Sync();
    m_bomView->Sync();
    CAnalysisPropertySheet* sheet = m_navigator.AnalysisTree().PropertySheet();
    // The sheet's view is created on the first tick that finds a property sheet without one, and
    // is then synced on every tick.
    if (sheet && !m_sheet)
        m_sheet = new CAnalysisSheetView(*sheet, m_navigator.AnalysisTree().Results(), m_analysis,
                                         window() == this ? nullptr : window());
    if (m_sheet)
        m_sheet->Sync();
}

// Returns null for an index without a page, because widget() gives null and qobject_cast passes it
// on.
QTreeWidget* CNavigatorView::TreeOf(int tab) const { return qobject_cast<QTreeWidget*>(widget(tab)); }

bool CNavigatorView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // A right press beside the tabs is reported too, with index -1 from tabAt. Returning
            // true keeps the press from the tab bar; other buttons go through and switch tabs as
            // usual.
            m_navigator.OnTabRightClick(tabBar()->tabAt(mouse->position().toPoint()));
            m_analysis->Sync();
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
