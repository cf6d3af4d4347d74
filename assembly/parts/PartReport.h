#pragma once
// The part report: every placed part with its device, footprint, side, locations, pins, angle and
// device texts, filtered by side, mount kind, footprint and device, sorted by any column, written
// as a fixed-width text report. The centroid export (CentroidExport.h) writes its rows.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;
class CPartBlock;

inline constexpr int kPartReportColumnCount = 17;

struct PartReportColumn {
    const char* title;
    bool right;  // aligned right
    bool location;  // the cell is "x:y"
};
extern const std::array<PartReportColumn, kPartReportColumnCount> kPartReportColumns;

// Indexes of the columns the export needs by name.
inline constexpr int kPartColumnSide = 3;
inline constexpr int kPartColumnPins = 5;
inline constexpr int kPartColumnAngle = 6;

using PartReportCells = std::array<std::string, kPartReportColumnCount>;
// The seventeen texts of a part.
PartReportCells PartReportCellsOf(const CPartBlock& part);

enum PartReportKind : int { kPartKindAll = 0, kPartKindSmt = 1, kPartKindThruHole = 2, kPartKindOther = 3 };
// SMT for mount type 1, ThruHole for 2 and 3, other for every other code.
PartReportKind PartKindOfMount(int32_t mountType);

// Negative, 0 or positive as the first cell sorts before, with or after the second in the column.
int ComparePartReportCells(int column, std::string_view a, std::string_view b);

struct PartReportRow {
    int32_t partId = 0;
    PartReportCells cells;
};

// A report line holds at most this many characters; columns past it are cut.
inline constexpr std::size_t kPartReportMaxLine = 511;
// Pixels of a list column per character of the text report.
inline constexpr int kPixelsPerReportCharacter = 5;

class CPartReportModel {
public:
    // Footprint list filled (sorted, "All" first) and the layout from the settings.
    explicit CPartReportModel(CLayerTable& design);

    // ---- filters
    std::string layerField = "All";  // a layer number (1 for the first) or "All"
    int kind = kPartKindAll;
    std::vector<std::string> footprints;  // "All" first
    int footprint = 0;
    std::vector<std::string> devices;  // "All" first, or the footprint's one device
    int device = 0;
    bool devicesEnabled = false;
    // "Device:" for the footprint shown.
    void FillDevices();
    // The layer chosen from the pick list: its number in the field.
    void SetLayer(int layerIndex);
    // 0 both sides, 1 top, 2 bottom, as the layer field says.
    int Side() const;

    // Rebuilds the rows; the "Note" text when none is listed ("" otherwise). The rows are in the
    // design's part order.
    std::string Fill();
    const std::vector<PartReportRow>& Rows() const { return m_rows; }
    // The dialog's title, " (Read Only)" at its end.
    std::string Title() const;

    // ---- sorting
    int sortColumn = -1;
    bool descending = false;
    // A click on the header of the column: the same column turns the direction.
    void SortBy(int column);

    // ---- layout
    std::array<int, kPartReportColumnCount> order{};  // column at each display position
    std::array<int, kPartReportColumnCount> widths{};  // pixels, by column
    void SaveLayout() const;

    // ---- the text report
    std::string ReportText(const std::tm& now) const;
    // The text report in "_bxrep_.tmp" of the session folder; its path, "" when it could not be
    // written (logged, "Warning" box).
    std::string WriteReportFile() const;
    // Writes the report to the path (the last saved report from now on); false, with the box,
    // when it cannot be written (the old file stays).
    bool SaveReport(const std::string& path) const;

    CLayerTable& Design() const { return m_design; }

private:
    CLayerTable& m_design;
    std::vector<PartReportRow> m_rows;
    std::string m_title;
};
