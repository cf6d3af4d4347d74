// The report printer: printed reports laid out page by page on the toolkit's printer (a PDF file
// without a display) with the page flow and table fitting of io/export/plot/ReportLayout.h: a
// header with logos and a black title bar, grey section bars, label and value lines, table cells.
// The printer and orientation last used for a report are remembered under the report's name and
// preselected in the print dialog; the system's default printer is never changed.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>
#include <vector>

#include "io/export/plot/ReportLayout.h"

class CAtomicFile;
class CLayerTable;
class QWidget;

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
