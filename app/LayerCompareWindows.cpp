/*
 * Runs three dialogs over models that hold the state: a list of layer pairs, the editor of one
 * pair, and a drag-and-drop map between internal and external layers. User actions go to the model
 * first, and the controls are then filled again from it, so what is on screen follows the model's
 * decisions. The list window opens the other two as nested modal dialogs and refills its rows when
 * they are accepted. Handlers that would react to the window's own refilling are held off by a
 * flag or end once the values agree.
 */
#include "app/LayerCompareWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/DesignCompareLayerMap.h"
#include "analysis/LayerCompare.h"
#include "analysis/LayerCompareDialogs.h"
#include "app/ExportNcWindow.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

// Reads the text as UTF-8, the same encoding toStdString writes on the way back to the models.
QString CompareQt(const std::string& s) { return QString::fromStdString(s); }

QToolButton* ComparePickButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setArrowType(Qt::DownArrow);
    return b;
}

// Installing the row layout on the new widget makes that widget the parent of both controls,
// whatever parent they were created with.
QWidget* CompareEditWithButton(QLineEdit* edit, QToolButton* button, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit);
    row->addWidget(button);
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Compare Layers

CCompareLayersWindow::CCompareLayersWindow(CCmpLyrsDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(CompareQt(model.Title()));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_source = new QLineEdit(this);
    m_sourcePick = ComparePickButton(this);
    m_comparison = new QLineEdit(this);
    m_comparisonPick = ComparePickButton(this);
    m_maxErrors = new QLineEdit(this);
    m_spin = new QSpinBox(this);
    m_spin->setRange(CCmpLyrsDlg::kSpinMin, CCmpLyrsDlg::kSpinMax);
    m_tolerance = new QLineEdit(this);
    form->addRow(tr("Source Layer:"), CompareEditWithButton(m_source, m_sourcePick, this));
    form->addRow(tr("Compare Layer:"), CompareEditWithButton(m_comparison, m_comparisonPick, this));
    auto* maxRow = new QWidget(this);
    auto* maxLayout = new QHBoxLayout(maxRow);
    maxLayout->setContentsMargins(0, 0, 0, 0);
    maxLayout->addWidget(m_maxErrors);
    maxLayout->addWidget(m_spin);
    form->addRow(tr("Maximum Errors:"), maxRow);
    form->addRow(tr("Tolerance:"), m_tolerance);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // accept is virtual, so this connection reaches the override below, which can keep the window
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // editingFinished comes on Return or on loss of focus, so the model sees a whole entry and not
    // every keystroke. The model may rewrite its texts in response, hence the full refresh.
    connect(m_source, &QLineEdit::editingFinished, this, [this] {
        if (m_showing)
            return;
        m_model.sourceText = m_source->text().toStdString();
        m_model.SourceEdited();
        ShowFields();
    });
    connect(m_comparison, &QLineEdit::editingFinished, this, [this] {
        if (m_showing)
            return;
        m_model.comparisonText = m_comparison->text().toStdString();
        m_model.ComparisonEdited();
        ShowFields();
    });
    // textEdited is emitted for typing but not for setText, so no check of m_showing is needed.
    // Only the spin box is updated: a full refresh would call setText on this edit and move the
    // cursor to the end while the user types.
    connect(m_maxErrors, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.maxErrorsText = text.toStdString();
        m_model.MaxErrorsEdited();
        // Stops the spin box's valueChanged from going back to the model as if the user had moved
        // it.
        m_showing = true;
        m_spin->setValue(m_model.SpinPosition());
        m_showing = false;
    });
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_showing)
            return;
        m_model.SpinMoved(value);
        ShowFields();
    });
    // The source list is built from the table GetLayerTable returns, while the comparison list
    // below uses the table the model supplies. Without a table the click does nothing. The picked
    // flag, not the returned row, tells a choice from a dismissed list.
    connect(m_sourcePick, &QToolButton::clicked, this, [this] {
        const CLayerTable* table = GetLayerTable();
        if (!table)
            return;
        bool picked = false;
        const int row = PickLayerDropList(*table, m_sourcePick, nullptr, m_model.SourceLayer(),
                                          m_model.SourcePickMask(), &picked);
        if (picked) {
            m_model.SourcePicked(row);
            ShowFields();
        }
    });
    connect(m_comparisonPick, &QToolButton::clicked, this, [this] {
        const CLayerTable* table = m_model.ComparisonTable();
        if (!table)
            return;
        bool picked = false;
        const int row = PickLayerDropList(*table, m_comparisonPick, nullptr, m_model.ComparisonLayer(),
                                          CCmpLyrsDlg::kComparisonPickMask, &picked);
        if (picked) {
            m_model.ComparisonPicked(row);
            ShowFields();
        }
    });
    // The handlers are already connected here, so this first fill relies on m_showing as later
    // ones do.
    ShowFields();
}

