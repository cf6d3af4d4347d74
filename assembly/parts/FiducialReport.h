#pragma once
// The fiducial report: the design's board and part fiducials filtered by type and side, as a
// fixed-column text that is read back into rows, sorted by any column and written again in the
// rows' order for printing and saving.
#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;

struct FiducialReportColumn {
    const char* heading;
    double fraction;  // of the list's client width
    int start;  // column in the text line
    int width;  // characters
    bool right;
};
inline constexpr int kFiducialReportColumnCount = 4;
inline constexpr int kFiducialColumnLocation = 3;
extern const std::array<FiducialReportColumn, kFiducialReportColumnCount> kFiducialReportColumns;

using FiducialReportCells = std::array<std::string, kFiducialReportColumnCount>;

// Type: 1 board, 2 part, else both. Side: 1 top, 2 bottom, else both.
std::string FiducialReportTitle(int type, int side);

// The cells laid at their columns, each cut to its width, trailing spaces removed.
std::string FiducialReportLine(const FiducialReportCells& cells);
// A line cut back into its cells, trimmed of spaces and tabs.
FiducialReportCells SplitFiducialReportLine(std::string_view line);

// Negative, 0 or positive as a sorts before, with or after b in the column: locations as points,
// x first, the others in natural order.
int CompareFiducialReportCells(int column, std::string_view a, std::string_view b);

class CFiducialReportModel {
public:
    explicit CFiducialReportModel(CLayerTable& design) : m_design(design) {}

    int type = 0;  // 0 all, 1 board, 2 part
    int side = 0;  // 0 any, 1 top, 2 bottom

    // The report text of the design for the filters; "" with the "Note" box when no fiducial is
    // listed.
    std::string ReportText(const std::tm& now) const;
    // Writes the report to a new "_bxrep_.tmp" in the session folder and reads it back into the
    // rows; false (rows kept) with a box when it could not be made.
    bool Refresh();
    // The rows read from a report text; the title remembered for the caption.
    void ReadReport(std::string_view text);

    const std::vector<FiducialReportCells>& Rows() const { return m_rows; }
    // The title and the design path, or "Fiducial Report - " with it when no title was read.
    std::string Caption() const;

    int sortColumn = -1;
    bool descending = false;
    // A click on the column's header: the sort column again turns the direction.
    void SortBy(int column);

    // The header, the heading and "=" lines and the rows in their order: what is printed and saved.
    std::string PrintText(const std::tm& now) const;
    // The print text in the temporary report file; its path, "" (logged, box) on failure.
    std::string WritePrintFile() const;
    // The print text saved at the path; false (logged, box) when it cannot be written.
    bool SaveReport(const std::string& path) const;

    const std::string& TempPath() const { return m_tempPath; }

private:
    std::string Header(const std::tm& now) const;
    // A fresh temporary path: the old file deleted, the new one created exclusively.
    bool NewTempFile(std::string& path) const;

    CLayerTable& m_design;
    std::vector<FiducialReportCells> m_rows;
    std::string m_title;
    mutable std::string m_tempPath;
};
