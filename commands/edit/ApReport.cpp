/*
 * Produces the aperture use report, reads it into table rows and flags the apertures that may
 * print badly. Generate sets the layer choice in the design environment, has the registered writer
 * make the report and then calls LoadReport, which parses the temporary file into rows of texts.
 * Sorting, problem checks and colours work from those texts, looking into the aperture list where
 * the text is not enough. ReportText turns the rows back into the report layout in their present
 * order, and Save stores that text under a name the user picks.
 */
#include "commands/edit/ApReport.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/AtomicFile.h"

namespace {

// Wiring: set by the composition root.
constinit std::atomic<IApUseReportWriter*> apUseReportWriter{nullptr};

// Marks the "Totals:" row. Other rows carry their position in the data field, which cannot come
// near this value.
constexpr int kApReportTotalsData = INT_MAX;

template <class... A>
std::string ApReportPrintf(const char* format, A... args)
{
    // Longer results are cut at 1199 characters, and snprintf still ends them with a zero.
    char buf[1200];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

std::vector<std::string> ApReportWords(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A run of blanks or tabs separates once, so empty words do not occur and trailing blanks
        // add nothing.
        const std::size_t from = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > from)
            words.emplace_back(line.substr(from, i - from));
    }
    return words;
}

// Unreadable text counts as 0, and a number too large for an int is held at the nearest int limit.
int ApReportInt(std::string_view text)
{
    long long v = 0;
    if (!ParseInteger(text, v))
        return 0;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

double ApReportReal(std::string_view text)
{
    double v = 0;
    return ParseNumber(text, v) ? v : 0;
}

int ApReportCompareNoCase(const std::string& a, const std::string& b)
{
    // When the common part is equal the shorter text comes first, so "Round" precedes "Round2".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The number of a "D%d" text; 0 for anything else.
int ApReportDCodeOf(const std::string& text)
{
    long long d = 0;
    // Digits are expected straight after the 'D', up to the last user D-code. Since 0 also stands
    // for "none", callers look up an aperture only for results above 0.
    if (text.size() < 2 || text[0] != 'D' || !ParseInteger(std::string_view(text).substr(1), d) || d < 0 ||
        d > kLastUserDCode)
        return 0;
    return static_cast<int>(d);
}

template <class T>
int ApReportThreeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

IApUseReportWriter::~IApUseReportWriter() = default;

// The release here pairs with the acquire in the getter, so a thread that sees the pointer also
// sees the writer as set up before the call. Only the pointer is kept, so the writer has to
// outlive its use.
void SetApUseReportWriter(IApUseReportWriter* writer) { apUseReportWriter.store(writer, std::memory_order_release); }

IApUseReportWriter* ApUseReportWriter() { return apUseReportWriter.load(std::memory_order_acquire); }

bool tagAPREPORTROW::Totals() const { return data == kApReportTotalsData; }

// Starts with the layer set to -1, the combined report. The aperture list is fetched once and may
// be null, which the methods below test before using it.
CApReportModel::CApReportModel(CLayerTable& design) : m_design(design), m_list(design.GetApertureList())
{
    GetDesignEnv().ApReport.Layer = -1;
}

const std::array<const char*, CApReportModel::kColumns>& CApReportModel::Headings()
{
    static const std::array<const char*, kColumns> headings{"Dcode", "Shape", "X-Size", "Y-Size", "Flash", "Draw"};
    return headings;
}

std::string CApReportModel::Caption(bool shortened) const
{
    const std::string& path = GetDesignEnv().DesignName;
    return "Aperture Report - " + (shortened ? ShortenPath(path) : path);
}

int CApReportModel::LayerOfText() const
{
    long long n = 0;
    // The text counts layers from 1 and the result from 0. Text that is no number from 1 up, such
    // as "All", gives -1 for the combined report.
    if (!ParseInteger(layerText, n) || n < 1)
        return -1;
    // A number past the table names no layer: nothing is counted.
    const int count = m_design.GetCount();
    // With 8 layers, "3" gives 2, while "12" gives 8, one past the last index.
    return n > count ? count : static_cast<int>(n - 1);
}

void CApReportModel::PickLayer(int layerNumber)
{
    layerText = layerNumber >= 1 ? std::to_string(layerNumber) : "All";
    Generate();
}

void CApReportModel::Generate()
{
    // Stored before the writer is called, and read again by ReportText for its heading.
    GetDesignEnv().ApReport.Layer = LayerOfText();
    std::string path;
    IApUseReportWriter* writer = ApUseReportWriter();
    if (!writer || writer->WriteUseReport(m_design, path) != 1) {
        // Nothing to read: the list empties, without a "Totals:" row.
        m_rows.clear();
        return;
    }
    LoadReport();
}

bool CApReportModel::LoadReport()
{
    tagDESIGNENV& env = GetDesignEnv();
    const auto closeFile = [](FILE* f) { std::fclose(f); };
    // The deleter is not run for a null pointer, so a failed open needs no separate handling.
    std::unique_ptr<FILE, decltype(closeFile)> file(std::fopen(env.ApReport.TempPath.c_str(), "rb"), closeFile);
    if (env.ApReport.TempPath.empty() || !file) {
        AddLogLine("Can't open temp report file.", 1);
        ReportError("Can't open temp report file.", -3);
        return false;
    }
    // The old rows are dropped only once the file is open; a failed open leaves them as they were.
    m_rows.clear();
    // The current units apply until a "Units:" line in the file names others.
    int unitCode = env.Units;
    bool inRows = false;
    bool anyQuestion = false;
    long long flashes = 0, draws = 0;
    char buf[kMaxLine + 1];
    while (std::fgets(buf, sizeof buf, file.get())) {
        std::string line(buf);
        const bool ended = !line.empty() && line.back() == '\n';
        // A full buffer without a line end means that the line goes on. A shorter piece without
        // one is just the last line of the file and is parsed as usual.
        if (!ended && line.size() >= kMaxLine) {
            // The rest of the long line is no row of its own.
            int c = 0;
            while ((c = std::fgetc(file.get())) != EOF && c != '\n') {
            }
            if (inRows)
                AddLogLine("Report line too long: \"" + line + "\"", 1);
            continue;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // Before the heading that begins with "Dcode" only the units are of interest; that heading
        // itself makes no row.
        if (!inRows) {
            if (line.rfind("Units:", 0) == 0) {
                const std::vector<std::string> words = ApReportWords(std::string_view(line).substr(6));
                unitCode = ParseUnitName(words.empty() ? std::string() : words[0]);
            } else if (line.rfind("Dcode", 0) == 0) {
                inRows = true;
            }
            continue;
        }
        const std::vector<std::string> words = ApReportWords(line);
        if (words.empty() || words[0].size() < 2 || words[0][0] != 'D')
            continue;
        long long dcode = 0;
        // Numbers past the last user D-code still get a row, but no aperture is looked up for them
        // below.
        if (!ParseInteger(std::string_view(words[0]).substr(1), dcode) || dcode < 0 || dcode > 99999)
            continue;
        // A missing word reads as empty, which the number helpers turn into 0, so a short line
        // still gives a full row.
        auto word = [&](std::size_t i) { return i < words.size() ? std::string_view(words[i]) : std::string_view(); };
        std::string shape(word(1));
        const double width = ApReportReal(word(2));
        // The "x" between the sizes is optional. In "D10 Round 10 x 20 3 5" the height is word 4
        // and the counts are words 5 and 6; without the "x" they are words 3, 4 and 5.
        const double height = ApReportReal(word(3) == "x" ? word(4) : word(3));
        const std::size_t countsAt = word(3) == "x" ? 5 : 4;
        const int nFlash = ApReportInt(word(countsAt));
        const int nDraw = ApReportInt(word(countsAt + 1));
        const bool metric = IsMetricUnits(unitCode);
        tagAPREPORTROW row;
        const int d = static_cast<int>(dcode);
        CAperture* ap = m_list && d <= kLastUserDCode ? m_list->GetAperture(d) : nullptr;
        const bool question = !shape.empty() && shape[0] == '?';
        if (question) {
            // No shape name begins with one; the row's own mark is written before the name.
            shape.erase(0, shape.find_first_not_of('?') == std::string::npos ? shape.size()
                                                                               : shape.find_first_not_of('?'));
            anyQuestion = true;
        }
        const bool drawWarning = nDraw >= 1 && ap && !ap->CanDraw();
        // The draw warning outranks the question mark when a row earns both.
        row.icon = drawWarning ? kApReportDrawWarningIcon : (question ? kApReportQuestionIcon : kApReportNormalIcon);
        // An unknown shape is -1, so adding 1 makes it icon 0.
        row.shapeIcon = m_list ? m_list->ShapeTypeFromName(shape.c_str(), d) + 1 : 0;
        // The sizes go from the file's units to database units and out again through FormatCoord,
        // so the table need not show the figures the file holds.
        row.texts = {"D" + std::to_string(d),
                     shape,
                     FormatCoord(ToDbUnits(width, metric, unitCode)),
                     FormatCoord(ToDbUnits(height, metric, unitCode)),
                     std::to_string(nFlash),
                     std::to_string(nDraw)};
        row.data = static_cast<int>(m_rows.size());
        // Summed as long long, since many int counts together can pass the int range.
        flashes += nFlash;
        draws += nDraw;
        m_rows.push_back(std::move(row));
    }
    if (inRows && !m_rows.empty()) {
        tagAPREPORTROW totals;
        totals.texts = {"Totals:", "", "", "", std::to_string(flashes), std::to_string(draws)};
        totals.data = kApReportTotalsData;
        m_rows.push_back(std::move(totals));
    }
    if (anyQuestion) {
        // Holds for this one sort only; a later click on a heading orders by the column alone.
        m_questionFirst = true;
        SortBy(0);
        m_questionFirst = false;
    }
    return true;
}

void CApReportModel::SortBy(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    // The same column again flips the direction, while another column takes over the direction in
    // force.
    if (column == m_sortColumn)
        m_descending = !m_descending;
    m_sortColumn = column;
    Sort();
}

void CApReportModel::Sort()
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this](const tagAPREPORTROW& a, const tagAPREPORTROW& b) { return CompareRows(a, b) < 0; });
    // Positions are renumbered after the sort. The totals row keeps its mark, because Totals()
    // knows it by nothing else.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].Totals())
            m_rows[i].data = static_cast<int>(i);
}

