/*
 * Edits a hole chart in a dialog made of text fields, a table and menus on the table's header and
 * symbol cells. The model holds the chart and decides what is allowed, and the window copies its
 * state into widgets and back. FillList rebuilds the table from the model and drops whatever was
 * typed there, so the menus call TakeList first to save cells, header texts and column order.
 * TakeFields does the same for the text fields and runs on OK and Set As Default, before the model
 * is asked to act.
 */
#include "app/HoleChartWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "app/ExportNcWindow.h"
#include "docgraphics/HoleChart.h"
#include "docgraphics/HoleChartDialog.h"

namespace {

QString HoleChartQ(const std::string& text) { return QString::fromStdString(text); }

// Any value other than right or centre falls back to left.
Qt::Alignment AlignmentOf(int justify)
{
    return justify == HCJ_RIGHT ? Qt::AlignRight : justify == HCJ_CENTRE ? Qt::AlignHCenter : Qt::AlignLeft;
}

QLineEdit* Field(const std::string& text, QWidget* parent)
{
    auto* edit = new QLineEdit(HoleChartQ(text), parent);
    edit->setMaximumWidth(90);
    return edit;
}

}  // namespace

// The model is held by reference and changed while the window is open, so it must outlive the
// window. Widgets get their first values before the signals are connected, so this filling
// triggers no handler, and FillList comes last because it reaches Enable, which needs the table,
// the fields and the OK button to exist.
CHoleChartWindow::CHoleChartWindow(CHoleChartDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(model.Caption()));
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* layers = new QGroupBox(QStringLiteral("Source / Destination Layer"), this);
    auto* layerForm = new QFormLayout(layers);
    m_drill = Field(model.drillLayerText, layers);
    m_drawing = Field(model.drawingLayerText, layers);
    layerForm->addRow(QStringLiteral("Drill Layer:"), m_drill);
    layerForm->addRow(QStringLiteral("Drawing Layer:"), m_drawing);
    // Both layers are fixed while an existing chart is being modified.
    m_drill->setEnabled(!model.Modify());
    m_drawing->setEnabled(!model.Modify());
    top->addWidget(layers);

    auto* text = new QGroupBox(QStringLiteral("Chart Text"), this);
    auto* textGrid = new QGridLayout(text);
    m_height = Field(model.height, text);
    m_width = Field(model.width, text);
    m_rotation = Field(model.rotation, text);
    m_slant = Field(model.slant, text);
    m_lineSpacing = Field(model.lineSpacing, text);
    m_charSpacing = Field(model.charSpacing, text);
    const std::pair<const char*, QLineEdit*> textFields[] = {{"Height:", m_height},
                                                             {"Width:", m_width},
                                                             {"Rotation:", m_rotation},
                                                             {"Slant:", m_slant},
                                                             {"Line Spacing:", m_lineSpacing},
                                                             {"Char Spacing:", m_charSpacing}};
    // Lays the six fields out two to a row, each as a label and an edit. For i = 3 (Slant) the row
    // is 3 / 2 = 1, the label goes to column (3 % 2) * 2 = 2 and the edit to column 3.
    for (int i = 0; i < 6; ++i) {
        textGrid->addWidget(new QLabel(QString::fromLatin1(textFields[i].first), text), i / 2, (i % 2) * 2);
        textGrid->addWidget(textFields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    top->addWidget(text);
    box->addLayout(top);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("Title:"), this));
    m_title = new QLineEdit(HoleChartQ(model.title), this);
    titleRow->addWidget(m_title);
    box->addLayout(titleRow);

    m_list = new QTableWidget(this);
    m_list->verticalHeader()->hide();
    // The user may drag columns into another order. That changes only the header's visual order,
    // not the logical indexes, and TakeList carries it into the model.
    m_list->horizontalHeader()->setSectionsMovable(true);
    // Without this policy the header would not emit customContextMenuRequested, which opens
    // HeaderMenu.
    m_list->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMinimumSize(560, 160);
    box->addWidget(m_list);

    auto* bottom = new QHBoxLayout;
    auto* symbols = new QGroupBox(QStringLiteral("Symbol Dimensions"), this);
    auto* symbolGrid = new QGridLayout(symbols);
    m_size = Field(model.symbolSize, symbols);
    m_lineWidth = Field(model.lineWidth, symbols);
    m_minSize = Field(model.minSize, symbols);
    m_percentage = Field(model.percentage, symbols);
    m_proportional = new QCheckBox(QStringLiteral("Proportional:"), symbols);
    // Right-to-left puts the box after its text, in line with the labelled fields around it.
    m_proportional->setLayoutDirection(Qt::RightToLeft);
    m_proportional->setChecked(model.proportional);
    symbolGrid->addWidget(new QLabel(QStringLiteral("Size:"), symbols), 0, 0);
    symbolGrid->addWidget(m_size, 0, 1);
    symbolGrid->addWidget(new QLabel(QStringLiteral("Line Width:"), symbols), 0, 2);
    symbolGrid->addWidget(m_lineWidth, 0, 3);
    symbolGrid->addWidget(m_proportional, 1, 0, 1, 2);
    symbolGrid->addWidget(new QLabel(QStringLiteral("Percentage:"), symbols), 1, 2);
    symbolGrid->addWidget(m_percentage, 1, 3);
    symbolGrid->addWidget(new QLabel(QStringLiteral("Min Size:"), symbols), 2, 2);
    symbolGrid->addWidget(m_minSize, 2, 3);
    bottom->addWidget(symbols);
    auto* side = new QVBoxLayout;
    m_updates = new QCheckBox(QStringLiteral("Enable Automatic Updates"), this);
    m_updates->setChecked(model.automaticUpdates);
    side->addWidget(m_updates);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    // ActionRole makes the button neither accept nor reject, so the window stays open after a
    // click.
    auto* setDefault = buttons->addButton(QStringLiteral("Set As Default"), QDialogButtonBox::ActionRole);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    side->addWidget(buttons);
    bottom->addLayout(side);
    box->addLayout(bottom);

    // accept is virtual, so this connection reaches CHoleChartWindow::accept, which can refuse to
    // close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The model knows nothing of typed text until it is taken over, so both Take methods must run
    // before SetAsDefault.
    connect(setDefault, &QPushButton::clicked, this, [this] {
        TakeFields();
        TakeList();
        m_model.SetAsDefault();
    });
    connect(m_proportional, &QCheckBox::toggled, this, [this] { Enable(); });
    connect(m_drill, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = m_drill->text().toInt(&ok);
        // editingFinished also comes when the field merely loses focus. Comparing the texts avoids
        // a refill of the table in that case, which would discard cells typed but not yet taken.
        if (HoleChartQ(m_model.drillLayerText) != m_drill->text()) {
            // The field counts layers from 1 and the model from 0, so "3" becomes 2. Text that is
            // no number is passed as -1, and the field then shows whatever text the model holds.
            m_model.SetDrillLayer(ok ? n - 1 : -1);
            m_drill->setText(HoleChartQ(m_model.drillLayerText));
            FillList();
        }
    });
    connect(m_drawing, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = m_drawing->text().toInt(&ok);
        // Uses the same conversion as the drill layer, but the table is not refilled, so typed
        // cells survive. Enable runs because the model may now answer differently about the list
        // and OK.
        m_model.SetDrawingLayer(ok ? n - 1 : -1);
        m_drawing->setText(HoleChartQ(m_model.drawingLayerText));
        Enable();
    });
    // The three lengths are rewritten by the model as soon as editing ends. The result goes back
    // to the field only; the model's own members get it later through TakeFields.
    for (QLineEdit* length : {m_size, m_lineWidth, m_minSize})
        connect(length, &QLineEdit::editingFinished, this, [this, length] {
            std::string t = length->text().toStdString();
            m_model.NormaliseLength(t, false);
            length->setText(HoleChartQ(t));
        });
    connect(m_list->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { HeaderMenu(at); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) { CellClicked(row, column); });
    FillList();
}

