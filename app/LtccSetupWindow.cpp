/*
 * Puts a dialog over CLtccSetupModel, which holds the rows, decides the choices and carries out
 * the changes. A click on a row opens a drop list at the mouse, the picked index is translated
 * back into a layer, and after a successful replacement the tree is rebuilt from the model. Tree
 * rows and model rows share their index, so Refill has to follow a change of the model's rows.
 */
#include "app/LtccSetupWindow.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "layers/StackupEditorData.h"
#include "navigator/ui/DropList.h"
#include "shell/LtccSetup.h"
#include "view/ui/LayerTypeIcons.h"

CLtccSetupWindow::CLtccSetupWindow(CLtccSetupModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("MCM / LTCC Setup"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Stackup")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(true);
    m_list->setStyleSheet(QStringLiteral("QTreeWidget::item { border-bottom: 1px solid lightgray; }"));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    m_clear = buttons->addButton(QString::fromUtf8(m_model.ClearText()), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_model.ClearOrReset();
        Refill();
    });
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { RowClicked(m_list->indexOfTopLevelItem(item)); });
    resize(300, 360);
    Refill();
}

void CLtccSetupWindow::Refill()
{
    m_list->clear();
    for (int r = 0; r < static_cast<int>(m_model.Rows().size()); ++r) {
        auto* item = new QTreeWidgetItem(m_list, QStringList{QString::fromStdString(m_model.RowText(r))});
        item->setIcon(0, LayerTypeIcon(LayerTypeIconIndex(m_model.RowType(r))));
    }
    // The button's caption comes from the model and may differ after a change, so it is renewed
    // together with the rows.
    m_clear->setText(QString::fromUtf8(m_model.ClearText()));
}

PickRows CLtccSetupWindow::PickRowsFor(int row) const
{
    PickRows rows;
    // The rows keep the order of Choices(row), since Choose uses the picked index to look the
    // layer up there again.
    for (int layer : m_model.Choices(row))
        rows.rows.push_back({m_model.LayerText(layer), LayerTypeIconIndex(m_model.LayerType(layer))});
    if (!rows.rows.empty())
        rows.selected = 0;  // the row's own layer comes first
    return rows;
}

void CLtccSetupWindow::Choose(int row, int pickRow)
{
    const std::vector<int> choices = m_model.Choices(row);
    // Rejects an index outside the choices, for instance -1 for no row, before it is used as a
    // subscript.
    if (pickRow < 0 || pickRow >= static_cast<int>(choices.size()))
        return;
    if (m_model.Replace(row, choices[static_cast<std::size_t>(pickRow)]))
        Refill();
}

void CLtccSetupWindow::RowClicked(int row)
{
    if (row < 0)
        return;
    CDropList pick(kPickLayers, PickRowsFor(row), QCursor::pos(), true, this);
    if (pick.exec() == QDialog::Accepted)
        Choose(row, pick.SelectedRow());
}

void CLtccSetupWindow::accept()
{
    // When the model refuses, the base class is not called and the dialog stays open with its
    // rows.
    if (m_model.Ok())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowLtccSetup(CLtccSetupModel& dialog)
{
    CLtccSetupWindow window(dialog, m_parent);
    // exec() blocks until the dialog closes, so the window can live on the stack.
    return window.exec() == QDialog::Accepted;
}
