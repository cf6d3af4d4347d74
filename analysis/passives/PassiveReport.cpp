/*
 * Collects the linked resistor flashes of one or all passive layers into rows of ready-made text,
 * sorts them and lays them out as a fixed-column report. Fill has to run before sorting or
 * writing, since SortBy, ReportText and the write methods work on the rows it left and do not read
 * the design's items again. Save and WriteReportFile differ only in where the path comes from;
 * both end in WriteEPReport, which writes ReportText as a whole. The print file's path is shared
 * by all dialogs of the session through one session value.
 */
#include "analysis/passives/PassiveReport.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UserProp.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

// Left columns give where a text starts; right ends are exclusive, so a text ending at 46 has its
// last character in column 45.
constexpr std::size_t kLeftColumns[2] = {0, 23};
constexpr std::size_t kRightEnds[3] = {46, 59, 72};
constexpr std::size_t kLineLength = 72;

// Empty until a path has been made, then used again for each later print file.
std::string& PrintPath()
{
    static CSessionValue<std::string> v(SessionTier::Domain, "passives.reportPath");
    return *v;
}

// The text into the line from a column, as far as the line goes; the furthest column written.
std::size_t Put(std::string& line, std::size_t column, std::string_view text)
{
    if (column >= line.size())
        return column;
    // Clipped at the end of the line: 110 characters put at column 23 of a 128-character line
    // write 105 and return 128.
    const std::size_t n = std::min(text.size(), line.size() - column);
    line.replace(column, n, text.substr(0, n));
    return column + n;
}

// A column's number ("Uncomputable" and other words count as 0).
double NumberOf(const std::string& text)
{
    double v = 0;
    // Only the leading number is read and whatever follows it is ignored, so "12.5 x" counts as
    // 12.5.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

int Compare(const tagEPREPORTROW& a, const tagEPREPORTROW& b, int column)
{
    switch (column) {
    case 0:
        return CompareNatural(a.refDes, b.refDes);
    case 1:
        return CompareNatural(a.layer, b.layer);
    // Columns 2 to 4 compare as numbers, so "9" sorts before "10". SortBy admits no column beyond
    // these.
    default: {
        const std::string& ta = column == 2 ? a.x : column == 3 ? a.y : a.resistance;
        const std::string& tb = column == 2 ? b.x : column == 3 ? b.y : b.resistance;
        const double va = NumberOf(ta), vb = NumberOf(tb);
        return va < vb ? -1 : va > vb ? 1 : 0;
    }
    }
}

void Warn(const char* text)
{
    AddLogLine(text, LOG_WARNING);
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

}  // namespace

// Later texts overwrite earlier ones where they meet: a designator of 30 characters loses its last
// 7 to the layer at column 23. An x of 6 characters fills columns 40 to 45.
std::string FormatReportLine(std::string_view refDes, std::string_view layer, std::string_view x,
                             std::string_view y, std::string_view resistance)
{
    std::string line(kEPReportLineLimit, ' ');
    // Only the two left texts can push the end past 72; a layer of 60 characters ends at column 83
    // and gives a line of that length.
    std::size_t end = kLineLength;
    end = std::max(end, Put(line, kLeftColumns[0], refDes));
    end = std::max(end, Put(line, kLeftColumns[1], layer));
    const std::string_view right[3] = {x, y, resistance};
    for (int i = 0; i < 3; ++i) {
        std::string_view text = right[i];
        // A text wider than its place starts at column 0 and loses its front.
        if (text.size() > kRightEnds[i])
            text = text.substr(text.size() - kRightEnds[i]);
        Put(line, kRightEnds[i] - text.size(), text);
    }
    line.resize(std::min(end, kEPReportLineLimit));
    return line;
}

const char* const CEPReportDialog::kHeadings[kColumns] = {"Reference Designator", "Layer", "X Location",
                                                          "Y Location", "Resistance"};

CEPReportDialog::CEPReportDialog(CLayerTable* design) : m_design(design) {}

std::string CEPReportDialog::Title() const { return "Embedded Passive Report - " + GetDesignPath(); }

// The whole text has to be a number from 1 up: "3" gives 2, while "All", "3x", "0" and an empty
// field give -1 and so mean every passive layer.
int CEPReportDialog::LayerIndex() const
{
    int number = 0;
    const std::string_view t = layerText;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), number);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || number < 1)
        return -1;
    return number - 1;
}

