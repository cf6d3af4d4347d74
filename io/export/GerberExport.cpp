/*
 * Prepares and runs the Gerber export of a design's layers. The model's FillFileList builds the
 * rows, the setters edit them, and ApplyFileList turns the checked rows into a file name and an
 * export mark on each layer. ExportGerberLayers then walks the layers and writes the marked ones,
 * so the list must be applied before the run. File names travel between these steps in a session
 * map keyed by layer id, not in the layers themselves.
 */
#include "io/export/GerberExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "apertures/ApMacro.h"
#include "app/LogList.h"
#include "app/Messages.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// The one store behind LayerExportFileName and SetLayerExportFileName. It is keyed by layer id, so
// a name does not depend on the layer's place in the table.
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
        return "EIE";
    }
}

// The first extension of the export format's list, else "gbr".
std::string DefaultExtension() { return "gbr"; }

// Cuts at the last dot only: "top.v2.gbr" gives "top.v2", and Extension gives "gbr". FillFileList
// uses the two to put a suffix between them.
std::string Stem(const std::string& name)
{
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
    const fs::path leftover = fs::path(folder) / kExportBackupName;
    std::error_code ec;
    if (!fs::is_regular_file(leftover, ec))
        return;
    const std::string stamp = FormatCurrentTime("%Y%m%d-%H%M%S");
    // The stamp is only exact to the second, so a taken name gets "-1", "-2" and so on. The first
    // free name is tried once. A failed rename is logged and does not stop the export.
    for (int n = 0; n < 1000; ++n) {
        const fs::path kept =
            fs::path(folder) / ("__bxbkup-" + stamp + (n ? "-" + std::to_string(n) : std::string()) + ".tmp");
        if (fs::exists(kept, ec))
            continue;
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
    // Both kinds of slash count as separators on every platform: "out/sub\top.gbr" gives
    // "top.gbr".
    const size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    // Control characters go before the trimming below, so that one at the end cannot hide a
    // trailing dot or blank.
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }),
            s.end());
    while (!s.empty() && (s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    // An empty result means that no usable name is left, and callers then fall back to a default
    // name.
    if (s == "." || s == ".." || s.empty())
        return {};
    return s;
}

std::string LayerExportFileName(uint32_t layerId)
{
    const auto& names = ExportNames();
    // A lookup with find adds no empty entry for a layer that was never named.
    const auto it = names.find(layerId);
    return it == names.end() ? std::string() : it->second;
}

void SetLayerExportFileName(uint32_t layerId, std::string_view name)
{
    // An empty name removes the entry, so DefaultExportFileName goes back to deriving one from the
    // layer.
    if (name.empty())
        ExportNames().erase(layerId);
    else
        ExportNames()[layerId] = std::string(name);
}

std::string DefaultExportFileName(const CLayer& layer, std::string_view defaultExtension)
{
    const std::string given = SafeBareFileName(LayerExportFileName(layer.ID));
    if (!given.empty())
        return given;
    std::string name = SafeBareFileName(layer.LyrName);
    if (!name.empty()) {
        const size_t dot = name.find_last_of('.');
        // The length counts the dot itself, so at most two characters after it are cut off. A dot
        // in first place is kept, since cutting there would leave no name.
        if (dot != std::string::npos && name.size() - dot <= 3 && dot > 0)
            name.erase(dot);
        return name + "." + std::string(defaultExtension);
    }
    return "Layer" + std::to_string(layer.GetNumber() + 1) + "." + std::string(defaultExtension);
}

std::string FormatSummary(const tagFILEFORMAT& f)
{
    // Any setting other than leading or trailing is shown as "None". In the same way, any mode
    // other than absolute shows as "Incr".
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

// Only references are held, so the design and the format must outlive the model. There are no rows
// until FillFileList is called.
CExportGerberModel::CExportGerberModel(CLayerTable& design, tagFILEFORMAT& format) : m_design(design), m_format(format)
{}

std::string CExportGerberModel::FileNameOf(int n) const
{
    const CLayer* l = m_design.GetLayer(n);
    return l ? DefaultExportFileName(*l, DefaultExtension()) : std::string();
}

void CExportGerberModel::FillFileList()
{
    m_rows.clear();
    const int count = m_design.GetCount();
    for (int n = 0; n < count; ++n) {
        CLayer* l = m_design.GetLayer(n);
        if (!l || l->Type == LT_NC)
            continue;
        if (l->Type != LT_COMPOSITE) {
            // The emptiness test applies to plain layers only. A composite keeps its row, and its
            // sublayers keep their numbering, even when one of them is empty.
            if (l->IsEmpty(true))
                continue;
            tagEXPORTROW row;
            row.file = FileNameOf(n);
            row.name = l->LyrName;
            row.layers = {n};
            m_rows.push_back(row);
            continue;
        }
        // A composite: its sublayers follow with the same composite number.
        tagEXPORTROW row;
        row.composite = true;
        row.name = "<Composite-" + std::to_string(l->Key + 1) + ">";
        const std::string base = FileNameOf(n);
        row.file = base;
        row.layers = {n};
        int position = 1;
        // Only directly following layers with the same key join the row. Moving n along here keeps
        // the outer loop from listing the sublayers again.
        while (n + 1 < count) {
            CLayer* next = m_design.GetLayer(n + 1);
            if (!next || next->Type != LT_COMPOSITE || next->Key != l->Key)
                break;
            ++n;
            ++position;
            row.layers.push_back(n);
            // The first sublayer keeps the base name and later ones get polarity and position.
            // With "comp.gbr", a second layer with polarity set and a third without, the column
            // reads "comp.gbr, comp_d2.gbr, comp_c3.gbr". ApplyFileList relies on the commas to
            // take this apart.
            if (m_format.dialect != kDialectRS274X) {
                const std::string ext = Extension(base);
                row.file += ", " + Stem(base) + "_" + (next->Polarity ? "d" : "c") + std::to_string(position) +
                    (ext.empty() ? "" : "." + ext);
            }
        }
        m_rows.push_back(row);
    }
    // A freshly built list holds no user edits, so FormatChanged need not announce their loss.
    m_changed = false;
}

void CExportGerberModel::SetChecked(size_t row, bool checked)
{
    if (row >= m_rows.size())
        return;
    m_rows[row].checked = checked;
    m_changed = true;
}

void CExportGerberModel::SetFileName(size_t row, std::string_view name)
{
    // An empty name leaves the old one standing. Other text is stored as typed and is reduced to a
    // bare name only in ApplyFileList.
    if (row >= m_rows.size() || name.empty())
        return;
    m_rows[row].file = std::string(name);
    m_changed = true;
}

std::string CExportGerberModel::ToggleAll()
{
    // Flips one flag kept for the whole list and does not look at the single rows, so rows checked
    // by hand simply take the new state.
    m_allChecked = !m_allChecked;
    for (tagEXPORTROW& r : m_rows)
        r.checked = m_allChecked;
    m_changed = true;
    return m_allChecked ? "Unselect All" : "Select All";
}

bool CExportGerberModel::FormatChanged(int previousDialect)
{
    // True when exactly one of the two dialects is RS-274-X. The format must already hold the new
    // dialect when this is called. Only such a change alters how many file names a composite row
    // has.
    const bool toOrFromX = (previousDialect == kDialectRS274X) != (m_format.dialect == kDialectRS274X);
    bool composite = false;
    for (int n = 0; n < m_design.GetCount() && !composite; ++n)
        if (CLayer* l = m_design.GetLayer(n))
            composite = l->Type == LT_COMPOSITE;
    if (!toOrFromX || !composite)
        return false;
    // The note only informs: the list is rebuilt whatever the user does with it.
    if (m_changed)
        ShowMessage(64, "Note", "Changing to/from 274-X resets file list.\nChanges will be lost.");
    FillFileList();
    return true;
}

void CExportGerberModel::ApplyFileList()
{
    // All marks are cleared first, so layers of unchecked rows and marks from an earlier run are
    // not exported.
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* l = m_design.GetLayer(n))
            l->exportMark = 0;
    for (const tagEXPORTROW& row : m_rows) {
        if (!row.checked)
            continue;
        std::string files = row.file;
        for (int n : row.layers) {
            CLayer* l = m_design.GetLayer(n);
            if (!l)
                continue;
            // Each layer takes the name before the first comma, which is then removed. "a.gbr,
            // a_d2.gbr" gives "a.gbr" to the first layer and "a_d2.gbr" to the second. Once no
            // comma is left the text stays, so all sublayers of an RS-274-X composite get the same
            // name.
            const size_t comma = files.find(',');
            SetLayerExportFileName(l->ID, SafeBareFileName(files.substr(0, comma)));
            l->exportMark = 1;
            if (comma != std::string::npos) {
                files.erase(0, comma + 1);
                while (!files.empty() && files[0] == ' ')
                    files.erase(0, 1);
            }
        }
    }
    // The design's export format applies to every layer.
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* l = m_design.GetLayer(n);
            l && OwnsFormat(*l) && l->importFormat && l->importFormat->direction == kFormatExport)
            l->importFormat.reset();
}

