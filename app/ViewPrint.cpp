/*
 * Prints the view's pages, or previews them, on a printer or into a PDF file. A command or a given
 * rectangle leads to RunJob, which settles the area to print, and then to RunPrinter, which
 * prepares the printer, turns the page if that saves pages and shows a dialog where one is due.
 * PrintViewPages draws the pages and also serves the preview's repaint requests. These steps share
 * PrintState(), above all its print rectangle: while one is set, RunJob takes it as the area and
 * chooses none of its own.
 */
#include "app/ViewPrint.h"
#include "app/NoScreen.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRectF>
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "app/PageSetupWindow.h"
#include "macro/MacroShell.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"
#include "view/ViewPrint.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

namespace {

// The two File commands only dispatch kCmdPrint and kCmdPrintPreview, so RunPrintCommand is
// reached with the latter two numbers alone.
constexpr int kCmdFilePrint = 1910;
constexpr int kCmdFilePrintPreview = 1920;
constexpr int kCmdPrint = 1911;
constexpr int kCmdPrintPreview = 1912;
constexpr int kCmdPageSetup = 1890;
// Pages are drawn as pictures at no more than this many pixels per inch.
constexpr int kPageImageDpi = 300;

// Replaces the first %s only, and returns a format without one unchanged. The name is inserted as
// plain text, so a percent sign in a printer name does no harm.
std::string Quoted(const std::string& format, const std::string& name)
{
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + name + format.substr(at + 2);
}

// The toolkit's paper source of a printer-settings bin code (1 upper ... 15 form source).
bool PaperSourceOf(int bin, QPrinter::PaperSource& source)
{
    // The table is indexed by bin - 1, so its order is part of the mapping: bin 2 gives Lower, bin
    // 7 gives Auto.
    static const QPrinter::PaperSource sources[] = {
        QPrinter::OnlyOne,     QPrinter::Lower,          QPrinter::Middle,       QPrinter::Manual,
        QPrinter::Envelope,    QPrinter::EnvelopeManual, QPrinter::Auto,         QPrinter::Tractor,
        QPrinter::SmallFormat, QPrinter::LargeFormat,    QPrinter::LargeCapacity};
    if (bin >= 1 && bin <= 11) {
        source = sources[bin - 1];
        return true;
    }
    if (bin == 14 || bin == 15) {
        source = bin == 14 ? QPrinter::Cassette : QPrinter::FormSource;
        return true;
    }
    // Bins 12, 13 and those outside 1 to 15 have no counterpart here; source is left untouched, so
    // callers may read it only after a true result.
    return false;
}

// A setting of zero or less means "not set" and leaves the printer's own value in place.
void ApplyMacroSettings(QPrinter& printer)
{
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    if (s.orientation > 0)
        printer.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (s.paperSize > 0) {
        const QPageSize::PageSizeId id = QPageSize::id(s.paperSize);
        if (id != QPageSize::Custom)
            printer.setPageSize(QPageSize(id));
    }
    QPrinter::PaperSource source;
    if (s.paperSource > 0 && PaperSourceOf(s.paperSource, source))
        printer.setPaperSource(source);
    if (s.copies > 0)
        printer.setCopyCount(s.copies);
    // A lone last page starts the range at 1, and a lone first page prints just that page: 0 and 5
    // give 1 to 5, 3 and 0 give 3 to 3. A last page before the first is raised to it, so 4 and 2
    // give 4 to 4.
    if (s.firstPage > 0 || s.lastPage > 0) {
        const int from = s.firstPage > 0 ? s.firstPage : 1;
        printer.setFromTo(from, std::max(from, s.lastPage > 0 ? s.lastPage : from));
    }
}

// The page image's resolution: the printer's, at most kPageImageDpi.
int PageImageDpi(const QPrinter& printer) { return std::clamp(printer.resolution(), 1, kPageImageDpi); }

// One page drawn as a picture at the page image's resolution, stretched onto the printer's paint
// rectangle.
bool DrawPage(QPainter& painter, QPrinter& printer, int page)
{
    // The target is measured at the printer's full resolution while the picture may be coarser: on
    // a 600 dpi printer a 300 dpi picture is drawn at twice its width and height.
    const QRect target = printer.pageLayout().paintRectPixels(printer.resolution());
    const tagPRINTSTATE& p = PrintState();
    // The picture size comes from the print state that BeginViewPrinting set up, with at least one
    // pixel each way so that an image can exist.
    CQImageDrawPort port(std::max(1, p.resX), std::max(1, p.resY), 0xFFFFFF);
    port.SetTextPixelSize(PrintTitleHeight());
    if (!PrintViewPage(port, page))
        return false;
    painter.drawImage(QRect(0, 0, target.width(), target.height()), port.Image());
    return true;
}

bool RunJob(QWidget* parent, bool preview);
bool RunPrinter(QWidget* parent, bool preview);

// Unless the print settings name an orientation, a page on which the job takes fewer pages turned
// (a wide board on an upright page) is turned before the print dialog, which shows it so.
void TurnPageToFit(QPrinter& printer)
{
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    if (s.orientation > 0)
        return;
    const tagPRINTSTATE& p = PrintState();
    const TRct<int> area = p.haveRect ? p.rect : ViewWindow();
    const QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    if (!TurnedPageTakesFewer(mm.width() / 25.4, mm.height() / 25.4, area, s))
        return;
    // This is the orientation to turn to, not the present one. The counts are taken before the
    // turn, so the turned page is had by swapping width and height; dividing by 25.4 makes inches
    // of millimetres.
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Portrait;
    const long long before = CountAreaPages(mm.width() / 25.4, mm.height() / 25.4, area, s);
    const long long after = CountAreaPages(mm.height() / 25.4, mm.width() / 25.4, area, s);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    AddLogLine(std::string("The print takes ") + std::to_string(after) + (after == 1 ? " page" : " pages") + " on a " +
                   (landscape ? "landscape" : "portrait") + " page, not " + std::to_string(before) +
                   ": the page is turned.",
               LOG_INFORMATION);
}

void RunPrintCommand(QWidget* parent, int number)
{
    // Drops a rectangle kept by an earlier preview; otherwise RunJob would print that one again
    // instead of choosing the area afresh.
    SetPrintRect(nullptr);
    if (number == kCmdPrintPreview)
        RunPrintPreview(parent);
    else
        RunViewPrint(parent);
}

}  // namespace

