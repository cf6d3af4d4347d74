/*
 * Drives the NC tool usage report: a dialog model that fills a list from the design's tool tables,
 * and a text report written through the format registry. Choices in the table, type and layer
 * boxes end in Fill, which rebuilds the list, while the text report takes its layer from the
 * ApReport record in the environment. That record also holds the temporary file's path, so the
 * dialog and WriteToolUseReportFile share one temporary report, and a new one removes the last.
 * Init has to run before the boxes are used, because it builds the items that tableSelection
 * indexes.
 */
#include "shell/NcToolReportDialog.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "appsvc/ColumnTables.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "macro/Macro.h"
#include "nc/tools/NCToolTable.h"
#include "platform/AtomicFile.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/DxfExportCommand.h"
#include "shell/NcToolSetup.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdReportNcTools = 1215;
constexpr int kCmdExportNcToolList = 1755;

tagAPREP& ReportEnv() { return GetDesignEnv().ApReport; }

// Null entries and entries without a Self() are left out, so callers dereference the results
// without a check.
std::vector<CNCToolTable*> AllReportTables(const CLayerTable& design)
{
    std::vector<CNCToolTable*> out;
    for (const auto& t : design.ToolTables())
        if (t && t->Self())
            out.push_back(t->Self());
    return out;
}

void ReportFailure(const char* text)
{
    AddLogLine(text, LOG_WARNING);
    ReportError(text, -3);
}

// The old temporary report goes first: every run makes its own, exclusively.
void DropTempReport()
{
    std::string& temp = ReportEnv().TempPath;
    if (!temp.empty())
        std::remove(temp.c_str());
    // An empty path means there is no temporary file. Clearing it keeps a later call from removing
    // a file that has since been made under the same name.
    temp.clear();
}

// When no path is found, TempPath stays empty, because the old one was dropped first.
bool NewTempReport()
{
    DropTempReport();
    const std::optional<std::string> path = FindTempFilePath(CNCToolReportDlg::kTempName);
    if (!path)
        return false;
    ReportEnv().TempPath = *path;
    return true;
}

// The report through the format registry. The counts go into the design's tables first, on
// purpose: the tool data and the tree show the counts of the last report.
bool ExportToolReport(CLayerTable& design, const std::string& path, const CNcToolReportOptions& options,
                      bool interactive)
{
    CNCToolTable* table = options.table.empty() ? nullptr : design.FindNCToolTable(options.table.c_str());
    CountReportHits(design, table, options.type, options.layer);
    // The request holds the address of the caller's options, which must outlive the call;
    // WriteToolUseReportFile reads the error text from them afterwards.
    return FileFormats().Export("NC Tool List", design, WriteRequest{path, {}, &options, interactive});
}

}  // namespace

CNCToolReportDlg::CNCToolReportDlg(CLayerTable& design, int type) : reportType(type), m_design(design)
{
    // The layer lives in the environment, so a value left by an earlier dialog would otherwise
    // carry over into this one's report.
    ReportEnv().Layer = -1;
}

std::string CNCToolReportDlg::Title(bool shortened) const
{
    const char* head = reportType == kNcReportDrill  ? "Drill Usage Report - "
                       : reportType == kNcReportMill ? "Mill Usage Report - "
                                                     : "NC Usage Report - ";
    const std::string& name = GetDesignEnv().DesignName;
    return head + (shortened ? ShortenPath(name) : name);
}

const std::vector<std::string>& CNCToolReportDlg::TypeItems()
{
    static const std::vector<std::string> items = {"Both", "Drill", "Mill"};
    return items;
}

void CNCToolReportDlg::Init()
{
    // Hits are counted for all types here, whatever reportType is; the type is applied later, when
    // Fill hands it to the list.
    for (CNCToolTable* t : AllReportTables(m_design))
        t->CountToolHits(m_design, kNcReportAll);
    tableItems.clear();
    const std::vector<CNCToolTable*> tables = AllReportTables(m_design);
    // The "All" row and tableEnabled follow the same test, so tableEnabled with selection 0 means
    // "All" in the other methods. Tables A and B give All, A, B; table A alone gives just A, and
    // row 0 is then a real table.
    if (tables.size() > 1)
        tableItems.push_back("All");
    for (CNCToolTable* t : tables)
        tableItems.push_back(t->GetName());
    tableSelection = 0;
    tableEnabled = tables.size() > 1;
    SelectTable(0);
}

// Null covers a selection out of range and the "All" row. The table is looked up by name on each
// call instead of being kept, because the setup dialog can delete tables between two calls.
CNCToolTable* CNCToolReportDlg::ChosenTable() const
{
    if (tableSelection < 0 || static_cast<size_t>(tableSelection) >= tableItems.size())
        return nullptr;
    const std::string& name = tableItems[static_cast<size_t>(tableSelection)];
    if (tableEnabled && tableSelection == 0)
        return nullptr;
    return m_design.FindNCToolTable(name.c_str());
}