// Copies the model into the controls with m_showing set, because setting the spin box emits
// valueChanged and disabling a focused edit can make it emit editingFinished. The flag is a plain
// bool and not a counter: a nested call would clear it before the outer one has finished.
void CCompareLayersWindow::ShowFields()
{
    m_showing = true;
    m_source->setText(CompareQt(m_model.sourceText));
    m_comparison->setText(CompareQt(m_model.comparisonText));
    m_maxErrors->setText(CompareQt(m_model.maxErrorsText));
    m_tolerance->setText(CompareQt(m_model.toleranceText));
    m_spin->setValue(m_model.SpinPosition());
    m_comparison->setEnabled(m_model.ComparisonEnabled());
    m_comparisonPick->setEnabled(m_model.ComparisonEnabled());
    m_showing = false;
}

// Source and comparison texts reach the model when their edits finish, so only the other two are
// collected here. They must be stored before OnOK, which works on the model and not on the
// widgets. When OnOK returns false the window stays open with the entries in place.
void CCompareLayersWindow::accept()
{
    m_model.maxErrorsText = m_maxErrors->text().toStdString();
    m_model.toleranceText = m_tolerance->text().toStdString();
    if (m_model.OnOK())
        QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// Layer Compare

CLayerCompareWindow::CLayerCompareWindow(CCompareMultipleLayersDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(CompareQt(model.Title()));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);
    m_label = new QLabel(CompareQt(model.LayersLabel()), this);
    left->addWidget(m_label);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList titles;
    for (const std::string& t : model.ColumnTitles())
        titles << CompareQt(t);
    m_list->setHeaderLabels(titles);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid palette(mid); }"));  // grid lines
    left->addWidget(m_list);
    m_window = new QCheckBox(tr("Window"), this);
    m_selectGroup = new QCheckBox(tr("Select Group"), this);
    left->addWidget(m_window);
    left->addWidget(m_selectGroup);

    auto* right = new QVBoxLayout;
    layout->addLayout(right);
    auto* run = new QPushButton(tr("Run"), this);
    run->setDefault(true);
    m_close = new QPushButton(tr("Close"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* add = new QPushButton(tr("Add..."), this);
    auto* edit = new QPushButton(tr("Edit..."), this);
    auto* del = new QPushButton(tr("Delete"), this);
    auto* empty = new QPushButton(tr("Empty"), this);
    m_map = new QPushButton(tr("Map Layers..."), this);
    for (QPushButton* b : {run, m_close, cancel, add, edit, del, empty, m_map})
        right->addWidget(b);
    right->addStretch();

    const bool options = model.ShowsOptions();
    m_window->setVisible(options);
    m_window->setEnabled(options);
    m_selectGroup->setVisible(options);
    m_selectGroup->setEnabled(options);
    m_map->setVisible(model.ShowsMapLayers());
    m_map->setEnabled(model.ShowsMapLayers());
    // Set before the toggled handlers are connected, so loading the boxes does not call the model.
    // Hidden boxes need their values too, since accept writes both back regardless of visibility.
    m_window->setChecked(model.WindowOption());
    m_selectGroup->setChecked(model.SelectGroupOption());

    // Dispatches to the overridden accept, so Run stores the options and starts the model before
    // the dialog ends.
    connect(run, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ends with the same result as Cancel, so the caller of exec cannot tell them apart; the
    // difference is the model's Close call made first.
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_model.Close();
        QDialog::reject();
    });
    connect(add, &QPushButton::clicked, this, [this] { Add(); });
    connect(edit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(del, &QPushButton::clicked, this, [this] { Delete(); });
    connect(empty, &QPushButton::clicked, this, [this] {
        m_model.Empty();
        FillRows();
    });
    connect(m_map, &QPushButton::clicked, this, [this] { MapLayers(); });
    // Setting one option may change the other in the model, so each handler reads the other box's
    // value back. The two handlers can trigger each other, but toggled is emitted only on a real
    // change, so the exchange stops once boxes and model agree.
    connect(m_window, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetWindow(on);
        m_selectGroup->setChecked(m_model.SelectGroupOption());
    });
    connect(m_selectGroup, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetSelectGroup(on);
        m_window->setChecked(m_model.WindowOption());
    });
    FillRows();
}

