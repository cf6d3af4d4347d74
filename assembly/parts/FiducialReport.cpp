/*
 * Writes the design's fiducials as fixed-column text, reads that text back into rows for the list,
 * and formats the sorted rows again for printing or saving. One column table serves both
 * directions: lines are laid out and cut at the same positions, so a change there alters writing
 * and reading together. Refresh fills the rows, SortBy reorders them in place, and PrintText takes
 * them in that order, so printing or saving before a Refresh gives headings without rows. The temp
 * file made by Refresh is kept by path and reused for the print file.
 */
#include "assembly/parts/FiducialReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "assembly/parts/FiducialList.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

// The two integers are a column's start and width. Each column starts one past the end of the one
// before (0 + 20, then 21), which leaves a blank between them, and the last ends at 63, well
// inside the line buffer that cells are written into.
const std::array<FiducialReportColumn, kFiducialReportColumnCount> kFiducialReportColumns = {{
    {"Ref Des/Name", 0.3, 0, 20, false},
    {"Type", 0.2, 21, 10, false},
    {"Side", 0.2, 32, 10, false},
    {"Location", 0.3, 43, 20, false},
}};

namespace {

constexpr const char* kFiducialTempName = "_bxrep_.tmp";
// Lines are read back at most this long, as the list was always fed.
constexpr std::size_t kFiducialReadLine = 254;
constexpr std::size_t kFiducialLineBuffer = 256;

// The cell has the form "x:y". Use the outputs only after true: x may already be set when y fails
// to parse.
bool ReadFiducialLocation(std::string_view text, double& x, double& y)
{
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && ParseNumber(text.substr(0, colon), x) &&
        ParseNumber(text.substr(colon + 1), y);
}

std::string_view TrimFiducialCell(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Values other than 1 and 2 restrict nothing.
bool FiducialMatches(const tagFiducialEntry& f, int type, int side)
{
    if ((type == 1 && !f.board) || (type == 2 && f.board))
        return false;
    if ((side == 1 && !f.top) || (side == 2 && f.top))
        return false;
    return true;
}

// The whole line must equal one of the nine titles, three types by three sides, so a header line
// that merely contains such words is not taken for one.
bool IsFiducialReportTitle(std::string_view line)
{
    for (int type = 0; type < 3; ++type)
        for (int side = 0; side < 3; ++side)
            if (line == FiducialReportTitle(type, side))
                return true;
    return false;
}

// Each line feed gets a carriage return, even one that already has it, so the input should end its
// lines with a bare line feed, as PrintText does.
std::string FiducialWithCrLf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::string FiducialReportTitle(int type, int side)
{
    const char* what = type == 1 ? "Board Fiducials" : type == 2 ? "Part Fiducials" : "Fiducials";
    const char* where = side == 1 ? "on Top" : side == 2 ? "on Bottom" : "on Top and Bottom";
    return std::string(what) + " " + where;
}

// Cells are laid over a line of blanks, so an empty cell does not shift those after it. A text too
// long for its column keeps its beginning, or its end when right-aligned: a name of 25 characters
// in the first column is cut to 20.
std::string FiducialReportLine(const FiducialReportCells& cells)
{
    std::string line(kFiducialLineBuffer, ' ');
    for (int c = 0; c < kFiducialReportColumnCount; ++c) {
        const FiducialReportColumn& col = kFiducialReportColumns[c];
        std::string_view text = cells[c];
        const std::size_t width = static_cast<std::size_t>(col.width);
        std::size_t at = static_cast<std::size_t>(col.start);
        if (text.size() > width)
            text = col.right ? text.substr(text.size() - width) : text.substr(0, width);
        else if (col.right)
            at += width - text.size();
        line.replace(at, text.size(), text);
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

FiducialReportCells SplitFiducialReportLine(std::string_view line)
{
    FiducialReportCells cells;
    for (int c = 0; c < kFiducialReportColumnCount; ++c) {
        const FiducialReportColumn& col = kFiducialReportColumns[c];
        const std::size_t start = static_cast<std::size_t>(col.start);
        // Trailing blanks were cut on writing, so a line can end before a column starts; substr
        // would throw there, and the cell stays empty instead.
        if (start < line.size())
            cells[c] = std::string(TrimFiducialCell(line.substr(start, static_cast<std::size_t>(col.width))));
    }
    return cells;
}

// Locations compare by x and then y in database units, so texts that convert to the same
// coordinate count as equal. The cells carry no unit and are read in the design's current one. Two
// texts that are both no point fall through to natural order.
int CompareFiducialReportCells(int column, std::string_view a, std::string_view b)
{
    if (column == kFiducialColumnLocation) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        const bool ra = ReadFiducialLocation(a, ax, ay), rb = ReadFiducialLocation(b, bx, by);
        if (ra && rb) {
            const bool metric = IsMetricUnits(GetDesignEnv().Units);
            const int x1 = UserToDbUnits(ax, metric), x2 = UserToDbUnits(bx, metric);
            if (x1 != x2)
                return x1 < x2 ? -1 : 1;
            const int y1 = UserToDbUnits(ay, metric), y2 = UserToDbUnits(by, metric);
            return y1 < y2 ? -1 : y1 > y2 ? 1 : 0;
        }
        // A text that is no point sorts after the points.
        if (ra != rb)
            return ra ? -1 : 1;
    }
    return CompareNatural(a, b);
}

std::string CFiducialReportModel::Header(const std::tm& now) const
{
    std::string out = FiducialReportTitle(type, side) + "\n";
    out += "Design: " + GetDesignEnv().DesignName + "\n";
    out += "Date:  " + FormatTime(now, "%a %b %e %H:%M:%S %Y") + "\n";
    // This has to stay the last header line with text, because ReadReport takes what follows
    // "Units:" as rows.
    out += std::string("Units: ") + GetUnitsName() + "\n\n";
    return out;
}

// An empty result means that there was nothing to list and the user has been told so.
std::string CFiducialReportModel::ReportText(const std::tm& now) const
{
    const std::vector<tagFiducialEntry> all = DesignFiducials(m_design);
    if (all.empty()) {
        ShowMessage(64, "Note", "No fiducials in this design.");
        return {};
    }
    // These point into the vector above, which must stay unchanged while they are used.
    std::vector<const tagFiducialEntry*> shown;
    for (const tagFiducialEntry& f : all)
        if (FiducialMatches(f, type, side))
            shown.push_back(&f);
    if (shown.empty()) {
        ShowMessage(64, "Note", "No fiducials matching this criteria in this design.");
        return {};
    }
    std::string out = Header(now);
    for (const tagFiducialEntry* f : shown) {
        const char* name = f->flash->GetFiducialName();
        const TPt<int>& p = f->flash->GetPoint();
        out += FiducialReportLine({name ? name : "", f->board ? "Board" : "Part", f->top ? "Top" : "Bottom",
                                   FormatCoord(p.x) + ":" + FormatCoord(p.y)}) +
            "\n";
    }
    return out;
}

// Up to the "Units:" line only a title is looked for. After it, a line becomes a row when its
// first cell has text, which also drops the blank line that ends the header.
void CFiducialReportModel::ReadReport(std::string_view text)
{
    m_rows.clear();
    m_title.clear();
    bool units = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a line feed the end is npos and substr takes the rest, so an unterminated last
        // line is still read.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kFiducialReadLine)
            line = line.substr(0, kFiducialReadLine);
        if (!units) {
            if (line.rfind("Units:", 0) == 0)
                units = true;
            else if (IsFiducialReportTitle(line))
                m_title = std::string(line);
            continue;
        }
        FiducialReportCells cells = SplitFiducialReportLine(line);
        if (!cells[0].empty())
            m_rows.push_back(std::move(cells));
    }
}

// The previous temp file is removed first. The member is set only once the new file exists, and on
// failure both it and the path are empty.
bool CFiducialReportModel::NewTempFile(std::string& path) const
{
    if (!m_tempPath.empty())
        std::remove(m_tempPath.c_str());
    m_tempPath.clear();
    path = SessionTempPath(kFiducialTempName);
    if (path.empty())
        return false;
    // Whatever stands under the name from an earlier run is ours to replace, never to follow.
    std::remove(path.c_str());
    // This only claims the name and the descriptor is closed at once; the callers write the
    // content later by path.
    const int fd = CreateExclusive(path);
    if (fd < 0) {
        path.clear();
        return false;
    }
    ::close(fd);
    m_tempPath = path;
    return true;
}

// With nothing to list this still succeeds: the file is written empty and the rows and title are
// cleared.
bool CFiducialReportModel::Refresh()
{
    std::string path;
    if (!NewTempFile(path)) {
        ShowMessage(48, "Warning", "Can't create temp file...");
        return false;
    }
    const std::string text = ReportText(Clock().LocalTime());
    std::string error;
    if (!WriteFileAtomically(path, text, &error)) {
        AddLogLine("Can't open temp file \"" + path + "\": " + error, LOG_WARNING);
        ShowMessage(48, "Warning", "Can't open temp file...");
        return false;
    }
    // Parsed from the string in memory, not from the file. Both failures above return earlier, so
    // the old rows and title survive them.
    ReadReport(text);
    return true;
}

std::string CFiducialReportModel::Caption() const
{
    return (m_title.empty() ? std::string("Fiducial Report - ") : m_title) + ": " + GetDesignEnv().DesignName;
}

void CFiducialReportModel::SortBy(int column)
{
    if (column < 0 || column >= kFiducialReportColumnCount)
        return;
    // The same column again reverses the order; another column keeps the current direction.
    if (column == sortColumn)
        descending = !descending;
    sortColumn = column;
    // The comparison is strict in both directions, as the sort requires, so equal rows keep their
    // former order: sorting by side and then by type leaves the sides ordered within each type.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this, column](const FiducialReportCells& a, const FiducialReportCells& b) {
                         const int c = CompareFiducialReportCells(column, a[column], b[column]);
                         return descending ? c > 0 : c < 0;
                     });
}

