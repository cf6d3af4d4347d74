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

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "io/export/ui/BitmapExport.h"
#include "layers/Layer.h"
#include "layers/LayerLookSave.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {

QRect ReportQRect(const tagREPORTRECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

int ReportPrinterRound(double v) { return static_cast<int>(std::lround(v)); }

// Layer pages are drawn as pictures of at most this many pixels per inch.
constexpr int kReportLayerDpi = 200;

// The union of the extents of the shown layers that have items; empty when none.
TRct<int> ReportShownExtents(CLayerTable& design)
{
    TRct<int> all = TRct<int>::Empty();
    bool any = false;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || !l->Visibility || l->IsEmpty(true))
            continue;
        const TRct<int> r = l->GetExtents(false);
        if (r.IsEmpty())
            continue;
        all = any
            ? TRct<int>(std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2), std::max(all.y2, r.y2))
            : r;
        any = true;
    }
    return any ? all : TRct<int>::Empty();
}

}  // namespace

CReportPrinter::CReportPrinter(std::string reportName) : m_name(std::move(reportName)) {}

CReportPrinter::~CReportPrinter()
{
    if (m_painter.isActive())
        m_painter.end();
    if (m_file)
        m_file->Discard();
}

bool CReportPrinter::SetupPrinter(QWidget* parent)
{
    const int orientation = ProfileGetInt(m_name, "Orientation", 2);
    m_printer.setPageOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    m_printer.setDocName(QString::fromStdString(m_name));
    if (RunsWithoutScreen()) {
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

QFont CReportPrinter::Font(int points, bool bold, bool underline) const
{
    QFont font(QString::fromStdString(fontFace));
    font.setPixelSize(std::max(1, points * std::max(1, m_metrics.points)));
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

int CReportPrinter::TextWidth(std::string_view text, int points, bool bold) const
{
    return QFontMetrics(Font(points, bold), const_cast<QPrinter*>(&m_printer))
        .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

int CReportPrinter::TextHeight(int points, bool bold) const
{
    return QFontMetrics(Font(points, bold), const_cast<QPrinter*>(&m_printer)).height();
}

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
    const int top = centreOn - height >= 2 ? y + (centreOn - height) / 2 : y;
    m_painter.drawImage(QRect(left, top, width, height), picture);
    return height;
}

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
    m_painter.setPen(QPen(Qt::black, m.penWidth));
    m_painter.setFont(previous);
    m_flow->SetCurrentY(bar.bottom() + 1);
}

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

void CReportPrinter::PrintLayers(CLayerTable& design)
{
    if (layerList.empty() || !m_flow)
        return;
    const tagREPORTMETRICS& m = m_metrics;
    CLayerLookSave saved(design);
    const uint32_t ink = static_cast<uint32_t>(ColorIndexFromName(background ? "white" : "black"));
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* l = design.GetLayer(n)) {
            l->Visibility = drawBorderLayers && l->Type == LT_BORDER ? 1 : 0;
            if (!inColour)
                l->FlashColor = l->DrawColor = ink;
        }
    const int backgroundIndex = inColour ? GetDesignEnv().BkColor : ColorIndexFromName(background ? "black" : "white");
    for (const int number : layerList) {
        CLayer* layer = design.IsValidLayer(number, false) ? design.GetLayer(number) : nullptr;
        if (!layer)
            continue;
        layer->Visibility = 1;
        TRct<int> extents = ReportShownExtents(design);
        if (!extents.IsEmpty()) {
            m_flow->NewPage();
            SectionBar(layer->GetLabel());
            const QRect area(m.left, m.top + m.barHeight + m.gap, m.right - m.left,
                             m.bottom - (m.top + m.barHeight + m.gap));
            if (background && !inColour)
                m_painter.fillRect(area, Qt::black);
            if (background) {
                // An eighth of an inch of margin around the data on the background.
                const int margin = 2540000 / 8;
                extents = TRct<int>(extents.x1 - margin, extents.y1 - margin, extents.x2 + margin, extents.y2 + margin);
            }
            // The extents fitted into the area with its proportions, centred.
            const double w = std::max(1.0, static_cast<double>(extents.x2) - extents.x1);
            const double h = std::max(1.0, static_cast<double>(extents.y2) - extents.y1);
            const double scale = std::min(area.width() / w, area.height() / h);
            const int pw = std::max(1, ReportPrinterRound(w * scale)), ph = std::max(1, ReportPrinterRound(h * scale));
            const QRect target(area.left() + (area.width() - pw) / 2, area.top() + (area.height() - ph) / 2, pw, ph);
            const double factor = std::min(1.0, kReportLayerDpi / std::max(1.0, m.ppx));
            const QImage picture = RenderDesignWindow(design, extents, std::max(1, ReportPrinterRound(pw * factor)),
                                                      std::max(1, ReportPrinterRound(ph * factor)), backgroundIndex);
            if (!picture.isNull())
                m_painter.drawImage(target, picture);
        }
        layer->Visibility = drawBorderLayers && layer->Type == LT_BORDER ? 1 : 0;
    }
    m_flow->SetCurrentY(m.bottom);
}
