/*
 * Builds a modal Qt dialog over a model that holds the spacing checks, their part trees and the
 * error limit. Each handler passes the user's change to the model and, where the display depends
 * on the result, reads it back from there. Selecting a check makes it the model's current row, and
 * both trees are then refilled for it. Filling raises the same itemChanged signals as a user's
 * edit, so m_filling is set around it and the edit handlers return while it is set. Save, Run and
 * Close first push the error-limit text to the model, and the dialog is accepted only after a
 * successful run.
 */
#include "app/AssemblyAnalysisWindow.h"

#include <QAction>
#include <QCursor>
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

#include "analysis/assembly/AssemblyDialog.h"
#include "analysis/assembly/AssemblySetup.h"
#include "app/ExportNcWindow.h"

namespace {

// Item data of the part trees' nodes: the node's kind, and the part or group number.
constexpr int kKindRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;

}  // namespace

CAssemblyAnalysisWindow::CAssemblyAnalysisWindow(CAssemblyAnalysisDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(CAssemblyAnalysisDlg::kCaption);
    m_checks = new QTreeWidget(this);
    m_checks->setRootIsDecorated(false);
    m_checks->setColumnCount(3);
    m_checks->setHeaderLabels({"Check", "Type", "Spacing"});
    m_checks->setMinimumSize(300, 300);
    m_checks->header()->setStretchLastSection(false);
    m_checks->header()->resizeSection(0, 110);
    m_checks->header()->resizeSection(1, 110);
    m_checks->header()->resizeSection(2, 80);
    connect(m_checks, &QTreeWidget::itemClicked, this, &CAssemblyAnalysisWindow::CheckClicked);
    // itemChanged is raised by code as well as by the user, and for changes in all columns, so the
    // handler has to filter on m_filling and on column 2.
    connect(m_checks, &QTreeWidget::itemChanged, this, &CAssemblyAnalysisWindow::SpacingEdited);

    auto* add = new QPushButton("Add...", this);
    auto* remove = new QPushButton("Delete...", this);
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_model.Add())
            FillChecks();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_model.Delete())
            FillChecks();
    });
    // t is captured by value, so each tree's handlers keep their own index (0 or 1) after the loop
    // has ended.
    for (int t = 0; t < 2; ++t) {
        m_trees[t] = new QTreeWidget(this);
        m_trees[t]->setHeaderLabel(CAssemblyAnalysisDlg::TreeHeader(t));
        m_trees[t]->setMinimumSize(200, 380);
        m_trees[t]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_trees[t], &QTreeWidget::itemChanged, this, [this, t](QTreeWidgetItem* item, int) {
            TreeItemChanged(t, item);
        });
        connect(m_trees[t], &QTreeWidget::customContextMenuRequested, this,
                [this, t](const QPoint& at) { TreeMenu(t, at); });
    }

    m_maxErrors = new QLineEdit(this);
    m_maxErrors->setMaximumWidth(80);
    connect(m_maxErrors, &QLineEdit::editingFinished, this,
            [this] { m_model.SetMaxErrorsText(m_maxErrors->text().toStdString()); });
    m_noLimit = new QToolButton(this);
    m_noLimit->setArrowType(Qt::DownArrow);
    connect(m_noLimit, &QToolButton::clicked, this, [this] {
        QMenu menu(this);
        QAction* noLimit = menu.addAction("&No Limit");
        noLimit->setCheckable(true);
        noLimit->setChecked(m_model.NoLimit());
        // exec returns null when the menu is dismissed, so only a real choice toggles the limit.
        // The check mark belongs to a menu that lives for this one click; the lasting state is the
        // model's.
        if (menu.exec(m_noLimit->mapToGlobal(QPoint(0, m_noLimit->height()))) == noLimit) {
            m_model.ToggleNoLimit();
            ShowMaxErrors();
        }
    });

    auto* save = new QPushButton("Save...", this);
    auto* load = new QPushButton("Load...", this);
    m_run = new QPushButton("Run", this);
    m_run->setDefault(true);
    auto* close = new QPushButton("Close", this);
    auto* cancel = new QPushButton("Cancel", this);
    connect(save, &QPushButton::clicked, this, &CAssemblyAnalysisWindow::SaveFile);
    connect(load, &QPushButton::clicked, this, &CAssemblyAnalysisWindow::LoadFile);
    connect(m_run, &QPushButton::clicked, this, [this] { End(true); });
    connect(close, &QPushButton::clicked, this, [this] { End(false); });
    // Cancel goes straight to reject, so it makes none of End's calls to the model.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(m_checks);
    auto* editRow = new QHBoxLayout;
    editRow->addStretch();
    editRow->addWidget(add);
    editRow->addWidget(remove);
    editRow->addStretch();
    left->addLayout(editRow);
    auto* maxRow = new QHBoxLayout;
    maxRow->addWidget(new QLabel("Max Errors:", this));
    maxRow->addWidget(m_maxErrors);
    maxRow->addWidget(m_noLimit);
    maxRow->addStretch();
    left->addLayout(maxRow);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_trees[0]);
    top->addWidget(m_trees[1]);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {save, load, m_run, close, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    // Both calls need the widgets made above; FillChecks goes on to fill the two trees as well.
    FillChecks();
    ShowMaxErrors();
}

