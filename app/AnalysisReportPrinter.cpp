/*
 * Prints analysis errors, one page each, to the default printer or a PDF file. PrintErrors picks
 * the output, PrintInto runs the pages, and PrintReportPage lays out the frame, title, notes box
 * and text lines. The picture is drawn off screen by AnalysisErrorPicture and then stretched into
 * the frame. Drawing works on the design's real layers and the shared highlight table, so both are
 * changed for a while and put back by the destructors of two scope objects.
 */
#include "app/AnalysisReportPrinter.h"
#include "app/NoScreen.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "analysis/AnalysisPrintPage.h"
#include "app/ViewPrint.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "io/export/ui/BitmapExport.h"
#include "io/export/ui/GuiApplication.h"
#include "layers/Layer.h"
#include "layers/LayerLookSave.h"
#include "layers/LayerTable.h"
#include "platform/AtomicFile.h"
#include "view/Highlights.h"
#include "view/ItemDraw.h"

namespace {

// The picture is drawn at no more than this many pixels per inch and stretched onto the page.
constexpr int kReportPictureDpi = 200;
constexpr double kReportDbPerInch = 2540000.0;

// Every layer hidden and black for the job, put back at its end.
class CReportLayerStates {
public:
    // m_saved is built before the body runs, so it takes the looks as they were before the loop
    // changes them.
    explicit CReportLayerStates(CLayerTable& design) : m_saved(design)
    {
        const uint32_t black = static_cast<uint32_t>(ColorIndexFromName("black"));
        for (int n = 0; n < design.GetCount(); ++n)
            if (CLayer* l = design.GetLayer(n)) {
                l->Visibility = 0;
                l->FlashColor = l->DrawColor = black;
            }
    }

private:
    CLayerLookSave m_saved;
};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int ReportRound(double v) { return static_cast<int>(std::lround(v)); }

// QRect counts both corner points as inside, so the width is right - left + 1.
QRect ReportRect(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// The view rectangle centred where it was, with the picture's proportions.
TRct<int> FitReportView(const TRct<int>& view, double pictureWidth, double pictureHeight)
{
    // An empty or reversed view counts as one unit, which keeps the divisions below from dividing
    // by zero. The subtraction is done in double because the difference of two ints may not fit an
    // int.
    const double w = std::max(1.0, static_cast<double>(view.x2) - view.x1);
    const double h = std::max(1.0, static_cast<double>(view.y2) - view.y1);
    // The smaller scale wins, so the whole view stays visible and the other axis is widened. A
    // view of 0..100 both ways in a 400 by 200 picture gets scale 2, half sizes 100 and 50, and
    // becomes -50..150 by 0..100.
    const double scale = std::min(pictureWidth / w, pictureHeight / h);
    const double cx = (static_cast<double>(view.x1) + view.x2) / 2, cy = (static_cast<double>(view.y1) + view.y2) / 2;
    const double hw = pictureWidth / (2 * scale), hh = pictureHeight / (2 * scale);
    return TRct<int>(ReportRound(cx - hw), ReportRound(cy - hh), ReportRound(cx + hw), ReportRound(cy + hh));
}

// Takes the enabled values in table order, the form in which RestoreHighlightEnables gets them
// back.
std::vector<int> ReportHighlightEnables()
{
    std::vector<int> enables;
    for (const tagHIGHLIGHTPROC& e : HighlightTable())
        enables.push_back(e.enabled);
    return enables;
}

// The error's highlight registered and the only one enabled while its page prints; afterwards the
// table is as it was, and a highlight made only for the page is removed.
class CReportErrorHighlight {
public:
    // The initialisers run before the body, so the shown state, the switch and the enables are all
    // read before CreateHighlight can change them.
    explicit CReportErrorHighlight(CAnalysisError& error)
        : m_error(error), m_wasShown(error.IsHighlighted()), m_switch(GetEnvSwitch(EnvSwitch::Highlights)),
          m_enables(ReportHighlightEnables())
    {
        // Registering may switch the highlights on (every entry enabled): taken back below.
        m_slot = error.CreateHighlight();
        DisableAllHighlights();
        EnableHighlight(m_slot);
    }
    ~CReportErrorHighlight()
    {
        RestoreHighlightEnables(m_enables);
        SetEnvSwitch(EnvSwitch::Highlights, m_switch);
        // A highlight the error already had stays registered. One made for the page is removed,
        // and the error's slot goes back to -1 so that it does not point at an entry that is gone.
        if (m_slot >= 0 && !m_wasShown) {
            ViewHighlights().RemoveHighlightProc(m_slot);
            m_error.SetHighlightSlot(-1);
        }
    }
    // A copy would run the restoring destructor a second time.
    CReportErrorHighlight(const CReportErrorHighlight&) = delete;
    CReportErrorHighlight& operator=(const CReportErrorHighlight&) = delete;
    int Slot() const { return m_slot; }

private:
    CAnalysisError& m_error;
    const bool m_wasShown;
    const bool m_switch;
    const std::vector<int> m_enables;
    int m_slot = -1;
};

void DrawReportPicture(QPainter& painter, CLayerTable& design, CAnalysisError& error, const tagANALYSISPRINTPAGE& page,
                       const QRect& area, int dpi)
{
    // The factor never exceeds 1, so a coarse printer gets its own resolution. At 600 dpi it is
    // 1/3, and an area 3600 pixels wide is drawn 1200 wide, then stretched by drawImage.
    const double factor = std::min(1.0, static_cast<double>(kReportPictureDpi) / std::max(1, dpi));
    const int width = std::max(1, ReportRound(area.width() * factor));
    const int height = std::max(1, ReportRound(area.height() * factor));
    const QImage picture = AnalysisErrorPicture(design, error, page, width, height);
    // Without a picture the white frame drawn by the caller stays empty.
    if (!picture.isNull())
        painter.drawImage(area, picture);
}

// The notes box under the picture's right end with the layer's thumbnail and the view on it.
void DrawReportNotesBox(QPainter& painter, CLayerTable& design, const tagANALYSISPRINTPAGE& page, int left,
                        int textWidth, int top, int pictureHeight, int lineHeight)
{
    const int right = left + textWidth;
    // The box is a square with a quarter of the text width as its side, flush with the right edge:
    // a text width of 3600 gives 900.
    const int boxLeft = right - textWidth / 4;
    const int boxTop = top + pictureHeight;
    const int boxBottom = boxTop + textWidth / 4;
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(ReportRect(boxLeft, boxTop, right, boxBottom));
    painter.drawLine(boxLeft, boxBottom, boxLeft, boxBottom + pictureHeight);
    painter.drawText(boxLeft + lineHeight / 2, boxBottom + lineHeight / 2 + lineHeight, QStringLiteral("NOTES:"));
    CLayer* layer = design.GetLayer(page.layer1);
    // Without the layer the box keeps its grey ground and label but has no thumbnail.
    if (!layer)
        return;
    const TRct<int> l = layer->GetExtents(true);
    const TRct<int>& v = page.view;
    // The scale comes from the union of the layer and the view, so a view reaching past the layer
    // makes both smaller. The floor of 1 guards the division for an empty union.
    const double uw = std::max(1.0, static_cast<double>(std::max(l.x2, v.x2)) - std::min(l.x1, v.x1));
    const double uh = std::max(1.0, static_cast<double>(std::max(l.y2, v.y2)) - std::min(l.y1, v.y1));
    const double bw = right - boxLeft, bh = boxBottom - boxTop;
    // A tenth of the box is left as margin. For a 200 by 200 box and a union of 1000 by 500 that
    // is just the layer, the scale is 0.9 * min(0.2, 0.4) = 0.18, so the layer is 180 by 90 and
    // starts 10 from the left and 55 from the top.
    const double scale = 0.9 * std::min(bw / uw, bh / uh);
    const int lw = ReportRound((static_cast<double>(l.x2) - l.x1) * scale);
    const int lh = ReportRound((static_cast<double>(l.y2) - l.y1) * scale);
    const int lx = ReportRound(boxLeft + bw / 2 - lw / 2.0), ly = ReportRound(boxTop + bh / 2 - lh / 2.0);
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(lx, ly, lw, lh));
    // The view's outline is drawn without a fill, or it would cover the layer's rectangle and
    // outline.
    painter.setBrush(Qt::NoBrush);
    // Design y grows upward and page y downward, so the vertical offset is measured from the
    // layer's upper edge, l.y2, to the view's, v.y2.
    painter.drawRect(QRect(lx + ReportRound((static_cast<double>(v.x1) - l.x1) * scale),
                           ly + ReportRound((static_cast<double>(l.y2) - v.y2) * scale),
                           ReportRound((static_cast<double>(v.x2) - v.x1) * scale),
                           ReportRound((static_cast<double>(v.y2) - v.y1) * scale)));
}

void PrintReportPage(QPainter& painter, QPrinter& printer, CLayerTable& design, CAnalysisError& error,
                     const tagANALYSISPRINTPAGE& page)
{
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const int resX = paper.width(), resY = paper.height();
    const int dpi = std::max(1, printer.resolution());
    // The side margins are an eighth of the width and the picture ends at half the page. On 4800
    // by 6400 pixels, left is 600, top 400, the text width 3600 and the picture height 2800.
    const int left = resX / 8, top = resY / 16;
    const int textWidth = resX - 2 * left;
    int pictureHeight = resY / 2 - top;
    const int penWidth = std::max(1, dpi / 64);
    // This is one typographic point, 1/72 inch, in whole printer pixels: 600 dpi gives 8, so the
    // title is 144 pixels high and the text 80.
    const int point = std::max(1, ReportRound(dpi * 0.01388888));
    // A negative first layer means a page of text alone, without frame, picture or notes box.
    const bool picture = page.layer1 >= 0;
    painter.setPen(QPen(Qt::black, penWidth));
    if (picture) {
        painter.setBrush(Qt::white);
        // The pen is centred on the line, so the frame is moved in by half its width to keep the
        // stroke inside the area. The picture is moved in by two widths and does not touch the
        // stroke.
        const QRect frame(left + penWidth / 2, top + penWidth / 2, textWidth - penWidth, pictureHeight - penWidth);
        painter.drawRect(frame);
        DrawReportPicture(
            painter, design, error, page,
            QRect(left + 2 * penWidth, top + 2 * penWidth, textWidth - 4 * penWidth, pictureHeight - 4 * penWidth),
            dpi);
    }
    QFont title(QStringLiteral("Serif"));
    title.setPixelSize(18 * point);
    title.setBold(true);
    painter.setFont(title);
    const QFontMetrics titleMetrics(title);
    const QString titleText = QStringLiteral("Pradelix Analysis Report");
    const int titleHeight = titleMetrics.height();
    // drawText takes the baseline, hence the added ascent; the title's line starts 1.25 title
    // heights above the frame.
    painter.drawText(left + textWidth / 2 - titleMetrics.horizontalAdvance(titleText) / 2,
                     top - ReportRound(1.25 * titleHeight) + titleMetrics.ascent(), titleText);
    // The text lines start at top + pictureHeight, so without a picture this value moves them up
    // to just under the title.
    if (!picture)
        pictureHeight = titleHeight + top;
    QFont text(QStringLiteral("Monospace"));
    text.setStyleHint(QFont::TypeWriter);
    text.setFixedPitch(true);
    text.setPixelSize(10 * point);
    QFont header = text;
    header.setBold(true);
    header.setUnderline(true);
    // The notes box writes its label in the font set here.
    painter.setFont(text);
    const QFontMetrics textMetrics(text);
    const int lineHeight = textMetrics.height();
    if (picture)
        DrawReportNotesBox(painter, design, page, left, textWidth, top, pictureHeight, lineHeight);
    for (const tagANALYSISPRINTLINE& line : page.lines) {
        painter.setFont(line.header ? header : text);
        // Columns count from 1 and are a third of the text width apart: with a width of 3600,
        // column 3 starts 2400 right of the margin. Header and plain lines share the plain font's
        // metrics, so they sit on the same row grid.
        const int x = left + (textWidth / 3) * (line.column - 1);
        const int y = top + pictureHeight + ReportRound(line.row * lineHeight * 1.125);
        painter.drawText(x, y + textMetrics.ascent(), QString::fromStdString(line.text));
    }
}

}  // namespace