std::string CFiducialReportModel::PrintText(const std::tm& now) const
{
    std::string out = Header(now);
    FiducialReportCells headings, rules;
    for (int c = 0; c < kFiducialReportColumnCount; ++c) {
        headings[c] = kFiducialReportColumns[c].heading;
        rules[c] = std::string(static_cast<std::size_t>(kFiducialReportColumns[c].width), '=');
    }
    // Headings and rules go through the same formatter as the rows, which keeps them aligned.
    out += FiducialReportLine(headings) + "\n";
    out += FiducialReportLine(rules) + "\n";
    for (const FiducialReportCells& row : m_rows)
        out += FiducialReportLine(row) + "\n";
    return out;
}

std::string CFiducialReportModel::WritePrintFile() const
{
    // The file from Refresh is reused and its content replaced; a new one is made only when there
    // is none.
    std::string path = m_tempPath;
    if (path.empty() && !NewTempFile(path)) {
        AddLogLine("Can't create temp report file.", LOG_WARNING);
        ShowMessage(48, "Warning", "Can't create temp report file.");
        return {};
    }
    std::string error;
    if (!WriteFileAtomically(path, PrintText(Clock().LocalTime()), &error)) {
        AddLogLine("Can't open temp report file. " + error, LOG_WARNING);
        ShowMessage(48, "Warning", "Can't open temp report file.");
        return {};
    }
    return path;
}

bool CFiducialReportModel::SaveReport(const std::string& path) const
{
    std::string error;
    // Only the saved file gets carriage returns; the print file keeps bare line feeds.
    if (!WriteFileAtomically(path, FiducialWithCrLf(PrintText(Clock().LocalTime())), &error)) {
        AddLogLine("Can't open report file \"" + path + "\": " + error, LOG_WARNING);
        ShowMessage(48, "Warning", "Can't open report file.");
        return false;
    }
    return true;
}
