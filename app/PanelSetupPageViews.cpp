/*
 * Gives each panel setup page model its Qt widget and runs the layer set window. The views follow
 * one cycle: a control's signal calls the page, the page applies its rules to its own fields, and
 * Refill copies those fields back into the controls. A page can also start a refill itself through
 * the callback given to SetControlsView, which the view's destructor takes back. Three views share
 * CSettingsTree, which knows its items only by number and asks hooks for the rest. Signals raised
 * by refilling must not reach the page, hence the filling flags and signal blockers.
 */
#include "app/PanelSetupPageViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ExportNcWindow.h"
#include "layers/LayerTypes.h"
#include "navigator/ui/DragSupport.h"
#include "panel/PanelImagePages.h"
#include "panel/PanelLayerSetDlg.h"
#include "panel/PanelOptimizePage.h"
#include "panel/PanelRobberBarPage.h"
#include "panel/PanelVentThievPage.h"
#include "panel/TabDialog.h"

namespace {

// Both directions use UTF-8, so names with non-ASCII characters survive the trip from page to
// widget and back.
QString PageQ(const std::string& s) { return QString::fromStdString(s); }
std::string PageStd(const QString& s) { return s.toStdString(); }

QPushButton* PageButton(const char* text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* PageEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A "Layer Set:" drop list filled from the page's lines.
void PageFillCombo(QComboBox& combo, const std::vector<std::string>& lines, int selected)
{
    // clear() and setCurrentIndex() would otherwise emit currentIndexChanged while the list is
    // half filled.
    const QSignalBlocker block(&combo);
    combo.clear();
    for (const std::string& line : lines)
        combo.addItem(PageQ(line));
    // Set after the lines are in, since an index without a line selects nothing. A value of -1
    // leaves the list without a choice.
    combo.setCurrentIndex(selected);
}

// The hooks the pages' trees share: the items' count, texts and parents from the page's table,
// the value cells from the page.
template <class Page>
CSettingsTree::tagHooks PageTreeHooks(Page& page)
{
    // Only the part common to the pages is set. The caller must add the picture, expansion and
    // edit hooks before building the tree, whose constructor already calls some of them. The value
    // hook refers to the page, which must outlive the tree.
    CSettingsTree::tagHooks hooks;
    hooks.count = [] { return static_cast<int>(Page::kItemCount); };
    hooks.text = [](int i) { return Page::TreeItem(i).text; };
    hooks.parent = [](int i) { return Page::TreeItem(i).parent; };
    hooks.value = [&page](int i) { return PageQ(page.Cell(i)); };
    return hooks;
}

// What a click in a page tree's value column opens, as the tree takes it: 1 an edit, 2 a choice
// list (its lines added to choices), 0 nothing.
template <class Start>
int PageEditStart(const Start& start, std::vector<QString>& choices)
{
    for (const std::string& c : start.choices)
        choices.push_back(PageQ(c));
    using Kind = decltype(start.kind);
    // The kind's type is taken from the page's own start struct, so one template serves pages with
    // separate enums. CSettingsTree::ClickValue expects exactly these numbers.
    return start.kind == Kind::Text ? 1 : start.kind == Kind::Choice ? 2 : 0;
}

// The image list the Image and Layout pages share: a line chosen opens its file through the page,
// then `refill` shows the page again; nothing goes to the page while `filling`.
template <class Page>
QListWidget* MakeImageList(QWidget* view, Page& page, const bool& filling, const std::function<void()>& refill)
{
    auto* list = new QListWidget(view);
    list->setObjectName("images");
    QObject::connect(list, &QListWidget::currentRowChanged, view, [list, &page, &filling, refill](int row) {
        // Clearing the list reports row -1, and filling it moves the current row. Neither is a
        // choice by the user. The flag is captured by reference, so callers must pass a member
        // that lives as long as the list.
        if (filling || row < 0)
            return;
        page.ChooseImage(row, PageStd(list->item(row)->text()));
        // An empty function is allowed, for a page that redraws itself through its own callback.
        if (refill)
            refill();
    });
    return list;
}

void PageFillImageList(QListWidget& list, const CPageList& images, bool& filling)
{
    // Raised before clear(), because clearing already changes the current row, and lowered only
    // after the selection is set.
    filling = true;
    list.clear();
    for (const std::string& line : images.lines)
        list.addItem(PageQ(line));
    list.setCurrentRow(images.selected);
    filling = false;
}

// The "Layer Set:" drop list and its "Define Layer Sets..." button as a row of a layer set page;
// either goes to the page, then `refill` shows it again. The drop list, for the refill to fill.
template <class Page>
QComboBox* AddLayerSetRow(QVBoxLayout& v, QWidget* view, Page& page, const std::function<void()>& refill)
{
    auto* top = new QHBoxLayout;
    auto* sets = new QComboBox(view);
    sets->setObjectName("layerSets");
    top->addWidget(new QLabel("Layer Set:", view));
    top->addWidget(sets, 1);
    QPushButton* define = PageButton("Define Layer Sets...", "defineSets", view);
    top->addWidget(define);
    v.addLayout(top);
    // activated comes only from the user, not from PageFillCombo, so the refill does not call back
    // into the page.
    QObject::connect(sets, &QComboBox::activated, view, [&page, refill](int row) {
        page.SelectLayerSetRow(row);
        refill();
    });
    // The sets may be different after the definition window, so the drop list is rebuilt in any
    // case.
    QObject::connect(define, &QPushButton::clicked, view, [&page, refill] {
        page.DefineLayerSets();
        refill();
    });
    return sets;
}

// "Save Defaults" and "Load Defaults" side by side; after loading `refill` shows the page again.
template <class Page>
void AddDefaultsRow(QVBoxLayout& v, QWidget* view, Page& page, const std::function<void()>& refill)
{
    auto* row = new QHBoxLayout;
    QPushButton* save = PageButton("Save Defaults", "saveDefaults", view);
    QPushButton* load = PageButton("Load Defaults", "loadDefaults", view);
    row->addWidget(save);
    row->addWidget(load);
    v.addLayout(row);
    QObject::connect(save, &QPushButton::clicked, view, [&page] { page.SaveDefaults(); });
    QObject::connect(load, &QPushButton::clicked, view, [&page, refill] {
        page.LoadDefaults();
        refill();
    });
}

// The page's length edits: one left hands its text to the page's rule, then `refill` shows the
// outcome (a refused value restored).
template <class Page, std::size_t N>
void ConnectPageEdits(QWidget* view, QLineEdit* const (&edits)[N], Page& page, const std::function<void()>& refill)
{
    for (std::size_t e = 0; e < N; ++e) {
        QLineEdit* edit = edits[e];
        QObject::connect(edit, &QLineEdit::editingFinished, view, [&page, edit, e, refill] {
            // The text goes in first, because CommitEdit gets only the edit's number and has to
            // find the text in the page.
            page.Edits[e] = PageStd(edit->text());
            // The position in the array is the page's Edit value. An array filled in another order
            // would commit a text under the wrong rule.
            page.CommitEdit(static_cast<typename Page::Edit>(e));
            refill();
        });
    }
}

// N is deduced from both arguments, so a page whose number of texts differs from the number of
// edits does not compile.
template <std::size_t N>
void PageFillEdits(QLineEdit* const (&edits)[N], const std::array<std::string, N>& texts)
{
    for (std::size_t e = 0; e < N; ++e) {
        const QSignalBlocker block(edits[e]);
        edits[e]->setText(PageQ(texts[e]));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// the two-column settings tree

CSettingsTree::CSettingsTree(tagHooks hooks, QWidget* parent) : QWidget(parent), m_hooks(std::move(hooks))
{
    setObjectName("settingsTree");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("settings");
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // The value column is as wide as the widest value the page writes.
    const int valueWidth = m_tree->fontMetrics().horizontalAdvance("00.0000000") + 8;
    // A stretching last section would override the fixed width of the value column.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_tree->header()->resizeSection(1, valueWidth);
    layout->addWidget(m_tree);
    const int n = m_hooks.count();
    m_items.resize(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        const int p = m_hooks.parent(i);
        // A parent must have a lower number than its children, since its item has to exist
        // already. Any other parent number makes a top-level item.
        auto* item = p >= 0 && p < i ? new QTreeWidgetItem(m_items[static_cast<std::size_t>(p)])
                                     : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromUtf8(m_hooks.text(i)));
        // The item carries its number, so the click handler can turn an item back into the id the
        // hooks use.
        item->setData(0, Qt::UserRole, i);
        m_items[static_cast<std::size_t>(i)] = item;
    }
    // A click on a value opens an editor, and a click on the text column counts only where the
    // item has a mark. Other clicks do nothing here.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        const int id = item->data(0, Qt::UserRole).toInt();
        if (column == 1)
            ClickValue(id);
        else if (m_hooks.pictureKind(id) != 0)
            ClickPicture(id);
    });
    // Runs last, because expansion is set only on items that already have children.
    Refill();
}

// Returns null for an id out of range, including the -1 that stands for no open editor.
QTreeWidgetItem* CSettingsTree::Item(int id) const
{
    return id >= 0 && id < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(id)] : nullptr;
}