QImage AnalysisErrorPicture(CLayerTable& design, CAnalysisError& error, const tagANALYSISPRINTPAGE& page, int width,
                            int height)
{
    // The index is checked before the layer is fetched. The second layer is optional; without the
    // first there is no picture.
    CLayer* first = design.IsValidLayer(page.layer1, false) ? design.GetLayer(page.layer1) : nullptr;
    CLayer* second = design.IsValidLayer(page.layer2, false) ? design.GetLayer(page.layer2) : nullptr;
    if (!first || width <= 0 || height <= 0)
        return QImage();
    const uint32_t black = static_cast<uint32_t>(ColorIndexFromName("black"));
    const TRct<int> window = FitReportView(page.view, width, height);
    // Every other layer hidden for the picture; the layers' looks put back after it.
    CReportLayerStates states(design);
    // Scope objects go in reverse order: the highlight table is restored first, then the layer
    // looks. The early return above comes before either is made, so it has nothing to undo.
    CReportErrorHighlight highlight(error);
    QImage image;
    {
        CDesignPicture picture(design, window, width, height, ColorIndexFromName("white"));
        // The first layer is already black from the line that hid everything, so a single-layer
        // picture needs no colour set.
        first->Visibility = 1;
        if (second) {
            // Both black first, then each in its print colour merged over them: where the two
            // layers meet the colours add up.
            second->Visibility = 1;
            first->FlashColor = first->DrawColor = second->FlashColor = second->DrawColor = black;
            picture.DrawLayers(RopCopyPen);
            first->FlashColor = first->DrawColor =
                static_cast<uint32_t>(ColorIndexFromName(ProfileGetString("Analysis", "Print Layer 1 Color", "red")));
            second->FlashColor = second->DrawColor =
                static_cast<uint32_t>(ColorIndexFromName(ProfileGetString("Analysis", "Print Layer 2 Color", "green")));
            // The OR pass needs the black pass before it: OR over the white ground would stay
            // white, while black takes on the full colour. Where pure red meets pure green the
            // result is yellow.
            picture.DrawLayers(RopOrPen);
        } else {
            picture.DrawLayers(RopCopyPen);
        }
        // The highlight is drawn last so that it lies over the layers. The drawing switch is
        // shared, so its old value is put back, and the batch target is cleared while the picture
        // that supplied the port still exists.
        if (highlight.Slot() >= 0 && picture.Port()) {
            uint8_t& drawing = GetEnvironment().HighlightDrawingSwitch;
            const uint8_t wasDrawing = drawing;
            drawing = 1;
            SetBatchTarget(true, picture.Port());
            ViewHighlights().CallHighlightProc(highlight.Slot(), GetPaletteColor(8, true), 1, RopCopyPen);
            SetBatchTarget(false, nullptr);
            drawing = wasDrawing;
        }
        image = picture.Image();
    }
    return image;
}

