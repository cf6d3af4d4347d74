/*
 * Runs a modal dialog that shows layer sets as a tree and layers as a two-column list, and turns
 * drags and button presses into calls on a shared model. Neither control changes its own rows: a
 * drop handler translates tree items into set and child numbers with Place, asks the model to make
 * the change, and calls Refill when the model reports success. Refill rebuilds both controls from
 * the model, including the selection, so the model stays the one source of what is shown. OK
 * passes the colour bar switch to the model before committing it.
 */
#include "app/LayerSetSetupWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "app/ExportNcWindow.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "navigator/ui/DragDropControls.h"
#include "shell/LayerSetSetup.h"
#include "view/ui/LayerTypeIcons.h"

namespace {
// The tree and list roles share the same numbers, which works because each pair is read only from
// its own control's items.
constexpr int kSetRole = Qt::UserRole;
constexpr int kChildRole = Qt::UserRole + 1;
constexpr int kListLayerRole = Qt::UserRole;
constexpr int kListTypeRole = Qt::UserRole + 1;
// "Layer Name" 70 %, "Type" the rest.
constexpr int kNameColumnPercent = 70;

// One icon serves every set in a refill, since the number comes from the model as a whole and not
// from the single set.
QIcon SetIconOf(int icon, const QStyle* style)
{
    // 0 a normal or panel set, 1 a drill set.
    return icon == 1 ? LayerTypeIcon(LayerTypeIconIndex(LT_NC)) : style->standardIcon(QStyle::SP_DirIcon);
}

// The list's two columns: the row's own text, then its type from the column's start.
class CTwoColumnDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints a copy of the option narrowed to the name column, so a long name
        // is cut off there and does not run under the type. In a row 200 pixels wide the split is
        // 140 and the type text starts at 144.
        QStyleOptionViewItem first = option;
        const int split = option.rect.width() * kNameColumnPercent / 100;
        first.rect.setWidth(split);
        QStyledItemDelegate::paint(painter, first, index);
        QRect rest = option.rect;
        rest.setLeft(option.rect.left() + split + 4);
        painter->save();
        // The base paint covered just the narrowed part, so the highlight is extended over the
        // rest of the row by hand before the type is drawn on it.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect.adjusted(split, 0, 0, 0), option.palette.highlight());
        painter->setPen(option.palette.color(
            (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, index.data(kListTypeRole).toString());
        painter->restore();
    }
};

}  // namespace

class CLayerSetTreeCtrl final : public CDragDropTreeCtrl {
public:
    // Drops inside the tree are switched on here; they arrive in DropOnItself.
    explicit CLayerSetTreeCtrl(CLayerSetSetupWindow& window) : m_window(window) { dropWithin = true; }
    void DropOnList(QListWidget&) override
    {
        // The source is read as numbers before the model changes. Refill deletes the tree's items,
        // so no item pointer may be used after it.
        const auto [set, child] = CLayerSetSetupWindow::Place(DropSource());
        if (m_window.Model().DropTreeOnList({set, child}))
            m_window.Refill();
    }
    void DropOnTree(QTreeWidget&) override {}
    void DropOnItself() override
    {
        const auto [set, child] = CLayerSetSetupWindow::Place(DropSource());
        // With no item highlighted, Place gives {-1, -1}, and the model is left to accept or
        // refuse that target.
        const auto [toSet, before] = CLayerSetSetupWindow::Place(HighlightedTreeItem());
        if (m_window.Model().MoveInTree({set, child}, {toSet, before}))
            m_window.Refill();
    }

private:
    CLayerSetSetupWindow& m_window;
};

class CLayerSetListCtrl final : public CDragDropListCtrl {
public:
    explicit CLayerSetListCtrl(CLayerSetSetupWindow& window) : m_window(window)
    {
        // A view does not take ownership of its delegate, so the list is made its parent and
        // deletes it.
        setItemDelegate(new CTwoColumnDelegate(this));
    }
    void DropOnTree(QTreeWidget&) override
    {
        // Unlike a move within the tree, a drop from the list needs both a target item and a
        // dragged row; without either, the model is not asked.
        QTreeWidgetItem* target = HighlightedTreeItem();
        if (!target || DraggedRow() < 0)
            return;
        const auto [set, before] = CLayerSetSetupWindow::Place(target);
        if (m_window.Model().DropListOnTree(DraggedRow(), {set, before}))
            m_window.Refill();
    }

private:
    CLayerSetSetupWindow& m_window;
};

