/*
 * Shows the select filter as a tree and turns clicks and edits into calls on the model. Group
 * items are built once; Show deletes and rebuilds the leaves below them from the model's rows. A
 * click or edit goes to the model, whose answer goes to Changed, which redraws the tree and then
 * calls the apply callback. Signals that arrive while the tree is being rebuilt are ignored.
 */
#include "commands/edit/ui/SelectFilterBar.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/edit/ui/ApertureSelectWindow.h"
#include "layers/LayerTable.h"

namespace {

// The order must match GroupIndex: a name's position here, its enum value and its top-level place
// in the tree are used as one number.
constexpr const char* kGroups[] = {"Mode", "Types", "Layers", "D-Codes", "Tools", "Polarity"};
enum GroupIndex { kMode, kTypes, kLayers, kDcodes, kTools, kPolarity };
// Item data: the group of a leaf and its row; groups carry -1 as the row.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;

// A null item, as from a right click on empty space, gives -1 and so matches no group.
int GroupOf(const QTreeWidgetItem* item) { return item ? item->data(0, kGroupRole).toInt() : -1; }
int RowOf(const QTreeWidgetItem* item) { return item ? item->data(0, kRowRole).toInt() : -1; }

// Makes one of two kinds of leaf: a text that can be edited and has no check box, or a check box
// whose text is fixed. The tick is ignored for an editable leaf.
QTreeWidgetItem* Leaf(QTreeWidgetItem* group, int g, int row, const std::string& text, bool ticked, bool editable)
{
    auto* item = new QTreeWidgetItem(group, {QString::fromStdString(text)});
    item->setData(0, kGroupRole, g);
    item->setData(0, kRowRole, row);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (editable) {
        flags |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
    } else {
        flags |= Qt::ItemIsUserCheckable;
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    item->setFlags(flags);
    return item;
}

}  // namespace

CSelectFilterBarView::CSelectFilterBarView(CSelectFilterBarModel& model, std::function<void()> apply, QWidget* parent)
    : QWidget(parent), m_model(model), m_apply(std::move(apply))
{
    // The aperture picker over the current design, unless the owner gives another.
    m_picker = [this](bool tools, const std::string& text) {
        return PickFilterCodesInWindow(tools, text, GetLayerTable(), this);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("2383"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree);
    // Added in enum order and never removed, so topLevelItem(kLayers) stays the "Layers" group
    // through every Show.
    for (int g = 0; g < 6; ++g) {
        auto* group = new QTreeWidgetItem(m_tree, {QString::fromLatin1(kGroups[g])});
        group->setData(0, kGroupRole, g);
        group->setData(0, kRowRole, -1);
        group->setFlags(Qt::ItemIsEnabled);
    }
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (!m_showing)
            Click(item);
    });
    // Only the text leaves of "D-Codes" and "Tools" are handled here. Ticking a box raises this
    // signal too, but that is dealt with by itemClicked.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_showing)
            return;
        const int g = GroupOf(item);
        if ((g == kDcodes || g == kTools) && RowOf(item) == 0)
            EditText(item, item->text(0));
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For the two text groups MenuFor opens the picker itself and returns null, so no menu
        // follows.
        if (QMenu* menu = MenuFor(m_tree->itemAt(at)))
            menu->exec(m_tree->viewport()->mapToGlobal(at));
    });
    Show();
}

QTreeWidgetItem* CSelectFilterBarView::Group(const char* name) const
{
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g)
        if (m_tree->topLevelItem(g)->text(0) == QLatin1String(name))
            return m_tree->topLevelItem(g);
    return nullptr;
}

void CSelectFilterBarView::Show()
{
    m_showing = true;
    const QSignalBlocker quiet(m_tree);
    const tagFILTERROWS& rows = m_model.Rows();
    // The old leaves are freed here, so an item pointer obtained before Show is dangling
    // afterwards. Click and EditText therefore read group and row first and leave the item alone
    // once Show has run.
    for (int g = 0; g < 6; ++g)
        qDeleteAll(m_tree->topLevelItem(g)->takeChildren());
    const auto fill = [](QTreeWidgetItem* group, int g, const std::vector<tagFILTERROW>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            Leaf(group, g, static_cast<int>(i), list[i].text, list[i].ticked, false);
    };
    fill(m_tree->topLevelItem(kMode), kMode, rows.modes);
    fill(m_tree->topLevelItem(kTypes), kTypes, rows.types);
    fill(m_tree->topLevelItem(kLayers), kLayers, rows.layers);
    // Without rows (no command has shown a filter) the text and polarity items wait too.
    if (!rows.modes.empty()) {
        Leaf(m_tree->topLevelItem(kDcodes), kDcodes, 0, rows.dcodeText, false, true);
        Leaf(m_tree->topLevelItem(kTools), kTools, 0, rows.toolText, false, true);
        Leaf(m_tree->topLevelItem(kPolarity), kPolarity, 0, "Dark", rows.dark, false);
        Leaf(m_tree->topLevelItem(kPolarity), kPolarity, 1, "Clear", rows.clear, false);
    }
    // One flag governs all groups, so a group opened or closed by hand falls back to the model's
    // state at the next rebuild.
    if (m_model.Expanded())
        m_tree->expandAll();
    else
        m_tree->collapseAll();
    m_tree->setEnabled(m_model.Enabled());
    m_showing = false;
}

