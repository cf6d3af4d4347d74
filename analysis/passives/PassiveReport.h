// Documentation > Reports > Embedded Passives: the linked resistors of one passive layer or of
// every passive layer as a sortable list (designator, layer, location, ohms), written as a text
// report of fixed columns that is saved or printed. The report prints from a file of its own in
// the per-user session folder, kept for the run; every write replaces its file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;

// A report line: the first text from column 0, the second from column 23, the third, fourth and
// fifth ending just before columns 46, 59 and 72. 72 characters, longer only where a text reaches
// further, and never past the 128 of the line.
constexpr std::size_t kEPReportLineLimit = 128;
std::string FormatReportLine(std::string_view refDes, std::string_view layer, std::string_view x,
                             std::string_view y, std::string_view resistance);

struct tagEPREPORTROW {
    std::string refDes, layer, x, y, resistance;
    int64_t data = 0;  // the row's position in the list
};

class CEPReportDialog {
public:
    static constexpr int kColumns = 5;
    static const char* const kHeadings[kColumns];

    explicit CEPReportDialog(CLayerTable* design);

    // "Embedded Passive Report - " and the design file's path.
    std::string Title() const;
    // The Layer field: "All" or a layer number from 1.
    std::string layerText = "All";
    // The field's layer (-1: every passive layer).
    int LayerIndex() const;
    // The rows again from the field; a number that names no passive layer lists nothing.
    void Fill();
    // The drop list's choice (a layer number from 1) into the field, then Fill.
    void PickLayer(int number);
    const std::vector<tagEPREPORTROW>& Rows() const { return m_rows; }

    // A click on a column's heading: that column sorted, the direction reversed on a second click
    // of the same column and kept on another.
    void SortBy(int column);
    int SortColumn() const { return m_sortColumn; }
    bool Descending() const { return m_descending; }

    // The heading, the column line and its underline and one line per row, lines ended CR LF.
    std::string ReportText() const;
    // The report written whole to the path; false (logged and told) when it cannot be.
    bool WriteEPReport(const std::string& path) const;
    // The report into its print file (made in the session folder at the first use); false when
    // it cannot be made or written.
    bool WriteReportFile() const;
    // The print file's path (empty before the first write).
    static const std::string& ReportPath();
    // "Save...": the report written to the file chosen (the design's report file offered, the
    // choice not remembered); false when cancelled or it failed.
    bool Save() const;

private:
    CLayerTable* m_design;
    std::vector<tagEPREPORTROW> m_rows;
    int m_sortColumn = -1;
    bool m_descending = false;
    int m_listed = -1;  // the layer the rows were filled for
};
