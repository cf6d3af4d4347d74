/*
 * Puts two dialog models on screen: the stencil shape picker, and the automatic conversion with
 * its replacement rules and layer pairs. The models hold the data; in both windows Follow rebuilds
 * the widgets from the model and Take carries the user's choices back. Since Follow overwrites
 * what is on screen, the shape window calls Take before each action on its model and Follow after
 * it. The conversion window opens the shape picker to change a rule's shape, and hands its caller
 * a number for the button pressed instead of a plain yes or no.
 */
#include "app/StencilConversionWindows.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The layer masks of the pick lists: the destination of the picker, a first pair, a pair's source
// and its destination.
constexpr uint64_t kDestinationLayers = 0x3E7FFC5;
// Differs from kSourceLayers in bit 1 alone: the low byte is 0xD1 here and 0xD3 there.
constexpr uint64_t kFirstPairLayers = 0x2FFFFD1;
constexpr uint64_t kSourceLayers = 0x2FFFFD3;
constexpr uint64_t kPairDestinationLayers = 0x67FFC5;

}  // namespace

// The widgets are children of the window and go with it. The model is held by reference, so it
// must outlive the window.
CStencilShapesWindow::CStencilShapesWindow(CStencilShapesDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(Q(model.Caption()));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({tr("Name"), tr("Type"), tr("Size")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list, 1);

    auto* destination = new QHBoxLayout;
    m_destinationLabel = new QLabel(tr("Destination Layer:"), this);
    m_destination = new QLineEdit(this);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    destination->addWidget(m_destinationLabel);
    destination->addWidget(m_destination, 1);
    destination->addWidget(m_drop);
    layout->addLayout(destination);
    m_delete = new QCheckBox(tr("Delete source pads"), this);
    m_analysis = new QCheckBox(tr("Generate analysis information on replacement"), this);
    layout->addWidget(m_delete);
    layout->addWidget(m_analysis);

    auto* buttons = new QHBoxLayout;
    auto* newShape = new QPushButton(tr("New..."), this);
    newShape->setObjectName(QStringLiteral("2499"));
    auto* editShape = new QPushButton(tr("Edit..."), this);
    editShape->setObjectName(QStringLiteral("6"));
    buttons->addWidget(newShape);
    buttons->addWidget(editShape);
    m_deleteShape = new QPushButton(tr("Delete"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(m_deleteShape);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Asked once, at construction. Hidden check boxes still take part in Take and Follow; they
    // hand back the values Follow gave them, so the model's settings survive a picker that doesn't
    // show them.
    const bool shown = model.ShowsDestination();
    for (QWidget* w : std::initializer_list<QWidget*>{m_destinationLabel, m_destination, m_drop, m_delete, m_analysis})
        w->setVisible(shown);

    // Goes to this class's own accept, which can keep the window open, while Cancel closes it at
    // once.
    connect(ok, &QPushButton::clicked, this, &CStencilShapesWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // DeleteSelected is given no row. It relies on Take having just passed the list's selection to
    // the model.
    connect(m_deleteShape, &QPushButton::clicked, this, [this] {
        Take();
        m_model.DeleteSelected();
        Follow();
    });
    connect(newShape, &QPushButton::clicked, this, [this] {
        Take();
        m_model.New();
        Follow();
    });
    connect(editShape, &QPushButton::clicked, this, [this] {
        Take();
        m_model.Edit();
        Follow();
    });
    // Sent on Enter or when the field loses focus, not at each keystroke. Take leaves this text
    // alone, so this is where typed destinations reach the model; Follow then shows the model's
    // own wording of it.
    connect(m_destination, &QLineEdit::editingFinished, this, [this] {
        Take();
        m_model.SetDestinationText(m_destination->text().toStdString());
        Follow();
    });
    connect(m_drop, &QToolButton::clicked, this, [this] {
        // The drop list is built from the design's layers, so without a design the button does
        // nothing.
        if (!m_model.Design())
            return;
        Take();
        bool picked = false;
        const int v = PickLayerDropList(*m_model.Design(), m_drop, nullptr, m_model.GetDestinationLayer(),
                                        kDestinationLayers, &picked);
        // The list's answer is one above the index SetDestination takes: 5 becomes 4. When nothing
        // was picked the answer is ignored and the destination stays.
        if (picked)
            m_model.SetDestination(v - 1);
        Follow();
    });
    Follow();
}

// The row number is the item's position in the list, which matches the model because Follow adds
// the items in the order of Rows(). With nothing selected the model gets -1.
void CStencilShapesWindow::Take()
{
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    m_model.SelectRow(chosen.isEmpty() ? -1 : m_list->indexOfTopLevelItem(chosen.front()));
    m_model.deleteSource = m_delete->isChecked();
    m_model.generateAnalysis = m_analysis->isChecked();
}

void CStencilShapesWindow::Follow()
{
    // Deletes the items and the selection with them, so item pointers must not be kept across a
    // Follow.
    m_list->clear();
    for (const CStencilShapesDialog::tagROW& row : m_model.Rows())
        new QTreeWidgetItem(m_list, {Q(row.name), Q(row.kindName), Q(row.size)});
    // Making the item current also selects it, so the next Take reads the same row back instead of
    // -1.
    if (m_model.SelectedRow() >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(m_model.SelectedRow()));
    for (int c = 0; c < 3; ++c)
        m_list->resizeColumnToContents(c);
    m_destination->setText(Q(m_model.DestinationText()));
    m_delete->setChecked(m_model.deleteSource);
    m_delete->setEnabled(m_model.DeleteSourceEnabled());
    m_analysis->setChecked(m_model.generateAnalysis);
    m_deleteShape->setEnabled(m_model.SelectedRow() >= 0);
}

// When the model's Ok answers false the window stays open with the user's entries intact.
void CStencilShapesWindow::accept()
{
    Take();
    if (m_model.Ok())
        QDialog::accept();
}

bool CQtStencilShapesWindow::ShowStencilShapes(CStencilShapesDialog& dialog)
{
    CStencilShapesWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

// The signals are connected before the closing Follow fills the lists, so that first fill already
// depends on m_following to keep itemChanged quiet.
CAutoStencilConvertWindow::CAutoStencilConvertWindow(CAutomaticStencilConversionDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Replacement Rules"), this));
    m_rules = new QTreeWidget(this);
    m_rules->setColumnCount(5);
    m_rules->setHeaderLabels({tr("Stencil Shape"), tr("Item 1"), tr("Item 2"), tr("Spacing"), tr("Description")});
    m_rules->setRootIsDecorated(false);
    m_rules->setToolTip(tr("Right click to delete entries"));
    // Without this policy a right click would not send customContextMenuRequested, and RuleMenu
    // would never open.
    m_rules->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_rules, 2);
    layout->addWidget(new QLabel(tr("Conversion Layers"), this));
    m_layers = new QTreeWidget(this);
    m_layers->setColumnCount(2);
    m_layers->setHeaderLabels({tr("Source Layer"), tr("Destination Layer")});
    m_layers->setRootIsDecorated(false);
    m_layers->setToolTip(tr("Click items to change, right click to add/delete"));
    layout->addWidget(m_layers, 1);
    m_ignore = new QCheckBox(tr("Don't convert items in Select Group"), this);
    m_analysis = new QCheckBox(tr("Generate analysis information on replacement"), this);
    m_delete = new QCheckBox(tr("Delete source pads when source and destination layers are different"), this);
    layout->addWidget(m_ignore);
    layout->addWidget(m_analysis);
    layout->addWidget(m_delete);
    layout->addWidget(new QLabel(tr("Tip: Create Rules using Stencils|Manual Conversion"), this));

    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton(tr("Load..."), this);
    auto* save = new QPushButton(tr("Save..."), this);
    auto* run = new QPushButton(tr("Run"), this);
    auto* close = new QPushButton(tr("Close"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    run->setDefault(true);
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(run);
    buttons->addWidget(close);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(run, &QPushButton::clicked, this, [this] { End(1); });
    connect(close, &QPushButton::clicked, this, [this] { End(2135); });
    connect(cancel, &QPushButton::clicked, this, [this] { End(2); });
    // Qt sends itemChanged for changes made by code as well as by the user. Those made by Follow
    // are skipped through m_following, and the check box sits in column 0, so other columns don't
    // matter.
    connect(m_rules, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_following || column != 0)
            return;
        const int row = m_rules->indexOfTopLevelItem(item);
        // ToggleRule is told the row but not the wanted state, so it is called only when box and
        // model disagree. With the rule checked in the model and the box just cleared, true !=
        // false and it toggles; a change that leaves the box alone compares equal and does
        // nothing.
        if (row >= 0 && row < static_cast<int>(m_model.RuleRows().size()) &&
            m_model.RuleRows()[static_cast<std::size_t>(row)].checked != (item->checkState(0) == Qt::Checked))
            m_model.ToggleRule(row);
    });
    connect(m_rules, &QWidget::customContextMenuRequested, this, &CAutoStencilConvertWindow::RuleMenu);
    // Passes the row number and not the item, because LayerClicked ends in Follow, which deletes
    // the items.
    connect(m_layers, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int column) { LayerClicked(m_layers->indexOfTopLevelItem(item), column); });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, tr("Open Stencil Conversion File"), Q(m_model.CurrentFolder()),
                                         tr("Stencil Conversion Files (*.ini)"));
        // An empty path means the file dialog was cancelled. The lists are rebuilt only after a
        // successful load.
        if (!path.isEmpty() && m_model.Load(path.toStdString()))
            Follow();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, tr("Save Stencil Conversion File As"), Q(m_model.CurrentFolder()),
                                         tr("Stencil Conversion Files (*.ini)"));
        if (!path.isEmpty())
            m_model.Save(path.toStdString());
        Follow();
    });
    Follow();
}