// Makes one top-level item for each model row, in the same order, so an item's index is its row
// number. CheckClicked and SpacingEdited rely on that.
void CAssemblyAnalysisWindow::FillChecks()
{
    m_filling = true;
    m_checks->clear();
    const auto rows = m_model.Rows();
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(m_checks, {QString::fromStdString(row.name), QString::fromStdString(row.type),
                                                    QString::fromStdString(row.spacing)});
        // Without the editable flag, editItem in CheckClicked could not open an editor on the
        // Spacing column.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(0, row.enabled ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (const int current = m_model.CurrentRow(); current >= 0)
        m_checks->setCurrentItem(m_checks->topLevelItem(current));
    // FillTree sets m_filling and clears it again on its way out. The trees are therefore filled
    // after the list is done; filling them earlier would end the list's guard too soon.
    m_filling = false;
    FillTrees();
}

void CAssemblyAnalysisWindow::FillTrees()
{
    FillTree(0);
    FillTree(1);
    m_trees[1]->setEnabled(m_model.CheckerTreeEnabled());
}

// Adds the node and then its children recursively; a null parent makes a top-level item.
void CAssemblyAnalysisWindow::AddNode(int tree, QTreeWidgetItem* parent, const tagAATREENODE& node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_trees[tree]);
    item->setText(0, QString::fromStdString(node.text));
    item->setData(0, kKindRole, static_cast<int>(node.kind));
    // The group number passes through int here and is cast back to uint32_t in TreeMenu, so
    // 4294967295 is kept as -1 and comes back as 4294967295.
    item->setData(0, kIdRole, node.kind == tagAATREENODE::Part ? node.partId : static_cast<int>(node.groupId));
    if (node.kind == tagAATREENODE::Part) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, node.image == 2 ? Qt::Checked : Qt::Unchecked);
    } else {
        // The group's image: none, some or all of its parts listed.
        item->setCheckState(0, node.image == 2 ? Qt::Checked : node.image == 1 ? Qt::PartiallyChecked : Qt::Unchecked);
        // The box stays visible because a check state is set, but without this flag a click cannot
        // change it. Groups are changed through the context menu instead.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    for (const tagAATREENODE& c : node.children)
        AddNode(tree, item, c);
}

void CAssemblyAnalysisWindow::FillTree(int tree)
{
    m_filling = true;
    m_trees[tree]->clear();
    for (const tagAATREENODE& root : m_model.Tree(tree))
        AddNode(tree, nullptr, root);
    // Opens the top-level items and their children, so three levels show. Every refill returns to
    // this state, whatever the user had opened or closed.
    m_trees[tree]->expandToDepth(1);
    m_filling = false;
}

void CAssemblyAnalysisWindow::CheckClicked(QTreeWidgetItem* item, int column)
{
    const int row = m_checks->indexOfTopLevelItem(item);
    if (row < 0)
        return;
    // Qt has already flipped the box when itemClicked arrives. A difference from the model
    // therefore means the click hit the box; if both are still true, it hit the text and the click
    // goes on to select the row.
    const bool enabled = item->checkState(0) == Qt::Checked;
    if (column == 0 && enabled != m_model.Rows()[row].enabled) {
        m_model.ToggleEnabled(row);
        return;
    }
    m_model.SetMaxErrorsText(m_maxErrors->text().toStdString());
    // Clicking the current row again leaves the trees alone, which keeps their expansion and
    // scroll position.
    if (row != m_model.CurrentRow()) {
        m_model.SelectRow(row);
        FillTrees();
    }
    if (column == 1) {
        QMenu menu(this);
        // The type number travels as the action's data, so the choice does not depend on the
        // menu's order or wording.
        for (int type = AA_PIN_TO_PIN; type <= AA_VALIDATE; ++type)
            menu.addAction(AACheckTypeName(type))->setData(type);
        if (QAction* chosen = menu.exec(QCursor::pos())) {
            m_model.SetType(row, chosen->data().toInt());
            m_filling = true;
            item->setText(1, AACheckTypeName(chosen->data().toInt()));
            m_filling = false;
            // Whether the second tree can be used is asked again, because the check's type has
            // just changed.
            m_trees[1]->setEnabled(m_model.CheckerTreeEnabled());
        }
    } else if (column == 2) {
        m_checks->editItem(item, 2);
    }
}

