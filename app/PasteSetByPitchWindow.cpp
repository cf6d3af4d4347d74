/*
 * Builds the dialog's widgets, passes each user action to the model and then redraws from it, so
 * the model's state decides what is shown. Refill redraws everything and ends in FillProposals,
 * which actions touching only the lower table call directly. The rule grid reports its own changes
 * through afterChange, which also leads to Refill. Run keeps model and window alive for one modal
 * session, and accept and reject deal with an open rule edit before asking the model whether to
 * close.
 */
#include "app/PasteSetByPitchWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

#include "app/PitchRuleGrid.h"
#include "layers/StencilSteps.h"
#include "stencil/report/SetByPitch.h"

namespace {

// A stored 0x00BBGGRR colour.
QColor SbpColour(int stored) { return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF); }

// The titles array must hold at least as many entries as there are columns. The table starts
// without rows and belongs to the parent.
QTableWidget* SbpTable(int columns, const char* const* titles, QWidget* parent)
{
    auto* table = new QTableWidget(0, columns, parent);
    QStringList labels;
    for (int c = 0; c < columns; ++c)
        labels << QString::fromLatin1(titles[c]);
    table->setHorizontalHeaderLabels(labels);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(true);
    return table;
}

}  // namespace

CPasteSetByPitchWindow::CPasteSetByPitchWindow(CPasteSetByPitchDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Set Paste Shape by Pitch"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new CPitchRuleGrid(m_model.Rules(), this);
    // Refill calls the grid's Fill, which does not fire afterChange, so this callback cannot loop.
    m_grid->afterChange = [this] { Refill(); };
    layout->addWidget(&m_grid->Table(), 1);
    auto* ruleRow = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Rule..."), this);
    auto* remove = new QPushButton(QStringLiteral("Delete Rule"), this);
    ruleRow->addWidget(add);
    ruleRow->addWidget(remove);
    ruleRow->addStretch(1);
    ruleRow->addWidget(new QLabel(QStringLiteral("Thickness:"), this));
    m_thickness = new QComboBox(this);
    ruleRow->addWidget(m_thickness);
    layout->addLayout(ruleRow);
    m_proposals = SbpTable(CPasteSetByPitchDlg::kColumnCount, CPasteSetByPitchDlg::kTitles.data(), this);
    m_proposals->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_proposals, 1);
    auto* bottom = new QGridLayout;
    m_showAll = new QCheckBox(QStringLiteral("Show footprints with paste shapes assigned"), this);
    m_selectAll = new QPushButton(this);
    bottom->addWidget(m_showAll, 0, 0);
    bottom->addWidget(m_selectAll, 1, 0, Qt::AlignLeft);
    bottom->addWidget(new QLabel(QStringLiteral("Tolerance:"), this), 0, 2);
    m_tolerance = new QLineEdit(this);
    bottom->addWidget(m_tolerance, 0, 3);
    bottom->setColumnStretch(1, 1);
    layout->addLayout(bottom);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The model is initialised before its widths, stored place and texts are read below.
    m_model.OnInitDialog(536 * 2, 536 * 2);
    for (int c = 0; c < CPastePitchListCtrl::kColumnCount; ++c)
        m_grid->Table().setColumnWidth(c, m_model.Rules().ColumnWidths()[std::size_t(c)]);
    // Set before sectionResized is connected for this table, so restoring the widths does not
    // write them back to the model.
    for (int c = 0; c < CPasteSetByPitchDlg::kColumnCount; ++c)
        m_proposals->setColumnWidth(c, m_model.ColumnWidths()[std::size_t(c)]);
    // The position is restored even when the stored width or height is not positive; the size is
    // then left to the layout.
    if (const auto& place = m_model.StoredPlace()) {
        move(place->Left, place->Top);
        if (place->Width > 0 && place->Height > 0)
            resize(place->Width, place->Height);
    }
    Refill();

    connect(m_proposals, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Qt has updated the selection by the time cellClicked arrives, so the model receives the
        // rows selected after the click. The refill then sets the ticks from the model, whatever
        // Qt toggled in the clicked item.
        std::vector<int> selected;
        for (const QModelIndex& index : m_proposals->selectionModel()->selectedRows())
            selected.push_back(index.row());
        m_model.ClickRow(row, selected, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        FillProposals();
    });
    connect(m_proposals->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.SortBy(column);
        FillProposals();
    });
    connect(m_proposals->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { m_model.SetColumnWidth(column, width); });
    connect(m_thickness, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Refill empties and rebuilds this list, which changes the current index. Without the
        // check, the first thickness added would be taken as the user's choice; a negative index
        // means the list is empty.
        if (m_filling || index < 0)
            return;
        m_model.ChooseThickness(m_thickness->itemData(index).toInt());
        Refill();
    });
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_model.SetShowAll(on);
        FillProposals();
    });
    connect(m_tolerance, &QLineEdit::editingFinished, this, [this] {
        m_model.SetToleranceText(m_tolerance->text().toStdString());
        // The box then shows the model's tolerance text, which may differ from what was typed.
        // Setting it from code does not emit editingFinished, so no guard is needed here.
        Refill();
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        m_model.OnSelectAll();
        Refill();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        // An open cell edit is stored before the rules change, because it refers to a row that
        // adding or deleting could move.
        m_grid->FinishEdit();
        m_model.OnAddRule();
        Refill();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        m_grid->FinishEdit();
        m_model.OnDeleteRule();
        Refill();
    });
    connect(ok, &QPushButton::clicked, this, &CPasteSetByPitchWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &CPasteSetByPitchWindow::reject);
    // Taken after Refill, so the hint includes the caption of the Select All button. A smaller
    // restored size grows to this minimum.
    setMinimumSize(sizeHint());
}

