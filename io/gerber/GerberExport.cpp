/*
 * Turns the design's layers into a list of export files and runs the Gerber writer over the chosen
 * ones. FileExportGerber drives it: the model picks a folder and builds the rows, the caller's
 * view edits them, and OnOK puts the result on the layers as export marks and in a session map as
 * file names. ExportGerberLayers then reads those marks and names back, so the list has to be
 * applied before a run. During a run a set of pending layer numbers, shared with the writer,
 * shrinks as layers are dealt with; what is left in it tells the caller which marks to keep.
 */
#include "io/gerber/GerberExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "apertures/ApMacro.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// The names are keyed by layer ID, not by place in the table, and live in a session value of the
// Domain tier. Callers get a reference to the stored map, so a change through it is kept at once.
std::map<uint32_t, std::string>& ExportNames()
{
    static CSessionValue<std::map<uint32_t, std::string>> names(SessionTier::Domain, "export.fileNames");
    return *names;
}

const char* DialectText(int dialect)
{
    switch (dialect) {
    case kDialectRS274D:
        return "RS274D";
    case kDialectRS274X:
        return "RS274X";
    case kDialectFire9000:
        return "Fire9000";
    default:
        // Any value besides the three above is shown as EIE, so a new dialect needs its own case
        // here.
        return "EIE";
    }
}

constexpr const char* kFolderKey = "Export Gerber";
constexpr const char* kPlaceKey = "ExportGerberDialogPos";
constexpr const char* kColumnsKey = "ExportGerberFileList Columns";

// The Gerber extension list of the settings, "gbr" when it is empty.
std::string ExtensionList()
{
    const std::string& list = GetDesignEnv().Extensions.Lists[kExtGerber];
    return list.empty() ? std::string("gbr") : list;
}

// The first extension of the Gerber extension list.
std::string DefaultExtension()
{
    const std::vector<std::string> all = SplitExtensionList(ExtensionList());
    // A list whose first entry is empty also falls back to "gbr", so the file names built from
    // this never end in a bare dot.
    return all.empty() || all.front().empty() ? std::string("gbr") : all.front();
}

void StoreFolder(const std::string& folder)
{
    Options().paths.SetText(kFolderKey, folder);
    Options().paths.Save({kFolderKey});
}

std::string Stem(const std::string& name)
{
    // Only the last dot counts: "A.B.gbr" gives "A.B" here and "gbr" from Extension. Without a dot
    // the whole name is the stem and the extension is empty, so the two can be joined again.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Extension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The leftover backup of a stopped run may be the only copy of a file: it is kept under a name
// of its own.
void KeepLeftoverBackup(const std::string& folder)
{
    // Runs before any layer is written. A missing backup is the normal case and ends here quietly.
    const fs::path leftover = fs::path(folder) / kExportBackupName;
    std::error_code ec;
    if (!fs::is_regular_file(leftover, ec))
        return;
    const std::string stamp = FormatCurrentTime("%Y%m%d-%H%M%S");
    for (int n = 0; n < 1000; ++n) {
        // The first try has no counter, later ones add "-1", "-2" and so on before ".tmp". The
        // exists test matters because a rename may replace a file that already has the target
        // name, on POSIX systems silently.
        const fs::path kept =
            fs::path(folder) / ("__bxbkup-" + stamp + (n ? "-" + std::to_string(n) : std::string()) + ".tmp");
        if (fs::exists(kept, ec))
            continue;
        // A failed rename is only logged; the export goes on with the leftover still in its place.
        fs::rename(leftover, kept, ec);
        if (!ec)
            AddLogLine("A backup left by an earlier export was kept as " + kept.string(), LOG_WARNING);
        else
            AddLogLine("A backup left by an earlier export could not be moved aside: " + ec.message(), LOG_WARNING);
        return;
    }
}

}  // namespace

