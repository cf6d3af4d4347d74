/*
 * Lists the IDF records in a table where the user picks a layer and a fill for each row. Clicks
 * and header menus change the model directly, and Refresh then redraws the whole table from it, so
 * the table never holds a state of its own. Layers are numbered from 1 on screen and from 0 in the
 * calls to the model.
 */
#include "app/ImportIdfWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "io/idf/ImportIdfDialog.h"

namespace {

// Column 0 holds the record name and column 3 the item count; these two are the columns that react
// to the user.
constexpr int kIdfLayerColumn = 1;
constexpr int kIdfFillColumn = 2;

}  // namespace

CImportIdfWindow::CImportIdfWindow(CImportIDFDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(m_model.Title()));
    auto* layout = new QVBoxLayout(this);
    // The row count is fixed here, while Refresh walks the model's current rows. The model must
    // therefore keep the same number of rows, in the same order, while the window is open.
    m_table = new QTableWidget(static_cast<int>(m_model.rows.size()), 4);
    m_table->setHorizontalHeaderLabels({"Data Type", "To Layer", "Fill", "Item Count"});
    m_table->setShowGrid(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { HeaderMenu(at); });
    // The layer column needs no case here because a combo box covers its cells and reports picks
    // itself.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == kIdfFillColumn)
            ClickFill(row);
    });
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Refresh();
    // Widths are measured after Refresh, when the cells have their contents.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    resize(640, 400);
}

// setItem takes ownership of the new item and deletes the one it replaces, so repeated calls do
// not pile up items. Pointers to old items must not be kept across a call.
void CImportIdfWindow::Refresh()
{
    m_refreshing = true;
    for (int r = 0; r < static_cast<int>(m_model.rows.size()); ++r) {
        const CImportIDFDialog::Row& row = m_model.rows[static_cast<std::size_t>(r)];
        m_table->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(row.name)));
        // The combo box is made on the first pass and reused later. Refresh also runs from inside
        // that box's own activated signal, so replacing it here would discard the widget that is
        // still sending.
        auto* box = qobject_cast<QComboBox*>(m_table->cellWidget(r, kIdfLayerColumn));
        if (!box) {
            box = new QComboBox;
            box->addItem("None");
            // With "None" at index 0, the index equals the layer number: a layerCount of 4 gives
            // None, 1, 2, 3, 4.
            for (int n = 1; n <= m_model.layerCount; ++n)
                box->addItem(QString::number(n));
            connect(box, &QComboBox::activated, this, [this, r](int index) { PickLayer(r, index); });
            m_table->setCellWidget(r, kIdfLayerColumn, box);
        }
        // A layer text missing from the list is appended so that the row can still show it. The
        // search is repeated below because this index would still be -1 after the append.
        const int index = box->findText(QString::fromStdString(row.layer));
        if (index < 0)
            box->addItem(QString::fromStdString(row.layer));
        box->setCurrentIndex(box->findText(QString::fromStdString(row.layer)));
        m_table->setItem(r, kIdfFillColumn, new QTableWidgetItem(QString::fromStdString(row.fill)));
        auto* count = new QTableWidgetItem(QString::number(row.count));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(r, 3, count);
    }
    m_refreshing = false;
}

void CImportIdfWindow::PickLayer(int row, int index)
{
    if (m_refreshing)
        return;
    // Index 0, "None", becomes -1, and the entry "3" becomes 2.
    m_model.PickLayer(row, index - 1);
    Refresh();
}

void CImportIdfWindow::ClickFill(int row)
{
    m_model.ToggleFill(row);
    Refresh();
}

void CImportIdfWindow::MapAllSequential(int firstLayer)
{
    m_model.MapAllSequential(firstLayer);
    Refresh();
}

void CImportIdfWindow::FillAll(bool yes)
{
    m_model.FillAll(yes);
    Refresh();
}

void CImportIdfWindow::HeaderMenu(const QPoint& at)
{
    // A click beyond the last column gives -1, which matches neither case, so no menu opens.
    const int column = m_table->horizontalHeader()->logicalIndexAt(at);
    QMenu menu(this);
    if (column == kIdfLayerColumn) {
        QAction* map = menu.addAction("Map All Sequential...");
        if (menu.exec(m_table->horizontalHeader()->mapToGlobal(at)) == map) {
            bool ok = false;
            // The upper limit is at least 1, which keeps the range valid when layerCount is 0.
            // Entering 3 passes 2 on; cancelling leaves ok false and changes nothing.
            const int first = QInputDialog::getInt(this, "Select Layer", "First layer:", 1, 1,
                                                   std::max(1, m_model.layerCount), 1, &ok);
            if (ok)
                MapAllSequential(first - 1);
        }
    } else if (column == kIdfFillColumn) {
        QAction* yes = menu.addAction("All Yes");
        QAction* no = menu.addAction("All No");
        QAction* chosen = menu.exec(m_table->horizontalHeader()->mapToGlobal(at));
        // Dismissing the menu returns null. Without this test, null would differ from "All Yes"
        // and be taken as "All No".
        if (chosen == yes || chosen == no)
            FillAll(chosen == yes);
    }
}

// Nothing is read from the table because picks and toggles are already in the model. OnOK runs
// before the window closes.
void CImportIdfWindow::Accept()
{
    m_model.OnOK();
    accept();
}

bool CQtWindowDialogs::ShowImportIdf(CImportIDFDialog& dialog)
{
    CImportIdfWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
