/*
 * Lets the user group layers into composites by dragging between a tree of composites and a list
 * of free layers. Both controls and the buttons pass each edit straight to the model, and Refill()
 * then rebuilds the tree and the list from it. Tree items carry their place as a pair of composite
 * and member index, which Place() reads back, so these indexes hold just until the next refill.
 * Since edits reach the model at once, the result of the dialog tells the caller whether they were
 * confirmed.
 */
#include "app/CompositeSetupWindow.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app/ExportNcWindow.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StackupEditorData.h"
#include "navigator/ui/DragDropControls.h"
#include "shell/CompositeSetup.h"
#include "view/ui/LayerTypeIcons.h"

namespace {
// The layer number, set on member items and on list rows but not on composite items.
constexpr int kLayerRole = Qt::UserRole;
constexpr int kCompositeRole = Qt::UserRole + 1;
// The index within the composite, or -1 on the composite's own item; that value tells the two
// kinds apart.
constexpr int kMemberRole = Qt::UserRole + 2;

// Red for an active layer wins over grey for an empty one. A null layer gets black.
QColor LayerTextColour(const CLayer* layer)
{
    if (layer && layer->IsActiveLayer())
        return QColor(255, 0, 0);
    if (layer && layer->IsEmpty(true))
        return QColor(192, 192, 192);
    return QColor(0, 0, 0);
}
}  // namespace

class CCompositeTree final : public CDragDropTreeCtrl {
public:
    explicit CCompositeTree(CCompositeSetupWindow& window) : m_window(window)
    {
        dropOntoOthers = true;
        dropWithin = true;
    }
    // A member dragged to the list leaves its composite. Dragging a composite itself gives member
    // -1 and does nothing.
    void DropOnList(QListWidget&) override
    {
        const auto [composite, member] = CCompositeSetupWindow::Place(DropSource());
        if (member >= 0 && m_window.Model().ReturnToList(composite, member))
            m_window.Refill();
    }
    void DropOnTree(QTreeWidget&) override {}
    // Moves a member within its composite or to another one. Dropped on a member, it passes that
    // member's index as the place; dropped on a composite item, it passes -1.
    void DropOnItself() override
    {
        const auto [composite, member] = CCompositeSetupWindow::Place(DropSource());
        const auto [toComposite, before] = CCompositeSetupWindow::Place(HighlightedTreeItem());
        if (member < 0 || toComposite < 0)
            return;
        if (m_window.Model().MoveMember(composite, member, toComposite, before))
            m_window.Refill(toComposite, -2);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QTreeWidgetItem* item = itemAt(event->pos());
        // Polarity belongs to a member's layer, so composites and empty space get no menu.
        if (!item || CCompositeSetupWindow::Place(item).second < 0)
            return;
        setCurrentItem(item);
        const int layer = item->data(0, kLayerRole).toInt();
        QMenu menu(this);
        QAction* clear = menu.addAction(QStringLiteral("Clear"));
        QAction* dark = menu.addAction(QStringLiteral("Dark"));
        // Whatever the model does not report as dark is ticked as Clear.
        const bool isDark = m_window.Model().Polarity(layer) == CCompositeSetupModel::kDark;
        clear->setCheckable(true);
        clear->setChecked(!isDark);
        dark->setCheckable(true);
        dark->setChecked(isDark);
        // SetPolarityOf() ends in a refill that deletes the item, so the item must not be touched
        // after this call. Dismissing the menu gives null and changes nothing.
        if (QAction* chosen = menu.exec(event->globalPos()))
            m_window.SetPolarityOf(item, chosen == dark);
    }

private:
    CCompositeSetupWindow& m_window;
};

class CCompositeList final : public CDragDropListCtrl {
public:
    explicit CCompositeList(CCompositeSetupWindow& window) : m_window(window) {}
    // Adds the dragged free layer to the composite under the cursor; the target may be the
    // composite or one of its members.
    void DropOnTree(QTreeWidget&) override
    {
        QListWidgetItem* row = item(DraggedRow());
        QTreeWidgetItem* target = HighlightedTreeItem();
        if (!row || !target)
            return;
        // The layer and the place are copied out first, because Refill() deletes both the row and
        // the target.
        const int layer = row->data(kLayerRole).toInt();
        const auto [composite, before] = CCompositeSetupWindow::Place(target);
        if (m_window.Model().AddToComposite(layer, composite, before))
            m_window.Refill(composite, -2);
    }

private:
    CCompositeSetupWindow& m_window;
};