std::vector<int> CNCToolReportDlg::OfferedLayers() const
{
    std::vector<int> out;
    const bool all = tableEnabled && tableSelection == 0;
    const CNCToolTable* chosen = ChosenTable();
    for (int i = 0; i < m_design.GetCount(); ++i) {
        CLayer* l = m_design.GetLayer(i);
        // Layers without a table are skipped before the comparison, so a null chosen table matches
        // no layer.
        if (!l || !l->IsNCLayer() || !l->GetNCToolTable())
            continue;
        if (all || l->GetNCToolTable() == chosen)
            out.push_back(i);
    }
    return out;
}

void CNCToolReportDlg::SelectTable(int index)
{
    tableSelection = index;
    const std::vector<int> layers = OfferedLayers();
    // A single layer leaves nothing to choose, so its number is shown and the box is disabled:
    // index 4 alone shows "5". No layer shows "None", which Fill turns into an empty list.
    if (layers.size() < 2) {
        layerText = layers.empty() ? "None" : std::to_string(layers[0] + 1);
        layerEnabled = false;
    } else {
        layerText = "All";
        layerEnabled = true;
    }
    Fill();
}

void CNCToolReportDlg::SelectType(int type)
{
    // A type out of range falls back to kNcReportAll. The test relies on kNcReportAll being the
    // lowest type and kNcReportMill the highest.
    reportType = type >= kNcReportAll && type <= kNcReportMill ? type : kNcReportAll;
    Fill();
}

void CNCToolReportDlg::PickLayer(int number)
{
    CLayer* layer = m_design.GetLayer(number - 1);
    if (!layer || !layer->GetNCToolTable())
        return;
    // Stored as an index for ReportOptions and EditTools: picking layer 3 stores 2.
    ReportEnv().Layer = number - 1;
    const std::string name = layer->GetNCToolTable()->GetName();
    // Moves the table box to the layer's own table. The "All" row is skipped, so a table that is
    // really named "All" is still found in its own row.
    for (size_t i = 0; i < tableItems.size(); ++i)
        if (!(tableEnabled && i == 0) && tableItems[i] == name)
            tableSelection = static_cast<int>(i);
    layerText = std::to_string(number);
    // Asked after tableSelection has moved, so it counts the layers of the newly selected table.
    layerEnabled = OfferedLayers().size() != 1;
    Fill();
}

void CNCToolReportDlg::Fill()
{
    if (layerText == "None") {
        m_list = CNCToolReportList();
        return;
    }
    long long n = 0;
    // Turns the box's text into an index: "3" gives 2 if the design has at least three layers.
    // Text that isn't a number, such as "All", and numbers out of range give -1, meaning no single
    // layer.
    const int layer = ParseInteger(layerText, n) && n >= 1 && n <= m_design.GetCount() ? static_cast<int>(n - 1) : -1;
    std::vector<CNCToolTable*> tables;
    // The layer's own table comes first, then the one in the table box; all tables are listed when
    // neither gives one.
    if (CLayer* l = layer >= 0 ? m_design.GetLayer(layer) : nullptr; l && l->GetNCToolTable())
        tables.push_back(l->GetNCToolTable());
    else if (CNCToolTable* chosen = ChosenTable())
        tables.push_back(chosen);
    else
        tables = AllReportTables(m_design);
    m_list.Fill(m_design, tables, reportType, tables.size() == 1 && layer >= 0 ? layer : -1);
}

void CNCToolReportDlg::EditTools(int row)
{
    int tool = -1;
    const auto& rows = m_list.Rows();
    // The last row is turned down as well as rows out of range: with five rows, rows 0 to 3 can
    // name a tool and row 4 leaves it at -1.
    if (row >= 0 && static_cast<size_t>(row) + 1 < rows.size()) {
        long long n = 0;
        const std::string& text = rows[static_cast<size_t>(row)][0];
        // Drops the cell's first character and the trailing spaces, so a cell "T12 " would give
        // 12.
        std::string digits = text.size() > 1 ? text.substr(1) : std::string();
        while (!digits.empty() && digits.back() == ' ')
            digits.pop_back();
        if (ParseInteger(digits, n) && n >= 0 && n <= INT_MAX)
            tool = static_cast<int>(n);
    }
    CLayer* layer = ReportEnv().Layer >= 0 ? m_design.GetLayer(ReportEnv().Layer) : nullptr;
    SetupNCTools(layer ? layer->GetNCToolTable() : nullptr, tool);
    // The setup dialog can change or delete tables, so the list is rebuilt whatever its result.
    Fill();
}

CNcToolReportOptions CNCToolReportDlg::ReportOptions() const
{
    CNcToolReportOptions options;
    options.type = reportType;
    options.layer = ReportEnv().Layer;
    // A picked layer already implies its table, so a table is named only when no layer is set; for
    // "All" the name stays empty.
    if (const CNCToolTable* chosen = options.layer == -1 ? ChosenTable() : nullptr)
        options.table = chosen->GetName();
    return options;
}