// Adds one top-level item per model row, in model order and without gaps, because SelectedRow uses
// an item's position as the row number for the model. Sorting or filtering the list would break
// that link. Clearing also drops the selection, so the user has to select again after a refill.
void CLayerCompareWindow::FillRows()
{
    m_list->clear();
    for (const tagCOMPAREROW& row : m_model.Rows()) {
        QStringList texts;
        for (const std::string& t : row.texts)
            texts << CompareQt(t);
        // Constructing the item with the list as parent appends it and gives the list ownership.
        new QTreeWidgetItem(m_list, texts);
    }
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->resizeColumnToContents(c);
}

// Returns -1 when no row is selected. The current item alone is not enough, since Qt can have a
// current item that is not selected, for example after the list merely gained focus.
int CLayerCompareWindow::SelectedRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? m_list->indexOfTopLevelItem(item) : -1;
}

// The pair model is declared before its window, so it is destroyed after the window that refers to
// it. The result is not taken from the pair here: once the window is accepted, AddFromSettings is
// called without arguments and the model finds the values itself. Cancelling leaves the rows
// alone.
void CLayerCompareWindow::Add()
{
    std::unique_ptr<CCmpLyrsDlg> pair = m_model.MakeAddDialog();
    CCompareLayersWindow window(*pair, this);
    if (window.exec() != QDialog::Accepted)
        return;
    m_model.AddFromSettings();
    FillRows();
}

void CLayerCompareWindow::Edit()
{
    // Read once before the nested dialog opens, so the same row is used to build the pair and to
    // store the edit. It may be -1; a null pair then or in any other case ends the edit.
    const int row = SelectedRow();
    std::unique_ptr<CCmpLyrsDlg> pair = m_model.MakeEditDialog(row);
    if (!pair)
        return;
    CCompareLayersWindow window(*pair, this);
    if (window.exec() != QDialog::Accepted)
        return;
    m_model.EditFromSettings(row);
    FillRows();
}

// Passes the row on without asking for confirmation; with nothing selected the model receives -1.
void CLayerCompareWindow::Delete()
{
    m_model.DeleteRow(SelectedRow());
    FillRows();
}

// No map model means no dialog. The rows are refilled only after OK.
void CLayerCompareWindow::MapLayers()
{
    std::unique_ptr<CDesignCompareLayerMapDialog> map = m_model.MakeMapDialog();
    if (!map)
        return;
    CLayerMapWindow window(*map, this);
    if (window.exec() == QDialog::Accepted)
        FillRows();
}

// The boxes are written to the model before Run, so the run sees the options as shown. Nothing is
// checked after Run, so its outcome does not hold the dialog open.
void CLayerCompareWindow::accept()
{
    m_model.SetWindow(m_window->isChecked());
    m_model.SetSelectGroup(m_selectGroup->isChecked());
    m_model.Run();
    QDialog::accept();
}