std::string SafeBareFileName(std::string_view name)
{
    std::string s(name);
    // Both separators are cut on every platform, so "out\sub/TOP.gbr" becomes "TOP.gbr".
    const size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    // The cast keeps bytes from 128 up: with a signed char they would be negative, count as below
    // 32 and drop out of UTF-8 names. This step comes before the trimming, since a control
    // character at the end would otherwise shield the dots and spaces before it.
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }),
            s.end());
    // Windows drops trailing dots and spaces from file names, so they are taken off here. This
    // also reduces "." and ".." to nothing.
    while (!s.empty() && (s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    if (s == "." || s == ".." || s.empty())
        return {};
    return s;
}

std::string LayerExportFileName(uint32_t layerId)
{
    const auto& names = ExportNames();
    // A find, not operator[], so that asking for a name never adds an empty entry.
    const auto it = names.find(layerId);
    return it == names.end() ? std::string() : it->second;
}

void SetLayerExportFileName(uint32_t layerId, std::string_view name)
{
    // An empty name removes the entry, which brings the layer back to its default name.
    if (name.empty())
        ExportNames().erase(layerId);
    else
        ExportNames()[layerId] = std::string(name);
}

std::string DefaultExportFileName(const CLayer& layer, std::string_view defaultExtension)
{
    // The stored name is reduced to a bare name before it is used; when nothing remains, the layer
    // name is tried next.
    const std::string given = SafeBareFileName(LayerExportFileName(layer.ID));
    if (!given.empty())
        return given;
    std::string name = SafeBareFileName(layer.LyrName);
    if (!name.empty()) {
        const size_t dot = name.find_last_of('.');
        // The length compared includes the dot: "TOP.GB" has 6 - 3 = 3 and loses its tail,
        // "TOP.GBR" has 7 - 3 = 4 and keeps it. A dot in first place is left alone, as cutting
        // there would leave an empty stem.
        if (dot != std::string::npos && name.size() - dot <= 3 && dot > 0)
            name.erase(dot);
        return name + "." + std::string(defaultExtension);
    }
    return "Layer" + std::to_string(layer.GetNumber() + 1) + "." + std::string(defaultExtension);
}

std::string FormatSummary(const tagFILEFORMAT& f)
{
    // A value that is neither leading nor trailing reads as "None"; likewise, below, a mode that
    // is not absolute reads as "Incr".
    const char* zeros = f.zeroSuppression == kZeroLeading ? "Leading"
        : f.zeroSuppression == kZeroTrailing              ? "Trailing"
                                                          : "None";
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s,%d.%d,%s,%s,%s", DialectText(f.dialect), f.integerDigits, f.decimalDigits,
                  f.mode == kModeAbsolute ? "Abs" : "Incr", f.IsMetric() ? "Metric" : "Inch", zeros);
    return buf;
}

std::string tagEXPORTROW::Numbers() const
{
    std::string s;
    for (size_t i = 0; i < layers.size(); ++i)
        s += (i ? ", " : "") + std::to_string(layers[i] + 1);
    return s;
}

CExportGerberModel::CExportGerberModel(CLayerTable& design, tagFILEFORMAT& format) : m_design(design), m_format(format)
{}

std::string ExportGerberFolder() { return Options().paths.Text(kFolderKey); }

std::optional<tagDIALOGPLACE> LoadExportGerberPlace()
{
    const std::string text = ProfileGetString("Settings", kPlaceKey);
    tagDIALOGPLACE p;
    // All four numbers must be read, in the order SaveExportGerberPlace writes them. Missing text
    // fails the count, and a width or height of zero or less is refused, while left and top may be
    // negative, as on a screen left of the main one.
    if (std::sscanf(text.c_str(), "%d %d %d %d", &p.left, &p.top, &p.width, &p.height) != 4 || p.width <= 0 ||
        p.height <= 0)
        return std::nullopt;
    return p;
}

void SaveExportGerberPlace(const tagDIALOGPLACE& p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %d %d %d", p.left, p.top, p.width, p.height);
    ProfilePutString("Settings", kPlaceKey, std::string_view(buf));
}

std::optional<std::vector<int>> LoadExportGerberColumns()
{
    std::optional<std::vector<int>> widths = ParseColumnWidths(ProfileGetString("Settings", kColumnsKey), 3);
    if (!widths || widths->size() != 3)
        return std::nullopt;
    return widths;
}

void SaveExportGerberColumns(const std::vector<int>& widths)
{
    std::string text;
    for (int w : widths)
        text += std::to_string(w) + " ";
    ProfilePutString("Settings", kColumnsKey, std::string_view(text));
}

void CExportGerberModel::Open()
{
    const std::string stored = Options().paths.Text(kFolderKey);
    // The current folder is stored right away, so it stays the export folder even when the dialog
    // is then cancelled.
    if (Options().paths.Int("Track Design") != 0 || stored.empty()) {
        m_folder = CurrentFolder();
        StoreFolder(m_folder);
    } else {
        m_folder = stored;
    }
    FillFileList();
}

void CExportGerberModel::ChooseFolder(const std::string& folder)
{
    // An empty choice changes neither the model's folder nor the stored one.
    if (folder.empty())
        return;
    m_folder = folder;
    StoreFolder(folder);
}

