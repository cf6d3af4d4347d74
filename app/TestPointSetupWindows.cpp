/*
 * Shows the dialogs for test point setup, generation and adding, and for the probes, each over a
 * model that holds the values and applies the rules. A window fills its widgets from the model,
 * copies them back on OK and, except when adding test points, closes only if the model's Ok()
 * agrees. The windows nest: generation opens test setup, test setup opens probe setup, and probe
 * setup opens the probe properties. Enabled states are asked of the model, so the widgets have to
 * be read into it before they are refreshed. The record calls run only after a window's values
 * were accepted.
 */
#include "app/TestPointSetupWindows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "apertures/ApertureList.h"
#include "layers/LayerTable.h"
#include "commands/add/AddTestPoint.h"
#include "navigator/ui/DropList.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "shell/NetlistCompareCommand.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A report list with grid lines and its columns at the given shares of the width.
QTableWidget* TpwList(QWidget* parent, const QStringList& columns, const std::vector<int>& percent, int width)
{
    // Starts with no rows. The caller has to set the row count before placing cells, since
    // QTableWidget takes an item only at an existing row.
    auto* list = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    list->setHorizontalHeaderLabels(columns);
    list->verticalHeader()->hide();
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the editor as soon as a cell becomes current, so a single click on a
    // value is enough to change it. Cells without the editable flag are not opened.
    list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::CurrentChanged |
                          QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Each column needs an entry in percent, as the index is not checked. The division drops
    // fractions: with a width of 240, shares of 42 and 49 give 100 and 117 pixels.
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, width * percent[static_cast<size_t>(c)] / 100);
    list->setMinimumWidth(width + 4);
    return list;
}

QTableWidgetItem* TpwCell(const std::string& text, bool editable)
{
    auto* item = new QTableWidgetItem(Text(text));
    // Only the editable flag is removed, so the cell can still be selected with its row. The table
    // owns the item once setItem() has taken it.
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

std::string TpwCellText(const QTableWidget& list, int row, int column)
{
    const QTableWidgetItem* item = list.item(row, column);
    // A cell that was never filled has no item in Qt, so it reads as an empty string.
    return item ? item->text().toStdString() : std::string();
}

}  // namespace

// ---- Test Setup --------------------------------------------------------------------------------