// Updates the existing items in place. They are created once in the constructor, so pointers in
// m_items stay valid and an open editor is not removed.
void CSettingsTree::Refill()
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        QTreeWidgetItem* item = m_items[static_cast<std::size_t>(i)];
        item->setText(1, m_hooks.value(i));
        // 0 is a plain item, 1 a check box, and other values a radio drawn as a character before
        // the text. The caption is taken from the hook again each time, so marks do not pile up.
        if (const int kind = m_hooks.pictureKind(i)) {
            // Radios read as round marks, check boxes as the item's check state.
            if (kind == 1)
                item->setCheckState(0, m_hooks.checked(i) ? Qt::Checked : Qt::Unchecked);
            else
                item->setText(0, QString(m_hooks.checked(i) ? "\u25C9 " : "\u25CB ") + QString::fromUtf8(m_hooks.text(i)));
        }
        if (item->childCount() > 0)
            item->setExpanded(m_hooks.expanded(i));
    }
}

void CSettingsTree::ClickPicture(int id)
{
    CloseEditor();
    m_hooks.clickPicture(id);
    // Qt may already have flipped the check box on the click. Refill puts the page's answer in its
    // place, so a refused click shows no change.
    Refill();
}

void CSettingsTree::ClickValue(int id)
{
    // At most one editor is open at a time, and m_edit, m_choice and m_editItem describe that one.
    CloseEditor();
    std::vector<QString> choices;
    int selected = -1;
    // The page decides whether the value can be edited, and fills choices and selected for a list.
    const int kind = m_hooks.beginEdit(id, choices, selected);
    QTreeWidgetItem* item = Item(id);
    if (!kind || !item)
        return;
    // Set before the editor exists. The commit methods and CloseEditor take a negative value to
    // mean that nothing is open.
    m_editItem = id;
    if (kind == 1) {
        m_edit = new QLineEdit(item->text(1));
        m_edit->setObjectName("cellEdit");
        // The tree takes ownership of the widget, which is why it is created without a parent.
        m_tree->setItemWidget(item, 1, m_edit);
        m_edit->selectAll();
        m_edit->setFocus();
        // Lets eventFilter catch Escape before the edit and the dialog around it see the key.
        m_edit->installEventFilter(this);
        // Enter and leaving the box apply the text.
        connect(m_edit, &QLineEdit::editingFinished, this, [this] {
            if (m_edit)
                TypeAndCommit(m_edit->text());
        });
        return;
    }
    m_choice = new QComboBox;
    m_choice->setObjectName("cellChoice");
    for (const QString& c : choices)
        m_choice->addItem(c);
    // Set before the connection, and activated answers only to the user, so opening the list
    // commits nothing.
    m_choice->setCurrentIndex(selected);
    m_tree->setItemWidget(item, 1, m_choice);
    connect(m_choice, &QComboBox::activated, this, [this](int index) { Choose(index); });
}

void CSettingsTree::TypeAndCommit(const QString& text)
{
    // Enter and the loss of focus can both report the same edit. The second call finds no open
    // editor and stops.
    if (m_editItem < 0)
        return;
    // Copied first, since CloseEditor resets m_editItem to -1.
    const int id = m_editItem;
    // Closed before the commit, because commitText may open a new editor on the same item, as the
    // Optimize page does for a refused value. Closing afterwards would remove that one.
    CloseEditor();
    m_hooks.commitText(id, text);
    Refill();
}

void CSettingsTree::Choose(int index)
{
    if (m_editItem < 0)
        return;
    const int id = m_editItem;
    // The same order as in TypeAndCommit: the editor is gone before the page hears of the choice.
    CloseEditor();
    m_hooks.commitChoice(id, index);
    Refill();
}