// Names the PDF after the design's file stem, in the current folder: a design file board.xyz gives
// board.pdf. An unnamed design, or one called Empty, gets a fixed name, and if the current folder
// can't be had the path is relative.
std::string HeadlessPrintPath()
{
    std::string name = std::filesystem::path(GetDesignPath()).stem().string();
    if (name.empty() || name == "Empty")
        name = "Pradelix";
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return ((ec ? std::filesystem::path(".") : folder) / (name + ".pdf")).string();
}

// Chooses the output and tells the caller how to go on. An empty pdfPath means the pages go
// straight to the printer; a filled one means the caller must write a PDF there. Macros and runs
// without a screen get no dialog, as nobody may be there to answer it.
bool PrepareViewPrinter(QPrinter& printer, bool& showDialog, std::string& pdfPath)
{
    const bool macro = GetDesignEnv().MacroRunning != 0;
    const bool headless = RunsWithoutScreen();
    showDialog = !macro && !headless;
    pdfPath.clear();
    if (headless) {
        // Without a display the program's printer is a PDF file.
        printer.setOutputFormat(QPrinter::PdfFormat);
        pdfPath = HeadlessPrintPath();
    } else {
        bool chosen = false;
        const std::string& name = PrintSettingsInForce().printerName;
        if (!name.empty()) {
            const QString qname = QString::fromStdString(name);
            const QPrinterInfo info = QPrinterInfo::printerInfo(qname);
            if (!info.isNull()) {
                printer.setPrinterName(qname);
                // The system lists the printer but gives no details about it. Both failures warn
                // with their own text and then fall back to the default printer.
                chosen = true;
            } else if (QPrinterInfo::availablePrinterNames().contains(qname)) {
                AddLogLine(Quoted("Failed to get \"%s\" printer info from system.", name), LOG_WARNING);
            } else {
                AddLogLine(Quoted("Printer \"%s\" not found. Using default printer.", name), LOG_WARNING);
            }
        }
        if (!chosen) {
            const QPrinterInfo def = QPrinterInfo::defaultPrinter();
            if (def.isNull()) {
                // No printer is set up: the pages go to a PDF file, as without a display.
                printer.setOutputFormat(QPrinter::PdfFormat);
                pdfPath = HeadlessPrintPath();
                // Named here already because a print dialog may follow; RunPrinter reads the name
                // back after it, in case the user changed it.
                printer.setOutputFileName(QString::fromStdString(pdfPath));
                AddLogLine("No default printer found: printing to a PDF file.", LOG_WARNING);
            } else {
                printer.setPrinterName(def.printerName());
            }
        }
    }
    // Comes last so that the settings act on the printer chosen above rather than on the one the
    // object started with.
    ApplyMacroSettings(printer);
    return true;
}