int CApReportModel::CompareRows(const tagAPREPORTROW& a, const tagAPREPORTROW& b) const
{
    // Decided before the direction is applied, so the totals row stays last in descending order
    // too.
    if (a.Totals() || b.Totals())
        return a.Totals() == b.Totals() ? 0 : (a.Totals() ? 1 : -1);
    // Question rows before every other row, so that the order stays a strict one.
    if (m_questionFirst) {
        const bool qa = a.icon == kApReportQuestionIcon, qb = b.icon == kApReportQuestionIcon;
        if (qa != qb)
            return qa ? -1 : 1;
    }
    const int column = std::clamp(m_sortColumn, 0, kColumns - 1);
    const std::string& x = a.texts[static_cast<std::size_t>(column)];
    const std::string& y = b.texts[static_cast<std::size_t>(column)];
    int r = 0;
    switch (column) {
        case 0:
            // The leading 'D' is skipped and the rest compared as a number, so D9 comes before
            // D10. The min matters for an empty text, where a substr from 1 would throw.
            r = ApReportThreeWay(ApReportInt(std::string_view(x).substr(std::min<std::size_t>(1, x.size()))),
                         ApReportInt(std::string_view(y).substr(std::min<std::size_t>(1, y.size()))));
            break;
        case 2:
        case 3:
            // Compared as numbers: as text, "10" would come before "9.5".
            r = ApReportThreeWay(ApReportReal(x), ApReportReal(y));
            break;
        case 4:
        case 5:
            r = ApReportThreeWay(ApReportInt(x), ApReportInt(y));
            break;
        default:
            r = ApReportCompareNoCase(x, y);
            break;
    }
    return m_descending ? -r : r;
}