std::string CExportGerberModel::Summary() const { return FormatSummary(m_format); }

bool CExportGerberModel::EditFormat(const std::function<bool(CGerberExportFormatModel&)>& show)
{
    // Has to be read before the dialog runs: FormatChanged compares it with the dialect in
    // m_format after the edit.
    const int previous = m_format.dialect;
    CGerberExportFormatModel dialog(m_format, "All Selected");
    // The format window stays open until its values can be taken.
    bool ok = false;
    // Each refused Ok shows the same dialog model again, so the user's entries are still there.
    // The limit of 100 keeps a view that keeps confirming bad values from looping forever; running
    // into it counts as Cancel.
    for (int tries = 0; tries < 100 && !ok; ++tries) {
        if (!show || !show(dialog))
            return false;
        ok = dialog.Ok();
    }
    if (!ok)
        return false;
    FormatChanged(previous);
    return true;
}

void CExportGerberModel::OnOK()
{
    // Applies the list first, then stores the folder, which is how a folder set through SetFolder
    // gets saved. An empty folder does not overwrite the stored one.
    ApplyFileList();
    if (!m_folder.empty())
        StoreFolder(m_folder);
}

std::string MarkedLayerExportPath(const CLayer& layer, const std::string& folder)
{
    const std::string name = SafeBareFileName(LayerExportFileName(layer.ID));
    return (fs::path(folder) / (name.empty() ? DefaultExportFileName(layer, DefaultExtension()) : name)).string();
}

std::string CExportGerberModel::FileNameOf(int n) const
{
    const CLayer* l = m_design.GetLayer(n);
    return l ? DefaultExportFileName(*l, DefaultExtension()) : std::string();
}

void CExportGerberModel::FillFileList()
{
    // The rows are rebuilt from the design, so edited names and check states are lost; every new
    // row starts checked.
    m_rows.clear();
    const int count = m_design.GetCount();
    for (int n = 0; n < count; ++n) {
        CLayer* l = m_design.GetLayer(n);
        if (!l || l->Type == LT_NC)
            continue;
        if (l->Type != LT_COMPOSITE) {
            // The empty test is for plain layers only. A composite is listed even when its layers
            // hold nothing.
            if (l->IsEmpty(true))
                continue;
            tagEXPORTROW row;
            row.file = FileNameOf(n);
            row.name = l->LyrName;
            row.layers = {n};
            row.icon = LayerTypeIconIndex(l->Type);
            m_rows.push_back(row);
            continue;
        }
        // A composite: its sublayers follow with the same composite number.
        tagEXPORTROW row;
        row.composite = true;
        row.icon = kCompositeRowIcon;
        row.name = "<Composite-" + std::to_string(l->Key + 1) + ">";
        // The first layer of the composite supplies the base name for the whole row.
        const std::string base = FileNameOf(n);
        row.file = base;
        row.layers = {n};
        int position = 1;
        // Takes in the directly following composite layers with the same Key and moves the outer
        // loop's n along, so they do not get rows of their own. A layer with that Key further
        // down, after a different one, would start a new row.
        while (n + 1 < count) {
            CLayer* next = m_design.GetLayer(n + 1);
            if (!next || next->Type != LT_COMPOSITE || next->Key != l->Key)
                break;
            ++n;
            ++position;
            row.layers.push_back(n);
            // With base "TOP.gbr", a second layer with Polarity set and a third without give
            // "TOP.gbr, TOP_d2.gbr, TOP_c3.gbr". The order must match row.layers, because
            // ForEachExportFile hands the names out in turn. In RS-274-X the row keeps the single
            // base name.
            if (m_format.dialect != kDialectRS274X) {
                const std::string ext = Extension(base);
                row.file += ", " + Stem(base) + "_" + (next->Polarity ? "d" : "c") + std::to_string(position) +
                    (ext.empty() ? "" : "." + ext);
            }
        }
        m_rows.push_back(row);
    }
    m_changed = false;
}

void CExportGerberModel::SetChecked(size_t row, bool checked)
{
    // A row number past the end is ignored and does not mark the list as changed.
    if (row >= m_rows.size())
        return;
    m_rows[row].checked = checked;
    m_changed = true;
}

void CExportGerberModel::SetFileName(size_t row, std::string_view name)
{
    // An empty name is refused and the row keeps its old one. The text is taken as typed;
    // ApplyFileList reduces each name in it later.
    if (row >= m_rows.size() || name.empty())
        return;
    m_rows[row].file = std::string(name);
    m_changed = true;
}

