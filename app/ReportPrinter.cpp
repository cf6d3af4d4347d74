/*
 * Prints reports through one QPainter on a QPrinter, to a PDF file when there is no screen and
 * otherwise to the printer picked in the dialog. SetupPrinter chooses the target and measures the
 * page, Begin opens the painter and End closes it; drawing belongs between the two. Headers, bars
 * and text lines start at the page flow's current Y and move it below themselves. Layers and parts
 * are rendered to an image while the design's shared display state is changed, and that state is
 * put back afterwards. RunPrintJob wraps the whole order with error handling and clean-up.
 */
#include "app/ReportPrinter.h"
#include "app/NoScreen.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>

#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "io/export/plot/PrintTableLayout.h"
#include "io/export/ui/BitmapExport.h"
#include "layers/Layer.h"
#include "layers/LayerLookSave.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "view/BlockDraw.h"
#include "view/Highlights.h"
#include "view/ItemDraw.h"

namespace {

// The report rectangle's right and bottom lie one past the area, while QRect takes the last pixel:
// left 10 and right 110 become 10 to 109, 100 wide.
QRect ReportQRect(const tagREPORTRECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

int ReportPrinterRound(double v) { return static_cast<int>(std::lround(v)); }

// Layer pages are drawn as pictures of at most this many pixels per inch.
constexpr int kReportLayerDpi = 200;

QRgb ReportQRgb(int colourIndex)
{
    const uint32_t bgr = ColorFromIndex(colourIndex);
    return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// The view's highlights are not the report's: off while it draws, as they were after.
class CReportHighlightsOff {
public:
    CReportHighlightsOff() : m_enables(DisableAllHighlights()) {}
    ~CReportHighlightsOff() { RestoreHighlightEnables(m_enables); }
    CReportHighlightsOff(const CReportHighlightsOff&) = delete;
    CReportHighlightsOff& operator=(const CReportHighlightsOff&) = delete;

private:
    std::vector<int> m_enables;
};

// The design's top and bottom part display off, as it was after.
class CReportPartSides {
public:
    CReportPartSides() : m_top(GetDesignEnv().ViewTopParts), m_bottom(GetDesignEnv().ViewBottomParts)
    {
        GetDesignEnv().ViewTopParts = GetDesignEnv().ViewBottomParts = 0;
    }
    ~CReportPartSides()
    {
        GetDesignEnv().ViewTopParts = m_top;
        GetDesignEnv().ViewBottomParts = m_bottom;
    }
    CReportPartSides(const CReportPartSides&) = delete;
    CReportPartSides& operator=(const CReportPartSides&) = delete;

private:
    const int m_top, m_bottom;
};

// The design set up for layer and assembly pages: every layer hidden but the border layers when
// they are drawn, black (white on a background) unless in colour, no highlights, no parts, the
// print flags Fit to page and Center (and Color in colour); all put back when it goes.
class CReportPageSetup {
public:
    // m_looks is built before the body hides and recolours the layers, so it holds the looks to
    // put back. Without colour the ink is white on black with a background and black on white
    // otherwise; in colour the layers keep their own colours over the design's background colour.
    CReportPageSetup(CLayerTable& design, bool borderLayers, bool inColour, bool background)
        : m_looks(design), m_flags(kPrintFitToPage | kPrintCenter | (inColour ? kPrintColor : 0u)),
          m_background(inColour ? GetDesignEnv().BkColor : ColorIndexFromName(background ? "black" : "white"))
    {
        const uint32_t ink = static_cast<uint32_t>(ColorIndexFromName(background ? "white" : "black"));
        for (int n = 0; n < design.GetCount(); ++n)
            if (CLayer* l = design.GetLayer(n)) {
                l->Visibility = borderLayers && l->Type == LT_BORDER ? 1 : 0;
                if (!inColour)
                    l->FlashColor = l->DrawColor = ink;
            }
    }
    int BackgroundIndex() const { return m_background; }

private:
    CLayerLookSave m_looks;
    CReportHighlightsOff m_highlights;
    CReportPartSides m_sides;
    CReportPrintFlags m_flags;
    const int m_background;
};

}  // namespace

CReportPrinter::CReportPrinter(std::string reportName) : m_name(std::move(reportName)) {}

// End resets m_file, so a file found here belongs to an unfinished job and is thrown away; the
// painter ends first because it still writes to that file's temporary path.
CReportPrinter::~CReportPrinter()
{
    if (m_painter.isActive())
        m_painter.end();
    if (m_file)
        m_file->Discard();
}

// Chooses the target and measures its page; Begin refuses to start until this has succeeded. A
// cancelled dialog or a file that can't be created returns false before the orientation is stored.
// Orientation is kept as 1 for portrait and 2 for landscape, with landscape as the default.
bool CReportPrinter::SetupPrinter(QWidget* parent)
{
    const int orientation = ProfileGetInt(m_name, "Orientation", 2);
    m_printer.setPageOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    m_printer.setDocName(QString::fromStdString(m_name));
    if (RunsWithoutScreen()) {
        // Without a path the PDF goes to the current folder, so a report named Parts becomes
        // Parts.pdf there. The path used is written back to pdfPath.
        std::string path = pdfPath;
        if (path.empty()) {
            std::error_code ec;
            const std::filesystem::path folder = std::filesystem::current_path(ec);
            path = ((ec ? std::filesystem::path(".") : folder) / (m_name + ".pdf")).string();
        }
        m_file = std::make_unique<CAtomicFile>();
        if (!m_file->Open(path)) {
            AddLogLine("Can't create \"" + path + "\": " + m_file->Error(), LOG_ERROR);
            m_file.reset();
            return false;
        }
        pdfPath = path;
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        // The printer writes to the temporary path; the file at pdfPath is not replaced until End
        // commits.
        m_printer.setOutputFileName(QString::fromStdString(m_file->TempPath()));
    } else {
        // The printer last used for this report is preselected; the default printer stays.
        const std::string remembered = ProfileGetString(m_name, "Printer Name");
        if (!remembered.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(remembered)).isNull())
            m_printer.setPrinterName(QString::fromStdString(remembered));
        QPrintDialog dialog(&m_printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        ProfilePutString(m_name, "Printer Name", m_printer.printerName().toStdString());
    }
    ProfilePutInt(m_name, "Orientation", m_printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2);
    // Measured after the dialog, where the user may have changed printer, paper or orientation.
    // The rectangle is the whole sheet in the printer's pixels.
    const QRect page = m_printer.pageLayout().fullRectPixels(m_printer.resolution());
    const double dpi = std::max(1, m_printer.resolution());
    m_metrics = ReportMetrics(page.width(), page.height(), dpi, dpi);
    m_flow = std::make_unique<CReportPageFlow>(m_metrics, *this);
    m_ready = true;
    return true;
}

bool CReportPrinter::Begin()
{
    if (!m_ready)
        return false;
    // Puts the painter's origin at the sheet's corner, as the metrics assume; otherwise it would
    // lie at the printable area's corner and everything would be shifted.
    m_printer.setFullPage(true);
    if (!m_painter.begin(&m_printer))
        return false;
    m_painter.setPen(QPen(Qt::black, m_metrics.penWidth));
    m_painter.setFont(Font(fontSize, false));
    SetBusy(true, false);
    SetPrompt(m_name.c_str(), "Printing...");
    m_firstPage = true;
    m_flow->Begin();
    return true;
}

// The painter has to end first so that the PDF is complete before Commit; if that fails, or the
// painter was not active, nothing is committed and the temporary file is discarded. m_file is gone
// afterwards either way.
bool CReportPrinter::End()
{
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    bool ok = m_painter.isActive() && m_painter.end();
    if (m_file) {
        ok = ok && m_file->Commit();
        if (!ok) {
            AddLogLine("Printing to \"" + pdfPath + "\" failed." +
                           (m_file->Error().empty() ? "" : " " + m_file->Error()),
                       LOG_ERROR);
            m_file->Discard();
        }
        m_file.reset();
    }
    return ok;
}

void CReportPrinter::StartPage()
{
    // The printer's first page is open from the start; every later one is a new page.
    if (!m_firstPage)
        m_printer.newPage();
    m_firstPage = false;
}

void CReportPrinter::EndPage() {}

// The size is set in pixels, as points times the metrics' pixels per point: 10 points at 8 pixels
// each give 80. It is kept at 1 or more, since Qt rejects a pixel size of 0.
QFont CReportPrinter::Font(int points, bool bold, bool underline) const
{
    QFont font(QString::fromStdString(fontFace));
    font.setPixelSize(std::max(1, points * std::max(1, m_metrics.points)));
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Measured for the printer, not the screen, so that the width fits what the painter will draw.
// QFontMetrics wants a non-const device, hence the cast.
int CReportPrinter::TextWidth(std::string_view text, int points, bool bold) const
{
    return QFontMetrics(Font(points, bold), const_cast<QPrinter*>(&m_printer))
        .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

int CReportPrinter::TextHeight(int points, bool bold) const
{
    return QFontMetrics(Font(points, bold), const_cast<QPrinter*>(&m_printer)).height();
}

// Returns the height drawn in printer pixels, or 0 without a readable picture, and leaves moving
// the flow's Y to the caller. The width is limited to the space between the margins and the height
// keeps the proportions: 3 inches at 600 pixels per inch are 1800 wide, so a picture of 900 by 300
// becomes 600 high.
int CReportPrinter::DrawImageFile(const std::string& path, double inches, int alignment, int centreOn)
{
    if (path.empty())
        return 0;
    const QImage picture(QString::fromStdString(ToDiskPath(path)));
    if (picture.isNull() || picture.width() <= 0)
        return 0;
    const tagREPORTMETRICS& m = m_metrics;
    const int width = std::min(ReportPrinterRound(inches * m.ppx), m.right - m.left);
    const int left = alignment == 0 ? m.left
        : alignment == 2            ? m.right - width
                                    : m.left + (m.right - m.left - width) / 2;
    const int height = ReportPrinterRound(static_cast<double>(width) / picture.width() * picture.height());
    const int y = m_flow->CurrentY();
    // A picture at least 2 pixels shorter than centreOn is centred on that height: 100 high beside
    // 300 starts 100 down. With centreOn 0 it starts at the current Y.
    const int top = centreOn - height >= 2 ? y + (centreOn - height) / 2 : y;
    m_painter.drawImage(QRect(left, top, width, height), picture);
    return height;
}

// Draws the logos side by side, then the title bar below the taller one. The logo widths are
// stored in tenths of an inch, so the defaults 30 and 20 mean 3 and 2 inches. The right logo is
// centred on the left one's height.
void CReportPrinter::PrintHeader(const std::string& rightLogo)
{
    const tagREPORTMETRICS& m = m_metrics;
    const int h1 = DrawImageFile(leftLogo, ProfileGetInt("Logos", "Embeded Logo Width", 30) / 10.0, 0, 0);
    int h = h1;
    if (!rightLogo.empty()) {
        const std::string path = JoinPath(JoinPath(ApplicationDataFolder(), "logos"), rightLogo);
        h = std::max(h1, DrawImageFile(path, ProfileGetInt("Logos", "Quessel Logo Width", 20) / 10.0, 2, h1));
    }
    m_flow->SetCurrentY(m_flow->CurrentY() + h + m.gap);
    const QRect bar(m.left, m_flow->CurrentY(), m.right - m.left, m.barHeight);
    m_painter.fillRect(bar, Qt::black);
    const int points = TitleFontSize(*this, title, m.barHeight - m.cellMargin, bar.width() - 2 * m.gap);
    const QFont previous = m_painter.font();
    m_painter.setFont(Font(points, true));
    m_painter.setPen(Qt::white);
    m_painter.drawText(bar, Qt::AlignCenter, QString::fromStdString(title));
    // The pen has to go back to black, as later text and frames use whatever pen the painter
    // holds.
    m_painter.setPen(QPen(Qt::black, m.penWidth));
    m_painter.setFont(previous);
    // QRect's bottom is its last pixel row: a bar at 100 with height 50 has bottom 149, and the
    // next item starts at 150.
    m_flow->SetCurrentY(bar.bottom() + 1);
}

// Draws at the current Y without asking the flow for room; PrintLayers and PrintAssemblyView start
// a new page just before.
void CReportPrinter::SectionBar(const std::string& text)
{
    const tagREPORTMETRICS& m = m_metrics;
    const QRect bar(m.left, m_flow->CurrentY(), m.right - m.left, m.barHeight);
    m_painter.fillRect(bar, QColor(232, 232, 230));
    const QFont previous = m_painter.font();
    m_painter.setFont(Font(fontSize, true));
    const QRect inner = bar.adjusted(m.indent, 0, -m.indent, 0);
    m_painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(text));
    m_painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromStdString(barRightText));
    m_painter.setFont(previous);
    m_flow->SetCurrentY(bar.bottom() + 1);
}

// Each text keeps a quarter inch from its margin unless the two would then no longer fit: at 600
// pixels per inch the inset is 150, and it drops to 0 when both widths plus 300 exceed the line.
void CReportPrinter::TextPair(const std::string& left, const std::string& right)
{
    const tagREPORTMETRICS& m = m_metrics;
    m_painter.setFont(Font(fontSize, false));
    const int wl = TextWidth(left, fontSize, false), wr = TextWidth(right, fontSize, false);
    const int h = TextHeight(fontSize, false);
    int inset = ReportPrinterRound(m.ppx / 4);
    if (wl + wr + 2 * inset > m.right - m.left)
        inset = 0;
    const int top = m_flow->CurrentY() + m.gap;
    m_painter.drawText(QRect(m.left + inset, top, wl + 1, h), Qt::AlignLeft, QString::fromStdString(left));
    m_painter.drawText(QRect(m.right - inset - wr - 1, top, wr + 1, h), Qt::AlignRight, QString::fromStdString(right));
    m_flow->SetCurrentY(top + h);
}

// The label column is as wide as widthTemplate, not as the label, so lines given the same template
// have their values in one column.
void CReportPrinter::LabelValue(const std::string& widthTemplate, const std::string& label, const std::string& value)
{
    const tagREPORTMETRICS& m = m_metrics;
    m_painter.setFont(Font(fontSize, false));
    const int labelWidth = TextWidth(widthTemplate, fontSize, false);
    const int h = TextHeight(fontSize, false);
    const int top = m_flow->CurrentY() + m.gap;
    m_painter.drawText(QRect(m.left, top, labelWidth, h), Qt::AlignLeft, QString::fromStdString(label));
    const int valueLeft = m.left + labelWidth + 2 * m.cellMargin;
    m_painter.drawText(QRect(valueLeft, top, std::max(1, m.right - valueLeft), h), Qt::AlignLeft,
                       QString::fromStdString(value));
    m_flow->SetCurrentY(top + h);
}

void CReportPrinter::CellText(const std::string& text, const tagREPORTRECT& r, int flags)
{
    const QRect cell = ReportQRect(r);
    m_painter.fillRect(cell, Qt::white);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(cell);
    m_painter.drawText(cell.adjusted(m_metrics.cellMargin, 0, -m_metrics.cellMargin, 0), flags,
                       QString::fromStdString(text));
}

bool CReportPrinter::PrintTextFile(QWidget* parent, const std::string& path)
{
    if (!SetupPrinter(parent) || !Begin())
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        TextLine(line);
    }
    return End();
}

// Fills with spaces up to the next multiple of tabColumns: with 8, a tab after "ab" adds 6 and a
// tab at column 8 adds a full 8. A width below 1 counts as 1, which keeps the remainder from
// dividing by zero.
std::string ExpandReportTabs(std::string_view line, int tabColumns)
{
    const size_t stop = static_cast<size_t>(std::max(1, tabColumns));
    std::string out;
    for (const char c : line) {
        if (c == '\t')
            out.append(stop - out.size() % stop, ' ');
        else
            out += c;
    }
    return out;
}

bool CReportPrinter::PrintText(QWidget* parent, const std::string& text, int tabColumns)
{
    if (!SetupPrinter(parent) || !Begin())
        return false;
    size_t start = 0;
    // A newline at the end adds no empty line: for an "a" and a newline, start becomes 2, the
    // text's size, and the loop stops. Empty lines in between are printed.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = ExpandReportTabs(std::string_view(text).substr(start, end - start), tabColumns);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        TextLine(line);
        start = end + 1;
    }
    return End();
}

