/*
 * Builds the plain-text report of analysis errors and saves it to a file. Control runs from
 * WriteAnalysisReport, which settles the path, joins the heading, the entries and the end line
 * into one string, writes it and may open it in a viewer. The entries are sorted by run, pass,
 * group and, for two groups, layer; one pass over them then prints a heading wherever one of these
 * differs from the entry before. The helpers at the top lay out fixed-width columns, so their
 * padding and the column constants have to agree with the table headings in ReportEntriesText.
 */
#include "analysis/ErrorReport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorTypes.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

namespace {

constexpr int kReportWidth = 80;
constexpr int kRuleNameWidth = 19;
// Both columns count characters from 0 at the left edge of a DRC line, with the label written over
// the blanks before them.
constexpr std::size_t kItemColumn = 37;
constexpr std::size_t kValueColumn = 21;

const std::string& RuleLine()
{
    // Built on the first call and then shared by reference; with its newline it holds 81
    // characters.
    static const std::string line = std::string(kReportWidth, '-') + "\n";
    return line;
}

std::string PadLeft(const std::string& text, std::size_t width)
{
    // Text that is already too wide is returned whole, so a long value pushes the columns after it
    // to the right but is never cut.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string PadRight(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string Real5(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.5lf", v);
    return text;
}

bool ReportMetric() { return GetDesignEnv().ViewMetric != 0; }

std::string ReportPoint(const TPt<int>& p)
{
    // x is right-aligned and y left-aligned so that the commas line up: coordinates that format as
    // "12.5" and "3" give six blanks, "12.5,3" and nine blanks. The result is 21 characters wide
    // unless a coordinate is longer than 10.
    return PadLeft(FormatCoord(p.x), 10) + "," + PadRight(FormatCoord(p.y), 10);
}

// The run's name, or its start time in the 24-character local-time form; empty without a run.
std::string ReportRunLabel(const CAnalysisErrorRun* run)
{
    if (!run)
        return {};
    std::string label = run->GetName();
    // If the time can't be converted the label stays empty, the same as for an entry without a
    // run.
    if (label.empty()) {
        std::tm local{};
        const std::time_t t = run->startTime;
        if (localtime_r(&t, &local))
            label = FormatTime(local, "%a %b %e %H:%M:%S %Y");
    }
    return label;
}

std::string ReportPassName(const CAnalysisPass* pass) { return pass ? pass->GetName() : std::string(); }

int EntryLayer(const CAnalysisErrorEntry& e) { return e.error ? e.error->GetLayerIndex(0) : -1; }

// An entry without an error sorts as group 7; ReportEntriesText later skips it.
int EntryGroup(const CAnalysisErrorEntry& e) { return e.error ? ReportGroupOfType(e.error->GetType()) : 7; }

// Orders entries by run label, pass name and report group, returning negative, zero or positive.
// Runs and passes are compared by their text, not by pointer. Layers count just for groups 1 and
// 2: two entries of group 4 on layers 3 and 1 compare as equal, and std::sort then leaves their
// order open.
int CompareEntries(const CAnalysisErrorEntry& a, const CAnalysisErrorEntry& b)
{
    if (const int c = ReportRunLabel(a.run).compare(ReportRunLabel(b.run)); c != 0)
        return c;
    if (const int c = ReportPassName(a.pass).compare(ReportPassName(b.pass)); c != 0)
        return c;
    const int ga = EntryGroup(a), gb = EntryGroup(b);
    if (ga != gb)
        return ga < gb ? -1 : 1;
    if (ga == 1 || ga == 2) {
        const int la = EntryLayer(a), lb = EntryLayer(b);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    return 0;
}

// The coordinates of an item in the DRC table.
std::string ItemCoordinates(const CDbItem* item)
{
    if (!item)
        return {};
    switch (item->GetType()) {
    case ITEM_FLASH:
    case ITEM_DRILL:
    case ITEM_TEXT:
    case ITEM_POLY:
        return ReportPoint(item->GetLocation());
    case ITEM_DRAW:
    case ITEM_ARC: {
        const TLine<int> line = item->GetSegment();
        // Two points of normal width take 21 + 3 + 21 = 45 characters.
        return ReportPoint(line.p1) + " - " + ReportPoint(line.p2);
    }
    default:
        return {};
    }
}

std::string CentreText(CAnalysisError& e, const std::string& label)
{
    const TRct<int> r = e.GetExtents();
    // The sum is made in 64 bits because two large int coordinates could overflow before the
    // halving. The division truncates toward zero, so -3 and 0 give -1.
    const int cx = static_cast<int>((static_cast<long long>(r.x1) + r.x2) / 2);
    const int cy = static_cast<int>((static_cast<long long>(r.y1) + r.y2) / 2);
    return label + "  " + Real5(DbToUserUnits(cx, ReportMetric())) + ",  " + Real5(DbToUserUnits(cy, ReportMetric())) +
        "\n";
}

void WriteDrcLines(std::string& out, CAnalysisError& e, const std::string& label)
{
    const int count = e.GetItemCount();
    // Without items there are no coordinates to list, so the centre of the error's extents stands
    // in for them.
    if (count <= 0) {
        out += CentreText(e, label);
        return;
    }
    for (int j = 0; j < count; ++j) {
        std::string line = std::string(kItemColumn, ' ') + ItemCoordinates(e.GetItem(j));
        if (j == 0) {
            // The label replaces blanks instead of being inserted, which keeps the coordinates at
            // their column. A label longer than the line has its remainder appended below.
            line.replace(0, std::min(label.size(), line.size()), label.substr(0, std::min(label.size(), line.size())));
            if (label.size() > line.size())
                line += label.substr(line.size());
            int required = 0, actual = 0;
            // The required/actual pair appears just for spacing errors that can supply both
            // numbers; otherwise the column stays blank.
            if (auto* spacing = dynamic_cast<CDrcSpacingError*>(&e);
                spacing && spacing->GetRequired(required) && spacing->GetActual(actual)) {
                const std::string value = PadLeft(Real5(DbToUserUnits(required, ReportMetric())), 8) + "/" +
                    PadRight(Real5(DbToUserUnits(actual, ReportMetric())), 8);
                // An item without coordinates leaves a line of 37 characters, while a 17-character
                // value needs 21 + 17 = 38. The line is widened first so that the value overwrites
                // blanks and fits whole.
                if (line.size() < kValueColumn + value.size())
                    line.resize(kValueColumn + value.size(), ' ');
                line.replace(kValueColumn, value.size(), value);
            }
        }
        out += line + "\n";
    }
}

void WritePartsLines(std::string& out, CAnalysisError& e, const std::string& label)
{
    const int count = e.GetItemCount();
    if (count <= 0) {
        out += CentreText(e, label);
        return;
    }
    for (int j = 0; j < count; ++j) {
        const CDbItem* item = e.GetItem(j);
        const std::string where = item ? ReportPoint(item->GetLocation()) : std::string();
        // Later items are indented by the label's length, so their points line up under the first.
        out += (j == 0 ? label : std::string(label.size(), ' ')) + " " + where + "\n";
    }
}

std::string GroupHeading(int group)
{
    if (group == 0)
        return "Information";
    return std::string(AnalysisGroupName(group)) + " Errors";
}

}  // namespace

std::string ReportHeadingText()
{
    std::string out = RuleLine();
    const std::string title = "Pradelix(tm) Error Report";
    // Integer halving puts the 25-character title after (80 - 25) / 2 = 27 blanks.
    out += std::string((kReportWidth - title.size()) / 2, ' ') + title + "\n";
    const std::string design = GetDesignEnv().DesignName + " - " + GetTimeText();
    // A long design line is cut into pieces of 80 characters: 170 characters give lines of 80, 80
    // and 10.
    for (std::size_t pos = 0; pos < design.size(); pos += kReportWidth)
        out += design.substr(pos, kReportWidth) + "\n";
    out += RuleLine();
    out += std::string("Units:  ") + GetUnitsName() + "\n";
    return out;
}

std::string ReportEndText() { return ">>>> End of Report <<<<\n"; }

// Sorts the caller's vector in place, so a caller that needs its own order must pass a copy.
std::string ReportEntriesText(std::vector<CAnalysisErrorEntry>& entries)
{
    // The loop below compares an entry just with the one before it, so unsorted entries would
    // repeat headings.
    std::sort(entries.begin(), entries.end(),
              [](const CAnalysisErrorEntry& a, const CAnalysisErrorEntry& b) { return CompareEntries(a, b) < 0; });
    std::size_t width = 0;
    for (const CAnalysisErrorEntry& e : entries)
        if (e.error)
            width = std::max(width, ErrorTypeName(e.error->GetType()).size());
    // One more for the colon: if the longest type name has 12 characters, labels are right-aligned
    // to 13.
    width += 1;

    std::string out;
    const CAnalysisErrorRun* prevRun = nullptr;
    const CAnalysisPass* prevPass = nullptr;
    int prevGroup = -1, prevLayer = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CAnalysisErrorEntry& entry = entries[i];
        if (!entry.error)
            continue;
        CAnalysisError& e = *entry.error;
        const bool first = i == 0;
        if (first || entry.run != prevRun) {
            out += RuleLine();
            if (entry.run)
                out += "Run:  " + ReportRunLabel(entry.run) + "\n";
        }
        if ((first || entry.pass != prevPass) && entry.pass) {
            out += RuleLine() + "Pass:  " + entry.pass->GetName() + "\n" + RuleLine() + "Rules:\n";
            for (const CAnalysisCheck* c : entry.pass->Checks()) {
                if (!c->selected || !c->IsActive())
                    continue;
                // Rules that are switched off, have no value or read "n/a" are left out of the
                // list.
                const std::string value = c->GetValueText(false);
                if (value.empty() || value == "n/a")
                    continue;
                out += PadLeft(std::string(c->GetName()) + ":", kRuleNameWidth) + "  " + value + "\n";
            }
        }
        const int group = ReportGroupOfType(e.GetType());
        int layer = prevLayer;
        if (first || group != prevGroup) {
            if (entry.run)
                out += RuleLine() + GroupHeading(group) + "\n";
            // Forgetting the layer at a new group makes the layer heading print again even if the
            // layer index is unchanged.
            layer = -1;
        }
        const int layerIndex = e.GetLayerIndex(0);
        // Group 2 is sorted by layer too but gets no layer heading. A negative index means there
        // is no layer to name; an index beyond the table still prints its number, with an empty
        // name.
        if (group == 1 && layerIndex != layer && layerIndex >= 0) {
            const CLayerTable* table = GetLayerTable();
            const CLayer* l = table && layerIndex < table->GetCount() ? table->GetLayer(layerIndex) : nullptr;
            out += RuleLine() + "Layer " + std::to_string(layerIndex + 1) + ":  " + (l ? l->GetName() : "") + "\n";
            out +=
                RuleLine() + "               Type      Min/Act              X,Y                     X,Y\n" + RuleLine();
        }
        const std::string label = PadLeft(ErrorTypeName(e.GetType()) + ":", width);
        // An invalid error is reported by its id alone, and its description and items are not
        // asked for.
        if (!e.IsValid()) {
            out += label + " : Error " + std::to_string(e.GetId()) + " is invalid.\n";
        } else {
            switch (group) {
            case 0:
                // prevGroup still describes the entry before, so these column titles come once at
                // the start of a stretch of group 0.
                if (first || prevGroup != 0)
                    out += RuleLine() + "               Type  Layer             Value\n" + RuleLine();
                out += label + "\n" + e.GetDescription(1) + "\n";
                break;
            case 2:
            case 4:
            case 5:
                out += label + "  " + e.GetDescription(1) + "\n";
                break;
            case 1:
            case 7:
                WriteDrcLines(out, e, label);
                break;
            case 6:
                WritePartsLines(out, e, label);
                break;
            default:
                out += label + "\n" + e.GetDescription(1) + "\n";
                break;
            }
        }
        // Updated last because the steps above, down to the group 0 titles, still compare with the
        // previous entry. Skipped entries don't reach this point and leave the state as it was.
        prevRun = entry.run;
        prevPass = entry.pass;
        prevGroup = group;
        prevLayer = layerIndex;
    }
    return out;
}

