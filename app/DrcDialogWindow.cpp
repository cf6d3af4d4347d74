/*
 * Paints the DRC setup of a CDrcDialogModel into Qt widgets and turns clicks and typed text back
 * into calls on that model. The model holds the state: a handler typically copies the fields in
 * with ReadFields, calls one model method and repaints with FillAll or a narrower fill. While a
 * fill runs, m_filling is set so that the widgets' change signals are not taken for user actions.
 * At most one value editor lies over the check tree; m_editor points to it and is null when none
 * is open. Run, Close and Cancel end through Finish, which follows the model's answer and may keep
 * the dialog open.
 */
#include "app/DrcDialogWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/AnalysisSetup.h"
#include "analysis/DrcDialog.h"
#include "core/ScreenTypes.h"
#include "app/ExportNcWindow.h"
#include "layers/LayerTable.h"
#include "navigator/PickListRows.h"
#include "navigator/ui/DropList.h"

namespace {

// Layer pick list flags: every layer of the table; the NC layers.
constexpr uint64_t kDrcAnyLayer = 0x2FFFFC1;

// Only the checked and partial marks have a box state of their own. Every other mark, the
// unavailable one included, comes out as unchecked, so a caller that wants no box at all must
// handle that itself.
Qt::CheckState DrcCheckState(DrcTreeMark mark)
{
    switch (mark) {
    case kDrcMarkChecked:
        return Qt::Checked;
    case kDrcMarkPartial:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

QString DrcText(const std::string& s) { return QString::fromStdString(s); }

// The menus open where the user clicked, not at the screen's corner.
CPoint DrcScreenPoint(const QPoint& global) { return CPoint(global.x(), global.y()); }

// A "Layer(s)" text as the tip shows it: a line per part, split at '/' and ';'.
QString DrcLayerTip(const std::string& text)
{
    QStringList lines;
    std::string part;
    // Leading blanks of a part are cut and a part that is empty or all blanks adds no line;
    // trailing blanks stay. "TOP/ BOT;" thus gives the two lines "TOP" and "BOT", and nothing for
    // the end after ';'.
    auto flush = [&] {
        const size_t b = part.find_first_not_of(' ');
        if (b != std::string::npos)
            lines << QString::fromStdString(part.substr(b));
        part.clear();
    };
    for (char c : text) {
        if (c == '/' || c == ';')
            flush();
        else
            part += c;
    }
    // The last part has no separator behind it, so it needs a flush of its own.
    flush();
    return lines.join('\n');
}

// True for the characters that Qt's input mask reads as commands. As plain text in a mask they
// need a backslash before them.
bool IsQtMaskMeta(char c)
{
    static const std::string kMeta = "AaNnXx90Dd#HhBb><!\\[]{};";
    return kMeta.find(c) != std::string::npos;
}

}  // namespace

// Translates the dialog's mask notation to Qt's: '#' becomes '0', an optional digit, and 'A'
// becomes 'n', an optional letter or digit. Anything else is a literal. "#.##" gives "0.00;*",
// where ";*" makes '*' the sign shown for blank positions.
QString DrcQtInputMask(const std::string& mask)
{
    std::string out;
    for (size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        // A backslash makes the next character a literal, so "\A" skips the 'A' rule and leaves as
        // "\A" again. A backslash at the very end has nothing to escape and is itself written as
        // an escaped literal.
        if (c == '\\' && i + 1 < mask.size()) {
            c = mask[++i];
        } else if (c == '#') {
            out += '0';
            continue;
        } else if (c == 'A') {
            out += 'n';
            continue;
        }
        // Runs for literals only, since the two placeholders have left the loop pass by now. A
        // literal 'N' becomes "\N"; without the backslash Qt would demand a letter or digit there.
        if (IsQtMaskMeta(c))
            out += '\\';
        out += c;
    }
    return DrcText(out + ";*");
}

CDrcValueEditor::CDrcValueEditor(QWidget* parent) : QLineEdit(parent) {}

// Enter and Escape end the edit here and are not passed on. Left to the base class, they could
// travel up to the dialog, where Enter presses the default button and Escape rejects the whole
// dialog.
void CDrcValueEditor::keyPressEvent(QKeyEvent* event)
{
    if (!m_done && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Set before the callback, because the callback hides the editor, and the loss of focus
        // that follows must not report a second end.
        m_done = true;
        if (closed)
            closed(true);
        return;
    }
    if (!m_done && event->key() == Qt::Key_Escape) {
        m_done = true;
        if (cancelled)
            cancelled();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Leaving the field ends the edit as Enter does, but with false, so that the model can tell the
// two apart.
void CDrcValueEditor::focusOutEvent(QFocusEvent* event)
{
    // The base class finishes its own focus handling first, since the callback below takes the
    // editor off the tree.
    QLineEdit::focusOutEvent(event);
    if (m_done)
        return;
    m_done = true;
    if (closed)
        closed(false);
}

// ---------------------------------------------------------------------------------------

CDrcDialogWindow::CDrcDialogWindow(CDrcDialogModel& model, CLayerTable* design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(CDrcDialogModel::kCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Run Name:", this));
    m_runName = new QLineEdit(this);
    top->addWidget(m_runName, 1);
    top->addSpacing(20);
    top->addWidget(new QLabel("HighLight Layer:", this));
    m_highlight = new QLineEdit(this);
    m_highlight->setMinimumWidth(70);
    m_highlight->setMaximumWidth(90);
    top->addWidget(m_highlight);
    m_highlightDrop = new QToolButton(this);
    m_highlightDrop->setArrowType(Qt::DownArrow);
    top->addWidget(m_highlightDrop);
    top->addWidget(new QLabel("(Optional)", this));

    m_passes = new QTreeWidget(this);
    m_passes->setHeaderLabels({"Passes"});
    m_passes->setRootIsDecorated(false);
    m_passes->setSelectionMode(QAbstractItemView::SingleSelection);
    // A pass is renamed in place, by the platform's edit key or by a click on the row that is
    // already selected.
    m_passes->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_add = new QPushButton("Add...", this);
    m_delete = new QPushButton("Delete...", this);
    auto* passColumn = new QVBoxLayout;
    passColumn->addWidget(m_passes, 1);
    auto* passButtons = new QHBoxLayout;
    passButtons->addWidget(m_add);
    passButtons->addWidget(m_delete);
    passColumn->addLayout(passButtons);

    m_passBox = new QGroupBox("Pass Setup", this);
    m_layers = new QTreeWidget(m_passBox);
    m_layers->setHeaderLabels({"Layers to Check", "Type"});
    m_layers->setRootIsDecorated(false);
    m_layers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_layers->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree = new QTreeWidget(m_passBox);
    m_tree->setHeaderLabels({"Analysis Type", "Properties", "Layer(s)"});
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setMouseTracking(true);
    auto* drillRow = new QHBoxLayout;
    drillRow->addWidget(new QLabel("Thru-Hole Drill Layer:", m_passBox));
    m_drill = new QLineEdit(m_passBox);
    m_drill->setMinimumWidth(70);
    m_drill->setMaximumWidth(90);
    drillRow->addWidget(m_drill);
    m_drillDrop = new QToolButton(m_passBox);
    m_drillDrop->setArrowType(Qt::DownArrow);
    drillRow->addWidget(m_drillDrop);
    drillRow->addStretch(1);
    m_excludeVias = new QCheckBox("Exclude Vias from non Via-specific DRC checks", m_passBox);
    auto* boxGrid = new QGridLayout(m_passBox);
    boxGrid->addWidget(m_layers, 0, 0);
    boxGrid->addWidget(m_tree, 0, 1);
    boxGrid->addLayout(drillRow, 1, 0);
    boxGrid->addWidget(m_excludeVias, 1, 1);
    // The layer list takes two parts of what the dialog grows, the tree seven.
    boxGrid->setColumnStretch(0, 2);
    boxGrid->setColumnStretch(1, 7);

    auto* middle = new QHBoxLayout;
    middle->addLayout(passColumn, 1);
    middle->addWidget(m_passBox, 9);

    auto* options = new QHBoxLayout;
    m_window = new QCheckBox("Window", this);
    m_selectGroup = new QCheckBox("Don't check items in Select Group", this);
    options->addWidget(m_window);
    options->addWidget(m_selectGroup);
    options->addSpacing(20);
    options->addWidget(new QLabel("Max Errors:", this));
    m_maxErrors = new QLineEdit(this);
    m_maxErrors->setMaximumWidth(80);
    options->addWidget(m_maxErrors);
    m_maxErrorsDrop = new QToolButton(this);
    m_maxErrorsDrop->setArrowType(Qt::DownArrow);
    options->addWidget(m_maxErrorsDrop);
    options->addStretch(1);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton("Save...", this);
    m_load = new QPushButton("Load...", this);
    m_run = new QPushButton("Run", this);
    // Enter in the dialog presses Run, unless a widget such as the value editor keeps the key for
    // itself.
    m_run->setDefault(true);
    m_close = new QPushButton("Close", this);
    m_cancel = new QPushButton("Cancel", this);
    m_default = new QPushButton("Set As Default", this);
    buttons->addWidget(m_save);
    buttons->addWidget(m_load);
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_default);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // One signal serves both a tick and a rename. The handler compares the item with the pass to
    // learn which it was, and does nothing when both already agree.
    connect(m_passes, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_filling)
            return;
        const int index = m_passes->indexOfTopLevelItem(item);
        const CAnalysisPass* pass = index >= 0 && index < m_model.Setup().GetPassCount()
                                        ? m_model.Setup().Passes()[static_cast<size_t>(index)]
                                        : nullptr;
        if (!pass)
            return;
        const bool ticked = item->checkState(0) == Qt::Checked;
        if (ticked != (pass->enabled != 0)) {
            // The typed fields go into the model before the pass is clicked, because FillAll
            // writes the model's texts over them.
            ReadFields();
            m_model.ClickPass(index, true);
            FillAll();
        } else if (item->text(0).toStdString() != pass->GetName()) {
            m_model.RenamePass(index, item->text(0).toStdString());
            ShowFields();
        }
    });
    connect(m_passes, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        const int index = m_passes->indexOfTopLevelItem(item);
        if (index == m_model.CurrentPass())
            return;
        ReadFields();
        m_model.ClickPass(index, false);
        FillAll();
    });
    // A click beside every row keeps the current pass's row selected.
    connect(m_passes, &QTreeWidget::itemSelectionChanged, this, [this] {
        // An emptied selection while a fill runs comes from the list being rebuilt, not from the
        // user.
        if (m_filling || !m_passes->selectedItems().isEmpty())
            return;
        if (QTreeWidgetItem* current = m_passes->topLevelItem(m_model.CurrentPass()))
            current->setSelected(true);
    });
    connect(m_layers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || column != 0)
            return;
        const int row = m_layers->indexOfTopLevelItem(item);
        if (row < 0 || row >= static_cast<int>(m_model.LayerRows().size()))
            return;
        // The signal also comes for changes other than the tick. Only a box that differs from the
        // model's row counts as a click on the layer.
        if ((item->checkState(0) == Qt::Checked) == m_model.LayerRows()[static_cast<size_t>(row)].checked)
            return;
        m_model.ClickLayer(row);
        FillAll();
    });
    connect(m_layers, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_model.LayerMenu(DrcScreenPoint(m_layers->viewport()->mapToGlobal(at)));
        FillAll();
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || column != 0)
            return;
        // Each tree item carries in UserRole its index in the model's flat TreeRows list, which is
        // how an event finds its row.
        const int row = item->data(0, Qt::UserRole).toInt();
        // The box's new state is not handed over. The model decides what the click means, and
        // FillTree then sets the box to the mark it settled on.
        m_model.ClickMark(row);
        FillTree();
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        // Only the Properties column opens an editor.
        if (column == 1)
            ClickProperties(item->data(0, Qt::UserRole).toInt());
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_filling) {
            // The model keeps which groups are open, so that a rebuilt tree can show them the same
            // way. FillTree's own setExpanded calls are held back by m_filling.
            m_model.SetExpanded(item->data(0, Qt::UserRole).toInt(), true);
            FillTree();
        }
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_filling) {
            m_model.SetExpanded(item->data(0, Qt::UserRole).toInt(), false);
            FillTree();
        }
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = m_tree->itemAt(at);
        if (!item)
            return;
        const int row = item->data(0, Qt::UserRole).toInt();
        // The menu belongs to group rows; a right click on a single check does nothing.
        if (!m_model.TreeRows()[static_cast<size_t>(row)].isGroup)
            return;
        m_model.GroupMenu(row, DrcScreenPoint(m_tree->viewport()->mapToGlobal(at)));
        FillTree();
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        ReadFields();
        m_model.Add();
        FillAll();
        m_passes->setFocus();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        ReadFields();
        m_model.Delete();
        FillAll();
    });
    // Runs on Enter and when the field loses the focus. The text goes to the model, which settles
    // it, and the repaint shows the outcome.
    connect(m_drill, &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        m_model.drillText = m_drill->text().toStdString();
        m_model.LeaveDrillLayer();
        FillAll();
    });
    connect(m_drillDrop, &QToolButton::clicked, this, [this] {
        if (!m_design)
            return;
        CAnalysisPass* pass = m_model.Pass();
        bool picked = false;
        // The pick list answers with a number counted from one, while the model takes a layer
        // index from zero: a pick of 3 becomes layer 2. Without a current pass, -1 is handed in as
        // the present layer.
        const int n = PickLayerDropList(*m_design, m_drillDrop, nullptr, pass ? pass->drillLayer : -1,
                                        kPickNcLayersOfTable, &picked);
        if (picked && n > 0) {
            m_model.PickDrillLayer(n - 1);
            FillAll();
        }
    });
    connect(m_highlightDrop, &QToolButton::clicked, this, [this] {
        if (!m_design)
            return;
        bool picked = false;
        const int n = PickLayerDropList(*m_design, m_highlightDrop, nullptr, m_model.Setup().highlightLayer,
                                        kDrcAnyLayer, &picked);
        if (picked && n > 0) {
            m_model.PickHighlightLayer(n - 1);
            m_highlight->setText(DrcText(m_model.highlightText));
        }
    });
    connect(m_maxErrorsDrop, &QToolButton::clicked, this, [this] {
        ReadFields();
        // The menu opens at the lower left corner of the arrow button.
        m_model.MaxErrorsMenu(DrcScreenPoint(m_maxErrorsDrop->mapToGlobal(QPoint(0, m_maxErrorsDrop->height()))));
        ShowFields();
    });
    connect(m_run, &QPushButton::clicked, this, [this] {
        // While a value is being edited, the click only ends that edit and moves the focus to Run.
        // The check starts with a later click, once the value is in the model.
        if (m_editor) {
            EditorClosed(false);
            m_run->setFocus();
            return;
        }
        ReadFields();
        // The placement goes into the model before Run, because the model's answer may close the
        // window.
        StorePlacement();
        Finish(static_cast<int>(m_model.Run()));
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Unlike Run, Close takes over the open value and goes on to close in the same click.
        if (m_editor)
            EditorClosed(false);
        ReadFields();
        StorePlacement();
        Finish(static_cast<int>(m_model.Close()));
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_default, &QPushButton::clicked, this, [this] {
        if (m_editor) {
            EditorClosed(false);
            return;
        }
        ReadFields();
        m_model.SetAsDefault();
        FillAll();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_editor)
            EditorClosed(false);
        ReadFields();
        m_model.Save();
        FillAll();
    });
    connect(m_load, &QPushButton::clicked, this, [this] {
        // Loading replaces the setup, so an open value is thrown away rather than stored.
        if (m_editor)
            EditorCancelled();
        m_model.Load();
        FillAll();
    });

    FillAll();
    m_passes->header()->setStretchLastSection(true);
    m_tree->header()->setStretchLastSection(true);
    resize(sizeHint().expandedTo(QSize(760, 440)));
    // Stored widths are used only when there is one for each of the three columns; otherwise the
    // defaults below apply.
    if (m_model.checkColumns.size() == 3)
        for (int c = 0; c < 3; ++c)
            m_tree->setColumnWidth(c, m_model.checkColumns[static_cast<size_t>(c)]);
    else {
        m_tree->setColumnWidth(0, 180);
        m_tree->setColumnWidth(1, 110);
    }
    if (m_model.layerColumns.size() == 2)
        for (int c = 0; c < 2; ++c)
            m_layers->setColumnWidth(c, m_model.layerColumns[static_cast<size_t>(c)]);
    else
        m_layers->setColumnWidth(0, 140);
    // The size fitted to the contents, at least 760 by 440, is also the smallest the user may
    // choose.
    m_openedSize = size();
    setMinimumSize(m_openedSize);
    if (m_model.hasDialogRect) {
        const auto& r = m_model.dialogRect;
        // A stored rectangle sets the position but cannot shrink the window below its opening
        // size. With an opening size of 760 by 440, a stored 600 by 900 opens as 760 by 900.
        setGeometry(r[0], r[1], std::max(r[2], m_openedSize.width()), std::max(r[3], m_openedSize.height()));
    }
}

