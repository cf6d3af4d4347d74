// "Aperture Report": the aperture use report of the design read into a sortable list with its
// warnings, written back from the list (in its present order) to be saved or printed. The
// report itself is made by the report writer below this library, reached through a port.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;
class CApertureList;

// The use-report writer (installed by the composition root).
class IApUseReportWriter {
public:
    virtual ~IApUseReportWriter();
    // The report of the environment's report layer into the environment's temporary report
    // file, in the dialog's form; 1 with its path, 0 when there is nothing to read (each case
    // said in a box).
    virtual int WriteUseReport(CLayerTable& design, std::string& path) = 0;
};
// Null uninstalls (Generate then reads nothing).
void SetApUseReportWriter(IApUseReportWriter* writer);
IApUseReportWriter* ApUseReportWriter();

enum ApReportIcon { kApReportNormalIcon = 0, kApReportQuestionIcon = 1, kApReportDrawWarningIcon = 2 };

struct tagAPREPORTROW {
    std::array<std::string, 6> texts;  // "D%d", shape, X-Size, Y-Size, flashes, draws
    int icon = kApReportNormalIcon;  // column 0's icon
    int shapeIcon = 0;  // column 1's icon: the shape code + 1 (0 none)
    int data = 0;  // the row number; the largest int for "Totals:"
    bool Totals() const;
};

class CApReportModel {
public:
    static constexpr int kColumns = 6;
    static constexpr std::size_t kMaxLine = 999;

    // Sets the environment's report layer to -1 (all layers).
    explicit CApReportModel(CLayerTable& design);

    CLayerTable& Design() const { return m_design; }
    static const std::array<const char*, kColumns>& Headings();
    // "Aperture Report - " and the design's path (shortened: the window found it too wide).
    std::string Caption(bool shortened = false) const;

    // The layer box: "All", or a layer number from 1.
    std::string layerText = "All";
    // The report layer of the box's text: number - 1 (a number past the table: the layer count,
    // which names none); "All", 0, a negative number or no number: -1.
    int LayerOfText() const;
    // The drop button's choice: a layer number from 1, 0 for all; then Generate.
    void PickLayer(int layerNumber);

    // The report layer from the box, the report written and read into the rows.
    void Generate();
    // Reads the environment's report file; false (said) when it cannot be opened.
    bool LoadReport();

    const std::vector<tagAPREPORTROW>& Rows() const { return m_rows; }
    int SortColumn() const { return m_sortColumn; }
    bool Descending() const { return m_descending; }
    // A click on a header.
    void SortBy(int column);
    int CompareRows(const tagAPREPORTROW& a, const tagAPREPORTROW& b) const;

    // The D-code "Edit Selected..." opens the set-up dialog on; 0 for none. After that dialog's
    // OK the caller runs Generate.
    int EditDCode(int row) const;
    // The row's info tip; a cell drawn red.
    std::string Tip(int row) const;
    bool CellRed(int row, int column) const;

    // The report text from the list (headings, rows in their present order, totals) into the
    // environment's temporary report file; false (said) when it cannot be made or written.
    bool WriteReportFile();
    const std::string& ReportPath() const;
    // "Save...": the report file copied to the chosen file; false when cancelled or it failed.
    bool Save();

    // The stored window rectangle and column widths (section "Settings").
    static std::optional<std::array<int, 4>> StoredRect();
    static std::vector<int> StoredColumnWidths();
    static void StorePlacement(const std::array<int, 4>& rect, const std::vector<int>& widths);

private:
    // Problems of a row from its texts: 1 draw, 2-5 size (the tip list's number), 0 none.
    int DrawProblem(const tagAPREPORTROW& row) const;
    int SizeProblem(const tagAPREPORTROW& row) const;
    std::string ReportText() const;
    void Sort();

    CLayerTable& m_design;
    CApertureList* m_list = nullptr;
    std::vector<tagAPREPORTROW> m_rows;
    int m_sortColumn = -1;
    bool m_questionFirst = false;
    bool m_descending = false;
};
