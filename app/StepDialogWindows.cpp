/*
 * Puts three modal step dialogs on the screen, each a window over a model that holds the values
 * and decides what OK means. The thickness window passes every edit to its model and redraws the
 * table from it, while the area and outline windows keep the typed texts in their controls and
 * copy them to the model in done on OK. Each runner builds the model on the caller's data, then
 * the window over the model, and returns true when the dialog was accepted.
 */
#include "app/StepDialogWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string>

#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "stencil/steps/StepDialogs.h"
#include "stencil/steps/StepMarks.h"

namespace {

// The controls of the definition dialog, in the model's field order.
constexpr int kDefinitionControls[5] = {3573, 3577, 3574, 3578, 3575};

}  // namespace

// The model is held by reference and must outlive the window. The table starts with no rows and
// Fill creates them before the signals are connected.
CStepThicknessWindow::CStepThicknessWindow(CStepThicknessTable& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Stencil Step Thickness Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("3494"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Thickness"), QStringLiteral("Color From"),
                                        QStringLiteral("Top Color"), QStringLiteral("Bot Color"),
                                        QStringLiteral("Shape Set")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_table);
    layout->addWidget(new QLabel(QStringLiteral("Right click on table to add or delete thickness data"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* load = buttons->addButton(QStringLiteral("Load"), QDialogButtonBox::ActionRole);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    Fill();

    connect(m_table, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Below the last row rowAt gives -1, and the menu then offers Add alone.
        const int row = m_table->rowAt(at.y());
        QMenu menu(this);
        QAction* add = menu.addAction(QStringLiteral("Add"));
        QAction* remove = row >= 0 ? menu.addAction(QStringLiteral("Delete")) : nullptr;
        // A dismissed menu returns null, and remove is null when Delete was not offered. The test
        // for a non-null choice below keeps these two nulls from matching and deleting row -1.
        QAction* chosen = menu.exec(m_table->viewport()->mapToGlobal(at));
        if (chosen == add)
            AddRow();
        else if (chosen && chosen == remove)
            DeleteRow(row);
    });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == CStepThicknessTable::Thickness) {
            // The model learns which row is being edited before the cell's editor opens, so that
            // its edited row agrees with the table.
            m_model.EditThickness(row);
            m_table->editItem(m_table->item(row, column));
        } else if (column == CStepThicknessTable::ColourFrom) {
            // The cell's own text is the current state. A cell that reads User passes false and
            // one with another text passes true, so a click asks for the other source.
            m_model.SetColourSource(row, m_table->item(row, column)->text() != QStringLiteral("User"));
            Fill();
        }
    });
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Fill raises this signal for the cells it sets. Without the flag a refill would be taken
        // for typing and committed to the model.
        if (m_filling || item->column() != CStepThicknessTable::Thickness)
            return;
        // An editor opened by AddRow, by a key or by a double click may reach this point without
        // the model knowing the row, so the edit is started here first.
        if (m_model.EditedRow() != item->row())
            m_model.EditThickness(item->row());
        m_model.SetEditorText(item->text().toStdString());
        m_model.CommitEditor();
        // The whole table is drawn again, so it shows what the model holds after the commit and
        // not the raw typed text.
        Fill();
    });
    connect(load, &QPushButton::clicked, this, [this] {
        m_model.Load();
        Fill();
    });
    connect(save, &QPushButton::clicked, this, [this] { m_model.Save(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CStepThicknessWindow::Fill()
{
    // The flag must stay set until the last cell is in place, because setItem raises itemChanged
    // for cells put into a live table.
    m_filling = true;
    const int rows = static_cast<int>(m_model.Working().size());
    m_table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const auto texts = m_model.RowTexts(row);
        for (int column = 0; column < 5; ++column) {
            auto* cell = new QTableWidgetItem(QString::fromStdString(texts[static_cast<std::size_t>(column)]));
            // Thickness is the one column typed into; the others are display texts, and Color From
            // is changed by a click.
            if (column != CStepThicknessTable::Thickness)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            m_table->setItem(row, column, cell);
        }
    }
    m_filling = false;
}

void CStepThicknessWindow::AddRow()
{
    m_model.Add();
    Fill();
    // The new row is taken to be the last of the working list, and its thickness cell is opened at
    // once for typing.
    const int row = static_cast<int>(m_model.Working().size()) - 1;
    m_table->setCurrentCell(row, 0);
    m_table->editItem(m_table->item(row, 0));
}

void CStepThicknessWindow::DeleteRow(int row)
{
    // The model may refuse the deletion, and the table then stays as it is.
    if (m_model.Delete(row))
        Fill();
}

// OK, Cancel, Escape and the window's close button all end here through accept or reject, so the
// model is asked on every one of these ways out.
void CStepThicknessWindow::done(int result)
{
    // Both buttons may keep the dialog open: an open editor is closed first.
    if (result == QDialog::Accepted ? m_model.Ok() : m_model.Cancel())
        QDialog::done(result);
    else
        Fill();
}

CStepAreaDefinitionWindow::CStepAreaDefinitionWindow(CStepAreaDefinitionDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Step Area Definition"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Horizontal"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vertical"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Minimum clearance around data within step area:"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Minimum clearance from data outside step area:"), this), 2, 0);
    // The order must match kDefinitionControls and the array in done, because the three are joined
    // by index alone. Index 2, for example, is control 3574 and unselectedX.
    const std::string* values[5] = {&m_model.selectedX, &m_model.selectedY, &m_model.unselectedX,
                                    &m_model.unselectedY, &m_model.radius};
    for (int i = 0; i < 5; ++i) {
        m_fields[i] = new QLineEdit(QString::fromStdString(*values[i]), this);
        m_fields[i]->setObjectName(QString::number(kDefinitionControls[i]));
    }
    grid->addWidget(m_fields[0], 1, 1);
    grid->addWidget(m_fields[1], 1, 2);
    grid->addWidget(m_fields[2], 2, 1);
    grid->addWidget(m_fields[3], 2, 2);
    m_useRadius = new QCheckBox(QStringLiteral("Radius corners of step area:"), this);
    m_useRadius->setObjectName(QStringLiteral("3576"));
    m_useRadius->setChecked(m_model.useRadius);
    grid->addWidget(m_useRadius, 3, 0);
    grid->addWidget(m_fields[4], 3, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QLineEdit* CStepAreaDefinitionWindow::Field(int control) const
{
    // The control numbers are not in sequence, so they are searched: 3577 is found at index 1 and
    // gives the vertical clearance inside the step area. An unknown number gives null.
    for (int i = 0; i < 5; ++i)
        if (kDefinitionControls[i] == control)
            return m_fields[i];
    return nullptr;
}

void CStepAreaDefinitionWindow::done(int result)
{
    if (result == QDialog::Accepted) {
        // Texts are copied on OK only, so Cancel leaves the model's fields as they were. When Ok
        // refuses, the model already holds the new texts and the edits still show them for
        // correction.
        std::string* values[5] = {&m_model.selectedX, &m_model.selectedY, &m_model.unselectedX,
                                  &m_model.unselectedY, &m_model.radius};
        for (int i = 0; i < 5; ++i)
            *values[i] = m_fields[i]->text().toStdString();
        m_model.useRadius = m_useRadius->isChecked();
        if (!m_model.Ok())
            return;  // the model warned; the dialog stays
    }
    QDialog::done(result);
}

bool RunStepThicknessWindow(std::vector<CST_Data>& list)
{
    // The table model needs the design's layer table; with no design open the dialog is not shown
    // and the caller gets false, as after Cancel.
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CStepThicknessTable model(*design, list);
    CStepThicknessWindow window(model, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}

bool RunStepAreaDefinitionWindow(CStepAreaSettings& settings)
{
    CStepAreaDefinitionDialog model(settings);
    // The model is declared before the window and so is destroyed after it, which the window's
    // reference to the model requires.
    CStepAreaDefinitionWindow window(model, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}

CStepOutlineWindow::CStepOutlineWindow(CStepOutlineDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Step Outlines"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Size"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Offset"), this), 0, 2);
    const QString names[3] = {QStringLiteral("Weld"), QStringLiteral("Inside"), QStringLiteral("Outside")};
    for (int i = 0; i < 3; ++i) {
        // Names, controls and the model's rows share the index: 0 is Weld, 1 Inside and 2 Outside.
        // In the grid each sits one row lower, below the Size and Offset headings.
        const auto& row = m_model.rows[static_cast<std::size_t>(i)];
        m_on[i] = new QCheckBox(names[i], this);
        m_on[i]->setChecked(row.on);
        m_size[i] = new QLineEdit(QString::fromStdString(row.size), this);
        m_offset[i] = new QLineEdit(QString::fromStdString(row.offset), this);
        grid->addWidget(m_on[i], i + 1, 0);
        grid->addWidget(m_size[i], i + 1, 1);
        grid->addWidget(m_offset[i], i + 1, 2);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CStepOutlineWindow::done(int result)
{
    if (result == QDialog::Accepted) {
        // All three rows are copied before the model's Ok is called, including those that are not
        // ticked, so their sizes and offsets are passed on as well.
        for (int i = 0; i < 3; ++i) {
            auto& row = m_model.rows[static_cast<std::size_t>(i)];
            row.on = m_on[i]->isChecked();
            row.size = m_size[i]->text().toStdString();
            row.offset = m_offset[i]->text().toStdString();
        }
        m_model.Ok();
    }
    QDialog::done(result);
}

bool RunStepOutlineWindow(CStepOutlineSettings& settings)
{
    CStepOutlineDialog model(settings);
    CStepOutlineWindow window(model, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}