void ChooseAnalysisPrintColors()
{
    // A 10 by 10 pixel anchor at the cursor; on the right half of the desktop the pop-up opens to
    // its left.
    const QPoint at = QCursor::pos();
    // A cursor outside all screens falls back to the primary one. With no screen at all the
    // rectangle is invalid and the pop-up takes the right-hand default.
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // This rectangle covers all joined screens, so the half is that of the whole desktop: with two
    // 1920 pixel screens side by side, a cursor at x 2500 opens to the left.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    const bool rightHalf = desktop.isValid() && at.x() > desktop.center().x();
    const CRect anchor(at.x(), at.y(), at.x() + 10, at.y() + 10);
    const std::pair<const char*, const char*> settings[] = {{"Print Layer 1 Color", "red"},
                                                            {"Print Layer 2 Color", "green"}};
    for (const auto& [key, fallback] : settings) {
        const std::string stored = ProfileGetString("Analysis", key, fallback);
        const int current = ColorIndexFromName(stored);
        const int chosen = PickPaletteColor(anchor, rightHalf ? 1 : 0, current);
        // A negative result leaves the setting alone, and the loop still goes on to the second
        // colour. AnalysisErrorPicture reads the same keys with the same fallbacks.
        if (chosen >= 0 && chosen != current)
            ProfilePutString("Analysis", key, ColorName(chosen));
    }
}

