// The paste layer report printed through the report printer: the header lines with the report's
// figures, then the blocks in their order (the report's table, the paste layers). The table's
// columns are the report's in their print order, measured over every row; a print run that
// cannot start ends with its message in the log, and a box only when it is not a quiet one.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/ReportPrinter.h"
#include "io/export/plot/PrintTableLayout.h"
#include "stencil/report/PasteLayerReport.h"

class CLayerTable;
class QWidget;

struct PastePrintColumn {
    const char* Title;
    bool Fixed;  // only the title is measured
    PrintCellAlign Align;
};
extern const std::array<PastePrintColumn, kPasteReportColumnCount> kPastePrintColumns;

// Shape texts longer than this are measured as "Rectangle".
inline constexpr std::size_t kPrintShapeLength = 9;

// The layout's entries from the columns' print positions (by column, -1: not printed).
PrintTableLayout PastePrintTableLayout(const std::vector<int>& columnPositions);
// The widest texts over the report's rows.
void MeasurePastePrintTable(PrintTableLayout& layout, const CPasteLayerReportDlg& report);

class CPasteReportPrinter : public CReportPrinter {
public:
    static constexpr const char* kCancelled = "Report cancelled";
    static constexpr const char* kInitFailed = "Print report initialization failed";

    explicit CPasteReportPrinter(CPasteLayerReportDlg& report);

    // By position, the block printed there: 0 the table, 1 the layers, -1 nothing.
    std::vector<int> blockOrder{0, 1};
    // By column, its print position; -1 not printed.
    std::vector<int> columnPositions{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    std::string line1, line2, optionalLeft, optionalRight;
    bool macro = false;  // no boxes
    // The printer set-up; the report printer's by default (false: cancelled).
    std::function<bool(QWidget*)> setup;

    // True when the report was printed; a failure is logged (and shown unless quiet or a macro).
    bool Print(QWidget* parent, CLayerTable* design);
    const PrintTableLayout& Layout() const { return m_layout; }

private:
    void PrintHeaderLines();
    void PrintTable();

    CPasteLayerReportDlg& m_report;
    PrintTableLayout m_layout;
};