// Draws the requested pages on an already prepared printer. BeginViewPrinting and EndViewPrinting
// must stay paired, so each return after the former calls the latter. The result is true only if
// all requested pages were drawn and the painter ended well.
bool PrintViewPages(QPrinter& printer, bool preview)
{
    tagPRINTDEVICE device;
    const QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const int dpi = PageImageDpi(printer);
    device.widthMm = static_cast<int>(std::lround(mm.width()));
    device.heightMm = static_cast<int>(std::lround(mm.height()));
    device.ppiX = device.ppiY = dpi;
    // Pixels are worked out from the unrounded millimetres: 190 mm at 300 dpi is 190 / 25.4 * 300,
    // or 2244 pixels. The lower bound of 1 covers an empty paint area.
    device.resX = std::max(1, static_cast<int>(std::lround(mm.width() / 25.4 * dpi)));
    device.resY = std::max(1, static_cast<int>(std::lround(mm.height() / 25.4 * dpi)));
    device.colours = printer.colorMode() == QPrinter::GrayScale ? 2 : 0;
    const int pages = BeginViewPrinting(device, preview, 1);
    // Zero from the printer means no range was set, so all pages print. With 4 pages, a range of 2
    // to 9 is cut to 2 to 4, while 5 to 9 leaves nothing and ends the job with false.
    const int from = std::max(1, printer.fromPage());
    const int to = printer.toPage() > 0 ? std::min(pages, printer.toPage()) : pages;
    if (pages <= 0 || from > to) {
        EndViewPrinting();
        return false;
    }
    // Printers that cannot make copies themselves (a PDF file) get every copy's pages.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer)) {
        EndViewPrinting();
        return false;
    }
    bool ok = true, first = true;
    // Escape between pages ends the job.
    BeginAbortCheck(true);
    // Copies come out as whole sets, one after the other, and ok in both conditions lets a failure
    // or Escape end the outer loop too.
    for (int copy = 0; copy < copies && ok; ++copy)
        for (int page = from; page <= to && ok; ++page) {
            char prompt[64];
            std::snprintf(prompt, sizeof prompt, "printing page %d... [Esc] to stop", page);
            SetPromptText(prompt);
            if (CheckAbort(false)) {
                ok = false;
                break;
            }
            // Beginning the painter has already started the first page, so newPage is called only
            // before the following ones; calling it at once would put out a blank sheet.
            if (!first)
                ok = printer.newPage();
            first = false;
            ok = ok && DrawPage(painter, printer, page);
        }
    EndAbortCheck();
    SetPromptText(nullptr);
    // end() stands first so that it runs even after a failure and closes the print job.
    ok = painter.end() && ok;
    EndViewPrinting();
    return ok;
}