bool CAnalysisReportPrinter::PrintInto(QPrinter& printer, const std::vector<CAnalysisError*>& errors)
{
    CLayerTable* design = GetLayerTable();
    if (!design || errors.empty())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool ok = true;
    {
        // The layers stay hidden for the whole job, and each picture saves and restores its own
        // changes inside this scope.
        CReportLayerStates states(*design);
        // The time is read once, so all pages carry the same one.
        const std::time_t now = std::time(nullptr);
        const int total = static_cast<int>(errors.size());
        for (int i = 0; i < total && ok; ++i) {
            char prompt[64];
            std::snprintf(prompt, sizeof prompt, "Printing %d of %d errors...", i + 1, total);
            SetPromptText(prompt);
            // The painter starts on the first page, so a new page is asked for from the second
            // error on. This comes before the null check, so a null entry still takes a page: A,
            // null, B gives three pages with the middle one blank.
            if (i > 0)
                ok = printer.newPage();
            CAnalysisError* error = errors[static_cast<size_t>(i)];
            if (!ok || !error)
                continue;
            const tagANALYSISPRINTPAGE page = BuildAnalysisPrintPage(*error, *design, now, GetDesignPath());
            // Shift held on a two-layer error: the two print colours are asked first.
            if (page.layer2 >= 0 && (GetModifierKeys() & kHotKeyShift) != 0)
                ChooseAnalysisPrintColors();
            PrintReportPage(painter, printer, *design, *error, page);
        }
        SetPromptText(nullptr);
    }
    // end() stands first so that it runs even after a failed page; it finishes the output, which
    // PrintErrors relies on before it commits the file.
    return painter.end() && ok;
}