// Calls no commit hook. The item's own text was not touched by typing, and Refill shows the page's
// current value.
void CSettingsTree::CancelEdit()
{
    CloseEditor();
    Refill();
}

bool CSettingsTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelEdit();
        // Returning true ends the key event here. Passed on, Escape would also reach the dialog
        // and close it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CSettingsTree::hideEvent(QHideEvent* event)
{
    // Only a text edit can be committed on hiding. An open choice list has no m_edit, so it takes
    // the other branch and is dropped.
    if (m_edit && m_hooks.commitOnHide)
        TypeAndCommit(m_edit->text());
    else if (m_editItem >= 0)
        CancelEdit();
    QWidget::hideEvent(event);
}

void CSettingsTree::CloseEditor()
{
    if (m_editItem < 0)
        return;
    QTreeWidgetItem* item = Item(m_editItem);
    // The members are cleared before the widget is removed. Removal can take the focus and emit
    // editingFinished, and that handler then finds m_edit null and does nothing.
    m_edit = nullptr;
    m_choice = nullptr;
    m_editItem = -1;
    if (item)
        m_tree->removeItemWidget(item, 1);
}

// ---------------------------------------------------------------------------------------
// pages

namespace {

// The Image page: the image list, the anchor box and its five radios, the outline choices.
class CImagePageView final : public QWidget {
public:
    CImagePageView(CPanelImagePage& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        auto* grid = new QGridLayout(this);
        m_list = MakeImageList(this, m_page, m_filling, [this] { Refill(); });
        grid->addWidget(new QLabel("Image Files", this), 0, 0, 1, 3);
        grid->addWidget(m_list, 1, 0, 1, 3);
        m_anchor = new QCheckBox("Change Anchor Point from Image origin to", this);
        m_anchor->setObjectName("anchor");
        grid->addWidget(m_anchor, 2, 0, 1, 3);
        // The radios sit at the picture's corners and centre: centre, lower left, upper left,
        // upper right, lower right.
        const int cells[5][2] = {{4, 1}, {5, 0}, {3, 0}, {3, 2}, {5, 2}};
        // The index is also the page's anchor number. Radio 2, the upper left one, sits in row 3,
        // column 0 and reports 2 to the page.
        for (int i = 0; i < 5; ++i) {
            m_radios[i] = new QRadioButton(this);
            m_radios[i]->setObjectName(QString("anchor%1").arg(i));
            grid->addWidget(m_radios[i], cells[i][0], cells[i][1]);
            // clicked is not emitted by setChecked, so the Refill at the end does not start the
            // handler again.
            connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { m_page.ClickAnchorRadio(i); Refill(); });
        }
        auto* border = new QGroupBox("Border", this);
        auto* b = new QVBoxLayout(border);
        m_fromBorder = new QRadioButton("From Border Layer - Use:", border);
        m_centerline = new QRadioButton("Centerline", border);
        m_edge = new QRadioButton("Edge", border);
        m_extents = new QRadioButton("Data Extents", border);
        m_fromBorder->setObjectName("fromBorder");
        m_centerline->setObjectName("centerline");
        m_edge->setObjectName("edge");
        m_extents->setObjectName("extents");
        // Radios exclude each other within one parent widget. Laying out Centerline and Edge in a
        // widget of their own reparents them, which keeps this pair independent of From Border
        // Layer and Data Extents.
        auto* edges = new QWidget(border);
        auto* e = new QHBoxLayout(edges);
        e->addWidget(m_centerline);
        e->addWidget(m_edge);
        b->addWidget(m_fromBorder);
        b->addWidget(edges);
        b->addWidget(m_extents);
        grid->addWidget(border, 6, 0, 1, 3);
        m_mapping = PageButton("Layer Mapping...", "mapping", this);
        grid->addWidget(m_mapping, 7, 0, 1, 3);
        connect(m_anchor, &QCheckBox::clicked, this, [this](bool on) { m_page.ClickAnchorBox(on); Refill(); });
        connect(m_fromBorder, &QRadioButton::clicked, this, [this] { m_page.ClickFromBorder(); Refill(); });
        connect(m_extents, &QRadioButton::clicked, this, [this] { m_page.ClickDataExtents(); Refill(); });
        connect(m_centerline, &QRadioButton::clicked, this, [this] { m_page.ClickCenterline(); Refill(); });
        connect(m_edge, &QRadioButton::clicked, this, [this] { m_page.ClickEdge(); Refill(); });
        connect(m_mapping, &QPushButton::clicked, this, [this] { m_page.ClickLayerMapping(); Refill(); });
        // Lets the page ask for a redraw when something other than this view's controls has
        // changed it.
        page.SetControlsView([this] { Refill(); });
        Refill();
    }
    // The callback holds this view, so it must go before the view does. The page has to be alive
    // at this point.
    ~CImagePageView() override { m_page.SetControlsView(nullptr); }

    void Refill()
    {
        PageFillImageList(*m_list, m_page.Images, m_filling);
        m_anchor->setChecked(m_page.AnchorChecked);
        m_anchor->setEnabled(m_page.AnchorBoxEnabled);
        for (int i = 0; i < 5; ++i) {
            // Qt refuses to uncheck the checked button of an exclusive group. With exclusion
            // lifted for each button in turn, an AnchorRadio outside 0 to 4 can leave all five
            // unmarked.
            m_radios[i]->setAutoExclusive(false);
            m_radios[i]->setChecked(m_page.AnchorRadio == i);
            m_radios[i]->setAutoExclusive(true);
            m_radios[i]->setEnabled(m_page.AnchorRadiosEnabled);
        }
        // Each pair gets opposite values, so one button is always checked and Qt clears its
        // partner. That works without lifting the exclusion as above.
        m_fromBorder->setChecked(m_page.FromBorder);
        m_extents->setChecked(!m_page.FromBorder);
        m_edge->setChecked(m_page.EdgeChecked);
        m_centerline->setChecked(!m_page.EdgeChecked);
        m_fromBorder->setEnabled(m_page.BorderChoiceEnabled);
        m_extents->setEnabled(m_page.BorderChoiceEnabled);
        m_centerline->setEnabled(m_page.EdgeChoiceEnabled);
        m_edge->setEnabled(m_page.EdgeChoiceEnabled);
        m_mapping->setEnabled(m_page.MappingEnabled);
    }

private:
    CPanelImagePage& m_page;
    QListWidget* m_list = nullptr;
    QCheckBox* m_anchor = nullptr;
    QRadioButton* m_radios[5] = {};
    QRadioButton *m_fromBorder = nullptr, *m_centerline = nullptr, *m_edge = nullptr, *m_extents = nullptr;
    QPushButton* m_mapping = nullptr;
    bool m_filling = false;
};