// Blocks until the window closes. True means Run was pressed; Close and Cancel both give false.
bool CQtWindowDialogs::ShowLayerCompare(CCompareMultipleLayersDialog& dialog)
{
    CLayerCompareWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------------------------
// Map Inter-Design Layers

CDesignCompareLayerMapListCtrl::CDesignCompareLayerMapListCtrl(CLayerMapWindow& window, QWidget* parent)
    : CDragDropListCtrl(parent), m_window(window)
{
}

// Acts only when the target is this window's own tree; a drop on another tree is ignored. The
// address comparison identifies the control.
void CDesignCompareLayerMapListCtrl::DropOnTree(QTreeWidget& target)
{
    if (&target == &m_window.Tree())
        m_window.DropRowOn(DraggedRow(), HighlightedTreeItem());
}

CLayerMapTree::CLayerMapTree(CLayerMapWindow& window, QWidget* parent) : CDragDropTreeCtrl(parent), m_window(window)
{
}

// The reverse direction: only a drop on this window's own list unmaps the dragged item.
void CLayerMapTree::DropOnList(QListWidget& target)
{
    if (&target == &m_window.List())
        m_window.DropBack(DropSource());
}

CLayerMapWindow::CLayerMapWindow(CDesignCompareLayerMapDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QString::fromLatin1(CDesignCompareLayerMapDialog::kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(QString::fromLatin1(CDesignCompareLayerMapDialog::kHelpText), this);
    help->setWordWrap(true);
    layout->addWidget(help);
    auto* lists = new QHBoxLayout;
    layout->addLayout(lists);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    lists->addLayout(left);
    lists->addLayout(right);
    left->addWidget(new QLabel(tr("Internal Layers"), this));
    m_tree = new CLayerMapTree(*this, this);
    m_tree->setHeaderHidden(true);
    m_tree->dropOntoOthers = true;
    left->addWidget(m_tree);
    right->addWidget(new QLabel(CompareQt(model.ExternalLabel()), this));
    m_list = new CDesignCompareLayerMapListCtrl(*this, this);
    m_list->setToolTip(QString::fromLatin1(CDesignCompareLayerMapDialog::kListColumn));
    right->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* clear = new QPushButton(tr("Clear"), this);
    auto* autoMap = new QPushButton(tr("Auto Map"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton* b : {clear, autoMap, ok, cancel})
        buttons->addWidget(b);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_model.Clear();
        Fill();
    });
    connect(autoMap, &QPushButton::clicked, this, [this] {
        m_model.AutoMap();
        Fill();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Fill();
}

// Rebuilds both controls from nothing, so every item pointer taken earlier is invalid afterwards.
void CLayerMapWindow::Fill()
{
    // clear() deletes the items, so both controls let go of theirs first; the drag code hands out
    // item pointers.
    m_tree->ForgetItems();
    m_list->ForgetItems();
    m_tree->clear();
    m_list->clear();
    const auto& roots = m_model.Roots();
    for (size_t r = 0; r < roots.size(); ++r) {
        auto* root = new QTreeWidgetItem(m_tree, {CompareQt(roots[r].item.text)});
        root->setIcon(0, LayerTypeIcon(roots[r].item.image));
        root->setData(0, Qt::UserRole, roots[r].item.layer);
        for (const tagMAPLAYERITEM& c : roots[r].children) {
            auto* child = new QTreeWidgetItem(root, {CompareQt(c.text)});
            child->setIcon(0, LayerTypeIcon(c.image));
            child->setData(0, Qt::UserRole, c.layer);
            // Runs for each child of the selected root, so the last one ends up current: with
            // three children, the third. A selected root without children makes no item current.
            if (static_cast<int>(r) == m_model.SelectedRoot())
                m_tree->setCurrentItem(child);
        }
        root->setExpanded(roots[r].expanded);
    }
    for (const tagMAPLAYERITEM& i : m_model.List()) {
        auto* item = new QListWidgetItem(LayerTypeIcon(i.image), CompareQt(i.text), m_list);
        item->setData(Qt::UserRole, i.layer);
    }
}

// A drop on a child counts as a drop on its root, so dropping on the second child of root 3 passes
// 3 to the model. A drop on empty space has no target and does nothing. The controls are rebuilt
// only if the model took the drop, and target must not be used after that.
void CLayerMapWindow::DropRowOn(int row, QTreeWidgetItem* target)
{
    if (!target)
        return;
    QTreeWidgetItem* root = target->parent() ? target->parent() : target;
    if (m_model.DropOnRoot(row, m_tree->indexOfTopLevelItem(root)))
        Fill();
}

// An item without a parent is a root, not a mapped layer, so it is left alone. The model receives
// only the root's index, not which child was dragged.
void CLayerMapWindow::DropBack(QTreeWidgetItem* child)
{
    if (!child || !child->parent())
        return;
    if (m_model.DropBack(m_tree->indexOfTopLevelItem(child->parent())))
        Fill();
}

// OnOK comes first so that the model has finished before exec returns to the caller.
void CLayerMapWindow::accept()
{
    m_model.OnOK();
    QDialog::accept();
}
