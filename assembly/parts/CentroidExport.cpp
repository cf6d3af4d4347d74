/*
 * Turns the rows of the part report into centroid text and writes it to disk, with the export's
 * options kept in the application settings. CentroidFileText does the formatting without touching
 * the disk and reports a refusal through its error field; ExportCentroidFile feeds it the report,
 * the design name and the clock, and writes only when that field is empty. Both formats take their
 * fields from the same two helpers, one for titles and one for row values, so columns and headers
 * stay in step.
 */
#include "assembly/parts/CentroidExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "geom/PointOps.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSection = "Export Centroid";

std::string OneDecimal(double degrees)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", degrees);
    return buffer;
}

// Flips the sign on the text itself, so the digits stay as the report wrote them: "12.50" gives
// "-12.50", and "-12.50" gives "12.50".
std::string NegatedText(const std::string& x) { return !x.empty() && x.front() == '-' ? x.substr(1) : "-" + x; }

struct Field {
    std::string value;
    std::size_t width = 0;
};

void Refuse(const std::string& text)
{
    AddLogLine(text, LOG_WARNING);
    ShowMessage(48, "Warning", text);
}

}  // namespace

CentroidExportOptions LoadCentroidExportOptions()
{
    const CSettingsFile& s = AppSettings();
    CentroidExportOptions o;
    // Any stored value but 1 reads as the blank-separated format.
    o.format = s.GetInt(kSection, "Format", 0) == 1 ? 1 : 0;
    o.title = s.GetInt(kSection, "Include Title", 1) != 0;
    o.mirror = s.GetInt(kSection, "Mirror", 0) != 0;
    // Bit n stands for display position n. The default of -1 has every bit set, which includes all
    // columns.
    const unsigned selected = static_cast<unsigned>(s.GetInt(kSection, "Selected Columns", -1));
    for (int n = 0; n < kPartReportColumnCount; ++n)
        o.include[n] = (selected >> n) & 1u;
    o.rotation = s.GetInt(kSection, "Orientation Rotation", 0);
    return o;
}

void SaveCentroidExportOptions(const CentroidExportOptions& o)
{
    CSettingsFile& s = AppSettings();
    CSettingsBatch batch(s);
    // Starting from the stored mask keeps the bits from kPartReportColumnCount upward as they
    // were; the loop sets or clears only those below.
    unsigned selected = static_cast<unsigned>(s.GetInt(kSection, "Selected Columns", -1));
    for (int n = 0; n < kPartReportColumnCount; ++n)
        selected = o.include[n] ? selected | (1u << n) : selected & ~(1u << n);
    s.PutInt(kSection, "Format", o.format);
    s.PutInt(kSection, "Include Title", o.title ? 1 : 0);
    s.PutInt(kSection, "Mirror", o.mirror ? 1 : 0);
    s.PutInt(kSection, "Selected Columns", static_cast<int>(selected));
    s.PutInt(kSection, "Orientation Rotation", o.rotation);
}

std::string DefaultCentroidFile(int format)
{
    std::string path = GetDesignEnv().DesignName;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot starts an extension only when it comes after the last slash: "/a.b/board" is not cut
    // and gives "/a.b/board.txt" for format 0.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.resize(dot);
    return path + (format == 1 ? ".csv" : ".txt");
}

std::string RotationText(int rotation) { return OneDecimal(rotation / 1000.0); }

bool ParseRotationText(const std::string& text, int& rotation)
{
    double degrees = 0;
    // 2.0e6 degrees times 1000 is 2.0e9, which still fits an int. The finite test is needed
    // because NaN would pass the comparison. On false, rotation keeps its value.
    if (!ParseNumber(text, degrees) || !std::isfinite(degrees) || std::fabs(degrees) > 2.0e6)
        return false;
    // The cast cuts toward zero: "0.0019" gives 1.
    rotation = static_cast<int>(degrees * 1000.0);
    return true;
}