// The Layout page: the image list and the layout's settings tree.
class CLayoutPageView final : public QWidget {
public:
    CLayoutPageView(CPanelLayoutPage& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        auto* v = new QVBoxLayout(this);
        // The page shows itself again after a choice.
        m_list = MakeImageList(this, m_page, m_filling, {});
        v->addWidget(m_list);
        using P = CPanelLayoutPage;
        CSettingsTree::tagHooks hooks = PageTreeHooks(m_page);
        // An item with a radio number from 0 up is drawn as a radio, and the others have no mark.
        hooks.pictureKind = [](int i) { return P::TreeItem(i).radioData >= 0 ? 2 : 0; };
        hooks.checked = [this](int i) { return m_page.Chosen(i); };
        // A radio's branch is open exactly while that radio is chosen. Other branches follow the
        // page.
        hooks.expanded = [this](int i) { return P::TreeItem(i).radioData >= 0 ? m_page.Chosen(i) : m_page.Expanded(i); };
        // The page expects the radio's own number here, not the item's number in the tree.
        hooks.clickPicture = [this](int i) { m_page.ClickRadio(P::TreeItem(i).radioData); };
        hooks.beginEdit = [this](int i, std::vector<QString>& choices, int& selected) {
            // A choice list on this page opens on its first line, whatever the current value is.
            selected = 0;
            return PageEditStart(m_page.BeginEdit(i), choices);
        };
        hooks.commitText = [this](int i, const QString& t) { m_page.CommitText(i, PageStd(t)); };
        hooks.commitChoice = [this](int i, int index) { m_page.CommitChoice(i, index); };
        m_tree = new CSettingsTree(std::move(hooks), this);
        v->addWidget(m_tree);
        auto* buttons = new QHBoxLayout;
        QPushButton* save = PageButton("Save As Defaults", "saveDefaults", this);
        QPushButton* reset = PageButton("Reset To Defaults", "resetDefaults", this);
        buttons->addWidget(save);
        buttons->addWidget(reset);
        v->addLayout(buttons);
        // Neither button refills here. A redraw comes from the page through the callback set
        // below.
        connect(save, &QPushButton::clicked, this, [this] { m_page.SaveAsDefaults(); });
        connect(reset, &QPushButton::clicked, this, [this] { m_page.ResetToDefaults(); });
        page.SetControlsView([this] { Refill(); });
        Refill();
    }
    ~CLayoutPageView() override { m_page.SetControlsView(nullptr); }
    void Refill()
    {
        // The list is guarded by m_filling. The tree needs no guard, since its Refill only reads
        // through the hooks.
        PageFillImageList(*m_list, m_page.Images, m_filling);
        m_tree->Refill();
    }

private:
    CPanelLayoutPage& m_page;
    QListWidget* m_list = nullptr;
    CSettingsTree* m_tree = nullptr;
    bool m_filling = false;
};