// Size applies when the symbols are not proportional, percentage and minimum size when they are,
// so one side is always greyed out. The switch is read from the check box because the model's copy
// may be older, while the state of the list and of OK comes from the model.
void CHoleChartWindow::Enable()
{
    m_size->setEnabled(!m_proportional->isChecked());
    m_percentage->setEnabled(m_proportional->isChecked());
    m_minSize->setEnabled(m_proportional->isChecked());
    m_list->setEnabled(m_model.ListEnabled());
    m_ok->setEnabled(m_model.OkEnabled());
}

// After this, logical column c of the table shows columns[c] of the model, and the handlers rely
// on that when they use a table index on the model. Edits still in the table are lost, so take
// them over first if they matter.
void CHoleChartWindow::FillList()
{
    m_list->clear();
    m_list->setColumnCount(static_cast<int>(m_model.columns.size()));
    m_list->setRowCount(static_cast<int>(m_model.cells.size()));
    for (std::size_t c = 0; c < m_model.columns.size(); ++c) {
        auto* header = new QTableWidgetItem(HoleChartQ(m_model.columns[c].header));
        // The column type is stored with the header item, next to the text the user sees.
        header->setData(Qt::UserRole, m_model.columns[c].type);
        m_list->setHorizontalHeaderItem(static_cast<int>(c), header);
    }
    // The second bound guards against a row with more cells than there are columns; a shorter row
    // simply leaves its last places without an item.
    for (std::size_t r = 0; r < m_model.cells.size(); ++r)
        for (std::size_t c = 0; c < m_model.cells[r].size() && c < m_model.columns.size(); ++c) {
            auto* item = new QTableWidgetItem(HoleChartQ(m_model.cells[r][c]));
            item->setTextAlignment(AlignmentOf(m_model.columns[c].justify) | Qt::AlignVCenter);
            // Symbol cells cannot be typed into; they are changed through the menu that
            // CellClicked opens.
            if (m_model.columns[c].type == HCC_SYMBOL)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_list->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    m_list->resizeColumnsToContents();
    Enable();
}

// The list back into the model in the header's display order.
void CHoleChartWindow::TakeList()
{
    QHeaderView* header = m_list->horizontalHeader();
    std::vector<tagHCLISTCOLUMN> columns;
    std::vector<std::vector<std::string>> cells(m_model.cells.size());
    // Walks the columns from left to right as displayed. If Tool, Symbol, Size are the model's
    // columns and Size has been dragged to the front, visual 0 gives logical 2, and the model ends
    // up with Size, Tool, Symbol. Cells are gathered in the same pass, so they stay under their
    // own column.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= static_cast<int>(m_model.columns.size()))
            continue;
        // Copying the model's column keeps its type and justification; only the header text is
        // read from the table.
        tagHCLISTCOLUMN column = m_model.columns[static_cast<std::size_t>(logical)];
        if (QTableWidgetItem* h = m_list->horizontalHeaderItem(logical))
            column.header = h->text().toStdString();
        columns.push_back(column);
        for (std::size_t r = 0; r < cells.size(); ++r) {
            QTableWidgetItem* item = m_list->item(static_cast<int>(r), logical);
            // A place without an item gives an empty string, so each row gets exactly one cell per
            // column taken.
            cells[r].push_back(item ? item->text().toStdString() : std::string());
        }
    }
    // Replaced only after the loop, since the loop still looks up the old columns by logical
    // index.
    m_model.columns = columns;
    m_model.cells = cells;
}

