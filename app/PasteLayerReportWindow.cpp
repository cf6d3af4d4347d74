/*
 * Shows the paste layer report in a modeless window and carries its edits, sorting, saving and
 * printing to the report model. Most handlers follow one path: ReadControls copies the fields into
 * the model, a model call recalculates, and Refill redraws everything from the result. The layer,
 * thickness and column order are also read from the shared PasteReportSession. CQtWindowDialogs
 * keeps at most one such window, and replaces or closes it through Detach and a deferred delete.
 * Function members such as pickLayer and chooseFile, when set, stand in for the built-in dialogs.
 */
#include "app/PasteLayerReportWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QColor>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ExportNcWindow.h"
#include "app/PastePitchTableWindow.h"
#include "app/PasteReportPrinter.h"
#include "commands/edit/TickList.h"
#include "commands/edit/ui/TickListWindow.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "navigator/PickListRows.h"
#include "navigator/ui/DropList.h"

namespace {

constexpr int kKeywordSavePasteLayerReport = 0xB021;

// The SAVEPASTELAYERREPORT block of a saved report: its layer (0 all), limits, column order,
// file and every column the save left out, as the block's lines read them back.
void RecordPasteReportSave(const CPasteLayerReportDlg& model, const std::vector<bool>& ticks, const std::string& path)
{
    if (!IsMacroRecordingActive())
        return;
    // Layer, thickness and column order come from the session, while the limits and the two pin
    // switch come from the report's own model.
    const PasteReportState& s = PasteReportSession();
    char thickness[32];
    // Divided by 2540000 and written with up to seven significant digits and no trailing zeros:
    // 381000 gives "0.15".
    std::snprintf(thickness, sizeof thickness, "%.7g", s.Thickness / 2540000.0);
    std::string order;
    // Columns are counted from 1 in the block: an order of 2, 0, 1 is written as "3, 1, 2".
    for (int c : s.ColumnOrder)
        order += (order.empty() ? "" : ", ") + std::to_string(c + 1);
    // A negative session layer means all layers and is written as 0; layer 0 is written as 1, so
    // the two stay distinct.
    std::vector<tagRECORDEDSETTING> lines = {
        {"Layer", std::to_string(s.Layer < 0 ? 0 : s.Layer + 1), false},
        {"Thickness", thickness, false},
        {"AreaRatio", model.areaLimitText, false},
        {"AspectRatio", model.aspectLimitText, false},
        {"Ignore2PinParts", model.ignoreTwoPinParts ? "$$YES" : "$$NO", false},
        {"ColumnOrder", order, false},
        {"FileName", path, true},
    };
    // The chooser offers every column but the last ("Footprint Notes"), which is never saved.
    for (int c = 0; c < kPasteReportColumnCount; ++c)
        if (static_cast<std::size_t>(c) >= ticks.size() || !ticks[static_cast<std::size_t>(c)])
            lines.push_back({"HideColumn", std::to_string(c + 1), false});
    RecordMacroGoBlock(kKeywordSavePasteLayerReport, lines);
}

// Red sits in the lowest byte, then green, then blue: 0x0080FF becomes red 255, green 128, blue 0.
// Passing the number straight to QColor would swap red and blue.
QColor ToQColor(ReportColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

// Starts from a broad set of layer types and takes out the NC, passive and external net ones, then
// adds the non-empty condition. The entry for all paste layers is offered only when the caller
// found a paste layer.
std::uint64_t PasteReportLayerPickFlags(bool hasPasteLayer)
{
    std::uint32_t types = 0xFFFFC0u;
    for (int t : {LT_NC, LT_PASSIVE_SUB, LT_PASSIVE_ADD, LT_EXTERNAL_NET})
        types &= ~LayerTypeFilterBits(t);
    return std::uint64_t(LFM_NON_EMPTY | types) | (hasPasteLayer ? kPickAllPasteLayers : 0);
}

CPasteLayerReportWindow::CPasteLayerReportWindow(CPasteLayerReportDlg& model, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model)
{
    setWindowTitle(QStringLiteral("Paste Layer Report"));
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, kPasteReportColumnCount, this);
    QStringList titles;
    for (const PasteReportColumn& c : kPasteReportColumns)
        titles << QString::fromUtf8(c.Title);
    m_table->setHorizontalHeaderLabels(titles);
    // Dragging a heading changes only the visual order. Clicks, widths and cells go on using the
    // logical column number, so they still match kPasteReportColumns.
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMinimumSize(900, 300);
    layout->addWidget(m_table, 1);

    auto* controls = new QGridLayout;
    m_layer = new QLabel(this);
    m_area = new QLineEdit(this);
    m_aspect = new QLineEdit(this);
    m_thickness = new QLineEdit(this);
    m_ignore = new QCheckBox(QStringLiteral("Pitch Check: Ignore 2 pin parts"), this);
    m_totals = new QLabel(this);
    controls->addWidget(new QLabel(QStringLiteral("Layer:"), this), 0, 0);
    m_pick = new QPushButton(QStringLiteral("\u25BE"), this);
    m_pick->setToolTip(QStringLiteral("Pick the report layer"));
    auto* layerBox = new QHBoxLayout;
    layerBox->addWidget(m_layer, 1);
    layerBox->addWidget(m_pick);
    controls->addLayout(layerBox, 0, 1);
    controls->addWidget(new QLabel(QStringLiteral("Area Ratio Limit:"), this), 0, 2);
    controls->addWidget(m_area, 0, 3);
    controls->addWidget(new QLabel(QStringLiteral("Aspect Ratio Limit:"), this), 0, 4);
    controls->addWidget(m_aspect, 0, 5);
    controls->addWidget(new QLabel(QStringLiteral("Thickness:"), this), 1, 0);
    controls->addWidget(m_thickness, 1, 1);
    controls->addWidget(m_ignore, 1, 2, 1, 2);
    controls->addWidget(m_totals, 1, 4, 1, 2);
    layout->addLayout(controls);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    m_quick = new QPushButton(QStringLiteral("Quick Convert..."), this);
    auto* pitch = new QPushButton(QStringLiteral("Pitch Table..."), this);
    auto* sortDefault = new QPushButton(QStringLiteral("Set As Default Sort Order"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    m_print = new QPushButton(QStringLiteral("Print"), this);
    for (QPushButton* b : {save, m_print, m_quick, pitch, sortDefault})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // A model that was set up before keeps its state when a new window opens on it. The minimum
    // width is passed because the table has not been laid out yet and has no real width. This
    // comes before the widths, the place and the rows are read from the model.
    if (!m_model.Initialised())
        m_model.OnInitDialog(m_table->minimumWidth());
    for (int c = 0; c < kPasteReportColumnCount; ++c)
        m_table->setColumnWidth(c, m_model.ColumnWidths()[std::size_t(c)]);
    // A stored place without a positive width and height still moves the window but leaves its
    // size alone.
    if (const auto& place = m_model.StoredPlace()) {
        move(place->Left, place->Top);
        if (place->Width > 0 && place->Height > 0)
            resize(place->Width, place->Height);
    }
    // The first fill comes before the connections below, so it sets off none of the handlers.
    Refill();

    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The model sorts its items; the table is then rebuilt, and Refill finds the selected row
        // again through SelectedItem.
        m_model.OnColumnClick(column);
        Refill();
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        // Refill clears and sets the selection itself. Without this test, those steps would be
        // taken for the user's choice and change the model's selected row.
        if (m_filling)
            return;
        const auto rows = m_table->selectionModel()->selectedRows();
        // An emptied selection is not passed on, so the model keeps the row it had.
        if (!rows.isEmpty())
            m_model.SelectRow(rows.front().row());
        m_quick->setEnabled(m_model.QuickConvertEnabled());
    });
    for (QLineEdit* e : {m_area, m_aspect})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // Reads all the fields, not just the edited one, because Refill writes all of them
            // back from the model and would drop what another field holds. The model's texts must
            // be current before it is told of the change.
            ReadControls();
            m_model.OnLimitsChanged();
            Refill();
        });
    connect(m_thickness, &QLineEdit::editingFinished, this, [this] {
        ReadControls();
        // Thickness has its own call on the model, apart from the one shared by the two limits and
        // the two pin switch.
        m_model.OnThicknessChanged();
        Refill();
    });
    connect(m_ignore, &QCheckBox::toggled, this, [this] {
        ReadControls();
        m_model.OnLimitsChanged();
        Refill();
    });
    connect(m_pick, &QPushButton::clicked, this, [this] {
        ReadControls();
        // Stays -1 when there is neither a pickLayer function nor a layer table, and the negative
        // test below then leaves the report alone.
        int pick = -1;
        if (pickLayer) {
            pick = pickLayer(*m_pick);
        } else if (const CLayerTable* table = GetLayerTable()) {
            bool picked = false;
            const int current = PasteReportSession().Layer;
            // The returned number counts only if picked was set, so closing the list without a
            // choice also ends as -1.
            const int chosen = PickLayerDropList(*table, m_pick, nullptr, current,
                                                 PasteReportLayerPickFlags(table->FindLayerNumberByType(LT_PASTE_TOP) >= 0 ||
                                                                           table->FindLayerNumberByType(LT_PASTE_BOT) >= 0),
                                                 &picked);
            pick = picked ? chosen : -1;
        }
        if (pick < 0)
            return;
        m_model.PickLayer(pick);
        Refill();
    });
    connect(pitch, &QPushButton::clicked, this, [this] {
        // The report is filled again only when the pitch table reports true, since the pitch rules
        // are what its dialog works on.
        if (RunPastePitchTable(m_model.Rules(), PasteReportSession().Thickness, this)) {
            m_model.FillReport();
            Refill();
        }
    });
    connect(m_quick, &QPushButton::clicked, this, [this] {
        // The window is out of the way while the conversion runs and returns afterwards, refilled
        // because the conversion may have changed the rows. The window's own quickConvert goes
        // before the model's.
        hide();
        m_model.OnQuickConvert(quickConvert ? quickConvert : m_model.quickConvert);
        show();
        Refill();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // The ticks carry the choice in and out. Their count also decides how many column titles
        // are offered, starting from the first column.
        const auto choose = chooseColumns ? chooseColumns : [this](std::vector<bool>& ticks) {
            std::vector<std::string> names;
            for (std::size_t c = 0; c < ticks.size(); ++c)
                names.emplace_back(kPasteReportColumns[c].Title);
            CSelectPrintColumnModel model("Select Columns to Save", names, ticks);
            CSelectPrintColumnWindow window(model, this);
            window.setWindowTitle(QStringLiteral("Select Columns to Save"));
            return window.exec() == QDialog::Accepted;
        };
        // On cancel, getSaveFileName gives an empty string, and that is what the model receives as
        // the path.
        const auto file = chooseFile ? chooseFile : [this](const std::string& name) {
            return QFileDialog::getSaveFileName(this, QStringLiteral("Save Paste Layer Report"), QString::fromStdString(name),
                                                QStringLiteral("Paste Layer Report (*.rtf)"))
                .toStdString();
        };
        // What was chosen, for the recorded block.
        std::vector<bool> ticks;
        std::string path;
        // The two wrappers pass the answers to the model and keep a copy for the macro. The ticks
        // are copied after the chooser has run, so the copy holds the user's changes and not the
        // starting state.
        const auto keepTicks = [&](std::vector<bool>& t) {
            const bool ok = choose(t);
            ticks = t;
            return ok;
        };
        const auto keepPath = [&](const std::string& name) { return path = file(name); };
        // A report the command opened records its save itself (the model's onSaved): once.
        if (m_model.OnSave(keepTicks, keepPath) && !m_model.onSaved)
            RecordPasteReportSave(m_model, ticks, path);
    });
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The printer is built over the model, so text still standing in the fields is copied
        // there first.
        ReadControls();
        CLayerTable* design = GetLayerTable();
        CPasteReportPrinter printer(m_model);
        printer.FillReportLayers(design);
        // Called after the printer knows its layers and before printing starts, so it can still
        // alter the printer's settings.
        if (preparePrint)
            preparePrint(printer);
        PrintPasteReport(printer, this, design);
    });
    connect(sortDefault, &QPushButton::clicked, this, [this] { m_model.SetDefaultSortOrder(); });
    connect(close, &QPushButton::clicked, this, [this] {
        // Widths are stored by logical column, the same numbering the constructor uses to restore
        // them, so moved headings do not mix them up.
        std::array<int, kPasteReportColumnCount> widths{};
        for (int c = 0; c < kPasteReportColumnCount; ++c)
            widths[std::size_t(c)] = m_table->columnWidth(c);
        // x() and y() include the window frame and width() and height() do not, which matches what
        // move() and resize() expect when the place is restored. The state is stored before
        // onClose, which may lead to this window being released.
        m_model.StoreWindowState({x(), y(), width(), height()}, widths);
        hide();
        if (onClose)
            onClose();
    });
}