bool CReportPrinter::PrintTextReport(QWidget* parent, const std::string& reportName, const std::string& path)
{
    CReportPrinter printer(reportName);
    printer.fontFace = "DejaVu Sans Mono";
    return printer.PrintTextFile(parent, path);
}

void CReportPrinter::TextLine(const std::string& text)
{
    m_painter.setFont(Font(fontSize, false));
    tagREPORTRECT r;
    // ReserveRow gives the row its place, on a new page when needed; the sides are then set to the
    // margins.
    m_flow->ReserveRow(TextHeight(fontSize, false), 0, r);
    r.left = m_metrics.left;
    r.right = m_metrics.right;
    m_painter.drawText(ReportQRect(r), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(text));
}

// The space under a section bar that stands at the top of the page; the bar height used here has
// to match what SectionBar draws.
QRect CReportPrinter::LayerDrawingArea() const
{
    const tagREPORTMETRICS& m = m_metrics;
    const int top = m.top + m.barHeight + m.gap;
    return QRect(m.left, top, m.right - m.left, m.bottom - top);
}

// Renders the visible layers into an image and paints it into the part of the area that
// PlaceReportDrawing picks. The callers set visibility, colours and print flags beforehand, since
// these are shared state and not arguments. Empty extents draw nothing.
void CReportPrinter::DrawLayersInto(CLayerTable& design, const QRect& area, TRct<int> extents, bool margin,
                                    int background, bool steppedAgain,
                                    const std::function<void(CDesignPicture&)>& after)
{
    if (extents.IsEmpty() || area.width() <= 0 || area.height() <= 0)
        return;
    // An eighth of an inch around the data with a margin; around a point or a line of items (no
    // area, nothing to scale) on the side that has none.
    const int grow = 2540000 / 8;
    // The growth is 317500 on a side: without a margin, a vertical line gets that much added left
    // and right and keeps its height.
    const bool noWidth = extents.x2 == extents.x1, noHeight = extents.y2 == extents.y1;
    if (margin || noWidth)
        extents = TRct<int>(extents.x1 - grow, extents.y1, extents.x2 + grow, extents.y2);
    if (margin || noHeight)
        extents = TRct<int>(extents.x1, extents.y1 - grow, extents.x2, extents.y2 + grow);
    // Fitted and centred as the print flags in force say.
    const tagREPORTPLACEMENT place =
        PlaceReportDrawing(extents, area.width(), area.height(), PrintSettingsInForce().flags);
    const int pw = place.width, ph = place.height;
    const QRect target(area.left() + place.x, area.top() + place.y, pw, ph);
    // The image is never finer than the printer: at 600 pixels per inch the factor is 1/3, so a
    // target 4800 wide is drawn as 1600 and stretched, while at 150 it is 1.
    const double factor = std::min(1.0, kReportLayerDpi / std::max(1.0, m_metrics.ppx));
    QImage image;
    {
        CDesignPicture picture(design, place.window, std::max(1, ReportPrinterRound(pw * factor)),
                               std::max(1, ReportPrinterRound(ph * factor)), background);
        picture.DrawLayers(RopCopyPen);
        // A stepped stencil's layer once more without the step areas' annotation over it.
        tagDESIGNENV& env = GetDesignEnv();
        // The flag is touched only when it is on, so setting it to true afterwards restores it.
        if (steppedAgain && env.AnnotateStepAreas) {
            env.AnnotateStepAreas = false;
            picture.DrawLayers(RopCopyPen);
            env.AnnotateStepAreas = true;
        }
        // The callback draws on top of the layers and has to run before the image is taken.
        if (after)
            after(picture);
        image = picture.Image();
    }
    if (!image.isNull())
        m_painter.drawImage(target, image);
}