int CApReportModel::EditDCode(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return 0;
    // Six characters hold the longest D-code text LoadReport makes, "D99999".
    const std::string text = m_rows[static_cast<std::size_t>(row)].texts[0].substr(0, 6);
    if (text.size() < 2 || text[0] != 'D')
        return 0;
    long long d = 0;
    // Only D10 to D9999 can be edited; the 0 returned for other rows, the totals row included,
    // means that there is nothing to open.
    if (!ParseInteger(std::string_view(text).substr(1), d) || d < 10 || d > 9999)
        return 0;
    return static_cast<int>(d);
}

int CApReportModel::DrawProblem(const tagAPREPORTROW& row) const
{
    // Without draws there is no problem to report, whatever the aperture is.
    if (row.Totals() || ApReportInt(row.texts[5]) <= 0 || !m_list)
        return 0;
    const int d = ApReportDCodeOf(row.texts[0]);
    const CAperture* ap = d > 0 ? m_list->GetAperture(d) : nullptr;
    // A D-code with no aperture in the list is not counted as a draw problem.
    return ap && !ap->CanDraw() ? 1 : 0;
}

// Returns the first problem found: 2 or 3 for a zero width or height, 4 for a donut, 5 for a
// thermal, and 0 for none. Tip turns these codes into texts, so the two have to stay in step.
int CApReportModel::SizeProblem(const tagAPREPORTROW& row) const
{
    if (row.Totals())
        return 0;
    const double x = ApReportReal(row.texts[2]);
    const double y = ApReportReal(row.texts[3]);
    if (x == 0)
        return 2;
    if (y == 0)
        return 3;
    const int shape = m_list ? m_list->ShapeTypeFromName(row.texts[1].c_str(), ApReportDCodeOf(row.texts[0])) : -1;
    // A donut needs its first size larger than its second: 50 and 30 pass, 50 and 50 do not.
    if (shape == ApShapeDonut && x <= y)
        return 4;
    if (shape == ApShapeThermal && m_list) {
        const int d = ApReportDCodeOf(row.texts[0]);
        // The ring width is not among the row's texts, so the thermal is measured on the aperture
        // itself.
        if (const auto* t = dynamic_cast<const CApThermal*>(d > 0 ? m_list->GetAperture(d) : nullptr)) {
            const long long smaller = std::min(t->GetWidth(), t->GetHeight());
            // A thermal of 60 by 50 with a ring of 20 leaves 50 - 40 = 10 and passes; a ring of 25
            // leaves 0 and gets 5. The 2LL keeps the doubling out of int range trouble.
            if (smaller - 2LL * t->GetRingWidth() < 1 || t->GetRingWidth() < 1)
                return 5;
        }
    }
    return 0;
}