bool ExportGerberLayers(CLayerTable& design, tagFILEFORMAT& format, const std::string& folder)
{
    // Both flags are reset so that the warnings and the closing note speak of this run only.
    SetArcWrittenAsChords(false);
    format.degenerateArcWarned = false;
    KeepLeftoverBackup(folder);

    // Yes to All clears ask and ends the questions. No sets renameMode, which sends this layer and
    // all later marked ones to the save dialog, whether or not their file exists.
    bool ask = true, renameMode = false, success = true, cancelled = false;
    for (int n = 0; n < design.GetCount() && success && !cancelled; ++n) {
        CLayer* l = design.GetLayer(n);
        // A sublayer the writer already put into its composite's file has lost its mark.
        if (!l || !l->exportMark)
            continue;
        const std::string name = SafeBareFileName(LayerExportFileName(l->ID));
        std::string path =
            (fs::path(folder) / (name.empty() ? DefaultExportFileName(*l, DefaultExtension()) : name)).string();
        std::error_code ec;
        // With an error code, a failed check counts as "does not exist" and raises no exception.
        if (ask && !renameMode && fs::exists(path, ec)) {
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
                // This leaves the switch and goes to the loop condition, which sees cancelled and
                // ends the run.
                continue;
            }
        }
        if (renameMode) {
            std::optional<std::string> chosen = RunFileDialog("Export Layer As", folder, "Gerber Files (*.gbr)|*.gbr||",
                                                              fs::path(path).filename().string(), DefaultExtension());
            if (!chosen) {
                cancelled = true;
                continue;
            }
            path = *chosen;
        }
        ShowPrompt(("Exporting " + path).c_str());
        tagGERBERWRITEOPTIONS options;
        // Lets the writer ask for the file name of any layer. The answer is empty when the layer
        // was given none.
        options.exportFileName = [](const CLayer& layer) { return SafeBareFileName(LayerExportFileName(layer.ID)); };
        CGerberWriter writer(format, options);
        // The writer clears the marks of the layers it wrote (an RS-274-X composite's sublayers
        // go into the same file).
        success = writer.WriteGerberLayer(design, n, path);
        // The mark goes even when the write failed. The failure itself ends the loop through
        // success.
        l->exportMark = 0;
        ClearPrompt();
    }
    // Cancelling does not clear success, so the note also appears for layers written before a
    // cancel. A failed write suppresses it.
    if (success && ArcWrittenAsChords())
        ShowMessage(64, "Note",
                    "Arcs within custom apertures have been converted\nto line segments in one or more 274X aperture "
                    "macros.");
    ClearPrompt();
    return success && !cancelled;
}
