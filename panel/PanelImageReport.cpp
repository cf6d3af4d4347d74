#include "panel/PanelImageReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "appsvc/ColumnTables.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

const tagPANELREPORTCOLUMN kPanelReportColumns[CPanelReportDlg::kColumns] = {
    {"Image File Name", 18, false}, {"Size", 12, true},  {"Location", 12, true},   {"Angle", 6, true},
    {"Mirror", 6, true},            {"Flip", 6, true},   {"Count", 6, true},       {"Utilization", 9, true},
    {"Spacing", 6, true},           {"Panel Edge Clearance", 18, true},
};

tagAPREP& PanelReportEnv() { return GetDesignEnv().ApReport; }

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void PanelReportWarning(const char* text)
{
    AddLogLine(text, LOG_WARNING);
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

// A text read as a decimal number from its leading characters; 0 without one.
double LeadingNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::vector<std::string> NumberTokens(const std::string& text)
{
    std::vector<std::string> out;
    std::string token;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == 'x') {
            if (!token.empty())
                out.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        out.push_back(token);
    return out;
}

int CompareValues(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int ComparePanelReportNumberLists(const std::string& a, const std::string& b)
{
    const std::vector<std::string> ta = NumberTokens(a), tb = NumberTokens(b);
    for (std::size_t i = 0; i < ta.size() && i < tb.size(); ++i)
        if (const int c = CompareValues(LeadingNumber(ta[i]), LeadingNumber(tb[i])))
            return c;
    if (ta.size() == tb.size())
        return 0;
    return ta.size() < tb.size() ? 1 : -1;
}

CPanelReportDlg::CPanelReportDlg(CLayerTable& design, CPanelData& panel) : m_design(design), m_panel(panel) {}

const tagPANELREPORTCOLUMN& CPanelReportDlg::Column(int column)
{
    return kPanelReportColumns[std::clamp(column, 0, kColumns - 1)];
}

std::string CPanelReportDlg::Title(bool shortened) const
{
    const std::string& path = GetDesignEnv().DesignName;
    return "Panel Report - " + (shortened ? ShortenPath(path) : path);
}

std::string CPanelReportDlg::InfoText() const
{
    char text[256];
    std::snprintf(text, sizeof text, "Panel Information:     Size: %s X %s,     Total Utilization: %.1f%%",
                  FormatCoord(m_panel.sizeX).c_str(), FormatCoord(m_panel.sizeY).c_str(),
                  m_panel.GetUtilization(m_panel.GetImagesArea()));
    return text;
}

std::string CPanelReportDlg::Clearances(const TRct<int>& e) const
{
    const TRct<int> panel = m_panel.GetPanelRect();
    // Differences of two coordinates can leave the 32-bit range; they are shown clamped.
    auto gap = [](long long v) {
        return FormatCoord(static_cast<int>(std::clamp<long long>(v, INT32_MIN + 1LL, INT32_MAX)));
    };
    return gap(static_cast<long long>(e.x1) - panel.x1) + ", " + gap(static_cast<long long>(panel.x2) - e.x2) + ", " +
           gap(static_cast<long long>(panel.y2) - e.y2) + ", " + gap(static_cast<long long>(e.y1) - panel.y1);
}

CPanelReportDlg::tagROW CPanelReportDlg::ImageRow(CPanelImage& image) const
{
    tagROW row;
    row.image = &image;
    row.state = image.ReportExpanded ? kStateExpanded : kStateCollapsed;
    const TRct<int>& e = image.Extents;
    row.texts[0] = GetImageFileTitle(image);
    row.texts[1] = FormatCoord(e.x2 - e.x1) + " x " + FormatCoord(e.y2 - e.y1);
    const int count = static_cast<int>(image.Layout.Locations.size());
    row.texts[6] = std::to_string(count);
    row.texts[7] = Printed("%.2f%%", m_panel.GetUtilization(image.GetArea() * count));
    row.texts[8] = FormatCoord(m_panel.GetMinImageSpacing(image));
    row.texts[9] = Clearances(image.GetPlacedExtents());
    return row;
}

CPanelReportDlg::tagROW CPanelReportDlg::PlacementRow(CPanelImage& image, int placement) const
{
    tagROW row;
    row.image = &image;
    row.placement = placement;
    const tagImageLoc& loc = image.Layout.Locations[static_cast<std::size_t>(placement)];
    const TRct<int>& e = image.Extents;
    row.texts[0] = GetImageFileTitle(image);
    row.texts[1] = FormatCoord(e.x2 - e.x1) + " x " + FormatCoord(e.y2 - e.y1);
    row.texts[2] = FormatCoord(loc.x) + ", " + FormatCoord(loc.y);
    row.texts[3] = Printed("%0.2f", loc.angle / 1000.0);
    row.texts[4] = loc.mirror ? "Yes" : "No";
    row.texts[5] = loc.flipped ? "Yes" : "No";
    row.texts[6] = std::to_string(placement + 1);
    row.texts[7] = Printed("%.2f%%", m_panel.GetUtilization(image.GetArea()));
    row.texts[9] = Clearances(image.GetLocationExtents(placement));
    return row;
}

void CPanelReportDlg::Open()
{
    if (CPanelImageList* images = m_panel.Images())
        for (auto& image : *images)
            if (image)
                image->ReportExpanded = false;
    Fill();
}

void CPanelReportDlg::Fill()
{
    m_rows.clear();
    CPanelImageList* images = m_panel.Images();
    if (!images)
        return;
    for (auto& image : *images) {
        if (!image || image->Hidden)
            continue;
        m_rows.push_back(ImageRow(*image));
        if (image->ReportExpanded)
            for (int i = 0; i < static_cast<int>(image->Layout.Locations.size()); ++i)
                m_rows.push_back(PlacementRow(*image, i));
    }
}

void CPanelReportDlg::ClickRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const tagROW& r = m_rows[static_cast<std::size_t>(row)];
    if (r.state == kStateCollapsed)
        r.image->ReportExpanded = true;
    else if (r.state == kStateExpanded)
        r.image->ReportExpanded = false;
    else
        return;
    Fill();
}

void CPanelReportDlg::SortBy(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    if (column == m_sortColumn)
        m_descending = !m_descending;
    m_sortColumn = column;
    // The rows of one image stay together (its own row first, the placements in order); the
    // images are ordered by the texts of their own rows.
    std::vector<std::vector<tagROW>> groups;
    for (tagROW& row : m_rows) {
        if (groups.empty() || groups.back().front().image != row.image)
            groups.emplace_back();
        groups.back().push_back(std::move(row));
    }
    const bool descending = m_descending;
    auto compare = [column, descending](const std::vector<tagROW>& ga, const std::vector<tagROW>& gb) {
        const std::string& a = (descending ? gb : ga).front().texts[static_cast<std::size_t>(column)];
        const std::string& b = (descending ? ga : gb).front().texts[static_cast<std::size_t>(column)];
        int c;
        if (column == 1 || column == 9)
            c = ComparePanelReportNumberLists(a, b);
        else if (column >= 6 && column <= 8)
            c = CompareValues(LeadingNumber(a), LeadingNumber(b));
        else
            c = CompareNatural(a, b);
        return c < 0;
    };
    std::stable_sort(groups.begin(), groups.end(), compare);
    m_rows.clear();
    for (auto& g : groups)
        for (tagROW& row : g)
            m_rows.push_back(std::move(row));
}

std::string CPanelReportDlg::ReportText() const
{
    std::array<std::size_t, kColumns> width{};
    for (int c = 0; c < kColumns; ++c) {
        width[static_cast<std::size_t>(c)] = std::string(Column(c).title).size();
        for (const tagROW& row : m_rows)
            width[static_cast<std::size_t>(c)] =
                std::max(width[static_cast<std::size_t>(c)], row.texts[static_cast<std::size_t>(c)].size());
    }
    std::array<std::size_t, kColumns> start{};
    for (int c = 1; c < kColumns; ++c)
        start[static_cast<std::size_t>(c)] = start[static_cast<std::size_t>(c - 1)] + width[static_cast<std::size_t>(c - 1)] + 2;
    const std::size_t length = start[kColumns - 1] + width[kColumns - 1] + 1;
    auto line = [&](const std::array<std::string, kColumns>& texts) {
        std::string out(length, ' ');
        for (int c = 0; c < kColumns; ++c) {
            const std::string& t = texts[static_cast<std::size_t>(c)];
            const std::size_t w = width[static_cast<std::size_t>(c)];
            if (t.size() > w)
                continue;
            const std::size_t at = start[static_cast<std::size_t>(c)] + (c == 0 ? 0 : w - t.size());
            out.replace(at, t.size(), t);
        }
        return out + "\n";
    };
    std::string out = "Panel Report for design: " + GetDesignEnv().DesignName + "\n";
    out += "Date:  " + GetTimeText() + "\n";
    out += std::string("Units: ") + GetUnitsLabel() + "\n";
    out += InfoText() + "\n\n";
    std::array<std::string, kColumns> titles, rules;
    for (int c = 0; c < kColumns; ++c) {
        titles[static_cast<std::size_t>(c)] = Column(c).title;
        rules[static_cast<std::size_t>(c)] = std::string(std::min<std::size_t>(width[static_cast<std::size_t>(c)], 77), '=');
    }
    out += line(titles);
    out += line(rules);
    for (const tagROW& row : m_rows)
        out += line(row.texts);
    return out;
}

const std::string& CPanelReportDlg::ReportPath() { return PanelReportEnv().TempPath; }

bool CPanelReportDlg::WritePanelReport(const std::string& path)
{
    std::string target = path;
    if (target.empty()) {
        std::string& kept = PanelReportEnv().TempPath;
        if (kept.empty()) {
            const std::optional<std::string> made = FindTempFilePath(kTempName);
            if (!made) {
                PanelReportWarning("Can't create report file.");
                return false;
            }
            kept = *made;
        }
        target = kept;
    }
    if (!WriteFileAtomically(target, ReportText())) {
        PanelReportWarning("Can't open report file.");
        return false;
    }
    return true;
}

bool CPanelReportDlg::Save()
{
    tagDESIGNENV& env = GetDesignEnv();
    const std::string& last = env.ApReport.SavedPath;
    const std::size_t slash = last.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : last.substr(0, slash);
    const std::string name = slash == std::string::npos ? last : last.substr(slash + 1);
    const std::optional<std::string> chosen = RunFileDialog("Save Panel Report", folder, FileFilters().Report, name,
                                                            env.Extensions.Lists[kExtReport]);
    if (!chosen)
        return false;
    env.ApReport.SavedPath = *chosen;
    ShowPrompt(("saving " + *chosen + "\n").c_str());
    const bool written = WritePanelReport(*chosen);
    ClearPrompt();
    return written;
}

std::optional<std::array<int, 4>> CPanelReportDlg::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", "PanelReportDialogPos"));
}

std::vector<int> CPanelReportDlg::StoredColumnWidths()
{
    return ParseColumnWidths(ProfileGetString("Settings", "Panel Report Columns"), kColumns).value_or(std::vector<int>{});
}

void CPanelReportDlg::StorePlacement(const std::array<int, 4>& rect, const std::vector<int>& widths)
{
    ProfilePutString("Settings", "PanelReportDialogPos", FormatDialogRect(rect).c_str());
    std::string text;
    for (int w : widths)
        text += std::to_string(w) + " ";
    ProfilePutString("Settings", "Panel Report Columns", text.c_str());
}

std::vector<int> CPanelReportDlg::ScaleColumnWidths(const std::vector<int>& widths, int dx, int oldClientWidth)
{
    if (widths.empty() || oldClientWidth <= 0)
        return widths;
    std::vector<int> out(widths.size());
    long long total = 0, others = 0;
    for (int w : widths)
        total += w;
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        out[i] = widths[i] + static_cast<int>(std::lround(static_cast<double>(widths[i]) * dx / oldClientWidth));
        others += out[i];
    }
    const long long scaled = total + std::llround(static_cast<double>(total) * dx / oldClientWidth);
    out.back() = static_cast<int>(scaled - others);
    return out;
}