// The Optimize page: images with status and ratio, the parameters, the run and its results.
class COptimizePageView final : public QWidget {
public:
    COptimizePageView(CPanelOptimizePage& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        auto* v = new QVBoxLayout(this);
        m_images = new QTreeWidget(this);
        m_images->setObjectName("images");
        m_images->setRootIsDecorated(false);
        m_images->setHeaderLabels({"Image", "Status", "Ratio"});
        v->addWidget(m_images);
        using P = CPanelOptimizePage;
        // The tree's items in order, their parents and value kinds (item data, -1 none).
        struct Row {
            const char* text;
            // Index of the parent row in this same table, -1 for a top-level row.
            int parent;
            int data;
        };
        // The position is the item's number in the tree, so inserting a row shifts the parent
        // numbers after it. "Top" names parent 7, which is "Margin", and "Margin" names parent 4,
        // the edge spacing heading.
        static const Row rows[] = {{"Utilization", -1, -1},  {"Minimum", 0, P::kMinimum},
                                   {"Maximum", 0, P::kMaximum}, {"Image Spacing", -1, P::kImageSpacing},
                                   {"Panel edge to image spacing", -1, -1}, {"Symmetrical", 4, P::kSymmetrical},
                                   {"Minimum Spacing", 5, P::kSymmetricSpacing}, {"Margin", 4, P::kMargin},
                                   {"Top", 7, P::kTop}, {"Bottom", 7, P::kBottom}, {"Left", 7, P::kLeft},
                                   {"Right", 7, P::kRight}};
        CSettingsTree::tagHooks hooks;
        // Must equal the number of rows in the table, since the other hooks index it without a
        // check.
        hooks.count = [] { return 12; };
        hooks.text = [](int i) { return rows[i].text; };
        hooks.parent = [](int i) { return rows[i].parent; };
        hooks.value = [this](int i) {
            const int d = rows[i].data;
            // Headings and the two radios have no value of their own. The test comes before the
            // cast, so -1 is never passed on as a parameter.
            return d < 0 || d == P::kSymmetrical || d == P::kMargin ? QString() : PageQ(m_page.ParamText(P::Param(d)));
        };
        hooks.pictureKind = [](int i) { return rows[i].data == P::kSymmetrical || rows[i].data == P::kMargin ? 2 : 0; };
        // One flag drives both radios. With Symmetric() false the "Symmetrical" row compares true
        // with false and is unmarked, while "Margin" compares false with false and is marked.
        hooks.checked = [this](int i) { return (rows[i].data == P::kSymmetrical) == m_page.Symmetric(); };
        hooks.expanded = [this](int i) {
            if (rows[i].data == P::kSymmetrical || rows[i].data == P::kMargin)
                return (rows[i].data == P::kSymmetrical) == m_page.Symmetric();
            return true;
        };
        hooks.clickPicture = [this](int i) { m_page.ChooseSymmetric(rows[i].data == P::kSymmetrical); };
        // Values are typed only, so no row returns 2 and commitChoice below can stay empty.
        hooks.beginEdit = [](int i, std::vector<QString>&, int&) {
            const int d = rows[i].data;
            return d >= 0 && d != P::kSymmetrical && d != P::kMargin ? 1 : 0;
        };
        // A refused value opens the editor again on the same row. The tree has already closed the
        // old editor when this runs, and m_params is set by then because commits come only after
        // construction.
        hooks.commitText = [this](int i, const QString& t) {
            if (!m_page.CommitParam(P::Param(rows[i].data), PageStd(t)))
                m_params->ClickValue(i);
        };
        hooks.commitChoice = [](int, int) {};
        // Switching to another tab drops a value being typed here.
        hooks.commitOnHide = false;
        m_params = new CSettingsTree(std::move(hooks), this);
        v->addWidget(m_params);
        m_results = new QTreeWidget(this);
        m_results->setObjectName("results");
        m_results->setRootIsDecorated(false);
        m_results->setHeaderLabels({"Results (Image Count)", "Utilization"});
        v->addWidget(m_results);
        QPushButton* run = PageButton("Optimize", "optimize", this);
        v->addWidget(run, 0, Qt::AlignHCenter);
        connect(run, &QPushButton::clicked, this, [this] { Run(); });
        // Clearing and filling the results also moves the current item, and clearing reports a
        // null one. Only a change by the user applies a result.
        connect(m_results, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (!m_filling && item)
                m_page.ApplyResult(m_results->indexOfTopLevelItem(item));
        });
        connect(m_images, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
            // The row is worked out first, because Refill deletes the clicked item.
            const int row = m_images->indexOfTopLevelItem(item);
            if (column == 0)
                m_page.ClickImage(row);
            else if (column == 1) {
                // Screen coordinates, as the page does not know where the widget is.
                const QPoint at = QCursor::pos();
                m_page.ClickStatus(row, at.x(), at.y());
            }
            Refill();
        });
        // Adding rows and setting their flags can emit this signal too, so the flag screens out
        // the refill. Only the ratio column is read back.
        connect(m_images, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
            if (m_filling || column != 2)
                return;
            std::string text = PageStd(item->text(2));
            m_page.CommitRatio(m_images->indexOfTopLevelItem(item), text);
            // Shows the ratio the page has kept, which replaces the typed text.
            Refill();
        });
        page.SetControlsView([this] { Refill(); });
        Refill();
    }
    ~COptimizePageView() override { m_page.SetControlsView(nullptr); }
    void Run()
    {
        m_page.Optimize();
        Refill();
    }
    void Refill()
    {
        // Covers both trees until the last row is in. Otherwise clearing and refilling could look
        // like a chosen result or an edited ratio.
        m_filling = true;
        m_images->clear();
        for (const auto& row : m_page.ImageRows()) {
            auto* item = new QTreeWidgetItem(m_images, {PageQ(row.name), PageQ(row.status), PageQ(row.ratio)});
            // Qt sets this flag for the whole item, not for one column. The itemChanged handler
            // picks out column 2.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        m_results->clear();
        for (const auto& row : m_page.ResultRows())
            new QTreeWidgetItem(m_results, {PageQ(row.label), PageQ(row.utilization)});
        m_params->Refill();
        m_filling = false;
    }

private:
    CPanelOptimizePage& m_page;
    QTreeWidget* m_images = nullptr;
    QTreeWidget* m_results = nullptr;
    CSettingsTree* m_params = nullptr;
    bool m_filling = false;
};

// The Robber Bars page.
class CRobberBarPageView final : public QWidget {
public:
    CRobberBarPageView(CPanelRobberBarPage& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        using P = CPanelRobberBarPage;
        auto* v = new QVBoxLayout(this);
        m_sets = AddLayerSetRow(*v, this, m_page, [this] { Refill(); });
        // The box names the group without switching its controls off.
        m_addBar = new QCheckBox("Add Robber Bar", this);
        m_addBar->setObjectName("addBar");
        v->addWidget(m_addBar);
        m_bar = new QGroupBox(this);
        auto* form = new QFormLayout(m_bar);
        // Listed in the order of the page's Edit values, because ConnectPageEdits and
        // PageFillEdits use the index as that value.
        const char* names[] = {"width", "clearance", "dataClearance", "ncClearance", "vscoreClearance"};
        for (int e = 0; e < P::kEditCount; ++e)
            m_edits[e] = PageEdit(names[e], m_bar);
        form->addRow("Width of robber bar:", m_edits[P::kWidth]);
        auto* edges = new QGroupBox("Generate Robber Bars on these edges:", m_bar);
        auto* g = new QGridLayout(edges);
        // Indexed by the page's box numbers, where "Add Robber Bar" has its own member instead of
        // a slot in m_boxes. Loops over m_boxes therefore start at kLeft, and the pointers before
        // it stay null.
        const char* boxNames[] = {"", "left", "right", "top", "bottom"};
        for (int b = P::kLeft; b < P::kBoxCount; ++b) {
            m_boxes[b] = new QCheckBox(edges);
            m_boxes[b]->setObjectName(boxNames[b]);
        }
        // The boxes stand around the square on the side of the panel edge they switch.
        g->addWidget(m_boxes[P::kTop], 0, 1);
        g->addWidget(m_boxes[P::kLeft], 1, 0);
        auto* square = new QLabel("\u25A1", edges);
        g->addWidget(square, 1, 1, Qt::AlignCenter);
        g->addWidget(m_boxes[P::kRight], 1, 2);
        g->addWidget(m_boxes[P::kBottom], 2, 1);
        form->addRow(edges);
        auto* clear = new QGroupBox("Clearances from", m_bar);
        auto* cf = new QFormLayout(clear);
        cf->addRow("Panel edge:", m_edits[P::kClearance]);
        // The doubled character shows one ampersand. A single one would mark a keyboard shortcut.
        cf->addRow("Panel && image data:", m_edits[P::kDataClearance]);
        cf->addRow("Panel NC data:", m_edits[P::kNcClearance]);
        cf->addRow("Panel V-Score data:", m_edits[P::kVScoreClearance]);
        form->addRow(clear);
        v->addWidget(m_bar);
        AddDefaultsRow(*v, this, m_page, [this] { Refill(); });
        v->addStretch(1);
        ConnectPageEdits(this, m_edits, m_page, [this] { Refill(); });
        // The box goes through the same page call as the edges, under its own number.
        connect(m_addBar, &QCheckBox::clicked, this, [this](bool on) { m_page.ClickBox(P::kAddBar, on); Refill(); });
        for (int b = P::kLeft; b < P::kBoxCount; ++b)
            connect(m_boxes[b], &QCheckBox::clicked, this, [this, b](bool on) { m_page.ClickBox(P::Box(b), on); Refill(); });
        page.SetControlsView([this] { Refill(); });
        Refill();
    }
    ~CRobberBarPageView() override { m_page.SetControlsView(nullptr); }
    void Refill()
    {
        using P = CPanelRobberBarPage;
        PageFillCombo(*m_sets, m_page.LayerSets.lines, m_page.LayerSets.selected);
        PageFillEdits(m_edits, m_page.Edits);
        m_addBar->setChecked(m_page.Boxes[P::kAddBar]);
        // Edges and the add box are shown from the same array, so a change the page makes to one
        // while handling another appears at once.
        for (int b = P::kLeft; b < P::kBoxCount; ++b)
            m_boxes[b]->setChecked(m_page.Boxes[static_cast<std::size_t>(b)]);
    }

private:
    CPanelRobberBarPage& m_page;
    QComboBox* m_sets = nullptr;
    QCheckBox* m_addBar = nullptr;
    QGroupBox* m_bar = nullptr;
    QLineEdit* m_edits[CPanelRobberBarPage::kEditCount] = {};
    QCheckBox* m_boxes[CPanelRobberBarPage::kBoxCount] = {};
};

