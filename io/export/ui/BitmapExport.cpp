#include "io/export/ui/BitmapExport.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "core/Exceptions.h"
#include "io/FormatOptions.h"
#include "io/FormatWriter.h"
#include "io/export/ui/BandImageWriter.h"
#include "io/export/ui/GuiApplication.h"
#include "layers/Layer.h"
#include "layers/LayerLookSave.h"
#include "layers/LayerTable.h"
#include "platform/Heap.h"
#include "view/DisplaySettings.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

namespace {

constexpr double kBitmapDbPerInch = 2540000.0;

}  // namespace

// The view's mapping and print state pointed at the port while a picture is drawn, put back after.
class CDesignPictureScope {
public:
    CDesignPictureScope(const TRct<int>& window, double pixelsPerUnit, int width, int height, int margin,
                        CQImageDrawPort& dc)
        : m_view(ViewStateRecord()), m_saved(m_view), m_print(PrintState()), m_oldTarget(m_print.target),
          m_oldOffscreen(m_print.offscreen), m_oldPrinting(m_print.printing), m_oldRop(m_print.printRop),
          m_limits(window.x1 - margin, window.y1 - margin, window.x2 + margin, window.y2 + margin)
    {
        m_view.current = 0;
        m_view.window = window;
        m_view.scale = pixelsPerUnit;
        m_view.client = CRect(0, 0, width, height);
        m_view.haveLastFit = false;
        m_print.target = &dc;
        m_print.offscreen = true;
        // Drawn straight into the band as a page is printed: no overlay surfaces whose blit would
        // take black ink for their transparent colour.
        m_print.printing = true;
        m_print.printRop = RopCopyPen;
        SetDrawLimitsToRect(m_limits);
    }
    ~CDesignPictureScope()
    {
        m_view = m_saved;
        m_print.target = m_oldTarget;
        m_print.offscreen = m_oldOffscreen;
        m_print.printing = m_oldPrinting;
        m_print.printRop = m_oldRop;
        SetDrawLimits();
    }
    CDesignPictureScope(const CDesignPictureScope&) = delete;
    CDesignPictureScope& operator=(const CDesignPictureScope&) = delete;

    // The shown layers with the raster operation (a redraw puts the draw limits back: set again);
    // true when the user stopped the drawing.
    bool DrawLayers(CLayerTable& design, CDrawPort& dc, int rop)
    {
        m_print.printRop = rop;
        SetDrawLimitsToRect(m_limits);
        ResetPenCache();
        const bool stopped = RedrawLayerTable(&design, &dc, nullptr, nullptr);
        ResetPenCache();
        SetDrawLimitsToRect(m_limits);
        m_print.printRop = RopCopyPen;
        return stopped;
    }

private:
    tagVIEWSTATE& m_view;
    const tagVIEWSTATE m_saved;
    tagPRINTSTATE& m_print;
    CDrawPort* const m_oldTarget;
    const bool m_oldOffscreen, m_oldPrinting;
    const int m_oldRop;
    const TRct<int> m_limits;
};

