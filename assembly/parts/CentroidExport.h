#pragma once
// The part report's rows as a centroid (pick-and-place) file: blank- or comma-separated, the
// chosen columns in the report's column order, an optional title block with column headers,
// bottom X coordinates optionally mirrored, and an offset added to every angle.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "assembly/parts/PartReport.h"

// A blank-separated line of this length or more is refused.
inline constexpr std::size_t kCentroidMaxLine = 1023;

struct CentroidExportOptions {
    int format = 0;  // 0 blank-separated, 1 comma-separated
    bool title = true;
    bool mirror = false;
    int rotation = 0;  // thousandths of a degree added to every angle
    std::array<bool, kPartReportColumnCount> include{};  // by display position
};

// The options as "Export Centroid" stores them; every column included by default.
CentroidExportOptions LoadCentroidExportOptions();
void SaveCentroidExportOptions(const CentroidExportOptions& options);
// The design's path without its extension, ".csv" or ".txt" for the format.
std::string DefaultCentroidFile(int format);
// "%.1f" degrees of the rotation; the text typed read back as thousandths of a degree (cut).
std::string RotationText(int rotation);
bool ParseRotationText(const std::string& text, int& rotation);

// A field as RFC 4180 writes one: in double quotes, its quotes doubled, when it holds a comma, a
// quote, a line break or a blank at either end; as it is otherwise.
std::string CsvField(const std::string& value);

struct CentroidText {
    std::string text;  // lines ending in CR LF
    std::string error;  // why nothing can be written; the text is empty then
};

// The file of the rows in the display order; designPath and now go into the title block.
CentroidText CentroidFileText(const std::vector<PartReportRow>& rows,
                              const std::array<int, kPartReportColumnCount>& order,
                              const CentroidExportOptions& options, const std::string& designPath, const std::tm& now);

// The whole export of the report's rows to the path: no rows and too long lines are refused
// before the file is opened (log warning and "Warning" box), and the file is replaced whole or
// not at all.
bool ExportCentroidFile(const CPartReportModel& report, const CentroidExportOptions& options, const std::string& path);