bool CNCToolReportDlg::WriteTempReport()
{
    if (!NewTempReport()) {
        ReportFailure("Can't create temp report file.");
        return false;
    }
    if (!ExportToolReport(m_design, ReportEnv().TempPath, ReportOptions(), true)) {
        ReportFailure("Can't open temp report file.");
        return false;
    }
    return true;
}

const std::string& CNCToolReportDlg::ReportPath() const { return ReportEnv().TempPath; }

bool CNCToolReportDlg::Save()
{
    // The report is written anew before the file dialog opens, so the saved text matches the
    // current choices, and the design's counts are updated even if the user then cancels.
    if (!WriteTempReport())
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    const std::string& last = env.ApReport.SavedPath;
    // Splits the last saved path to preset the dialog: "/a/b.txt" gives folder "/a" and name
    // "b.txt"; a path without a slash is all name.
    const std::size_t slash = last.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : last.substr(0, slash);
    const std::string name = slash == std::string::npos ? last : last.substr(slash + 1);
    const std::optional<std::string> chosen = RunFileDialog("Save Tool Report", folder, FileFilters().Report, name,
                                                            env.Extensions.Lists[kExtReport]);
    if (!chosen)
        return false;
    // Remembered before the copy, so the same path is offered again after a failed write.
    env.ApReport.SavedPath = *chosen;
    std::ifstream in(env.ApReport.TempPath, std::ios::binary);
    if (!in) {
        ReportFailure("Can't open temp report file.");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    ShowPrompt(("saving " + *chosen + "\n").c_str());
    const bool written = WriteFileAtomically(*chosen, text.str());
    ClearPrompt();
    if (!written) {
        ReportFailure("Can't open report file.");
        return false;
    }
    return true;
}

std::optional<std::array<int, 4>> CNCToolReportDlg::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", "NCToolReportDialogPos"));
}

std::vector<int> CNCToolReportDlg::StoredColumnWidths()
{
    return ParseColumnWidths(ProfileGetString("Settings", "NCToolReportDialogColWidths"), kColumns)
        .value_or(std::vector<int>{});
}

void CNCToolReportDlg::StorePlacement(const std::array<int, 4>& rect, const std::vector<int>& widths)
{
    ProfilePutString("Settings", "NCToolReportDialogPos", FormatDialogRect(rect));
    std::string text;
    // Each width is followed by a space: 80 and 120 are stored as "80 120 ".
    for (int w : widths)
        text += std::to_string(w) + " ";
    ProfilePutString("Settings", "NCToolReportDialogColWidths", text);
}

bool WriteToolUseReportFile(int reportType)
{
    tagDESIGNENV& env = GetDesignEnv();
    CLayerTable* design = GetLayerTable();
    const bool macro = env.MacroRunning != 0;
    DropTempReport();
    // Set to 0 up front so that each early return below leaves the macro a failure status; only
    // the end sets 1.
    SetMacroStatus(0);
    if (!design)
        return false;
    CNCToolTable* table = nullptr;
    // A named table that can't be found stops the report, while an empty name leaves the table
    // null and goes on.
    if (!env.ApReport.Table.empty() && !(table = design->FindNCToolTable(env.ApReport.Table.c_str())))
        return false;
    std::string path;
    if (macro) {
        if (env.ApReport.ReportFile.empty())
            return false;
        path = env.ApReport.ReportFile;
    } else {
        if (!NewTempReport())
            return false;
        path = env.ApReport.TempPath;
    }
    CNcToolReportOptions options;
    options.type = reportType;
    options.layer = env.ApReport.Layer;
    if (table)
        options.table = table->GetName();
    // While a macro runs the export is not interactive, and a failure goes to the log and
    // NoteExportFailed instead of ReportError.
    if (!ExportToolReport(*design, path, options, !macro)) {
        if (!macro)
            ReportError("Can't open temp file...", -3);
        else {
            AddLogLine("The tool report " + path + " was not written: " + options.error, LOG_ERROR);
            NoteExportFailed();
        }
        return false;
    }
    // TempPath must not refer to the macro's own file, because the next DropTempReport would
    // remove it.
    if (macro)
        env.ApReport.TempPath.clear();
    SetMacroStatus(1);
    return true;
}

void RegisterNcToolReportCommands()
{
    auto show = [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        CNCToolReportDlg dlg(*design, kNcReportAll);
        dlg.Init();
        // The dialog object lives on this function's stack, so ShowToolReport has to be done with
        // it when it returns.
        if (IWindowDialogs* w = WindowDialogs())
            w->ShowToolReport(dlg);
    };
    RegisterCommandOperation(kCmdReportNcTools, show);
    RegisterCommandOperation(kCmdExportNcToolList, show);
}