// The Venting && Thieving page.
class CVentThievPageView final : public QWidget {
public:
    CVentThievPageView(CPanelVentThievPage& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        using P = CPanelVentThievPage;
        auto* v = new QVBoxLayout(this);
        m_sets = AddLayerSetRow(*v, this, m_page, [this] { Refill(); });
        CSettingsTree::tagHooks hooks = PageTreeHooks(m_page);
        // Top-level items are radios, one for each kind of fill, and the four listed items below
        // them are check boxes. All others carry only a value.
        hooks.pictureKind = [](int i) {
            if (P::TreeItem(i).parent < 0)
                return 2;
            return i == P::kDotStagger || i == P::kLine1 || i == P::kLine2 || i == P::kLine3 ? 1 : 0;
        };
        hooks.checked = [this](int i) { return m_page.Checked(i); };
        hooks.expanded = [this](int i) { return m_page.Expanded(i); };
        // Only the controls outside the tree are refilled here. CSettingsTree refills itself after
        // each of these hooks returns.
        hooks.clickPicture = [this](int i) {
            m_page.ClickState(i);
            RefillControls();
        };
        hooks.beginEdit = [this](int i, std::vector<QString>& choices, int& selected) {
            const P::tagEditStart start = m_page.BeginEdit(i);
            // Unlike on the Layout page, the list opens on the line the page names.
            selected = start.selected;
            return PageEditStart(start, choices);
        };
        hooks.commitText = [this](int i, const QString& t) {
            m_page.CommitText(i, PageStd(t));
            RefillControls();
        };
        hooks.commitChoice = [this](int i, int index) {
            m_page.CommitChoice(i, index);
            RefillControls();
        };
        m_tree = new CSettingsTree(std::move(hooks), this);
        v->addWidget(m_tree, 1);
        auto* patterns = new QHBoxLayout;
        m_save = PageButton("Save Pattern...", "savePattern", this);
        m_load = PageButton("Load Pattern...", "loadPattern", this);
        m_regen = PageButton("Regen Preview", "regenPreview", this);
        patterns->addWidget(m_save);
        patterns->addWidget(m_load);
        patterns->addWidget(m_regen);
        v->addLayout(patterns);
        auto* clear = new QGroupBox("Clearances from", this);
        auto* form = new QFormLayout(clear);
        // In the order of the page's Edit values. The last edit is created in the group box too,
        // but moves to the window itself when it joins the row with its check box.
        const char* names[] = {"edgeClearance", "dataClearance", "ncClearance", "vscoreClearance", "negPlane"};
        for (int e = 0; e < P::kEditCount; ++e)
            m_edits[e] = PageEdit(names[e], clear);
        // A label of its own instead of a fixed caption, since the page changes its text and
        // RefillControls renews it.
        m_edgeLabel = new QLabel(clear);
        m_edgeLabel->setObjectName("edgeLabel");
        form->addRow(m_edgeLabel, m_edits[P::kEdgeClearance]);
        form->addRow("Panel && image data:", m_edits[P::kDataClearance]);
        form->addRow("Panel NC data:", m_edits[P::kNcClearance]);
        form->addRow("Panel V-Score data:", m_edits[P::kVScoreClearance]);
        v->addWidget(clear);
        auto* neg = new QHBoxLayout;
        m_negBox = new QCheckBox("Negative Plane Clearance:", this);
        m_negBox->setObjectName("negPlaneBox");
        neg->addWidget(m_negBox);
        neg->addWidget(m_edits[P::kNegPlane]);
        v->addLayout(neg);
        AddDefaultsRow(*v, this, m_page, [this] { RefillControls(); });
        ConnectPageEdits(this, m_edits, m_page, [this] { RefillControls(); });
        connect(m_negBox, &QCheckBox::clicked, this, [this](bool on) { m_page.ClickNegPlane(on); });
        connect(m_regen, &QPushButton::clicked, this, [this] { m_page.RegenPreview(); RefillControls(); });
        // A loaded pattern can change values in the tree, so this needs the full Refill. The regen
        // button changes only the controls around it.
        connect(m_load, &QPushButton::clicked, this, [this] { m_page.LoadPattern(); Refill(); });
        connect(m_save, &QPushButton::clicked, this, [this] { m_page.SavePattern(); });
        page.SetControlsView([this] { Refill(); });
        Refill();
    }
    ~CVentThievPageView() override { m_page.SetControlsView(nullptr); }
    void Refill()
    {
        m_tree->Refill();
        RefillControls();
    }
    // Leaves the tree's items alone, which allows the tree's own hooks to call it in the middle of
    // a commit.
    void RefillControls()
    {
        using P = CPanelVentThievPage;
        PageFillCombo(*m_sets, m_page.LayerSets.lines, m_page.LayerSets.selected);
        // One flag switches the layer set list and the tree together. The clearances below are not
        // tied to it.
        m_sets->setEnabled(m_page.TreeEnabled);
        m_tree->setEnabled(m_page.TreeEnabled);
        PageFillEdits(m_edits, m_page.Edits);
        // The edit and its check box are enabled together. Whether the box is checked does not
        // affect the edit here.
        m_edits[P::kNegPlane]->setEnabled(m_page.NegPlaneEnabled);
        m_negBox->setEnabled(m_page.NegPlaneEnabled);
        m_negBox->setChecked(m_page.NegPlaneChecked);
        m_edgeLabel->setText(PageQ(m_page.EdgeLabel));
        m_save->setEnabled(m_page.SaveEnabled);
        m_load->setEnabled(m_page.LoadEnabled);
        m_regen->setEnabled(m_page.RegenEnabled);
    }

private:
    CPanelVentThievPage& m_page;
    QComboBox* m_sets = nullptr;
    CSettingsTree* m_tree = nullptr;
    QPushButton *m_save = nullptr, *m_load = nullptr, *m_regen = nullptr;
    QLineEdit* m_edits[CPanelVentThievPage::kEditCount] = {};
    QLabel* m_edgeLabel = nullptr;
    QCheckBox* m_negBox = nullptr;
};

}  // namespace