// Gives each listed layer a page of its own by making it visible alone, or together with the
// border layers if they are wanted. Numbers that aren't valid layers and layers with empty extents
// get no page.
void CReportPrinter::PrintLayers(CLayerTable& design)
{
    if (layerList.empty() || !m_flow)
        return;
    CReportPageSetup setup(design, drawBorderLayers, inColour, background);
    const int backgroundIndex = setup.BackgroundIndex();
    const QRect area = LayerDrawingArea();
    for (const int number : layerList) {
        CLayer* layer = design.IsValidLayer(number, false) ? design.GetLayer(number) : nullptr;
        if (!layer)
            continue;
        layer->Visibility = 1;
        const TRct<int> extents = GetVisibleDrawingExtents(design);
        if (!extents.IsEmpty()) {
            m_flow->NewPage();
            SectionBar(layer->GetLabel());
            if (background)
                m_painter.fillRect(area, QColor::fromRgb(ReportQRgb(backgroundIndex)));
            DrawLayersInto(design, area, extents, background, backgroundIndex, IsSteppedPasteLayer(*layer));
        }
        // Back to the state the page setup gave it, so that it doesn't show on the next layer's
        // page; the user's own setting returns when setup is destroyed.
        layer->Visibility = drawBorderLayers && layer->Type == LT_BORDER ? 1 : 0;
    }
    // Marks the page as full, so that rows reserved later start on a new one.
    m_flow->SetCurrentY(m_metrics.bottom);
}