void CEPReportDialog::Fill()
{
    m_rows.clear();
    const int index = LayerIndex();
    const bool all = index < 0;
    // Kept before the early returns, so the report heading matches the request even when no rows
    // result.
    m_listed = index;
    if (!m_design)
        return;
    if (!all && index >= m_design->GetCount())
        return;
    // Runs over the whole table, or just once for a single layer. An empty table gives a last
    // index of -1, and the loop does not start.
    for (int i = all ? 0 : index, last = all ? m_design->GetCount() - 1 : index; i <= last; ++i) {
        CLayer* layer = m_design->GetLayer(i);
        if (!layer || !IsPassiveType(layer->Type))
            continue;
        // Numbered from 1, as the Layer field counts.
        const std::string layerName = std::to_string(i + 1) + ": " + (layer->GetName() ? layer->GetName() : "");
        for (int64_t s = 0, n = layer->GetSlotCount(); s < n; ++s) {
            CItemSlot* slot = layer->GetSlot(s);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH ||
                !PassiveLinksExist(slot->item))
                continue;
            CDbItem* item = slot->item;
            const CPropertyList* props = item->GetPropertyList();
            const CUserProp* p = props ? props->Find(StringId("EPRefDes")) : nullptr;
            const char* refDes = p && p->HasValue() ? StringPtr(p->GetString()) : nullptr;
            tagEPREPORTROW row;
            row.refDes = refDes && *refDes ? refDes : "???";
            row.layer = layerName;
            row.x = FormatCoord(item->GetLocation().x);
            row.y = FormatCoord(item->GetLocation().y);
            row.resistance = GetResistanceText(item);
            row.data = static_cast<int64_t>(m_rows.size());
            m_rows.push_back(std::move(row));
        }
    }
}

void CEPReportDialog::PickLayer(int number)
{
    layerText = number >= 1 ? std::to_string(number) : "All";
    Fill();
}

void CEPReportDialog::SortBy(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    if (column == m_sortColumn)
        m_descending = !m_descending;
    m_sortColumn = column;
    const bool descending = m_descending;
    // Rows that compare equal keep their present order, so sorting by layer and then by resistance
    // leaves equal resistances grouped by layer. Descending swaps the test instead of reversing
    // the list, which keeps that true in both directions.
    std::stable_sort(m_rows.begin(), m_rows.end(), [column, descending](const auto& a, const auto& b) {
        const int c = Compare(a, b, column);
        return descending ? c > 0 : c < 0;
    });
    // The rows have moved, so their stored positions are numbered again.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].data = static_cast<int64_t>(i);
}

std::string CEPReportDialog::ReportText() const
{
    const char* const eol = "\r\n";
    std::string out;
    // Goes by the layer of the last Fill, not by the field, which may have been edited since. An
    // index outside the table falls back to the combined heading.
    CLayer* layer = m_design && m_listed >= 0 && m_listed < m_design->GetCount() ? m_design->GetLayer(m_listed) : nullptr;
    if (layer)
        out += "Embedded Passive Report for Layer " + std::to_string(m_listed + 1) + ": " +
               (layer->GetName() ? layer->GetName() : "") + eol;
    else
        out += "Combined Embedded Passive Report: " + GetDesignPath() + eol;
    out += "Date:  " + GetTimeText() + eol;
    out += std::string("Units: ") + GetUnitsName() + eol + eol;
    out += FormatReportLine(kHeadings[0], kHeadings[1], kHeadings[2], kHeadings[3], kHeadings[4]) + eol;
    // The underlines pass through the same formatter as the rows, so they stay aligned if the
    // columns are changed.
    out += FormatReportLine(std::string(20, '='), std::string(5, '='), std::string(10, '='), std::string(10, '='),
                            std::string(10, '=')) +
           eol;
    for (const tagEPREPORTROW& r : m_rows)
        out += FormatReportLine(r.refDes, r.layer, r.x, r.y, r.resistance) + eol;
    return out;
}

bool CEPReportDialog::WriteEPReport(const std::string& path) const
{
    std::string error;
    if (!WriteFileAtomically(path, ReportText(), &error)) {
        // The log line carries the path and the error; the message box stays short.
        AddLogLine("Can't open report file. " + path + (error.empty() ? "" : ": " + error), LOG_WARNING);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open report file.");
        return false;
    }
    return true;
}

bool CEPReportDialog::WriteReportFile() const
{
    std::string& path = PrintPath();
    // Made once per session. When no temporary path can be found, the stored one stays empty and
    // the next call tries again.
    if (path.empty()) {
        const std::optional<std::string> made = FindTempFilePath("_bxrep_.tmp");
        if (!made) {
            Warn("Can't create report file.");
            return false;
        }
        path = *made;
    }
    return WriteEPReport(path);
}

const std::string& CEPReportDialog::ReportPath() { return PrintPath(); }

bool CEPReportDialog::Save() const
{
    // Offered: the design's report file (its folder, else the design's, and its name).
    const tagDESIGNENV& env = GetDesignEnv();
    // Split at the last slash: "out/rep.txt" offers folder "out" and name "rep.txt", while a bare
    // "rep.txt" takes the design's folder.
    const std::string& report = env.ApReport.ReportFile;
    const std::size_t slash = report.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : report.substr(0, slash);
    const std::string name = slash == std::string::npos ? report : report.substr(slash + 1);
    if (folder.empty()) {
        const std::string design = GetDesignPath();
        const std::size_t cut = design.find_last_of('/');
        folder = cut == std::string::npos ? std::string() : design.substr(0, cut);
    }
    const std::string& extensions = env.Extensions.Lists[kExtReport];
    const std::optional<std::string> chosen =
        RunFileDialog("Save Embedded Passive Report", folder, FileFilters().Report, name, extensions);
    if (!chosen)
        return false;
    ShowPrompt(("saving " + *chosen + "\n").c_str());
    const bool written = WriteEPReport(*chosen);
    // The result is held back until here so that the prompt is cleared after a failure as well.
    ClearPrompt();
    return written;
}