// Picks the view by the page's real type and returns null for a page without a view here, which
// the caller must allow for. The view keeps a reference and calls the page in its destructor, so
// the page must outlive it. A new page type needs a branch of its own.
QWidget* MakePanelSetupPageView(CTabDialog& page, QWidget* parent)
{
    if (auto* p = dynamic_cast<CPanelImagePage*>(&page))
        return new CImagePageView(*p, parent);
    if (auto* p = dynamic_cast<CPanelLayoutPage*>(&page))
        return new CLayoutPageView(*p, parent);
    if (auto* p = dynamic_cast<CPanelOptimizePage*>(&page))
        return new COptimizePageView(*p, parent);
    if (auto* p = dynamic_cast<CPanelRobberBarPage*>(&page))
        return new CRobberBarPageView(*p, parent);
    if (auto* p = dynamic_cast<CPanelVentThievPage*>(&page))
        return new CVentThievPageView(*p, parent);
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Panel Layer Set Setup

namespace {

// Marks drags that belong to this window. The data is "tree" for a layer taken from a set, or
// "row:" with a row number for one from the free list.
constexpr const char* kLayerSetMime = "application/x-pradelix-panel-layer-set-item";

// Where a tree item sits in the model: its root, and its layer under it (-1 the root).
CPanelLyrSetDlg::tagTreePos LayerSetPosOf(QTreeWidgetItem* item)
{
    if (!item)
        return {};
    QTreeWidgetItem* parent = item->parent();
    QTreeWidget* tree = item->treeWidget();
    if (!parent)
        return {tree->indexOfTopLevelItem(item), -1};
    // The third layer of the second set gives {1, 2}, and that set itself gives {1, -1}. These
    // positions match the model because Refill adds sets and layers in the model's order.
    return {tree->indexOfTopLevelItem(parent), parent->indexOfChild(item)};
}

}  // namespace

// The tree of sets: only a layer item drags; a drop lands on the item under the cursor, and the
// tree scrolls while the cursor rests in the bands along its top and bottom.
class CLayerSetDropTree final : public QTreeWidget {
public:
    CLayerSetDropTree(CPanelLayerSetWindow& window, QWidget* parent) : QTreeWidget(parent), m_window(window)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        // Sets the pace only. The timer starts when a drag enters one of the bands.
        m_scroll.setInterval(DragSupport::kScrollIntervalMs);
        connect(&m_scroll, &QTimer::timeout, this, [this] {
            verticalScrollBar()->setValue(verticalScrollBar()->value() + m_direction);
        });
    }

protected:
    void startDrag(Qt::DropActions) override
    {
        QTreeWidgetItem* item = currentItem();
        // A top-level item is a whole set, and sets do not drag.
        if (!item || !item->parent())
            return;
        auto* mime = new QMimeData;
        mime->setData(kLayerSetMime, "tree");
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setHotSpot(QPoint(8, 8));
        // The data says only that a layer is being dragged, and this pointer says which. exec()
        // runs until the drop is done, so the pointer is valid for the drop handlers and is
        // cleared straight after. By then a refill may have deleted the item, so it must not be
        // used again.
        m_dragged = item;
        drag->exec(Qt::MoveAction);
        m_dragged = nullptr;
        // Stops the scrolling however the drag ended, also when it was cancelled.
        m_scroll.stop();
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasFormat(kLayerSetMime))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // Nonzero within the bands, where its sign gives the direction. start() on a running timer
        // begins the interval anew, so each move delays the next step.
        m_direction = DragSupport::ScrollZone(event->position().toPoint().y(), viewport()->height());
        if (m_direction != 0)
            m_scroll.start();
        else
            m_scroll.stop();
        // Highlights the item a drop would land on. Over empty space there is none, and the window
        // ignores a drop there.
        setCurrentItem(itemAt(event->position().toPoint()));
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { m_scroll.stop(); }
    void dropEvent(QDropEvent* event) override
    {
        m_scroll.stop();
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        const QByteArray from = event->mimeData()->data(kLayerSetMime);
        // A drop of a layer needs both the marker and the pointer. For a free row, mid(4) cuts off
        // "row:", so "row:12" becomes 12.
        if (from == "tree" && m_dragged)
            m_window.DropLayerOnTree(m_dragged, target);
        else if (from.startsWith("row:"))
            m_window.DropRowOnTree(from.mid(4).toInt(), target);
        // The model has already moved the layer and the trees are rebuilt from it. Reporting a
        // copy tells the source that it has nothing to remove.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    // The list reads m_dragged to learn which layer was dropped on it.
    friend class CLayerSetDropList;
    CPanelLayerSetWindow& m_window;
    QTimer m_scroll;
    int m_direction = 0;
    QTreeWidgetItem* m_dragged = nullptr;
};

// The list of free layers: a row drags into the tree; a set's layer dropped here leaves its set.
class CLayerSetDropList final : public QTreeWidget {
public:
    CLayerSetDropList(CPanelLayerSetWindow& window, QWidget* parent) : QTreeWidget(parent), m_window(window)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
    }

protected:
    void startDrag(Qt::DropActions) override
    {
        QTreeWidgetItem* item = currentItem();
        if (!item)
            return;
        auto* mime = new QMimeData;
        // The row number equals the index in the model's rows, since Refill adds them in that
        // order. The third row is sent as "row:2".
        mime->setData(kLayerSetMime, "row:" + QByteArray::number(indexOfTopLevelItem(item)));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setHotSpot(QPoint(8, 8));
        drag->exec(Qt::CopyAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Rows of this list are not accepted back, as only a layer that is in a set can be taken
        // out of one.
        if (event->mimeData()->data(kLayerSetMime) == "tree")
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        // Relies on the window creating its set tree as a CLayerSetDropTree. Another class there
        // would make this cast invalid.
        auto* tree = static_cast<CLayerSetDropTree*>(&m_window.Sets());
        if (tree->m_dragged)
            m_window.DropLayerOnList(tree->m_dragged);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    CPanelLayerSetWindow& m_window;
};

CPanelLayerSetWindow::CPanelLayerSetWindow(CPanelLyrSetDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CPanelLyrSetDlg::kCaption);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Layer Set List", this), 0, 0);
    grid->addWidget(new QLabel("Layer List", this), 0, 1);
    // Both trees receive the window while it is still being built. Their constructors only store
    // the reference and must not call into it.
    m_sets = new CLayerSetDropTree(*this, this);
    m_sets->setObjectName("sets");
    m_sets->setHeaderHidden(true);
    m_layers = new CLayerSetDropList(*this, this);
    m_layers->setObjectName("layers");
    m_layers->setRootIsDecorated(false);
    m_layers->setHeaderLabels({"Layer Name", "Type"});
    m_layers->header()->resizeSection(0, 140);
    grid->addWidget(m_sets, 1, 0);
    grid->addWidget(m_layers, 1, 1);
    m_showEmpty = new QCheckBox("Show empty layers", this);
    m_showEmpty->setObjectName("showEmpty");
    grid->addWidget(m_showEmpty, 2, 1);
    auto* help = new QLabel("To add layers to a Layer Set, drag layers from the layer list and drop on to the desired "
                            "layer set name in the Layer Set  list.  To remove layers from a layer set, drag layers "
                            "back to the layer list.",
                            this);
    help->setWordWrap(true);
    grid->addWidget(help, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = PageButton("New Layer Set", "newSet", this);
    QPushButton* remove = PageButton("Delete Layer Set", "deleteSet", this);
    QPushButton* ok = PageButton("OK", "ok", this);
    QPushButton* cancel = PageButton("Cancel", "cancel", this);
    ok->setDefault(true);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(add, &QPushButton::clicked, this, [this] { NewSet(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSet(); });
    // The slot is virtual, so OK runs this window's own accept and hands over to the model first.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked rather than toggled, so the setChecked in Refill does not come back here.
    connect(m_showEmpty, &QCheckBox::clicked, this, [this](bool on) {
        m_model.SetShowEmptyLayers(on);
        Refill();
    });
    Refill();
    setMinimumSize(sizeHint());
}

// Rebuilds both sides from the model and deletes all items, so callers turn items into positions
// before they change anything. Sets always come back expanded.
void CPanelLayerSetWindow::Refill()
{
    m_sets->clear();
    for (const auto& root : m_model.Roots()) {
        auto* item = new QTreeWidgetItem(m_sets, {PageQ(root.name)});
        for (const auto& line : root.layers)
            new QTreeWidgetItem(item, {PageQ(line.text)});
        item->setExpanded(true);
    }
    // The selection is checked against the tree, because the model may name nothing or a place
    // that is gone. A layer out of range falls back to its set.
    if (const auto sel = m_model.Selected(); sel && sel->root >= 0 && sel->root < m_sets->topLevelItemCount()) {
        QTreeWidgetItem* root = m_sets->topLevelItem(sel->root);
        m_sets->setCurrentItem(sel->layer >= 0 && sel->layer < root->childCount() ? root->child(sel->layer) : root);
    }
    m_layers->clear();
    for (const auto& row : m_model.Rows()) {
        new QTreeWidgetItem(m_layers, {PageQ(row.text), QString::fromUtf8(LayerTypeName(row.type))});
    }
    m_showEmpty->setChecked(m_model.ShowEmptyLayers());
}

void CPanelLayerSetWindow::DropRowOnTree(int row, QTreeWidgetItem* target)
{
    // A drop on empty space names no set, so nothing changes.
    if (!target)
        return;
    m_model.DropRowOnTree(row, LayerSetPosOf(target));
    Refill();
}

void CPanelLayerSetWindow::DropLayerOnTree(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!target || !dragged)
        return;
    // Both positions are worked out before the model changes, while they still match it.
    m_model.DropTreeItemOnTree(LayerSetPosOf(dragged), LayerSetPosOf(target));
    Refill();
}

void CPanelLayerSetWindow::DropLayerOnList(QTreeWidgetItem* dragged)
{
    if (!dragged)
        return;
    // The layer's place in the list is left to the model. The drop point is not passed on.
    m_model.DropTreeItemOnList(LayerSetPosOf(dragged));
    Refill();
}

void CPanelLayerSetWindow::NewSet()
{
    m_model.NewLayerSet();
    Refill();
}

void CPanelLayerSetWindow::DeleteSet()
{
    QTreeWidgetItem* item = m_sets->currentItem();
    // Clicks in the tree are not reported to the model, so the current item is handed over just
    // before the deletion. With none current the model gets an empty selection.
    m_model.Select(item ? std::optional(LayerSetPosOf(item)) : std::nullopt);
    m_model.DeleteLayerSet();
    Refill();
}

void CPanelLayerSetWindow::accept()
{
    // Runs before the window closes, so the model is up to date when exec() returns. Cancel does
    // not come through here.
    m_model.OnOK();
    QDialog::accept();
}

bool CQtWindowDialogs::ShowPanelLayerSetSetup(CPanelLyrSetDlg& dialog)
{
    // The open set-up window becomes the parent, which keeps this one in front of it. With no
    // modal window open the parent is null, which Qt accepts.
    CPanelLayerSetWindow window(dialog, QApplication::activeModalWidget());
    return window.exec() == QDialog::Accepted;
}

// Does nothing when no modal window is open. The window is looked up at each call, so switching
// off and on again must happen with the same one active.
void CQtWindowDialogs::EnablePanelSetup(bool on)
{
    // The set-up is the modal window open while its page runs.
    if (QWidget* setup = QApplication::activeModalWidget())
        setup->setEnabled(on);
}
