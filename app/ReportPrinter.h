// The report printer: printed reports laid out page by page on the toolkit's printer (a PDF file
// without a display) with the page flow and table fitting of io/export/plot/ReportLayout.h: a
// header with logos and a black title bar, grey section bars, label and value lines, table cells.
// The printer and orientation last used for a report are remembered under the report's name and
// preselected in the print dialog; the system's default printer is never changed.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"
#include "io/export/plot/ReportLayout.h"

class CAtomicFile;
class CDbItem;
class CDesignPicture;
class CLayerTable;
class CPartBlock;
class QWidget;

// A line with its tabs turned into blanks up to the next multiple of tabColumns (at least 1).
std::string ExpandReportTabs(std::string_view line, int tabColumns);

class CReportPrinter : public IReportPages, public ITextMeasure {
public:
    explicit CReportPrinter(std::string reportName);
    ~CReportPrinter() override;
    CReportPrinter(const CReportPrinter&) = delete;
    CReportPrinter& operator=(const CReportPrinter&) = delete;

    // The printer: the remembered one preselected in the print dialog (none shown without a
    // display: a PDF file named after the report in the current folder). False when cancelled.
    bool SetupPrinter(QWidget* parent);
    // Starts and ends the document; End is false when the job failed (a PDF file stays as it was).
    bool Begin();
    bool End();

    // Page flow (ReportLayout.h).
    CReportPageFlow& Flow() { return *m_flow; }
    const tagREPORTMETRICS& Metrics() const { return m_metrics; }

    // The two logos and the title bar; the title in the first size of 28, 26 ... 12 points that fits.
    void PrintHeader(const std::string& rightLogo);
    void SectionBar(const std::string& text);
    void TextPair(const std::string& left, const std::string& right);
    void LabelValue(const std::string& widthTemplate, const std::string& label, const std::string& value);
    void CellText(const std::string& text, const tagREPORTRECT& r, int flags);
    // A line of plain text in the report font below current y, on a new page when it does not fit.
    void TextLine(const std::string& text);
    // A text file printed line by line as one job (printer set-up, Begin, End); false when the
    // set-up was cancelled or the job failed.
    bool PrintTextFile(QWidget* parent, const std::string& path);
    // The same for a text held in memory (lines end at line feeds, a carriage return before one
    // dropped); tabs go to every tabColumns-th column, since the painter draws none.
    bool PrintText(QWidget* parent, const std::string& text, int tabColumns = 8);
    // A report window's text file printed under the report's name in a monospaced face, so that its
    // columns line up as on screen.
    static bool PrintTextReport(QWidget* parent, const std::string& reportName, const std::string& path);
    // A picture file at a width in inches (alignment 0 left, 2 right, else centred), centred on a
    // height; the height drawn (0 for no picture).
    int DrawImageFile(const std::string& path, double inches, int alignment, int centreOn);

    // A page for every valid layer of the list with items in view: a section bar with the layer's
    // label and the layer drawn into the printable area below it (with the border layers when
    // drawBorderLayers is set; black, or white on black with background, unless inColour). The
    // layers' colours and shown flags are put back; current y ends at the printable bottom.
    void PrintLayers(CLayerTable& design);
    std::vector<int> layerList;
    bool drawBorderLayers = false;
    bool inColour = false;
    bool background = false;

    // A page "Assembly Top" for the top parts when the design has a top copper, paste or mask
    // layer, and "Assembly Bottom" the same for the bottom: the border layers and the parts of
    // that side drawn with an eighth of an inch around them, light custom part colours in grey.
    // Nothing without parts. The layers and the part display are put back.
    void PrintAssemblyViews(CLayerTable& design);
    // The parts of the list at the extents, drawn into the rectangle and framed: their pads red
    // when selected, else black, the parts green, every layer hidden and the part display showing
    // the outline and pin numbers. Everything is put back.
    void PrintPartsView(CLayerTable& design, const TRct<int>& extents, const tagREPORTRECT& r,
                        const std::vector<const CDbItem*>& selectedPads, const std::vector<CPartBlock*>& parts);
    // Set by PrintAssemblyViews.
    bool hasTopParts = false;
    bool hasBottomParts = false;

    // Tables: the font size at which the headings fit across (6 points when none does), the
    // columns placed across the printable width, and a row of cells in the table font.
    int FitTableFont(std::vector<tagREPORTPRINTCOLUMN>& columns);
    void LayoutTableColumns(std::vector<tagREPORTPRINTCOLUMN>& columns);
    // A row of the table's cells (one text per column, hidden columns skipped) below current y, on
    // a new page when it does not fit; true when a page was started. Headings in bold.
    bool TableRow(const std::vector<tagREPORTPRINTCOLUMN>& columns, const std::vector<std::string>& texts, int points,
                  bool heading, int flags);

    // ITextMeasure over the report face.
    int TextWidth(std::string_view text, int points, bool bold) const override;
    int TextHeight(int points, bool bold) const override;

    std::string title;
    std::string barRightText;
    std::string leftLogo;
    std::string fontFace = "Arial";
    int fontSize = 10;
    // Where the PDF file of a run without a display goes (empty: beside the report's name).
    std::string pdfPath;

protected:
    // One print run of a set-up report: the abort check (Escape), the printer set-up (setup, else
    // the report printer's), the job named after the design file, the document begun, the body
    // and the document ended. A cancelled set-up or a document that does not start ends quietly
    // with "Report cancelled" in the log; one that does not end says "Print report initialization
    // failed"; a CPRException the body throws is logged and shown unless quiet; running out of
    // memory, a user abort and anything else are reported as the program reports them. No box at
    // all with quietBoxes (a macro). After a failure the job is dropped. True when printed.
    bool RunPrintJob(QWidget* parent, const std::function<bool(QWidget*)>& setup, const std::function<void()>& body,
                     bool quietBoxes);
    // The section bar's label and the drawing area under it (layer and assembly pages).
    QRect LayerDrawingArea() const;
    // The shown layers at the extents (grown by an eighth of an inch with a margin) placed in the
    // area as the print flags in force say (Fit to page and Center for layer and assembly pages,
    // Center for a parts view); after draws over them in the picture's mapping.
    void DrawLayersInto(CLayerTable& design, const QRect& area, TRct<int> extents, bool margin, int background,
                        bool steppedAgain, const std::function<void(CDesignPicture&)>& after = {});
    void PrintAssemblyView(CLayerTable& design, bool top, int background);
    void StartPage() override;
    void EndPage() override;
    QFont Font(int points, bool bold, bool underline = false) const;

    std::string m_name;
    QPrinter m_printer{QPrinter::HighResolution};
    QPainter m_painter;
    tagREPORTMETRICS m_metrics;
    std::unique_ptr<CReportPageFlow> m_flow;
    std::unique_ptr<CAtomicFile> m_file;
    bool m_ready = false;
    bool m_firstPage = true;
};
