#include "app/LayerSetupWindow.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/ExportNcWindow.h"
#include "appsvc/Color.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "shell/LayerSetup.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

constexpr int kSetupColumns = 5;
constexpr int kSetupTypeCount = 20;  // Top to Other

QColor SetupColour(uint32_t index)
{
    const uint32_t c = ColorFromIndex(static_cast<int>(index));
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QColor SetupTextColour(const CLayer* layer)
{
    if (layer && layer->IsActiveLayer())
        return QColor(255, 0, 0);
    if (layer && layer->IsEmpty(true))
        return QColor(192, 192, 192);
    return QColor(0, 0, 0);
}

}  // namespace

CLayerSetupWindow::CLayerSetupWindow(CLayerSetupModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Layer Setup"));
    auto* grid = new QGridLayout(this);
    m_table = new QTableWidget(0, kSetupColumns, this);
    m_table->setHorizontalHeaderLabels({"Layer", "Name", "Type", "Flash", "Draw"});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->verticalHeader()->hide();
    grid->addWidget(m_table, 0, 0, 8, 1);
    auto button = [&](const char* text, int row) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setAutoDefault(false);
        grid->addWidget(b, row, 1);
        return b;
    };
    QPushButton* goTo = button("Go To...", 0);
    m_cut = button("Cut", 1);
    m_pasteAbove = button("Paste Above", 2);
    m_pasteBelow = button("Paste Below", 3);
    QPushButton* comments = button("Comments...", 4);
    grid->setRowStretch(5, 1);
    QPushButton* ok = button("OK", 6);
    ok->setDefault(true);
    QPushButton* cancel = button("Cancel", 7);
    connect(goTo, &QPushButton::clicked, this, [this] { GoTo(); });
    connect(m_cut, &QPushButton::clicked, this, [this] {
        if (m_model.Cut(SelectedRows())) {
            Refill();
            SelectRow(m_model.FocusRow());
        }
    });
    connect(m_pasteAbove, &QPushButton::clicked, this, [this] { Paste(false); });
    connect(m_pasteBelow, &QPushButton::clicked, this, [this] { Paste(true); });
    connect(comments, &QPushButton::clicked, this, [this] { EditComments(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClicked(r, c); });
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == 1) {
            m_model.SetName(item->row(), item->text().toStdString());
            Refill();
        }
    });
    connect(m_table->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { m_editing = false; });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { UpdatePasteButtons(); });
    Refill();
    resize(560, 480);
    setMinimumSize(size());
    const std::string columns = ProfileGetString("Settings", "LayerTable Columns");
    if (const auto numbers = ParseColumnWidths(columns, 2 * kSetupColumns);
        numbers && numbers->size() == 2 * kSetupColumns) {
        for (int i = 0; i < kSetupColumns; ++i)
            m_table->setColumnWidth(i, (*numbers)[static_cast<size_t>(2 * i + 1)]);
        for (int pos = 0; pos < kSetupColumns; ++pos) {
            const int column = (*numbers)[static_cast<size_t>(2 * pos)];
            if (column >= 0 && column < kSetupColumns)
                m_table->horizontalHeader()->moveSection(m_table->horizontalHeader()->visualIndex(column), pos);
        }
    } else {
        m_table->resizeColumnsToContents();
        m_table->setColumnWidth(4, m_table->columnWidth(3));
    }
    if (const auto r = ParseDialogRect(ProfileGetString("Settings", "LayerSetupDialogPos")))
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
    SelectRow(0);
}

std::vector<int> CLayerSetupWindow::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_table->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CLayerSetupWindow::SelectRow(int row)
{
    m_table->clearSelection();
    if (row < 0 || row >= m_table->rowCount())
        return;
    m_table->selectRow(row);
    m_table->scrollToItem(m_table->item(row, 0));
    m_table->setFocus();
}

void CLayerSetupWindow::Refill()
{
    m_filling = true;
    m_table->setRowCount(m_model.RowCount());
    for (int r = 0; r < m_model.RowCount(); ++r) {
        const CLayer* layer = m_model.RowLayer(r);
        const QColor text = SetupTextColour(layer);
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setCheckState(m_model.IsVisible(r) ? Qt::Checked : Qt::Unchecked);
        auto* name = new QTableWidgetItem(QString::fromStdString(m_model.NameText(r)));
        const int icon = m_model.TypeIcon(r) == 21 ? -1 : LayerTypeIconIndex(m_model.TypeIcon(r) - 1);
        auto* type = new QTableWidgetItem(LayerTypeIcon(icon),
                                          QString::fromStdString(m_model.TypeText(r)));
        for (QTableWidgetItem* i : {number, name, type})
            i->setForeground(text);
        auto* flash = new QTableWidgetItem;
        auto* draw = new QTableWidgetItem;
        if (layer) {
            flash->setBackground(SetupColour(layer->FlashColor));
            draw->setBackground(SetupColour(layer->DrawColor));
        }
        m_table->setItem(r, 0, number);
        m_table->setItem(r, 1, name);
        m_table->setItem(r, 2, type);
        m_table->setItem(r, 3, flash);
        m_table->setItem(r, 4, draw);
    }
    m_filling = false;
    UpdatePasteButtons();
}