// Texts are handed over as typed, without any check here; a refusal can only come from the model.
void CHoleChartWindow::TakeFields()
{
    m_model.title = m_title->text().toStdString();
    m_model.height = m_height->text().toStdString();
    m_model.width = m_width->text().toStdString();
    m_model.rotation = m_rotation->text().toStdString();
    m_model.slant = m_slant->text().toStdString();
    m_model.lineSpacing = m_lineSpacing->text().toStdString();
    m_model.charSpacing = m_charSpacing->text().toStdString();
    m_model.symbolSize = m_size->text().toStdString();
    m_model.lineWidth = m_lineWidth->text().toStdString();
    m_model.minSize = m_minSize->text().toStdString();
    m_model.percentage = m_percentage->text().toStdString();
    m_model.proportional = m_proportional->isChecked();
    m_model.automaticUpdates = m_updates->isChecked();
}

// Opens the menu for the column under the pointer. Each entry changes the model and then refills
// the table from it.
void CHoleChartWindow::HeaderMenu(const QPoint& at)
{
    // Saves typed cells and the dragged order before an entry can refill the table, and refilling
    // at once makes the logical index found below valid for the model's columns.
    TakeList();
    FillList();
    const int column = m_list->horizontalHeader()->logicalIndexAt(at);
    // The click was beyond the last column.
    if (column < 0)
        return;
    const int type = m_model.columns[static_cast<std::size_t>(column)].type;
    QMenu menu(this);
    QMenu* add = menu.addMenu(QStringLiteral("Add Column"));
    const std::pair<const char*, int> kinds[] = {
        {"Size", HCC_SIZE},     {"FHS", HCC_FHS},           {"+ Tol", HCC_PLUS_TOL},  {"- Tol", HCC_MINUS_TOL},
        {"Plated", HCC_PLATED}, {"Quantity", HCC_QUANTITY}, {"Remarks", HCC_REMARKS}, {"User", HCC_USER}};
    for (const auto& [name, kind] : kinds) {
        QAction* a = add->addAction(QString::fromLatin1(name));
        a->setEnabled(m_model.CanAddColumn(kind));
        // The column is captured by value, and it still fits when the entry fires because
        // menu.exec runs the handler before this method returns.
        connect(a, &QAction::triggered, this, [this, kind = kind, column] {
            // The position is at least 1: from column 0 the request is for 1, from column 4 it is
            // for 4.
            m_model.AddColumn(kind, std::max(column, 1));
            FillList();
        });
    }
    QAction* remove = menu.addAction(QStringLiteral("Delete Column"));
    // The tool and symbol columns cannot be deleted.
    remove->setEnabled(type != HCC_TOOL && type != HCC_SYMBOL);
    connect(remove, &QAction::triggered, this, [this, column] {
        m_model.DeleteColumn(column);
        FillList();
    });
    connect(menu.addAction(QStringLiteral("Rename Column")), &QAction::triggered, this, [this, column] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Rename Column"), QString(), QLineEdit::Normal,
                                                   HoleChartQ(m_model.columns[static_cast<std::size_t>(column)].header), &ok);
        if (ok) {
            m_model.RenameColumn(column, text.toStdString());
            FillList();
        }
    });
    // Filling a whole column with one text is offered just for the two free-text kinds.
    if (type == HCC_REMARKS || type == HCC_USER)
        connect(menu.addAction(QStringLiteral("Set All To...")), &QAction::triggered, this, [this, column] {
            bool ok = false;
            const QString text =
                QInputDialog::getText(this, QStringLiteral("Set All Fields To"), QString(), QLineEdit::Normal, {}, &ok);
            if (ok) {
                // Text is cut to its first 200 characters before it reaches the model.
                m_model.SetAll(column, text.left(200).toStdString());
                FillList();
            }
        });
    if (type == HCC_FHS)
        connect(menu.addAction(QStringLiteral("Set FHS to Size minus...")), &QAction::triggered, this, [this] {
            bool ok = false;
            const QString text = QInputDialog::getText(this, QStringLiteral("Enter amount to subtract from Size"),
                                                       QString(), QLineEdit::Normal, {}, &ok);
            if (ok) {
                // Passed on as text, cut to 100 characters; the model does the reading and the
                // subtraction.
                m_model.SetFhsToSizeMinus(text.left(100).toStdString());
                FillList();
            }
        });
    QMenu* justify = menu.addMenu(QStringLiteral("Justify"));
    justify->setEnabled(type != HCC_SYMBOL);
    const std::pair<const char*, int> ways[] = {{"Left", HCJ_LEFT}, {"Center", HCJ_CENTRE}, {"Right", HCJ_RIGHT}};
    for (const auto& [name, way] : ways) {
        QAction* a = justify->addAction(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(m_model.columns[static_cast<std::size_t>(column)].justify == way);
        connect(a, &QAction::triggered, this, [this, column, way = way] {
            m_model.Justify(column, way);
            FillList();
        });
    }
    menu.exec(m_list->horizontalHeader()->mapToGlobal(at));
}