// The model is held by reference and must outlive the window. The final Refill touches the tree,
// the list and the Delete button, so it has to come after all of them have been created.
CLayerSetSetupWindow::CLayerSetSetupWindow(CLayerSetSetupModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(m_model.Caption()));
    auto* grid = new QGridLayout(this);
    m_tree = new CLayerSetTreeCtrl(*this);
    m_tree->setHeaderHidden(true);
    m_list = new CLayerSetListCtrl(*this);
    grid->addWidget(new QLabel(QStringLiteral("Layer Set List")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Layer List")), 0, 1);
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    // The header is a plain row of labels whose stretch factors, 70 and 30, follow the same
    // constant as the delegate's split, so changing the constant moves both.
    headerRow->addWidget(new QLabel(QStringLiteral("Layer Name")), kNameColumnPercent);
    headerRow->addWidget(new QLabel(QStringLiteral("Type")), 100 - kNameColumnPercent);
    grid->addWidget(header, 1, 1);
    grid->addWidget(m_tree, 1, 0, 2, 1);
    grid->addWidget(m_list, 2, 1);
    m_colourBar = new QCheckBox(QStringLiteral("Enable color bar to control layer sets"));
    m_colourBar->setChecked(m_model.ColourBarSwitch());
    m_colourBar->setEnabled(m_model.ColourBarSwitchEnabled());
    grid->addWidget(m_colourBar, 3, 0, 1, 2);
    auto* help = new QLabel(QStringLiteral(
        "To add layers to a Layer Set, drag layers from the layer list and drop on to the desired layer set name in "
        "the Layer Set  list.  To remove layers from a layer set, drag layers back to the layer list."));
    help->setWordWrap(true);
    grid->addWidget(help, 4, 0, 1, 2);
    m_new = new QPushButton(QStringLiteral("New Layer Set"));
    m_delete = new QPushButton(QStringLiteral("Delete Layer Set"));
    m_new->setEnabled(m_model.NewLayerSetEnabled());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(m_new, QDialogButtonBox::ActionRole);
    buttons->addButton(m_delete, QDialogButtonBox::ActionRole);
    grid->addWidget(buttons, 5, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QObject::connect(m_new, &QPushButton::clicked, this, [this] {
        if (m_model.NewLayerSet()) {
            // The new set is taken to be the last one: with three sets after the call, {2, -1}
            // selects the third set itself and none of its layers. Select comes before Refill
            // because Refill reads the selection back from the model.
            m_model.Select({static_cast<int>(m_model.Sets().size()) - 1, -1});
            Refill();
        }
    });
    QObject::connect(m_delete, &QPushButton::clicked, this, [this] {
        m_model.DeleteLayerSet();
        Refill();
    });
    // Keeps the model's selection in step with the user's. A null item, when nothing is current,
    // is passed on as {-1, -1}.
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const auto [set, child] = Place(item);
        m_model.Select({set, child});
        UpdateButtons();
    });
    resize(560, 420);
    Refill();
}

CLayerSetSetupWindow::~CLayerSetSetupWindow() = default;

// Defined here because converting to the base class reference needs the full control types, which
// the header only declares by name.
CDragDropTreeCtrl& CLayerSetSetupWindow::Tree() { return *m_tree; }
CDragDropListCtrl& CLayerSetSetupWindow::List() { return *m_list; }

// Reads back the numbers Refill stored on the item, so they hold just until the next change to the
// sets. The second layer of the first set gives {0, 1}; the first set's own row gives {0, -1}.
std::pair<int, int> CLayerSetSetupWindow::Place(const QTreeWidgetItem* item)
{
    if (!item)
        return {-1, -1};
    return {item->data(0, kSetRole).toInt(), item->data(0, kChildRole).toInt()};
}

void CLayerSetSetupWindow::Refill()
{
    // A drop refills from inside the drag: neither control keeps pointers to the old items.
    m_tree->ForgetItems();
    m_list->ForgetItems();
    const CLayerSetSetupModel::TreeItem selected = m_model.Selected();
    QTreeWidgetItem* select = nullptr;
    // Clearing the tree and setting the current item would otherwise run the currentItemChanged
    // handler and overwrite the model's selection halfway through the rebuild.
    m_tree->blockSignals(true);
    m_tree->clear();
    const auto& sets = m_model.Sets();
    for (int s = 0; s < static_cast<int>(sets.size()); ++s) {
        auto* root = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(sets[static_cast<size_t>(s)].name)});
        root->setData(0, kSetRole, s);
        root->setData(0, kChildRole, -1);
        root->setIcon(0, SetIconOf(m_model.SetIcon(), style()));
        const auto& layers = sets[static_cast<size_t>(s)].layers;
        for (int c = 0; c < static_cast<int>(layers.size()); ++c) {
            const int layer = layers[static_cast<size_t>(c)];
            auto* child = new QTreeWidgetItem(root, QStringList{QString::fromStdString(m_model.LayerText(layer))});
            child->setData(0, kSetRole, s);
            child->setData(0, kChildRole, c);
            child->setIcon(0, LayerTypeIcon(LayerTypeIconIndex(m_model.LayerIcon(layer) - 2)));
            if (selected.set == s && selected.child == c)
                select = child;
        }
        // A selection whose set number matches no row leaves the select pointer null, and the tree
        // then gets no current item.
        if (selected.set == s && selected.child < 0)
            select = root;
        root->setExpanded(true);
    }
    if (select)
        m_tree->setCurrentItem(select);
    m_tree->blockSignals(false);
    m_list->clear();
    for (int layer : m_model.ListLayers()) {
        auto* row = new QListWidgetItem(LayerTypeIcon(LayerTypeIconIndex(m_model.LayerIcon(layer) - 2)),
                                        QString::fromStdString(m_model.LayerText(layer)), m_list);
        row->setData(kListLayerRole, layer);
        row->setData(kListTypeRole, QString::fromStdString(m_model.TypeText(layer)));
    }
    if (m_model.SelectedListRow() >= 0)
        m_list->setCurrentRow(m_model.SelectedListRow());
    // Needed explicitly, because the handler that normally updates the button was blocked during
    // the rebuild.
    UpdateButtons();
}

void CLayerSetSetupWindow::UpdateButtons() { m_delete->setEnabled(m_model.DeleteLayerSetEnabled()); }

// The switch is stored before Ok so that the model commits with the box's present state. Nothing
// is written to the model when the box is merely clicked.
void CLayerSetSetupWindow::accept()
{
    m_model.SetColourBarSwitch(m_colourBar->isChecked());
    m_model.Ok();
    QDialog::accept();
}

// Blocks until the dialog closes. Cancel and closing the window both return false.
bool CQtWindowDialogs::ShowLayerSetSetup(CLayerSetSetupModel& dialog)
{
    CLayerSetSetupWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