// The flag covers the widgets whose change signals lead back to the model. It is cleared before
// the tables are filled, as their handlers do not test it.
void CPasteSetByPitchWindow::Refill()
{
    m_filling = true;
    m_thickness->clear();
    for (int t : m_model.Thicknesses())
        m_thickness->addItem(QString::fromStdString(ThicknessToText(t)), t);
    // With thicknesses 100, 125 and 150 and 125 chosen, index 1 becomes current. If none matches,
    // the first entry stays current, as Qt selects the first item added to an empty list.
    for (int i = 0; i < m_thickness->count(); ++i)
        if (m_thickness->itemData(i).toInt() == m_model.ChosenThickness())
            m_thickness->setCurrentIndex(i);
    m_showAll->setChecked(m_model.ShowAll());
    m_tolerance->setText(QString::fromStdString(m_model.ToleranceText()));
    m_selectAll->setText(QString::fromStdString(m_model.SelectAllCaption()));
    m_filling = false;
    m_grid->Fill();
    FillProposals();
}

// Table row r is always model row r: Qt's own sorting stays off and header clicks sort the model
// instead, so ClickRow can take the table's row numbers. Each setItem deletes the item it
// replaces.
void CPasteSetByPitchWindow::FillProposals()
{
    m_proposals->setRowCount(m_model.RowCount());
    for (int r = 0; r < m_model.RowCount(); ++r) {
        const QColor colour = SbpColour(m_model.RowColour(r));
        for (int c = 0; c < CPasteSetByPitchDlg::kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(m_model.CellText(r, c)));
            const bool left = c == 0 || c == 2 || c == 9;
            item->setTextAlignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            item->setForeground(colour);
            // Setting a check state is what makes the box appear, so only the first column has
            // one.
            if (c == 0)
                item->setCheckState(m_model.Row(r).ticked ? Qt::Checked : Qt::Unchecked);
            m_proposals->setItem(r, c, item);
        }
    }
}

void CPasteSetByPitchWindow::EditRuleCell(int row, int column) { m_grid->EditCell(row, column); }

QTableWidget& CPasteSetByPitchWindow::RuleTable() { return m_grid->Table(); }

QLineEdit* CPasteSetByPitchWindow::RuleEditBox() { return m_grid->EditBox(); }

// While a rule cell is being edited, OK only stores that edit and the window stays open; a further
// OK is needed to close it. If the model refuses, the window stays open and is redrawn from the
// model.
void CPasteSetByPitchWindow::accept()
{
    if (m_grid->EndOpenEdit(true))
        return;
    const QRect frame = geometry();
    if (m_model.OnOK({frame.x(), frame.y(), frame.width(), frame.height()}))
        QDialog::accept();
    else
        Refill();
}

// Cancel first drops an open cell edit and keeps the window. Qt also routes the title bar's close
// button here, so the model can refuse that as well.
void CPasteSetByPitchWindow::reject()
{
    if (m_grid->EndOpenEdit(false))
        return;
    if (m_model.OnCancel())
        QDialog::reject();
}

bool CQtPasteSetByPitch::Run(PitchRuleList& rules, CFootPrintLibrary& library, STRID shapeSet)
{
    // Declared before the window, which holds a reference to it and is therefore destroyed first.
    CPasteSetByPitchDlg model(rules, library, shapeSet);
    CPasteSetByPitchWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}
