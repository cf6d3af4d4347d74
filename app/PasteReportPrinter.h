// The paste layer report printed through the report printer: the header lines with the report's
// figures, then the blocks in their order (the report's table with its colours and the footprint
// notes it refers to, the paste layers) and, when one is chosen, the errors of a paste-to-paste
// analysis. The table's columns are the report's in their print order, measured over every row;
// a print run that cannot start ends with its message in the log, and a box only when it is not a
// quiet one and no macro runs.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/ReportPrinter.h"
#include "io/export/plot/PrintTableLayout.h"
#include "stencil/report/PasteLayerReport.h"

class CAnalysisErrorList;
class CLayerTable;
class CPasteLayerReportPrintDlg;
class QColor;
class QRect;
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
// "Label: text": the label trimmed, ":" added after a letter or digit.
std::string PasteHeaderLine(const std::string& label, const std::string& text);

class CPasteReportPrinter : public CReportPrinter {
public:
    static constexpr const char* kCancelled = "Report cancelled";
    static constexpr const char* kInitFailed = "Print report initialization failed";
    static constexpr const char* kAppendixTitle = "Paste to Paste Error List";

    explicit CPasteReportPrinter(CPasteLayerReportDlg& report);

    // By position, the block printed there: 0 the table, 1 the layers, -1 nothing.
    std::vector<int> blockOrder{0, 1};
    // By column, its print position; -1 not printed.
    std::vector<int> columnPositions{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    std::string line1, line2, optionalLeft, optionalRight;
    bool macro = false;  // no boxes
    // The paste-to-paste errors appended; none by default.
    const CAnalysisErrorList* pasteToPaste = nullptr;
    // The printer set-up; the report printer's by default (false: cancelled).
    std::function<bool(QWidget*)> setup;

    // The report layer, or for all paste layers the top and bottom paste layers there are.
    void FillReportLayers(CLayerTable* design);
    // Takes the set-up dialog's choices.
    void TakeSetup(const CPasteLayerReportPrintDlg& dialog);
    // Takes the macro settings' choices (no paste-to-paste errors).
    void TakeMacroSettings(const PasteReportMacroSettings& settings);

    // True when the report was printed; a failure is logged (and shown unless quiet or a macro).
    bool Print(QWidget* parent, CLayerTable* design);
    const PrintTableLayout& Layout() const { return m_layout; }
    const CPasteLayerReportDlg& Report() const { return m_report; }
    // The footprint notes met, in the order of their numbers.
    const std::vector<std::string>& Notes() const { return m_notes; }
    // The cell text of the notes column: "(n)" for each of the row's notes, separated by blanks.
    std::string NoteNumbers(const PasteReportItem& item);
    // The texts printed, in order (header lines, titles, cells, notes, appendix lines).
    const std::vector<std::string>& Printed() const { return m_printed; }
    // The colour of each printed cell of the last table, by row and print position.
    const std::vector<std::vector<ReportColor>>& CellColours() const { return m_cellColours; }

private:
    void PrintHeaderLines(CLayerTable* design);
    void PrintTable();
    void PrintTableHeading(int top);
    void PrintNotes();
    void PrintAppendix(CLayerTable* design);
    void Pair(const std::string& left, const std::string& right);
    void Label(const std::string& label, const std::string& value);
    void Cell(const QRect& r, const QColor& background, const QColor& ink, int flags, const std::string& text);

    CPasteLayerReportDlg& m_report;
    PrintTableLayout m_layout;
    int m_rowHeight = 0;
    int m_headingHeight = 0;
    int m_rowCount = 0;
    std::vector<std::string> m_notes;
    std::vector<std::string> m_printed;
    std::vector<std::vector<ReportColor>> m_cellColours;
};

// The report window's "Print": the set-up dialog on the report's layers, then the report; false
// when the dialog was cancelled or the print failed.
bool PrintPasteReport(CPasteReportPrinter& printer, QWidget* parent, CLayerTable* design);
// The macro print: the settings, then the report; true when it was printed.
bool PrintWithMacroSettings(CPasteReportPrinter& printer, const PasteReportMacroSettings& settings,
                            CLayerTable* design);