// Cuts the window off from the report while it waits to be deleted. m_filling is left set, so
// selection changes no longer reach the model, and the disabled state makes a later Refill return
// at once.
void CPasteLayerReportWindow::Detach()
{
    m_filling = true;
    hide();
    setEnabled(false);
}

// Copies the fields as plain text without checking or recalculating; that is left to the model
// call that follows in the handlers.
void CPasteLayerReportWindow::ReadControls()
{
    m_model.areaLimitText = m_area->text().toStdString();
    m_model.aspectLimitText = m_aspect->text().toStdString();
    m_model.thicknessText = m_thickness->text().toStdString();
    m_model.ignoreTwoPinParts = m_ignore->isChecked();
}

void CPasteLayerReportWindow::Refill()
{
    // Disabled serves as the mark set by Detach, so disabling this window for another reason would
    // also stop its updates.
    if (!isEnabled())
        return;
    m_filling = true;
    m_layer->setText(QString::fromStdString(m_model.LayerText()));
    m_area->setText(QString::fromStdString(m_model.areaLimitText));
    m_aspect->setText(QString::fromStdString(m_model.aspectLimitText));
    m_thickness->setText(QString::fromStdString(m_model.thicknessText));
    m_ignore->setChecked(m_model.ignoreTwoPinParts);
    m_totals->setText(QStringLiteral("Quantity: %1   Volume: %2")
                          .arg(QString::fromStdString(m_model.QuantityTotalText()),
                               QString::fromStdString(m_model.VolumeTotalText())));
    const auto& items = m_model.Items();
    m_table->clearSelection();
    // Only the number of rows is adjusted here. Each setItem below hands a new cell to the table,
    // which owns it and deletes the one it replaces.
    m_table->setRowCount(int(items.size()));
    for (int r = 0; r < int(items.size()); ++r)
        for (int c = 0; c < kPasteReportColumnCount; ++c) {
            auto* cell = new QTableWidgetItem(QString::fromStdString(items[std::size_t(r)].Cells[std::size_t(c)]));
            cell->setForeground(ToQColor(m_model.CellColor(r, c)));
            if (kPasteReportColumns[std::size_t(c)].Align == ReportAlign::Right)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, cell);
        }
    // A negative item means that no row is selected, and the table then stays without a selection.
    if (m_model.SelectedItem() >= 0)
        m_table->selectRow(m_model.SelectedItem());
    // Set here as well because the selection handler, which normally does it, returns early while
    // m_filling is set.
    m_quick->setEnabled(m_model.QuickConvertEnabled());
    m_filling = false;
}