std::string CExportGerberModel::ToggleAll()
{
    // Flips one common state rather than each row's own. It starts as true, so the first call
    // unchecks everything and returns "Select All".
    m_allChecked = !m_allChecked;
    for (tagEXPORTROW& r : m_rows)
        r.checked = m_allChecked;
    m_changed = true;
    return m_allChecked ? "Unselect All" : "Select All";
}

bool CExportGerberModel::FormatChanged(int previousDialect)
{
    // True only when exactly one of the two dialects is RS-274-X. From RS274D to Fire9000 both
    // sides are false and the list stays, since its names are built the same way.
    const bool toOrFromX = (previousDialect == kDialectRS274X) != (m_format.dialect == kDialectRS274X);
    bool composite = false;
    for (int n = 0; n < m_design.GetCount() && !composite; ++n)
        if (CLayer* l = m_design.GetLayer(n))
            composite = l->Type == LT_COMPOSITE;
    // Without a composite the dialect has no effect on the names, so the user's edits can stay.
    if (!toOrFromX || !composite)
        return false;
    // Must come before FillFileList, which clears m_changed.
    if (m_changed)
        ShowMessage(64, "Note", "Changing to/from 274-X resets file list.\nChanges will be lost.");
    FillFileList();
    return true;
}

void ForEachExportFile(CLayerTable& design, const std::vector<tagEXPORTROW>& rows,
                       const std::function<void(int layer, const std::string& file)>& use)
{
    // Clearing all marks first is what leaves the layers of unchecked rows, and those without a
    // row, out of the export.
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* l = design.GetLayer(n))
            l->exportMark = 0;
    for (const tagEXPORTROW& row : rows) {
        if (!row.checked)
            continue;
        std::string files = row.file;
        for (int n : row.layers) {
            CLayer* l = design.GetLayer(n);
            if (!l)
                continue;
            // Without a comma the whole text is used and not shortened, so each layer of an
            // RS-274-X composite gets the same name. "A.gbr, B.gbr" gives A.gbr to the first layer
            // and B.gbr to the second and to any after it.
            const size_t comma = files.find(',');
            use(n, files.substr(0, comma));
            l->exportMark = 1;
            if (comma != std::string::npos) {
                files.erase(0, comma + 1);
                while (!files.empty() && files[0] == ' ')
                    files.erase(0, 1);
            }
        }
    }
}

void CExportGerberModel::ApplyFileList()
{
    // The callback is only called for layers that exist, so GetLayer needs no null test here. A
    // name that reduces to nothing removes the stored one.
    ForEachExportFile(m_design, m_rows, [this](int n, const std::string& file) {
        SetLayerExportFileName(m_design.GetLayer(n)->ID, SafeBareFileName(file));
    });
    // The design's export format applies to every layer.
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* l = m_design.GetLayer(n);
            l && OwnsFormat(*l) && l->importFormat && l->importFormat->direction == kFormatExport)
            l->importFormat.reset();
}

namespace {

bool ExportPendingLayers(const CLayerTable& design, tagFILEFORMAT& format, const std::string& folder,
                         std::set<int>& pending, ProgressHandle bar)
{
    // Taken before the loop, because the pending set shrinks while it runs.
    const int marked = std::max(1, static_cast<int>(pending.size()));
    int visited = 0;
    bool ask = true, renameMode = false, success = true, cancelled = false;
    // Walks the table by number and not the set itself, as the writer may erase entries from the
    // set during a pass.
    for (int n = 0; n < design.GetCount() && success && !cancelled; ++n) {
        CLayer* l = design.GetLayer(n);
        // A sublayer the writer already put into its composite's file is no longer pending.
        if (!l || !pending.count(n))
            continue;
        // With four layers the bar goes 0, 25, 50, 75. Sublayers written along with their
        // composite are not visited, so it may jump from a lower value to the final 100.
        SetProgressPos(bar, visited++ * 100 / marked);
        std::string path = MarkedLayerExportPath(*l, folder);
        std::error_code ec;
        if (ask && !renameMode && fs::exists(path, ec)) {
            // Yes covers this file only and All stops the questions. No turns on renaming for this
            // layer and the later ones, which ends the questions too. Any other answer cancels:
            // the continue returns to the loop condition, which stops the run with this layer
            // still pending.
            switch (UiPort().AskYesToAll("Replace existing \"" + path + "\"?")) {
            case YesToAllYes:
                break;
            case YesToAllAll:
                ask = false;
                break;
            case YesToAllNo:
                renameMode = true;
                break;
            default:
                cancelled = true;
                continue;
            }
        }
        if (renameMode) {
            // The dialog proposes the name the layer would have had. The chosen path serves this
            // write alone and is not stored as the layer's export name.
            const std::string extensions = ExtensionList();
            std::optional<std::string> chosen =
                RunFileDialog("Export Layer As", folder, BuildFileFilter("Gerber Files", extensions),
                              fs::path(path).filename().string(), extensions);
            if (!chosen) {
                cancelled = true;
                continue;
            }
            path = *chosen;
        }
        ShowPrompt(("Exporting " + path).c_str());
        tagGERBERWRITEOPTIONS options;
        options.exportFileName = [](const CLayer& layer) { return SafeBareFileName(LayerExportFileName(layer.ID)); };
        // The writer gets the set itself, not a copy, so that what it erases is seen by the
        // pending test of later passes.
        options.pending = &pending;
        CGerberWriter writer(format, options);
        // The writer takes the layers it wrote from the pending ones (an RS-274-X composite's
        // sublayers go into the same file).
        success = writer.WriteGerberLayer(design, n, path);
        pending.erase(n);
        ClearPrompt();
    }
    SetProgressPos(bar, 100);
    // Also shown after a cancel, since files written before it may hold converted arcs.
    if (success && ArcWrittenAsChords())
        ShowMessage(64, "Note",
                    "Arcs within custom apertures have been converted\nto line segments in one or more 274X aperture "
                    "macros.");
    return success && !cancelled;
}

}  // namespace