bool ChooseReportFileName(CAnalysisResults& results, std::string* chosen)
{
    const std::filesystem::path remembered(results.reportFileName);
    std::string folder = remembered.parent_path().string();
    const std::string name = remembered.filename().string();
    if (folder.empty()) {
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing; the folder is
        // then left empty.
        folder = std::filesystem::current_path(ec).string();
    }
    // A remembered name with wildcards becomes the first filter itself: "*.rpt" gives "Text
    // Files(*.rpt)" with the pattern "*.rpt".
    std::string filter = name.find_first_of("*?") != std::string::npos
        ? "Text Files(" + name + ")\n" + name + "\nAll Files(*.*)\n*.*\n\n"
        : std::string("Text Files(*.txt)\n*.txt\nAll Files(*.*)\n*.*\n\n");
    const std::optional<std::string> path =
        RunFileDialog("Save Report File As", folder, filter, name, "txt", kFileDialogSave);
    if (!path)
        return false;
    // Reached after the dialog is accepted, so cancelling keeps the remembered name.
    results.reportFileName = *path;
    if (chosen)
        *chosen = *path;
    return true;
}

bool WriteAnalysisReport(CAnalysisResults& results, const std::vector<CAnalysisErrorEntry>& entries,
                         const char* fileName)
{
    std::string path = fileName ? fileName : "";
    // A null name asks the user, and the choice is remembered in results. A given name is used as
    // it is and leaves results untouched; an empty one ends in false without a message.
    if (!fileName && !ChooseReportFileName(results, &path))
        return false;
    if (path.empty())
        return false;
    // ReportEntriesText reorders its argument, and the caller's entries are const.
    std::vector<CAnalysisErrorEntry> sorted(entries);
    std::string text = ReportHeadingText();
    text += ReportEntriesText(sorted);
    text += ReportEndText();
    if (!WriteFileAtomically(path, text)) {
        ShowMessage(48, "Warning", "Could not create report '" + path + "'");
        return false;
    }
    // While a macro runs the viewer is not opened, but the report is written and the result is
    // still true.
    if (!GetDesignEnv().MacroRunning)
        ViewTextFile("Analysis Report", path, true);
    return true;
}