std::string CApReportModel::Tip(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    const tagAPREPORTROW& r = m_rows[static_cast<std::size_t>(row)];
    // The draw problem comes first, so a row that also has a size problem shows only this text
    // until the draws are gone.
    if (DrawProblem(r))
        return "D-Code not valid for draws. Should use only Round/Sq/Rect.";
    switch (SizeProblem(r)) {
        case 2:
        case 3:
            return "Size should not be zero.";
        case 4:
            return "Donut has zero size and will not be visible.";
        case 5:
            return "Thermal lacks a proper air gap.";
        default:
            // A row without problems shows its first text: the D-code, or "Totals:" on the last
            // row.
            return r.texts[0];
    }
}

bool CApReportModel::CellRed(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    const tagAPREPORTROW& r = m_rows[static_cast<std::size_t>(row)];
    if (r.Totals())
        return false;
    switch (column) {
        case 1:
            // Without an aperture list no shape can be confirmed, so the shape cells of ordinary
            // rows turn red.
            return !m_list || m_list->ShapeTypeFromName(r.texts[1].c_str(), ApReportDCodeOf(r.texts[0])) == -1;
        case 2:
        case 3:
            // Both size cells turn red together, even when only one of the sizes is zero.
            return SizeProblem(r) != 0;
        case 5:
            return DrawProblem(r) != 0;
        default:
            return false;
    }
}