namespace {

// Draws one band of the layout into the port with the view's mapping, then puts the mapping back;
// true when the user stopped the drawing. `backgroundPixel`, when given, is set to the pixel of
// the background when the port held that alone before the layers were drawn (else false).
bool RenderDesignInto(CLayerTable& design, const TRct<int>& window, double pixelsPerUnit, int width, int height,
                      int margin, CQImageDrawPort& dc, int background, std::optional<QRgb>* backgroundPixel = nullptr)
{
    CDesignPictureScope scope(window, pixelsPerUnit, width, height, margin, dc);
    FillViewBackground(dc, CRect(0, 0, dc.Width(), dc.Height()), background);
    if (backgroundPixel) {
        QRgb pixel = 0;
        *backgroundPixel = dc.UniformPixel(pixel) ? std::optional<QRgb>(pixel) : std::nullopt;
    }
    return scope.DrawLayers(design, dc, RopCopyPen);
}

bool RenderBitmapBand(CLayerTable& design, const tagBITMAPLAYOUT& layout, const TRct<int>& band, int resolution,
                      CQImageDrawPort& dc, int background, std::optional<QRgb>& backgroundPixel)
{
    return RenderDesignInto(design, band, resolution / kBitmapDbPerInch, layout.width, layout.bandHeight,
                            layout.margin, dc, background, &backgroundPixel);
}

void BitmapFailure(const char* text)
{
    throw CCommandAbortException(text, "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
}

// The second port of a picture drawn ahead, made on another thread while the first band is drawn:
// the first touch of its memory (a page fault every 4 KB) takes about as long as a band's drawing.
class CAheadPort {
public:
    CAheadPort(int width, int height) : m_width(width), m_height(height)
    {
        try {
            m_making = std::thread([this] { m_port = Make(); });
        } catch (const std::system_error&) {
            // No thread to be had: made here when first asked for.
        }
    }
    ~CAheadPort()
    {
        if (m_making.joinable())
            m_making.join();
    }
    CAheadPort(const CAheadPort&) = delete;
    CAheadPort& operator=(const CAheadPort&) = delete;

    // Null when the port could not be made to hold a band.
    CQImageDrawPort* Get()
    {
        if (m_making.joinable()) {
            m_making.join();
            m_made = true;
        }
        if (!m_made) {
            m_port = Make();
            m_made = true;
        }
        return m_port.get();
    }

private:
    std::unique_ptr<CQImageDrawPort> Make() const
    {
        try {
            auto port = std::make_unique<CQImageDrawPort>(m_width, m_height, 0);
            if (port->Width() >= m_width && port->Height() >= m_height)
                return port;
        } catch (const std::bad_alloc&) {
        }
        return nullptr;
    }

    const int m_width, m_height;
    std::unique_ptr<CQImageDrawPort> m_port;
    bool m_made = false;
    std::thread m_making;  // last: joined before the port it makes goes
};

}  // namespace

QImage RenderDesignWindow(CLayerTable& design, const TRct<int>& window, int width, int height, int background)
{
    const int64_t span = static_cast<int64_t>(window.x2) - window.x1;
    if (width <= 0 || height <= 0 || span <= 0)
        return QImage();
    CQImageDrawPort dc(width, height, 0xFFFFFF);
    RenderDesignInto(design, window, static_cast<double>(width) / static_cast<double>(span), width, height, 0, dc,
                     background);
    return dc.Image().copy();
}

CDesignPicture::CDesignPicture(CLayerTable& design, const TRct<int>& window, int width, int height, int background)
    : m_design(design)
{
    const int64_t span = static_cast<int64_t>(window.x2) - window.x1;
    if (width <= 0 || height <= 0 || span <= 0)
        return;
    m_dc = std::make_unique<CQImageDrawPort>(width, height, 0xFFFFFF);
    m_scope = std::make_unique<CDesignPictureScope>(window, static_cast<double>(width) / static_cast<double>(span),
                                                    width, height, 0, *m_dc);
    FillViewBackground(*m_dc, CRect(0, 0, width, height), background);
}

CDesignPicture::~CDesignPicture() = default;

void CDesignPicture::DrawLayers(int rop)
{
    if (m_scope)
        m_scope->DrawLayers(m_design, *m_dc, rop);
}

CDrawPort* CDesignPicture::Port() { return m_dc.get(); }

QImage CDesignPicture::Image() const { return m_dc ? m_dc->Image().copy() : QImage(); }

bool RunBitmapExport(CLayerTable& design, const tagBITMAPSETTINGS& settings, const TRct<int>& window)
{
    // Text and fonts on the bands need the toolkit's application object.
    if (!EnsureGuiApplication()) {
        AddLogLine("Export Bitmap failed.", LOG_WARNING);
        return false;
    }
    tagBITMAPLAYOUT layout;
    if (!ComputeBitmapLayout(design, settings.useExtentsFrom == 0, window, settings.dpi, settings.bandMemory,
                             AvailableMemoryBytes(), layout)) {
        AddLogLine("Export Bitmap failed.", LOG_WARNING);
        return false;
    }
    CLayerLookSave keep(design);
    int background = BackgroundColorIndex(false);
    if (settings.blackWhite) {
        // Black on white, or white on black: the colour table's own black and white.
        const uint32_t black = static_cast<uint32_t>(std::max(0, ColorIndexFromRgb(0x000000)));
        const uint32_t white = static_cast<uint32_t>(std::max(0, ColorIndexFromRgb(0xFFFFFF)));
        const uint32_t ink = settings.background ? black : white;
        for (int n = 0; n < design.GetCount(); ++n)
            if (CLayer* l = design.GetLayer(n))
                l->FlashColor = l->DrawColor = ink;
        background = static_cast<int>(settings.background ? white : black);
    }
    std::vector<tagLAYERFILE> files;
    if (settings.batch)
        files = MakeBatchFileList(design, settings);
    else
        files.push_back({settings.fileName.empty() ? "untitled.bmp" : settings.fileName, -1});
    SetPrompt("Export Bitmap", nullptr);
    bool all = true;
    bool stopped = false;
    CQImageDrawPort dc(layout.width, layout.bandHeight, 0);
    // A band wider or taller than the drawing port can hold would be written from past its pixels.
    if (dc.Width() < layout.width || dc.Height() < layout.bandHeight) {
        AddLogLine("The picture would be " + std::to_string(layout.width) + " pixels wide; at most " +
                       std::to_string(dc.Width()) + " can be drawn across: lower the resolution.",
                   LOG_WARNING);
        AddLogLine("Export Bitmap failed.", LOG_WARNING);
        return false;
    }
    // The band after is drawn in another port while a writer that keeps the rows still reads
    // them; the ports take turns: two, or three (two bands written while the third is drawn)
    // when three bands fit the budget.
    std::vector<std::unique_ptr<CAheadPort>> ahead;
    if (layout.drawAhead && layout.bandCount > 1) {
        const std::unique_ptr<IBandImageWriter> format = MakeBandImageWriter(settings.FormatName());
        const int more = layout.drawTwoAhead && layout.bandCount > 2 ? 2 : 1;
        for (int i = 0; format && format->KeepsRows() && i < more; ++i)
            ahead.push_back(std::make_unique<CAheadPort>(layout.width, layout.bandHeight));
    }
    for (const tagLAYERFILE& entry : files) {
        if (entry.layer >= 0)
            for (int n = 0; n < design.GetCount(); ++n)
                if (CLayer* l = design.GetLayer(n))
                    l->Visibility = n == entry.layer ? 1 : 0;
        CLayer* shown = entry.layer >= 0 ? design.GetLayer(entry.layer) : nullptr;
        SetPromptText(shown ? (" Rasterizing " + shown->GetLabel()).c_str() : " Rasterizing...");
        const bool ok = RunWithStandardCatch("Export Bitmap", [&] {
            std::unique_ptr<IBandImageWriter> writer = MakeBandImageWriter(settings.FormatName());
            if (!writer || !writer->Open(entry.file, layout.width, static_cast<int>(layout.Height())))
                BitmapFailure("Bitmap file create operation failed.");
            // The ports in turn: this one, then the ones made aside.
            size_t ports = writer->KeepsRows() ? 1 + ahead.size() : 1;
            writer->KeepBands(static_cast<int>(ports) - 1);
            // Bands from the top down, each written right after it is drawn.
            size_t turn = 0;
            for (auto band = layout.bands.rbegin(); band != layout.bands.rend(); ++band) {
                CQImageDrawPort* port = &dc;
                if (turn > 0 && !(port = ahead[turn - 1]->Get())) {
                    // A port could not be made after all: the bands in flight are written out
                    // before this one is drawn over the first's, and the rest go one at a time.
                    if (!writer->WriteRows(nullptr, 0, 0))
                        BitmapFailure("Bitmap file write operation failed.");
                    ports = 1;
                    turn = 0;
                    writer->KeepBands(1);
                    port = &dc;
                }
                // A band the user stopped is not the picture: the file is dropped uncommitted.
                std::optional<QRgb> backgroundPixel;
                if (RenderBitmapBand(design, layout, *band, settings.dpi, *port, background, backgroundPixel)) {
                    AddLogLine("User Abort.", LOG_WARNING);
                    stopped = true;
                    throw CCommandAbortException::UserAbort();
                }
                const QImage& image = port->Image();
                const int stride = static_cast<int>(image.bytesPerLine());
                bool written = false;
                if (ports == 1)
                    written = writer->WriteRows(image.constBits(), layout.bandHeight, stride);
                else if (backgroundPixel)
                    // The writer's threads set the rows to the background once read: this port's
                    // next band then starts without a fill of its own on this thread.
                    written = writer->StartRowsThenFill(port->HandOutToRefill(*backgroundPixel), layout.bandHeight,
                                                        stride, *backgroundPixel);
                else
                    written = writer->StartRows(image.constBits(), layout.bandHeight, stride);
                if (!written)
                    BitmapFailure("Bitmap file write operation failed.");
                turn = (turn + 1) % ports;
            }
            if (!writer->Commit())
                BitmapFailure("Bitmap file close operation failed.");
        });
        if (!ok) {
            all = false;
            break;
        }
    }
    SetPrompt(nullptr, nullptr);
    if (!all)
        AddLogLine("Export Bitmap failed.", LOG_WARNING);
    // A running macro stops where the user stopped its export, as at any other abort check.
    if (stopped && GetDesignEnv().MacroRunning)
        throw CMacroErrorException(CMacroErrorException::ABORT, "");
    return all;
}

std::string BitmapExportPath(const tagBITMAPSETTINGS& settings)
{
    return settings.fileName.empty() ? "untitled.bmp" : settings.fileName;
}

namespace {

class CBitmapFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "Bitmap"; }
    std::vector<std::string> Extensions() const override { return {"bmp", "png", "jpg", "tif"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        CLayerTable* open = GetLayerTable();
        if (open != &design) {
            AddLogLine("Cannot export \"Bitmap\": only the open design is drawn.", LOG_ERROR);
            return false;
        }
        const tagBITMAPSETTINGS* own = FormatRecord<tagBITMAPSETTINGS>(request.options);
        tagBITMAPSETTINGS settings = own ? *own : tagBITMAPSETTINGS::Load();
        if (request.path != BitmapExportPath(settings))
            settings.fileName = request.path;
        return RunBitmapExport(*open, settings, GetViewRect());
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeBitmapFormatWriter() { return std::make_unique<CBitmapFormatWriter>(); }