void CReportPrinter::PrintAssemblyViews(CLayerTable& design)
{
    const tagASSEMBLYSIDES sides = FindAssemblySides(design);
    // Both flags are set before the early return, so they hold for the caller even when nothing is
    // printed.
    hasTopParts = sides.top;
    hasBottomParts = sides.bottom;
    if ((!sides.top && !sides.bottom) || !m_flow)
        return;
    CPrintPartColours colours(CommandSettingsRecords().Parts);
    CReportPageSetup setup(design, true, inColour, background);
    tagDESIGNENV& env = GetDesignEnv();
    if (sides.top) {
        // The page setup has turned both sides off; one side is shown at a time so that its page
        // holds no parts of the other.
        env.ViewTopParts = 1;
        PrintAssemblyView(design, true, setup.BackgroundIndex());
        env.ViewTopParts = 0;
    }
    if (sides.bottom) {
        env.ViewBottomParts = 1;
        PrintAssemblyView(design, false, setup.BackgroundIndex());
        env.ViewBottomParts = 0;
    }
    m_flow->SetCurrentY(m_metrics.bottom);
}

void CReportPrinter::PrintAssemblyView(CLayerTable& design, bool top, int background)
{
    if (!HasAssemblySideLayer(design, top))
        return;
    TRct<int> extents = GetVisibleDrawingExtents(design);
    const TRct<int> parts = SidePartExtents(design, top);
    // An empty rectangle is left out of the union, as its coordinates could stretch the drawing.
    if (!parts.IsEmpty())
        extents = extents.IsEmpty() ? parts
                                    : TRct<int>(std::min(extents.x1, parts.x1), std::min(extents.y1, parts.y1),
                                                std::max(extents.x2, parts.x2), std::max(extents.y2, parts.y2));
    m_flow->NewPage();
    SectionBar(top ? "Assembly Top" : "Assembly Bottom");
    const QRect area = LayerDrawingArea();
    if (background)
        m_painter.fillRect(area, QColor::fromRgb(ReportQRgb(background)));
    DrawLayersInto(design, area, extents, true, background, false);
}

