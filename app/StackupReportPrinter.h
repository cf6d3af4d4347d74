// The fabrication report: the stack-up editor's working copy printed for the fabricator through
// the report printer (a PDF file without a display). "Print Report Setup" chooses the header, the
// blocks in their order, the stack-up table's columns and the layer pages; then come the header
// with the logos, the title and the figures, and the blocks: the stack-up table, board
// information, the notes, controlled impedance, the assembly pages, the hole charts and the layer
// pages. Every outcome goes to the log, and to a box unless it is a quiet one.
#pragma once

#include <QColor>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "app/ReportPrinter.h"
#include "io/export/plot/PrintTableLayout.h"
#include "io/export/plot/StackupReport.h"
#include "layers/StackupEditor.h"

class CLayerTable;
class CStackupPrintDlg;
class QWidget;

class CStackupReport : public CReportPrinter {
public:
    static constexpr const char* kCancelled = "Report cancelled";
    static constexpr const char* kInitFailed = "Print report initialization failed";
    static constexpr const char* kWontFit = "Print aborted - stackup table will not fit.";
    static constexpr const char* kNewPageQuestion =
        "Stackup table will not fit on the page with the report header but it will fit on an empty page, print "
        "stackup table on a new page?";
    static constexpr const char* kPagesQuestion =
        "Stackup table will not fit on a single page, print stackup table on multiple pages?";

    CStackupReport(CStackupEditorData& data, const DrillLanes& lanes, CLayerTable& design);

    // The set-up dialog, then the report; true when it was printed.
    bool PrintStackupReport(QWidget* parent = nullptr);

    // The printer set-up; the report printer's by default (false: cancelled).
    std::function<bool(QWidget*)> setup;

    // What the run printed: each text with its page (from 1), in order.
    struct tagPRINTED {
        int page = 0;
        std::string text;
        int top = 0;  // device units
    };
    const std::vector<tagPRINTED>& Printed() const { return m_printed; }
    const tagSTACKUPREPORTSCAN& Scan() const { return m_scan; }
    const PrintTableLayout& TableLayout() const { return m_layout; }
    const tagSTACKUPTABLESIZE& TableSize() const { return m_size; }
    // The stack-up table's rows printed (header rows not counted).
    int TableRowsPrinted() const { return m_tableRows; }
    // The notes' number column template of the last notes block.
    const std::string& NoteNumberColumn() const { return m_noteNumbers; }
    // By position the block printed there (-1 none), as the dialog left it.
    const std::vector<int>& BlockOrder() const { return m_blockOrder; }

private:
    void TakeDialog(const CStackupPrintDlg& dialog);
    void PrintBody();
    void PrintReportHeader();
    void PrintStackupTable();
    void PrintTableHeader();
    void PrintTableRow(const CSUEStackupData& row);
    void PrintBoardInfo();
    void PrintNotes(int kind);
    void PrintImpedanceBlock();
    void PrintImpedanceBox(const CSUEImpRef& ref, int number, const QRect& box);
    void PrintHoleCharts();
    void Bar(const std::string& text);
    void Pair(const std::string& left, const std::string& right);
    void Draw(const QRect& r, int flags, const std::string& text);
    void Cell(const QRect& r, const QColor& background, const QColor& ink, int flags, const std::string& text);
    int LineHeight() const;
    // True for OK.
    bool Ask(const char* question) const;

    CStackupEditorData& m_data;
    const DrillLanes& m_lanes;
    CLayerTable& m_design;
    tagSTACKUPREPORTSCAN m_scan;
    std::vector<int> m_blockOrder;
    std::array<int, kStackupTableColumns> m_columnOrder{};
    tagSTACKUPTABLEOPTIONS m_options;
    bool m_fitToPage = false;
    std::string m_line1, m_line2;
    PrintTableLayout m_layout;
    tagSTACKUPTABLESIZE m_size;
    int m_tableRows = 0;
    std::string m_noteNumbers;
    std::vector<tagPRINTED> m_printed;
};

// The editor's "Print Report..." in the program: the report over the working copy.
class CProgramStackupReportPrinter final : public IStackupReportPrinter {
public:
    void PrintStackupReport(CStackupEditorData& data, const DrillLanes& lanes) override;
    QWidget* parent = nullptr;
};
CProgramStackupReportPrinter& ProgramStackupReportPrinter();