CCompositeSetupWindow::CCompositeSetupWindow(CCompositeSetupModel& model, const CLayerTable& design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(QStringLiteral("Composite Setup"));
    auto* grid = new QGridLayout(this);
    // Both controls are made without a parent; adding them to the grid gives them to the dialog.
    m_tree = new CCompositeTree(*this);
    m_list = new CCompositeList(*this);
    grid->addWidget(new QLabel(QStringLiteral("Composite List")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Layer List")), 0, 1);
    grid->addWidget(m_tree, 1, 0);
    grid->addWidget(m_list, 1, 1);
    m_new = new QPushButton(QStringLiteral("New Composite"));
    m_delete = new QPushButton(QStringLiteral("Delete Composite"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Buttons with the action role send neither accepted nor rejected, so these two leave the
    // dialog open.
    buttons->addButton(m_new, QDialogButtonBox::ActionRole);
    buttons->addButton(m_delete, QDialogButtonBox::ActionRole);
    auto* help = new QLabel(QStringLiteral(
        "To add layers to a composite, drag layers from the layer list and drop on to the desired composite in the "
        "composite list.  To remove layers from a composite, drag layers back to the layer list.  Right-click on a "
        "layer within a composite to select polarity."));
    help->setWordWrap(true);
    grid->addWidget(help, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // NewComposite() gives the index to select, and -1 selects the composite item itself, ready
    // for Delete or a drop.
    QObject::connect(m_new, &QPushButton::clicked, this, [this] { Refill(m_model.NewComposite(), -1); });
    QObject::connect(m_delete, &QPushButton::clicked, this, [this] {
        const auto [composite, member] = Place(m_tree->currentItem());
        // Delete acts on a composite item alone, never on a selected member, matching
        // UpdateButtons().
        if (composite >= 0 && member < 0 && m_model.DeleteComposite(composite))
            Refill();
    });
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    // Comes last, since it uses the tree, the list and the Delete button.
    Refill();
}

CCompositeSetupWindow::~CCompositeSetupWindow() = default;

CDragDropTreeCtrl& CCompositeSetupWindow::Tree() { return *m_tree; }
CDragDropListCtrl& CCompositeSetupWindow::List() { return *m_list; }

// Gives -1, -1 for no item, 2, -1 for the third composite and 2, 0 for its first member. Callers
// test the second number to learn whether they have a member.
std::pair<int, int> CCompositeSetupWindow::Place(const QTreeWidgetItem* item)
{
    if (!item)
        return {-1, -1};
    return {item->data(0, kCompositeRole).toInt(), item->data(0, kMemberRole).toInt()};
}

// Rebuilds both controls and then selects one tree item: selectMember is a member index, -1 for
// the composite itself or -2 for its last member. Indexes that match nothing leave no item
// selected.
void CCompositeSetupWindow::Refill(int selectComposite, int selectMember)
{
    // A drop refills from inside the drag: neither control keeps pointers to the old items.
    m_tree->ForgetItems();
    m_list->ForgetItems();
    m_tree->clear();
    QTreeWidgetItem* select = nullptr;
    const auto& composites = m_model.Composites();
    for (int c = 0; c < static_cast<int>(composites.size()); ++c) {
        auto* root = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(m_model.CompositeText(c))});
        root->setData(0, kCompositeRole, c);
        root->setData(0, kMemberRole, -1);
        root->setIcon(0, LayerTypeIcon(kCompositeIcon));
        const auto& members = composites[static_cast<size_t>(c)].members;
        for (int m = 0; m < static_cast<int>(members.size()); ++m) {
            const int layer = members[static_cast<size_t>(m)];
            auto* child = new QTreeWidgetItem(root, QStringList{QString::fromStdString(m_model.MemberText(layer))});
            child->setData(0, kCompositeRole, c);
            child->setData(0, kMemberRole, m);
            child->setData(0, kLayerRole, layer);
            child->setForeground(0, LayerTextColour(m_design.GetLayer(layer)));
            // The icon shows the polarity, so a change of polarity needs a refill to become
            // visible.
            child->setIcon(0,
                           style()->standardIcon(m_model.Polarity(layer) == CCompositeSetupModel::kDark
                                                     ? QStyle::SP_DialogYesButton
                                                     : QStyle::SP_DialogNoButton));
            // -2: the last member of the composite, where a drop puts it.
            if (c == selectComposite &&
                (m == selectMember || (selectMember == -2 && m + 1 == static_cast<int>(members.size()))))
                select = child;
        }
        if (c == selectComposite && selectMember == -1)
            select = root;
        root->setExpanded(true);
    }
    m_list->clear();
    for (int layer : m_model.FreeLayers()) {
        const CLayer* l = m_design.GetLayer(layer);
        // A layer number without a layer in the design still gets its row, with the icon of type
        // 19 and black text.
        auto* row = new QListWidgetItem(LayerTypeIcon(LayerTypeIconIndex(l ? l->Type : 19)),
                                        QString::fromStdString(m_model.FreeText(layer)), m_list);
        row->setData(kLayerRole, layer);
        row->setForeground(LayerTextColour(l));
    }
    if (select)
        m_tree->setCurrentItem(select);
    // Called outright, because with nothing to select no change of current item follows the
    // rebuild to update the button.
    UpdateButtons();
}

// Reads place and layer from the item before Refill() deletes it, then selects the same member
// again by its index.
void CCompositeSetupWindow::SetPolarityOf(QTreeWidgetItem* member, bool dark)
{
    const auto [composite, index] = Place(member);
    if (index < 0)
        return;
    m_model.SetPolarity(member->data(0, kLayerRole).toInt(), dark);
    Refill(composite, index);
}

void CCompositeSetupWindow::UpdateButtons()
{
    const auto [composite, member] = Place(m_tree->currentItem());
    // Enabled for a composite item alone; with no current item, Place() gives -1 and the button is
    // off.
    m_delete->setEnabled(composite >= 0 && member < 0);
}

bool CQtWindowDialogs::ShowCompositeSetup(CCompositeSetupModel& dialog)
{
    CCompositeSetupWindow window(dialog, dialog.Design(), m_parent);
    return window.exec() == QDialog::Accepted;
}