void CLayerSetupWindow::UpdatePasteButtons()
{
    m_pasteAbove->setEnabled(m_model.PasteAboveEnabled());
    m_pasteBelow->setEnabled(m_model.PasteBelowEnabled(SelectedRows()));
}

void CLayerSetupWindow::CellClicked(int row, int column)
{
    const std::vector<int> selected = SelectedRows();
    switch (column) {
    case 0: {
        const bool shown = m_table->item(row, 0)->checkState() == Qt::Checked;
        if (shown != m_model.IsVisible(row)) {
            m_model.ToggleVisibility(selected, row);
            Refill();
        }
        break;
    }
    case 1: {
        m_filling = true;
        m_table->item(row, 1)->setText(QString::fromStdString(m_model.NameForEditing(row)));
        m_table->item(row, 1)->setFlags(m_table->item(row, 1)->flags() | Qt::ItemIsEditable);
        m_filling = false;
        m_editing = true;
        m_table->editItem(m_table->item(row, 1));
        break;
    }
    case 2: {
        QMenu menu(this);
        for (int t = 0; t < kSetupTypeCount; ++t)
            menu.addAction(LayerTypeIcon(LayerTypeIconIndex(t)), QString::fromUtf8(LayerTypeName(t)))->setData(t);
        const QRect cell = m_table->visualItemRect(m_table->item(row, 2));
        if (QAction* chosen = menu.exec(m_table->viewport()->mapToGlobal(cell.bottomLeft()))) {
            m_model.ChangeType(selected, row, chosen->data().toInt());
            Refill();
        }
        break;
    }
    case 3:
    case 4: {
        const CLayer* layer = m_model.RowLayer(row);
        if (!layer)
            break;
        const QRect cell = m_table->visualItemRect(m_table->item(row, column));
        const QPoint tl = m_table->viewport()->mapToGlobal(cell.topLeft());
        const CRect anchor(tl.x(), tl.y(), tl.x() + cell.width(), tl.y() + cell.height());
        const int current = static_cast<int>(column == 3 ? layer->FlashColor : layer->DrawColor);
        const int index = PickPaletteColor(anchor, 0, current);
        if (index >= 0) {
            m_model.SetColour(selected, row, column == 3, static_cast<uint32_t>(index));
            Refill();
        }
        break;
    }
    default:
        break;
    }
}

void CLayerSetupWindow::Paste(bool below)
{
    if (m_model.Paste(SelectedRows(), below)) {
        Refill();
        SelectRow(m_model.FocusRow());
    }
}

void CLayerSetupWindow::EditComments()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) {
        ShowMessage(64, "Note", "Please select one layer first.");
        return;
    }
    const CLayer* layer = m_model.RowLayer(rows.front());
    if (!layer)
        return;
    QString text;
    for (const std::string& line : layer->GetComments())
        text += QString::fromStdString(line) + QLatin1Char('\n');
    bool ok = false;
    const QString edited = QInputDialog::getMultiLineText(
        this, QString::fromStdString(m_model.CommentsTitle(rows.front())), QString(), text, &ok);
    if (!ok)
        return;
    std::vector<std::string> lines;
    for (const QString& line : edited.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.toStdString());
    m_model.SetComments(rows.front(), lines);
}

void CLayerSetupWindow::GoTo()
{
    bool ok = false;
    const int n = QInputDialog::getInt(this, QStringLiteral("Go To Layer"), QStringLiteral("Layer"), 1, 1, 1000, 1, &ok);
    if (ok && n <= m_model.RowCount())
        SelectRow(n - 1);
}

void CLayerSetupWindow::SaveLayout() const
{
    const QRect g = geometry();
    ProfilePutString("Settings", "LayerSetupDialogPos", FormatDialogRect({g.x(), g.y(), g.width(), g.height()}));
    std::string columns;
    for (int pos = 0; pos < kSetupColumns; ++pos) {
        columns += std::to_string(m_table->horizontalHeader()->logicalIndex(pos)) + " ";
        columns += std::to_string(m_table->columnWidth(pos)) + " ";
    }
    ProfilePutString("Settings", "LayerTable Columns", columns);
}

void CLayerSetupWindow::accept()
{
    if (m_editing) {
        m_table->setFocus();  // the name editor commits; the dialog stays open
        return;
    }
    if (!m_model.Ok())
        return;
    SaveLayout();
    QDialog::accept();
}

void CLayerSetupWindow::reject()
{
    if (m_editing) {
        m_table->setFocus();
        return;
    }
    m_model.Cancel();
    QDialog::reject();
}

bool CQtWindowDialogs::ShowLayerSetup(CLayerSetupModel& dialog)
{
    CLayerSetupWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
