// The fabrication report's content without a printer: which of its nine blocks a working copy of
// the stack-up can fill, the hole charts it shows, the stack-up table's cells, columns and fitted
// sizes, the note blocks' headings and columns, and the controlled-impedance boxes. The printer
// (app/StackupReportPrinter.h) draws what these give; text is measured through ITextMeasure.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "io/export/plot/PrintTableLayout.h"
#include "io/export/plot/ReportLayout.h"
#include "layers/StackupEditorData.h"

class CLayerTable;

inline constexpr int kStackupReportBlocks = 9;
inline constexpr int kStackupTableColumns = 8;

enum StackupReportBlock : int {
    kBlockStackupTable,
    kBlockBoardInfo,
    kBlockStandardNotes,
    kBlockImpedance,
    kBlockDesignerNotes,
    kBlockComplianceNotes,
    kBlockParts,
    kBlockHoleCharts,
    kBlockLayers,
};

enum StackupTableColumn : int {
    kSutLayer,
    kSutThickness,
    kSutFunction,
    kSutMaterial,
    kSutImpedance,
    kSutDk,
    kSutDf,
    kSutDrillSpan,
};

// A hole chart the report prints: the first D-code and drawing layer that show its definition.
struct _SUPHoleChartInfo {
    int dcode = 0;
    int customIndex = -1;
    int layer = -1;
};
// The non-empty drawing layers in layer order; every defined D-code whose custom definition is
// named "HoleChart..." with a live flash on one of them; each definition once.
std::vector<_SUPHoleChartInfo> ScanStackupHoleCharts(const CLayerTable& design);

// What the blocks can show, found before the set-up dialog opens.
struct tagSTACKUPREPORTSCAN {
    std::array<bool, kStackupReportBlocks> available{};
    std::vector<_SUPHoleChartInfo> holeCharts;
    tagASSEMBLYSIDES sides;
};
// Parts on either side offer the parts block (a design with parts on one side has pages for them).
tagSTACKUPREPORTSCAN ScanStackupReport(const CStackupEditorData& data, const CLayerTable& design);

// The row's design layer exists and is a copper layer.
bool StackupRowIsCopper(const CSUEStackupData& row, const CLayerTable& design);
// "Total Layers:": the copper rows.
int StackupReportCopperCount(const CStackupEditorData& data, const CLayerTable& design);
// A header line: the label with its colon, a blank, the text.
std::string StackupHeaderLine(const std::string& label, const std::string& text);

// --- the stack-up table

struct tagSTACKUPTABLEOPTIONS {
    bool dfDkAllLayers = false;  // the values on conductor rows too
    bool blankIfZero = true;
};

// The column's title and its cell alignment.
const char* StackupTableTitle(int column);
PrintCellAlign StackupTableAlign(int column);
// A row's cell text of columns 0 to 6 (the drill span draws a graphic: empty).
std::string StackupCellText(const CSUEStackupData& row, int column, const tagSTACKUPTABLEOPTIONS& options,
                            const CLayerTable& design);
// The entries by position from the columns' order values (-1: not printed); the drill span is
// sized from its title.
PrintTableLayout StackupTableLayout(const std::array<int, kStackupTableColumns>& columnOrder);
// The rows printed: those with a stack-up layer, in layer order.
std::vector<const CSUEStackupData*> StackupTableRows(const CStackupEditorData& data);
// Each entry's widest text over the rows (by characters), then as that many "M"s.
void SizeStackupTable(PrintTableLayout& layout, const std::vector<const CSUEStackupData*>& rows,
                      const tagSTACKUPTABLEOPTIONS& options, const CLayerTable& design);

struct tagSTACKUPTABLESIZE {
    int points = 6;
    int rowHeight = 0;
    int headerHeight = 0;
};
// Without fitting: the font from the page width, rows a line and two pads, the header twice that.
tagSTACKUPTABLESIZE StackupTableNatural(PrintTableLayout& layout, const ITextMeasure& measure, int reportPoints,
                                        const tagREPORTMETRICS& m);
// The fitted table's question when it does not fit the space.
enum class StackupFit { Fits, NewPage, MultiplePages };
// Fitted to the space: the font from the page width, smaller until the rows and the header fit
// the height (6 points at least). Fits: the space shared out over the rows, the header taking
// the remainder; otherwise the question to ask (the sizes are the unstretched ones).
StackupFit FitStackupTable(PrintTableLayout& layout, const ITextMeasure& measure, int reportPoints,
                           const tagREPORTMETRICS& m, int rowCount, int space, tagSTACKUPTABLESIZE& size);
// The spare height shared out (the layout measured again at the size's font).
void StretchStackupTable(PrintTableLayout& layout, const ITextMeasure& measure, const tagREPORTMETRICS& m,
                         int rowCount, int space, tagSTACKUPTABLESIZE& size);

// The drill-span cell's bars: for each lane in use that covers the row's stack-up position, its
// left and right edge in the cell.
std::vector<std::pair<int, int>> DrillSpanBars(const DrillLanes& lanes, const CSUEStackupData& row, int cellLeft,
                                               int cellWidth, int cellHeight);

// --- notes

struct tagSTACKUPNOTESBLOCK {
    std::string heading;
    bool typed = false;  // a type column between number and text
};
// kind 0 designer, 1 standard, 2 compliance: one category names the heading, mixed ones type
// each note (designer notes never).
tagSTACKUPNOTESBLOCK StackupNotesHeading(int kind, const std::vector<std::unique_ptr<CSUENote>>& notes);
// The heading without its trailing colons, then " (Continued):".
std::string ContinuedHeading(const std::string& heading);
// The number column's width template: one nine more than the count has digits.
std::string NoteNumberTemplate(std::size_t count);
// The longest type name of the notes (in characters).
std::string WidestNoteType(const std::vector<std::unique_ptr<CSUENote>>& notes);

// --- controlled impedance

// The reference layers' labels "L%d:%s" joined by ", "; empty when neither is a layer.
std::string ImpedanceRefPlaneText(const CSUEImpRef& ref, const CLayerTable& design);
// "Layer: %s  %s  %s  Thickness: %s" from the row's table cells.
std::string ImpedanceLayerBarText(const CSUEStackupData& row, const CLayerTable& design);
// The lines of a box after its number: the label (empty across both columns) and the value.
std::vector<std::pair<std::string, std::string>> ImpedanceBoxLines(const CSUEImpDef* def, const std::string& refText);
// Boxes on a line: the page width over the box width, 1 to 3, fewer while they and their gaps do
// not fit.
int ImpedanceBoxesPerLine(int pageWidth, int boxWidth, int gap);
// The boxes' left and right edges across the page; the last ends at the page right.
std::vector<std::pair<int, int>> ImpedanceBoxSpans(int pageLeft, int pageRight, int boxes, int gap);
// The rows with at least one impedance reference, in layer order.
std::vector<const CSUEStackupData*> ImpedanceRows(const CStackupEditorData& data);