// Draws just the given parts into the frame r: every layer is hidden, so the layer pass adds no
// layer data to the white background, and the callback then draws the pins and part shapes. The
// objects made first undo their changes to the display when the method is left, also by an
// exception.
void CReportPrinter::PrintPartsView(CLayerTable& design, const TRct<int>& extents, const tagREPORTRECT& r,
                                    const std::vector<const CDbItem*>& selectedPads,
                                    const std::vector<CPartBlock*>& parts)
{
    if (!m_flow)
        return;
    CLayerLookSave looks(design);
    CReportHighlightsOff highlights;
    CReportPartSides sides;
    CPartsViewDisplay display(CommandSettingsRecords().Parts);
    CReportPrintFlags flags(kPrintCenter);
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* l = design.GetLayer(n))
            l->Visibility = 0;
    const QRect frame = ReportQRect(r);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(frame);
    const int red = ColorIndexFromName("red"), black = ColorIndexFromName("black"), green = ColorIndexFromName("green");
    DrawLayersInto(design, frame, extents, false, ColorIndexFromName("white"), false, [&](CDesignPicture& picture) {
        CDrawPort* port = picture.Port();
        if (!port)
            return;
        // The batch target is the picture's port while these items are drawn and is cleared again
        // after the last part.
        SetBatchTarget(true, port);
        for (CPartBlock* part : parts) {
            if (!part)
                continue;
            for (CDbItem* pin : PartPins(design, *part)) {
                const bool selected = std::find(selectedPads.begin(), selectedPads.end(), pin) != selectedPads.end();
                DrawSingleItem(*pin, pin->GetLayer(), selected ? red : black, RopCopyPen, port);
            }
            for (const CDbInstance* instance : part->GetInstances())
                if (instance)
                    BlockDrawing().DrawPart(*part, *port, instance->GetLocation(), instance->GetTransform(), green);
        }
        SetBatchTarget(false, nullptr);
    });
}