bool ExportGerberLayers(CLayerTable& design, tagFILEFORMAT& format, const std::string& folder)
{
    std::set<int> layers;
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* l = design.GetLayer(n); l && l->exportMark)
            layers.insert(n);
    // A copy is needed, because the run takes layers out of the other set. With 2, 3 and 5 marked
    // and 5 left over, the marks of 2 and 3 are cleared. When the run throws, this is not reached
    // and the marks stay.
    const std::set<int> marked = layers;
    const bool written = ExportGerberLayers(std::as_const(design), format, folder, layers);
    // The marks of the layers the run got to are used up.
    for (int n : marked)
        if (!layers.count(n))
            design.GetLayer(n)->exportMark = 0;
    return written;
}

bool ExportGerberLayers(const CLayerTable& design, tagFILEFORMAT& format, const std::string& folder,
                        std::set<int>& layers)
{
    // Both flags would otherwise carry over from the last run, and the note about arcs would then
    // speak of files not written now.
    SetArcWrittenAsChords(false);
    format.degenerateArcWarned = false;
    KeepLeftoverBackup(folder);

    // Every file goes through an atomic write: a run that stops leaves the file being written as
    // it was, so there is no backup to restore here.
    const ProgressHandle bar = BeginProgress("Export Gerber");
    // Stays false when an exception is caught, so each handler that does not rethrow reports a
    // failed run.
    bool success = false;
    try {
        success = ExportPendingLayers(design, format, folder, layers, bar);
    } catch (const CMallocException&) {
        ShowMessage(16, "Error", "Memory allocation failure.");
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::bad_alloc&) {
        ShowMessage(16, "Error", "Memory allocation failure.");
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        // A user abort is shown too.
        if (e.GetReason()[0] != '\0') {
            // An abort without a reason text ends the run with no message or log line.
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
    } catch (const CMacroErrorException&) {
        // Passed on to the caller, so the bar and prompt are closed here; the calls at the end are
        // not reached. This handler has to stand before the catch-all, which would swallow the
        // exception.
        EndProgress(bar);
        ClearPrompt();
        throw;
    } catch (...) {
        AddLogLine("Unknown exception failure.", LOG_ERROR);
        ShowMessage(16, "Error", "Unknown exception failure.");
    }
    EndProgress(bar);
    ClearPrompt();
    return success;
}

bool FileExportGerber(CLayerTable& design, const std::function<bool(CExportGerberModel&)>& show, bool exportFiles)
{
    // The model refers to the environment's own format, so edits made in the dialog are what the
    // run below uses.
    CExportGerberModel dialog(design, EnvFormats().Output(kFormatKindGerber));
    dialog.Open();
    if (!show || !show(dialog))
        return false;
    // Marks the layers and stores their names, which the run depends on. It is done even when no
    // files are to be written, so the settings can still be read from the design.
    dialog.OnOK();
    if (!exportFiles)
        return true;
    return ExportGerberLayers(design, EnvFormats().Output(kFormatKindGerber), dialog.Folder());
}