std::string CsvField(const std::string& value)
{
    const bool quote = value.find_first_of(",\"\r\n") != std::string::npos ||
        (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quote)
        return value;
    // For example, R1,"A" becomes "R1,""A""".
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

CentroidText CentroidFileText(const std::vector<PartReportRow>& rows,
                              const std::array<int, kPartReportColumnCount>& order,
                              const CentroidExportOptions& options, const std::string& designPath, const std::tm& now)
{
    CentroidText result;
    if (rows.empty()) {
        result.error = "No data to export to centroid file.";
        return result;
    }
    std::vector<int> columns;  // included columns in display order
    // The include flags go by display position, while order maps that position to a column; hence
    // n for the test and order[n] for the list.
    for (int n = 0; n < kPartReportColumnCount; ++n)
        if (options.include[n])
            columns.push_back(order[n]);
    auto bottom = [](const PartReportRow& r) { return r.cells[kPartColumnSide] == "Bottom"; };
    // The values of a row in file order: a location gives X and Y.
    auto values = [&](const PartReportRow& r) {
        std::vector<std::string> v;
        for (int c : columns) {
            const std::string& cell = r.cells[c];
            if (kPartReportColumns[c].location) {
                // "100:-50" splits into X "100" and Y "-50". Without a colon the whole cell is X
                // and Y is empty, so a location still fills two fields and the columns after it do
                // not shift.
                const std::size_t colon = cell.find(':');
                std::string x = cell.substr(0, colon);
                const std::string y = colon == std::string::npos ? std::string() : cell.substr(colon + 1);
                if (options.mirror && bottom(r))
                    x = NegatedText(x);
                v.push_back(x);
                v.push_back(y);
            } else if (c == kPartColumnAngle && options.rotation != 0) {
                double degrees = 0;
                ParseNumber(cell, degrees);
                // The sum is taken in long long because angle and offset together may pass the int
                // range; the remainder fits an int again. An angle of 270.0 with a rotation of
                // 120000 gives 390000, remainder 30000, written as "30.0".
                const long long angle = static_cast<long long>(degrees * 1000.0) + options.rotation;
                v.push_back(OneDecimal(NormalizeAngleMod(static_cast<int>(angle % 360000), 360000) / 1000.0));
            } else {
                v.push_back(cell);
            }
        }
        return v;
    };
    // Must give as many fields per column as values does, since lay matches fields to columns by
    // position.
    auto titles = [&] {
        std::vector<std::string> t;
        for (int c : columns) {
            const std::string title = kPartReportColumns[c].title;
            if (kPartReportColumns[c].location) {
                t.push_back(title + " X");
                t.push_back(title + " Y");
            } else {
                t.push_back(title);
            }
        }
        return t;
    };
    std::string head;
    if (options.title)
        head = "Centroid File\r\nDesign: " + designPath + "\r\nDate:  " + FormatTime(now, "%a %b %e %H:%M:%S %Y") +
            "\r\nUnits: " + GetUnitsName() + "\r\n\r\n";
    std::string& out = result.text;
    if (options.format == 1) {
        out = head;
        auto join = [](const std::vector<std::string>& fields) {
            std::string line;
            for (std::size_t i = 0; i < fields.size(); ++i)
                line += (i ? "," : "") + CsvField(fields[i]);
            return line + "\r\n";
        };
        if (options.title)
            out += join(titles());
        for (const PartReportRow& r : rows)
            out += join(values(r));
        return result;
    }
    // Blank-separated: each column as wide as its title (with the title block) and its cells.
    std::vector<std::size_t> widths;
    std::size_t length = 0;
    for (int c : columns) {
        const bool location = kPartReportColumns[c].location;
        // X and Y of a location each get the width of the whole "x:y" cell, and its title counts 2
        // more for " X" or " Y". The place of the colon leaves room for the sign or blank that
        // mirroring puts in front.
        std::size_t w = options.title ? std::string_view(kPartReportColumns[c].title).size() + (location ? 2 : 0) : 0;
        for (const PartReportRow& r : rows)
            w = std::max(w, r.cells[c].size());
        widths.push_back(w);
        // Three blanks follow each field: a location of width 11 takes 2 * 11 + 6 = 28 characters.
        length += location ? 2 * w + 6 : w + 3;
    }
    if (length >= kCentroidMaxLine) {
        result.error = "Required line length exceeds maximum line length of 1022 characters permitted.";
        return result;
    }
    auto lay = [&](const std::vector<std::string>& fields, auto prefix) {
        std::string line;
        // at is where the next field should start; f counts fields and runs ahead of i once a
        // location has used two. Text already past at is not cut, the next field just follows it.
        std::size_t at = 0, f = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int parts = kPartReportColumns[columns[i]].location ? 2 : 1;
            for (int k = 0; k < parts; ++k, ++f) {
                if (line.size() < at)
                    line.append(at - line.size(), ' ');
                line += prefix(i, k, fields[f]);
                at += widths[i] + 3;
            }
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line + "\r\n";
    };
    out = head;
    if (options.title)
        out += lay(titles(), [](std::size_t, int, const std::string& t) { return t; });
    for (const PartReportRow& r : rows) {
        const bool isBottom = bottom(r);
        const std::vector<std::string> v = values(r);
        // With mirroring, each coordinate gets a leading sign or blank so the digits line up: a
        // top X "100" is laid as " 100", a bottom X "100" as "-100", and a bottom X "-100" as "
        // 100".
        out += lay(v, [&](std::size_t i, int k, const std::string& value) {
            if (!options.mirror || !kPartReportColumns[columns[i]].location)
                return value;
            if (k == 1)
                return " " + value;
            // The mirrored X: "-" before a bottom X that was not negative, else a blank (a
            // negative bottom X has lost its sign already).
            if (isBottom && !value.empty() && value.front() == '-')
                return value;
            return " " + value;
        });
    }
    return result;
}

bool ExportCentroidFile(const CPartReportModel& report, const CentroidExportOptions& options, const std::string& path)
{
    const CentroidText file =
        CentroidFileText(report.Rows(), report.order, options, GetDesignEnv().DesignName, Clock().LocalTime());
    if (!file.error.empty()) {
        Refuse(file.error);
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(path, file.text, &error)) {
        Refuse("Can't open centroid export file.");
        // The box names no cause; the path and the writer's error go to the log only.
        AddLogLine("Centroid file \"" + path + "\": " + error, LOG_WARNING);
        return false;
    }
    return true;
}