int CReportPrinter::FitTableFont(std::vector<tagREPORTPRINTCOLUMN>& columns)
{
    return ::FitTableFont(*this, columns, fontSize, m_metrics.right - m_metrics.left, m_metrics.cellMargin);
}

void CReportPrinter::LayoutTableColumns(std::vector<tagREPORTPRINTCOLUMN>& columns)
{
    ::LayoutTableColumns(columns, m_metrics.left, m_metrics.right);
}

// Hidden columns and ones without width are skipped but still use up their text, since texts are
// matched by index. Missing texts give empty framed cells, so the grid stays whole: 4 columns with
// 3 texts leave the fourth blank. The result is what ReserveRow returned.
bool CReportPrinter::TableRow(const std::vector<tagREPORTPRINTCOLUMN>& columns, const std::vector<std::string>& texts,
                              int points, bool heading, int flags)
{
    if (!m_flow)
        return false;
    const int height = TextHeight(points, heading) + 2 * m_metrics.cellMargin;
    tagREPORTRECT row;
    const bool started = m_flow->ReserveRow(height, 0, row);
    const QFont previous = m_painter.font();
    m_painter.setFont(Font(points, heading));
    for (size_t i = 0; i < columns.size(); ++i) {
        const tagREPORTPRINTCOLUMN& c = columns[i];
        if (c.hidden || c.right <= c.left)
            continue;
        tagREPORTRECT cell = row;
        cell.left = c.left;
        cell.right = c.right;
        CellText(i < texts.size() ? texts[i] : std::string(), cell, flags | Qt::AlignVCenter | Qt::TextSingleLine);
    }
    m_painter.setFont(previous);
    return started;
}

