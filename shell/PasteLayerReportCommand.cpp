/*
 * Keeps a paste layer report open beside the view: the loaded design data feeds the report, the
 * report's markers are drawn as a highlight, and a click in the view selects the matching row.
 * Data, report and marks live in one session value, which the callbacks look up when they run.
 * Opening ends the active command and closes an earlier report first, then loads the data, builds
 * the report on it and installs the view procedures. Closing goes the other way round, since the
 * report refers to the data and the highlight to the marks.
 */
#include "shell/PasteLayerReportCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/MarkerLayer.h"
#include "appsvc/PromptLine.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/PolyItem.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/dialogs/QuickConvert.h"
#include "stencil/report/PasteLayerReport.h"
#include "stencil/report/PasteReportDesign.h"
#include "view/ZoomPan.h"

namespace {

constexpr const char* kReportTitle = "Paste Layer Report";
constexpr const char* kReportPickPrompt = "select flash...";
constexpr int kReportListWidth = 900;

// The selected row's markers: rectangles on a layer of their own, drawn as a highlight.
struct ReportMarks {
    // Owns the boxes that items points to, so the two are always replaced together.
    std::unique_ptr<CMarkerLayer> layer = std::make_unique<CMarkerLayer>();
    std::vector<CDbItem*> items;
    int slot = -1;
};

constexpr int kKeywordSavePasteReport = 0xB021;

// A Save of the window as a SAVEPASTELAYERREPORT block: the layer, the limits and thickness the
// report shows, its column order, the file and the columns left out, so that a replay writes the
// same file.
void RecordPasteReportSave(const CPasteLayerReportDlg& report, const std::string& path, std::uint32_t columns)
{
    if (!IsMacroRecordingActive())
        return;
    const PasteReportState& state = PasteReportSession();
    std::string order;
    // Columns are written counting from 1, so an order of 2, 0, 1 becomes 3, 1, 2.
    for (const int column : state.ColumnOrder)
        order += (order.empty() ? "" : ", ") + std::to_string(column + 1);
    // Layers count from 1 as well, which frees 0 for a negative index, the choice of all paste
    // layers: index 3 is written as 4, -1 as 0.
    std::vector<tagRECORDEDSETTING> lines = {
        {"Layer", std::to_string(state.Layer >= 0 ? state.Layer + 1 : 0), false},
        {"Thickness", FormatMacroNumber(state.Thickness), false},
        {"AreaRatio", report.areaLimitText, false},
        {"AspectRatio", report.aspectLimitText, false},
        {"Ignore2PinParts", report.ignoreTwoPinParts ? "$$YES" : "$$NO", false},
        {"ColumnOrder", order, false},
        {"FileName", path, true}};
    // A set bit means that the column is in the file. If only bit 1 is clear, a single HideColumn
    // line with 2 is written.
    for (int c = 0; c < kPasteReportColumnCount; ++c)
        if (!(columns & (1u << c)))
            lines.push_back({"HideColumn", std::to_string(c + 1), false});
    RecordMacroGoBlock(kKeywordSavePasteReport, lines);
}

struct ReportCommand {
    // The data first: the report points into it and goes before it.
    std::shared_ptr<PasteReportDesignData> data;
    std::shared_ptr<CPasteLayerReportDlg> report;
    std::shared_ptr<ReportMarks> marks;
};

ReportCommand& Command()
{
    static CSessionValue<ReportCommand> v(SessionTier::Shell, "shell.pasteLayerReport");
    return *v;
}

void ClearMarks(ReportMarks& m)
{
    // The slot is freed only if it still carries this item list, as its number alone does not
    // prove that. It goes before the items and the layer because it refers to both.
    if (m.slot >= 0 && Highlights().IsHighlightProcData(m.slot, &m.items))
        Highlights().RemoveHighlightProc(m.slot);
    m.slot = -1;
    m.items.clear();
    m.layer = std::make_unique<CMarkerLayer>();
}

// The report's markers drawn in the view, and the view brought to them when the report zoomed.
void ShowMarks()
{
    ReportCommand& c = Command();
    if (!c.marks)
        return;
    ReportMarks& m = *c.marks;
    // Remembered before clearing, so that removing the last markers still leads to a redraw at the
    // end.
    const bool had = !m.items.empty();
    ClearMarks(m);
    if (c.report && !c.report->Markers().empty()) {
        CLayer* layer = m.layer->Get(true);
        for (const ReportBox& b : c.report->Markers()) {
            CDbPoly box(b.Left, b.Bottom, b.Right, b.Top);
            box.SetRaster(true);
            // box lives for one pass of the loop only, so the pointer kept is that of the layer's
            // last item, not of box.
            if (layer && layer->AddItem(&box, 0, false, false))
                m.items.push_back(layer->GetLastItem());
        }
        IHighlights& h = Highlights();
        m.slot = h.AddHighlightProc(h.StandardProc(HighlightKind::ItemPtrList), &m.items, &QueryHighlightColor());
        const ReportBox& z = c.report->ZoomWindow();
        // The zoom brings the markers into view itself, so the redraw at the end is skipped.
        if (!z.Empty()) {
            ZoomToRect(TRct<int>(z.Left, z.Bottom, z.Right, z.Top));
            return;
        }
    }
    if (had || !m.items.empty())
        RunViewOperation(ViewOp::Redraw);
}

void CloseReportDialog()
{
    ReportCommand& c = Command();
    if (c.report)
        if (IWindowDialogs* dialogs = WindowDialogs())
            dialogs->ClosePasteLayerReport();
    // Closed while the report and its data still exist, after the window that shows it.
    if (c.report) {
        c.report->Close();
        // The paste flashes' step marks were the report's while it ran.
        if (CLayerTable* design = GetLayerTable())
            ClearPasteStepMarks(*design);
    }
    if (c.marks)
        ClearMarks(*c.marks);
    // The order matters: the report points into the data, so it is released first.
    c.report.reset();
    c.data.reset();
    c.marks.reset();
}

void EndReportPick(std::intptr_t argument)
{
    // Only argument 0 takes the report down; any other value ends the picking and leaves the
    // report open.
    if (argument == 0)
        CloseReportDialog();
    RestoreDrawingWndProc();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

}  // namespace

// Null while no report is open.
CPasteLayerReportDlg* OpenPasteLayerReport() { return Command().report.get(); }
PasteReportDesignData* OpenPasteLayerReportData() { return Command().data.get(); }

bool PasteLayerReportCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    if (IsCommandActive())
        EndActiveCommand();
    // Ending the active command need not have closed the report, so one still open is closed
    // before its data is replaced.
    CloseReportDialog();
    ReportCommand& c = Command();
    c.data = std::make_shared<PasteReportDesignData>();
    // Loaded before the report is built, because the report is constructed on this design.
    LoadPasteReportDesign(*design, *c.data);
    c.report = std::make_shared<CPasteLayerReportDlg>(c.data->Design);
    c.marks = std::make_shared<ReportMarks>();
    c.report->onMarkersChanged = ShowMarks;
    // The report is looked up at the time of the save, not captured, so a closed report is simply
    // not recorded.
    c.report->onSaved = [](const std::string& path, std::uint32_t columns) {
        if (const CPasteLayerReportDlg* report = Command().report.get())
            RecordPasteReportSave(*report, path, columns);
    };
    c.report->quickConvert = [](int layer, std::size_t index, const ReportPad&) {
        CPasteLayerReportDlg::QuickConversion done;
        ReportCommand& rc = Command();
        CLayerTable* table = GetLayerTable();
        // The layer and flash indices come from the report, so both are checked against the loaded
        // items; out of range, the untouched result is returned.
        if (!table || !rc.data || layer < 0 || std::size_t(layer) >= rc.data->Items.size() ||
            index >= rc.data->Items[std::size_t(layer)].size())
            return done;
        int destination = -1;
        bool deleteOriginal = false;
        // Both the destination layer and the delete choice are filled in by the conversion; they
        // start as -1 and false.
        done.Succeeded =
            QuickConvertReportFlash(*table, layer, rc.data->Items[std::size_t(layer)][index], destination, deleteOriginal);
        done.ChangedSource = deleteOriginal;
        done.ResultLayer = destination;
        // The layers changed: the report reads their flashes again.
        LoadPasteReportDesign(*table, *rc.data);
        return done;
    };
    // The window's Close ends the command as Escape in the view does. The window opens the
    // report at its list's width; without one it opens here.
    if (IWindowDialogs* dialogs = WindowDialogs())
        dialogs->ShowPasteLayerReport(*c.report, [] {
            if (IsCommandActive())
                EndActiveCommand();
        });
    // Covers a missing window side, and a window that did not initialise the report.
    if (!c.report->Initialised())
        c.report->OnInitDialog(kReportListWidth);
    SetCurrentCommand(kCmdPasteLayerReport);
    SetPrompt(kReportTitle, kReportPickPrompt);
    SetActiveCommand(EndReportPick, 0, nullptr, 0);
    SetDrawingWndProc(ReportPickViewProc);
    return true;
}