void CQtWindowDialogs::ShowPasteLayerReport(CPasteLayerReportDlg& report, std::function<void()> onClose)
{
    // Any earlier window goes first, so m_pasteReport never loses track of one that is still open.
    ClosePasteLayerReport();
    auto* window = new CPasteLayerReportWindow(report, m_parent);
    // Closing must not delete the window, because m_pasteReport still points to it;
    // ClosePasteLayerReport does the deleting.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->onClose = std::move(onClose);
    m_pasteReport = window;
    window->show();
}

// Prints straight from the report and the macro's settings, without opening the report window or
// needing one to be open.
bool CQtWindowDialogs::PrintPasteReportForMacro(CPasteLayerReportDlg& report, const PasteReportMacroSettings& settings)
{
    CPasteReportPrinter printer(report);
    return PrintWithMacroSettings(printer, settings, GetLayerTable());
}

void CQtWindowDialogs::ClosePasteLayerReport()
{
    // Deleted later: the close may come from the window's own button.
    if (m_pasteReport) {
        // The cast relies on ShowPasteLayerReport having stored this window type. Detach comes
        // before deleteLater because the window lives on until the event loop deletes it.
        static_cast<CPasteLayerReportWindow*>(m_pasteReport)->Detach();
        m_pasteReport->deleteLater();
    }
    // Cleared at once, so a second call before the deletion finds nothing to do.
    m_pasteReport = nullptr;
}