// Runs setup, Begin, body and End in that order and returns true only if all succeeded. A setup
// passed in has to get SetupPrinter done itself, as Begin fails without it; an empty one means
// plain SetupPrinter. Exceptions thrown by these steps are reported here and give false.
bool CReportPrinter::RunPrintJob(QWidget* parent, const std::function<bool(QWidget*)>& setup,
                                 const std::function<void()>& body, bool quietBoxes)
{
    constexpr const char* kRunCancelled = "Report cancelled";
    constexpr const char* kRunInitFailed = "Print report initialization failed";
    bool printed = false;
    BeginAbortCheck(true);
    try {
        const bool ready = setup ? setup(parent) : SetupPrinter(parent);
        if (!ready)
            throw CPRException{kRunCancelled, true, int(MsgIcon::Warning), LOG_WARNING};
        // The job is named after the design file.
        std::string job = NameOf(GetDesignPath());
        // Only the last extension goes: board.v2.tgz names the job board.v2. With an empty name
        // the report's name set in SetupPrinter stays.
        if (const std::size_t dot = job.rfind('.'); dot != std::string::npos)
            job.resize(dot);
        if (!job.empty())
            m_printer.setDocName(QString::fromStdString(job));
        if (!Begin())
            throw CPRException{kRunCancelled, true, int(MsgIcon::Warning), LOG_WARNING};
        body();
        if (!End())
            throw CPRException{kRunInitFailed, false, int(MsgIcon::Warning), LOG_WARNING};
        printed = true;
    } catch (const CPRException& e) {
        if (!e.Quiet && !quietBoxes) {
            MessageRequest box;
            box.caption = "Print Report";
            box.text = e.Message;
            box.icon = MsgIcon(e.Icon);
            UiPort().MessageBox(box);
        }
        AddLogLine(e.Message, e.LogType);
    } catch (const CMallocException&) {
        ReportOperationException("printing report");
    } catch (const std::bad_alloc&) {
        ReportOperationException("printing report");
    } catch (const CCommandAbortException&) {
        ReportOperationException("printing report");
    } catch (...) {
        const char* text = "Unknown exception failure while printint report.";
        AddLogLine(text, LOG_ERROR);
        if (!quietBoxes) {
            MessageRequest box;
            box.caption = "Error";
            box.text = text;
            box.icon = MsgIcon::Error;
            UiPort().MessageBox(box);
        }
    }
    // An active painter means the pages were not finished. abort has to come before end, which
    // would otherwise complete the job; an uncommitted PDF file is left for the destructor to
    // discard.
    if (!printed && m_painter.isActive()) {
        // The job is dropped: the PDF file (or the spool job) stays as it was.
        m_printer.abort();
        m_painter.end();
    }
    // The handlers above catch every type of exception, so failed jobs come through here too. End
    // is not reached when the body throws, so the busy state and the prompt are cleared again.
    EndAbortCheck();
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return printed;
}