namespace {

// Settles what to print, runs the job and cleans up after it. The area is the whole design area
// or, if the settings ask for a window, the one they give under a macro and one picked by the user
// otherwise.
bool RunJob(QWidget* parent, bool preview)
{
    // Cleared first, so the early returns below also count as nothing printed.
    PrintState().lastJobPrinted = false;
    if (!GetDesignEnv().DesignLoaded)
        return false;
    // What to print, unless a window was handed over (a previewed or a given one).
    bool ownArea = false;
    if (!PrintState().haveRect) {
        TRct<int> area = PrintDesignArea();
        const tagPRINTSETTINGS& s = PrintSettingsInForce();
        if (s.Has(kPrintWindow)) {
            if (GetDesignEnv().MacroRunning) {
                area = NormalizedRect(s.window);
            } else {
                const std::optional<TRct<int>> picked = MacroShell().PickWindow("Print");
                // A cancelled pick ends the job before any rectangle is set, so only the view has
                // to be restored.
                if (!picked) {
                    RestoreAfterPrinting();
                    return false;
                }
                area = NormalizedRect(*picked);
            }
        }
        SetPrintRect(&area);
        // Only an area chosen here is cleared again after printing; a rectangle handed over
        // belongs to the caller, as in PrintWindowRect.
        ownArea = true;
        // The pages print the area; the screen keeps its own view meanwhile (a preview may wait).
        RestoreAfterPrinting();
    }
    const bool printed = RunPrinter(parent, preview);
    // A preview keeps its window for its pages and its Print button.
    if (ownArea && !preview)
        SetPrintRect(nullptr);
    if (!printed)
        RestoreAfterPrinting();
    // Opening a preview returns true but is not a finished print, so it is not recorded as one.
    PrintState().lastJobPrinted = printed && !preview;
    return printed;
}

// For a preview, true means only that the dialog was opened, as its pages are drawn later; for a
// print it means that the job finished.
bool RunPrinter(QWidget* parent, bool preview)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    bool showDialog = false;
    std::string pdfPath;
    if (!PrepareViewPrinter(*printer, showDialog, pdfPath)) {
        if (preview)
            ShowMessage(16, "Pradelix", "Command failed.");
        return false;
    }
    TurnPageToFit(*printer);
    if (preview) {
        auto* dialog = new QPrintPreviewDialog(printer.get(), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The preview outlives this function, so the printer is handed over to it. It is deleted
        // on destroyed, which is sent from the QObject base destructor, after the preview dialog's
        // own destructor has finished with the printer.
        QPrinter* p = printer.release();
        QObject::connect(dialog, &QObject::destroyed, [p] { delete p; });
        QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [](QPrinter* target) {
            // The preview draws its pages as pictures; anything else is its Print button printing.
            const QPaintEngine* engine = target->paintEngine();
            const bool fromPreview = engine && engine->type() != QPaintEngine::Picture;
            // The flag is set for the length of the call only, so that later jobs aren't taken for
            // ones started from the preview.
            PrintState().fromPreview = fromPreview;
            PrintViewPages(*target, !fromPreview);
            PrintState().fromPreview = false;
        });
        dialog->open();
        return true;
    }
    if (showDialog) {
        QPrintDialog dialog(printer.get(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The dialog may have named another file, or a printer after all.
        if (!pdfPath.empty())
            pdfPath = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()
                          ? printer->outputFileName().toStdString()
                          : std::string();
    }
    // No PDF path is left when a real printer was chosen, at the start or in the dialog, and the
    // job then goes straight to it.
    if (pdfPath.empty())
        return PrintViewPages(*printer, false);
    const bool askedTheUser = showDialog;  // a box then says where the pages went
    // The PDF goes whole into its place or not at all.
    CAtomicFile file;
    if (!file.Open(pdfPath)) {
        AddLogLine("Can't create \"" + pdfPath + "\": " + file.Error(), LOG_ERROR);
        return false;
    }
    // The pages are written to a temporary path, and Commit runs only if they all succeeded. A
    // failed or stopped job is discarded and leaves nothing half written under the final name.
    printer->setOutputFileName(QString::fromStdString(file.TempPath()));
    if (!PrintViewPages(*printer, false) || !file.Commit()) {
        AddLogLine("Printing to \"" + pdfPath + "\" failed." + (file.Error().empty() ? "" : " " + file.Error()),
                   LOG_ERROR);
        file.Discard();
        return false;
    }
    AddLogLine("Printed to \"" + pdfPath + "\".", LOG_INFORMATION);
    // The message box appears only where a dialog was shown; macros get the log line alone.
    if (askedTheUser && !RunsWithoutScreen())
        ShowMessage(MsgOk | MsgIconInformation, "Print", "No printer is set up: the pages were written to \"" + pdfPath + "\".");
    return true;
}

}  // namespace

bool RunViewPrint(QWidget* parent) { return RunJob(parent, false); }

bool RunPrintPreview(QWidget* parent) { return RunJob(parent, true); }

// The rectangle is set before the job, so RunJob skips its own choice of area, and is cleared
// afterwards whether or not printing succeeded.
bool PrintWindowRect(QWidget* parent, const TRct<int>& rect)
{
    SetPrintRect(&rect);
    const bool ok = RunViewPrint(parent);
    SetPrintRect(nullptr);
    return ok;
}

bool PreviewWindowRect(QWidget* parent, const TRct<int>& rect)
{
    // The preview's pages and its Print button keep the rectangle until the next print command.
    SetPrintRect(&rect);
    return RunPrintPreview(parent);
}

// With a null parent the same numbers are registered with empty operations. Otherwise the lambdas
// hold the bare window pointer, which must stay valid for as long as the commands can run.
void RegisterViewPrintCommands(QWidget* parent)
{
    for (const int number : {kCmdPrint, kCmdPrintPreview})
        RegisterCommandOperation(
            number, parent ? CommandOperation([parent](int n) { RunPrintCommand(parent, n); }) : CommandOperation());
    // The document's File Print and Print Preview hand over to the view's commands.
    RegisterCommandOperation(kCmdFilePrint,
                             parent ? CommandOperation([](int) { DispatchCommand(kCmdPrint); }) : CommandOperation());
    RegisterCommandOperation(kCmdPageSetup,
                             parent ? CommandOperation([parent](int) { RunPageSetup(parent); }) : CommandOperation());
    RegisterCommandOperation(kCmdFilePrintPreview,
                             parent ? CommandOperation([](int) { DispatchCommand(kCmdPrintPreview); })
                                    : CommandOperation());
}