bool CAnalysisReportPrinter::PrintErrors(const std::vector<CAnalysisError*>& errors)
{
    if (errors.empty())
        return false;
    // QPrinter and the fonts need a Qt GUI application, so this comes before the printer is made.
    if (!EnsureGuiApplication())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!RunsWithoutScreen()) {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (!def.isNull()) {
            printer.setPrinterName(def.printerName());
            printer.setDocName(QStringLiteral("Pradelix"));
            return PrintInto(printer, errors);
        }
        AddLogLine("No default printer found: printing to a PDF file.", LOG_WARNING);
    }
    // Without a display or a printer the job is a PDF file, written whole or not at all.
    const std::string path = HeadlessPrintPath();
    CAtomicFile file;
    if (!file.Open(path)) {
        AddLogLine("Can't create \"" + path + "\": " + file.Error(), LOG_ERROR);
        return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setDocName(QStringLiteral("Pradelix"));
    // Qt writes to the temporary path, so the file at the final path is not touched while pages
    // are printed.
    printer.setOutputFileName(QString::fromStdString(file.TempPath()));
    // Commit is reached only after a successful print.
    if (!PrintInto(printer, errors) || !file.Commit()) {
        AddLogLine("Printing to \"" + path + "\" failed." + (file.Error().empty() ? "" : " " + file.Error()),
                   LOG_ERROR);
        file.Discard();
        return false;
    }
    AddLogLine("Printed to \"" + path + "\".", LOG_INFORMATION);
    return true;
}

CAnalysisReportPrinter& ProgramAnalysisPrinter()
{
    // The printer is created on the first call and lives until the program ends.
    static CAnalysisReportPrinter printer;
    return printer;
}