void CAutoStencilConvertWindow::Take()
{
    m_model.ignoreSelectGroup = m_ignore->isChecked();
    m_model.generateAnalysis = m_analysis->isChecked();
    m_model.deleteSourcePads = m_delete->isChecked();
}

// Stores the number for Answer and takes the check boxes before closing. Only 2 rejects; 1 and
// 2135 both accept, so the dialog's result can't tell Run from Close and callers need Answer.
void CAutoStencilConvertWindow::End(int answer)
{
    m_answer = answer;
    Take();
    if (answer == 2)
        reject();
    else
        accept();
}

// The flag must stay set from before the first item is made until the last one is filled, or
// building the rows would look like the user ticking rules.
void CAutoStencilConvertWindow::Follow()
{
    m_following = true;
    setWindowTitle(Q(m_model.Title()));
    m_rules->clear();
    for (const auto& row : m_model.RuleRows()) {
        auto* item = new QTreeWidgetItem(
            m_rules, {Q(row.shapeName), Q(row.item1), Q(row.item2), Q(row.spacing), Q(row.description)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
    for (int c = 0; c < 5; ++c)
        m_rules->resizeColumnToContents(c);
    m_layers->clear();
    for (const auto& row : m_model.LayerRows()) {
        auto* item = new QTreeWidgetItem(m_layers, {Q(row.source), Q(row.destination)});
        // A negative type gets no icon; the check keeps it out of the icon lookup.
        if (row.sourceType >= 0)
            item->setIcon(0, LayerTypeIcon(LayerTypeIconIndex(row.sourceType)));
        if (row.destinationType >= 0)
            item->setIcon(1, LayerTypeIcon(LayerTypeIconIndex(row.destinationType)));
    }
    m_ignore->setChecked(m_model.ignoreSelectGroup);
    m_analysis->setChecked(m_model.generateAnalysis);
    m_delete->setChecked(m_model.deleteSourcePads);
    m_following = false;
}

// The picker works with the model's own File(), narrowed by the filter for this row. The rule
// changes only if the picker returned true and a shape was chosen; a negative index leaves it as
// it was.
void CAutoStencilConvertWindow::PickShapeForRow(int row)
{
    CStencilShapesDialog picker(false, false, m_model.ShapeFilterForRow(row), &m_model.File(), nullptr, nullptr);
    if (RunStencilShapesDialog(picker, &m_model.Design()) && picker.ChosenIndex() >= 0)
        m_model.SetRuleShape(row, picker.ChosenIndex());
    Follow();
}

// The point is in viewport coordinates, which is what itemAt expects and why the menu's position
// is mapped from the viewport. Below the last rule there is no item, row is -1 and only Delete All
// is offered.
void CAutoStencilConvertWindow::RuleMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_rules->itemAt(at);
    const int row = item ? m_rules->indexOfTopLevelItem(item) : -1;
    QMenu menu(this);
    QAction* shape = row >= 0 ? menu.addAction(tr("Select Stencil Shape...")) : nullptr;
    QAction* remove = row >= 0 ? menu.addAction(tr("Delete")) : nullptr;
    QAction* all = menu.addAction(tr("Delete All"));
    QAction* chosen = menu.exec(m_rules->viewport()->mapToGlobal(at));
    // Must come before the comparisons: off a rule, shape and remove are null, so a dismissed menu
    // would equal shape and start the picker for row -1.
    if (!chosen)
        return;
    if (chosen == shape) {
        PickShapeForRow(row);
        return;
    }
    if (chosen == remove) {
        const int next = m_model.DeleteRule(row);
        Follow();
        // The row to select next comes from DeleteRule and is applied after Follow, which would
        // otherwise clear it. A negative value selects nothing.
        if (next >= 0)
            m_rules->setCurrentItem(m_rules->topLevelItem(next));
        return;
    }
    if (chosen == all) {
        m_model.DeleteAllRules();
        Follow();
    }
}

// A click on a row that belongs to no pair adds a pair. On a pair, column 0 changes the source and
// any other column the destination, each with its own layer mask.
void CAutoStencilConvertWindow::LayerClicked(int row, int column)
{
    const auto& rows = m_model.LayerRows();
    const bool onPair = row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].pair >= 0;
    int index = -1;
    if (!onPair) {
        if (PickLayerForControl(m_model.Design(), m_layers, index, kFirstPairLayers))
            m_model.AddLayerPair(index);
    } else {
        const auto& pair = m_model.Pairs()[static_cast<std::size_t>(rows[static_cast<std::size_t>(row)].pair)];
        if (column == 0) {
            // Goes in as the pair's present layer and comes back as the chosen one; it is written
            // to the model only when the pick succeeded.
            index = pair.source;
            if (PickLayerForControl(m_model.Design(), m_layers, index, kSourceLayers))
                m_model.SetPairSource(row, index);
        } else {
            index = pair.destination;
            if (PickLayerForControl(m_model.Design(), m_layers, index, kPairDestinationLayers))
                m_model.SetPairDestination(row, index);
        }
    }
    Follow();
}

// The result of exec is dropped on purpose of the numbers in End: the caller gets 1, 2135 or 2 for
// Run, Close or Cancel.
int CQtAutoStencilConvertWindow::ShowAutoStencilConvert(CAutomaticStencilConversionDialog& dialog)
{
    CAutoStencilConvertWindow window(dialog, m_parent);
    window.exec();
    return window.Answer();
}