// Sends the typed spacing to the model and rewrites the cell with the model's own text, so the
// cell shows what was kept rather than what was typed.
void CAssemblyAnalysisWindow::SpacingEdited(QTreeWidgetItem* item, int column)
{
    if (m_filling || column != 2)
        return;
    const int row = m_checks->indexOfTopLevelItem(item);
    m_model.SetSpacingText(row, item->text(2).toStdString());
    // Without the flag, a write-back that differs from the typed text would call this handler
    // again.
    m_filling = true;
    item->setText(2, QString::fromStdString(m_model.Rows()[row].spacing));
    m_filling = false;
}

void CAssemblyAnalysisWindow::TreeItemChanged(int tree, QTreeWidgetItem* item)
{
    if (m_filling || item->data(0, kKindRole).toInt() != tagAATREENODE::Part)
        return;
    // TogglePart flips rather than sets, so it must run once for each click; the guard above keeps
    // refills from flipping parts.
    m_model.TogglePart(tree, item->data(0, kIdRole).toInt());
    // The refill deletes item, so nothing may use it after this call.
    FillTree(tree);
}

void CAssemblyAnalysisWindow::TreeMenu(int tree, const QPoint& at)
{
    QTreeWidgetItem* item = m_trees[tree]->itemAt(at);
    if (!item || !m_model.Current())
        return;
    // Only the kind and the group number are restored; the node passed to TreeChoice carries no
    // text or children.
    tagAATREENODE node;
    node.kind = static_cast<tagAATREENODE::Kind>(item->data(0, kKindRole).toInt());
    if (node.kind == tagAATREENODE::Part)
        return;
    node.groupId = static_cast<uint32_t>(item->data(0, kIdRole).toInt());
    QMenu menu(this);
    menu.addAction("Check All")->setData(AA_CHECK_ALL);
    menu.addAction("Un-check All")->setData(AA_UNCHECK_ALL);
    if (node.kind == tagAATREENODE::Root) {
        menu.addSeparator();
        menu.addAction("Sort by Reference Designator")->setData(AA_SORT_BY_REFDES);
        menu.addAction("Sort by Device")->setData(AA_SORT_BY_DEVICE);
        menu.addAction("Sort by Footprint")->setData(AA_SORT_BY_FOOTPRINT);
    }
    // The requested position is in viewport coordinates, so the viewport does the mapping to the
    // screen.
    if (QAction* chosen = menu.exec(m_trees[tree]->viewport()->mapToGlobal(at))) {
        m_model.TreeChoice(tree, node, chosen->data().toInt());
        FillTree(tree);
    }
}

void CAssemblyAnalysisWindow::ShowMaxErrors()
{
    m_maxErrors->setText(QString::fromStdString(m_model.MaxErrorsText()));
    m_maxErrors->setEnabled(m_model.MaxErrorsEditable());
}

void CAssemblyAnalysisWindow::SaveFile()
{
    // The field reports its text on Return or loss of focus; pushing it here covers text it has
    // not reported yet.
    m_model.SetMaxErrorsText(m_maxErrors->text().toStdString());
    m_model.SaveWithDialog();
}

void CAssemblyAnalysisWindow::LoadFile()
{
    m_model.LoadWithDialog();
    // Everything is refilled without asking whether a file was loaded; if nothing changed, the
    // same content comes back.
    FillChecks();
    ShowMaxErrors();
}

// A run that returns false leaves the dialog open with its contents. Close ends with the same
// rejected result as Cancel, but tells the model first.
void CAssemblyAnalysisWindow::End(bool run)
{
    m_model.SetMaxErrorsText(m_maxErrors->text().toStdString());
    if (run) {
        if (m_model.Run())
            accept();
        return;
    }
    m_model.Close();
    reject();
}

// Returns true only when the dialog ended through a successful run; Close and Cancel both give
// false.
bool CQtWindowDialogs::ShowAssemblyAnalysis(CAssemblyAnalysisDlg& dialog)
{
    CAssemblyAnalysisWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