// Offers the symbols for the clicked row. Clicks in other columns are ignored, which leaves them
// to normal cell editing.
void CHoleChartWindow::CellClicked(int row, int column)
{
    if (column < 0 || column >= static_cast<int>(m_model.columns.size()) ||
        m_model.columns[static_cast<std::size_t>(column)].type != HCC_SYMBOL)
        return;
    // Needed before the refill at the end, which runs even when the menu is dismissed and would
    // otherwise drop typed cells.
    TakeList();
    QMenu menu(this);
    const CApertureList& library = HoleChartSymbolLibrary();
    int choice = 0;
    // Only custom apertures with a graphic get a number, so the numbers run without gaps and can
    // differ from k. If entry 1 of 0, 1, 2 has no graphic, entry 2 is offered as choice 1. The
    // count stops at 200.
    for (int k = 0; k < library.GetCustomApCount() && choice < 200; ++k)
        if (const CCustomAp* def = library.GetCustomApAt(k); def && def->graphic) {
            QAction* a = menu.addAction(QString::number(choice) + QStringLiteral("  ") + HoleChartQ(def->name));
            connect(a, &QAction::triggered, this, [this, row, choice] { m_model.ChooseSymbol(row, choice); });
            ++choice;
        }
    // Letters continue the numbering after the last symbol. With 12 symbols offered, A is choice
    // 12 and C is 14, so a letter's number depends on how many symbols the library gave.
    for (int letter = 0; letter < 26; ++letter) {
        QAction* a = menu.addAction(QString(QChar('A' + letter)));
        connect(a, &QAction::triggered, this, [this, row, pick = choice + letter] { m_model.ChooseSymbol(row, pick); });
    }
    menu.exec(QCursor::pos());
    FillList();
}

// Ok judges the model and not the widgets, so fields and table are taken over first. An empty
// string from it means accepted.
void CHoleChartWindow::accept()
{
    TakeFields();
    TakeList();
    // A refusal (shown by the model) keeps the window open.
    if (!m_model.Ok().empty())
        return;
    QDialog::accept();
}

// Changes made through the menus or the layer fields are already in the model when the user
// cancels, so the return value is what tells the caller how the dialog ended.
bool CQtWindowDialogs::ShowHoleChart(CHoleChartDialog& dialog)
{
    CHoleChartWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