// Hit-tests the point against the pads' extents, edges included, so a click in the corner of a
// round pad's box counts too. Layers and pads are tried in stored order until one is accepted.
bool PickReportPad(int x, int y)
{
    ReportCommand& c = Command();
    if (!c.report || !c.data)
        return false;
    const int layer = PasteReportSession().Layer;
    const PasteReportDesign& d = c.data->Design;
    bool picked = false;
    for (int l = 0; l < int(d.Layers.size()) && !picked; ++l) {
        const PasteReportLayer& pl = d.Layers[std::size_t(l)];
        // "All Paste" picks on every visible layer with pads, else only on the report's layer.
        if (!pl.Pads || (layer >= 0 ? l != layer : pl.Hidden))
            continue;
        for (const ReportPad& p : *pl.Pads) {
            const ReportBox& e = p.Extents;
            if (!e.Empty() && x >= e.Left && x <= e.Right && y >= e.Bottom && y <= e.Top) {
                // Rows are found by the pad's address. A pad whose row cannot be selected still
                // ends the search if its Link is set; otherwise the scan goes on to pads lying
                // under the same point.
                picked = c.report->SelectFlashRow(&p) || p.Link;
                if (picked)
                    break;
            }
        }
    }
    SetPromptText(kReportPickPrompt);
    return picked;
}

int ReportPickViewProc(const tagVIEWEVENT& event)
{
    // Ending the active command runs EndReportPick, which restores the view procedure. Events that
    // are neither cancel nor press go on to the program's normal handling.
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    if (IsPressEvent(event)) {
        const TPt<int> at = AddEventPoint(event);
        PickReportPad(at.x, at.y);
        return 0;
    }
    return ProgramDrawingInput(event);
}

void RegisterPasteLayerReportCommand()
{
    RegisterCommandOperation(kCmdPasteLayerReport, [](int) { PasteLayerReportCommand(); });
}