std::string CApReportModel::ReportText() const
{
    const tagDESIGNENV& env = GetDesignEnv();
    std::string out;
    const int layer = env.ApReport.Layer;
    if (layer < 0) {
        out += "Combined Aperture Use Report\n" + env.DesignName + "\n";
    } else {
        const CLayer* l = m_design.GetLayer(layer);
        // Layers are numbered from 1 in the text, and a missing layer or name leaves the name
        // empty.
        out += ApReportPrintf("Aperture Use Report\nLayer %d: %s\n", layer + 1, l && l->GetName() ? l->GetName() : "");
    }
    out += "Date:  " + GetTimeText() + "\n";
    out += std::string("Units: ") + GetUnitsName() + "\n\n";
    // An empty table gives the heading lines alone, without column titles.
    if (m_rows.empty())
        return out;
    out += "Dcode  Shape               Width x   Height  Flash    Draw\n";
    for (const tagAPREPORTROW& r : m_rows) {
        if (r.Totals()) {
            out += ApReportPrintf("\n                                    TOTALS: %6s  %6s\n", r.texts[4].c_str(),
                                  r.texts[5].c_str());
            continue;
        }
        // An undefined shape or a zero size puts "?" before the name, as in "D10   ?Round".
        // LoadReport takes that mark off again and gives such a row the question icon.
        const bool known = r.texts[1] != "Undefined" && ApReportReal(r.texts[2]) != 0 && ApReportReal(r.texts[3]) != 0;
        out += ApReportPrintf("%-5s %s%-16s %8s x %8s %6s  %6s\n", r.texts[0].c_str(), known ? " " : "?",
                              r.texts[1].c_str(), r.texts[2].c_str(), r.texts[3].c_str(), r.texts[4].c_str(),
                              r.texts[5].c_str());
    }
    return out;
}

bool CApReportModel::WriteReportFile()
{
    tagDESIGNENV& env = GetDesignEnv();
    // The temporary path is made once and kept in the design environment, so later reports reuse
    // the same file.
    if (env.ApReport.TempPath.empty()) {
        const std::optional<std::string> temp = GetTempFilePath("_bxrep_.tmp");
        if (!temp) {
            AddLogLine("Can't create temp report file.", 1);
            ReportError("Can't create temp report file.", -3);
            return false;
        }
        env.ApReport.TempPath = *temp;
    }
    if (!WriteFileAtomically(env.ApReport.TempPath, ReportText())) {
        AddLogLine("Can't open temp report file.", 1);
        ReportError("Can't open temp report file.", -3);
        return false;
    }
    return true;
}

const std::string& CApReportModel::ReportPath() const { return GetDesignEnv().ApReport.TempPath; }

bool CApReportModel::Save()
{
    // Written afresh first, so the saved file matches the rows in their present order and not an
    // earlier report.
    if (!WriteReportFile())
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    const std::string& last = env.ApReport.SavedPath;
    // The last saved path seeds the dialog: "/a/b.rep" gives the folder "/a" and the name "b.rep".
    // Without a slash the whole text is the name.
    const std::size_t slash = last.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : last.substr(0, slash);
    const std::string name = slash == std::string::npos ? last : last.substr(slash + 1);
    const std::string& extensions = env.Extensions.Lists[kExtReport];
    const std::optional<std::string> chosen =
        RunFileDialog("Save Aperture Report", folder, FileFilters().Report, name, extensions);
    // A cancelled dialog returns false without a message.
    if (!chosen)
        return false;
    // Remembered before the copy is made, so the next dialog proposes this path even if the
    // writing fails.
    env.ApReport.SavedPath = *chosen;
    std::ifstream in(env.ApReport.TempPath, std::ios::binary);
    if (!in) {
        AddLogLine("Can't open temp report file.", 1);
        ReportError("Can't open temp report file.", -3);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    ShowPrompt(("saving " + *chosen + "\n").c_str());
    const bool written = WriteFileAtomically(*chosen, text.str());
    // Cleared before the result is examined, so the "saving" prompt does not stay behind after a
    // failure.
    ClearPrompt();
    if (!written) {
        AddLogLine("Can't open temp report file.", 1);
        ReportError("Can't open temp report file.", -3);
        return false;
    }
    return true;
}

std::optional<std::array<int, 4>> CApReportModel::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", "ApReportDialogPos"));
}

std::vector<int> CApReportModel::StoredColumnWidths()
{
    // Missing or unreadable widths come back as an empty list, which a caller has to take as
    // "nothing stored".
    return ParseColumnWidths(ProfileGetString("Settings", "ApReport Columns"), kColumns).value_or(std::vector<int>{});
}

void CApReportModel::StorePlacement(const std::array<int, 4>& rect, const std::vector<int>& widths)
{
    ProfilePutString("Settings", "ApReportDialogPos", FormatDialogRect(rect));
    std::string text;
    // Widths of 80 and 120 are stored as "80 120 ", under the same key StoredColumnWidths reads.
    for (int w : widths)
        text += std::to_string(w) + " ";
    ProfilePutString("Settings", "ApReport Columns", text);
}