CTestSetupWindow::CTestSetupWindow(CTestSetupDialog& model, CLayerTable& design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(CTestSetupDialog::kTitle);
    auto* type = new QGroupBox("Type", this);
    m_flying = new QRadioButton("Flying Probe", type);
    m_bed = new QRadioButton("Bed Of Nails", type);
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(m_flying);
    typeLayout->addWidget(m_bed);
    (model.flyingProbe ? m_flying : m_bed)->setChecked(true);

    auto* sides = new QGroupBox("Output Test Point Sides", this);
    auto* grid = new QGridLayout(sides);
    // The widget pointers are taken by reference, so one call fills the members of one side. A
    // side uses two grid rows, its layer row and the mask box below it across three columns, which
    // is why the calls pass rows 0 and 2.
    auto side = [&](const char* label, const char* mask, QCheckBox*& box, QLineEdit*& edit, QToolButton*& pick,
                    QCheckBox*& maskBox, int row) {
        box = new QCheckBox(label, sides);
        edit = new QLineEdit(sides);
        pick = new QToolButton(sides);
        pick->setArrowType(Qt::DownArrow);
        maskBox = new QCheckBox(mask, sides);
        grid->addWidget(box, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(pick, row, 2);
        grid->addWidget(maskBox, row + 1, 0, 1, 3);
    };
    side("Top Side - Target Layer:", " Use Top Solder Mask for test point accessability", m_top, m_topLayer, m_topPick,
         m_topMask, 0);
    side("Bottom Side - Target Layer:", "Use Bottom Solder Mask for test point accessability", m_bottom, m_bottomLayer,
         m_bottomPick, m_bottomMask, 2);
    m_top->setChecked(model.top);
    m_bottom->setChecked(model.bottom);
    m_topLayer->setText(Text(model.topLayerText));
    m_bottomLayer->setText(Text(model.bottomLayerText));
    m_topMask->setChecked(model.topMask);
    m_bottomMask->setChecked(model.bottomMask);

    auto* fixture = new QGroupBox("Fixture Parameters", this);
    auto* fixtureLayout = new QHBoxLayout(fixture);
    auto* gridLabel = new QLabel("Grid Size:", fixture);
    m_grid = new QLineEdit(Text(model.gridText), fixture);
    m_probes = new QPushButton("Probe Setup...", fixture);
    // Push buttons in a QDialog are auto-default, so Enter could press this one when it has the
    // focus. Switching that off leaves Enter to the OK button.
    m_probes->setAutoDefault(false);
    fixtureLayout->addWidget(gridLabel);
    fixtureLayout->addWidget(m_grid);
    fixtureLayout->addWidget(m_probes);
    // The label is a local, out of reach of Enable(), so it follows the radio button directly. The
    // button was set before this connection existed, which is why the next line sets the starting
    // state by hand.
    connect(m_bed, &QRadioButton::toggled, gridLabel, &QLabel::setEnabled);
    gridLabel->setEnabled(!model.flyingProbe);

    // clicked is sent for the user's clicks and not for setChecked(), and by then the button
    // already has its new state. Read() must run before Enable(), which looks only at the model.
    // The mask boxes are not connected, as their state is picked up by the next Read().
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_flying), static_cast<QAbstractButton*>(m_bed),
                               static_cast<QAbstractButton*>(m_top), static_cast<QAbstractButton*>(m_bottom)})
        connect(b, &QAbstractButton::clicked, this, [this] {
            Read();
            Enable();
        });
    connect(m_topPick, &QToolButton::clicked, this, [this] { Pick(true); });
    connect(m_bottomPick, &QToolButton::clicked, this, [this] { Pick(false); });
    connect(m_probes, &QPushButton::clicked, this, [this] {
        // Without an aperture list there are no D-codes to map and the button does nothing. The
        // probe model is built anew from the list on each click.
        if (const CApertureList* apertures = m_design.GetApertureList()) {
            CProbeSetupDialog probes(*apertures);
            CProbeSetupWindow window(probes, this);
            window.exec();
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(type);
    layout->addWidget(sides);
    layout->addWidget(fixture);
    layout->addWidget(buttons);
    // Applies the model's starting state and needs all the controls above to exist.
    Enable();
}

// Copies every control into the model, greyed ones included, and checks nothing. The layer and
// grid entries go over as plain text, so a half-typed value can sit in the model until Ok() judges
// it.
void CTestSetupWindow::Read()
{
    m_model.flyingProbe = m_flying->isChecked();
    m_model.top = m_top->isChecked();
    m_model.bottom = m_bottom->isChecked();
    m_model.topLayerText = m_topLayer->text().toStdString();
    m_model.bottomLayerText = m_bottomLayer->text().toStdString();
    m_model.topMask = m_topMask->isChecked();
    m_model.bottomMask = m_bottomMask->isChecked();
    m_model.gridText = m_grid->text().toStdString();
}

// A side's layer field and its drop button share one flag, while the mask box has its own. The
// fixture flag covers the grid field and the probe button.
void CTestSetupWindow::Enable()
{
    const CTestSetupDialog::Enables e = m_model.GetEnables();
    m_topLayer->setEnabled(e.topLayer);
    m_topPick->setEnabled(e.topLayer);
    m_topMask->setEnabled(e.topMask);
    m_bottomLayer->setEnabled(e.bottomLayer);
    m_bottomPick->setEnabled(e.bottomLayer);
    m_bottomMask->setEnabled(e.bottomMask);
    m_grid->setEnabled(e.fixture);
    m_probes->setEnabled(e.fixture);
}

void CTestSetupWindow::Pick(bool top)
{
    // Brings typed but unread text into the model first, because the preselected layer and the
    // later TakePickedLayer() both work from the model.
    Read();
    QToolButton* button = top ? m_topPick : m_bottomPick;
    bool picked = false;
    // The choice is reported through picked, so a closed list is told apart from a chosen layer
    // without giving any layer number a special meaning.
    const int number = PickLayerDropList(m_design, button, nullptr, m_model.PickPreselect(top), 33, &picked);
    if (!picked)
        return;
    // When the model refuses the layer, the user hears a beep and the field keeps its text. On
    // success the field is refilled from the model's text for that side.
    if (!m_model.TakePickedLayer(top, number)) {
        QApplication::beep();
        return;
    }
    (top ? m_topLayer : m_bottomLayer)->setText(Text(top ? m_model.topLayerText : m_model.bottomLayerText));
}

// A refusal by the model leaves the window open with the entries still in place. Only accept()
// makes exec() return Accepted to the caller.
void CTestSetupWindow::Ok()
{
    Read();
    if (m_model.Ok())
        accept();
}

bool CQtWindowDialogs::ShowTestSetup(CTestSetupDialog& dialog)
{
    CLayerTable* design = GetLayerTable();
    // With no layer table the window is not shown, and the caller gets the same false as for
    // Cancel.
    if (!design)
        return false;
    CTestSetupWindow window(dialog, *design, m_parent);
    return window.exec() == QDialog::Accepted;
}

// ---- Test Point Generation ---------------------------------------------------------------------

CTPGenerateWindow::CTPGenerateWindow(CTPGenerateDlg& model, CLayerTable& design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(CTPGenerateDlg::kTitle);
    auto* filter = new QGroupBox("Test Point Filter", this);
    m_all = new QRadioButton("All", filter);
    m_ends = new QRadioButton("Ends Only", filter);
    m_double = new QCheckBox("Double Sided", filter);
    m_barrels = new QCheckBox("Probe Through Barrels", filter);
    m_isolated = new QCheckBox("Ignore Isolated", filter);
    m_offset = new QCheckBox("Offset test points at drilled pads", filter);
    auto* filterLayout = new QGridLayout(filter);
    filterLayout->addWidget(m_all, 0, 0);
    filterLayout->addWidget(m_ends, 1, 0);
    filterLayout->addWidget(m_double, 1, 1);
    filterLayout->addWidget(m_barrels, 2, 1);
    filterLayout->addWidget(m_isolated, 3, 0, 1, 2);
    filterLayout->addWidget(m_offset, 4, 0, 1, 2);
    auto* setup = new QPushButton("Test Point Setup", this);
    setup->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // The action role puts the button in the same row as OK and Cancel without closing the window,
    // so only the handler connected below runs.
    buttons->addButton(setup, QDialogButtonBox::ActionRole);

    // As in the setup window, the model has to know the new choice before Enable() asks it about
    // the side options.
    connect(m_all, &QRadioButton::clicked, this, [this] {
        Read();
        Enable();
    });
    connect(m_ends, &QRadioButton::clicked, this, [this] {
        Read();
        Enable();
    });
    connect(setup, &QPushButton::clicked, this, [this] {
        // Saves the current ticks in the model, since the three options kept below are taken from
        // there and not from the widgets.
        Read();
        CTestSetupDialog dialog(m_design, m_model.Settings());
        CTestSetupWindow window(dialog, m_design, this);
        if (window.exec() == QDialog::Accepted) {
            RecordTestSetup();
            // The sides may have changed: the side options follow them.
            const bool ends = m_model.endsOnly, isolated = m_model.ignoreIsolated, offset = m_model.drillOffset;
            // Reload() may replace all the options, so the three that do not depend on the sides
            // are put back afterwards. For example, a ticked "Ignore Isolated" survives an
            // accepted setup, while "Double Sided" and "Probe Through Barrels" show whatever
            // Reload() gave them.
            m_model.Reload();
            m_model.endsOnly = ends;
            m_model.ignoreIsolated = isolated;
            m_model.drillOffset = offset;
            Show();
        }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Read();
        // A refusal by the model keeps the window open with the ticks as they are.
        if (m_model.Ok())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(buttons);
    Show();
}

// Fills the widgets from the model and is not QWidget::show(), which differs only in its first
// letter. setChecked() sends no clicked signal, so the handlers cannot read half-filled widgets
// back into the model. Checking one radio button clears the other.
void CTPGenerateWindow::Show()
{
    (m_model.endsOnly ? m_ends : m_all)->setChecked(true);
    m_double->setChecked(m_model.doubleSided);
    m_barrels->setChecked(m_model.throughBarrels);
    m_isolated->setChecked(m_model.ignoreIsolated);
    m_offset->setChecked(m_model.drillOffset);
    Enable();
}

// Greys the two side options without changing their ticks, so Read() still copies them into the
// model while they are disabled.
void CTPGenerateWindow::Enable()
{
    const bool on = m_model.SideOptionsEnabled();
    m_double->setEnabled(on);
    m_barrels->setEnabled(on);
}

void CTPGenerateWindow::Read()
{
    // One flag stands for both radio buttons: false means "All".
    m_model.endsOnly = m_ends->isChecked();
    m_model.doubleSided = m_double->isChecked();
    m_model.throughBarrels = m_barrels->isChecked();
    m_model.ignoreIsolated = m_isolated->isChecked();
    m_model.drillOffset = m_offset->isChecked();
}

bool CQtWindowDialogs::ShowTestPointGenerate(CTPGenerateDlg& dialog)
{
    CLayerTable* design = GetLayerTable();
    // As for the test setup, no layer table gives false without a window.
    if (!design)
        return false;
    CTPGenerateWindow window(dialog, *design, m_parent);
    return window.exec() == QDialog::Accepted;
}

// ---- Probe Setup -------------------------------------------------------------------------------

CProbeSetupWindow::CProbeSetupWindow(CProbeSetupDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CProbeSetupDialog::kTitle);
    auto* note = new QLabel("Map Probes to Dcodes by clicking on Probe numbers below to change.", this);
    m_list = TpwList(this, {"D-Code", "Probe Code"}, {42, 49}, 240);
    m_list->setRowCount(static_cast<int>(model.rows.size()));
    // Table row r stands for model.rows[r], and Ok() writes back by the same index. The list
    // therefore must not be sorted or have rows added or removed, or probes would land on other
    // D-codes.
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const CProbeSetupDialog::Row& row = model.rows[static_cast<size_t>(r)];
        m_list->setItem(r, 0, TpwCell(CProbeSetupDialog::DcodeText(row.dcode), false));
        m_list->setItem(r, 1, TpwCell(row.probe, true));
    }
    // An empty model gives an empty list, which has no first row to select.
    if (m_list->rowCount() > 0)
        m_list->selectRow(0);
    auto* table = new QPushButton("&Probe Properties...", this);
    table->setAutoDefault(false);
    connect(table, &QPushButton::clicked, this, [this] {
        // The properties window gets a fresh model of its own on each click. Nothing is handed
        // back to the rows shown here, whether it ends with OK or Cancel.
        CProbeTableDlg dialog;
        CProbeTableWindow window(dialog, this);
        window.exec();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_list);
    layout->addWidget(table);
    layout->addWidget(buttons);
}

void CProbeSetupWindow::Ok()
{
    // Only the probe column is read back, as the D-code column cannot be edited. The values go
    // into the model before its check, so after a refusal it holds the refused texts until the
    // next OK overwrites them.
    for (int r = 0; r < m_list->rowCount(); ++r)
        m_model.rows[static_cast<size_t>(r)].probe = TpwCellText(*m_list, r, 1);
    if (!m_model.Ok())
        return;
    // Comes after the model's agreement, so refused values are not recorded, and before accept()
    // lets the caller go on.
    RecordProbeSetup();
    accept();
}

// ---- Probe Properties --------------------------------------------------------------------------

CProbeTableWindow::CProbeTableWindow(CProbeTableDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CProbeTableDlg::kTitle);
    auto* note =
        new QLabel("Change Probe properties by clicking directly on the data you would like to change.", this);
    // Of the 400 pixels the code column gets 80 and the other three 100 each, 380 in all.
    m_list = TpwList(this, {"Probe Code", "Diameter", "Max Deflection", "Length"}, {20, 25, 25, 25}, 400);
    m_list->setRowCount(static_cast<int>(model.rows.size()));
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const CProbeTableDlg::Row& row = model.rows[static_cast<size_t>(r)];
        // The code is read-only, so it still names its row when the values are written back. The
        // other columns are text in both directions, and this window converts no numbers.
        m_list->setItem(r, 0, TpwCell(std::to_string(row.code), false));
        m_list->setItem(r, 1, TpwCell(row.diameter, true));
        m_list->setItem(r, 2, TpwCell(row.deflection, true));
        m_list->setItem(r, 3, TpwCell(row.length, true));
    }
    if (m_list->rowCount() > 0)
        m_list->selectRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void CProbeTableWindow::Ok()
{
    for (int r = 0; r < m_list->rowCount(); ++r) {
        // Taken by reference, so the assignments change the model's row itself. Its code is left
        // alone.
        CProbeTableDlg::Row& row = m_model.rows[static_cast<size_t>(r)];
        row.diameter = TpwCellText(*m_list, r, 1);
        row.deflection = TpwCellText(*m_list, r, 2);
        row.length = TpwCellText(*m_list, r, 3);
    }
    // The check covers the whole table, after all rows are stored. If it fails, nothing is
    // recorded and the window stays open for correction.
    if (!m_model.Ok())
        return;
    RecordProbeTable();
    accept();
}

// ---- Add Test Points ---------------------------------------------------------------------------

CTPAddWindow::CTPAddWindow(CTPAddDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CTPAddDlg::kTitle);
    auto* method = new QGroupBox("Method", this);
    m_byFlash = new QRadioButton("By Flash", method);
    m_byNet = new QRadioButton("By Net", method);
    auto* methodLayout = new QVBoxLayout(method);
    methodLayout->addWidget(m_byFlash);
    methodLayout->addWidget(m_byNet);
    (model.byFlash ? m_byFlash : m_byNet)->setChecked(true);
    auto* side = new QGroupBox("Side", this);
    m_top = new QRadioButton("Top", side);
    m_bottom = new QRadioButton("Bottom", side);
    m_topLayer = new QLabel(Text(model.topLayerName), side);
    m_bottomLayer = new QLabel(Text(model.bottomLayerName), side);
    // A layer that is not defined has its name greyed, but the radio button beside it can still be
    // chosen.
    m_topLayer->setEnabled(model.topLayerDefined);
    m_bottomLayer->setEnabled(model.bottomLayerDefined);
    auto* sideLayout = new QGridLayout(side);
    sideLayout->addWidget(m_top, 0, 0);
    sideLayout->addWidget(m_topLayer, 0, 1);
    sideLayout->addWidget(m_bottom, 1, 0);
    sideLayout->addWidget(m_bottomLayer, 1, 1);
    // No side checked when neither has an active test layer.
    auto* sides = new QButtonGroup(this);
    sides->addButton(m_top);
    sides->addButton(m_bottom);
    // With exclusivity off, both flags go in just as the model has them, so false for top and
    // bottom leaves both buttons clear. Switching it on again afterwards makes the user's first
    // click choose one side and later clicks move the choice.
    sides->setExclusive(false);
    m_top->setChecked(model.top);
    m_bottom->setChecked(model.bottom);
    sides->setExclusive(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Flash is taken as "not By Net", so it is also the result if neither method button were
        // checked.
        m_model.byFlash = !m_byNet->isChecked();
        m_model.top = m_top->isChecked();
        m_model.bottom = m_bottom->isChecked();
        // There is no way back from here: the window closes after Ok() whatever was chosen, even
        // with neither side checked.
        m_model.Ok();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(method);
    row->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

bool CQtWindowDialogs::ShowAddTestPoints(CTPAddDlg& dialog)
{
    // Needs no layer table, as the layer names and their states come with the model. On true the
    // choices are in dialog.
    CTPAddWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