// Finds the item by the row number stored in it, since groups and their checks share one
// numbering. With rows group, check, check, group, row 3 is the second top-level item, not the
// fourth. Gives null when no item carries the number.
QTreeWidgetItem* CDrcDialogWindow::TreeItem(int row) const
{
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_tree->topLevelItem(g);
        if (group->data(0, Qt::UserRole).toInt() == row)
            return group;
        for (int c = 0; c < group->childCount(); ++c)
            if (group->child(c)->data(0, Qt::UserRole).toInt() == row)
                return group->child(c);
    }
    return nullptr;
}

// Overwrites the typed texts with the model's, so a text survives only if it has reached the model
// before.
void CDrcDialogWindow::FillAll()
{
    FillPasses();
    FillLayers();
    FillTree();
    ShowFields();
}

// The lists are filled in place when their rows stay the same: a click's signal comes from the
// item it changed, which must live on.
void CDrcDialogWindow::FillPasses()
{
    m_filling = true;
    const auto& passes = m_model.Setup().Passes();
    // Only the number of rows decides about a rebuild. Names and ticks are written again below in
    // either case, so a changed order needs no new items.
    if (m_passes->topLevelItemCount() != static_cast<int>(passes.size())) {
        m_passes->clear();
        for (size_t i = 0; i < passes.size(); ++i) {
            auto* item = new QTreeWidgetItem(m_passes);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        }
    }
    for (size_t i = 0; i < passes.size(); ++i) {
        QTreeWidgetItem* item = m_passes->topLevelItem(static_cast<int>(i));
        item->setText(0, DrcText(passes[i]->GetName()));
        item->setCheckState(0, passes[i]->enabled ? Qt::Checked : Qt::Unchecked);
    }
    // topLevelItem gives null for an index outside the list, and then the selection stays as it
    // is.
    if (QTreeWidgetItem* current = m_passes->topLevelItem(m_model.CurrentPass())) {
        m_passes->setCurrentItem(current);
        m_passes->scrollToItem(current);
    }
    m_filling = false;
}

