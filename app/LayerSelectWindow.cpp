/*
 * Shows a layer selection model as a tree with check boxes on its top-level rows, and opens
 * several other layer dialogs for their models. Each tree item carries the index of its model row,
 * and that index is what clicks and refreshes use to find the row. A click is a request to the
 * model; the check marks are then redrawn from the model, under a flag that keeps the redraw from
 * being taken for another click.
 */
#include "app/LayerSelectWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "app/ExportNcWindow.h"
#include "layers/LayerSelect.h"
#include "layers/SpecEntryProperties.h"
#include "layers/ui/SpecPropertiesWindow.h"
#include "layers/ui/StackupEditorWindow.h"
#include "layers/StackupEditorData.h"
#include "view/ui/LayerTypeIcons.h"

namespace {
constexpr int kSelectRowRole = Qt::UserRole;
}  // namespace

CLayerSelectWindow::CLayerSelectWindow(CLayerSelectModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Select Layers"));
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(4);
    m_tree->setHeaderLabels({"Name", "Type", "Vis", "Data"});
    layout->addWidget(m_tree);
    auto* buttons = new QDialogButtonBox(this);
    m_selectAll = buttons->addButton(QString::fromUtf8(m_model.SelectAllText()), QDialogButtonBox::ActionRole);
    m_selectAll->setEnabled(m_model.SelectAllEnabled());
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    // Item i belongs to row i, so a child finds its parent item by the parent's row index. A
    // parent row must therefore come before its children; a negative parent makes a top-level
    // item.
    std::vector<QTreeWidgetItem*> items;
    const auto& rows = m_model.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        QTreeWidgetItem* item = r.parent >= 0 ? new QTreeWidgetItem(items[static_cast<std::size_t>(r.parent)])
                                              : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromStdString(r.name));
        item->setText(1, QString::fromStdString(r.type));
        item->setText(2, QString::fromStdString(r.vis));
        item->setText(3, QString::fromStdString(r.data));
        // Icon 0 leaves the row without an icon, 1 is the unused layer, and from 2 up the value is
        // the layer type plus 2: icon 5 looks up type 3.
        if (r.icon >= 2)
            item->setIcon(0, LayerTypeIcon(LayerTypeIconIndex(r.icon - 2)));
        else if (r.icon == 1)
            item->setIcon(0, LayerTypeIcon(-1));  // unused layer
        item->setData(0, kSelectRowRole, static_cast<int>(i));
        items.push_back(item);
    }
    // Runs before the handlers are connected, so the initial check marks and current item do not
    // reach the model as user input.
    ShowChecks();
    m_tree->expandAll();
    resize(420, 360);

    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ItemChanged(item); });
    // In single mode, moving to a row selects it. The m_showing test is needed because ShowChecks
    // itself sets the current item.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && m_model.Single() && !m_showing) {
            m_model.Select(item->data(0, kSelectRowRole).toInt());
            ShowChecks();
        }
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        m_model.SelectAll();
        m_selectAll->setText(QString::fromUtf8(m_model.SelectAllText()));
        ShowChecks();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CLayerSelectWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Sizes the columns on the first show only, so widths the user changes survive hiding and
    // showing again.
    if (m_sized)
        return;
    // Shares of the tree's client width, once the layout has given the tree its size.
    m_sized = true;
    // Applies any pending layout now, so that the viewport width read next is the real one.
    if (QLayout* l = layout())
        l->activate();
    const int width = m_tree->viewport()->width();
    // Percentages of the width, rounded down: at 400 pixels the columns get 184, 80, 68 and 64.
    // Stretching of the last section is turned off so that it keeps its share.
    const int shares[] = {46, 20, 17, 16};
    m_tree->header()->setStretchLastSection(false);
    for (int c = 0; c < 4; ++c)
        m_tree->header()->resizeSection(c, width * shares[c] / 100);
}

// Only top-level items are given a check state, so child rows show no box.
void CLayerSelectWindow::ShowChecks()
{
    m_showing = true;
    const auto& rows = m_model.Rows();
    for (int t = 0; t < m_tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem* item = m_tree->topLevelItem(t);
        const int row = item->data(0, kSelectRowRole).toInt();
        item->setCheckState(0, rows[static_cast<std::size_t>(row)].checked ? Qt::Checked : Qt::Unchecked);
        if (m_model.Single() && row == m_model.SelectedRow())
            m_tree->setCurrentItem(item);
    }
    m_showing = false;
}

// itemChanged reports any change of an item's data, not just clicks, so the box is compared with
// the model and ClickCheck is called only when they differ. The refresh follows in both cases,
// because the model may refuse the click or change other rows.
void CLayerSelectWindow::ItemChanged(QTreeWidgetItem* item)
{
    if (m_showing || !item || item->parent())
        return;
    const int row = item->data(0, kSelectRowRole).toInt();
    const bool wanted = item->checkState(0) == Qt::Checked;
    if (wanted != m_model.Rows()[static_cast<std::size_t>(row)].checked)
        m_model.ClickCheck(row);
    ShowChecks();
}

// This and the functions after it follow one pattern: a window on the stack, run modally over the
// caller's model, with true returned only if it was accepted.
bool CQtWindowDialogs::ShowLayerSelect(CLayerSelectModel& dialog)
{
    CLayerSelectWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowSpecProperties(CSpecEntryProperties& dialog)
{
    CSpecPropertiesWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowStackupEditor(CStackupEditorDlg& dialog)
{
    CStackupEditorWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowSetValue(CStackupEditorSetValueDlg& dialog)
{
    CSetValueWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowImpedanceAssignment(CImpedanceAssignment& dialog)
{
    CImpedanceAssignmentWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowNoteDialog(CStackupEditorNoteDlg& dialog)
{
    CNoteWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowNotesManager(CStackupEditorNotesManagerDlg& dialog)
{
    CNotesManagerWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