// Takes the model's answer to a click or edit. On false nothing is redrawn and the callback is not
// run. Show comes before the callback, so the bar already has the new state while the callback
// works.
void CSelectFilterBarView::Changed(bool changed)
{
    if (!changed)
        return;
    Show();
    if (m_apply)
        m_apply();
}

void CSelectFilterBarView::Click(QTreeWidgetItem* item)
{
    const int row = RowOf(item);
    // Groups carry row -1, so a click on one changes nothing in the filter.
    if (row < 0)
        return;
    const auto r = static_cast<size_t>(row);
    switch (GroupOf(item)) {
    case kMode:
        Changed(m_model.ClickMode(r));
        break;
    case kTypes:
        Changed(m_model.ClickType(r));
        break;
    case kLayers:
        Changed(m_model.ClickLayer(r));
        break;
    case kPolarity:
        // Row 0 is "Dark" and passes true; row 1 is "Clear" and passes false.
        Changed(m_model.ClickPolarity(row == 0));
        break;
    case kDcodes:
    case kTools: {
        const bool tools = GroupOf(item) == kTools;
        if (!m_picker)
            break;
        // The picker starts from the text the model holds. No value in the answer leaves the
        // filter as it was, while an empty string is still passed on as a new text.
        const auto text = m_picker(tools, tools ? m_model.Rows().toolText : m_model.Rows().dcodeText);
        if (text)
            Changed(tools ? m_model.EditToolText(*text) : m_model.EditDcodeText(*text));
        break;
    }
    default:
        break;
    }
}

// When the model reports no change, Show puts its own text back over what was typed, so the leaf
// does not keep a text the model does not hold.
void CSelectFilterBarView::EditText(QTreeWidgetItem* item, const QString& text)
{
    const std::string t = text.toStdString();
    const bool changed = GroupOf(item) == kTools ? m_model.EditToolText(t) : m_model.EditDcodeText(t);
    if (changed)
        Changed(true);
    else
        Show();
}

QMenu* CSelectFilterBarView::MenuFor(QTreeWidgetItem* item)
{
    const int g = GroupOf(item);
    if (g == kDcodes || g == kTools) {
        // The picker opens as for a click on the text item.
        if (QTreeWidgetItem* text = m_tree->topLevelItem(g)->child(0))
            Click(text);
        return nullptr;
    }
    if (RowOf(item) != -1)
        return nullptr;
    // "Layers" has the menu unless the filter is limited to one layer; with no filter set it is
    // offered. "Mode" falls through to null, and so does a null item, whose group and row are both
    // -1.
    CSelectFilterBarModel::Group group;
    if (g == kTypes)
        group = CSelectFilterBarModel::Group::Types;
    else if (g == kPolarity)
        group = CSelectFilterBarModel::Group::Polarity;
    else if (g == kLayers && !(m_model.Filter() && m_model.Filter()->oneLayerOnly))
        group = CSelectFilterBarModel::Group::Layers;
    else
        return nullptr;
    // Just one menu is kept: a pointer returned earlier becomes invalid when the next menu is
    // built.
    delete m_menu;
    m_menu = new QMenu(this);
    QAction* on = m_menu->addAction(QStringLiteral("All On"));
    QAction* off = m_menu->addAction(QStringLiteral("All Off"));
    on->setData(40000);
    off->setData(40001);
    // The group is captured by value, since the local variable is gone by the time an entry is
    // chosen.
    connect(on, &QAction::triggered, this, [this, group] { Changed(m_model.SetAll(group, true)); });
    connect(off, &QAction::triggered, this, [this, group] { Changed(m_model.SetAll(group, false)); });
    return m_menu;
}