void CDrcDialogWindow::FillLayers()
{
    m_filling = true;
    const auto& rows = m_model.LayerRows();
    if (m_layers->topLevelItemCount() != static_cast<int>(rows.size())) {
        m_layers->clear();
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* item = new QTreeWidgetItem(m_layers);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = m_layers->topLevelItem(static_cast<int>(i));
        item->setText(0, DrcText(rows[i].label));
        item->setText(1, DrcText(rows[i].typeName));
        item->setCheckState(0, rows[i].checked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void CDrcDialogWindow::FillTree()
{
    m_filling = true;
    const auto& rows = m_model.TreeRows();
    // The shape lists what stands in each row, without texts or marks. A group is stored as -1
    // minus its number, so group 0 gives -1 and group 2 gives -3, apart from check types of zero
    // and up.
    std::vector<int> shape;
    for (const tagDRCTREEROW& r : rows)
        shape.push_back(r.isGroup ? -1 - r.group : r.checkType);
    // The items are made anew only when the shape changes. Otherwise they live on, and with them
    // an open editor and the item whose signal is just being handled.
    if (shape != m_treeShape) {
        // The editor lies over an item that clear() is about to delete, so it goes first.
        // DropEditor asks the model for the editor's row and therefore runs before CancelEditor.
        if (m_editor) {
            DropEditor();
            m_model.CancelEditor();
        }
        m_tree->clear();
        QTreeWidgetItem* group = nullptr;
        for (size_t i = 0; i < rows.size(); ++i) {
            QTreeWidgetItem* item = nullptr;
            // A check belongs to the last group row before it. A check with no group before it
            // gets no item and is passed over by the loop below.
            if (rows[i].isGroup)
                item = group = new QTreeWidgetItem(m_tree);
            else if (group)
                item = new QTreeWidgetItem(group);
            if (item)
                item->setData(0, Qt::UserRole, static_cast<int>(i));
        }
        m_treeShape = shape;
    }
    const QColor normal = palette().color(QPalette::Active, QPalette::Text);
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (size_t i = 0; i < rows.size(); ++i) {
        const tagDRCTREEROW& r = rows[i];
        QTreeWidgetItem* item = TreeItem(static_cast<int>(i));
        if (!item)
            continue;
        item->setText(0, DrcText(r.name));
        if (r.isGroup) {
            // A group's box only reports its mark and cannot be clicked.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // A group without a mark has its check state data emptied, which removes the box; an
            // unchecked state would still draw one.
            if (r.mark != kDrcMarkNone)
                item->setCheckState(0, DrcCheckState(r.mark));
            else
                item->setData(0, Qt::CheckStateRole, QVariant());
            item->setExpanded(r.expanded);
            continue;
        }
        item->setText(1, DrcText(r.properties));
        item->setText(2, DrcText(r.layers));
        item->setToolTip(1, DrcText(r.properties));
        item->setToolTip(2, DrcLayerTip(r.layers));
        item->setCheckState(0, DrcCheckState(r.mark));
        // An unavailable check is grey, cannot be ticked and says so in its tip. Flags and colours
        // are written in both cases, because a kept item may have been in the other state before.
        const bool unavailable = r.mark == kDrcMarkUnavailable;
        if (unavailable)
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        else
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        for (int c = 0; c < 3; ++c)
            item->setForeground(c, unavailable ? grey : normal);
        item->setToolTip(0, unavailable ? DrcText(r.name + " (not available for this pass)") : DrcText(r.name));
    }
    m_filling = false;
}

// The counterpart of ReadFields. It also brings the enabled states and the pass box's title in
// line with the model.
void CDrcDialogWindow::ShowFields()
{
    m_filling = true;
    m_runName->setText(DrcText(m_model.runName));
    m_highlight->setText(DrcText(m_model.highlightText));
    m_drill->setText(DrcText(m_model.drillText));
    m_maxErrors->setText(DrcText(m_model.maxErrorsText));
    m_maxErrors->setEnabled(m_model.MaxErrorsEnabled());
    m_window->setChecked(m_model.windowMode);
    m_selectGroup->setChecked(m_model.ignoreSelectGroup);
    m_selectGroup->setEnabled(m_model.selectGroupEnabled);
    m_excludeVias->setChecked(m_model.excludeVias);
    m_passBox->setTitle(DrcText(m_model.PassSetupTitle()));
    m_delete->setEnabled(m_model.DeleteEnabled());
    m_filling = false;
}

// Copies the texts and ticks as they stand, without checking them; judging them is left to the
// model.
void CDrcDialogWindow::ReadFields()
{
    m_model.runName = m_runName->text().toStdString();
    m_model.highlightText = m_highlight->text().toStdString();
    m_model.maxErrorsText = m_maxErrors->text().toStdString();
    m_model.drillText = m_drill->text().toStdString();
    m_model.windowMode = m_window->isChecked();
    m_model.ignoreSelectGroup = m_selectGroup->isChecked();
    m_model.excludeVias = m_excludeVias->isChecked();
}

void CDrcDialogWindow::ClickProperties(int row) { OpenEditorAt(row); }

void CDrcDialogWindow::OpenEditorAt(int row)
{
    // Only one editor may be open, so the earlier one ends first and its value is stored.
    if (m_editor)
        EditorClosed(false);
    // The model may refuse a row, and then nothing opens.
    if (!m_model.OpenEditor(row))
        return;
    QTreeWidgetItem* item = TreeItem(row);
    if (!item) {
        // The model already counts the editor as open. Without an item to lay it over, that has to
        // be taken back.
        m_model.CancelEditor();
        return;
    }
    const std::string mask = m_model.EditorMask();
    auto* editor = new CDrcValueEditor(m_tree);
    editor->setFont(font());
    // The mask is set before the text, so that the text is fitted to it. With an empty mask the
    // field takes free text.
    if (!mask.empty()) {
        editor->setInputMask(DrcQtInputMask(mask));
    }
    editor->setText(DrcText(m_model.editorText));
    editor->closed = [this](bool byEnter) { EditorClosed(byEnter); };
    editor->cancelled = [this] { EditorCancelled(); };
    m_editor = editor;
    m_tree->setItemWidget(item, 1, editor);
    // Wide enough for the whole text, even past the column: in a 110 pixel column, a text of 150
    // pixels gives an editor of at least 162.
    const int width = std::max(m_tree->columnWidth(1), editor->fontMetrics().horizontalAdvance(editor->text()) + 12);
    editor->setMinimumWidth(width);
    editor->setFocus();
    editor->selectAll();
}

// Takes the editor off the tree without telling the model. m_editor must not be null; the callers
// check that.
void CDrcDialogWindow::DropEditor()
{
    CDrcValueEditor* editor = m_editor;
    // The pointer and both callbacks are cleared before the editor is hidden. Hiding can take the
    // focus away, and that event must find nothing left to call.
    m_editor = nullptr;
    editor->closed = nullptr;
    editor->cancelled = nullptr;
    // Deleted later: this may run inside one of the editor's own events.
    if (QTreeWidgetItem* item = TreeItem(m_model.EditorRow()))
        m_tree->removeItemWidget(item, 1);
    editor->hide();
    editor->deleteLater();
}

// Ends the edit and stores its value. The model answers with the row to edit next, or a negative
// number for none.
void CDrcDialogWindow::EditorClosed(bool byEnter)
{
    if (!m_editor)
        return;
    // Read now, because DropEditor clears m_editor.
    m_model.editorText = m_editor->text().toStdString();
    DropEditor();
    const int next = m_model.CloseEditor(byEnter);
    if (next >= 0)
        m_model.CancelEditor();  // the window opens it again over the new row
    // The repaint comes before the next editor opens. If FillTree rebuilds the tree, the items
    // under the rows change, and an editor opened earlier would be dropped again.
    FillLayers();
    FillTree();
    ShowFields();
    if (next >= 0)
        OpenEditorAt(next);
}

// Gives up the edit without passing the typed text to the model.
void CDrcDialogWindow::EditorCancelled()
{
    if (!m_editor)
        return;
    DropEditor();
    m_model.CancelEditor();
    FillTree();
}

// Called for Run and Close but not for Cancel, which leaves the stored placement alone. The
// constructor reads these values back, apart from the pass column's width.
void CDrcDialogWindow::StorePlacement()
{
    const QRect g = geometry();
    m_model.dialogRect = {g.x(), g.y(), g.width(), g.height()};
    m_model.hasDialogRect = true;
    m_model.passColumns = {m_passes->columnWidth(0)};
    m_model.layerColumns = {m_layers->columnWidth(0), m_layers->columnWidth(1)};
    m_model.checkColumns = {m_tree->columnWidth(0), m_tree->columnWidth(1), m_tree->columnWidth(2)};
}

// Only Run ends with accept, so it alone makes exec() report Accepted.
void CDrcDialogWindow::Finish(int end)
{
    switch (static_cast<CDrcDialogModel::End>(end)) {
    case CDrcDialogModel::End::Run:
        accept();
        break;
    case CDrcDialogModel::End::Close:
    case CDrcDialogModel::End::Cancel:
        // Names the base class on purpose: this class's own reject() would ask the model to cancel
        // once more and come back here.
        QDialog::reject();
        break;
    case CDrcDialogModel::End::Stay:
        // The model refused to end, so the dialog stays open and shows the model's present state.
        FillAll();
        break;
    }
}

// The Cancel button, Escape and the window's close button all arrive here. With an editor open,
// the first of them only gives up the edit; the next one asks the model to cancel.
void CDrcDialogWindow::reject()
{
    if (m_editor) {
        EditorCancelled();
        return;
    }
    Finish(static_cast<int>(m_model.Cancel()));
}

// ---------------------------------------------------------------------------------------

bool CQtWindowDialogs::ShowDrcDialog(CDrcDialogModel& dialog)
{
    // Runs modally and returns true only when the dialog ended through Run. If there is no layer
    // table, the two layer arrows do nothing.
    CDrcDialogWindow window(dialog, GetLayerTable(), m_parent);
    return window.exec() == QDialog::Accepted;
}
